// Whether a window's texts can be read: every text its controls draw is
// judged by where it landed (its cell against what the control let show)
// rather than by a model of each control, so owner-drawn items, check box
// glyphs and drop buttons count as they are drawn.
#include <platform/common_controls.h>
#include <platform/controls.h>
#include <platform/readability.h>
#include <platform/system.h>
#include <platform/utf8.h>

#include <algorithm>

namespace platform {
namespace {

std::u16string class_of(HWND w) {
  WCHAR name[64] = {};
  GetClassNameW(w, name, 64);
  return name;
}

DWORD style_of(HWND w) { return static_cast<DWORD>(GetWindowLongPtrW(w, GWL_STYLE)); }

std::u16string text_of(HWND w) {
  WCHAR buf[256] = {};
  GetWindowTextW(w, buf, 256);
  return buf;
}

// Group boxes and frames hold other controls and draw only their edges.
bool is_container(HWND w) {
  const std::u16string c = class_of(w);
  if (c == u"Button") return (style_of(w) & BS_TYPEMASK) == BS_GROUPBOX;
  if (c != u"Static") return false;
  const DWORD kind = style_of(w) & SS_TYPEMASK;
  return kind == SS_BLACKFRAME || kind == SS_GRAYFRAME || kind == SS_WHITEFRAME || kind == SS_ETCHEDFRAME;
}

// The controls whose texts are judged: labels, the buttons of every kind,
// combo fields, list rows, and the read-only multi-line edits that show
// explanations (an edit the user types into scrolls its text instead).
bool judged(HWND w) {
  const std::u16string c = class_of(w);
  if (c == u"Static" || c == u"Button" || c == u"ComboBox" || c == u"ListBox") return true;
  if (c == u"Edit") {
    const DWORD s = style_of(w);
    return (s & ES_MULTILINE) && (s & ES_READONLY) && !(s & WS_VSCROLL);
  }
  return false;
}

// The page or dialog a control belongs to, as a reader would name it.
std::string where_of(HWND control) {
  for (HWND a = GetParent(control); a; a = GetParent(a)) {
    if (class_of(a) != u"#32770") continue;
    const std::string caption = to_utf8(text_of(a));
    if (style_of(a) & WS_CHILD) return "page \"" + caption + "\" (" + std::to_string(GetDlgCtrlID(a)) + ")";
    return "dialog \"" + caption + "\"";
  }
  return "window \"" + to_utf8(text_of(GetAncestor(control, GA_ROOT))) + "\"";
}

bool inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
         inner.bottom <= outer.bottom;
}

// A list box scrolls sideways to the end of a row its width cuts while its
// horizontal bar shows and its extent reaches that end. Rows cut at the
// bottom count as cut: a list shows whole rows.
bool list_scrolls_to(HWND list, const RECT& cell, const RECT& shown) {
  if (cell.top < shown.top || cell.bottom > shown.bottom || !(style_of(list) & WS_HSCROLL)) return false;
  const int extent = static_cast<int>(SendMessageW(list, LB_GETHORIZONTALEXTENT, 0, 0));
  const int pos = GetScrollPos(list, SB_HORZ);
  return cell.left + pos >= 0 && cell.right + pos <= extent;
}

// A tooltip of the control (a tool on the control itself) gives text.
bool tooltip_gives(HWND control, const std::u16string& text) {
  struct Search {
    HWND control;
    const std::u16string* text;
    bool found = false;
  } search{control, &text};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND h, LPARAM lp) {
        auto* s = reinterpret_cast<Search*>(lp);
        auto state = tooltip_state(h);
        if (!state) return TRUE;
        for (const TooltipTool& t : state->tools) {
          const HWND over = (t.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(t.id) : t.hwnd;
          if (over == s->control && t.text == *s->text) s->found = true;
        }
        return s->found ? FALSE : TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The first visible sibling that covers part of what shows of the text: a
// control over it, or the edge of a group box or frame running through it.
HWND covering_sibling(HWND control, const RECT& visible) {
  HWND parent = GetParent(control);
  if (!parent) return nullptr;
  RECT on_parent = visible;
  MapWindowPoints(control, parent, reinterpret_cast<POINT*>(&on_parent), 2);
  for (HWND s = GetWindow(parent, GW_CHILD); s; s = GetWindow(s, GW_HWNDNEXT)) {
    if (s == control || !IsWindowVisible(s)) continue;
    RECT r{};
    GetWindowRect(s, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    RECT both{};
    if (IsRectEmpty(&r) || !IntersectRect(&both, &r, &on_parent)) continue;
    if (is_container(s)) {
      RECT inner = r;
      InflateRect(&inner, -2, -2);
      if (inside(on_parent, inner)) continue;
    }
    return s;
  }
  return nullptr;
}

std::string pixels(const RECT& r) {
  return std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
}

}  // namespace

Result<ReadabilityReport> check_readability(HWND window) {
  auto drawn = drawn_texts(window);
  if (!drawn) return drawn.error();
  ReadabilityReport report;
  std::vector<const DrawnText*> seen;
  for (const DrawnText& d : *drawn) {
    if (d.turned || !judged(d.window)) continue;
    // A control painted twice (a parent's repaint) drew the same text twice.
    const bool again = std::any_of(seen.begin(), seen.end(), [&](const DrawnText* e) {
      return e->window == d.window && e->text == d.text && EqualRect(&e->cell, &d.cell);
    });
    if (again) continue;
    seen.push_back(&d);
    // Grey text is embossed: a light copy one pixel down and right of it,
    // which may run into the edge; the text itself is what is read.
    const bool emboss = std::any_of(drawn->begin(), drawn->end(), [&](const DrawnText& e) {
      return &e != &d && e.window == d.window && e.text == d.text && e.cell.left + 1 == d.cell.left &&
             e.cell.top + 1 == d.cell.top;
    });
    if (emboss) continue;
    if (std::all_of(d.text.begin(), d.text.end(), [](char16_t c) { return c == u' '; })) continue;
    ++report.texts;
    // A label or button is named by its whole text, the line of it that is
    // cut said apart; a row, a field or an explanation's line by what it drew.
    const std::u16string kind = class_of(d.window);
    const bool own_text = kind == u"Static" || kind == u"Button";
    const std::u16string drawn = d.whole.empty() ? d.text : d.whole;
    const std::u16string named = own_text ? text_of(d.window) : drawn;
    const std::string line = named == drawn ? "" : "\"" + to_utf8(drawn) + "\" ";
    auto fail = [&](std::string why) {
      report.unreadable.push_back(
          UnreadableText{where_of(d.window), GetDlgCtrlID(d.window), to_utf8(kind), named, std::move(why)});
    };
    if (!inside(d.cell, d.shown) && !(kind == u"ListBox" && list_scrolls_to(d.window, d.cell, d.shown))) {
      RECT part{};
      IntersectRect(&part, &d.cell, &d.shown);
      fail("cut: " + line + pixels(part) + " of " + pixels(d.cell) + " pixels show");
      continue;
    }
    if (!d.whole.empty() && !tooltip_gives(d.window, d.whole)) {
      fail("shortened to \"" + to_utf8(d.text) + "\" and no tooltip of the control gives the whole text");
      continue;
    }
    RECT visible{};
    IntersectRect(&visible, &d.cell, &d.shown);
    if (HWND over = covering_sibling(d.window, visible))
      fail("covered by control " + std::to_string(GetDlgCtrlID(over)) + " (" + to_utf8(class_of(over)) + ")");
  }
  return report;
}

std::string describe(const UnreadableText& u) {
  return u.where + ": control " + std::to_string(u.control_id) + " (" + u.control + ") \"" + to_utf8(u.text) +
         "\": " + u.why;
}

namespace script {

ScriptCommand readable_command() {
  return [](HWND window, const std::vector<std::string>& args, std::string& out) -> Status {
    if (!args.empty()) return Error::win32(ERROR_INVALID_PARAMETER, "readable takes no arguments");
    auto report = check_readability(window);
    if (!report) return report.error();
    if (report->unreadable.empty()) {
      out += "readable: " + std::to_string(report->texts) + " texts\n";
      return {};
    }
    for (const UnreadableText& u : report->unreadable) out += "unreadable: " + describe(u) + "\n";
    return Error::win32(ERROR_INVALID_DATA, std::to_string(report->unreadable.size()) + " of " +
                                               std::to_string(report->texts) + " texts cannot be read");
  };
}

}  // namespace script
}  // namespace platform
