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
#include <string_view>
#include <vector>

namespace testing_support {

// A REG_SZ value's bytes, with the NUL.
inline std::vector<std::byte> sz_bytes(std::u16string_view text) {
  std::vector<std::byte> out((text.size() + 1) * 2);
  std::memcpy(out.data(), text.data(), text.size() * 2);
  return out;
}

inline constexpr char16_t kTestPort[] = u"IP_127.0.0.1";

// The print processor and the TCP/IP port every test printer uses; a second
// call finds them there.
inline void install_test_port() {
  ASSERT_TRUE(AddPrintProcessorW(nullptr, nullptr, u"prtprocessor.dll", u"prtprocessor"));
  const platform::RegValueWrite port[] = {{u"IPAddress", REG_SZ, sz_bytes(u"127.0.0.1")},
                                          {u"DeviceID", REG_SZ, sz_bytes(u"")}};
  auto s = platform::register_port(kTestPort, u"Standard TCP/IP Port", port);
  ASSERT_TRUE(s || s.error().win32_code() == ERROR_ALREADY_EXISTS);
}

inline void register_test_driver(std::u16string_view driver, std::vector<std::u16string> dependent_files = {}) {
  platform::DriverRecord d;
  d.name = driver;
  d.driver_path = u"psrender.so";
  d.config_file = u"psuiplug.so";
  d.data_file = u"devproc.VPD";
  d.dependent_files = std::move(dependent_files);
  d.default_datatype = u"RAW";
  ASSERT_TRUE(platform::register_driver(d));
}

// A local printer of the driver on the test port (or the port given, with
// those attributes).
inline void add_test_printer(std::u16string_view printer, std::u16string_view driver,
                             std::u16string_view port = kTestPort, DWORD attributes = PRINTER_ATTRIBUTE_LOCAL) {
  std::u16string n(printer), p(port), drv(driver), proc(u"prtprocessor"), type(u"RAW");
  PRINTER_INFO_2W info{};
  info.pPrinterName = n.data();
  info.pPortName = p.data();
  info.pDriverName = drv.data();
  info.pPrintProcessor = proc.data();
  info.pDatatype = type.data();
  info.Attributes = attributes;
  HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  ASSERT_NE(h, nullptr) << GetLastError();
  ClosePrinter(h);
}

// A printer of the driver "tarvin 6275" on the test port, the driver and the
// port installed first, opened into *printer when one is given.
inline void add_model_printer(std::u16string_view printer, UniquePrinter* opened = nullptr) {
  ASSERT_NO_FATAL_FAILURE(install_test_port());
  ASSERT_NO_FATAL_FAILURE(register_test_driver(u"tarvin 6275"));
  ASSERT_NO_FATAL_FAILURE(add_test_printer(printer, u"tarvin 6275"));
  if (opened) {
    const std::u16string name(printer);
    ASSERT_TRUE(OpenPrinterW(name.c_str(), opened->put(), nullptr));
  }
}

// A printer of a test driver, as the process's own (administrator) user.
inline void install_test_printer(const char16_t* name) {
  platform::set_current_user_name("");
  ASSERT_TRUE(platform::user_info(platform::login_user_name()));
  ASSERT_NO_FATAL_FAILURE(install_test_port());
  ASSERT_NO_FATAL_FAILURE(register_test_driver(u"test driver"));
  ASSERT_NO_FATAL_FAILURE(add_test_printer(name, u"test driver"));
}

// The whole DEVMODE DocumentPropertiesW gives the user of an open printer
// (public part, then the driver's); empty when it answers none.
inline std::vector<std::byte> user_devmode(HANDLE printer) {
  const LONG size = DocumentPropertiesW(nullptr, printer, nullptr, nullptr, nullptr, 0);
  if (size < static_cast<LONG>(sizeof(DEVMODEW))) return {};
  std::vector<std::byte> bytes(static_cast<size_t>(size));
  if (DocumentPropertiesW(nullptr, printer, nullptr, reinterpret_cast<DEVMODEW*>(bytes.data()), nullptr,
                          DM_OUT_BUFFER) != IDOK)
    return {};
  return bytes;
}

// Attributes and status of a printer, as the spooler would report a device
// going offline or a user pausing the queue.
inline void set_printer_state(const char16_t* name, DWORD attributes, DWORD status) {
  PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
  UniquePrinter p;
  ASSERT_TRUE(OpenPrinterW(name, p.put(), &admin));
  DWORD needed = 0;
  GetPrinterW(p.get(), 2, nullptr, 0, &needed);
  std::vector<uint64_t> buffer(needed / 8 + 1);
  ASSERT_TRUE(GetPrinterW(p.get(), 2, reinterpret_cast<LPBYTE>(buffer.data()), needed, &needed));
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
  info->Attributes = attributes | PRINTER_ATTRIBUTE_LOCAL;
  info->pDevMode = nullptr;
  ASSERT_TRUE(SetPrinterW(p.get(), 2, reinterpret_cast<LPBYTE>(info), 0));
  ASSERT_TRUE(SetPrinterW(p.get(), 0, reinterpret_cast<LPBYTE>(&status), PRINTER_CONTROL_SET_STATUS));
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
