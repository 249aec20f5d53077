/*
 * Reads a printer record in two calls, one for the size and one for the data, into 64-bit words
 * that keep its pointers aligned.
 */
#include "printer_info.h"

std::optional<PrinterInfoBuffer> PrinterInfoBuffer::query(HANDLE printer, DWORD level, size_t record_size) {
  DWORD needed = 0;
  GetPrinterW(printer, level, nullptr, 0, &needed);
  if (needed < record_size) return std::nullopt;
  PrinterInfoBuffer b;
  // Rounds up to whole words: 20 bytes take 3.
  b.words_.resize((needed + sizeof(uint64_t) - 1) / sizeof(uint64_t));
  if (!GetPrinterW(printer, level, reinterpret_cast<LPBYTE>(b.words_.data()), needed, &needed)) return std::nullopt;
  return b;
}
