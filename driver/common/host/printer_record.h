// Fixed-layout records kept whole in a printer's data ("DevOption",
// "DefaultDevOption"). A stored value of another size is another program's
// record, or an older one cut short: it is never taken in part, nor completed
// with zeros. Records are written whole, as REG_BINARY.
#pragma once

#include <platform/result.h>
#include <platform/types.h>

#include <cstddef>
#include <span>
#include <type_traits>

// Reads value name of printer into bytes when it holds exactly bytes.size()
// bytes; bytes stay as they were otherwise. Errors: the spooler's (a missing
// value gives ERROR_FILE_NOT_FOUND), ERROR_INVALID_HANDLE for a null printer,
// ERROR_INVALID_DATA for a value of another size.
Status read_printer_value_exact(HANDLE printer, LPCWSTR name, std::span<std::byte> bytes);
// Stores bytes as value name (REG_BINARY); the spooler's result.
DWORD write_printer_value(HANDLE printer, LPCWSTR name, std::span<const std::byte> bytes);

template <class Record>
Result<Record> read_printer_record(HANDLE printer, LPCWSTR name) {
  static_assert(std::is_trivially_copyable_v<Record> && alignof(Record) == 1);
  Record record{};
  if (auto read = read_printer_value_exact(printer, name, std::as_writable_bytes(std::span(&record, 1))); !read)
    return read.error();
  return record;
}

template <class Record>
DWORD write_printer_record(HANDLE printer, LPCWSTR name, const Record& record) {
  static_assert(std::is_trivially_copyable_v<Record> && alignof(Record) == 1);
  return write_printer_value(printer, name, std::as_bytes(std::span(&record, 1)));
}
