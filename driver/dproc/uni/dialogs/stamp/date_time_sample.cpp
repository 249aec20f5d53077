/*
 * Builds the sample text for a date/time format record: both format values are looked up in the
 * model's tables, and the display texts found are stripped and joined.
 */
#include "date_time_sample.h"

#include "option_name_tables.h"

#include <platform/field_text.h>

namespace {

std::u16string inner(const OptionItem* row) {
  if (!row) return {};
  const std::u16string text(platform::from_fixed(std::span<const char16_t>(row->szDisplay)));
  // Keeps size() - 2 below from wrapping round for a text of one character or none; "[]" passes
  // and gives an empty text.
  if (text.size() < 2) return {};
  return text.substr(1, text.size() - 2);
}

}  // namespace

const OptionItem* FindOptionRowByValue(std::span<const OptionItem> rows, int32_t value) {
  for (const OptionItem& row : rows) {
    if (row.head.szKeyword[0] == '\0') break;
    if (row.head.nValue == value) return &row;
  }
  return nullptr;
}

std::u16string DateTimeSampleText(const OptionItem* date, const OptionItem* time) {
  if (!date) return {};
  std::u16string text = inner(date);
  const std::u16string clock = inner(time);
  if (!clock.empty()) {
    if (!text.empty()) text += u' ';
    text += clock;
  }
  return text;
}

std::optional<std::u16string> DateTimeRecordSample(const DateTimeFormat& format) {
  const OptionItem* date = FindOptionRowByValue(option_name::DateFormat, format.wDateFormat.get());
  const OptionItem* time = FindOptionRowByValue(option_name::TimeFormat, format.wTimeFormat.get());
  // The time row must exist even when bTimeFormat is 0 and its text is not used.
  if (!date || !time) return std::nullopt;
  return DateTimeSampleText(date, format.bTimeFormat.get() != 0 ? time : nullptr);
}
