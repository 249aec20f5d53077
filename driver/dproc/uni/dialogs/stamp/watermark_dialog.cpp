/*
 * Edits the sheet's list of watermarks, with the current one held in the device record's WmkInfo.
 * A list entry points at a WMarkListItem owned by the dialog's state; wWmkListPos names the entry
 * that WmkInfo belongs to, and the page flags say whether it is shared. Handlers change WmkInfo
 * and the preview's WmkDrawInfo side by side and undo choices the constraint engine refuses.
 * Before a different entry is loaded, CommitWatermarkSelection checks the controls and stores them
 * in the old one. OK commits once more, then rebuild_lists copies the entries into the sheet's
 * buffers.
 */
#include "watermark_dialog.h"

#include "balloons.h"
#include "constraint_engine.h"
#include "control_ids.h"
#include "control_visibility.h"
#include "dialog_dispatch.h"
#include "dialog_texts.h"
#include "edit_rules.h"
#include "font_name_list.h"
#include "hint_panel.h"
#include "message_boxes.h"
#include "option_name_tables.h"
#include "page_spine.h"
#include "page_tables.h"
#include "page_utils.h"
#include "resource_libraries.h"
#include "settings_dialog.h"
#include "sheet_lists.h"
#include "sheet_objects.h"
#include "stamp_page.h"
#include "text_utilities.h"
#include "tooltips.h"
#include "ui_text_tables.h"
#include "uiproc_tables.h"
#include "watermark_fit.h"
#include "watermark_presets.h"
#include "watermark_preview.h"
#include "wmk_draw_info.h"

#include <common/records/record_text.h>
#include <common/records/sheet_context.h>
#include <common/tables/model_info.h>
#include <common/ui/driver_help.h>
#include <common/ui/owner_draw.h>

#include <platform/common_controls.h>
#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/help.h>
#include <platform/memory.h>
#include <platform/messages.h>
#include <platform/msgbox.h>
#include <platform/resources.h>
#include <platform/window.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace {

constexpr int kTemplate = 111;
constexpr WORD kHelpContext = 5000;

constexpr int kWmList = IDC_WATERMARK_DIALOG_LIST;
constexpr int kStopIcons[] = {2217, 2218, 2219, 2547};

constexpr int kPositionMin = -100, kPositionMax = 100;
constexpr int kAngleMin = -180, kAngleMax = 180;
constexpr int kSizeMin = 7, kSizeMax = 200;
constexpr int kRowHeight = 16;
constexpr int kNameReadChars = 61;  // one past the longest name, so a cut shows
constexpr int kTextChars = 128;
// The limit for name and text; on_init takes the long one when Sheet_IsChanged says so, else the
// short one.
constexpr int kLongLimit = 60, kShortLimit = 30;

// Message slots.
constexpr int kMsgWarning = 1, kMsgOutOfRange = 2, kMsgEmpty = 3, kMsgNameUsed = 4;
constexpr int kMsgDeleteCaption = 5, kMsgDeleteHead = 6, kMsgNotice = 7;
constexpr int kMsgNoName = 140, kMsgNoText = 141, kMsgDuplicate = 180;
constexpr int kMsgSize = 70, kMsgAngle = 71, kMsgPosition = 75, kMsgDeleteTitle = 320, kMsgTooLarge = 251;

constexpr BYTE kMarkShared = kWatermarkModeShared;
constexpr BYTE kMarkPrivate = 0x40;
// set_marks clears the whole mask and sets one of the two marks, so together they have to cover
// the mask exactly.
static_assert((kMarkShared | kMarkPrivate) == kWatermarkModeMask);

// The controls that UpdateWatermarkCtrlStates opens or closes as a whole, depending on whether the
// current entry may be edited.
constexpr int kEditGroup[] = {1682, 1677, 1683, 1678, 1684, 1685, 1350, 1686, 1352, 1687, 1351, 1385,
                              1451, 1694, 1675, 1695, 1688, 1689, 1349, 1690, 1691, 1692, 1581, 1056,
                              1054, 1234, 1696, 1698, 1699, 1697, 1700, 1701, 1441, 1442, 1443, 1444,
                              1445, 1446, 1447, 1448, 1449, 1342, 1383, 1344, 1346, 1384, 1032};
// Closed as a whole when the document cannot be edited, whatever the state of the entry.
constexpr int kLockedGroup[] = {1450, 1681, 1679, 1680, 1682, 1677, 1683, 1678, 1602, 1684, 1685, 1350, 1686,
                                1352, 1687, 1351, 1675, 1688, 1689, 1349, 1690, 1383, 1344, 1346, 1384, 1691,
                                1692, 1696, 1698, 1699, 1697, 1700, 1701, 1441, 1442, 1443, 1444, 1445, 1446,
                                1447, 1448, 1449, 1342, 1385, 1694, 1675, 1695, 1581, 1056, 1054, 1234, 1032};

constexpr HelpIdPair kHelpMap[] = {{1681, 5010}, {1679, 5010}, {1680, 5010}, {1677, 5020}, {1678, 5030},
                                   {1602, 5040}, {1684, 5050}, {1693, 5060}, {1443, 5070}, {1447, 5070},
                                   {1697, 5070}, {1696, 5070}, {1342, 5070}, {1344, 5080}, {1350, 5090},
                                   {1352, 5100}, {1689, 5110}, {1692, 5120}, {1675, 5130}, {1581, 5140},
                                   {1056, 5150}, {1054, 5160}, {1234, 5170}, {1032, 9510}, {0, 0}};

struct WatermarkDialog : settings_dialog::Base {
  // Stays null until the opening has reached the point where it is set; the destructor gives the
  // controls their procedures back only for a dialog that got that far.
  HWND dialog = nullptr;
  int text_limit = kShortLimit;
  bool filling = false;  // the dialog writes its own controls
  // The list's entries: its item data points at them.
  std::vector<std::unique_ptr<WMarkListItem>> items;
  UniqueHwnd picture_tip;
  // Not copyable: the list box holds raw pointers into items, and these must stay with one owner.
  WatermarkDialog() = default;
  WatermarkDialog(const WatermarkDialog&) = delete;
  WatermarkDialog& operator=(const WatermarkDialog&) = delete;
  // The controls get their own procedures back while the entries they
  // may read are still there.
  ~WatermarkDialog() {
    if (dialog) RestoreSubclassedCtrls(sheet, dialog);
  }
};

OEMDEV* record_of(SheetHandle sheet) { return sheet ? Sheet_GetOEMDev(sheet) : nullptr; }
// Null for a missing sheet and for a standby one, so the functions built on it do nothing there.
PageWorkData* work_of(SheetHandle sheet) { return sheet && !Sheet_IsStandby(sheet) ? Sheet_GetWorkData(sheet) : nullptr; }
WmkDrawInfo* draw_info(SheetHandle sheet) {
  PageWorkData* work = work_of(sheet);
  return work ? wmk_draw_info(*work) : nullptr;
}

HWND list_of(HWND dialog) { return GetDlgItem(dialog, kWmList); }
int entry_count(HWND dialog) { return static_cast<int>(SendDlgItemMessageW(dialog, kWmList, LB_GETCOUNT, 0, 0)); }

// The lookup returns a const pointer, but the entries are created by make_item as ordinary objects
// of this dialog, so they may be written through the result.
WMarkListItem* item_at(HWND dialog, int index) { return const_cast<WMarkListItem*>(WatermarkListItem(list_of(dialog), index)); }

std::u16string entry_text(HWND dialog, int index) {
  const auto length = SendDlgItemMessageW(dialog, kWmList, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length == LB_ERR || length < 0) return {};
  // LB_GETTEXTLEN does not count the terminator that LB_GETTEXT writes, hence the extra character.
  // The resize below drops it again, and with it any length reported beyond the real text.
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  SendDlgItemMessageW(dialog, kWmList, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(std::char_traits<char16_t>::length(text.c_str()));
  return text;
}

// An entry kept by the dialog's state, which frees what is left at its end.
WMarkListItem* make_item(HWND dialog, DWORD flag, const WMInfo& info) {
  WatermarkDialog* s = settings_dialog::StateOf<WatermarkDialog>(dialog);
  // Without a dialog state there is no owner for the entry; insert_entry takes the null and
  // answers -1.
  if (!s) return nullptr;
  auto item = std::make_unique<WMarkListItem>();
  item->bPublic = flag;
  item->Info = info;
  return s->items.emplace_back(std::move(item)).get();
}

void free_item(HWND dialog, const WMarkListItem* item) {
  WatermarkDialog* s = settings_dialog::StateOf<WatermarkDialog>(dialog);
  if (!s || !item) return;
  // Destroys the item found by its address. A list row that still points at it has to be cleared
  // or removed by the caller, as on_delete does.
  std::erase_if(s->items, [&](const std::unique_ptr<WMarkListItem>& kept) { return kept.get() == item; });
}

// Inserts (at index, -1 appends) an entry owning item; the item is freed
// when the list refuses it.
int insert_entry(HWND dialog, int index, std::u16string_view text, WMarkListItem* item) {
  if (!item) return -1;
  // The list box needs a terminated string, which a view does not promise.
  const std::u16string owned(text);
  const auto at = static_cast<int>(SendDlgItemMessageW(dialog, kWmList, LB_INSERTSTRING, static_cast<WPARAM>(index),
                                                       reinterpret_cast<LPARAM>(owned.c_str())));
  if (at < 0) {
    free_item(dialog, item);
    return -1;
  }
  // The row exists for a moment without its item, so whoever reads item data has to accept 0;
  // draw_entry does.
  SendDlgItemMessageW(dialog, kWmList, LB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(item));
  return at;
}

bool marks_shared(SheetHandle sheet) {
  const PageWorkData* work = work_of(sheet);
  // True only for the shared mark alone: neither mark, or both of them, reads as not shared.
  return work && (work->bPageFlags & kWatermarkModeMask) == kMarkShared;
}

void set_marks(SheetHandle sheet, bool shared) {
  if (PageWorkData* work = work_of(sheet))
    work->bPageFlags = static_cast<BYTE>((work->bPageFlags & ~kWatermarkModeMask) | (shared ? kMarkShared : kMarkPrivate));
}

int position(SheetHandle sheet) {
  const OEMDEV* r = record_of(sheet);
  return r ? r->wWmkListPos.get() : 0;
}

void set_position(SheetHandle sheet, int index) {
  if (OEMDEV* r = record_of(sheet)) r->wWmkListPos.set(static_cast<uint16_t>(index));
}

// Runs the constraint pass for one control and says whether the change may stay. The engine judges
// the record, so callers write the new value first and take it back on false.
bool accepted(HWND dialog, const WatermarkDialog& s, int control) {
  const int r = DoConstraints(0, dialog, s.tooltip, static_cast<WORD>(control), -1);
  return !ConstraintsUndo(r);
}

// A pass for control 0, tied to no single change; its result is dropped because there is nothing
// to take back.
void start_pass(HWND dialog, const WatermarkDialog& s) { DoConstraints(0, dialog, s.tooltip, 0, -1); }
void hints(HWND dialog, const WatermarkDialog& s) { hint_panel::DispHintControl(dialog, s.sheet, kTemplate); }

void mark_sheet_changed(HWND dialog) { Dialog_MarkSheetChanged(dialog); }

void repaint(HWND dialog, int id) { InvalidateRect(GetDlgItem(dialog, id), nullptr, FALSE); }

void refresh_preview(HWND dialog, SheetHandle sheet) {
  // Rebuilds the whole draw information from WmkInfo. Handlers that change a single value set the
  // matching field themselves and only repaint.
  if (OEMDEV* r = record_of(sheet)) SetWmkDrawInfo(draw_info(sheet), &r->WmkInfo);
  repaint(dialog, IDC_WATERMARK_PREVIEW);
}

COLORREF density_grey(int v) {
  // Density runs against brightness: 0 is white, 255 black, and 64 gives a grey of 191.
  // show_controls turns it back with 255 - 191 = 64.
  const auto g = static_cast<BYTE>(255 - std::clamp(v, 0, 255));
  return RGB(g, g, g);
}

// A signed whole number of at most six digits; nothing else.
std::optional<int> parse_number(std::u16string_view text) {
  size_t i = 0;
  bool minus = false;
  if (i < text.size() && text[i] == u'-') minus = true, ++i;
  // Covers the empty text and a lone minus sign. With at most six digits the sum below cannot
  // overflow an int.
  if (i == text.size() || text.size() - i > 6) return std::nullopt;
  int v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < u'0' || text[i] > u'9') return std::nullopt;
    v = v * 10 + (text[i] - u'0');
  }
  return minus ? -v : v;
}

std::u16string control_text(HWND dialog, int id, int max_chars) {
  // One more than max_chars leaves room for the terminator; longer text is cut at max_chars.
  std::u16string text(static_cast<size_t>(max_chars) + 1, u'\0');
  const int n = GetDlgItemTextW(dialog, id, text.data(), max_chars + 1);
  text.resize(static_cast<size_t>(std::max(n, 0)));
  return text;
}

std::optional<int> number_in(HWND dialog, int id, int lo, int hi) {
  // Eight characters are enough to tell a number that is too long: what remains after the cut
  // still has more than six digits, so parse_number refuses it and no shortened number is taken.
  const auto v = parse_number(control_text(dialog, id, 8));
  if (!v || *v < lo || *v > hi) return std::nullopt;
  return v;
}

// The row behind a combo's selection, from the pointer that fill_rows stored. No selection and an
// entry without data both give null.
const OptionHead* row_of_selection(HWND dialog, int id) {
  const auto at = SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0);
  if (at < 0) return nullptr;
  const LRESULT data = SendDlgItemMessageW(dialog, id, CB_GETITEMDATA, static_cast<WPARAM>(at), 0);
  return data == 0 || data == CB_ERR ? nullptr : reinterpret_cast<const OptionHead*>(data);
}

void select_row_value(HWND dialog, int id, int value) {
  const auto n = static_cast<int>(SendDlgItemMessageW(dialog, id, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    const LRESULT data = SendDlgItemMessageW(dialog, id, CB_GETITEMDATA, static_cast<WPARAM>(i), 0);
    // Entries without a stored row are passed over, so a failed CB_SETITEMDATA cannot lead to a
    // null row being read.
    if (data != 0 && data != CB_ERR && reinterpret_cast<const OptionHead*>(data)->nValue == value) {
      SendDlgItemMessageW(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      return;
    }
  }
  // A value that no row has clears the selection. ReadWatermarkCtrls then stops at this combo, so
  // the user has to choose a row before a commit.
  SendDlgItemMessageW(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

template <size_t N>
void fill_rows(HWND dialog, int id, const std::array<OptionItem, N>& rows) {
  for (const OptionItem& row : rows) {
    // A row with an empty keyword ends the table before its declared size.
    if (row.head.szKeyword[0] == '\0') break;
    const auto at = SendDlgItemMessageW(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.szDisplay));
    // Stores the row's address, so the table must outlive the combo. The readers take the pointer
    // as an OptionHead, which relies on head lying at the start of OptionItem.
    if (at >= 0) SendDlgItemMessageW(dialog, id, CB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&row));
  }
}

// Moves just the up-down and leaves it to the control to bring its edit along.
void set_number(HWND dialog, int spin, int value) {
  SendDlgItemMessageW(dialog, spin, UDM_SETPOS32, 0, static_cast<LPARAM>(value));
}

// The character limit has to hold the longest value with its sign: four for -100 or -180, three
// for 200.
void prepare_number(HWND dialog, int edit, int spin, int lo, int hi, int chars) {
  SendDlgItemMessageW(dialog, edit, EM_LIMITTEXT, static_cast<WPARAM>(chars), 0);
  SendDlgItemMessageW(dialog, spin, UDM_SETBASE, 10, 0);
  SendDlgItemMessageW(dialog, spin, UDM_SETRANGE32, static_cast<WPARAM>(lo), static_cast<LPARAM>(hi));
}

// Every control from WmkInfo and the marks.
void show_controls(HWND dialog, WatermarkDialog& s) {
  const OEMDEV* r = record_of(s.sheet);
  if (!r) return;
  const WMInfo& w = r->WmkInfo;
  // The name, text and number handlers return while this is set. Without it, filling the first
  // controls would write half-shown values back into WmkInfo.
  s.filling = true;
  SetDlgItemTextW(dialog, IDC_NAME, read_wide_field(w.szWmkTitle).c_str());
  SetDlgItemTextW(dialog, IDC_TEXT, read_wide_field(w.szWmkStr).c_str());
  const std::u16string face = read_wide_field(w.szFontName);
  // The search starts at the top of the list. A face that the list lacks clears the selection,
  // while the name in WmkInfo stays.
  const auto at = SendDlgItemMessageW(dialog, IDC_FONT, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                      reinterpret_cast<LPARAM>(face.c_str()));
  SendDlgItemMessageW(dialog, IDC_FONT, CB_SETCURSEL, static_cast<WPARAM>(at < 0 ? -1 : at), 0);
  select_row_value(dialog, IDC_STYLE, w.nStyle.get());
  select_row_value(dialog, IDC_FRAME, w.wFrame.get());
  set_number(dialog, IDC_SPIN_SIZE, w.wSize.get());
  set_number(dialog, IDC_SPIN_ANGLE, w.nAngle.get());
  const int x = static_cast<int>(w.ptWmkPos.x.get()), y = static_cast<int>(w.ptWmkPos.y.get());
  set_number(dialog, IDC_SPIN_X, x);
  set_number(dialog, IDC_SPIN_Y, y);
  SendDlgItemMessageW(dialog, IDC_TRACK_X, TBM_SETPOS, TRUE, x);
  // The Y bar works with the negated value: a stored Y of 30 puts its thumb at -30, and on_track
  // negates it again on the way back.
  SendDlgItemMessageW(dialog, IDC_TRACK_Y, TBM_SETPOS, TRUE, -y);
  // The colour is a grey, so its red part alone gives the density.
  SendDlgItemMessageW(dialog, IDC_WATERMARK_DENSITY, TBM_SETPOS, TRUE, 255 - GetRValue(w.crColor.get()));
  CheckDlgButton(dialog, IDC_SHARING, marks_shared(s.sheet) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_TRANSPARENT, w.bBkGrnd ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_FIRST_PAGE, w.bFstPg ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_REPEAT, w.bMultiStamp ? BST_CHECKED : BST_UNCHECKED);
  s.filling = false;
  repaint(dialog, IDC_DENSITY_SAMPLE);
}

void enable_group(HWND dialog, std::span<const int> ids, bool enable) {
  for (int id : ids) EnableWindowIfVisible(GetDlgItem(dialog, id), enable ? TRUE : FALSE);
}

void enable_one(HWND dialog, int id, bool enable) {
  HWND control = GetDlgItem(dialog, id);
  if (!enable && control && GetFocus() == control) {
    // The focus moves on before the control goes grey (back for Down).
    HWND next = GetNextDlgTabItem(dialog, control, id == IDC_DOWN ? TRUE : FALSE);
    // The search for the next tab stop can come back to the same control when there is no other.
    if (next && next != control) SetFocus(next);
  }
  EnableWindowIfVisible(control, enable ? TRUE : FALSE);
}

bool printer_admin(SheetHandle sheet) {
  const WatermarkDialogFacts f = watermark_dialog_facts(sheet);
  // Administrator rights do not count when the dialog was reached from an application's document
  // over a connection; one of the two conditions alone does not take them away.
  return f.bPrinterAdmin && !(f.bAppDocument && f.bConnection);
}

void after_action(HWND dialog, WatermarkDialog& s) {
  hints(dialog, s);
  UpdateWatermarkCtrlStates(dialog, s.sheet);
}

// The record of WmkInfo with the marks into the entry at wWmkListPos.
void store_current(HWND dialog, SheetHandle sheet) {
  const OEMDEV* r = record_of(sheet);
  WMarkListItem* item = r ? item_at(dialog, position(sheet)) : nullptr;
  // An empty list, or a position past its end, has no entry to store into, and WmkInfo stays as it
  // is.
  if (!item) return;
  item->Info = r->WmkInfo;
  item->bPublic = marks_shared(sheet) ? 1 : 0;
}

// The counterpart of store_current. Record, position and mark are set together because the other
// functions take them as describing the same entry.
void load_entry(SheetHandle sheet, const WMarkListItem& item, int index) {
  if (OEMDEV* r = record_of(sheet)) r->WmkInfo = item.Info;
  set_position(sheet, index);
  set_marks(sheet, item.bPublic != 0);
}

// --- the opening -------------------------------------------------------------

void fill_controls(HWND dialog) {
  const PageWorkData* work = nullptr;
  if (const WatermarkDialog* s = settings_dialog::StateOf<WatermarkDialog>(dialog)) work = work_of(s->sheet);
  // A sheet without work data or font list gets an empty font combo; the stored face survives
  // that, see ReadWatermarkCtrls.
  if (const FontNameList* fonts = work ? font_name_list(*work) : nullptr)
    for (const FontNameNode& node : fonts->nodes)
      SendDlgItemMessageW(dialog, IDC_FONT, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(node.lf.lfFaceName));
  fill_rows(dialog, IDC_STYLE, option_name::WM_Style);
  fill_rows(dialog, IDC_FRAME, option_name::WM_Box);
  prepare_number(dialog, IDC_EDIT_X, IDC_SPIN_X, kPositionMin, kPositionMax, 4);
  prepare_number(dialog, IDC_EDIT_Y, IDC_SPIN_Y, kPositionMin, kPositionMax, 4);
  prepare_number(dialog, IDC_WATERMARK_ANGLE, IDC_SPIN_ANGLE, kAngleMin, kAngleMax, 4);
  prepare_number(dialog, IDC_WATERMARK_SIZE, IDC_SPIN_SIZE, kSizeMin, kSizeMax, 3);
  for (int bar : {IDC_TRACK_X, IDC_TRACK_Y}) {
    // The lower end is set without a redraw and the upper end with one, so the bar is painted once
    // with its full range. The separate messages take a whole number each, which suits the
    // negative end.
    SendDlgItemMessageW(dialog, bar, TBM_SETRANGEMIN, FALSE, kPositionMin);
    SendDlgItemMessageW(dialog, bar, TBM_SETRANGEMAX, TRUE, kPositionMax);
    SendDlgItemMessageW(dialog, bar, TBM_SETTICFREQ, 50, 0);
  }
  SendDlgItemMessageW(dialog, IDC_WATERMARK_DENSITY, TBM_SETRANGE, TRUE, MAKELPARAM(0, 255));
  SendDlgItemMessageW(dialog, IDC_WATERMARK_DENSITY, TBM_SETPAGESIZE, 0, 32);
  SendDlgItemMessageW(dialog, IDC_WATERMARK_DENSITY, TBM_SETTICFREQ, 32, 0);
}

BOOL on_init(HWND dialog, LPARAM lparam) {
  // Ends the dialog before any state is made. The later use of the work data and the record rests
  // on this test.
  if (!work_of(reinterpret_cast<SheetHandle>(lparam))) {
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  WatermarkDialog* state = settings_dialog::Begin<WatermarkDialog>(dialog, lparam, [&](WatermarkDialog& s) {
    // The opening pass is switched off in Steps because start_pass runs it below, after the
    // picture tooltips are in place; the hints follow that pass.
    settings_dialog::Steps(dialog, s, {.texts = ui_text::Dlg_Watermark.data(), .opening_pass = false});
    s.dialog = dialog;
    s.picture_tip.reset(CreateToolTipWnd(dialog));
    SetToolTipMsg(GetDlgItem(dialog, IDC_PICTURE_X), s.picture_tip.get(), 180);
    SetToolTipMsg(GetDlgItem(dialog, IDC_PICTURE_Y), s.picture_tip.get(), 181);
    start_pass(dialog, s);
    hints(dialog, s);
  });
  if (!state) return TRUE;
  WatermarkDialog& s = *state;

  OEMDEV* live = record_of(s.sheet);
  const PageWorkData* work = work_of(s.sheet);
  // A sheet without order rows has no watermark to select, so editing starts from the default
  // record.
  if (!work->pWmkOrder || work->cWmkOrder == 0) live->WmkInfo = default_watermark_record();
  SetWmkDrawInfo(draw_info(s.sheet), &live->WmkInfo);

  // The colour is chosen through the density bar, as a grey; the colour combo and its label are
  // hidden and disabled so that neither mouse nor keyboard reaches them.
  ShowWindow(GetDlgItem(dialog, IDC_COLOR_LABEL), SW_HIDE);
  ShowWindow(GetDlgItem(dialog, IDC_WATERMARK_COLOR), SW_HIDE);
  EnableWindow(GetDlgItem(dialog, IDC_COLOR_LABEL), FALSE);
  EnableWindow(GetDlgItem(dialog, IDC_WATERMARK_COLOR), FALSE);
  const int limit = Sheet_IsChanged(s.sheet) ? kLongLimit : kShortLimit;
  SendDlgItemMessageW(dialog, IDC_NAME, EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
  s.text_limit = limit;
  edit_rule::SetLimit(dialog, IDC_TEXT, limit);

  // The order matters: the selection needs the list, and show_controls needs both the filled
  // combos, to find its rows in them, and the WmkInfo that the selection settled.
  FillWatermarkList(dialog, s.sheet);
  fill_controls(dialog);
  SelectWatermarkItem(dialog, s.sheet);
  show_controls(dialog, s);
  if (!Sheet_CanEditDocument(s.sheet)) enable_group(dialog, kLockedGroup, false);
  // SelectWatermarkItem leaves WmkInfo alone when the entry has no title. Storing it here makes
  // entry and record agree before the first change.
  store_current(dialog, s.sheet);
  DoConstraints(0, dialog, s.tooltip, kWmList, -1);
  // The selected entry may have brought another record than the one the
  // preview was first built from: the preview shows the entry's.
  refresh_preview(dialog, s.sheet);
  SubclassComboForClipTip(s.sheet, dialog, IDC_FONT);
  return TRUE;
}

// --- changes -------------------------------------------------------------------

void on_selection_change(HWND dialog, WatermarkDialog& s) {
  // The list box already shows the new selection while the stored position still names the old
  // entry; the difference tells a real change from a message posted twice.
  const int old = position(s.sheet);
  const auto chosen = static_cast<int>(SendDlgItemMessageW(dialog, kWmList, LB_GETCURSEL, 0, 0));
  if (chosen < 0 || chosen == old) return;
  if (!CommitWatermarkSelection(dialog, s.sheet)) {
    // A refused commit puts the selection back but leaves the controls as they are, so that the
    // user can correct what was typed.
    SendDlgItemMessageW(dialog, kWmList, LB_SETCURSEL, static_cast<WPARAM>(old), 0);
    return;
  }
  if (!accepted(dialog, s, kWmList)) {
    // The old entry was stored by the commit: it comes back whole.
    if (const WMarkListItem* item = item_at(dialog, old)) load_entry(s.sheet, *item, old);
    SendDlgItemMessageW(dialog, kWmList, LB_SETCURSEL, static_cast<WPARAM>(old), 0);
  }
  hints(dialog, s);
  refresh_preview(dialog, s.sheet);
  show_controls(dialog, s);
  UpdateWatermarkCtrlStates(dialog, s.sheet);
}

// Changes the text of the list row alone, so that the list follows the typing; the title in
// WmkInfo is written once CheckWatermarkName has accepted it.
void on_name_typed(HWND dialog, const WatermarkDialog& s) {
  const auto at = static_cast<int>(SendDlgItemMessageW(dialog, kWmList, LB_GETCURSEL, 0, 0));
  if (at < 0 || s.filling) return;
  const std::u16string typed = control_text(dialog, IDC_NAME, kNameReadChars);
  if (entry_text(dialog, at) == typed) return;
  auto* item = item_at(dialog, at);
  HWND list = list_of(dialog);
  // A list box cannot change the text of a row, so the row is removed and inserted again at the
  // same place with the same item. Drawing is held back meanwhile, and the selection lost with the
  // row is set again.
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LB_DELETESTRING, static_cast<WPARAM>(at), 0);
  SendMessageW(list, LB_INSERTSTRING, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(typed.c_str()));
  SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(item));
  SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
}

void on_text_typed(HWND dialog, const WatermarkDialog& s) {
  OEMDEV* r = record_of(s.sheet);
  if (!r || s.filling) return;
  edit_rule::CheckTyping(dialog, IDC_TEXT, s.text_limit);
  const std::u16string text = control_text(dialog, IDC_TEXT, kTextChars);
  // A keystroke the rule refused leaves the text as it was (the rule's own
  // change of the field was seen on its way): the preview, which costs a
  // whole picture, is drawn again only for a text that changed.
  if (read_wide_field(r->WmkInfo.szWmkStr) == std::u16string_view(text).substr(0, 128)) return;
  write_wide_field(r->WmkInfo.szWmkStr, text);
  if (WmkDrawInfo* info = draw_info(s.sheet)) {
    // Cleared first so that nothing of a longer earlier text is left behind the new one.
    std::fill(std::begin(info->szText), std::end(info->szText), u'\0');
    platform::copy_to_fixed(std::span<char16_t>(info->szText), text);
  }
  repaint(dialog, IDC_WATERMARK_PREVIEW);
}

// Size, angle, X and Y: a value within range goes into its field at once.
void on_number_typed(HWND dialog, const WatermarkDialog& s, int id) {
  OEMDEV* r = record_of(s.sheet);
  if (!r || s.filling) return;
  WMInfo& w = r->WmkInfo;
  // The size takes no sign and skips this filter; number_in refuses anything in it that is not a
  // number.
  if (id != IDC_WATERMARK_SIZE) {
    char16_t text[16] = {};
    GetDlgItemTextW(dialog, id, text, static_cast<int>(std::size(text)));
    // A refused character is cut off again; that change of the field came
    // here on its own and took what is left.
    if (text[0] && FilterNumericEdit(dialog, id, text, true, false) == 0) return;
  }
  WmkDrawInfo* info = draw_info(s.sheet);
  // Only a value that changed costs a new picture: keystrokes that leave
  // the value as it was (refused, or a value out of range) draw nothing.
  bool changed = false;
  switch (id) {
    case IDC_WATERMARK_SIZE:
      // A value on its way is passed over: typing 12 first gives 1, which is below 7 and leaves
      // the old size in place, and then 12, which is stored.
      if (const auto v = number_in(dialog, id, kSizeMin, kSizeMax); v && *v != w.wSize.get()) {
        w.wSize.set(static_cast<uint16_t>(*v));
        if (info) info->lf.lfHeight = *v;
        changed = true;
      }
      break;
    case IDC_WATERMARK_ANGLE:
      if (const auto v = number_in(dialog, id, kAngleMin, kAngleMax); v && *v != w.nAngle.get()) {
        w.nAngle.set(static_cast<int16_t>(*v));
        // A logical font counts its escapement in tenths of a degree: 45 becomes 450.
        if (info) info->lf.lfEscapement = *v * 10;
        changed = true;
      }
      break;
    case IDC_EDIT_X:
      if (const auto v = number_in(dialog, id, kPositionMin, kPositionMax);
          v && *v != static_cast<int32_t>(w.ptWmkPos.x.get())) {
        w.ptWmkPos.x.set(static_cast<uint32_t>(*v));
        if (info) info->ptPos[0] = *v;
        // Setting a track bar's position by message raises no scroll message, so the bar follows
        // the edit without calling on_track.
        SendDlgItemMessageW(dialog, IDC_TRACK_X, TBM_SETPOS, TRUE, *v);
        changed = true;
      }
      break;
    case IDC_EDIT_Y:
      if (const auto v = number_in(dialog, id, kPositionMin, kPositionMax);
          v && *v != static_cast<int32_t>(w.ptWmkPos.y.get())) {
        w.ptWmkPos.y.set(static_cast<uint32_t>(*v));
        if (info) info->ptPos[1] = *v;
        SendDlgItemMessageW(dialog, IDC_TRACK_Y, TBM_SETPOS, TRUE, -*v);
        changed = true;
      }
      break;
    default: return;
  }
  if (changed) repaint(dialog, IDC_WATERMARK_PREVIEW);
}

void on_track(HWND dialog, const WatermarkDialog& s, HWND bar) {
  OEMDEV* r = record_of(s.sheet);
  // A scroll message without a control handle comes from the window's own scroll bars and is not
  // meant for a track bar.
  if (!r || !bar) return;
  const int id = GetDlgCtrlID(bar);
  const auto pos = static_cast<int>(SendMessageW(bar, TBM_GETPOS, 0, 0));
  WmkDrawInfo* info = draw_info(s.sheet);
  switch (id) {
    case IDC_TRACK_X:
      set_number(dialog, IDC_SPIN_X, pos);
      r->WmkInfo.ptWmkPos.x.set(static_cast<uint32_t>(pos));
      if (info) info->ptPos[0] = pos;
      break;
    case IDC_TRACK_Y:
      // The thumb position is negated: -30 on the bar is a Y of 30 in the edit, the record and the
      // preview.
      set_number(dialog, IDC_SPIN_Y, -pos);
      r->WmkInfo.ptWmkPos.y.set(static_cast<uint32_t>(-pos));
      if (info) info->ptPos[1] = -pos;
      break;
    case IDC_WATERMARK_DENSITY:
      r->WmkInfo.crColor.set(density_grey(pos));
      if (info) info->crColor = density_grey(pos);
      repaint(dialog, IDC_DENSITY_SAMPLE);
      break;
    // The up-downs send scroll messages as well; these end here, their value having its own way
    // through the edit.
    default: return;
  }
  repaint(dialog, IDC_WATERMARK_PREVIEW);
}

void on_font(HWND dialog, WatermarkDialog& s) {
  OEMDEV* r = record_of(s.sheet);
  if (!r) return;
  const WMInfo kept = r->WmkInfo;
  const std::u16string face = control_text(dialog, IDC_FONT, 63);
  // Written before the pass, which judges the record. After a refusal just the face is put back,
  // and controls and preview are built from the record again.
  write_wide_field(r->WmkInfo.szFontName, face);
  refresh_preview(dialog, s.sheet);
  if (!accepted(dialog, s, IDC_FONT)) {
    std::memcpy(r->WmkInfo.szFontName, kept.szFontName, sizeof kept.szFontName);
    show_controls(dialog, s);
    refresh_preview(dialog, s.sheet);
  }
  after_action(dialog, s);
}

void on_row_choice(HWND dialog, WatermarkDialog& s, int id) {
  OEMDEV* r = record_of(s.sheet);
  const OptionHead* row = row_of_selection(dialog, id);
  if (!r || !row) return;
  WMInfo& w = r->WmkInfo;
  const WMInfo kept = w;
  if (id == IDC_STYLE) {
    w.nStyle.set(static_cast<int16_t>(row->nValue));
    // The style touches several parts of the preview's font, so it goes through SetWmkFontStyle;
    // the frame is a single field.
    SetWmkFontStyle(draw_info(s.sheet), row->nValue);
  } else {
    w.wFrame.set(static_cast<uint16_t>(row->nValue));
    if (WmkDrawInfo* info = draw_info(s.sheet)) info->dwFrame = static_cast<DWORD>(row->nValue);
  }
  if (!accepted(dialog, s, id)) {
    // One of the two was not touched by this choice, and restoring both from the copy spares a
    // second test of the id. The draw information is then rebuilt as a whole.
    w.nStyle = kept.nStyle;
    w.wFrame = kept.wFrame;
    SetWmkDrawInfo(draw_info(s.sheet), &w);
    select_row_value(dialog, id, id == IDC_STYLE ? w.nStyle.get() : w.wFrame.get());
  }
  repaint(dialog, IDC_WATERMARK_PREVIEW);
  after_action(dialog, s);
}

void on_flag_box(HWND dialog, WatermarkDialog& s, int id) {
  OEMDEV* r = record_of(s.sheet);
  if (!r) return;
  // The reference selects the byte that belongs to the box, so one path serves all three. Any id
  // other than the first two means the repeat flag.
  BYTE& field = id == IDC_TRANSPARENT  ? r->WmkInfo.bBkGrnd
                : id == IDC_FIRST_PAGE ? r->WmkInfo.bFstPg
                                       : r->WmkInfo.bMultiStamp;
  const BYTE before = field;
  field = IsDlgButtonChecked(dialog, id) == BST_CHECKED ? 1 : 0;
  if (!accepted(dialog, s, id)) {
    field = before;
    CheckDlgButton(dialog, id, before ? BST_CHECKED : BST_UNCHECKED);
  }
  // The sheet counts as changed only when the flag really ended up different; a refused click
  // leaves no trace.
  if (field != before) mark_sheet_changed(dialog);
  // The first-page flag needs no new picture; the other two do.
  if (id != IDC_FIRST_PAGE) refresh_preview(dialog, s.sheet);
  after_action(dialog, s);
}

void on_sharing(HWND dialog, WatermarkDialog& s) {
  const bool before = marks_shared(s.sheet);
  const bool shared = IsDlgButtonChecked(dialog, IDC_SHARING) == BST_CHECKED;
  // Sharing is recorded twice, in the page flags and in the entry. Both are changed and, on
  // refusal, both put back, because the control states look at the flags and also at the number of
  // entries of each kind.
  set_marks(s.sheet, shared);
  if (WMarkListItem* item = item_at(dialog, position(s.sheet))) item->bPublic = shared ? 1 : 0;
  if (!accepted(dialog, s, IDC_SHARING)) {
    set_marks(s.sheet, before);
    if (WMarkListItem* item = item_at(dialog, position(s.sheet))) item->bPublic = before ? 1 : 0;
    CheckDlgButton(dialog, IDC_SHARING, before ? BST_CHECKED : BST_UNCHECKED);
  }
  // The bitmap beside an entry depends on its sharing, so the list is drawn again.
  InvalidateRect(list_of(dialog), nullptr, TRUE);
  after_action(dialog, s);
}

void move_entry(HWND dialog, WatermarkDialog& s, int step) {
  const int at = position(s.sheet);
  const int to = at + step;
  // Up on the first entry and Down on the last do nothing.
  if (at < 0 || to < 0 || to >= entry_count(dialog)) return;
  const std::u16string text = entry_text(dialog, at);
  auto* item = item_at(dialog, at);
  HWND list = list_of(dialog);
  // Removing first and inserting at the target index works in both directions: in a list of three,
  // moving 1 to 2 leaves two rows after the removal, and inserting at 2 appends.
  SendMessageW(list, LB_DELETESTRING, static_cast<WPARAM>(at), 0);
  SendMessageW(list, LB_INSERTSTRING, static_cast<WPARAM>(to), reinterpret_cast<LPARAM>(text.c_str()));
  SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(to), reinterpret_cast<LPARAM>(item));
  // Set before the selection: draw_entry posts a selection change when the selected row is not the
  // stored position, and the moved entry is still the same one.
  set_position(s.sheet, to);
  SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(to), 0);
  UpdateWatermarkCtrlStates(dialog, s.sheet);
}

void on_new(HWND dialog, WatermarkDialog& s) {
  OEMDEV* r = record_of(s.sheet);
  if (!r) return;
  const int old = position(s.sheet);
  // The current entry is checked and stored before the new one takes over WmkInfo. With an empty
  // list there is nothing to commit.
  if (entry_count(dialog) > 0 && !CommitWatermarkSelection(dialog, s.sheet)) {
    SendDlgItemMessageW(dialog, kWmList, LB_SETCURSEL, static_cast<WPARAM>(old), 0);
    return;
  }
  if (!accepted(dialog, s, kWmList)) set_position(s.sheet, old);
  // A new entry is shared if the user may administer the printer and the shared list has room,
  // else private.
  const bool shared = printer_admin(s.sheet) && CountPublicWMarkItems(list_of(dialog)) < kMaxSharedWatermarks;
  const int at = insert_entry(dialog, -1, u"", make_item(dialog, shared ? 1 : 0, default_watermark_record()));
  if (at < 0) return;
  SendDlgItemMessageW(dialog, kWmList, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
  set_position(s.sheet, at);
  // Record, mark, preview and controls are switched to the new entry one after the other; the
  // focus then goes to the name, which the next commit requires to be filled.
  r->WmkInfo = default_watermark_record();
  set_marks(s.sheet, shared);
  refresh_preview(dialog, s.sheet);
  show_controls(dialog, s);
  UpdateWatermarkCtrlStates(dialog, s.sheet);
  SetFocusDlgItem(dialog, IDC_NAME);
  DoConstraints(0, dialog, s.tooltip, kWmList, -1);
}

void on_delete(HWND dialog, WatermarkDialog& s) {
  OEMDEV* r = record_of(s.sheet);
  int at = position(s.sheet);
  // This also covers an empty list, where the count is 0.
  if (!r || at >= entry_count(dialog)) return;
  const std::u16string title = entry_text(dialog, at);
  if (MsgStrBoxStr(dialog, kMsgDeleteCaption, kMsgDeleteHead, kMsgDeleteTitle, MB_YESNO | MB_ICONQUESTION,
                   title.c_str(), nullptr) != IDYES)
    return;
  // The item is freed first and its pointer in the row cleared at once, so that nothing drawn
  // during the removal reads a freed entry.
  free_item(dialog, item_at(dialog, at));
  SendDlgItemMessageW(dialog, kWmList, LB_SETITEMDATA, static_cast<WPARAM>(at), 0);
  SendDlgItemMessageW(dialog, kWmList, LB_DELETESTRING, static_cast<WPARAM>(at), 0);
  const int n = entry_count(dialog);
  if (n == 0) {
    set_position(s.sheet, 0);
    r->WmkInfo = default_watermark_record();
  } else {
    // The entry that moved up takes the place of the deleted one. Deleting index 2 of three leaves
    // two entries, so the position becomes 1.
    at = std::min(at, n - 1);
    set_position(s.sheet, at);
    SendDlgItemMessageW(dialog, kWmList, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
    // Loads the entry now at that position into WmkInfo and sets its mark; the preview and the
    // controls below are built from them.
    SelectWatermarkItem(dialog, s.sheet);
  }
  refresh_preview(dialog, s.sheet);
  show_controls(dialog, s);
  start_pass(dialog, s);
  after_action(dialog, s);
  DoConstraints(0, dialog, s.tooltip, kWmList, -1);
  // The steps before may have disabled the control that held the focus, the Delete button above
  // all. The list then takes it, or the keyboard would reach nothing.
  HWND focus = GetFocus();
  if (!focus || !IsWindowEnabled(focus) || GetParent(focus) != dialog) SetFocus(list_of(dialog));
}

void on_default(HWND dialog, WatermarkDialog& s) {
  OEMDEV* r = record_of(s.sheet);
  if (!r) return;
  SetFocusDlgItem(dialog, IDC_DEFAULT);
  WMInfo result = default_watermark_record();
  // Name and text are what tells this watermark from others, so the typed ones are kept while the
  // remaining values go back to the default.
  write_wide_field(result.szWmkTitle, control_text(dialog, IDC_NAME, kNameReadChars));
  write_wide_field(result.szWmkStr, control_text(dialog, IDC_TEXT, kTextChars));
  const std::string_view key = platform::from_fixed(std::span<const char>(r->WmkInfo.szKey));
  // A shared watermark with a key is looked up among the presets, without regard to upper and
  // lower case. A match replaces the whole record, so the preset's own name and text are used then
  // and not the typed ones.
  if (marks_shared(s.sheet) && !key.empty()) {
    for (const WMInfo& preset : watermark_preset_list()) {
      const std::string_view own = platform::from_fixed(std::span<const char>(preset.szKey));
      const bool same = own.size() == key.size() && std::equal(own.begin(), own.end(), key.begin(), [](char a, char b) {
                          return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
                        });
      if (same) {
        result = preset;
        break;
      }
    }
  }
  r->WmkInfo = result;
  start_pass(dialog, s);
  refresh_preview(dialog, s.sheet);
  show_controls(dialog, s);
  after_action(dialog, s);
}

// The watermark's size at the sheet's resolution; false (reported) when the
// text needs a smaller one there.
bool size_fits(HWND dialog, const WatermarkDialog& s) {
  const OEMDEV* r = record_of(s.sheet);
  const ModelInfo* model = uiproc_model_info();
  char16_t notice_text[8] = {};
  LoadMsgStr(kMsgTooLarge, notice_text, static_cast<int>(std::size(notice_text)));
  // If anything the check needs is absent, the size counts as fitting and OK goes on.
  if (!r || !model || Sheet_IsStandby(s.sheet) || notice_text[0] == u'\0') return true;
  // The dialog checks the watermark it edits, whether or not the page has it on.
  OEMDEV probe;
  std::memcpy(static_cast<void*>(&probe), r, sizeof probe);
  probe.bWmk = 1;
  std::array<uint16_t, kWatermarkFittedSizes> sizes{};
  WatermarkFitNotice notice{};
  fit_watermark_sizes(probe, table_rows(model->pResolution.get()), sizes, notice, watermark_glyph_test, kSizeMin);
  // The fitting fills in the notice when the text needs a smaller size; a first number of 0 means
  // that there is nothing to report.
  if (notice.nFirst == 0) return true;
  MsgStrBox(dialog, kMsgNotice, kMsgTooLarge, 0, MB_OK | MB_ICONWARNING, notice.nFirst, notice.nSecond);
  SetFocusDlgItem(dialog, IDC_WATERMARK_SIZE);
  return false;
}

void rebuild_lists(HWND dialog, SheetHandle sheet) {
  PageWorkData* work = work_of(sheet);
  if (!work) return;
  DWORD shared = 0, own = 0, rows = 0;
  const int n = entry_count(dialog);
  // Goes through the list from top to bottom, so the order rows keep the arrangement made with Up
  // and Down, while the watermarks are packed by kind. Shared, private, shared gives two shared
  // records, one private record and three order rows.
  for (int i = 0; i < n; ++i) {
    const WMarkListItem* item = item_at(dialog, i);
    if (!item) continue;
    const bool is_shared = item->bPublic != 0;
    // Only as many as the sheet's buffers hold; an entry left out gets no
    // order row either, so no row names a missing watermark.
    if (is_shared) {
      if (!work->pPublicWmk || shared >= kSheetSharedWatermarks) continue;
      work->pPublicWmk[shared++] = item->Info;
    } else {
      if (!work->pPrivateWmk || own >= kSheetPrivateWatermarks) continue;
      work->pPrivateWmk[own++] = item->Info;
    }
    if (work->pWmkOrder && rows < kSheetWatermarkOrderRows) {
      // The row is cleared before it is filled, so it keeps nothing of the watermark that stood
      // there before.
      work->pWmkOrder[rows] = WMOrder{};
      SetWatermarkOrderItem(&work->pWmkOrder[rows++], &item->Info, is_shared);
    }
  }
  // A count is written only where its buffer exists.
  if (work->pPublicWmk) work->cPublicWmk = shared;
  if (work->pPrivateWmk) work->cPrivateWmk = own;
  if (work->pWmkOrder) work->cWmkOrder = rows;
}

bool on_ok(HWND dialog, WatermarkDialog& s) {
  // The tests that can stop OK come before anything reaches the sheet's lists. The commit has to
  // precede rebuild_lists, which copies the entries and would otherwise miss the last changes in
  // the controls.
  if (!edit_rule::CheckOnOK(dialog, IDC_TEXT, 0, 0, 0, s.text_limit)) return false;
  if (!size_fits(dialog, s)) return false;
  const int old = position(s.sheet);
  if (!CommitWatermarkSelection(dialog, s.sheet)) return false;
  // A refusal at this point does not stop OK; it only puts the position back to the entry that was
  // current before.
  if (!accepted(dialog, s, kWmList)) set_position(s.sheet, old);
  hints(dialog, s);
  rebuild_lists(dialog, s.sheet);
  watermark_fit_notice() = WatermarkFitNotice{};
  return true;
}

void on_help(HWND dialog, const WatermarkDialog& s) {
  settings_dialog::HelpOrClipTest(dialog, s, kHelpContext, u"Edit Watermark Tab", [](HWND dialog, DWORD kind) {
    for (int id : {1450, 1441}) ClipTest_CheckCtrl(dialog, id, 5, kind);
    for (int id : {1682, 1683, 1442, 1446, 1383, 1384, 1685, 1686, 1687, 1688, 1690, 1691, 1385, 1694, 1695})
      ClipTest_CheckCtrl(dialog, id, 2, kind);
    for (int id : {1679, 1680, 1602, 1684, 1342, IDOK, IDCANCEL, IDC_DEFAULT, IDHELP})
      ClipTest_CheckCtrl(dialog, id, 1, kind);
    for (int id : {IDC_SHARING, IDC_TRANSPARENT, IDC_FIRST_PAGE, IDC_REPEAT}) ClipTest_CheckCtrl(dialog, id, 3, kind);
    ClipTest_CheckList(dialog, kWmList, u"Watermark List", 16, kind);
    ClipTest_CheckCombo(dialog, IDC_FONT, u"WM_Font Combo", 0, kind);
    ClipTest_CheckCombo(dialog, IDC_STYLE, u"WM_Style Combo", 0, kind);
    ClipTest_CheckCombo(dialog, IDC_WATERMARK_COLOR, u"WM_Color Combo", 0, kind);
    ClipTest_CheckCombo(dialog, IDC_FRAME, u"WM_Box Combo", 0, kind);
  });
}

void on_command(HWND dialog, WatermarkDialog& s, int id, int code) {
  switch (id) {
    case kWmList:
      // The drawing of the new selection posts the change too; the handler
      // runs once per new index.
      if (code == LBN_SELCHANGE) PostMessageW(dialog, kWatermarkSelChange, 0, 0);
      return;
    case IDC_NAME:
      if (code == EN_CHANGE) on_name_typed(dialog, s);
      return;
    case IDC_TEXT:
      if (code == EN_CHANGE) on_text_typed(dialog, s);
      return;
    case IDC_WATERMARK_SIZE:
    case IDC_WATERMARK_ANGLE:
    case IDC_EDIT_X:
    case IDC_EDIT_Y:
      if (code == EN_CHANGE) on_number_typed(dialog, s, id);
      return;
    case IDC_FONT:
      if (code == CBN_SELCHANGE) on_font(dialog, s);
      if (code == CBN_CLOSEUP)
        if (PageWorkData* work = work_of(s.sheet); work && work->hClipTip) {
          // The tip belongs to the open list of the combo and goes with it. Clearing the handle
          // keeps it from being destroyed a second time.
          DestroyWindow(work->hClipTip);
          work->hClipTip = nullptr;
        }
      return;
    case IDC_STYLE:
    case IDC_FRAME:
      if (code == CBN_SELCHANGE) on_row_choice(dialog, s, id);
      return;
    case IDC_TRANSPARENT:
    case IDC_FIRST_PAGE:
    case IDC_REPEAT:
      if (code == BN_CLICKED) on_flag_box(dialog, s, id);
      return;
    case IDC_SHARING:
      if (code == BN_CLICKED) on_sharing(dialog, s);
      return;
    case IDC_CENTRE:
      if (code == BN_CLICKED) {
        // Only the edits are written. Their EN_CHANGE leads to on_number_typed, which stores the
        // 0, moves the track bars and repaints the preview.
        SetDlgItemTextW(dialog, IDC_EDIT_X, u"0");
        SetDlgItemTextW(dialog, IDC_EDIT_Y, u"0");
      }
      return;
    case IDC_UP:
    case IDC_DOWN:
      if (code == BN_CLICKED) move_entry(dialog, s, id == IDC_UP ? -1 : 1);
      return;
    case IDC_WATERMARK_NEW:
      if (code == BN_CLICKED) on_new(dialog, s);
      return;
    case IDC_WATERMARK_DELETE:
      if (code == BN_CLICKED) on_delete(dialog, s);
      return;
    default:
      settings_dialog::Command(dialog, s, id, code, IDC_DEFAULT, on_help, on_default, on_ok);
      return;
  }
}

// --- drawing ---------------------------------------------------------------------

void draw_entry(HWND dialog, const WatermarkDialog& s, const DRAWITEMSTRUCT& item) {
  // An empty list asks for its focus frame with item -1, which is no selection. Any other selected
  // row that is not the stored position means that the selection has moved.
  if (item.itemID != static_cast<UINT>(-1) && (item.itemState & ODS_SELECTED) &&
      static_cast<int>(item.itemID) != position(s.sheet))
    PostMessageW(dialog, kWatermarkSelChange, 0, 0);
  DrawOwnerItem(&item, [&] {
    FillItemBackground(&item);
    const auto* entry = reinterpret_cast<const WMarkListItem*>(item.itemData);
    const std::u16string text =
        item.itemID == static_cast<UINT>(-1) ? std::u16string() : entry_text(dialog, static_cast<int>(item.itemID));
    // Shared entries pass 0 and private ones 1, which picks their bitmap; a row whose item is not
    // set yet is drawn like a private one.
    DrawItemBitmapText(&item, imageres_module(), 482, 483, entry && entry->bPublic ? 0 : 1, text.c_str(), 16, 16);
  });
}

void draw_row(const DRAWITEMSTRUCT& item) {
  DrawOwnerItem(&item, [&] {
    FillItemBackground(&item);
    const auto* head = reinterpret_cast<const OptionHead*>(item.itemData);
    const std::u16string text = OwnerItemText(&item);
    // A row without flags has no icon and passes 0 in its place.
    DrawItemIconText(&item, head && head->dwFlags ? head->wIconId : 0, text.c_str());
  });
}

void draw_density_sample(const WatermarkDialog& s, const DRAWITEMSTRUCT& item) {
  const OEMDEV* r = record_of(s.sheet);
  if (!r) return;
  const BYTE red = GetRValue(r->WmkInfo.crColor.get());
  UniqueHBrush fill(CreateSolidBrush(RGB(red, red, red)));
  UniqueHPen outline(CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
  // Declared after the pen and the brush and therefore ended before them: the old objects are back
  // in the device context when the new ones are deleted.
  SelectedObject pen(item.hDC, outline.get());
  SelectedObject brush(item.hDC, fill.get());
  Rectangle(item.hDC, item.rcItem.left, item.rcItem.top, item.rcItem.right, item.rcItem.bottom);
}

// The pictures beside the track bars: the balloon (405 over its mask 406)
// and the paper (200, or 201 when the paper stands upright).
void draw_picture(const WatermarkDialog& s, const DRAWITEMSTRUCT& item) {
  const RECT& rc = item.rcItem;
  FillRect(item.hDC, &rc, GetSysColorBrush(COLOR_BTNFACE));
  HMODULE images = imageres_module();
  if (!images) return;
  const OEMDEV* r = record_of(s.sheet);
  const bool upright = r && r->sizPaper.cx.get() < r->sizPaper.cy.get();
  const int image_id = item.CtlID == static_cast<UINT>(IDC_PICTURE_X) ? 405 : (upright ? 201 : 200);
  UniqueHBitmap image(static_cast<HBITMAP>(LoadImageW(images, MAKEINTRESOURCEW(image_id), IMAGE_BITMAP, 0, 0, 0)));
  if (!image.get()) return;
  UniqueHBitmap mask;
  if (image_id == 405)
    mask = UniqueHBitmap(static_cast<HBITMAP>(LoadImageW(images, MAKEINTRESOURCEW(406), IMAGE_BITMAP, 0, 0, 0)));
  const uint64_t size = GetBitmapSize(image.get());
  // The width is in the lower and the height in the upper 32 bits.
  const int bw = static_cast<int>(size & 0xFFFFFFFF), bh = static_cast<int>(size >> 32);
  UniqueMemDC source(CreateCompatibleDC(item.hDC));
  const int w = rc.right - rc.left, h = rc.bottom - rc.top;
  SetStretchBltMode(item.hDC, COLORONCOLOR);
  if (mask.get()) {
    // The mask is combined with AND first and the picture then with XOR, so the background stays
    // where the mask is white and the picture is black. The inner block takes the mask out of the
    // memory context before the picture is selected.
    SelectedObject m(source.get(), mask.get());
    StretchBlt(item.hDC, rc.left, rc.top, w, h, source.get(), 0, 0, bw, bh, SRCAND);
  }
  SelectedObject i(source.get(), image.get());
  StretchBlt(item.hDC, rc.left, rc.top, w, h, source.get(), 0, 0, bw, bh, mask.get() ? SRCINVERT : SRCCOPY);
}

bool draw(HWND dialog, WatermarkDialog& s, const DRAWITEMSTRUCT& item) {
  const int id = static_cast<int>(item.CtlID);
  switch (id) {
    case kWmList: draw_entry(dialog, s, item); return true;
    case IDC_STYLE:
    case IDC_FRAME:
    case IDC_WATERMARK_COLOR: draw_row(item); return true;
    case IDC_WATERMARK_PREVIEW:
      // Painted straight from the draw information, which is why handlers update that before they
      // repaint.
      if (const OEMDEV* r = record_of(s.sheet)) DrawWatermarkPreview(draw_info(s.sheet), dialog, r, item.hDC);
      return true;
    case IDC_DENSITY_SAMPLE: draw_density_sample(s, item); return true;
    case IDC_PICTURE_X:
    case IDC_PICTURE_Y: draw_picture(s, item); return true;
    default: break;
  }
  if (std::find(std::begin(kStopIcons), std::end(kStopIcons), id) != std::end(kStopIcons))
    return DrawStopInfoIcon(dialog, id, &item, stop_icon_table());
  return false;
}

// Sent while the controls are made, before WM_INITDIALOG.
UINT item_height(const MEASUREITEMSTRUCT& item) {
  const int id = static_cast<int>(item.CtlID);
  // The owner-drawn controls named here share one row height; for the rest, 0 says that the dialog
  // gives none.
  return id == kWmList || id == IDC_STYLE || id == IDC_FRAME || id == IDC_WATERMARK_COLOR ? kRowHeight : 0;
}

INT_PTR other(HWND dialog, WatermarkDialog& s, UINT message, WPARAM, LPARAM lparam) {
  switch (message) {
    case kWatermarkSelChange: on_selection_change(dialog, s); return TRUE;
    case WM_HSCROLL:
    case WM_VSCROLL: on_track(dialog, s, reinterpret_cast<HWND>(lparam)); return TRUE;
    default: return FALSE;
  }
}

constexpr settings_dialog::Procedure<WatermarkDialog> kProcedure{
    .hook = kTemplate, .preproc = true, .init = on_init, .measure = item_height, .command = on_command, .draw = draw,
    .help = kHelpMap, .other = other};

}  // namespace

void FillWatermarkList(HWND dialog, SheetHandle sheet) {
  const PageWorkData* work = work_of(sheet);
  if (!work || !work->pWmkOrder) return;
  // The order rows lead: they decide which watermarks appear and in what sequence. The loop is
  // bounded by the stored count and by the buffer's size.
  for (DWORD i = 0; i < work->cWmkOrder && i < kSheetWatermarkOrderRows; ++i) {
    const WMOrder& row = work->pWmkOrder[i];
    const bool shared = row.bPublic.get() != 0;
    const WMInfo* list = shared ? work->pPublicWmk : work->pPrivateWmk;
    const DWORD count = list ? (shared ? work->cPublicWmk : work->cPrivateWmk) : 0;
    // A row whose key is in neither place searched still becomes an entry, with the name from the
    // row and an empty record behind it.
    WMInfo found{};
    for (DWORD k = 0; k < count; ++k)
      if (IsSameWatermarkKey(&row, &list[k])) {
        found = list[k];
        break;
      }
    insert_entry(dialog, -1, read_wide_field(row.szName), make_item(dialog, shared ? 1 : 0, found));
  }
}

void SelectWatermarkItem(HWND dialog, SheetHandle sheet) {
  OEMDEV* r = record_of(sheet);
  if (!r) return;
  const int n = entry_count(dialog);
  // A stored position past the end of the list falls back to the first entry, and the sheet is
  // marked as changed because the record was.
  if (n > 0 && position(sheet) >= n) {
    set_position(sheet, 0);
    mark_sheet_changed(dialog);
  }
  if (const WMarkListItem* item = item_at(dialog, position(sheet))) {
    // The entry's record replaces WmkInfo when the two differ, except for an entry without a
    // title: there WmkInfo keeps its values.
    if (std::memcmp(&item->Info, &r->WmkInfo, sizeof(WMInfo)) != 0 && !read_wide_field(item->Info.szWmkTitle).empty())
      r->WmkInfo = item->Info;
    set_marks(sheet, item->bPublic != 0);
    SendDlgItemMessageW(dialog, kWmList, LB_SETCURSEL, static_cast<WPARAM>(position(sheet)), 0);
  }
  UpdateWatermarkCtrlStates(dialog, sheet);
}

// Requires a name that is filled and not used by another entry, and writes it into WmkInfo only
// then. Each failure is reported and puts the focus back on the name.
bool CheckWatermarkName(HWND dialog, SheetHandle sheet) {
  OEMDEV* r = record_of(sheet);
  if (!r) return false;
  const std::u16string name = control_text(dialog, IDC_NAME, kNameReadChars);
  if (name.empty()) {
    MsgStrBox(dialog, kMsgWarning, kMsgEmpty, kMsgNoName, MB_OK | MB_ICONWARNING, 0, 0);
    SetFocusDlgItem(dialog, IDC_NAME);
    return false;
  }
  const int own = position(sheet);
  const int n = entry_count(dialog);
  for (int i = 0; i < n; ++i) {
    // The entry being edited is skipped, as its row already shows the typed name. The comparison
    // is exact, so names differing only in case count as different.
    if (i == own || entry_text(dialog, i) != name) continue;
    MsgStrBoxStr(dialog, kMsgWarning, kMsgNameUsed, kMsgDuplicate, MB_OK | MB_ICONWARNING, name.c_str(), nullptr);
    SetFocusDlgItem(dialog, IDC_NAME);
    return false;
  }
  write_wide_field(r->WmkInfo.szWmkTitle, name);
  return true;
}

bool ReadWatermarkCtrls(HWND dialog, SheetHandle sheet) {
  OEMDEV* r = record_of(sheet);
  if (!r) return false;
  WMInfo& w = r->WmkInfo;
  // Slot 0 fails without a message. Slots below 100 report a range with its two ends, such as 70
  // for a size outside 7 to 200; higher ones such as 141 report an empty field.
  const auto fail = [&](int control, int slot, int lo, int hi) {
    if (slot) MsgStrBox(dialog, kMsgWarning, slot < 100 ? kMsgOutOfRange : kMsgEmpty, slot, MB_OK | MB_ICONWARNING, lo, hi);
    SetFocusDlgItem(dialog, control);
    return false;
  };
  // Fields are stored in the order they are read, so a failure further down leaves those before it
  // already written in WmkInfo.
  if (!CheckWatermarkName(dialog, sheet)) return false;
  const std::u16string text = control_text(dialog, IDC_TEXT, kTextChars);
  if (text.empty()) return fail(IDC_TEXT, kMsgNoText, 0, 0);
  write_wide_field(w.szWmkStr, text);
  if (WmkDrawInfo* info = draw_info(sheet)) {
    std::fill(std::begin(info->szText), std::end(info->szText), u'\0');
    platform::copy_to_fixed(std::span<char16_t>(info->szText), text);
  }
  // A face the display's list lacks shows no selection; the stored face
  // stays rather than becoming empty.
  if (SendDlgItemMessageW(dialog, IDC_FONT, CB_GETCURSEL, 0, 0) >= 0)
    write_wide_field(w.szFontName, control_text(dialog, IDC_FONT, 63));
  const auto size = number_in(dialog, IDC_WATERMARK_SIZE, kSizeMin, kSizeMax);
  if (!size) return fail(IDC_WATERMARK_SIZE, kMsgSize, kSizeMin, kSizeMax);
  w.wSize.set(static_cast<uint16_t>(*size));
  const OptionHead* style = row_of_selection(dialog, IDC_STYLE);
  if (!style) return fail(IDC_STYLE, 0, 0, 0);
  w.nStyle.set(static_cast<int16_t>(style->nValue));
  const auto angle = number_in(dialog, IDC_WATERMARK_ANGLE, kAngleMin, kAngleMax);
  if (!angle) return fail(IDC_WATERMARK_ANGLE, kMsgAngle, kAngleMin, kAngleMax);
  w.nAngle.set(static_cast<int16_t>(*angle));
  w.crColor.set(density_grey(static_cast<int>(SendDlgItemMessageW(dialog, IDC_WATERMARK_DENSITY, TBM_GETPOS, 0, 0))));
  const OptionHead* frame = row_of_selection(dialog, IDC_FRAME);
  if (!frame) return fail(IDC_FRAME, 0, 0, 0);
  w.wFrame.set(static_cast<uint16_t>(frame->nValue));
  const auto x = number_in(dialog, IDC_EDIT_X, kPositionMin, kPositionMax);
  if (!x) return fail(IDC_EDIT_X, kMsgPosition, kPositionMin, kPositionMax);
  const auto y = number_in(dialog, IDC_EDIT_Y, kPositionMin, kPositionMax);
  if (!y) return fail(IDC_EDIT_Y, kMsgPosition, kPositionMin, kPositionMax);
  // X and Y are stored together after both have passed, so a bad Y does not leave a new X behind.
  w.ptWmkPos.x.set(static_cast<uint32_t>(*x));
  w.ptWmkPos.y.set(static_cast<uint32_t>(*y));
  const bool shared = IsDlgButtonChecked(dialog, IDC_SHARING) == BST_CHECKED;
  set_marks(sheet, shared);
  // The entry's own flag is kept in step with the mark in the page flags.
  if (WMarkListItem* item = item_at(dialog, position(sheet))) item->bPublic = shared ? 1 : 0;
  w.bBkGrnd = IsDlgButtonChecked(dialog, IDC_TRANSPARENT) == BST_CHECKED ? 1 : 0;
  w.bFstPg = IsDlgButtonChecked(dialog, IDC_FIRST_PAGE) == BST_CHECKED ? 1 : 0;
  w.bMultiStamp = IsDlgButtonChecked(dialog, IDC_REPEAT) == BST_CHECKED ? 1 : 0;
  return true;
}

// Checks the controls, stores them in the entry at the stored position and then loads the entry
// selected in the list. Until that last step position and WmkInfo still belong to the old entry,
// so both stores go there; if a check fails, the position stays.
bool CommitWatermarkSelection(HWND dialog, SheetHandle sheet) {
  // With no entries there is nothing to check or store, and OK may go on with an empty list.
  if (entry_count(dialog) == 0) return true;
  const auto chosen = static_cast<int>(SendDlgItemMessageW(dialog, kWmList, LB_GETCURSEL, 0, 0));
  if (chosen < 0) return false;
  if (!CheckWatermarkName(dialog, sheet)) return false;
  store_current(dialog, sheet);
  if (!ReadWatermarkCtrls(dialog, sheet)) return false;
  // What the read took from the controls belongs to the entry as well.
  store_current(dialog, sheet);
  // If the selection did not move, this loads the entry that was just stored.
  if (const WMarkListItem* item = item_at(dialog, chosen)) load_entry(sheet, *item, chosen);
  return true;
}

void UpdateWatermarkCtrlStates(HWND dialog, SheetHandle sheet) {
  const OEMDEV* r = record_of(sheet);
  if (!r) return;
  HWND list = list_of(dialog);
  const bool admin = printer_admin(sheet);
  const int shared_count = CountPublicWMarkItems(list), private_count = CountPrivateWMarkItems(list);
  const bool any = entry_count(dialog) > 0;
  const bool shared = marks_shared(sheet);
  // A shared watermark that carries a key counts as built in: it can be neither deleted nor turned
  // private.
  const bool builtin = shared && r->WmkInfo.szKey[0] != '\0';
  // A shared entry can be edited by an administrator only, a private one by anybody; an empty list
  // offers nothing to edit.
  const bool editable = (shared ? admin : true) && any;
  // The order decides the result. Opening the group comes first so that the single rules below can
  // close parts of it, closing it comes after them, and the lock for the whole document comes
  // last.
  if (editable) enable_group(dialog, kEditGroup, true);
  // Switching moves the entry to the other kind, so that kind must have room: a shared entry needs
  // a free private place, a private one a free shared place.
  enable_one(dialog, IDC_SHARING,
             admin && (shared ? private_count < kMaxPrivateWatermarks && !builtin : shared_count < kMaxSharedWatermarks) &&
                 any);
  // One free place is enough, and a shared place counts for administrators only, in line with the
  // choice on_new makes.
  enable_one(dialog, IDC_WATERMARK_NEW,
             private_count < kMaxPrivateWatermarks || (admin && shared_count < kMaxSharedWatermarks));
  enable_one(dialog, IDC_WATERMARK_DELETE, (!shared || (admin && !builtin)) && any);
  const int at = r->wWmkListPos.get();
  enable_one(dialog, IDC_UP, at > 0);
  // The two counts add up to the length of the list: of three entries the one at index 2 gives 3 <
  // 3, so Down is closed.
  enable_one(dialog, IDC_DOWN, at + 1 < shared_count + private_count);
  for (int id : {IDC_TRANSPARENT, IDC_FIRST_PAGE, IDC_REPEAT, IDC_DEFAULT}) enable_one(dialog, id, any);
  if (!editable) enable_group(dialog, kEditGroup, false);
  if (!Sheet_CanEditDocument(sheet)) enable_group(dialog, kLockedGroup, false);
}

INT_PTR CALLBACK WatermarkDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  return settings_dialog::Dispatch(kProcedure, dialog, message, wparam, lparam);
}
