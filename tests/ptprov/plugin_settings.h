// The settings psuiplug.so's UI object gives a printer's user, as the print
// system hands them out.
#pragma once

#include <common/records/oemdev_record.h>

#include "support/test_printer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace ptprov_test {

// The public part and the record of the DEVMODE the print system gives the
// user of an open printer of this driver.
inline void user_settings(HANDLE printer, DEVMODEW* public_part, OEMDEV* record) {
  std::vector<std::byte> user = testing_support::user_devmode(printer);
  ASSERT_GE(user.size(), sizeof *public_part);
  std::memcpy(public_part, user.data(), sizeof *public_part);
  const OEMDEV* found = FindOEMDevPtr(reinterpret_cast<DEVMODEW*>(user.data()));
  ASSERT_TRUE(found);
  *record = *found;
}

}  // namespace ptprov_test
