#include <cpsui/ptprov/property_sheets.h>
#include <cpsui/ptprov/sheet_pages.h>
#include <cpsui/ptprov/sheet_printer_data.h>

#include <cpsui/ptprov/device_links.h>
#include <cpsui/ptprov/host_devmode.h>
#include <cpsui/ptprov/job_start_auth.h>
#include <cpsui/ptprov/plugin_model_tables.h>
#include <cpsui/ptprov/printer_events.h>

#include <common/credentials/credential_store.h>
#include <common/rules/ldcol_value.h>
#include <common/tables/model_info.h>
#include <common/peers/devproc_calls.h>
#include <common/peers/uiproc_calls.h>
#include <common/rules/spool_layout_rules.h>
#include <common/host/system_version.h>

#include <platform/codepage.h>
#include <platform/dialog.h>
#include <platform/errors.h>
#include <platform/loader.h>
#include <platform/memory.h>
#include <platform/resource_id.h>
#include <platform/resources.h>
#include <platform/secret.h>
#include <platform/spooler.h>
#include <platform/text.h>
#include <platform/window.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
using namespace property_sheet;

namespace {

constexpr char16_t kHeaderTitle[] = u"OEM UI Page";

// Asks the device through devproc (the USB route allowed) and, when it
// answered, keeps what it reported in the sheet's status cache; devoption
// changes only then. The cache is cleared first, so a failed query leaves it
// invalid.
int query_device(SheetContext& doc, HMODULE devproc, const std::u16string& name, DevOption& devoption,
                 int* options_changed, int* trays_changed) {
  DevStatusCache& cache = doc.doc.StatusCache;
  std::memset(&cache, 0, sizeof cache);
  const int result = AcquireDeviceInfo(true, devproc, name.c_str(), PlugInModelInfo(), PlugInDevOptionTable(),
                                       nullptr, PlugInMediaTypeLists(), &devoption, options_changed, trays_changed);
  if (result != kDevQueryDone) return result;
  cache.bValid = 1;
  cache.cOptions = std::min<DWORD>(devoption.OptionCount.get(), static_cast<DWORD>(kDevStatusOptions));
  for (DWORD i = 0; i < cache.cOptions; ++i) cache.Option[i] = devoption.Option[i].get();
  std::memcpy(cache.TraySlot, devoption.TraySlot, sizeof cache.TraySlot);
  return result;
}

bool valid_info(const PROPSHEETUI_INFO* info) {
  if (info && info->Version == PROPSHEETUI_INFO_VERSION) return true;
  SetLastError(ERROR_INVALID_PARAMETER);
  return false;
}

// The device's passphrase as it stands now, asked with the user's stored
// credentials (loaded into record), enciphered into devoption and stored in
// the printer's data; nothing changes when the device does not answer. The
// refresh takes its own uiproc.
void refresh_device_passphrase(HANDLE printer, OEMDEV& record, DevOption& devoption) {
  const peers::uiproc::Library uiproc(LoadPlugInSibling(peers::uiproc::kFileName));
  if (!uiproc) return;
  SecReg_LoadToDevMode(printer, &record);
  platform::Wiped<char[sizeof devoption.szEncPassphrase]> passphrase;
  int length = 0, type = 0;
  if (GetDevEncryptionSetting(printer, devoption, &record, *passphrase, &length, &type, uiproc)) {
    StoreDevEncryptionKey(printer, *passphrase, static_cast<size_t>(length), type, &devoption);
    write_devoption(printer, devoption);
  }
}

// The user's ExcelJobCtrl into the sheet; a user without one gets the
// model's default stored.
void load_excel_job_ctrl(SheetContext& doc, HANDLE printer) {
  DWORD value = 0;
  if (!ReadExcelJobCtrl(printer, &value)) WriteExcelJobCtrl(printer, value);
  doc.doc.dwExcelJobCtrl = value;
}

void document_sheet_init(SheetContext& doc, PROPSHEETUI_INFO& info) {
  auto* ps = reinterpret_cast<OEMUIPSPARAM*>(info.lParamInit);
  HANDLE printer = ps ? ps->hPrinter : nullptr;
  // The host's DM_NOPERMISSION in the header's mode word stays as the host
  // set it: clearing it would let a user without rights change the
  // printer's defaults through the host's own pages.
  const HANDLE host = info.hComPropSheet;
  INSERTPSUIPAGE_INFO group_info{};
  group_info.cbSize = sizeof group_info;
  group_info.Type = PSUIPAGEINSERT_GROUP_PARENT;
  group_info.Mode = INSPSUIPAGE_MODE_FIRST_CHILD;
  const LONG_PTR group = info.pfnComPropSheet(host, CPSFUNC_INSERT_PSUIPAGEW, reinterpret_cast<LPARAM>(host),
                                              reinterpret_cast<LPARAM>(&group_info));
  if (group) info.hComPropSheet = reinterpret_cast<HANDLE>(group);

  load_sheet_libraries(doc);
  UniqueHModule devproc = LoadPlugInSibling(peers::devproc::kFileName);
  DevOption devoption{};
  const bool have_devoption = GetDevOptionData(devoption, printer);
  if (have_devoption && devoption.AutoAcquisition.get() != 0) {
    const std::u16string name = printer_name_level1(printer);
    // The sheet works on what the device reports; the printer's data keeps
    // its own until the printer sheet applies.
    if (devproc.get() && query_device(doc, devproc.get(), name, devoption, nullptr, nullptr) == kDevQueryDone)
      doc.doc.DevOpt = devoption;
    UniquePrinter admin;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!name.empty() && OpenPrinterW(name.c_str(), admin.put(), &all)) write_dword(admin.get(), u"LDCol", ldcol_of(devoption));
  }
  devproc = UniqueHModule();
  load_excel_job_ctrl(doc, printer);
  for (const SheetPageRow& row : DocumentSheetPages()) AddSheetPage(info, doc, row, &doc);
  if (ps && (ps->dwFlags & DM_NOPERMISSION)) return;
  info.hComPropSheet = host;
  doc.doc.hPropSheet = host;
  if (group) info.pfnComPropSheet(host, CPSFUNC_SET_HSTARTPAGE, group, 0);
}

void device_sheet_init(SheetContext& doc, PROPSHEETUI_INFO& info) {
  auto* ps = reinterpret_cast<OEMUIPSPARAM*>(info.lParamInit);
  HANDLE printer = ps ? ps->hPrinter : nullptr;
  std::u16string name;
  if (printer) {
    EnsurePrinterDefaultDevMode(printer);
    name = printer_name_level1(printer);
    if (name.empty() && ps->pPrinterName) name = std::u16string(std::u16string_view(ps->pPrinterName).substr(0, 259));
    UniquePrinter admin;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    // The set-up the printer events run, for a printer that missed it.
    if (!name.empty() && OpenPrinterW(name.c_str(), admin.put(), &all) && NeedsPrinterInitialization(admin.get())) {
      InitializePrinterData(name.c_str());
      SetInitializeData(name.c_str());
    }
  }
  load_sheet_libraries(doc);
  DevOption devoption{};
  GetDevOptionData(devoption, printer);
  // The local copy may hold the user's credentials; the sheet keeps its own.
  platform::Wiped<OEMDEV> held;
  OEMDEV& record = *held;
  if (!printer || !GetPrinterDefaultOEMDev(printer, record)) std::memcpy(&record, &default_oemdev(), sizeof record);
  if (devoption.AutoAcquisition.get() != 0 && printer) {
    if (UniqueHModule devproc = LoadPlugInSibling(peers::devproc::kFileName); devproc.get()) {
      int options_changed = 0, trays_changed = 0;
      if (query_device(doc, devproc.get(), name, devoption, &options_changed, &trays_changed) == kDevQueryDone &&
          (options_changed || trays_changed))
        write_devoption(printer, devoption);
    }
    write_dword(printer, u"LDCol", ldcol_of(devoption));
    if (const ModelInfo* model = PlugInModelInfo(); model && model->fsEncryptionKey)
      refresh_device_passphrase(printer, record, devoption);
  }
  load_excel_job_ctrl(doc, printer);

  // The printer sheet's context lives in the host's heap until the sheet goes;
  // without it no page could be given one, so the sheet gets none.
  auto* prn = ps && ps->hOEMHeap
                  ? static_cast<SheetContext*>(HeapAlloc(ps->hOEMHeap, HEAP_ZERO_MEMORY, sizeof(SheetContext)))
                  : nullptr;
  if (!prn) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    info.Result = 0;
    return;
  }
  prn->byBuilt = 1;
  prn->byKind = kSheetPrinter;
  prn->prn.hPrinter = printer;
  HANDLE data_printer = doc.doc.pOEMCUIPParam ? doc.doc.pOEMCUIPParam->hPrinter : printer;
  if (!GetDevOptionData(prn->prn.DevOpt, data_printer)) prn->prn.DevOpt = devoption;
  prn->prn.DevOptSaved = prn->prn.DevOpt;
  ReadChargeAndHost(prn->prn.HostCharge, data_printer);
  platform::copy_to_fixed(std::span<char>(prn->prn.szPrinterName), platform::wide_to_mb(name));
  set_document_header(doc, info);
  prn->prn.pDocContext = &doc;
  std::memcpy(&prn->prn.OEMDev, &record, sizeof record);
  for (const SheetPageRow& row : PrinterSheetPages()) AddSheetPage(info, doc, row, prn);
}

// The reasons both sheet methods answer alike; only INIT and the document
// sheet's checksum on SET_RESULT differ.
HRESULT sheet_method(SheetContext& doc, PROPSHEETUI_INFO* info, LPARAM lparam, bool document) {
  if (!valid_info(info)) return E_FAIL;
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT:
      if (document)
        document_sheet_init(doc, *info);
      else
        device_sheet_init(doc, *info);
      break;
    case PROPSHEETUI_REASON_GET_INFO_HEADER:
      if (auto* header = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lparam)) header->pTitle = kHeaderTitle;
      info->Result = 1;
      break;
    case PROPSHEETUI_REASON_DESTROY:
      if (doc.doc.hDialogRes) ReleaseSheetLibraries(doc);
      info->Result = 1;
      break;
    case PROPSHEETUI_REASON_SET_RESULT: {
      if (const auto* result = reinterpret_cast<const SETRESULT_INFO*>(lparam))
        info->Result = static_cast<ULONG_PTR>(result->Result);
      const auto* ps = reinterpret_cast<const OEMUIPSPARAM*>(info->lParamInit);
      if (document && ps && ps->pOEMDM) update_oemdev_checksum(*static_cast<OEMDEV*>(ps->pOEMDM));
      break;
    }
    default: info->Result = 0; break;
  }
  return S_OK;
}

}  // namespace

HRESULT SheetDocumentPropertySheets(SheetContext& doc, PROPSHEETUI_INFO* info, LPARAM lparam) {
  return sheet_method(doc, info, lparam, true);
}

HRESULT SheetDevicePropertySheets(SheetContext& doc, PROPSHEETUI_INFO* info, LPARAM lparam) {
  return sheet_method(doc, info, lparam, false);
}
