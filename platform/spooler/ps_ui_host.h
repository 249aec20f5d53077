// The PostScript UI host: what the print system does with a printer whose
// driver's configuration file is a UI plug-in. The host keeps a small core
// part of its own in every DEVMODE's driver-extra area (its length, 16-bit,
// at byte 8), followed by the plug-in's private part, and lets the plug-in
// size, default and merge that part together with the public fields.
#pragma once

#include <platform/comptr.h>
#include <platform/devmode.h>
#include <platform/loader.h>
#include <platform/print_oem.h>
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

// A bound plug-in: the module outlives the object it handed out.
struct BoundPlugIn {
  UniqueHModule module;
  ComPtr<IPrintOemUI> ui;
  size_t private_size = 0;
};
// The UI object of the plug-in the printer's driver names as its
// configuration file, with the host's driver services published to it and
// its private part sized; nullopt when there is none.
std::optional<BoundPlugIn> bind_plugin(HANDLE printer);

// DocumentPropertiesW for a printer with a UI plug-in; nullopt when the
// printer's driver has none (or it cannot be bound). stored: the stored
// DEVMODE (empty when none).
std::optional<LONG> ps_ui_document_properties(HANDLE printer, std::u16string_view name, DEVMODEW* out,
                                              const DEVMODEW* in, DWORD mode, std::span<const std::byte> stored);

}  // namespace platform::spooler
