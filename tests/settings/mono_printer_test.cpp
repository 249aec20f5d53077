#include "support/temp_root.h"

#include <common/basic_conversions.h>

#include <platform/registry.h>
#include <platform/root.h>
#include <platform/security.h>
#include <platform/spooler.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr char16_t kPort[] = u"IP_127.0.0.1";

std::vector<std::byte> sz(std::u16string_view text) {
  std::u16string t(text);
  t.push_back(u'\0');
  std::vector<std::byte> out(t.size() * 2);
  std::memcpy(out.data(), t.data(), out.size());
  return out;
}

class MonoDriverPrinter : public testing_support::RootTest {
 protected:
  void SetUp() override {
    platform::set_current_user_name("");
    RevertToSelf();
    ASSERT_TRUE(AddPrintProcessorW(nullptr, nullptr, u"prtprocessor.dll", u"prtprocessor"));
    const platform::RegValueWrite port[] = {{u"IPAddress", REG_SZ, sz(u"127.0.0.1")}};
    auto s = platform::register_port(kPort, u"Standard TCP/IP Port", port);
    ASSERT_TRUE(s || s.error().win32_code() == ERROR_ALREADY_EXISTS);
  }

  void install(std::u16string_view printer, std::u16string_view driver) {
    platform::DriverRecord d;
    d.name = driver;
    d.driver_path = u"psrender.so";
    d.config_file = u"psuiplug.so";
    d.data_file = u"devproc.VPD";
    d.default_datatype = u"RAW";
    ASSERT_TRUE(platform::register_driver(d));
    std::u16string n(printer), p(kPort), drv(driver), proc(u"prtprocessor"), type(u"RAW");
    PRINTER_INFO_2W info{};
    info.pPrinterName = n.data();
    info.pPortName = p.data();
    info.pDriverName = drv.data();
    info.pPrintProcessor = proc.data();
    info.pDatatype = type.data();
    info.Attributes = PRINTER_ATTRIBUTE_LOCAL;
    HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    ASSERT_NE(h, nullptr) << GetLastError();
    ClosePrinter(h);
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
  for (const auto& c : cases) install(c.printer, c.driver);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.printer, c.printer + std::char_traits<char16_t>::length(c.printer)));
    EXPECT_EQ(IsMonoDriverPrinter(nullptr, c.printer), c.mono);
    UniquePrinter h;
    ASSERT_TRUE(OpenPrinterW(c.printer, h.put(), nullptr));
    EXPECT_EQ(IsMonoDriverPrinter(h.get(), u"name is not used with a handle"), c.mono);
  }
  EXPECT_FALSE(IsMonoDriverPrinter(nullptr, u"no such printer Mono"));
}

}  // namespace
