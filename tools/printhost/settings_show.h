// What the settings commands share with the others: the DEVMODE a user of a
// printer is given, and the one way settings are shown.
#pragma once

#include <platform/types.h>

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace printhost {

// The DEVMODE DocumentPropertiesW gives the user; empty when it gives none.
std::vector<std::byte> user_devmode(HANDLE printer, std::u16string_view printer_name);

// Prints the settings a DEVMODE holds as field = value lines (the exit
// status: 1 with a message when it holds no settings record of this driver).
int show_settings(std::span<const std::byte> devmode);

}  // namespace printhost
