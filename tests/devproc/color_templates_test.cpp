// Every member of the colour-setting family through DDProc_DlgProc, on
// dialogres's templates, with the uiproc stand-in and a sheet with printer
// profiles: one scenario per template and tables of what sets members apart.
#include "color_dialog_host.h"
#include "profile_sheet.h"
#include "support/deliverable.h"
#include "support/snapshot_file.h"
#include "support/temp_root.h"
#include "uiproc_stand_in.h"
#include "windows/window_fixture.h"

#include <common/records/oemdev_record.h>
#include <common/ui/owner_draw.h>
#include <common/records/record_text.h>

#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/gdi.h>
#include <platform/messages.h>
#include <platform/print_oem.h>
#include <platform/script.h>
#include <platform/unique.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

using devproc_test::Sheet;
using devproc_test::UiprocStandIn;
using testing_support::Deliverable;
namespace script = platform::script;

using devproc_test::data_of;
using devproc_test::g_hook;
using devproc_test::g_template;
using devproc_test::host_proc;
using devproc_test::HookFn;

// Fixture that opens one dialogres template at a time as a modeless dialog and watches two
// records: the live one, which the controls write to, and the copy saved at opening. The hook and
// the template id sit in globals and not in the fixture, so open closes the previous dialog first.
class ColorTemplates : public windows_test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(devproc_ && dialogres_ && uiproc_);
    g_hook = devproc_.get<HookFn>("DDProc_DlgProc");
    ASSERT_NE(g_hook, nullptr);
  }
  // The dialog goes first, while the hook's library, the templates and the sheet it was given
  // still exist; the members are destroyed after TearDown returns.
  void TearDown() override {
    close();
    WindowTest::TearDown();
  }
  // Creating the dialog already sends it WM_INITDIALOG, so the template id is stored before the
  // call. The live record is not reset here: the dialog opens on whatever a test wrote to it or an
  // earlier dialog left in it. A failed creation returns null, which the callers assert on.
  HWND open(UINT id, PROPSHEETPAGEW* page = nullptr) {
    close();
    g_template = id;
    dialog_ = CreateDialogParamW(dialogres_.module(), MAKEINTRESOURCEW(id), nullptr, host_proc,
                                 reinterpret_cast<LPARAM>(page ? page : &sheet_.page));
    if (dialog_) ShowWindow(dialog_, SW_SHOW);
    return dialog_;
  }
  // Destroys the window without sending IDOK or IDCANCEL, so neither button's storing or restoring
  // is asked for. Clearing the handle makes a second call, as from TearDown after a test's own
  // close, do nothing.
  void close() {
    if (dialog_) DestroyWindow(dialog_);
    dialog_ = nullptr;
  }
  // Bypasses the window and calls the hook itself, because a test needs both the return value and
  // the flag. The flag is cleared first, so a TRUE comes from the hook.
  INT_PTR send(UINT message, WPARAM wparam, LPARAM lparam, BOOL& handled) {
    handled = FALSE;
    return g_hook(g_template, dialog_, message, wparam, lparam, &handled);
  }
  OEMDEV& live() { return *sheet_.live; }
  OEMDEV& saved() { return sheet_.context->doc.SavedOEMDev; }
  const OEMDEV& defaults() { return *Sheet_GetDefaultOEMDev(&sheet_.page, nullptr); }

  testing_support::TempRoot root_;
  Deliverable devproc_{"devproc"};
  Deliverable dialogres_{"dialogres"};
  UiprocStandIn uiproc_{root_};
  Sheet sheet_;
  HWND dialog_ = nullptr;
};

// Each member's scenario on one of its combos and the field it sets:
// opening, an accepted change, a declined one, Default, Cancel and OK.
TEST_F(ColorTemplates, ScenarioPerMember) {
  // The getters hide that some fields are plain numbers and others wrappers read with get(). Two
  // templates may share a combo and its field, as 2505 and 2589 do with 1516, and still need
  // separate rows because the hook is told the template id.
  const struct {
    UINT id;
    int combo;
    std::function<int(const OEMDEV&)> field;
  } rows[] = {
      {122, 1354, [](const OEMDEV& d) { return d.ColorImage.nColorChg; }},
      {123, 1353, [](const OEMDEV& d) { return d.ColorChar.nColorChg; }},
      {124, 1330, [](const OEMDEV& d) { return d.ColorChar.nScreen; }},
      {125, 1634, [](const OEMDEV& d) { return d.nCommonRGBColor.get(); }},
      {128, 1519, [](const OEMDEV& d) { return d.ColorGraphics.nMkBlack; }},
      {2505, 1516, [](const OEMDEV& d) { return d.ColorGraphics.nColorChg; }},
      {2506, 1513, [](const OEMDEV& d) { return d.nGraphicsRGBColor.get(); }},
      {2507, 1335, [](const OEMDEV& d) { return d.ColorImage.nMkBlack; }},
      {2508, 1334, [](const OEMDEV& d) { return d.ColorChar.nMkBlack; }},
      {2529, 1332, [](const OEMDEV& d) { return d.ColorImage.nScreen; }},
      {2530, 1522, [](const OEMDEV& d) { return d.ColorGraphics.nScreen; }},
      {2589, 1516, [](const OEMDEV& d) { return d.ColorGraphics.nColorChg; }},
      {2590, 1634, [](const OEMDEV& d) { return d.nCommonRGBColor.get(); }},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.id);
    live().nJpegCompressRatio = 0x42;  // outside every member
    ASSERT_TRUE(open(r.id));
    EXPECT_EQ(std::memcmp(&saved(), &live(), sizeof(OEMDEV)), 0) << "nothing to mend: the saved copy equals the live record";
    // A copy and not a reference, so the Cancel check below compares with the bytes of this
    // moment, whatever happens to the saved record in between.
    const OEMDEV opened = saved();
    ASSERT_GE(SendDlgItemMessageW(dialog_, r.combo, CB_GETCOUNT, 0, 0), 2);
    const int first = static_cast<int>(SendDlgItemMessageW(dialog_, r.combo, CB_GETITEMDATA, 0, 0));
    const int second = static_cast<int>(SendDlgItemMessageW(dialog_, r.combo, CB_GETITEMDATA, 1, 0));
    // Entry 0 is chosen first so that going to entry 1 is a real change, whichever entry the
    // dialog opened on. What gets stored is the entry's item data and not its position.
    ASSERT_TRUE(script::select_index(dialog_, r.combo, 0));
    ASSERT_EQ(r.field(live()), first);
    ASSERT_TRUE(script::select_index(dialog_, r.combo, 1));
    EXPECT_EQ(r.field(live()), second) << "accepted";
    // One queued answer of 100 makes the next selection a declined one. The field has to stay at
    // the second value and the combo has to go back to it, or the screen and the record would
    // disagree.
    uiproc_.queue_constraint(100);
    ASSERT_TRUE(script::select_index(dialog_, r.combo, 0));
    EXPECT_EQ(r.field(live()), second) << "declined";
    EXPECT_EQ(static_cast<int>(data_of(dialog_, r.combo)), second);
    ASSERT_TRUE(script::click(dialog_, 1032));
    EXPECT_EQ(r.field(live()), r.field(defaults())) << "Default";
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog_, 1032));
    EXPECT_EQ(live().nJpegCompressRatio, 0x42);
    ASSERT_TRUE(script::click(dialog_, IDCANCEL));
    EXPECT_EQ(std::memcmp(&live(), &opened, sizeof(OEMDEV)), 0) << "Cancel";

    ASSERT_TRUE(open(r.id));
    // Picks the entry that is not stored now: a field equal to first gives 1, so OK must store
    // second; otherwise it gives 0 and OK must store first.
    const int other = r.field(live()) == first ? 1 : 0;
    // CB_SETCURSEL sends the parent no selection notification, so the live field keeps its old
    // value and OK has to read the control to find the new one.
    SendDlgItemMessageW(dialog_, r.combo, CB_SETCURSEL, other, 0);  // behind the dialog's back
    BOOL handled = FALSE;
    EXPECT_EQ(send(WM_COMMAND, IDOK, 0, handled), 1);
    EXPECT_TRUE(handled);
    EXPECT_EQ(r.field(live()), other ? second : first) << "OK stores every control";
    close();
  }
}

// What Default copies, probed on fields that only some members copy and
// that no control of theirs shows again.
TEST_F(ColorTemplates, DefaultFieldsPerMember) {
  // One bit per probed field, so a row can join them: 122 copies GraphicsMode, DestProfile and
  // Simulation, 1 + 2 + 128 = 131. A row of 0, as for 2529, says that none of them is copied.
  enum Probe : unsigned {
    GraphicsMode = 1,
    DestProfile = 2,
    ImageEdge = 4,
    ImageDestMode = 8,
    ImageDestRecord = 16,
    GraphDestRecord = 32,
    ImageRgbRecordOnly = 64,
    Simulation = 128,
  };
  const struct {
    UINT id;
    unsigned copied;
  } rows[] = {
      {122, GraphicsMode | DestProfile | Simulation},
      {123, GraphicsMode},
      {124, GraphicsMode | Simulation},
      {125, GraphicsMode},
      {128, ImageDestMode | ImageDestRecord | GraphDestRecord | Simulation},
      {2505, ImageEdge | ImageDestMode | ImageDestRecord | GraphDestRecord | Simulation},
      {2506, ImageEdge | GraphDestRecord},
      {2507, GraphicsMode | Simulation},
      {2508, GraphicsMode},
      {2529, 0},
      {2530, 0},
      {2589, ImageDestRecord | GraphDestRecord | Simulation},
      {2590, ImageRgbRecordOnly},
  };
  const OEMDEV& d = defaults();
  for (const auto& r : rows) {
    SCOPED_TRACE(r.id);
    ASSERT_TRUE(open(r.id));
    OEMDEV& dev = live();
    // The values written here must differ from the defaults, or a field that Default skipped would
    // look copied. For the profile records a changed download name is enough, as the whole entry
    // is compared.
    dev.nColorGraphics = 7;
    dev.nDestProfileMode.set(128);
    write_wide_field(dev.DestProfile.szDownloadName, u"DST2");
    dev.nImgEdge = 9;
    dev.nImageDestColor.set(128);
    write_wide_field(dev.ImageDestSc.szDownloadName, u"JUNK");
    write_wide_field(dev.GraphDestSc.szDownloadName, u"JUNK");
    write_wide_field(dev.SimProfile.szDownloadName, u"SIM3");
    dev.nImageRGBColor.set(0x5A5A);
    write_wide_field(dev.ImageRGBSc.szDownloadName, u"JUNK");
    ASSERT_TRUE(script::click(dialog_, 1032));
    // This comparison and the ones after it up to Simulation work both ways: a copied field must
    // equal its default and a skipped one must still differ. For 123 the 7 is replaced while
    // nImgEdge keeps its 9.
    EXPECT_EQ(dev.nColorGraphics == d.nColorGraphics, (r.copied & GraphicsMode) != 0);
    EXPECT_EQ(std::memcmp(&dev.DestProfile, &d.DestProfile, sizeof(ProfileEntry)) == 0,
              (r.copied & DestProfile) != 0);
    EXPECT_EQ(dev.nImgEdge == d.nImgEdge, (r.copied & ImageEdge) != 0);
    EXPECT_EQ(dev.nImageDestColor.get() == d.nImageDestColor.get(), (r.copied & ImageDestMode) != 0);
    EXPECT_EQ(std::memcmp(&dev.ImageDestSc, &d.ImageDestSc, sizeof(ProfileEntry)) == 0,
              (r.copied & ImageDestRecord) != 0);
    EXPECT_EQ(std::memcmp(&dev.GraphDestSc, &d.GraphDestSc, sizeof(ProfileEntry)) == 0,
              (r.copied & GraphDestRecord) != 0);
    EXPECT_EQ(std::memcmp(&dev.SimProfile, &d.SimProfile, sizeof(ProfileEntry)) == 0,
              (r.copied & Simulation) != 0);
    if (r.copied & ImageRgbRecordOnly) {
      EXPECT_EQ(std::memcmp(&dev.ImageRGBSc, &d.ImageRGBSc, sizeof(ProfileEntry)), 0);
      EXPECT_EQ(dev.nImageRGBColor.get(), 0x5A5A) << "the record alone";
    }
    close();
  }
}

// A read-only sheet disables the member's list after filling; OK stays.
TEST_F(ColorTemplates, ReadOnlyLists) {
  sheet_.ps.dwFlags = DM_NOPERMISSION;
  const struct {
    UINT id;
    std::vector<int> disabled, enabled;
  } rows[] = {
      {122, {1501, 1504, 1477, 1475, 1630, 1408, 1525, 1528, 1393, 1032}, {IDOK, IDCANCEL}},
      {123, {1501, 1502, 1504, 1473, 1477, 1032}, {IDOK}},
      {125, {1632, 1634, 1473, 1475}, {1636, IDOK}},
      {2506, {1513, 2509, 2511, 1520}, {2513, IDOK}},
      {2529, {1501, 1332, 1522, 1032}, {IDOK}},
      {2590, {1632, 1634, 1514, 1516, 1522}, {IDOK}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.id);
    ASSERT_TRUE(open(r.id));
    for (int id : r.disabled) {
      // IsWindowEnabled answers FALSE for a null window too, so without this check a control
      // absent from the template would pass as disabled.
      ASSERT_NE(GetDlgItem(dialog_, id), nullptr) << id;
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog_, id))) << id;
    }
    for (int id : r.enabled) EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog_, id))) << id;
    EXPECT_GT(SendDlgItemMessageW(dialog_, 1332, CB_GETCOUNT, 0, 0), 0) << "filled first";
  }
}

// The graphics radio buttons: the graphics fields follow the column they
// name, and a member without an image gray treatment writes 0.
TEST_F(ColorTemplates, RadioButtonsStoreTheNamedColumn) {
  ASSERT_TRUE(open(125));
  // The last entry is taken for its nonzero value, which the ASSERT_NE below confirms. Clicking
  // 1475 then carries that value into the graphics field, so the 0 expected after 1477 can't be a
  // leftover.
  const int gray_entry = static_cast<int>(SendDlgItemMessageW(dialog_, 1334, CB_GETCOUNT, 0, 0)) - 1;
  ASSERT_TRUE(script::select_index(dialog_, 1334, gray_entry));
  ASSERT_NE(live().ColorChar.nMkBlack, 0);
  ASSERT_TRUE(script::click(dialog_, 1475));
  EXPECT_EQ(live().nColorGraphics, 0);
  EXPECT_EQ(live().ColorGraphics.nMkBlack, live().ColorChar.nMkBlack);
  ASSERT_TRUE(script::click(dialog_, 1477));
  EXPECT_EQ(live().nColorGraphics, 1);
  EXPECT_EQ(live().ColorGraphics.nMkBlack, 0) << "125 has no image gray treatment";
  EXPECT_EQ(live().ColorGraphics.nScreen, data_of(dialog_, 1332));
  // A declined click puts the mode back and shows it.
  uiproc_.queue_constraint(101);
  ASSERT_TRUE(script::click(dialog_, 1475));
  EXPECT_EQ(live().nColorGraphics, 1);
  EXPECT_EQ(IsDlgButtonChecked(dialog_, 1477), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dialog_, 1475), BST_UNCHECKED);

  // 1124 in 122 refills and writes the graphics fields from the image
  // column, record included.
  live().nColorGraphics = 1;
  // Numbers from 256 up point into the printer's profiles: 256 + 1 is entry 1, the one compared
  // with sheet_.rgb[1] below.
  live().nImageRGBColor.set(256 + 1);
  live().ColorImage.nColorChg = static_cast<BYTE>(live().ColorChar.nColorChg);
  ASSERT_TRUE(open(122));
  // Spoiled after the opening, so that the values found later come from message 1124 and not from
  // what opening the dialog did.
  live().ColorGraphics.nColorChg = 0x66;
  live().nGraphicsRGBColor.set(0);
  BOOL handled = FALSE;
  EXPECT_EQ(send(1124, 0, 0, handled), 1);
  EXPECT_TRUE(handled);
  EXPECT_EQ(live().nGraphicsRGBColor.get(), 256 + 1);
  EXPECT_EQ(std::memcmp(&live().GraphRGBSc, &sheet_.rgb[1], sizeof(ProfileEntry)), 0);
  EXPECT_EQ(live().ColorGraphics.nColorChg, live().ColorImage.nColorChg);
}

// 2506 asks about every edge click and undoes a declined one; 2505 reads
// its edges only at OK.
TEST_F(ColorTemplates, EdgeCheckBoxes) {
  for (UINT id : {2506u, 2505u}) {
    SCOPED_TRACE(id);
    live().nImgEdge = 0;
    ASSERT_TRUE(open(id));
    // Entries from the opening are dropped before the click, so the search for "constraints 2509"
    // at the end sees the click alone.
    uiproc_.reset();
    uiproc_.queue_constraint(100);
    ASSERT_TRUE(script::click(dialog_, 2509));
    if (id == 2506) {
      EXPECT_EQ(live().nImgEdge, 0);
      EXPECT_EQ(IsDlgButtonChecked(dialog_, 2509), BST_UNCHECKED);
      // The one queued answer is used up, so the same click now goes through and sets nImgEdge to
      // 1.
      ASSERT_TRUE(script::click(dialog_, 2509));
      EXPECT_EQ(live().nImgEdge, 1) << "accepted";
    } else {
      EXPECT_EQ(live().nImgEdge, 0) << "not before OK";
      EXPECT_EQ(IsDlgButtonChecked(dialog_, 2509), BST_CHECKED);
      EXPECT_EQ(uiproc_.journal().find("constraints 2509"), std::string::npos);
    }
  }
}

// Messages that only some members take, with their results and flags.
TEST_F(ColorTemplates, MessagesPerMember) {
  // Result and flag are separate answers, so both are compared: 1393 in 122 returns 1 with the
  // flag FALSE, while 1525 returns 0 with it TRUE.
  const struct {
    UINT id;
    UINT message;
    WPARAM wparam;
    INT_PTR result;
    BOOL handled;
  } rows[] = {
      {122, WM_ACTIVATE, WA_ACTIVE, 0, TRUE},
      {122, WM_ACTIVATE, WA_INACTIVE, 0, TRUE},  // handled though the condition fails
      {123, WM_ACTIVATE, WA_INACTIVE, 0, TRUE},
      {2529, WM_ACTIVATE, WA_ACTIVE, 0, TRUE},
      {2505, WM_ACTIVATE, WA_ACTIVE, 0, FALSE},
      {2590, WM_ACTIVATE, WA_ACTIVE, 0, FALSE},
      {128, 1124, 0, 1, TRUE},
      {2589, 1124, 0, 1, TRUE},
      {123, 1124, 0, 0, FALSE},
      {2506, 1124, 0, 0, FALSE},
      {122, WM_COMMAND, 1393, 1, FALSE},
      {2507, WM_COMMAND, 1528, 1, FALSE},
      {122, WM_COMMAND, MAKEWPARAM(1525, CBN_SELENDOK), 0, TRUE},
      {122, WM_COMMAND, MAKEWPARAM(1504, CBN_SELENDOK), 1, TRUE},
      {124, WM_COMMAND, MAKEWPARAM(1526, BN_CLICKED), 0, TRUE},
      {124, WM_COMMAND, MAKEWPARAM(1477, BN_CLICKED), 1, TRUE},
      {124, WM_COMMAND, MAKEWPARAM(1335, CBN_SELENDOK), 0, FALSE},  // no such control in 124
      {2529, WM_COMMAND, IDHELP, 0, TRUE},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.id << " " << r.message << " " << r.wparam);
    ASSERT_TRUE(open(r.id));
    BOOL handled = FALSE;
    EXPECT_EQ(send(r.message, r.wparam, 0, handled), r.result);
    EXPECT_EQ(handled, r.handled);
  }
  // Activation runs the initial pass and the hints of the member's page.
  ASSERT_TRUE(open(2508));
  uiproc_.reset();
  BOOL handled = FALSE;
  send(WM_ACTIVATE, WA_CLICKACTIVE, 0, handled);
  const std::string journal = uiproc_.journal();
  // One search string over two lines demands order and adjacency: the constraints line comes first
  // and the hints follow at once. The hints carry 125 though the open template is 2508.
  EXPECT_NE(journal.find("constraints 0 -> 199\nhints 125"), std::string::npos) << journal;
}

// The owner-drawn combos of 122 drawn through the hook on a memory DC.
TEST_F(ColorTemplates, OwnerDrawnCombosOf122) {
  ASSERT_TRUE(open(122));
  BOOL handled = FALSE;
  MEASUREITEMSTRUCT measure{};
  measure.CtlType = ODT_COMBOBOX;
  measure.CtlID = 1525;
  EXPECT_EQ(send(WM_MEASUREITEM, 1525, reinterpret_cast<LPARAM>(&measure), handled), 1);
  EXPECT_EQ(measure.itemHeight, 16u);

  UniqueMemDC dc(CreateCompatibleDC(nullptr));
  HDC screen = GetDC(nullptr);
  // Made from the screen's DC, because a new memory DC holds a monochrome bitmap and a bitmap
  // compatible with it would lose the colours that the counting relies on.
  UniqueHBitmap bitmap(CreateCompatibleBitmap(screen, 160, 16));
  ReleaseDC(nullptr, screen);
  SelectObject(dc.get(), bitmap.get());
  // Sends one WM_DRAWITEM for an item with the given data and returns how many pixels differ from
  // both the window colour and the shadow fill. An empty item, be it untouched or cleared to the
  // background, therefore counts 0, while text in a colour of its own counts more.
  auto draw = [&](int combo, ULONG_PTR data) {
    RECT all{0, 0, 160, 16};
    FillRect(dc.get(), &all, GetSysColorBrush(COLOR_BTNSHADOW));
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_COMBOBOX;
    item.CtlID = static_cast<UINT>(combo);
    item.itemID = 0;
    item.itemAction = ODA_DRAWENTIRE;
    item.hwndItem = GetDlgItem(dialog_, combo);
    item.hDC = dc.get();
    item.rcItem = all;
    item.itemData = data;
    BOOL h = FALSE;
    EXPECT_EQ(send(WM_DRAWITEM, static_cast<WPARAM>(combo), reinterpret_cast<LPARAM>(&item), h), 1);
    EXPECT_TRUE(h);
    int ink = 0;  // pixels neither background nor the fill behind the item
    const COLORREF window = GetSysColor(COLOR_WINDOW), shadow = GetSysColor(COLOR_BTNSHADOW);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 160; ++x) {
        const COLORREF p = GetPixel(dc.get(), x, y);
        if (p != window && p != shadow) ++ink;
      }
    return ink;
  };
  // The plain form draws the control's own text: an item past its list
  // draws none.
  auto draw_own = [&](UINT index) {
    RECT all{0, 0, 160, 16};
    FillRect(dc.get(), &all, GetSysColorBrush(COLOR_BTNSHADOW));
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_COMBOBOX;
    item.itemID = index;
    item.itemAction = ODA_DRAWENTIRE;
    item.hwndItem = GetDlgItem(dialog_, 1354);
    item.hDC = dc.get();
    item.rcItem = all;
    // Called without the hook and with null as its first argument, the form that takes the text
    // from the combo named in hwndItem.
    DrawOwnerComboItem(nullptr, &item);
    int ink = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 160; ++x) ink += GetPixel(dc.get(), x, y) == GetSysColor(COLOR_WINDOWTEXT);
    return ink;
  };
  EXPECT_GT(draw_own(0), 0);
  EXPECT_EQ(draw_own(99), 0);

  const ULONG_PTR builtin = SendDlgItemMessageW(dialog_, 1504, CB_GETITEMDATA, 0, 0);
  EXPECT_GT(draw(1504, builtin), 0) << "a built-in row's text";
  // 256 + 2 is the last of the printer's profiles, so 256 + 3 on the next line is the first number
  // with no entry behind it.
  EXPECT_GT(draw(1504, 256 + 2), 0) << "a printer profile";
  EXPECT_EQ(draw(1504, 256 + 3), 0) << "past the printer's list: an empty item";
  EXPECT_GT(draw(1525, 128 + 1), 0) << "a destination profile";
}

// Pictures of two members with the model's texts and the printer's profiles.
TEST_F(ColorTemplates, Pictures) {
  for (UINT id : {2529u, 122u}) {
    ASSERT_TRUE(open(id));
    testing_support::write_snapshot(dialog_, "color_setting_" + std::to_string(id));
  }
}

}  // namespace
