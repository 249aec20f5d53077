// Buttons: automatic radio groups, check boxes, owner drawing, notifications.
#include "window_fixture.h"

#include <platform/snapshot.h>

namespace windows_test {
namespace {

namespace script = platform::script;

constexpr int kRadioA = 201, kRadioB = 202, kRadioC = 203;
constexpr int kOtherA = 211, kOtherB = 212;
constexpr int kAutoCheck = 220, kAuto3 = 221, kPlainCheck = 222, kPush = 223, kOwner = 224, kGroup = 225,
              kNotify = 226;

std::vector<platform::DialogItem> button_items() {
  return {
      item(u"Button", kRadioA, WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 5, 5, 60, 10, u"A"),
      item(u"Button", kRadioB, BS_AUTORADIOBUTTON, 5, 15, 60, 10, u"B"),
      item(u"Button", kRadioC, BS_AUTORADIOBUTTON, 5, 25, 60, 10, u"C"),
      item(u"Button", kOtherA, WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 70, 5, 60, 10, u"X"),
      item(u"Button", kOtherB, BS_AUTORADIOBUTTON, 70, 15, 60, 10, u"Y"),
      item(u"Button", kAutoCheck, WS_GROUP | WS_TABSTOP | BS_AUTOCHECKBOX, 5, 40, 60, 10, u"Auto"),
      item(u"Button", kAuto3, WS_TABSTOP | BS_AUTO3STATE, 5, 50, 60, 10, u"Three"),
      item(u"Button", kPlainCheck, WS_TABSTOP | BS_CHECKBOX, 5, 60, 60, 10, u"Plain"),
      item(u"Button", kPush, WS_TABSTOP | BS_PUSHBUTTON, 5, 75, 50, 14, u"Push"),
      item(u"Button", kOwner, WS_TABSTOP | BS_OWNERDRAW, 60, 75, 50, 14),
      item(u"Button", kGroup, BS_GROUPBOX, 120, 40, 70, 40, u"Group"),
      item(u"Button", kNotify, WS_TABSTOP | BS_PUSHBUTTON | BS_NOTIFY, 120, 85, 50, 14, u"Notify"),
  };
}

class Buttons : public RecordedDialog {
 protected:
  void SetUp() override {
    RecordedDialog::SetUp();
    open(button_items());
  }
  UINT check(int id) const { return IsDlgButtonChecked(dlg_, id); }
};

// What each kind of button shows: a check box's square is white while it
// takes clicks and shows neither state nor disablement, face-coloured when
// it shows the third state or cannot be changed, and framed by its sunken
// edge to the corner; a radio button is a round white well, leaving the
// corners of its square face-coloured; a push-like check box looks pushed
// while checked.
TEST_F(Buttons, EachKindAndStateShowsItsOwnLook) {
  constexpr int kSquare = 13;  // the box of a check box or radio button
  const struct {
    const char* name;
    DWORD style;
    UINT check;
    bool enabled;
    bool white_inside;  // the square's inside, away from any mark
    bool face_corner;   // the square's top left pixel
  } rows[] = {
      {"check box", BS_AUTOCHECKBOX, BST_UNCHECKED, true, true, false},
      {"third state", BS_AUTO3STATE, BST_INDETERMINATE, true, false, false},
      {"disabled check box", BS_AUTOCHECKBOX, BST_UNCHECKED, false, false, false},
      {"radio button", BS_AUTORADIOBUTTON, BST_UNCHECKED, true, true, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    HWND b = CreateWindowExW(0, u"Button", u"X", WS_CHILD | WS_VISIBLE | r.style, 0, 150, 100, 20, dlg_, nullptr,
                             nullptr, nullptr);
    ASSERT_TRUE(b);
    SendMessageW(b, BM_SETCHECK, r.check, 0);
    EnableWindow(b, r.enabled);
    const auto pixels = platform::render_window(b);
    ASSERT_TRUE(pixels);
    const uint32_t face = pixels->at(pixels->width - 2, 1);
    const int top = (pixels->height - kSquare) / 2;
    EXPECT_EQ(pixels->at(kSquare / 2 + 2, top + kSquare / 2 + 3) != face, r.white_inside) << "inside";
    EXPECT_EQ(pixels->at(0, top) == face, r.face_corner) << "corner";
    DestroyWindow(b);
  }
  HWND pushlike = CreateWindowExW(0, u"Button", u"X", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX | BS_PUSHLIKE, 0, 150,
                                  100, 20, dlg_, nullptr, nullptr, nullptr);
  ASSERT_TRUE(pushlike);
  const auto up = platform::render_window(pushlike);
  SendMessageW(pushlike, BM_SETCHECK, BST_CHECKED, 0);
  const auto down = platform::render_window(pushlike);
  ASSERT_TRUE(up && down);
  EXPECT_NE(up->argb, down->argb) << "checked looks pushed";
  DestroyWindow(pushlike);
}

TEST_F(Buttons, AutoRadioClickUpdatesItsGroupBeforeBnClicked) {
  CheckRadioButton(dlg_, kRadioA, kRadioC, kRadioA);
  CheckRadioButton(dlg_, kOtherA, kOtherB, kOtherB);
  std::vector<UINT> seen;
  rec_.on_command = [&](HWND, WPARAM wp, LPARAM) {
    if (HIWORD(wp) == BN_CLICKED && LOWORD(wp) == kRadioC)
      seen = {check(kRadioA), check(kRadioB), check(kRadioC), check(kOtherB)};
  };
  ASSERT_TRUE(script::click(dlg_, kRadioC));
  EXPECT_EQ(commands_of(kRadioC), (std::vector<std::string>{"COMMAND 203 0"}));
  EXPECT_EQ(seen, (std::vector<UINT>{BST_UNCHECKED, BST_UNCHECKED, BST_CHECKED, BST_CHECKED}));
  // The checked radio button is the group's tab stop.
  EXPECT_TRUE(GetWindowLongPtrW(ctl(kRadioC), GWL_STYLE) & WS_TABSTOP);
  EXPECT_FALSE(GetWindowLongPtrW(ctl(kRadioA), GWL_STYLE) & WS_TABSTOP);

  // An arrow key moves within the group and chooses as it goes.
  rec_.log.clear();
  ASSERT_TRUE(script::press_key(dlg_, kRadioC, VK_UP));
  EXPECT_EQ(GetFocus(), ctl(kRadioB));
  EXPECT_EQ(commands_of(kRadioB), (std::vector<std::string>{"COMMAND 202 0"}));
  EXPECT_EQ(check(kRadioB), BST_CHECKED);
  EXPECT_EQ(check(kRadioC), BST_UNCHECKED);
  ASSERT_TRUE(script::press_key(nullptr, VK_UP));
  ASSERT_TRUE(script::press_key(nullptr, VK_UP));  // wraps inside the group
  EXPECT_EQ(GetFocus(), ctl(kRadioC));
  EXPECT_EQ(check(kOtherB), BST_CHECKED);

  // A click cannot uncheck a radio button: the script says so without
  // clicking it, so the dialog sees no choice made.
  ASSERT_EQ(check(kRadioC), BST_CHECKED);
  rec_.log.clear();
  auto s = script::set_check(ctl(kRadioC), BST_UNCHECKED);
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().code, HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED));
  EXPECT_TRUE(commands_of(kRadioC).empty());
  EXPECT_EQ(check(kRadioC), BST_CHECKED);
}

TEST_F(Buttons, ClickingAnyRadioOfAnAutoGroupClearsTheOthers) {
  const struct {
    const char* name;
    int checked_before;
    int clicked;
  } rows[] = {
      {"the first, which starts the group", kRadioC, kRadioA},
      {"one in the middle", kRadioA, kRadioB},
      {"the last, before the next group", kRadioA, kRadioC},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    CheckRadioButton(dlg_, kRadioA, kRadioC, r.checked_before);
    CheckRadioButton(dlg_, kOtherA, kOtherB, kOtherA);
    ASSERT_TRUE(script::click(dlg_, r.clicked));
    for (int id : {kRadioA, kRadioB, kRadioC}) EXPECT_EQ(check(id), id == r.clicked ? BST_CHECKED : BST_UNCHECKED) << id;
    // The next group is not touched.
    EXPECT_EQ(check(kOtherA), BST_CHECKED);
  }
}

TEST_F(Buttons, ClicksChangeEachKindAsTheOsDoes) {
  const struct {
    int id;
    std::vector<UINT> states;  // after each of three clicks
  } rows[] = {
      {kAutoCheck, {BST_CHECKED, BST_UNCHECKED, BST_CHECKED}},
      {kAuto3, {BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}},
      {kPlainCheck, {BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED}},  // the dialog checks it itself
      {kPush, {0, 0, 0}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.id);
    rec_.log.clear();
    for (UINT want : r.states) {
      ASSERT_TRUE(script::click(dlg_, r.id));
      EXPECT_EQ(check(r.id), want);
    }
    EXPECT_EQ(commands_of(r.id).size(), 3u);
  }
  // A push button has no check to set.
  CheckDlgButton(dlg_, kPush, BST_CHECKED);
  EXPECT_EQ(SendMessageW(ctl(kPush), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  // The plain check box takes whatever its dialog sets.
  CheckDlgButton(dlg_, kPlainCheck, BST_INDETERMINATE);
  EXPECT_EQ(check(kPlainCheck), BST_CHECKED) << "a two-state box has no third state";
  EXPECT_TRUE(script::set_check(dlg_, kAuto3, BST_INDETERMINATE));
  EXPECT_EQ(check(kAuto3), BST_INDETERMINATE);
  auto g = script::click(dlg_, kGroup);
  ASSERT_FALSE(g);
  EXPECT_EQ(g.error().code, HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED));
}

// Space clicks a button when it goes up on the button it went down on: once
// per press; a release alone, or one after the focus left, clicks nothing.
TEST_F(Buttons, SpaceClicksOncePerPress) {
  HWND box = ctl(kAutoCheck);
  rec_.log.clear();
  ASSERT_TRUE(script::press_key(box, VK_SPACE));
  EXPECT_EQ(check(kAutoCheck), BST_CHECKED);
  EXPECT_EQ(commands_of(kAutoCheck).size(), 1u);
  SendMessageW(box, WM_KEYUP, VK_SPACE, 0);
  EXPECT_EQ(check(kAutoCheck), BST_CHECKED) << "a release alone clicked";
  SendMessageW(box, WM_KEYDOWN, VK_SPACE, 0);
  EXPECT_EQ(SendMessageW(box, BM_GETSTATE, 0, 0) & BST_PUSHED, BST_PUSHED);
  ASSERT_TRUE(script::focus(ctl(kPush)));
  EXPECT_EQ(SendMessageW(box, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
  SendMessageW(box, WM_KEYUP, VK_SPACE, 0);
  EXPECT_EQ(check(kAutoCheck), BST_CHECKED) << "released after the focus left";
  EXPECT_EQ(commands_of(kAutoCheck).size(), 1u);
  rec_.log.clear();
  ASSERT_TRUE(script::press_key(ctl(kPush), VK_SPACE));
  EXPECT_EQ(commands_of(kPush).size(), 1u);
}

TEST_F(Buttons, DisabledButtonsTakeNoClicks) {
  EnableWindow(ctl(kAutoCheck), FALSE);
  rec_.log.clear();
  SendMessageW(ctl(kAutoCheck), BM_CLICK, 0, 0);
  auto s = script::click(dlg_, kAutoCheck);
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().code, HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(rec_.log.lines.empty());
  EXPECT_EQ(check(kAutoCheck), BST_UNCHECKED);
  EnableWindow(ctl(kAutoCheck), TRUE);
  SendMessageW(ctl(kAutoCheck), BM_CLICK, 0, 0);
  EXPECT_EQ(check(kAutoCheck), BST_CHECKED);
}

TEST_F(Buttons, OwnerDrawnButtonsAskTheirDialogToDraw) {
  // Painting the shown dialog drew the whole button once.
  const std::string entire = "DRAWITEM " + std::to_string(kOwner) + " 0 " + std::to_string(ODA_DRAWENTIRE);
  const auto draws = rec_.log.starting("DRAWITEM");
  ASSERT_FALSE(draws.empty());
  EXPECT_EQ(draws[0].rfind(entire, 0), 0u);
  rec_.log.clear();
  ASSERT_TRUE(script::click(dlg_, kOwner));
  // Focus, pushed and released are drawn at once, then the click is told.
  const auto& l = rec_.log.lines;
  const std::string pushed = "DRAWITEM 224 0 " + std::to_string(ODA_SELECT) + " " + std::to_string(ODS_SELECTED | ODS_FOCUS);
  const std::string released = "DRAWITEM 224 0 " + std::to_string(ODA_SELECT) + " " + std::to_string(ODS_FOCUS);
  auto at = [&](const std::string& s) { return std::find(l.begin(), l.end(), s) - l.begin(); };
  EXPECT_LT(at(pushed), at(released));
  EXPECT_LT(at(released), at("COMMAND 224 0"));
  EXPECT_LT(at("COMMAND 224 0"), static_cast<ptrdiff_t>(l.size()));
  // Losing the focus is drawn at once too.
  rec_.log.clear();
  ASSERT_TRUE(script::focus(ctl(kPush)));
  EXPECT_EQ(rec_.log.starting("DRAWITEM"),
            (std::vector<std::string>{"DRAWITEM 224 0 " + std::to_string(ODA_FOCUS) + " 0"}));
}

TEST_F(Buttons, NotifyStyleReportsFocus) {
  rec_.log.clear();
  ASSERT_TRUE(script::focus(ctl(kNotify)));
  ASSERT_TRUE(script::focus(ctl(kPush)));
  EXPECT_EQ(commands_of(kNotify), (std::vector<std::string>{"COMMAND 226 6", "COMMAND 226 7"}));
  EXPECT_TRUE(commands_of(kPush).empty());
  EXPECT_EQ(SendMessageW(ctl(kPush), BM_GETSTATE, 0, 0), static_cast<LRESULT>(BST_FOCUS));
}

// BM_GETSTATE carries the check state beside the pushed and focus bits.
TEST_F(Buttons, StateIncludesTheCheck) {
  for (UINT c : {BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}) {
    SCOPED_TRACE(c);
    CheckDlgButton(dlg_, kAuto3, c);
    EXPECT_EQ(SendMessageW(ctl(kAuto3), BM_GETSTATE, 0, 0) & 3, static_cast<LRESULT>(c));
  }
}

// A group box is a frame: the mouse goes through it, and a press sent to it
// anyway takes neither the focus nor a click.
TEST_F(Buttons, GroupBoxesLetTheMouseThrough) {
  EXPECT_EQ(SendMessageW(ctl(kGroup), WM_NCHITTEST, 0, 0), HTTRANSPARENT);
  EXPECT_EQ(SendMessageW(ctl(kPush), WM_NCHITTEST, 0, 0), HTCLIENT);
  ASSERT_TRUE(script::focus(ctl(kPush)));
  rec_.log.clear();
  SendMessageW(ctl(kGroup), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  EXPECT_EQ(GetFocus(), ctl(kPush));
  EXPECT_EQ(GetCapture(), nullptr);
  SendMessageW(ctl(kGroup), WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  SendMessageW(ctl(kGroup), WM_KEYDOWN, VK_SPACE, 0);
  EXPECT_EQ(SendMessageW(ctl(kGroup), BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
  SendMessageW(ctl(kGroup), WM_KEYUP, VK_SPACE, 0);
  EXPECT_TRUE(commands_of(kGroup).empty());
}

// A press whose capture another window takes is over: the button pops up and
// the release that follows clicks nothing.
TEST_F(Buttons, LosingTheCaptureCancelsAPress) {
  HWND push = ctl(kPush);
  rec_.log.clear();
  SendMessageW(push, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  ASSERT_EQ(GetCapture(), push);
  EXPECT_EQ(SendMessageW(push, BM_GETSTATE, 0, 0) & BST_PUSHED, BST_PUSHED);
  SetCapture(ctl(kAutoCheck));
  EXPECT_EQ(SendMessageW(push, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
  ReleaseCapture();
  SendMessageW(push, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
  EXPECT_TRUE(commands_of(kPush).empty());
}

// A press released off the button clicks nothing, also after a BM_CLICK.
TEST_F(Buttons, APressReleasedOffTheButtonClicksNothing) {
  HWND push = ctl(kPush);
  for (const bool after_bm_click : {false, true}) {
    SCOPED_TRACE(after_bm_click);
    if (after_bm_click) SendMessageW(push, BM_CLICK, 0, 0);
    rec_.log.clear();
    SendMessageW(push, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    SendMessageW(push, WM_LBUTTONUP, 0, MAKELPARAM(-5, -5));
    EXPECT_TRUE(commands_of(kPush).empty());
    EXPECT_EQ(SendMessageW(push, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
  }
}

// Enabling, and a new font asked to redraw, show at once; a font set without
// the redraw flag waits for the next paint.
TEST_F(Buttons, EnablingAndRedrawnFontsRepaint) {
  HWND push = ctl(kPush);
  RECT r;
  platform::pump_messages();
  ASSERT_FALSE(GetUpdateRect(push, &r, FALSE));
  EnableWindow(push, FALSE);
  EXPECT_TRUE(GetUpdateRect(push, &r, FALSE)) << "disabling";
  platform::pump_messages();
  const auto font = SendMessageW(push, WM_GETFONT, 0, 0);
  SendMessageW(push, WM_SETFONT, static_cast<WPARAM>(font), FALSE);
  EXPECT_FALSE(GetUpdateRect(push, &r, FALSE)) << "a font without redraw";
  SendMessageW(push, WM_SETFONT, static_cast<WPARAM>(font), TRUE);
  EXPECT_TRUE(GetUpdateRect(push, &r, FALSE)) << "a font with redraw";
  // Setting the check a box already has leaves it alone.
  CheckDlgButton(dlg_, kAutoCheck, BST_CHECKED);
  platform::pump_messages();
  CheckDlgButton(dlg_, kAutoCheck, BST_CHECKED);
  EXPECT_FALSE(GetUpdateRect(ctl(kAutoCheck), &r, FALSE)) << "the same check again";
  CheckDlgButton(dlg_, kAutoCheck, BST_UNCHECKED);
  EXPECT_TRUE(GetUpdateRect(ctl(kAutoCheck), &r, FALSE)) << "a new check";
}

// Push buttons ask their dialog for colours as buttons; check boxes, radio
// buttons and group boxes sit on the dialog and ask as statics do.
TEST_F(Buttons, PaintingAsksForTheColoursOfItsKind) {
  rec_.colours = true;
  rec_.log.clear();
  for (int id : {kPush, kAutoCheck, kRadioA, kGroup, kOwner}) InvalidateRect(ctl(id), nullptr, TRUE);
  platform::pump_messages();
  const auto& l = rec_.log.lines;
  auto saw = [&](const std::string& s) { return std::find(l.begin(), l.end(), s) != l.end(); };
  EXPECT_TRUE(saw("CTLCOLORBTN 223"));
  EXPECT_TRUE(saw("CTLCOLORBTN 224"));
  EXPECT_TRUE(saw("CTLCOLORSTATIC 220"));
  EXPECT_TRUE(saw("CTLCOLORSTATIC 201"));
  EXPECT_TRUE(saw("CTLCOLORSTATIC 225"));
  EXPECT_FALSE(saw("CTLCOLORSTATIC 223"));
  EXPECT_FALSE(saw("CTLCOLORBTN 220"));
}

// A state change that an owner-drawn button draws at once comes with a DC
// on the button's client area, given back after; the scripted click leaves
// the mouse button up.
TEST_F(Buttons, OwnerDrawnStateChangesComeWithADcOnTheButton) {
  std::vector<std::string> boxes;
  rec_.on_draw = [&](const DRAWITEMSTRUCT& d) {
    RECT b{};
    boxes.push_back(d.hDC && GetClipBox(d.hDC, &b) != RGN_ERROR
                        ? std::to_string(b.left) + "," + std::to_string(b.top) + "," + std::to_string(b.right) + "," +
                              std::to_string(b.bottom)
                        : "no DC");
  };
  const size_t dcs = platform::live_device_contexts();
  ASSERT_TRUE(script::click(dlg_, kOwner));
  rec_.on_draw = nullptr;
  EXPECT_EQ(platform::live_device_contexts(), dcs);
  EXPECT_GE(GetKeyState(VK_LBUTTON), 0) << "the button is up";
  RECT c;
  GetClientRect(ctl(kOwner), &c);
  const std::string client = "0,0," + std::to_string(c.right) + "," + std::to_string(c.bottom);
  ASSERT_FALSE(boxes.empty());
  for (const auto& b : boxes) EXPECT_EQ(b, client);
}

// An owner-drawn button tells its dialog when it is disabled.
TEST_F(Buttons, OwnerDrawnButtonsAreToldTheyAreDisabled) {
  EnableWindow(ctl(kOwner), FALSE);
  rec_.log.clear();
  InvalidateRect(ctl(kOwner), nullptr, TRUE);
  platform::pump_messages();
  EXPECT_EQ(rec_.log.starting("DRAWITEM"),
            (std::vector<std::string>{"DRAWITEM 224 0 " + std::to_string(ODA_DRAWENTIRE) + " " + std::to_string(ODS_DISABLED)}));
}

}  // namespace
}  // namespace windows_test
