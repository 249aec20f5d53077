// The header at byte 0 of every overlay form file (extension "VFO"): the form
// filters write and read it, the user interface's form list checks it. A
// version 1 header ends before the wide name (96 bytes); version 2 is whole.
#pragma once

#include <platform/le.h>

#include <cstddef>
#include <cstdint>

struct FormFileHeader {
  unsigned char dwMagic[4];  // "VFO3"
  Le<uint16_t> wVersion;     // 2
  Le<uint16_t> wHeaderSize;  // 224
  unsigned char reserved1[8];
  // The form name in the ANSI code page, or all zero when it needs the wide
  // field.
  char szFormName[64];
  Le<int32_t> nPaperWidth;   // logical paper, 0.1 mm
  Le<int32_t> nPaperHeight;  // 0.1 mm
  Le<uint16_t> wKind;        // always 2; nothing reads it
  Le<uint16_t> wOrientation;  // 1 portrait, 2 landscape, 0 neither
  unsigned char reserved2[4];
  Le<char16_t> wszFormName[64];
};
static_assert(sizeof(FormFileHeader) == 224);
static_assert(offsetof(FormFileHeader, dwMagic) == 0);
static_assert(offsetof(FormFileHeader, wVersion) == 4);
static_assert(offsetof(FormFileHeader, wHeaderSize) == 6);
static_assert(offsetof(FormFileHeader, reserved1) == 8);
static_assert(offsetof(FormFileHeader, szFormName) == 16);
static_assert(offsetof(FormFileHeader, nPaperWidth) == 80);
static_assert(offsetof(FormFileHeader, nPaperHeight) == 84);
static_assert(offsetof(FormFileHeader, wKind) == 88);
static_assert(offsetof(FormFileHeader, wOrientation) == 90);
static_assert(offsetof(FormFileHeader, reserved2) == 92);
static_assert(offsetof(FormFileHeader, wszFormName) == 96);

inline constexpr unsigned char kFormMagic[4] = {'V', 'F', 'O', '3'};
// The part of the header every version has.
inline constexpr size_t kFormHeaderV1Size = offsetof(FormFileHeader, wszFormName);
