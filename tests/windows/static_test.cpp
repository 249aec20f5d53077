// Statics, and where windows get their device contexts, fonts and pictures:
// window DCs over their top-level window's surface, the template's font
// shared by the GDI, pictures through the source the resources area sets.
#include "window_fixture.h"

#include <algorithm>
#include <set>

namespace windows_test {
namespace {

namespace script = platform::script;

constexpr int kText = 700, kNotify = 701, kIcon = 702, kOwner = 703, kEtched = 704;

HANDLE const kFakeIcon = reinterpret_cast<HANDLE>(0x1C0);

struct Drawing {
  std::vector<int> images;
  std::vector<HBITMAP> bitmaps;      // each bitmap the source made
  std::vector<HDC> drawn_with;
  std::vector<UINT> states;          // of each owner drawing
  std::vector<RECT> rects;           // where each owner drawing goes
  std::vector<std::string> colours;  // "STATIC 700": who asked, and how
};
Drawing* g_drawing = nullptr;

HANDLE fake_picture(HINSTANCE, LPCWSTR name, UINT type) {
  g_drawing->images.push_back(IS_INTRESOURCE(name) ? resource_id_of(name) : -1);
  if (type == IMAGE_BITMAP) return g_drawing->bitmaps.emplace_back(CreateBitmap(2, 2, 1, 32, nullptr));
  return kFakeIcon;
}

INT_PTR CALLBACK static_dialog(HWND, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_DRAWITEM) {
    const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
    if (d->CtlType == ODT_STATIC) {
      g_drawing->drawn_with.push_back(d->hDC);
      g_drawing->states.push_back(d->itemState);
      g_drawing->rects.push_back(d->rcItem);
    }
    return TRUE;
  }
  if (msg == WM_CTLCOLORSTATIC || msg == WM_CTLCOLORBTN)
    g_drawing->colours.push_back(std::string(msg == WM_CTLCOLORSTATIC ? "STATIC " : "BTN ") +
                                 std::to_string(GetDlgCtrlID(reinterpret_cast<HWND>(lp))));
  if (msg == WM_COMMAND) g_recorder->log.add(command_line(wp));
  return msg == WM_INITDIALOG;
}

class Statics : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    g_drawing = &drawing_;
    g_recorder = &rec_;
    saved_pictures_ = platform::set_picture_source(fake_picture);
    platform::DialogItem icon = item(u"Static", kIcon, SS_ICON, 5, 40, 20, 20);
    icon.title = platform::TemplateName::of(WORD{321});
    bytes_ = bytes_of(dialog({
        item(u"Static", kText, SS_LEFT, 5, 5, 80, 8, u"Label"),
        item(u"Static", kNotify, SS_LEFT | SS_NOTIFY, 5, 20, 80, 8, u"Click me"),
        icon,
        item(u"Static", kOwner, SS_OWNERDRAW, 30, 40, 20, 20),
        item(u"Static", kEtched, SS_ETCHEDHORZ, 5, 70, 150, 1),
    }));
    dlg_ = CreateDialogIndirectParamW(nullptr, as_template(bytes_), nullptr, static_dialog, 0);
    ASSERT_TRUE(dlg_);
    ShowWindow(dlg_, SW_SHOW);
    platform::pump_messages();
  }
  void TearDown() override {
    if (IsWindow(dlg_)) DestroyWindow(dlg_);
    // The real pictures come back for the tests that follow.
    platform::set_picture_source(saved_pictures_);
    WindowTest::TearDown();
    g_drawing = nullptr;
  }
  HWND ctl(int id) const { return GetDlgItem(dlg_, id); }

  Drawing drawing_;
  platform::PictureSource saved_pictures_ = nullptr;
  Recorder rec_;
  std::vector<std::byte> bytes_;
  HWND dlg_ = nullptr;
};

TEST_F(Statics, OnlyNotifyingStaticsAnswerTheMouse) {
  ASSERT_TRUE(script::click(dlg_, kNotify));
  auto s = script::click(dlg_, kText);
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().code, HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED));
  EnableWindow(ctl(kNotify), FALSE);
  EnableWindow(ctl(kText), FALSE);
  EXPECT_EQ(rec_.log.lines, (std::vector<std::string>{"COMMAND 701 0", "COMMAND 701 3"}));
  EXPECT_EQ(SendMessageW(ctl(kNotify), WM_NCHITTEST, 0, 0), HTCLIENT);
  EXPECT_EQ(SendMessageW(ctl(kText), WM_NCHITTEST, 0, 0), HTTRANSPARENT);
  EXPECT_EQ(script::text(ctl(kText)), u"Label");
}

TEST_F(Statics, WindowsGetFontsPicturesAndDeviceContexts) {
  // The template's font went to the dialog and to every control.
  const auto font = reinterpret_cast<HFONT>(SendMessageW(dlg_, WM_GETFONT, 0, 0));
  LOGFONTW lf{};
  ASSERT_EQ(GetObjectW(font, sizeof lf, &lf), static_cast<int>(sizeof lf));
  EXPECT_EQ(platform::to_utf8(lf.lfFaceName) + " " + std::to_string(MulDiv(-lf.lfHeight, 72, 96)) + " " +
                std::to_string(lf.lfWeight),
            "MS Shell Dlg 8 400");
  EXPECT_EQ(font, platform::shared_font(u"MS Shell Dlg", 8, 0, false, ANSI_CHARSET));
  EXPECT_EQ(SendMessageW(ctl(kText), WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(font));
  // A picture named by ordinal in the template loads through the source.
  EXPECT_EQ(drawing_.images, (std::vector<int>{321}));
  EXPECT_EQ(SendMessageW(ctl(kIcon), STM_GETICON, 0, 0), reinterpret_cast<LRESULT>(kFakeIcon));
  EXPECT_EQ(SendMessageW(ctl(kIcon), STM_SETIMAGE, IMAGE_ICON, 0x2C0), reinterpret_cast<LRESULT>(kFakeIcon));
  EXPECT_EQ(SendMessageW(ctl(kIcon), STM_GETIMAGE, IMAGE_ICON, 0), 0x2C0);
  // The owner-drawn static was drawn with a window DC, and every context
  // went back.
  ASSERT_FALSE(drawing_.drawn_with.empty());
  EXPECT_EQ(GetObjectType(drawing_.drawn_with.front()), 0u);
  HDC dc = GetDC(dlg_);
  EXPECT_EQ(GetObjectType(dc), OBJ_DC);
  EXPECT_EQ(ReleaseDC(dlg_, dc), 1);
  EXPECT_EQ(GetObjectType(dc), 0u);
}

// A double click reaches the dialog from a notifying static only.
TEST_F(Statics, NotifyingStaticsTellDoubleClicks) {
  rec_.log.clear();
  SendMessageW(ctl(kNotify), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(2, 2));
  SendMessageW(ctl(kText), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(2, 2));
  EXPECT_EQ(rec_.log.starting("COMMAND"), (std::vector<std::string>{"COMMAND 701 " + std::to_string(STN_DBLCLK)}));
}

// A picture static's new text names the picture to load; an empty name loads
// nothing.
TEST_F(Statics, PicturesLoadByNameButNotByAnEmptyOne) {
  drawing_.images.clear();
  SetWindowTextW(ctl(kIcon), u"");
  EXPECT_TRUE(drawing_.images.empty());
  EXPECT_TRUE(SetWindowTextW(ctl(kIcon), u"Printer"));
  EXPECT_EQ(drawing_.images, (std::vector<int>{-1}));
}

// Statics paint with the colours their dialog gives statics, and an
// owner-drawn one is told it is disabled (and nothing while enabled), and
// draws over its whole client area.
TEST_F(Statics, PaintingAsksForStaticColoursAndShowsDisabling) {
  drawing_.states.clear();
  drawing_.rects.clear();
  InvalidateRect(ctl(kOwner), nullptr, TRUE);
  platform::pump_messages();
  EXPECT_EQ(drawing_.states, (std::vector<UINT>{0}));
  RECT client{};
  GetClientRect(ctl(kOwner), &client);
  ASSERT_EQ(drawing_.rects.size(), 1u);
  EXPECT_TRUE(EqualRect(&drawing_.rects[0], &client));
  EnableWindow(ctl(kOwner), FALSE);
  drawing_.states.clear();
  drawing_.colours.clear();
  for (int id : {kText, kOwner}) InvalidateRect(ctl(id), nullptr, TRUE);
  platform::pump_messages();
  const auto& c = drawing_.colours;
  EXPECT_NE(std::find(c.begin(), c.end(), "STATIC 700"), c.end());
  EXPECT_EQ(std::find(c.begin(), c.end(), "BTN 700"), c.end());
  EXPECT_EQ(drawing_.states, (std::vector<UINT>{ODS_DISABLED}));
}

// A label shows its text in the text colour; a disabled label shows it in
// grey over a light shadow, and none in the text colour.
TEST_F(Statics, DisabledLabelsShowGreyOverALightShadow) {
  auto rgb = [](int index) {
    const COLORREF c = GetSysColor(index);
    return static_cast<uint32_t>((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
  };
  auto colours_of = [&] {
    std::set<uint32_t> seen;
    auto px = platform::render_window(ctl(kText));
    EXPECT_TRUE(px);
    if (px) seen.insert(px->argb.begin(), px->argb.end());
    return seen;
  };
  const auto enabled = colours_of();
  EXPECT_TRUE(enabled.count(rgb(COLOR_BTNTEXT)));
  EXPECT_FALSE(enabled.count(rgb(COLOR_GRAYTEXT)));
  EnableWindow(ctl(kText), FALSE);
  const auto disabled = colours_of();
  EXPECT_TRUE(disabled.count(rgb(COLOR_GRAYTEXT)));
  EXPECT_TRUE(disabled.count(rgb(COLOR_3DHIGHLIGHT)));
  EXPECT_FALSE(disabled.count(rgb(COLOR_BTNTEXT)));
}

// New text shows at once; a font shows at once only when asked to redraw.
TEST_F(Statics, TextAndRedrawnFontsRepaint) {
  HWND label = ctl(kText);
  RECT r;
  platform::pump_messages();
  SetWindowTextW(label, u"Other");
  EXPECT_TRUE(GetUpdateRect(label, &r, FALSE)) << "new text";
  platform::pump_messages();
  const auto font = SendMessageW(label, WM_GETFONT, 0, 0);
  SendMessageW(label, WM_SETFONT, static_cast<WPARAM>(font), FALSE);
  EXPECT_FALSE(GetUpdateRect(label, &r, FALSE)) << "a font without redraw";
  SendMessageW(label, WM_SETFONT, static_cast<WPARAM>(font), TRUE);
  EXPECT_TRUE(GetUpdateRect(label, &r, FALSE)) << "a font with redraw";
}

// A bitmap static deletes the bitmaps it loaded itself once it lets go of
// them, unless STM_SETIMAGE hands one back; a caller's bitmap stays the
// caller's.
TEST_F(Statics, LoadedBitmapsAreTheStaticsOwnAndCallersKeepTheirs) {
  auto live = [](HANDLE h) { return GetObjectType(h) == OBJ_BITMAP; };
  auto set_image = [](HWND w, UINT type, HANDLE h) {
    return reinterpret_cast<HANDLE>(SendMessageW(w, STM_SETIMAGE, type, reinterpret_cast<LPARAM>(h)));
  };
  HWND w = CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE | SS_BITMAP, 0, 0, 20, 20, dlg_, nullptr,
                           nullptr, nullptr);
  ASSERT_TRUE(w);
  HBITMAP mine = CreateBitmap(2, 2, 1, 32, nullptr), other = CreateBitmap(2, 2, 1, 32, nullptr);
  EXPECT_EQ(set_image(w, IMAGE_BITMAP, mine), nullptr);
  drawing_.bitmaps.clear();
  SetWindowTextW(w, u"Logo");
  ASSERT_EQ(drawing_.bitmaps.size(), 1u);
  EXPECT_TRUE(live(mine)) << "replaced by a loaded one";
  SetWindowTextW(w, u"Logo");
  ASSERT_EQ(drawing_.bitmaps.size(), 2u);
  EXPECT_FALSE(live(drawing_.bitmaps[0])) << "a loaded one replaced by another";
  EXPECT_EQ(set_image(w, IMAGE_BITMAP, mine), drawing_.bitmaps[1]);
  EXPECT_TRUE(live(drawing_.bitmaps[1])) << "handed back";
  EXPECT_EQ(set_image(w, IMAGE_ICON, kFakeIcon), nullptr);
  EXPECT_TRUE(live(mine)) << "a caller's replaced by an icon";
  EXPECT_EQ(set_image(w, IMAGE_BITMAP, other), nullptr);
  SetWindowTextW(w, u"Logo");
  ASSERT_EQ(drawing_.bitmaps.size(), 3u);
  EXPECT_EQ(set_image(w, IMAGE_ICON, kFakeIcon), nullptr);
  EXPECT_FALSE(live(drawing_.bitmaps[2])) << "a loaded one replaced by an icon";
  SetWindowTextW(w, u"Logo");
  ASSERT_EQ(drawing_.bitmaps.size(), 4u);
  DestroyWindow(w);
  EXPECT_FALSE(live(drawing_.bitmaps[3])) << "destroyed with its static";
  EXPECT_TRUE(live(mine) && live(other) && live(drawing_.bitmaps[1]));
  for (HBITMAP b : {mine, other, drawing_.bitmaps[1]}) DeleteObject(b);
}

}  // namespace
}  // namespace windows_test
