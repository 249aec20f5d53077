// Whether control texts fit their controls: the developers' ClipTest report
// and the drop-down lists' test of an entry's width.
#include "control_ids.h"
#include "page_utils.h"

#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/field_text.h>
#include <platform/format.h>
#include <platform/gdi.h>
#include <platform/messages.h>
#include <platform/spooler.h>
#include <platform/system.h>
#include <platform/window.h>
#include <platform/window_dc.h>

#include <array>
#include <string>
#include <vector>

namespace {

// Longer captions are cut by GetWindowTextW, so a text's width is that of its first 256 characters
// at most.
constexpr size_t kCaptionChars = 256;
// Pixels kept free beside a list's entries; ComboItemFits lowers it by a scroll bar's width when
// the list has no bar.
constexpr int kListMargin = 23;

// The text's width in the control's font.
int text_width(HWND control, std::u16string_view text) {
  // Without a device context, or when measuring fails, the width is 0 and the text counts as
  // fitting any control of ordinary size.
  UniqueWindowDC dc(control);
  if (!dc) return 0;
  const auto font = reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0));
  // A window's device context starts out with the system font, so measuring without the control's
  // own font would give another width than the one on screen.
  SelectedObject selected(dc.get(), font);
  SIZE size{};
  if (!GetTextExtentPoint32W(dc.get(), text.data(), static_cast<int>(text.size()), &size)) return 0;
  return size.cx;
}

int window_width(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return r.right - r.left;
}

// A caption as it shows: "&" marks the next letter, "&&" shows one "&".
std::u16string shown_caption(std::u16string_view caption) {
  std::u16string out;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == u'&') {
      // "A&&B &C" comes out as "A&B C": the second "&" of a pair is skipped so that it does not
      // mark the letter after it. A lone "&" at the end is dropped.
      if (i + 1 < caption.size() && caption[i + 1] == u'&') {
        out += u'&';
        ++i;
      }
      continue;
    }
    out += caption[i];
  }
  return out;
}

void debug_line(const std::u16string& line) {
  const std::u16string text = line + u"\n";
  OutputDebugStringW(text.c_str());
}

// label null: a control's caption; else an item of a list with its label.
void ClipTest_Report(std::u16string_view text, int width, int control_width, int margin, int extra, DWORD kind,
                     LPCWSTR label) {
  const int available = control_width - margin - extra;
  // The stricter of two limits holds. With 100 pixels available it is 95 (95 percent, against 96);
  // with 50 it is 46 (50 less 4, against 47).
  const int display = std::min(static_cast<int>(available * 0.95), available - 4);
  const bool clipped = width > display;
  // Kinds 2 and 4 report clipped texts only; kinds 3 and 4 add the measured numbers. Any other
  // kind lists each text without numbers.
  if ((kind == 2 || kind == 4) && !clipped) return;
  const bool details = kind == 3 || kind == 4;
  std::u16string line = clipped ? u"Check!!" : u"Ok     ";
  if (label) line += u"   " + std::u16string(label) + u" -- ";
  else line += u" ";
  line += u"\"" + std::u16string(text) + u"\"";
  if (details)
    line += platform::formatw(u"        #[DisplayWidth: %d, CharWidth: %d, Ctrl: %d, Mrgn: %d, MrgnAdd: %d]#",
                              display, width, control_width, margin, extra);
  debug_line(line);
}

void check_items(HWND dialog, int control, LPCWSTR label, int extra, DWORD kind, bool combo) {
  HWND window = GetDlgItem(dialog, control);
  if (!window || !IsWindowVisible(window)) return;
  const UINT count_msg = combo ? CB_GETCOUNT : LB_GETCOUNT;
  const UINT length_msg = combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN;
  const UINT text_msg = combo ? CB_GETLBTEXT : LB_GETTEXT;
  const LRESULT count = SendMessageW(window, count_msg, 0, 0);
  const int control_width = window_width(window);
  for (LRESULT i = 0; i < count; ++i) {
    const LRESULT length = SendMessageW(window, length_msg, static_cast<WPARAM>(i), 0);
    // An error answer is negative; taken as a length it would give a buffer of the wrong size. The
    // extra character below is for the terminator.
    if (length < 0) continue;
    std::vector<char16_t> text(static_cast<size_t>(length) + 1);
    SendMessageW(window, text_msg, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
    const std::u16string_view item = platform::from_fixed(std::span<const char16_t>(text));
    ClipTest_Report(item, text_width(window, item), control_width, kListMargin, extra, kind,
                    label ? label : u"");
  }
}

}  // namespace

DWORD ClipTest_IsActive(HWND, HANDLE printer) {
  // GetKeyState is negative while a key is down, so the left Ctrl, Shift and Alt keys must all be
  // held, or the answer is 0 and the printer is not asked.
  for (int key : {VK_LCONTROL, VK_LSHIFT, VK_LMENU})
    if (GetKeyState(key) >= 0) return 0;
  DWORD type = 0;
  DWORD value = 0;
  DWORD needed = 0;
  // The buffer holds one DWORD: longer data makes the call fail and counts as 0, as a missing
  // value does.
  if (GetPrinterDataW(printer, u"ClipTest", &type, reinterpret_cast<LPBYTE>(&value), sizeof value, &needed) !=
      ERROR_SUCCESS)
    return 0;
  return value;
}

void ClipTest_Trace(LPCWSTR name, int start) {
  // A string cannot be built from a null pointer, so a missing name becomes an empty one.
  const std::u16string dialog = name ? name : u"";
  debug_line(start ? u"********** " + dialog + u" Start  ********************"
                   : u"********** " + dialog + u" Finish ********************");
}

void ClipTest_CheckCtrl(HWND dialog, int control, int type, DWORD kind) {
  HWND window = GetDlgItem(dialog, control);
  if (!window || !IsWindowVisible(window)) return;
  std::array<char16_t, kCaptionChars + 1> caption{};
  GetWindowTextW(window, caption.data(), static_cast<int>(caption.size()));
  const std::u16string text = shown_caption(platform::from_fixed(std::span<const char16_t>(caption)));
  // Type 1 gives up 10 pixels, types 3 to 5 give up 18 and other types none. The "&" marks are
  // gone before measuring because they take no room on screen.
  const int margin = type == 1 ? 10 : (type >= 3 && type <= 5) ? 18 : 0;
  ClipTest_Report(text, text_width(window, text), window_width(window), margin, 0, kind, nullptr);
}

void ClipTest_CheckCombo(HWND dialog, int control, LPCWSTR label, int extra, DWORD kind) {
  check_items(dialog, control, label, extra, kind, true);
}

void ClipTest_CheckList(HWND dialog, int control, LPCWSTR label, int extra, DWORD kind) {
  check_items(dialog, control, label, extra, kind, false);
}

// Answers true wherever it cannot judge (no parent, hidden box, no text, a control not listed
// here), so that show_clipped_entry shows no tip in those cases.
bool ComboItemFits(HWND combo, HWND list, LPCWSTR text) {
  if (!combo || !GetParent(combo) || !IsWindowVisible(combo) || !text) return true;
  const int id = GetDlgCtrlID(combo);
  int extra = 0;
  switch (id) {
    // The low word is the average character width of the system font: at 8 pixels, 40 are set
    // aside.
    case IDC_FOLD_MODE: extra = LOWORD(GetDialogBaseUnits()) + 32; break;
    case IDC_FINISH_ORDER:
    case IDC_OUT_BIN: extra = 20; break;
    case IDC_FONT: extra = 0; break;
    default: return true;  // also no id
  }
  RECT client{};
  GetClientRect(list, &client);
  const bool scrolls = (GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL) != 0;
  // With a scroll bar 17 pixels wide, a list without WS_VSCROLL gives up 6 pixels and one with it
  // the full 23.
  const int allowance = scrolls ? kListMargin : kListMargin - GetSystemMetrics(SM_CXVSCROLL);
  const int available = client.right - client.left - allowance - extra;
  const int width = text_width(combo, text);
  // Narrow lists lose 4 pixels, wider ones nothing: with 50 available, 50 - 47 is 3, so the limit
  // is 46; with 100, the difference is 5 and the whole 100 may be used. This is looser than the 95
  // percent of ClipTest_Report.
  if (available - static_cast<int>(available * 0.95) < 4) return width <= available - 4;
  return width <= available;
}
