// The texts of a model data section, the way the text tables read them.
#pragma once

#include <common/vpd_section.h>

#include <optional>
#include <string_view>
#include <vector>

// The items of section along their chain, in chain order. Nullopt when the
// section is missing or cannot be read whole: a broken section changes no
// table rather than half of one.
std::optional<std::vector<VpdText>> read_text_section(const VpdReader& reader, std::string_view section);
