/*
 * Turns a saved answers record into the item list the device-login library takes.
 * DCON_BuildInterimItemList works on a private copy of the record: it first deciphers the held
 * answers in place, then duplicates the closing text, the keys and the value texts into the list.
 * The answer's byKind picks both the value layout to decipher and the text form to write, so
 * decipher_answer and value_text have to agree on the kinds. The copy is wiped on the way out, and
 * DCON_FreeInterimItemList wipes and frees the texts.
 */
#include "interim_item_list.h"

#include <common/credentials/credential_cipher.h>

#include <platform/secret.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <utility>

namespace {

// Writes the value back over the answer's bytes and then wipes v itself, so this has to be the
// caller's last use of v. The const_cast is sound only because callers pass a non-const local.
template <class V>
void put_value(InterimAnswer& a, const V& v) {
  std::memcpy(a.value, &v, sizeof v);
  platform::wipe(const_cast<V*>(&v), sizeof v);
}

// Deciphers in place. The length comes from the record, so it is capped at the field: a stored 500
// for a 64-byte field gives 64.
template <size_t N>
void decipher(HANDLE printer, BYTE (&bytes)[N], const Le<uint16_t>& stored) {
  DecryptUIText(printer, bytes, std::min<DWORD>(stored.get(), N), N);
}

template <size_t N>
void decipher(HANDLE printer, CipherField<N>& field) {
  decipher(printer, field.bytes, field.wLen);
}

// Each case takes the typed value out, deciphers it and puts it back. A kind not listed stays
// untouched, and value_text then reports no value for it.
void decipher_answer(HANDLE printer, InterimAnswer& a) {
  switch (a.byKind) {
    case 1: case 5: case 9: case 10: {
      auto v = InterimValueOf<InterimTextValue>(a);
      decipher(printer, v.text);
      put_value(a, v);
      break;
    }
    case 2: case 3: {
      auto v = InterimValueOf<InterimShortValue>(a);
      decipher(printer, v.text);
      put_value(a, v);
      break;
    }
    case 6: {
      auto v = InterimValueOf<InterimListValue>(a);
      decipher(printer, v.key);
      put_value(a, v);
      break;
    }
    case 4: {
      auto v = InterimValueOf<InterimDateValue>(a);
      // The year keeps its length apart from its bytes, while the six other parts are fields that
      // carry their own.
      decipher(printer, v.year, v.wYearLen);
      for (auto* f : {&v.month, &v.day, &v.hour, &v.minute, &v.zone_hours, &v.zone_minutes}) decipher(printer, *f);
      put_value(a, v);
      break;
    }
    default: break;
  }
}

// Ends at the first NUL, or at N when the field is filled to its last byte without one.
template <size_t N>
std::string_view field_text(const BYTE (&bytes)[N]) {
  const char* p = reinterpret_cast<const char*>(bytes);
  return {p, strnlen(p, N)};
}

// The list's texts sit in the library's record as plain char*: each is made
// here as an OwnedText and goes back into one to be wiped and freed.
struct WipeText {
  // The text must be zero-terminated and come from new char[], as dup_view makes it.
  void operator()(char* text) const {
    platform::wipe(text, std::strlen(text));
    delete[] text;
  }
};
using OwnedText = std::unique_ptr<char[], WipeText>;

// Null means memory ran out. An empty view still gives a one-byte "" text, so callers can tell the
// two apart.
OwnedText dup_view(std::string_view text) {
  OwnedText copy(new (std::nothrow) char[text.size() + 1]);
  if (!copy) return nullptr;
  std::memcpy(copy.get(), text.data(), text.size());
  copy[text.size()] = '\0';
  return copy;
}

// The field is set to null before the temporary owner wipes and frees the text, so a second call
// on the same field does nothing.
void free_text(char*& text) { OwnedText(std::exchange(text, nullptr)); }

// One number of a date-time answer: its width, precision and value for
// "%*.*d"; width and precision 0 with the value 0 print nothing.
struct DateNumber {
  int width;
  int value;
};

// With 2 digits the text "7" gives {2, 7} and prints as "07". An empty text gives {0, 0}, which
// leaves its place between the commas blank.
template <size_t N>
DateNumber date_number(const BYTE (&bytes)[N], int digits) {
  const auto text = field_text(bytes);
  if (text.empty()) return {0, 0};
  return {digits, dcon_parse_number(text.data(), text.size())};
}

// The value text of one deciphered answer; "" for kinds without a value is
// told apart by has_value.
bool value_text(const InterimAnswer& a, char (&out)[kDconDateTimeBytes], std::string_view& text) {
  switch (a.byKind) {
    case 1: case 5: case 9: case 10: {
      const auto v = InterimValueOf<InterimTextValue>(a);
      text = field_text(v.text.bytes);
      return true;
    }
    case 6: {
      const auto v = InterimValueOf<InterimListValue>(a);
      text = field_text(v.key.bytes);
      return true;
    }
    // The number is rewritten rather than copied: " +007" comes out as "7", and a text without
    // digits as "0".
    case 2: {
      const auto v = InterimValueOf<InterimShortValue>(a);
      const auto digits = field_text(v.text.bytes);
      const int n = std::snprintf(out, sizeof out, "%ld", static_cast<long>(dcon_parse_number(digits.data(), digits.size())));
      text = std::string_view(out, static_cast<size_t>(std::max(n, 0)));
      return true;
    }
    // Any number but 0 counts as true, so "2" gives "true"; an empty or non-numeric text parses as
    // 0 and gives "false".
    case 3: {
      const auto v = InterimValueOf<InterimShortValue>(a);
      const auto digits = field_text(v.text.bytes);
      text = dcon_parse_number(digits.data(), digits.size()) != 0 ? "true" : "false";
      return true;
    }
    // An unknown layout still counts as a value, with an empty text.
    case 4: {
      DCON_FormatInterimDateTime(a, std::span<char, kDconDateTimeBytes>(out));
      text = std::string_view(out, strnlen(out, sizeof out));
      return true;
    }
    default: return false;
  }
}

}  // namespace

int32_t dcon_parse_number(const char* text, size_t size) {
  if (!text) return 0;
  size_t i = 0;
  while (i < size && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < size && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t v = 0;
  for (; i < size && text[i] >= '0' && text[i] <= '9'; ++i) {
    v = v * 10 + (text[i] - '0');
    // The cap is 2147483648, one above INT32_MAX, so that "-2147483648" stays exact. A positive
    // result is cut to 2147483647 at the return. Capping after each digit also keeps v * 10 far
    // inside 64 bits.
    if (v > int64_t{INT32_MAX} + 1) v = int64_t{INT32_MAX} + 1;  // stays saturated
  }
  if (negative) return static_cast<int32_t>(-v);
  return static_cast<int32_t>(std::min<int64_t>(v, INT32_MAX));
}

void DCON_FormatInterimDateTime(const InterimAnswer& answer, std::span<char, kDconDateTimeBytes> out) {
  out[0] = '\0';
  const auto v = InterimValueOf<InterimDateValue>(answer);
  const DateNumber year = date_number(v.year, 4), month = date_number(v.month.bytes, 2),
                   day = date_number(v.day.bytes, 2), hour = date_number(v.hour.bytes, 2),
                   minute = date_number(v.minute.bytes, 2);
  DateNumber zh = date_number(v.zone_hours.bytes, 2);
  const DateNumber zm = date_number(v.zone_minutes.bytes, 2);
  char* o = out.data();
  const size_t n = out.size();
// Each "%*.*d" takes three arguments: the width, the precision and the value.
#define DCON_N(x) x.width, x.width, x.value
  // Every known layout writes seven places and so six commas, with the unused places blank: layout
  // 2 gives "2024,03,05,,,," and layout 3 gives ",,,09,30,,".
  switch (v.byLayout) {
    case 1:
      std::snprintf(o, n, "%*.*d,%*.*d,%*.*d,%*.*d,%*.*d,,", DCON_N(year), DCON_N(month), DCON_N(day),
                    DCON_N(hour), DCON_N(minute));
      break;
    case 2: std::snprintf(o, n, "%*.*d,%*.*d,%*.*d,,,,", DCON_N(year), DCON_N(month), DCON_N(day)); break;
    case 3: std::snprintf(o, n, ",,,%*.*d,%*.*d,,", DCON_N(hour), DCON_N(minute)); break;
    case 4: {
      const char* format = "%*.*d,%*.*d,%*.*d,%*.*d,%*.*d,%*.*d,%*.*d";
      // The sign of the hours is carried over to the minutes: zone texts "-5" and "30" end the
      // line with "-05,-30". Zero minutes get no sign.
      if (zh.value < 0) {
        // Negating INT32_MIN would overflow, so it becomes INT32_MAX.
        zh.value = zh.value == INT32_MIN ? INT32_MAX : -zh.value;
        format = zm.value != 0 ? "%*.*d,%*.*d,%*.*d,%*.*d,%*.*d,-%*.*d,-%*.*d"
                               : "%*.*d,%*.*d,%*.*d,%*.*d,%*.*d,-%*.*d,%*.*d";
      } else if (zh.value == 0 && field_text(v.zone_hours.bytes).starts_with('-') && zm.value != 0) {
        // "-0" parses to 0 and loses its sign, so the raw text is asked instead: "-0" and "30"
        // give "00,-30".
        format = "%*.*d,%*.*d,%*.*d,%*.*d,%*.*d,%*.*d,-%*.*d";
      }
      std::snprintf(o, n, format, DCON_N(year), DCON_N(month), DCON_N(day), DCON_N(hour), DCON_N(minute), DCON_N(zh),
                    DCON_N(zm));
      break;
    }
    default: break;
  }
#undef DCON_N
}

char* DCON_DupAnsiText(const char* text) { return text ? dup_view(text).release() : nullptr; }

DCON_InterimItemList* DCON_BuildInterimItemList(HANDLE printer, std::span<const BYTE, sizeof(InterimUIRecord)> record) {
  // The copy holds the deciphered answers: wiped whatever path leaves.
  auto copy = std::unique_ptr<platform::Wiped<InterimUIRecord>>(new (std::nothrow) platform::Wiped<InterimUIRecord>);
  // The braces start the list with null text pointers, so the owner can free a half-built list at
  // any of the early returns below.
  InterimItemListPtr list(new (std::nothrow) DCON_InterimItemList{});
  if (!copy || !list) return nullptr;
  InterimUIRecord& r = copy->get();
  std::memcpy(&r, record.data(), sizeof r);
  const int count = std::clamp<int>(r.nCount.get(), 0, static_cast<int>(kMiddleServerMaxItems));
  for (int i = 0; i < count; ++i) decipher_answer(printer, r.answers[i]);

  list->pszClosing = dup_view(std::string_view(r.szClosing, strnlen(r.szClosing, sizeof r.szClosing))).release();
  if (!list->pszClosing) return nullptr;
  list->wCount = static_cast<uint16_t>(count);
  for (int i = 0; i < count; ++i) {
    const InterimAnswer& a = r.answers[i];
    DCON_InterimItem& item = list->items[i];
    item.pszKey = dup_view(std::string_view(a.szKey, strnlen(a.szKey, sizeof a.szKey))).release();
    if (!item.pszKey) return nullptr;
    // Numbers and date-times are written here and text only views them, so the copy into the item
    // has to be made before the end of this loop pass wipes the buffer.
    platform::Wiped<char[kDconDateTimeBytes]> scratch;
    std::string_view text;
    const bool has_value = value_text(a, *scratch, text);
    if (has_value) {
      item.apszValues[0] = dup_view(text).release();
      if (!item.apszValues[0]) return nullptr;
      item.wValueCount = 1;
    }
  }
  return list.release();
}

void DCON_FreeInterimItemList(DCON_InterimItemList* list) {
  if (!list) return;
  free_text(list->pszClosing);
  // Walks all items, not just the first wCount, so a list given up halfway through the build is
  // freed completely too.
  for (auto& item : list->items) {
    free_text(item.pszKey);
    for (auto& value : item.apszValues) free_text(value);
  }
  // The list is the library's fixed record, handed out by the build above:
  // this is its one freer.
  delete list;
}
