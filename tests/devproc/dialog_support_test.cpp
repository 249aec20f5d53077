// devproc's dialog support on the compiled model: the sheet's printer
// profiles through the shared accessors, their display texts, the profile
// combo items drawn on a memory DC, the simulation profile store, the small
// control routines, and the dialog hook through the library's export.
#include "support/deliverable.h"
#include "support/temp_root.h"
#include "windows/window_fixture.h"
#include "profile_sheet.h"

#include <color_definitions.h>
#include <devproc_state.h>
#include <dialog_support.h>

#include <common/records/record_text.h>
#include <common/ui/sheet_accessors.h>

#include <platform/gdi.h>
#include <platform/loader.h>
#include <platform/resources.h>
#include <platform/text.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::Deliverable;
using testing_support::RootTest;
using devproc_test::Sheet;
using devproc_test::profile;

// Goes through the path's narrow string, so a path can be handed to the W functions and compared
// with the UTF-16 paths they return.
std::u16string wide(const fs::path& p) { return platform::to_utf16(p.string()); }

// devproc's tables attached from the compiled model, as its entry point does.
class DialogSupport : public windows_test::WindowTest {
 protected:
  // The attach must come before any test body, because the tests read the tables it sets up. A
  // failed ASSERT here makes gtest skip the body, yet TearDown still runs and detaches.
  void SetUp() override {
    WindowTest::SetUp();
    // The handle given to the attach is that of dialogres.so, a library in the root's driver
    // directory. UiprocBesideDevproc expects uiproc.so in that same directory.
    folder_.reset(LoadLibraryW(wide(root_.driver_dir() / "dialogres.so").c_str()));
    ASSERT_TRUE(DevprocAttachDetach(folder_.get(), DLL_PROCESS_ATTACH));
    // Checked apart from the attach's own result, since the tests go on to use lists that rest on
    // the loaded model.
    ASSERT_NE(devproc_state().model, nullptr);
  }
  // Detaches while folder_ still holds the library, so the handle passed is a live one. The base
  // teardown follows, and the members go after that.
  void TearDown() override {
    DevprocAttachDetach(folder_.get(), DLL_PROCESS_DETACH);
    WindowTest::TearDown();
  }
  // Declared before folder_ and so destroyed after it: the library handle is released while the
  // root object still exists.
  testing_support::TempRoot root_;
  UniqueHModule folder_;
  Sheet sheet_;
};

// Pairs a real sheet page with the stand-by page, then checks how a profile's display text is
// built.
TEST_F(DialogSupport, ProfilesOfARealSheetOnlyAndTheirTexts) {
  EXPECT_EQ(Sheet_RgbProfiles(&sheet_.page).size(), 3u);
  // Compares addresses, not contents: the accessor must hand out the sheet's own array, not a copy
  // of it.
  EXPECT_EQ(Sheet_SimProfiles(&sheet_.page).data(), sheet_.sim.data());
  EXPECT_EQ(Sheet_DestProfiles(&sheet_.page).size(), 2u);
  // The stand-by context is known by its first byte and has no profiles,
  // whatever its work area holds; its work area is still its own.
  EXPECT_TRUE(Sheet_IsStandby(&sheet_.standby_page));
  // The counterpart of the line above: without it, a test that calls each context stand-by would
  // pass.
  EXPECT_FALSE(Sheet_IsStandby(&sheet_.page));
  EXPECT_TRUE(Sheet_RgbProfiles(&sheet_.standby_page).empty());
  // The pointer must lead into the stand-by context itself, so having no profiles does not mean
  // having no work area.
  EXPECT_EQ(Sheet_GetWorkData(&sheet_.standby_page), &sheet_.standby->WorkData);
  // A null page gives an empty list, so callers may ask before a page has its context.
  EXPECT_TRUE(Sheet_SimProfiles(nullptr).empty());

  // The text is the name, then the comment in parentheses if there is one, then a space and the
  // location. {RGB1, Office, 3} gives "RGB1 (Office) Memory Card", while an empty comment drops
  // the parentheses too, as in "RGB2 Hard Disk". Type 7 has no location text, and the space before
  // it stays.
  const struct {
    PrnProfileInfo p;
    const char* text;
  } rows[] = {
      {profile(u"RGB1", u"Office", 3), "RGB1 (Office) Memory Card"},
      {profile(u"RGB2", u"", 0), "RGB2 Hard Disk"},
      {profile(u"RGB4", u"", 2), "RGB4 Printer Memory"},
      {profile(u"RGB3", u"Photo", 7), "RGB3 (Photo) "},  // no location has source type 7
  };
  for (const auto& r : rows) EXPECT_EQ(platform::to_utf8(profile_display_name(r.p)), r.text);
}

// Tells the full lists from the short ones by the address returned: a real sheet's page, and a
// null page for the text list, get the full ones, and the stand-by page gets the short ones.
TEST_F(DialogSupport, RgbListsAndDeviceProfilesByKindOfContext) {
  const ColorDialogLists& lists = color_dialog_lists();
  EXPECT_EQ(GetImageRgbProfList(&sheet_.page).data(), lists.image_rgb.data());
  EXPECT_EQ(GetTextRgbProfList(nullptr).data(), lists.text_rgb.data());
  EXPECT_EQ(GetGraphRgbProfList(&sheet_.standby_page).data(), lists.graph_rgb_short.data());
  // Compared by length here, where the line above compares the address.
  EXPECT_EQ(GetImageRgbProfList(&sheet_.standby_page).size(), list_entries(lists.image_rgb_short).size());

  // The dialog template is built in memory, so the combo box can be tested without a resource
  // library.
  auto bytes = windows_test::bytes_of(windows_test::dialog(
      {windows_test::item(u"COMBOBOX", 1504, CBS_DROPDOWNLIST | WS_VSCROLL, 5, 5, 150, 80)}));
  // The procedure returns FALSE to each message, which leaves them to the default dialog handling.
  // What the combo holds later therefore comes from the calls below.
  HWND dlg = CreateDialogIndirectParamW(nullptr, windows_test::as_template(bytes), nullptr,
                                        [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
  ASSERT_TRUE(dlg);
  // The stand-by page goes first, while the combo is empty, so a count of 0 proves that nothing
  // was added for it.
  AddDeviceRgbProfiles(dlg, 1504, &sheet_.standby_page);
  EXPECT_EQ(SendDlgItemMessageW(dlg, 1504, CB_GETCOUNT, 0, 0), 0);
  AddDeviceRgbProfiles(dlg, 1504, &sheet_.page);
  ASSERT_EQ(SendDlgItemMessageW(dlg, 1504, CB_GETCOUNT, 0, 0), 3);
  // The item data is 256 plus the profile's index, so the three rows carry 256, 257 and 258.
  // DrawRgbProfileComboItem finds the profile again from this number, so the two must agree.
  for (int n = 0; n < 3; ++n) EXPECT_EQ(SendDlgItemMessageW(dlg, 1504, CB_GETITEMDATA, n, 0), 256 + n);
  char16_t text[64] = {};
  SendDlgItemMessageW(dlg, 1504, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(text));
  EXPECT_EQ(platform::to_utf8(text), "RGB2 Memory Card");
  DestroyWindow(dlg);
}

// Walks StoreSimulationProfile through its four outcomes on one combo: no selection, a built-in
// row, a printer profile, and a number with no profile behind it. The order matters, as each step
// starts from the record the last one left.
TEST_F(DialogSupport, SimulationProfileStore) {
  auto bytes = windows_test::bytes_of(windows_test::dialog(
      {windows_test::item(u"COMBOBOX", kSimulationCombo, CBS_DROPDOWNLIST | WS_VSCROLL, 5, 5, 150, 80)}));
  HWND dlg = CreateDialogIndirectParamW(nullptr, windows_test::as_template(bytes), nullptr,
                                        [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
  ASSERT_TRUE(dlg);
  // A built-in entry taken from the loaded table, so the test follows the model's number instead
  // of fixing one.
  const OptionItem& swop = color_dialog_lists().simulation[1];
  // Printer profiles count from 128: 129 means sim[1], and 135 means index 7, which lies past the
  // end of the sheet's list.
  const struct {
    const char16_t* text;
    ULONG_PTR data;
  } entries[] = {{u"SWOP", static_cast<ULONG_PTR>(swop.head.nValue)}, {u"SIM2", 129}, {u"gone", 135}};
  for (const auto& e : entries) {
    // CB_ADDSTRING returns the new row's index, which the next call needs to attach the number.
    // The combo has no sort style, so rows 0, 1 and 2 keep the order of the entries.
    const LRESULT at = SendDlgItemMessageW(dlg, kSimulationCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.text));
    SendDlgItemMessageW(dlg, kSimulationCombo, CB_SETITEMDATA, at, static_cast<LPARAM>(e.data));
  }
  // A reference into the sheet: StoreSimulationProfile gets just the page and must reach this same
  // record through it.
  OEMDEV& dev = *sheet_.live;
  // No selection: nothing changes.
  std::memset(static_cast<void*>(&dev.SimProfile), 0x5A, sizeof dev.SimProfile);
  // An arbitrary mode that none of the three rows carries, so a stray write would show.
  dev.nSimProfileMode.set(77);
  StoreSimulationProfile(dlg, &sheet_.page);
  EXPECT_EQ(dev.nSimProfileMode.get(), 77);
  // Four untouched 0x5A bytes read back as this value. A freshly filled combo has no current row,
  // so the store must return before it writes either field.
  EXPECT_EQ(dev.SimProfile.nColorSpace.get(), 0x5A5A5A5Au);

  // A built-in row: its text only.
  SendDlgItemMessageW(dlg, kSimulationCombo, CB_SETCURSEL, 0, 0);
  StoreSimulationProfile(dlg, &sheet_.page);
  // The mode takes the row's item data, here the built-in entry's own number.
  EXPECT_EQ(dev.nSimProfileMode.get(), swop.head.nValue);
  // Starts zeroed and gets the name alone. The comparison below covers the whole record, so any
  // 0x5A byte left over from the fill would fail it.
  PrnProfileInfo expected{};
  write_wide_field(expected.szProfileName,
                   std::u16string_view(swop.szDisplay, std::char_traits<char16_t>::length(swop.szDisplay)));
  // Guards the comparison: with an empty name, a store that merely cleared the record would pass
  // as well.
  EXPECT_FALSE(read_wide_field(expected.szProfileName).empty());
  EXPECT_EQ(std::memcmp(&dev.SimProfile, &expected, sizeof expected), 0);

  // A printer row: the whole record; one past the sheet's list: empty.
  SendDlgItemMessageW(dlg, kSimulationCombo, CB_SETCURSEL, 1, 0);
  StoreSimulationProfile(dlg, &sheet_.page);
  EXPECT_EQ(dev.nSimProfileMode.get(), 129);
  // 129 - 128 = 1, so the record must equal sim[1] byte for byte, not just in its name.
  EXPECT_EQ(std::memcmp(&dev.SimProfile, &sheet_.sim[1], sizeof expected), 0);
  SendDlgItemMessageW(dlg, kSimulationCombo, CB_SETCURSEL, 2, 0);
  StoreSimulationProfile(dlg, &sheet_.page);
  // The mode is stored even though no profile answers to it. The record is cleared, so sim[1] from
  // the step before does not linger beside the new number.
  EXPECT_EQ(dev.nSimProfileMode.get(), 135);
  const PrnProfileInfo empty{};
  EXPECT_EQ(std::memcmp(&dev.SimProfile, &empty, sizeof empty), 0);
  DestroyWindow(dlg);
}

// Uses two push buttons, one to be hidden and one carrying the default button's id, to check each
// routine by its effect on the windows.
TEST_F(DialogSupport, HideAndFocusRoutines) {
  auto bytes = windows_test::bytes_of(windows_test::dialog(
      {windows_test::item(u"BUTTON", 1393, BS_PUSHBUTTON | WS_TABSTOP, 5, 5, 50, 14),
       windows_test::item(u"BUTTON", kDefaultButton, BS_PUSHBUTTON | WS_TABSTOP, 60, 5, 50, 14)}));
  HWND dlg = CreateDialogIndirectParamW(nullptr, windows_test::as_template(bytes), nullptr,
                                        [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
  ASSERT_TRUE(dlg);
  HideDlgItem(dlg, 4242);  // no such control: nothing happens
  HideDlgItem(dlg, 1393);
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(dlg, 1393)));
  // Hiding alone would not be enough, since a hidden but enabled button can still be reached
  // through its keyboard mnemonic.
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, 1393)));
  FocusDefaultButton(dlg);
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, kDefaultButton));
  DestroyWindow(dlg);
}

// Draws one item on a 120 x 16 memory bitmap first filled with a marker
// colour; the pixels row by row.
struct Drawn {
  // Pixel (x, y) sits at index y * 120 + x, 1920 entries in all.
  std::vector<COLORREF> pixels;
  // Tells an untouched bitmap, all kMarker, from one that was painted with the background alone.
  bool all(COLORREF c) const {
    for (COLORREF p : pixels)
      if (p != c) return false;
    return true;
  }
  // Two drawings are equal when the pixel lists match, which is how the tests compare whole items.
  bool operator==(const Drawn&) const = default;
};
// Lets an unpainted pixel be told from one painted in the window colour.
constexpr COLORREF kMarker = RGB(1, 2, 3);

// A memory DC starts with a monochrome bitmap: take the screen's format.
HBITMAP colour_bitmap() {
  // The screen DC is needed just for its format and is given back at once. The caller owns the
  // bitmap.
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 120, 16);
  ReleaseDC(nullptr, screen);
  return bitmap;
}

// Runs one draw routine against a made-up DRAWITEMSTRUCT and returns what it painted. Each call
// gets a fresh DC and bitmap, so no drawing can affect the next one.
template <class Draw>
Drawn draw(UINT item_id, ULONG_PTR data, UINT action, Draw&& paint) {
  UniqueMemDC dc(CreateCompatibleDC(nullptr));
  UniqueHBitmap bitmap(colour_bitmap());
  SelectObject(dc.get(), bitmap.get());
  RECT all{0, 0, 120, 16};
  UniqueHBrush marker(CreateSolidBrush(kMarker));
  FillRect(dc.get(), &all, marker.get());
  // Zeroed first, so itemState carries neither the selected nor the focus flag and the item is
  // drawn in its normal state.
  DRAWITEMSTRUCT item{};
  item.CtlType = ODT_COMBOBOX;
  item.CtlID = 1504;
  item.itemID = item_id;
  item.itemAction = action;
  item.hDC = dc.get();
  item.rcItem = all;
  item.itemData = data;
  paint(&item);
  Drawn out;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 120; ++x) out.pixels.push_back(GetPixel(dc.get(), x, y));
  return out;
}

// Finds each row by its item data, not by its position, then checks the three number ranges and
// the two focus cases.
TEST_F(DialogSupport, ProfileComboItems) {
  // Two rows with one text, the second disabled: only it shows the icon.
  std::vector<OptionItem> rows(3);
  for (int i = 0; i < 2; ++i) {
    rows[i].head.cbSize = 144;
    std::strcpy(rows[i].head.szKeyword, i ? "Dis" : "En");
    rows[i].head.nValue = 10 + i;
    // Both rows name the icon, so that the disabled flag is the one thing that decides whether it
    // appears.
    rows[i].head.wIconId = 32515;
    std::memcpy(rows[i].szDisplay, u"Row", sizeof u"Row");
  }
  rows[1].head.dwFlags = 1;
  const auto plain = [&](const DRAWITEMSTRUCT* d) { DrawProfileComboItem(d, rows); };
  // The same table with the sheet's profiles behind it, so numbers from 256 can be found as well.
  const auto rgb = [&](const DRAWITEMSTRUCT* d) { DrawRgbProfileComboItem(d, rows, &sheet_.page); };
  const Drawn enabled = draw(0, 10, ODA_DRAWENTIRE, plain);
  const Drawn disabled = draw(1, 11, ODA_DRAWENTIRE, plain);
  // 99 is the value of neither row, though item 0 exists: the lookup goes by the value.
  const Drawn background = draw(0, 99, ODA_DRAWENTIRE, plain);
  EXPECT_FALSE(enabled.all(kMarker));
  EXPECT_TRUE(background.all(GetSysColor(COLOR_WINDOW))) << "an unknown value draws only the background";
  // The texts match, so the difference has to come from how the disabled row is drawn.
  EXPECT_NE(enabled, disabled);
  // The icon is the system warning icon, drawn at the item's height.
  {
    UniqueMemDC dc(CreateCompatibleDC(nullptr));
    UniqueHBitmap bitmap(colour_bitmap());
    SelectObject(dc.get(), bitmap.get());
    RECT all{0, 0, 120, 16};
    // The window colour goes down first, because the icon's transparent pixels show what lies
    // beneath and must match the item's background.
    FillRect(dc.get(), &all, GetSysColorBrush(COLOR_WINDOW));
    DrawIconEx(dc.get(), 0, 0, LoadIconW(nullptr, IDI_WARNING), 16, 16, 0, nullptr, DI_NORMAL);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) ASSERT_EQ(disabled.pixels[y * 120 + x], GetPixel(dc.get(), x, y)) << x << "," << y;
  }
  // Printer profiles by number: 256 + n, one past the list draws nothing.
  EXPECT_EQ(draw(0, 256 + 2, ODA_DRAWENTIRE, rgb), draw(0, 256 + 2, ODA_DRAWENTIRE, rgb));
  // 258 is index 2, the last of the sheet's three RGB profiles, and 259 is one past it.
  EXPECT_FALSE(draw(0, 256 + 2, ODA_DRAWENTIRE, rgb).all(GetSysColor(COLOR_WINDOW)));
  EXPECT_TRUE(draw(0, 256 + 3, ODA_DRAWENTIRE, rgb).all(GetSysColor(COLOR_WINDOW)));
  // Without a page to look in, 256 is just a value missing from the table.
  EXPECT_TRUE(draw(0, 256 + 0, ODA_DRAWENTIRE, plain).all(GetSysColor(COLOR_WINDOW)));
  // Simulation and destination profiles count from 128.
  const auto sim = [&](const DRAWITEMSTRUCT* d) { DrawSimProfileComboItem(d, &sheet_.page); };
  // The table is empty, so whatever appears can come from the sheet's destination profiles alone.
  const auto dest = [&](const DRAWITEMSTRUCT* d) { DrawDestProfileComboItem(d, {}, &sheet_.page); };
  // 130 is index 2, which the simulation list has but the two destination profiles do not. 129 is
  // index 1 and is found there.
  EXPECT_FALSE(draw(0, 128 + 2, ODA_DRAWENTIRE, sim).all(GetSysColor(COLOR_WINDOW)));
  EXPECT_TRUE(draw(0, 128 + 2, ODA_DRAWENTIRE, dest).all(GetSysColor(COLOR_WINDOW)));
  EXPECT_FALSE(draw(0, 128 + 1, ODA_DRAWENTIRE, dest).all(GetSysColor(COLOR_WINDOW)));
  // Item -1: only the focus rectangle, the inside untouched.
  const Drawn focus = draw(static_cast<UINT>(-1), 10, ODA_DRAWENTIRE, plain);
  EXPECT_FALSE(focus.all(kMarker));
  // Index 8 * 120 + 60 is the pixel at (60, 8), the middle of the item and well away from a
  // rectangle drawn along its border.
  EXPECT_EQ(focus.pixels[8 * 120 + 60], kMarker);
  // A focus action alone draws no background.
  EXPECT_EQ(draw(0, 10, ODA_FOCUS, plain).pixels[8 * 120 + 60], kMarker);
}

// Follows the uiproc library through its life: path, load, filled call table, release.
TEST_F(DialogSupport, UiprocBesideDevproc) {
  const std::u16string path = GetUiprocPath();
  EXPECT_EQ(path, wide(root_.driver_dir() / "uiproc.so"));
  // Asking for the path must not load the library.
  EXPECT_EQ(uiproc_module(), nullptr);
  ASSERT_NE(LoadUiproc(), nullptr);
  // Loading also fills the call table, so callers need no lookup of their own.
  EXPECT_NE(uiproc_calls().SetDispStringSingle, nullptr);
  // An export the library lacks: its slot stays empty.
  EXPECT_EQ(GetProcAddress(uiproc_module(), "MyDialogBox") != nullptr, uiproc_calls().MyDialogBox != nullptr);
  FreeUiproc();
  EXPECT_EQ(uiproc_module(), nullptr);
  // The slots are emptied along with the handle, or they would point into a library that is no
  // longer held.
  EXPECT_EQ(uiproc_calls().SetDispStringSingle, nullptr);
}

using HookFn = INT_PTR (*)(UINT, HWND, UINT, WPARAM, LPARAM, BOOL*);

// Goes through the built library and its exported name, unlike the tests above, which call the
// functions directly.
class DialogHookExport : public RootTest {};

TEST_F(DialogHookExport, TemplatesWithoutHandlersPassThrough) {
  Deliverable devproc("devproc");
  ASSERT_TRUE(devproc);
  auto hook = devproc.get<HookFn>("DDProc_DlgProc");
  ASSERT_NE(hook, nullptr);
  // Two template numbers without a handler, plus the lowest and highest values the parameter can
  // hold.
  for (UINT id : {100u, 102u, 0u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(id);
    // Both starting values are needed: from FALSE alone, a hook that cleared the flag would look
    // the same as one that left it.
    for (BOOL preset : {FALSE, TRUE}) {
      BOOL handled = preset;
      EXPECT_EQ(hook(id, nullptr, WM_INITDIALOG, 0, 0, &handled), 0);
      EXPECT_EQ(handled, preset) << "the hook never clears the flag";
    }
  }
}

}  // namespace
