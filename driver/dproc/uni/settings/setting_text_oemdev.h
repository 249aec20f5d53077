// The "OEMDEV" section of the settings text: one key per carried field of the
// private settings record, in a fixed order, both ways.
#pragma once

#include "setting_doc.h"

#include <common/rules/oemdev_fields.h>
#include <common/records/oemdev_record.h>

#include <array>
#include <span>
#include <vector>

inline constexpr char16_t kOemDevSection[] = u"OEMDEV";

// The groups a reader can leave out: the paper group, the copies and the tray
// media group (the first three restore items of a favourite).
using OemDevReadMask = std::array<BYTE, 3>;
inline constexpr OemDevReadMask kReadAllGroups = {1, 1, 1};

// The carried fields in the order the section holds them ("nOutputMethod"
// included).
const std::vector<const OemField*>& oemdev_text_fields();

// write: every carried field into the section (an existing key replaced in
// place, a new one appended). Otherwise read: every key the mask, the output
// method switch and the fixed-setting list (a 32-bit count and 64-byte
// entries; "SelectColor" keeps nColorMode) let through. A missing key gives
// 0 or the empty ANSI text and leaves wide text as it was. A value its field
// cannot hold is refused (ERROR_INVALID_DATA) and the field keeps its value.
// With OemDevMissingKeys::Keep a key the section lacks leaves its field as it
// was, whatever its kind (a settings file of another version of the driver
// imported over the user's settings). 1 when every key was handled;
// otherwise 0 with the last failure's error, after going through every key.
enum class OemDevMissingKeys { Clear, Keep };
BOOL SetDoc_OEMDEV(BOOL write, SettingDoc* doc, BOOL output_method, OEMDEV* record, const OemDevReadMask& mask,
                   std::span<const std::byte> fixed_settings, OemDevMissingKeys missing = OemDevMissingKeys::Clear);
