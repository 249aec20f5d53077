// The Stamp/Composition page on the real document sheet (tab 4, template
// 190, page id 104): the watermark list over the sheet's order rows, the
// check boxes, the device's header/footer settings through the device-login
// stand-in, Default, the model's switches and the constraint rules. Below,
// the decoding of the device's header/footer answer on its own.
#include "document_sheet_fixture.h"
#include "page_state.h"
#include "support/fake_devapiclient/fake_devapiclient.h"

#include "device_header_footer.h"
#include "option_name_tables.h"
#include "sheet_objects.h"
#include "stamp_page.h"
#include "text_utilities.h"
#include "wmk_draw_info.h"

#include <common/records/devoption_record.h>
#include <common/records/device_login_records.h>
#include <common/records/oemdev_record.h>
#include <common/records/record_text.h>
#include <common/records/sheet_context.h>
#include <common/ui/sheet_accessors.h>

#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/loader.h>
#include <platform/propsheet.h>
#include <platform/script.h>
#include <platform/snapshot.h>
#include <platform/system.h>
#include <platform/text.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <cstring>
#include <string>
#include <vector>

namespace {

namespace script = platform::script;

constexpr char16_t kPrinter[] = u"Stamp Printer";
constexpr int kStampTab = 4;
// The page is shown on template 190 and takes its page id as window id.
constexpr int kStampPageId = 104;

SheetHandle sheet_of(HWND page) { return reinterpret_cast<SheetHandle>(GetWindowLongPtrW(page, DWLP_USER)); }
OEMDEV& record_of(HWND page) { return *Sheet_GetOEMDev(sheet_of(page)); }
PageWorkData& work_of(HWND page) { return *Sheet_GetWorkData(sheet_of(page)); }
bool apply_enabled(HWND sheet) { return script::enabled(GetDlgItem(sheet, kApplyNowId)); }
bool visible(HWND page, int id) { return script::visible(GetDlgItem(page, id)); }
bool enabled(HWND page, int id) { return script::enabled(GetDlgItem(page, id)); }
int selection(HWND page, int id) { return script::state(GetDlgItem(page, id)).selection; }
std::u16string title_of(const WMInfo& w) { return read_wide_field(w.szWmkTitle); }

// One device item of 1000 bytes: registered ("On") or not, with its name.
std::vector<BYTE> device_item(bool on, std::string_view name) {
  std::vector<BYTE> item(kDevHeaderFooterItemBytes, 0);
  if (on) std::memcpy(item.data(), "On", 3);
  std::memcpy(item.data() + dev_hf_item::kName, name.data(), std::min<size_t>(name.size(), 326));
  return item;
}
std::vector<BYTE> device_list(int32_t count, const std::vector<std::vector<BYTE>>& items) {
  std::vector<BYTE> list(kDevHeaderFooterListBytes, 0);
  std::memcpy(list.data(), &count, sizeof count);
  for (size_t i = 0; i < items.size() && i < kDevHeaderFooterItems; ++i)
    std::memcpy(list.data() + 4 + i * kDevHeaderFooterItemBytes, items[i].data(), kDevHeaderFooterItemBytes);
  return list;
}

// The shared watermark order row row names (the sheet's seeded rows all do).
WMInfo* listed_at(PageWorkData& w, DWORD row) {
  for (DWORD i = 0; i < w.cPublicWmk; ++i)
    if (IsSameWatermarkKey(&w.pWmkOrder[row], &w.pPublicWmk[i])) return &w.pPublicWmk[i];
  ADD_FAILURE() << "row " << row << " names no shared watermark";
  static WMInfo none{};
  return &none;
}

class StampPage : public DocumentSheetTest {
 protected:
  StampPage() : DocumentSheetTest(kPrinter) {}

  void SetUp() override {
    DocumentSheetTest::SetUp();
    // The model's presets in the printer's shared list, as a new printer gets them.
    testing_support::Deliverable uiproc("uiproc");
    const auto seed = uiproc.get<BOOL (*)(LPCWSTR)>("Prc_RegDefWMarkW");
    ASSERT_TRUE(seed);
    ASSERT_NE(seed(kPrinter), 0);
  }

  void TearDown() override {
    fake_ = UniqueHModule();
    DocumentSheetTest::TearDown();
  }

  // The sheet opened on the Stamp page; with before, that runs first (on a
  // sheet not changed yet) and the page is activated again, so that body
  // sees an activation over what before did.
  void run(const std::function<void(HWND sheet, HWND page)>& body,
           const std::function<void(HWND sheet, HWND page)>& before = {}) {
    open_sheet_on(kStampTab, kStampPageId, [&](HWND sheet, HWND page) {
      if (before) {
        unchanged(sheet, page);
        before(sheet, page);
        PSHNOTIFY note{};
        note.hdr.hwndFrom = sheet;
        note.hdr.code = PSN_SETACTIVE;
        SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&note));
      }
      body(sheet, page);
    });
  }
  // The sheet's Apply off again: what a page then reports is its own doing.
  static void unchanged(HWND sheet, HWND page) {
    SendMessageW(sheet, PSM_UNCHANGED, reinterpret_cast<WPARAM>(page), 0);
    ASSERT_FALSE(apply_enabled(sheet));
  }

  // The device-login stand-in as the printer's library; the printer's
  // device options name its address and ask for automatic acquisition.
  void link_fake_device(int16_t auto_acquisition = 1) {
    std::filesystem::create_symlink(FAKE_DEVAPICLIENT, root_.driver_dir() / "devapiclient.so");
    fake_ = UniqueHModule(LoadLibraryW(platform::to_utf16((root_.driver_dir() / "devapiclient.so").string()).c_str()));
    ASSERT_TRUE(fake_.get());
    fake<FakeDevApiResetFn>("FakeDevApi_Reset")();
    DevOption option{};
    DWORD type = 0, needed = 0;
    GetPrinterDataW(printer_.get(), u"DevOption", &type, reinterpret_cast<BYTE*>(&option), sizeof option, &needed);
    option.CustomAcquisition = 2;
    option.AutoAcquisition = auto_acquisition;
    write_wide_field(option.IPAddress, u"127.0.0.1");
    ASSERT_EQ(SetPrinterDataW(printer_.get(), u"DevOption", REG_BINARY, reinterpret_cast<const BYTE*>(&option),
                              sizeof option),
              static_cast<DWORD>(ERROR_SUCCESS));
  }
  template <class F>
  F fake(const char* name) {
    F f = GetProcAddressAs<F>(fake_.get(), name);
    EXPECT_TRUE(f) << name;
    return f;
  }
  int header_footer_requests() {
    auto f = fake<FakeDevApiTextFn>("FakeDevApi_Journal");
    std::string text(f(nullptr, 0), '\0');
    f(text.data(), static_cast<DWORD>(text.size()));
    int n = 0;
    for (size_t at = text.find("headerfooter"); at != std::string::npos; at = text.find("headerfooter", at + 1)) ++n;
    return n;
  }
  UniqueHModule fake_;
};

// The issue's user: watermark "Confidential", copy protection, date/time
// and page numbers, header/footer with setting 2; OK keeps them.
TEST_F(StampPage, UserSetsEveryStamp) {
  INT_PTR result = 0;
  auto sheet = open_sheet_on(kStampTab, kStampPageId, [&](HWND, HWND page) {
    ASSERT_TRUE(script::set_check(page, 1208, BST_CHECKED));
    ASSERT_TRUE(script::select_text(page, 1280, u"Confidential"));
    for (int id : {1164, 2113, 2114, 1202}) ASSERT_TRUE(script::set_check(page, id, BST_CHECKED)) << id;
    ASSERT_TRUE(enabled(page, 2116));
    ASSERT_TRUE(script::select_index(page, 2116, 1));
    const OEMDEV& r = record_of(page);
    EXPECT_EQ(r.bWmk, 1);
    EXPECT_EQ(title_of(r.WmkInfo), u"Confidential");
    EXPECT_EQ(r.wWmkListPos.get(), selection(page, 1280));
    EXPECT_EQ(r.bCopyProtect, 1);
    EXPECT_EQ(r.DateTimePageNo.bDateTime, 1);
    EXPECT_EQ(r.DateTimePageNo.bPageNo, 1);
    EXPECT_EQ(r.bHeadFooter, 1);
    EXPECT_EQ(r.nHFE_DevSetting.get(), 2);
    for (int id : {1255, 1166, 2115, 1162}) EXPECT_TRUE(enabled(page, id)) << id;
    // The drawing record follows the watermark; the paper is portrait A4-ish.
    const WmkDrawInfo* draw = wmk_draw_info(work_of(page));
    ASSERT_TRUE(draw);
    EXPECT_EQ(std::u16string(draw->szText), u"CONFIDENTIAL");
    EXPECT_EQ(draw->lf.lfEscapement, r.WmkInfo.nAngle.get() * 10);
    EXPECT_LT(draw->rcPaperMM[2], draw->rcPaperMM[3]);
    EXPECT_EQ(draw->rcPaperIN[2], (draw->rcPaperMM[2] * 100 + 127) / 254);
    ASSERT_TRUE(font_name_list(work_of(page)));
    EXPECT_EQ(work_of(page).CustomColors[15], 0xFFFFFFu);
    ASSERT_TRUE(script::click(GetParent(page), IDOK));
  }, &result);
  ASSERT_TRUE(sheet);
  EXPECT_EQ(result, IDOK);
}

// The developer's clipping check names the favourites' combo and the
// watermark list and keeps the room their pictures take: twice half the
// dialog base units' width, and 34 and 16.
TEST_F(StampPage, ClipTestNamesTheListsWithTheirMargins) {
  const int base = LOWORD(GetDialogBaseUnits()) / 2 * 2;
  run([&](HWND sheet, HWND page) {
    const sheet_page::ClipRow rows[] = {{u"EasySet Combo", base + 34}, {u"Watermark List", base + 16}};
    sheet_page::expect_clip_rows(clip_test_report(sheet, page), rows);
  });
}

// A new document's record names the watermark the list starts with, with
// the watermark off: opening the sheet and visiting the page leaves Apply
// off.
TEST_F(StampPage, FirstVisitChangesNothing) {
  auto sheet = open_sheet_on(kStampTab, kStampPageId, [&](HWND sheet, HWND page) {
    EXPECT_FALSE(apply_enabled(sheet));
    const OEMDEV& r = record_of(page);
    EXPECT_EQ(r.bWmk, 0);
    EXPECT_EQ(r.wWmkListPos.get(), 0);
    EXPECT_EQ(selection(page, 1280), 0);
    EXPECT_EQ(title_of(r.WmkInfo), u"Confidential");
    EXPECT_EQ(read_wide_field(r.WmkInfo.szWmkStr), u"CONFIDENTIAL");
  });
  ASSERT_TRUE(sheet);
}

// Unchecking the watermark disables its list and button; date/time and
// page number each enable their button; copy protection its own.
TEST_F(StampPage, EnablePassFollowsTheChecks) {
  run([&](HWND, HWND page) {
    const struct {
      int check;
      int button;
    } rows[] = {{1208, 1255}, {1208, 1280}, {1164, 1166}, {2113, 2115}, {2114, 2115}, {1202, 1162}, {1202, 2116}};
    for (const auto& row : rows) {
      SCOPED_TRACE(row.check);
      for (int id : {1208, 1164, 2113, 2114, 1202}) ASSERT_TRUE(script::set_check(page, id, BST_UNCHECKED));
      EXPECT_FALSE(enabled(page, row.button));
      ASSERT_TRUE(script::set_check(page, row.check, BST_CHECKED));
      EXPECT_TRUE(enabled(page, row.button));
    }
  });
}

// With the watermark off the grey list keeps its entry but shows no row as
// chosen; with it on the entry is highlighted.
TEST_F(StampPage, AGreyWatermarkListHighlightsNoRow) {
  run([&](HWND, HWND page) {
    HWND list = GetDlgItem(page, 1280);
    const auto highlighted = [&] {
      auto pixels = platform::render_window(list);
      EXPECT_TRUE(pixels);
      RECT row{};
      SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(SendMessageW(list, LB_GETCURSEL, 0, 0)),
                   reinterpret_cast<LPARAM>(&row));
      const COLORREF h = GetSysColor(COLOR_HIGHLIGHT);
      const uint32_t want = (static_cast<uint32_t>(GetRValue(h)) << 16) | (static_cast<uint32_t>(GetGValue(h)) << 8) |
                            GetBValue(h);
      RECT w{};
      GetWindowRect(list, &w);
      POINT origin{0, 0};
      ClientToScreen(list, &origin);
      // The row's last pixel, right of any text.
      const int x = origin.x - w.left + row.right - 2, y = origin.y - w.top + (row.top + row.bottom) / 2;
      return pixels && (pixels->at(x, y) & 0xFFFFFF) == want;
    };
    ASSERT_TRUE(script::set_check(page, 1208, BST_UNCHECKED));
    ASSERT_FALSE(enabled(page, 1280));
    ASSERT_GE(SendMessageW(list, LB_GETCURSEL, 0, 0), 0);
    EXPECT_FALSE(highlighted());
    ASSERT_TRUE(script::set_check(page, 1208, BST_CHECKED));
    EXPECT_TRUE(highlighted());
  });
}

// Activation meets a list position past the entries (watermarks deleted)
// and a watermark whose text changed in the store: both come back into the
// record, and the sheet is changed.
TEST_F(StampPage, ActivationRepairsTheWatermarkChoice) {
  const struct {
    const char* name;
    std::function<void(OEMDEV&, PageWorkData&)> edit;
    uint16_t position;
    std::u16string text;
    bool changed = true;
  } rows[] = {
      {"nothing to repair",
       [](OEMDEV& r, PageWorkData& w) {
         r.wWmkListPos = 1;
         r.WmkInfo = *listed_at(w, 1);
       },
       1, u"", false},
      {"position beyond the entries", [](OEMDEV& r, PageWorkData&) { r.wWmkListPos = 200; }, 0, u""},
      {"text edited in the store",
       [](OEMDEV& r, PageWorkData& w) {
         r.wWmkListPos = 1;
         write_wide_field(listed_at(w, 1)->szWmkStr, u"EDITED");
       },
       1, u"EDITED"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    run(
        [&](HWND sheet, HWND page) {
          const OEMDEV& r = record_of(page);
          EXPECT_EQ(r.wWmkListPos.get(), row.position);
          EXPECT_EQ(selection(page, 1280), row.position);
          if (!row.text.empty()) EXPECT_EQ(read_wide_field(r.WmkInfo.szWmkStr), row.text);
          EXPECT_EQ(apply_enabled(sheet), row.changed);
        },
        [&](HWND, HWND page) {
          PageWorkData& w = work_of(page);
          ASSERT_TRUE(w.pWmkOrder);
          ASSERT_GT(w.cWmkOrder, 1u);
          row.edit(record_of(page), w);
        });
  }
}

// Order rows that name no watermark are never stored: a choice of one falls
// back to the first entry.
TEST_F(StampPage, RowWithoutRecordFallsBackToTheFirstEntry) {
  run(
      [&](HWND, HWND page) {
        OEMDEV& r = record_of(page);
        ASSERT_TRUE(script::set_check(page, 1208, BST_CHECKED));
        ASSERT_TRUE(script::select_index(page, 1280, 2));
        EXPECT_EQ(r.wWmkListPos.get(), 0);
        EXPECT_EQ(selection(page, 1280), 0);
        const PageWorkData& w = work_of(page);
        EXPECT_TRUE(IsSameWatermarkKey(&w.pWmkOrder[0], &r.WmkInfo));
      },
      [&](HWND, HWND page) {
        PageWorkData& w = work_of(page);
        ASSERT_GT(w.cWmkOrder, 2u);
        write_ansi_field(w.pWmkOrder[2].szKey, "WM_Nowhere");
      });
}

// A dialog's OK shows on the page at once and is a change of the sheet:
// the header/footer setting in the page's combo, the date/time dialog's
// boxes in the page's check boxes (the button going grey with both off), a
// new watermark in the page's list, chosen. Cancel leaves page and Apply
// alone.
TEST_F(StampPage, DialogOkShowsOnThePageCancelLeavesIt) {
  using page_state::Move;
  const auto checks = [](HWND page, UINT date, UINT number) {
    EXPECT_EQ(IsDlgButtonChecked(page, 2113), date);
    EXPECT_EQ(IsDlgButtonChecked(page, 2114), number);
    EXPECT_EQ(record_of(page).DateTimePageNo.bDateTime, date == BST_CHECKED ? 1 : 0);
    EXPECT_EQ(record_of(page).DateTimePageNo.bPageNo, number == BST_CHECKED ? 1 : 0);
  };
  const struct {
    const char* name;
    int check, button, dialog;
    std::vector<Move> moves;
    std::function<void(HWND page)> shown;
  } rows[] = {
      {"header and footer", 1202, 1162, 185, {{Move::kPick, 2244, u"Setting 3"}},
       [](HWND page) {
         EXPECT_EQ(script::text(GetDlgItem(page, 2116)), u"Setting 3");
         EXPECT_EQ(record_of(page).nHFE_DevSetting.get(), 3);
       }},
      {"page numbers for the date", 2113, 2115, 191, {{Move::kUncheck, 2237}, {Move::kCheck, 2239}},
       [&](HWND page) {
         checks(page, BST_UNCHECKED, BST_CHECKED);
         EXPECT_TRUE(enabled(page, 2115));
       }},
      {"neither", 2113, 2115, 191, {{Move::kUncheck, 2237}},
       [&](HWND page) {
         checks(page, BST_UNCHECKED, BST_UNCHECKED);
         EXPECT_FALSE(enabled(page, 2115));
       }},
      {"new watermark", 1208, 1255, 111,
       {{Move::kClick, 1602}, {Move::kSet, 1677, u"Quarterly"}, {Move::kSet, 1678, u"Q3"}},
       [](HWND page) {
         const int at = selection(page, 1280);
         ASSERT_GE(at, 0);
         EXPECT_EQ(script::items(GetDlgItem(page, 1280)).at(static_cast<size_t>(at)), u"Quarterly");
         EXPECT_EQ(record_of(page).wWmkListPos.get(), at);
         EXPECT_EQ(title_of(record_of(page).WmkInfo), u"Quarterly");
         EXPECT_EQ(read_wide_field(record_of(page).WmkInfo.szWmkStr), u"Q3");
       }},
  };
  platform::set_message_box_policy([](const platform::MessageBoxCall&) { return IDOK; });
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    run([&](HWND sheet, HWND page) {
      ASSERT_TRUE(script::set_check(page, row.check, BST_CHECKED));
      for (const int close : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(close == IDOK ? "OK" : "Cancel");
        unchanged(sheet, page);
        const page_state::State before = page_state::capture(page);
        bool opened = false;
        script::queue_dialog_script([&](const script::ModalDialog& d) {
          ASSERT_EQ(d.template_id, row.dialog);
          opened = true;
          ASSERT_NO_FATAL_FAILURE(page_state::make(d.dialog, row.moves));
          ASSERT_TRUE(script::click(d.dialog, close));
        });
        ASSERT_TRUE(script::click(page, row.button));
        ASSERT_TRUE(opened);
        if (close == IDCANCEL) {
          EXPECT_EQ(page_state::differences(before, page_state::capture(page)), "");
          EXPECT_FALSE(apply_enabled(sheet));
        } else {
          row.shown(page);
          EXPECT_TRUE(apply_enabled(sheet));
        }
      }
    });
  }
}

// A sheet shown read-only has the page's stamps, lists and Default
// disabled, also after the enable pass a dialog's OK runs.
TEST_F(StampPage, ReadOnlySheetKeepsTheStampsDisabled) {
  const int locked[] = {1208, 1280, 1202, 2116, 1164, 2113, 2114, 1205, 1326, 1276, 1032};
  run([&](HWND sheet, HWND page) {
    for (int id : {1208, 1202, 2113}) ASSERT_TRUE(script::set_check(page, id, BST_CHECKED)) << id;
    ASSERT_NO_FATAL_FAILURE(show_read_only(sheet, page));
    for (int id : locked) EXPECT_FALSE(enabled(page, id)) << id;
    bool opened = false;
    script::queue_dialog_script([&](const script::ModalDialog& d) {
      opened = true;
      EXPECT_TRUE(script::click(d.dialog, IDOK));
    });
    ASSERT_TRUE(script::click(page, 2115));
    EXPECT_TRUE(opened);
    for (int id : locked) EXPECT_FALSE(enabled(page, id)) << "after the dialog: " << id;
  });
}

// Header/footer on with automatic acquisition asks the device once per
// sheet; the device's registered settings show starred. A failed request
// leaves the rows and the flag, and the next turn asks again.
TEST_F(StampPage, HeaderFooterFetchedOncePerSheet) {
  ASSERT_NO_FATAL_FAILURE(link_fake_device());
  const std::vector<BYTE> answer = device_list(2, {device_item(true, "Branch Office"), device_item(false, "Off")});
  fake<FakeDevApiSetHeaderFooterBytesFn>("FakeDevApi_SetHeaderFooterBytes")(answer.data(),
                                                                          static_cast<DWORD>(answer.size()));
  run([&](HWND, HWND page) {
    fake<FakeDevApiQueueResultFn>("FakeDevApi_QueueResult")("headerfooter", 1);
    ASSERT_TRUE(script::set_check(page, 1202, BST_CHECKED));
    EXPECT_EQ(header_footer_requests(), 1);
    EXPECT_EQ(work_of(page).bHeaderFooterAcquired, 0u);
    EXPECT_EQ(script::items(GetDlgItem(page, 2116)).at(0), u"Setting 1");
    ASSERT_TRUE(script::set_check(page, 1202, BST_UNCHECKED));
    ASSERT_TRUE(script::set_check(page, 1202, BST_CHECKED));
    EXPECT_EQ(header_footer_requests(), 2);
    EXPECT_EQ(work_of(page).bHeaderFooterAcquired, 1u);
    const auto items = script::items(GetDlgItem(page, 2116));
    ASSERT_EQ(items.size(), 20u);
    EXPECT_EQ(items[0], u"Branch Office");
    EXPECT_EQ(items[1], u"Setting 2");
    ASSERT_TRUE(script::set_check(page, 1202, BST_UNCHECKED));
    ASSERT_TRUE(script::set_check(page, 1202, BST_CHECKED));
    EXPECT_EQ(header_footer_requests(), 2);
    auto pixels = platform::render_window(page);
    ASSERT_TRUE(pixels);
  });
}

// Without automatic acquisition the device is never asked.
TEST_F(StampPage, NoAutomaticAcquisitionNoRequest) {
  ASSERT_NO_FATAL_FAILURE(link_fake_device(0));
  run([&](HWND, HWND page) {
    ASSERT_TRUE(script::set_check(page, 1202, BST_CHECKED));
    EXPECT_EQ(header_footer_requests(), 0);
  });
}

// Default puts the record's stamps back, and shared watermarks with a
// built-in key get their built-in definition back without counting.
TEST_F(StampPage, DefaultRestoresBuiltinWatermarksUncounted) {
  run([&](HWND sheet, HWND page) {
    PageWorkData& w = work_of(page);
    WMInfo* shared = nullptr;
    for (DWORD i = 0; i < w.cPublicWmk && !shared; ++i)
      if (read_ansi_field(w.pPublicWmk[i].szKey) == "WM_Draft") shared = &w.pPublicWmk[i];
    ASSERT_TRUE(shared);
    const WMInfo builtin = *shared;
    ASSERT_TRUE(script::click(page, 1032));
    unchanged(sheet, page);
    write_wide_field(shared->szWmkStr, u"MY DRAFT");
    write_wide_field(shared->szWmkTitle, u"My Draft");
    ASSERT_TRUE(script::click(page, 1032));
    EXPECT_EQ(std::memcmp(shared, &builtin, sizeof builtin), 0);
    EXPECT_FALSE(apply_enabled(sheet));
    // A counted field: date/time away from its default comes back.
    const BYTE wanted = sheet_document_context(sheet_of(page))->DefaultOEMDev.DateTimePageNo.bDateTime;
    ASSERT_TRUE(script::set_check(page, 2113, wanted ? BST_UNCHECKED : BST_CHECKED));
    ASSERT_TRUE(apply_enabled(sheet));
    ASSERT_TRUE(script::click(page, 1032));
    EXPECT_EQ(record_of(page).DateTimePageNo.bDateTime, wanted);
    EXPECT_EQ(script::state(GetDlgItem(page, 2113)).check, static_cast<UINT>(wanted ? BST_CHECKED : BST_UNCHECKED));
  });
}

// Which group shows is the model's: "HeaderFooter" the header/footer
// group, "Number" the numbering group, whose button follows its check box.
TEST_F(StampPage, ModelChoosesHeaderFooterOrNumbering) {
  run([&](HWND, HWND page) {
    for (int id : {1202, 2116, 1162, 2194}) EXPECT_TRUE(visible(page, id)) << id;
    for (int id : {2338, 2339, 2340}) EXPECT_FALSE(visible(page, id)) << id;
  });
  ASSERT_NO_FATAL_FAILURE(use_model([](std::string& text) {
    const size_t at = text.find("\nHeaderFooterNumber ");
    if (at == std::string::npos) return;  // another file of the model
    const size_t eq = text.find('=', at);
    text.replace(eq + 1, text.find('\n', eq) - eq - 1, " Number");
  }));
  run([&](HWND sheet, HWND page) {
    for (int id : {1202, 2116, 1162, 2194}) EXPECT_FALSE(visible(page, id)) << id;
    for (int id : {2338, 2339, 2340}) EXPECT_TRUE(visible(page, id)) << id;
    ASSERT_TRUE(script::set_check(page, 2338, BST_UNCHECKED));
    EXPECT_FALSE(enabled(page, 2339));
    ASSERT_TRUE(script::set_check(page, 2338, BST_CHECKED));
    EXPECT_TRUE(enabled(page, 2339));
    EXPECT_EQ(record_of(page).bNumbering, 1);
    EXPECT_TRUE(apply_enabled(sheet));
  });
}

// A rule that locks "HeaderFooter" disables its check box and combo.
TEST_F(StampPage, LockedHeaderFooterIsDisabled) {
  ASSERT_NO_FATAL_FAILURE(use_rules(R"(format: constraints
version: Ver_Cst "1"
rule: change
target: HeaderFooter
value: HeaderFooter = Off
cond: Copies >= 0
tokens: 0 end
lock: 1
)"));
  run([&](HWND, HWND page) {
    EXPECT_FALSE(enabled(page, 1202));
    EXPECT_FALSE(enabled(page, 2116));
    EXPECT_TRUE(enabled(page, 1164));
  });
}

// Every control the page's tables name is on template 190, but for the help
// pairs kept for controls no template of the page carries.
class StampPageTables : public testing_support::RootTest {};

TEST_F(StampPageTables, NameControlsOfTheTemplate) {
  testing_support::Deliverable dialogres("dialogres");
  ASSERT_TRUE(dialogres);
  HWND page = CreateDialogParamW(dialogres.module(), MAKEINTRESOURCEW(190), nullptr,
                                 [](HWND, UINT msg, WPARAM, LPARAM) -> INT_PTR { return msg == WM_INITDIALOG; }, 0);
  ASSERT_TRUE(page);
  const std::set<int> elsewhere = {1135, 1056, 1054, 1234, 1210, 1271, 1272, 1274, 1275};
  auto on_page = [&](int id) {
    if (elsewhere.count(id)) return;
    EXPECT_TRUE(GetDlgItem(page, id)) << "control " << id << " is not on template 190";
  };
  const PageSpec& spec = stamp_page_spec();
  for (int id : spec.ReadOnly) on_page(id);
  for (const PageHelpPair& pair : spec.Help)
    if (pair.nCtrlId) on_page(pair.nCtrlId);
  for (const ClipTestRow& row : spec.ClipTest) on_page(row.nCtrlId);
  for (const HidingRow& row : spec.Hiding) on_page(row.nCtrlId);
  for (const ItemHeightRow& row : spec.ItemHeights) on_page(row.nCtrlId);
  for (int id : {1208, 1280, 2523, 2215, 2216, 1255, 1164, 2191, 1166, 2113, 2192, 2114, 2193, 2115, 1202, 2194,
                 2116, 1162, 2338, 2340, 2339, 1235, 1123, 1015, 1016, 1130, 1201, 1032, 1205, 1219, 1326, 1276,
                 2533, 1279, 3103, 3105, 3104, 3106, 3107})
    on_page(id);
  EXPECT_EQ(spec.Help.back().nCtrlId, 0) << "the help table ends with control 0";
  DestroyWindow(page);
}

// --- the device's answer, decoded --------------------------------------------

class DevHeaderFooter : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = option_name::HFE_SelectDevSettingCopy;
    for (size_t i = 0; i < 20; ++i) {
      auto& row = option_name::HFE_SelectDevSettingCopy[i];
      const std::u16string name = u"Setting " + platform::to_utf16(std::to_string(i + 1));
      for (auto& c : row.item.szDisplay) c.set(0);
      for (size_t k = 0; k < name.size(); ++k) row.item.szDisplay[k].set(name[k]);
      row.bDevice = 0;
    }
    rows_ = option_name::HFE_SelectDevSetting;
    dev_hf_settings() = {};
  }
  void TearDown() override {
    option_name::HFE_SelectDevSettingCopy = saved_;
    option_name::HFE_SelectDevSetting = rows_;
  }
  static std::u16string shown(size_t i) {
    return read_wide_field(option_name::HFE_SelectDevSetting[i].item.szDisplay);
  }
  static bool starred(size_t i) { return option_name::HFE_SelectDevSetting[i].bDevice != 0; }
  std::array<OptionDeviceItem, 21> saved_{}, rows_{};
};

// Counts and items as a device (or a broken one) may send them: never read
// past the count, the 20 items or the bytes held.
TEST_F(DevHeaderFooter, ReadsOnlyWhatTheAnswerHolds) {
  std::vector<std::vector<BYTE>> all;
  for (int i = 0; i < 20; ++i) all.push_back(device_item(true, "Dev " + std::to_string(i + 1)));
  const struct {
    const char* name;
    std::vector<BYTE> list;
    bool settings;
    size_t starred;
  } rows[] = {
      {"count 0", device_list(0, all), false, 0},
      {"count -1", device_list(-1, all), false, 0},
      {"count 3", device_list(3, all), true, 3},
      {"count 99", device_list(99, all), true, 20},
      {"count 99, two items held", [&] {
         auto l = device_list(99, all);
         l.resize(4 + 2 * kDevHeaderFooterItemBytes + 500);
         return l;
       }(), true, 2},
      {"count 25 over 25 items", [&] {
         std::vector<BYTE> l(4 + 25 * kDevHeaderFooterItemBytes, 0);
         const int32_t n = 25;
         std::memcpy(l.data(), &n, sizeof n);
         for (size_t i = 0; i < 25; ++i)
           std::memcpy(l.data() + 4 + i * kDevHeaderFooterItemBytes, all[i % 20].data(), kDevHeaderFooterItemBytes);
         return l;
       }(), true, 20},
      {"count only", [] { std::vector<BYTE> l(4, 0); l[0] = 5; return l; }(), true, 0},
      {"nothing", {}, false, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(load_dev_header_footer(row.list), row.settings);
    for (size_t i = 0; i < 20; ++i) {
      EXPECT_EQ(starred(i), i < row.starred) << i;
      EXPECT_EQ(shown(i), i < row.starred ? u"Dev " + platform::to_utf16(std::to_string(i + 1))
                                          : u"Setting " + platform::to_utf16(std::to_string(i + 1)))
          << i;
    }
  }
}

// Names and texts end within their fields: unterminated ones are cut to
// their lengths, a character the field's end splits is dropped whole, "On"
// counts only with its terminator.
TEST_F(DevHeaderFooter, TextsStayInsideTheirFields) {
  std::vector<BYTE> long_name = device_item(true, std::string(326, 'N'));
  std::vector<BYTE> split = device_item(true, "");
  // A name filling its whole field, then "Date3" and "Time2".
  std::memset(split.data() + dev_hf_item::kName, 'a', 325);
  split[dev_hf_item::kName + 325] = 0xE2;
  std::memcpy(split.data() + dev_hf_item::kDate, "Date3", 6);
  std::memcpy(split.data() + dev_hf_item::kTime, "Time2", 6);
  // The header text: 53 three-byte characters and the lead byte of a 54th
  // that the field's end cuts off.
  for (size_t k = 0; k < 53; ++k) std::memcpy(split.data() + dev_hf_item::kHeaderText + 3 * k, "\xE2\x82\xAC", 3);
  split[dev_hf_item::kHeaderText + 159] = 0xE2;
  std::memset(split.data() + dev_hf_item::kFooterText, 'f', dev_hf_item::kFooterFlags - dev_hf_item::kFooterText);
  std::memcpy(split.data() + dev_hf_item::kHeaderFlags + 32, "On", 3);
  std::memcpy(split.data() + dev_hf_item::kFooterFlags + 96, "On", 3);
  std::vector<BYTE> on_prefix = device_item(false, "Prefix");
  std::memcpy(on_prefix.data(), "Onward", 7);
  std::vector<BYTE> euro = device_item(true, "");
  std::memset(euro.data() + dev_hf_item::kName, 'e', 30);
  std::memcpy(euro.data() + dev_hf_item::kName + 30, "\xE2\x82\xAC\xE2\x82\xAC", 6);
  ASSERT_TRUE(load_dev_header_footer(device_list(4, {long_name, split, on_prefix, euro})));
  EXPECT_EQ(shown(0), std::u16string(31, u'N'));
  EXPECT_EQ(shown(1), std::u16string(31, u'a'));
  EXPECT_EQ(shown(2), u"Setting 3");
  EXPECT_FALSE(starred(2));
  EXPECT_EQ(shown(3), std::u16string(30, u'e') + u"\u20AC");
  const DevHFSetting& s = dev_hf_settings()[1];
  EXPECT_EQ(s.bValid, 1);
  EXPECT_EQ(s.nDateFormat, 2);
  EXPECT_EQ(s.nTimeFormat, 2);
  EXPECT_EQ(std::u16string(s.szHeader), std::u16string(53, u'\u20AC'));
  EXPECT_EQ(std::u16string(s.szFooter), std::u16string(127, u'f'));
  EXPECT_EQ(std::vector<BYTE>(s.HeaderFlags, s.HeaderFlags + 4), (std::vector<BYTE>{0, 1, 0, 0}));
  EXPECT_EQ(std::vector<BYTE>(s.FooterFlags, s.FooterFlags + 4), (std::vector<BYTE>{0, 0, 0, 1}));
  EXPECT_EQ(dev_hf_settings()[2].bValid, 0);
}

// A second device's answer: rows it does not register show the model's
// names again.
TEST_F(DevHeaderFooter, SecondAnswerPutsTheModelsNamesBack) {
  ASSERT_TRUE(load_dev_header_footer(device_list(2, {device_item(true, "First"), device_item(true, "Second")})));
  ASSERT_TRUE(load_dev_header_footer(device_list(2, {device_item(false, "First"), device_item(true, "Other")})));
  EXPECT_EQ(shown(0), u"Setting 1");
  EXPECT_FALSE(starred(0));
  EXPECT_EQ(shown(1), u"Other");
}

// The drawing parameters from a watermark: style, "Courier", the face kept
// where the display lacks it, the paper in three units.
TEST(WmkDrawInfo, FromTheWatermark) {
  const struct {
    const char16_t* face;
    int16_t style;
    const char16_t* drawn;
    LONG weight;
    BYTE italic;
  } rows[] = {
      {u"DejaVu Sans", 4, u"DejaVu Sans", 700, 1},
      {u"Courier", 2, u"Courier New", 400, 1},
      {u"Courier New", 3, u"Courier New", 700, 0},
      {u"No Such Face", 1, u"No Such Face", 400, 0},
      {u"DejaVu Sans", 9, u"DejaVu Sans", 0, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(platform::to_utf8(row.face));
    WMInfo w{};
    write_wide_field(w.szWmkStr, std::u16string(100, u'x'));
    write_wide_field(w.szFontName, row.face);
    w.nStyle = row.style;
    w.wSize = 48;
    w.nAngle = -30;
    w.crColor = 0x112233;
    w.wFrame = 3;
    w.ptWmkPos.x = static_cast<uint32_t>(-20);
    w.ptWmkPos.y = 35;
    WmkDrawInfo info{};
    info.rcPreview[2] = 77;
    SetWmkDrawInfo(&info, &w);
    EXPECT_EQ(std::u16string(info.szText), std::u16string(63, u'x'));
    EXPECT_EQ(std::u16string(info.lf.lfFaceName), row.drawn);
    if (row.weight) EXPECT_EQ(info.lf.lfWeight, row.weight);
    EXPECT_EQ(info.lf.lfItalic, row.italic);
    EXPECT_EQ(info.lf.lfHeight, 48);
    EXPECT_EQ(info.lf.lfEscapement, -300);
    EXPECT_EQ(info.lf.lfOutPrecision, OUT_TT_ONLY_PRECIS);
    EXPECT_EQ(info.crColor, 0x112233u);
    EXPECT_EQ(info.ptPos[0], -20);
    EXPECT_EQ(info.ptPos[1], 35);
    EXPECT_EQ(info.dwFrame, 3u);
    EXPECT_EQ(info.rcPreview[2], 77);
  }
  WmkDrawInfo info{};
  SetWmkDrawPaper(&info, 2100, 2970);
  EXPECT_EQ(info.rcPaperIN[2], 827);
  EXPECT_EQ(info.rcPaperIN[3], 1169);
  EXPECT_EQ(info.rcPaperPT[2], 595);
  EXPECT_EQ(info.rcPaperPT[3], 841);
}

// A caller with no watermark or no drawing record to fill gets nothing
// done: the record it has stays as it was.
TEST(WmkDrawInfo, MissingWatermarkOrRecordChangesNothing) {
  WMInfo w{};
  write_wide_field(w.szWmkStr, u"Copy");
  w.crColor = 0x112233;
  WmkDrawInfo info{};
  info.crColor = 0x445566;
  info.rcPreview[2] = 77;
  WmkDrawInfo before{};
  std::memcpy(static_cast<void*>(&before), &info, sizeof info);
  SetWmkDrawInfo(&info, nullptr);
  EXPECT_EQ(std::memcmp(&before, &info, sizeof info), 0);
  SetWmkDrawInfo(nullptr, &w);
  SetWmkDrawPaper(nullptr, 2100, 2970);
  SetWmkFontStyle(nullptr, 2);
}

}  // namespace
