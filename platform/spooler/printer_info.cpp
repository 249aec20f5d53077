/*
 * Fetches printer and driver records of varying length into a buffer of 64-bit words, which keeps
 * the structure at its start aligned. Both queries wrap their spooler call in a lambda of the same
 * shape and share one helper, which tries a fixed size and then at most once more with the
 * reported size.
 */
#include <platform/printer_info.h>

namespace {

// Most records fit this at once: one call instead of a size query and a
// read.
constexpr size_t kFirstTryBytes = 8192;

template <class Query>
bool query_with(Query&& get, size_t record_size, std::vector<uint64_t>& words) {
  words.resize(kFirstTryBytes / sizeof(uint64_t));
  DWORD needed = 0;
  if (get(reinterpret_cast<LPBYTE>(words.data()), static_cast<DWORD>(kFirstTryBytes), &needed)) {
    // A result shorter than the record would let the caller read fields that were not filled in.
    if (needed < record_size) return false;
    // Rounds up to whole words: 100 bytes take 13.
    words.resize((needed + sizeof(uint64_t) - 1) / sizeof(uint64_t));
    return true;
  }
  // Other errors would not be cured by a larger buffer. If the record grows before the second
  // call, the query fails.
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed < record_size) return false;
  words.resize((needed + sizeof(uint64_t) - 1) / sizeof(uint64_t));
  return get(reinterpret_cast<LPBYTE>(words.data()), needed, &needed) != FALSE;
}

}  // namespace

std::optional<PrinterInfoBuffer> PrinterInfoBuffer::query(HANDLE printer, DWORD level, size_t record_size) {
  PrinterInfoBuffer b;
  auto get = [&](LPBYTE buf, DWORD size, LPDWORD needed) { return GetPrinterW(printer, level, buf, size, needed); };
  if (!query_with(get, record_size, b.words_)) return std::nullopt;
  return b;
}

std::optional<PrinterInfoBuffer> PrinterInfoBuffer::query_driver(HANDLE printer, DWORD level, size_t record_size) {
  PrinterInfoBuffer b;
  auto get = [&](LPBYTE buf, DWORD size, LPDWORD needed) {
    return GetPrinterDriverW(printer, nullptr, level, buf, size, needed);
  };
  if (!query_with(get, record_size, b.words_)) return std::nullopt;
  return b;
}
