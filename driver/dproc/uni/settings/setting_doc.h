// The settings text: an ordered list of bracketed sections, each an ordered
// list of lines, most of them "key=value". Exported settings files, the
// favourite settings and the section codecs all go through it. A document
// keeps every line it was given (comments and empty lines too), so a text
// read and written again keeps its layout; values are looked up by exact,
// case-sensitive section name and key.
//
// Stored form: UTF-8 with a byte-order mark, lines ending in CR LF (a lone CR
// or LF stays inside its line). Results are BOOL-like or pointers; the reason
// of a failure is in the thread's last-error value.
#pragma once

#include <platform/types.h>
#include <platform/unique.h>

#include <cstdint>
#include <list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct SettingLine {
  std::u16string text;  // the line as read (without CR LF) or as built by a set operation
  int kind = 2;         // 0 comment, 1 key line with a non-empty key, 2 line with an empty key
  std::u16string key;
  std::u16string value;
};

// Hash of the index keys that also takes views: a lookup needs no copy of
// the name it looks for.
struct SettingTextHash {
  using is_transparent = void;
  size_t operator()(std::u16string_view text) const { return std::hash<std::u16string_view>{}(text); }
};
template <class T>
using SettingIndex = std::unordered_map<std::u16string, T, SettingTextHash, std::equal_to<>>;

struct SettingSection {
  std::u16string name;
  std::list<SettingLine> lines;
  // The first kind-1 line of every key: the codecs look up some 530 keys per
  // record, and a walk of the line list for each would make that quadratic.
  SettingIndex<std::list<SettingLine>::iterator> first_line;
};

struct SettingDoc {
  std::list<SettingSection> sections;
  // The first section of every name; later ones of the same name are kept
  // and written back, never found.
  SettingIndex<SettingSection*> first_section;
};

// Longest section name kept, and the longest key or value a lookup sees.
constexpr size_t kSettingNameChars = 255;
constexpr size_t kSettingKeyChars = 1023;
// Files above this are refused rather than read into memory: a settings file
// of every list the driver keeps is far below it.
constexpr uint64_t kSettingFileMaxBytes = 16u << 20;

// A whole file's bytes; none when it cannot be opened or read, or is above
// kSettingFileMaxBytes (ERROR_FILE_TOO_LARGE).
std::optional<std::vector<std::byte>> read_whole_file(LPCWSTR path);
// The lines of a text split at CR LF; a lone CR or LF stays in its line, and
// a text that ends with CR LF has no empty line after it.
std::vector<std::u16string_view> split_crlf_lines(std::u16string_view text);

SettingDoc* SetDoc_Create();
// count: UTF-16 units; 0 or a null text fails with ERROR_INVALID_PARAMETER.
SettingDoc* SetDoc_ParseText(LPCWSTR text, DWORD count);
// Refuses files above kSettingFileMaxBytes (ERROR_FILE_TOO_LARGE), text that
// is not UTF-8 (ERROR_NO_UNICODE_TRANSLATION) and files with nothing to read
// (ERROR_INVALID_DATA).
SettingDoc* SetDoc_LoadFile(LPCWSTR path);
// The text in a new global-heap buffer (no NUL), its size in bytes in *bytes.
LPWSTR SetDoc_ToText(const SettingDoc* doc, DWORD* bytes);
// The file is replaced only once the whole text is written.
BOOL SetDoc_SaveFile(const SettingDoc* doc, LPCWSTR path);
void SetDoc_Free(SettingDoc* doc);

// Whether the section holds the key with a value (an empty value reads as
// missing, as everywhere).
bool SetDoc_HoldsKey(const SettingDoc* doc, LPCWSTR section, LPCWSTR key);
// The raw value text, quotes and escapes untouched; an empty value reads as
// missing and gives the default.
BOOL SetDoc_GetValue(const SettingDoc* doc, LPCWSTR section, LPCWSTR key, LPCWSTR default_text, LPWSTR out,
                     DWORD out_chars);
BOOL SetDoc_SetValue(SettingDoc* doc, LPCWSTR section, LPCWSTR key, LPCWSTR value);
BOOL SetDoc_SetStringW(SettingDoc* doc, LPCWSTR section, LPCWSTR key, LPCWSTR text);
BOOL SetDoc_SetStringA(SettingDoc* doc, LPCWSTR section, LPCWSTR key, LPCSTR text);
// A missing key leaves the buffer exactly as it was.
BOOL SetDoc_GetStringW(const SettingDoc* doc, LPCWSTR section, LPCWSTR key, LPWSTR out, DWORD out_chars);
// A missing key gives the empty string; a buffer too small for the converted
// text fails with ERROR_INSUFFICIENT_BUFFER and is left as it was.
BOOL SetDoc_GetStringA(const SettingDoc* doc, LPCWSTR section, LPCWSTR key, LPSTR out, DWORD out_bytes);
BOOL SetDoc_SetInt(SettingDoc* doc, LPCWSTR section, LPCWSTR key, DWORD value);
// A missing key reads as 0; a number outside -2^31 .. 2^32-1 fails with
// ERROR_INVALID_DATA and leaves *out as it was.
BOOL SetDoc_GetInt(const SettingDoc* doc, LPCWSTR section, LPCWSTR key, int32_t* out);

// The ANSI string forms in a given code page (fields whose text is stored in
// a fixed code page whatever the system's is).
BOOL set_doc_string_in_code_page(SettingDoc* doc, LPCWSTR section, LPCWSTR key, std::string_view text, UINT code_page);
BOOL get_doc_string_in_code_page(const SettingDoc* doc, LPCWSTR section, LPCWSTR key, std::span<char> out,
                                  UINT code_page);

using UniqueSettingDoc = Unique<SettingDoc*, &SetDoc_Free>;
