// Symbolic names of window, dialog and control styles, as sources write them
// and dumps print them.
#pragma once

#include "document.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rescomp {

// The value of a style name of any table ("WS_TABSTOP", "BS_AUTOCHECKBOX").
std::optional<uint32_t> style_value(std::string_view name);

enum class StyleOf { Dialog, DialogEx, Control, ControlEx };
// "WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX | 0x00100000": names for what the
// tables know (class-specific names by the control's class), hex for the rest.
std::string style_text(uint32_t style, StyleOf of, const platform::TemplateName& cls = {});

// The template ordinals of the system control classes.
std::optional<uint16_t> system_class_ordinal(std::string_view name);
std::optional<std::string> system_class_name(uint16_t ordinal);

// Style bits every control gets unless its source says NOT.
inline constexpr uint32_t kControlDefaultStyle = WS_CHILD | WS_VISIBLE;

}  // namespace rescomp
