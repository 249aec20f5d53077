// The middle-server login dialog: the item list, the in-memory template with
// its control ids and the pixel layout with its second column.
#include "uiproc/control_places.h"
#include "windows/window_fixture.h"

#include <ms_auth_dialog.h>
#include <ms_auth_fields.h>
#include <ms_auth_template.h>
#include <ui_text_tables.h>

#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/field_text.h>
#include <platform/memory.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Builds a middle-server description in memory, item by item. The nodes that list() returns point
// into setting->items and copy nothing, so a Description has to outlive every use of a node's
// pItem or pszLabel.
struct Description {
  std::unique_ptr<MiddleServerSetting> setting = std::make_unique<MiddleServerSetting>();

  // Fills the slot at the old nCount and raises the count first, so items keep the order of the
  // calls and later ids follow from that order. The array bound is not checked here; the largest
  // use in these tests is twelve items.
  MiddleServerItem& add(BYTE kind, const char* label, BYTE input_mode = 1) {
    const int n = setting->nCount.get();
    setting->nCount.set(static_cast<int16_t>(n + 1));
    MiddleServerItem& item = setting->items[n];
    item.byKind = kind;
    // Copies at most one byte less than the field holds, so the last byte stays as the new setting
    // left it and ends a long label.
    std::strncpy(item.szLabel, label, sizeof item.szLabel - 1);
    // The defaults give a shown, optional, plain item: display mode 2 hides it, input mode 3 makes
    // it required, text or number style 2 masks it, and date layout 3 leaves just the time where 4
    // shows date, time and zone.
    item.byDisplayMode = 1;
    item.byInputMode = input_mode;
    item.byTextStyle = 1;
    item.byNumberStyle = 1;
    item.byDateLayout = 4;
    return item;
  }
  // The returned head owns the whole chain through each node's next pointer, so dropping it frees
  // the list. An empty description also counts as success and gives a null head.
  std::unique_ptr<MSAuthItemNode> list() const {
    std::unique_ptr<MSAuthItemNode> head;
    EXPECT_TRUE(MSAuth_BuildItemList(setting.get(), &head));
    return head;
  }
};

// Every kind once: a masked required text, a number, a choice, a date-time,
// a message, a list, a table (no controls) and a hidden text.
Description every_kind() {
  Description d;
  // Input mode 3 is what later puts " *" behind the label, and text style 2 what adds ES_PASSWORD
  // to the edit.
  d.add(1, "Password", 3).byTextStyle = 2;
  d.add(2, "Number");
  MiddleServerItem& choice = d.add(3, "Colour");
  std::strcpy(choice.szChoiceFirst, "Yes");
  std::strcpy(choice.szChoiceSecond, "No");
  d.add(4, "When", 3);
  // The message is marked required on purpose: the template test checks that this kind still gets
  // no " *".
  d.add(5, "Note", 3);
  d.add(6, "Project");
  d.add(7, "Table");
  // Hidden by its display mode, yet it gets its controls, its ids and its room in the column.
  d.add(1, "Hidden").byDisplayMode = 2;
  return d;
}

// A control as the dialog shows it (the styles are the template test's).
struct Control {
  int id;
  std::u16string cls;
  RECT rect;
  bool visible;
};

// Lists the children in the order GetWindow walks them, and expect_controls compares by index, so
// the expected tables have to be written in that order too.
std::vector<Control> controls_of(HWND dialog) {
  std::vector<Control> out;
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    char16_t cls[64] = {};
    GetClassNameW(c, cls, 64);
    // The rectangle is looked up by id, not by handle, so two controls sharing one id would both
    // report the same place.
    out.push_back({GetDlgCtrlID(c), cls, place(dialog, GetDlgCtrlID(c)), IsWindowVisible(c) != FALSE});
  }
  return out;
}

// WM_INITDIALOG arrives while CreateDialogIndirectParamW is still running and carries its last
// argument as lparam, here the list head. The controls are therefore placed and their states set
// before open() gets the window back. Other messages return FALSE and go to the default handling.
INT_PTR layout_proc(HWND dialog, UINT message, WPARAM, LPARAM lparam) {
  if (message != WM_INITDIALOG) return FALSE;
  auto* head = reinterpret_cast<MSAuthItemNode*>(lparam);
  MSAuth_LayoutControls(dialog, head);
  MSAuth_ApplyItemStates(dialog, head, false);
  return TRUE;
}

// Opens real windows from a description and measures them. The date-time texts are global and
// their widths decide the layout, so the fixture sets known ones for each test and puts the
// earlier ones back afterwards.
class MSAuthLayout : public windows_test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // Has to come before set_date_texts, which overwrites the first eight of these nine entries.
    saved_ = ui_text::Dlg_InterimAuthenticSetting_2;
    set_date_texts({u"Year", u"Month", u"Day", u"Hour", u"Minute", u"Time Zone", u"/", u":"});
  }
  void TearDown() override {
    // The window goes first, while the base fixture is still set up; the template block and the
    // texts follow.
    dialog_ = UniqueHwnd();
    if (block_) GlobalFree(block_);
    ui_text::Dlg_InterimAuthenticSetting_2 = saved_;
    WindowTest::TearDown();
  }
  // Entries 0 to 4 label year, month, day, hour and minute, 5 labels the zone, 6 separates the
  // date fields and 7 the time fields. The ninth entry is left alone.
  static void set_date_texts(std::array<std::u16string_view, 8> texts) {
    for (int n = 0; n < 8; ++n)
      platform::copy_to_fixed(std::span<char16_t>(ui_text::Dlg_InterimAuthenticSetting_2[n].szText), texts[n]);
  }

  // Builds list, template and window in that order and keeps all three in members for TearDown.
  // Opening a second dialog in one test replaces head_ and block_, so the caller closes the first
  // dialog and frees its block beforehand. A null result is for the caller's ASSERT_TRUE.
  HWND open(const Description& d) {
    head_ = d.list();
    block_ = MSAuth_BuildTemplateForItems(head_.get());
    EXPECT_TRUE(block_);
    if (!block_) return nullptr;
    dialog_ = UniqueHwnd(CreateDialogIndirectParamW(nullptr, static_cast<LPCDLGTEMPLATEW>(GlobalLock(block_)), nullptr,
                                                    layout_proc, reinterpret_cast<LPARAM>(head_.get())));
    // The template is needed only during creation, so the lock can end as soon as the call
    // returns.
    GlobalUnlock(block_);
    EXPECT_TRUE(dialog_.get());
    return dialog_.get();
  }
  // Measures the whole window with its frame, unlike the control rectangles. In the one-column
  // dialog the buttons end at 500 and the window is 525 wide; with two columns they end at 996 and
  // it is 1021.
  int window_width() const {
    RECT r{};
    GetWindowRect(dialog_.get(), &r);
    return r.right - r.left;
  }

  std::array<DispStringItem, 9> saved_{};
  std::unique_ptr<MSAuthItemNode> head_;
  HGLOBAL block_ = nullptr;
  UniqueHwnd dialog_;
};

// The size check is fatal because the loop indexes both lists with one counter. It leaves this
// helper only, so the calling test goes on with its own checks.
void expect_controls(HWND dialog, const std::vector<Control>& want) {
  const std::vector<Control> got = controls_of(dialog);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "control " << i << " id " << want[i].id);
    EXPECT_EQ(got[i].id, want[i].id);
    EXPECT_TRUE(got[i].cls == want[i].cls);
    EXPECT_TRUE(same(got[i].rect, want[i].rect)) << got[i].rect.left << "," << got[i].rect.top << " "
                                                 << got[i].rect.right << "," << got[i].rect.bottom;
    EXPECT_EQ(got[i].visible, want[i].visible);
  }
}

TEST(MSAuthItems, ListTakesTheFirstTenItemsAndNoneBelowZero) {
  Description d;
  // Kinds run 0 to 10 and then 0 again, but just indexes 0 to 9 become nodes. In the list, kinds
  // 0, 7 and 8 are therefore the ones without a block.
  for (int i = 0; i < 12; ++i) d.add(static_cast<BYTE>(i % 11), "x");
  auto head = d.list();
  int n = 0;
  for (const MSAuthItemNode* node = head.get(); node; node = node->next.get(), ++n) {
    // Compares addresses, not contents: the node has to refer to the description's own item and
    // label.
    EXPECT_EQ(node->pItem, &d.setting->items[n]);
    EXPECT_EQ(node->pszLabel, d.setting->items[n].szLabel);
    const bool has_block = node->nKind >= 1 && node->nKind <= 6;
    EXPECT_EQ(node->pBlock != nullptr, has_block || node->nKind == 9 || node->nKind == 10) << node->nKind;
  }
  EXPECT_EQ(n, 10);

  // The twelve items are still in place, so it is the negative count alone that empties the list.
  // Building still reports success, which list() checks.
  d.setting->nCount.set(-3);
  EXPECT_FALSE(d.list());
}

TEST(MSAuthTemplate, BlockSizeIdsStylesAndRequiredMarks) {
  // Builds the block and reads it back with the platform's parser, so the checks see what a dialog
  // would be created from. No fixture sets the texts here, which is why the zone label reads
  // "Timezone" and not "Time Zone" as in the layout tests.
  Description d = every_kind();
  auto head = d.list();
  HGLOBAL block = MSAuth_BuildTemplateForItems(head.get());
  // The size is an allowance of 210 bytes a control plus 94 for the rest: 35 controls give 7350 +
  // 94 = 7444 bytes, whatever the titles really need.
  ASSERT_TRUE(block);
  // 6 fixed + 2 + 2 + 3 + 16 + 2 + 2 + 0 + 2 controls.
  EXPECT_EQ(GlobalSize(block), 35u * 210 + 94);
  auto parsed = platform::parse_dialog_template(
      {static_cast<const std::byte*>(GlobalLock(block)), static_cast<size_t>(GlobalSize(block))});
  // Unlocked and freed before the assertion, so a template that fails to parse leaves no block
  // allocated.
  GlobalUnlock(block);
  GlobalFree(block);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->title, u"???");
  EXPECT_EQ(parsed->point_size, 9);
  EXPECT_EQ(parsed->face, u"MS Shell Dlg");
  EXPECT_EQ(parsed->style, WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT);

  // The class is the predefined number a dialog template uses: 0x80 button, 0x81 edit, 0x82 static
  // and 0x85 combo box.
  struct Want {
    int id;
    WORD cls;
    DWORD style;
    std::u16string_view title;
  };
  // Most item controls lack V in the table: they are created hidden and shown once the layout and
  // the item states are applied. The message's texts and the fixed controls, apart from the group
  // box, are visible from the start.
  constexpr DWORD C = WS_CHILD, V = WS_VISIBLE, T = WS_TABSTOP, G = WS_GROUP;
  constexpr DWORD edit = C | ES_AUTOHSCROLL | WS_BORDER | T, label = C | SS_LEFT, list = C | CBS_DROPDOWNLIST | WS_VSCROLL | T;
  // Labels take one running number from 1000 across all items, while each kind counts its fields
  // from its own base: 1500 text, 2000 number, 2500 choice, 3000 date-time, 3500 list. So
  // "Hidden", the second text, gets 1501 and, as the seventeenth label, 1016. A field normally
  // precedes its label, but a choice and a message begin with theirs.
  const std::vector<Want> want = {
      {999, 0x80, C | BS_AUTOCHECKBOX | T | G | V, u"Public user"},
      {2172, 0x80, C | BS_GROUPBOX, u""},
      {1500, 0x81, edit | ES_PASSWORD, u""},
      {1000, 0x82, label, u"Password *"},
      {2000, 0x81, edit, u""},
      {1001, 0x82, label, u"Number"},
      {1002, 0x80, C | BS_GROUPBOX, u"Colour"},
      {2500, 0x80, C | BS_AUTORADIOBUTTON | T | G, u"Yes"},
      {2501, 0x80, C | BS_AUTORADIOBUTTON | T, u"No"},
      {1003, 0x82, label | SS_CENTERIMAGE, u"Year"},
      {1004, 0x82, label | SS_CENTERIMAGE, u"Month"},
      {1005, 0x82, label | SS_CENTERIMAGE, u"Day"},
      {1006, 0x82, label | SS_CENTERIMAGE, u"Hour"},
      {1007, 0x82, label | SS_CENTERIMAGE, u"Minute"},
      {1008, 0x82, label | SS_CENTERIMAGE, u"Timezone"},
      {3000, 0x81, edit, u""},
      {3001, 0x81, edit, u""},
      {3002, 0x81, edit, u""},
      {3003, 0x81, edit, u""},
      {3004, 0x81, edit, u""},
      {1009, 0x82, C | SS_CENTER, u"/"},
      {1010, 0x82, C | SS_CENTER, u"/"},
      {1011, 0x82, C | SS_CENTER, u":"},
      {3005, 0x85, list, u""},
      {1012, 0x80, C | BS_GROUPBOX, u"When *"},
      {1013, 0x82, label | V, u"Note"},  // no mark on a message
      {1014, 0x82, label | V, u""},
      {3500, 0x85, list, u""},
      {1015, 0x82, label, u"Project"},
      {1501, 0x81, edit, u""},
      {1016, 0x82, label, u"Hidden"},
      {2177, 0x80, C | BS_DEFPUSHBUTTON | T | G | V, u"Verify"},
      {1069, 0x82, C | SS_ETCHEDHORZ | G | V, u""},
      {1, 0x80, C | BS_DEFPUSHBUTTON | T | G | V, u"OK"},
      {2, 0x80, C | BS_PUSHBUTTON | T | G | V, u"CANCEL"},
  };
  ASSERT_EQ(parsed->items.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "control " << i);
    const auto& got = parsed->items[i];
    EXPECT_EQ(got.id, static_cast<DWORD>(want[i].id));
    // A class given by name has no ordinal and turns into 0 here, which matches no row of the
    // table.
    EXPECT_EQ(got.class_name.ordinal.value_or(0), want[i].cls);
    EXPECT_EQ(got.style, want[i].style) << std::hex << got.style;
    EXPECT_TRUE(got.title.text == want[i].title);
  }

  // Three steps from the head reach the fourth item, "When". It takes six field ids from 3000 and
  // ten label ids from 1003, the last of which, 1003 + 9 = 1012, is its group box.
  const MSAuthItemNode* date = head->next->next->next.get();
  EXPECT_EQ(date->nCtrlId, 3000);
  EXPECT_EQ(date->nLabelId, 1003);
  EXPECT_EQ(date->nExtraId, 1012);
}

TEST(MSAuthTemplate, EntryStylesWithoutAnEditStillUseTheirIds) {
  Description d;
  // Text style 3 writes neither edit nor label, but both ids are used up: the next text gets 1501
  // and the next label 1001.
  d.add(1, "Odd").byTextStyle = 3;
  d.add(2, "Masked").byNumberStyle = 2;
  d.add(9, "Nine").byTextStyle = 2;  // kinds 9 and 10 are always plain
  d.add(1, "Next");
  auto head = d.list();
  HGLOBAL block = MSAuth_BuildTemplateForItems(head.get());
  ASSERT_TRUE(block);
  // Four items with two controls each and the six fixed ones make 14, or 14 * 210 + 94 = 3034
  // bytes, although just 12 controls are written.
  EXPECT_EQ(GlobalSize(block), 14u * 210 + 94);  // the odd item's two controls are allowed for
  auto parsed = platform::parse_dialog_template(
      {static_cast<const std::byte*>(GlobalLock(block)), static_cast<size_t>(GlobalSize(block))});
  GlobalUnlock(block);
  GlobalFree(block);
  ASSERT_TRUE(parsed);
  std::vector<std::pair<DWORD, bool>> ids;
  // The bit of ES_PASSWORD means something else in other window classes, so it counts only on an
  // edit, ordinal 0x81.
  for (const auto& item : parsed->items) ids.push_back({item.id, (item.style & ES_PASSWORD) != 0 && item.class_name.ordinal == 0x81});
  const std::vector<std::pair<DWORD, bool>> want = {{999, false},  {2172, false}, {2000, true},  {1001, false},
                                                    {4500, false}, {1002, false}, {1501, false}, {1003, false},
                                                    {2177, false}, {1069, false}, {1, false},    {2, false}};
  EXPECT_EQ(ids, want);
  // The node keeps its ids even though no control carries them.
  EXPECT_EQ(head->nCtrlId, 1500);
  EXPECT_EQ(head->nLabelId, 1000);
}

TEST(MSAuthTemplate, TheWriterStopsAtTheEndOfItsBlock) {
  Description d = every_kind();
  auto head = d.list();
  // The same allowance as the built block: 35 controls, 7444 bytes.
  const size_t full = MSAuth_ControlCount(head.get()) * 210 + 94;
  std::vector<std::byte> whole(full);
  ASSERT_TRUE(MSAuth_WriteTemplate(whole, head.get()));
  // The smallest block that takes the template is far below the allowance;
  // every shorter one fails, and no byte past it changes.
  size_t needed = 0;
  // Grows a fresh zeroed buffer one byte at a time until the writer succeeds. Should it never do
  // so, needed ends equal to full and the check after the loop fails.
  while (needed < full) {
    std::vector<std::byte> bytes(needed);
    if (MSAuth_WriteTemplate(bytes, head.get())) break;
    ++needed;
  }
  EXPECT_LT(needed, full / 2);
  // The sizes cut the template in different places: no room at all, early on, in the middle, and
  // one or two bytes before the end.
  for (size_t size : {size_t{0}, size_t{40}, size_t{94}, size_t{500}, needed - 2, needed - 1}) {
    SCOPED_TRACE(size);
    std::vector<std::byte> bytes(full, std::byte{0xCD});
    // The part the writer may use starts as zeros, as in the search above; the 0xCD behind it
    // shows any write past the span.
    std::fill_n(bytes.begin(), size, std::byte{0});
    EXPECT_FALSE(MSAuth_WriteTemplate(std::span(bytes).first(size), head.get()));
    // Fatal, so one overrun reports its first changed byte and not thousands of them.
    for (size_t i = size; i < full; ++i) ASSERT_EQ(bytes[i], std::byte{0xCD}) << i;
  }
}

TEST_F(MSAuthLayout, WithoutItemsOnlyThePublicUserAndTheButtons) {
  // The temporary description is gone after this line, which is fine because an empty list has no
  // node pointing into it.
  HWND dialog = open(Description{});
  ASSERT_TRUE(dialog);
  EXPECT_EQ(window_width(), 498);
  // The group box keeps its small starting rectangle and stays hidden as there is nothing to
  // frame. The line starts 10 below Verify, 91 + 10 = 101, and the OK row 6 below that, at 107;
  // the longer dialogs keep these distances.
  expect_controls(dialog, {
                              {999, u"Button", {10, 17, 490, 32}, true},
                              {2172, u"Button", {0, 0, 18, 18}, false},
                              {2177, u"Button", {303, 72, 473, 91}, true},
                              {1069, u"Static", {10, 101, 473, 102}, true},
                              {1, u"Button", {303, 107, 383, 126}, true},
                              {2, u"Button", {393, 107, 473, 126}, true},
                          });
  RECT window{};
  GetWindowRect(dialog, &window);
  POINT origin{0, 0};
  ClientToScreen(dialog, &origin);
  // ClientToScreen gives the top of the client area, so the caption is left out: the window's
  // bottom edge lies 12 pixels below the last buttons, at 138.
  EXPECT_EQ(window.bottom - origin.y, 126 + 12);
  // Centred on the screen.
  RECT screen{};
  GetWindowRect(GetDesktopWindow(), &screen);
  // Left and right margins may differ by one pixel, since an odd remainder cannot be halved
  // evenly.
  EXPECT_LE(std::abs((window.left - screen.left) - (screen.right - window.right)), 1);
  EXPECT_LE(std::abs((window.top - screen.top) - (screen.bottom - window.bottom)), 1);
}

}  // namespace


namespace {

constexpr char16_t B[] = u"Button", E[] = u"Edit", S[] = u"Static", C[] = u"ComboBox";

TEST_F(MSAuthLayout, OneItemOfEachKindInOneColumnWithTheHiddenOnesGap) {
  HWND dialog = open(every_kind());
  ASSERT_TRUE(dialog);
  EXPECT_EQ(window_width(), 525);
  // A text or number takes 40 pixels: label 57 to 72, field 73 to 92, next item at 97. A choice is
  // 65 high and a date-time 72, each with a gap of 5. The frame ends 10 below the last item, 398 +
  // 10 = 408, although that item is hidden, and Verify follows 10 lower at 418.
  expect_controls(dialog, {
      {999, B, {10, 17, 490, 32}, true},     {2172, B, {10, 37, 510, 408}, true},
      {1500, E, {18, 73, 498, 92}, true},    {1000, S, {18, 57, 498, 72}, true},
      {2000, E, {18, 113, 498, 132}, true},  {1001, S, {18, 97, 498, 112}, true},
      {1002, B, {18, 137, 498, 202}, true},  {2500, B, {26, 155, 482, 172}, true},
      {2501, B, {26, 174, 482, 191}, true},
      // Date and time: labels, fields, separators, zone list, group box.
      {1003, S, {24, 227, 72, 246}, true},   {1004, S, {90, 227, 138, 246}, true},
      {1005, S, {156, 227, 204, 246}, true}, {1006, S, {228, 227, 276, 246}, true},
      {1007, S, {294, 227, 342, 246}, true}, {1008, S, {366, 227, 462, 246}, true},
      {3000, E, {24, 247, 72, 266}, true},   {3001, E, {90, 247, 138, 266}, true},
      {3002, E, {156, 247, 204, 266}, true}, {3003, E, {228, 247, 276, 266}, true},
      {3004, E, {294, 247, 342, 266}, true}, {1009, S, {73, 247, 89, 266}, true},
      {1010, S, {139, 247, 155, 266}, true}, {1011, S, {277, 247, 293, 266}, true},
      {3005, C, {366, 247, 462, 266}, true}, {1012, B, {18, 207, 498, 279}, true},
      {1013, S, {18, 284, 498, 299}, true},  {1014, S, {26, 300, 490, 315}, true},
      // The list keeps its own height (22); the table takes no room; the
      // hidden text keeps its place.
      {3500, C, {18, 336, 498, 358}, true},  {1015, S, {18, 320, 498, 335}, true},
      {1501, E, {18, 379, 498, 398}, false}, {1016, S, {18, 363, 498, 378}, false},
      {2177, B, {330, 418, 500, 437}, true}, {1069, S, {10, 447, 500, 448}, true},
      {1, B, {330, 453, 410, 472}, true},    {2, B, {420, 453, 500, 472}, true},
  });
  // The date's two separators show one text, the time's another.
  const auto text = [](HWND control) {
    char16_t buffer[16] = {};
    GetWindowTextW(control, buffer, 16);
    return std::u16string(buffer);
  };
  // The id order is date, date, time: 1009 and 1010 stand between year, month and day, 1011
  // between hour and minute.
  const std::u16string date_separator = text(GetDlgItem(dialog, 1009));
  EXPECT_FALSE(date_separator.empty());
  EXPECT_EQ(text(GetDlgItem(dialog, 1010)), date_separator);
  EXPECT_FALSE(text(GetDlgItem(dialog, 1011)).empty());
  EXPECT_NE(text(GetDlgItem(dialog, 1011)), date_separator);
}

TEST_F(MSAuthLayout, TenDateTimeItemsContinueInASecondColumn) {
  Description d;
  // Each item takes 72 + 5 = 77 pixels from 57 on. After the sixth the next row is at 519, and 519
  // + 26 for the caption + 36 = 581 stays below 601; after a seventh it would be 596, giving 658.
  for (int i = 0; i < 10; ++i) d.add(4, "When");
  HWND dialog = open(d);
  ASSERT_TRUE(dialog);
  // Six items fit the first column; the seventh would end within 36 pixels
  // of 601 and starts the second, 20 pixels right of the first. The seventh's
  // labels skip the line's id 1069.
  EXPECT_EQ(window_width(), 1021);
  // Group boxes are ten ids apart, 1009, 1019 and so on up to 1059. The seventh item would use
  // 1060 to 1069; as that range contains the line's id, all ten labels move up to 1070 to 1079.
  const std::vector<std::pair<int, RECT>> groups = {
      {1009, {18, 57, 498, 129}},  {1019, {18, 134, 498, 206}}, {1029, {18, 211, 498, 283}},
      {1039, {18, 288, 498, 360}}, {1049, {18, 365, 498, 437}}, {1059, {18, 442, 498, 514}},
      {1079, {518, 57, 998, 129}}, {1089, {518, 134, 998, 206}}, {1099, {518, 211, 998, 283}},
      {1109, {518, 288, 998, 360}}, {2172, {10, 37, 1006, 524}}, {1069, {10, 563, 996, 564}},
      {2177, {826, 534, 996, 553}}, {1, {826, 569, 906, 588}},    {2, {916, 569, 996, 588}},
      {3036, {524, 97, 572, 116}},  {3041, {866, 97, 962, 116}}};
  for (const auto& [id, rect] : groups) {
    SCOPED_TRACE(id);
    const RECT got = place(dialog, id);
    EXPECT_TRUE(same(got, rect)) << got.left << "," << got.top << " " << got.right << "," << got.bottom;
  }
  const MSAuthItemNode* seventh = head_.get();
  // Six steps from the first node reach the seventh. With six field ids an item, its fields start
  // at 3000 + 36 = 3036.
  for (int i = 0; i < 6; ++i) seventh = seventh->next.get();
  EXPECT_EQ(seventh->nLabelId, 1070);
  EXPECT_EQ(seventh->nCtrlId, 3036);
}

TEST_F(MSAuthLayout, DateTimeWidthsFollowTheLabelTexts) {
  struct Case {
    const char* name;
    std::array<std::u16string_view, 8> texts;
    BYTE layout;
    std::vector<std::pair<int, RECT>> want;  // offsets from the item's first label and field ids
    int width;
  };
  const std::u16string_view model[8] = {u"Year", u"Month", u"Day", u"Hour", u"Minute", u"Time Zone", u"/", u":"};
  const std::array<std::u16string_view, 8> model_texts{model[0], model[1], model[2], model[3],
                                                       model[4], model[5], model[6], model[7]};
  // Just the year's text is long, yet every field and the zone list widen to 109, for instance 24
  // to 133 for the year and 671 to 780 for the zone. The group box then grows past the usual 498
  // to 786.
  const std::array<std::u16string_view, 8> long_texts{u"Year of the Gregorian calendar", u"Month", u"Day", u"Hour",
                                                      u"Minute", u"Time Zone", u"/", u":"};
  // Ids: fields 3000 + f, labels 1000 + f, separators 1006 to 1008, group 1009.
  const std::vector<Case> cases = {
      {"measured at least 48 and 96", model_texts, 4,
       {{3000, {24, 97, 72, 116}}, {3003, {228, 97, 276, 116}}, {1005, {366, 77, 462, 96}}, {1009, {18, 57, 498, 129}}},
       525},
      {"long texts switch all to 109", long_texts, 4,
       {{3000, {24, 97, 133, 116}}, {3001, {151, 97, 260, 116}}, {1008, {521, 97, 537, 116}},
        {3004, {538, 97, 647, 116}}, {1005, {671, 77, 780, 96}}, {1009, {18, 57, 786, 129}}},
       809},
      {"time only: hour at the column's edge", model_texts, 3,
       {{3003, {23, 97, 71, 116}}, {1008, {72, 97, 88, 116}}, {3004, {89, 97, 137, 116}}, {1009, {18, 57, 498, 129}}},
       525},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Has to precede open(), which writes the texts into the template and lays the dialog out by
    // their widths.
    set_date_texts(c.texts);
    Description d;
    d.add(4, "When").byDateLayout = c.layout;
    HWND dialog = open(d);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(window_width(), c.width);
    for (const auto& [id, rect] : c.want) {
      SCOPED_TRACE(id);
      const RECT got = place(dialog, id);
      EXPECT_TRUE(same(got, rect)) << got.left << "," << got.top << " " << got.right << "," << got.bottom;
    }
    // Layout 3 hides the three date fields, the zone list, the year label and the two separators
    // of the date.
    if (c.layout == 3)
      for (int id : {3000, 3001, 3002, 3005, 1000, 1006, 1007})
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, id))) << id;
    // Closes this case's dialog before the next one opens. The null keeps TearDown from freeing
    // the same block again.
    dialog_ = UniqueHwnd();
    GlobalFree(block_);
    block_ = nullptr;
  }
}

TEST_F(MSAuthLayout, AnItemEndingExactlyAtTheColumnLimitMoves) {
  // Three choices, five texts and two messages: the last one's next row would
  // start at 539, and 539 plus the caption and 36 reaches 601.
  Description d;
  // Rows: three choices of 70 lead from 57 to 267, five texts of 40 to 467, and the first note of
  // 36 to 503. The second note would bring the next row to 539, and 539 + 26 + 36 = 601 just
  // reaches the limit, so it goes to the top of the second column.
  for (int i = 0; i < 3; ++i) d.add(3, "Choice");
  for (int i = 0; i < 5; ++i) d.add(1, "Text");
  for (int i = 0; i < 2; ++i) d.add(5, "Note");
  HWND dialog = open(d);
  ASSERT_TRUE(dialog);
  RECT window{};
  GetWindowRect(dialog, &window);
  POINT origin{0, 0};
  ClientToScreen(dialog, &origin);
  // Fatal, because with another caption height a different item would be the one that moves.
  ASSERT_EQ(origin.y - window.top, 26) << "the rows below assume this caption";
  EXPECT_TRUE(same(place(dialog, 1008), RECT{18, 467, 498, 482}));
  EXPECT_TRUE(same(place(dialog, 1010), RECT{518, 57, 998, 72}));
  EXPECT_TRUE(same(place(dialog, 2172), RECT{10, 37, 1006, 508}));
}

TEST(MSAuthFields, TextEntriesByLengthAndClass) {
  struct Case {
    BYTE kind, input_mode, char_class, min_length;
    std::string text;
    bool ok;
  };
  const std::string s64(64, 'a');
  // Class 2 takes printable ASCII with the space, class 3 letters and digits only, class 0 sets no
  // limit on the characters. An empty entry passes unless input mode 3 requires one, and 64
  // characters is the longest accepted, so 65 fail.
  const std::vector<Case> cases = {
      {1, 1, 0, 0, "", true},         {1, 3, 0, 0, "", false},        {1, 1, 0, 3, "ab", false},
      {1, 1, 0, 3, "abc", true},      {1, 1, 0, 0, s64, true},        {1, 1, 0, 0, s64 + "a", false},
      {1, 1, 2, 0, "a b~", true},     {1, 1, 2, 0, "a\tb", false},    {1, 1, 2, 0, "\x7F", false},
      {1, 1, 3, 0, "Ab9", true},      {1, 1, 3, 0, "A-b", false},     {1, 1, 3, 0, "\xE9", false},
      {9, 3, 3, 2, "a", false},       {9, 3, 3, 2, "a1", true},       {10, 1, 2, 0, "x\x1F", false},
      {10, 1, 0, 5, "four", false},   {10, 1, 0, 5, "fives", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.kind) << " '" << c.text << "'");
    Description d;
    MiddleServerItem& item = d.add(c.kind, "x", c.input_mode);
    // Kinds 9 and 10 have their own class and minimum length, so the values go into all three
    // places and the kind decides which are read.
    item.byTextClass = item.ext9.byClass = item.ext10.byClass = c.char_class;
    item.byTextMinLength = item.ext9.byMinLength = item.ext10.byMinLength = c.min_length;
    EXPECT_EQ(MSAuth_CheckTextEntry(item, c.text), c.ok);
  }
}

TEST(MSAuthFields, NumberEntries) {
  struct Case {
    BYTE input_mode;
    int32_t min, max;
    std::string text;
    bool ok;
  };
  // Both limits belong to the range: with 5 and 10, the entries 5 and 10 pass while 4 and 11 fail.
  // A minimum of 0 with a maximum of 0 means no range, which leaves the int32 limits.
  const std::vector<Case> cases = {
      {1, 0, 0, "", true},  {3, 0, 0, "", false},  {1, 0, 0, "-0", true},  {1, 0, 0, "-", false},
      {1, 0, 0, "12345678901", false},  // 11 digits, past int32
      {1, 0, 0, "-2147483648", true},   {1, 0, 0, "2147483647", true},  {1, 0, 0, "2147483648", false},
      {1, 0, 0, "123456789012", false}, {1, 0, 0, "1a", false},         {1, 0, 0, "+1", false},
      {1, 5, 10, "4", false},           {1, 5, 10, "5", true},          {1, 5, 10, "10", true},
      {1, 5, 10, "11", false},          {1, 10, 5, "99", true},  // no range when the minimum is not below the maximum
      {1, -10, -5, "-7", true},         {1, -10, -5, "-11", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Description d;
    MiddleServerItem& item = d.add(2, "n", c.input_mode);
    item.nNumberMin.set(c.min);
    item.nNumberMax.set(c.max);
    EXPECT_EQ(MSAuth_CheckNumberEntry(item, c.text), c.ok);
  }
}

TEST(MSAuthFields, DateFieldsByTheirRanges) {
  using F = InterimField;
  struct Case {
    F field;
    std::string text;
    bool ok;
  };
  // A minus sign is accepted for the zone hours only, so "-0" passes there and fails as a minute.
  // A day is checked without its month, so 31 is always in range.
  const std::vector<Case> cases = {
      {F::Year, "0", true},     {F::Year, "9999", true},  {F::Year, "10000", false}, {F::Year, "", false},
      {F::Year, "-1", false},   {F::Month, "0", false},   {F::Month, "1", true},     {F::Month, "12", true},
      {F::Month, "13", false},  {F::Month, "-1", false},  {F::Day, "31", true},      {F::Day, "32", false},
      {F::Hour, "0", true},     {F::Hour, "23", true},    {F::Hour, "24", false},    {F::Minute, "0", true}, {F::Minute, "59", true},
      {F::Minute, "60", false}, {F::Minute, "-0", false}, {F::ZoneHours, "-12", true}, {F::ZoneHours, "-13", false},
      {F::ZoneHours, "13", true}, {F::ZoneHours, "-0", true}, {F::Month, "1x", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.field) << " '" << c.text << "'");
    EXPECT_EQ(MSAuth_CheckDateField(c.field, c.text), c.ok);
  }
  // The collect step takes the sign and the value only.
  EXPECT_TRUE(MSAuth_DateFieldInRange(F::Year, "-0"));
  // This check parses the value without objecting to the sign: "-0" counts as 0 and suits a year,
  // while -1 lies below the first month.
  EXPECT_FALSE(MSAuth_DateFieldInRange(F::Month, "-1"));
}

TEST(MSAuthFields, ZoneRowsAndTheirStoredTexts) {
  const auto& rows = MSAuth_ZoneRows();
  // One row for no zone and one each half hour from -12:00 to +13:00: 25 hours give 51 rows, 52 in
  // all.
  ASSERT_EQ(rows.size(), 52u);
  EXPECT_STREQ(rows[0].head.szKeyword, "InterimDATCTZNone");
  EXPECT_EQ(rows[0].head.nValue, -1);
  EXPECT_TRUE(std::u16string_view(rows[0].szDisplay) == u" ");
  EXPECT_STREQ(rows[1].head.szKeyword, "InterimDATCTZ-1200");
  EXPECT_STREQ(rows[51].head.szKeyword, "InterimDATCTZ+1300");
  struct Case {
    const char* key;
    std::u16string_view text;
    int32_t value;
    const char *hours, *minutes;
  };
  // The value holds hours in the high 16 bits and minutes in the low ones: +05:30 is 5 * 65536 +
  // 30 = 327710. In -00:30 the hour 0 cannot carry a sign, so the minutes do: -30 is 0xFFE2 in the
  // low half, and the stored hour text becomes "-0".
  const std::vector<Case> cases = {
      {"InterimDATCTZ-1200", u"-12:00", static_cast<int32_t>(0xFFF40000), "-12", "0"},
      {"InterimDATCTZ-1130", u"-11:30", static_cast<int32_t>(0xFFF5001E), "-11", "30"},
      {"InterimDATCTZ-0030", u"-00:30", 0xFFE2, "-0", "30"},
      {"InterimDATCTZ+0000", u"+00:00", 0, "0", "0"},
      {"InterimDATCTZ+0530", u"+05:30", (5 << 16) + 30, "5", "30"},
      {"InterimDATCTZ+1300", u"+13:00", 13 << 16, "13", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Found by keyword, so the case does not depend on the row's position.
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const OptionItem& r) { return std::strcmp(r.head.szKeyword, c.key) == 0; });
    ASSERT_NE(row, rows.end());
    EXPECT_TRUE(std::u16string_view(row->szDisplay) == c.text);
    EXPECT_EQ(row->head.nValue, c.value);
    const ZoneTexts texts = MSAuth_ZoneTexts(row->head.nValue);
    EXPECT_EQ(texts.hours, c.hours);
    EXPECT_EQ(texts.minutes, c.minutes);
    // What is stored selects the row again.
    EXPECT_EQ(MSAuth_ZoneOfAnswer(texts.hours, texts.minutes), c.value);
  }
  // Every value is its row's only one.
  for (size_t i = 0; i < rows.size(); ++i)
    for (size_t j = i + 1; j < rows.size(); ++j) ASSERT_NE(rows[i].head.nValue, rows[j].head.nValue) << i << " " << j;
  // Without hours there is no zone, even when minutes are given; minutes of 60 or -60 also end in
  // none.
  EXPECT_EQ(MSAuth_ZoneOfAnswer("", "30"), kZoneNone);
  EXPECT_EQ(MSAuth_ZoneOfAnswer("5", "60"), kZoneNone) << "minutes past 59";
  EXPECT_EQ(MSAuth_ZoneOfAnswer("5", "-60"), kZoneNone);
  EXPECT_TRUE(MSAuth_ZoneTexts(kZoneNone).hours.empty());
}

}  // namespace

