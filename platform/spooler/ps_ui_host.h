// The PostScript UI host: what the print system does with a printer whose
// driver's configuration file is a UI plug-in. The host keeps a small core
// part of its own in every DEVMODE's driver-extra area (its length, 16-bit,
// at byte 8), followed by the plug-in's private part, and lets the plug-in
// size, default and merge that part together with the public fields.
#pragma once

#include <platform/devmode.h>
#include <platform/types.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace platform::spooler {

// The public fields of a printer's DEVMODE before anyone set them.
DEVMODEW public_devmode_defaults(std::u16string_view printer);
// Copies the public fields in's dmFields names, each where both DEVMODEs'
// dmSize hold it, and adds their bits to to's dmFields.
void merge_public_fields(DEVMODEW& to, const DEVMODEW* in);

// DocumentPropertiesW for a printer with a UI plug-in; nullopt when the
// printer's driver has none (or it cannot be bound). stored: the stored
// DEVMODE (empty when none).
std::optional<LONG> ps_ui_document_properties(HANDLE printer, std::u16string_view name, DEVMODEW* out,
                                              const DEVMODEW* in, DWORD mode, std::span<const std::byte> stored);

}  // namespace platform::spooler
