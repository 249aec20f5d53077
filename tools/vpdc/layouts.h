// Layouts of the fixed-size entries of model data sections. The driver's
// loaders fix these; a model names one per entry section ("[OutputTray]
// option"). A new layout is one more table here; its id is stored in the
// file's kind list, so ids are never reused or renumbered.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>
#include <string_view>

namespace vpdc {

enum class FieldType {
  AnsiRef,  // 32-bit offset of a NUL-terminated ANSI string
  WideRef,  // 32-bit offset of a NUL-terminated UTF-16 string
  I32,
  I16,
  U8,
  Chars,    // fixed ANSI field of size bytes, NUL-terminated within it
  Pairs,    // 32-bit count, then the 32-bit offset of that many 32-byte {key, value} rows
  Words,    // size / 4 signed 32-bit numbers, written "1 2 3" (missing ones are 0)
};

struct Field {
  std::string_view name;
  FieldType type;
  uint32_t offset;
  uint32_t size;       // Chars and Words: bytes
  uint32_t limit = 0;  // refs: the most characters the driver's field holds; 0: the section's rule
};

struct Layout {
  uint32_t id;
  std::string_view name;
  uint32_t size;
  std::span<const Field> fields;
};

std::span<const Layout> all_layouts();
const Layout* find_layout(std::string_view name);
const Layout* find_layout(uint32_t id);

// The field written before '=' (the entry's keyword) and the one written as
// the first value (its display text); -1 when the layout has none.
int key_field(const Layout& layout);

// A Pairs field as text: "KEY=VALUE" words separated by blanks, keys and
// values of at most 15 characters. Nullopt (and the reason) for other text.
using PairList = std::vector<std::pair<std::string, std::string>>;
std::optional<PairList> parse_pairs(std::string_view text, std::string& error);
std::string pairs_text(const PairList& pairs);
int label_field(const Layout& layout);
// Where an entry keeps the ANSI twin of its display text: the word before the
// UTF-16 display text, when the layout gives that word no other use; 0 for
// none. The twin is derived, never written in model text.
uint32_t narrow_label_offset(const Layout& layout);
// The ANSI twin of a display text (code page 1252, what the driver's ANSI
// readers take it as; characters it lacks become "?").
std::string narrow_label(const std::u16string& text);

// A Words field as text: at most count signed 32-bit numbers separated by
// blanks. Nullopt (and the reason) for other text.
std::optional<std::vector<int32_t>> parse_words(std::string_view text, size_t count, std::string& error);
// The numbers without the zeros at the end ("" when all are 0).
std::string words_text(const std::vector<int32_t>& words);

// What the driver's readers take of a string before its terminator.
constexpr size_t kMaxString = 290;
// The most characters a keyword of a model data section may have: the
// driver copies keywords into 32-byte fields.
constexpr size_t kMaxKeyword = 31;
// The most characters of a display text the driver keeps for the item keyword
// of section (one less than the field it fills); layout is the section's
// entry layout, or null for text sections.
size_t display_limit(std::string_view section, std::string_view keyword, const Layout* layout);

}  // namespace vpdc
