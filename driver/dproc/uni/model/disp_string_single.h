// A single text of the model data for another library: the UI plug-in takes
// its page titles this way, from the model data file beside its own module.
#pragma once

#include <platform/types.h>

#include <span>
#include <string_view>

// The text of the first item of section whose keyword is keyword (ignoring
// ASCII case), from "devproc.VPD" in the folder of module. True when the
// file, the section and the item are there; text then takes the item's text
// (at most text.size() - 1 characters and a NUL) unless that is empty.
// False, with text untouched, otherwise.
bool read_single_text(HMODULE module, std::string_view section, std::string_view keyword, std::span<char16_t> text);
