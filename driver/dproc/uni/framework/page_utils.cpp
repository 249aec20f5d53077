/*
 * Helpers that pages use mostly while they open: finishing a pending settings import, putting
 * tooltips on the sheet's tabs and warning once about missing user authentication, plus a nesting
 * wait cursor. The first three run for each page that opens, so each checks a lasting mark (the
 * import flag, the tab's tooltip window, bAuthChecked) to do its work once per sheet.
 */
#include "page_utils.h"

#include "control_ids.h"
#include "core_item_sync.h"
#include "message_boxes.h"
#include "page_tables.h"
#include "uiproc_tables.h"

#include <common/tables/devoption_table.h>

#include <platform/common_controls.h>
#include <platform/field_text.h>
#include <platform/messages.h>
#include <platform/msgbox.h>
#include <platform/propsheet.h>
#include <platform/resources.h>
#include <platform/window.h>

#include <array>

namespace {

constexpr int kAuthCaptionSlot = 7;
constexpr int kAuthTextSlot = 281;
constexpr int kTabCaptionChars = 256;

// Null unless the sheet carries a context that is marked as built, so callers need only one test.
const SheetContext* built_context(SheetHandle sheet) {
  if (!sheet || !sheet->lParam) return nullptr;
  const auto* context = reinterpret_cast<const SheetContext*>(sheet->lParam);
  return context->byBuilt ? context : nullptr;
}

}  // namespace

void CommitPendingImport(HWND page, WPARAM, LPARAM lparam) {
  const auto sheet = reinterpret_cast<SheetHandle>(lparam);
  const SheetContext* context = built_context(sheet);
  if (!context || context->byKind != kSheetDocument) return;
  OEMDEV* dev = Sheet_GetOEMDev(sheet);
  if (!dev || get_import_pending(*dev) == 0) return;
  // Cleared first, so a page initialised later does not start the import again.
  set_import_pending(*dev, 0);
  SyncCoreDriverItems(page, sheet);
  HWND window = GetParent(page);
  SendMessageW(window, PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
  // The sheet applies the imported settings and closes without being seen.
  SetWindowPos(window, nullptr, 0, 0, 1, 1, SWP_NOZORDER | SWP_NOACTIVATE);
  // Posted because the page is still inside its WM_INITDIALOG; the sheet presses OK once that has
  // returned.
  PostMessageW(window, PSM_PRESSBUTTON, PSBTN_OK, 0);
}

void CreateTabToolTips(HWND page) {
  HWND window = GetParent(page);
  auto tab = reinterpret_cast<HWND>(SendMessageW(window, PSM_GETTABCONTROL, 0, 0));
  // A tab control that already has a tooltip window was served by an earlier page.
  if (!tab || SendMessageW(tab, TCM_GETTOOLTIPS, 0, 0) != 0) return;
  InitCommonControls();
  HWND tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, window, nullptr, nullptr, nullptr);
  if (!tip) return;
  // Tips appear at once and stay for 30000 ms, that is 30 seconds. Setting a maximum width also
  // lets a tip run over several lines.
  SendMessageW(tip, TTM_SETDELAYTIME, TTDT_INITIAL, 0);
  SendMessageW(tip, TTM_SETDELAYTIME, TTDT_AUTOPOP, 30000);
  SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, 1024);
  // Has to precede SetTabTips, which asks the tab control for this window.
  SendMessageW(tab, TCM_SETTOOLTIPS, reinterpret_cast<WPARAM>(tip), 0);
  SetTabTips(tab);
}

// Finds each tab's tip by its visible caption, so a title in the table must equal the caption
// exactly; a tab without a match gets no tip.
void SetTabTips(HWND tab) {
  auto tip = reinterpret_cast<HWND>(SendMessageW(tab, TCM_GETTOOLTIPS, 0, 0));
  if (!tip) return;
  const LRESULT count = SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    RECT rect{};
    SendMessageW(tab, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&rect));
    // One zeroed character more than the control is told about, so the text is terminated even at
    // full length.
    std::array<char16_t, kTabCaptionChars + 1> caption{};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = caption.data();
    item.cchTextMax = kTabCaptionChars;
    if (!SendMessageW(tab, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item))) continue;
    const std::u16string_view title = platform::from_fixed(std::span<const char16_t>(caption));
    for (SheetTabRow& row : sheet_tab_table()) {
      // An empty section name ends the table.
      if (row.szSection[0] == '\0') break;
      if (platform::from_fixed(std::span<const char16_t>(row.szTitle)) != title) continue;
      TTTOOLINFOW tool{};
      tool.cbSize = sizeof tool;
      tool.hwnd = tab;
      tool.uId = static_cast<UINT_PTR>(i);
      tool.rect = rect;
      tool.lpszText = row.szTip;
      SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
      break;
    }
  }
}

void CheckAuthOnPageInit(HWND page, WPARAM, SheetHandle sheet) {
  PageWorkData* work = Sheet_GetWorkData(sheet);
  if (!work || work->bAuthChecked) return;
  // Set before the tests below, so the check is not repeated even when it ends early or finds
  // nothing to report.
  work->bAuthChecked = 1;
  const DevOption* devoption = Sheet_GetDevOption(sheet);
  const OEMDEV* dev = Sheet_GetOEMDev(sheet);
  const DevOptFeature* features = uiproc_devoption_table();
  if (!devoption || !dev || !features) return;
  constexpr std::string_view kFeature = "DevUserAuthentication";
  if (IsDevOptionSelected(*devoption, features, kFeature, "DevUserAuthentic_Dis")) return;
  if (IsDevOptionSelected(*devoption, features, kFeature, "DevUserAuthentic_InterSV")) return;
  // The public user needs no name; a named user does.
  const bool has_name = dev->szUserName[0].get() != u'\0';
  // Type 0 passes, and type 1 passes with a name. Type 1 without a name, or another type even with
  // one, gets the warning.
  if (dev->byUserType == 0 || (dev->byUserType == 1 && has_name)) return;
  MsgStrBox(page, kAuthCaptionSlot, kAuthTextSlot, 0, MB_ICONWARNING, 0, 0);
}

WaitCursor::WaitCursor() : wait_(LoadCursorW(nullptr, IDC_WAIT)) {}

// One restore is enough however many begin calls are still open, since only the outermost saved a
// cursor.
WaitCursor::~WaitCursor() {
  if (count_ > 0) SetCursor(saved_);
}

// Only the outermost call saves the cursor; a nested one would save the wait cursor itself. After
// begin, begin, end the count is 1 and the wait cursor stays; the second end restores the old one.
void WaitCursor::begin() {
  HCURSOR replaced = SetCursor(wait_);
  if (count_++ == 0) saved_ = replaced;
}

// A surplus end is ignored, which keeps the count from going negative and the next begin from
// failing to save.
void WaitCursor::end() {
  if (count_ <= 0) return;
  if (--count_ == 0) SetCursor(saved_);
}
