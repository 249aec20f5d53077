/*
 * Puts test values in place from assignment texts, either as a printer's driver data or under a
 * registry path. Both entry points parse all the assignments before they open anything, so a bad
 * one changes nothing, and both report failure as an AssertionResult carrying the error.
 */
#include "support/store_values.h"

#include "value_text.h"

#include <platform/registry.h>
#include <platform/spooler.h>
#include <platform/text.h>

namespace testing_support {
namespace {

std::string text(std::u16string_view s) { return platform::to_utf8(s); }

::testing::AssertionResult write(std::u16string_view path, const std::vector<platform::RegValueWrite>& values) {
  UniqueHKey key;
  if (LONG rc = platform::reg_open_path(path, KEY_READ | KEY_WRITE, true, key.put()); rc)
    return ::testing::AssertionFailure() << text(path) << ": error " << rc;
  if (LONG rc = platform::reg_set_values(key.get(), values); rc)
    return ::testing::AssertionFailure() << text(path) << ": error " << rc;
  return ::testing::AssertionSuccess();
}

}  // namespace

::testing::AssertionResult set_printer_data(std::u16string_view printer, const std::vector<std::string>& assignments) {
  auto values = printhost::parse_assignments(assignments);
  if (!values) return ::testing::AssertionFailure() << values.error().message;
  const std::u16string name(printer);
  // Full access is asked for because writing printer data needs administrative rights on the
  // handle.
  PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
  UniquePrinter handle;
  // Opened even when the values go to the registry below, so a printer that cannot be opened fails
  // before anything is written under its key.
  if (!OpenPrinterW(name.c_str(), handle.put(), &admin))
    return ::testing::AssertionFailure() << text(printer) << ": error " << GetLastError();
  // A single value goes through the spooler call; any other number is written straight to the
  // printer's PrinterDriverData key with one reg_set_values call.
  if (values->size() == 1) {
    const auto& v = values->front();
    const DWORD rc = SetPrinterDataExW(handle.get(), u"PrinterDriverData", v.name.c_str(), v.type,
                                       reinterpret_cast<const BYTE*>(v.data.data()), static_cast<DWORD>(v.data.size()));
    if (rc) return ::testing::AssertionFailure() << assignments.front() << ": error " << rc;
    return ::testing::AssertionSuccess();
  }
  return write(u"HKLM\\" + std::u16string(platform::kPrintersKey) + u"\\" + name + u"\\PrinterDriverData", *values);
}

::testing::AssertionResult set_registry_values(std::u16string_view path, const std::vector<std::string>& assignments) {
  auto values = printhost::parse_assignments(assignments);
  if (!values) return ::testing::AssertionFailure() << values.error().message;
  return write(path, *values);
}

}  // namespace testing_support
