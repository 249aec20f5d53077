// The texts of a model data section, the way the text tables read them.
#pragma once

#include <common/modeldata/vpd_section.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// The message sections ("MessageStr", "HintStr"...): 999 slots of 290
// characters each.
constexpr size_t kMsgSlots = 999;
constexpr size_t kMsgSlotChars = 290;

// The items of section along their chain, in chain order. Nullopt when the
// section is missing or cannot be read whole: a broken section changes no
// table rather than half of one.
std::optional<std::vector<VpdText>> read_text_section(const VpdReader& reader, std::string_view section);

// The slot a keyword names: the decimal number that starts at its first digit
// and runs to the first non-digit ("MSG_0123" is 123; "M12x5" is 12); a
// keyword without digits names slot 0. Nullopt for a number of 999 or more,
// which no slot has.
std::optional<size_t> message_slot(std::string_view keyword);

// A text keeps the two characters backslash and n for a line break; where it
// is shown they become two other characters in place, so the text keeps its
// length: a blank and a line feed in message boxes, tooltips and the
// device-login texts, a carriage return and a line feed in the hint panel.
enum class LineBreaks { BlankLineFeed, CarriageReturnLineFeed };
// Up to the text's NUL (or the end of the span).
void expand_line_breaks(std::span<char16_t> text, LineBreaks style);
