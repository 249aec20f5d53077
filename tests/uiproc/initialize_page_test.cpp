// The Initialize page's access number rule.
#include <initialize_page.h>

#include <gtest/gtest.h>

namespace {

// Signed rows such as "+002" have four characters and would parse as numbers, yet must fail;
// "0001" and "0002" pin the lower bound.
TEST(InitializePage, AccessNumberIsEmptyOrFourDigitsFromTwo) {
  const struct {
    const char* number;
    bool valid;
  } rows[] = {{"", true},      {"0002", true},  {"9999", true},  {"1234", true}, {"0001", false},
              {"0000", false}, {"123", false},  {"12a4", false}, {"12 4", false}, {"-123", false},
              {"+002", false}, {"12345", false}};
  // The quotes make the empty row recognisable in a failure message.
  for (const auto& r : rows) EXPECT_EQ(AccessNumberValid(r.number), r.valid) << '"' << r.number << '"';
}

}  // namespace
