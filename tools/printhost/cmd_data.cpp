// printhost data get|set|list PRINTER: printer data of a printer.
#include "commands.h"
#include "value_text.h"

#include <platform/spooler.h>
#include <platform/text.h>

#include <iostream>

namespace printhost {
namespace {

// Reads and writes a printer's stored data values and turns the spooler's error codes into
// messages. run_data opens the printer, then branches on the verb: list and get size their buffers
// with a first call and fill them with a second, while set parses its assignments before it
// writes. One value is set through the spooler, several through the registry beneath it. Errors
// that the platform calls report as codes pass through data_error, which prints a number for codes
// it has no words for.
int data_error(DWORD e, const std::string& what) {
  return fail(what + ": " +
              (e == ERROR_ACCESS_DENIED            ? std::string("access denied (administrators only)")
               : e == ERROR_FILE_NOT_FOUND         ? std::string("not found")
               : e == ERROR_INVALID_PRINTER_NAME   ? std::string("no such printer")
               : e == ERROR_REGISTRY_CORRUPT       ? std::string("the registry database is damaged or not ours")
                                                   : "error " + std::to_string(e)));
}

int run_data(const Args& args) {
  if (args.positional.size() < 2) return fail("usage: data get|set|list PRINTER ...");
  const std::string& verb = args.positional[0];
  const std::u16string printer_name = platform::to_utf16(args.positional[1]);
  // For get and set this key is final; list lets a third positional argument replace it.
  const std::u16string key = platform::to_utf16(args.option("--key") ? *args.option("--key") : "PrinterDriverData");
  PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
  UniquePrinter printer;
  // Only set asks for PRINTER_ALL_ACCESS. Reading with null defaults keeps list and get usable for
  // accounts that may not administer the printer.
  if (!OpenPrinterW(printer_name.c_str(), printer.put(), verb == "set" ? &admin : nullptr))
    return data_error(GetLastError(), args.positional[1]);

  if (verb == "list") {
    // An explicit third argument names the key, as --key does.
    const std::u16string list_key = args.positional.size() > 2 ? platform::to_utf16(args.positional[2]) : key;
    DWORD needed = 0;
    DWORD rc = EnumPrinterKeyW(printer.get(), list_key.c_str(), nullptr, 0, &needed);
    // needed counts bytes and the string counts 16-bit units, so 44 bytes give 22 units plus one.
    // The extra zero unit ends the walk below even when nothing was returned.
    std::u16string keys(needed / 2 + 1, u'\0');
    if (rc == ERROR_MORE_DATA) rc = EnumPrinterKeyW(printer.get(), list_key.c_str(), keys.data(), needed, &needed);
    if (rc) return data_error(rc, platform::to_utf8(list_key));
    // The names lie end to end, each with its own NUL, and an empty name ends the list. For A,
    // NUL, BC, NUL, NUL the walk starts at 0, goes on to 2 and stops at 5.
    for (size_t at = 0; at < keys.size() && keys[at];) {
      const std::u16string k(keys.c_str() + at);
      std::cout << "[" << platform::to_utf8(k) << "]\n";
      at += k.size() + 1;
    }
    // The printer's own key ("") holds the data keys, not data.
    if (list_key.empty()) return 0;
    DWORD count = 0;
    rc = EnumPrinterDataExW(printer.get(), list_key.c_str(), nullptr, 0, &needed, &count);
    // 64-bit elements align the buffer for the pointers inside PRINTER_ENUM_VALUESW; 20 bytes give
    // three elements, or 24 bytes. The records point at names and data within this same buffer, so
    // it has to outlive the printing loop.
    std::vector<uint64_t> buffer(needed / 8 + 1);
    if (rc == ERROR_MORE_DATA)
      rc = EnumPrinterDataExW(printer.get(), list_key.c_str(), reinterpret_cast<LPBYTE>(buffer.data()), needed, &needed,
                              &count);
    if (rc) return data_error(rc, platform::to_utf8(list_key));
    const auto* values = reinterpret_cast<const PRINTER_ENUM_VALUESW*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
      const auto* b = reinterpret_cast<const std::byte*>(values[i].pData);
      std::cout << format_name(values[i].pValueName) << "="
                << format_value(values[i].dwType, std::vector<std::byte>(b, b + values[i].cbData)) << "\n";
    }
    return 0;
  }
  if (verb == "get") {
    if (args.positional.size() != 3) return fail("usage: data get PRINTER NAME [--key KEY]");
    // "@" asks for the value with the empty name.
    const std::u16string name = args.positional[2] == "@" ? u"" : platform::to_utf16(args.positional[2]);
    DWORD type = 0, needed = 0;
    DWORD rc = GetPrinterDataExW(printer.get(), key.c_str(), name.c_str(), &type, nullptr, 0, &needed);
    std::vector<std::byte> data(needed);
    // A value without data can succeed on the sizing call already; data then stays empty and is
    // printed with the type that call returned.
    if (rc == ERROR_MORE_DATA)
      rc = GetPrinterDataExW(printer.get(), key.c_str(), name.c_str(), &type, reinterpret_cast<LPBYTE>(data.data()),
                             needed, &needed);
    if (rc) return data_error(rc, args.positional[2]);
    std::cout << format_value(type, data) << "\n";
    return 0;
  }
  if (verb == "set") {
    if (args.positional.size() < 3) return fail("usage: data set PRINTER NAME=TYPE:VALUE... [--key KEY]");
    // The first two arguments are the verb and the printer; the rest are assignments. All are
    // parsed before the first write, so a malformed one leaves the printer's data untouched.
    auto parsed = parse_assignments(std::span(args.positional).subspan(2));
    if (!parsed) return fail(parsed.error().message);
    const std::vector<platform::RegValueWrite>& values = *parsed;
    if (values.size() == 1) {
      const auto& v = values.front();
      const DWORD rc = SetPrinterDataExW(printer.get(), key.c_str(), v.name.c_str(), v.type,
                                         reinterpret_cast<const BYTE*>(v.data.data()), static_cast<DWORD>(v.data.size()));
      return rc ? data_error(rc, args.positional[2]) : 0;
    }
    // Several values go in one transaction on the printer data key.
    UniqueHKey k;
    const std::u16string path = u"HKLM\\" + std::u16string(platform::kPrintersKey) + u"\\" + printer_name + u"\\" + key;
    if (LONG rc = platform::reg_open_path(path, KEY_READ | KEY_WRITE, true, k.put()); rc)
      return data_error(static_cast<DWORD>(rc), platform::to_utf8(key));
    if (LONG rc = platform::reg_set_values(k.get(), values); rc) return data_error(static_cast<DWORD>(rc), "set");
    return 0;
  }
  // An unknown verb gets this far only after the printer was opened, so a bad printer name is
  // reported first.
  return fail("unknown data command '" + verb + "' (get, set, list)");
}

}  // namespace

PRINTHOST_COMMAND("data", "get|set|list PRINTER [NAME | NAME=TYPE:VALUE... | KEY] [--key KEY]",
                  "read or write a printer's printer data (key PrinterDriverData unless --key)", {"--key"}, run_data);

}  // namespace printhost
