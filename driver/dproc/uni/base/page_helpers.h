// Small page framework services the settings model calls: the fixed-setting
// lookup, whether the host is the spreadsheet program, and the font lookup
// by face name.
#pragma once

#include <common/host/system_version.h>  // IsHostExcel

#include <platform/gdi.h>
#include <platform/types.h>

#include <cstddef>
#include <span>
#include <string_view>

// The fixed-setting list: a 32-bit count, then 64-byte entries of a feature
// name and its value (ANSI, 32 bytes each). 1 when an entry names feature
// (whole, ignoring case), else 0; a null list or name gives 0. Only entries
// the list's bytes hold are looked at.
int IsFixedSetting(std::span<const std::byte> list, LPCSTR feature);

// Appends text to the buffer of capacity characters as a line of its own
// (CR LF before it unless the buffer is empty), cut so that the whole stays
// within capacity - 1 characters; the buffer's last character is forced to
// the terminator first.
void AppendTextLine(LPWSTR buffer, size_t capacity, std::u16string_view text);

// 1 with out describing the TrueType font of exactly that face name (at
// most 32 characters): one whose italic byte equals italic first, else any
// of that face; out then has width and weight 0 and the italic flag. 0 with
// out untouched when no TrueType font has that face.
int FindFontByFace(HDC dc, LPCWSTR face, BYTE italic, LOGFONTW* out);
