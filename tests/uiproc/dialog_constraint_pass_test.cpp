// The settings dialogs run their constraint passes as ordinary controls (no
// device option): a rule that locks one of their choices locks it as the
// dialog opens, and a rule that forbids a choice refuses the click.
#include "page_dialog_fixture.h"

#include <platform/common_controls.h>
#include <platform/system.h>

#include <string>

namespace {

using namespace page_dialog;

// Runs three settings dialogs through the same checks, one kRows entry each. The first two tests
// write a one-rule constraint file naming the row's second radio, open the dialog with the field
// at 0, and look at the radios and the record from inside it. The last test needs no rule: it
// opens the page itself, counts the thread's tooltip windows before, during and after the dialog,
// and cancels it from a dialog policy.
constexpr char16_t kPrinter[] = u"Dialog Constraint Printer";

// A choice of two radios: the first (value 0) stays free, the rules name
// the second.
struct Row {
  const char* name;
  Opener opener;
  int dialog;
  const char* feature;
  const char* ruled_option;
  int free_radio;
  int ruled_radio;
  // A pointer to member, so one loop body can reset and read a different byte of the record for
  // each row.
  BYTE OEMDEV::*field;
};

constexpr Row kRows[] = {
    {"binding margin", {1, 101, 1288, 1052}, 117, "BindShift_Unit", "BindShift_Inch", 1240, 1241,
     &OEMDEV::byBindingUnit},
    {"image shift", {1, 101, 1291, 1212}, 135, "ImgShiftPrn_Unit", "ImgShiftPrn_Inch", 1240, 1241,
     &OEMDEV::byImageShiftUnit},
    {"print position", {1, 101, 0, 1204}, 163, "PrintPosition", "PrnPos_BackEdge", 1892, 1894,
     &OEMDEV::nPrintPosition},
};

int tooltip_windows() {
  int n = 0;
  // Only top-level windows of this thread are enumerated; the captureless lambda converts to the
  // callback, so the counter travels through the LPARAM.
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND w, LPARAM count) {
        WCHAR name[64] = {};
        GetClassNameW(w, name, 64);
        if (std::u16string_view(name) == TOOLTIPS_CLASSW) ++*reinterpret_cast<int*>(count);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&n));
  return n;
}

class DialogConstraintPass : public PageDialogTest {
 protected:
  DialogConstraintPass() : PageDialogTest(kPrinter) {}

  // The condition Copies >= 0 holds for any count that is not negative, so the rule applies
  // without the test setting anything up. A fatal failure in here only leaves this helper, hence
  // the callers' own ASSERT_NO_FATAL_FAILURE.
  void use_rule(const Row& row, const std::string& kind, const std::string& action) {
    ASSERT_NO_FATAL_FAILURE(use_rules("format: constraints\nversion: Ver_Cst \"1\"\nrule: " + kind +
                                      "\ntarget: " + row.feature + "\nvalue: " + row.feature + " = " + row.ruled_option +
                                      "\nwhen: Copies >= 0\n" + action + "\n"));
  }
};

TEST_F(DialogConstraintPass, LockRuleLocksTheChoiceAsTheDialogOpens) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    ASSERT_NO_FATAL_FAILURE(use_rule(row, "change", "chgmsg: 10\nlock: 0"));
    open(
        row.opener, row.dialog,
        [&](HWND dialog, OEMDEV&) {
          EXPECT_TRUE(platform::script::enabled(GetDlgItem(dialog, row.free_radio)));
          EXPECT_FALSE(platform::script::enabled(GetDlgItem(dialog, row.ruled_radio)));
        },
        [&](OEMDEV& r) { r.*row.field = 0; });
  }
}

TEST_F(DialogConstraintPass, ProhibitRuleRefusesTheClick) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    ASSERT_NO_FATAL_FAILURE(use_rule(row, "prohibit", "cstmsg: 10"));
    open(
        row.opener, row.dialog,
        [&](HWND dialog, OEMDEV& r) {
          // The click itself must be delivered; the refusal shows in what follows: the field stays
          // 0, the free radio stays checked and a message box was recorded.
          ASSERT_TRUE(platform::script::click(dialog, row.ruled_radio));
          EXPECT_EQ(r.*row.field, 0);
          EXPECT_EQ(IsDlgButtonChecked(dialog, row.free_radio), static_cast<UINT>(BST_CHECKED));
          EXPECT_FALSE(platform::message_box_calls().empty());
        },
        [&](OEMDEV& r) { r.*row.field = 0; });
  }
}

// The dialogs' own balloon windows go with them; the print position dialog
// borrows the Layout page's.
TEST_F(DialogConstraintPass, BalloonWindowsCloseWithTheDialog) {
  namespace script = platform::script;
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    const bool own = row.dialog != 163;
    open_sheet_on(row.opener.tab, row.opener.page_template, [&](HWND, HWND page) {
      // A zero enabling check skips this step, and a box already ticked is not clicked again.
      if (row.opener.enabling_check && IsDlgButtonChecked(page, row.opener.enabling_check) != BST_CHECKED)
        ASSERT_TRUE(script::click(page, row.opener.enabling_check));
      const int before = tooltip_windows();
      // If the policy never meets the dialog, -1 stays and fails either comparison below, as a
      // count is at least 0.
      int inside = -1;
      script::set_dialog_policy([&](const script::ModalDialog& d) {
        if (d.template_id != row.dialog) return;
        inside = tooltip_windows();
        EXPECT_TRUE(script::click(d.dialog, IDCANCEL));
      });
      ASSERT_TRUE(script::click(page, row.opener.button));
      // The policy refers to locals of this callback, so it is removed before they go out of
      // scope.
      script::set_dialog_policy({});
      if (own) EXPECT_GT(inside, before);
      else EXPECT_GE(inside, before);
      EXPECT_EQ(tooltip_windows(), before);
    });
  }
}

}  // namespace
