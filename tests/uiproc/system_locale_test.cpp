// The system version class, the user's measuring system and the locale's
// paper written into the default settings record, on the compiled model.
#include "support/temp_root.h"

#include <system_locale.h>

#include <common/host/basic_conversions.h>
#include <common/tables/default_oemdev.h>
#include <common/tables/model_info.h>
#include <common/modeldata/vpd_reader.h>

#include <platform/locale.h>
#include <platform/root.h>
#include <platform/system.h>
#include <platform/text.h>

#include <gtest/gtest.h>

namespace {

TEST(VersionClass, OfEachSystem) {
  // NT 4.0 to 5.2 each have a class of their own, 0 to 3, and everything from 5.3 up shares class
  // 4. NT before 4 and the other platforms give -1, even where the version numbers would fit, as
  // with 5.1 on Win32s.
  const struct {
    DWORD platform, major, minor;
    int klass;
  } rows[] = {
      {VER_PLATFORM_WIN32_NT, 4, 0, 0},  {VER_PLATFORM_WIN32_NT, 5, 0, 1},  {VER_PLATFORM_WIN32_NT, 5, 1, 2},
      {VER_PLATFORM_WIN32_NT, 5, 2, 3},  {VER_PLATFORM_WIN32_NT, 5, 3, 4},  {VER_PLATFORM_WIN32_NT, 6, 0, 4},
      {VER_PLATFORM_WIN32_NT, 6, 1, 4},  {VER_PLATFORM_WIN32_NT, 10, 0, 4}, {VER_PLATFORM_WIN32_NT, 3, 51, -1},
      {VER_PLATFORM_WIN32_WINDOWS, 4, 10, -1}, {VER_PLATFORM_WIN32s, 5, 1, -1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.platform << " " << r.major << "." << r.minor);
    EXPECT_EQ(os_version_class(r.platform, r.major, r.minor), r.klass);
  }
  // The platform stands in for an NT 10.0.
  EXPECT_EQ(GetOSVersionClass(), 4);
  EXPECT_TRUE(IsNT6OrLater());
  OSVERSIONINFOW v{};
  // One byte short of the structure, so the call must refuse it.
  v.dwOSVersionInfoSize = sizeof v - 1;
  EXPECT_FALSE(GetVersionExW(&v));
}

class LocalePaperTest : public testing_support::RootTest {
 protected:
  void SetUp() override {
    auto reader = VPD_OpenFile(platform::os_path(root_.driver_dir() / "devproc.VPD"));
    ASSERT_TRUE(reader);
    // The reader closes when SetUp returns while info_ is used by the tests, so the record has to
    // stand without the open file.
    info_ = BuildModelInfo(*reader->get());
    ASSERT_TRUE(info_);
  }
  // The locale is shared by the whole process. The next test counts on en-US without setting it.
  void TearDown() override { platform::set_user_locale(0x0409); }
  std::unique_ptr<ModelInfo> info_;
};

TEST_F(LocalePaperTest, LocaleChoosesPaperAndUnits) {
  // Sizes are in tenths of a millimetre: Letter is 215.9 by 279.4 mm, A4 210.0 by 297.0 mm. Unit 1
  // stands for inches and 0 for millimetres.
  const struct {
    LCID locale;
    const char* key;
    int paper;
    int16_t width, length;
    BYTE unit;
  } cases[] = {
      {0x0409, "Letter", 1, 2159, 2794, 1},
      {0x0809, "A4", 9, 2100, 2970, 0},
      {0x0407, "A4", 9, 2100, 2970, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    ASSERT_TRUE(platform::set_user_locale(c.locale));
    EXPECT_EQ(GetDefaultPaperKey(info_.get()), c.key);
    EXPECT_EQ(IsLocaleInch(), c.unit == 1);
    // The figure type decides the scale of the inch sizes, so each locale is run with both.
    for (int mfp : {0, 1}) {
      SCOPED_TRACE(mfp);
      info_->bFigureTypeMFP = mfp;
      OEMDEV& image = default_oemdev();
      // The default record is shared and still holds the previous round's values. Neither 0 as a
      // paper nor 7 as a unit is ever expected, so a field that was not written shows up.
      image.nPaperSize = 0;
      image.byBindingUnit = 7;
      EXPECT_EQ(ApplyLocalePaperDefaults(info_.get()), c.paper);
      EXPECT_EQ(locale_paper_id(), c.paper);
      EXPECT_EQ(image.nPaperSize.get(), c.paper);
      EXPECT_EQ(image.sizPaper.cx.get(), c.width);
      EXPECT_EQ(image.sizPaper.cy.get(), c.length);
      EXPECT_EQ(image.rcMargin.left.get(), 42);
      EXPECT_EQ(image.rcMargin.bottom.get(), 42);
      EXPECT_EQ(image.sizInUserDefPaperMM.cx.get(), c.width);
      EXPECT_EQ(image.sizOutUserDefPaperMM.cy.get(), c.length);
      // The expected values come from the same converters, so this checks which scale is chosen
      // and not the arithmetic of the conversion.
      const LONG inch_w = mfp ? ConvMMToInch1000(c.width) : ConvMMToInch100(c.width);
      const LONG inch_l = mfp ? ConvMMToInch1000(c.length) : ConvMMToInch100(c.length);
      EXPECT_EQ(image.sizInUserDefPaperIN.cx.get(), static_cast<uint32_t>(inch_w));
      EXPECT_EQ(image.sizOutUserDefPaperIN.cy.get(), static_cast<uint32_t>(inch_l));
      EXPECT_EQ(image.byUnitInUserDefPaper, c.unit);
      EXPECT_EQ(image.byUnitOutUserDefPaper, c.unit);
      EXPECT_EQ(image.byBindingUnit, c.unit);
      EXPECT_EQ(image.byImageShiftUnit, c.unit);
    }
  }
}

TEST_F(LocalePaperTest, ModelWithoutThePaperKeepsTheImagesPaper) {
  EXPECT_EQ(GetDefaultPaperKey(nullptr), "");
  OEMDEV& image = default_oemdev();
  // Set by hand because earlier tests may have changed the shared record. A4 is not what en-US
  // would choose, so a result of 9 proves the paper was kept.
  image.nPaperSize = 9;
  image.sizPaper.cx = 2100;
  image.sizPaper.cy = 2970;
  // No model record: the image keeps its paper, the sizes follow it.
  EXPECT_EQ(ApplyLocalePaperDefaults(nullptr), 9);
  EXPECT_EQ(image.sizInUserDefPaperMM.cx.get(), 2100);
  // Without a model record the inch sizes use the same converter as a model whose bFigureTypeMFP
  // is 0.
  EXPECT_EQ(image.sizInUserDefPaperIN.cx.get(), static_cast<uint32_t>(ConvMMToInch100(2100)));
  // The unit follows the locale and not the paper, so A4 is shown in inches here.
  EXPECT_EQ(image.byUnitInUserDefPaper, 1);  // en-US
}

}  // namespace
