/*
 * Holds a settings text as sections of lines and reads and sets values in it by section and key.
 * Loading turns strict UTF-8 into UTF-16, splits it into lines and files each under the last
 * header seen; saving walks the same sections back into text. Each line keeps its full text beside
 * the parsed key and value, so comments and odd lines survive a round trip. Lookups use an index
 * of pointers to sections and iterators to lines, so those containers must not move their elements
 * as they grow. The typed setters all end in SetDoc_SetValue.
 */
#include "setting_doc.h"

#include <common/host/whole_file_write.h>

#include <platform/boundary.h>
#include <platform/codepage.h>
#include <platform/errors.h>
#include <platform/files.h>
#include <platform/handles.h>
#include <platform/memory.h>
#include <platform/text.h>
#include <platform/utf8.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr std::u16string_view kLineEnd = u"\r\n";
constexpr unsigned char kByteOrderMark[] = {0xEF, 0xBB, 0xBF};
// The raw-value buffers of the string and number readers.
constexpr size_t kStringValueChars = 1024;
// Counts the terminator, so SetDoc_GetInt sees at most 63 characters of a value.
constexpr size_t kIntValueChars = 64;

using UniqueFile = Unique<HANDLE, &CloseHandle>;

BOOL fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

bool empty_text(LPCWSTR s) { return !s || !*s; }

std::u16string_view trimmed(std::u16string_view s) { return platform::trim(s, u" \t"); }

// Keys are cut to the same length when stored and when looked up. An overlong key therefore finds
// its line, and two keys that differ only beyond the limit are one key.
std::u16string_view lookup_key(std::u16string_view key) { return key.substr(0, kSettingKeyChars); }

// The section name of a header line, or nothing when the line is no header.
std::optional<std::u16string_view> header_name(std::u16string_view line) {
  const std::u16string_view t = trimmed(line);
  if (t.empty() || t.front() != u'[') return std::nullopt;
  // A name needs at least one character: in "[]" the bracket closes at 1 and the line is no
  // header. Text after the bracket is ignored, so "[Paper] x" names the section "Paper".
  const size_t close = t.find(u']', 1);
  if (close == std::u16string_view::npos || close < 2) return std::nullopt;
  return t.substr(1, close - 1).substr(0, kSettingNameChars);
}

// Sorts a line into kind 0, a comment; kind 1, a line with a key; or kind 2, one without, such as
// an empty line or "=x". Only kind 1 enters the index. The text is kept whole even where key or
// value is cut.
SettingLine make_line(std::u16string_view text) {
  SettingLine line;
  line.text = std::u16string(text);
  const std::u16string_view t = trimmed(text);
  if (!t.empty() && t.front() == u';') {
    line.kind = 0;
    return line;
  }
  const size_t eq = text.find(u'=');
  if (eq == std::u16string_view::npos) {
    // No "=": the whole line, spaces and all, is the key.
    line.key = std::u16string(lookup_key(text));
  } else {
    // The first "=" splits the line: " a = b=c " has the key "a" and the value "b=c".
    line.key = std::u16string(lookup_key(trimmed(text.substr(0, eq))));
    line.value = std::u16string(trimmed(text.substr(eq + 1)).substr(0, kSettingKeyChars));
  }
  line.kind = line.key.empty() ? 2 : 1;
  return line;
}

// The line "key=value" as make_line would read it, built straight from its
// parts when they read back as themselves (no blanks at their ends, no "="
// or leading ";" in the key, both short enough to be kept whole).
SettingLine plain_line(std::u16string_view key, std::u16string_view value) {
  const auto blank = [](char16_t c) { return c == u' ' || c == u'\t'; };
  const bool plain = !key.empty() && key.size() <= kSettingKeyChars && value.size() <= kSettingKeyChars &&
                     key.front() != u';' && !blank(key.front()) && !blank(key.back()) &&
                     key.find(u'=') == std::u16string_view::npos && !value.empty() && !blank(value.front()) &&
                     !blank(value.back());
  // Anything that parsing would change goes through make_line, so the stored key and value match
  // what a reload of the line would give.
  if (!plain) {
    std::u16string text(key);
    text += u'=';
    text += value;
    return make_line(text);
  }
  SettingLine line;
  line.text.reserve(key.size() + 1 + value.size());
  line.text.append(key).append(1, u'=').append(value);
  line.key = std::u16string(key);
  line.value = std::u16string(value);
  line.kind = 1;
  return line;
}

SettingSection& append_section(SettingDoc& doc, std::u16string_view name) {
  SettingSection& section = doc.sections.emplace_back();
  section.name = std::u16string(name.substr(0, kSettingNameChars));
  // try_emplace keeps the first section of a repeated name. Later ones are still stored and
  // written out, but lookups do not reach them.
  doc.first_section.try_emplace(section.name, &section);
  return section;
}

void append_line(SettingSection& section, SettingLine line) {
  section.lines.push_back(std::move(line));
  const auto it = std::prev(section.lines.end());
  // Here too the first line of a repeated key wins, and the later ones are merely carried along.
  if (it->kind == 1) section.first_line.try_emplace(it->key, it);
}

// Must start from an empty index, because try_emplace would leave stale entries in place. Walking
// the lines in order lets the first of equal keys win again.
void rebuild_index(SettingSection& section) {
  section.first_line.clear();
  for (auto it = section.lines.begin(); it != section.lines.end(); ++it)
    if (it->kind == 1) section.first_line.try_emplace(it->key, it);
}

SettingSection* find_section(const SettingDoc& doc, std::u16string_view name) {
  const auto it = doc.first_section.find(name.substr(0, kSettingNameChars));
  return it == doc.first_section.end() ? nullptr : it->second;
}

// Null when either the section or the key is missing; callers treat an empty value the same way.
const SettingLine* find_line(const SettingDoc& doc, std::u16string_view section, std::u16string_view key) {
  const SettingSection* s = find_section(doc, section);
  if (!s) return nullptr;
  const auto it = s->first_line.find(lookup_key(key));
  return it == s->first_line.end() ? nullptr : &*it->second;
}

void parse_into(SettingDoc& doc, std::u16string_view text) {
  SettingSection* current = nullptr;
  for (const std::u16string_view line : split_crlf_lines(text)) {
    if (const auto name = header_name(line)) {
      current = &append_section(doc, *name);
    } else {
      // Lines ahead of the first header go into a section with an empty name, which is written
      // back without a header line. valid_lookup refuses empty section names, so these lines can
      // be kept but not addressed.
      if (!current) current = &append_section(doc, u"");
      append_line(*current, make_line(line));
    }
  }
}

// Two passes over the same rules: the size first, so the text is built in
// one allocation of exactly its length.
template <class Sink>
void walk_text(const SettingDoc& doc, Sink&& put) {
  // Starts as "no key line", and a section without lines leaves the kind as it was. The separator
  // is read back as a line of kind 2, so saving a loaded text again does not add a second one.
  int last_kind = 2;
  for (auto s = doc.sections.begin(); s != doc.sections.end(); ++s) {
    if (!s->name.empty()) {
      put(u"[");
      put(s->name);
      put(u"]\r\n");
    }
    for (const SettingLine& line : s->lines) {
      put(line.text);
      put(kLineEnd);
      last_kind = line.kind;
    }
    // One empty line between a section that ends in a key line and the next.
    if (last_kind == 1 && std::next(s) != doc.sections.end()) put(kLineEnd);
  }
}

std::u16string to_text(const SettingDoc& doc) {
  size_t size = 0;
  walk_text(doc, [&](std::u16string_view piece) { size += piece.size(); });
  std::u16string text;
  text.reserve(size);
  walk_text(doc, [&](std::u16string_view piece) { text += piece; });
  return text;
}

// The quotes keep blanks at the ends from being trimmed off, and writing line breaks as two
// characters keeps the value on one line.
std::u16string escaped(std::u16string_view text) {
  std::u16string out = u"\"";
  for (char16_t c : text) {
    switch (c) {
      case u'\n': out += u"\\n"; break;
      case u'\r': out += u"\\r"; break;
      case u'"': out += u"\\\""; break;
      case u'\'': out += u"\\'"; break;
      case u'\\': out += u"\\\\"; break;
      default: out += c;
    }
  }
  out += u'"';
  return out;
}

// The raw value as the string readers see it: at most 1023 characters, or
// nothing when the key is missing or its value empty.
std::optional<std::u16string_view> string_value(const SettingDoc& doc, LPCWSTR section, LPCWSTR key) {
  const SettingLine* line = find_line(doc, section, key);
  if (!line || line->value.empty()) return std::nullopt;
  return std::u16string_view(line->value).substr(0, kStringValueChars - 1);
}

// max_chars limits the characters produced, not those read. A closing quote is dropped only after
// an opening one; text without quotes is still unescaped.
std::u16string unescaped(std::u16string_view raw, size_t max_chars) {
  if (!raw.empty() && raw.front() == u'"') {
    raw.remove_prefix(1);
    // A lone double quote is both the opening and the only character.
    if (!raw.empty() && raw.back() == u'"') raw.remove_suffix(1);
  }
  std::u16string out;
  for (size_t i = 0; i < raw.size() && out.size() < max_chars; ++i) {
    if (raw[i] != u'\\') {
      out += raw[i];
      continue;
    }
    // A backslash with nothing after it is dropped.
    if (++i == raw.size()) break;
    switch (raw[i]) {
      case u'n': out += u'\n'; break;
      case u'r': out += u'\r'; break;
      case u'"':
      case u'\'':
      case u'\\': out += raw[i]; break;
      default: break;  // an unknown escape drops both characters
    }
  }
  return out;
}

bool valid_lookup(const SettingDoc* doc, LPCWSTR section, LPCWSTR key) {
  return doc && !empty_text(section) && !empty_text(key);
}

// Digits after an optional sign; whatever follows the digits is ignored.
// Nothing when the number lies outside what a 32-bit field can be given.
std::optional<int32_t> parse_decimal(std::u16string_view text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  // Accepts both signed and unsigned 32-bit values, from -2147483648 to 4294967295.
  constexpr int64_t kMax = 0xFFFFFFFFll;
  int64_t value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10 + (text[i] - u'0');
    if (value > kMax + 1) value = kMax + 1;  // stays out of range, never overflows
  }
  if (negative) value = -value;
  if (value < INT32_MIN || value > kMax) return std::nullopt;
  // Values from 2147483648 up wrap to the negative number with the same bits: 4294967295 becomes
  // -1. Text without digits gives 0, and "12abc" gives 12.
  return static_cast<int32_t>(static_cast<uint32_t>(value));
}

}  // namespace

// An empty file gives an empty vector, while an empty optional means failure, with the reason in
// the last error.
std::optional<std::vector<std::byte>> read_whole_file(LPCWSTR path) {
  const HANDLE opened =
      CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return std::nullopt;
  UniqueFile file(opened);
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.get(), &size)) return std::nullopt;
  // Checked before the buffer is sized, so the limit also bounds the allocation.
  if (size.QuadPart < 0 || static_cast<uint64_t>(size.QuadPart) > kSettingFileMaxBytes) {
    SetLastError(ERROR_FILE_TOO_LARGE);
    return std::nullopt;
  }
  std::vector<std::byte> bytes(static_cast<size_t>(size.QuadPart));
  // One ReadFile may deliver less than was asked for, so reading goes on until the size taken
  // above is reached.
  for (size_t done = 0; done < bytes.size();) {
    DWORD got = 0;
    if (!ReadFile(file.get(), bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &got, nullptr))
      return std::nullopt;
    if (got == 0) {
      SetLastError(ERROR_HANDLE_EOF);  // the file shrank under us
      return std::nullopt;
    }
    done += got;
  }
  return bytes;
}

// The views point into text, which must outlive them. "a\r\nb\r\n" gives "a" and "b", an empty
// text gives one empty line, and a lone "\n" does not end a line.
std::vector<std::u16string_view> split_crlf_lines(std::u16string_view text) {
  std::vector<std::u16string_view> lines;
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find(kLineEnd, start);
    const bool last = end == std::u16string_view::npos;
    if (last) end = text.size();
    // A text that ends with CR LF has no empty line after it.
    if (last && start == text.size() && start > 0) break;
    lines.push_back(text.substr(start, end - start));
    if (last) break;
    start = end + kLineEnd.size();
  }
  return lines;
}

// The caller owns the document and must give it back to SetDoc_Free.
SettingDoc* SetDoc_Create() {
  return win32_guard([]() -> SettingDoc* { return std::make_unique<SettingDoc>().release(); });
}

void SetDoc_Free(SettingDoc* doc) { std::unique_ptr<SettingDoc> owned(doc); }

// count is in characters and sets the length, so text needs no terminator. Without text or with a
// count of 0 the call fails with ERROR_INVALID_PARAMETER.
SettingDoc* SetDoc_ParseText(LPCWSTR text, DWORD count) {
  if (!text || count == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return win32_guard([&]() -> SettingDoc* {
    auto doc = std::make_unique<SettingDoc>();
    // The unique_ptr holds the document until parsing is done, so an exception on the way frees
    // it.
    parse_into(*doc, std::u16string_view(text, count));
    return doc.release();
  });
}

SettingDoc* SetDoc_LoadFile(LPCWSTR path) {
  if (empty_text(path)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return win32_guard([&]() -> SettingDoc* {
    const auto bytes = read_whole_file(path);
    if (!bytes) return nullptr;
    std::string_view utf8(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    // The byte order mark is optional when reading, though SetDoc_SaveFile writes one.
    if (utf8.size() >= 3 && std::memcmp(utf8.data(), kByteOrderMark, 3) == 0) utf8.remove_prefix(3);
    std::u16string text;
    // A settings file that is not UTF-8 was not written by this system:
    // refuse it rather than guess at what its bytes meant.
    if (!platform::utf8_to_utf16_strict(utf8, text)) {
      SetLastError(ERROR_NO_UNICODE_TRANSLATION);
      return nullptr;
    }
    // The text ends at the first zero character. A file that is empty, holds just the mark or
    // starts with a zero is refused as invalid data below.
    if (const size_t nul = text.find(u'\0'); nul != std::u16string::npos) text.resize(nul);
    if (text.empty()) {
      SetLastError(ERROR_INVALID_DATA);
      return nullptr;
    }
    return SetDoc_ParseText(text.data(), static_cast<DWORD>(text.size()));
  });
}

// The caller frees the buffer with GlobalFree. bytes receives the size in bytes, not characters,
// and since no terminator is added the caller needs that size to find the end.
LPWSTR SetDoc_ToText(const SettingDoc* doc, DWORD* bytes) {
  if (!doc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return win32_guard([&]() -> LPWSTR {
    const std::u16string text = to_text(*doc);
    const size_t size = text.size() * sizeof(char16_t);
    // The size has to fit the DWORD reported to the caller.
    if (size > 0xFFFFFFFFu) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    // Never a zero-byte block: an empty document still gets a buffer.
    auto* buffer = static_cast<LPWSTR>(GlobalAlloc(GMEM_FIXED, size ? size : sizeof(char16_t)));
    if (!buffer) return nullptr;
    std::memcpy(buffer, text.data(), size);
    if (bytes) *bytes = static_cast<DWORD>(size);
    return buffer;
  });
}

BOOL SetDoc_SaveFile(const SettingDoc* doc, LPCWSTR path) {
  if (!doc || empty_text(path)) return fail(ERROR_INVALID_PARAMETER);
  return win32_guard([&]() -> BOOL {
    // Converted completely before WriteWholeFile is called, so text that cannot be converted
    // leaves the file on disk alone.
    std::string utf8;
    // Sized by the converter, not guessed: Japanese text takes three bytes
    // per UTF-16 unit. A lone surrogate has no UTF-8 form.
    if (!platform::utf16_to_utf8_strict(to_text(*doc), utf8)) return fail(ERROR_NO_UNICODE_TRANSLATION);
    return WriteWholeFile(path, {std::as_bytes(std::span(kByteOrderMark)), std::as_bytes(std::span(utf8))});
  });
}

// A key with an empty value counts as not held, in line with the readers, which fall back to the
// default in that case.
bool SetDoc_HoldsKey(const SettingDoc* doc, LPCWSTR section, LPCWSTR key) {
  if (!valid_lookup(doc, section, key)) return false;
  const SettingLine* line = find_line(*doc, section, key);
  return line && !line->value.empty();
}

// Hands out the raw value, quotes and escapes included. A missing or empty value gives
// default_text, and a null default gives an empty text.
BOOL SetDoc_GetValue(const SettingDoc* doc, LPCWSTR section, LPCWSTR key, LPCWSTR default_text, LPWSTR out,
                     DWORD out_chars) {
  if (!valid_lookup(doc, section, key) || !out || out_chars == 0) return fail(ERROR_INVALID_PARAMETER);
  return win32_guard([&]() -> BOOL {
    const SettingLine* line = find_line(*doc, section, key);
    std::u16string_view value = line && !line->value.empty() ? std::u16string_view(line->value)
                                                             : std::u16string_view(default_text ? default_text : u"");
    // Cut to leave room for the terminator; a longer value is shortened without an error.
    value = value.substr(0, out_chars - 1);
    // Clears all of out, so out_chars must be its true size and default_text must not lie inside
    // it.
    std::memset(out, 0, out_chars * sizeof(char16_t));
    std::memcpy(out, value.data(), value.size() * sizeof(char16_t));
    return TRUE;
  });
}

BOOL SetDoc_SetValue(SettingDoc* doc, LPCWSTR section, LPCWSTR key, LPCWSTR value) {
  if (!valid_lookup(doc, section, key) || empty_text(value)) return fail(ERROR_INVALID_PARAMETER);
  return win32_guard([&]() -> BOOL {
    const std::u16string_view k(key), v(value);
    SettingLine line = plain_line(k, v);
    // A missing section is added at the end of the document, after the line has been built.
    SettingSection* s = find_section(*doc, section);
    if (!s) s = &append_section(*doc, section);
    // True for ordinary keys. A key such as "a=b" with value "c" fails here, because its line
    // "a=b=c" reads back as key "a" and value "b=c".
    if (line.kind == 1 && line.key == lookup_key(k)) {
      // The key reads back as itself: one look in the index finds its line
      // or makes its entry.
      const auto [at, added] = s->first_line.try_emplace(line.key, s->lines.end());
      if (!added) {
        *at->second = std::move(line);
        return TRUE;
      }
      try {
        s->lines.push_back(std::move(line));
      } catch (...) {
        // The entry made above still points at the end of the list; left behind, it would send the
        // next lookup to a line that does not exist.
        s->first_line.erase(at);
        throw;
      }
      at->second = std::prev(s->lines.end());
      return TRUE;
    }
    // Looks for the key as given, which can match a line without "=", since such a line keeps its
    // blanks as part of the key.
    const auto found = s->first_line.find(lookup_key(k));
    if (found == s->first_line.end()) {
      append_line(*s, std::move(line));
      return TRUE;
    }
    // Compared before the old line is overwritten. While the key stays the same, the index entry
    // remains right and no rebuild is needed.
    const bool same_key = line.kind == 1 && line.key == found->second->key;
    *found->second = std::move(line);
    // A key that does not read back as itself (spaces, an "=" inside) moved
    // the line to another key.
    if (!same_key) rebuild_index(*s);
    return TRUE;
  });
}

// An empty text is allowed: it is stored as a pair of quotes, so SetDoc_SetValue does not see an
// empty value.
BOOL SetDoc_SetStringW(SettingDoc* doc, LPCWSTR section, LPCWSTR key, LPCWSTR text) {
  if (!text) return fail(ERROR_INVALID_PARAMETER);
  return win32_guard([&]() -> BOOL { return SetDoc_SetValue(doc, section, key, escaped(text).c_str()); });
}

// Widened first and escaped afterwards, so escaping works on whole UTF-16 characters and not on
// bytes of a multibyte one.
BOOL set_doc_string_in_code_page(SettingDoc* doc, LPCWSTR section, LPCWSTR key, std::string_view text,
                                 UINT code_page) {
  return win32_guard([&]() -> BOOL {
    return SetDoc_SetValue(doc, section, key, escaped(platform::mb_to_wide(text, code_page)).c_str());
  });
}

BOOL SetDoc_SetStringA(SettingDoc* doc, LPCWSTR section, LPCWSTR key, LPCSTR text) {
  if (!text) return fail(ERROR_INVALID_PARAMETER);
  return set_doc_string_in_code_page(doc, section, key, text, CP_ACP);
}

BOOL SetDoc_GetStringW(const SettingDoc* doc, LPCWSTR section, LPCWSTR key, LPWSTR out, DWORD out_chars) {
  if (!valid_lookup(doc, section, key) || !out || out_chars == 0) return fail(ERROR_INVALID_PARAMETER);
  return win32_guard([&]() -> BOOL {
    const auto raw = string_value(*doc, section, key);
    if (!raw) return TRUE;  // missing: the caller's text stays
    // Limited after unescaping, so an escape pair uses one place in out, and one place stays for
    // the terminator.
    const std::u16string text = unescaped(*raw, out_chars - 1);
    std::memset(out, 0, out_chars * sizeof(char16_t));
    std::memcpy(out, text.data(), text.size() * sizeof(char16_t));
    return TRUE;
  });
}

// Differs from the wide reader in two ways: a missing key clears out, and a text that does not fit
// fails instead of being cut.
BOOL get_doc_string_in_code_page(const SettingDoc* doc, LPCWSTR section, LPCWSTR key, std::span<char> out,
                                 UINT code_page) {
  if (!valid_lookup(doc, section, key) || out.empty()) return fail(ERROR_INVALID_PARAMETER);
  return win32_guard([&]() -> BOOL {
    const auto raw = string_value(*doc, section, key);
    const std::string text =
        raw ? platform::wide_to_mb(unescaped(*raw, kStringValueChars - 1), code_page) : std::string();
    // Equal length is refused as well, because the terminator needs a byte. out keeps its content
    // in that case.
    if (text.size() >= out.size()) return fail(ERROR_INSUFFICIENT_BUFFER);
    std::memset(out.data(), 0, out.size());
    std::memcpy(out.data(), text.data(), text.size());
    return TRUE;
  });
}

BOOL SetDoc_GetStringA(const SettingDoc* doc, LPCWSTR section, LPCWSTR key, LPSTR out, DWORD out_bytes) {
  if (!out) return fail(ERROR_INVALID_PARAMETER);
  return get_doc_string_in_code_page(doc, section, key, std::span<char>(out, out_bytes), CP_ACP);
}

BOOL SetDoc_SetInt(SettingDoc* doc, LPCWSTR section, LPCWSTR key, DWORD value) {
  return win32_guard([&]() -> BOOL {
    // "%d": values of 2^31 and above are written as negative numbers.
    const auto number = static_cast<int32_t>(value);
    char16_t text[12] = {};  // sign, ten digits, terminator
    char16_t* at = std::end(text) - 1;
    // Negated as unsigned, since the smallest number has no positive int32_t counterpart:
    // -2147483648 gives 2147483648 here.
    uint32_t rest = number < 0 ? 0u - static_cast<uint32_t>(number) : static_cast<uint32_t>(number);
    // Digits are written from the end of the buffer backwards. The test comes last so that 0 still
    // yields one digit, and at ends on the first character of the text.
    do {
      *--at = static_cast<char16_t>(u'0' + rest % 10);
      rest /= 10;
    } while (rest);
    if (number < 0) *--at = u'-';
    return SetDoc_SetValue(doc, section, key, at);
  });
}

// A missing key reads as 0 and succeeds. On failure out keeps its value, so a caller can set a
// default beforehand for numbers that are refused.
BOOL SetDoc_GetInt(const SettingDoc* doc, LPCWSTR section, LPCWSTR key, int32_t* out) {
  if (!out) return fail(ERROR_INVALID_PARAMETER);
  char16_t raw[kIntValueChars];
  if (!SetDoc_GetValue(doc, section, key, u"0", raw, kIntValueChars)) return FALSE;
  // A number no field can hold is refused rather than wrapped into one.
  const auto value = parse_decimal(raw);
  if (!value) return fail(ERROR_INVALID_DATA);
  *out = *value;
  return TRUE;
}
