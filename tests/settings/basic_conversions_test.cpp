/*
 * Checks the small conversions that the settings code relies on: reading an integer from text,
 * turning tenths of a millimetre into hundredths or thousandths of an inch, telling a mono driver
 * by its name, and finding the user's country code. The first three are plain functions checked
 * against tables of values. The last depends on a process-wide locale, so its test sets that back
 * before it ends.
 */
#include <common/host/basic_conversions.h>

#include <platform/locale.h>

#include <gtest/gtest.h>

namespace {

// Reading stops at the first character that does not fit, and text without digits gives 0. Past 32
// bits the value wraps: 4294967297 is 2^32 + 1 and reads as 1.
TEST(ParseIntA, ReadsSpacesSignAndDigits) {
  const struct {
    const char* text;
    LONG want;
  } cases[] = {
      {"  -12ab", -12},      {"+", 0},          {"+7", 7},           {"\t5", 0},  // only spaces are skipped
      {"", 0},               {"42", 42},        {"- 5", 0},          {"--5", 0},
      {"007", 7},            {"31 99", 31},     {"2147483647", 2147483647},
      {"2147483648", INT32_MIN},               // wraps like 32-bit arithmetic
      {"-2147483648", INT32_MIN},
      {"4294967297", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseIntA(c.text), c.want);
  }
}

TEST(ConvMMToInch, RoundsHalvesAwayFromZeroOnBothSides) {
  EXPECT_EQ(ConvMMToInch100(2100), 827);     // 210 mm
  EXPECT_EQ(ConvMMToInch100(2970), 1169);
  EXPECT_EQ(ConvMMToInch1000(2970), 11693);
  EXPECT_EQ(ConvMMToInch1000(2100), 8268);
  EXPECT_EQ(ConvMMToInch100(0), 0);
  EXPECT_EQ(ConvMMToInch1000(0), 0);
  // Half the divisor is added before dividing: 1 x 100 + 127 = 227, below 254, while 2 x 100 + 127
  // = 327 reaches 1.
  EXPECT_EQ(ConvMMToInch100(1), 0);          // 227 / 254
  EXPECT_EQ(ConvMMToInch100(2), 1);          // 327 / 254
  // A negative length (an image shift to the left or up) rounds as its
  // positive twin does: -1.0 mm is -0.04 inch, not -0.03.
  for (const LONG v : {1, 2, 10, 13, 64, 100, 2100, 2970, 9842}) {
    SCOPED_TRACE(v);
    EXPECT_EQ(ConvMMToInch100(-v), -ConvMMToInch100(v));
    EXPECT_EQ(ConvMMToInch1000(-v), -ConvMMToInch1000(v));
  }
  EXPECT_EQ(ConvMMToInch100(-10), -4);
  EXPECT_EQ(ConvMMToInch1000(-10), -39);
  // Large sizes do not overflow on the way.
  EXPECT_EQ(ConvMMToInch1000(30000000), 118110236);
  EXPECT_EQ(ConvMMToInch1000(-30000000), -118110236);
}

TEST(MonoDriverName, EndsInMonoWithThatCase) {
  const struct {
    const char16_t* name;
    bool mono;
  } cases[] = {
      {u"tarvin 6275 PS Mono", true}, {u"Mono", true},           {u"tarvin 6275 PS MONO", false},
      {u"tarvin Mono 6275 PS", false}, {u"tarvin 6275 PS", false}, {u"", false},
      {u"tarvin 6275 PS Mono ", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(c.name)));
    EXPECT_EQ(is_mono_driver_name(c.name), c.mono);
  }
}

}  // namespace

TEST(UserCountryCode, FollowsTheUserLocale) {
  EXPECT_EQ(GetUserCountryCode(), 1);  // English (United States) unless set
  ASSERT_TRUE(platform::set_user_locale(0x0411));
  EXPECT_EQ(GetUserCountryCode(), 81);
  // Puts English (United States) back, so tests that run later in this process see the usual
  // locale.
  ASSERT_TRUE(platform::set_user_locale(0x0409));
  EXPECT_FALSE(platform::set_user_locale(0x1234));
}
