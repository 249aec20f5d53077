// The common pre-handler on a test dialog over the compiled model: the
// extended keyboard interface, a list closed without a choice keeping the
// old selection, the prohibition reasons beside a hovered duplex entry (the
// model's texts), the destroyed dialog, and the subclassed combo box that
// shows its clipped entry. The scripted user acts through the controls'
// own input.
#include "control_ids.h"
#include "devproc/profile_sheet.h"
#include "uiproc_state.h"

#include "support/snapshot_file.h"
#include "windows/window_fixture.h"

#include <constraint_engine.h>
#include <constraint_eval.h>
#include <constraint_items.h>
#include <dlg_preproc.h>
#include <message_tables.h>
#include <uiproc_sheet.h>
#include <sheet_objects.h>
#include <uiproc_tables.h>

#include <platform/common_controls.h>
#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/messages.h>
#include <platform/script.h>
#include <platform/snapshot.h>
#include <platform/text.h>
#include <platform/utf8.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace script = platform::script;
using windows_test::bytes_of;
using windows_test::item;


// The duplex entries as the Layout page lists them: the text of each of the
// model's rows, its item data the row's combo value (its position).
INT_PTR preproc_dialog(HWND dialog, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lparam);
    const OptionRows rows = feature_options("DoubleSides");
    for (size_t i = 0; i < rows.count(); ++i) {
      const std::u16string text = platform::to_utf16(rows.keyword(i));
      const LRESULT at =
          SendDlgItemMessageW(dialog, IDC_LAYOUT_DUPLEX, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
      SendDlgItemMessageW(dialog, IDC_LAYOUT_DUPLEX, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(i));
    }
    SendDlgItemMessageW(dialog, IDC_LAYOUT_DUPLEX, CB_SETCURSEL, 0, 0);
    for (const char16_t* s : {u"Off", u"Top Left", u"Two Left"})
      SendDlgItemMessageW(dialog, IDC_STAPLE_MODE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SendDlgItemMessageW(dialog, IDC_STAPLE_MODE, CB_SETCURSEL, 0, 0);
    for (const char16_t* s : {u"A4", u"Letter", u"A paper size whose name runs far beyond its list"})
      SendDlgItemMessageW(dialog, IDC_FONT, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SendDlgItemMessageW(dialog, IDC_FONT, CB_SETCURSEL, 0, 0);
  }
  CmnDlgPreProc(dialog, msg, wparam, lparam);
  return msg == WM_INITDIALOG;
}

void keep_picture(HWND window, const std::string& name) {
  testing_support::write_snapshot(window, name);
}

class PreHandler : public AttachedModelTest {
 protected:
  void SetUp() override {
    AttachedModelTest::SetUp();
    script::clear_dialog_scripts();
    platform::release_all_keys();
    FreeProhibitionTips();
    auto t = windows_test::dialog({
        item(u"Static", 100, 0, 5, 7, 60, 8, u"2-Sided Printing:"),
        item(u"ComboBox", IDC_LAYOUT_DUPLEX, WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 70, 5, 90, 80),
        item(u"ComboBox", IDC_STAPLE_MODE, WS_TABSTOP | CBS_DROPDOWNLIST, 70, 22, 90, 80),
        item(u"ComboBox", IDC_SIMPLE, WS_TABSTOP | CBS_SIMPLE, 170, 5, 60, 40),
        item(u"ComboBox", IDC_FONT, WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 70, 39, 60, 80),
        item(u"Button", IDC_BUTTON, WS_TABSTOP | BS_PUSHBUTTON, 70, 100, 50, 14, u"Details..."),
        item(u"Edit", IDC_TEXT, WS_TABSTOP | ES_AUTOHSCROLL, 250, 60, 100, 12),
    });
    t.cx = 400;
    t.cy = 140;
    t.title = u"Layout";
    bytes_ = bytes_of(t);
    page_.lParam = reinterpret_cast<LPARAM>(&standby_context());
    dialog_ = CreateDialogIndirectParamW(nullptr, windows_test::as_template(bytes_), nullptr, preproc_dialog,
                                         reinterpret_cast<LPARAM>(&page_));
    ASSERT_TRUE(dialog_);
    ShowWindow(dialog_, SW_SHOW);
    platform::pump_messages();
  }
  void TearDown() override {
    if (IsWindow(dialog_)) DestroyWindow(dialog_);
    FreeProhibitionTips();
    script::clear_dialog_scripts();
    platform::release_all_keys();
    AttachedModelTest::TearDown();
  }
  HWND combo(int id) { return GetDlgItem(dialog_, id); }
  LRESULT selection(int id) { return SendMessageW(combo(id), CB_GETCURSEL, 0, 0); }
  bool dropped(int id) { return SendMessageW(combo(id), CB_GETDROPPEDSTATE, 0, 0) != 0; }
  // The duplex entry whose option is keyword.
  int duplex_entry(std::string_view keyword) {
    const OptionRows rows = feature_options("DoubleSides");
    for (size_t i = 0; i < rows.count(); ++i)
      if (rows.keyword(i) == keyword) return static_cast<int>(i);
    ADD_FAILURE() << "no duplex option " << keyword;
    return -1;
  }
  int32_t duplex_value(std::string_view keyword) {
    return feature_options("DoubleSides").value(static_cast<size_t>(duplex_entry(keyword)));
  }
  std::u16string tip_text(size_t slot) {
    return std::u16string(message_text(message_table(MsgTable::ToolChipStr), slot));
  }
  void run(std::string_view text) {
    std::string out;
    auto s = script::run_script(dialog_, text, out);
    ASSERT_TRUE(s) << s.error().message;
  }

  std::vector<std::byte> bytes_;
  PROPSHEETPAGEW page_{};
  HWND dialog_ = nullptr;
};

TEST_F(PreHandler, DropDownCombosGetTheExtendedKeyboardASimpleOneKeepsItsOwn) {
  for (int id : {IDC_LAYOUT_DUPLEX, IDC_STAPLE_MODE, IDC_FONT})
    EXPECT_TRUE(SendMessageW(combo(id), CB_GETEXTENDEDUI, 0, 0)) << id;
  EXPECT_FALSE(SendMessageW(combo(IDC_SIMPLE), CB_GETEXTENDEDUI, 0, 0));
  // The down arrow opens an extended list.
  ASSERT_TRUE(script::press_key(combo(IDC_STAPLE_MODE), VK_DOWN));
  EXPECT_TRUE(dropped(IDC_STAPLE_MODE));
  ASSERT_TRUE(script::close_up(combo(IDC_STAPLE_MODE), false));
  ASSERT_TRUE(script::press_key(combo(IDC_SIMPLE), VK_DOWN));
  EXPECT_FALSE(SendMessageW(combo(IDC_SIMPLE), CB_GETDROPPEDSTATE, 0, 0));
}

TEST_F(PreHandler, NoFieldKeepsACharacterXmlCannotCarry) {
  // Every text of the settings goes into the job's ticket: what XML cannot
  // carry, typed or put into a field, goes at once, the caret staying where
  // it was in the rest; an editable combo box alike.
  HWND edit = GetDlgItem(dialog_, IDC_TEXT);
  ASSERT_TRUE(script::type_text(edit, u"ab\uFFFFc"));
  EXPECT_EQ(script::text(edit), u"abc");
  SetWindowTextW(edit, u"x\u0001y\uFFFEz");
  EXPECT_EQ(script::text(edit), u"xyz");
  SendMessageW(edit, EM_SETSEL, 1, 1);
  ASSERT_TRUE(script::type_text(edit, u"\uFFFF-"));
  EXPECT_EQ(script::text(edit), u"x-yz");
  DWORD start = 0, end = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(end, 2u);
  ASSERT_TRUE(script::type_text(combo(IDC_SIMPLE), u"F\uFFFFont"));
  EXPECT_EQ(script::text(combo(IDC_SIMPLE)), u"Font");
}

TEST_F(PreHandler, ALeftListKeepsTheSelectionItHadUnlessAnEntryWasChosen) {
  // Escape after resting on another entry.
  run("drop 1047\nhover 1047 2\nclose 1047 cancel\n");
  EXPECT_EQ(selection(IDC_STAPLE_MODE), 0);
  // Enter takes the entry.
  run("drop 1047\nhover 1047 2\nclose 1047 ok\n");
  EXPECT_EQ(selection(IDC_STAPLE_MODE), 2);
  // A click on a button closes the open list; the old entry comes back.
  run("drop 1047\nhover 1047 1\nclick 1400\n");
  EXPECT_FALSE(dropped(IDC_STAPLE_MODE));
  EXPECT_EQ(selection(IDC_STAPLE_MODE), 2);
  // A command that moves no focus (an accelerator of the dialog) closes the
  // list the same way.
  run("drop 1047\nhover 1047 0\n");
  ASSERT_TRUE(dropped(IDC_STAPLE_MODE));
  SendMessageW(dialog_, WM_COMMAND, MAKEWPARAM(IDC_BUTTON, BN_CLICKED), reinterpret_cast<LPARAM>(combo(IDC_BUTTON)));
  platform::pump_messages();
  EXPECT_FALSE(dropped(IDC_STAPLE_MODE));
  EXPECT_EQ(selection(IDC_STAPLE_MODE), 2);
  // The list's own command does not count as foreign.
  run("drop 1047\nhover 1047 1\n");
  SendMessageW(dialog_, WM_COMMAND, MAKEWPARAM(IDC_STAPLE_MODE, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(combo(IDC_STAPLE_MODE)));
  EXPECT_TRUE(dropped(IDC_STAPLE_MODE));
  run("close 1047 ok\n");
  EXPECT_EQ(selection(IDC_STAPLE_MODE), 1);
}

TEST_F(PreHandler, HoveringAProhibitedDuplexEntryShowsTheModelsReasonsBesideIt) {
  // What the engine's tooltip step leaves for a prohibited "Booklet" and
  // "Duplex": the reasons of the rules that hold, one a line.
  const int32_t booklet = duplex_value("Booklet");
  AppendProhibitionTip(IDC_LAYOUT_DUPLEX, booklet, tip_text(512));
  AppendProhibitionTip(IDC_LAYOUT_DUPLEX, booklet, tip_text(516));
  AppendProhibitionTip(IDC_LAYOUT_DUPLEX, duplex_value("Duplex"), tip_text(516));
  ASSERT_FALSE(tip_text(512).empty());

  const int booklet_entry = duplex_entry("Booklet");
  run("drop 1286\nhover 1286 " + std::to_string(booklet_entry) + "\nwait 100\n");
  HWND tip = hover_tip_window(dialog_);
  ASSERT_TRUE(tip);
  auto state = platform::tooltip_state(tip);
  ASSERT_TRUE(state);
  ASSERT_EQ(state->tools.size(), 1u);
  EXPECT_TRUE(state->tracking);
  EXPECT_EQ(state->max_width, 1024);
  EXPECT_EQ(state->tools[0].flags & (TTF_TRACK | TTF_ABSOLUTE), TTF_TRACK | TTF_ABSOLUTE);
  EXPECT_EQ(state->tools[0].text,
            u"Transparencies, labels and envelopes are printed on one side only.\r\n"
            u"Posters are printed on one side only.");
  // Beside the entry: the list's right edge, at the entry's top.
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetComboBoxInfo(combo(IDC_LAYOUT_DUPLEX), &info));
  RECT list{};
  GetWindowRect(info.hwndList, &list);
  LONG top = list.top;
  for (int i = static_cast<int>(SendMessageW(combo(IDC_LAYOUT_DUPLEX), CB_GETTOPINDEX, 0, 0)); i < booklet_entry; ++i)
    top += static_cast<LONG>(SendMessageW(combo(IDC_LAYOUT_DUPLEX), CB_GETITEMHEIGHT, static_cast<WPARAM>(i), 0));
  EXPECT_EQ(state->track_pos.x, list.right);
  EXPECT_EQ(state->track_pos.y, top);
  keep_picture(dialog_, "dlg_preproc_duplex_tip");

  // Another prohibited entry: the same window, its text replaced.
  run("hover 1286 " + std::to_string(duplex_entry("Duplex")) + "\nwait 100\n");
  ASSERT_EQ(hover_tip_window(dialog_), tip);
  state = platform::tooltip_state(tip);
  EXPECT_EQ(state->tools[0].text, tip_text(516));
  EXPECT_LT(state->track_pos.y, top);
  // An allowed entry: no tooltip.
  run("hover 1286 " + std::to_string(duplex_entry("Simplex")) + "\nwait 100\n");
  EXPECT_EQ(hover_tip_window(dialog_), nullptr);
  run("hover 1286 " + std::to_string(booklet_entry) + "\nwait 100\n");
  EXPECT_TRUE(hover_tip_window(dialog_));
  // Closing the list ends it.
  run("close 1286 cancel\n");
  EXPECT_EQ(hover_tip_window(dialog_), nullptr);
  EXPECT_EQ(selection(IDC_LAYOUT_DUPLEX), 0);
}

// The reasons as a real constraint pass over the model's rules leaves them:
// the dialog as the Layout page of a document sheet whose printer has no
// duplex unit, first with a poster layout, then without.
TEST_F(PreHandler, AConstraintPassOnTheModelsRulesFillsTheReasonsTheHoverShows) {
  devproc_test::Sheet sheet;
  SetWindowLongPtrW(dialog_, DWLP_USER, reinterpret_cast<LONG_PTR>(&sheet.page));
  SetWindowLongPtrW(dialog_, GWLP_ID, 101);
  ASSERT_EQ(DoConstraints(1, dialog_, nullptr, 0, -1), kConstraintsBound);
  ConstraintItemTable& items = *uiproc_tables().constraint_items;
  auto set = [&](const char16_t* feature, const char16_t* key) {
    const int at = FindItemByFeature(items, uiproc_model_info(), feature, u"");
    ASSERT_GE(at, 0);
    ConstraintItem& it = items[static_cast<size_t>(at)];
    ASSERT_NE(it.pField, nullptr);
    const int32_t index = OptionKeyToIndex(key, it);
    ASSERT_NE(index, UNKNOWN_OPTION);
    WriteItemValue(it, it.pField, OptionIndexToValue(it, index));
  };
  const std::string booklet = std::to_string(duplex_entry("Booklet"));
  const struct {
    const char16_t* nup;
    std::u16string reasons;
  } rows[] = {
      {u"NupOn", tip_text(516) + u"\r\n" + tip_text(523)},
      {u"NupOff", tip_text(523)},  // the last pass's reasons only
  };
  ASSERT_FALSE(tip_text(523).empty());
  for (const auto& r : rows) {
    SCOPED_TRACE(platform::to_utf8(r.nup));
    set(u"Nup", r.nup);
    set(u"Nup_op", u"2x2");
    ASSERT_EQ(DoConstraints(0, dialog_, nullptr, 0, -1), kConstraintsAccepted);
    run("drop 1286\nhover 1286 " + booklet + "\nwait 100\n");
    HWND tip = hover_tip_window(dialog_);
    ASSERT_TRUE(tip);
    auto state = platform::tooltip_state(tip);
    ASSERT_TRUE(state);
    ASSERT_EQ(state->tools.size(), 1u);
    EXPECT_EQ(state->tools[0].text, r.reasons);
    run("hover 1286 " + std::to_string(duplex_entry("Simplex")) + "\nwait 100\n");
    EXPECT_EQ(hover_tip_window(dialog_), nullptr) << "an allowed entry";
    run("close 1286 cancel\n");
  }
}

TEST_F(PreHandler, ACombosOwnValuesFindTheirReasonsToo) {
  // Any combo box but the duplex one: the item data is the value. The list's
  // first entry is hovered like any other.
  const struct {
    int entry, value;
    const char16_t *reason, *shown;
  } rows[] = {{2, 7, u"first line\\nsecond line", u"first line \nsecond line"},
              {0, 9, u"the first entry", u"the first entry"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.entry);
    SendMessageW(combo(IDC_STAPLE_MODE), CB_SETITEMDATA, row.entry, row.value);
    AppendProhibitionTip(IDC_STAPLE_MODE, row.value, row.reason);
    run("drop 1047\nhover 1047 " + std::to_string(row.entry) + "\nwait 100\n");
    ASSERT_TRUE(hover_tip_window(dialog_));
    EXPECT_EQ(platform::tooltip_state(hover_tip_window(dialog_))->tools[0].text, row.shown);
    run("close 1047 cancel\n");
  }
}

TEST_F(PreHandler, NothingOfADestroyedDialogOutlivesIt) {
  // A list the dialog was told of but that never closed (no CBN_CLOSEUP
  // comes when it goes): its timer, tooltip and remembered selection.
  run("select 1047 2\n");
  SendMessageW(combo(IDC_STAPLE_MODE), CB_SETITEMDATA, 2, 7);
  AppendProhibitionTip(IDC_STAPLE_MODE, 7, tip_text(517));
  SendMessageW(dialog_, WM_COMMAND, MAKEWPARAM(IDC_STAPLE_MODE, CBN_DROPDOWN),
               reinterpret_cast<LPARAM>(combo(IDC_STAPLE_MODE)));
  platform::advance_ui_clock(100);
  ASSERT_TRUE(hover_tip_window(dialog_));
  HWND gone = dialog_;
  DestroyWindow(dialog_);
  EXPECT_EQ(hover_tip_window(gone), nullptr);
  platform::advance_ui_clock(500);  // a live timer would read the freed combo box
  // The next dialog starts clean: a command there restores nothing.
  dialog_ = CreateDialogIndirectParamW(nullptr, windows_test::as_template(bytes_), nullptr, preproc_dialog,
                                       reinterpret_cast<LPARAM>(&page_));
  ShowWindow(dialog_, SW_SHOW);
  run("click 1400\n");
  EXPECT_EQ(selection(IDC_STAPLE_MODE), 0);
  EXPECT_FALSE(dropped(IDC_STAPLE_MODE));
}

TEST_F(PreHandler, ASubclassedComboShowsItsClippedEntryAndGetsItsProcedureBack) {
  const auto before = GetWindowLongPtrW(combo(IDC_FONT), GWLP_WNDPROC);
  ASSERT_TRUE(SubclassComboForClipTip(&page_, dialog_, IDC_FONT));
  // The only one subclassed (as the watermark dialog's font list is) answers
  // through its own procedure.
  EXPECT_EQ(SendMessageW(combo(IDC_FONT), CB_GETCOUNT, 0, 0), 3);
  ASSERT_TRUE(SubclassComboForClipTip(&page_, dialog_, IDC_STAPLE_MODE));
  EXPECT_FALSE(SubclassComboForClipTip(&page_, dialog_, 4242));
  PageWorkData& work = standby_context().WorkData;
  const ComboSubclassList* subclasses = combo_subclasses(work);
  ASSERT_TRUE(subclasses);
  EXPECT_EQ(subclasses->nCount, 2);
  EXPECT_EQ(subclasses->entries.back().nCtrlId, -1);
  EXPECT_NE(GetWindowLongPtrW(combo(IDC_FONT), GWLP_WNDPROC), before);

  // The subclassed combo still works as a combo box.
  EXPECT_EQ(SendMessageW(combo(IDC_FONT), CB_GETCOUNT, 0, 0), 3);
  run("drop 1350\nhover 1350 2\n");
  ASSERT_TRUE(work.hClipTip);
  auto state = platform::tooltip_state(work.hClipTip);
  ASSERT_TRUE(state);
  EXPECT_TRUE(state->tracking);
  EXPECT_EQ(state->tools[0].text, u"A paper size whose name runs far beyond its list");
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetComboBoxInfo(combo(IDC_FONT), &info));
  RECT list{}, row{};
  GetWindowRect(info.hwndList, &list);
  SendMessageW(info.hwndList, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&row));
  POINT row_top{0, row.top};
  ClientToScreen(info.hwndList, &row_top);
  EXPECT_EQ(state->track_pos.x, list.right) << "beside the list";
  EXPECT_EQ(state->track_pos.y, row_top.y) << "on the entry's row";
  keep_picture(dialog_, "dlg_preproc_clipped_entry");
  run("hover 1350 0\n");
  InvalidateRect(GetDlgItem(dialog_, IDC_FONT), nullptr, TRUE);
  platform::pump_messages();
  EXPECT_FALSE(platform::tooltip_state(work.hClipTip)->tracking) << "A4 fits";
  run("close 1350 ok\n");
  EXPECT_EQ(selection(IDC_FONT), 0);

  RestoreSubclassedCtrls(&page_, dialog_);
  EXPECT_EQ(GetWindowLongPtrW(combo(IDC_FONT), GWLP_WNDPROC), before);
  EXPECT_EQ(GetWindowLongPtrW(combo(IDC_STAPLE_MODE), GWLP_WNDPROC), before);
  EXPECT_EQ(work.pComboSubclass, nullptr);
  EXPECT_EQ(work.hClipTip, nullptr);
  RestoreSubclassedCtrls(&page_, dialog_);  // twice: nothing left to do
}

}  // namespace
