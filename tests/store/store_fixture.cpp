#include "store_fixture.h"

#include <platform/root.h>

#include <cstring>

namespace store_test {

AsUser::AsUser(const std::string& name) { platform::set_current_user_name(name); }
AsUser::~AsUser() { platform::set_current_user_name(""); }

void StoreTest::SetUp() {
  platform::set_current_user_name("");
  RevertToSelf();
  admin_ = platform::login_user_name();
  auto me = platform::user_info(admin_);
  ASSERT_TRUE(me) << me.error().message;
  ASSERT_TRUE(me->admin);
}

void StoreTest::TearDown() {
  platform::set_current_user_name("");
  RevertToSelf();
  platform::set_port_hook(u"", {});
  platform::set_port_hook(kPort, {});
  platform::set_document_properties_hook({});
}

void StoreTest::install_printer(std::u16string_view name) {
  platform::DriverRecord d;
  d.name = kDriver;
  d.driver_path = u"psrender.so";
  d.config_file = u"psuiplug.so";
  d.data_file = u"devproc.VPD";
  d.dependent_files = {u"uiproc.so", u"devproc.so"};
  d.default_datatype = u"RAW";
  ASSERT_TRUE(platform::register_driver(d));
  ASSERT_TRUE(AddPrintProcessorW(nullptr, nullptr, u"prtprocessor.dll", u"prtprocessor"));
  const platform::RegValueWrite port[] = {{u"IPAddress", REG_SZ, bytes(u"127.0.0.1")},
                                          {u"DeviceID", REG_SZ, bytes(u"")}};
  auto s = platform::register_port(kPort, u"Standard TCP/IP Port", port);
  ASSERT_TRUE(s || s.error().win32_code() == ERROR_ALREADY_EXISTS);
  std::u16string n(name), p(kPort), drv(kDriver), proc(u"prtprocessor"), type(u"RAW");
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

std::vector<std::byte> bytes(std::u16string_view text) {
  std::u16string t(text);
  t.push_back(u'\0');
  std::vector<std::byte> out(t.size() * 2);
  std::memcpy(out.data(), t.data(), out.size());
  return out;
}

std::vector<std::byte> dword_bytes(DWORD v) {
  std::vector<std::byte> out(4);
  std::memcpy(out.data(), &v, 4);
  return out;
}

}  // namespace store_test
