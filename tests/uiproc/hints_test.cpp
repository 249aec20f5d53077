// The hint panel on test pages (tests/uiproc/fixtures/hint_templates.rcs)
// over the compiled model's "HintStr" texts: the computed hint of each page,
// the notices a constraint pass listed for it, where the panel goes, what is
// cut, and the tooltips' line breaks.
#include "control_ids.h"
#include "control_places.h"
#include "sheet_printer_fixture.h"

#include "support/snapshot_file.h"

#include <constraint_eval.h>
#include <favourite_facts.h>
#include <hint_panel.h>
#include <message_tables.h>
#include <page_tables.h>
#include <tooltips.h>

#include <common/records/record_text.h>

#include <platform/common_controls.h>
#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/gdi.h>
#include <platform/loader.h>
#include <platform/messages.h>
#include <platform/window.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Owner-drawn controls other than the hint icon are reported as handled but left unpainted.
INT_PTR CALLBACK page_proc(HWND dialog, UINT message, WPARAM, LPARAM lparam) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_DRAWITEM) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
    if (item->CtlID == IDC_HINT_ICON) DrawHintIcon(*item);
    (void)dialog;
    return TRUE;
  }
  return FALSE;
}

std::u16string window_text(HWND window) {
  std::u16string text(4096, u'\0');
  // GetWindowTextW returns the length without the terminator, so the resize drops the unused rest.
  // The buffer leaves ample room for the 2047 characters the panel is expected to hold at most.
  text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// Where the panel goes: the control's client rectangle in the dialog.
RECT inner(HWND dialog, int control) {
  RECT r{};
  GetClientRect(GetDlgItem(dialog, control), &r);
  // A RECT is laid out as two POINTs, hence the cast and the count of 2. The client rectangle
  // starts at 0,0 of the control and is moved to the dialog's coordinates.
  MapWindowPoints(GetDlgItem(dialog, control), dialog, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

std::string str(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// Expected texts are taken from the table at the time of the call, so a slot changed by set_slot
// is seen here too.
std::u16string hint(size_t slot) { return std::u16string(message_text(message_table(MsgTable::HintStr), slot)); }

void set_slot(MsgTable table, size_t slot, std::u16string_view text) {
  MsgStrTable* t = message_table(table);
  ASSERT_TRUE(t);
  // The whole slot is cleared first, so a shorter text leaves no tail of the old one. The copy
  // below stops one character short of the slot, which keeps a terminator there.
  std::fill(std::begin(t->slot[slot]), std::end(t->slot[slot]), u'\0');
  std::copy_n(text.data(), std::min(text.size(), kMsgSlotChars - 1), t->slot[slot]);
}

// Returns the row itself, so writing to it changes what the panel reads. For an unknown page the
// test is marked failed and the first row returned, since a reference has to refer to something.
HintPageRec& hint_row(int32_t page) {
  for (HintPageRec& row : hint_page_table())
    if (row.nPageId == page) return row;
  ADD_FAILURE() << "no hint row " << page;
  return hint_page_table()[0];
}

// Lists message slots for a page the way a constraint pass would. The slots must fit the row's
// list, and entries beyond them keep their former values.
void list_hints(int32_t page, std::vector<int32_t> slots) {
  HintPageRec& row = hint_row(page);
  row.bHasHints = 1;
  row.nHints = static_cast<int32_t>(slots.size());
  std::copy(slots.begin(), slots.end(), row.hHintList->begin());
}

FavouriteFacts g_facts;
// Gives the same facts whatever the dialog or sheet, so a test has to fill g_facts before it shows
// the panel.
FavouriteFacts test_facts(HWND, SheetHandle) { return g_facts; }

class HintPanel : public SheetPrinterTest {
 protected:
  void SetUp() override {
    SheetPrinterTest::SetUp();
    fixture_.reset(LoadLibraryW(platform::to_utf16(DIALOG_FIXTURE_MODULE).c_str()));
    ASSERT_TRUE(fixture_.get());
    // g_facts is global and outlives a test, so it is cleared before each one.
    g_facts = {};
    SetFavouriteFactsSource(test_facts);
  }
  // The dialogs are destroyed here, while the fixture module that holds their templates is still
  // loaded and the sheet page they point to still exists. The module is freed later, with the
  // member fixture_.
  void TearDown() override {
    SetFavouriteFactsSource(nullptr);
    for (HWND d : dialogs_) DestroyWindow(d);
    // Tests that rely on a page not being measured yet, such as the one that opens two templates
    // for page 101, need this reset between tests.
    ResetPageHints();
    SheetPrinterTest::TearDown();
  }

  HWND open(int template_id = 9101, SheetHandle sheet = nullptr) {
    HWND d = CreateDialogParamW(fixture_.get(), MAKEINTRESOURCEW(static_cast<WORD>(template_id)), nullptr,
                                page_proc, 0);
    EXPECT_TRUE(d);
    // The sheet page is attached only after creation, so page_proc can't find it during
    // WM_INITDIALOG. The panel code is called later, when it is in place.
    SetWindowLongPtrW(d, DWLP_USER, reinterpret_cast<LONG_PTR>(sheet ? sheet : &page_));
    dialogs_.push_back(d);
    return d;
  }
  // The panel's text after DispHintControl, "" when both controls collapsed.
  std::u16string shown(int32_t page, const std::function<void(HWND)>& prepare = {}) {
    // A fresh dialog is opened for each call, so control texts and list rows from one case don't
    // reach the next.
    HWND d = open();
    if (prepare) prepare(d);
    // Cleared so that a text returned below must have been set by DispHintControl and not by the
    // template or by prepare.
    SetDlgItemTextW(d, IDC_HINT_TEXT, u"");
    hint_panel::DispHintControl(d, &page_, static_cast<uint16_t>(page));
    const RECT text = place(d, IDC_HINT_TEXT), icon = place(d, IDC_HINT_ICON);
    if (same(text, RECT{}) && same(icon, RECT{})) return u"";
    return window_text(GetDlgItem(d, IDC_HINT_TEXT));
  }

  UniqueHModule fixture_;
  std::vector<HWND> dialogs_;
};

// A row of a list view of name, size and location columns.
void add_list_row(HWND list, std::u16string name, std::u16string location, bool selected) {
  // The columns are added once, on the first row: an empty list whose column 2 has no width is
  // taken to have none yet.
  if (SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == 0 && !SendMessageW(list, LVM_GETCOLUMNWIDTH, 2, 0)) {
    for (int column = 0; column < 3; ++column) {
      LVCOLUMNW c{};
      c.mask = LVCF_WIDTH;
      c.cx = 40;
      SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&c));
    }
  }
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_STATE;
  // The index is the present row count, which appends the row at the end.
  item.iItem = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  item.pszText = name.data();
  item.state = selected ? LVIS_SELECTED : 0;
  item.stateMask = LVIS_SELECTED;
  const auto row = SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  LVITEMW sub{};
  // The location belongs in the third column. Column 1, the size, stays empty.
  sub.iSubItem = 2;
  sub.pszText = location.data();
  SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&sub));
}

// Sets the count and does not add to an earlier one: 10 is stored as the bytes 10 and 0, so counts
// up to 255 fit. No paper data is written with it.
void add_custom_papers(PageWorkData& work, uint16_t count) {
  work.CustomPaperData[0] = static_cast<BYTE>(count);
  work.CustomPaperData[1] = 0;
}

TEST_F(HintPanel, ComputedHintOfEachPage) {
  PageWorkData& work = doc_->doc.WorkData;
  // Declared outside the cases because the work data keeps a pointer to it while the panel is
  // shown.
  PrnProfileInfo profile{};
  struct Case {
    const char* name;
    int32_t page;
    std::function<void(HWND)> prepare;
    std::u16string expected;
  };
  // Several cases sit on either side of a limit. Nine custom papers still get the hint and ten do
  // not. "officeprofile.icm" has 13 characters before its dot, over the 8 of an 8.3 name, and
  // "a.b.c" has two dots; both are refused only when the model's file name setting is 2.
  const Case cases[] = {
      {"booklet", 101, [&](HWND) { live_.nDuplex = 3; }, hint(75)},
      {"two-sided", 101, [&](HWND) { live_.nDuplex = 1; }, u""},
      {"configure", 102, {}, hint(304)},
      {"stamp page", 104, {}, hint(150)},
      {"covers under N-up", 112, [&](HWND) { live_.bNup = 1, live_.bBackCover = 1; }, hint(130)},
      {"N-up without covers", 112, [&](HWND) { live_.bNup = 1, live_.bFrontCover = live_.bBackCover = 0; }, u""},
      {"unnamed custom paper", 115, [&](HWND) { add_custom_papers(work, 1); }, hint(291)},
      {"named custom paper", 115,
       [&](HWND d) { add_custom_papers(work, 1), SetDlgItemTextW(d, 1553, u"Letterhead"); }, u""},
      {"no custom papers", 115, [&](HWND) { add_custom_papers(work, 0); }, u""},
      {"user setting, own button", 131, [&](HWND) { work.dwDialogMode = 0; }, hint(50)},
      {"user setting, secured job", 131,
       [&](HWND) { work.dwDialogMode = kDialogModeSecuredJob, live_.nOutputMethod = 3; }, hint(51)},
      {"user setting, other method", 131, [&](HWND) { work.dwDialogMode = 0x10, live_.nOutputMethod = 1; },
       hint(12)},
      {"custom paper list with room", 2225, [&](HWND) { add_custom_papers(work, 9); }, hint(290)},
      {"custom paper list full", 2225, [&](HWND) { add_custom_papers(work, 10); }, u""},
      {"profile file empty", 2286, {}, hint(202)},
      {"profile file, long names allowed", 2286,
       [&](HWND d) { model().fsColorProfile_FileName = 1, SetDlgItemTextW(d, 1543, u"officeprofile.icm"); }, u""},
      {"profile file, 8.3 asked", 2286,
       [&](HWND d) { model().fsColorProfile_FileName = 2, SetDlgItemTextW(d, 1543, u"officeprofile.icm"); },
       hint(203)},
      {"no printer profiles", 2287, {}, hint(261)},
      {"printer profiles", 2287, [&](HWND) { work.pSimProfiles = &profile, work.cSimProfiles = 1; }, hint(262)},
      {"no overlay forms", 2516, {}, hint(200)},
      {"overlay forms", 2516,
       [&](HWND d) {
         // One row in list 1563 is enough to turn the hint from slot 200 into 201.
         LVITEMW item{};
         item.mask = LVIF_TEXT;
         item.pszText = const_cast<LPWSTR>(u"FORM1");
         SendDlgItemMessageW(d, 1563, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
       },
       hint(201)},
      {"form file empty", 2517, {}, hint(202)},
      {"form file, 8.3 asked", 2517,
       [&](HWND d) { model().fsPrinterOverlay_FileName = 2, SetDlgItemTextW(d, 1572, u"a.b.c"); }, hint(203)},
      {"form file listed already", 2517,
       [&](HWND d) {
         // The selected row is at "HDD", and so is FORM2.OVL. The typed "form2.ovl" matches it
         // although the case differs and its row is not the selected one.
         model().fsPrinterOverlay_FileName = 1;
         add_list_row(GetDlgItem(d, 1568), u"FORM1.OVL", u"HDD", true);
         add_list_row(GetDlgItem(d, 1568), u"FORM2.OVL", u"HDD", false);
         SetDlgItemTextW(d, 1572, u"form2.ovl");
       },
       hint(204)},
      {"form file listed at another location", 2517,
       [&](HWND d) {
         // Here FORM2.OVL is in the other list and at "Memory", while the selected row is at
         // "HDD", so the name counts as free.
         add_list_row(GetDlgItem(d, 1568), u"FORM1.OVL", u"HDD", true);
         add_list_row(GetDlgItem(d, 1563), u"FORM2.OVL", u"Memory", false);
         SetDlgItemTextW(d, 1572, u"form2.ovl");
       },
       u""},
      {"form file, fine", 2517,
       [&](HWND d) { model().fsPrinterOverlay_FileName = 2, SetDlgItemTextW(d, 1572, u"FORM1.OVL"); }, u""},
      {"a page without hints", 100, {}, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The live settings and work data start empty for each case, but model() is not reset. A file
    // name setting made by one case holds for those after it: the case of another location runs
    // with the 1 set just before it.
    live_ = {};
    work = {};
    EXPECT_EQ(shown(c.page, c.prepare), c.expected);
  }
}

TEST_F(HintPanel, FavouriteEditingDialogReadsTheFavouriteFacts) {
  struct Case {
    const char* name;
    bool admin;
    FavouriteFacts facts;
    bool named;
    std::vector<size_t> slots;
  };
  // An entry the user may not change gives slot 34, and an empty name adds 35 behind it. For an
  // administrator a shared entry gives no hint of its own, and a default entry gives 33 instead of
  // 34.
  const Case cases[] = {
      {"nothing selected", false, {}, false, {}},
      {"own entry, named", false, {0, 1, FavouriteEntryKind::Private, false, 0}, true, {}},
      {"own entry, unnamed", false, {0, 1, FavouriteEntryKind::Private, false, 0}, false, {35}},
      {"shared entry", false, {1, 0, FavouriteEntryKind::Shared, false, 0}, true, {34}},
      {"own default entry", false, {0, 1, FavouriteEntryKind::Private, true, 0}, false, {34, 35}},
      {"administrator, shared entry", true, {1, 0, FavouriteEntryKind::Shared, false, 0}, true, {}},
      {"administrator, default entry", true, {1, 0, FavouriteEntryKind::Shared, true, 0}, false, {33, 35}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An open printer handle is what makes the user an administrator here, and a null one an
    // ordinary user. Both administrator cases come last and share one handle.
    if (c.admin && !ps_.hPrinter) ASSERT_NO_FATAL_FAILURE(open_printer());
    if (!c.admin) ps_.hPrinter = nullptr;
    g_facts = c.facts;
    std::u16string expected;
    // The line break goes between hints and not after the last, as the panel is expected to join
    // them.
    for (size_t slot : c.slots) expected += (expected.empty() ? u"" : u"\r\n") + hint(slot);
    EXPECT_EQ(shown(168, [&](HWND d) { SetDlgItemTextW(d, 1901, c.named ? u"Draft" : u""); }), expected);
  }
  // Until the favourites fill it, no sheet has a list.
  SetFavouriteFactsSource(nullptr);
  // g_facts still holds the last case's default entry and the name field is empty, so with the
  // source in place this page would show hints.
  EXPECT_EQ(shown(168), u"");
}

TEST_F(HintPanel, ListedNoticesFollowTheComputedHintInListOrder) {
  live_.nDuplex = 3;
  // The count is 4, yet the 0 in third place stops the reading, so slot 12 must not appear.
  list_hints(101, {2, 1, 0, 12});
  EXPECT_EQ(shown(101), hint(75) + u"\r\n" + hint(2) + u"\r\n" + hint(1)) << "a slot 0 ends the list";
  // The count bounds the list.
  hint_row(101).nHints = 1;
  // The row still holds 2, 1, 0 and 12, but only the first entry is within the count.
  EXPECT_EQ(shown(101), hint(75) + u"\r\n" + hint(2));
  // A listed notice shows the panel without a computed hint too.
  live_.nDuplex = 0;
  EXPECT_EQ(shown(101), hint(2));
}

TEST_F(HintPanel, MappedPagesUseTheirSharedRow) {
  list_hints(115, {1});
  // With ten papers page 2225 has no computed hint, so the text shown can only come from page
  // 115's list.
  add_custom_papers(doc_->doc.WorkData, 10);
  EXPECT_EQ(shown(2225), hint(1)) << "the custom paper list shares the custom paper dialog's notices";
  list_hints(126, {2});
  // Slot 261 is page 2287's own hint for a printer without profiles. Slot 2 comes from the row of
  // page 126.
  EXPECT_EQ(shown(2287), hint(261) + u"\r\n" + hint(2));

  // The overlay dialogs: page 194's notices (no row has them) with a
  // manager of kind 2, else page 127's; the computed hint is 2516's own.
  list_hints(127, {12});
  model().fsPrinterOverlay_MgrType = 2;
  EXPECT_EQ(MapHintPageId(2516), 194);
  // Page 194 has no row, so the notice listed for page 127 must not show; only the computed hint
  // is left.
  EXPECT_EQ(shown(2516), hint(200));
  model().fsPrinterOverlay_MgrType = 1;
  EXPECT_EQ(MapHintPageId(2517), 127);
  EXPECT_EQ(shown(2516), hint(200) + u"\r\n" + hint(12));
}

TEST_F(HintPanel, APageWithoutRowGetsItsHintWithoutMovingThePanel) {
  HWND d = open();
  const RECT text = place(d, IDC_HINT_TEXT), icon = place(d, IDC_HINT_ICON);
  // Page 151 has a computed hint but no row. The text is set, while both controls keep the
  // template's places.
  hint_panel::DispHintControl(d, &page_, 151);
  EXPECT_EQ(window_text(GetDlgItem(d, IDC_HINT_TEXT)), hint(13));
  EXPECT_TRUE(same(place(d, IDC_HINT_TEXT), text));
  EXPECT_TRUE(same(place(d, IDC_HINT_ICON), icon));

  // A stand-by sheet has no computed hint there: the text stays.
  PROPSHEETPAGEW standby_page{};
  // The context in the page's lParam is what makes this a stand-by sheet; the dialog is handed
  // this page instead of page_.
  standby_page.lParam = reinterpret_cast<LPARAM>(&standby_context());
  HWND standby = open(9101, &standby_page);
  // A known text, so that leaving it alone can be told from clearing it.
  SetDlgItemTextW(standby, IDC_HINT_TEXT, u"old");
  hint_panel::DispHintControl(standby, &standby_page, 151);
  EXPECT_EQ(window_text(GetDlgItem(standby, IDC_HINT_TEXT)), u"old");
  // Both dialogs come from template 9101, so the first one's place serves for comparison.
  EXPECT_TRUE(same(place(standby, IDC_HINT_TEXT), text));
}

TEST_F(HintPanel, EmptyPageCollapsesBothControlsAndAHintBringsThemBack) {
  HWND d = open();
  // Measured before the first call, because that call collapses the controls and their template
  // places can no longer be read from them.
  const RECT text = inner(d, IDC_HINT_TEXT), icon = inner(d, IDC_HINT_ICON);
  hint_panel::DispHintControl(d, &page_, 100);
  EXPECT_TRUE(same(place(d, IDC_HINT_TEXT), RECT{})) << str(place(d, IDC_HINT_TEXT));
  EXPECT_TRUE(same(place(d, IDC_HINT_ICON), RECT{}));
  list_hints(100, {1, 2});
  hint_panel::DispHintControl(d, &page_, 100);
  EXPECT_TRUE(same(place(d, IDC_HINT_TEXT), text)) << "at its client rectangle: " << str(text);
  // The bulb grows to the bitmap's 32 x 32 about its centre.
  const RECT bulb = place(d, IDC_HINT_ICON);
  // Half the size is taken on each side of the centre, so an odd size above 32 loses one: 41 gives
  // 40. Anything smaller gives 32.
  EXPECT_EQ(bulb.right - bulb.left, std::max<int>(32, (icon.right - icon.left) / 2 * 2));
  EXPECT_EQ(bulb.bottom - bulb.top, std::max<int>(32, (icon.bottom - icon.top) / 2 * 2));
  EXPECT_EQ(bulb.left + (bulb.right - bulb.left) / 2, icon.left + (icon.right - icon.left) / 2);
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, IDC_HINT_ICON)));

  testing_support::write_snapshot(d, "uiproc_hint_panel_101");
}

TEST_F(HintPanel, APageIdIsMeasuredOnceWhereItsFirstDialogPutThePanel) {
  list_hints(101, {1});
  HWND first = open(9101);
  const RECT text = inner(first, IDC_HINT_TEXT);
  hint_panel::DispHintControl(first, &page_, 101);
  HWND second = open(9102);
  const RECT own = inner(second, IDC_HINT_TEXT);
  // If both templates had the panel in the same place, the checks below would pass without proving
  // anything.
  ASSERT_FALSE(same(own, text));
  hint_panel::DispHintControl(second, &page_, 101);
  // The second dialog's panel goes to the place measured in the first one, although its own
  // template has it elsewhere.
  EXPECT_EQ(place(second, IDC_HINT_TEXT).top, text.top) << "the first dialog fixed page 101's place";
  // Another page id takes its own dialog's place.
  HWND third = open(9102);
  list_hints(104, {1});
  hint_panel::DispHintControl(third, &page_, 104);
  EXPECT_EQ(place(third, IDC_HINT_TEXT).top, own.top);
}

TEST_F(HintPanel, TextsAreCutAtThePanelAndTheComputedHintBounds) {
  // Nine such lines and the eight breaks between them make 9 * 289 + 8 * 2 = 2617 characters, well
  // over the 2047 that may be shown.
  const std::u16string long_line(289, u'x');
  std::vector<int32_t> slots;
  for (int32_t slot = 1; slot <= 9; ++slot) {
    set_slot(MsgTable::HintStr, static_cast<size_t>(slot), long_line);
    slots.push_back(slot);
  }
  list_hints(100, slots);
  const std::u16string all = shown(100);
  EXPECT_EQ(all.size(), 2047u);
  // The first line and its break take 289 + 2 = 291 characters and come through whole, so the cut
  // falls at the end.
  EXPECT_EQ(all.substr(0, 291), long_line + u"\r\n");

  // The favourite dialog's two hints together pass the computed bound.
  set_slot(MsgTable::HintStr, 34, std::u16string(200, u'a'));
  set_slot(MsgTable::HintStr, 35, std::u16string(200, u'b'));
  // A shared entry gives slot 34 for a user without an open printer, and the empty name field adds
  // slot 35.
  g_facts.selected = FavouriteEntryKind::Shared;
  // The computed hint ends at 289 characters: 200 of the first text, 2 for the break and 87 of the
  // second.
  EXPECT_EQ(shown(168), std::u16string(200, u'a') + u"\r\n" + std::u16string(87, u'b'));
}

TEST_F(HintPanel, LineBreaksAreCrLfInThePanelAndBlankLfInTooltips) {
  // The slot holds a backslash and the letter n, two characters, not a real line break. The panel
  // and the tooltip code each replace the pair in their own way.
  set_slot(MsgTable::HintStr, 1, u"first\\nsecond");
  list_hints(100, {1});
  EXPECT_EQ(shown(100), u"first\r\nsecond");

  set_slot(MsgTable::ToolChipStr, 5, u"one\\ntwo\\n");
  HWND d = open();
  HWND control = GetDlgItem(d, 1553);
  HWND tooltip = CreateToolTipWnd(d);
  ASSERT_TRUE(tooltip);
  SetToolTipMsg(control, tooltip, 5);
  auto state = platform::tooltip_state(tooltip);
  ASSERT_TRUE(state);
  ASSERT_EQ(state->tools.size(), 1u);
  EXPECT_EQ(state->tools[0].text, u"one \ntwo \n");
  EXPECT_EQ(state->tools[0].hwnd, control);
  // With this flag the tooltip watches the control's mouse messages itself, so the dialog need not
  // relay them.
  EXPECT_EQ(state->tools[0].flags & TTF_SUBCLASS, TTF_SUBCLASS);
  RECT client{};
  GetClientRect(control, &client);
  EXPECT_TRUE(same(state->tools[0].rect, client));
  // A tooltip shows line breaks only once a maximum width is set.
  EXPECT_EQ(state->max_width, 1024);
  EXPECT_EQ(state->delay_initial, 0);
  EXPECT_EQ(state->delay_autopop, 30000);
  // Slot -1 and slots outside the table register nothing.
  HWND other = CreateToolTipWnd(d);
  SetToolTipMsg(control, other, -1);
  // kMsgSlots is one past the last valid slot, the nearest value that must be turned down.
  SetToolTipMsg(control, other, static_cast<int32_t>(kMsgSlots));
  EXPECT_TRUE(platform::tooltip_state(other)->tools.empty());
  // There is nothing to look at afterwards; the call just has to return when there is no tooltip
  // window.
  SetToolTipMsg(control, nullptr, 5);
}

TEST_F(HintPanel, BulbIsPaintedMaskedAndCentred) {
  HDC screen = GetDC(nullptr);
  UniqueMemDC dc(CreateCompatibleDC(screen));
  // Made from the screen and not from the new memory DC, which starts with a monochrome bitmap and
  // would give a canvas without colours.
  UniqueHBitmap canvas(CreateCompatibleBitmap(screen, 40, 40));
  ReleaseDC(nullptr, screen);
  // Declared after the DC and the canvas, so it is destroyed before them and the canvas is no
  // longer selected when it is deleted.
  SelectedObject selected(dc.get(), canvas.get());
  RECT all{0, 0, 40, 40};
  UniqueHBrush white(CreateSolidBrush(RGB(255, 255, 255)));
  // A known background, so that pixels the mask leaves alone can be recognised.
  FillRect(dc.get(), &all, white.get());
  DRAWITEMSTRUCT item{};
  item.CtlID = IDC_HINT_ICON;
  item.hDC = dc.get();
  item.rcItem = all;
  DrawHintIcon(item);
  // The bulb's glass (an ellipse from 8,2, 16 x 18) lands 4,4 further in.
  EXPECT_EQ(GetPixel(dc.get(), 20, 14), RGB(255, 255, 0));
  // This is 1,1 of the bitmap, outside the ellipse, so the white must show through.
  EXPECT_EQ(GetPixel(dc.get(), 5, 5), RGB(255, 255, 255)) << "the mask keeps the background";
  // This is 16,24 of the bitmap, below the glass, which ends at 20.
  EXPECT_NE(GetPixel(dc.get(), 20, 28), RGB(255, 255, 255)) << "the bulb's base";
}

}  // namespace
