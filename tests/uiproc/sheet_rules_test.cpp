// The rules on a sheet: the poster and booklet resets on a real printer whose
// spool set-up the test changes, the whole-record normaliser with its swap of
// the live record, the watermark font check on the system's fonts and the
// watermark re-match over a sheet's lists.
#include "sheet_printer_fixture.h"

#include <option_name_tables.h>
#include <sheet_rules.h>

#include <common/records/record_text.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

LPWSTR id_name(ULONG_PTR id) { return reinterpret_cast<LPWSTR>(id); }

std::u16string font_of(const WMInfo& w) {
  return platform::read_wide_field(w.szFontName);
}

void set_font(WMInfo& w, std::u16string_view face) {
  for (auto& c : w.szFontName) c.set(u'\0');
  for (size_t i = 0; i < face.size(); ++i) w.szFontName[i].set(face[i]);
}

class SheetRules : public SheetPrinterTest {
 protected:
  void SetUp() override {
    SheetPrinterTest::SetUp();
    items_[1].pName = id_name(kCoreAdvPrintItemName);
    cp_.pDrvOptItems = items_;
    cp_.cDrvOptItems = 2;
  }
  OPTITEM items_[2]{};
};

TEST_F(SheetRules, PostersAndBookletsGiveWayToTheSpoolSetUp) {
  ASSERT_NO_FATAL_FAILURE(open_printer());
  const OEMDEV& image = default_oemdev();
  ASSERT_FALSE(image.nNup >= 7 && image.nNup <= 9);
  ASSERT_EQ(image.nDuplex, 1);
  model().fsPoster = 1;
  model().fsBookletPrint = 1;
  const auto poster = [&](OEMDEV& r, auto reset) {
    r.bNup = 1;
    r.nNup = 8;
    return reset();
  };
  const auto booklet = [&](OEMDEV& r, auto reset) {
    r.nDuplex = 4;
    dm_.dmDuplex = 2;
    return reset();
  };
  const auto sheet_poster = [&] { return Sheet_ResetPosterForSpoolMode(&page_); };
  const auto sheet_booklet = [&] { return Sheet_ResetBookletForSpoolMode(&page_); };

  // A spooler that takes the driver's layouts keeps them.
  EXPECT_EQ(poster(live_, sheet_poster), 0);
  EXPECT_EQ(live_.nNup, 8);
  EXPECT_EQ(booklet(live_, sheet_booklet), 0);
  EXPECT_EQ(live_.nDuplex, 4);

  // A raw-only queue.
  ASSERT_NO_FATAL_FAILURE(set_attributes(PRINTER_ATTRIBUTE_RAW_ONLY));
  EXPECT_EQ(poster(live_, sheet_poster), 1);
  EXPECT_EQ(live_.nNup, image.nNup);
  EXPECT_EQ(booklet(live_, sheet_booklet), 1);
  EXPECT_EQ(live_.nDuplex, 1);
  EXPECT_EQ(dm_.dmDuplex, DMDUP_SIMPLEX);
  // ...also through the document context's own forms.
  EXPECT_EQ(poster(live_, [&] { return ResetPosterForSpoolMode(&doc_->doc); }), 1);
  EXPECT_EQ(booklet(live_, [&] { return ResetBookletForSpoolMode(&doc_->doc); }), 1);
  ASSERT_NO_FATAL_FAILURE(set_attributes(0));

  // The host's advanced-features item set to "off".
  items_[1].Sel = 1;
  EXPECT_EQ(poster(live_, sheet_poster), 1);
  EXPECT_EQ(booklet(live_, sheet_booklet), 1);
  // Without a public DEVMODE only the record changes.
  cp_.pPublicDM = nullptr;
  EXPECT_EQ(booklet(live_, sheet_booklet), 1);
  items_[1].Sel = 0;

  // Models without posters lose them anyway; booklets stay on models whose
  // booklets the host imposes.
  model().fsPoster = 0;
  model().fsBookletPrint = 0;
  EXPECT_EQ(poster(live_, sheet_poster), 1);
  ASSERT_NO_FATAL_FAILURE(set_attributes(PRINTER_ATTRIBUTE_RAW_ONLY));
  EXPECT_EQ(booklet(live_, sheet_booklet), 0);
  EXPECT_EQ(live_.nDuplex, 4);

  // A printer sheet resets its own record through its document's context;
  // the stand-by context has no printer to ask.
  auto prn = std::make_unique<SheetContext>();
  prn->byBuilt = 1;
  prn->byKind = kSheetPrinter;
  prn->prn.pDocContext = doc_.get();
  PROPSHEETPAGEW prn_page{};
  prn_page.lParam = reinterpret_cast<LPARAM>(prn.get());
  live_.nNup = 8;
  EXPECT_EQ(poster(prn->prn.OEMDev, [&] { return Sheet_ResetPosterForSpoolMode(&prn_page); }), 1);
  EXPECT_EQ(live_.nNup, 8);
  EXPECT_EQ(Sheet_ResetPosterForSpoolMode(Sheet_FromDialog(nullptr)), 0);
  EXPECT_EQ(Sheet_ResetBookletForSpoolMode(nullptr), 0);
}

TEST_F(SheetRules, AdvancedFeaturesAreOnUnlessTheHostItemSaysOff) {
  EXPECT_TRUE(IsAdvPrintFeaturesOn(nullptr));
  EXPECT_TRUE(IsAdvPrintFeaturesOn(&doc_->doc));
  items_[1].Sel = 1;
  EXPECT_FALSE(IsAdvPrintFeaturesOn(&doc_->doc));
  items_[1].Sel = 2;
  EXPECT_TRUE(IsAdvPrintFeaturesOn(&doc_->doc));
  cp_.cDrvOptItems = 1;  // the item lies past the list
  items_[1].Sel = 1;
  EXPECT_TRUE(IsAdvPrintFeaturesOn(&doc_->doc));
}

// A record whose booklet order and page order are out of range for its
// landscape 4-up layout, and whose staple value no table holds.
OEMDEV unnormalised() {
  OEMDEV r{};
  r.nOrientation = 2;
  r.nPaperSize = 9;
  r.nOutPaperSize = 357;
  r.sizPaper.cx = 2100;
  r.sizPaper.cy = 2970;
  r.nDuplex = 1;
  r.bNup = 1;
  r.nNup = 2;
  r.nPageLayout = 9;
  r.nBookletOrder = 0;
  r.nBinding = 14;
  r.nStapleMode = 250;
  r.nColorMode = 2;
  return r;
}

TEST_F(SheetRules, WholeRecordNormalisesABufferThroughTheSheet) {
  ASSERT_NO_FATAL_FAILURE(open_printer());
  live_ = unnormalised();
  live_.nOrientation = 1;
  live_.nBookletOrder = 2;
  const OEMDEV live_before = live_;

  OEMDEV buffer = unnormalised();
  EXPECT_NE(Sheet_NormalizeOEMDev(&page_, &buffer), 0);
  EXPECT_EQ(buffer.nBookletOrder, 3);
  EXPECT_EQ(buffer.nPageLayout, 4);
  EXPECT_EQ(buffer.nColorMode, 2);  // not a monochrome driver
  EXPECT_EQ(std::memcmp(&live_, &live_before, sizeof live_), 0);
  // Normalised already: nothing changes, and the live record is still its own.
  EXPECT_EQ(Sheet_NormalizeOEMDev(&page_, &buffer), 0);
  EXPECT_EQ(std::memcmp(&live_, &live_before, sizeof live_), 0);

  // The live record itself.
  live_.nBookletOrder = 7;
  EXPECT_NE(Sheet_NormalizeOEMDev(&page_, &live_), 0);
  EXPECT_EQ(live_.nBookletOrder, 1);

  // A sheet without a live record normalises the buffer it is given.
  OEMDEV standby_buffer = unnormalised();
  EXPECT_NE(Sheet_NormalizeOEMDev(Sheet_FromDialog(nullptr), &standby_buffer), 0);
  EXPECT_EQ(standby_buffer.nBookletOrder, 3);

  EXPECT_EQ(Sheet_NormalizeOEMDev(nullptr, &buffer), 0);
  EXPECT_EQ(Sheet_NormalizeOEMDev(&page_, nullptr), 0);
}

TEST_F(SheetRules, MonochromeDriversPrintInMonochromeWithoutCountingAChange) {
  ASSERT_NO_FATAL_FAILURE(open_printer(u"test driver Mono"));
  OEMDEV buffer = unnormalised();
  ASSERT_NE(Sheet_NormalizeOEMDev(&page_, &buffer), 0);
  buffer.nColorMode = 2;
  EXPECT_EQ(Sheet_NormalizeOEMDev(&page_, &buffer), 0);
  EXPECT_EQ(buffer.nColorMode, 1);
}

TEST_F(SheetRules, WatermarkFontsMustBeInstalled) {
  WMInfo w{};
  set_font(w, u"DejaVu Sans");
  CheckWatermarkFont(&w);
  EXPECT_EQ(font_of(w), u"DejaVu Sans");
  set_font(w, u"No Such Face Anywhere");
  CheckWatermarkFont(&w);
  EXPECT_EQ(font_of(w), u"Arial");
  for (size_t i = 5; i < std::size(w.szFontName); ++i) EXPECT_EQ(w.szFontName[i].get(), u'\0') << i;
  CheckWatermarkFont(nullptr);
}

WMInfo watermark(const char* key, int16_t angle, std::u16string_view font) {
  WMInfo w{};
  std::strncpy(w.szKey, key, sizeof w.szKey - 1);
  w.nAngle = angle;
  w.wSize = 72;
  set_font(w, font);
  return w;
}

WMOrder order_row(const char* key, bool shared) {
  WMOrder row{};
  std::strncpy(row.szKey, key, sizeof row.szKey - 1);
  row.bPublic = shared ? 1 : 0;
  return row;
}

TEST_F(SheetRules, WatermarksAreMatchedAgainstTheDisplayOrder) {
  WMInfo shared[2] = {watermark("P1", 10, u"DejaVu Sans"), watermark("P2", 20, u"DejaVu Sans")};
  // The private list holds a P2 too: a row's public flag picks the list.
  WMInfo own[1] = {watermark("P2", 30, u"Missing Face One")};
  WMOrder order[3] = {order_row("P1", true), order_row("P2", false), order_row("P2", true)};
  PageWorkData& work = doc_->doc.WorkData;
  work.cPublicWmk = 2;
  work.pPublicWmk = shared;
  work.cPrivateWmk = 1;
  work.pPrivateWmk = own;
  work.cWmkOrder = 3;
  work.pWmkOrder = order;

  // The record's watermark is the private P2 with another missing face: both
  // become "Arial", so they agree; the flags are not compared.
  OEMDEV r{};
  r.bWmk = 1;
  r.WmkInfo = watermark("P2", 30, u"Missing Face Two");
  r.WmkInfo.bBkGrnd = 1;
  Sheet_RematchWatermark(&page_, &r);
  EXPECT_EQ(r.wWmkListPos.get(), 1);
  EXPECT_EQ(font_of(r.WmkInfo), u"Arial");
  EXPECT_EQ(r.WmkInfo.bBkGrnd, 1);
  EXPECT_EQ(r.WmkInfo.nAngle.get(), 30);

  const struct {
    const char* name;
    BYTE on;
    int16_t angle;
    uint16_t position;
    uint16_t want_position;
    int16_t want_angle;
  } rows[] = {
      {"the public P2 matches row 2", 1, 20, 0, 2, 20},
      {"no match keeps the current row", 1, 99, 2, 2, 20},
      {"a row past the list falls back to the first", 1, 99, 7, 0, 10},
      {"watermark off takes the current row", 0, 30, 0, 0, 10},
  };
  for (const auto& c : rows) {
    SCOPED_TRACE(c.name);
    OEMDEV rec{};
    rec.bWmk = c.on;
    rec.WmkInfo = watermark("P2", c.angle, u"DejaVu Sans");
    rec.wWmkListPos = c.position;
    Sheet_RematchWatermark(&page_, &rec);
    EXPECT_EQ(rec.wWmkListPos.get(), c.want_position);
    EXPECT_EQ(rec.WmkInfo.nAngle.get(), c.want_angle);
  }

  // Without order rows nothing changes.
  work.cWmkOrder = 0;
  OEMDEV rec{};
  rec.wWmkListPos = 5;
  rec.WmkInfo = watermark("Z", 1, u"Missing Face");
  Sheet_RematchWatermark(&page_, &rec);
  EXPECT_EQ(rec.wWmkListPos.get(), 5);
  EXPECT_EQ(font_of(rec.WmkInfo), u"Missing Face");
  work = PageWorkData{};
}

TEST_F(SheetRules, NupChoicesNeedASheet) {
  EXPECT_EQ(GetNupOptionTable(nullptr, nullptr), nullptr);
  EXPECT_EQ(GetNupOptionTable(Sheet_FromDialog(nullptr), nullptr), option_name::Nup.data());
  EXPECT_EQ(GetNupOptionTable(&page_, nullptr), option_name::Nup.data());
}

}  // namespace
