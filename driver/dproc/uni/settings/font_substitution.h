// The settings record's TrueType-to-printer font substitution pairs, as the
// font settings dialog stores them: names in the system ANSI code page, each
// field keeping a terminator.
#pragma once

#include <common/records/oemdev_record.h>

#include <cstdint>
#include <string_view>

// Pair i (below 27) from a TrueType and a printer font name: each at most 31
// bytes, cut on a character boundary and zero-filled; the TrueType field's
// byte sum; the printer font's index.
void SetSubFontPair(OEMDEV& d, size_t i, std::u16string_view truetype, std::u16string_view printer, BYTE index);
// Whether a name field holds name as SetSubFontPair would store it.
bool SubFontNameEquals(const char (&field)[kSubFontNameBytes], std::u16string_view name);
// The sum of all 32 bytes of a name field, each taken as unsigned.
uint32_t SubFontNameSum(const char (&name)[kSubFontNameBytes]);
// The pairs in use; a stored count above 27 reads as 27.
size_t SubFontEntryCount(const OEMDEV& d);
