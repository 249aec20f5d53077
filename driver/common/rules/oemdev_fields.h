// The named fields of the stored records OEMDEV and DevOption as data: name
// (the key the settings text uses; arrays element by element as
// "PTInfoEach[3].szKey" or "SubTTFontName[5]"), offset, size and kind, in
// offset order. For code that walks a record field by field, such as a
// readable dump.
#pragma once

#include <common/records/devoption_record.h>
#include <common/tables/model_info.h>
#include <common/records/oemdev_record.h>

#include <platform/types.h>

#include <cstddef>
#include <span>
#include <string>
#include <vector>

enum class OemFieldType : uint8_t {
  Byte,    // BYTE
  Char,    // signed 8-bit
  Short,   // signed 16-bit
  Word,    // unsigned 16-bit
  Dword,   // 32-bit, written as a signed decimal
  Handle,  // 8 bytes, meaningless outside the process that set it
  Ansi,    // char[n]
  Wide,    // wchar[n]
  Bytes,   // opaque bytes: the enciphered credentials
};

struct OemField {
  std::string name;
  size_t offset;
  size_t size;
  OemFieldType type;
  // Ansi fields: the code page of their text. The Japanese font names are
  // stored in code page 932 whatever the ANSI code page is.
  UINT code_page;
};

const std::vector<OemField>& oemdev_fields();
// The reserved bytes of DevOption are not listed.
const std::vector<OemField>& devoption_fields();

// The value as one line of text: numbers in decimal (DWORDs signed, as the
// settings text writes them), texts quoted with control characters escaped.
// Enciphered credentials are never shown, only whether they are set.
std::string format_oemdev_value(const OEMDEV& dev, const OemField& field);

// Every field as "name = value" lines, then the import flag that shares bytes
// with szPDL and a comment saying whether the record is valid (and usable:
// refused_oemdev_value, the papers judged by model when there is one).
std::string format_oemdev_lines(const OEMDEV& dev, const ModelInfo* model = nullptr);
// The same for a field of any record (empty when it lies outside the record).
std::string format_record_field(std::span<const std::byte> record, const OemField& field);
