// The date and time stamp's sample: what the date and time format dialog,
// the date/time/page edit dialog and the copy-protect page show for a
// date/time format record. The model's format names carry one enclosing
// character at each end ("[YY/MM/DD]"), which a sample leaves out.
#pragma once

#include <common/records/oemdev_record.h>
#include <common/records/option_rows.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>

// The row of rows (ended by an empty keyword) whose value is value; null
// when none has it.
const OptionItem* FindOptionRowByValue(std::span<const OptionItem> rows, int32_t value);

// The date text without its enclosing characters, then, when time is given,
// a blank and the time text without its own. A text under two characters
// adds nothing (and no blank); no date gives an empty sample.
std::u16string DateTimeSampleText(const OptionItem* date, const OptionItem* time);

// The sample of a stored record, from the model's "DateFormat" and
// "TimeFormat" rows of its values (the time only when bTimeFormat is set);
// nothing when either row does not exist, so that callers leave what they
// show.
std::optional<std::u16string> DateTimeRecordSample(const DateTimeFormat& format);
