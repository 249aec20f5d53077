// Dialog templates in the OS's two binary forms, written from and read back
// into a Dialog: the standard form (a DLGTEMPLATE header and DLGITEMTEMPLATE
// items) and the extended form (version 1, signature 0xFFFF, with help ids,
// 32-bit control ids and font weight, italic and charset).
#pragma once

#include "document.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace rescomp {

std::vector<uint8_t> write_dialog(const Dialog& d);
// Every count, name and item is checked against the bytes; errors name where.
Dialog read_dialog(std::span<const uint8_t> bytes, uint16_t id, const std::string& where);

}  // namespace rescomp
