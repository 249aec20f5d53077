// printhost add-printer NAME and printhost printers.
#include "commands.h"
#include "value_text.h"

#include <platform/setupapi.h>
#include <platform/spooler.h>
#include <platform/text.h>

#include <iostream>

namespace printhost {
namespace {

// Installs printers through the spooler interface and lists the installed ones. Adding goes in
// order of dependence: the driver record, the print processor and the port come first, because
// AddPrinterW then refers to all three by name. Only after that does the driver set up its printer
// data and the default printer get chosen. A step that fails ends the command at once, and what
// the earlier steps registered stays in place. The constants here fill in whatever the command
// line leaves open; listing uses none of them and shares only the error texts.
constexpr char16_t kDriverName[] = u"ARVELON tarvin 6275 PS";
constexpr char16_t kPrintProcessor[] = u"prtprocessor";
constexpr char16_t kPortMonitor[] = u"Standard TCP/IP Port";
constexpr char16_t kUsbPortMonitor[] = u"USB Monitor";
constexpr char16_t kUsbEnumerator[] = u"USBPRINT";
constexpr char16_t kUsbDeviceId[] = u"ARVELONtarvin_62756C4E";
constexpr char16_t kDefaultUsbPort[] = u"USB001";
// The device answers on this machine unless told otherwise: tests and the
// demo never reach out to other hosts.
constexpr char kDefaultAddress[] = "127.0.0.1";

// Takes the code as an argument, so a caller has to read GetLastError() right after the failing
// call, before another call can change it. A code without a text of its own still comes out as a
// number, for example "error 87".
std::string error_text(DWORD e) {
  switch (e) {
    case ERROR_ACCESS_DENIED: return "access denied (administrators only)";
    case ERROR_PRINTER_ALREADY_EXISTS: return "the printer exists";
    case ERROR_INVALID_PRINTER_NAME: return "bad or unknown printer name";
    case ERROR_UNKNOWN_PRINTER_DRIVER: return "the driver is not installed";
    case ERROR_UNKNOWN_PORT: return "no such port";
    case ERROR_REGISTRY_CORRUPT: return "the registry database is damaged or not ours";
    default: return "error " + std::to_string(e);
  }
}

// Runs for each add-printer without --driver, so registering the same driver again has to succeed;
// otherwise a second printer could not be added this way.
Status install_driver() {
  platform::DriverRecord d;
  d.name = kDriverName;
  d.driver_path = u"psrender.so";
  d.config_file = u"psuiplug.so";
  // The settings commands open devproc.VPD and uiproc.so by these same names in the driver
  // directory, so a rename has to be made there as well.
  d.data_file = u"devproc.VPD";
  d.dependent_files = {u"uiproc.so",    u"devproc.so",     u"dialogres.so",   u"imageres.so",
                       u"psrender.so",  u"psuiplug.so",    u"cmdmodel.VPD",   u"drvcommon.VPD",
                       u"psuiplug.VPD",
                       u"Preset_2Sided.VSF", u"Preset_2Up2Sided.VSF", u"Preset_Booklet.VSF", u"Preset_Stapled.VSF"};
  d.default_datatype = u"RAW";
  return platform::register_driver(d);
}

int run_add_printer(const Args& args) {
  if (args.positional.size() != 1)
    return fail("usage: add-printer NAME [--driver D] [--port P] [--address HOST | --usb | --monitor M] [--network]");
  std::u16string name;
  if (!platform::utf8_to_utf16_strict(args.positional[0], name)) return fail("the name is not UTF-8");
  std::u16string driver = kDriverName;
  // A driver named with --driver is taken as already installed and nothing is registered for it. A
  // wrong name comes to light only at AddPrinterW, after the port has been made.
  if (const auto* d = args.option("--driver")) driver = platform::to_utf16(*d);
  else if (auto s = install_driver(); !s) return fail("cannot install the driver: " + s.error().message);

  std::u16string processor = kPrintProcessor;
  // As with the driver, a processor named on the command line is used as it stands, and only the
  // default one is installed here.
  if (const auto* p = args.option("--processor")) {
    processor = platform::to_utf16(*p);
  } else if (!AddPrintProcessorW(nullptr, nullptr, u"prtprocessor.dll", processor.c_str())) {
    return fail("cannot install the print processor: " + error_text(GetLastError()));
  }

  std::u16string port;
  if (const auto* monitor = args.option("--monitor")) {
    // A port of any monitor, bare: its record's values are set afterwards
    // (printhost reg set), as the monitor would have stored them.
    if (args.flag("--usb") || args.option("--address")) return fail("--monitor excludes --usb and --address");
    // The other two branches can make up a port name, USB001 or one from the address; for a
    // monitor given by name there is none to fall back on.
    if (!args.option("--port")) return fail("--monitor needs --port");
    port = platform::to_utf16(*args.option("--port"));
    // A port that already exists counts as success, here and in the other two branches, so several
    // printers can share one port.
    if (auto s = platform::register_port(port, platform::to_utf16(*monitor), {});
        !s && s.error().win32_code() != ERROR_ALREADY_EXISTS)
      return fail("cannot add the port: " + s.error().message);
  } else if (args.flag("--usb")) {
    // A printer on a USB port: the port of the USB monitor and the printer
    // device the port belongs to, whose device key names the port.
    if (args.option("--address")) return fail("--usb and --address exclude each other");
    port = args.option("--port") ? platform::to_utf16(*args.option("--port")) : kDefaultUsbPort;
    if (auto s = platform::register_port(port, kUsbPortMonitor, {});
        !s && s.error().win32_code() != ERROR_ALREADY_EXISTS)
      return fail("cannot add the port: " + s.error().message);
    // The port name goes in twice, as this value and as an argument of register_device below. Both
    // have to come from the same string, or the device would belong to one port and name another.
    const platform::RegValueWrite device_values[] = {{u"PortName", REG_SZ, sz_data(port)}};
    if (auto s = platform::register_device(kUsbEnumerator, kUsbDeviceId, port, device_values); !s)
      return fail("cannot register the USB device: " + s.error().message);
  } else {
    const std::string address = args.option("--address") ? *args.option("--address") : kDefaultAddress;
    // Without --port the name follows from the address: "--address lab" gives the port IP_lab, and
    // two printers at the same address therefore end up on the same port.
    port = args.option("--port") ? platform::to_utf16(*args.option("--port")) : u"IP_" + platform::to_utf16(address);
    // Only the address comes from the command line, the rest is fixed. Each value's REG type and
    // the helper that builds its bytes have to agree, since the bytes are stored under the type
    // named beside them.
    const platform::RegValueWrite port_values[] = {
        {u"IPAddress", REG_SZ, sz_data(platform::to_utf16(address))},
        {u"HostName", REG_SZ, sz_data(u"")},
        {u"Protocol", REG_DWORD, dword_data(1)},
        {u"PortNumber", REG_DWORD, dword_data(9100)},
        {u"SNMP Community", REG_SZ, sz_data(u"public")},
        {u"SNMP Enabled", REG_DWORD, dword_data(1)},
        {u"SNMP Index", REG_DWORD, dword_data(1)},
    };
    if (auto s = platform::register_port(port, kPortMonitor, port_values);
        !s && s.error().win32_code() != ERROR_ALREADY_EXISTS)
      return fail("cannot add the port: " + s.error().message);
  }

  std::u16string datatype = args.option("--datatype") ? platform::to_utf16(*args.option("--datatype")) : u"RAW";
  // The structure holds bare pointers into the local strings above, so these must stay alive and
  // unchanged until AddPrinterW returns. Fields not set below remain null or zero.
  PRINTER_INFO_2W info{};
  info.pPrinterName = name.data();
  info.pPortName = port.data();
  info.pDriverName = driver.data();
  info.pPrintProcessor = processor.data();
  info.pDatatype = datatype.data();
  info.Attributes = PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_DO_COMPLETE_FIRST;
  // The network mark is added to the local attribute and does not replace it.
  if (args.flag("--network")) info.Attributes |= PRINTER_ATTRIBUTE_NETWORK;
  info.Priority = DEF_PRIORITY;
  // The 2 tells AddPrinterW which structure the cast pointer leads to; the two have to change
  // together.
  UniquePrinter printer(AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)));
  if (!printer.get()) return fail("cannot add " + args.positional[0] + ": " + error_text(GetLastError()));
  // Assigning an empty holder closes the handle now instead of at the end of the function, so the
  // driver's set-up below runs without this command holding the printer open.
  printer = UniquePrinter();
  // As the spooler does for a new printer: its driver's UI sets up the
  // printer data. A driver without a UI plug-in has nothing to set up.
  platform::send_printer_event(name, PRINTER_EVENT_INITIALIZE);
  // The first printer becomes the user's default.
  SetDefaultPrinterW(nullptr);
  std::cout << "added printer " << args.positional[0] << " (" << platform::to_utf8(driver) << " on "
            << platform::to_utf8(port) << ")\n";
  return 0;
}

int run_printers(const Args&) {
  DWORD needed = 0, count = 0;
  // The first call only asks for the size. With printers present it fails for want of a buffer,
  // which is expected; with none it may succeed and leave needed at 0. Other errors end the
  // command.
  if (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count) &&
      GetLastError() != ERROR_INSUFFICIENT_BUFFER)
    return fail("cannot list printers: " + error_text(GetLastError()));
  // Elements of 8 bytes align the buffer for the pointers inside PRINTER_INFO_2W. The size is
  // rounded up and one element added: 20 bytes needed give 27 / 8 + 1 = 4 elements, or 32 bytes,
  // and 0 still gives one, so the data pointer is not null.
  std::vector<uint64_t> buffer((needed + 7) / 8 + 1);
  if (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, reinterpret_cast<LPBYTE>(buffer.data()), needed, &needed, &count))
    return fail("cannot list printers: " + error_text(GetLastError()));
  std::u16string dflt(260, u'\0');
  DWORD size = static_cast<DWORD>(dflt.size());
  // On success size counts the terminating null, so "Lab" reports 4 and is cut to 3 characters.
  // Without a default printer the name is emptied, and no line gets the star.
  if (GetDefaultPrinterW(dflt.data(), &size)) dflt.resize(size - 1);
  else dflt.clear();
  // The records sit at the front of the buffer and their strings are in the same buffer, so it has
  // to outlive the loop.
  const auto* p = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) {
    const std::u16string n = p[i].pPrinterName;
    std::cout << (platform::iequals(n, dflt) ? "* " : "  ") << platform::to_utf8(n) << "\t"
              << platform::to_utf8(p[i].pDriverName) << "\t" << platform::to_utf8(p[i].pPortName) << "\t"
              << p[i].cJobs << " jobs\n";
  }
  return 0;
}

}  // namespace

// The list at the end names the options that take a value and are read with args.option; --usb and
// --network are bare flags read with args.flag and are therefore not in it.
PRINTHOST_COMMAND("add-printer",
                  "NAME [--driver D] [--port P] [--address HOST | --usb | --monitor M] [--network] [--processor P] "
                  "[--datatype T]",
                  "install a printer and let its driver's UI set it up (default: the tarvin 6275 driver on a "
                  "TCP/IP port at 127.0.0.1; --usb: on a USB port, USB001 unless --port says; --monitor: on port P "
                  "of monitor M, without values; --network: marked a network printer)",
                  {"--driver", "--port", "--address", "--processor", "--datatype", "--monitor"}, run_add_printer);
PRINTHOST_COMMAND("printers", "", "list the printers (* marks the user's default)", {}, run_printers);

}  // namespace printhost
