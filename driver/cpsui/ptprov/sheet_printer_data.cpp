/*
 * Moves settings between the printer's spooler-held data and the structures the property sheets
 * work on. Single values go through GetPrinterData and SetPrinterData, while the default DEVMODE
 * is read at level 2 or 8 and stored at level 8. Reads report missing data by a zero, an empty
 * name or false, and writes drop the spooler's answer. The charge number is ANSI in
 * HostChargeBlock but wide in the printer data, so it is converted in both directions, and both
 * text fields are terminated whenever a block is read or written.
 */
#include <cpsui/ptprov/sheet_printer_data.h>

#include <cpsui/ptprov/host_devmode.h>
#include <cpsui/ptprov/plugin_model_tables.h>

#include <common/rules/ldcol_value.h>
#include <platform/printer_info.h>
#include <common/host/printer_record.h>

#include <platform/codepage.h>
#include <platform/devmode.h>
#include <platform/spooler.h>
#include <platform/text.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

// The record's text fields end inside their size before they are stored:
// a page that filled a field to its last byte must not make the write read
// past it.
void terminate_fields(HostChargeBlock& block) {
  block.szHost[kHostChars - 1] = u'\0';
  block.szChargeNumber[kChargeNumberBytes - 1] = '\0';
}

}  // namespace

namespace property_sheet {

DWORD printer_dword(HANDLE printer, const char16_t* name) {
  DWORD value = 0, type = 0, needed = 0;
  // The type and size are checked as well as the return code, because a shorter value of another
  // type could also fit into four bytes and succeed. A stored 0 and a missing value look the same
  // to the caller.
  if (GetPrinterDataW(printer, name, &type, reinterpret_cast<LPBYTE>(&value), sizeof value, &needed) !=
          ERROR_SUCCESS ||
      type != REG_DWORD || needed != sizeof value)
    return 0;
  return value;
}

void write_dword(HANDLE printer, const char16_t* name, DWORD value) {
  (void)SetPrinterDataW(printer, name, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

void write_devoption(HANDLE printer, const DevOption& devoption) {
  (void)write_printer_record(printer, u"DevOption", devoption);
}

DWORD ldcol_of(const DevOption& devoption) {
  return static_cast<DWORD>(CalcLDColValue(devoption, PlugInDevOptionTable(), PlugInModelInfo()));
}

std::u16string printer_name_level1(HANDLE printer) {
  const auto info = PrinterInfoBuffer::query<PRINTER_INFO_1W>(printer, 1);
  if (!info || !info->as<PRINTER_INFO_1W>().pName) return {};
  // The view is cut before the string is built, so a longer name loses its tail instead of
  // failing. 259 characters and a terminator make 260.
  return std::u16string(std::u16string_view(info->as<PRINTER_INFO_1W>().pName).substr(0, 259));
}

void EnsurePrinterDefaultDevMode(HANDLE printer) {
  const auto current = PrinterInfoBuffer::query<PRINTER_INFO_8W>(printer, 8);
  // A default that already exists is left alone; only a failed query or a null pDevMode leads on
  // to building one.
  if (current && current->as<PRINTER_INFO_8W>().pDevMode) return;
  std::u16string name = printer_name_level1(printer);
  // With no output buffer and mode 0, DocumentPropertiesW returns the bytes needed for the public
  // and private parts together. Zero or a negative answer is a failure and ends the attempt with
  // nothing stored.
  const LONG size = DocumentPropertiesW(nullptr, printer, name.data(), nullptr, nullptr, 0);
  if (size <= 0) return;
  // Elements of uint64_t give the DEVMODE its alignment, and the added one covers the remainder:
  // 220 bytes give 27 + 1 elements, or 224 bytes.
  std::vector<uint64_t> devmode(static_cast<size_t>(size) / sizeof(uint64_t) + 1);
  auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
  if (DocumentPropertiesW(nullptr, printer, name.data(), dm, nullptr, DM_OUT_BUFFER) != IDOK) return;
  // Level 8 sets the printer-wide default, not the current user's. The structure only points at
  // the vector, which must live until SetPrinterW returns.
  PRINTER_INFO_8W info{dm};
  (void)SetPrinterW(printer, 8, reinterpret_cast<LPBYTE>(&info), 0);
}

bool NeedsPrinterInitialization(HANDLE printer) {
  DWORD value = 0, type = 0, needed = 0;
  const DWORD rc =
      GetPrinterDataW(printer, u"InitializeData", &type, reinterpret_cast<LPBYTE>(&value), sizeof value, &needed);
  // Only a missing value is created here. Other read errors, such as denied access, fall through
  // to the last test and answer false, so they do not start a set-up.
  if (rc == ERROR_FILE_NOT_FOUND) {
    write_dword(printer, u"InitializeData", 0);
    return true;
  }
  return rc == ERROR_SUCCESS && type == REG_DWORD && needed == sizeof value && value == 0;
}

bool GetPrinterDefaultOEMDev(HANDLE printer, OEMDEV& out) {
  const auto info = PrinterInfoBuffer::query<PRINTER_INFO_2W>(printer, 2);
  if (!info) return false;
  DEVMODEW* dm = info->as<PRINTER_INFO_2W>().pDevMode;
  if (!dm || dm->dmDriverExtra < 12) return false;
  // The private area begins dmSize bytes into the DEVMODE and is dmDriverExtra bytes long. The
  // record is searched for inside that area, not assumed to stand at its start.
  const OEMDEV* found = find_oemdev_in_area(reinterpret_cast<std::byte*>(dm) + dm->dmSize, dm->dmDriverExtra);
  if (!found || !is_valid_oemdev(*found)) return false;
  // The record found lies inside the buffer that info owns, so it is copied out before that buffer
  // goes. On each false return out is untouched.
  std::memcpy(&out, found, sizeof out);
  return true;
}

void write_charge_and_host(HANDLE printer, HostChargeBlock block) {
  terminate_fields(block);
  char16_t charge[kChargeNumberBytes] = {};
  // A source length of -1 makes the conversion include the terminator, so n counts it too: "1234"
  // gives 5 characters and 10 bytes, as REG_SZ data needs.
  const int n = MultiByteToWideChar(CP_ACP, 0, block.szChargeNumber, -1, charge, static_cast<int>(std::size(charge)));
  if (n > 0)
    (void)SetPrinterDataW(printer, u"ChargeNumber", REG_SZ, reinterpret_cast<const BYTE*>(charge),
                          static_cast<DWORD>(n) * sizeof(char16_t));
  // terminate_fields has put a null in the last place, so the search finds one. "srv" gives 3 + 1
  // characters, 8 bytes; an empty host still stores its terminator, 2 bytes.
  const size_t host_chars = std::u16string_view(block.szHost, kHostChars).find(u'\0') + 1;
  (void)SetPrinterDataW(printer, u"Host", REG_SZ, reinterpret_cast<const BYTE*>(block.szHost),
                        static_cast<DWORD>(host_chars * sizeof(char16_t)));
}

}  // namespace property_sheet

// The buffer is overwritten only by a successful read, so a caller may fill it with defaults first
// and keep them when this returns false.
bool GetDevOptionData(DevOption& buffer, HANDLE printer) {
  const std::optional<DevOption> read = QueryPrinterDevOption(printer);
  if (read) buffer = *read;
  return read.has_value();
}

// The two values are read independently and the result is true only when both were there. After
// false, block may still hold one new value beside an old one.
bool ReadChargeAndHost(HostChargeBlock& block, HANDLE printer) {
  char16_t charge[kChargeNumberBytes] = {};
  DWORD type = 0, needed = 0;
  const bool have_charge = GetPrinterDataW(printer, u"ChargeNumber", &type, reinterpret_cast<LPBYTE>(charge),
                                           static_cast<DWORD>((kChargeNumberBytes) * sizeof(char16_t)),
                                           &needed) == ERROR_SUCCESS;
  if (have_charge) {
    // The spooler reports bytes, so 10 bytes are 5 characters; the minimum keeps the view inside
    // the local array.
    const size_t chars = std::min<size_t>(needed / sizeof(char16_t), kChargeNumberBytes);
    const std::u16string_view text = platform::from_fixed(std::span<const char16_t>(charge, chars));
    // The field is cleared first so that no tail of a longer earlier number stays behind a shorter
    // one.
    std::memset(block.szChargeNumber, 0, sizeof block.szChargeNumber);
    platform::copy_to_fixed(std::span<char>(block.szChargeNumber), platform::wide_to_mb(text));
  }
  char16_t host[kHostChars] = {};
  const bool have_host = GetPrinterDataW(printer, u"Host", &type, reinterpret_cast<LPBYTE>(host), sizeof host,
                                         &needed) == ERROR_SUCCESS;
  // The local array started as zeros, so copying it whole also wipes what block held after the new
  // host's end.
  if (have_host) std::memcpy(block.szHost, host, sizeof host);
  terminate_fields(block);
  return have_charge && have_host;
}
