// Statics, and the hooks through which the drawing layer gives windows their
// device contexts, fonts and pictures.
#include "window_fixture.h"

namespace windows_test {
namespace {

namespace script = platform::script;

constexpr int kText = 700, kNotify = 701, kIcon = 702, kOwner = 703, kEtched = 704;

HDC const kFakeDc = reinterpret_cast<HDC>(0xDC);
HFONT const kFakeFont = reinterpret_cast<HFONT>(0xF0);
HANDLE const kFakeIcon = reinterpret_cast<HANDLE>(0x1C0);

struct Drawing {
  int dcs_out = 0;
  std::vector<std::string> fonts;
  std::vector<int> images;
  std::vector<HDC> drawn_with;
};
Drawing* g_drawing = nullptr;

platform::WindowDrawing fake_drawing() {
  platform::WindowDrawing d;
  d.get_dc = [](HWND, bool) {
    ++g_drawing->dcs_out;
    return kFakeDc;
  };
  d.release_dc = [](HWND, HDC dc) {
    EXPECT_EQ(dc, kFakeDc);
    --g_drawing->dcs_out;
  };
  d.dialog_font = [](std::u16string_view face, int points, int weight, bool, BYTE) {
    g_drawing->fonts.push_back(platform::to_utf8(face) + " " + std::to_string(points) + " " + std::to_string(weight));
    return kFakeFont;
  };
  d.load_image = [](HINSTANCE, LPCWSTR name, UINT type) -> HANDLE {
    g_drawing->images.push_back(IS_INTRESOURCE(name) ? resource_id_of(name) : -1);
    return type == IMAGE_ICON ? kFakeIcon : nullptr;
  };
  return d;
}

INT_PTR CALLBACK static_dialog(HWND, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_DRAWITEM) {
    const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
    if (d->CtlType == ODT_STATIC) g_drawing->drawn_with.push_back(d->hDC);
    return TRUE;
  }
  if (msg == WM_COMMAND) g_recorder->log.add(command_line(wp));
  return msg == WM_INITDIALOG;
}

class Statics : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    g_drawing = &drawing_;
    g_recorder = &rec_;
    saved_drawing_ = platform::window_drawing();
    platform::set_window_drawing(fake_drawing());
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
    // The real drawing layer comes back for the tests that follow.
    platform::set_window_drawing(saved_drawing_);
    WindowTest::TearDown();
    g_drawing = nullptr;
  }
  HWND ctl(int id) const { return GetDlgItem(dlg_, id); }

  Drawing drawing_;
  platform::WindowDrawing saved_drawing_;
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

TEST_F(Statics, TheDrawingLayerGivesFontsPicturesAndDeviceContexts) {
  // The template's font went to the dialog and to every control.
  EXPECT_EQ(drawing_.fonts, (std::vector<std::string>{"MS Shell Dlg 8 0"}));
  EXPECT_EQ(SendMessageW(dlg_, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(kFakeFont));
  EXPECT_EQ(SendMessageW(ctl(kText), WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(kFakeFont));
  // A picture named by ordinal in the template loads through the hook.
  EXPECT_EQ(drawing_.images, (std::vector<int>{321}));
  EXPECT_EQ(SendMessageW(ctl(kIcon), STM_GETICON, 0, 0), reinterpret_cast<LRESULT>(kFakeIcon));
  EXPECT_EQ(SendMessageW(ctl(kIcon), STM_SETIMAGE, IMAGE_ICON, 0x2C0), reinterpret_cast<LRESULT>(kFakeIcon));
  EXPECT_EQ(SendMessageW(ctl(kIcon), STM_GETIMAGE, IMAGE_ICON, 0), 0x2C0);
  // The owner-drawn static was drawn with the layer's device context, and
  // every context went back.
  ASSERT_FALSE(drawing_.drawn_with.empty());
  EXPECT_EQ(drawing_.drawn_with.front(), kFakeDc);
  EXPECT_EQ(drawing_.dcs_out, 0);
  EXPECT_EQ(GetDC(dlg_), kFakeDc);
  EXPECT_EQ(ReleaseDC(dlg_, kFakeDc), 1);
  EXPECT_EQ(drawing_.dcs_out, 0);
}

}  // namespace
}  // namespace windows_test
