/*
 * Puts TrueType and printer font names into the settings record and checks names against it.
 * SetSubFontPair and SubFontNameEquals both build their bytes with store_name, so a name too long
 * for the field still compares equal to its own cut form.
 */
#include "font_substitution.h"

#include <platform/codepage.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

void store_name(char (&field)[kSubFontNameBytes], std::u16string_view name) {
  const std::string ansi = platform::wide_to_mb(name);
  const size_t n = platform::ansi_prefix_length(ansi, kSubFontNameBytes - 1);
  // Clears old bytes as well as ending the name: SubFontNameSum adds the whole field, so leftovers
  // would change the sum.
  std::memset(field, 0, sizeof field);
  std::memcpy(field, ansi.data(), n);
}

}  // namespace

void SetSubFontPair(OEMDEV& d, size_t i, std::u16string_view truetype, std::u16string_view printer, BYTE index) {
  if (i >= kSubFontRows) return;
  store_name(d.SubTTFontName[i], truetype);
  store_name(d.SubPrnFontName[i], printer);
  d.SubTTFontNameNumber[i].set(SubFontNameSum(d.SubTTFontName[i]));
  d.bySubPrnFontIndex[i] = index;
}

bool SubFontNameEquals(const char (&field)[kSubFontNameBytes], std::u16string_view name) {
  char stored[kSubFontNameBytes];
  store_name(stored, name);
  return std::strncmp(stored, field, kSubFontNameBytes) == 0;
}

uint32_t SubFontNameSum(const char (&name)[kSubFontNameBytes]) {
  uint32_t sum = 0;
  for (char c : name) sum += static_cast<unsigned char>(c);
  return sum;
}

size_t SubFontEntryCount(const OEMDEV& d) { return std::min<size_t>(d.SubFontEntryNum.get(), kSubFontRows); }
