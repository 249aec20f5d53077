// The colour-setting dialog on template 2505 as the user-interface library
// runs it: dialogres's template, a host procedure that offers every message
// to devproc's hook first, and a scripted user on a sheet with printer
// profiles. Checks the OEMDEV bytes each step leaves.
#include "profile_sheet.h"
#include "support/deliverable.h"
#include "support/temp_root.h"
#include "windows/window_fixture.h"

#include <common/oemdev_record.h>
#include <common/record_text.h>

#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/messages.h>
#include <platform/print_oem.h>
#include <platform/script.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using devproc_test::Sheet;
using testing_support::Deliverable;
namespace script = platform::script;

using HookFn = INT_PTR (*)(UINT, HWND, UINT, WPARAM, LPARAM, BOOL*);
HookFn g_hook = nullptr;

// The colour opener's procedure: the hook first, with the base template id.
INT_PTR host_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  BOOL handled = FALSE;
  const INT_PTR result = g_hook(2505, dialog, message, wparam, lparam, &handled);
  return handled ? result : FALSE;
}

ULONG_PTR data_of(HWND dialog, int combo) {
  const LRESULT at = SendDlgItemMessageW(dialog, combo, CB_GETCURSEL, 0, 0);
  return at < 0 ? ~ULONG_PTR{0} : static_cast<ULONG_PTR>(SendDlgItemMessageW(dialog, combo, CB_GETITEMDATA, at, 0));
}

class ColorSetting2505 : public windows_test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(devproc_ && dialogres_);
    g_hook = devproc_.get<HookFn>("DDProc_DlgProc");
    ASSERT_NE(g_hook, nullptr);
  }
  void TearDown() override {
    if (dialog_) DestroyWindow(dialog_);
    WindowTest::TearDown();
  }
  HWND open(PROPSHEETPAGEW* page) {
    dialog_ = CreateDialogParamW(dialogres_.module(), MAKEINTRESOURCEW(2505), nullptr, host_proc,
                                 reinterpret_cast<LPARAM>(page));
    if (dialog_) ShowWindow(dialog_, SW_SHOW);
    return dialog_;
  }
  OEMDEV& live() { return *sheet_.live; }
  OEMDEV& saved() { return sheet_.context->doc.SavedOEMDev; }

  testing_support::TempRoot root_;  // before the libraries: they load from it
  Deliverable devproc_{"devproc"};
  Deliverable dialogres_{"dialogres"};
  Sheet sheet_;
  HWND dialog_ = nullptr;
};

TEST_F(ColorSetting2505, OpeningShowsAndMendsTheRecord) {
  OEMDEV& dev = live();
  dev.nImageRGBColor.set(999);           // in no entry: first entry selected and stored
  dev.ColorImage.nColorChg = 200;        // in no entry: no selection, field kept
  dev.nCharDestColor.set(128);           // found by download name, in any case
  write_wide_field(dev.CharDestSc.szDownloadName, u"dst2");
  dev.nImageDestColor.set(128);          // a download name the printer lacks
  write_wide_field(dev.ImageDestSc.szDownloadName, u"GONE");
  dev.nSimProfileMode.set(130);          // the third printer simulation profile
  dev.nJpegCompressRatio = 0x77;         // outside the dialog
  HWND dlg = open(&sheet_.page);
  ASSERT_TRUE(dlg);

  const ULONG_PTR first_rgb = SendDlgItemMessageW(dlg, 1504, CB_GETITEMDATA, 0, 0);
  EXPECT_EQ(data_of(dlg, 1504), first_rgb);
  EXPECT_EQ(static_cast<uint16_t>(dev.nImageRGBColor.get()), first_rgb);
  EXPECT_FALSE(read_wide_field(dev.ImageRGBSc.szProfileName).empty()) << "a list entry stores its text";
  EXPECT_EQ(SendDlgItemMessageW(dlg, 1354, CB_GETCURSEL, 0, 0), CB_ERR);
  EXPECT_EQ(dev.ColorImage.nColorChg, 200);
  EXPECT_EQ(data_of(dlg, 1592), 128u + 1);
  EXPECT_EQ(dev.nCharDestColor.get(), 128);
  EXPECT_EQ(SendDlgItemMessageW(dlg, 1599, CB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(dev.nImageDestColor.get(), 0);
  EXPECT_EQ(data_of(dlg, 1524), 130u);
  // The printer's RGB-source profiles follow the list, numbered from 256.
  const LRESULT count = SendDlgItemMessageW(dlg, 1509, CB_GETCOUNT, 0, 0);
  EXPECT_EQ(SendDlgItemMessageW(dlg, 1509, CB_GETITEMDATA, count - 1, 0), 256 + 2);
  // The saved copy was taken before the lists mended the live record.
  EXPECT_EQ(saved().nImageRGBColor.get(), 999);
  EXPECT_EQ(saved().nJpegCompressRatio, 0x77);
  // The PostScript profile group is never shown on this template.
  for (int id : {1523, 1524, 1526, 1627}) EXPECT_FALSE(IsWindowVisible(GetDlgItem(dlg, id))) << id;
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, 1504)));
}

TEST_F(ColorSetting2505, ChangesThenCancelRestoreTheWholeRecord) {
  live().nJpegCompressRatio = 0x33;
  HWND dlg = open(&sheet_.page);
  ASSERT_TRUE(dlg);
  const OEMDEV opened = saved();
  // A printer profile as the graphics RGB source: value and whole record.
  const LRESULT last = SendDlgItemMessageW(dlg, 1513, CB_GETCOUNT, 0, 0) - 1;
  ASSERT_TRUE(script::select_index(dlg, 1513, static_cast<int>(last)));
  EXPECT_EQ(live().nGraphicsRGBColor.get(), 256 + 2);
  EXPECT_EQ(std::memcmp(&live().GraphRGBSc, &sheet_.rgb[2], sizeof(ProfileEntry)), 0);
  // A destination profile by position.
  ASSERT_TRUE(script::select_index(dlg, 1584, 2));
  EXPECT_EQ(live().nGraphDestColor.get(), 128);
  EXPECT_EQ(std::memcmp(&live().GraphDestSc, &sheet_.dest[1], sizeof(ProfileEntry)), 0);
  ASSERT_TRUE(script::select_index(dlg, 1522, 1));
  EXPECT_EQ(live().ColorGraphics.nScreen, data_of(dlg, 1522));
  live().nJpegCompressRatio = 0x44;
  ASSERT_TRUE(script::click(dlg, IDCANCEL));
  EXPECT_EQ(std::memcmp(&live(), &opened, sizeof(OEMDEV)), 0);
}

TEST_F(ColorSetting2505, OkStoresEveryControl) {
  live().ColorChar.nScreen = 200;  // in no entry: no selection, and OK keeps it
  HWND dlg = open(&sheet_.page);
  ASSERT_TRUE(dlg);
  // Set behind the dialog's back: OK reads the controls, not the messages.
  SendDlgItemMessageW(dlg, 1509, CB_SETCURSEL, SendDlgItemMessageW(dlg, 1509, CB_GETCOUNT, 0, 0) - 2, 0);
  CheckDlgButton(dlg, 2510, BST_CHECKED);
  CheckDlgButton(dlg, 2511, BST_UNCHECKED);
  live().nGraphEdge = 1;
  SendDlgItemMessageW(dlg, 1524, CB_SETCURSEL, SendDlgItemMessageW(dlg, 1524, CB_GETCOUNT, 0, 0) - 3, 0);
  BOOL handled = FALSE;
  EXPECT_EQ(g_hook(2505, dlg, WM_COMMAND, IDOK, 0, &handled), 1);
  EXPECT_TRUE(handled);
  EXPECT_EQ(live().nCharRGBColor.get(), 256 + 1);
  EXPECT_EQ(std::memcmp(&live().CharRGBSc, &sheet_.rgb[1], sizeof(ProfileEntry)), 0);
  EXPECT_EQ(live().nTextEdge, 1);
  EXPECT_EQ(live().ColorChar.nScreen, 200);
  EXPECT_EQ(live().nGraphEdge, 0);
  EXPECT_EQ(live().nSimProfileMode.get(), 128);
  EXPECT_EQ(std::memcmp(&live().SimProfile, &sheet_.sim[0], sizeof(ProfileEntry)), 0);
}

TEST_F(ColorSetting2505, DefaultTakesTheDialogsFieldsOnly) {
  HWND dlg = open(&sheet_.page);
  ASSERT_TRUE(dlg);
  OEMDEV& dev = live();
  dev.ColorChar.nDestProfile = 9;
  dev.nImgEdge = 1;
  dev.bMatchPaperColor = 1;
  dev.nSimCMYKGray.set(77);
  dev.nJpegCompressRatio = 0x55;
  ASSERT_TRUE(script::click(dlg, 1032));
  const OEMDEV* defaults = Sheet_GetDefaultOEMDev(&sheet_.page, nullptr);
  ASSERT_NE(defaults, nullptr);
  EXPECT_EQ(dev.ColorChar.nDestProfile, defaults->ColorChar.nDestProfile);
  EXPECT_EQ(dev.nImgEdge, defaults->nImgEdge);
  EXPECT_EQ(dev.bMatchPaperColor, defaults->bMatchPaperColor);
  EXPECT_EQ(dev.nJpegCompressRatio, 0x55) << "outside the dialog";
  EXPECT_EQ(IsDlgButtonChecked(dlg, 2509) == BST_CHECKED, defaults->nImgEdge != 0);
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 1032));
}

TEST_F(ColorSetting2505, ReadOnlySheetAndStandbyContext) {
  sheet_.ps.dwFlags = DM_NOPERMISSION;
  live().nCharDestColor.set(128);
  write_wide_field(live().CharDestSc.szDownloadName, u"DST1");
  HWND dlg = open(&sheet_.page);
  ASSERT_TRUE(dlg);
  for (int id : {1504, 1592, 2510, 1032, 1501}) EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, id))) << id;
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, IDOK)));
  EXPECT_EQ(data_of(dlg, 1592), 128u) << "filled before it was disabled";
  DestroyWindow(dlg);
  dialog_ = nullptr;

  // A stand-by context: the short lists, no printer profiles.
  dlg = open(&sheet_.standby_page);
  ASSERT_TRUE(dlg);
  for (int id : {1504, 1509, 1513}) {
    const LRESULT count = SendDlgItemMessageW(dlg, id, CB_GETCOUNT, 0, 0);
    EXPECT_GT(count, 0) << id;
    for (LRESULT i = 0; i < count; ++i) EXPECT_LT(SendDlgItemMessageW(dlg, id, CB_GETITEMDATA, i, 0), 256) << id;
  }
  EXPECT_EQ(SendDlgItemMessageW(dlg, 1592, CB_GETCOUNT, 0, 0), 1);
}

TEST_F(ColorSetting2505, HookResultsAndFlag) {
  HWND dlg = open(&sheet_.page);
  ASSERT_TRUE(dlg);
  const struct {
    UINT message;
    WPARAM wparam;
    INT_PTR result;
    BOOL handled;
  } rows[] = {
      {WM_COMMAND, MAKEWPARAM(1354, CBN_SELENDOK), 1, TRUE},
      {WM_COMMAND, MAKEWPARAM(1599, CBN_SELENDOK), 0, TRUE},
      {WM_COMMAND, MAKEWPARAM(1354, CBN_SELCHANGE), 0, FALSE},
      {WM_COMMAND, 1393, 1, FALSE},
      {WM_COMMAND, 1528, 1, FALSE},
      {WM_COMMAND, MAKEWPARAM(2509, BN_CLICKED), 0, FALSE},  // read at OK
      {WM_COMMAND, MAKEWPARAM(1526, BN_CLICKED), 0, TRUE},
      {1124, 0, 1, TRUE},
      {WM_TIMER, 0, 0, FALSE},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.wparam);
    BOOL handled = FALSE;
    EXPECT_EQ(g_hook(2505, dlg, r.message, r.wparam, 0, &handled), r.result);
    EXPECT_EQ(handled, r.handled);
  }
}

}  // namespace
