/*
 * Reads one "%s{" placeholder of a template text and produces its value. ExpandValuePlaceholder
 * takes the placeholder apart, finds the named writer and calls it with a ValueRequest; the
 * writers bring their text back through PutValueText or PutWideValueText, which convert it and
 * keep it within the limit. A value marked for a cipher then goes through encipher_value, after
 * the plain text has been cut. UnquoteItemText is the earlier step that turns a stored, quoted
 * item into the text in which the placeholders are looked for.
 */
#include "value_text.h"

#include "job_call.h"
#include "job_cipher.h"
#include "job_values.h"
#include "psrender_state.h"

#include <platform/codepage.h>
#include <platform/format.h>
#include <platform/secret.h>
#include <platform/spooler.h>
#include <platform/text.h>
#include <platform/utf8.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The longest prefix of at most limit bytes that ends on a whole UTF-8
// character.
std::string cut_utf8(std::string s, size_t limit) {
  if (s.size() <= limit) return s;
  // s[end] is the first byte to be dropped; while it continues a character, the cut moves back to
  // that character's first byte. Two characters of two bytes each with a limit of 3 are cut to 2
  // bytes.
  size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
  s.resize(end);
  return s;
}

// Two backslashes become CR LF, pairs taken from the start.
std::string line_breaks(std::string s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    // Two bytes replace two, so the length stays the same and a text already cut to its limit
    // still fits. Three backslashes give one line break and one backslash.
    if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == '\\') {
      out += "\r\n";
      ++i;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

template <class Char>
std::basic_string<Char> inert(std::basic_string_view<Char> text) {
  std::basic_string<Char> out(text);
  for (Char& c : out) {
    // Without the unsigned type, bytes from 0x80 up could be negative where char is signed, and
    // would be blanked as control characters.
    const auto u = static_cast<std::make_unsigned_t<Char>>(c);
    if (u < 0x20 || u == 0x7F) c = Char(' ');
    else if (c == Char('"')) c = Char('\'');
  }
  return out;
}

// atoi: blanks, a sign, digits; anything else ends the number.
int32_t leading_int(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  int64_t v = 0;
  // Held at INT32_MAX at each digit, so a long number cannot overflow. "12a" gives 12, and a text
  // without digits 0.
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) v = std::min<int64_t>(v * 10 + (s[i] - '0'), INT32_MAX);
  return static_cast<int32_t>(negative ? -v : v);
}

// The hexadecimal form is built in a 1,024-byte work buffer: at most 511
// enciphered bytes.
constexpr size_t kMaxEncipheredBytes = 511;

// The value enciphered in place and written as upper-case hexadecimal
// digits; false when it cannot be. Without a machine cipher the printer
// takes the value plain.
bool encipher_value(const JobCall& call, const DEVOBJ* context, std::string& value, size_t buffer_size) {
  const DevOption devoption = WorkingDevOption(call, context);
  // At least the caller's buffer size, and larger when the value with one more byte needs it, so
  // the copy below fits.
  platform::SecretBytes work(std::max<size_t>(buffer_size, value.size() + 1));
  std::memcpy(work.data(), value.data(), value.size());
  // Overwritten before clear(), which only resets the length and would leave the plain text in the
  // string's memory. From here on a failure leaves value empty.
  platform::wipe(value.data(), value.size());
  value.clear();
  const PsrenderState& st = psrender_state();
  // Without the model record the cipher is unknown: never guess plain.
  if (!st.model) return false;
  const bool machine = st.model->nMachineEncryption != 0;
  const size_t length =
      EncipherJobValue(context ? context->hPrinter : nullptr, &devoption, work.data(), work.size());
  // The length that came back is taken as it is here, even 0; the checks below concern only the
  // hexadecimal form.
  if (!machine) {
    value.assign(reinterpret_cast<const char*>(work.data()), length);
    return true;
  }
  // 511 bytes become 1,022 digits, which still fit the 1,024-byte form.
  if (length == 0 || length > kMaxEncipheredBytes) return false;
  static constexpr char kHex[] = "0123456789ABCDEF";
  value.reserve(2 * length);
  for (size_t i = 0; i < length; ++i) {
    value.push_back(kHex[work.data()[i] >> 4]);
    value.push_back(kHex[work.data()[i] & 15]);
  }
  return true;
}

}  // namespace

const OEMDEV* context_oemdev(const DEVOBJ* context) {
  return context ? static_cast<const OEMDEV*>(context->pOEMDM) : nullptr;
}

std::optional<std::string> UnquoteItemText(std::string_view s, size_t capacity) {
  std::string out;
  size_t i = 0;
  if (i < s.size() && s[i] == '"') ++i;
  // Each pass adds exactly one byte, so the result cannot pass capacity; a longer text is cut
  // without an error. A closing quote is not required.
  while (out.size() < capacity && i < s.size()) {
    const char c = s[i];
    if (c == '\0' || c == '"') break;
    if (c != '\\') {
      out.push_back(c);
      ++i;
      continue;
    }
    // A backslash at the very end has lost its second half, so the whole text is refused.
    if (i + 1 >= s.size()) return std::nullopt;
    const char e = s[i + 1];
    i += 2;
    switch (e) {
      case 'n': out.push_back('\n'); break;
      case 'r': out.push_back('\r'); break;
      case 'x': {
        if (i + 2 > s.size()) return std::nullopt;
        const int hi = hex_digit(s[i]);
        const int lo = hex_digit(s[i + 1]);
        int byte = 0;
        // A character that is no hexadecimal digit counts as 0: \x41 gives "A" and \x4G the byte
        // 0x40.
        if (hi >= 0) byte = hi << 4;
        if (lo >= 0) byte += lo;
        out.push_back(static_cast<char>(byte));
        i += 2;
        break;
      }
      // The character stands for itself, which is how an escaped quote or backslash gets into the
      // text.
      default: out.push_back(e); break;
    }
  }
  return out;
}

std::u16string InertJobText(std::u16string_view text) { return inert(text); }
std::string InertJobText(std::string_view text) { return inert(text); }

std::string PutValueText(std::string_view source, bool utf8, size_t limit, ValueOrigin origin) {
  std::string text = origin == ValueOrigin::Job ? InertJobText(source) : std::string(source);
  std::string out;
  if (!utf8) {
    out = text.substr(0, std::min(text.size(), limit));
  } else {
    out = cut_utf8(platform::to_utf8(platform::mb_to_wide(text)), limit);
  }
  // Only model texts use the double backslash as a line break; in a job text, such as a share name
  // that starts with two, it stays.
  return origin == ValueOrigin::Model ? line_breaks(std::move(out)) : out;
}

std::string PutWideValueText(std::u16string_view source, bool utf8, size_t limit, ValueOrigin origin) {
  const std::u16string text = origin == ValueOrigin::Job ? InertJobText(source) : std::u16string(source);
  std::string out;
  if (utf8) {
    out = cut_utf8(platform::to_utf8(text), limit);
  } else {
    // Unlike the UTF-8 branch, the limit counts bytes of the converted multibyte text here.
    out = platform::wide_to_mb(text);
    if (out.size() > limit) out.resize(limit);
  }
  return origin == ValueOrigin::Model ? line_breaks(std::move(out)) : out;
}

PlaceholderValue ExpandValuePlaceholder(const JobCall& call, const DEVOBJ* context, void* reserved, std::string_view text,
                                        size_t buffer_size) {
  PlaceholderValue pv;
  const size_t percent = text.find('%');
  // Without a placeholder the result keeps its initial state. Otherwise
  // "%s{Get(InTray),64,UTF8,NONE}" is read as the name InTray, limit 64, UTF-8 output and no
  // cipher.
  if (percent == std::string_view::npos || !starts_with(text.substr(percent), "%s{")) return pv;
  const std::string_view rest = text.substr(percent + 3);
  const bool api = rest.size() >= 3 && platform::iequals_ascii(rest.substr(0, 3), "API");
  const size_t open = rest.find('(');
  const size_t close = open == std::string_view::npos ? open : rest.find(')', open + 1);
  auto malformed = [&] {
    pv.result = 0;
    return pv;
  };
  // A missing "(" has been carried over into close, so this one test covers both brackets.
  if (close == std::string_view::npos) return malformed();
  const std::string_view name = rest.substr(open + 1, close - open - 1);
  if (name.size() >= 32) return malformed();
  const size_t c1 = rest.find(',', close);
  const size_t c2 = c1 == std::string_view::npos ? c1 : rest.find(',', c1 + 1);
  if (c2 == std::string_view::npos || c2 - c1 - 1 >= 4) return malformed();
  // The field has at most three characters, so 999 is the largest limit that can be written. An
  // empty field gives 0 and with it an empty value.
  const int32_t maxlen = leading_int(rest.substr(c1 + 1, c2 - c1 - 1));
  const size_t c3 = rest.find(',', c2 + 1);
  if (c3 == std::string_view::npos) return malformed();
  const bool utf8 = starts_with(rest.substr(c2 + 1), "UTF8");
  if (rest.find('}', c3) == std::string_view::npos) return malformed();
  // Not cut at the closing brace, because only its beginning is compared. Unlike "API", the words
  // "UTF8", "DES" and "AES" must be in upper case.
  const std::string_view cipher = rest.substr(c3 + 1);
  pv.cipher = starts_with(cipher, "DES") ? CipherSwitch::Des
              : starts_with(cipher, "AES") ? CipherSwitch::Aes
                                           : CipherSwitch::None;
  // Compared as unsigned numbers: a negative maxlen means the whole buffer.
  const size_t limit = std::min<size_t>(static_cast<uint32_t>(maxlen), buffer_size);
  const ValueRequest rq{call, context, reserved, api, utf8, limit, pv.cipher != CipherSwitch::None, name};
  if (const ValueName* v = FindValueName(name)) {
    // A known name used in the wrong form gives result 0 and no text. An unknown name skips this
    // block and keeps the initial result.
    if ((v->form == ValueForm::Api) != api) {
      pv.result = 0;
      return pv;
    }
    pv.result = v->put(rq, pv.value);
  }
  if (pv.value.size() > limit) pv.value.resize(limit);
  // The limit counts the hexadecimal digits too: with 64, a ciphertext of 32 bytes passes and one
  // of 33 fails.
  if (pv.cipher != CipherSwitch::None) {
    // An enciphered value longer than maxlen would reach the printer cut, as
    // a ciphertext it cannot read: such an item fails rather than shortens.
    if (!encipher_value(call, context, pv.value, buffer_size) || pv.value.size() > limit) {
      pv.value.clear();
      pv.result = 0;
      // Needed besides the result of 0, because WriteTemplateItem lets an empty value with result
      // 0 pass; this flag makes it give up the item.
      pv.must_fail = true;
    }
  }
  return pv;
}
