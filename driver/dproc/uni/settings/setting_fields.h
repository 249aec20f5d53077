// One field of a stored record as one key of the settings text: numbers
// widened to 32 bits (signed fields with their sign), ANSI and wide texts
// quoted. Every section codec goes through these, so all of them read and
// write a field of a given kind alike.
#pragma once

#include "setting_doc.h"

#include <common/rules/oemdev_fields.h>

#include <platform/codepage.h>
#include <platform/types.h>

#include <cstddef>
#include <string>
#include <string_view>

// The field's bytes at p, size bytes of the given kind.
BOOL WriteTextField(SettingDoc* doc, LPCWSTR section, LPCWSTR key, const unsigned char* p, size_t size,
                    OemFieldType type, UINT code_page = CP_ACP);
// A missing key gives 0 or the empty ANSI text and leaves wide text as it
// was. A number the field cannot hold is refused with ERROR_INVALID_DATA and
// the field keeps its value, as does an ANSI text longer than its field.
BOOL ReadTextField(const SettingDoc* doc, LPCWSTR section, LPCWSTR key, unsigned char* p, size_t size,
                   OemFieldType type, UINT code_page = CP_ACP);

// Runs a section's keys in either direction and keeps the outcome: a failing
// key is remembered and the next one still runs.
class SectionCodec {
 public:
  SectionCodec(bool write, SettingDoc* doc) : write_(write), doc_(doc) {}
  bool writing() const { return write_; }
  SettingDoc* doc() const { return doc_; }
  void field(std::u16string_view section, std::u16string_view key, void* base, size_t offset, size_t size,
             OemFieldType type, UINT code_page = CP_ACP);
  // A number kept outside a record (a count): read or written as a DWORD.
  void number(std::u16string_view section, std::u16string_view key, DWORD& value);
  void fail(DWORD error);
  void merge(BOOL ok);  // another codec's result, its error in the last-error value
  // TRUE, or FALSE with the last failure's error in the last-error value.
  BOOL result() const;

 private:
  bool write_;
  SettingDoc* doc_;
  bool failed_ = false;
  DWORD error_ = ERROR_SUCCESS;
};

// "prefix" n "suffix", the number in decimal.
std::u16string numbered_key(std::u16string_view prefix, long long n, std::u16string_view suffix = {});
