/*
 * Moves single record fields to and from a settings text: the field's kind picks between ANSI
 * text, wide text and a number, and numbers travel as 32-bit values. SectionCodec holds the
 * direction and calls the writer or the reader for a key, so one list of keys can serve both. Its
 * error state outlives a failing key, so callers run the whole list and ask result() once at the
 * end.
 */
#include "setting_fields.h"

#include <common/records/record_text.h>

#include <platform/errors.h>
#include <platform/le.h>
#include <platform/text.h>

#include <algorithm>
#include <string>

namespace {

// Widened to 32 bits as the text carries it.
DWORD integer_of(const unsigned char* p, OemFieldType type) {
  // Char and Short extend their sign, Byte and Word fill with zeros: the byte 0xFF goes out as -1
  // for Char and as 255 for Byte.
  switch (type) {
    case OemFieldType::Byte: return *p;
    case OemFieldType::Char: return static_cast<DWORD>(static_cast<int32_t>(static_cast<int8_t>(*p)));
    case OemFieldType::Short: return static_cast<DWORD>(static_cast<int32_t>(load_le<int16_t>(p)));
    case OemFieldType::Word: return load_le<uint16_t>(p);
    default: return load_le<uint32_t>(p);
  }
}

// The value stored in the field's width, or false when the field cannot hold
// it (a byte field given 300 would otherwise become 44).
bool store_integer(unsigned char* p, size_t size, int32_t value) {
  if (size == 1) {
    // The range joins the signed and the unsigned one because the kind isn't known here: -1 and
    // 255 both pass and both store 0xFF.
    if (value < -128 || value > 255) return false;
    *p = static_cast<unsigned char>(value);
  } else if (size == 2) {
    if (value < -32768 || value > 65535) return false;
    store_le<uint16_t>(p, static_cast<uint16_t>(value));
  } else {
    store_le<uint32_t>(p, static_cast<uint32_t>(value));
  }
  return true;
}

}  // namespace

BOOL WriteTextField(SettingDoc* doc, LPCWSTR section, LPCWSTR key, const unsigned char* p, size_t size,
                    OemFieldType type, UINT code_page) {
  switch (type) {
    case OemFieldType::Ansi:
      return set_doc_string_in_code_page(doc, section, key, read_ansi_field({reinterpret_cast<const char*>(p), size}),
                                         code_page);
    case OemFieldType::Wide: {
      const std::u16string text = read_wide_field({reinterpret_cast<const Le<char16_t>*>(p), size / 2});
      return SetDoc_SetStringW(doc, section, key, text.c_str());
    }
    default:
      return SetDoc_SetInt(doc, section, key, integer_of(p, type));
  }
}

BOOL ReadTextField(const SettingDoc* doc, LPCWSTR section, LPCWSTR key, unsigned char* p, size_t size,
                   OemFieldType type, UINT code_page) {
  switch (type) {
    // A text field holds as many characters as it has elements; only a
    // shorter text needs a NUL. The buffers have one element more than the
    // field so that a text filling it is read whole.
    case OemFieldType::Ansi: {
      std::string text(size + 1, '\0');
      if (!get_doc_string_in_code_page(doc, section, key, text, code_page)) return FALSE;
      // Copies size bytes, not the text's length, so zeros from the buffer overwrite whatever a
      // longer old text left behind.
      std::copy_n(text.begin(), size, p);
      return TRUE;
    }
    case OemFieldType::Wide: {
      auto* field = reinterpret_cast<Le<char16_t>*>(p);
      const size_t chars = size / 2;
      // Starts as the field's own text: a missing key leaves it.
      std::u16string text = read_wide_field({field, chars});
      const std::u16string before = text;
      text.resize(chars + 1, u'\0');
      if (!SetDoc_GetStringW(doc, section, key, text.data(), static_cast<DWORD>(chars + 1))) return FALSE;
      text.resize(platform::str_nlen(text.data(), chars));
      // An unchanged text isn't written back, so the bytes behind its NUL stay as they were.
      if (text != before) write_whole_wide_field({field, chars}, text);
      return TRUE;
    }
    default: {
      int32_t value = 0;
      if (!SetDoc_GetInt(doc, section, key, &value)) return FALSE;
      if (store_integer(p, size, value)) return TRUE;
      SetLastError(ERROR_INVALID_DATA);
      return FALSE;
    }
  }
}

void SectionCodec::field(std::u16string_view section, std::u16string_view key, void* base, size_t offset,
                         size_t size, OemFieldType type, UINT code_page) {
  const std::u16string s(section), k(key);
  auto* p = static_cast<unsigned char*>(base) + offset;
  merge(write_ ? WriteTextField(doc_, s.c_str(), k.c_str(), p, size, type, code_page)
               : ReadTextField(doc_, s.c_str(), k.c_str(), p, size, type, code_page));
}

void SectionCodec::number(std::u16string_view section, std::u16string_view key, DWORD& value) {
  // Goes through a four-byte copy in little-endian order, the layout field() works on; when a read
  // fails the bytes are unchanged and value comes back the same.
  unsigned char bytes[4];
  store_le<uint32_t>(bytes, value);
  field(section, key, bytes, 0, 4, OemFieldType::Dword);
  value = load_le<uint32_t>(bytes);
}

void SectionCodec::fail(DWORD error) {
  failed_ = true;
  error_ = error;
}

void SectionCodec::merge(BOOL ok) {
  // The last-error value has to be taken at once, before another call replaces it.
  if (!ok) fail(GetLastError());
}

BOOL SectionCodec::result() const {
  if (!failed_) return TRUE;
  SetLastError(error_);
  return FALSE;
}

// With "image", 2 and ".left" this gives "image2.left"; without a suffix, "Option" and 3 give
// "Option3".
std::u16string numbered_key(std::u16string_view prefix, long long n, std::u16string_view suffix) {
  std::u16string key(prefix);
  key += platform::to_utf16(std::to_string(n));
  key += suffix;
  return key;
}
