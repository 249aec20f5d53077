/*
 * Moves whole records between memory and a printer's data as plain bytes; the header's templates
 * supply the type and thereby the size.
 */
#include <common/host/printer_record.h>

#include <platform/spooler.h>

#include <cstring>
#include <vector>

Status read_printer_value_exact(HANDLE printer, LPCWSTR name, std::span<std::byte> bytes) {
  if (!printer) return Error::win32(ERROR_INVALID_HANDLE, "printer data: no printer");
  // Read aside: a shorter value would otherwise leave part of the caller's
  // record overwritten.
  std::vector<BYTE> value(bytes.size());
  DWORD type = 0, needed = 0;
  const DWORD rc = GetPrinterDataW(printer, name, &type, value.data(), static_cast<DWORD>(value.size()), &needed);
  if (rc != ERROR_SUCCESS && rc != ERROR_MORE_DATA) return Error::win32(rc, "printer data: value not read");
  // A longer value answers ERROR_MORE_DATA, a shorter one succeeds with a smaller needed, so both
  // tests count: for a 100-byte record, 120 stored bytes fail the first and 80 the second.
  if (rc == ERROR_MORE_DATA || needed != bytes.size())
    return Error::win32(ERROR_INVALID_DATA, "printer data: record of another size");
  std::memcpy(bytes.data(), value.data(), bytes.size());
  return {};
}

DWORD write_printer_value(HANDLE printer, LPCWSTR name, std::span<const std::byte> bytes) {
  return SetPrinterDataW(printer, name, REG_BINARY, reinterpret_cast<const BYTE*>(bytes.data()),
                         static_cast<DWORD>(bytes.size()));
}
