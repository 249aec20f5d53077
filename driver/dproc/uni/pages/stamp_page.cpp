// The Stamp/Composition page. The watermark list shows the sheet's display
// order rows; the record a row stands for is looked up in the shared or the
// user's list each time, since the watermark dialog may have changed either.
#include "stamp_page.h"

#include "constraint_items.h"
#include "control_ids.h"
#include "control_visibility.h"
#include "core_items.h"
#include "device_header_footer.h"
#include "device_login_client.h"
#include "easyset_ctrl.h"
#include "font_name_list.h"
#include "hint_panel.h"
#include "option_name_tables.h"
#include "page_utils.h"
#include "preview_pane.h"
#include "printer_queries.h"
#include "resource_libraries.h"
#include "settings_rules.h"
#include "stamp_overlays.h"
#include "sheet_device_data.h"
#include "sheet_objects.h"
#include "sheet_rules.h"
#include "text_utilities.h"
#include "ui_text_tables.h"
#include "ui_utilities.h"
#include "uiproc_tables.h"
#include "watermark_fit.h"
#include "watermark_presets.h"
#include "wmk_draw_info.h"

#include <common/devicelogin/device_login_messages.h>
#include <common/records/device_login_records.h>
#include <common/records/sheet_context.h>
#include <common/ui/owner_draw.h>

#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/field_text.h>
#include <platform/gdi.h>
#include <platform/propsheet.h>
#include <platform/text.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

namespace {

// Runs one property sheet page that edits the watermark, header/footer, numbering, date/time and
// copy protection fields of the sheet's OEMDEV record. StampPageProc passes each message to
// RunPageSpine, which gets the tables in spec() and the init, command, notify and draw handlers. A
// changed control goes through RunChangeCycle with three lambdas that read, store and restore its
// field, and enable_pass then derives the control states from the record. Lists must be filled
// before anything is selected in them, since their item data points into the sheet's work data or
// a shared option table. Overlay controls are passed on to the Overlay_ functions.
constexpr int kPageId = 104;
constexpr int kTemplateId = 190;


constexpr int kWatermarkDialog = 111;
constexpr int kHeaderFooterDialog = 185;
constexpr int kSimpleStampDialog = 198;
constexpr int kCopyProtectDialog = 2124;
constexpr int kDateTimeDialog = 191;
constexpr int kDateTimePrintCoverDialog = 2055;
constexpr int kNumberingDialog = 193;

constexpr int kShareImage = 482;
constexpr int kShareMask = 483;

// Capacity of the scratch array in fit_watermark; the same number is passed on as the limit for
// FitWatermarkSizes.
constexpr size_t kFitSizes = 32;
// Applies to rows without the device star; header_footer_text leaves starred names at full length.
constexpr int kHeaderFooterNameChars = 47;

// Control ids that enable_pass hands to Page_DisableList when the document may not be edited. A
// new control that changes the document belongs here too, or enable_pass leaves it usable on a
// read-only sheet.
constexpr int32_t kReadOnly[] = {1235, 1123, 1130, 1131, 1132, 1133, 1134, 1326, 1272, 1275, 1276, 1205, 3103, 3104,
                                 3106, 1032, 1208, 1280, 1056, 1054, 1234, 2113, 2114, 1202, 2116, 1164, 2338};

// Pairs of control id and help id, closed by the {0, 0} pair; new rows go before it.
constexpr PageHelpPair kHelp[] = {
    {1208, 5010}, {1280, 5010}, {1255, 5350}, {1202, 5360}, {2116, 5360}, {1162, 5362}, {1164, 5370},
    {2191, 5370}, {1166, 5372}, {2113, 5390}, {2114, 5392}, {2115, 5394}, {1205, 5380}, {1219, 4020},
    {1326, 4020}, {1276, 4050}, {3103, 5381}, {3104, 5381}, {1279, 4080}, {3107, 5382}, {1131, 9570},
    {1132, 9570}, {1133, 9580}, {1134, 9590}, {1201, 9520}, {1130, 11000}, {1032, 9510}, {1199, -1},
    {1235, -1},   {1123, -1},   {1069, -1},   {1135, -1},   {1074, -1},   {1015, -1},   {1016, -1},
    // Controls of the overlay and watermark detail areas that this template
    // does not carry; their help stays reachable for templates that do.
    {1056, 5030}, {1054, 5040}, {1234, 5050}, {1210, 4080}, {1271, 4030}, {1272, 4030}, {1274, 4040},
    {1275, 4040}, {0, 0},
};

constexpr ItemHeightRow kItemHeights[] = {{IDC_HEADER_FOOTER_COMBO, 16}, {3104, 16}};

constexpr ClipTestRow kClipTest[] = {
    {1131, 2}, {1132, 6, u"EasySet Combo", 34, true}, {1133, 1}, {1134, 1}, {1208, 3},
    {1280, 7, u"Watermark List", 16, true}, {1255, 1}, {1276, 3}, {1205, 3}, {1326, 7, u"Overlay List"},
    {1279, 1}, {1164, 3}, {1166, 1}, {2113, 3}, {2114, 3}, {2115, 1}, {1202, 3},
    {2116, 6, u"HeaderFooter Combo", 20}, {1162, 1}, {1032, 1}, {1130, 1}, {1201, 1},
};

constexpr HidingRow kHiding[] = {
    {2191, &ModelInfo::fsCopyProtect},
    {IDC_HEADER_FOOTER_ICON, &ModelInfo::fsHeaderFooterNumber_HeaderFooter},
};

// False also when no model info is loaded, so callers need no null check of their own.
bool number_model() { return uiproc_model_info() && uiproc_model_info()->fsHeaderFooterNumber_Number; }

void check(HWND page, int id, bool on) { CheckDlgButton(page, id, on ? BST_CHECKED : BST_UNCHECKED); }
bool checked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }
// The null test matters: InvalidateRect with a null window would repaint every window on the
// screen. FALSE keeps the background from being erased first.
void repaint(HWND page, int id) {
  if (HWND w = GetDlgItem(page, id)) InvalidateRect(w, nullptr, FALSE);
}

// Borrowed pointers for one handler run. Record and work may be null, and nothing here frees them.
struct PageState {
  SheetHandle sheet;
  OEMDEV* record;
  PageWorkData* work;
};
// Looks everything up again from the page on each call, so no handler keeps a pointer from an
// earlier message.
PageState state_of(HWND page) {
  const SheetHandle sheet = page_sheet(page);
  return {sheet, Sheet_GetOEMDev(sheet), Sheet_GetWorkData(sheet)};
}

// Call after the record's watermark may have changed, once the change cycle has settled; the draw
// info then gets the stored or the restored values, whichever the cycle left.
void update_draw_info(HWND page) {
  const PageState s = state_of(page);
  if (s.work && s.record) SetWmkDrawInfo(wmk_draw_info(*s.work), &s.record->WmkInfo);
}

// --- the watermark list ------------------------------------------------------

const WMOrder* row_at(HWND page, int index) {
  // The item data is the address of a row in the work data's order array, put there by
  // fill_watermark_list. If that array is replaced, the list must be refilled before this is
  // called again.
  HWND list = GetDlgItem(page, IDC_OVERLAY_WATERMARK_LIST);
  const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
  if (index < 0 || index >= count) return nullptr;
  const LRESULT data = SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(index), 0);
  return data == LB_ERR ? nullptr : reinterpret_cast<const WMOrder*>(data);
}

// Goes from list index to order row to full record: the row's bPublic picks the shared or the
// user's list, and the first record with the same key is copied to out. On false, out is
// untouched.
bool find_watermark(HWND page, int index, WMInfo& out) {
  const WMOrder* row = row_at(page, index);
  const PageWorkData* work = state_of(page).work;
  if (!row || !work) return false;
  const bool shared = row->bPublic.get() != 0;
  const WMInfo* list = shared ? work->pPublicWmk : work->pPrivateWmk;
  // A missing list counts as zero records, so the loop below never touches a null pointer.
  const DWORD count = list ? (shared ? work->cPublicWmk : work->cPrivateWmk) : 0;
  for (DWORD i = 0; i < count; ++i)
    if (IsSameWatermarkKey(row, &list[i])) {
      out = list[i];
      return true;
    }
  return false;
}

// Writes the record and its list position together, so that they always describe the same row.
// With no selection or no matching record it returns false and changes neither.
bool store_selection(HWND page, OEMDEV& record) {
  const auto at = static_cast<int>(SendDlgItemMessageW(page, IDC_OVERLAY_WATERMARK_LIST, LB_GETCURSEL, 0, 0));
  WMInfo found{};
  if (at < 0 || !find_watermark(page, at, found)) return false;
  record.WmkInfo = found;
  record.wWmkListPos = static_cast<uint16_t>(at);
  return true;
}

// Rebuilds the list from the order rows and leaves nothing selected; callers follow it with
// select_and_sync. Redrawing is off meanwhile, so the list does not flicker row by row.
void fill_watermark_list(HWND page) {
  HWND list = GetDlgItem(page, IDC_OVERLAY_WATERMARK_LIST);
  const PageWorkData* work = state_of(page).work;
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  const DWORD rows = work && work->pWmkOrder ? work->cWmkOrder : 0;
  for (DWORD i = 0; i < rows; ++i) {
    const WMOrder& row = work->pWmkOrder[i];
    const std::u16string name = read_wide_field(row.szName);
    const LRESULT at = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    // Attached at the index the list box returned, not at i, since a sorted list may place the
    // string elsewhere. The pointer refers to the live row, not to a copy, and a failed insert
    // (negative index) gets no data.
    if (at >= 0) SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&row));
  }
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
}

void enable_pass(HWND page);

// Brings record and list box into agreement after a fill: first the position is made valid, then
// the stored watermark is refreshed from the list, then the row is selected. Each correction marks
// the page changed, so merely activating the page can do so.
void select_and_sync(HWND page) {
  OEMDEV* record = state_of(page).record;
  if (!record) return;
  const auto count = static_cast<int>(SendDlgItemMessageW(page, IDC_OVERLAY_WATERMARK_LIST, LB_GETCOUNT, 0, 0));
  // With 5 rows and a stored position of 7, the position becomes 0. An empty list with position 0
  // passes the first test but not the second, so it does not count as a change.
  if (record->wWmkListPos.get() >= count && record->wWmkListPos.get() != 0) {
    record->wWmkListPos = 0;
    Page_MarkChanged(page, true);
  }
  // Title and text alone decide whether the stored copy is out of date. A list record that differs
  // just in other fields does not replace the one in the document. The whole fixed arrays are
  // compared, including bytes after the terminator.
  WMInfo found{};
  if (find_watermark(page, record->wWmkListPos.get(), found) &&
      (std::memcmp(found.szWmkTitle, record->WmkInfo.szWmkTitle, sizeof found.szWmkTitle) != 0 ||
       std::memcmp(found.szWmkStr, record->WmkInfo.szWmkStr, sizeof found.szWmkStr) != 0)) {
    record->WmkInfo = found;
    Page_MarkChanged(page, true);
  }
  enable_pass(page);
  SendDlgItemMessageW(page, IDC_OVERLAY_WATERMARK_LIST, LB_SETCURSEL, record->wWmkListPos.get(), 0);
}

// Clears the earlier notice before fitting, so that a warning about the previous watermark does
// not remain when the new one fits.
void fit_watermark(HWND page) {
  const PageState s = state_of(page);
  // Only the notice lasts: the hint of the watermark's icon reads it.
  watermark_fit_notice() = WatermarkFitNotice{};
  std::array<uint16_t, kFitSizes> sizes{};
  FitWatermarkSizes(s.sheet, s.record, sizes.data(), sizes.size());
}

// --- the header/footer combo -------------------------------------------------

void fill_header_footer_combo(HWND page) {
  HWND combo = GetDlgItem(page, IDC_HEADER_FOOTER_COMBO);
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  for (const OptionDeviceItem& row : option_name::HFE_SelectDevSetting) {
    // An empty keyword ends the used part of the table; rows behind it are not offered.
    if (row.item.szKeyword[0] == '\0') break;
    const std::u16string text = read_wide_field(row.item.szDisplay);
    const LRESULT at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    // The item data points into the option table itself, so selection, storing and drawing all
    // read the live row.
    if (at >= 0) SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&row));
  }
}

// Returns null for index -1, which CB_GETCURSEL gives when nothing is chosen, so callers can pass
// that result straight in.
const OptionDeviceItem* header_footer_row(HWND page, int index) {
  const LRESULT data =
      SendDlgItemMessageW(page, IDC_HEADER_FOOTER_COMBO, CB_GETITEMDATA, static_cast<WPARAM>(index), 0);
  return data == CB_ERR || index < 0 ? nullptr : reinterpret_cast<const OptionDeviceItem*>(data);
}

// Searches by stored value rather than by position, because the rows can change after a device
// request. The first row with that value wins.
void select_header_footer(HWND page, const OEMDEV& record) {
  HWND combo = GetDlgItem(page, IDC_HEADER_FOOTER_COMBO);
  const auto count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
  // Stays -1 when no row carries the value, and CB_SETCURSEL with -1 clears the selection; the
  // record keeps its value.
  int at = -1;
  for (int i = 0; i < count && at < 0; ++i)
    if (const OptionDeviceItem* row = header_footer_row(page, i); row && row->item.nValue.get() == record.nHFE_DevSetting.get())
      at = i;
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
}

// The row's text, with a star where the device reported the setting.
std::u16string header_footer_text(const OptionDeviceItem& row) {
  const std::u16string name = read_wide_field(row.item.szDisplay);
  if (row.bDevice) return u"*" + name;
  // Rows not reported by the device are cut to the prefix that wide_prefix_length allows for 47
  // characters.
  return name.substr(0, platform::wide_prefix_length(name, kHeaderFooterNameChars));
}

// --- the enable pass ---------------------------------------------------------

bool header_footer_locked() {
  // A missing table or a missing "HeaderFooter" item means not locked.
  const ConstraintItemTable* items = uiproc_tables().constraint_items.get();
  const int at = items ? find_constraint_item(*items, "HeaderFooter") : -1;
  return at >= 0 && (*items)[static_cast<size_t>(at)].bLocked;
}

// Derives control states from the record alone, so it can be run at any time and as often as
// needed. Change cycles get it as a callback, and the dialog handlers call it directly.
void enable_pass(HWND page) {
  const PageState s = state_of(page);
  if (!s.record) return;
  const OEMDEV& r = *s.record;
  // A lock turns off the check box as well as the combo. Without a lock only the combo is set
  // here, following the check box's field.
  if (header_footer_locked()) {
    EnableDlgItem(page, IDC_HEADER_FOOTER, false);
    EnableDlgItem(page, IDC_HEADER_FOOTER_COMBO, false);
  } else {
    EnableDlgItemIfVisible(page, IDC_HEADER_FOOTER_COMBO, r.bHeadFooter != 0);
  }
  ShowDevWebButton(page, s.sheet);
  EnableDlgItem(page, IDC_OVERLAY_WATERMARK_LIST, r.bWmk != 0);
  if (r.bWmk)
    EnableDlgItemIfVisible(page, IDC_WATERMARK_EDIT, true);
  else
    EnableDlgItem(page, IDC_WATERMARK_EDIT, false);
  EnableDlgItemIfVisible(page, IDC_HEADER_FOOTER_BUTTON, r.bHeadFooter != 0);
  EnableDlgItemIfVisible(page, IDC_COPY_PROTECT_BUTTON, r.bCopyProtect != 0);
  EnableDlgItemIfVisible(page, IDC_OVERLAY_DATE_TIME_BUTTON, r.DateTimePageNo.bDateTime || r.DateTimePageNo.bPageNo);
  // Skipped on models without the numbering group, whose place on the template belongs to the
  // header/footer group.
  if (number_model()) EnableDlgItemIfVisible(page, IDC_NUMBERING_BUTTON, r.bNumbering != 0);
  Overlay_EnablePass(page);
  // Has to stay last: the calls above enable controls by their fields, and this overrides them for
  // a document that may not be edited.
  if (!Sheet_CanEditDocument(s.sheet)) Page_DisableList(page, kReadOnly);
}

// --- initialisation, activation, destruction ---------------------------------

int builtin_watermark_count() {
  // Counts the presets up to the first one with an empty title, which marks the end of the used
  // entries. The result reaches the watermark dialog through its facts.
  int n = 0;
  for (const WMInfo& w : watermark_preset_list()) {
    if (read_wide_field(w.szWmkTitle).empty()) break;
    ++n;
  }
  return n;
}

// Sets up what lasts as long as the page: hidden groups, the facts for the watermark dialog, the
// font list and the draw info. Values from the record are not shown here; activate does that each
// time the page comes to the front.
void init(HWND page, SheetHandle sheet) {
  // Which group the model shows: the header/footer group and the numbering
  // group share their place on the template.
  if (const ModelInfo* m = uiproc_model_info()) {
    if (m->fsHeaderFooterNumber_HeaderFooter)
      for (int id : {IDC_NUMBERING, IDC_NUMBERING_BUTTON, IDC_NUMBERING_ICON})
        ShowWindow(GetDlgItem(page, id), SW_HIDE);
    if (m->fsHeaderFooterNumber_Number)
      for (int id : {IDC_HEADER_FOOTER, IDC_HEADER_FOOTER_COMBO, IDC_HEADER_FOOTER_BUTTON, IDC_HEADER_FOOTER_ICON})
        ShowWindow(GetDlgItem(page, id), SW_HIDE);
  }
  const HANDLE printer = Sheet_GetPrinter(sheet);
  char16_t name[MAX_PATH] = {};
  // Both null and INVALID_HANDLE_VALUE count as no printer. The name is used only if this is true,
  // so without a name the administrator fact is false.
  const bool named = printer && printer != INVALID_HANDLE_VALUE && GetPrinterNameByHandle(printer, name, MAX_PATH);
  if (SheetPageState* state = sheet_page_state(sheet)) {
    // Kept in the sheet's page state so that watermark_dialog_facts can hand them out without
    // asking the printer again.
    WatermarkDialogFacts& facts = state->watermark_dialog;
    facts.bPrinterAdmin = named && IsPrinterAdmin(name);
    facts.nBuiltinCount = builtin_watermark_count();
    facts.bAppDocument = Sheet_IsAppDocument(sheet);
    facts.bConnection = printer && printer != INVALID_HANDLE_VALUE && IsConnectedPrinter(printer);
  }
  // Runs before the work data test, so the overlay controls are set up even if the sheet has no
  // work data.
  Overlay_Init(page, sheet);
  PageWorkData* work = Sheet_GetWorkData(sheet);
  if (!work) return;
  // An existing font list is kept, so the fonts are enumerated once while it is held. If no screen
  // DC can be had, an empty list is stored.
  if (!work->pFontNameList) {
    auto fonts = std::make_unique<FontNameList>();
    UniqueScreenDC dc(GetDC(nullptr));
    if (dc.get()) FillFontNameList(fonts.get(), dc.get());
    // Ownership moves to a raw pointer in the work data; destroy takes it back and frees it.
    work->pFontNameList = fonts.release();
  }
  std::fill(std::begin(work->CustomColors), std::end(work->CustomColors), 0xFFFFFFu);
  // The unnamed unique_ptr dies at the end of this statement and frees any draw info still held.
  // Without it, the assignment below would leak the old object.
  std::unique_ptr<WmkDrawInfo>(take_held<WmkDrawInfo>(work->pWmkDrawInfo));
  work->pWmkDrawInfo = std::make_unique<WmkDrawInfo>().release();
}

// Counterpart of init. Overlays are released first and regardless of work data; then the font list
// and the draw info are taken back into owners and freed.
void destroy(HWND page) {
  Overlay_Destroy(page);
  PageWorkData* work = state_of(page).work;
  if (!work) return;
  std::unique_ptr<FontNameList> fonts(take_held<FontNameList>(work->pFontNameList));
  DeleteFontNameList(fonts, 1);
  std::unique_ptr<WmkDrawInfo>(take_held<WmkDrawInfo>(work->pWmkDrawInfo));
}

// Expects record and work to be non-null; activate tests both before calling. If the paper size
// cannot be found, the draw info gets 0 by 0.
void set_paper(const PageState& s) {
  SIZE size{};
  RECT margins{};
  if (!GetPaperSizeAndMargins(uiproc_model_info(), *s.record, s.record->nPaperSize.get(), false, &size, &margins))
    size = SIZE{};
  WmkDrawInfo* draw = wmk_draw_info(*s.work);
  if (!draw) return;
  // Sizes come in upright form, and any orientation other than 1 swaps them: 2100 by 2970 with
  // orientation 2 becomes 2970 by 2100.
  if (s.record->nOrientation != 1) std::swap(size.cx, size.cy);
  SetWmkDrawPaper(draw, size.cx, size.cy);
  SetWmkDrawInfo(draw, &s.record->WmkInfo);
}

// Brings the record into a valid state first and shows it afterwards. The order matters:
// constraints and spool mode resets may still alter fields that the check boxes and lists below
// are set from.
void activate(HWND page) {
  const PageState s = state_of(page);
  fit_watermark(page);
  Page_FocusTab(page);
  Page_ConstraintPass(page, kPageId);
  bool changed = Sheet_ResetPosterForSpoolMode(s.sheet);
  // The call stands left of the || on purpose: the other way round, a poster reset that returned
  // true would skip the booklet reset.
  changed = Sheet_ResetBookletForSpoolMode(s.sheet) || changed;
  if (changed) Page_MarkChanged(page, true);
  // Run a second time because the two resets may have changed settings after the first pass.
  Page_ConstraintPass(page, kPageId);
  hint_panel::DispHintControl(page, s.sheet, kPageId);
  if (!s.record || !s.work) return;
  set_paper(s);
  // Comes before select_and_sync, which needs the row count and the item data to check the stored
  // position.
  fill_watermark_list(page);
  check(page, IDC_WATERMARK, s.record->bWmk != 0);
  select_and_sync(page);
  check(page, IDC_HEADER_FOOTER, s.record->bHeadFooter != 0);
  check(page, IDC_OVERLAY_COPY_PROTECT, s.record->bCopyProtect != 0);
  check(page, IDC_NUMBERING, s.record->bNumbering != 0);
  // Emptying the combo drops its selection, so select_header_footer has to follow this call.
  fill_header_footer_combo(page);
  check(page, IDC_PAGE_DATE, s.record->DateTimePageNo.bDateTime != 0);
  check(page, IDC_PAGE_NUMBER, s.record->DateTimePageNo.bPageNo != 0);
  select_header_footer(page, *s.record);
  Overlay_Activate(page);
  // Repeats the pass that select_and_sync already ran, now that the overlay part has been
  // activated as well.
  enable_pass(page);
}

// --- changes -----------------------------------------------------------------

template <class Get, class Set>
int change_check(HWND page, int id, Get get, Set set) {
  ChangeField field;
  field.get = [get] { return static_cast<int64_t>(get()); };
  field.store = [page, id, set] { set(checked(page, id) ? 1 : 0); };
  field.restore = [page, id, set](int64_t kept) {
    set(static_cast<BYTE>(kept));
    check(page, id, kept != 0);
  };
  ChangeOptions options;
  options.enable_pass = enable_pass;
  return RunChangeCycle(page, kPageId, static_cast<WORD>(id), field, options);
}

// Stores the newly chosen row. The cycle carries a single number, the list position, so the
// watermark record that belongs to it is saved and restored separately.
void change_watermark_list(HWND page) {
  const PageState s = state_of(page);
  OEMDEV& r = *s.record;
  // A copy, not a reference: the store step overwrites the record's watermark, and the restore
  // step needs the old one.
  const WMInfo kept_info = r.WmkInfo;
  ChangeField field;
  field.get = [&r] { return static_cast<int64_t>(r.wWmkListPos.get()); };
  field.store = [page, &r] {
    // The chosen row may no longer have a record behind it. In that case the list is rebuilt from
    // the current order, the selection goes to the first row, and that row is stored instead.
    if (!store_selection(page, r)) {
      fill_watermark_list(page);
      r.wWmkListPos = 0;
      select_and_sync(page);
      store_selection(page, r);
    }
    fit_watermark(page);
  };
  field.restore = [page, &r, kept_info](int64_t kept) {
    // Position and watermark are both put back before select_and_sync runs, because it compares
    // the two and selects the row from the position.
    r.wWmkListPos = static_cast<uint16_t>(kept);
    r.WmkInfo = kept_info;
    select_and_sync(page);
  };
  ChangeOptions options;
  options.enable_pass = enable_pass;
  RunChangeCycle(page, kPageId, IDC_OVERLAY_WATERMARK_LIST, field, options);
  // Placed after the cycle so that it sees the final record, whether the new choice was kept or
  // undone.
  update_draw_info(page);
  repaint(page, IDC_STATUS_GRID);
  if (r.bWmk) InvalidateRect(page, nullptr, FALSE);
}

// Switches the watermark on or off. Switching on also copies the selected row into the record; if
// that row has no record, the watermark stored before stays in use.
void change_watermark(HWND page) {
  OEMDEV& r = *state_of(page).record;
  const BYTE before = r.bWmk;
  ChangeField field;
  field.get = [&r] { return static_cast<int64_t>(r.bWmk); };
  field.store = [page, &r] {
    if (checked(page, IDC_WATERMARK)) {
      r.bWmk = 1;
      store_selection(page, r);
    } else {
      r.bWmk = 0;
    }
    fit_watermark(page);
  };
  field.restore = [page, &r](int64_t kept) {
    r.bWmk = static_cast<BYTE>(kept);
    check(page, IDC_WATERMARK, kept != 0);
  };
  ChangeOptions options;
  options.enable_pass = enable_pass;
  RunChangeCycle(page, kPageId, IDC_WATERMARK, field, options);
  // Equal values mean the cycle put the old state back, so nothing on the page needs drawing
  // again.
  if (r.bWmk != before) {
    update_draw_info(page);
    repaint(page, IDC_STATUS_GRID);
    InvalidateRect(page, nullptr, FALSE);
  }
}

// After an accepted change to on, the device's header/footer list may be requested once before the
// page is redrawn.
void change_header_footer(HWND page) {
  const PageState s = state_of(page);
  OEMDEV& r = *s.record;
  const BYTE before = r.bHeadFooter;
  change_check(page, IDC_HEADER_FOOTER, [&r] { return r.bHeadFooter; }, [&r](BYTE v) { r.bHeadFooter = v; });
  if (r.bHeadFooter == before) return;
  if (r.bHeadFooter == 1) {
    const DevOption* option = Sheet_GetDevOption(s.sheet);
    // Asks the device only if the option allows it and no earlier request succeeded.
    // FetchDevHeaderFooter sets the flag on success, so after a failure the next switch to on
    // tries again.
    if (option && option->AutoAcquisition.get() != 0 && s.work && !s.work->bHeaderFooterAcquired) {
      WaitCursor wait;
      wait.begin();
      DWORD needed = 0;
      BOOL shown = FALSE;
      if (FetchDevHeaderFooter(page, s.sheet, &needed, &shown)) {
        // A successful request reloads the list behind the combo, so the rows are built anew and
        // the stored value is looked up among them.
        fill_header_footer_combo(page);
        select_header_footer(page, r);
      }
    }
  }
  update_draw_info(page);
  repaint(page, IDC_STATUS_GRID);
  enable_pass(page);
}

// Stores the value of the chosen row, not its index, so the setting stays valid when the rows
// change. With nothing selected, the store step leaves the record as it is.
void change_header_footer_row(HWND page) {
  OEMDEV& r = *state_of(page).record;
  ChangeField field;
  field.get = [&r] { return static_cast<int64_t>(r.nHFE_DevSetting.get()); };
  field.store = [page, &r] {
    const auto at = static_cast<int>(SendDlgItemMessageW(page, IDC_HEADER_FOOTER_COMBO, CB_GETCURSEL, 0, 0));
    if (const OptionDeviceItem* row = header_footer_row(page, at))
      r.nHFE_DevSetting = static_cast<int16_t>(row->item.nValue.get());
  };
  field.restore = [page, &r](int64_t kept) {
    r.nHFE_DevSetting = static_cast<int16_t>(kept);
    select_header_footer(page, r);
  };
  ChangeOptions options;
  options.enable_pass = enable_pass;
  RunChangeCycle(page, kPageId, IDC_HEADER_FOOTER_COMBO, field, options);
}

// A check box whose change refreshes no hint (date/time, page number,
// numbering): the cycle without the constraint check's hint step.
template <class Get, class Set>
void change_quiet(HWND page, int id, Get get, Set set) {
  // Same three steps as in change_check, with the hints switched off in the options.
  const ChangeField field{[get] { return static_cast<int64_t>(get()); },
                          [set, page, id] { set(checked(page, id) ? 1 : 0); },
                          [set, page, id](int64_t kept) {
                            set(static_cast<BYTE>(kept));
                            check(page, id, kept != 0);
                          }};
  ChangeOptions options;
  options.bHints = false;
  options.enable_pass = enable_pass;
  RunChangeCycle(page, kPageId, static_cast<WORD>(id), field, options);
}

// --- dialog buttons ----------------------------------------------------------

void changed_after_dialog(HWND page) {
  Page_MarkChanged(page, true);
  enable_pass(page);
}

// Anything but OK leaves list and record alone. After OK the list is refilled before any other
// step, since its item data may point to order rows that the dialog has replaced.
void on_watermark_dialog(HWND page) {
  if (OpenPageDialog(page, kWatermarkDialog) != IDOK) return;
  fill_watermark_list(page);
  select_and_sync(page);
  Page_ConstraintPass(page, kPageId, IDC_WATERMARK_EDIT);  // its answer changes nothing here
  enable_pass(page);
  update_draw_info(page);
  repaint(page, IDC_STATUS_GRID);
  InvalidateRect(page, nullptr, FALSE);
  changed_after_dialog(page);
}

// The dialog may have stored another setting, so the combo is selected again from the record. The
// page is repainted after a cancel too.
void on_header_footer_dialog(HWND page) {
  if (OpenPageDialog(page, kHeaderFooterDialog) == IDOK) {
    if (const OEMDEV* r = state_of(page).record) select_header_footer(page, *r);
    changed_after_dialog(page);
  }
  InvalidateRect(page, nullptr, FALSE);
}

void on_copy_protect_dialog(HWND page) {
  // Type 3 opens the simple stamp dialog. Every other type, and a missing model info, opens the
  // copy protection dialog, after which the page is repainted whatever the answer.
  const bool simple = uiproc_model_info() && uiproc_model_info()->fsCopyProtect_DlgType == 3;
  if (OpenPageDialog(page, simple ? kSimpleStampDialog : kCopyProtectDialog) == IDOK) changed_after_dialog(page);
  if (!simple) InvalidateRect(page, nullptr, FALSE);
}

void on_date_time_dialog(HWND page) {
  // Type 1 opens the variant with the print cover; any other type or a missing model info gets the
  // plain dialog.
  const bool print_cover = uiproc_model_info() && uiproc_model_info()->fsDateTimePage_DlgType == 1;
  if (OpenPageDialog(page, print_cover ? kDateTimePrintCoverDialog : kDateTimeDialog) == IDOK) {
    // The dialog can change the same two flags that the page's check boxes show, so the boxes are
    // set again from the record.
    if (const OEMDEV* r = state_of(page).record) {
      check(page, IDC_PAGE_DATE, r->DateTimePageNo.bDateTime != 0);
      check(page, IDC_PAGE_NUMBER, r->DateTimePageNo.bPageNo != 0);
    }
    enable_pass(page);
    changed_after_dialog(page);
  }
  InvalidateRect(page, nullptr, FALSE);
}

void on_numbering_dialog(HWND page) {
  if (OpenPageDialog(page, kNumberingDialog) == IDOK) {
    enable_pass(page);
    changed_after_dialog(page);
  }
  InvalidateRect(page, nullptr, FALSE);
}

// --- Default -----------------------------------------------------------------

// Shared watermarks that carry a built-in key get the built-in definition
// back, with their order rows; the list is the administrator's, not the
// document's, so this is no change of the document.
void restore_builtin_watermarks(PageWorkData& work) {
  // For each shared order row with a key, finds the shared record with exactly that key, then a
  // preset whose key matches without regard to ASCII case. Rows without either match stay as they
  // are.
  if (!work.pWmkOrder || !work.pPublicWmk) return;
  const auto builtins = watermark_preset_list();
  for (DWORD i = 0; i < work.cWmkOrder; ++i) {
    WMOrder& row = work.pWmkOrder[i];
    if (row.bPublic.get() == 0) continue;
    const std::string_view key = platform::from_fixed(std::span<const char>(row.szKey));
    if (key.empty()) continue;
    WMInfo* shared = nullptr;
    for (DWORD k = 0; k < work.cPublicWmk && !shared; ++k)
      if (platform::from_fixed(std::span<const char>(work.pPublicWmk[k].szKey)) == key) shared = &work.pPublicWmk[k];
    if (!shared) continue;
    for (const WMInfo& builtin : builtins)
      if (platform::iequals_ascii(platform::from_fixed(std::span<const char>(builtin.szKey)), key)) {
        *shared = builtin;
        // Rebuilds the order row from the restored record, so that name and key agree with it
        // again. The key above is a view into this row's own field and may change with this call,
        // so the loop must end right after it.
        SetWatermarkOrderItem(&row, shared, true);
        break;
      }
  }
}

// Copies this page's fields from the default record, counts whether any differed, then sets the
// controls and lets Page_EndDefaults finish with that result. It does nothing if the record, the
// defaults or the work data are missing.
void restore_defaults(HWND page) {
  SetFocus(GetDlgItem(page, IDC_DEFAULT));
  const PageState s = state_of(page);
  const OEMDEV* d = Sheet_GetDefaultOEMDev(s.sheet);
  if (!s.record || !d || !s.work) return;
  OEMDEV& r = *s.record;
  bool changed = false;
  // Compares and copies raw bytes, with the length taken from the target field, so both arguments
  // must have the same type. Fields that already match do not count as a change.
  auto copy = [&changed](auto& field, const auto& value) {
    if (std::memcmp(&field, &value, sizeof field) == 0) return;
    std::memcpy(&field, &value, sizeof field);
    changed = true;
  };
  copy(r.bWmk, d->bWmk);
  // Position and watermark are compared separately but replaced together, so that the stored
  // watermark never belongs to another row.
  if (r.wWmkListPos.get() != d->wWmkListPos.get() || std::memcmp(&r.WmkInfo, &d->WmkInfo, sizeof r.WmkInfo) != 0) {
    r.wWmkListPos = d->wWmkListPos;
    r.WmkInfo = d->WmkInfo;
    changed = true;
  }
  copy(r.bHeadFooter, d->bHeadFooter);
  copy(r.bNumbering, d->bNumbering);
  copy(r.nHFE_DevSetting, d->nHFE_DevSetting);
  copy(r.bCopyProtect, d->bCopyProtect);
  // Called before the || so that the overlay defaults are applied even when an earlier field has
  // already changed.
  changed = Overlay_Default(page, *d) || changed;
  // Must come before the list is refilled, because it can rewrite the order rows that the list
  // takes its names from.
  restore_builtin_watermarks(*s.work);
  fill_watermark_list(page);
  check(page, IDC_WATERMARK, r.bWmk != 0);
  select_and_sync(page);
  check(page, IDC_HEADER_FOOTER, r.bHeadFooter != 0);
  check(page, IDC_OVERLAY_COPY_PROTECT, r.bCopyProtect != 0);
  check(page, IDC_NUMBERING, r.bNumbering != 0);
  select_header_footer(page, r);
  copy(r.DateTimePageNo.bDateTime, d->DateTimePageNo.bDateTime);
  copy(r.DateTimePageNo.bPageNo, d->DateTimePageNo.bPageNo);
  check(page, IDC_PAGE_DATE, r.DateTimePageNo.bDateTime != 0);
  check(page, IDC_PAGE_NUMBER, r.DateTimePageNo.bPageNo != 0);
  ChangeOptions options;
  options.enable_pass = enable_pass;
  Page_EndDefaults(page, kPageId, changed, options);
  update_draw_info(page);
  repaint(page, IDC_STATUS_GRID);
}

// --- messages ----------------------------------------------------------------

INT_PTR command(HWND page, WPARAM wparam, LPARAM) {
  const int id = LOWORD(wparam);
  const WORD code = HIWORD(wparam);
  OEMDEV* record = state_of(page).record;
  if (!record) return 0;
  // Overlay controls come first; what they do not claim goes on to the page's own controls.
  if (Overlay_Command(page, id, code)) return 1;
  if (id == IDC_OVERLAY_WATERMARK_LIST) {
    // Other notifications from the list are swallowed as handled without any action.
    if (code == LBN_SELCHANGE) change_watermark_list(page);
    return 1;
  }
  if (id == IDC_HEADER_FOOTER_COMBO) {
    // Reacts when a choice is confirmed, not while the user moves through the open list, so
    // browsing starts no change cycle.
    if (code == CBN_SELENDOK) change_header_footer_row(page);
    return 1;
  }
  if (code != BN_CLICKED) return 0;
  OEMDEV& r = *record;
  switch (id) {
    case IDC_WATERMARK: change_watermark(page); return 1;
    case IDC_HEADER_FOOTER: change_header_footer(page); return 1;
    case IDC_OVERLAY_COPY_PROTECT:
      change_check(page, id, [&r] { return r.bCopyProtect; }, [&r](BYTE v) { r.bCopyProtect = v; });
      update_draw_info(page);
      repaint(page, IDC_STATUS_GRID);
      return 1;
    case IDC_PAGE_DATE:
      change_quiet(page, id, [&r] { return r.DateTimePageNo.bDateTime; }, [&r](BYTE v) { r.DateTimePageNo.bDateTime = v; });
      return 1;
    case IDC_PAGE_NUMBER:
      change_quiet(page, id, [&r] { return r.DateTimePageNo.bPageNo; }, [&r](BYTE v) { r.DateTimePageNo.bPageNo = v; });
      return 1;
    case IDC_NUMBERING:
      change_quiet(page, id, [&r] { return r.bNumbering; }, [&r](BYTE v) { r.bNumbering = v; });
      return 1;
    case IDC_WATERMARK_EDIT: on_watermark_dialog(page); return 1;
    case IDC_HEADER_FOOTER_BUTTON: on_header_footer_dialog(page); return 1;
    case IDC_COPY_PROTECT_BUTTON: on_copy_protect_dialog(page); return 1;
    case IDC_OVERLAY_DATE_TIME_BUTTON: on_date_time_dialog(page); return 1;
    case IDC_NUMBERING_BUTTON: on_numbering_dialog(page); return 1;
    case IDC_DEFAULT: restore_defaults(page); return 1;
    default: return 0;
  }
}

INT_PTR notify(HWND page, const NMHDR& hdr) {
  switch (hdr.code) {
    case PSN_SETACTIVE: activate(page); return 0;
    case PSN_KILLACTIVE:
      // On a refusal the overlay part has already set DWLP_MSGRESULT, and returning 1 makes the
      // dialog manager use it. Otherwise the result is cleared to 0, which lets the sheet leave
      // the page.
      if (Overlay_LeaveRefused(page)) return 1;
      SetWindowLongPtrW(page, DWLP_MSGRESULT, 0);
      return 0;
    case PSN_APPLY: NotifyCoreApplyNow(page_sheet(page), nullptr); return 0;
    default: return 0;
  }
}

void draw_watermark_entry(const DRAWITEMSTRUCT& drawn) {
  // A grey list (the watermark off) keeps its entry without showing it as
  // chosen: no highlighted row stands out in a list that cannot be used.
  DRAWITEMSTRUCT item = drawn;
  if (item.itemState & ODS_DISABLED) item.itemState &= ~static_cast<UINT>(ODS_SELECTED | ODS_FOCUS);
  DrawOwnerItem(&item, [&] {
    FillItemBackground(&item);
    const auto* row = reinterpret_cast<const WMOrder*>(item.itemData);
    const std::u16string text = row ? read_wide_field(row->szName) : std::u16string();
    // Image 0 marks a shared watermark; image 1 marks a user's own and also stands for an item
    // without a row.
    DrawItemBitmapText(&item, imageres_module(), kShareImage, kShareMask, row && row->bPublic.get() ? 0 : 1,
                       text.c_str(), 16, 16);
  });
}

void draw_header_footer_entry(const DRAWITEMSTRUCT& item) {
  DrawOwnerItem(&item, [&] {
    FillItemBackground(&item);
    const auto* row = reinterpret_cast<const OptionDeviceItem*>(item.itemData);
    // The star appears only through this drawing step; the strings stored in the combo are the
    // plain display names.
    const std::u16string text = row ? header_footer_text(*row) : std::u16string();
    DrawItemIconText(&item, 0, text.c_str());
  });
}

// Returns true for the two lists drawn here; for any other control the overlay part decides.
bool draw(HWND page, const DRAWITEMSTRUCT& item) {
  switch (item.CtlID) {
    case IDC_OVERLAY_WATERMARK_LIST: draw_watermark_entry(item); return true;
    case IDC_HEADER_FOOTER_COMBO: draw_header_footer_entry(item); return true;
    default: return Overlay_Draw(page, item);
  }
}

// Built on the first call and kept for the life of the module, so the returned reference stays
// valid.
const PageSpec& spec() {
  static const PageSpec s{
      .nPageId = kPageId,
      .nTemplateId = kTemplateId,
      .nLogoPage = 4,
      .bPaperListsFirst = true,
      .ReadOnly = kReadOnly,
      .Help = kHelp,
      .ItemHeights = kItemHeights,
      .ClipTest = kClipTest,
      .Hiding = kHiding,
      .nHelpContext = 4000,
      .pszClipTestName = u"Stamp/Composition Tab",
      .pTexts = ui_text::Property_4.data(),
  };
  return s;
}

}  // namespace

// Returns a copy of the facts gathered in init, or default values if the sheet has no page state.
WatermarkDialogFacts watermark_dialog_facts(SheetHandle sheet) {
  const SheetPageState* state = sheet_page_state(sheet);
  return state ? state->watermark_dialog : WatermarkDialogFacts{};
}

const PageSpec& stamp_page_spec() { return spec(); }

// Requests the header/footer list from the device and installs it for the sheet. Returns FALSE for
// a null sheet, a sheet on standby, missing data or a failed request; needed and shown are passed
// through to the request.
BOOL FetchDevHeaderFooter(HWND page, SheetHandle sheet, DWORD* needed, BOOL* shown) {
  PageWorkData* work = sheet && !Sheet_IsStandby(sheet) ? Sheet_GetWorkData(sheet) : nullptr;
  const DevOption* option = Sheet_GetDevOption(sheet);
  const ModelInfo* m = uiproc_model_info();
  if (!work || !option || !m) return FALSE;
  // Comes before the request, which reads the device address from the work data.
  Sheet_UpdateDeviceAddress(nullptr, sheet);
  BYTE* buffer = Sheet_DevHeaderFooter(sheet);
  if (!buffer) return FALSE;
  // The answer goes to a copy first: a failed request leaves the rows the
  // page shows as they were.
  auto answer = std::make_unique<BYTE[]>(kSheetHeaderFooterBytes);
  const BOOL middle = IsDevMiddleServerAuth(*option, m, uiproc_devoption_table()) ? TRUE : FALSE;
  if (!DconRequestHeaderFooter(TRUE, page, Sheet_GetPrinter(sheet), Sheet_GetOEMDev(sheet), work->szDeviceAddress,
                               middle, static_cast<DWORD>(kSheetHeaderFooterBytes), answer.get(), needed, work, shown))
    return FALSE;
  // Reached only after a successful request. The answer replaces the whole buffer, the flag stops
  // further automatic requests, and the option list is then reloaded; the caller still has to
  // refill its combo.
  std::memcpy(buffer, answer.get(), kSheetHeaderFooterBytes);
  work->bHeaderFooterAcquired = 1;
  LoadDevHeaderFooterList(page, sheet);
  return TRUE;
}

INT_PTR StampPageProc(HWND page, UINT msg, WPARAM wparam, LPARAM lparam) {
  static const PageHandlers handlers{.init = init, .command = command, .notify = notify, .draw = draw};
  const INT_PTR result = RunPageSpine(spec(), handlers, page, msg, wparam, lparam);
  // The spine sees WM_DESTROY first and the page's own data is freed afterwards. destroy looks the
  // sheet up through the page, so that link must still work after the spine has run.
  if (msg == WM_DESTROY) {
    destroy(page);
    return 1;
  }
  return result;
}
