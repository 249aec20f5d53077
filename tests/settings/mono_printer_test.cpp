/*
 * Checks that IsMonoDriverPrinter judges a printer by how its driver's name ends, with case
 * respected, and not by the printer's own name. The fixture installs the test port first;
 * install() then registers a driver before adding the printer that uses it. The question is put
 * once by printer name and once through an open handle.
 */
#include "support/temp_root.h"
#include "support/test_printer.h"

#include <common/host/basic_conversions.h>

#include <platform/registry.h>
#include <platform/root.h>
#include <platform/security.h>
#include <platform/spooler.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class MonoDriverPrinter : public testing_support::RootTest {
 protected:
  void SetUp() override {
    platform::set_current_user_name("");
    RevertToSelf();
    ASSERT_NO_FATAL_FAILURE(testing_support::install_test_port());
  }

  void install(std::u16string_view printer, std::u16string_view driver) {
    ASSERT_NO_FATAL_FAILURE(testing_support::register_test_driver(driver));
    ASSERT_NO_FATAL_FAILURE(testing_support::add_test_printer(printer, driver));
  }
};

TEST_F(MonoDriverPrinter, TellsByTheDriverNameOfThePrinter) {
  const struct {
    const char16_t* printer;
    const char16_t* driver;
    bool mono;
  } cases[] = {
      {u"office mono", u"ARVELON tarvin 6275 PS Mono", true},
      {u"office colour", u"ARVELON tarvin 6275 PS", false},
      {u"office capitals", u"ARVELON tarvin 6275 PS MONO", false},
      {u"office middle", u"ARVELON Mono tarvin 6275 PS", false},
  };
  // All four printers exist before the first question, so an answer taken from some other
  // printer's driver would show up.
  for (const auto& c : cases) install(c.printer, c.driver);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.printer, c.printer + std::char_traits<char16_t>::length(c.printer)));
    EXPECT_EQ(IsMonoDriverPrinter(nullptr, c.printer), c.mono);
    UniquePrinter h;
    ASSERT_TRUE(OpenPrinterW(c.printer, h.put(), nullptr));
    EXPECT_EQ(IsMonoDriverPrinter(h.get(), u"name is not used with a handle"), c.mono);
  }
  // The name ends in Mono but belongs to no printer, so a failed lookup must give false.
  EXPECT_FALSE(IsMonoDriverPrinter(nullptr, u"no such printer Mono"));
}

}  // namespace
