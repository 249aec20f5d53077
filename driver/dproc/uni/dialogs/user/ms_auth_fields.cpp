// The middle-server login dialog's field ranges, entry checks and zone rows.
#include "ms_auth_fields.h"

#include <platform/field_text.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <span>

namespace {

// Checks typed login answers against field limits and the item's own rules, and converts time
// zones between list rows, packed 32-bit values and answer texts. The number and date checks cut
// the text to a bounded length, parse it with one shared digit parser and compare it with the row
// of this table that the field selects. One helper packs the zone values for both the list rows
// and the stored answers, so the texts made from a row pack back to that row's value. The rows
// here stand in the order of InterimField, which indexes them directly.
constexpr InterimFieldRange kRanges[] = {
    {1, 11, true, -2147483648LL, 2147483647LL},  // number
    {1, 4, true, 0, 9999},                       // year
    {1, 2, true, 1, 12},                         // month
    {1, 2, true, 1, 31},                         // day
    {1, 2, true, 0, 23},                         // hour
    {1, 2, true, 0, 59},                         // minute
    {1, 3, true, -12, 13},                       // zone hours
};

std::string_view cut(std::string_view text) { return text.substr(0, std::min<size_t>(text.size(), 260)); }

// An optional '-' and at least one digit; the value when it fits 64 bits.
bool signed_digits(std::string_view text, int64_t& value) {
  if (text.empty()) return false;
  const size_t start = text[0] == '-' ? 1 : 0;
  if (start == text.size()) return false;
  for (size_t i = start; i < text.size(); ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  // A value beyond 64 bits comes back as result_out_of_range and so counts as no number.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

bool in_range(const InterimFieldRange& r, std::string_view text, bool refuse_minus) {
  const int length = static_cast<int>(text.size());
  // The length includes the minus sign: "-2147483648" just fills the 11 characters of a number.
  if (length < r.nMinLength || length > r.nMaxLength) return false;
  // "-0" parses to 0 and would pass a range starting at 0, so the sign itself is refused there.
  // Ranges that reach below 0 keep it.
  if (refuse_minus && !text.empty() && text[0] == '-' && r.nMinValue >= 0) return false;
  int64_t value = 0;
  if (!signed_digits(text, value)) return false;
  return value >= r.nMinValue && value <= r.nMaxValue;
}

int32_t zone_value(int hours, int minutes) {
  // The shift is done unsigned so that negative hours are well defined, and the minutes are cut to
  // 16 bits so that a negative value does not borrow from the hours. 5 and 30 give 0x0005001E; 0
  // and -30 give 0x0000FFE2.
  return static_cast<int32_t>((static_cast<uint32_t>(hours) << 16) + static_cast<uint16_t>(static_cast<int16_t>(minutes)));
}

std::array<OptionItem, kZoneRows> make_zone_rows() {
  std::array<OptionItem, kZoneRows> rows{};
  auto set = [](OptionItem& row, const char* key, int32_t value, std::u16string_view text) {
    row.head.cbSize = sizeof(OptionItem);
    std::strncpy(row.head.szKeyword, key, sizeof row.head.szKeyword - 1);
    row.head.nValue = value;
    platform::copy_to_fixed(std::span<char16_t>(row.szDisplay), text);
  };
  set(rows[0], "InterimDATCTZNone", kZoneNone, u" ");
  // Row 0 is the "none" row and the 51 steps from -24 to 26 fill rows 1 to 51, so kZoneRows must
  // change together with the loop bounds.
  size_t n = 1;
  // Half hours from -12:00 to +13:00: the sign goes with the hours.
  for (int half = -24; half <= 26; ++half, ++n) {
    const bool negative = half < 0;
    const int magnitude = negative ? -half : half;
    // For half = -9 the magnitude 9 gives 4 hours and 30 minutes, shown as "-04:30".
    const int hours = magnitude / 2;
    const int minutes = magnitude % 2 ? 30 : 0;
    char key[32];
    char text[16];
    std::snprintf(key, sizeof key, "InterimDATCTZ%c%02d%02d", negative ? '-' : '+', hours, minutes);
    std::snprintf(text, sizeof text, "%c%02d:%02d", negative ? '-' : '+', hours, minutes);
    // West of the meridian the half hour counts on the negative hours, and
    // just west of it (no hours to carry the sign) the minutes turn negative.
    const int32_t value = !negative ? zone_value(hours, minutes)
                          : hours == 0 ? zone_value(0, -minutes)
                                       : zone_value(-hours, minutes);
    std::u16string wide(text, text + std::strlen(text));
    set(rows[n], key, value, wide);
  }
  return rows;
}

}  // namespace

const InterimFieldRange& MSAuth_FieldRange(InterimField field) { return kRanges[static_cast<int>(field)]; }

const std::array<OptionItem, kZoneRows>& MSAuth_ZoneRows() {
  // Built on the first call and kept for the program's life, so the returned reference stays
  // valid.
  static const std::array<OptionItem, kZoneRows> rows = make_zone_rows();
  return rows;
}

int32_t MSAuth_ZoneOfAnswer(std::string_view hours, std::string_view minutes) {
  if (hours.empty()) return kZoneNone;
  int64_t h = 0, m = 0;
  if (!signed_digits(hours, h) || h < -12 || h > 13) return kZoneNone;
  if (!minutes.empty() && (!signed_digits(minutes, m) || m < -59 || m > 59)) return kZoneNone;
  // "-0" has lost its sign in the parsed 0, so the minutes take it: "-0" and "30" pack to 0xFFE2.
  // With "-4" and "30" the minutes stay positive, as in the rows.
  if (h == 0 && hours[0] == '-') m = -m;
  return zone_value(static_cast<int>(h), static_cast<int>(m));
}

ZoneTexts MSAuth_ZoneTexts(int32_t value) {
  if (value == kZoneNone) return {};
  // Splitting this value normally would give "0" and "-30"; the sign is put on the hours text
  // instead, which MSAuth_ZoneOfAnswer reads back to the same value.
  if (value == 0xFFE2) return {"-0", "30"};
  const int hours = static_cast<int16_t>(static_cast<uint32_t>(value) >> 16);
  const int minutes = static_cast<int16_t>(value & 0xFFFF);
  return {std::to_string(hours), std::to_string(minutes)};
}

bool MSAuth_CheckTextEntry(const MiddleServerItem& item, std::string_view text) {
  text = cut(text);
  const bool required = item.byInputMode == 3;
  if (text.empty()) return !required;
  BYTE min_length = 0, char_class = 0;
  switch (item.byKind) {
    case 1: min_length = item.byTextMinLength; char_class = item.byTextClass; break;
    case 9: min_length = item.ext9.byMinLength; char_class = item.ext9.byClass; break;
    case 10: min_length = item.ext10.byMinLength; char_class = item.ext10.byClass; break;
    default: return true;
  }
  // The length is counted in bytes of the code page, not in characters.
  if (text.size() < std::max<size_t>(min_length, 1) || text.size() > 64) return false;
  for (unsigned char c : text) {
    // Class 2 takes printable ASCII including the space, class 3 only ASCII letters and digits;
    // other classes take every byte.
    if (char_class == 2 && (c < 0x20 || c > 0x7E)) return false;
    if (char_class == 3 && !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  }
  return true;
}

bool MSAuth_CheckNumberEntry(const MiddleServerItem& item, std::string_view text) {
  text = cut(text);
  if (text.empty()) return item.byInputMode != 3;
  if (!in_range(MSAuth_FieldRange(InterimField::Number), text, false)) return false;
  const int64_t min = item.nNumberMin.get(), max = item.nNumberMax.get();
  // The item's limits count only when they form a real interval; with equal or reversed limits
  // just the 32-bit range applies.
  if (min < max) {
    int64_t value = 0;
    signed_digits(text, value);
    return value >= min && value <= max;
  }
  return true;
}

bool MSAuth_CheckDateField(InterimField field, std::string_view text) {
  return in_range(MSAuth_FieldRange(field), cut(text), true);
}

bool MSAuth_DateFieldInRange(InterimField field, std::string_view text) {
  int64_t value = 0;
  const InterimFieldRange& r = MSAuth_FieldRange(field);
  // Unlike MSAuth_CheckDateField this sets no length limit and accepts a minus on zero, so "0005"
  // passes as a month here but not there.
  return signed_digits(cut(text), value) && value >= r.nMinValue && value <= r.nMaxValue;
}
