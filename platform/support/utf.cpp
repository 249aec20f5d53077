// UTF-8 <-> UTF-16 conversions: what every area and the build tools share.
#include <platform/utf8.h>

namespace platform {

namespace {

// Both conversions size the output for the longest result first (a UTF-16
// unit per UTF-8 byte at most; three UTF-8 bytes per UTF-16 unit at most)
// and write through a pointer: markup is mostly ASCII, and a push_back per
// character was most of what converting it cost.
template <bool Strict>
bool utf8_to_16(std::string_view in, std::u16string& out) {
  out.resize(in.size());
  char16_t* o = out.data();
  const auto* p = reinterpret_cast<const unsigned char*>(in.data());
  const size_t n = in.size();
  for (size_t i = 0; i < n;) {
    if (p[i] < 0x80) {
      *o++ = p[i++];
      continue;
    }
    size_t len;
    int32_t cp = utf8_decode(in, i, len);
    if (cp < 0) {
      if (Strict) {
        out.clear();
        return false;
      }
      cp = 0xFFFD;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      *o++ = static_cast<char16_t>(0xD800 + (cp >> 10));
      *o++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      *o++ = static_cast<char16_t>(cp);
    }
    i += len;
  }
  out.resize(static_cast<size_t>(o - out.data()));
  return true;
}

template <bool Strict>
bool utf16_to_8(std::u16string_view in, std::string& out) {
  out.resize(in.size() * 3);
  char* o = out.data();
  for (size_t i = 0; i < in.size(); ++i) {
    uint32_t c = in[i];
    if (c < 0x80) {
      *o++ = static_cast<char>(c);
      continue;
    }
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      if (Strict) {
        out.clear();
        return false;
      }
      c = 0xFFFD;
    }
    if (c < 0x800) {
      *o++ = static_cast<char>(0xC0 | (c >> 6));
      *o++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      *o++ = static_cast<char>(0xE0 | (c >> 12));
      *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *o++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      *o++ = static_cast<char>(0xF0 | (c >> 18));
      *o++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *o++ = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  out.resize(static_cast<size_t>(o - out.data()));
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
void to_utf8(std::u16string_view utf16, std::string& out) { utf16_to_8<false>(utf16, out); }
bool utf8_to_utf16_strict(std::string_view utf8, std::u16string& out) { return utf8_to_16<true>(utf8, out); }
bool utf16_to_utf8_strict(std::u16string_view utf16, std::string& out) { return utf16_to_8<true>(utf16, out); }

}  // namespace platform
