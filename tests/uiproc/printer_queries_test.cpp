// What uiproc asks the spooler about a printer: the device's address through
// devproc's export or the printer's port, and whether a USB printer can take
// a status request.
#include "support/printhost_run.h"
#include "support/temp_root.h"
#include "support/test_printer.h"

#include <printer_queries.h>
#include <system_locale.h>

#include <common/host/port_address.h>

#include <platform/loader.h>
#include <platform/root.h>
#include <platform/spooler.h>
#include <platform/text.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using testing_support::RootTest;
using testing_support::run_printhost;

// Asks GetDeviceIPAddressEx, GetPortIPAddress and their neighbours about three printers installed
// in the test's own spooler: Office on a port with an address, Overflow, whose address comes back
// without its end, and a USB printer. The DevOption built here picks the source: acquisition 2
// takes its own address, 0 asks elsewhere. For USB the tests set attributes, status and queue
// first, then check the result code and the output buffers, which are filled beforehand so that an
// untouched one can be told from an emptied one.
DevOption devoption_with_address(const char16_t* ip, BYTE acquisition) {
  DevOption d{};
  d.CustomAcquisition = acquisition;
  for (size_t i = 0; ip[i] && i < 64; ++i) d.IPAddress[i] = ip[i];
  return d;
}

class AddressTest : public RootTest {
 protected:
  void SetUp() override {
    testing_support::install_test_printer(u"Office");
    ASSERT_NO_FATAL_FAILURE(testing_support::add_test_printer(u"Overflow", u"test driver"));
    ASSERT_EQ(run_printhost({"add-printer", "USB Printer", "--usb"}, root_.path()), 0);
    devproc_.reset(LoadLibraryW(platform::to_utf16(FAKE_DEVPROC).c_str()));
    ASSERT_NE(devproc_.get(), nullptr);
    // A library that loads but lacks the address export, for the row that expects result 2.
    dialogres_.reset(LoadLibraryW(platform::os_path(root_.driver_dir() / "dialogres.so").c_str()));
    ASSERT_NE(dialogres_.get(), nullptr);
  }

  // Sets both values together, so a row passing 0 also clears what the row before it left.
  void set_usb_state(DWORD attributes, DWORD status) {
    testing_support::set_printer_state(u"USB Printer", attributes, status);
  }

  UniqueHModule devproc_;
  UniqueHModule dialogres_;
};

// The name is matched without regard to case, but its form is not enough: USB002 looks right and
// has no device behind it.
TEST_F(AddressTest, UsbPortsAreFoundThroughTheirDevices) {
  EXPECT_TRUE(IsUsbPrintPort(u"USB001"));
  EXPECT_TRUE(IsUsbPrintPort(u"usb001"));
  EXPECT_FALSE(IsUsbPrintPort(u"USB002"));
  EXPECT_FALSE(IsUsbPrintPort(testing_support::kTestPort));
  UniquePrinter usb, net;
  ASSERT_TRUE(OpenPrinterW(u"USB Printer", usb.put(), nullptr));
  ASSERT_TRUE(OpenPrinterW(u"Office", net.put(), nullptr));
  EXPECT_TRUE(IsUsbPrinter(usb.get()));
  EXPECT_FALSE(IsUsbPrinter(net.get()));
}

// Results: 0 answered, 1 an argument is missing, 2 no export, 3 no such printer, 4 no address and
// USB not in play, 5 no bidirectional support, 6 offline, 7 paused, 8 jobs waiting. Kind 0 comes
// with an address, kind 1 with an empty one for USB; results 1 to 4 leave both outputs alone.
TEST_F(AddressTest, DeviceAddressStatuses) {
  const DevOption own = devoption_with_address(u"192.0.2.7", 2);
  const DevOption port = devoption_with_address(u"", 0);
  // Needed by the USB rows that test later checks: without it the answer is 5 before offline,
  // paused or jobs are looked at.
  const DWORD bidi = PRINTER_ATTRIBUTE_ENABLE_BIDI;
  const struct {
    const char* what;
    // Whether the caller accepts a USB printer; when false, the USB printer gets result 4 like one
    // without an address.
    bool usb;
    bool with_export;
    const char16_t* printer;
    const DevOption* devoption;
    DWORD attributes, status;
    bool queue_a_job;
    int result;
    int kind;  // -1: left as it was
    const char* address;
  } cases[] = {
      {"no devproc", true, false, u"Office", &own, 0, 0, false, 1, -1, "unchanged"},
      {"no printer name", true, true, nullptr, &own, 0, 0, false, 1, -1, "unchanged"},
      {"no DevOption", true, true, u"Office", nullptr, 0, 0, false, 1, -1, "unchanged"},
      {"no export", true, true, u"Office", &own, 0, 0, false, 2, -1, "unchanged"},
      {"no such printer", true, true, u"Nobody", &own, 0, 0, false, 3, -1, "unchanged"},
      {"the DevOption's own address", true, true, u"Office", &own, 0, 0, false, 0, 0, "192.0.2.7"},
      {"an answer without its end", false, true, u"Overflow", &port, 0, 0, false, 0, 0,
       "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
      {"no address, not USB", true, true, u"Office", &port, 0, 0, false, 4, -1, "unchanged"},
      {"USB printer, USB not asked", false, true, u"USB Printer", &port, bidi, 0, false, 4, -1, "unchanged"},
      {"USB without bidirectional support", true, true, u"USB Printer", &port, 0, 0, false, 5, 1, ""},
      {"USB working offline", true, true, u"USB Printer", &port, bidi | PRINTER_ATTRIBUTE_WORK_OFFLINE, 0, false, 6,
       1, ""},
      {"USB device offline", true, true, u"USB Printer", &port, bidi, PRINTER_STATUS_OFFLINE, false, 6, 1, ""},
      {"USB paused", true, true, u"USB Printer", &port, bidi, PRINTER_STATUS_PAUSED, false, 7, 1, ""},
      {"offline before paused", true, true, u"USB Printer", &port, bidi, PRINTER_STATUS_PAUSED | PRINTER_STATUS_OFFLINE,
       false, 6, 1, ""},
      {"paused before queued jobs", true, true, u"USB Printer", &port, bidi, PRINTER_STATUS_PAUSED, true, 7, 1, ""},
      {"USB with a queued job", true, true, u"USB Printer", &port, bidi, 0, true, 8, 1, ""},
      {"USB ready", true, true, u"USB Printer", &port, bidi, 0, false, 0, 1, ""},
  };
  // Each row's job is deleted after it; the last rows need an empty queue.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(set_usb_state(c.attributes, c.status));
    UniquePrinter job_printer;
    // Stays 0 when the row queues nothing, which is how the deletion at the end of the loop knows
    // to do nothing.
    DWORD job = 0;
    if (c.queue_a_job) {
      ASSERT_NO_FATAL_FAILURE(testing_support::start_test_job(u"USB Printer", &job_printer, &job));
    }
    // Three modules: the one without the export for result 2, the fake devproc where with_export
    // is set, otherwise null.
    HMODULE module = c.result == 2 ? dialogres_.get() : c.with_export ? devproc_.get() : nullptr;
    int kind = -1;
    char address[kDeviceAddressBytes];
    // No NUL anywhere, so a first # afterwards means that nothing was written.
    std::memset(address, '#', sizeof address);
    EXPECT_EQ(GetDeviceIPAddressEx(c.usb, module, c.printer, c.devoption, &kind, address), c.result);
    EXPECT_EQ(kind, c.kind);
    if (std::string_view(c.address) == "unchanged") {
      EXPECT_EQ(address[0], '#');
    } else {
      // strnlen keeps the read inside the buffer even if the call left no NUL.
      EXPECT_EQ(std::string(address, strnlen(address, sizeof address)), c.address);
    }
    if (job) SetJobW(job_printer.get(), job, 0, nullptr, JOB_CONTROL_DELETE);
  }
  // Null out pointers are fine.
  EXPECT_EQ(GetDeviceIPAddressEx(true, devproc_.get(), u"Office", &own, nullptr, nullptr), 0);
}

// GetPortIPAddress reports failure by its return value; GetDeviceAddress returns nothing to check
// here, so its buffer is the only evidence.
TEST_F(AddressTest, PortAddressAndDeviceAddress) {
  char text[kDeviceAddressBytes];
  DWORD needed = 0;
  EXPECT_TRUE(GetPortIPAddress(u"Office", text, sizeof text, &needed));
  EXPECT_STREQ(text, "127.0.0.1");
  EXPECT_EQ(needed, 10u);
  EXPECT_FALSE(GetPortIPAddress(u"Office", text, 9, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(needed, 10u);
  EXPECT_FALSE(GetPortIPAddress(u"USB Printer", text, sizeof text, nullptr));  // a USB port has no address
  EXPECT_FALSE(GetPortIPAddress(u"Nobody", text, sizeof text, nullptr));

  UniquePrinter office;
  ASSERT_TRUE(OpenPrinterW(u"Office", office.put(), nullptr));
  // The DevOption's field has no NUL in its 64 characters: only 62 count.
  DevOption full{};
  // Mode 2 makes the call read the field itself, so the limit of 62 shows in the result.
  full.CustomAcquisition = 2;
  for (auto& c : full.IPAddress) c = u'9';
  const struct {
    const char* what;
    DevOption devoption;
    const char* address;
  } cases[] = {
      {"own address", devoption_with_address(u"198.51.100.4", 2), "198.51.100.4"},
      {"own address filling the field", full, "99999999999999999999999999999999999999999999999999999999999999"},
      {"the port's address", devoption_with_address(u"198.51.100.4", 0), "127.0.0.1"},
      {"another mode", devoption_with_address(u"198.51.100.4", 1), "unchanged"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::memset(text, '#', sizeof text);
    // Ends the filler, so that EXPECT_STREQ stops inside the buffer even when the call writes
    // nothing.
    text[sizeof text - 1] = '\0';
    GetDeviceAddress(office.get(), &c.devoption, text);
    // Mode 1 leaves the buffer as it was, unlike mode 0 on a USB port below, which clears it.
    if (std::string_view(c.address) == "unchanged") {
      EXPECT_EQ(text[0], '#');
    } else {
      EXPECT_STREQ(text, c.address);
    }
  }
  UniquePrinter usb;
  ASSERT_TRUE(OpenPrinterW(u"USB Printer", usb.put(), nullptr));
  std::memset(text, '#', sizeof text);
  const DevOption port = devoption_with_address(u"", 0);
  GetDeviceAddress(usb.get(), &port, text);
  // Compares the whole buffer and not just its first character: all the filler has to be gone.
  EXPECT_EQ(std::string(text, sizeof text), std::string(sizeof text, '\0'));
}

// All the questions go through an open printer handle, and the USB printer's state is changed
// after its handle was opened.
TEST_F(AddressTest, PrinterFacts) {
  UniquePrinter office, usb;
  ASSERT_TRUE(OpenPrinterW(u"Office", office.put(), nullptr));
  ASSERT_TRUE(OpenPrinterW(u"USB Printer", usb.put(), nullptr));
  char16_t name[260];
  EXPECT_EQ(GetPrinterNameByHandle(office.get(), name, 260), 1);
  EXPECT_EQ(std::u16string(name), u"Office");
  EXPECT_EQ(GetPrinterNameByHandle(office.get(), name, 6), 0);  // no room for the NUL
  // This call takes no length, so the caller must bring a buffer large enough for the driver's
  // name.
  EXPECT_EQ(GetDriverNameByHandle(office.get(), name), 1);
  EXPECT_EQ(std::u16string(name), u"test driver");
  EXPECT_FALSE(IsConnectedPrinter(office.get()));  // installed here
  EXPECT_FALSE(IsRawOnlyPrinter(office.get()));
  ASSERT_NO_FATAL_FAILURE(set_usb_state(PRINTER_ATTRIBUTE_RAW_ONLY, PRINTER_STATUS_PAUSED));
  // The handle is older than the change, so the attributes are read when asked and not kept from
  // the opening.
  EXPECT_TRUE(IsRawOnlyPrinter(usb.get()));
  // jobs starts at 9 so that the 0 expected below can only have been written by the call.
  DWORD status = 0, attributes = 0, jobs = 9;
  EXPECT_EQ(GetPrinterStatusInfo(usb.get(), &status, &attributes, &jobs), 1);
  EXPECT_EQ(status, PRINTER_STATUS_PAUSED);
  EXPECT_TRUE(attributes & PRINTER_ATTRIBUTE_RAW_ONLY);
  EXPECT_EQ(jobs, 0u);
  // Each output may be left out, but a printer handle is required: null gives 0.
  EXPECT_EQ(GetPrinterStatusInfo(usb.get(), nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(GetPrinterStatusInfo(nullptr, &status, nullptr, nullptr), 0);
}

}  // namespace
