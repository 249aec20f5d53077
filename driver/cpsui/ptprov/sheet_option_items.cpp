// The plug-in's items in the host's item tree (the hidden pass-through item
// on the document sheet, the printer sheet's item and its user block, the host
// items the pages replace) and the item callbacks that store the printer-wide
// values when the user applies.
#include <cpsui/ptprov/property_sheets.h>
#include <cpsui/ptprov/sheet_pages.h>
#include <cpsui/ptprov/sheet_printer_data.h>

#include <cpsui/ptprov/host_devmode.h>
#include <cpsui/ptprov/plugin_model_tables.h>

#include <common/tables/model_info.h>
#include <common/rules/spool_layout_rules.h>
#include <common/host/system_version.h>

#include <platform/errors.h>
#include <platform/memory.h>
#include <platform/resource_id.h>
#include <platform/resources.h>
#include <platform/spooler.h>
#include <platform/window.h>

#include <algorithm>
#include <cstring>
#include <span>

using namespace property_sheet;

namespace {

constexpr size_t kResStringChars = 260;
constexpr DWORD kItemFlags = OPTIF_HIDE | OPTIF_CALLBACK;
static_assert(kItemFlags == 6);
constexpr DWORD kPrinterUserBlockSize = 24;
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

bool host_handle(HANDLE sheet) { return (reinterpret_cast<ULONG_PTR>(sheet) >> 16) != 0; }

void report_applied(const ApplyNowBlock* block) {
  if (block && block->pfnHostCallback && host_handle(block->hPropSheet))
    block->pfnHostCallback(block->hPropSheet, CPSFUNC_SET_RESULT, 0, 1);
}

}  // namespace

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
