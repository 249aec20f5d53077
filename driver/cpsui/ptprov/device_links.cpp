/*
 * Asks a printer over USB or the network for its installed options and tray media, and puts the
 * answers into a DevOption record. AcquireDeviceInfo builds request rows from the model's feature
 * and tray tables, has devproc fill them, and translates the keywords that come back into option
 * positions and media values. It works on a copy, so the caller's record changes only when the
 * whole query succeeded. RefreshDevOptionAtInit runs that query at start-up and saves the result
 * with the printer. The remaining functions decide whether an encryption key is needed and store
 * the passphrase enciphered.
 */
#include <cpsui/ptprov/device_links.h>

#include <cpsui/ptprov/plugin_model_tables.h>

#include <common/credentials/credential_cipher.h>
#include <common/devicelogin/device_login_messages.h>
#include <common/records/device_query_records.h>
#include <common/tables/media_lists.h>
#include <common/tables/model_info.h>
#include <common/peers/devproc_calls.h>
#include <common/peers/uiproc_calls.h>
#include <common/host/module_folder.h>
#include <common/host/printer_record.h>
#include <common/records/record_text.h>
#include <common/tables/tray_tables.h>

#include <platform/loader.h>
#include <platform/secret.h>
#include <platform/spooler.h>
#include <platform/text.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace {

// devproc's query exports; every one must be there before anything is asked.
bool has_query_exports(const peers::devproc::Calls& q) {
  return q.DDProc_GetPrinterStatus_USB && q.DDProc_DeletePrinterStatus_USB && q.DDProc_IsSupportModel_USB &&
         q.DDProc_IsEnableBdcLib && q.DDProc_OptionRequest_USB && q.DDProc_InputTrayStatus_USB &&
         q.DDProc_GetPrinterInfo_MIB && q.MIB_IsAccessOK;
}

// The USB status answer, handed back to devproc on every path.
class UsbStatus {
 public:
  // Only a reference to the call table is kept, so that table must outlive this object. Copying is
  // ruled out because two owners would hand the same answer back twice.
  UsbStatus(const peers::devproc::Calls& q, UsbStatusTable* table) : q_(q), table_(table) {}
  UsbStatus(const UsbStatus&) = delete;
  UsbStatus& operator=(const UsbStatus&) = delete;
  ~UsbStatus() {
    if (table_) q_.DDProc_DeletePrinterStatus_USB(table_);
  }
  UsbStatusTable* get() const { return table_; }

 private:
  const peers::devproc::Calls& q_;
  UsbStatusTable* table_;
};

template <class Row>
std::unique_ptr<Row[]> allocate_rows(size_t count) {
  // The parentheses zero the rows, so a row the device does not answer reads as an empty text.
  // Lack of memory gives null instead of an exception.
  return std::unique_ptr<Row[]>(new (std::nothrow) Row[count]());
}

// The position of the device's answer among the feature's options.
std::optional<uint32_t> option_position(const DevOptFeature& feature, std::string_view keyword) {
  // An empty answer means the device said nothing about the option; the setting then stays as it
  // is.
  if (keyword.empty()) return std::nullopt;
  const auto options = table_rows(feature.pOptions.get());
  // The result is the row's position, not its nValue, as the record stores options by position.
  for (size_t i = 0; i < options.size(); ++i)
    if (platform::iequals_ascii(read_ansi_field(options[i].head.szKeyword), keyword)) return static_cast<uint32_t>(i);
  return std::nullopt;
}

// Each media answer of a tray row that its list knows goes into the slot.
bool apply_tray_answer(const TrayStatusItem& answer, const MediaTypeLists& media, DevTraySlot& slot) {
  bool changed = false;
  // An empty answer or one the list does not know leaves the slot's field untouched. The result
  // therefore says that some answer was recognised, not that a value differs from before.
  auto take = [&](const char (&field)[32], const OptionItem* list, auto&& store) {
    int32_t value = 0;
    if (!FindNamedValue(list, read_ansi_field(field), &value)) return;
    store(value);
    changed = true;
  };
  take(answer.szSize, media.pPaperSize.get(), [&](int32_t v) { slot.PaperSize = static_cast<int16_t>(v); });
  take(answer.szOrient, media.pOrientation.get(), [&](int32_t v) { slot.PaperDir = static_cast<int16_t>(v); });
  take(answer.szType, media.pMediaType.get(), [&](int32_t v) { slot.PaperType = static_cast<int16_t>(v); });
  take(answer.szWeight, media.pMediaWeight.get(), [&](int32_t v) { slot.PaperWeight = static_cast<int16_t>(v); });
  take(answer.szColor, media.pMediaColor.get(), [&](int32_t v) { slot.PaperColor = static_cast<int16_t>(v); });
  take(answer.szHole, media.pPrePunched.get(), [&](int32_t v) { slot.PaperPrePunched = static_cast<BYTE>(v); });
  return changed;
}

}  // namespace

int GetDeviceLinkAddress(bool usb_allowed, HMODULE devproc, LPCWSTR printer_name, const DevOption* devoption,
                         int* usb_flag, std::span<char, kDeviceLinkAddressBytes> address) {
  return FindDeviceLinkAddress(usb_allowed, devproc, printer_name, devoption, usb_flag, address);
}

// The comparison ignores ASCII case and the first match counts. value may be null to test only for
// presence, and is left alone when nothing matches.
bool FindNamedValue(const OptionItem* list, std::string_view keyword, int32_t* value) {
  if (keyword.empty()) return false;
  for (const OptionItem& row : table_rows(list)) {
    if (!platform::iequals_ascii(read_ansi_field(row.head.szKeyword), keyword)) continue;
    if (value) *value = row.head.nValue;
    return true;
  }
  return false;
}

int AcquireDeviceInfo(bool usb_allowed, HMODULE devproc, LPCWSTR printer_name, const ModelInfo* model,
                      const DevOptFeature* features, HMODULE uiproc, const MediaTypeLists* media,
                      DevOption* devoption, int* options_changed, int* trays_changed) {
  // uiproc is not required here; it serves only the optional authentication step near the end.
  if (!devproc || !printer_name || !model || !features || !media || !devoption) return kDevQueryMissingArgument;
  const auto q = peers::devproc::Calls::bind(devproc);
  if (!has_query_exports(q)) return kDevQueryNoExport;
  UniquePrinter printer;
  if (!OpenPrinterW(printer_name, printer.put(), nullptr)) return kDevQueryCannotOpen;

  int usb = kDevAddrNetwork;
  char address[kDeviceLinkAddressBytes] = {};
  if (const int found = GetDeviceLinkAddress(usb_allowed, devproc, printer_name, devoption, &usb, address);
      found != kDevAddrFound)
    return found;
  const bool on_usb = usb == kDevAddrUsb;
  // Only a network device is probed by address; over USB the status request below shows whether it
  // answers.
  if (!on_usb && !q.MIB_IsAccessOK(address)) return kDevQueryNoAnswer;

  // Every return before the end leaves the caller's record as it was, because all changes go into
  // this copy.
  DevOption work = *devoption;

  // The record has room for so many options and trays: rows past them could
  // never be applied, so they are not asked for.
  const auto feature_rows = table_rows(features);
  const size_t option_count = std::min(feature_rows.size(), kDevOptionMaxFeatures);
  std::unique_ptr<OptionReqItem[]> options;
  if (option_count > 0) {
    options = allocate_rows<OptionReqItem>(option_count);
    if (!options) return kDevQueryOutOfMemory;
    for (size_t i = 0; i < option_count; ++i)
      write_ansi_field(options[i].szOption, read_ansi_field(feature_rows[i].head.szKeyword));
  }

  const TrayInfo* trays[kDevOptionTraySlots] = {};
  size_t tray_count = 0;
  for (const TrayInfo& tray : table_rows(model->pInTray.get())) {
    // The automatic tray is no real tray and takes no slot. Request rows and record slots are
    // numbered without it: a table of Auto, Tray1, Tray2 fills slots 0 and 1.
    if (tray.head.nValue == kAutoTrayId) continue;
    if (tray_count == kDevOptionTraySlots) break;
    trays[tray_count++] = &tray;
  }
  std::unique_ptr<TrayStatusItem[]> tray_rows;
  if (tray_count > 0) {
    tray_rows = allocate_rows<TrayStatusItem>(tray_count);
    if (!tray_rows) return kDevQueryOutOfMemory;
    for (size_t i = 0; i < tray_count; ++i) {
      const std::string_view keyword = read_ansi_field(trays[i]->head.szKeyword);
      write_ansi_field(tray_rows[i].szTray, keyword);
      // Name and id are written whether or not the device answers for the tray, and do not count
      // as a tray change.
      write_ansi_field(work.TraySlot[i].szTray, keyword);
      work.TraySlot[i].nTrayId = trays[i]->head.nValue;
    }
  }

  const UINT n_options = static_cast<UINT>(option_count);
  const UINT n_trays = static_cast<UINT>(tray_count);
  if (on_usb) {
    // The status answer must live through all requests below, which take it as an argument;
    // leaving this block by any return hands it back.
    UsbStatus status(q, q.DDProc_GetPrinterStatus_USB(printer.get()));
    if (!status.get()) return kDevQueryNoAnswer;
    if (!q.DDProc_IsSupportModel_USB(printer.get(), status.get())) return kDevQueryNotSupported;
    // A request without rows is not sent, so a model without options or trays does not fail here.
    if (n_options && !q.DDProc_OptionRequest_USB(printer.get(), status.get(), n_options, options.get()))
      return kDevQueryUsbOptionsFailed;
    if (n_trays && !q.DDProc_InputTrayStatus_USB(printer.get(), status.get(), n_trays, tray_rows.get()))
      return kDevQueryUsbTraysFailed;
  } else {
    if (!q.DDProc_IsEnableBdcLib()) return kDevQuerySnmpOff;
    BOOL model_answered = FALSE;
    // One call fetches options and trays together. Its result says whether the device answered at
    // all, model_answered whether it is a supported model.
    if (!q.DDProc_GetPrinterInfo_MIB(address, &model_answered, n_options, options.get(), n_trays, tray_rows.get()))
      return kDevQueryNoAnswer;
    if (!model_answered) return kDevQueryNotSupported;
  }

  bool opts = false;
  if (n_options) {
    for (size_t j = 0; j < option_count; ++j) {
      const auto k = option_position(feature_rows[j], read_ansi_field(options[j].szValue));
      // An unknown answer, or the position already set, is no change.
      if (!k || work.Option[j].get() == *k) continue;
      work.Option[j] = *k;
      opts = true;
    }
    // This step runs only for a network device with options, and after the answers are applied, so
    // it works on the updated copy.
    if (const auto ui = peers::uiproc::Calls::bind(uiproc); !on_usb && ui.DCON_GetAuthDevOption) {
      int changed = 0;
      ui.DCON_GetAuthDevOption(printer.get(), address, &work, &changed);
      opts = opts || changed != 0;
    }
  }

  bool trays_set = false;
  for (size_t j = 0; j < tray_count; ++j)
    if (apply_tray_answer(tray_rows[j], *media, work.TraySlot[j])) trays_set = true;

  // Both flags are written on success only; after any other result they keep what the caller put
  // there.
  if (options_changed) *options_changed = opts ? 1 : 0;
  if (trays_changed) *trays_changed = trays_set ? 1 : 0;
  *devoption = work;
  return kDevQueryDone;
}

// Returns true when the record was refreshed, even if it could not be saved. Nothing is asked
// unless automatic acquisition is on, and USB is not allowed here.
bool RefreshDevOptionAtInit(LPCWSTR printer_name, DevOption& devoption) {
  if (!devoption.AutoAcquisition.get()) return false;
  UniqueHModule devproc = LoadPlugInSibling(peers::devproc::kFileName);
  UniqueHModule uiproc = LoadPlugInSibling(peers::uiproc::kFileName);
  if (!devproc.get() || !uiproc.get()) return false;
  if (AcquireDeviceInfo(false, devproc.get(), printer_name, PlugInModelInfo(), PlugInDevOptionTable(), uiproc.get(),
                        PlugInMediaTypeLists(), &devoption, nullptr, nullptr) != kDevQueryDone)
    return false;
  // Writing printer data needs administer access. A user without it still gets the refreshed
  // record for this session, but it is not saved.
  PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ACCESS_ADMINISTER};
  UniquePrinter printer;
  if (OpenPrinterW(printer_name, printer.put(), &admin))
    write_printer_record(printer.get(), u"DevOption", devoption);
  return true;
}

bool IsDevUserAuthOn(const ModelInfo* model, const DevOption& devoption) {
  return IsDevUserAuthEnabled(devoption, model, PlugInDevOptionTable());
}

bool IsDevAccountTrackOn(const ModelInfo* model, const DevOption& devoption) {
  return IsDevAccountTrackEnabled(devoption, model, PlugInDevOptionTable());
}

// The model must support the key at all; then user authentication, account tracking or output to
// the device's storage each call for it.
bool NeedsDevEncryptionKey(const OEMDEV& dev, const DevOption& devoption) {
  const ModelInfo* model = PlugInModelInfo();
  if (!model || !model->fsEncryptionKey) return false;
  constexpr BYTE kOutputToDeviceStorage = 3;
  return IsDevUserAuthOn(model, devoption) || IsDevAccountTrackOn(model, devoption) ||
         dev.nOutputMethod == kOutputToDeviceStorage;
}

// The result is 0 on every path, so a caller must read EncryptionKey to see whether a passphrase
// is in use.
int StoreDevEncryptionKey(HANDLE printer, const char* text, size_t length, int type, DevOption* devoption) {
  if (!devoption) return 0;
  constexpr DWORD kField = sizeof devoption->szEncPassphrase;
  if (ui_encryption_info().mode == CredentialCipherMode::None) {
    // Printer data is readable by every user of the printer: without a
    // cipher the passphrase is not kept at all.
    devoption->EncryptionKey = 0;
    return 0;
  }
  // The cipher replaces the text in this buffer, so the plain passphrase is never written into the
  // record. A text longer than the field less one byte is cut.
  platform::SecretBytes buffer(kField);
  // The cipher reads a terminated text: the last byte stays NUL.
  const size_t n = text ? std::min(length, size_t{kField - 1}) : 0;
  if (n) std::memcpy(buffer.data(), text, n);
  const DWORD stored = EncryptUIPassword(printer, buffer.data(), kField);
  // A length of 0 or beyond the field is not taken over; the passphrase and length already in the
  // record then stay.
  if (stored != 0 && stored <= kField) {
    std::memcpy(devoption->szEncPassphrase, buffer.data(), kField);
    devoption->nEncPassphraseLen = static_cast<int16_t>(stored);
  }
  devoption->EncryptionKey = type == kDevEncryptionUserDefined && stored != 0 ? 1 : 0;
  return 0;
}
