// The colour-setting dialog on template 2505 as the user-interface library
// runs it: dialogres's template, a host procedure that offers every message
// to devproc's hook first, and a scripted user on a sheet with printer
// profiles. Checks the OEMDEV bytes each step leaves.
#include "color_dialog_host.h"
#include "profile_sheet.h"
#include "settings/model_image.h"
#include "support/deliverable.h"
#include "support/snapshot_file.h"
#include "support/temp_root.h"
#include "uiproc_stand_in.h"
#include "windows/window_fixture.h"

#include <common/records/oemdev_record.h>
#include <common/records/record_text.h>

#include <platform/common_controls.h>
#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/help.h>
#include <platform/messages.h>
#include <platform/msgbox.h>
#include <platform/print_oem.h>
#include <platform/script.h>
#include <platform/system.h>
#include <platform/utf8.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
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

class ColorSetting2505 : public windows_test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(devproc_ && dialogres_);
    g_hook = devproc_.get<HookFn>("DDProc_DlgProc");
    g_template = 2505;
    ASSERT_NE(g_hook, nullptr);
  }
  void TearDown() override {
    if (dialog_) DestroyWindow(dialog_);
    WindowTest::TearDown();
  }
  HWND open(PROPSHEETPAGEW* page, UINT id = 2505) {
    g_template = id;
    dialog_ = CreateDialogParamW(dialogres_.module(), MAKEINTRESOURCEW(id), nullptr, host_proc,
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


// The same dialog with a user-interface library beside devproc: the stand-in
// (its journal, scripted constraint answers) or the real uiproc.so with the
// model's texts, rules and balloons.
class ColorSettingWithUiproc : public ColorSetting2505 {
 protected:
  void SetUp() override {
    ColorSetting2505::SetUp();
    if (real()) return;  // the root's own uiproc.so
    uiproc_.emplace(root_);
    ASSERT_TRUE(*uiproc_);
  }
  virtual bool real() const { return false; }
  // The journal without the stop icons' painting, which follows the
  // window system's repaints; then a fresh one.
  std::string journal_after_opening() {
    const std::string all = calls();
    uiproc_->reset();
    return all;
  }
  std::string calls() const {
    std::string out, line;
    std::istringstream in(uiproc_->journal());
    while (std::getline(in, line))
      if (line.rfind("draw icon", 0) != 0) out += (out.empty() ? "" : "\n") + line;
    return out;
  }
  std::optional<UiprocStandIn> uiproc_;
};

// Rows run with the stand-in and again with the real library.
class ColorSettingEitherUiproc : public ColorSettingWithUiproc, public testing::WithParamInterface<bool> {
 protected:
  bool real() const override { return GetParam(); }
};
INSTANTIATE_TEST_SUITE_P(Library, ColorSettingEitherUiproc, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Real" : "StandIn"; });

class ColorSettingRealUiproc : public ColorSettingWithUiproc {
 protected:
  bool real() const override { return true; }
};

// A balloon the pass left shown sits at its place and is enabled; a hidden
// one is collapsed to nothing and disabled.
bool balloon_shown(HWND dialog, int id) {
  HWND icon = GetDlgItem(dialog, id);
  RECT at{};
  GetWindowRect(icon, &at);
  return IsWindowEnabled(icon) && at.right > at.left && at.bottom > at.top;
}

TEST_P(ColorSettingEitherUiproc, OpeningShowsTheModelsTextsAndDrawsStopIcons) {
  HWND dlg = open(&sheet_.page);
  ASSERT_TRUE(dlg);
  if (!real()) {
    EXPECT_EQ(journal_after_opening(),
              "texts common\ntexts dialog\ntooltip\nstop icons\nconstraints 0 -> 199\nhints 128\ndl manager");
  }
  // The model's texts replace the template's.
  char16_t caption[64] = {};
  GetWindowTextW(dlg, caption, 64);
  EXPECT_EQ(std::u16string(caption), u"Color Settings");
  // The stand-in answers that the download manager is installed; the real
  // library finds no entry for it on this machine and the button is off.
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(dlg, 1393)));
  EXPECT_EQ(IsWindowEnabled(GetDlgItem(dlg, 1393)) != FALSE, !real());
  // Stop icons are uiproc's to draw: a row of the dialog answers TRUE.
  DRAWITEMSTRUCT item{};
  item.CtlType = ODT_BUTTON;
  item.CtlID = 1503;
  BOOL handled = FALSE;
  if (!real()) uiproc_->reset();
  EXPECT_EQ(g_hook(2505, dlg, WM_DRAWITEM, 1503, reinterpret_cast<LPARAM>(&item), &handled), 1);
  EXPECT_TRUE(handled);
  if (!real()) EXPECT_EQ(uiproc_->journal(), "draw icon 1503");
}

TEST_F(ColorSettingWithUiproc, ConstraintAnswersKeepOrUndoAChange) {
  HWND dlg = open(&sheet_.page);
  ASSERT_TRUE(dlg);
  const struct {
    int answer;
    bool kept;
  } rows[] = {{199, true}, {100, false}, {101, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.answer);
    // A byte field: colour matching of the image.
    ASSERT_TRUE(script::select_index(dlg, 1354, 0));
    journal_after_opening();
    const BYTE before = live().ColorImage.nColorChg;
    const ULONG_PTR chosen = SendDlgItemMessageW(dlg, 1354, CB_GETITEMDATA, 1, 0);
    ASSERT_NE(chosen, before);
    uiproc_->queue_constraint(r.answer);
    ASSERT_TRUE(script::select_index(dlg, 1354, 1));
    EXPECT_EQ(live().ColorImage.nColorChg, r.kept ? chosen : before);
    EXPECT_EQ(data_of(dlg, 1354), r.kept ? chosen : before) << "the combo shows the field";
    EXPECT_EQ(calls(), "constraints 1354 -> " + std::to_string(r.answer) + "\nhints 128");

    // A profile-backed field: only the value goes back, the record keeps
    // what the change stored until the next store.
    ASSERT_TRUE(script::select_index(dlg, 1509, 0));
    const int16_t value_before = live().nCharRGBColor.get();
    const LRESULT last = SendDlgItemMessageW(dlg, 1509, CB_GETCOUNT, 0, 0) - 1;
    uiproc_->queue_constraint(r.answer);
    ASSERT_TRUE(script::select_index(dlg, 1509, static_cast<int>(last)));
    EXPECT_EQ(live().nCharRGBColor.get(), r.kept ? 256 + 2 : value_before);
    EXPECT_EQ(std::memcmp(&live().CharRGBSc, &sheet_.rgb[2], sizeof(ProfileEntry)), 0);
  }
  // The match-paper check box asks too, and a refusal unchecks it again.
  live().bMatchPaperColor = 0;
  CheckDlgButton(dlg, 1526, BST_CHECKED);
  uiproc_->queue_constraint(101);
  BOOL handled = FALSE;
  EXPECT_EQ(g_hook(2505, dlg, WM_COMMAND, MAKEWPARAM(1526, BN_CLICKED), 0, &handled), 0);
  EXPECT_TRUE(handled);
  EXPECT_EQ(live().bMatchPaperColor, 0);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 1526), BST_UNCHECKED);
}

// The text the balloon's tooltip shows, from the tooltip windows the
// dialog owns; empty without one.
std::u16string balloon_tip(HWND dialog, int id) {
  for (HWND h : windows_test::thread_windows()) {
    if (GetWindow(h, GW_OWNER) != dialog) continue;
    char16_t shown[512] = {};
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = GetDlgItem(dialog, id);
    tool.uId = static_cast<UINT_PTR>(id);
    tool.lpszText = shown;
    SendMessageW(h, TTM_GETTEXTW, std::size(shown), reinterpret_cast<LPARAM>(&tool));
    if (shown[0]) return shown;
  }
  return {};
}

constexpr int16_t kDeviceRgb = 0, kAdobeRgb = 128;  // built-in RGB sources

// The model's rules on the RGB source: this model's colour adjustment takes
// the text's source as the source of all objects, and Adobe RGB (1998) there
// sets photographic colour matching for image, text and graphics, locks it
// and shows each column's balloon with the model's reason. Device RGB leaves
// the choices alone.
TEST_F(ColorSettingRealUiproc, TheModelsRulesSetLockAndExplainColourMatching) {
  const OEMDEV start = live();
  OEMDEV free_record{};
  const struct {
    int combo, balloon;
  } columns[] = {{1354, 1402}, {1353, 1400}, {1516, 1515}};
  for (int16_t source : {kDeviceRgb, kAdobeRgb}) {
    SCOPED_TRACE(source);
    const bool ruled = source == kAdobeRgb;
    if (dialog_) DestroyWindow(dialog_);
    live() = start;
    live().nCharRGBColor.set(source);
    HWND dlg = open(&sheet_.page);
    ASSERT_TRUE(dlg);
    EXPECT_EQ(data_of(dlg, 1509), static_cast<ULONG_PTR>(source));
    for (const auto& c : columns) {
      SCOPED_TRACE(c.combo);
      EXPECT_EQ(IsWindowEnabled(GetDlgItem(dlg, c.combo)) != 0, !ruled) << "locked by the rule";
      EXPECT_EQ(balloon_shown(dlg, c.balloon), ruled);
      if (ruled)
        EXPECT_NE(balloon_tip(dlg, c.balloon).find(u"the Adobe RGB (1998) source is matched for photographs."),
                  std::u16string::npos)
            << platform::to_utf8(balloon_tip(dlg, c.balloon));
    }
    EXPECT_EQ(data_of(dlg, 1354), live().ColorImage.nColorChg) << "the combo shows the field";
    EXPECT_EQ(data_of(dlg, 1353), live().ColorChar.nColorChg);
    EXPECT_EQ(data_of(dlg, 1516), live().ColorGraphics.nColorChg);
    EXPECT_FALSE(balloon_shown(dlg, 1503)) << "no rule on the image's own source";
    if (!ruled) {
      free_record = live();
      continue;
    }
    // Against the same record opened with Device RGB: the source, its
    // stored profile and the three colour matchings differ, nothing else.
    OEMDEV expected = free_record;
    expected.nCharRGBColor = live().nCharRGBColor;
    expected.CharRGBSc = live().CharRGBSc;
    expected.ColorImage.nColorChg = live().ColorImage.nColorChg;
    expected.ColorChar.nColorChg = live().ColorChar.nColorChg;
    expected.ColorGraphics.nColorChg = live().ColorGraphics.nColorChg;
    EXPECT_EQ(std::memcmp(&live(), &expected, sizeof(OEMDEV)), 0) << "only the ruled fields change";
    EXPECT_NE(live().ColorImage.nColorChg, free_record.ColorImage.nColorChg) << "photographic";
    EXPECT_EQ(live().ColorChar.nColorChg, live().ColorImage.nColorChg);
    EXPECT_EQ(live().ColorGraphics.nColorChg, live().ColorImage.nColorChg);
  }
}

// The model refuses Black Only gray treatment for text while the text's RGB
// source is Adobe RGB (1998): the model's warning, and the field and combo
// as they were; with Device RGB the choice is taken.
TEST_F(ColorSettingRealUiproc, TheModelRefusesBlackOnlyTextWithItsWarning) {
  constexpr int kTextGray = 1334;
  constexpr int kBlackOnly = 2;
  for (int16_t source : {kDeviceRgb, kAdobeRgb}) {
    SCOPED_TRACE(source);
    const bool refused = source == kAdobeRgb;
    if (dialog_) DestroyWindow(dialog_);
    live().nCharRGBColor.set(source);
    live().ColorChar.nMkBlack = 0;
    HWND dlg = open(&sheet_.page);
    ASSERT_TRUE(dlg);
    ASSERT_EQ(SendDlgItemMessageW(dlg, kTextGray, CB_GETITEMDATA, kBlackOnly, 0), kBlackOnly);
    const OEMDEV opened = live();
    platform::clear_message_box_calls();
    ASSERT_TRUE(script::select_index(dlg, kTextGray, kBlackOnly));
    OEMDEV expected = opened;
    if (!refused) expected.ColorChar.nMkBlack = kBlackOnly;
    EXPECT_EQ(std::memcmp(&live(), &expected, sizeof(OEMDEV)), 0);
    EXPECT_EQ(data_of(dlg, kTextGray), static_cast<ULONG_PTR>(expected.ColorChar.nMkBlack));
    const auto boxes = platform::message_box_calls();
    if (!refused) {
      EXPECT_TRUE(boxes.empty());
      continue;
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, MB_ICONWARNING);
    EXPECT_FALSE(boxes[0].caption.empty());
    EXPECT_NE(boxes[0].text.find(u"Black Only cannot be used with the Adobe RGB (1998) source."), std::u16string::npos)
        << platform::to_utf8(boxes[0].text);
  }
}

// Template 2529 through the real library: the model's texts, a change the
// model's rules take, Default and Cancel on the record's bytes.
TEST_F(ColorSettingRealUiproc, Template2529Scenario) {
  live().nJpegCompressRatio = 0x42;  // outside the dialog
  HWND dlg = open(&sheet_.page, 2529);
  ASSERT_TRUE(dlg);
  char16_t caption[64] = {};
  GetWindowTextW(dlg, caption, 64);
  EXPECT_EQ(std::u16string(caption), u"Color Settings");
  const OEMDEV opened = saved();
  ASSERT_GE(SendDlgItemMessageW(dlg, 1332, CB_GETCOUNT, 0, 0), 2);
  const int second = static_cast<int>(SendDlgItemMessageW(dlg, 1332, CB_GETITEMDATA, 1, 0));
  ASSERT_TRUE(script::select_index(dlg, 1332, 1));
  EXPECT_EQ(live().ColorImage.nScreen, second) << "the model's rules take it";
  OEMDEV expected = opened;
  expected.ColorImage.nScreen = static_cast<BYTE>(second);
  EXPECT_EQ(std::memcmp(&live(), &expected, sizeof(OEMDEV)), 0);
  ASSERT_TRUE(script::click(dlg, 1032));
  EXPECT_EQ(live().ColorImage.nScreen, Sheet_GetDefaultOEMDev(&sheet_.page, nullptr)->ColorImage.nScreen);
  EXPECT_EQ(live().nJpegCompressRatio, 0x42);
  ASSERT_TRUE(script::click(dlg, IDCANCEL));
  EXPECT_EQ(std::memcmp(&live(), &opened, sizeof(OEMDEV)), 0) << "Cancel";
}

TEST_P(ColorSettingEitherUiproc, RefreshKeepsSelectionsThatStillExist) {
  HWND dlg = open(&sheet_.page);
  ASSERT_TRUE(dlg);
  const LRESULT last = SendDlgItemMessageW(dlg, 1504, CB_GETCOUNT, 0, 0) - 1;
  ASSERT_TRUE(script::select_index(dlg, 1504, static_cast<int>(last)));
  ASSERT_TRUE(script::select_index(dlg, 1522, 1));
  const ULONG_PTR halftone = data_of(dlg, 1522);
  // The printer gained an RGB-source profile: the list is read again.
  sheet_.rgb.push_back(devproc_test::profile(u"RGB4", u"Proof", 1));
  sheet_.context->doc.WorkData.pRgbProfiles = sheet_.rgb.data();
  sheet_.context->doc.WorkData.cRgbProfiles = static_cast<DWORD>(sheet_.rgb.size());
  BOOL handled = FALSE;
  EXPECT_EQ(g_hook(2505, dlg, 1124, 0, 0, &handled), 1);
  EXPECT_TRUE(handled);
  EXPECT_EQ(data_of(dlg, 1522), halftone);
  EXPECT_EQ(SendDlgItemMessageW(dlg, 1504, CB_GETCOUNT, 0, 0), last + 2) << "one profile more";
  EXPECT_EQ(data_of(dlg, 1504), 256u + 2) << "the stored value, still an entry of the list";
}

TEST_F(ColorSettingWithUiproc, DefaultRunsTheInitialPassAndHints) {
  HWND dlg = open(&sheet_.page);
  ASSERT_TRUE(dlg);
  journal_after_opening();
  ASSERT_TRUE(script::click(dlg, 1032));
  EXPECT_EQ(calls(), "constraints 0 -> 199\nhints 128");
}

TEST_F(ColorSettingWithUiproc, DownloadManagerNotInstalledDisablesItsButton) {
  uiproc_->set_dl_manager(false);
  HWND dlg = open(&sheet_.page);
  ASSERT_TRUE(dlg);
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(dlg, 1393)));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, 1393)));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, 1528)));
}

TEST_P(ColorSettingEitherUiproc, HelpGoesToTheDriversHelpFile) {
  HWND dlg = open(&sheet_.page);
  ASSERT_TRUE(dlg);
  platform::clear_help_calls();
  // On this system the help button opens the topic; item help does nothing.
  BOOL handled = FALSE;
  EXPECT_EQ(g_hook(2505, dlg, WM_COMMAND, IDHELP, 0, &handled), 0);
  EXPECT_TRUE(handled);
  ASSERT_TRUE(script::help(GetDlgItem(dlg, 1504)));
  ASSERT_TRUE(script::context_menu(GetDlgItem(dlg, 1509)));
  auto calls = platform::help_calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].viewer, platform::HelpCall::Viewer::Html);
  EXPECT_EQ(calls[0].file, (root_.driver_dir() / "drvcommon.CHM").u16string());
  EXPECT_EQ(calls[0].command, HH_HELP_CONTEXT);
  EXPECT_EQ(calls[0].data, 6633u);

  // Before 6.0 item help goes to the old viewer with the template's table.
  platform::set_reported_version(5, 1);
  platform::clear_help_calls();
  ASSERT_TRUE(script::help(GetDlgItem(dlg, 1504)));
  handled = FALSE;
  EXPECT_EQ(g_hook(2505, dlg, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(GetDlgItem(dlg, 1509)), 0, &handled), 0);
  EXPECT_TRUE(handled);
  platform::set_reported_version(0, 0);
  calls = platform::help_calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].command, HELP_WM_HELP);
  EXPECT_EQ(calls[0].window, GetDlgItem(dlg, 1504));
  EXPECT_EQ(calls[1].command, HELP_CONTEXTMENU);
  EXPECT_EQ(calls[1].window, GetDlgItem(dlg, 1509));
  EXPECT_EQ(calls[0].file, (root_.driver_dir() / "drvcommon.HLP").u16string());
  const auto& ids = calls[0].ids;
  auto help_of = [&](DWORD control) -> long long {
    for (const auto& [id, help] : ids)
      if (id == control) return help;
    return -2;
  };
  const struct {
    DWORD control;
    long long help;
  } expected[] = {{1504, 6650}, {1502, 6650}, {2509, 6677}, {1599, 6860}, {1592, 6865}, {1627, 6855},
                  {1501, 6640}, {1473, 6730}, {1523, 0xFFFFFFFF}, {1069, 0xFFFFFFFF}, {1032, 9510},
                  {1528, 6850}, {1393, 6840}, {1503, -2}, {1634, -2}, {1475, -2}};
  for (const auto& e : expected) EXPECT_EQ(help_of(e.control), e.help) << e.control;
}

// Small model images beside devproc: the download-manager switch off, and
// no model record at all.
class ColorSettingModels : public windows_test::WindowTest {
 protected:
  HWND open_with_model(const settings_test::ModelImage* image) {
    std::filesystem::remove(root_.driver_dir() / "devproc.VPD");
    if (image) image->write(root_.driver_dir());
    uiproc_ = std::make_unique<UiprocStandIn>(root_);
    devproc_ = std::make_unique<Deliverable>("devproc");
    dialogres_ = std::make_unique<Deliverable>("dialogres");
    g_hook = devproc_->get<HookFn>("DDProc_DlgProc");
    g_template = 2505;
    if (!g_hook) return nullptr;
    dialog_ = CreateDialogParamW(dialogres_->module(), MAKEINTRESOURCEW(2505), nullptr, host_proc,
                                 reinterpret_cast<LPARAM>(&sheet_.page));
    if (dialog_) ShowWindow(dialog_, SW_SHOW);
    return dialog_;
  }
  void TearDown() override {
    if (dialog_) DestroyWindow(dialog_);
    WindowTest::TearDown();
  }
  testing_support::TempRoot root_;
  std::unique_ptr<UiprocStandIn> uiproc_;
  std::unique_ptr<Deliverable> devproc_, dialogres_;
  Sheet sheet_;
  HWND dialog_ = nullptr;
};

TEST_F(ColorSettingModels, DownloadManagerSwitchOffHidesTheButtonThoughInstalled) {
  settings_test::ModelImage image;
  image.table_section("FeatureSetting", {{"Dlg_ColorSetting", "TYPE4"}, {"ColorSetting_DLMgr", "Disable"}});
  HWND dlg = open_with_model(&image);
  ASSERT_TRUE(dlg);
  EXPECT_NE(uiproc_->journal().find("dl manager"), std::string::npos);
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(dlg, 1393)));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, 1393)));
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(dlg, 1528)));
}

TEST_F(ColorSettingModels, WithoutAModelRecordTheHookStillRoutes) {
  HWND dlg = open_with_model(nullptr);
  ASSERT_TRUE(dlg);
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(dlg, 1393)));
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(dlg, 1528)));
  EXPECT_GT(SendDlgItemMessageW(dlg, 1354, CB_GETCOUNT, 0, 0), 0) << "the built-in lists";
  ASSERT_TRUE(script::select_index(dlg, 1332, 1));
  EXPECT_EQ(sheet_.live->ColorImage.nScreen, data_of(dlg, 1332));
}

// Without uiproc beside devproc: the template's own texts, no constraint
// checks, and the lists, OK, Cancel and Default still work.
TEST_F(ColorSetting2505, WorksWithoutUiproc) {
  std::filesystem::remove(root_.driver_dir() / "uiproc.so");
  HWND dlg = open(&sheet_.page);
  ASSERT_TRUE(dlg);
  char16_t caption[64] = {};
  GetWindowTextW(dlg, caption, 64);
  EXPECT_EQ(std::u16string(caption), u"Color Setting");
  const OEMDEV opened = saved();
  ASSERT_TRUE(script::select_index(dlg, 1516, 1));
  EXPECT_EQ(live().ColorGraphics.nColorChg, data_of(dlg, 1516)) << "every change stays as made";
  ASSERT_TRUE(script::click(dlg, 1032));
  const OEMDEV* defaults = Sheet_GetDefaultOEMDev(&sheet_.page, nullptr);
  ASSERT_NE(defaults, nullptr);
  EXPECT_EQ(live().ColorGraphics.nColorChg, defaults->ColorGraphics.nColorChg);
  ASSERT_TRUE(script::select_index(dlg, 1519, 1));
  ASSERT_TRUE(script::click(dlg, IDCANCEL));
  EXPECT_EQ(std::memcmp(&live(), &opened, sizeof(OEMDEV)), 0);
}

// A picture of the dialog with the model's texts, the stand-in's stop icons
// and the printer's profiles in the lists.
TEST_F(ColorSettingWithUiproc, Picture) {
  live().nCharRGBColor.set(256 + 0);
  HWND dlg = open(&sheet_.page);
  ASSERT_TRUE(dlg);
  testing_support::write_snapshot(dlg, "color_setting_2505");
}

// The dialog through the real library after its constraint pass: the Adobe
// RGB (1998) sources lock colour matching and show their balloons.
TEST_F(ColorSettingRealUiproc, PictureWithBalloons) {
  live().nCharRGBColor.set(kAdobeRgb);
  HWND dlg = open(&sheet_.page);
  ASSERT_TRUE(dlg);
  for (int id : {1402, 1400, 1515}) EXPECT_TRUE(balloon_shown(dlg, id)) << id;
  testing_support::write_snapshot(dlg, "color_setting_2505_balloons");
}

}  // namespace
