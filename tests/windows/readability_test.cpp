// Whether texts can be read: the check that judges what controls drew (cut
// by their edges, covered by a neighbour, shortened without a tooltip, shown
// by a scroll bar), and the layouts that keep texts whole: dialog units of
// the dialog's font, list rows and combo fields a line of it high, lists of
// whole rows, owner drawing kept to the combo's field, tips kept on the
// screen.
#include "window_fixture.h"

#include <platform/common_controls.h>
#include <platform/gdi.h>
#include <platform/readability.h>
#include <platform/script.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace windows_test {
namespace {

using platform::check_readability;
using platform::describe;

int text_width(HWND window, std::u16string_view text) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)));
  SIZE s{};
  GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &s);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return s.cx;
}

int line_height(HWND window) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)));
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return tm.tmHeight;
}

RECT place(HWND dlg, int id) {
  RECT r{};
  GetWindowRect(GetDlgItem(dlg, id), &r);
  MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

std::vector<std::string> problems(HWND window) {
  auto report = check_readability(window);
  EXPECT_TRUE(report) << (report ? "" : report.error().message);
  std::vector<std::string> out;
  if (report)
    for (const auto& u : report->unreadable) out.push_back(describe(u));
  return out;
}

class Readability : public RecordedDialog {};

// Labels of every kind that hold their texts pass; one a character too narrow
// is named with its dialog and why. Grey text counts as drawn, not its light
// emboss below and right of it.
TEST_F(Readability, ALabelTooNarrowIsNamedWithItsDialog) {
  HWND dlg = open({item(u"Static", 10, 0, 7, 7, 120, 8, u"Paper Source:"),
                   item(u"Button", 11, BS_AUTOCHECKBOX, 7, 20, 120, 10, u"Collate"),
                   item(u"Button", 12, BS_AUTORADIOBUTTON, 7, 32, 120, 10, u"Portrait"),
                   item(u"Button", 13, BS_PUSHBUTTON, 7, 44, 80, 14, u"Restore Defaults"),
                   item(u"Button", 14, BS_GROUPBOX, 130, 7, 60, 40, u"Zoom"),
                   item(u"Static", 15, WS_DISABLED, 7, 62, 120, 8, u"Sets per Stack:")});
  const auto report = check_readability(dlg);
  ASSERT_TRUE(report);
  EXPECT_EQ(report->texts, 6u);
  EXPECT_TRUE(report->unreadable.empty()) << describe(report->unreadable.front());

  // The label one character narrower than its text.
  HWND label = GetDlgItem(dlg, 10);
  const int needed = text_width(label, u"Paper Source:");
  RECT r = place(dlg, 10);
  MoveWindow(label, r.left, r.top, needed - text_width(label, u":"), r.bottom - r.top, TRUE);
  const auto found = problems(dlg);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].rfind("dialog \"Test dialog\": control 10 (Static) \"Paper Source:\": cut: ", 0), 0u) << found[0];
}

// A label lower than a line of its text, a text run under a neighbour, a
// label across a group box's edge: each is unreadable, the neighbour named.
TEST_F(Readability, CutAtTheBottomAndCoveredTextsAreNamed) {
  HWND dlg = open({item(u"Static", 10, 0, 7, 7, 120, 5, u"Too low"),
                   item(u"Static", 11, SS_LEFTNOWORDWRAP, 7, 20, 150, 8, u"Runs under the edit beside it"),
                   item(u"Edit", 12, WS_BORDER, 60, 18, 60, 12),
                   item(u"Button", 13, BS_GROUPBOX, 7, 40, 100, 40, u"Group"),
                   item(u"Static", 14, 0, 100, 60, 60, 8, u"Astride")});
  auto found = problems(dlg);
  std::sort(found.begin(), found.end());
  ASSERT_EQ(found.size(), 3u);
  EXPECT_NE(found[0].find("control 10 (Static) \"Too low\": cut"), std::string::npos) << found[0];
  EXPECT_NE(found[1].find("control 11 (Static) \"Runs under the edit beside it\": covered by control 12 (Edit)"),
            std::string::npos)
      << found[1];
  EXPECT_NE(found[2].find("control 14 (Static) \"Astride\": covered by control 13 (Button)"), std::string::npos)
      << found[2];
}

// A text shortened with an ellipsis reads whole only where a tooltip of its
// control gives the whole text.
TEST_F(Readability, AnEllipsisNeedsATooltipWithTheWholeText) {
  const std::u16string whole = u"A long path that does not fit";
  HWND dlg = open({item(u"Static", 10, SS_LEFTNOWORDWRAP | SS_ENDELLIPSIS, 7, 7, 40, 8, whole)});
  auto found = problems(dlg);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_NE(found[0].find("shortened to"), std::string::npos) << found[0];

  HWND tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, dlg, nullptr, nullptr,
                             nullptr);
  std::u16string text = whole;
  TTTOOLINFOW ti{};
  ti.cbSize = sizeof ti;
  ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  ti.hwnd = dlg;
  ti.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(dlg, 10));
  ti.lpszText = text.data();
  ASSERT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)));
  EXPECT_TRUE(problems(dlg).empty());
  DestroyWindow(tip);
}

// List rows: one wider than the list reads when the horizontal bar reaches
// its end, not without the bar; a list shows whole rows unless made to show
// partial ones, and then a half row is cut.
TEST_F(Readability, ListRowsReadThroughTheHorizontalBarAndShowWhole) {
  HWND dlg = open({item(u"ListBox", 10, WS_BORDER | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY, 7, 7, 60, 40),
                   item(u"ListBox", 11, WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 80, 7, 60, 29)});
  HWND wide = GetDlgItem(dlg, 10);
  const std::u16string row = u"A row wider than its list";
  SendMessageW(wide, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
  HWND half = GetDlgItem(dlg, 11);
  for (auto t : {u"One", u"Two", u"Three", u"Four", u"Five", u"Six"})
    SendMessageW(half, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  auto found = problems(dlg);
  std::sort(found.begin(), found.end());
  ASSERT_EQ(found.size(), 2u);
  EXPECT_NE(found[0].find("control 10 (ListBox) \"A row wider than its list\": cut"), std::string::npos) << found[0];
  EXPECT_NE(found[1].find("control 11 (ListBox)"), std::string::npos) << found[1];
  // The bar that reaches the row's end; the list made of whole rows.
  SendMessageW(wide, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(text_width(wide, row) + 8), 0);
  SetWindowLongPtrW(half, GWL_STYLE, GetWindowLongPtrW(half, GWL_STYLE) & ~static_cast<LONG_PTR>(LBS_NOINTEGRALHEIGHT));
  RECT r = place(dlg, 11);
  MoveWindow(half, r.left, r.top, r.right - r.left, r.bottom - r.top + 4, TRUE);
  RECT c{};
  GetClientRect(half, &c);
  EXPECT_EQ(c.bottom % static_cast<int>(SendMessageW(half, LB_GETITEMHEIGHT, 0, 0)), 0);
  found = problems(dlg);
  EXPECT_TRUE(found.empty()) << found.front();
}

// The dialog's units come from its font: a label of 8 units holds a line of
// its text, and a list and a combo take their rows from the font.
TEST_F(Readability, RowsAndFieldsAreALineOfTheFont) {
  HWND dlg = open({item(u"Static", 10, 0, 7, 7, 100, 8, u"Label"),
                   item(u"ListBox", 11, WS_BORDER | LBS_NOTIFY, 7, 20, 100, 40),
                   item(u"ComboBox", 12, CBS_DROPDOWNLIST, 7, 70, 100, 60)});
  const int line = line_height(dlg);
  EXPECT_EQ(place(dlg, 10).bottom - place(dlg, 10).top, line);
  EXPECT_EQ(SendDlgItemMessageW(dlg, 11, LB_GETITEMHEIGHT, 0, 0), line);
  EXPECT_EQ(SendDlgItemMessageW(dlg, 12, CB_GETITEMHEIGHT, 0, 0), line);
  EXPECT_EQ(SendDlgItemMessageW(dlg, 12, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), line + 2);
  // Whole rows: the list's client area is a number of rows high.
  RECT c{};
  GetClientRect(GetDlgItem(dlg, 11), &c);
  EXPECT_EQ(c.bottom % line, 0) << c.bottom;
}

// A list of whole rows whose horizontal bar comes and goes keeps whole rows
// and goes back to the height it was given when the bar goes.
TEST_F(Readability, AHorizontalBarKeepsTheRowsWhole) {
  HWND dlg = open({item(u"ListBox", 10, WS_BORDER | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY, 7, 7, 80, 50)});
  HWND list = GetDlgItem(dlg, 10);
  const int line = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
  const RECT before = place(dlg, 10);
  SendMessageW(list, LB_SETHORIZONTALEXTENT, 1000, 0);
  RECT c{};
  GetClientRect(list, &c);
  EXPECT_TRUE(GetWindowLongPtrW(list, GWL_STYLE) & WS_HSCROLL);
  EXPECT_EQ(c.bottom % line, 0) << c.bottom;
  SendMessageW(list, LB_SETHORIZONTALEXTENT, 0, 0);
  const RECT after = place(dlg, 10);
  EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
}

// An owner-drawn combo's field: as high as the combo's own field unless the
// owner says otherwise, and what the owner draws stays in it, off the drop
// button.
TEST_F(Readability, OwnerDrawingStaysInTheComboField) {
  HWND dlg = open({item(u"ComboBox", 10, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, 7, 7, 60, 60)});
  HWND combo = GetDlgItem(dlg, 10);
  EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), line_height(dlg) + 2);
  SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Four Pages per Sheet"));
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
  // The owner writes the text from the field's left edge, unclipped.
  struct Owner {
    static INT_PTR CALLBACK proc(HWND, UINT msg, WPARAM, LPARAM lp) {
      if (msg != WM_DRAWITEM) return FALSE;
      const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
      TextOutW(d->hDC, d->rcItem.left + 2, d->rcItem.top + 1, u"Four Pages per Sheet", 20);
      return TRUE;
    }
  };
  SetWindowLongPtrW(dlg, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(&Owner::proc));
  auto texts = platform::drawn_texts(dlg);
  ASSERT_TRUE(texts);
  ASSERT_EQ(texts->size(), 1u);
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetComboBoxInfo(combo, &info));
  EXPECT_LE((*texts)[0].shown.right, info.rcItem.right);
  EXPECT_GT((*texts)[0].cell.right, info.rcItem.right);
  const auto found = problems(dlg);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_NE(found[0].find("control 10 (ComboBox) \"Four Pages per Sheet\": cut"), std::string::npos) << found[0];
}

// Tips stay on the screen: one that would run past its right edge moves
// left, one that would run past its bottom shows above its point.
TEST_F(Readability, TipsArePlacedOnTheScreen) {
  HWND owner = CreateWindowExW(0, u"Static", u"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  HWND tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, owner, nullptr, nullptr,
                             nullptr);
  std::u16string text = u"Transparencies, labels and envelopes are printed on one side only.";
  TTTOOLINFOW ti{};
  ti.cbSize = sizeof ti;
  ti.uFlags = TTF_TRACK;
  ti.hwnd = owner;
  ti.uId = 1;
  ti.lpszText = text.data();
  ASSERT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)));
  SendMessageW(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(kScreenWidth - 40, 200));
  SendMessageW(tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));
  RECT r{};
  GetWindowRect(tip, &r);
  EXPECT_EQ(r.right, kScreenWidth);
  EXPECT_EQ(r.top, 220) << "below its point";
  const int height = r.bottom - r.top;
  SendMessageW(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(100, kScreenHeight - 10));
  GetWindowRect(tip, &r);
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.bottom, kScreenHeight - 10) << "above its point";
  EXPECT_EQ(r.bottom - r.top, height);
  // A snapshot of the owner takes in the tip beside it.
  SendMessageW(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(5, 15));
  ShowWindow(owner, SW_SHOW);
  auto pixels = platform::render_window(owner);
  ASSERT_TRUE(pixels);
  GetWindowRect(tip, &r);
  EXPECT_EQ(pixels->width, r.right);
  EXPECT_EQ(pixels->height, r.bottom);
  DestroyWindow(owner);
}

}  // namespace
}  // namespace windows_test
