// The settings dialogs run their constraint passes as ordinary controls (no
// device option): a rule that locks one of their choices locks it as the
// dialog opens, and a rule that forbids a choice refuses the click.
#include "page_dialog_fixture.h"

#include <string>

namespace {

using namespace page_dialog;

constexpr char16_t kPrinter[] = u"Dialog Constraint Printer";
constexpr int kMm = 1240, kInch = 1241;

struct Row {
  const char* name;
  Opener opener;
  int dialog;
  const char* feature;  // the unit item; its options are <prefix>MM and <prefix>Inch
  const char* prefix;
  BYTE OEMDEV::*unit;
};

constexpr Row kRows[] = {
    {"binding margin", {1, 101, 1288, 1052}, 117, "BindShift_Unit", "BindShift_", &OEMDEV::byBindingUnit},
    {"image shift", {1, 101, 1291, 1212}, 135, "ImgShiftPrn_Unit", "ImgShiftPrn_", &OEMDEV::byImageShiftUnit},
};

class DialogConstraintPass : public PageDialogTest {
 protected:
  DialogConstraintPass() : PageDialogTest(kPrinter) {}

  void use_rule(const Row& row, const std::string& kind, const std::string& action) {
    const std::string inch = std::string(row.prefix) + "Inch";
    ASSERT_NO_FATAL_FAILURE(use_rules("format: constraints\nversion: Ver_Cst \"1\"\nrule: " + kind +
                                      "\ntarget: " + row.feature + "\nvalue: " + row.feature + " = " + inch +
                                      "\nwhen: Copies >= 0\n" + action + "\n"));
  }
};

TEST_F(DialogConstraintPass, LockRuleLocksTheChoiceAsTheDialogOpens) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    ASSERT_NO_FATAL_FAILURE(use_rule(row, "change", "chgmsg: 10\nlock: 0"));
    open(row.opener, row.dialog, [&](HWND dialog, OEMDEV&) {
      EXPECT_TRUE(platform::script::enabled(GetDlgItem(dialog, kMm)));
      EXPECT_FALSE(platform::script::enabled(GetDlgItem(dialog, kInch)));
    });
  }
}

TEST_F(DialogConstraintPass, ProhibitRuleRefusesTheClick) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    ASSERT_NO_FATAL_FAILURE(use_rule(row, "prohibit", "cstmsg: 10"));
    open(
        row.opener, row.dialog,
        [&](HWND dialog, OEMDEV& r) {
          ASSERT_TRUE(platform::script::click(dialog, kInch));
          EXPECT_EQ(r.*row.unit, 0);
          EXPECT_EQ(IsDlgButtonChecked(dialog, kMm), static_cast<UINT>(BST_CHECKED));
          EXPECT_FALSE(platform::message_box_calls().empty());
        },
        [&](OEMDEV& r) { r.*row.unit = 0; });
  }
}

}  // namespace
