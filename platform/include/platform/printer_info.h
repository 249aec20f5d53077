// A printer's GetPrinterW (or GetPrinterDriverW) record of one level, in a buffer that keeps the
// strings the record points at alive and aligned for its pointers.
#pragma once

#include <platform/spooler.h>

#include <cstdint>
#include <optional>
#include <vector>

class PrinterInfoBuffer {
 public:
  // Nullopt when the printer cannot be queried at that level.
  static std::optional<PrinterInfoBuffer> query(HANDLE printer, DWORD level, size_t record_size);
  template <class Info>
  static std::optional<PrinterInfoBuffer> query(HANDLE printer, DWORD level) {
    return query(printer, level, sizeof(Info));
  }
  // The printer's driver record (GetPrinterDriverW, this system's environment).
  static std::optional<PrinterInfoBuffer> query_driver(HANDLE printer, DWORD level, size_t record_size);
  template <class Info>
  const Info& as() const {
    return *reinterpret_cast<const Info*>(words_.data());
  }
  // For a record handed back to SetPrinterW with some fields changed.
  template <class Info>
  Info& as() {
    return *reinterpret_cast<Info*>(words_.data());
  }

 private:
  std::vector<uint64_t> words_;
};
