/*
 * Moves text between strings and character fields of fixed size. Reading stops at the first NUL or
 * at the end of the field, so a full field needs no terminator. Writing cuts text that does not
 * fit, fills the rest of the field with zeros so that no old text stays behind, and returns false
 * when something was cut.
 */
#include <platform/field_text.h>

#include <algorithm>

namespace platform {

namespace {

template <class Ch>
std::basic_string_view<Ch> until_nul(std::span<const Ch> field) {
  return {field.data(), static_cast<size_t>(std::find(field.begin(), field.end(), Ch(0)) - field.begin())};
}

// kept must not be longer than field: the copy loop has no bound of its own, so callers cut the
// text first.
template <class Field, class Ch>
void fill_field(std::span<Field> field, std::basic_string_view<Ch> kept) {
  size_t i = 0;
  for (const Ch c : kept) field[i++] = Field(c);
  for (; i < field.size(); ++i) field[i] = Field(0);
}

}  // namespace

std::u16string_view from_fixed(std::span<const char16_t> field) { return until_nul(field); }
std::string_view from_fixed(std::span<const char> field) { return until_nul(field); }

std::u16string read_wide_field(std::span<const Le<char16_t>> field) {
  std::u16string s;
  for (const auto& c : field) {
    const char16_t u = c.get();
    if (u == u'\0') break;
    s.push_back(u);
  }
  return s;
}

// With max_units 2, the letter A followed by a surrogate pair has 3 units; the cut at 2 would keep
// the first half of the pair, so the result is 1.
size_t wide_prefix_length(std::u16string_view text, size_t max_units) {
  if (text.size() <= max_units) return text.size();
  size_t n = max_units;
  // The unit after the cut is the second half of a pair whose first half
  // would be kept alone.
  if (n > 0 && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
  return n;
}

bool copy_to_fixed(std::span<char16_t> field, std::u16string_view text) {
  // An empty field has no room for a NUL, and size() - 1 below would wrap around to a huge length.
  if (field.empty()) return text.empty();
  const size_t n = wide_prefix_length(text, field.size() - 1);
  fill_field(field, text.substr(0, n));
  return n == text.size();
}

bool write_wide_field(std::span<Le<char16_t>> field, std::u16string_view text) {
  if (field.empty()) return text.empty();
  const size_t n = wide_prefix_length(text, field.size() - 1);
  size_t i = 0;
  for (const char16_t c : text.substr(0, n)) field[i++].set(c);
  for (; i < field.size(); ++i) field[i].set(u'\0');
  return n == text.size();
}

// The text may use the last unit too, and then no NUL follows it. An empty field needs no special
// case, since nothing is subtracted from its size.
bool write_whole_wide_field(std::span<Le<char16_t>> field, std::u16string_view text) {
  const size_t n = wide_prefix_length(text, field.size());
  size_t i = 0;
  for (const char16_t c : text.substr(0, n)) field[i++].set(c);
  for (; i < field.size(); ++i) field[i].set(u'\0');
  return n == text.size();
}

bool copy_to_fixed(std::span<char> field, std::string_view text, UINT code_page) {
  if (field.empty()) return text.empty();
  const size_t n = ansi_prefix_length(text, field.size() - 1, code_page);
  fill_field(field, text.substr(0, n));
  return n == text.size();
}

}  // namespace platform
