// The enable rules the pages and their dialogs state, each checked both
// ways in the real document sheet: the controls a switch governs are
// enabled while it is on and disabled while it is off, and turning it off
// again takes them back.
#include "page_dialog_fixture.h"
#include "page_state.h"

#include <platform/dialog.h>
#include <platform/msgbox.h>
#include <platform/script.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

namespace script = platform::script;
using page_state::Move;

constexpr char16_t kPrinter[] = u"Enable Rules Printer";

struct Rule {
  const char* name;
  int tab;
  int page_id;
  std::vector<Move> on;   // what makes the governed controls usable
  std::vector<Move> off;  // what takes them back
  std::vector<int> governed;
};

const Rule kPageRules[] = {
    {"manual zoom", 0, 100, {{Move::kClick, 1228}}, {{Move::kClick, 1227}}, {1033, 1206}},
    {"page layout", 1, 101, {{Move::kCheck, 1779}}, {{Move::kUncheck, 1779}}, {1025, 1124}},
    {"binding margin", 1, 101, {{Move::kCheck, 1288}}, {{Move::kUncheck, 1288}}, {1052}},
    {"image shift", 1, 101, {{Move::kCheck, 1291}}, {{Move::kUncheck, 1291}}, {1212}},
    {"tab paper shift", 1, 101, {{Move::kCheck, 2306}}, {{Move::kUncheck, 2306}}, {2307}},
    {"booklet", 1, 101, {{Move::kPick, 1286, u"Booklet"}}, {{Move::kPick, 1286, u"1-Sided Printing"}}, {1128}},
    {"staple", 2, 110, {{Move::kCheck, 1026}}, {{Move::kUncheck, 1026}}, {1047}},
    {"hole punch", 2, 110, {{Move::kCheck, 1029}}, {{Move::kUncheck, 1029}}, {1050}},
    {"divide output", 2, 110, {{Move::kCheck, 1182}}, {{Move::kUncheck, 1182}}, {1184}},
    {"front cover", 3, 112, {{Move::kCheck, 1148}}, {{Move::kUncheck, 1148}}, {1305, 1311}},
    {"back cover", 3, 112, {{Move::kCheck, 1150}}, {{Move::kUncheck, 1150}}, {1314, 1316}},
    {"separator page", 3, 112, {{Move::kCheck, 1149}}, {{Move::kUncheck, 1149}}, {1317, 1327}},
    {"watermark", 4, 104, {{Move::kCheck, 1208}}, {{Move::kUncheck, 1208}}, {1255}},
    {"copy protection", 4, 104, {{Move::kCheck, 1164}}, {{Move::kUncheck, 1164}}, {1166}},
    {"date and time", 4, 104, {{Move::kCheck, 2113}}, {{Move::kUncheck, 2113}}, {2115}},
    {"page numbers", 4, 104, {{Move::kCheck, 2114}}, {{Move::kUncheck, 2114}}, {2115}},
    {"header and footer", 4, 104, {{Move::kCheck, 1202}}, {{Move::kUncheck, 1202}}, {2116, 1162}},
    {"print with black", 5, 2531, {{Move::kCheck, 2355}}, {{Move::kUncheck, 2355}}, {2356}},
    {"e-mail notification", 6, 187, {{Move::kCheck, 1218}}, {{Move::kUncheck, 1218}}, {1880}},
    {"user authentication", 7, 161, {{Move::kCheck, 1866}}, {{Move::kUncheck, 1866}}, {1867}},
    {"e-mail notification settings", 7, 161, {{Move::kCheck, 1218}}, {{Move::kUncheck, 1218}}, {1233}},
};

struct DialogRule {
  const char* name;
  page_dialog::Opener opener;
  int dialog;
  std::vector<Move> on;
  std::vector<Move> off;
  std::vector<int> governed;
};

const DialogRule kDialogRules[] = {
    // A job name of one's own needs a name for OK to take it.
    {"job name", {0, 100, 0, 1285}, 131, {{Move::kClick, 1416}, {Move::kSet, 1417, u"Report"}}, {{Move::kClick, 1414}},
     {1417}},
    {"date and time", {4, 104, 2113, 2115}, 191, {{Move::kCheck, 2237}}, {{Move::kUncheck, 2237}}, {2238}},
    {"page numbers",
     {4, 104, 2113, 2115},
     191,
     {{Move::kCheck, 2239}},
     {{Move::kUncheck, 2239}},
     {2240, 1376, 2241, 1378, 1051}},
    {"N-up border", {1, 101, 1779, 1124}, 116, {{Move::kCheck, 1837}}, {{Move::kUncheck, 1837}}, {1578}},
};

class EnableRules : public PageDialogTest {
 protected:
  EnableRules() : PageDialogTest(kPrinter) {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(PageDialogTest::SetUp());
    // The finisher and hole punch installed, so that their switches work.
    ASSERT_NO_FATAL_FAILURE(edit_devoption([](DevOption& d) {
      d.Option[5].set(1);
      d.Option[6].set(1);
    }));
  }

  static HWND show_tab(HWND sheet, int tab) {
    EXPECT_TRUE(script::select_index(script::find_control(sheet, kSheetTabId), tab));
    return reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
  }
  static void expect_enabled(HWND window, const std::vector<int>& ids, bool on, const char* when) {
    for (int id : ids) {
      EXPECT_TRUE(script::visible(GetDlgItem(window, id))) << id << " " << when;
      EXPECT_EQ(script::enabled(GetDlgItem(window, id)), on) << id << " " << when;
    }
  }
};

// Both ways, and again after leaving the page and coming back: the page's
// activation runs the same rules.
TEST_F(EnableRules, PageSwitchesGovernTheirControls) {
  platform::set_message_box_policy(
      [](const platform::MessageBoxCall& box) { return (box.type & MB_YESNO) ? IDYES : IDOK; });
  before_show_ = add_initialize_page;
  open_sheet_on(0, 100, [&](HWND sheet, HWND) {
    for (const Rule& rule : kPageRules) {
      SCOPED_TRACE(rule.name);
      HWND page = show_tab(sheet, rule.tab);
      ASSERT_EQ(GetDlgCtrlID(page), rule.page_id);
      ASSERT_NO_FATAL_FAILURE(page_state::make(page, rule.off));
      expect_enabled(page, rule.governed, false, "off");
      ASSERT_NO_FATAL_FAILURE(page_state::make(page, rule.on));
      expect_enabled(page, rule.governed, true, "on");
      ASSERT_NO_FATAL_FAILURE(reactivate(sheet, page));
      expect_enabled(page, rule.governed, true, "on, come back");
      ASSERT_NO_FATAL_FAILURE(page_state::make(page, rule.off));
      expect_enabled(page, rule.governed, false, "off again");
      ASSERT_NO_FATAL_FAILURE(reactivate(sheet, page));
      expect_enabled(page, rule.governed, false, "off, come back");
    }
  });
}

// In the dialogs, both ways: a switch governs its controls from the
// opening on.
TEST_F(EnableRules, DialogSwitchesGovernTheirControls) {
  platform::set_message_box_policy(
      [](const platform::MessageBoxCall& box) { return (box.type & MB_YESNO) ? IDYES : IDOK; });
  open_sheet_on(0, 100, [&](HWND sheet, HWND) {
    for (const DialogRule& rule : kDialogRules) {
      SCOPED_TRACE(rule.name);
      HWND page = show_tab(sheet, rule.opener.tab);
      ASSERT_EQ(GetDlgCtrlID(page), rule.opener.page_template);
      const auto enable_button = [&] {
        if (rule.opener.enabling_check)
          ASSERT_TRUE(script::set_check(page, rule.opener.enabling_check, BST_CHECKED));
      };
      ASSERT_NO_FATAL_FAILURE(enable_button());
      bool opened = false;
      script::queue_dialog_script([&](const script::ModalDialog& d) {
        ASSERT_EQ(d.template_id, rule.dialog);
        opened = true;
        ASSERT_NO_FATAL_FAILURE(page_state::make(d.dialog, rule.off));
        expect_enabled(d.dialog, rule.governed, false, "off");
        ASSERT_NO_FATAL_FAILURE(page_state::make(d.dialog, rule.on));
        expect_enabled(d.dialog, rule.governed, true, "on");
        ASSERT_NO_FATAL_FAILURE(page_state::make(d.dialog, rule.off));
        expect_enabled(d.dialog, rule.governed, false, "off again");
        ASSERT_NO_FATAL_FAILURE(page_state::make(d.dialog, rule.on));
        EXPECT_TRUE(script::click(d.dialog, IDOK));
      });
      ASSERT_TRUE(script::click(page, rule.opener.button));
      script::clear_dialog_scripts();
      ASSERT_TRUE(opened);
      // Opened on a record with the switch on, the dialog enables them at once.
      ASSERT_NO_FATAL_FAILURE(enable_button());
      script::queue_dialog_script([&](const script::ModalDialog& d) {
        expect_enabled(d.dialog, rule.governed, true, "opened on");
        ASSERT_NO_FATAL_FAILURE(page_state::make(d.dialog, rule.off));
        EXPECT_TRUE(script::click(d.dialog, IDOK));
      });
      ASSERT_TRUE(script::click(page, rule.opener.button));
      script::clear_dialog_scripts();
      // Where the page's own box is the dialog's switch, the page shows it
      // off now and the dialog cannot open so.
      if (rule.opener.enabling_check && !IsDlgButtonChecked(page, rule.opener.enabling_check)) continue;
      script::queue_dialog_script([&](const script::ModalDialog& d) {
        expect_enabled(d.dialog, rule.governed, false, "opened off");
        EXPECT_TRUE(script::click(d.dialog, IDCANCEL));
      });
      ASSERT_TRUE(script::click(page, rule.opener.button));
      script::clear_dialog_scripts();
    }
  });
}

// Each page runs the rule pass as it becomes current: a rule that holds
// from the start locks its control on every page the user comes to.
TEST_F(EnableRules, EveryPageLocksWhatARuleHoldsAsItIsShown) {
  const struct {
    int tab, page_id;
    const char* feature;
    int control;
  } locks[] = {
      {0, 100, "JobOffset", 1018},        {1, 101, "Rotate180", 1289},          {2, 110, "Staple", 1026},
      {3, 112, "FrontCover", 1148},       {4, 104, "Watermark", 1208},          {5, 2531, "TonerSave", 1009},
      {6, 187, "EmailNotify", 1218},      {7, 161, "UserAuthentication", 1866},
  };
  std::string rules = "format: constraints\nversion: Ver_Cst \"1\"\n";
  for (const auto& lock : locks) {
    const std::string f = lock.feature;
    rules += "rule: change\ntarget: " + f + "\nvalue: " + f + " = " + f + "Off\nwhen: Orientation == Portrait\n" +
             "chgmsg: 10\nlock: 0\n\n";
  }
  ASSERT_NO_FATAL_FAILURE(use_rules(rules));
  before_show_ = add_initialize_page;
  open_sheet_on(0, 100, [&](HWND sheet, HWND) {
    for (const auto& lock : locks) {
      SCOPED_TRACE(lock.feature);
      HWND page = show_tab(sheet, lock.tab);
      ASSERT_EQ(GetDlgCtrlID(page), lock.page_id);
      EXPECT_TRUE(script::visible(GetDlgItem(page, lock.control)));
      EXPECT_FALSE(script::enabled(GetDlgItem(page, lock.control)));
    }
  });
}

}  // namespace
