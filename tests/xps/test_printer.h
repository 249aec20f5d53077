// A printer in the test's platform root, and spooler jobs on it, as printhost
// print makes them: what a filter deletes when it ends a job.
#pragma once

#include <platform/registry.h>
#include <platform/root.h>
#include <platform/security.h>
#include <platform/spooler.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace testing_support {

inline void install_test_printer(const char16_t* name) {
  platform::set_current_user_name("");
  ASSERT_TRUE(platform::user_info(platform::login_user_name()));
  platform::DriverRecord d;
  d.name = u"test driver";
  d.driver_path = u"psrender.so";
  d.default_datatype = u"RAW";
  ASSERT_TRUE(platform::register_driver(d));
  ASSERT_TRUE(AddPrintProcessorW(nullptr, nullptr, u"prtprocessor.dll", u"prtprocessor"));
  const std::u16string_view address = u"127.0.0.1";
  std::vector<std::byte> value((address.size() + 1) * 2);
  std::memcpy(value.data(), address.data(), address.size() * 2);
  const platform::RegValueWrite port[] = {{u"IPAddress", REG_SZ, value}};
  ASSERT_TRUE(platform::register_port(u"IP_127.0.0.1", u"Standard TCP/IP Port", port));
  std::u16string n(name), p(u"IP_127.0.0.1"), drv(u"test driver"), proc(u"prtprocessor"), type(u"RAW");
  PRINTER_INFO_2W info{};
  info.pPrinterName = n.data();
  info.pPortName = p.data();
  info.pDriverName = drv.data();
  info.pPrintProcessor = proc.data();
  info.pDatatype = type.data();
  HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  ASSERT_NE(h, nullptr);
  ClosePrinter(h);
}

// Opens the printer into *printer and starts an XPS job on it.
inline void start_test_job(const char16_t* name, UniquePrinter* printer, DWORD* job) {
  HANDLE raw = nullptr;
  ASSERT_TRUE(OpenPrinterW(name, &raw, nullptr));
  *printer = UniquePrinter(raw);
  std::u16string doc(u"job"), type(u"XPS_PASS");
  DOC_INFO_1W di{doc.data(), nullptr, type.data()};
  *job = StartDocPrinterW(printer->get(), 1, reinterpret_cast<LPBYTE>(&di));
  ASSERT_NE(*job, 0u);
}

inline bool test_job_exists(HANDLE printer, DWORD job) {
  DWORD needed = 0;
  return GetJobW(printer, job, 1, nullptr, 0, &needed) || GetLastError() == ERROR_INSUFFICIENT_BUFFER;
}

}  // namespace testing_support
