#include "form_file.h"

#include <platform/codepage.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr size_t kNameCapacity = 63;  // both name fields keep a NUL

bool is_high_surrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

// The narrow form of name, or false when some character has no form in the
// ANSI code page. Characters are converted one at a time so that the cut
// never splits one.
bool narrow_name(std::u16string_view name, std::string* out) {
  bool cut = false;
  for (size_t i = 0; i < name.size();) {
    const size_t units = is_high_surrogate(name[i]) && i + 1 < name.size() ? 2 : 1;
    char bytes[8];
    BOOL substituted = FALSE;
    const int n = WideCharToMultiByte(CP_ACP, 0, name.data() + i, static_cast<int>(units), bytes, sizeof bytes,
                                      "?", &substituted);
    if (n <= 0 || substituted) return false;
    // Past the cut the rest is only converted: the whole name must have a
    // narrow form for the narrow field to be chosen.
    cut = cut || out->size() + static_cast<size_t>(n) > kNameCapacity;
    if (!cut) out->append(bytes, static_cast<size_t>(n));
    i += units;
  }
  return true;
}

}  // namespace

FormFileHeader MakeFormFileHeader(std::u16string_view form_name, int32_t paper_width, int32_t paper_height,
                                  int32_t orientation_index) {
  FormFileHeader h;
  std::memset(&h, 0, sizeof h);
  std::memcpy(h.dwMagic, kFormMagic, sizeof kFormMagic);
  h.wVersion = kFormVersion;
  h.wHeaderSize = kFormHeaderSize;
  h.nPaperWidth = paper_width / 10;
  h.nPaperHeight = paper_height / 10;
  h.wKind = kFormKind;
  h.wOrientation = orientation_index == 1 ? 1 : orientation_index == 0 ? 2 : 0;
  std::string narrow;
  if (narrow_name(form_name, &narrow)) {
    std::memcpy(h.szFormName, narrow.data(), narrow.size());
  } else {
    size_t n = std::min(form_name.size(), kNameCapacity);
    if (n < form_name.size() && n > 0 && is_high_surrogate(form_name[n - 1])) --n;
    for (size_t i = 0; i < n; ++i) h.wszFormName[i] = form_name[i];
  }
  return h;
}

bool IsFormFileHeader(const FormFileHeader& header) {
  return std::memcmp(header.dwMagic, kFormMagic, sizeof kFormMagic) == 0 && header.wVersion.get() == kFormVersion;
}

bool IsReadableFormFile(const FormFileHeader& header, uint64_t file_bytes) {
  return IsFormFileHeader(header) && file_bytes >= sizeof header &&
         file_bytes - sizeof header <= kFormMaxArchiveBytes;
}

bool IsSafeFormEntryName(std::u16string_view name) {
  if (name.empty() || name.front() == u'/') return false;
  size_t start = 0;
  for (;;) {
    const size_t end = std::min(name.find(u'/', start), name.size());
    const auto segment = name.substr(start, end - start);
    if (segment.empty() || segment == u"." || segment == u"..") return false;
    for (const char16_t c : segment)
      if (c < 0x20 || c == 0x7F || c == u'\\') return false;
    if (end == name.size()) return true;
    start = end + 1;
  }
}
