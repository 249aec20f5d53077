// The host's own option items of a document sheet following its settings
// record (SyncCoreDriverItems), on the compiled model with a recording
// IPrintOemDriverUI; the constraint pass and the pending-import commit that
// run it.
#include "recording_driver_ui.h"
#include "sheet_printer_fixture.h"
#include "windows/window_fixture.h"

#include <constraint_engine.h>
#include <core_item_sync.h>
#include <paper_lists.h>
#include <sheet_rules.h>

#include <common/records/record_text.h>
#include <common/tables/default_oemdev.h>

#include <platform/devmode.h>
#include <platform/dialog.h>
#include <platform/system.h>
#include <platform/text.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

using Items = HostDocumentItems;

// Runs SyncCoreDriverItems on an opened document sheet and checks three outcomes: the host's
// option items, the calls its driver UI recorded, and the public devmode fields. Setup wires the
// items, the recording UI and the callback parameters to the document, then builds the paper
// lists. A test edits the record in live_, syncs, and reads the results back. live_, dm_, the
// items and the recorded calls all carry over from one sync to the next within a test, so repeated
// syncs need their selections or calls reset first.
class CoreItemFollow : public SheetPrinterTest {
 protected:
  // The printer is opened before the items because they are built from model(). live_ restarts
  // from the default record, so settings a test doesn't assign have known values.
  void SetUp() override {
    SheetPrinterTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(open_printer());
    items_ = std::make_unique<Items>(model());
    doc_->doc.pDriverUI = &host_;
    ps_.poemuiobj = &uiobj_;
    cp_.pDrvOptItems = items_->items;
    cp_.cDrvOptItems = Items::kCount;
    live_ = default_oemdev();
    ASSERT_EQ(Sheet_SetupPaperLists(nullptr, nullptr, nullptr, &page_), 1);
  }
  // The lists in the work data are freed here by handing each pointer to a PaperList; the exchange
  // leaves null behind, so the document keeps no dangling pointer. The reported version outlives a
  // single test, so it goes back to 10.0 even when the test that changed it failed. The base
  // teardown comes last because doc_ is still needed above it.
  void TearDown() override {
    PageWorkData& work = doc_->doc.WorkData;
    PaperList(static_cast<PaperListRow*>(std::exchange(work.pInPaperList, nullptr))).reset();
    PaperList(static_cast<PaperListRow*>(std::exchange(work.pOutPaperList, nullptr))).reset();
    Sheet_FreePaperLists(nullptr, nullptr);
    platform::set_reported_version(10, 0);
    SheetPrinterTest::TearDown();
  }

  // Row n of a model table: its value and display name.
  template <class Row>
  static std::pair<int16_t, std::u16string> row(const Row* rows, size_t n) {
    // EXPECT_GT records a failure but doesn't stop, so the index is clamped: with two rows and n =
    // 2 the test fails, yet row 1 is read instead of memory past the end.
    const auto all = table_rows(rows);
    EXPECT_GT(all.size(), n);
    const Row& r = all[std::min(n, all.size() - 1)];
    return {static_cast<int16_t>(r.head.nValue), std::u16string(platform::from_fixed(std::span<const char16_t>(r.szDisplay)))};
  }
  OPTITEM& item(int i) { return items_->items[i]; }
  std::u16string text(int i) { return items_->selected_text(i); }
  // The items the host was told of, in order.
  std::vector<int> told() {
    // The index comes from pointer subtraction, so it holds only for calls whose item lies in
    // items_->items. An item reported twice appears twice.
    std::vector<int> out;
    for (const HostCall& call : host_.calls) out.push_back(static_cast<int>(call.item - items_->items));
    return out;
  }

  std::unique_ptr<Items> items_;
  RecordingDriverUI host_;
  OEMUIOBJ uiobj_{};
};

TEST_F(CoreItemFollow, EveryItemTakesTheRecordsValueAndThePublicFieldsFollow) {
  const auto [paper, paper_text] = row(model().pPaperInfo.get(), 1);
  const auto [tray, tray_text] = row(model().pInTray.get(), 2);
  const auto [media, media_text] = row(model().pMediaType.get(), 1);
  live_.nPaperSize = paper;
  live_.nOrientation = 2;
  live_.nMediaType = media;
  live_.nDefaultSource = tray;
  live_.nCopies = 7;
  live_.bCollate = 1;
  live_.bNup = 1;
  live_.nNup = 2;  // 4up
  live_.nDuplex = 2;
  live_.nBinding = 0;  // the long edge
  live_.ColorICM.nIntent = 3;
  live_.nTTFont = 1;
  live_.byResolution = 2;
  // With no field bits set and dmDuplex starting at 1, the 2 expected below can only come from the
  // sync.
  dm_.dmFields = 0;
  dm_.dmDuplex = 1;

  SyncCoreDriverItems(nullptr, &page_);
  EXPECT_EQ(text(Items::kForm), paper_text);
  EXPECT_EQ(text(Items::kOrientation), u"Landscape");
  EXPECT_EQ(text(Items::kMedia), media_text);
  EXPECT_EQ(text(Items::kSource), tray_text);
  // The copies selection is the count itself, while collation shows as the item's check box.
  EXPECT_EQ(item(Items::kCopies).Sel, 7);
  EXPECT_TRUE(item(Items::kCopies).Flags & OPTIF_ECB_CHECKED);
  EXPECT_EQ(item(Items::kNup).Sel, 2);  // name id 64867
  EXPECT_EQ(text(Items::kDuplex), u"DuplexNoTumble");
  EXPECT_EQ(item(Items::kIcmMethod).Sel, 0);
  // The intent selection is one below the record's value: 3 selects 2.
  EXPECT_EQ(item(Items::kIcmIntent).Sel, 2);
  EXPECT_EQ(item(Items::kTrueType).Sel, 1);
  EXPECT_EQ(item(Items::kQuality).Sel, 2);
  EXPECT_EQ(item(Items::kOlderNup).Sel, -1) << "only on the older system";
  // Each shown to the host while it takes the value, hidden again after.
  const std::vector<int> order{Items::kForm,   Items::kOrientation, Items::kMedia,     Items::kSource,
                               Items::kCopies, Items::kCopies,      Items::kNup,       Items::kDuplex,
                               Items::kIcmMethod, Items::kIcmIntent, Items::kTrueType, Items::kQuality};
  EXPECT_EQ(told(), order);
  // call.flags holds the flags as recorded during the call, call.item->Flags those left after the
  // sync. Comparing the two shows the item was visible to the host and then hidden again.
  for (const HostCall& call : host_.calls) {
    EXPECT_EQ(call.flags & (OPTIF_HIDE | OPTIF_CHANGED), OPTIF_CHANGED);
    EXPECT_EQ(call.mode, 1u);
    EXPECT_EQ(call.uiobj, &uiobj_);
    EXPECT_TRUE(call.item->Flags & OPTIF_HIDE);
  }
  EXPECT_EQ(dm_.dmPaperSize, paper);
  EXPECT_EQ(dm_.dmOrientation, 2);
  EXPECT_EQ(dm_.dmMediaType, static_cast<DWORD>(media));
  EXPECT_EQ(dm_.dmDefaultSource, tray);
  EXPECT_EQ(dm_.dmDuplex, 2) << "the public duplex follows the record, DM_DUPLEX or not";

  // Setting the field bit must not change the outcome: duplex 2 on the long edge still gives
  // DMDUP_VERTICAL, which is also 2.
  dm_.dmFields = DM_DUPLEX;
  SyncCoreDriverItems(nullptr, &page_);
  EXPECT_EQ(dm_.dmDuplex, DMDUP_VERTICAL);
}

TEST_F(CoreItemFollow, DuplexNupAndThePortraitPaperByTheirRules) {
  // Binding picks the tumble text for duplex 2 and 3 alike: 0 gives DuplexNoTumble, 4 gives
  // DuplexTumble. With N-up off the selection is 0 whatever nup holds, as in the first case, where
  // nup is 2.
  const struct {
    const char* name;
    BYTE duplex, binding, nup_on, nup;
    const char16_t* duplex_text;  // null: left as it was
    LONG nup_sel;                 // -1: left as it was
  } cases[] = {
      {"one-sided, one page", 1, 0, 0, 2, u"None", 0},
      {"long edge, 2up", 2, 0, 1, 1, u"DuplexNoTumble", 1},
      {"short edge, 16up", 2, 4, 1, 5, u"DuplexTumble", 5},
      {"booklet on the short edge", 3, 4, 1, 4, u"DuplexTumble", 4},
      {"an unknown duplex, 2x2 without host option", 9, 0, 1, 7, nullptr, -1},
      {"duplex 0, an N-up no row has", 0, 0, 1, 6, nullptr, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // No case expects -1 from a real selection, so a -1 afterwards proves the sync left the item
    // alone, and a result from the previous case can't pass for a new one.
    item(Items::kDuplex).Sel = -1;
    item(Items::kNup).Sel = -1;
    live_.nOrientation = 1;
    live_.nDuplex = c.duplex;
    live_.nBinding = c.binding;
    live_.bNup = c.nup_on;
    live_.nNup = c.nup;
    SyncCoreDriverItems(nullptr, &page_);
    EXPECT_EQ(text(Items::kOrientation), u"Portrait");
    if (c.duplex_text)
      EXPECT_EQ(text(Items::kDuplex), c.duplex_text);
    else
      EXPECT_EQ(item(Items::kDuplex).Sel, -1);
    EXPECT_EQ(item(Items::kNup).Sel, c.nup_sel);
  }
}

TEST_F(CoreItemFollow, TheOlderSystemsNupItemTakesTheIndex) {
  platform::set_reported_version(4, 0);
  const struct {
    BYTE on, nup;
    LONG index;
  } cases[] = {{1, 3, 3}, {1, 5, 5}, {1, 7, 0}, {1, 9, 0}, {0, 4, 0}};
  // Here an index out of range falls back to 0 instead of leaving the item alone: 5 stays 5, but 7
  // and 9 give 0, as does N-up switched off with nup 4.
  for (const auto& c : cases) {
    live_.bNup = c.on;
    live_.nNup = c.nup;
    item(Items::kOlderNup).Sel = -1;
    SyncCoreDriverItems(nullptr, &page_);
    EXPECT_EQ(item(Items::kOlderNup).Sel, c.index) << int(c.on) << " " << int(c.nup);
  }
}

// A paper, tray or media value the lists have no entry for leaves the host's
// item alone rather than selecting its first option.
TEST_F(CoreItemFollow, AValueWithoutAnEntryLeavesItsHostItemAlone) {
  live_.nPaperSize = 9999;
  live_.nDefaultSource = 9999;
  live_.nMediaType = 9999;
  // 3 is a marker: a sync that fell back to the first option would turn it into 0.
  for (int i : {Items::kForm, Items::kSource, Items::kMedia}) item(i).Sel = 3;
  dm_.dmMediaType = 77;
  SyncCoreDriverItems(nullptr, &page_);
  for (int i : {Items::kForm, Items::kSource, Items::kMedia}) EXPECT_EQ(item(i).Sel, 3) << i;
  for (int i : told()) EXPECT_TRUE(i != Items::kForm && i != Items::kSource && i != Items::kMedia) << i;
  // The public fields follow the record all the same: the two parts agree.
  EXPECT_EQ(dm_.dmMediaType, 9999u);
  EXPECT_EQ(dm_.dmPaperSize, 9999);

  // The user-defined size is the host's last form.
  live_.nPaperSize = 256;
  // The form item still holds the marker 3 from above, so the new text shows that a value with an
  // entry moves it again.
  SyncCoreDriverItems(nullptr, &page_);
  EXPECT_EQ(text(Items::kForm), u"Custom Size");
}

TEST_F(CoreItemFollow, NothingForTheStandByContextOrNoSheet) {
  SyncCoreDriverItems(nullptr, Sheet_FromDialog(nullptr));
  SyncCoreDriverItems(nullptr, nullptr);
  // The calls are not cleared between the two syncs, so one check covers both.
  EXPECT_TRUE(host_.calls.empty());
}

// The constraint pass of a document page ends with the host's items in
// step; a printer sheet's pass leaves them.
TEST_F(CoreItemFollow, ADocumentPagesConstraintPassSyncsTheItems) {
  auto bytes = windows_test::bytes_of(windows_test::dialog({}));
  HWND page = CreateDialogIndirectParamW(nullptr, windows_test::as_template(bytes), nullptr,
                                         [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
  ASSERT_TRUE(page);
  // The constraint pass gets only the window, so the page has to be reachable through DWLP_USER
  // before it runs.
  SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(&page_));
  live_.nOrientation = 2;
  DoConstraints(0, page, nullptr, 0, -1);
  EXPECT_EQ(text(Items::kOrientation), u"Landscape");
  EXPECT_FALSE(host_.calls.empty());

  host_.calls.clear();
  // This sheet shares the same printer and document, and so the same host UI. An empty call list
  // therefore comes from the sheet's kind, not from a host that can't be reached.
  auto printer_sheet = std::make_unique<SheetContext>();
  printer_sheet->byBuilt = 1;
  printer_sheet->byKind = kSheetPrinter;
  printer_sheet->prn.hPrinter = printer_.get();
  printer_sheet->prn.pDocContext = doc_.get();
  PROPSHEETPAGEW printer_page{};
  printer_page.lParam = reinterpret_cast<LPARAM>(printer_sheet.get());
  SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(&printer_page));
  DoConstraints(0, page, nullptr, 0, -1);
  EXPECT_TRUE(host_.calls.empty());
  // The window still points at printer_page, a local, so it is destroyed before that goes out of
  // scope.
  DestroyWindow(page);
}

}  // namespace
