// Edits: single- and multi-line text with a limit, a selection, read-only and
// password forms. A change the user makes sends EN_UPDATE and then EN_CHANGE;
// so does WM_SETTEXT on a single-line edit (not on a multi-line one).
//
// There are no glyph widths here: a click into an edit puts the caret at the
// end of its text.
#include "classic_draw.h"
#include "controls_internal.h"

#include <platform/text.h>

#include <algorithm>
#include <utility>

namespace platform::win {
namespace {

// The bullet that the OS's version 6 edits show for each password character.
constexpr WCHAR kPasswordBullet = 0x25CF;
// In force until EM_LIMITTEXT stores something else in limit_, where zero stands for "not set".
constexpr size_t kDefaultLimit = 32767;

bool is_high_surrogate(WCHAR c) { return c >= 0xD800 && c <= 0xDBFF; }
bool is_low_surrogate(WCHAR c) { return c >= 0xDC00 && c <= 0xDFFF; }

std::vector<std::pair<size_t, size_t>> lines_of(const std::u16string& text) {
  std::vector<std::pair<size_t, size_t>> lines;  // start, length
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
      lines.emplace_back(start, i - start);
      start = i + 2;
      // Steps over the LF as well, since the loop's own increment covers just the CR.
      ++i;
    }
  }
  // The rest after the last break is a line even when it is empty: "ab\r\n" ends with (4, 0).
  lines.emplace_back(start, text.size() - start);
  return lines;
}

}  // namespace

EditControl::EditControl(HWND hwnd, const CREATESTRUCTW& cs) : Control(hwnd) {
  // lpszName may carry a resource ordinal instead of a string, either as the pointer value itself
  // or behind a leading 0xFFFF. Neither is text, so the edit then starts empty.
  if (cs.lpszName && !IS_INTRESOURCE(cs.lpszName) && cs.lpszName[0] != 0xFFFF) text_ = cs.lpszName;
  if ((cs.style & ES_PASSWORD) && !(cs.style & ES_MULTILINE)) password_ = kPasswordBullet;
}

size_t EditControl::limit() const { return limit_ ? limit_ : kDefaultLimit; }

// An empty result means no tab stops at all, which is the single-line case. A multi-line edit
// without stops of its own gets one entry of 32 dialog units.
std::vector<int> EditControl::tab_stops_px() const {
  if (!multiline()) return {};
  std::vector<int> dlu = tab_stops_;
  if (dlu.empty()) dlu.push_back(32);
  std::vector<int> px;
  for (int d : dlu) {
    // Stops are in the dialog units of the edit's dialog.
    RECT r{0, 0, std::max(d, 0), 0};
    // MapDialogRect fails when the parent is no dialog. Two pixels per unit stand in then, so the
    // default 32 becomes 64.
    if (!MapDialogRect(GetParent(hwnd()), &r)) r.right = std::max(d, 0) * 2;
    px.push_back(static_cast<int>(r.right));
  }
  return px;
}

// Counts characters, not UTF-16 units, by skipping each low surrogate: a letter followed by a
// surrogate pair is three units but shows two bullets.
std::u16string EditControl::displayed_text() const {
  if (!password_) return text_;
  size_t chars = 0;
  for (size_t i = 0; i < text_.size(); ++i)
    if (!is_low_surrogate(text_[i])) ++chars;
  return std::u16string(chars, password_);
}

void EditControl::notify_change() {
  InvalidateRect(hwnd(), nullptr, FALSE);
  notify_parent(EN_UPDATE);
  // The parent handles EN_UPDATE before notify_parent returns and may destroy the edit there, so
  // the window is checked again before the second notification.
  if (IsWindow(hwnd())) notify_parent(EN_CHANGE);
}

// Typing, deleting, WM_CLEAR and EM_REPLACESEL all change the text here. The selection is replaced
// by s and collapses to a caret behind it. ES_READONLY is not looked at, so callers that must
// respect it test it first. Returns false when the text stayed as it was.
bool EditControl::replace_selection(std::u16string_view s, bool user) {
  const size_t a = std::min(sel_start_, sel_end_);
  const size_t b = std::max(sel_start_, sel_end_);
  // The limit applies to the resulting length, so selected text makes room. With a limit of 10, 9
  // units of text and 2 selected, 7 are kept: inserting 5 is too much, and EM_REPLACESEL puts in
  // the first 3.
  const size_t kept = text_.size() - (b - a);
  std::u16string_view insert = s;
  if (kept + s.size() > limit()) {
    notify_parent(EN_MAXTEXT);
    // A user's keystroke that does not fit changes nothing; EM_REPLACESEL
    // puts in what fits.
    if (user) return false;
    // set_text does not apply the limit and EM_LIMITTEXT does not cut, so kept can already exceed
    // it; the comparison keeps the unsigned subtraction from wrapping.
    insert = s.substr(0, limit() > kept ? limit() - kept : 0);
    if (insert.empty() && a == b) return false;
  }
  text_.replace(a, b - a, insert);
  sel_start_ = sel_end_ = a + insert.size();
  modified_ = true;
  // Comes last because the parent may read the text or selection back while it handles the
  // notifications.
  notify_change();
  return true;
}

// Null clears the text. New text counts as unmodified, and the caret goes to the start.
LRESULT EditControl::set_text(LPCWSTR text) {
  text_ = text ? std::u16string(text) : std::u16string();
  sel_start_ = sel_end_ = 0;
  modified_ = false;
  if (multiline())
    InvalidateRect(hwnd(), nullptr, FALSE);
  else
    notify_change();
  return TRUE;
}

void EditControl::on_char(WCHAR c) {
  if (style() & ES_READONLY) return;
  const size_t a = std::min(sel_start_, sel_end_);
  const size_t b = std::max(sel_start_, sel_end_);
  switch (c) {
    case 1:  // Ctrl+A
      sel_start_ = 0;
      sel_end_ = text_.size();
      return;
    case 8:  // Backspace
      // With no selection, the character before the caret is selected first and then removed like
      // any selection. A surrogate pair goes as a whole, and so does a line break in a multi-line
      // edit: in "a\r\n" with the caret at 3, from ends at 1.
      if (a == b) {
        if (a == 0) return;
        size_t from = a - 1;
        if (from > 0 && is_low_surrogate(text_[from]) && is_high_surrogate(text_[from - 1])) --from;
        if (multiline() && from > 0 && text_[from] == u'\n' && text_[from - 1] == u'\r') --from;
        sel_start_ = from;
        sel_end_ = a;
      }
      replace_selection(u"", true);
      return;
    case 13:
      if (multiline()) replace_selection(u"\r\n", true);
      return;
    case 9:
      if (multiline()) replace_selection(u"\t", true);
      return;
    default: break;
  }
  if (c < 0x20) return;
  if ((style() & ES_NUMBER) && (c < u'0' || c > u'9')) return;
  // A character outside the 16-bit range arrives as two WM_CHAR messages. The first half waits in
  // pending_high_, and taking it out here means that any other character that gets this far
  // discards it.
  const WCHAR high = std::exchange(pending_high_, WCHAR{0});
  if (is_high_surrogate(c)) {
    pending_high_ = c;
    return;
  }
  if (is_low_surrogate(c)) {
    // A second half without its first is no character.
    if (!high) return;
    const WCHAR pair[2] = {high, c};
    // Both halves go in with one call, so the limit admits or refuses the pair as a unit and the
    // parent hears of one change.
    replace_selection(std::u16string_view(pair, 2), true);
    return;
  }
  WCHAR typed = c;
  if (style() & ES_UPPERCASE) typed = to_upper_invariant(c);
  if (style() & ES_LOWERCASE) typed = to_lower_invariant(c);
  replace_selection(std::u16string_view(&typed, 1), true);
}

void EditControl::on_key(int vk) {
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  // sel_start_ is the fixed end of the selection and sel_end_ the caret. Shift moves the caret
  // alone; without it both move and the selection is gone. The clamp lets VK_RIGHT ask for one
  // past the end.
  auto move = [&](size_t to) {
    sel_end_ = std::min(to, text_.size());
    if (!shift) sel_start_ = sel_end_;
    InvalidateRect(hwnd(), nullptr, FALSE);
  };
  switch (vk) {
    case VK_DELETE: {
      if (style() & ES_READONLY) return;
      // The counterpart of Backspace: selects the character after the caret, taking a surrogate
      // pair or, in a multi-line edit, a CR LF together.
      if (sel_start_ == sel_end_) {
        if (sel_end_ >= text_.size()) return;
        size_t to = sel_end_ + 1;
        if (to < text_.size() && is_high_surrogate(text_[sel_end_]) && is_low_surrogate(text_[to])) ++to;
        if (multiline() && text_[sel_end_] == u'\r' && to < text_.size() && text_[to] == u'\n') ++to;
        sel_end_ = to;
      }
      replace_selection(u"", true);
      return;
    }
    case VK_LEFT: move(sel_end_ > 0 ? sel_end_ - 1 : 0); return;
    case VK_RIGHT: move(sel_end_ + 1); return;
    case VK_HOME: move(0); return;
    case VK_END: move(text_.size()); return;
    default: return;
  }
}

LRESULT EditControl::on_message(UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      const auto* m = reinterpret_cast<const MSG*>(lparam);
      // lparam is null when the dialog manager asks in general, and otherwise points to the
      // message in question. Claiming Enter through DLGC_WANTMESSAGE keeps it from pressing the
      // default button.
      if (m && m->message == WM_KEYDOWN) {
        const int vk = static_cast<int>(m->wParam);
        if (multiline() && vk == VK_RETURN && (style() & ES_WANTRETURN)) code |= DLGC_WANTMESSAGE;
        // Enter and Escape close an open list of the combo box around us.
        if (combo_ && (vk == VK_RETURN || vk == VK_ESCAPE) && SendMessageW(combo_, CB_GETDROPPEDSTATE, 0, 0))
          code |= DLGC_WANTMESSAGE;
      }
      return code;
    }
    case WM_SETTEXT: return set_text(reinterpret_cast<LPCWSTR>(lparam));
    case WM_GETTEXT: return copy_text_out(text_, wparam, lparam);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(text_.size());
    case EM_GETSEL: {
      const auto a = static_cast<DWORD>(std::min(sel_start_, sel_end_));
      const auto b = static_cast<DWORD>(std::max(sel_start_, sel_end_));
      if (wparam) *reinterpret_cast<DWORD*>(wparam) = a;
      if (lparam) *reinterpret_cast<DWORD*>(lparam) = b;
      // The return value has 16 bits for each end, so it is -1 once either passes 65535. The two
      // pointers get the full values.
      return (a > 0xFFFF || b > 0xFFFF) ? -1 : MAKELRESULT(static_cast<WORD>(a), static_cast<WORD>(b));
    }
    case EM_SETSEL: {
      // Cut to LONG so that -1 is negative whether or not the caller widened it. (0, -1) selects
      // everything; a start beyond the end is kept, which leaves the caret at the lower position.
      const auto start = static_cast<LONG>(wparam);
      const auto end = static_cast<LONG>(lparam);
      if (start < 0) {
        sel_start_ = sel_end_;  // no selection; the caret stays
      } else {
        sel_start_ = std::min(static_cast<size_t>(start), text_.size());
        sel_end_ = end < 0 ? text_.size() : std::min(static_cast<size_t>(end), text_.size());
      }
      InvalidateRect(hwnd(), nullptr, FALSE);
      return 0;
    }
    case EM_REPLACESEL: {
      const auto* s = reinterpret_cast<LPCWSTR>(lparam);
      replace_selection(s ? std::u16string_view(s) : std::u16string_view(), false);
      return 0;
    }
    case EM_LIMITTEXT:
      // Zero asks for the largest limit. It must be stored as a number, because limit() reads a
      // zero limit_ as the default.
      limit_ = wparam ? static_cast<size_t>(wparam) : (multiline() ? 0xFFFFFFFFu : 0x7FFFFFFEu);
      return 0;
    case EM_GETLIMITTEXT: return static_cast<LRESULT>(limit());
    case EM_SETTABSTOPS: {
      if (!multiline()) return FALSE;
      const auto* stops = reinterpret_cast<const int*>(lparam);
      if (wparam && !stops) return FALSE;
      // A count of zero empties the list, which brings back the default stop in tab_stops_px.
      tab_stops_.assign(stops, stops + wparam);
      return TRUE;
    }
    case EM_SETREADONLY:
      // Read-only is kept in the window style alone, where on_char, on_key and painting look it up
      // through style().
      set_style_bits(hwnd(), wparam ? ES_READONLY : 0, wparam ? 0 : ES_READONLY);
      InvalidateRect(hwnd(), nullptr, FALSE);
      return TRUE;
    case EM_SETPASSWORDCHAR:
      if (multiline()) return 0;
      password_ = static_cast<WCHAR>(wparam);
      set_style_bits(hwnd(), password_ ? ES_PASSWORD : 0, password_ ? 0 : ES_PASSWORD);
      InvalidateRect(hwnd(), nullptr, FALSE);
      return 0;
    case EM_GETPASSWORDCHAR: return password_;
    case EM_GETMODIFY: return modified_ ? TRUE : FALSE;
    case EM_GETLINECOUNT: return multiline() ? static_cast<LRESULT>(lines_of(text_).size()) : 1;
    case EM_LINEINDEX:
    case EM_LINELENGTH: {
      const auto lines = multiline() ? lines_of(text_) : std::vector<std::pair<size_t, size_t>>{{0, text_.size()}};
      // Finds the last line that starts at or before the index. A break belongs to the line it
      // ends, and an index past the text falls in the last line.
      auto line_of_char = [&](size_t at) {
        size_t n = 0;
        while (n + 1 < lines.size() && lines[n + 1].first <= at) ++n;
        return n;
      };
      const auto arg = static_cast<LONG>(wparam);
      if (msg == EM_LINELENGTH) return static_cast<LRESULT>(lines[line_of_char(arg < 0 ? sel_end_ : static_cast<size_t>(arg))].second);
      const size_t line = arg < 0 ? line_of_char(sel_end_) : static_cast<size_t>(arg);
      return line < lines.size() ? static_cast<LRESULT>(lines[line].first) : -1;
    }
    case WM_CHAR: on_char(static_cast<WCHAR>(wparam)); return 0;
    case WM_KEYDOWN: {
      const int vk = static_cast<int>(wparam);
      // The list keys of a combo box are the combo box's.
      const bool list_key = vk == VK_F4 || vk == VK_UP || vk == VK_DOWN || vk == VK_PRIOR || vk == VK_NEXT ||
                            vk == VK_RETURN || vk == VK_ESCAPE;
      if (combo_ && list_key) return SendMessageW(combo_, WM_KEYDOWN, wparam, lparam);
      on_key(vk);
      return 0;
    }
    case WM_CLEAR:
      if (!(style() & ES_READONLY) && sel_start_ != sel_end_) replace_selection(u"", false);
      return 0;
    case WM_SETFOCUS:
      focused_ = true;
      InvalidateRect(hwnd(), nullptr, FALSE);
      notify_parent(EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      focused_ = false;
      InvalidateRect(hwnd(), nullptr, FALSE);
      notify_parent(EN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (GetFocus() != hwnd()) SetFocus(hwnd());
      sel_start_ = sel_end_ = text_.size();
      return 0;
    case WM_LBUTTONUP: return 0;
    case WM_ENABLE: InvalidateRect(hwnd(), nullptr, TRUE); return 0;
    case WM_SETFONT:
      font_ = reinterpret_cast<HFONT>(wparam);
      if (lparam) InvalidateRect(hwnd(), nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(font_);
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd(), &ps);
      // A disabled or read-only edit asks its parent for colours as a static control does, so a
      // parent that colours edits through WM_CTLCOLOREDIT is not asked for these.
      const bool grey = !enabled() || (style() & ES_READONLY);
      ask_parent_colours(grey ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT, dc);
      draw_edit_look(hwnd(), dc, displayed_text(), focused_, tab_stops_px());
      EndPaint(hwnd(), &ps);
      return 0;
    }
    default: return default_proc(msg, wparam, lparam);
  }
}

Status EditControl::user_click() {
  mouse_click(hwnd(), centre_of(client_of(hwnd())));
  return {};
}

ControlClass edit_class() {
  ControlClass c;
  c.name = WC_EDITW;
  // Each window of the class gets its own EditControl, which takes its first text and its password
  // form from the creation data.
  c.create = [](HWND hwnd, const CREATESTRUCTW& cs) { return std::make_unique<EditControl>(hwnd, cs); };
  return c;
}

}  // namespace platform::win
