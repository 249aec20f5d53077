/*
 * Builds property sheet pages from a fixed table and hands them to the host's sheet. The sheet
 * libraries must be loaded into the context first, because each page takes its dialog template
 * from one and its dialog procedure from the other. AddSheetPage then looks up the title, creates
 * the page and offers it to the host through the callback in the sheet info. The context owns both
 * library handles until ReleaseSheetLibraries frees them.
 */
#include <cpsui/ptprov/sheet_pages.h>

#include <cpsui/ptprov/plugin_model_tables.h>

#include <common/peers/uiproc_calls.h>

#include <platform/dialog.h>
#include <platform/loader.h>
#include <platform/propsheet.h>
#include <platform/text.h>

#include <string>
#include <utility>

namespace {

// Order matters: the document pages come first and the printer pages last, since the two accessors
// split the table by position. A new document page goes before row 102 and raises kDocumentPages.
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

}  // namespace

namespace property_sheet {

// Ownership passes to the caller, who gives the handle back through free_module.
HMODULE load_sibling(std::u16string_view name) { return LoadPlugInSibling(name).release(); }

void free_module(HMODULE& module) {
  // The exchange clears the caller's handle, so a second call does nothing.
  if (module) FreeLibrary(std::exchange(module, nullptr));
}

void load_sheet_libraries(SheetContext& doc) {
  // Frees handles from an earlier load, which would otherwise be overwritten and leak.
  ReleaseSheetLibraries(doc);
  doc.doc.hDialogRes = load_sibling(u"dialogres.so");
  doc.doc.hUiproc = load_sibling(peers::uiproc::kFileName);
}

void set_document_header(SheetContext& doc, const PROPSHEETUI_INFO& info) {
  doc.byBuilt = 1;
  doc.byKind = kSheetDocument;
  doc.doc.hPropSheet = info.hComPropSheet;
  doc.doc.pfnHostCallback = info.pfnComPropSheet;
  doc.doc.pOEMUIPSParam = reinterpret_cast<OEMUIPSPARAM*>(info.lParamInit);
}

void AddSheetPage(PROPSHEETUI_INFO& info, SheetContext& doc, const SheetPageRow& row, SheetContext* page_context) {
  // A page given some other context leaves the document header untouched.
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
  // With no title the flag stays off and the template's own caption shows.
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
  // A refused page stores zero in both places, while a failed creation returned earlier and left
  // them as they were.
  doc.doc.hLastPage = reinterpret_cast<HANDLE>(added);
  info.Result = static_cast<ULONG_PTR>(added);
}

}  // namespace property_sheet

std::span<const SheetPageRow> DocumentSheetPages() { return std::span(kPages).first(kDocumentPages); }
std::span<const SheetPageRow> PrinterSheetPages() { return std::span(kPages).subspan(kDocumentPages); }

// False means the lookup function is unavailable; a failed lookup still returns true with empty
// text, so callers test the text.
bool LoadPageTitle(const char* section, const char* keyword, std::u16string& text) {
  text.clear();
  const peers::uiproc::Library uiproc(LoadPlugInSibling(peers::uiproc::kFileName));
  if (!uiproc->SetDispStringSingle) return false;
  char16_t buffer[kTextSlotChars] = {};
  if (uiproc->SetDispStringSingle(PlugInModule(), section, keyword, buffer))
    text = std::u16string(platform::from_fixed(std::span<const char16_t>(buffer)).substr(0, kTitleChars));
  return true;
}

void ReleaseSheetLibraries(SheetContext& doc) {
  property_sheet::free_module(doc.doc.hDialogRes);
  property_sheet::free_module(doc.doc.hUiproc);
}
