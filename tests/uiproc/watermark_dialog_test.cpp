// The watermark dialog (111) opened from the Stamp/Composition page's button
// 1255 on the real document sheet, with shared, private and order lists in
// the sheet: what each button does to the list, wWmkListPos and WmkInfo,
// who may change what, the checks of a selection change, New and OK, and
// the three lists OK leaves in the sheet.
#include "document_sheet_fixture.h"

#include "control_ids.h"
#include "sheet_lists.h"
#include "sheet_objects.h"
#include "text_utilities.h"
#include "watermark_list_item.h"
#include "wmk_draw_info.h"

#include <common/records/oemdev_record.h>
#include <common/records/record_text.h>
#include <common/records/sheet_context.h>
#include <common/ui/sheet_accessors.h>

#include <platform/common_controls.h>
#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/msgbox.h>
#include <platform/script.h>
#include <platform/text.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace script = platform::script;

constexpr char16_t kPrinter[] = u"Watermark Printer";
constexpr int kStampTab = 4, kStampPageId = 104;

SheetHandle sheet_of(HWND page) { return reinterpret_cast<SheetHandle>(GetWindowLongPtrW(page, DWLP_USER)); }
OEMDEV& record_of(HWND page) { return *Sheet_GetOEMDev(sheet_of(page)); }
PageWorkData& work_of(HWND page) { return *Sheet_GetWorkData(sheet_of(page)); }
std::u16string title(const WMInfo& w) { return read_wide_field(w.szWmkTitle); }
bool enabled(HWND dialog, int id) { return script::enabled(GetDlgItem(dialog, id)); }
int count(HWND dialog) {
  return static_cast<int>(SendDlgItemMessageW(dialog, IDC_WATERMARK_DIALOG_LIST, LB_GETCOUNT, 0, 0));
}
int selected(HWND dialog) {
  return static_cast<int>(SendDlgItemMessageW(dialog, IDC_WATERMARK_DIALOG_LIST, LB_GETCURSEL, 0, 0));
}
bool focus_on(HWND dialog, int id) { return GetFocus() == GetDlgItem(dialog, id); }
void command(HWND dialog, int id) { SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
bool shared_mark(HWND page) { return (work_of(page).bPageFlags & 0x60) == 0x20; }

WMInfo watermark(std::u16string_view name, std::u16string_view text) {
  WMInfo w{};
  write_wide_field(w.szWmkTitle, name);
  write_wide_field(w.szWmkStr, text);
  write_wide_field(w.szFontName, u"DejaVu Sans");
  w.nStyle = 1;
  w.wSize = 48;
  w.crColor = 0x000000FF;
  w.wFrame = 1;
  return w;
}

std::vector<WMInfo> numbered(std::u16string_view stem, int n) {
  std::vector<WMInfo> v;
  for (int i = 1; i <= n; ++i) {
    const std::u16string name = std::u16string(stem) + platform::to_utf16(std::to_string(i));
    v.push_back(watermark(name, name + u" text"));
  }
  return v;
}

// The sheet's lists replaced: the shared list (the seeded presets first
// unless dropped, then more), the private list, order rows shared first.
void install(PageWorkData& w, bool keep_presets, const std::vector<WMInfo>& more_shared,
             const std::vector<WMInfo>& own) {
  ASSERT_TRUE(w.pPublicWmk && w.pPrivateWmk && w.pWmkOrder);
  if (!keep_presets) w.cPublicWmk = 0;
  for (const WMInfo& m : more_shared) w.pPublicWmk[w.cPublicWmk++] = m;
  w.cPrivateWmk = 0;
  for (const WMInfo& m : own) w.pPrivateWmk[w.cPrivateWmk++] = m;
  w.cWmkOrder = 0;
  for (DWORD i = 0; i < w.cPublicWmk; ++i) SetWatermarkOrderItem(&w.pWmkOrder[w.cWmkOrder++], &w.pPublicWmk[i], true);
  for (DWORD i = 0; i < w.cPrivateWmk; ++i)
    SetWatermarkOrderItem(&w.pWmkOrder[w.cWmkOrder++], &w.pPrivateWmk[i], false);
}

// The order rows as "S:name" / "P:name".
std::vector<std::u16string> order_of(const PageWorkData& w) {
  std::vector<std::u16string> rows;
  for (DWORD i = 0; i < w.cWmkOrder; ++i)
    rows.push_back((w.pWmkOrder[i].bPublic.get() ? u"S:" : u"P:") + read_wide_field(w.pWmkOrder[i].szName));
  return rows;
}

std::vector<std::u16string> box_texts() {
  std::vector<std::u16string> texts;
  for (const auto& call : platform::message_box_calls()) texts.push_back(call.text);
  return texts;
}

bool box_says(std::u16string_view part) {
  for (const auto& t : box_texts())
    if (t.find(part) != std::u16string::npos) return true;
  return false;
}

void expect_blank(const WMInfo& w) {
  EXPECT_EQ(w.szKey[0], '\0');
  EXPECT_EQ(title(w), u"");
  EXPECT_EQ(read_wide_field(w.szWmkStr), u"");
  EXPECT_EQ(w.nStyle.get(), 1);
  EXPECT_EQ(w.wSize.get(), 72);
  // The colour is the model's default watermark's.
  EXPECT_EQ(w.nAngle.get(), 0);
  EXPECT_EQ(w.ptWmkPos.x.get(), 0u);
  EXPECT_EQ(w.ptWmkPos.y.get(), 0u);
  EXPECT_EQ(w.wFrame.get(), 1);
  EXPECT_EQ(w.bBkGrnd + w.bFstPg + w.bMultiStamp, 0);
}

class WatermarkDialogTest : public DocumentSheetTest {
 protected:
  WatermarkDialogTest() : DocumentSheetTest(kPrinter) {}

  void SetUp() override {
    DocumentSheetTest::SetUp();
    testing_support::Deliverable uiproc("uiproc");
    const auto seed = uiproc.get<BOOL (*)(LPCWSTR)>("Prc_RegDefWMarkW");
    ASSERT_TRUE(seed);
    ASSERT_NE(seed(kPrinter), 0);
    platform::set_message_box_policy([](const platform::MessageBoxCall& box) {
      return (box.type & MB_YESNO) ? IDYES : IDOK;
    });
  }

  // The Stamp page with the watermark on; prepare edits the sheet's lists
  // and record, body runs in the dialog opened by 1255, after on the page
  // once it closed. The dialog's result.
  INT_PTR run(const std::function<void(HWND dialog, HWND page)>& body,
              const std::function<void(PageWorkData&, OEMDEV&)>& prepare = {},
              const std::function<void(HWND page)>& after = {}) {
    INT_PTR result = -1;
    open_sheet_on(kStampTab, kStampPageId, [&](HWND, HWND page) {
      ASSERT_TRUE(script::set_check(page, 1208, BST_CHECKED));
      if (prepare) prepare(work_of(page), record_of(page));
      bool opened = false;
      script::set_dialog_policy([&](const script::ModalDialog& d) {
        if (d.template_id != 111) return;
        opened = true;
        platform::clear_message_box_calls();
        body(d.dialog, page);
      });
      ASSERT_TRUE(script::click(page, 1255));
      script::set_dialog_policy({});
      ASSERT_TRUE(opened);
      const auto records = script::modal_records();
      ASSERT_FALSE(records.empty());
      result = records.back().result;
      if (after) after(page);
    });
    return result;
  }
};

// Delete: the last entry gives way to the one above; the only entry leaves
// a blank watermark, position 0, the edits off and, after OK, three empty
// lists.
TEST_F(WatermarkDialogTest, DeleteSelectsTheEntryAbove) {
  int n = 0;
  const INT_PTR r = run(
      [&](HWND dialog, HWND page) {
        n = count(dialog);
        ASSERT_TRUE(script::select_index(dialog, IDC_WATERMARK_DIALOG_LIST, n - 1));
        EXPECT_EQ(title(record_of(page).WmkInfo), u"P2");
        ASSERT_TRUE(enabled(dialog, IDC_WATERMARK_DELETE));
        ASSERT_TRUE(script::click(dialog, IDC_WATERMARK_DELETE));
        EXPECT_TRUE(box_says(u"P2"));
        EXPECT_EQ(count(dialog), n - 1);
        EXPECT_EQ(selected(dialog), n - 2);
        EXPECT_EQ(record_of(page).wWmkListPos.get(), n - 2);
        EXPECT_EQ(title(record_of(page).WmkInfo), u"P1");
        EXPECT_EQ(read_wide_field(record_of(page).WmkInfo.szWmkStr), u"P1 text");
        ASSERT_TRUE(script::click(dialog, IDOK));
      },
      [](PageWorkData& w, OEMDEV&) { install(w, true, {}, numbered(u"P", 2)); },
      [&](HWND page) {
        const PageWorkData& w = work_of(page);
        EXPECT_EQ(w.cPrivateWmk, 1u);
        EXPECT_EQ(w.cWmkOrder, static_cast<DWORD>(n - 1));
        EXPECT_EQ(order_of(w).back(), u"P:P1");
      });
  EXPECT_EQ(r, IDOK);
}

TEST_F(WatermarkDialogTest, DeletingTheOnlyEntryLeavesBlankAndEmptyLists) {
  const INT_PTR r = run(
      [&](HWND dialog, HWND page) {
        ASSERT_EQ(count(dialog), 1);
        ASSERT_TRUE(script::click(dialog, IDC_WATERMARK_DELETE));
        EXPECT_EQ(count(dialog), 0);
        EXPECT_EQ(record_of(page).wWmkListPos.get(), 0);
        expect_blank(record_of(page).WmkInfo);
        for (int id : {IDC_NAME, IDC_TEXT, IDC_WATERMARK_SIZE, IDC_WATERMARK_ANGLE, IDC_WATERMARK_DELETE, IDC_SHARING,
                       IDC_DEFAULT, IDC_REPEAT, IDC_UP, IDC_DOWN})
          EXPECT_FALSE(enabled(dialog, id)) << id;
        EXPECT_TRUE(enabled(dialog, IDC_WATERMARK_NEW));
        ASSERT_TRUE(script::click(dialog, IDOK));
      },
      [](PageWorkData& w, OEMDEV& rec) {
        install(w, false, {}, numbered(u"Only", 1));
        rec.wWmkListPos = 0;
      },
      [](HWND page) {
        const PageWorkData& w = work_of(page);
        EXPECT_EQ(w.cPublicWmk, 0u);
        EXPECT_EQ(w.cPrivateWmk, 0u);
        EXPECT_EQ(w.cWmkOrder, 0u);
      });
  EXPECT_EQ(r, IDOK);
}

// New: shared for an administrator below 30 shared entries, private at 30,
// and off once 20 private ones exist as well; OK keeps it where it belongs.
TEST_F(WatermarkDialogTest, AdministratorAddsSharedUntilThirty) {
  for (const bool full : {false, true}) {
    SCOPED_TRACE(full ? "30 shared" : "fewer shared");
    run(
        [&](HWND dialog, HWND page) {
          const int n = count(dialog);
          ASSERT_TRUE(script::click(dialog, IDC_WATERMARK_NEW));
          EXPECT_EQ(count(dialog), n + 1);
          EXPECT_EQ(selected(dialog), n);
          EXPECT_EQ(record_of(page).wWmkListPos.get(), n);
          expect_blank(record_of(page).WmkInfo);
          EXPECT_EQ(shared_mark(page), !full);
          EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_SHARING), full ? BST_UNCHECKED : BST_CHECKED);
          EXPECT_TRUE(focus_on(dialog, IDC_NAME));
          // At 30 shared and now 20 private entries there is no room left.
          EXPECT_EQ(enabled(dialog, IDC_WATERMARK_NEW), !full);
          ASSERT_TRUE(script::replace_text(dialog, IDC_NAME, u"Mine"));
          ASSERT_TRUE(script::replace_text(dialog, IDC_TEXT, u"Hello"));
          ASSERT_TRUE(script::click(dialog, IDOK));
          EXPECT_TRUE(box_texts().empty());
        },
        [&](PageWorkData& w, OEMDEV&) {
          if (full) install(w, true, numbered(u"Shared ", static_cast<int>(30 - w.cPublicWmk)), numbered(u"Own ", 19));
        },
        [&](HWND page) {
          const PageWorkData& w = work_of(page);
          EXPECT_EQ(w.cPublicWmk, full ? 30u : w.cWmkOrder);
          EXPECT_EQ(w.cPrivateWmk, full ? 20u : 0u);
          EXPECT_EQ(order_of(w).back(), full ? u"P:Mine" : u"S:Mine");
          const WMInfo& mine = full ? w.pPrivateWmk[19] : w.pPublicWmk[w.cPublicWmk - 1];
          EXPECT_EQ(read_wide_field(mine.szWmkStr), u"Hello");
          EXPECT_TRUE(IsSameWatermarkKey(&w.pWmkOrder[w.cWmkOrder - 1], &mine));
        });
  }
}

// Built-in shared entries stay shared and stay: an administrator edits
// them but can neither delete them nor make them private; a shared entry a
// user made can be both.
TEST_F(WatermarkDialogTest, BuiltinSharedEntriesStay) {
  run(
      [&](HWND dialog, HWND page) {
        ASSERT_TRUE(script::select_index(dialog, IDC_WATERMARK_DIALOG_LIST, 0));
        ASSERT_NE(record_of(page).WmkInfo.szKey[0], '\0');
        EXPECT_TRUE(shared_mark(page));
        EXPECT_FALSE(enabled(dialog, IDC_WATERMARK_DELETE));
        EXPECT_FALSE(enabled(dialog, IDC_SHARING));
        for (int id : {IDC_NAME, IDC_TEXT, IDC_WATERMARK_SIZE, IDC_DEFAULT}) EXPECT_TRUE(enabled(dialog, id)) << id;
        ASSERT_TRUE(script::select_index(dialog, IDC_WATERMARK_DIALOG_LIST, count(dialog) - 1));
        EXPECT_EQ(title(record_of(page).WmkInfo), u"Team 1");
        EXPECT_TRUE(enabled(dialog, IDC_WATERMARK_DELETE));
        EXPECT_TRUE(enabled(dialog, IDC_SHARING));
        ASSERT_TRUE(script::set_check(dialog, IDC_SHARING, BST_UNCHECKED));
        EXPECT_FALSE(shared_mark(page));
        ASSERT_TRUE(script::click(dialog, IDOK));
      },
      [](PageWorkData& w, OEMDEV&) { install(w, true, numbered(u"Team ", 1), {}); },
      [](HWND page) {
        EXPECT_EQ(work_of(page).cPrivateWmk, 1u);
        EXPECT_EQ(order_of(work_of(page)).back(), u"P:Team 1");
      });
}

// Each entry keeps its own sharing as the user goes from entry to entry,
// forwards and back: the sharing box and the mark follow the entry chosen,
// and OK leaves every watermark in its list.
TEST_F(WatermarkDialogTest, EachEntryShowsItsOwnSharing) {
  std::vector<std::u16string> order_before;
  run(
      [&](HWND dialog, HWND page) {
        const int n = count(dialog);
        ASSERT_GE(n, 3);
        std::vector<int> walk;
        for (int i = 0; i < n; ++i) walk.push_back(i);
        for (int i = n - 1; i >= 0; --i) walk.push_back(i);
        for (int i : walk) {
          SCOPED_TRACE(i);
          ASSERT_TRUE(script::select_index(dialog, IDC_WATERMARK_DIALOG_LIST, i));
          const bool shared = order_before[static_cast<size_t>(i)][0] == u'S';
          EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_SHARING) == BST_CHECKED, shared);
          EXPECT_EQ(shared_mark(page), shared);
          const bool builtin = record_of(page).WmkInfo.szKey[0] != '\0';
          EXPECT_EQ(enabled(dialog, IDC_WATERMARK_DELETE), !builtin);
          EXPECT_EQ(enabled(dialog, IDC_SHARING), !builtin);
        }
        ASSERT_TRUE(script::click(dialog, IDOK));
      },
      [&](PageWorkData& w, OEMDEV&) {
        install(w, true, numbered(u"Team ", 1), numbered(u"Mine ", 2));
        order_before = order_of(w);
      },
      [&](HWND page) {
        EXPECT_EQ(order_of(work_of(page)), order_before);
        EXPECT_EQ(work_of(page).cPrivateWmk, 2u);
      });
}

// A name another entry has is refused when the selection changes, on New
// and on OK, with the focus back on the name.
TEST_F(WatermarkDialogTest, DuplicateNameRefused) {
  const INT_PTR r = run(
      [&](HWND dialog, HWND page) {
        const int n = count(dialog);
        const int p1 = n - 2;
        ASSERT_TRUE(script::select_index(dialog, IDC_WATERMARK_DIALOG_LIST, p1));
        ASSERT_TRUE(script::replace_text(dialog, IDC_NAME, u"P2"));
        const auto try_action = [&](const char* what, const std::function<void()>& act) {
          SCOPED_TRACE(what);
          platform::clear_message_box_calls();
          act();
          EXPECT_TRUE(box_says(u"Another watermark is named \"P2\"")) << box_texts().size();
          EXPECT_TRUE(focus_on(dialog, IDC_NAME));
          EXPECT_EQ(selected(dialog), p1);
          EXPECT_EQ(record_of(page).wWmkListPos.get(), p1);
          EXPECT_EQ(count(dialog), n);
        };
        try_action("selection", [&] { (void)script::select_index(dialog, IDC_WATERMARK_DIALOG_LIST, 0); });
        try_action("new", [&] { (void)script::click(dialog, IDC_WATERMARK_NEW); });
        try_action("ok", [&] { (void)script::click(dialog, IDOK); });
        EXPECT_TRUE(IsWindow(dialog));
        // Distinct again: OK goes through and keeps the new name.
        ASSERT_TRUE(script::replace_text(dialog, IDC_NAME, u"P1 renamed"));
        ASSERT_TRUE(script::click(dialog, IDOK));
      },
      [](PageWorkData& w, OEMDEV&) { install(w, true, {}, numbered(u"P", 2)); },
      [](HWND page) {
        const PageWorkData& w = work_of(page);
        EXPECT_EQ(title(w.pPrivateWmk[0]), u"P1 renamed");
        EXPECT_EQ(order_of(w)[w.cWmkOrder - 2], u"P:P1 renamed");
      });
  EXPECT_EQ(r, IDOK);
}

// Default: a built-in shared entry gets its built-in record whole; any
// other keeps its name and text over a blank watermark.
TEST_F(WatermarkDialogTest, DefaultRestoresBuiltinsWholeOthersKeepNameAndText) {
  WMInfo builtin{};
  run(
      [&](HWND dialog, HWND page) {
        OEMDEV& rec = record_of(page);
        ASSERT_TRUE(script::select_index(dialog, IDC_WATERMARK_DIALOG_LIST, 0));
        ASSERT_NE(rec.WmkInfo.szKey[0], '\0');
        ASSERT_TRUE(script::replace_text(dialog, IDC_WATERMARK_SIZE, u"111"));
        ASSERT_TRUE(script::replace_text(dialog, IDC_WATERMARK_ANGLE, u"-33"));
        ASSERT_TRUE(script::replace_text(dialog, IDC_TEXT, u"scribbled"));
        EXPECT_EQ(rec.WmkInfo.wSize.get(), 111);
        ASSERT_TRUE(script::click(dialog, IDC_DEFAULT));
        EXPECT_EQ(std::memcmp(&rec.WmkInfo, &builtin, sizeof builtin), 0);
        EXPECT_EQ(script::text(GetDlgItem(dialog, IDC_TEXT)), read_wide_field(builtin.szWmkStr));

        const int own = count(dialog) - 1;
        ASSERT_TRUE(script::select_index(dialog, IDC_WATERMARK_DIALOG_LIST, own));
        ASSERT_TRUE(script::replace_text(dialog, IDC_WATERMARK_SIZE, u"150"));
        ASSERT_TRUE(script::set_check(dialog, IDC_REPEAT, BST_CHECKED));
        ASSERT_TRUE(script::click(dialog, IDC_DEFAULT));
        WMInfo expected = rec.WmkInfo;
        write_wide_field(expected.szWmkTitle, u"");
        write_wide_field(expected.szWmkStr, u"");
        expect_blank(expected);
        EXPECT_EQ(title(rec.WmkInfo), u"P1");
        EXPECT_EQ(read_wide_field(rec.WmkInfo.szWmkStr), u"P1 text");
        EXPECT_TRUE(focus_on(dialog, IDC_DEFAULT));
      },
      [&](PageWorkData& w, OEMDEV&) {
        install(w, true, {}, numbered(u"P", 1));
        builtin = w.pPublicWmk[0];
      });
}

// Up on the first and Down on the last do nothing and are off; a move
// carries the entry, its record and the position; OK keeps the order.
TEST_F(WatermarkDialogTest, UpAndDownAtTheEnds) {
  std::vector<std::u16string> before;
  run(
      [&](HWND dialog, HWND page) {
        const int n = count(dialog);
        ASSERT_TRUE(script::select_index(dialog, IDC_WATERMARK_DIALOG_LIST, 0));
        EXPECT_FALSE(enabled(dialog, IDC_UP));
        command(dialog, IDC_UP);
        EXPECT_EQ(selected(dialog), 0);
        EXPECT_EQ(record_of(page).wWmkListPos.get(), 0);
        ASSERT_TRUE(script::select_index(dialog, IDC_WATERMARK_DIALOG_LIST, n - 1));
        EXPECT_FALSE(enabled(dialog, IDC_DOWN));
        command(dialog, IDC_DOWN);
        EXPECT_EQ(selected(dialog), n - 1);
        ASSERT_TRUE(script::click(dialog, IDC_UP));
        EXPECT_EQ(selected(dialog), n - 2);
        EXPECT_EQ(record_of(page).wWmkListPos.get(), n - 2);
        EXPECT_EQ(title(record_of(page).WmkInfo), u"P2");
        EXPECT_TRUE(enabled(dialog, IDC_DOWN));
        ASSERT_TRUE(script::click(dialog, IDOK));
      },
      [&](PageWorkData& w, OEMDEV&) {
        install(w, true, {}, numbered(u"P", 2));
        before = order_of(w);
      },
      [&](HWND page) {
        std::vector<std::u16string> expected = before;
        std::swap(expected[expected.size() - 1], expected[expected.size() - 2]);
        EXPECT_EQ(order_of(work_of(page)), expected);
        EXPECT_EQ(record_of(page).wWmkListPos.get(), expected.size() - 2);
      });
}

// A size out of range is typed but not stored; OK names the range and
// keeps the dialog open with the focus on the size.
TEST_F(WatermarkDialogTest, SizeOutOfRangeReportedAtOk) {
  run([&](HWND dialog, HWND page) {
    const uint16_t size = record_of(page).WmkInfo.wSize.get();
    // Pasted whole: typed, "20" on the way would be a size of its own.
    SetDlgItemTextW(dialog, IDC_WATERMARK_SIZE, u"201");
    EXPECT_EQ(record_of(page).WmkInfo.wSize.get(), size);
    ASSERT_TRUE(script::click(dialog, IDOK));
    EXPECT_TRUE(box_says(u"Enter a size between 7 and 200 points.")) << box_texts().size();
    EXPECT_TRUE(IsWindow(dialog));
    EXPECT_TRUE(focus_on(dialog, IDC_WATERMARK_SIZE));
    ASSERT_TRUE(script::replace_text(dialog, 1443, u"101"));
    ASSERT_TRUE(script::replace_text(dialog, IDC_WATERMARK_SIZE, u"20"));
    platform::clear_message_box_calls();
    ASSERT_TRUE(script::click(dialog, IDOK));
    EXPECT_TRUE(box_says(u"Enter a position between -100 and 100 percent.")) << box_texts().size();
    EXPECT_TRUE(focus_on(dialog, 1443));
  });
}

// The position as the user moves it: a number typed moves its track bar
// (Y's the other way up, up being positive), a bar moved writes its edit,
// Centre puts both at 0; the record follows each, and the first-page box
// too.
TEST_F(WatermarkDialogTest, PositionFollowsEditsBarsAndCentre) {
  run([&](HWND dialog, HWND page) {
    const WMInfo& w = record_of(page).WmkInfo;
    const auto at = [&](int bar) { return static_cast<int>(SendDlgItemMessageW(dialog, bar, TBM_GETPOS, 0, 0)); };
    const auto x = [&] { return static_cast<int32_t>(w.ptWmkPos.x.get()); };
    const auto y = [&] { return static_cast<int32_t>(w.ptWmkPos.y.get()); };
    ASSERT_TRUE(script::replace_text(dialog, 1443, u"40"));
    ASSERT_TRUE(script::replace_text(dialog, 1447, u"-25"));
    EXPECT_EQ(x(), 40);
    EXPECT_EQ(y(), -25);
    EXPECT_EQ(at(1697), 40);
    EXPECT_EQ(at(1696), 25);
    ASSERT_TRUE(script::press_key(dialog, 1697, VK_HOME));
    ASSERT_TRUE(script::press_key(dialog, 1696, VK_HOME));
    EXPECT_EQ(script::text(GetDlgItem(dialog, 1443)), u"-100");
    EXPECT_EQ(script::text(GetDlgItem(dialog, 1447)), u"100");
    EXPECT_EQ(x(), -100);
    EXPECT_EQ(y(), 100);
    ASSERT_TRUE(script::click(dialog, 1342));
    EXPECT_EQ(script::text(GetDlgItem(dialog, 1443)), u"0");
    EXPECT_EQ(script::text(GetDlgItem(dialog, 1447)), u"0");
    EXPECT_EQ(x(), 0);
    EXPECT_EQ(y(), 0);
    EXPECT_EQ(at(1697), 0);
    EXPECT_EQ(at(1696), 0);
    const BYTE first = w.bFstPg;
    ASSERT_TRUE(script::click(dialog, 1054));
    EXPECT_EQ(w.bFstPg, first ? 0 : 1);
    ASSERT_TRUE(script::click(dialog, IDCANCEL));
  });
}

// A style or frame chosen is the record's and the preview's at once, before
// OK; one the rules refuse goes back, in the record, the preview and the
// combo.
TEST_F(WatermarkDialogTest, StyleAndFrameReachThePreviewAtOnce) {
  ASSERT_NO_FATAL_FAILURE(use_rules(R"(format: constraints
version: Ver_Cst "1"
rule: prohibit
target: WM_Box
value: WM_Box = WM_Circle
when: Copies >= 0
cstmsg: 10
)"));
  run([&](HWND dialog, HWND page) {
    const WMInfo& w = record_of(page).WmkInfo;
    const WmkDrawInfo* info = wmk_draw_info(work_of(page));
    ASSERT_TRUE(info);
    const struct {
      int combo;
      const char16_t* pick;
      int stored;
      const char16_t* shown;
      LONG weight;
      BYTE italic;
    } rows[] = {
        {1352, u"Bold", 3, u"Bold", 700, 0},
        {1352, u"Italic", 2, u"Italic", 400, 1},
        {1692, u"Square", 3, u"Square", 400, 1},
        {1692, u"Circle", 3, u"Square", 400, 1},
    };
    for (const auto& row : rows) {
      SCOPED_TRACE(platform::to_utf8(row.pick));
      ASSERT_TRUE(script::select_text(dialog, row.combo, row.pick));
      EXPECT_EQ(row.combo == 1352 ? w.nStyle.get() : w.wFrame.get(), row.stored);
      EXPECT_EQ(script::text(GetDlgItem(dialog, row.combo)), row.shown);
      EXPECT_EQ(info->lf.lfWeight, row.weight);
      EXPECT_EQ(info->lf.lfItalic, row.italic);
      EXPECT_EQ(info->dwFrame, w.wFrame.get());
    }
    ASSERT_TRUE(script::click(dialog, IDCANCEL));
  });
}

// A sheet that may not change the document leaves the watermark dialog to
// be looked at: no list, edit, choice or button of the watermark's is usable.
TEST_F(WatermarkDialogTest, ReadOnlySheetLocksTheWatermark) {
  bool opened = false;
  open_sheet_on(kStampTab, kStampPageId, [&](HWND sheet, HWND page) {
    ASSERT_TRUE(script::set_check(page, 1208, BST_CHECKED));
    ASSERT_NO_FATAL_FAILURE(show_read_only(sheet, page));
    script::queue_dialog_script([&](const script::ModalDialog& d) {
      opened = true;
      for (int id : {IDC_WATERMARK_DIALOG_LIST, IDC_NAME, IDC_TEXT, IDC_WATERMARK_SIZE, IDC_WATERMARK_ANGLE, 1443,
                     1447, 1697, 1696, 1675, IDC_WATERMARK_NEW, IDC_WATERMARK_DELETE, IDC_UP, IDC_DOWN, 1350, 1352,
                     1692, 1342, 1056, 1054, 1234, 1581, IDC_DEFAULT})
        EXPECT_FALSE(enabled(d.dialog, id)) << id;
      EXPECT_TRUE(enabled(d.dialog, IDCANCEL));
      ASSERT_TRUE(script::click(d.dialog, IDCANCEL));
    });
    ASSERT_TRUE(script::click(page, 1255));
  });
  EXPECT_TRUE(opened);
}

// The preview pictures drawn while a dialog is subclassed by PreviewCount.
int g_preview_draws = 0;
WNDPROC g_dialog_proc = nullptr;
LRESULT CALLBACK count_preview_draws(HWND dialog, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_DRAWITEM && reinterpret_cast<const DRAWITEMSTRUCT*>(lparam)->CtlID == 1693) ++g_preview_draws;
  return CallWindowProcW(g_dialog_proc, dialog, msg, wparam, lparam);
}

// A keystroke the angle, position or colour fields refuse leaves their value
// as it was and costs no new picture of the page: typing into the angle
// field once drew the preview for each refused character, so a long paste
// of them held the dialog for minutes. A value that changes draws it.
TEST_F(WatermarkDialogTest, RefusedKeystrokesDrawNoPreview) {
  run([&](HWND dialog, HWND page) {
    ASSERT_TRUE(script::replace_text(dialog, IDC_WATERMARK_ANGLE, u"30"));
    g_preview_draws = 0;
    g_dialog_proc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(count_preview_draws)));
    ASSERT_TRUE(script::type_text(dialog, IDC_WATERMARK_ANGLE, std::u16string(200, u'a')));
    ASSERT_TRUE(script::type_text(dialog, 1443, u"x?"));
    EXPECT_EQ(script::text(script::find_control(dialog, IDC_WATERMARK_ANGLE)), u"30");
    EXPECT_EQ(record_of(page).WmkInfo.nAngle.get(), 30);
    EXPECT_EQ(g_preview_draws, 0);
    // 305 is out of range: the angle stays and nothing is drawn either.
    ASSERT_TRUE(script::type_text(dialog, IDC_WATERMARK_ANGLE, u"5"));
    EXPECT_EQ(record_of(page).WmkInfo.nAngle.get(), 30);
    EXPECT_EQ(g_preview_draws, 0);
    ASSERT_TRUE(script::replace_text(dialog, IDC_WATERMARK_ANGLE, u"45"));
    EXPECT_EQ(record_of(page).WmkInfo.nAngle.get(), 45);
    EXPECT_GE(g_preview_draws, 1);
    SetWindowLongPtrW(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_dialog_proc));
    ASSERT_TRUE(script::click(dialog, IDCANCEL));
  });
}

// Cancel puts the whole record back, whatever was selected, added and
// edited; the sheet's lists stay.
TEST_F(WatermarkDialogTest, CancelRestoresTheWholeRecord) {
  std::vector<BYTE> before(sizeof(OEMDEV));
  std::vector<std::u16string> order;
  const INT_PTR r = run(
      [&](HWND dialog, HWND page) {
        ASSERT_TRUE(script::select_index(dialog, IDC_WATERMARK_DIALOG_LIST, 1));
        ASSERT_TRUE(script::replace_text(dialog, IDC_WATERMARK_SIZE, u"99"));
        ASSERT_TRUE(script::set_check(dialog, IDC_REPEAT, BST_CHECKED));
        ASSERT_TRUE(script::click(dialog, IDC_WATERMARK_NEW));
        EXPECT_NE(std::memcmp(&record_of(page), before.data(), before.size()), 0);
        ASSERT_TRUE(script::click(dialog, IDCANCEL));
      },
      [&](PageWorkData& w, OEMDEV& rec) {
        std::memcpy(before.data(), &rec, before.size());
        order = order_of(w);
      },
      [&](HWND page) {
        EXPECT_EQ(std::memcmp(&record_of(page), before.data(), before.size()), 0);
        EXPECT_EQ(order_of(work_of(page)), order);
      });
  EXPECT_EQ(r, IDCANCEL);
}

// The preview opens on the entry the dialog selects, even when the record
// the page held was another: its angle turns the glyphs, its text and size
// are drawn.
TEST_F(WatermarkDialogTest, ThePreviewOpensOnTheSelectedEntry) {
  WMInfo turned = watermark(u"Turned", u"TURNED");
  turned.nAngle = 45;
  turned.wSize = 60;
  const INT_PTR r = run(
      [&](HWND dialog, HWND page) {
        const WmkDrawInfo* info = wmk_draw_info(work_of(page));
        ASSERT_TRUE(info);
        EXPECT_EQ(info->lf.lfEscapement, 450);
        EXPECT_EQ(info->lf.lfHeight, 60);
        EXPECT_EQ(std::u16string(info->szText), u"TURNED");
        EXPECT_EQ(script::text(GetDlgItem(dialog, IDC_WATERMARK_ANGLE)), u"45");
        ASSERT_TRUE(script::click(dialog, IDCANCEL));
      },
      [&](PageWorkData& w, OEMDEV& rec) {
        install(w, false, {turned}, {});
        rec.WmkInfo = watermark(u"Flat", u"FLAT");
        rec.wWmkListPos = 0;
      });
  EXPECT_EQ(r, IDCANCEL);
}

// A text with a character the font lacks fits at no size: the search stops
// at 7 points and the warning names 7.
TEST_F(WatermarkDialogTest, UnshowableTextStopsTheSizeSearchAtSeven) {
  run([&](HWND dialog, HWND page) {
    ASSERT_TRUE(script::replace_text(dialog, IDC_TEXT, u"A\U0010FFFDB"));
    ASSERT_TRUE(script::replace_text(dialog, IDC_WATERMARK_SIZE, u"12"));
    ASSERT_EQ(record_of(page).WmkInfo.wSize.get(), 12);
    ASSERT_TRUE(script::click(dialog, IDOK));
    EXPECT_TRUE(IsWindow(dialog));
    EXPECT_TRUE(box_says(u"it will print at 7 points")) << (box_texts().empty() ? std::string("no box")
                                                                                  : platform::to_utf8(box_texts()[0]));
    EXPECT_TRUE(focus_on(dialog, IDC_WATERMARK_SIZE));
  });
}

}  // namespace

// The sharing box's stop icon tells a user who may not change the printer
// why the box is not his to change; an administrator is not told so.
TEST_F(WatermarkDialogTest, OnlyAUserIsToldSharingIsForAdministrators) {
  // The tip of the icon's tool.
  const auto tip_of = [](HWND icon) {
    struct Search {
      HWND icon;
      std::u16string text;
    } search{icon, {}};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM lp) -> BOOL {
          auto& s = *reinterpret_cast<Search*>(lp);
          if (const auto state = platform::tooltip_state(w))
            for (const auto& tool : state->tools)
              if (tool.hwnd == s.icon) s.text = tool.text;
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.text;
  };
  const std::u16string only_administrators = u"Shared favorites can be changed by administrators only.";
  for (const char* user : {"", "guest"}) {
    SCOPED_TRACE(*user ? user : "administrator");
    platform::set_current_user_name(user);
    run([&](HWND dialog, HWND) {
      const std::u16string tip = tip_of(GetDlgItem(dialog, 2219));
      EXPECT_EQ(tip.find(only_administrators) != std::u16string::npos, *user != '\0') << platform::to_utf8(tip);
      ASSERT_TRUE(script::click(dialog, IDCANCEL));
    });
  }
  platform::set_current_user_name("");
}
