// The printer's network address: the port monitor's answer, the registry of
// the well-known monitors, Web Services for Devices device entries, IPP and
// UNC port names, and the device address a DevOption selects.
#include "support/temp_root.h"
#include "support/test_printer.h"

#include <common/host/port_address.h>

#include <platform/codepage.h>
#include <platform/registry.h>
#include <platform/spooler.h>

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using testing_support::RootTest;
using testing_support::sz_bytes;

// The text a lookup wrote, or nothing when it found no address.
template <class Lookup>
std::optional<std::string> ansi_of(Lookup lookup) {
  char text[kDeviceAddressBuffer];
  // Filling with '#' instead of zeros means the text has an end only where the lookup wrote a NUL,
  // so leftover zeros cannot pass for a terminator.
  std::memset(text, '#', sizeof text);
  DWORD needed = 0;
  if (!lookup(text, DWORD{sizeof text}, &needed)) return std::nullopt;
  EXPECT_EQ(needed, std::strlen(text) + 1);
  return std::string(text);
}

// Writes one value under HKLM, taking the bytes and the type as given, so a case can store text, a
// number or data that is too long. Text must bring its own terminator, which sz_bytes adds. The
// assertions return only from this helper; a caller that must stop as well wraps the call in
// ASSERT_NO_FATAL_FAILURE.
void set_machine_value(const std::u16string& key_path, const char16_t* name, DWORD type,
                       const std::vector<std::byte>& data) {
  HKEY raw = nullptr;
  ASSERT_EQ(platform::reg_open_path(u"HKLM\\" + key_path, KEY_ALL_ACCESS, true, &raw), ERROR_SUCCESS);
  UniqueHKey key(raw);
  // A null name stops here and leaves the key without a value, which the uuid:cccc case needs: a
  // device key that exists but has no Class.
  if (!name) return;
  ASSERT_EQ(RegSetValueExW(key.get(), name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                           static_cast<DWORD>(data.size())),
            ERROR_SUCCESS);
}

// Registers a port under the named monitor with text values only. Which value names are given
// decides which lookup step can answer for the port: IPAddress serves the monitor's own answer,
// Server Name only the registry search.
void add_port(std::u16string_view port, std::u16string_view monitor,
              std::initializer_list<std::pair<const char16_t*, std::u16string_view>> values) {
  std::vector<platform::RegValueWrite> writes;
  for (const auto& [name, text] : values) writes.push_back({name, REG_SZ, sz_bytes(text)});
  ASSERT_TRUE(platform::register_port(port, monitor, writes));
}

void add_printer_on(std::u16string_view printer, std::u16string_view port, DWORD attributes) {
  testing_support::add_test_printer(printer, u"test driver", port, attributes);
}

// Root of the device entries. The cases append the device id and a subkey, so the trailing
// backslash has to stay.
const std::u16string kEnum = u"SYSTEM\\CurrentControlSet\\Enum\\";

// Sets up one printer for each source of an address, so a wrong answer points at the step that
// gave it. PLAIN_1 is answered by its monitor, LPR_1 and DNP_1 by the registry search, WSD_1
// through a device entry, and NONE_1 by nothing.
class PortAddressTest : public RootTest {
 protected:
  void SetUp() override {
    testing_support::install_test_printer(u"Office");
    // A monitor no table names: only the monitor's own answer knows it.
    add_port(u"PLAIN_1", u"Vendor Monitor", {{u"IPAddress", u"198.51.100.42"}});
    add_port(u"LPR_1", u"LPR Port", {{u"Server Name", u"lpr.test"}});
    add_port(u"DNP_1", u"Digital Network Port", {{u"TCP/IP Address", u"192.0.2.30"}});
    // This port holds no address, only a device id; the address lies in the device entry of the
    // same id written at the end of SetUp.
    add_port(u"WSD_1", u"WSD Port", {{u"DeviceID", u"uuid:eeee"}});
    add_port(u"NONE_1", u"LPR Port", {{u"Server Name", u""}});
    ASSERT_NO_FATAL_FAILURE(add_printer_on(u"Plain", u"PLAIN_1", PRINTER_ATTRIBUTE_LOCAL));
    ASSERT_NO_FATAL_FAILURE(add_printer_on(u"Lpr", u"LPR_1", PRINTER_ATTRIBUTE_LOCAL));
    ASSERT_NO_FATAL_FAILURE(add_printer_on(u"Dnp", u"DNP_1", PRINTER_ATTRIBUTE_LOCAL));
    ASSERT_NO_FATAL_FAILURE(add_printer_on(u"Wsd", u"WSD_1", PRINTER_ATTRIBUTE_LOCAL));
    ASSERT_NO_FATAL_FAILURE(add_printer_on(u"None", u"NONE_1", PRINTER_ATTRIBUTE_LOCAL));
    // Net shares NONE_1 with None and differs only in its attribute, so a different result for the
    // two in NetworkPortNames comes from the network attribute alone.
    ASSERT_NO_FATAL_FAILURE(add_printer_on(u"Net", u"NONE_1", PRINTER_ATTRIBUTE_NETWORK));
    ASSERT_NO_FATAL_FAILURE(set_machine_value(kEnum + u"SWD\\DAFWSDProvider\\uuid:eeee", u"LocationInformation",
                                              REG_SZ, sz_bytes(u"http://[2001:db8::5]:5357/wsd")));
  }
};

TEST_F(PortAddressTest, AddressOfAPrinterByItsPort) {
  const struct {
    const char16_t* printer;
    std::optional<std::string> address;
  } cases[] = {
      {u"Office", "127.0.0.1"},
      {u"Plain", "198.51.100.42"},  // the monitor's answer
      {u"Lpr", "lpr.test"},         // the registry search
      {u"Dnp", "192.0.2.30"},
      {u"Wsd", "2001:db8::5"},      // the device entry the port's id names
      {u"None", std::nullopt},      // an empty value is no address
      {u"Nobody", std::nullopt},
  };
  // A missing address is compared too: ansi_of gives nullopt when the call returns FALSE, so None
  // and Nobody fail if any text comes back.
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::wide_to_mb(c.printer));
    EXPECT_EQ(ansi_of([&](LPSTR t, DWORD s, LPDWORD n) { return GetPortIPAddress(c.printer, t, s, n); }), c.address);
  }
}

TEST_F(PortAddressTest, ShortBufferLeavesItUntouched) {
  char text[4];
  std::memset(text, '#', sizeof text);
  DWORD needed = 0;
  // Clearing the last error first makes sure the code checked below was set by this call and is
  // not left from an earlier one.
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(GetPortIPAddress(u"Plain", text, sizeof text, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(needed, 14u);
  // All four bytes are compared, not a string, so even a cut-off "198." or a lone NUL would show.
  EXPECT_EQ(std::string(text, sizeof text), "####");
  // A short answer from the registry search stops the lookup there too.
  needed = 0;
  // A null buffer of size 0 asks only for the size: lpr.test has 8 characters and the NUL makes 9.
  EXPECT_FALSE(GetPortIPAddress(u"Lpr", nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(needed, 9u);
  // The monitor's answer is the address even when a later step would have
  // found a shorter one that fits.
  add_port(u"LPR_2", u"LPR Port", {{u"IPAddress", u"198.51.100.42"}, {u"Server Name", u"a.b"}});
  ASSERT_NO_FATAL_FAILURE(add_printer_on(u"Lpr2", u"LPR_2", PRINTER_ATTRIBUTE_LOCAL));
  needed = 0;
  EXPECT_FALSE(GetPortIPAddress(u"Lpr2", text, sizeof text, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  // a.b needs 4 bytes and would fit the 4-byte buffer, but 14 is still reported: the search does
  // not go on from a short buffer to the next source.
  EXPECT_EQ(needed, 14u);
  EXPECT_EQ(std::string(text, sizeof text), "####");
  // Exactly the size fits.
  char exact[14];
  EXPECT_TRUE(GetPortIPAddress(u"Plain", exact, sizeof exact, &needed));
  EXPECT_STREQ(exact, "198.51.100.42");
}

// Runs the registry search on its own, so no monitor can answer in its place. A value counts only
// if it is REG_SZ, takes at most 512 bytes with its NUL, and converts to the code page without
// loss.
TEST_F(PortAddressTest, MonitorRegistryValuesMustBeBoundedText) {
  const std::u16string lpr = u"System\\CurrentControlSet\\Control\\Print\\Monitors\\LPR Port\\Ports\\";
  const std::u16string long_name(256, u'a');  // 514 bytes with the NUL
  const std::u16string fits(255, u'b');       // 512 bytes
  // In memory the bytes are 41 00 42 00, which read as UTF-16 spell AB and then run on. Only the
  // check of the value's type keeps this from being taken for a host.
  DWORD number = 0x00420041;  // "AB" when taken for text
  std::vector<std::byte> dword(sizeof number);
  std::memcpy(dword.data(), &number, sizeof number);
  const struct {
    const char16_t* port;
    DWORD type;
    std::vector<std::byte> data;
    std::optional<std::string> address;
  } cases[] = {
      {u"R_DWORD", REG_DWORD, dword, std::nullopt},
      {u"R_LONG", REG_SZ, sz_bytes(long_name), std::nullopt},
      {u"R_FITS", REG_SZ, sz_bytes(fits), std::string(255, 'b')},
      {u"R_CHINESE", REG_SZ, sz_bytes(u"host\u4e00.test"), std::nullopt},  // not whole in code page 1252
      {u"R_ACCENT", REG_SZ, sz_bytes(u"h\u00f4te.test"), "h\xf4te.test"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::wide_to_mb(c.port));
    // The value is written straight to the monitor's key because add_port can store nothing but
    // REG_SZ.
    ASSERT_NO_FATAL_FAILURE(set_machine_value(lpr + c.port, u"Server Name", c.type, c.data));
    EXPECT_EQ(ansi_of([&](LPSTR t, DWORD s, LPDWORD n) { return GetPortIPFromMonitorKeys(c.port, t, s, n); }),
              c.address);
  }
  // A port name reaching into another key is no port.
  ASSERT_NO_FATAL_FAILURE(
      set_machine_value(lpr + u"A\\B", u"Server Name", REG_SZ, sz_bytes(u"nested.test")));
  // The nested key does exist and holds nested.test, so simply joining the name to the path would
  // find it; the backslash in the port name has to be refused first.
  EXPECT_EQ(ansi_of([&](LPSTR t, DWORD s, LPDWORD n) { return GetPortIPFromMonitorKeys(u"A\\B", t, s, n); }),
            std::nullopt);
}

// Gives the port name directly and takes the printer only for its attributes. A URL needs http or
// https in any case, a host, and either no path or one starting with /ipp in any case; the host
// keeps its case and its port number. A UNC name needs exactly two leading backslashes and a
// server.
TEST_F(PortAddressTest, NetworkPortNames) {
  const struct {
    const char16_t* printer;
    const char16_t* port;
    std::optional<std::string> address;
  } cases[] = {
      {u"Net", u"http://host.test:631/ipp/print", "host.test:631"},
      {u"Net", u"HTTPS://Host.Test/IPP", "Host.Test"},
      {u"Net", u"http://host.test", "host.test"},
      {u"Net", u"http://host.test:631/printers/x", std::nullopt},
      {u"Net", u"http:///ipp", std::nullopt},
      {u"Net", u"ftp://host.test/ipp", std::nullopt},
      {u"Net", u"\\\\server\\queue", "server"},
      {u"Net", u"\\\\server", "server"},
      {u"Net", u"\\server\\queue", std::nullopt},
      {u"Net", u"\\\\\\queue", std::nullopt},
      {u"None", u"\\\\server\\queue", std::nullopt},  // not a network printer
      {u"None", u"http://host.test/ipp", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::wide_to_mb(c.port));
    EXPECT_EQ(ansi_of([&](LPSTR t, DWORD s, LPDWORD n) {
                return GetPortIPAddressByPort(c.printer, nullptr, c.port, t, s, n);
              }),
              c.address);
  }
}

// The server, when there is one, is set off by a backslash before the comma; without one the name
// begins with the comma and means the local machine.
TEST_F(PortAddressTest, XcvPortNames) {
  EXPECT_EQ(BuildXcvPortName(u"", u"IP_1"), u",XcvPort IP_1");
  EXPECT_EQ(BuildXcvPortName(u"\\\\srv", u"IP_1"), u"\\\\srv\\,XcvPort IP_1");
  EXPECT_EQ(ansi_of([&](LPSTR t, DWORD s, LPDWORD n) { return GetPortIPByXcvData(u",XcvPort PLAIN_1", t, s, n); }),
            "198.51.100.42");
  // LPR_1 has a Server Name but no IPAddress, so asking the monitor finds nothing here, although
  // GetPortIPAddress does find lpr.test for the same port.
  EXPECT_EQ(ansi_of([&](LPSTR t, DWORD s, LPDWORD n) { return GetPortIPByXcvData(u",XcvPort LPR_1", t, s, n); }),
            std::nullopt);
}

// The host is looked for in two steps: first a subkey of the device's own key with the printing
// device class, then a bus entry whose name contains the id. The ids uuid:aaaa to uuid:dddd each
// stop the search at a different point.
TEST_F(PortAddressTest, WsdDeviceBeforeWindows8) {
  const std::u16string ip_bus = kEnum + u"IPBusEnumRoot\\UMB\\";
  auto location = [](std::u16string_view url) { return sz_bytes(url); };
  // uuid:aaaa: the device class picks the second subkey.
  set_machine_value(kEnum + u"uuid:aaaa\\UMB\\1", u"Class", REG_SZ, sz_bytes(u"Printer"));
  set_machine_value(kEnum + u"uuid:aaaa\\UMB\\1", u"LocationInformation", REG_SZ, location(u"http://192.0.2.1/"));
  set_machine_value(kEnum + u"uuid:aaaa\\UMB\\2", u"Class", REG_SZ, sz_bytes(u"wsdprintdevice"));
  set_machine_value(kEnum + u"uuid:aaaa\\UMB\\2", u"LocationInformation", REG_SZ,
                    location(u"http://[2001:db8::5]:5357/wsd"));
  // uuid:bbbb: no class matches; the bus entry whose name holds the id does.
  set_machine_value(kEnum + u"uuid:bbbb\\UMB\\1", u"Class", REG_SZ, sz_bytes(u"Printer"));
  set_machine_value(ip_bus + u"A_other", u"LocationInformation", REG_SZ, location(u"http://192.0.2.2/"));
  // The id is in capitals here and in small letters in the port, so the match must ignore case.
  // The port number 80 and the path are dropped from the result.
  set_machine_value(ip_bus + u"B_UUID:BBBB_1", u"LocationInformation", REG_SZ, location(u"http://192.0.2.3:80/x"));
  // uuid:cccc: the first bus entry naming it cannot be read.
  set_machine_value(kEnum + u"uuid:cccc\\UMB\\1", nullptr, REG_SZ, {});
  set_machine_value(ip_bus + u"C_uuid:cccc_1", u"Other", REG_SZ, sz_bytes(u"x"));
  set_machine_value(ip_bus + u"C_uuid:cccc_2", u"LocationInformation", REG_SZ, location(u"http://192.0.2.4/"));
  // uuid:dddd: no device key at all, whatever the bus holds.
  set_machine_value(ip_bus + u"D_uuid:dddd", u"LocationInformation", REG_SZ, location(u"http://192.0.2.5/"));

  const struct {
    const char16_t* id;
    std::optional<std::u16string> host;
  } cases[] = {
      {u"uuid:aaaa", u"2001:db8::5"},
      {u"uuid:bbbb", u"192.0.2.3"},
      {u"uuid:cccc", std::nullopt},
      {u"uuid:dddd", std::nullopt},
      {u"..\\uuid:aaaa", std::nullopt},  // an id reaching into another key
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::wide_to_mb(c.id));
    // A new port for every case, WSDX_a, WSDX_b and so on, keeps the device id of one case from
    // reaching the next.
    const std::u16string port = u"WSDX_" + std::u16string(1, static_cast<char16_t>(u'a' + n++));
    add_port(port, u"WSD Port", {{u"DeviceID", c.id}});
    UniquePrinter xcv;
    ASSERT_TRUE(OpenPrinterW(BuildXcvPortName(u"", port).c_str(), xcv.put(), nullptr));
    char16_t host[260];
    const BOOL found = GetWsdDeviceHost(xcv.get(), host, 260);
    // The host buffer is not initialised, so it is read only when the call says it was filled.
    EXPECT_EQ(found ? std::optional<std::u16string>(host) : std::nullopt, c.host);
  }
}

// Follows the id of WSD_1 to the SWD\\DAFWSDProvider entry made in SetUp, and fails for a port
// that holds no id.
TEST_F(PortAddressTest, WsdDeviceFromWindows8) {
  UniquePrinter xcv;
  ASSERT_TRUE(OpenPrinterW(u",XcvPort WSD_1", xcv.put(), nullptr));
  char16_t host[260];
  ASSERT_TRUE(GetWsdDeviceHostWin8(xcv.get(), host, 260));
  EXPECT_EQ(std::u16string(host), u"2001:db8::5");
  UniquePrinter lpr;
  ASSERT_TRUE(OpenPrinterW(u",XcvPort LPR_1", lpr.put(), nullptr));  // no DeviceID
  EXPECT_FALSE(GetWsdDeviceHostWin8(lpr.get(), host, 260));
}

TEST(CrackWsdLocationUrl, HostOfTheUrlText) {
  const struct {
    const char16_t* url;
    // The room told to the function, in characters including the NUL. The real buffer stays at
    // 260, so the 9 and 10 cases try the limit without risking an overrun: host.test has 9
    // characters and needs 10.
    DWORD chars;
    std::optional<std::u16string> host;
  } cases[] = {
      {u"http://[2001:db8::5]:5357/wsd", 260, u"2001:db8::5"},
      {u"https://[fe80::1]/", 260, u"fe80::1"},
      {u"http://192.0.2.1:80/x", 260, u"192.0.2.1"},
      {u"http://host.test", 260, u"host.test"},
      {u"http://host.test", 10, u"host.test"},
      {u"http://host.test", 9, std::nullopt},  // no room for the NUL
      {u"host.test", 260, std::nullopt},
      {u"http:///wsd", 260, std::nullopt},
      {u"http://:80/", 260, std::nullopt},
      {u"http://[]:80/", 260, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::wide_to_mb(c.url));
    char16_t host[260];
    const BOOL found = CrackWsdLocationUrl(c.url, host, c.chars);
    EXPECT_EQ(found ? std::optional<std::u16string>(host) : std::nullopt, c.host);
  }
}

// Copies at most 64 characters, the whole field. Shorter text is ended by the zeroed struct, but
// text of 64 characters leaves no NUL, so a reader has to stop at the field's end.
DevOption devoption_of(BYTE acquisition, std::u16string_view manual) {
  DevOption d{};
  d.CustomAcquisition = acquisition;
  for (size_t i = 0; i < manual.size() && i < 64; ++i) d.IPAddress[i] = manual[i];
  return d;
}

// Stores the address it is given in the std::string passed as context, which shows both that it
// was called and with what.
BOOL record_address(HANDLE, LPCSTR address, const DevOption*, void* context) {
  *static_cast<std::string*>(context) = address;
  return TRUE;
}

// Acquisition 2 takes the typed address, 0 asks the printer's port, and 1 gives none. The typed
// address is filled in for the other two as well, to show that it is ignored there.
TEST_F(PortAddressTest, DeviceAddressByAcquisition) {
  UniquePrinter plain, none;
  ASSERT_TRUE(OpenPrinterW(u"Plain", plain.put(), nullptr));
  ASSERT_TRUE(OpenPrinterW(u"None", none.put(), nullptr));
  const struct {
    const char* what;
    HANDLE printer;
    DevOption devoption;
    std::string address;
  } cases[] = {
      {"manual", plain.get(), devoption_of(2, u"192.0.2.99"), "192.0.2.99"},
      {"manual, not in the code page", plain.get(), devoption_of(2, u"\u4e00.test"), ""},
      {"manual filling the field", plain.get(), devoption_of(2, std::u16string(64, u'9')), std::string(64, '9')},
      {"by the port", plain.get(), devoption_of(0, u"192.0.2.99"), "198.51.100.42"},
      {"by a port without one", none.get(), devoption_of(0, u""), ""},
      {"no acquisition", plain.get(), devoption_of(1, u"192.0.2.99"), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    char address[kDeviceAddressBuffer];
    std::memset(address, '#', sizeof address);
    GetDeviceAddressForPrinter(c.printer, &c.devoption, address);
    EXPECT_EQ(std::string(address), c.address);
    std::string called = "not called";
    // The callback returns TRUE, so the result follows whether there was an address. Without one
    // the callback must not run, and the string keeps its first text.
    EXPECT_EQ(CallWithDeviceAddress(c.printer, &c.devoption, record_address, &called), !c.address.empty());
    EXPECT_EQ(called, c.address.empty() ? "not called" : c.address);
  }
}

}  // namespace
