// What a device acquisition changes: the trays' media, the installed
// options (with the reset when the device is another machine) and the
// device's authentication kinds and encryption-key setting.
#include "device_acquisition.h"

#include "device_auth_queries.h"
#include "message_boxes.h"
#include "uiproc_sheet.h"
#include "uiproc_tables.h"

#include <common/credentials/credential_cipher.h>
#include <common/credentials/credential_store.h>
#include <common/devicelogin/device_login_messages.h>
#include <common/records/record_text.h>

#include <platform/messages.h>
#include <platform/msgbox.h>
#include <platform/propsheet.h>
#include <platform/secret.h>
#include <platform/text.h>
#include <platform/window.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

namespace {

constexpr std::string_view kMachineFeature = "OpMachine";
constexpr int kQuestionCaption = 8;
constexpr int kMsgOtherMachine = 438;
// A keyword is compared in its first 31 characters, what its field holds.
constexpr size_t kKeywordChars = 31;
constexpr int kEncryptionUserDefined = 2;

void notify_changed(HWND page) {
  if (HWND sheet_window = page ? GetParent(page) : nullptr)
    SendMessageW(sheet_window, PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
}

// The value the device's text stands for in a media list. An empty text is
// the list's unknown row, else the row of the slot's built-in default, else
// the first row; a text no row has changes nothing.
std::optional<int32_t> media_value(const OptionItem* list, std::string_view text, int32_t unknown,
                                   int32_t built_in) {
  const auto rows = table_rows(list);
  if (rows.empty()) return std::nullopt;
  if (text.empty()) {
    for (int32_t wanted : {unknown, built_in})
      for (const OptionItem& row : rows)
        if (row.head.nValue == wanted) return row.head.nValue;
    return rows.front().head.nValue;
  }
  for (const OptionItem& row : rows)
    if (platform::iequals_ascii(read_ansi_field(row.head.szKeyword), text)) return row.head.nValue;
  return std::nullopt;
}

void apply_media(Le<int16_t>& field, const OptionItem* list, std::span<const char> text, int16_t built_in) {
  if (auto v = media_value(list, read_ansi_field(text), -1, built_in)) field = static_cast<int16_t>(*v);
}

void apply_hole(BYTE& field, const OptionItem* list, std::span<const char> text, BYTE built_in) {
  // Hole ids are bytes: unknown is 255.
  if (auto v = media_value(list, read_ansi_field(text), 255, built_in)) field = static_cast<BYTE>(*v);
}

bool same_keyword(std::string_view a, std::string_view b) {
  return platform::iequals_ascii(a.substr(0, kKeywordChars), b.substr(0, kKeywordChars));
}

// What a machine change puts back: the trays, the encryption key with its
// passphrase and every installed option.
void reset_to_defaults(DevOption& record) {
  const DevOption& defaults = default_devoption();
  std::copy(std::begin(defaults.TraySlot), std::end(defaults.TraySlot), std::begin(record.TraySlot));
  record.EncryptionKey = defaults.EncryptionKey;
  std::memcpy(record.szEncPassphrase, defaults.szEncPassphrase, sizeof record.szEncPassphrase);
  record.nEncPassphraseLen = defaults.nEncPassphraseLen;
  record.OptionCount = defaults.OptionCount;
  std::copy(std::begin(defaults.Option), std::end(defaults.Option), std::begin(record.Option));
}

// The position of option in a feature's list, compared ignoring case.
std::optional<uint32_t> option_position(const DevOptFeature& feature, std::string_view option) {
  const auto options = table_rows(feature.pOptions.get());
  for (size_t i = 0; i < options.size(); ++i)
    if (platform::iequals_ascii(read_ansi_field(options[i].head.szKeyword), option)) return static_cast<uint32_t>(i);
  return std::nullopt;
}

uint8_t fold(uint8_t c) { return static_cast<uint8_t>(platform::ascii_lower(c)); }

// Whether the device's passphrase differs from the one the record stores,
// ignoring case. Both are folded into buffers of the stored field's size, so
// the comparison takes as long wherever they differ.
bool passphrase_differs(HANDLE printer, const DevOption& record, std::string_view device) {
  constexpr size_t kField = sizeof record.szEncPassphrase;
  platform::SecretBytes stored(kField);
  size_t stored_length = 0;
  // A stored length past the field is damage, not more ciphertext.
  const int16_t length = record.nEncPassphraseLen.get();
  if (length > 0) {
    std::memcpy(stored.data(), record.szEncPassphrase, kField);
    const DWORD got = DecryptUIPassword(printer, stored.data(), std::min<DWORD>(static_cast<DWORD>(length), kField),
                                        static_cast<DWORD>(kField));
    uint8_t* end = stored.data() + std::min<size_t>(got, kField);
    stored_length = static_cast<size_t>(std::find(stored.data(), end, uint8_t{0}) - stored.data());
  }
  platform::SecretBytes a(kField), b(kField);
  for (size_t i = 0; i < stored_length; ++i) a.data()[i] = fold(stored.data()[i]);
  for (size_t i = 0; i < device.size() && i < kField; ++i) b.data()[i] = fold(static_cast<uint8_t>(device[i]));
  // Zero-padded buffers of one size differ whenever the lengths do.
  return !SecretEquals(a.span(), b.span());
}

}  // namespace

void ApplyTrayStatus(HWND, SheetHandle sheet, LPCSTR, const DeviceRequest* request) {
  DevOption* devoption = Sheet_GetDevOption(sheet);
  const MediaTypeLists* lists = uiproc_tables().model.media_lists.get();
  if (!devoption || !request || !request->pTrays || !lists) return;
  const ModelInfo* info = uiproc_model_info();
  const int32_t dialog_kind = info ? info->fsDlg_MediaType : 0;
  const DevOption& defaults = default_devoption();
  const size_t count = std::min<size_t>(request->nTrays, kDevOptionTraySlots);
  for (size_t i = 0; i < count; ++i) {
    const TrayStatusItem& row = request->pTrays[i];
    DevTraySlot& slot = devoption->TraySlot[i];
    const DevTraySlot& built_in = defaults.TraySlot[i];
    apply_media(slot.PaperSize, lists->pPaperSize.get(), row.szSize, built_in.PaperSize.get());
    apply_media(slot.PaperDir, lists->pOrientation.get(), row.szOrient, built_in.PaperDir.get());
    apply_media(slot.PaperType, lists->pMediaType.get(), row.szType, built_in.PaperType.get());
    if (dialog_kind == 1)
      apply_media(slot.PaperWeight, lists->pMediaWeight.get(), row.szWeight, built_in.PaperWeight.get());
    if (dialog_kind != 3) {
      apply_media(slot.PaperColor, lists->pMediaColor.get(), row.szColor, built_in.PaperColor.get());
      apply_hole(slot.PaperPrePunched, lists->pPrePunched.get(), row.szHole, built_in.PaperPrePunched);
    }
  }
}

void ApplyOptionResults(HWND page, SheetHandle sheet, LPCSTR, BOOL interactive, int* cancelled,
                        const DeviceRequest* request) {
  if (cancelled) *cancelled = 0;
  DevOption* devoption = Sheet_GetDevOption(sheet);
  if (!devoption || !request || !request->pOptions || request->nOptions == 0) return;
  const DevOptFeature* table = uiproc_devoption_table();
  const std::span<const OptionReqItem> rows(request->pOptions, request->nOptions);

  const auto features = table_rows(table);
  const std::string_view machine = SelectedOptionKeyword(table, devoption, kMachineFeature);
  const DevOptFeature* machines = nullptr;
  for (const DevOptFeature& f : features)
    if (platform::iequals_ascii(read_ansi_field(f.head.szKeyword), kMachineFeature)) machines = &f;
  for (const OptionReqItem& row : rows) {
    if (!machines || !platform::iequals_ascii(read_ansi_field(row.szOption), kMachineFeature)) continue;
    const std::string_view detected = read_ansi_field(row.szValue);
    // Only a machine of this model is another machine: resetting for one the
    // model does not know (or for a device that named none) could not match
    // it and would throw every setting away on each query.
    if (!option_position(*machines, detected) || same_keyword(detected, machine)) continue;
    if (!devoption->AutoAcquisition.get()) {
      if (!interactive) break;
      if (MsgStrBox(page, kQuestionCaption, kMsgOtherMachine, 0, MB_YESNO | MB_ICONQUESTION, 0, 0) != IDYES) {
        if (cancelled) *cancelled = 1;
        return;
      }
    }
    reset_to_defaults(*devoption);
    notify_changed(page);
    break;
  }

  bool changed = false;
  for (size_t k = 0; k < rows.size() && k < features.size() && k < kDevOptionMaxFeatures; ++k) {
    const std::string_view value = read_ansi_field(rows[k].szValue);
    if (value.empty()) continue;
    const auto position = option_position(features[k], value);
    if (!position || devoption->Option[k].get() == *position) continue;
    devoption->Option[k] = *position;
    changed = true;
  }
  if (changed) notify_changed(page);
  update_device_option_page(page, sheet, DeviceOptionPageUpdate::Refresh);
}

void ReadDeviceAuthAndEncryption(HWND page, SheetHandle sheet) {
  PageWorkData* work = Sheet_GetWorkData(sheet);
  DevOption* devoption = Sheet_GetDevOption(sheet);
  if (!work || !devoption) return;
  const HANDLE printer = Sheet_GetPrinter(sheet);
  Sheet_UpdateDeviceAddress(nullptr, sheet);
  int options_changed = 0;
  work->bAuthQueried = GetAuthDevOption(printer, work->szDeviceAddress, devoption, &options_changed) ? 1 : 0;

  int read = 0;
  bool passphrase_changed = false;
  const ModelInfo* info = uiproc_model_info();
  if (info && info->fsEncryptionKey) {
    OEMDEV* dev = Sheet_GetOEMDev(sheet);
    if (dev) SecReg_LoadToDevMode(printer, dev);
    work->bEncryptionRead = 0;
    platform::Wiped<DevEncryptionSetting> held;
    DevEncryptionSetting& setting = *held;
    GetDeviceEncryption(page, printer, work->szDeviceAddress, devoption, dev, &read, &setting);
    if (read) {
      char type[sizeof setting.szType + 1] = {};
      std::memcpy(type, setting.szType, sizeof setting.szType);
      work->nEncryptionType = ParseEncryptionKeyType(type);
      work->bEncryptionRead = 1;
      const std::string_view passphrase =
          read_ansi_field(setting.szPassphrase).substr(0, kDevicePassphraseChars);
      platform::wipe(work->szDevicePassphrase, sizeof work->szDevicePassphrase);
      std::memcpy(work->szDevicePassphrase, passphrase.data(), passphrase.size());
      const int16_t key = work->nEncryptionType == kEncryptionUserDefined ? 1 : 0;
      const bool key_changed = devoption->EncryptionKey.get() != key;
      devoption->EncryptionKey = key;
      if (key_changed) update_device_option_page(page, sheet, DeviceOptionPageUpdate::EncryptionKeyCheck);
      passphrase_changed = key_changed || passphrase_differs(printer, *devoption, passphrase);
    }
  }

  if (work->bAuthQueried || read) {
    if (options_changed || passphrase_changed) notify_changed(page);
    update_device_option_page(page, sheet, DeviceOptionPageUpdate::Refresh);
  } else {
    update_device_option_page(page, sheet, DeviceOptionPageUpdate::Recheck);
  }
}
