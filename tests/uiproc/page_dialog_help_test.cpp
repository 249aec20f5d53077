// Help of the paper and layout dialogs opened from their pages: the Help
// button's context and the control's id in the dialog's item help table.
#include "page_dialog_fixture.h"

#include <platform/help.h>
#include <platform/messages.h>
#include <platform/spooler.h>
#include <platform/system.h>

#include <algorithm>
#include <regex>
#include <utility>

namespace {

using namespace page_dialog;

class PageDialogHelpTest : public PageDialogTest {
 protected:
  PageDialogHelpTest() : PageDialogTest(u"Dialog Help Printer") {}
};

// Each row yields two help calls in a fixed order, the Help button's first and the control's
// second, and the checks after the dialog closes read them by that position.
TEST_F(PageDialogHelpTest, ButtonAndItemHelp) {
  // The last row needs this: its dialog 2308 opens from page 110 with perfect binding enabled in
  // the model. The captured spaces are put back, so only the value changes.
  ASSERT_NO_FATAL_FAILURE(use_model([](std::string& text) {
    text = std::regex_replace(text, std::regex("PerfectBinding( *)= Disable"), "PerfectBinding$1= Enable");
  }));
  // In the first row, check box 1288 on page 101 enables button 1052, which opens dialog 117; Help
  // there must give 2290, and the item table must pair control 1362 with 2300.
  const struct {
    Opener from;
    int dialog;
    DWORD context;
    int control;
    DWORD control_context;
  } rows[] = {
      {{1, 101, 1288, 1052}, 117, 2290, 1362, 2300},
      {{1, 101, 1291, 1212}, 135, 2390, 1258, 2410},
      {{1, 101, 2306, 2307}, 2322, 12430, 2325, 12440},
      {{2, 110, 2304, 2305}, 2308, 12370, 2313, 12390},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.dialog);
    // Cleared for each row, or the count of two below would include earlier rows' calls.
    platform::clear_help_calls();
    open(row.from, row.dialog, [&](HWND dialog, OEMDEV&) {
      EXPECT_TRUE(script::click(dialog, IDHELP));
      // Item help reaches a viewer only before 6.0, with the dialog's table.
      platform::set_reported_version(5, 1);
      EXPECT_TRUE(script::help(GetDlgItem(dialog, row.control)));
      platform::set_reported_version(0, 0);
      EXPECT_TRUE(script::click(dialog, IDCANCEL));
    });
    const auto calls = platform::help_calls();
    // Stops here on a wrong count, since both entries are indexed next.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].data, row.context);
    const auto& ids = calls[1].ids;
    EXPECT_NE(std::find(ids.begin(), ids.end(), std::pair<DWORD, DWORD>(row.control, row.control_context)), ids.end());
  }
}

// With the developer's clipping check active, Help traces the binding
// margin dialog's texts instead of opening help.
TEST_F(PageDialogHelpTest, ClipTestTracesTheBindingMarginDialog) {
  const DWORD kind = 3;
  ASSERT_EQ(SetPrinterDataW(printer_.get(), u"ClipTest", REG_DWORD, reinterpret_cast<const BYTE*>(&kind), sizeof kind),
            static_cast<DWORD>(ERROR_SUCCESS));
  platform::clear_help_calls();
  platform::clear_debug_output();
  open({1, 101, 1288, 1052}, 117, [&](HWND dialog, OEMDEV&) {
    // The three left-hand keys are held only across the Help click and released before Cancel, so
    // no later input sees them down.
    for (int k : {VK_LCONTROL, VK_LSHIFT, VK_LMENU}) platform::set_key_state(k, true);
    EXPECT_TRUE(script::click(dialog, IDHELP));
    for (int k : {VK_LCONTROL, VK_LSHIFT, VK_LMENU}) platform::set_key_state(k, false);
    EXPECT_TRUE(script::click(dialog, IDCANCEL));
  });
  EXPECT_TRUE(platform::help_calls().empty());
  const std::vector<std::u16string> out = platform::debug_output();
  // Matches a part of a line, so text around the phrase does not matter; the order of the lines is
  // not checked.
  auto has = [&](std::u16string_view text) {
    return std::any_of(out.begin(), out.end(), [&](const auto& line) { return line.find(text) != line.npos; });
  };
  EXPECT_TRUE(has(u"Binding Margin Settings Dialog Start"));
  EXPECT_TRUE(has(u"Same on Both Sides"));
  EXPECT_TRUE(has(u"Binding Margin Settings Dialog Finish"));
}

}  // namespace
