// printhost device-address PRINTER: the device address the UI libraries find
// for a printer with its own device options (printer data "DevOption"; none
// means the address of its port), or "no address" with exit 1.
#include "commands.h"

#include <common/host/port_address.h>
#include <common/host/printer_record.h>

#include <platform/spooler.h>
#include <platform/text.h>

#include <iostream>

namespace printhost {
namespace {

int run_device_address(const Args& args) {
  if (args.positional.size() != 1) return fail("usage: device-address PRINTER");
  std::u16string printer;
  if (!platform::utf8_to_utf16_strict(args.positional[0], printer)) return fail("the name is not UTF-8");
  UniquePrinter handle;
  if (!OpenPrinterW(printer.c_str(), handle.put(), nullptr)) return fail("no such printer");
  DevOption devoption = read_printer_record<DevOption>(handle.get(), u"DevOption").value_or(DevOption{});
  char address[kDeviceAddressBuffer];
  GetDeviceAddressForPrinter(handle.get(), &devoption, address);
  if (!*address) {
    std::cout << "no address\n";
    return 1;
  }
  std::cout << address << "\n";
  return std::cout ? 0 : 1;
}

}  // namespace

PRINTHOST_COMMAND("device-address", "PRINTER",
                  "the printer's device address: its manual one or what its port gives (\"no address\", exit 1, "
                  "when there is none)",
                  {}, run_device_address);

}  // namespace printhost
