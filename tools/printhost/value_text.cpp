/*
 * Converts registry values between command-line text and the bytes the registry stores.
 * parse_assignment splits off the name and hands the rest to parse_value, which picks the encoding
 * by the type word; format_value goes the other way and falls back to hex when the bytes do not
 * fit their type. Text that does not parse comes back as an ERROR_INVALID_PARAMETER result with a
 * message. The functions share no state.
 */
#include "value_text.h"

#include <platform/le.h>
#include <platform/text.h>

#include <charconv>
#include <cstring>

namespace printhost {
namespace {

Error bad(const std::string& what) { return Error::win32(ERROR_INVALID_PARAMETER, what); }

// Copies the units in host order while text_of reads them as little-endian, so the two agree on a
// little-endian host. No NUL is added here; callers put theirs into s.
std::vector<std::byte> utf16_bytes(std::u16string_view s) {
  std::vector<std::byte> out(s.size() * 2);
  std::memcpy(out.data(), s.data(), out.size());
  return out;
}

template <class T>
Result<T> parse_number(std::string_view v) {
  T n = 0;
  std::from_chars_result r;
  // "0x10" gives 16. A bare "0x" is too short for this branch: it is read as decimal, stops at the
  // x and is refused below.
  if (v.size() > 2 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X')) r = std::from_chars(v.data() + 2, v.data() + v.size(), n, 16);
  else r = std::from_chars(v.data(), v.data() + v.size(), n, 10);
  // The whole text has to be used up, so "12a" fails. A minus sign, or a number too big for T such
  // as 4294967296 for a dword, fails through ec.
  if (r.ec != std::errc() || r.ptr != v.data() + v.size() || v.empty()) return bad("not a number: " + std::string(v));
  return n;
}

std::u16string text_of(const std::vector<std::byte>& data, size_t from, size_t* end) {
  std::u16string s;
  size_t i = from;
  for (; i + 1 < data.size(); i += 2) {
    const auto c = load_le<char16_t>(&data[i]);
    if (c == u'\0') break;
    s.push_back(c);
  }
  // Steps past the NUL. Without a NUL this lands beyond the data, which ends the loop over a
  // multi_sz in format_value.
  if (end) *end = i + 2;
  return s;
}

std::string hex(const std::vector<std::byte>& data) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (auto b : data) {
    out += digits[std::to_integer<unsigned>(b) >> 4];
    out += digits[std::to_integer<unsigned>(b) & 15];
  }
  return out;
}

}  // namespace

std::vector<std::byte> sz_data(std::u16string_view text) { return utf16_bytes(std::u16string(text) + u'\0'); }

std::vector<std::byte> dword_data(DWORD v) {
  std::vector<std::byte> out(sizeof v);
  store_le<DWORD>(out.data(), v);
  return out;
}

Result<platform::RegValueWrite> parse_value(std::u16string name, std::string_view typed) {
  // The first colon splits, so the value may hold more of them: "sz:a:b" stores "a:b".
  const size_t colon = typed.find(':');
  if (colon == typed.npos) return bad("a value is TYPE:VALUE, for example dword:1 or sz:text");
  const std::string_view type = typed.substr(0, colon);
  const std::string_view v = typed.substr(colon + 1);
  platform::RegValueWrite out;
  out.name = std::move(name);
  std::u16string text;
  if (type == "sz" || type == "expand_sz") {
    if (!platform::utf8_to_utf16_strict(v, text)) return bad("the text is not UTF-8");
    out.type = type == "sz" ? REG_SZ : REG_EXPAND_SZ;
    out.data = sz_data(text);
  } else if (type == "multi_sz") {
    if (!platform::utf8_to_utf16_strict(v, text)) return bad("the text is not UTF-8");
    std::u16string joined;
    size_t start = 0;
    // The loop does not change text; the test just keeps an empty value from adding an item, and
    // the break after the last item is the way out. "a|b" becomes a, NUL, b, NUL and a closing
    // NUL, 10 bytes in all; empty text leaves the closing NUL alone.
    while (!text.empty()) {
      const size_t bar = text.find(u'|', start);
      joined += text.substr(start, bar == text.npos ? text.npos : bar - start);
      joined += u'\0';
      if (bar == text.npos) break;
      start = bar + 1;
    }
    joined += u'\0';
    out.type = REG_MULTI_SZ;
    out.data = utf16_bytes(joined);
  } else if (type == "dword") {
    auto n = parse_number<uint32_t>(v);
    if (!n) return n.error();
    out.type = REG_DWORD;
    out.data = dword_data(*n);
  } else if (type == "qword") {
    auto n = parse_number<uint64_t>(v);
    if (!n) return n.error();
    out.type = REG_QWORD;
    out.data.resize(sizeof(uint64_t));
    store_le<uint64_t>(out.data.data(), *n);
  } else if (type == "binary" || type == "none") {
    if (v.size() % 2) return bad("binary values are pairs of hex digits");
    for (size_t i = 0; i < v.size(); i += 2) {
      unsigned b = 0;
      auto r = std::from_chars(v.data() + i, v.data() + i + 2, b, 16);
      // The ptr test refuses a pair like "1g", where from_chars succeeds after one digit.
      if (r.ec != std::errc() || r.ptr != v.data() + i + 2) return bad("binary values are pairs of hex digits");
      out.data.push_back(static_cast<std::byte>(b));
    }
    out.type = type == "binary" ? REG_BINARY : REG_NONE;
  } else {
    return bad("unknown value type '" + std::string(type) + "'");
  }
  return out;
}

Result<platform::RegValueWrite> parse_assignment(std::string_view text) {
  // Split at the first '=', so a value may contain more of them but a name cannot.
  const size_t eq = text.find('=');
  if (eq == text.npos) return bad("expected NAME=TYPE:VALUE, got '" + std::string(text) + "'");
  std::string_view name = text.substr(0, eq);
  if (name == "@") name = {};
  std::u16string wname;
  if (!platform::utf8_to_utf16_strict(name, wname)) return bad("the name is not UTF-8");
  return parse_value(std::move(wname), text.substr(eq + 1));
}

Result<std::vector<platform::RegValueWrite>> parse_assignments(std::span<const std::string> texts) {
  std::vector<platform::RegValueWrite> values;
  for (const auto& t : texts) {
    auto v = parse_assignment(t);
    if (!v) return v.error();
    values.push_back(std::move(*v));
  }
  return values;
}

std::string format_name(std::u16string_view name) { return name.empty() ? "@" : platform::to_utf8(name); }

std::string format_value(DWORD type, const std::vector<std::byte>& data) {
  switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
      if (data.size() % 2 == 0) return (type == REG_SZ ? "sz:" : "expand_sz:") + platform::to_utf8(text_of(data, 0, nullptr));
      break;
    case REG_MULTI_SZ:
      if (data.size() % 2 == 0) {
        std::string out = "multi_sz:";
        size_t at = 0;
        bool first = true;
        while (at + 1 < data.size()) {
          size_t end = 0;
          std::u16string item = text_of(data, at, &end);
          // An empty item is the list's closing NUL, so it ends the list and gets no separator.
          if (item.empty()) break;
          if (!first) out += '|';
          out += platform::to_utf8(item);
          first = false;
          at = end;
        }
        return out;
      }
      break;
    case REG_DWORD:
      // The size is checked before the load: a REG_DWORD holding the three bytes 01 02 03 shows as
      // "binary:010203" instead.
      if (data.size() == sizeof(uint32_t)) return "dword:" + std::to_string(load_le<uint32_t>(data.data()));
      break;
    case REG_QWORD:
      if (data.size() == sizeof(uint64_t)) return "qword:" + std::to_string(load_le<uint64_t>(data.data()));
      break;
    case REG_NONE:
      return "none:" + hex(data);
    default:
      break;
  }
  // Anything that does not fit its type shows as bytes.
  return "binary:" + hex(data);
}

}  // namespace printhost
