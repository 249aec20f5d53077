// The Cover Page (112) and Finishing (110) pages on the real document sheet:
// psuiplug's sheet of a printer of the test root over the real uiproc, with
// the stand-in for devproc; models edited where a case needs another one.
#include "document_sheet_fixture.h"

#include <common/records/devoption_record.h>
#include <common/records/oemdev_record.h>
#include <common/records/option_rows.h>
#include <common/records/sheet_context.h>
#include <common/ui/sheet_accessors.h>

#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/driver_sheet.h>
#include <platform/loader.h>
#include <platform/messages.h>
#include <platform/msgbox.h>
#include <platform/propsheet.h>
#include <platform/resources.h>
#include <platform/script.h>
#include <platform/security.h>
#include <platform/snapshot.h>
#include <platform/spooler.h>
#include <platform/text.h>
#include <platform/users.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <algorithm>
#include <iterator>
#include <vector>

namespace {

namespace script = platform::script;

constexpr char16_t kPrinter[] = u"Finishing Printer";
constexpr int kFinishingTab = 2;
constexpr int kCoverTab = 3;

using namespace sheet_page;

class FinishingPages : public DocumentSheetTest {
 protected:
  FinishingPages() : DocumentSheetTest(kPrinter) {}

  void cover(const std::function<void(HWND sheet, HWND page)>& body) { open_sheet_on(kCoverTab, 112, body); }
  void finishing(const std::function<void(HWND sheet, HWND page)>& body) {
    open_sheet_on(kFinishingTab, 110, body);
  }
};

// The row flags the combo's entries carry (the rows themselves).
uint32_t row_flags(HWND page, int id, std::u16string_view text) {
  const int at = index_of(page, id, text);
  EXPECT_GE(at, 0) << id;
  const auto* head = reinterpret_cast<const OptionHead*>(SendDlgItemMessageW(page, id, CB_GETITEMDATA, at, 0));
  return head ? head->dwFlags : 0xFFFFFFFF;
}

// Without "OHP_Interleave_op" the mode combo and its label are hidden and
// the tray icon, label and combo move up by the smallest of their distances
// below the mode combo's top: here the icon's, the topmost (the icon itself
// lies collapsed until a balloon shows it).
TEST_F(FinishingPages, CoverTrayRowsTakeTheModeComboPlace) {
  RECT mode{}, icon{}, label{}, tray{};
  cover([&](HWND, HWND page) {
    EXPECT_TRUE(visible(page, 1320));
    mode = rect_of(page, 1320);
    // A stop icon lies collapsed until shown: its place is the template's.
    icon = {391, 150, 405, 164};
    MapDialogRect(page, &icon);
    label = rect_of(page, 1321);
    tray = rect_of(page, 1322);
  });
  ASSERT_NO_FATAL_FAILURE(use_model([](std::string& text) { erase_line(text, "OHP_Interleave_op"); }));
  cover([&](HWND, HWND page) {
    EXPECT_FALSE(visible(page, 1319));
    EXPECT_FALSE(visible(page, 1320));
    const int d = std::min({icon.top - mode.top, label.top - mode.top, tray.top - mode.top});
    EXPECT_EQ(rect_of(page, 1321).top, label.top - d);
    EXPECT_EQ(rect_of(page, 1322).top, tray.top - d);
    EXPECT_EQ(rect_of(page, 1322).left, tray.left);
    EXPECT_TRUE(visible(page, 1322));
  });
}

// Two uncollated copies: activation switches interleaving off and disables
// its mode combo without marking the sheet changed; leaving never fails.
TEST_F(FinishingPages, UncollatedCopiesSwitchInterleavingOff) {
  cover([&](HWND sheet, HWND page) {
    OEMDEV& r = record_of(page);
    r.bOHP = 1;
    r.nCopies.set(2);
    r.bCollate = 0;
    ASSERT_NO_FATAL_FAILURE(reactivate(sheet, page));
    EXPECT_EQ(r.bOHP, 0);
    EXPECT_FALSE(enabled(page, 1320));
    EXPECT_EQ(IsDlgButtonChecked(page, 1214), static_cast<UINT>(BST_UNCHECKED));
    EXPECT_FALSE(apply_enabled(sheet));
  });
}

// Each cover's mode and tray lists are open while its check is on.
TEST_F(FinishingPages, CoverChecksOpenTheirModeAndTrayLists) {
  const struct {
    int check, mode, tray;
  } covers[] = {{1148, 1305, 1311}, {1150, 1314, 1316}, {1149, 1317, 1327}};
  cover([&](HWND, HWND page) {
    for (const auto& c : covers) {
      SCOPED_TRACE(c.check);
      for (const UINT state : {BST_CHECKED, BST_UNCHECKED}) {
        ASSERT_TRUE(script::set_check(page, c.check, state));
        EXPECT_EQ(enabled(page, c.mode), state == BST_CHECKED);
        EXPECT_EQ(enabled(page, c.tray), state == BST_CHECKED);
      }
    }
  });
}

// On transparencies the interleave check is free: it stores the choice, opens
// its mode and tray lists and leaves the sheet something to apply.
TEST_F(FinishingPages, InterleaveCheckOnTransparenciesStoresTheChoice) {
  open_sheet_on(0, 100, [&](HWND sheet, HWND basic) {
    // The automatic tray with the model's transparency in it.
    OEMDEV& basic_record = record_of(basic);
    basic_record.nDefaultSource.set(7);
    basic_record.PTInfoAuto.nPaperType2.set(265);
    ASSERT_TRUE(script::select_index(script::find_control(sheet, kSheetTabId), kCoverTab));
    HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    OEMDEV& r = record_of(page);
    ASSERT_TRUE(enabled(page, 1214));
    ASSERT_FALSE(apply_enabled(sheet));
    for (const UINT state : {BST_CHECKED, BST_UNCHECKED}) {
      ASSERT_TRUE(script::set_check(page, 1214, state));
      EXPECT_EQ(r.bOHP, state == BST_CHECKED ? 1 : 0);
      EXPECT_EQ(enabled(page, 1320), state == BST_CHECKED);
      EXPECT_EQ(enabled(page, 1322), state == BST_CHECKED);
      EXPECT_TRUE(apply_enabled(sheet));
    }
  });
}

// Booklet covers (duplex 3 and the driver's booklets and covers): both
// covers on disable the back tray, and a front tray change sets the back
// tray too; without booklets the back tray stays free.
TEST_F(FinishingPages, BookletCoversShareTheFrontTray) {
  cover([&](HWND sheet, HWND page) {
    OEMDEV& r = record_of(page);
    // Set behind the page's back: the sheet's own passes would normalise
    // the booklet away on this paper, the page reads the record as it is.
    r.nDuplex = 3;
    ASSERT_TRUE(script::set_check(page, 1150, BST_CHECKED));
    ASSERT_TRUE(script::set_check(page, 1148, BST_CHECKED));
    EXPECT_EQ(r.nBackCoverTray.get(), r.nFrontCoverTray.get());
    EXPECT_FALSE(enabled(page, 1316));
    ASSERT_NO_FATAL_FAILURE(pick(page, 1311, u"Tray 2"));
    EXPECT_EQ(r.nFrontCoverTray.get(), 258);
    EXPECT_EQ(r.nBackCoverTray.get(), 258);
    EXPECT_EQ(script::text(GetDlgItem(page, 1316)), u"Tray 2");
    EXPECT_TRUE(apply_enabled(sheet));
  });
  cover([&](HWND, HWND page) {
    OEMDEV& r = record_of(page);
    ASSERT_TRUE(script::set_check(page, 1148, BST_CHECKED));
    ASSERT_TRUE(script::set_check(page, 1150, BST_CHECKED));
    EXPECT_TRUE(enabled(page, 1316));
    const int16_t back = r.nBackCoverTray.get();
    ASSERT_NO_FATAL_FAILURE(pick(page, 1311, u"Tray 3"));
    EXPECT_EQ(r.nBackCoverTray.get(), back);
  });
}

// Stored modes and trays no row holds: nothing selected, the pages can be
// left, nothing is stored.
TEST_F(FinishingPages, StoredValuesNoRowHoldsSelectNothing) {
  cover([&](HWND sheet, HWND page) {
    OEMDEV& r = record_of(page);
    r.nFrontCoverMode = 77;
    r.nFrontCoverTray.set(999);
    ASSERT_NO_FATAL_FAILURE(reactivate(sheet, page));
    EXPECT_EQ(selection(page, 1305), -1);
    EXPECT_EQ(selection(page, 1311), -1);
    ASSERT_NO_FATAL_FAILURE(reactivate(sheet, page));
    EXPECT_EQ(r.nFrontCoverMode, 77);
    EXPECT_EQ(r.nFrontCoverTray.get(), 999);
  });
  // The constraint pass binds the finishing rows and puts a value no row
  // holds back to a row's; a list left without a selection keeps the page
  // on it when leaving, and stores nothing.
  finishing([&](HWND sheet, HWND page) {
    OEMDEV& r = record_of(page);
    const BYTE order = r.nOutputMode;
    SendDlgItemMessageW(page, 1144, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    HWND tab = script::find_control(sheet, kSheetTabId);
    ASSERT_TRUE(script::select_index(tab, 0));
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)), page);
    EXPECT_EQ(GetFocus(), GetDlgItem(page, 1144));
    EXPECT_EQ(r.nOutputMode, order);
    // Hidden by its switch, the same list no longer holds the page.
    ShowWindow(GetDlgItem(page, 1144), SW_HIDE);
    ASSERT_TRUE(script::select_index(tab, 0));
    EXPECT_NE(reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)), page);
  });
}

// Binding at position 15 (also as the automatic edge, which is the left one
// for portrait Letter here) marks the staple and punch rows that do not fit
// it; the next activation clears and marks anew. A "4Bind" model marks
// nothing.
TEST_F(FinishingPages, BindingEdgeMarksStapleAndPunchRows) {
  struct Row {
    int combo;
    std::u16string_view text;
  };
  const Row rows[] = {{1047, u"1 Staple (Top Left)"}, {1047, u"1 Staple (Top Right)"}, {1047, u"2 Staples (Left)"},
                      {1047, u"2 Staples (Right)"},   {1047, u"2 Staples (Top)"},      {1050, u"2 Holes (Left)"},
                      {1050, u"2 Holes (Top)"},       {1050, u"4 Holes (Left)"}};
  // The rows marked, in the order of rows.
  const std::vector<bool> at_15 = {false, true, false, true, true, false, true, false};
  const std::vector<bool> none(std::size(rows), false);
  const struct {
    const char* name;
    BYTE binding;
    bool four_bind;
    std::vector<bool> marked;
  } cases[] = {{"left edge", 15, false, at_15}, {"automatic", 14, false, at_15}, {"4Bind model", 15, true, none}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.four_bind)
      ASSERT_NO_FATAL_FAILURE(use_model([](std::string& text) {
        const size_t at = text.find("BindingEdge          = MFP");
        if (at != std::string::npos) text.replace(at, 26, "BindingEdge          = 4Bind");
      }));
    finishing([&](HWND sheet, HWND page) {
      OEMDEV& r = record_of(page);
      r.nBinding = c.binding;
      ASSERT_NO_FATAL_FAILURE(reactivate(sheet, page));
      std::vector<bool> marked;
      for (const Row& row : rows) marked.push_back(row_flags(page, row.combo, row.text) != 0);
      EXPECT_EQ(marked, c.marked);
      if (c.four_bind) return;
      // The top edge: the marks of 15 cleared, those of 17 set.
      r.nBinding = 17;
      ASSERT_NO_FATAL_FAILURE(reactivate(sheet, page));
      EXPECT_NE(row_flags(page, 1047, u"2 Staples (Left)"), 0u);
      EXPECT_EQ(row_flags(page, 1047, u"2 Staples (Top)"), 0u);
      EXPECT_EQ(row_flags(page, 1050, u"2 Holes (Top)"), 0u);
      EXPECT_NE(row_flags(page, 1050, u"2 Holes (Left)"), 0u);
    });
  }
}

// Division off with a stored count outside the range takes the default.
TEST_F(FinishingPages, DivisionOffRestoresACountOutOfRange) {
  finishing([&](HWND sheet, HWND page) {
    OEMDEV& r = record_of(page);
    r.bPageLoop = 1;
    r.nPageLoopNum.set(2000);
    ASSERT_NO_FATAL_FAILURE(reactivate(sheet, page));
    ASSERT_TRUE(script::set_check(page, 1182, BST_UNCHECKED));
    EXPECT_EQ(r.bPageLoop, 0);
    EXPECT_EQ(r.nPageLoopNum.get(), 1);
    EXPECT_EQ(script::text(GetDlgItem(page, 1184)), u"1");
  });
}

}  // namespace

// The model's change rule moves the output tray to the finisher's when
// stapling or punching goes on. With the messages shown it asks first: Yes
// keeps the switch and the tray, No puts both back as they were.
TEST_F(FinishingPages, ChangeRuleQuestionKeepsOrUndoesTheSwitch) {
  const struct {
    int control;
    int answer;
  } cases[] = {{1026, IDNO}, {1026, IDYES}, {1029, IDNO}, {1029, IDYES}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.control << (c.answer == IDYES ? " yes" : " no"));
    int questions = 0;
    platform::set_message_box_policy([&](const platform::MessageBoxCall& call) {
      ++questions;
      EXPECT_EQ(call.caption, u"Settings Change");
      return c.answer;
    });
    finishing([&](HWND sheet, HWND page) {
      OEMDEV& r = record_of(page);
      // The finisher and the punch unit installed, the messages shown.
      DevOption& options = *Sheet_GetDevOption(sheet_of(page));
      options.Option[5].set(1);
      options.Option[6].set(1);
      options.DisplayConstMsg.set(1);
      const int16_t tray = r.nOutBin.get();
      ASSERT_FALSE(apply_enabled(sheet));
      ASSERT_NE(tray, 269);
      // One click: a check box that stays unchecked is clicked again by
      // set_check.
      ASSERT_TRUE(script::click(page, c.control));
      EXPECT_EQ(questions, 1);
      const bool kept = c.answer == IDYES;
      EXPECT_EQ(c.control == 1026 ? r.bStaple : r.bPunch, kept ? 1 : 0);
      EXPECT_EQ(IsDlgButtonChecked(page, c.control), kept ? BST_CHECKED : BST_UNCHECKED);
      EXPECT_EQ(r.nOutBin.get(), kept ? 269 : tray);
      EXPECT_EQ(selection(page, 1179), index_of(page, 1179, kept ? u"Finisher Tray" : u"Printer Default"));
      EXPECT_EQ(apply_enabled(sheet), kept);
    });
    platform::set_message_box_policy({});
  }
}

// Choices the model's prohibitions refuse: the warning, then the record and
// the controls as they were and the sheet unchanged. Stapling on
// transparencies (with the finisher installed, so that this is the reason),
// and a cover tray whose tray is not installed.
TEST_F(FinishingPages, RefusedChoicesLeaveRecordAndControl) {
  std::vector<platform::MessageBoxCall> boxes;
  platform::set_message_box_policy([&](const platform::MessageBoxCall& call) {
    boxes.push_back(call);
    return IDOK;
  });
  finishing([&](HWND sheet, HWND page) {
    OEMDEV& r = record_of(page);
    Sheet_GetDevOption(sheet_of(page))->Option[5].set(1);
    r.PTInfoAuto.nPaperType2.set(265);  // the automatic tray's media: "Transparency"
    ASSERT_NO_FATAL_FAILURE(reactivate(sheet, page));
    ASSERT_EQ(r.bStaple, 0);
    const bool changed = apply_enabled(sheet);
    const int mode = selection(page, 1047);
    boxes.clear();
    ASSERT_TRUE(script::click(page, 1026));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(u"transparencies"), std::u16string::npos) << platform::to_utf8(boxes[0].text);
    EXPECT_EQ(r.bStaple, 0);
    EXPECT_EQ(selection(page, 1047), mode);
    EXPECT_EQ(IsDlgButtonChecked(page, 1026), static_cast<UINT>(BST_UNCHECKED));
    EXPECT_FALSE(enabled(page, 1047));
    EXPECT_EQ(apply_enabled(sheet), changed);
  });
  // A list's refused row: the finisher's tray without the finisher.
  finishing([&](HWND sheet, HWND page) {
    OEMDEV& r = record_of(page);
    const int16_t bin = r.nOutBin.get();
    const int at = selection(page, 1179);
    ASSERT_GE(at, 0);
    boxes.clear();
    ASSERT_NO_FATAL_FAILURE(pick(page, 1179, u"Finisher Tray"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(r.nOutBin.get(), bin);
    EXPECT_EQ(selection(page, 1179), at);
    (void)sheet;
  });
  cover([&](HWND sheet, HWND page) {
    OEMDEV& r = record_of(page);
    ASSERT_TRUE(script::set_check(page, 1148, BST_CHECKED));
    const int16_t tray = r.nFrontCoverTray.get();
    const int at = selection(page, 1311);
    ASSERT_GE(at, 0);
    boxes.clear();
    ASSERT_NO_FATAL_FAILURE(pick(page, 1311, u"Tray 3"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(u"Tray 3"), std::u16string::npos) << platform::to_utf8(boxes[0].text);
    EXPECT_EQ(r.nFrontCoverTray.get(), tray);
    EXPECT_EQ(selection(page, 1311), at);
    (void)sheet;
  });
}

// A field of the settings record by name, read and written as a number.
struct FieldRow {
  const char* name;
  std::function<int64_t(const OEMDEV&)> get;
  std::function<void(OEMDEV&, int64_t)> set;
};
template <class F>
FieldRow field(const char* name, F OEMDEV::*member) {
  if constexpr (std::is_integral_v<F>)
    return {name, [member](const OEMDEV& r) { return static_cast<int64_t>(r.*member); },
            [member](OEMDEV& r, int64_t v) { r.*member = static_cast<F>(v); }};
  else
    return {name, [member](const OEMDEV& r) { return static_cast<int64_t>((r.*member).get()); },
            [member](OEMDEV& r, int64_t v) { (r.*member).set(static_cast<decltype((r.*member).get())>(v)); }};
}

// Restore defaults puts back every field of the page from the default
// record, shows it and marks the sheet changed; on a page already at its
// defaults it changes nothing and marks nothing.
TEST_F(FinishingPages, RestoreDefaultsPutsBackEveryFieldOfThePage) {
  const std::vector<FieldRow> finishing_fields = {
      field("bStaple", &OEMDEV::bStaple),
      field("nStapleMode", &OEMDEV::nStapleMode),
      field("bPunch", &OEMDEV::bPunch),
      field("nPunchNum", &OEMDEV::nPunchNum),
      field("bCenterStapleFold", &OEMDEV::bCenterStapleFold),
      field("bCenterErase", &OEMDEV::bCenterErase),
      field("bFolding", &OEMDEV::bFolding),
      field("nFoldingMode", &OEMDEV::nFoldingMode),
      field("bTrim", &OEMDEV::bTrim),
      field("bPageLoop", &OEMDEV::bPageLoop),
      field("nPageLoopNum", &OEMDEV::nPageLoopNum),
      field("nOutBin", &OEMDEV::nOutBin),
      field("nOutputMode", &OEMDEV::nOutputMode),
      field("bPileMode", &OEMDEV::bPileMode),
      field("bTandem", &OEMDEV::bTandem),
      field("bPerfectBinding", &OEMDEV::bPerfectBinding),
      field("bPaperArrangement", &OEMDEV::bPaperArrangement),
  };
  const std::vector<FieldRow> cover_fields = {
      field("bFrontCover", &OEMDEV::bFrontCover),
      field("nFrontCoverMode", &OEMDEV::nFrontCoverMode),
      field("nFrontCoverTray", &OEMDEV::nFrontCoverTray),
      field("bBackCover", &OEMDEV::bBackCover),
      field("nBackCoverMode", &OEMDEV::nBackCoverMode),
      field("nBackCoverTray", &OEMDEV::nBackCoverTray),
      {"CoverPrinter.bSeparator", [](const OEMDEV& r) { return int64_t{r.CoverPrinter.bSeparator}; },
       [](OEMDEV& r, int64_t v) { r.CoverPrinter.bSeparator = static_cast<BYTE>(v); }},
      {"CoverPrinter.nSeparatorMode", [](const OEMDEV& r) { return int64_t{r.CoverPrinter.nSeparatorMode}; },
       [](OEMDEV& r, int64_t v) { r.CoverPrinter.nSeparatorMode = static_cast<BYTE>(v); }},
      {"CoverPrinter.nSeparatorTray", [](const OEMDEV& r) { return int64_t{r.CoverPrinter.nSeparatorTray.get()}; },
       [](OEMDEV& r, int64_t v) { r.CoverPrinter.nSeparatorTray.set(static_cast<int16_t>(v)); }},
      field("bOHP", &OEMDEV::bOHP),
      field("nOHPMode", &OEMDEV::nOHPMode),
      field("nOHPTray", &OEMDEV::nOHPTray),
  };
  // A fresh printer's record is the default one.
  const auto check_restored = [](HWND sheet, HWND page, const std::vector<FieldRow>& fields) {
    OEMDEV& r = record_of(page);
    const OEMDEV d = r;
    // Untouched: nothing to put back.
    ASSERT_FALSE(apply_enabled(sheet));
    ASSERT_TRUE(script::click(page, 1032));
    EXPECT_FALSE(apply_enabled(sheet));
    for (const FieldRow& f : fields) f.set(r, f.get(d) == 0 ? 1 : 0);
    ASSERT_TRUE(script::click(page, 1032));
    for (const FieldRow& f : fields) EXPECT_EQ(f.get(r), f.get(d)) << f.name;
    EXPECT_TRUE(apply_enabled(sheet));
  };
  finishing([&](HWND sheet, HWND page) {
    ASSERT_NO_FATAL_FAILURE(check_restored(sheet, page, finishing_fields));
    const OEMDEV& r = record_of(page);
    EXPECT_EQ(IsDlgButtonChecked(page, 1026), r.bStaple ? BST_CHECKED : BST_UNCHECKED);
    EXPECT_EQ(selection(page, 1047), index_of(page, 1047, u"1 Staple (Top Left)"));
    EXPECT_EQ(selection(page, 1053), index_of(page, 1053, u"Half Fold"));
    EXPECT_EQ(platform::to_utf8(script::text(GetDlgItem(page, 1184))), std::to_string(r.nPageLoopNum.get()));
  });
  cover([&](HWND sheet, HWND page) {
    ASSERT_NO_FATAL_FAILURE(check_restored(sheet, page, cover_fields));
    const OEMDEV& r = record_of(page);
    EXPECT_EQ(IsDlgButtonChecked(page, 1148), r.bFrontCover ? BST_CHECKED : BST_UNCHECKED);
    EXPECT_GE(selection(page, 1305), 0);
    EXPECT_EQ(selection(page, 1311), index_of(page, 1311, u"Bypass Tray"));
  });
}

// The count's up-down moves once per step, by click or by an arrow key in
// the edit, the edit and the record following; a typed count moves the
// up-down to it.
TEST_F(FinishingPages, CountSpinMovesOncePerStep) {
  finishing([&](HWND sheet, HWND page) {
    OEMDEV& r = record_of(page);
    r.bPageLoop = 1;
    r.nPageLoopNum.set(3);
    ASSERT_NO_FATAL_FAILURE(reactivate(sheet, page));
    HWND spin = GetDlgItem(page, 1185);
    ASSERT_TRUE(script::click(page, 1185));
    EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, 0), 4);
    EXPECT_EQ(script::text(GetDlgItem(page, 1184)), u"4");
    EXPECT_EQ(r.nPageLoopNum.get(), 4);
    ASSERT_TRUE(script::press_key(page, 1184, VK_UP));
    ASSERT_TRUE(script::click(page, 1185));
    EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, 0), 6);
    EXPECT_EQ(script::text(GetDlgItem(page, 1184)), u"6");
    EXPECT_EQ(r.nPageLoopNum.get(), 6);
    ASSERT_TRUE(script::press_key(page, 1184, VK_DOWN));
    EXPECT_EQ(r.nPageLoopNum.get(), 5);
    ASSERT_TRUE(script::replace_text(page, 1184, u"20"));
    EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, 0), 20);
    EXPECT_EQ(r.nPageLoopNum.get(), 20);
    ASSERT_TRUE(script::click(page, 1185));
    EXPECT_EQ(r.nPageLoopNum.get(), 21);
    // At the top of the range the step writes the top again.
    ASSERT_TRUE(script::replace_text(page, 1184, u"999"));
    ASSERT_TRUE(script::click(page, 1185));
    EXPECT_EQ(script::text(GetDlgItem(page, 1184)), u"999");
    EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, 0), 999);
    EXPECT_EQ(r.nPageLoopNum.get(), 999);
    EXPECT_TRUE(apply_enabled(sheet));
  });
}

// The Cover Page keeps no value back when it is left: with nothing selected
// anywhere, the next tab opens.
TEST_F(FinishingPages, LeavingTheCoverPageNeverFails) {
  cover([&](HWND sheet, HWND page) {
    for (int id : {1305, 1311, 1314, 1316, 1317, 1327, 1320, 1322})
      SendDlgItemMessageW(page, id, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    HWND tab = script::find_control(sheet, kSheetTabId);
    ASSERT_TRUE(script::select_index(tab, 0));
    EXPECT_NE(reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)), page);
  });
}

// The developer's clipping check names each combo of both pages and keeps
// the room its pictures take: the favourites' combo the dialog base units'
// width and 34, the picture combos that width and 32, the tray and plain
// combos 20.
TEST_F(FinishingPages, ClipTestNamesEachComboWithItsMargin) {
  const int base = LOWORD(GetDialogBaseUnits()) / 2 * 2;
  cover([&](HWND sheet, HWND page) {
    const ClipRow rows[] = {{u"EasySet Combo", base + 34},     {u"FrontCover Combo", base + 32},
                            {u"BackCover Combo", base + 32},   {u"SeparatePage Combo", base + 32},
                            {u"OHP_Interleave Combo", base + 32}, {u"FCoverTray Combo", 20},
                            {u"BCoverTray Combo", 20},         {u"SeparatePageTray Combo", 20},
                            {u"OHPIntTray Combo", 20}};
    expect_clip_rows(clip_test_report(sheet, page), rows);
  });
  finishing([&](HWND sheet, HWND page) {
    const ClipRow rows[] = {{u"EasySet Combo", base + 34}, {u"Folding Combo", base + 32},
                            {u"Staple Combo", 20},         {u"HolePunch Combo", 20},
                            {u"OutputTray Combo", 20},     {u"OutputOrder Combo", 20},
                            {u"PaperArrangement Combo", 20}};
    expect_clip_rows(clip_test_report(sheet, page), rows);
  });
}

// A sheet shown read-only has each page's read-only list disabled, also
// after a change of a control outside it.
TEST_F(FinishingPages, ReadOnlySheetDisablesTheLists) {
  finishing([&](HWND sheet, HWND page) {
    ASSERT_NO_FATAL_FAILURE(show_read_only(sheet, page));
    const int ids[] = {1026, 1047, 1029, 1050, 1037, 1053, 1182, 1021, 1184, 1186,
                       1177, 1179, 1142, 1144, 2117, 2118, 1032, 1130};
    for (int id : ids) EXPECT_FALSE(enabled(page, id)) << id;
    ASSERT_NO_FATAL_FAILURE(reactivate(sheet, page));
    for (int id : ids) EXPECT_FALSE(enabled(page, id)) << id;
  });
  cover([&](HWND sheet, HWND page) {
    ASSERT_NO_FATAL_FAILURE(show_read_only(sheet, page));
    const int ids[] = {1305, 1308, 1311, 1314, 1315, 1316, 1317, 1156, 1327, 1320, 1321, 1322, 1032, 1130};
    for (int id : ids) EXPECT_FALSE(enabled(page, id)) << id;
    // The switches lie outside the list: a click runs the enable pass.
    ASSERT_TRUE(script::set_check(page, 1148, BST_CHECKED));
    for (int id : ids) EXPECT_FALSE(enabled(page, id)) << id;
    (void)sheet;
  });
}

// A count outside the range is kept while typing and refused on leaving:
// the range warning, the page stays with the focus on the count. Within the
// range the page can be left.
TEST_F(FinishingPages, CountOutsideTheRangeKeepsThePage) {
  std::vector<std::u16string> texts;
  platform::set_message_box_policy([&](const platform::MessageBoxCall& call) {
    texts.push_back(call.text);
    return IDOK;
  });
  finishing([&](HWND sheet, HWND page) {
    OEMDEV& r = record_of(page);
    ASSERT_TRUE(script::set_check(page, 1182, BST_CHECKED));
    HWND tab = script::find_control(sheet, kSheetTabId);
    const auto current = [&] { return reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)); };
    // Typed (the edit takes three digits), and stored by an earlier version.
    const std::function<void()> outside[] = {
        [&] { ASSERT_TRUE(script::replace_text(page, 1184, u"0")); },
        [&] {
          ASSERT_TRUE(script::replace_text(page, 1184, u"5"));
          ASSERT_NO_FATAL_FAILURE(reactivate(sheet, page, [&] { r.nPageLoopNum.set(2000); }));
          ASSERT_EQ(script::text(GetDlgItem(page, 1184)), u"2000");
        },
    };
    for (const auto& make : outside) {
      ASSERT_NO_FATAL_FAILURE(make());
      texts.clear();
      ASSERT_TRUE(script::select_index(tab, 0));
      EXPECT_EQ(current(), page);
      EXPECT_EQ(GetFocus(), GetDlgItem(page, 1184));
      ASSERT_EQ(texts.size(), 1u);
      EXPECT_NE(texts[0].find(u"between 1 and 999"), std::u16string::npos) << platform::to_utf8(texts[0]);
    }
    ASSERT_TRUE(script::replace_text(page, 1184, u"999"));
    texts.clear();
    ASSERT_TRUE(script::select_index(tab, 0));
    EXPECT_NE(current(), page);
    EXPECT_TRUE(texts.empty());
    EXPECT_EQ(r.nPageLoopNum.get(), 999);
  });
}

// Every owner-drawn combo of the pages has its selection field and its
// list items hold what the page draws in them, and only a picture combo's
// are picture-high (32): a text line and its icon take at most 16. The
// heights are the real combo's, as the page sized it; the page answers a
// list asking for the same control as it answers the combo.
TEST_F(FinishingPages, ItemHeightsFitWhatThePageDraws) {
  // The rows the page paints in an item twice the picture's height: a
  // picture fills more than a text line does.
  const auto drawn_rows = [](HWND page, HWND combo) {
    constexpr int kWidth = 200, kHigh = 64;
    UniqueScreenDC screen(GetDC(nullptr));
    UniqueMemDC dc(CreateCompatibleDC(screen.get()));
    UniqueHBitmap bitmap(CreateCompatibleBitmap(screen.get(), kWidth, kHigh));
    const HGDIOBJ old = SelectObject(dc.get(), bitmap.get());
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_COMBOBOX;
    item.CtlID = static_cast<UINT>(GetDlgCtrlID(combo));
    item.itemID = 0;
    item.itemAction = ODA_DRAWENTIRE;
    item.hwndItem = combo;
    item.hDC = dc.get();
    item.rcItem = RECT{0, 0, kWidth, kHigh};
    item.itemData = static_cast<ULONG_PTR>(SendMessageW(combo, CB_GETITEMDATA, 0, 0));
    SendMessageW(page, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
    SelectObject(dc.get(), old);
    const platform::Pixels all = platform::bitmap_pixels(bitmap.get());
    const uint32_t background = all.at(kWidth - 1, 0) & 0xFFFFFF;
    int first = kHigh, last = -1;
    for (int y = 0; y < kHigh; ++y)
      for (int x = 0; x < kWidth; ++x)
        if ((all.at(x, y) & 0xFFFFFF) != background) {
          first = std::min(first, y);
          last = std::max(last, y);
        }
    return last < first ? 0 : last - first + 1;
  };
  const auto check = [&](HWND page) {
    int combos = 0;
    for (HWND child = GetWindow(page, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      WCHAR name[32] = {};
      GetClassNameW(child, name, 32);
      if (std::u16string_view(name) != u"ComboBox" ||
          !(GetWindowLongW(child, GWL_STYLE) & CBS_OWNERDRAWFIXED) ||
          SendMessageW(child, CB_GETCOUNT, 0, 0) <= 0)
        continue;
      ++combos;
      const int id = GetDlgCtrlID(child);
      const int rows = drawn_rows(page, child);
      EXPECT_GT(rows, 0) << id;
      for (const WPARAM which : {static_cast<WPARAM>(-1), WPARAM{0}}) {
        const int height = static_cast<int>(SendMessageW(child, CB_GETITEMHEIGHT, which, 0));
        EXPECT_GE(height, rows) << id << (which ? " field" : " items");
        EXPECT_EQ(height == 32, rows > 16) << id << (which ? " field" : " items") << ": " << rows
                                            << " rows drawn in " << height;
      }
      const auto answer = [&](UINT type) {
        MEASUREITEMSTRUCT asked{};
        asked.CtlType = type;
        asked.CtlID = static_cast<UINT>(id);
        asked.itemHeight = 7;
        SendMessageW(page, WM_MEASUREITEM, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&asked));
        return asked.itemHeight;
      };
      EXPECT_EQ(answer(ODT_LISTBOX), answer(ODT_COMBOBOX)) << id;
    }
    EXPECT_GT(combos, 0);
  };
  finishing([&](HWND, HWND page) { check(page); });
  cover([&](HWND, HWND page) { check(page); });
}

// The pictures of the mode and folding combos: the cell of the strip (image
// over its mask) that the row's value picks, drawn at half a dialog base
// unit into a 32-high item on the window colour. The cover combos lay the
// unavailable overlay over a row the rules rule out; the others do not.
class ComboPictures {
 public:
  ComboPictures() : imageres_(LoadLibraryW(u"imageres.so")) {
    bitmap_ = UniqueHBitmap(CreateCompatibleBitmap(screen_.get(), kWidth, kCell));
    old_ = SelectObject(dc_.get(), bitmap_.get());
  }
  ~ComboPictures() { SelectObject(dc_.get(), old_); }

  // The item's picture square as drawn by the page.
  std::vector<uint32_t> drawn(HWND page, int id, int value, uint32_t flags = 0) {
    OptionHead head{};
    head.nValue = value;
    head.dwFlags = flags;
    head.wIconId = kOptionIconId;
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_COMBOBOX;
    item.CtlID = static_cast<UINT>(id);
    item.itemID = 0;
    item.itemAction = ODA_DRAWENTIRE;
    item.hwndItem = GetDlgItem(page, id);
    item.hDC = dc_.get();
    item.rcItem = RECT{0, 0, kWidth, kCell};
    item.itemData = reinterpret_cast<ULONG_PTR>(&head);
    SendMessageW(page, WM_DRAWITEM, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&item));
    const platform::Pixels all = platform::bitmap_pixels(bitmap_.get());
    const int left = LOWORD(static_cast<DWORD>(GetDialogBaseUnits())) / 2;
    std::vector<uint32_t> square;
    for (int y = 0; y < kCell; ++y)
      for (int x = left; x < left + kCell; ++x) square.push_back(all.at(x, y) & 0xFFFFFF);
    return square;
  }
  // Cell cell of the strip image over its mask on the window colour.
  std::vector<uint32_t> expected(int image_id, int mask_id, int cell) {
    UniqueHBitmap image(LoadBitmapW(imageres_.get(), MAKEINTRESOURCEW(image_id)));
    UniqueHBitmap mask(LoadBitmapW(imageres_.get(), MAKEINTRESOURCEW(mask_id)));
    EXPECT_TRUE(image.get() && mask.get()) << image_id;
    if (!image.get() || !mask.get()) return {};
    const platform::Pixels i = platform::bitmap_pixels(image.get());
    const platform::Pixels m = platform::bitmap_pixels(mask.get());
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    const uint32_t background = (GetRValue(window) << 16) | (GetGValue(window) << 8) | GetBValue(window);
    std::vector<uint32_t> square;
    for (int y = cell * kCell; y < (cell + 1) * kCell; ++y)
      for (int x = 0; x < kCell; ++x) square.push_back(((background & m.at(x, y)) ^ i.at(x, y)) & 0xFFFFFF);
    return square;
  }

 private:
  static constexpr int kWidth = 200, kCell = 32;
  UniqueHModule imageres_;
  UniqueScreenDC screen_{GetDC(nullptr)};
  UniqueMemDC dc_{CreateCompatibleDC(screen_.get())};
  UniqueHBitmap bitmap_;
  HGDIOBJ old_ = nullptr;
};

TEST_F(FinishingPages, ComboPicturesAreTheCellsOfTheRowValue) {
  struct Case {
    int id, value, image, mask, cell;
  };
  const Case cover_cases[] = {
      {1305, 1, 178, 180, 1}, {1305, 4, 178, 180, 1}, {1305, 2, 178, 180, 3}, {1305, 3, 178, 180, 4},
      {1305, 5, 178, 180, 2}, {1305, 0, 178, 180, 0}, {1305, 9, 178, 180, 0}, {1314, 2, 181, 182, 3},
      {1314, 5, 181, 182, 2}, {1317, 1, 185, 186, 1}, {1317, 2, 185, 186, 2}, {1317, 3, 185, 186, 4},
      {1317, 7, 185, 186, 0}, {1320, 1, 183, 184, 1}, {1320, 2, 183, 184, 2}, {1320, 3, 183, 184, 0},
  };
  const Case folding_cases[] = {
      {1053, 1, 1002, 1003, 0}, {1053, 2, 1002, 1003, 0}, {1053, 3, 988, 979, 0}, {1053, 8, 1006, 999, 0},
      {1053, 13, 998, 989, 0},  {1053, 15, 996, 997, 0},  {1053, 99, 178, 180, 0},
  };
  ComboPictures pictures;
  const auto run_cases = [&](HWND page, std::span<const Case> cases) {
    for (const Case& c : cases)
      EXPECT_EQ(pictures.drawn(page, c.id, c.value), pictures.expected(c.image, c.mask, c.cell))
          << c.id << " value " << c.value;
  };
  cover([&](HWND, HWND page) {
    ASSERT_NO_FATAL_FAILURE(run_cases(page, cover_cases));
    EXPECT_NE(pictures.drawn(page, 1305, 2, 1), pictures.drawn(page, 1305, 2));
    EXPECT_NE(pictures.drawn(page, 1314, 2, 1), pictures.drawn(page, 1314, 2));
    EXPECT_EQ(pictures.drawn(page, 1317, 2, 1), pictures.drawn(page, 1317, 2));
    EXPECT_EQ(pictures.drawn(page, 1320, 2, 1), pictures.drawn(page, 1320, 2));
  });
  finishing([&](HWND, HWND page) { ASSERT_NO_FATAL_FAILURE(run_cases(page, folding_cases)); });
}
