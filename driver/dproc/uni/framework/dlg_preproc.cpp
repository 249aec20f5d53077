/*
 * Keeps one entry for each dialog in a thread-local map, holding its open list, hover tip and
 * remembered selection. CmnDlgPreProc fills the entry on WM_COMMAND and starts a timer when a list
 * drops; the timer's procedure reads the entry to show or remove the tip, and WM_DESTROY ends
 * timer, tip and entry together. KeepComboSelection uses other fields of the same entry and does
 * not need the timer. The clipped-text tip is a separate path whose state lies in the sheet's work
 * data: SubclassComboForClipTip replaces a window procedure, ComboSubclassProc passes messages on
 * to the old one, and RestoreSubclassedCtrls must run while the combo boxes still exist.
 */
#include "dlg_preproc.h"

#include "constraint_eval.h"
#include "control_ids.h"
#include "page_utils.h"
#include "sheet_objects.h"
#include "tooltips.h"
#include "uiproc_tables.h"

#include <common/modeldata/text_section.h>

#include <platform/common_controls.h>
#include <platform/controls.h>
#include <platform/field_text.h>
#include <platform/messages.h>
#include <platform/rect.h>
#include <platform/system.h>
#include <platform/text.h>
#include <platform/window.h>
#include <platform/xml_chars.h>

#include <algorithm>
#include <array>
#include <map>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr UINT kHoverMs = 100;
constexpr LPARAM kMaxTipWidth = 1024;

// A dialog's open drop-down list and its hover tip.
struct PreProcState {
  // Null while no list is open; a timer call that still comes then does nothing.
  HWND open_combo = nullptr;
  UINT_PTR timer = 0;
  HWND hover_tip = nullptr;
  // The entry seen at the last timer call. CBN_DROPDOWN sets it to -1, so the first highlighted
  // entry of a newly opened list counts as changed.
  int last_index = -1;
  // 0 when no open list is remembered. KeepComboSelection sets this and the selection below only
  // for boxes with the extended interface, so they can differ from open_combo.
  WORD combo_id = 0;
  int selection = -1;
};
// Each dialog's state by its window, on the user-interface thread that runs
// it: two sheets (or a sheet and a dialog of another) open at once keep
// their own. An entry goes with its dialog (WM_DESTROY).
thread_local std::map<HWND, PreProcState> t_states;
// Makes the entry if there is none. Code that may run for a dialog already forgotten, such as the
// timer's, uses find instead so as not to bring the entry back.
PreProcState& state(HWND dialog) { return t_states[dialog]; }

bool is_combo_box(HWND window) {
  std::array<char16_t, 32> name{};
  GetClassNameW(window, name.data(), static_cast<int>(name.size()));
  return platform::iequals_ascii(platform::from_fixed(std::span<const char16_t>(name)), u"COMBOBOX");
}

bool is_edit(HWND window) {
  std::array<char16_t, 32> name{};
  GetClassNameW(window, name.data(), static_cast<int>(name.size()));
  return platform::iequals_ascii(platform::from_fixed(std::span<const char16_t>(name)), u"EDIT");
}

// A character XML cannot carry never stays in a field: every text of the
// settings goes into the job's ticket, which one such character would make
// unreadable. No control character can be typed, but a text put into a
// field, or a character such as U+FFFF, would stay. The caret keeps its
// place in what is left.
void keep_xml_text(HWND field, bool combo) {
  const int length = GetWindowTextLengthW(field);
  if (length <= 0) return;
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  // The length asked for beforehand may be larger than what is copied, so the text is cut to the
  // count GetWindowTextW returns; the spare character took the terminator.
  text.resize(static_cast<size_t>(std::max(0, GetWindowTextW(field, text.data(), length + 1))));
  // Leaving a good text alone keeps the user's selection, and it also ends the round when
  // SetWindowTextW below makes the field send its update notification again.
  if (platform::find_non_xml_char(text) == std::u16string::npos) return;
  DWORD start = 0, end = 0;
  if (combo) {
    const auto sel = static_cast<DWORD>(SendMessageW(field, CB_GETEDITSEL, 0, 0));
    end = HIWORD(sel);
  } else {
    SendMessageW(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  }
  // The caret's new place is the number of characters kept before the selection's end. For "ab",
  // U+FFFF, "cd" with the end at 4, "abc" is kept before it and the caret goes to 3. A selected
  // range shrinks to that caret.
  const std::u16string before = platform::without_non_xml_chars(std::u16string_view(text).substr(0, std::min<size_t>(end, text.size())));
  const std::u16string kept = platform::without_non_xml_chars(text);
  SetWindowTextW(field, kept.c_str());
  const auto caret = static_cast<WORD>(before.size());
  if (combo)
    SendMessageW(field, CB_SETEDITSEL, 0, MAKELPARAM(caret, caret));
  else
    SendMessageW(field, EM_SETSEL, caret, caret);
}

// A failed version query counts as a newer system.
bool nt4_or_older() {
  OSVERSIONINFOW v{};
  v.dwOSVersionInfoSize = sizeof v;
  return GetVersionExW(&v) && v.dwPlatformId == VER_PLATFORM_WIN32_NT && v.dwMajorVersion <= 4;
}

// Clearing the handle matters as much as destroying the window: show_hover_tip takes a handle that
// is not null for a live tip and would not make a new one.
void destroy_hover_tip(PreProcState& s) {
  if (s.hover_tip) DestroyWindow(s.hover_tip);
  s.hover_tip = nullptr;
}

// The dialog goes: nothing of it may outlive it, least of all a timer that
// would read its combo box.
void forget_dialog(HWND dialog) {
  const auto found = t_states.find(dialog);
  if (found == t_states.end()) return;
  PreProcState& s = found->second;
  // The reference points into the map, so the timer and the tip go first and the entry is erased
  // last.
  if (s.timer) KillTimer(dialog, s.timer);
  destroy_hover_tip(s);
  t_states.erase(found);
}

// Fits HoverTipTimerProc to the signature SetTimer calls; the window it is given is the dialog
// that owns the timer.
void hover_timer(HWND dialog, UINT, UINT_PTR, DWORD) { HoverTipTimerProc(dialog); }

void extend_drop_down_keyboards(HWND dialog) {
  // CBS_SIMPLE shares the low bits (1); only the two kinds with a list to
  // drop (2 and 3) take the extended interface.
  HWND first = GetWindow(dialog, GW_CHILD);
  for (HWND child = first; child; child = GetWindow(child, GW_HWNDNEXT)) {
    // These bits mean a combo box's kind only for that class; in other controls they mean
    // something else, hence the class test beside them. KeepComboSelection later asks for the
    // interface set here and remembers nothing for boxes without it.
    const LONG kind = GetWindowLongW(child, GWL_STYLE) & 3;
    if (is_combo_box(child) && (kind == CBS_DROPDOWN || kind == CBS_DROPDOWNLIST))
      SendMessageW(child, CB_SETEXTENDEDUI, TRUE, 0);
    if (GetWindow(child, GW_HWNDNEXT) == first) break;
  }
}

// The option value an entry's item data stands for: the duplex combo keeps
// the combo value of a "DoubleSides" option (none: -1); the pages keep a
// pointer to the option's row in the item's list, other combo boxes the
// value itself.
int32_t entry_value(int control, LRESULT data) {
  const ConstraintItemTable* items = uiproc_tables().constraint_items.get();
  // A control that is not in the constraint table has no rows, so unless it is the duplex box its
  // item data is returned as the value.
  const int at = items ? FindConstraintItem(*items, control) : -1;
  const OptionRows rows = at >= 0 ? (*items)[static_cast<size_t>(at)].options
                        : control == IDC_LAYOUT_DUPLEX ? feature_options("DoubleSides")
                                                  : OptionRows{};
  const size_t count = rows.bytes ? rows.count() : 0;
  if (control == IDC_LAYOUT_DUPLEX) {
    // The rows are copied as DuplexOptionItem below, so rows of any other size are refused rather
    // than read with the wrong layout.
    if (rows.row_size != sizeof(DuplexOptionItem)) return -1;
    for (size_t i = 0; i < count; ++i) {
      DuplexOptionItem row;
      // The table is plain bytes; copying a row out makes no demand on its alignment.
      std::memcpy(&row, rows.bytes + i * sizeof row, sizeof row);
      if (row.nComboValue == data) return row.item.head.nValue;
    }
    return -1;
  }
  // The data is compared with each row's address, not its content: a match means that the entry
  // holds a pointer into this table, and the row's value is returned.
  for (size_t i = 0; i < count; ++i)
    if (reinterpret_cast<LRESULT>(rows.bytes + i * rows.row_size) == data) return rows.value(i);
  return static_cast<int32_t>(data);
}

// Screen position of the highlighted entry's top at the open list's right
// edge (no open list: below the combo box).
POINT entry_position(HWND combo, int index) {
  RECT box{};
  GetWindowRect(combo, &box);
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  HWND list = GetComboBoxInfo(combo, &info) ? info.hwndList : nullptr;
  std::array<char16_t, 16> name{};
  if (list) GetClassNameW(list, name.data(), static_cast<int>(name.size()));
  POINT at{box.right, box.bottom};
  if (list && IsWindowVisible(list) && platform::from_fixed(std::span<const char16_t>(name)) == WC_COMBOLBOXW) {
    RECT r{};
    GetWindowRect(list, &r);
    at = POINT{r.right, r.top};
  }
  const LRESULT top = SendMessageW(combo, CB_GETTOPINDEX, 0, 0);
  // Adds the heights of the entries between the first visible one and the highlighted one: with 3
  // at the top, 5 highlighted and rows 16 high, y grows by 32. An entry above the top adds
  // nothing.
  for (LRESULT i = top < 0 ? 0 : top; i < index; ++i)
    at.y += static_cast<LONG>(SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(i), 0));
  return at;
}

HWND create_tracking_tip(HWND owner, LPWSTR text) {
  HWND tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, owner, nullptr, nullptr, nullptr);
  if (!tip) return nullptr;
  // A tooltip breaks lines only once a maximum width is set; without this, reasons of several
  // lines would run together in one.
  SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, kMaxTipWidth);
  // The tool is registered under the owner window. show_hover_tip therefore builds its later tool
  // infos with the same dialog, or the tip would not know which tool is meant.
  TTTOOLINFOW tool = TrackingToolInfo(owner, text);
  SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  return tip;
}

void show_hover_tip(HWND dialog, HWND combo, int index, bool changed, std::u16string text) {
  PreProcState& s = state(dialog);
  // The text is the function's own copy because the line breaks are rewritten in place; the span
  // takes in the terminator.
  expand_line_breaks(std::span<char16_t>(text.data(), text.size() + 1), LineBreaks::BlankLineFeed);
  if (!s.hover_tip) {
    s.hover_tip = create_tracking_tip(dialog, text.data());
    if (!s.hover_tip) return;
  } else if (changed) {
    TTTOOLINFOW tool = TrackingToolInfo(dialog, text.data());
    // The tip is switched off while its text changes and is switched on again below at its new
    // place. An unchanged entry skips this, so the tip does not flicker at each timer call.
    SendMessageW(s.hover_tip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
    SendMessageW(s.hover_tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  }
  // Worked out at each call, even for the same entry, since the list may have scrolled under it.
  const POINT at = entry_position(combo, index);
  TTTOOLINFOW tool = TrackingToolInfo(dialog, nullptr);
  SendMessageW(s.hover_tip, TTM_TRACKPOSITION, 0, MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y)));
  SendMessageW(s.hover_tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
}

// Null for no list or an unlisted control. The search stops at the entry with id -1, which
// therefore has to stay last.
WNDPROC previous_proc(const ComboSubclassList* list, int control) {
  if (!list) return nullptr;
  for (const ComboSubclassEntry& e : list->entries) {
    if (e.nCtrlId == -1) break;
    if (e.nCtrlId == control) return e.pfnPrevProc;
  }
  return nullptr;
}

// The full text of the selected entry beside it while it is too wide for
// the open list; otherwise no tip.
void show_clipped_entry(PageWorkData& work, HWND combo, HWND list) {
  if (!work.hClipTip) {
    work.hClipTip = create_tracking_tip(combo, const_cast<LPWSTR>(u""));
    if (!work.hClipTip) return;
  }
  RECT box{};
  RECT shown{};
  RECT overlap{};
  GetWindowRect(combo, &box);
  GetWindowRect(list, &shown);
  // Rectangles that merely touch do not intersect, so a list dropped directly below its box counts
  // as outside. A list that overlaps the box gets no tip.
  const bool outside = !IntersectRect(&overlap, &box, &shown);
  const LRESULT sel = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  RECT row{};
  RECT client{};
  GetClientRect(list, &client);
  // The selected row must lie wholly inside the list; a row scrolled partly out of view gets no
  // tip.
  const bool row_shown = sel >= 0 &&
                         SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(&row)) !=
                             LB_ERR &&
                         row.top >= client.top && row.bottom <= client.bottom;
  TTTOOLINFOW tool = TrackingToolInfo(combo, nullptr);
  if (outside && row_shown) {
    const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(sel), 0);
    // After an error the buffer holds just a terminator, and the entry is measured as an empty
    // text.
    std::vector<char16_t> text(static_cast<size_t>(length < 0 ? 0 : length) + 1);
    if (length >= 0) SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(text.data()));
    if (!ComboItemFits(combo, list, text.data())) {
      // Beside the open list, on the entry's row.
      POINT at{0, row.top};
      // Converts the row's top from the list's coordinates to the screen's. The x value is
      // replaced afterwards by the list's right edge, which GetWindowRect already gave in screen
      // coordinates.
      ClientToScreen(list, &at);
      at.x = shown.right;
      tool.lpszText = text.data();
      SendMessageW(work.hClipTip, TTM_TRACKPOSITION, 0, MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y)));
      SendMessageW(work.hClipTip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
      SendMessageW(work.hClipTip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
      return;
    }
  }
  // Reached when the entry fits, is out of view or the list is not dropped. The tip is hidden, not
  // destroyed, so the next clipped entry can use it again.
  SendMessageW(work.hClipTip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
}

}  // namespace

void CmnDlgPreProc(HWND dialog, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    // Walks the dialog's children, so they must exist by now, as they do at WM_INITDIALOG.
    case WM_INITDIALOG: extend_drop_down_keyboards(dialog); return;
    case WM_DESTROY: forget_dialog(dialog); return;
    case WM_COMMAND: break;
    default: return;
  }
  const auto control = reinterpret_cast<HWND>(lparam);
  // Notification codes are unique only within one class of control, so the class is checked as
  // well. An edit sends EN_UPDATE before it redraws, so the character is gone before it is seen.
  if (HIWORD(wparam) == EN_UPDATE && control && is_edit(control)) keep_xml_text(control, false);
  if (HIWORD(wparam) == CBN_EDITUPDATE && control && is_combo_box(control)) keep_xml_text(control, true);
  PreProcState& s = state(dialog);
  // Older systems moved the mouse onto the selected entry at CBN_SELCHANGE;
  // this one has no pointer to move.
  switch (HIWORD(wparam)) {
    case CBN_DROPDOWN:
      s.open_combo = reinterpret_cast<HWND>(lparam);
      s.last_index = -1;
      // The control's id serves as the timer's id, which lets CBN_CLOSEUP stop the timer with
      // nothing but its own message.
      s.timer = SetTimer(dialog, LOWORD(wparam), kHoverMs, hover_timer);
      break;
    case CBN_CLOSEUP:
      s.open_combo = nullptr;
      destroy_hover_tip(s);
      KillTimer(dialog, LOWORD(wparam));
      s.timer = 0;
      break;
    default: break;
  }
  KeepComboSelection(dialog, wparam, lparam);
}

void KeepComboSelection(HWND dialog, WPARAM wparam, LPARAM lparam) {
  PreProcState& s = state(dialog);
  const auto control = reinterpret_cast<HWND>(lparam);
  if (control && is_combo_box(control) && SendMessageW(control, CB_GETEXTENDEDUI, 0, 0)) {
    switch (HIWORD(wparam)) {
      case CBN_DROPDOWN:
        s.combo_id = LOWORD(wparam);
        // The selection before the user moves through the list; it is what a cancelled list goes
        // back to.
        s.selection = static_cast<int>(SendMessageW(control, CB_GETCURSEL, 0, 0));
        break;
      case CBN_SELENDCANCEL:
        // Posted rather than sent, so that it is handled after the combo box has finished with the
        // cancel that is still in progress.
        if (s.selection >= 0) PostMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(s.selection), 0);
        s.selection = -1;
        break;
      // The user has chosen, so there is nothing left to restore and the new selection stands.
      case CBN_SELENDOK: s.selection = -1; break;
      case CBN_CLOSEUP: s.combo_id = 0; break;
      default: break;
    }
    return;
  }
  // Another control, a menu or an accelerator while a list is open.
  if (s.combo_id == 0 || s.combo_id == LOWORD(wparam) || s.selection == -1) return;
  // Both fields are cleared before any message is sent: closing the list makes the combo box send
  // commands of its own, which come back through this function and must find nothing to restore.
  // If a button is pressed while a list opened at entry 2 is down, the list closes and entry 2 is
  // selected again.
  const WORD id = std::exchange(s.combo_id, 0);
  const int selection = std::exchange(s.selection, -1);
  HWND combo = GetDlgItem(dialog, id);
  if (!combo) return;
  if (nt4_or_older()) SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(selection), 0);
}

void HoverTipTimerProc(HWND dialog) {
  const auto found = t_states.find(dialog);
  if (found == t_states.end() || !found->second.open_combo) return;
  PreProcState& s = found->second;
  // The box was destroyed with its list open, so no CBN_CLOSEUP will stop the timer; the dialog's
  // whole entry is dropped, and the timer with it.
  if (!IsWindow(s.open_combo)) {
    forget_dialog(dialog);
    return;
  }
  const int index = static_cast<int>(SendMessageW(s.open_combo, CB_GETCURSEL, 0, 0));
  const bool changed = index != s.last_index;
  s.last_index = index;
  if (index >= 0) {
    const int control = GetDlgCtrlID(s.open_combo);
    const LRESULT data = SendMessageW(s.open_combo, CB_GETITEMDATA, static_cast<WPARAM>(index), 0);
    const ProhibitionTipNode* node = FindProhibitionTip(control, entry_value(control, data));
    // An empty reason counts as none: no blank tip appears, and one left from another entry is
    // removed below.
    if (node && node->szText[0] != u'\0') {
      show_hover_tip(dialog, s.open_combo, index, changed,
                     std::u16string(platform::from_fixed(std::span<const char16_t>(node->szText))));
      return;
    }
  }
  destroy_hover_tip(s);
}

HWND hover_tip_window(HWND dialog) {
  const auto found = t_states.find(dialog);
  return found == t_states.end() ? nullptr : found->second.hover_tip;
}

// To be called once for each control. A second call would record ComboSubclassProc itself as the
// earlier procedure, and RestoreSubclassedCtrls would put that back.
bool SubclassComboForClipTip(SheetHandle sheet, HWND dialog, int control) {
  PageWorkData* work = Sheet_GetWorkData(sheet);
  HWND combo = GetDlgItem(dialog, control);
  if (!work || !combo) return false;
  if (!work->pComboSubclass) {
    auto list = std::make_unique<ComboSubclassList>();
    // The end entry goes in first and later ones are inserted before it, so a search finds its end
    // from the start. The work data holds the list as a raw pointer until RestoreSubclassedCtrls
    // takes it back.
    list->entries.push_back(ComboSubclassEntry{-1, nullptr});
    work->pComboSubclass = list.release();
  }
  ComboSubclassList& list = *combo_subclasses(*work);
  const auto previous = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(combo, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ComboSubclassProc)));
  list.entries.insert(list.entries.end() - 1, ComboSubclassEntry{control, previous});
  ++list.nCount;
  return true;
}

LRESULT ComboSubclassProc(HWND combo, UINT msg, WPARAM wparam, LPARAM lparam) {
  const SheetHandle sheet = Sheet_FromDialog(GetParent(combo));
  PageWorkData* work = Sheet_GetWorkData(sheet);
  // An open list sends this message to its combo box each time it is about to be drawn, with its
  // own window in lparam, so the tip follows the highlight without a timer.
  if (msg == WM_CTLCOLORLISTBOX && work && lparam) show_clipped_entry(*work, combo, reinterpret_cast<HWND>(lparam));
  const WNDPROC previous = previous_proc(work ? combo_subclasses(*work) : nullptr, GetDlgCtrlID(combo));
  return previous ? CallWindowProcW(previous, combo, msg, wparam, lparam) : 0;
}

void RestoreSubclassedCtrls(SheetHandle sheet, HWND dialog) {
  PageWorkData* work = Sheet_GetWorkData(sheet);
  if (!work) return;
  // Takes the list out of the work data, leaving this function its owner, so it is freed on either
  // return below.
  std::unique_ptr<ComboSubclassList> list(take_held<ComboSubclassList>(work->pComboSubclass));
  if (list) list->nCount = 0;
  if (work->hClipTip) DestroyWindow(work->hClipTip);
  work->hClipTip = nullptr;
  if (!list) return;
  for (const ComboSubclassEntry& e : list->entries) {
    if (e.nCtrlId == -1) break;
    HWND combo = GetDlgItem(dialog, e.nCtrlId);
    if (combo && e.pfnPrevProc) SetWindowLongPtrW(combo, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(e.pfnPrevProc));
  }
}
