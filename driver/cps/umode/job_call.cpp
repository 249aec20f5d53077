/*
 * Gathers what a print job needs from the printer's record and the user's registry key: device
 * options, encryption key, credentials and the active colour preset. OpenJobUserKey is the common
 * way into the user's key, and the readers built on it leave their defaults standing when it
 * yields no handle. MakeWorkingDevOption lays the user's values over the printer's, while
 * WorkingDevOption prefers the copy already held in the JobCall. ApplyUserCredentials takes a
 * separate path through the SecReg functions and ends in the device settings record.
 */
#include "job_call.h"

#include "job_identity.h"

#include <common/host/printer_record.h>
#include <common/host/user_key.h>

#include <platform/registry.h>
#include <platform/secret.h>
#include <platform/spooler.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr char16_t kUserAuthSet[] = u"UserAuthSet";
constexpr char16_t kUserAuth[] = u"UserAuth";
constexpr char16_t kUserAuthMiddleServer[] = u"UserAuth_MiddleServer";
constexpr char16_t kOptionIdList[] = u"OptionIdList";
constexpr DWORD kOptionIdListBytes = 260;

// A value of exactly size bytes into out; anything else leaves out alone.
bool read_exact(HKEY key, const char16_t* name, void* out, size_t size) {
  // Read into a buffer of its own first, so that out changes only once the length is known to
  // match.
  platform::SecretBytes value(size);
  const auto got = read_bytes(key, name, value.span());
  if (!got || *got != size) return false;
  std::memcpy(out, value.data(), size);
  return true;
}

DevOption printer_devoption(HANDLE printer) {
  // A printer without the record yields a default DevOption, so callers need no failure path.
  return read_printer_record<DevOption>(printer, u"DevOption").value_or(DevOption{});
}

}  // namespace

// The call holds credentials and a passphrase, so they are wiped before the memory is given back.
JobCall::~JobCall() {
  platform::wipe(&user_auth, sizeof user_auth);
  platform::wipe(&middle_server, sizeof middle_server);
  if (devoption) platform::wipe(&*devoption, sizeof *devoption);
}

// The result points into the shared preset table and is not owned by the caller; it is null when
// no table is loaded or no preset bears the name. Colour match 2 looks up Color_Photo, and an
// index outside the list, such as 12, falls back to Color_Auto.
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

UniqueHKey OpenJobUserKey(const std::u16string& path) {
  if (path.empty()) return {};
  const std::u16string full = user_key_path(psrender_state().vendor, path);
  HKEY key = nullptr;
  if (CreateUserRegKey(full.c_str(), &key) != ERROR_SUCCESS) return {};
  return UniqueHKey(key);
}

BOOL ReadUserOptionIds(const std::u16string& key_path, DevOption* devoption) {
  if (!devoption) return FALSE;
  UniqueHKey key = OpenJobUserKey(key_path);
  if (!key) return FALSE;
  BYTE value[kOptionIdListBytes] = {};
  const auto got = read_bytes(key.get(), kOptionIdList, value);
  // The first four bytes hold the count, so a shorter value cannot be read at all.
  if (!got || *got < 4) return FALSE;
  // The count is held to the positions the value really carries.
  const uint32_t stored = load_le<uint32_t>(value);
  // A value of 20 bytes that claims 10 ids carries only (20 - 4) / 4 = 4, so 4 are taken.
  const uint32_t count = std::min<uint32_t>({stored, uint32_t(kDevOptionMaxFeatures), (*got - 4) / 4});
  devoption->OptionCount.set(count);
  // Positions from count upward keep what the caller's record held before.
  for (uint32_t i = 0; i < count; ++i) devoption->Option[i].set(load_le<uint32_t>(value + 4 + 4 * i));
  return TRUE;
}

// The check and length are set only after all three values were read, but data may already be
// filled when the length read fails, so use it only on TRUE. The length is held to the 73 bytes of
// data.
BOOL ReadUserEncryptionKey(const std::u16string& key_path, DWORD* check, BYTE (&data)[73], DWORD* length) {
  if (!check || !length) return FALSE;
  UniqueHKey key = OpenJobUserKey(key_path);
  if (!key) return FALSE;
  DWORD c = 0, n = 0;
  if (!read_dword_value(key.get(), u"EncryptionKeyChk", &c)) return FALSE;
  if (!read_exact(key.get(), u"EncryptionKeyData", data, sizeof data)) return FALSE;
  if (!read_dword_value(key.get(), u"EncryptionKeyLen", &n)) return FALSE;
  *check = c;
  *length = std::min<DWORD>(n, sizeof data);
  return TRUE;
}

// Returns 1 in every case, so the result does not tell whether a key was applied; without a
// complete stored key the options stay as they were.
int ApplyUserEncryptionKey(const std::u16string& key_path, DevOption* devoption) {
  if (!devoption) return 1;
  DWORD check = 0, length = 0;
  BYTE data[73] = {};
  if (ReadUserEncryptionKey(key_path, &check, data, &length)) {
    devoption->EncryptionKey.set(static_cast<int16_t>(check & 0xFFFF));
    std::memcpy(devoption->szEncPassphrase, data, sizeof data);
    devoption->nEncPassphraseLen.set(static_cast<int16_t>(length));
  }
  // Wiped on both paths, since a failed read can still have put the passphrase here.
  platform::wipe(data, sizeof data);
  return 1;
}

DevOption MakeWorkingDevOption(HANDLE printer, const std::u16string& key_path) {
  DevOption d = printer_devoption(printer);
  // The printer's record must come first: both user steps overwrite parts of it and leave the
  // rest.
  ReadUserOptionIds(key_path, &d);
  ApplyUserEncryptionKey(key_path, &d);
  return d;
}

DevOption WorkingDevOption(const JobCall& call, const DEVOBJ* context) {
  if (call.devoption) return *call.devoption;
  // This fallback carries the printer's options alone, without the user's option ids or encryption
  // key.
  return printer_devoption(context ? context->hPrinter : nullptr);
}

void ReadJobCredentials(JobCall& call) {
  call.registry_credentials = false;
  UniqueHKey key = OpenJobUserKey(call.key_path);
  if (!key) return;
  DWORD set = 0;
  // With the switch missing or 0, the records already in the call stay untouched and only the flag
  // is cleared.
  if (!read_dword_value(key.get(), kUserAuthSet, &set) || set == 0) return;
  // read_exact leaves its target alone on failure, so wiping first keeps credentials of an earlier
  // read from surviving. Either record alone is enough to set the flag.
  platform::wipe(&call.user_auth, sizeof call.user_auth);
  if (read_exact(key.get(), kUserAuth, &call.user_auth, sizeof call.user_auth)) call.registry_credentials = true;
  platform::wipe(&call.middle_server, sizeof call.middle_server);
  if (read_exact(key.get(), kUserAuthMiddleServer, &call.middle_server, sizeof call.middle_server))
    call.registry_credentials = true;
}

void ApplyUserCredentials(HANDLE printer, OEMDEV* record) {
  if (!record) return;
  AuthUserInfo info;  // server number 1
  SecReg_ReadAuthentication(printer, &info);
  SecReg_ReadAccountTrack(printer, &info);
  UniqueHKey key;
  if (SecReg_OpenSecurePrintKey(printer, key))
    SecReg_ReadSecurePrintPass(key.get(), info.bySecurePrintPass, &info.nSecurePrintPassLen);
  // The copy comes last because it moves everything gathered in info at once; without a secure
  // print key, info keeps its initial password fields.
  SecReg_CopyToDevMode(record, &info);
}
