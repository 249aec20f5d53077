// The stop and info balloons on a test dialog (hint_templates.rcs 9110) and
// on the colour settings template 2505 of dialogres: stored places, show
// flags, the two rows of control 1120, their tooltips, the status-cell
// tooltips and the four exports devproc binds, through the real uiproc.so.
#include "control_ids.h"
#include "control_places.h"
#include "uiproc_state.h"

#include "support/deliverable.h"
#include "support/snapshot_file.h"

#include <balloons.h>
#include <control_rects.h>
#include <uiproc_sheet.h>
#include <message_tables.h>
#include <page_tables.h>
#include <resource_libraries.h>
#include <tooltips.h>

#include <common/peers/uiproc_calls.h>
#include <common/records/record_text.h>

#include <platform/common_controls.h>
#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/gdi.h>
#include <platform/loader.h>
#include <platform/messages.h>
#include <platform/resources.h>
#include <platform/window.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

bool collapsed(HWND dialog, int control) { return same(place(dialog, control), RECT{}); }

// Routes the balloons' owner drawing to the table, as pages do.
INT_PTR CALLBACK balloon_proc(HWND dialog, UINT message, WPARAM, LPARAM lparam) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_DRAWITEM) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
    DrawStopInfoIcon(dialog, static_cast<int32_t>(item->CtlID), item, stop_icon_table());
    return TRUE;
  }
  return FALSE;
}

std::vector<StopIconRec*> rows_of(int32_t id) {
  std::vector<StopIconRec*> rows;
  for (StopIconRec& row : stop_icon_table())
    if (row.nIconId == id) rows.push_back(&row);
  return rows;
}

// A document sheet's page with its settings record, attached to a dialog as
// a page's is.
struct DocumentPage {
  explicit DocumentPage(HWND dialog) {
    context.byBuilt = 1;
    context.byKind = kSheetDocument;
    ps.pOEMDM = &record;
    context.doc.pOEMUIPSParam = &ps;
    page.lParam = reinterpret_cast<LPARAM>(&context);
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(&page));
  }
  DocumentPage(const DocumentPage&) = delete;
  DocumentPage& operator=(const DocumentPage&) = delete;
  OEMDEV record{};
  SheetContext context{};
  OEMUIPSPARAM ps{};
  PROPSHEETPAGEW page{};
};

void clear_rows() {
  for (StopIconRec& row : stop_icon_table()) {
    if (row.nIconId == 0) break;
    row.rcIcon = {};
    row.bShow = 0;
  }
}

class Balloons : public AttachedModelTest {
 protected:
  void SetUp() override {
    AttachedModelTest::SetUp();
    fixture_.reset(LoadLibraryW(platform::to_utf16(DIALOG_FIXTURE_MODULE).c_str()));
    ASSERT_TRUE(fixture_.get());
    clear_rows();
    dialog_ = CreateDialogParamW(fixture_.get(), MAKEINTRESOURCEW(9110), nullptr, balloon_proc, 0);
    ASSERT_TRUE(dialog_);
  }
  void TearDown() override {
    if (dialog_) DestroyWindow(dialog_);
    clear_rows();
    AttachedModelTest::TearDown();
  }
  UniqueHModule fixture_;
  HWND dialog_ = nullptr;
};

TEST_F(Balloons, ShownAtTheStoredPlaceOrCollapsed) {
  const RECT templ = place(dialog_, 1503);
  StoreStopIconRect(dialog_, stop_icon_table());
  EXPECT_TRUE(same(rows_of(1503)[0]->rcIcon, templ));
  EXPECT_TRUE(same(rows_of(1115)[0]->rcIcon, RECT{})) << "a row whose control is elsewhere keeps its place";

  rows_of(1503)[0]->bShow = 1;
  EXPECT_TRUE(DrawStopInfoIcon(dialog_, 1503, nullptr, stop_icon_table()));
  EXPECT_TRUE(same(place(dialog_, 1503), templ));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog_, 1503)));
  EXPECT_FALSE(IsStopIconHidden(1503, stop_icon_table()));

  // Painted: the balloon's yellow shows through the mask; render the dialog,
  // whose owner drawing asks the table again.
  auto pixels = platform::render_window(dialog_);
  ASSERT_TRUE(pixels);
  RECT client{};
  GetClientRect(dialog_, &client);
  POINT at{templ.left + 3, templ.top + 9};
  MapWindowPoints(dialog_, nullptr, &at, 1);
  RECT window{};
  GetWindowRect(dialog_, &window);
  EXPECT_EQ(pixels->at(at.x - window.left, at.y - window.top) & 0xFFFFFF, 0xFFFF00u);

  rows_of(1503)[0]->bShow = 0;
  EXPECT_TRUE(DrawStopInfoIcon(dialog_, 1503, nullptr, stop_icon_table()));
  EXPECT_TRUE(collapsed(dialog_, 1503));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog_, 1503)));
  EXPECT_TRUE(IsStopIconHidden(1503, stop_icon_table()));
  EXPECT_TRUE(IsStopIconHidden(4242, stop_icon_table())) << "no row: hidden";
}

// A control's place in its dialog, and in its parent from its client area;
// no control or nowhere to put it answers false and writes nothing.
TEST_F(Balloons, ControlPlacesInTheDialogAndItsParent) {
  const RECT templ = place(dialog_, 1503);
  RECT r{1, 2, 3, 4};
  ASSERT_TRUE(GetCtrlClientRect(dialog_, 1503, &r));
  EXPECT_TRUE(same(r, templ));
  r = {1, 2, 3, 4};
  ASSERT_TRUE(GetCtrlRectInParent(GetDlgItem(dialog_, 1503), &r));
  EXPECT_TRUE(same(r, templ));
  r = {1, 2, 3, 4};
  EXPECT_FALSE(GetCtrlClientRect(dialog_, 4242, &r));
  EXPECT_FALSE(GetCtrlRectInParent(nullptr, &r));
  EXPECT_TRUE(same(r, RECT{1, 2, 3, 4}));
  EXPECT_FALSE(GetCtrlClientRect(dialog_, 1503, nullptr));
  EXPECT_FALSE(GetCtrlRectInParent(GetDlgItem(dialog_, 1503), nullptr));
}

// A balloon collapsed and shown again is usable again; the draw item made
// for a balloon drawn outside WM_DRAWITEM names its control; a recreated tip
// is a live window.
TEST_F(Balloons, ShownAgainAfterCollapsingAndItsPartsAreLive) {
  StoreStopIconRect(dialog_, stop_icon_table());
  StopIconRec& row = *rows_of(1503)[0];
  row.bShow = 0;
  DrawStopInfoIcon(dialog_, 1503, nullptr, stop_icon_table());
  ASSERT_FALSE(IsWindowEnabled(GetDlgItem(dialog_, 1503)));
  row.bShow = 1;
  DrawStopInfoIcon(dialog_, 1503, nullptr, stop_icon_table());
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog_, 1503)));

  HWND control = GetDlgItem(dialog_, 1503);
  const DRAWITEMSTRUCT item = MakeStaticDrawItem(control, 1503);
  EXPECT_EQ(item.CtlType, static_cast<UINT>(ODT_STATIC));
  EXPECT_EQ(item.CtlID, 1503u);
  EXPECT_EQ(item.hwndItem, control);
  RECT client{};
  GetClientRect(control, &client);
  EXPECT_TRUE(same(item.rcItem, client));

  CreateStopIconTips(dialog_, stop_icon_table());
  HWND old_tip = row.hToolTip;
  HWND fresh = RecreateStopIconTip(dialog_, 1503, stop_icon_table());
  EXPECT_TRUE(IsWindow(fresh));
  EXPECT_NE(fresh, old_tip);
  EXPECT_EQ(row.hToolTip, fresh);
}

// Each balloon shape with its tail where its row says, for a look; painted,
// each shows its own row's picture whole: it fits its control, and where
// the row's mask lets the image through, the control's pixels are the
// row's image.
TEST_F(Balloons, EveryShapeAtItsPlace) {
  constexpr int kShapes[] = {1120, 1503, 2279, 1929, 2226};
  StoreStopIconRect(dialog_, stop_icon_table());
  for (int id : kShapes) {
    for (StopIconRec* row : rows_of(id)) row->bShow = 1;
    const RECT templ = place(dialog_, id);
    EXPECT_TRUE(DrawStopInfoIcon(dialog_, id, nullptr, stop_icon_table()));
    EXPECT_TRUE(same(place(dialog_, id), templ)) << id;
  }
  const auto pixels = platform::render_window(dialog_);
  ASSERT_TRUE(pixels);
  RECT window{};
  GetWindowRect(dialog_, &window);
  for (int id : kShapes) {
    const StopIconRec& row = *rows_of(id).back();  // the row that decides
    UniqueHBitmap image(LoadBitmapW(imageres_module(), MAKEINTRESOURCEW(row.wImageId)));
    UniqueHBitmap mask(LoadBitmapW(imageres_module(), MAKEINTRESOURCEW(row.wMaskId)));
    ASSERT_TRUE(image.get() && mask.get()) << id;
    const platform::Pixels picture = platform::bitmap_pixels(image.get());
    const platform::Pixels through = platform::bitmap_pixels(mask.get());
    RECT at{};
    GetWindowRect(GetDlgItem(dialog_, id), &at);
    EXPECT_LE(picture.width, at.right - at.left) << id << ": the picture is cut";
    EXPECT_LE(picture.height, at.bottom - at.top) << id << ": the picture is cut";
    int shown = 0;
    for (int y = 0; y < at.bottom - at.top && y < picture.height; ++y)
      for (int x = 0; x < at.right - at.left && x < picture.width; ++x) {
        if ((through.at(x, y) & 0xFFFFFF) != 0) continue;
        ++shown;
        EXPECT_EQ(pixels->at(at.left + x - window.left, at.top + y - window.top) & 0xFFFFFF, picture.at(x, y) & 0xFFFFFF)
            << id << " at " << x << "," << y;
        if (HasFailure()) return;
      }
    EXPECT_GT(shown, 0) << id;
  }
  testing_support::write_snapshot(dialog_, "uiproc_balloon_shapes");
}

TEST_F(Balloons, AnUnstoredRectanglePlacesTheBalloonAtOrigin) {
  rows_of(1503)[0]->bShow = 1;
  EXPECT_TRUE(DrawStopInfoIcon(dialog_, 1503, nullptr, stop_icon_table()));
  EXPECT_TRUE(collapsed(dialog_, 1503));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog_, 1503))) << "shown, only nowhere";
}

TEST_F(Balloons, Control1120HasTwoRowsAndTheSecondDecides) {
  const auto rows = rows_of(1120);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0] - stop_icon_table().data(), 42);
  EXPECT_EQ(rows[1] - stop_icon_table().data(), 86);
  StoreStopIconRect(dialog_, stop_icon_table());
  const RECT templ = rows[0]->rcIcon;
  EXPECT_TRUE(same(rows[1]->rcIcon, templ));

  rows[0]->bShow = 1;
  rows[1]->bShow = 0;
  DrawStopInfoIcon(dialog_, 1120, nullptr, stop_icon_table());
  EXPECT_TRUE(collapsed(dialog_, 1120)) << "the later row's clear flag wins";
  EXPECT_FALSE(IsStopIconHidden(1120, stop_icon_table())) << "the first row answers";

  rows[0]->bShow = 0;
  rows[1]->bShow = 1;
  DrawStopInfoIcon(dialog_, 1120, nullptr, stop_icon_table());
  EXPECT_TRUE(same(place(dialog_, 1120), templ));
  EXPECT_TRUE(IsStopIconHidden(1120, stop_icon_table()));

  // Tooltips: both rows get one; recreating replaces the first row's.
  CreateStopIconTips(dialog_, stop_icon_table());
  ASSERT_TRUE(rows[0]->hToolTip && rows[1]->hToolTip);
  // Made for the icon control, owned (as every owned window) by its top-level window.
  EXPECT_EQ(GetWindow(rows[0]->hToolTip, GW_OWNER), dialog_);
  HWND old_first = rows[0]->hToolTip, second = rows[1]->hToolTip;
  HWND fresh = RecreateStopIconTip(dialog_, 1120, stop_icon_table());
  EXPECT_EQ(fresh, rows[0]->hToolTip);
  EXPECT_FALSE(IsWindow(old_first));
  EXPECT_EQ(rows[1]->hToolTip, second);
  EXPECT_EQ(RecreateStopIconTip(dialog_, 1115, stop_icon_table()), nullptr) << "control not in the dialog";
  EXPECT_EQ(RecreateStopIconTip(dialog_, 4242, stop_icon_table()), nullptr) << "no row";
}

TEST_F(Balloons, DefaultBalloonAtAGivenPlace) {
  const RECT at{5, 6, 26, 28};
  DrawStopIconAt(dialog_, 1123, nullptr, at, true);
  EXPECT_TRUE(same(place(dialog_, 1123), at));
  DrawStopIconAt(dialog_, 1123, nullptr, at, false);
  EXPECT_TRUE(collapsed(dialog_, 1123));
  DrawStopIconAt(dialog_, 4242, nullptr, at, true);  // no such control: nothing
}

TEST_F(Balloons, StatusCellTipsFormatTheWatermarkTitle) {
  DocumentPage document(dialog_);
  OEMDEV& record = document.record;

  const std::u16string first(message_text(message_table(MsgTable::ViewTipsStr), 1));
  const RECT cell{2, 3, 20, 30};
  const RECT grid = place(dialog_, IDC_STATUS_GRID);
  const auto tip_of = [&](std::vector<int32_t> slots) {
    HWND tooltip = CreateToolTipWnd(dialog_);
    SetStatusCellTip(dialog_, tooltip, cell, slots);
    auto state = platform::tooltip_state(tooltip);
    std::u16string text = state && !state->tools.empty() ? state->tools[0].text : u"<none>";
    if (state && !state->tools.empty()) {
      EXPECT_EQ(state->tools[0].hwnd, dialog_);
      EXPECT_EQ(state->tools[0].rect.left, grid.left + 2);
      EXPECT_EQ(state->tools[0].rect.bottom, grid.top + 30);
    }
    DestroyWindow(tooltip);
    return text;
  };
  // An empty title formats as empty.
  EXPECT_EQ(tip_of({1, 151, 152}),
            first + u"\r\nWatermark:  (behind the document)\r\nWatermark: ");
  write_wide_field(record.WmkInfo.szWmkTitle, u"Draft");
  EXPECT_EQ(tip_of({152}), u"Watermark: Draft");
  // A slot that asks for anything but the one title stands as it is.
  MsgStrTable* tips = message_table(MsgTable::ViewTipsStr);
  std::u16string_view odd = u"Count %d of %s";
  std::fill(std::begin(tips->slot[151]), std::end(tips->slot[151]), u'\0');
  std::copy(odd.begin(), odd.end(), tips->slot[151]);
  EXPECT_EQ(tip_of({151}), u"Count %d of %s");
  // Without a sheet the title lines are left out; a null tooltip gets nothing.
  SetWindowLongPtrW(dialog_, DWLP_USER, 0);
  EXPECT_EQ(tip_of({1, 152}), first);
  SetStatusCellTip(dialog_, nullptr, cell, std::vector<int32_t>{1});
}

// A status cell's tip turns each "\n" escape of its texts into a line break,
// gives a title line the room its title takes, and a cell without slots
// registers no tip.
TEST_F(Balloons, StatusCellTipsBreakLinesAndMakeRoomForTheTitle) {
  DocumentPage document(dialog_);
  OEMDEV& record = document.record;
  MsgStrTable* tips = message_table(MsgTable::ViewTipsStr);
  const auto set_slot = [&](int slot, std::u16string_view text) {
    std::fill(std::begin(tips->slot[slot]), std::end(tips->slot[slot]), u'\0');
    std::copy(text.begin(), text.end(), tips->slot[slot]);
  };
  const auto tools_of = [&](std::vector<int32_t> slots) {
    HWND tooltip = CreateToolTipWnd(dialog_);
    SetStatusCellTip(dialog_, tooltip, RECT{2, 3, 20, 30}, slots);
    std::vector<std::u16string> texts;
    if (auto state = platform::tooltip_state(tooltip))
      for (const auto& tool : state->tools) texts.push_back(tool.text);
    DestroyWindow(tooltip);
    return texts;
  };
  set_slot(1, u"Two\\nlines");
  EXPECT_EQ(tools_of({1}), std::vector<std::u16string>{u"Two \nlines"});
  EXPECT_TRUE(tools_of({}).empty());
  // A format filling its slot with a title after it: the whole line shows.
  const std::u16string body(270, u'x');
  set_slot(151, body + u"%s");
  write_wide_field(record.WmkInfo.szWmkTitle, u"ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(tools_of({151}), std::vector<std::u16string>{body + u"ABCDEFGHIJKLMNOPQRST"});
}

// The exports as devproc binds them, on the real library's own tables.
TEST_F(Balloons, ExportsThroughTheLibrary) {
  testing_support::Deliverable uiproc("uiproc");
  ASSERT_TRUE(uiproc);
  auto draw = uiproc.get<peers::uiproc::ReqDrawStopInfoIconExpFn>("ReqDrawStopInfoIconExp");
  auto store = uiproc.get<peers::uiproc::StoreStopIconRectExpFn>("StoreStopIconRectExp");
  auto tool = uiproc.get<peers::uiproc::CreateToolWndFn>("CreateToolWnd");
  auto hints = uiproc.get<peers::uiproc::DispHintControlFn>("DispHintControl");
  ASSERT_TRUE(draw && store && tool && hints);

  const RECT templ = place(dialog_, 1503);
  HWND tooltip = tool(dialog_);
  ASSERT_TRUE(tooltip);
  EXPECT_EQ(GetWindow(tooltip, GW_OWNER), dialog_);
  store(dialog_);
  hints(dialog_, 0, 9110);  // no row, no computed hint: nothing moves

  // An id in no row, or whose control the dialog lacks: FALSE, nothing moves.
  EXPECT_FALSE(draw(dialog_, 4242, nullptr));
  EXPECT_FALSE(draw(dialog_, 1115, nullptr));
  EXPECT_TRUE(same(place(dialog_, 1503), templ));
  // A row of the dialog: TRUE; no pass set its flag, so it collapses.
  EXPECT_TRUE(draw(dialog_, 1503, nullptr));
  EXPECT_TRUE(collapsed(dialog_, 1503));
  DestroyWindow(tooltip);
}

// 2505 with the balloons of its image and text columns shown, as a pass
// leaves them, for a look.
TEST_F(Balloons, ColourSettingsTemplateWithBalloonsShown) {
  HWND dialog = CreateDialogParamW(dialogres_module(), MAKEINTRESOURCEW(2505), nullptr, balloon_proc, 0);
  ASSERT_TRUE(dialog);
  ShowWindow(dialog, SW_SHOW);
  CreateStopIconTips(dialog, stop_icon_table());
  StoreStopIconRect(dialog, stop_icon_table());
  const int shown[] = {1503, 1402, 1508, 2513, 1529};
  const int hidden[] = {1403, 1601, 1505, 1400, 1401, 1594, 1510, 2514, 1512, 1515, 1518, 1587, 1521, 2515,
                        1482, 1527, 1629, 1530};
  for (int id : shown) {
    for (StopIconRec* row : rows_of(id)) row->bShow = 1;
    ASSERT_FALSE(rows_of(id).empty()) << id;
  }
  for (int id : shown) {
    const RECT stored = rows_of(id)[0]->rcIcon;
    EXPECT_TRUE(DrawStopInfoIcon(dialog, id, nullptr, stop_icon_table()));
    EXPECT_TRUE(same(place(dialog, id), stored)) << id;
  }
  for (int id : hidden) {
    EXPECT_TRUE(DrawStopInfoIcon(dialog, id, nullptr, stop_icon_table())) << id;
    EXPECT_TRUE(collapsed(dialog, id)) << id;
  }
  testing_support::write_snapshot(dialog, "uiproc_balloons_2505");
  DestroyWindow(dialog);
}

}  // namespace
