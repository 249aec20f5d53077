// The favourites strip in a running document sheet: a changed setting puts
// it back to "Untitled", choosing a favourite applies what its recall
// selection names and tells the host's own items, "Untitled" applies
// nothing, Apply through the sheet saves the order and the lists once, and
// uncollated copies switch OHP interleave off in a constraint pass.
#include "control_ids.h"
#include "favourites_sheet_fixture.h"
#include "watermark_rows.h"

#include <core_item_sync.h>
#include <watermark_lists.h>

#include <common/records/record_text.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Items = HostDocumentItems;

class FavouritesSheet : public FavouritesSheetTest {
 protected:
  template <class Row>
  static int16_t value_of(const Row* rows, size_t n) {
    const auto all = table_rows(rows);
    EXPECT_GT(all.size(), n);
    return static_cast<int16_t>(all[std::min(n, all.size() - 1)].head.nValue);
  }
  std::u16string host_text(int i) { return host_items_->selected_text(i); }
  OPTITEM& host_item(int i) { return host_items_->items[i]; }
  std::vector<int> told() {
    std::vector<int> out;
    for (const HostCall& call : host_.calls) out.push_back(static_cast<int>(call.item - host_items_->items));
    return out;
  }
};

TEST_F(FavouritesSheet, AChangeShowsUntitledAndChoosingAFavouriteAppliesItsRecallAndTellsTheHost) {
  // "Office": another paper in landscape, 5 collated copies, another tray
  // and media, two-sided on the short edge, 2up, TrueType fonts, intent 2,
  // resolution 1. Its recall selection brings paper and tray with media,
  // not the copies.
  OEMDEV office = default_oemdev();
  office.nPaperSize = value_of(model().pPaperInfo.get(), 1);
  office.nOrientation = 2;
  office.nCopies = 5;
  office.bCollate = 1;
  office.nDefaultSource = value_of(model().pInTray.get(), 2);
  office.nMediaType = value_of(model().pMediaType.get(), 1);
  office.nDuplex = 2;
  office.nBinding = 4;
  office.bNup = 1;
  office.nNup = 1;
  office.nTTFont = 1;
  office.ColorICM.nIntent = 2;
  office.byResolution = 1;
  static constexpr BYTE kRecall[8] = {1, 0, 1};
  ASSERT_NO_FATAL_FAILURE(store({{u"Office", office}}, {}, kRecall));
  live_.bCollate = 0;

  int activations = 0;
  hook_ = [&](HWND, UINT msg, WPARAM, LPARAM lparam) {
    if (msg == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lparam)->code == PSN_SETACTIVE) ++activations;
  };
  OEMDEV applied{};
  run_sheet([&](HWND sheet) {
    HWND page = show_page(sheet, 1);
    ASSERT_TRUE(page);

    // A page changed settings.
    live_.nOrientation = 2;
    live_.nCopies = 3;
    MarkEasySetModified(page, &live_);
    EXPECT_EQ(entries(page), (std::vector<std::u16string>{u"Default", u"Office", u"Untitled"}));
    EXPECT_EQ(selected(page), 2);
    EXPECT_TRUE(enabled(page, IDC_EASY_SET_SAVE));
    EXPECT_EQ(live_.byEasySetKind, kEasySetKindUntitled);

    // Choosing "Office". The device is asked for nothing (no automatic
    // acquisition), but its address is looked up and the flags of what it
    // sent before are cleared.
    doc_->doc.DevOpt.CustomAcquisition = 2;
    write_wide_field(doc_->doc.DevOpt.IPAddress, u"192.0.2.7");
    doc_->doc.DevOpt.AutoAcquisition = 0;
    PageWorkData& work = doc_->doc.WorkData;
    work.bHeaderFooterAcquired = 1;
    host_.calls.clear();
    const int before = activations;
    ASSERT_TRUE(platform::script::select_index(page, IDC_EASY_SET_COMBO, 1));
    applied = live_;
    EXPECT_EQ(activations, before + 1) << "the page refreshed";
    EXPECT_EQ(std::string(work.szDeviceAddress), "192.0.2.7");
    EXPECT_EQ(work.bHeaderFooterAcquired, 0u);
    work.bHeaderFooterAcquired = 1;
    EXPECT_EQ(entries(page), (std::vector<std::u16string>{u"Default", u"Office"}));
    EXPECT_EQ(selected(page), 1);
    EXPECT_FALSE(enabled(page, IDC_EASY_SET_SAVE));

    // "Untitled" after another change applies nothing but refreshes.
    MarkEasySetModified(page, &live_);
    live_.nOrientation = 1;
    const OEMDEV changed = live_;
    const size_t told_before = host_.calls.size();
    ASSERT_TRUE(platform::script::select_index(page, IDC_EASY_SET_COMBO, 2));
    EXPECT_EQ(std::memcmp(&live_, &changed, sizeof changed), 0);
    EXPECT_EQ(host_.calls.size(), told_before);
    EXPECT_EQ(work.bHeaderFooterAcquired, 1u);
    EXPECT_EQ(activations, before + 2);
    press(sheet, PSBTN_CANCEL);
  });

  // The record as the recall selection says: paper and orientation, tray
  // and media from "Office"; the copies kept; the rest from "Office".
  EXPECT_EQ(applied.nPaperSize.get(), office.nPaperSize.get());
  EXPECT_EQ(applied.nOrientation, 2);
  EXPECT_EQ(applied.nDefaultSource.get(), office.nDefaultSource.get());
  EXPECT_EQ(applied.nMediaType.get(), office.nMediaType.get());
  EXPECT_EQ(applied.nCopies.get(), 3);
  EXPECT_EQ(applied.nDuplex, 2);
  EXPECT_EQ(applied.bNup, 1);
  EXPECT_EQ(applied.nNup, 1);
  EXPECT_EQ(applied.nTTFont, 1);
  EXPECT_EQ(applied.byResolution, 1);
  EXPECT_EQ(applied.byEasySetKind, kEasySetKindShared);
  EXPECT_EQ(read_wide_field(applied.szEasySetName), u"Office");

  // The host heard each of its items once, with the applied values.
  const std::vector<int> order{Items::kForm,      Items::kOrientation, Items::kMedia,    Items::kSource,
                               Items::kCopies,    Items::kCopies,      Items::kNup,      Items::kDuplex,
                               Items::kIcmMethod, Items::kIcmIntent,   Items::kTrueType, Items::kQuality};
  EXPECT_EQ(told(), order);
  const auto paper_row = table_rows(model().pPaperInfo.get())[1];
  EXPECT_EQ(host_text(Items::kForm), platform::from_fixed(std::span<const char16_t>(paper_row.szDisplay)));
  EXPECT_EQ(host_text(Items::kOrientation), u"Landscape");
  EXPECT_EQ(host_item(Items::kCopies).Sel, 3);
  EXPECT_EQ((host_item(Items::kCopies).Flags & OPTIF_ECB_CHECKED) != 0, applied.bCollate != 0);
  EXPECT_EQ(host_item(Items::kNup).Sel, 1);  // 2up
  EXPECT_EQ(host_text(Items::kDuplex), applied.nBinding == 4 ? u"DuplexTumble" : u"DuplexNoTumble");
  EXPECT_EQ(host_item(Items::kIcmMethod).Sel, 0);
  EXPECT_EQ(host_item(Items::kIcmIntent).Sel, 1);
  EXPECT_EQ(host_item(Items::kTrueType).Sel, 1);
  EXPECT_EQ(host_item(Items::kQuality).Sel, 1);
  EXPECT_FALSE(host_text(Items::kSource).empty());
  EXPECT_FALSE(host_text(Items::kMedia).empty());
}

TEST_F(FavouritesSheet, ApplyReachingThreePagesWritesTheOrderAndTheListsOnce) {
  ASSERT_NO_FATAL_FAILURE(store({{u"Office", default_oemdev()}}, {{u"Mine", default_oemdev()}}));
  std::vector<HWND> applied;
  HWND owner = nullptr;
  // Once the first page has saved, the lists change in memory: a page
  // saving after it would store the change.
  hook_ = [&](HWND page, UINT msg, WPARAM, LPARAM lparam) {
    if (msg != WM_NOTIFY || reinterpret_cast<const NMHDR*>(lparam)->code != PSN_APPLY) return;
    applied.push_back(page);
    if (applied.size() > 1) return;
    PageWorkData* work = Sheet_GetWorkData(&page_);
    owner = work->hApplyOwner;
    work->pPrivateWmk[0] = mark("second", u"Second");
    list()->pTail->bPrivate = FALSE;
  };
  const INT_PTR result = run_sheet([&](HWND sheet) {
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(show_page(sheet, i));
    PageWorkData* work = Sheet_GetWorkData(&page_);
    ASSERT_NE(work->pPrivateWmk, nullptr);
    work->pPrivateWmk[0] = mark("first", u"First");
    work->cPrivateWmk = 1;
    live_.nOrientation = 2;
    MarkEasySetModified(show_page(sheet, 2), &live_);
    press(sheet, PSBTN_OK);
  });
  EXPECT_EQ(result, 1);
  ASSERT_EQ(applied.size(), 3u);
  EXPECT_EQ(owner, applied[0]);

  const std::vector<WMInfo> own = ReadUserWMarkList(kPrinter, kDriver);
  ASSERT_EQ(own.size(), 1u);
  EXPECT_EQ(read_wide_field(own[0].szWmkTitle), u"First");
  std::vector<EasySetOrderRow> order;
  EasySet_ReadOrder(kPrinter, kDriver, &order);
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(std::u16string(order[2].szName), u"Mine");
  EXPECT_TRUE(order[2].bPrivate);
}

// Two or more uncollated copies switch OHP interleave off when the host's
// items are brought in step; the strip then shows "Untitled".
TEST_F(FavouritesSheet, UncollatedCopiesDropOHPInterleaveAsTheHostsItemsFollow) {
  const struct {
    uint16_t copies;
    BYTE collate;
    BYTE ohp_after;
  } cases[] = {{2, 0, 0}, {1, 0, 1}, {2, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.copies) + (c.collate ? " collated" : " uncollated"));
    live_ = default_oemdev();
    live_.nCopies = c.copies;
    live_.bCollate = c.collate;
    live_.bOHP = 1;
    run_sheet([&](HWND sheet) {
      HWND page = show_page(sheet, 0);
      list()->pCurrent = list()->pHead;  // the Default chosen
      live_.byEasySetKind = kEasySetKindDefault;
      EasySetCtrl_SelectCurrent(page, list());
      SyncCoreDriverItems(page, &page_);
      EXPECT_EQ(live_.bOHP, c.ohp_after);
      EXPECT_EQ(live_.byEasySetKind, c.ohp_after ? kEasySetKindDefault : kEasySetKindUntitled);
      EXPECT_EQ(list()->pCurrent == nullptr, c.ohp_after == 0);
      press(sheet, PSBTN_CANCEL);
    });
  }
}

}  // namespace
