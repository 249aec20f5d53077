// What the middle-server login dialog accepts in its fields, and its
// time-zone rows: the checks run on the typed text (in the ANSI code page),
// the zone rows between the list and the stored answer texts.
#pragma once

#include <common/records/middle_server_records.h>
#include <common/records/option_rows.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct InterimFieldRange {
  int nMinLength;
  int nMaxLength;
  bool bDigits;  // an optional leading '-' and digits only
  int64_t nMinValue;
  int64_t nMaxValue;
};

enum class InterimField { Number, Year, Month, Day, Hour, Minute, ZoneHours };
const InterimFieldRange& MSAuth_FieldRange(InterimField field);

// The zone rows: "InterimDATCTZNone" (value -1, text " ") and then "-12:00"
// to "+13:00" in half hours; the value is the hours shifted left by 16 plus
// the minutes as a 16-bit field ("-00:30" is 0xFFE2).
constexpr size_t kZoneRows = 52;
constexpr int32_t kZoneNone = -1;
const std::array<OptionItem, kZoneRows>& MSAuth_ZoneRows();

// The zone value of an answer's texts, or kZoneNone for empty hours.
int32_t MSAuth_ZoneOfAnswer(std::string_view hours, std::string_view minutes);
// The texts a zone value is stored as (empty for none).
struct ZoneTexts {
  std::string hours, minutes;
};
ZoneTexts MSAuth_ZoneTexts(int32_t value);

// The entry checks on a text in the ANSI code page (at most 260 bytes are
// looked at). Kinds 1, 9 and 10 and 2 by the item's block; a date-time field
// (year to minute) only for required items.
bool MSAuth_CheckTextEntry(const MiddleServerItem& item, std::string_view text);
bool MSAuth_CheckNumberEntry(const MiddleServerItem& item, std::string_view text);
bool MSAuth_CheckDateField(InterimField field, std::string_view text);
// An optional '-' and digits whose value lies in the field's range (the
// collect step's check of editable date-time fields).
bool MSAuth_DateFieldInRange(InterimField field, std::string_view text);
