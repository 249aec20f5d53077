#include <cpsui/ptprov/property_sheets.h>

#include <cpsui/ptprov/device_links.h>
#include <cpsui/ptprov/host_devmode.h>
#include <cpsui/ptprov/job_start_auth.h>
#include <cpsui/ptprov/plugin_model_tables.h>
#include <cpsui/ptprov/printer_events.h>

#include <common/credential_store.h>
#include <common/ldcol_value.h>
#include <common/model_info.h>
#include <common/printer_info.h>
#include <common/printer_record.h>
#include <common/spool_layout_rules.h>
#include <common/system_version.h>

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

namespace {

constexpr SheetPageRow kPages[] = {
    {100, "Prc_DocPaper1Proc", "Property_1", "Prop_Basic", u"Basics"},
    {101, "Prc_DocPaper2Proc", "Property_2", "Prop_Layout", u"Layout"},
    {110, "Prc_DocFinishingProc_T2", "Property_12", "Prop_Finisher", u"Finish"},
    {112, "Prc_DocCoverPageProc", "Property_3", "Prop_CoverPage", u"Cover Page"},
    {190, "Prc_DocWOProc", "Property_4", "Prop_WatermarksForms", u"Overlay"},
    {2531, "Prc_DocQualityPrnMonoProc", "Property_6", "Prop_Quality", u"Quality"},
    {187, "Prc_DocOtherProc", "Property_Other", "Prop_Other", u"Other"},
    {102, "Prc_PrnDeviceOptionProc", "Property_10", "Prop_Configure", u"Configure"},
    {107, "Prc_PrnSettingsProc", "Property_11", "Prop_Settings", u"Settings"},
};
constexpr size_t kDocumentPages = 7;
static_assert(std::size(kPages) == kDocumentPages + 2);

constexpr DWORD kPageRecordSize = 104;
static_assert(sizeof(PROPSHEETPAGEW) == kPageRecordSize);
constexpr size_t kTitleChars = 47;
constexpr size_t kTextSlotChars = 291;  // SetDispStringSingle's message slot with its NUL
constexpr size_t kResStringChars = 260;
constexpr DWORD kItemFlags = OPTIF_HIDE | OPTIF_CALLBACK;
static_assert(kItemFlags == 6);
constexpr DWORD kPrinterUserBlockSize = 24;
constexpr char16_t kHeaderTitle[] = u"OEM UI Page";
// The host item whose changes make the printer sheet rebuild its items.
constexpr BYTE kDevicePropertyItemId = 102;

// The pass-through item's texts in imageres.
constexpr UINT kPassThroughName = 9058;
constexpr UINT kPassThroughEnable = 9059;
constexpr UINT kPassThroughDisable = 9060;

// Host items the document pages replace: the public items 1 to 12 and 15 to
// 17, and three items known by their resource-id names (464 is the host's
// pages-per-sheet item).
constexpr ULONG_PTR kReplacedNameIds[] = {459, 464, 471};
bool replaced_by_pages(const OPTITEM& item) {
  const BYTE id = item.DMPubID;
  if ((id >= 1 && id <= 12) || (id >= 15 && id <= 17)) return true;
  if (!IS_INTRESOURCE(item.pName)) return false;
  const auto name = reinterpret_cast<ULONG_PTR>(item.pName);
  return std::find(std::begin(kReplacedNameIds), std::end(kReplacedNameIds), name) != std::end(kReplacedNameIds);
}

// The printer item's user block: the host's services and the sheet's dialogres.
struct PrinterItemData {
  IPrintOemDriverUI* pDriverUI;
  HMODULE hDialogRes;
  ULONG_PTR reserved;
};
static_assert(sizeof(PrinterItemData) == kPrinterUserBlockSize);

// A sibling library the sheet keeps until it goes (freed with free_module).
HMODULE load_sibling(std::u16string_view name) { return LoadPlugInSibling(name).release(); }

void free_module(HMODULE& module) {
  if (module) FreeLibrary(std::exchange(module, nullptr));
}

DWORD printer_dword(HANDLE printer, const char16_t* name) {
  DWORD value = 0, type = 0, needed = 0;
  if (GetPrinterDataW(printer, name, &type, reinterpret_cast<LPBYTE>(&value), sizeof value, &needed) !=
          ERROR_SUCCESS ||
      type != REG_DWORD || needed != sizeof value)
    return 0;
  return value;
}

// Printer-data writes are not reported to the host: a user without the
// right to change the printer simply keeps the old values.
void write_dword(HANDLE printer, const char16_t* name, DWORD value) {
  (void)SetPrinterDataW(printer, name, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

void write_devoption(HANDLE printer, const DevOption& devoption) {
  (void)write_printer_record(printer, u"DevOption", devoption);
}

DWORD ldcol_of(const DevOption& devoption) {
  return static_cast<DWORD>(CalcLDColValue(devoption, PlugInDevOptionTable(), PlugInModelInfo()));
}

// A heap copy of a string resource, sized to the text; null when missing.
LPWSTR LoadResStringToHeap(HANDLE heap, HMODULE module, UINT id) {
  if (!heap || !module) return nullptr;
  char16_t text[kResStringChars] = {};
  const int n = LoadStringW(module, id, text, static_cast<int>(std::size(text)));
  if (n <= 0) return nullptr;
  auto* copy = static_cast<LPWSTR>(HeapAlloc(heap, HEAP_ZERO_MEMORY, (static_cast<size_t>(n) + 1) * sizeof(char16_t)));
  if (copy) std::memcpy(copy, text, static_cast<size_t>(n) * sizeof(char16_t));
  return copy;
}

void fill_pass_through_item(OPTITEM& item, HANDLE heap, HMODULE imageres, const OEMDEV* record) {
  item.cbSize = sizeof(OPTITEM);
  item.Level = 1;
  item.Flags = kItemFlags;
  item.DMPubID = DMPUB_NONE;
  item.pName = LoadResStringToHeap(heap, imageres, kPassThroughName);
  item.Sel = record && record->bPassthruOff.get() == 0 ? 1 : 0;
  auto* type = heap ? static_cast<OPTTYPE*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, sizeof(OPTTYPE))) : nullptr;
  auto* params = heap ? static_cast<OPTPARAM*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, 2 * sizeof(OPTPARAM))) : nullptr;
  if (!type || !params) {
    // Without its choices the item keeps no type; it still carries the switch.
    if (type) HeapFree(heap, 0, type);
    if (params) HeapFree(heap, 0, params);
    return;
  }
  type->cbSize = sizeof(OPTTYPE);
  type->Type = TVOT_COMBOBOX;
  type->Count = 2;
  type->pOptParam = params;
  params[0].cbSize = sizeof(OPTPARAM);
  params[0].pData = LoadResStringToHeap(heap, imageres, kPassThroughDisable);
  params[1].cbSize = sizeof(OPTPARAM);
  params[1].pData = LoadResStringToHeap(heap, imageres, kPassThroughEnable);
  item.pOptType = type;
}

HRESULT AddDocumentOptionItems(OEMCUIPPARAM& param, SheetContext& doc) {
  if (!param.pOEMOptItems) {
    param.cOEMOptItems = 1;
    return S_OK;
  }
  param.OEMCUIPCallback = DocumentItemCallback;
  param.pOEMUserData = &doc;
  HMODULE imageres = load_sibling(u"imageres.so");
  std::memset(param.pOEMOptItems, 0, sizeof(OPTITEM) * param.cOEMOptItems);
  if (param.cOEMOptItems > 0)
    fill_pass_through_item(param.pOEMOptItems[0], param.hOEMHeap, imageres, static_cast<const OEMDEV*>(param.pOEMDM));
  free_module(imageres);
  doc.doc.dwHFPsCompatible = printer_dword(param.hPrinter, u"HF_PsCompatible");
  doc.doc.dwHFImageMode = printer_dword(param.hPrinter, u"HF_ImageMode");
  if (param.pDrvOptItems)
    for (OPTITEM& item : std::span<OPTITEM>(param.pDrvOptItems, param.cDrvOptItems))
      if (replaced_by_pages(item)) item.Flags |= OPTIF_HIDE;
  return S_OK;
}

HRESULT AddPrinterOptionItems(OEMCUIPPARAM& param, SheetContext& doc) {
  if (!param.pOEMOptItems) {
    param.cOEMOptItems = 1;
    return S_OK;
  }
  param.OEMCUIPCallback = PrinterItemCallback;
  auto* data = param.hOEMHeap ? static_cast<PrinterItemData*>(HeapAlloc(param.hOEMHeap, HEAP_ZERO_MEMORY,
                                                                         sizeof(PrinterItemData)))
                              : nullptr;
  if (data) {
    data->pDriverUI = doc.doc.pDriverUI;
    data->hDialogRes = doc.doc.hDialogRes;
  }
  param.pOEMUserData = data;
  std::memset(param.pOEMOptItems, 0, sizeof(OPTITEM) * param.cOEMOptItems);
  if (param.cOEMOptItems > 0) {
    OPTITEM& item = param.pOEMOptItems[0];
    item.cbSize = sizeof(OPTITEM);
    item.Level = 1;
    item.Flags = kItemFlags;
  }
  return S_OK;
}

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

std::u16string printer_name_level1(HANDLE printer) {
  const auto info = PrinterInfoBuffer::query<PRINTER_INFO_1W>(printer, 1);
  if (!info || !info->as<PRINTER_INFO_1W>().pName) return {};
  return std::u16string(std::u16string_view(info->as<PRINTER_INFO_1W>().pName).substr(0, 259));
}

// The device's passphrase as it stands now, asked with the user's stored
// credentials (loaded into record), enciphered into devoption and stored in
// the printer's data; nothing changes when the device does not answer. The
// refresh takes its own uiproc.
void refresh_device_passphrase(HANDLE printer, OEMDEV& record, DevOption& devoption) {
  UniqueHModule uiproc = LoadPlugInSibling(u"uiproc.so");
  if (!uiproc.get()) return;
  SecReg_LoadToDevMode(printer, &record);
  char passphrase[sizeof devoption.szEncPassphrase] = {};
  int length = 0, type = 0;
  if (GetDevEncryptionSetting(printer, devoption, &record, passphrase, &length, &type,
                              UiprocJobExports::bind(uiproc.get()))) {
    StoreDevEncryptionKey(printer, passphrase, static_cast<size_t>(length), type, &devoption);
    write_devoption(printer, devoption);
  }
  platform::wipe(passphrase, sizeof passphrase);
}

// The printer's default DEVMODE, built by the host when the printer has none.
void EnsurePrinterDefaultDevMode(HANDLE printer) {
  const auto current = PrinterInfoBuffer::query<PRINTER_INFO_8W>(printer, 8);
  if (current && current->as<PRINTER_INFO_8W>().pDevMode) return;
  std::u16string name = printer_name_level1(printer);
  const LONG size = DocumentPropertiesW(nullptr, printer, name.data(), nullptr, nullptr, 0);
  if (size <= 0) return;
  std::vector<uint64_t> devmode(static_cast<size_t>(size) / sizeof(uint64_t) + 1);
  auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
  if (DocumentPropertiesW(nullptr, printer, name.data(), dm, nullptr, DM_OUT_BUFFER) != IDOK) return;
  PRINTER_INFO_8W info{dm};
  (void)SetPrinterW(printer, 8, reinterpret_cast<LPBYTE>(&info), 0);
}

// A printer whose data was never set up: "InitializeData" 0, or missing
// (then created as 0, so that the set-up is remembered as pending).
bool NeedsPrinterInitialization(HANDLE printer) {
  DWORD value = 0, type = 0, needed = 0;
  const DWORD rc =
      GetPrinterDataW(printer, u"InitializeData", &type, reinterpret_cast<LPBYTE>(&value), sizeof value, &needed);
  if (rc == ERROR_FILE_NOT_FOUND) {
    write_dword(printer, u"InitializeData", 0);
    return true;
  }
  return rc == ERROR_SUCCESS && type == REG_DWORD && needed == sizeof value && value == 0;
}

// The private part of the printer's default DEVMODE when it holds a valid
// record.
bool GetPrinterDefaultOEMDev(HANDLE printer, OEMDEV& out) {
  const auto info = PrinterInfoBuffer::query<PRINTER_INFO_2W>(printer, 2);
  if (!info) return false;
  DEVMODEW* dm = info->as<PRINTER_INFO_2W>().pDevMode;
  if (!dm || dm->dmDriverExtra < 12) return false;
  const OEMDEV* found = find_oemdev_in_area(reinterpret_cast<std::byte*>(dm) + dm->dmSize, dm->dmDriverExtra);
  if (!found || !is_valid_oemdev(*found)) return false;
  std::memcpy(&out, found, sizeof out);
  return true;
}

// The user's ExcelJobCtrl into the sheet; a user without one gets the
// model's default stored.
void load_excel_job_ctrl(SheetContext& doc, HANDLE printer) {
  DWORD value = 0;
  if (!ReadExcelJobCtrl(printer, &value)) WriteExcelJobCtrl(printer, value);
  doc.doc.dwExcelJobCtrl = value;
}

void load_sheet_libraries(SheetContext& doc) {
  ReleaseSheetLibraries(doc);
  doc.doc.hDialogRes = load_sibling(u"dialogres.so");
  doc.doc.hUiproc = load_sibling(u"uiproc.so");
}

void set_document_header(SheetContext& doc, const PROPSHEETUI_INFO& info) {
  doc.byBuilt = 1;
  doc.byKind = kSheetDocument;
  doc.doc.hPropSheet = info.hComPropSheet;
  doc.doc.pfnHostCallback = info.pfnComPropSheet;
  doc.doc.pOEMUIPSParam = reinterpret_cast<OEMUIPSPARAM*>(info.lParamInit);
}

// Adds one page of the table to the host's sheet at info.hComPropSheet.
void AddSheetPage(PROPSHEETUI_INFO& info, SheetContext& doc, const SheetPageRow& row, SheetContext* page_context) {
  const bool document_page = page_context == &doc;
  PROPSHEETPAGEW page{};
  page.dwSize = kPageRecordSize;
  page.dwFlags = PSP_HASHELP;
  page.hInstance = doc.doc.hDialogRes;
  page.pszTemplate = MAKEINTRESOURCEW(row.wTemplateId);
  page.pfnDlgProc = GetProcAddressAs<DLGPROC>(doc.doc.hUiproc, row.pszProc);
  page.lParam = reinterpret_cast<LPARAM>(page_context);
  std::u16string title;
  LoadPageTitle(row.pszSection, row.pszKeyword, title);
  if (!title.empty()) {
    page.dwFlags |= PSP_USETITLE;
    page.pszTitle = title.c_str();
  }
  if (document_page) set_document_header(doc, info);
  HPROPSHEETPAGE handle = CreatePropertySheetPageW(&page);
  if (!handle) return;
  const LONG_PTR added =
      info.pfnComPropSheet(info.hComPropSheet, CPSFUNC_ADD_HPROPSHEETPAGE, reinterpret_cast<LPARAM>(handle), 0);
  // A page the host refused is still ours to destroy.
  if (!added) DestroyPropertySheetPage(handle);
  doc.doc.hLastPage = reinterpret_cast<HANDLE>(added);
  info.Result = static_cast<ULONG_PTR>(added);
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
  UniqueHModule devproc = LoadPlugInSibling(u"devproc.so");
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
  OEMDEV record{};
  if (!printer || !GetPrinterDefaultOEMDev(printer, record)) std::memcpy(&record, &default_oemdev(), sizeof record);
  if (devoption.AutoAcquisition.get() != 0 && printer) {
    if (UniqueHModule devproc = LoadPlugInSibling(u"devproc.so"); devproc.get()) {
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
    platform::wipe(&record, sizeof record);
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
  // The local copy may hold the user's credentials; the sheet keeps its own.
  platform::wipe(&record, sizeof record);
  for (const SheetPageRow& row : PrinterSheetPages()) AddSheetPage(info, doc, row, prn);
}

bool host_handle(HANDLE sheet) { return (reinterpret_cast<ULONG_PTR>(sheet) >> 16) != 0; }

void report_applied(const ApplyNowBlock* block) {
  if (block && block->pfnHostCallback && host_handle(block->hPropSheet))
    block->pfnHostCallback(block->hPropSheet, CPSFUNC_SET_RESULT, 0, 1);
}

// The record's text fields end inside their size before they are stored:
// a page that filled a field to its last byte must not make the write read
// past it.
void terminate_fields(HostChargeBlock& block) {
  block.szHost[kHostChars - 1] = u'\0';
  block.szChargeNumber[kChargeNumberBytes - 1] = '\0';
}

void write_charge_and_host(HANDLE printer, HostChargeBlock block) {
  terminate_fields(block);
  char16_t charge[kChargeNumberBytes] = {};
  const int n = MultiByteToWideChar(CP_ACP, 0, block.szChargeNumber, -1, charge, static_cast<int>(std::size(charge)));
  if (n > 0)
    (void)SetPrinterDataW(printer, u"ChargeNumber", REG_SZ, reinterpret_cast<const BYTE*>(charge),
                          static_cast<DWORD>(n) * sizeof(char16_t));
  const size_t host_chars = std::u16string_view(block.szHost, kHostChars).find(u'\0') + 1;
  (void)SetPrinterDataW(printer, u"Host", REG_SZ, reinterpret_cast<const BYTE*>(block.szHost),
                        static_cast<DWORD>(host_chars * sizeof(char16_t)));
}

}  // namespace

std::span<const SheetPageRow> DocumentSheetPages() { return std::span(kPages).first(kDocumentPages); }
std::span<const SheetPageRow> PrinterSheetPages() { return std::span(kPages).subspan(kDocumentPages); }

bool GetDevOptionData(DevOption& buffer, HANDLE printer) {
  const std::optional<DevOption> read = QueryPrinterDevOption(printer);
  if (read) buffer = *read;
  return read.has_value();
}

bool ReadChargeAndHost(HostChargeBlock& block, HANDLE printer) {
  char16_t charge[kChargeNumberBytes] = {};
  DWORD type = 0, needed = 0;
  const bool have_charge = GetPrinterDataW(printer, u"ChargeNumber", &type, reinterpret_cast<LPBYTE>(charge),
                                           static_cast<DWORD>((kChargeNumberBytes) * sizeof(char16_t)),
                                           &needed) == ERROR_SUCCESS;
  if (have_charge) {
    const size_t chars = std::min<size_t>(needed / sizeof(char16_t), kChargeNumberBytes);
    const std::u16string_view text = platform::from_fixed(std::span<const char16_t>(charge, chars));
    std::memset(block.szChargeNumber, 0, sizeof block.szChargeNumber);
    platform::copy_to_fixed(std::span<char>(block.szChargeNumber), platform::wide_to_mb(text));
  }
  char16_t host[kHostChars] = {};
  const bool have_host = GetPrinterDataW(printer, u"Host", &type, reinterpret_cast<LPBYTE>(host), sizeof host,
                                         &needed) == ERROR_SUCCESS;
  if (have_host) std::memcpy(block.szHost, host, sizeof host);
  terminate_fields(block);
  return have_charge && have_host;
}

bool LoadPageTitle(const char* section, const char* keyword, std::u16string& text) {
  using SetDispStringSingleFn = BOOL (*)(HMODULE, LPCSTR, LPCSTR, LPWSTR);
  text.clear();
  UniqueHModule uiproc = LoadPlugInSibling(u"uiproc.so");
  auto single = GetProcAddressAs<SetDispStringSingleFn>(uiproc.get(), "SetDispStringSingle");
  if (!single) return false;
  char16_t buffer[kTextSlotChars] = {};
  if (single(PlugInModule(), section, keyword, buffer))
    text = std::u16string(platform::from_fixed(std::span<const char16_t>(buffer)).substr(0, kTitleChars));
  return true;
}

void ReleaseSheetLibraries(SheetContext& doc) {
  free_module(doc.doc.hDialogRes);
  free_module(doc.doc.hUiproc);
}

HRESULT SheetCommonUIProp(SheetContext& doc, IPrintOemDriverUI* driver_ui, DWORD mode, OEMCUIPPARAM* param) {
  if (!param || (mode != OEMCUIP_DOCPROP && mode != OEMCUIP_PRNPROP)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return E_FAIL;
  }
  doc.doc.pOEMCUIPParam = param;
  doc.doc.pDriverUI = driver_ui;
  GetDevOptionData(doc.doc.DevOpt, param->hPrinter);
  return mode == OEMCUIP_DOCPROP ? AddDocumentOptionItems(*param, doc) : AddPrinterOptionItems(*param, doc);
}

namespace {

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

LONG DocumentItemCallback(CPSUICBPARAM* param, OEMCUIPPARAM* oem) {
  if (!param) return CPSUICB_ACTION_NONE;
  if (param->hDlg) {
    // The host's own OK and Cancel would close the sheet past the pages.
    for (int id : {IDOK, IDCANCEL})
      if (HWND button = GetDlgItem(reinterpret_cast<HWND>(param->hDlg), id)) MoveWindow(button, 0, 0, 0, 0, FALSE);
  }
  if (param->Reason == CPSUICB_REASON_SETACTIVE) return CPSUICB_ACTION_OPTIF_CHANGED;
  if (param->Reason != CPSUICB_REASON_APPLYNOW || !oem) return CPSUICB_ACTION_NONE;
  auto* doc = static_cast<SheetContext*>(oem->pOEMUserData);
  OEMUIPSPARAM* ps = doc ? doc->doc.pOEMUIPSParam : nullptr;
  auto* record = ps ? static_cast<OEMDEV*>(ps->pOEMDM) : nullptr;
  if (record) {
    // Layouts the printer's queue cannot hand to the driver give way before
    // the record is stored; the checksum below covers what they change.
    ResetPosterForSpoolMode(PlugInModelInfo(), default_oemdev(), &doc->doc, record);
    ResetBookletForSpoolMode(PlugInModelInfo(), default_oemdev(), &doc->doc, record);
    const bool enabled = oem->pOEMOptItems && oem->cOEMOptItems > 0 && oem->pOEMOptItems[0].Sel == 1;
    record->bPassthruOff = enabled ? 0u : 1u;
    update_oemdev_checksum(*record);
  }
  if (oem->pOEMDM && oem->pOEMDM != record) update_oemdev_checksum(*static_cast<OEMDEV*>(oem->pOEMDM));
  report_applied(reinterpret_cast<const ApplyNowBlock*>(param->UserData));
  return CPSUICB_ACTION_NONE;
}

LONG PrinterItemCallback(CPSUICBPARAM* param, OEMCUIPPARAM* oem) {
  if (!param) return CPSUICB_ACTION_NONE;
  switch (param->Reason) {
    case CPSUICB_REASON_SEL_CHANGED:
    case CPSUICB_REASON_PUSHBUTTON:
      return param->pCurItem && param->pCurItem->DMPubID == kDevicePropertyItemId ? CPSUICB_ACTION_REINIT_ITEMS
                                                                                   : CPSUICB_ACTION_NONE;
    case CPSUICB_REASON_SETACTIVE: return CPSUICB_ACTION_OPTIF_CHANGED;
    case CPSUICB_REASON_OPTITEM_SETFOCUS:
      return GetOSVersionClass() == 0 ? CPSUICB_ACTION_OPTIF_CHANGED : CPSUICB_ACTION_NONE;
    case CPSUICB_REASON_APPLYNOW: break;
    default: return CPSUICB_ACTION_NONE;
  }
  if (!oem) return CPSUICB_ACTION_NONE;
  const auto* block = reinterpret_cast<const ApplyNowBlock*>(param->UserData);
  HANDLE printer = oem->hPrinter;
  if (block && block->pDevOption) write_dword(printer, u"LDCol", ldcol_of(*block->pDevOption));
  report_applied(block);
  if (block && block->pHostCharge) write_charge_and_host(printer, *block->pHostCharge);
  if (block && block->pDevOption) write_devoption(printer, *block->pDevOption);
  PRINTER_INFO_7W publish{nullptr, DSPRINT_UPDATE};
  (void)SetPrinterW(printer, 7, reinterpret_cast<LPBYTE>(&publish), 0);
  return CPSUICB_ACTION_NONE;
}
