// The page-range normaliser of the chapter and insertion fields: "10-8,3,4-5"
// becomes "3-5,8-10"; pages listed twice are named back to the caller.
#include "page_utils.h"

#include <platform/memory.h>
#include <platform/field_text.h>
#include <platform/utf8.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr size_t kTextChars = 512;  // the caller's buffer, with its NUL
// More digits than this is above any page number an int32 limit allows, and
// is refused as too large before it could overflow.
constexpr size_t kMaxDigits = 10;

struct PageRange {
  int32_t nFirst;
  int32_t nLast;
  int32_t nKind;    // 0: typed by the user
  int32_t nMarker;  // 0x7FFF: typed by the user
};
static_assert(sizeof(PageRange) == 16);

bool is_digit(char16_t c) { return c >= u'0' && c <= u'9'; }

// One side of an entry: digits only, not empty, no leading zero, within the
// largest page number.
int parse_side(std::u16string_view side, int32_t max_page, int32_t& out) {
  for (char16_t c : side) {
    if (c == u',') return kRangesEmptyEntry;
    if (c == u'-') return kRangesSecondHyphen;
    if (!is_digit(c)) return kRangesBadCharacter;
  }
  if (side.empty()) return kRangesEmptyNumber;
  if (side[0] == u'0') return kRangesLeadingZero;
  if (side.size() > kMaxDigits) return kRangesPageTooLarge;
  int64_t n = 0;
  for (char16_t c : side) n = n * 10 + (c - u'0');
  if (n > max_page) return kRangesPageTooLarge;
  out = static_cast<int32_t>(n);
  return kRangesNormalized;
}

int parse(std::u16string_view text, int32_t max_page, std::vector<PageRange>& ranges) {
  for (char16_t c : text)
    if (!is_digit(c) && c != u'-' && c != u',') return kRangesBadCharacter;
  size_t start = 0;
  while (start < text.size()) {
    size_t comma = text.find(u',', start);
    if (comma == std::u16string_view::npos) comma = text.size();
    const std::u16string_view entry = text.substr(start, comma - start);
    // A final comma is allowed; any other empty entry is not.
    if (entry.empty()) return kRangesEmptyEntry;
    const size_t hyphen = entry.find(u'-');
    int32_t a = 0;
    int32_t b = 0;
    if (int r = parse_side(entry.substr(0, hyphen), max_page, a); r != kRangesNormalized) return r;
    if (hyphen == std::u16string_view::npos) {
      b = a;
    } else if (int r = parse_side(entry.substr(hyphen + 1), max_page, b); r != kRangesNormalized) {
      return r;
    }
    ranges.push_back(PageRange{std::min(a, b), std::max(a, b), 0, 0x7FFF});
    start = comma + 1;
  }
  return ranges.empty() ? kRangesEmpty : kRangesNormalized;
}

// Ranges that overlap or touch become one; the input is sorted.
std::vector<PageRange> merged(const std::vector<PageRange>& sorted) {
  std::vector<PageRange> out;
  for (const PageRange& r : sorted) {
    if (!out.empty() && static_cast<int64_t>(r.nFirst) <= static_cast<int64_t>(out.back().nLast) + 1) {
      out.back().nLast = std::max(out.back().nLast, r.nLast);
      continue;
    }
    out.push_back(r);
  }
  return out;
}

bool by_first_then_last(const PageRange& a, const PageRange& b) {
  return a.nFirst != b.nFirst ? a.nFirst < b.nFirst : a.nLast < b.nLast;
}

// "3-5,8,10-12"; false when a piece cannot be printed.
bool print(const std::vector<PageRange>& ranges, std::u16string& out) {
  out.clear();
  for (const PageRange& r : ranges) {
    std::u16string piece;
    if (!out.empty()) piece += u',';
    piece += platform::to_utf16(std::to_string(r.nFirst));
    if (r.nLast != r.nFirst) piece += u'-' + platform::to_utf16(std::to_string(r.nLast));
    if (piece.size() > 15) return false;
    out += piece;
  }
  return true;
}

HGLOBAL global_text(std::u16string_view text) {
  HGLOBAL block = GlobalAlloc(GPTR, (text.size() + 1) * sizeof(char16_t));
  if (!block) return nullptr;
  auto* p = static_cast<char16_t*>(GlobalLock(block));
  std::copy(text.begin(), text.end(), p);
  p[text.size()] = u'\0';
  GlobalUnlock(block);
  return block;
}

int normalize(LPWSTR text, HGLOBAL* duplicates) {
  const PageRangeLimits limits = page_range_limits();
  const std::u16string_view typed = platform::from_fixed(std::span<const char16_t>(text, kTextChars));
  if (typed.empty()) return kRangesEmpty;
  std::vector<PageRange> ranges;
  if (int r = parse(typed, limits.nMaxPage, ranges); r != kRangesNormalized) return r;
  std::sort(ranges.begin(), ranges.end(), by_first_then_last);

  // Every page two entries share: behind the reach of the entries before.
  std::vector<PageRange> shared;
  int32_t reach = ranges.front().nLast;
  for (size_t i = 1; i < ranges.size(); ++i) {
    const PageRange& r = ranges[i];
    if (r.nFirst <= reach) shared.push_back(PageRange{r.nFirst, std::min(r.nLast, reach), 0, 0x7FFF});
    reach = std::max(reach, r.nLast);
  }
  if (!shared.empty()) {
    std::sort(shared.begin(), shared.end(), by_first_then_last);
    std::u16string named;
    if (!print(merged(shared), named)) return kRangesUnprintable;
    if (duplicates) {
      *duplicates = global_text(named);
      if (!*duplicates) return kRangesNoMemory;
    }
    return kRangesDuplicated;
  }

  int64_t pages = 0;
  for (const PageRange& r : ranges) pages += static_cast<int64_t>(r.nLast) - r.nFirst + 1;
  if (pages > limits.nMaxTotal) return kRangesTooManyPages;

  std::u16string out;
  if (!print(merged(ranges), out)) return kRangesUnprintable;
  platform::copy_to_fixed(std::span<char16_t>(text, kTextChars), out);
  return kRangesNormalized;
}

}  // namespace

PageRangeLimits& page_range_limits() {
  static PageRangeLimits limits;
  return limits;
}

int NormalizePageRanges(LPWSTR text, HGLOBAL* duplicates) {
  if (duplicates) *duplicates = nullptr;
  if (!text) return kRangesEmpty;
  try {
    return normalize(text, duplicates);
  } catch (const std::bad_alloc&) {
    return kRangesNoMemory;
  }
}
