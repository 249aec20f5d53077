/*
 * Answers the spooler's printer and driver events by writing printer data and by pointing printers
 * at the driver's print processor or removing it. PlugInPrinterEvent opens the printer, for a
 * cache refresh after taking the spooler's identity, and on the initialize event runs
 * InitializePrinterData and then SetInitializeData. InitializePrinterData gathers its results in a
 * local DevOption and writes that record once near the end, so whatever fills it must come before
 * the write.
 */
#include <cpsui/ptprov/printer_events.h>

#include <cpsui/ptprov/device_links.h>
#include <cpsui/ptprov/plugin_model_tables.h>

#include <common/credentials/credential_store.h>
#include <common/devicelogin/device_login_messages.h>
#include <common/records/device_login_records.h>
#include <common/records/devoption_record.h>
#include <common/rules/ldcol_value.h>
#include <common/tables/model_info.h>
#include <common/host/module_folder.h>
#include <common/records/oemdev_record.h>
#include <common/peers/uiproc_calls.h>
#include <common/host/port_address.h>
#include <platform/printer_info.h>
#include <common/host/printer_record.h>
#include <common/records/record_text.h>
#include <common/host/system_version.h>

#include <platform/errors.h>
#include <platform/files.h>
#include <platform/loader.h>
#include <platform/secret.h>
#include <platform/security.h>
#include <platform/spooler.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr char16_t kPrintProcessor[] = u"prtprocessor";
constexpr char16_t kPrintProcessorFile[] = u"prtprocessor.DLL";
constexpr char16_t kUserModeDriver[] = u"umprinterdrv.dll";
// Size of the buffer that DCON_GetEncryption fills. read_device_encryption copies a
// DevEncryptionSetting out of it, so that struct must not grow past this size.
constexpr DWORD kEncryptionAnswerBytes = 73;

using RevertFn = HANDLE (*)();
using ImpersonateFn = BOOL (*)(HANDLE token);

void write_dword(HANDLE printer, LPCWSTR name, DWORD value) {
  // Unchecked: a value that cannot be written is simply missing later, and
  // the readers fall back to their defaults.
  SetPrinterDataW(printer, name, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

// Points the printer at the driver's own print processor; true when the
// printer's record could be read.
bool use_own_print_processor(HANDLE printer) {
  auto buffer = PrinterInfoBuffer::query<PRINTER_INFO_2W>(printer, 2);
  if (!buffer) return false;
  PRINTER_INFO_2W& info = buffer->as<PRINTER_INFO_2W>();
  // A level 2 SetPrinterW takes the whole record, so the one just read goes back with only these
  // fields changed. The name sits in a local because info merely points at it and it must outlive
  // the call.
  std::u16string processor(kPrintProcessor);
  info.pPrintProcessor = processor.data();
  // The printer's settings are not the plug-in's to rewrite.
  info.pDevMode = nullptr;
  SetPrinterW(printer, 2, reinterpret_cast<LPBYTE>(&info), 0);
  return true;
}

// uiproc's one-time seeds of the new printer; each export is optional.
void seed_through_uiproc(LPCWSTR printer_name, HANDLE printer) {
  const peers::uiproc::Library uiproc(LoadPlugInSibling(peers::uiproc::kFileName));
  if (!uiproc) return;
  if (uiproc->Prc_RegDefWMarkW) uiproc->Prc_RegDefWMarkW(printer_name);
  if (uiproc->SetEasySetPreset) uiproc->SetEasySetPreset(printer_name);
  if (uiproc->SetUIAesKeyInfo) uiproc->SetUIAesKeyInfo(printer);
}

// The device's encryption setting into devoption, asked with the current
// user's stored credentials; nothing changes when the device does not answer.
void read_device_encryption(HANDLE printer, DevOption& devoption) {
  const peers::uiproc::Library uiproc(LoadPlugInSibling(peers::uiproc::kFileName));
  if (!uiproc || !uiproc->DCON_GetEncryption) return;
  // A private copy: the process-wide default record never holds a user's
  // credentials.
  auto dev = std::make_unique<platform::Wiped<OEMDEV>>(default_oemdev());
  SecReg_LoadToDevMode(printer, &dev->get());
  char address[kDeviceAddressBuffer];
  GetDeviceAddressForPrinter(printer, &devoption, address);
  platform::Wiped<BYTE[kEncryptionAnswerBytes]> answer;
  int ok = 0;
  // The answer is read only when both the return value and ok are non-zero.
  if (uiproc->DCON_GetEncryption(nullptr, printer, address, &devoption, &dev->get(), &ok, *answer) && ok) {
    platform::Wiped<DevEncryptionSetting> setting;
    std::memcpy(&*setting, *answer, sizeof(DevEncryptionSetting));
    // One byte longer than szType and zero-filled, so a type that fills its whole field still ends
    // in a null.
    char type[sizeof setting->szType + 1] = {};
    std::memcpy(type, setting->szType, sizeof setting->szType);
    const std::string_view passphrase = read_ansi_field(setting->szPassphrase).substr(0, kDevicePassphraseChars);
    // devoption carries the result back to InitializePrinterData, which writes the record after
    // this call.
    StoreDevEncryptionKey(printer, passphrase.data(), passphrase.size(), ParseEncryptionKeyType(type), &devoption);
  }
}

}  // namespace

// Run after InitializePrinterData by both the initialize event and the printer sheet. It takes a
// name and opens its own handle, because writing printer data needs more than default access.
bool SetInitializeData(LPCWSTR printer_name) {
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  UniquePrinter printer;
  if (!printer_name || !OpenPrinterW(printer_name, printer.put(), &all)) return false;
  const DWORD one = 1;
  return SetPrinterDataW(printer.get(), u"InitializeData", REG_DWORD, reinterpret_cast<const BYTE*>(&one),
                         sizeof one) == ERROR_SUCCESS;
}

void InitializePrinterData(LPCWSTR printer_name) {
  const int version = GetOSVersionClass();
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  UniquePrinter printer;
  if (!printer_name || !OpenPrinterW(printer_name, printer.put(), &all)) return;

  DevOption devoption = default_devoption();
  RefreshDevOptionAtInit(printer_name, devoption);
  // The printer's own credential key comes first: the device passphrase is
  // enciphered with it, and a key made after that would leave the stored
  // passphrase unreadable.
  seed_through_uiproc(printer_name, printer.get());
  const ModelInfo* model = PlugInModelInfo();
  // Without model tables, or with either flag at zero, the device is not asked and devoption keeps
  // what the refresh gave it.
  if (model && model->fsEncryptionKey && devoption.AutoAcquisition.get())
    read_device_encryption(printer.get(), devoption);

  write_dword(printer.get(), u"LDCol",
              static_cast<DWORD>(CalcLDColValue(devoption, PlugInDevOptionTable(), model)));
  // REG_SZ data is sized in bytes with its terminator: 16 characters and the null make 17 units of
  // two bytes, so sizeof gives 34.
  SetPrinterDataW(printer.get(), u"SPLUserModePrinterDriver", REG_SZ, reinterpret_cast<const BYTE*>(kUserModeDriver),
                  sizeof kUserModeDriver);
  // Written only now, so that the record holds both the refreshed options and any passphrase read
  // from the device.
  write_printer_record(printer.get(), u"DevOption", devoption);
  // Leaves out classes 0 and -1, the same two that PlugInUpgradePrinter turns away.
  if (version >= 1) use_own_print_processor(printer.get());
}

HRESULT PlugInUpgradePrinter(DWORD level, BYTE* upgrade_info) {
  const int version = GetOSVersionClass();
  if (version == 0 || version == -1) return E_NOTIMPL;
  // upgrade_info is cast to the level 2 structure below, so another level must be refused before
  // its fields are read.
  if (level != 2 || !upgrade_info) return E_NOTIMPL;
  const auto* info = reinterpret_cast<const DRIVER_UPGRADE_INFO_2W*>(upgrade_info);
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  UniquePrinter printer;
  if (!info->pPrinterName || !OpenPrinterW(info->pPrinterName, printer.put(), &all)) return E_NOTIMPL;
  return use_own_print_processor(printer.get()) ? S_OK : E_NOTIMPL;
}

HRESULT PlugInPrinterEvent(LPCWSTR printer_name, INT event) {
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  UniquePrinter printer;
  // Declared outside the switch so that the library stays loaded until impersonate, a pointer into
  // it, has been called at the end.
  UniqueHModule spoolss;
  ImpersonateFn impersonate = nullptr;
  HANDLE token = nullptr;
  switch (event) {
    case PRINTER_EVENT_DELETE_CONNECTION:
    case PRINTER_EVENT_DELETE: return S_OK;
    case PRINTER_EVENT_ADD_CONNECTION:
    case PRINTER_EVENT_INITIALIZE:
      if (printer_name) OpenPrinterW(printer_name, printer.put(), &all);
      break;
    case PRINTER_EVENT_CACHE_REFRESH: {
      const int version = GetOSVersionClass();
      if (version == 0 || version == 4) return E_NOTIMPL;
      char16_t dir[MAX_PATH] = {};
      const UINT n = GetSystemDirectoryW(dir, MAX_PATH);
      // On success the return is the length without the terminator; when the buffer is too small
      // it is the size needed. With MAX_PATH at 260, a return of 260 or more means dir holds no
      // usable path.
      if (n == 0 || n >= MAX_PATH) return E_FAIL;
      const std::u16string path = std::u16string(dir, n) + u"/spoolss.dll";
      spoolss.reset(LoadLibraryW(path.c_str()));
      if (!spoolss.get()) return E_FAIL;
      auto revert = GetProcAddressAs<RevertFn>(spoolss.get(), "RevertToPrinterSelf");
      impersonate = GetProcAddressAs<ImpersonateFn>(spoolss.get(), "ImpersonatePrinterClient");
      // Both functions must be found before revert is called, or the thread could take the
      // spooler's identity with no way back to the client's.
      if (!revert || !impersonate) return E_FAIL;
      token = revert();
      // As the spooler, with the rights the two values need: a handle of
      // default access could not write them.
      if (printer_name) OpenPrinterW(printer_name, printer.put(), &all);
      break;
    }
    default: return E_NOTIMPL;
  }
  if (printer.get()) {
    write_dword(printer.get(), u"HF_PsCompatible", 0);
    write_dword(printer.get(), u"HF_ImageMode", 0);
    // The other events that get this far write just the two values above. The full set-up opens
    // the printer again by name.
    if (event == PRINTER_EVENT_INITIALIZE) {
      InitializePrinterData(printer_name);
      SetInitializeData(printer_name);
    }
  }
  // Noted before the handle is dropped, since the result depends on it. The handle is closed while
  // the identity it was opened under still holds.
  const bool opened = printer.get() != nullptr;
  printer = UniquePrinter();
  // Back to the client on every path once the spooler's identity was taken.
  if (token) impersonate(token);
  return opened ? S_OK : E_NOTIMPL;
}

HRESULT PlugInDriverEvent(DWORD event) {
  if (event != DRIVER_EVENT_DELETE || GetOSVersionClass() < 1) return E_NOTIMPL;
  // 520 bytes hold 260 char16_t units, and the alignment lets the buffer be read as such.
  alignas(char16_t) BYTE buffer[520] = {};
  DWORD needed = 0;
  if (!GetPrintProcessorDirectoryW(nullptr, nullptr, 1, buffer, sizeof buffer, &needed)) return E_NOTIMPL;
  std::u16string path(reinterpret_cast<const char16_t*>(buffer));
  path += u'/';
  path += kPrintProcessorFile;
  // The registration goes first: if the spooler refuses to drop the processor, its file stays in
  // place for the printers still using it.
  if (!DeletePrintProcessorW(nullptr, nullptr, kPrintProcessor)) return E_NOTIMPL;
  return DeleteFileW(path.c_str()) ? S_OK : E_NOTIMPL;
}
