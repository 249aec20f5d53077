#include "job_call.h"

#include "job_identity.h"

#include <common/printer_record.h>
#include <common/user_key.h>

#include <platform/registry.h>
#include <platform/secret.h>
#include <platform/spooler.h>

#include <algorithm>
#include <cstring>

namespace {

JobCallState g_call;

constexpr char16_t kUserAuthSet[] = u"UserAuthSet";
constexpr char16_t kUserAuth[] = u"UserAuth";
constexpr char16_t kUserAuthMiddleServer[] = u"UserAuth_MiddleServer";
constexpr char16_t kOptionIdList[] = u"OptionIdList";
constexpr DWORD kOptionIdListBytes = 260;

// A value of exactly size bytes into out; anything else leaves out alone.
bool read_exact(HKEY key, const char16_t* name, void* out, size_t size) {
  platform::SecretBytes value(size);
  const auto got = read_bytes(key, name, value.span());
  if (!got || *got != size) return false;
  std::memcpy(out, value.data(), size);
  return true;
}

DevOption printer_devoption(HANDLE printer) {
  return read_printer_record<DevOption>(printer, u"DevOption").value_or(DevOption{});
}

}  // namespace

JobCallState& job_call() { return g_call; }

void EndJobCall() {
  platform::wipe(&g_call.user_auth, sizeof g_call.user_auth);
  platform::wipe(&g_call.middle_server, sizeof g_call.middle_server);
  if (g_call.devoption) platform::wipe(&*g_call.devoption, sizeof *g_call.devoption);
  g_call.devoption.reset();
  g_call.registry_credentials = false;
  g_call.preset = nullptr;
  g_call.per_page = nullptr;
}

const ColorPresetEntry* FindActivePreset(int32_t color_match) {
  static constexpr const char* kPresetNames[] = {"Color_Auto",  "Color_Doc", "Color_Photo", "Color_Presen",
                                                 "Color_DTP",   "Color_Web", "Color_CAD",   "Color_ICM",
                                                 "Color_Auto",  "Color_Disable"};
  const auto& presets = psrender_state().color_presets;
  if (!presets) return nullptr;
  const std::string_view name =
      color_match >= 0 && color_match < int32_t(std::size(kPresetNames)) ? kPresetNames[color_match] : "Color_Auto";
  for (const auto& entry : *presets)
    if (entry.name == name) return &entry;
  return nullptr;
}

UniqueHKey OpenJobUserKey() {
  const std::u16string& path = driver_printer_key_path();
  if (path.empty()) return {};
  const std::u16string full = user_key_path(psrender_state().vendor, path);
  HKEY key = nullptr;
  if (CreateUserRegKey(full.c_str(), &key) != ERROR_SUCCESS) return {};
  return UniqueHKey(key);
}

BOOL ReadUserOptionIds(DevOption* devoption) {
  if (!devoption) return FALSE;
  UniqueHKey key = OpenJobUserKey();
  if (!key) return FALSE;
  BYTE value[kOptionIdListBytes] = {};
  const auto got = read_bytes(key.get(), kOptionIdList, value);
  if (!got || *got < 4) return FALSE;
  // The count is held to the positions the value really carries.
  const uint32_t stored = load_le<uint32_t>(value);
  const uint32_t count = std::min<uint32_t>({stored, uint32_t(kDevOptionMaxFeatures), (*got - 4) / 4});
  devoption->OptionCount.set(count);
  for (uint32_t i = 0; i < count; ++i) devoption->Option[i].set(load_le<uint32_t>(value + 4 + 4 * i));
  return TRUE;
}

BOOL ReadUserEncryptionKey(HANDLE, void*, DWORD* check, BYTE (&data)[73], DWORD* length) {
  if (!check || !length) return FALSE;
  UniqueHKey key = OpenJobUserKey();
  if (!key) return FALSE;
  DWORD c = 0, n = 0;
  if (!read_dword_value(key.get(), u"EncryptionKeyChk", &c)) return FALSE;
  if (!read_exact(key.get(), u"EncryptionKeyData", data, sizeof data)) return FALSE;
  if (!read_dword_value(key.get(), u"EncryptionKeyLen", &n)) return FALSE;
  *check = c;
  *length = std::min<DWORD>(n, sizeof data);
  return TRUE;
}

int ApplyUserEncryptionKey(DevOption* devoption) {
  if (!devoption) return 1;
  DWORD check = 0, length = 0;
  BYTE data[73] = {};
  if (ReadUserEncryptionKey(nullptr, nullptr, &check, data, &length)) {
    devoption->EncryptionKey.set(static_cast<int16_t>(check & 0xFFFF));
    std::memcpy(devoption->szEncPassphrase, data, sizeof data);
    devoption->nEncPassphraseLen.set(static_cast<int16_t>(length));
  }
  platform::wipe(data, sizeof data);
  return 1;
}

DevOption MakeWorkingDevOption(HANDLE printer) {
  DevOption d = printer_devoption(printer);
  ReadUserOptionIds(&d);
  ApplyUserEncryptionKey(&d);
  return d;
}

DevOption WorkingDevOption(const DEVOBJ* context) {
  if (g_call.devoption) return *g_call.devoption;
  return printer_devoption(context ? context->hPrinter : nullptr);
}

void ReadJobCredentials() {
  g_call.registry_credentials = false;
  UniqueHKey key = OpenJobUserKey();
  if (!key) return;
  DWORD set = 0;
  if (!read_dword_value(key.get(), kUserAuthSet, &set) || set == 0) return;
  platform::wipe(&g_call.user_auth, sizeof g_call.user_auth);
  if (read_exact(key.get(), kUserAuth, &g_call.user_auth, sizeof g_call.user_auth)) g_call.registry_credentials = true;
  platform::wipe(&g_call.middle_server, sizeof g_call.middle_server);
  if (read_exact(key.get(), kUserAuthMiddleServer, &g_call.middle_server, sizeof g_call.middle_server))
    g_call.registry_credentials = true;
}

void ApplyUserCredentials(HANDLE printer, OEMDEV* record) {
  if (!record) return;
  AuthUserInfo info;  // server number 1
  SecReg_ReadAuthentication(printer, &info);
  SecReg_ReadAccountTrack(printer, &info);
  UniqueHKey key;
  if (SecReg_OpenSecurePrintKey(printer, key))
    SecReg_ReadSecurePrintPass(key.get(), info.bySecurePrintPass, &info.nSecurePrintPassLen);
  SecReg_CopyToDevMode(record, &info);
}
