// DoConstraints through the real uiproc.so: the colour settings dialog 2505,
// which devproc's hook runs and checks through the export, refusing a colour
// choice by a rule of the model; and a damaged rule file, which leaves the
// engine without rules.
#include "constraint_engine.h"
#include "control_ids.h"
#include "devproc/profile_sheet.h"
#include "support/deliverable.h"
#include "support/temp_root.h"
#include "uiproc_state.h"
#include "windows/window_fixture.h"

#include <constraint_engine.h>
#include <message_tables.h>
#include <modal_dialogs.h>
#include <colour_setting_dialog.h>

#include <common/modeldata/text_section.h>
#include <common/peers/uiproc_calls.h>
#include <common/records/constraint_records.h>

#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/files.h>
#include <platform/messages.h>
#include <platform/msgbox.h>
#include <platform/script.h>
#include <platform/window.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace script = platform::script;

// Takes the list of this thread's windows once and walks it. Destroying a window also destroys its
// children, so a handle later in the list may already be dead when its turn comes; hence the
// IsWindow test before each call.
void destroy_thread_windows() {
  for (HWND h : windows_test::thread_windows())
    if (IsWindow(h)) DestroyWindow(h);
}

// Writes the rule text beside its target and has the vpdc tool compile it to psuiplug.VPD in the
// same folder. The paths stand in single quotes so that a blank in one does not split the shell
// command. The function must return void because ASSERT_EQ leaves by a plain return.
void compile_rules(const std::filesystem::path& folder, const std::string& rules) {
  const auto source = folder / "rules.vpds";
  // The stream is a temporary, closed at the end of this statement, so the whole text is on disk
  // before the compiler reads it.
  std::ofstream(source) << rules;
  const std::string cmd = (testing_support::build_bin_dir() / "vpdc").string() + " compile -o '" +
                          (folder / "psuiplug.VPD").string() + "' '" + source.string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
}

// The model refuses Black Only gray treatment for text while the text's RGB
// source is Adobe RGB (1998); with Device RGB the same choice is taken.
class ColourRefusal : public AttachedModelTest {
 protected:
  // Scripts are cleared before the model is attached, message box records after it, so a box shown
  // during the base set-up is not counted by the test.
  void SetUp() override {
    script::clear_dialog_scripts();
    AttachedModelTest::SetUp();
    platform::clear_message_box_calls();
  }
  // Windows go first, while the model is still attached; the base class takes its part down last.
  void TearDown() override {
    destroy_thread_windows();
    script::clear_dialog_scripts();
    platform::clear_message_box_calls();
    AttachedModelTest::TearDown();
  }
  // One sheet serves both passes of the test's loop, so each pass must set the fields it depends
  // on.
  devproc_test::Sheet sheet_;
};

// Gives the text as a message box is expected to carry it. The expansion edits a buffer in place
// and needs the terminator inside the span; reading back through c_str() then cuts the result at
// the first NUL, whatever length the expansion leaves.
std::u16string expanded(std::u16string text) {
  text.push_back(u'\0');
  expand_line_breaks(std::span<char16_t>(text), LineBreaks::BlankLineFeed);
  return std::u16string(text.c_str());
}

TEST_F(ColourRefusal, AColourChoiceTheModelRefusesAnswers101AndLeavesFieldAndCombo) {
  constexpr LRESULT kBlackOnly = 2;
  constexpr int16_t kDeviceRgb = 0, kAdobeRgb = 128;
  // The same choice is made twice and only the RGB source differs, so the refusal in the second
  // pass can be put down to that source alone.
  for (int16_t source : {kDeviceRgb, kAdobeRgb}) {
    SCOPED_TRACE(source);
    const bool refused = source == kAdobeRgb;
    sheet_.live->nCharRGBColor = source;
    sheet_.live->ColorChar.nMkBlack = 0;
    platform::clear_message_box_calls();
    // Neither pass expects -1, so a script that never runs fails the checks below instead of
    // passing by chance.
    LRESULT shown = -1;
    int field = -1;
    bool option_listed = false;
    // Queued before the dialog opens, because ShowColorSettingDlg returns only once the dialog is
    // closed. The script writes to locals by reference, which are alive for that whole call.
    script::queue_dialog_script([&](const script::ModalDialog& d) {
      // The entry at index 2 must also carry the value 2. Only then does selecting by index below
      // choose the value that the field is compared with.
      option_listed = SendDlgItemMessageW(d.dialog, IDC_TEXT_GRAY, CB_GETITEMDATA, kBlackOnly, 0) == kBlackOnly;
      EXPECT_TRUE(script::select_index(d.dialog, IDC_TEXT_GRAY, static_cast<int>(kBlackOnly)));
      // Combo and field are read while the dialog is still open, so they show what the choice
      // itself did, before Cancel has any say.
      shown = SendDlgItemMessageW(d.dialog, IDC_TEXT_GRAY, CB_GETCURSEL, 0, 0);
      field = sheet_.live->ColorChar.nMkBlack;
      EXPECT_TRUE(script::click(d.dialog, IDCANCEL));
    });
    EXPECT_EQ(ShowColorSettingDlg(nullptr, &sheet_.page), IDCANCEL);
    EXPECT_TRUE(option_listed);
    const auto calls = platform::message_box_calls();
    if (!refused) {
      EXPECT_EQ(shown, kBlackOnly);
      EXPECT_EQ(field, kBlackOnly);
      EXPECT_TRUE(calls.empty());
      continue;
    }
    EXPECT_EQ(shown, 0) << "the combo shows the setting as it was";
    EXPECT_EQ(field, 0) << "the field as it was";
    // Stops the test unless there is exactly one box, since the lines below index calls[0].
    ASSERT_EQ(calls.size(), 1u);
    const MsgStrTable* texts = message_table(MsgTable::CstMessageStr);
    EXPECT_EQ(calls[0].caption, message_text(texts, 0)) << "the model's caption";
    EXPECT_FALSE(calls[0].caption.empty());
    EXPECT_EQ(calls[0].type & MB_ICONMASK, MB_ICONWARNING);
    // Without this, an absent text 30 would drop out of both sides of the next comparison
    // unnoticed.
    EXPECT_FALSE(message_text(texts, 30).empty());
    // The expected text is entry 1 followed by entry 30, joined first and expanded as a whole.
    EXPECT_EQ(calls[0].text, expanded(std::u16string(message_text(texts, 1)) + std::u16string(message_text(texts, 30))))
        << "the model's warning";
  }
}

// The same change rule, whole and damaged: the damaged file gives the engine
// no rules, and every call accepts and changes nothing.
constexpr const char* kCollateRule = R"(format: constraints
version: Ver_Cst "1"
rule: change
target: Collate
value: Collate = CollateON
cond: Copies < 5
cond: Copies >= 0
tokens: 0 1 and end
chgmsg: 1
)";

class DamagedRules : public testing_support::RootTest {};

// Runs the rule whole, then with each kind of damage. The whole pass proves that the rule does act
// on this sheet, which gives the "nothing changed" results of the damaged passes their meaning.
TEST_F(DamagedRules, AnEmptyRuleSetAcceptsEveryCallAndChangesNothing) {
  enum class Damage { None, TokenPastItsConditions, CountPastItsTable };
  for (Damage damage : {Damage::None, Damage::TokenPastItsConditions, Damage::CountPastItsTable}) {
    SCOPED_TRACE(static_cast<int>(damage));
    // Compiled anew in each pass, which overwrites the damaged file of the pass before.
    compile_rules(root_.driver_dir(), kCollateRule);
    if (damage != Damage::None) {
      const auto path = root_.driver_dir() / "psuiplug.VPD";
      std::vector<char> bytes(std::filesystem::file_size(path));
      std::ifstream(path, std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      // Reads a table's 32-bit file position from the header field at the given byte offset.
      // memcpy is used because the bytes carry no alignment for a uint32_t.
      const auto offset = [&](size_t field) {
        uint32_t at = 0;
        std::memcpy(&at, bytes.data() + field, sizeof at);
        return static_cast<size_t>(at);
      };
      if (damage == Damage::TokenPastItsConditions) {
        // The second token names a third condition.
        const size_t at = offset(offsetof(ConstraintFileHeader, dwTokens)) + 4;
        // Tokens are four bytes each, so +4 is the low byte of the second one in "0 1 and end".
        // Conditions are numbered 0 and 1; the value 2 points past them. The assertion guards the
        // layout this patch relies on.
        ASSERT_EQ(bytes[at], 1);
        bytes[at] = 2;
      } else {
        // The rule's condition count, behind its kind, runs past the table.
        const size_t at = offset(offsetof(ConstraintFileHeader, dwRules)) + 4;
        // The rule has two conditions, so its count reads 2 before the patch and 200 after it.
        ASSERT_EQ(bytes[at], 2);
        bytes[at] = static_cast<char>(200);
      }
      std::ofstream(path, std::ios::binary | std::ios::trunc)
          .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // The libraries come after the rule file is in its final state, so that the engine meets this
    // pass's file.
    testing_support::Deliverable uiproc("uiproc");
    testing_support::Deliverable dialogres("dialogres");
    auto do_constraints = uiproc.get<peers::uiproc::DoConstraintsFn>("DoConstraints");
    ASSERT_TRUE(do_constraints);
    devproc_test::Sheet sheet;
    HWND page = CreateDialogParamW(dialogres.module(), MAKEINTRESOURCEW(100), nullptr,
                                   [](HWND, UINT m, WPARAM, LPARAM) -> INT_PTR { return m == WM_INITDIALOG; }, 0);
    ASSERT_NE(page, nullptr);
    // Adds the two controls by hand. BS_CHECKBOX does not toggle by itself, so a check mark on
    // 1014 can only come from an explicit call.
    for (auto [id, cls, style] : {std::tuple{1014, WC_BUTTONW, DWORD{BS_CHECKBOX}}, std::tuple{1011, WC_EDITW, DWORD{0}}})
      CreateWindowExW(0, cls, u"", WS_CHILD | WS_VISIBLE | style, 0, 0, 20, 20, page,
                      reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
    EXPECT_EQ(do_constraints(0, page, nullptr, 0, -1, 0), 0) << "no sheet";
    // The sheet is found through the page's DWLP_USER; until this line the call has none and
    // answers 0.
    SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(&sheet.page));
    EXPECT_EQ(do_constraints(1, page, nullptr, 0, -1, 0), 0) << "bind only";
    EXPECT_EQ(sheet.live->bCollate, 0);
    platform::clear_message_box_calls();
    // A copy of the settings to compare with byte by byte, so a change to any field would show.
    const OEMDEV before = *sheet.live;
    EXPECT_EQ(do_constraints(0, page, nullptr, 0, -1, 0), 199);
    if (damage == Damage::None) {
      EXPECT_EQ(sheet.live->bCollate, 1) << "the whole rule takes effect";
      EXPECT_EQ(IsDlgButtonChecked(page, 1014), BST_CHECKED);
    } else {
      EXPECT_EQ(std::memcmp(&before, sheet.live.get(), sizeof before), 0);
      EXPECT_EQ(IsDlgButtonChecked(page, 1014), BST_UNCHECKED);
      // Three copies meet both conditions, 3 < 5 and 3 >= 0, so the intact rule would apply here
      // too. The second snapshot is taken after this edit so that the edit itself is not counted
      // as a change.
      sheet.live->nCopies = 3;
      const OEMDEV changed = *sheet.live;
      EXPECT_EQ(do_constraints(0, page, nullptr, 1011, -1, 7), 199);
      EXPECT_EQ(std::memcmp(&changed, sheet.live.get(), sizeof changed), 0);
    }
    EXPECT_TRUE(platform::message_box_calls().empty());
    // The page holds a pointer to this pass's sheet and must go before the sheet does.
    DestroyWindow(page);
  }
}

// What a call records of its sheet before the pass, through this process's
// uiproc code.
class CallFacts : public AttachedModelTest {};

TEST_F(CallFacts, EachCallRecordsItsSheet) {
  UniqueHwnd page(CreateDialogParamW(folder_module_.get(), MAKEINTRESOURCEW(100), nullptr,
                                     [](HWND, UINT m, WPARAM, LPARAM) -> INT_PTR { return m == WM_INITDIALOG; }, 0));
  ASSERT_TRUE(page);
  // The calls below write to this same record, so the reference shows the state after the latest
  // one.
  ConstraintCallFacts& facts = constraint_call_facts();
  facts = {};
  // A marker no call here passes as its index: as long as it reads 77, nothing has been recorded.
  facts.nDevOptIndex = 77;
  EXPECT_EQ(DoConstraints(0, page.get(), nullptr, 0, 3), 0) << "no sheet";
  EXPECT_EQ(facts.nDevOptIndex, 77) << "nothing recorded";

  devproc_test::Sheet document;
  document.context->doc.DevOpt.DisplayConstMsg = 0;
  document.context->doc.WorkData.bPaperListsLoaded = 1;
  SetWindowLongPtrW(page.get(), DWLP_USER, reinterpret_cast<LONG_PTR>(&document.page));
  EXPECT_EQ(DoConstraints(1, page.get(), nullptr, 0, 3), 0) << "bind only";
  EXPECT_EQ(facts.nDevOptIndex, 77);
  EXPECT_EQ(DoConstraints(0, page.get(), nullptr, 0, -5), kConstraintsAccepted);
  // A negative index is recorded as -1, so -5 becomes -1, while the 2 passed further down is kept.
  EXPECT_EQ(facts.nDevOptIndex, -1);
  EXPECT_FALSE(facts.bPrinterSheet);
  EXPECT_FALSE(facts.bStandby);
  EXPECT_EQ(facts.nDisplayConstMsg, 0);
  EXPECT_TRUE(facts.bPaperListsLoaded);
  EXPECT_EQ(facts.oemdev, document.live.get());
  EXPECT_EQ(facts.work, &document.context->doc.WorkData);
  // Compares addresses: the recorded list is a view of the sheet's own storage, not a copy.
  EXPECT_EQ(static_cast<const void*>(facts.fixed_list.data()), document.context->doc.WorkData.FixSettingList);
  EXPECT_EQ(facts.fixed_list.size(), kFixSettingListSize);

  auto printer = std::make_unique<SheetContext>();
  printer->byBuilt = 1;
  printer->byKind = kSheetPrinter;
  printer->prn.DevOpt.DisplayConstMsg = 1;
  PROPSHEETPAGEW printer_page{};
  // The context hangs on the page's lParam, and its kind decides which settings the call records.
  printer_page.lParam = reinterpret_cast<LPARAM>(printer.get());
  SetWindowLongPtrW(page.get(), DWLP_USER, reinterpret_cast<LONG_PTR>(&printer_page));
  EXPECT_EQ(DoConstraints(0, page.get(), nullptr, 1011, 2), kConstraintsAccepted);
  EXPECT_EQ(facts.nDevOptIndex, 2);
  EXPECT_TRUE(facts.bPrinterSheet);
  EXPECT_EQ(facts.nDisplayConstMsg, 1);
  // The document call before left this true, so the printer sheet's call has replaced it.
  EXPECT_FALSE(facts.bPaperListsLoaded);
  EXPECT_EQ(facts.oemdev, &printer->prn.OEMDev);

  SetWindowLongPtrW(page.get(), DWLP_USER, reinterpret_cast<LONG_PTR>(&document.standby_page));
  EXPECT_EQ(DoConstraints(0, page.get(), nullptr, 0, -1), kConstraintsAccepted);
  EXPECT_TRUE(facts.bStandby);
  EXPECT_FALSE(facts.bPrinterSheet);
  EXPECT_EQ(facts.nDisplayConstMsg, 1) << "no device options: messages on";
  EXPECT_EQ(facts.oemdev, nullptr);
  // The record points into sheets that end with this test; clearing it keeps those pointers from a
  // later one.
  facts = {};
}

// Nothing of an earlier call's printer stays for the next one; a page whose
// sheet holds no context is no printer sheet.
TEST_F(CallFacts, EachCallStartsAfresh) {
  UniqueHwnd page(CreateDialogParamW(folder_module_.get(), MAKEINTRESOURCEW(100), nullptr,
                                     [](HWND, UINT m, WPARAM, LPARAM) -> INT_PTR { return m == WM_INITDIALOG; }, 0));
  ASSERT_TRUE(page);
  ConstraintCallFacts& facts = constraint_call_facts();
  devproc_test::Sheet document;
  SetWindowLongPtrW(page.get(), DWLP_USER, reinterpret_cast<LONG_PTR>(&document.page));
  // Planted as leftovers of an earlier call, so that false afterwards can only come from the call
  // resetting them.
  facts.bRawOnly = facts.bConnection = facts.bPrinterAdmin = true;
  facts.bPaperListsLoaded = true;
  EXPECT_EQ(DoConstraints(0, page.get(), nullptr, 0, -1), kConstraintsAccepted);
  EXPECT_FALSE(facts.bRawOnly) << "the sheet has no printer";
  EXPECT_FALSE(facts.bConnection);
  EXPECT_FALSE(facts.bPrinterAdmin);


  // A zeroed page has an lParam of null, thus a sheet without a context.
  PROPSHEETPAGEW empty{};
  SetWindowLongPtrW(page.get(), DWLP_USER, reinterpret_cast<LONG_PTR>(&empty));
  // Set to true beforehand, since the call before may already have left it false and the check
  // would then prove nothing.
  facts.bPrinterSheet = true;
  DoConstraints(0, page.get(), nullptr, 0, -1);
  EXPECT_FALSE(facts.bPrinterSheet);
  facts = {};
}

}  // namespace
