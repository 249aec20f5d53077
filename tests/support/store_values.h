// Printer data and registry values put in place in the test's own process,
// as "printhost data set PRINTER" and "printhost reg set PATH" put them from
// a shell: assignments in printhost's NAME=TYPE:VALUE form (value_text.h of
// tools/printhost, the same parser).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// Printer data of the printer under PrinterDriverData: one value through
// SetPrinterDataExW, several in one transaction.
::testing::AssertionResult set_printer_data(std::u16string_view printer, const std::vector<std::string>& assignments);
// Values of the key at path ("HKCU\\..."), made when missing, in one transaction.
::testing::AssertionResult set_registry_values(std::u16string_view path, const std::vector<std::string>& assignments);

}  // namespace testing_support
