// UTF-8 <-> UTF-16 conversions: what every area and the build tools share.
#include <platform/utf8.h>

namespace platform {

namespace {

void push_utf16(std::u16string& out, int32_t cp) {
  if (cp >= 0x10000) {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(cp));
  }
}

template <bool Strict>
bool utf8_to_16(std::string_view in, std::u16string& out) {
  out.clear();
  out.reserve(in.size());
  for (size_t i = 0; i < in.size();) {
    size_t len;
    int32_t cp = utf8_decode(in, i, len);
    if (cp < 0) {
      if (Strict) return false;
      cp = 0xFFFD;
    }
    push_utf16(out, cp);
    i += len;
  }
  return true;
}

template <bool Strict>
bool utf16_to_8(std::u16string_view in, std::string& out) {
  out.clear();
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    uint32_t c = in[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      if (Strict) return false;
      c = 0xFFFD;
    }
    utf8_append(out, c);
  }
  return true;
}

}  // namespace

std::u16string to_utf16(std::string_view utf8) {
  std::u16string out;
  utf8_to_16<false>(utf8, out);
  return out;
}
std::string to_utf8(std::u16string_view utf16) {
  std::string out;
  utf16_to_8<false>(utf16, out);
  return out;
}
bool utf8_to_utf16_strict(std::string_view utf8, std::u16string& out) { return utf8_to_16<true>(utf8, out); }
bool utf16_to_utf8_strict(std::u16string_view utf16, std::string& out) { return utf16_to_8<true>(utf16, out); }

}  // namespace platform
