/*
 * Turns a printer's login description into one fixed-size registry value with enciphered texts,
 * and back, and keeps it in step with the device. Packing writes a tagged union: each item has a
 * common part plus a block whose layout its kind selects, and unpacking reads the block by the
 * same kind. A refresh compares the stored revision with the device's, fetches when they differ or
 * the value is unusable, then hands the description, revision, change count and default answers to
 * a single registry change. Item and list counts are clamped on both paths, so a damaged count
 * cannot lead past an array.
 */
#include <common/credentials/middle_server_cache.h>

#include <common/host/basic_conversions.h>
#include <common/credentials/credential_cipher.h>
#include <common/credentials/credential_store.h>
#include <common/records/record_text.h>

#include <platform/registry.h>
#include <platform/secret.h>
#include <platform/text.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr char16_t kControlInfo[] = u"ControlInfo";
constexpr char16_t kRenewalFlag[] = u"RenewalFlag";
constexpr char16_t kResetFlag[] = u"ResetFlag";
constexpr char kMagic[4] = {'Z', 'Q', 'C', 'I'};
// The highest change count that is stored: at 0x7FFFFFFE or above the next count is 1 again, so 0
// never comes from counting.
constexpr DWORD kLastCount = 0x7FFFFFFE;

// Plain lengths of the cache's texts.
constexpr size_t kLabelPlain = 80, kDescriptionPlain = 272, kKeyPlain = 48, kExtraPlain = 16, kLongPlain = 400,
                 kNumberPlain = 32, kChoicePlain = 48, kDatePlain = 16, kListKeyPlain = 48, kListTextPlain = 144,
                 kExtText16Plain = 32, kClosingPlain = 48;
// One byte more is set aside for the NUL, so the span handed to unpack_text is 128 bytes long.
constexpr size_t kListTextBack = 127;

// Null when memory is short, so each caller has to test the result. The memset covers the whole
// object, so members that are not set later go into the registry as zeros.
template <class T>
std::unique_ptr<T> zeroed() {
  std::unique_ptr<T> p(new (std::nothrow) T);
  if (p) std::memset(static_cast<void*>(p.get()), 0, sizeof(T));
  return p;
}

// The text of a source field: up to its first NUL, never past the field.
template <size_t N>
std::string_view text_of(const char (&field)[N]) {
  return platform::from_fixed(std::span<const char>(field, N));
}

// A cut that never splits a UTF-8 sequence.
size_t utf8_cut(std::string_view text, size_t n) {
  // Steps back while the first byte left out is a continuation byte. For the bytes 61 C3 A9 and n
  // = 2 that byte is A9, so n drops to 1 and the two-byte character is left out whole.
  if (n >= text.size()) return text.size();
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return n;
}

// Copies at most plain bytes of text into the field, cut so that the stored
// form still fits, enciphers it in place and keeps the stored length.
void pack_text(HANDLE printer, std::span<BYTE> field, Le<uint16_t>& length, std::string_view text, size_t plain) {
  // The cipher call below gets the field and its size but no text length, so the zeros behind the
  // text are what marks its end. They also remove whatever the field held before.
  std::fill(field.begin(), field.end(), BYTE{0});
  // Two limits apply and the smaller wins: the text's own plain length and the room the enciphered
  // form leaves in this field.
  const size_t room = std::min<size_t>(plain, UITextRoom(static_cast<DWORD>(field.size())));
  const size_t n = utf8_cut(text, std::min(text.size(), room));
  std::memcpy(field.data(), text.data(), n);
  length = static_cast<uint16_t>(EncryptUIText(printer, field.data(), static_cast<DWORD>(field.size())));
}
template <class Field>
void pack(HANDLE printer, Field& f, std::string_view text, size_t plain) {
  pack_text(printer, f.bytes, f.wLen, text, plain);
}

// Deciphers a field into dest, at most dest.size() - 1 bytes and a NUL; the
// plain copy is wiped.
void unpack_text(HANDLE printer, std::span<const BYTE> field, uint16_t stored, std::span<char> dest) {
  // Deciphering works in place while the stored field is const, so it runs on a copy.
  platform::SecretBytes work(field.size());
  std::memcpy(work.data(), field.data(), field.size());
  const DWORD n = DecryptUIText(printer, work.data(), stored, static_cast<DWORD>(work.size()));
  // The text ends at its first NUL, at the deciphered length or at the end of the buffer,
  // whichever comes first, so a wrong stored length cannot make the view run past the copy.
  const std::string_view plain(reinterpret_cast<const char*>(work.data()),
                               strnlen(reinterpret_cast<const char*>(work.data()), std::min<size_t>(n, work.size())));
  // One byte of dest is kept for the NUL; an empty dest gives a cut of 0 instead of letting size()
  // - 1 wrap around.
  write_ansi_field(dest, plain.substr(0, utf8_cut(plain, dest.empty() ? 0 : dest.size() - 1)));
}
template <class Field, size_t N>
void unpack(HANDLE printer, const Field& f, char (&dest)[N]) {
  unpack_text(printer, f.bytes, f.wLen.get(), std::span<char>(dest, N));
}
// Serves the numbers that the cache keeps as enciphered text; the callers pass the result to
// ParseIntA.
template <class Field>
std::string unpack_string(HANDLE printer, const Field& f) {
  char text[sizeof f.bytes] = {};
  unpack(printer, f, text);
  return std::string(text_of(text));
}

// A kind's layout over the bytes of an item's block or an answer's value.
template <class Layout, size_t N>
Layout layout_of(const BYTE (&area)[N]) {
  // A layout too large for its area stops the build. Copying the bytes, instead of casting the
  // area's address, puts no alignment demand on the area.
  static_assert(sizeof(Layout) <= N && std::is_trivially_copyable_v<Layout>);
  Layout l;
  std::memcpy(&l, area, sizeof l);
  return l;
}
// Bytes of the area behind a shorter layout are left as they are, so the area has to be zeroed
// beforehand, as MSAuth_PackItem and MSAuth_BuildDefaultAnswers do.
template <class Layout, size_t N>
void set_layout(BYTE (&area)[N], const Layout& l) {
  static_assert(sizeof(Layout) <= N && std::is_trivially_copyable_v<Layout>);
  std::memcpy(area, &l, sizeof l);
}

template <class T>
T zero() {
  T t;
  std::memset(static_cast<void*>(&t), 0, sizeof t);
  return t;
}

size_t list_count(BYTE stored) { return std::min<size_t>(stored, kMiddleServerListEntries); }
// The sign is tested before the conversion: -1 as a size_t would be huge, and the minimum would
// then yield the full item limit instead of no items.
size_t item_count(int16_t stored) { return stored < 0 ? 0 : std::min<size_t>(stored, kMiddleServerMaxItems); }

// The count must already be clamped by list_count. Entries from count onwards are not touched and
// stay zero, because the callers start from a zeroed block.
void pack_list(HANDLE printer, const MiddleServerListEntry* from, size_t count, ControlListEntry* to) {
  for (size_t i = 0; i < count; ++i) {
    pack(printer, to[i].key, text_of(from[i].szKey), kListKeyPlain);
    pack(printer, to[i].text, text_of(from[i].szText), kListTextPlain);
  }
}
void unpack_list(HANDLE printer, const ControlListEntry* from, size_t count, MiddleServerListEntry* to) {
  for (size_t i = 0; i < count; ++i) {
    unpack(printer, from[i].key, to[i].szKey);
    // List texts come back with at most 127 characters, whatever room their
    // field has.
    std::memset(to[i].szText, 0, sizeof to[i].szText);
    unpack_text(printer, from[i].text.bytes, from[i].text.wLen.get(),
                std::span<char>(to[i].szText).first<kListTextBack + 1>());
  }
}

// Kinds 9 and 10 share this layout; the caller picks which of the item's two extended parts goes
// in, and the kind stored beside the block tells them apart on the way back.
void pack_extended(HANDLE printer, const MiddleServerItem::Extended& e, ControlInfoItem& packed) {
  auto b = zero<ControlExtendedBlock>();
  pack(printer, b.text, text_of(e.szDefault), kLongPlain);
  b.byReserved = e.byReserved;
  pack(printer, b.text32, text_of(e.szText32), kKeyPlain);
  pack(printer, b.text16, text_of(e.szText16), kExtText16Plain);
  b.byClass = e.byClass;
  b.byMinLength = e.byMinLength;
  b.byReserved2 = e.byReserved2;
  set_layout(packed.block, b);
}
void unpack_extended(HANDLE printer, const ControlInfoItem& packed, MiddleServerItem::Extended& e) {
  const auto b = layout_of<ControlExtendedBlock>(packed.block);
  unpack(printer, b.text, e.szDefault);
  e.byReserved = b.byReserved;
  unpack(printer, b.text32, e.szText32);
  unpack(printer, b.text16, e.szText16);
  e.byClass = b.byClass;
  e.byMinLength = b.byMinLength;
  e.byReserved2 = b.byReserved2;
}

// The whole "ControlInfo" value of a description.
std::unique_ptr<ControlInfo> build_control_info(HANDLE printer, DWORD revision, const MiddleServerSetting& setting) {
  auto info = zeroed<ControlInfo>();
  if (!info) return nullptr;
  std::memcpy(info->magic, kMagic, sizeof kMagic);
  // The level is stored as the bit pattern of the double and compared as an integer on reading, so
  // any change of the constant makes existing values invalid.
  info->qwApiLevel = std::bit_cast<uint64_t>(kControlInfoApiLevel);
  info->dwRevision = revision;
  // The name is stored plain, unlike the closing text and the item texts, and
  // MSAuth_ReadControlInfo copies it back without deciphering.
  write_ansi_field(info->szName, text_of(setting.szName));
  // A negative count describes no items.
  info->nCount = std::max<int16_t>(setting.nCount.get(), 0);
  // The stored count is not cut at the item limit, only this loop is. Whoever walks the items of a
  // stored description has to clamp again with item_count.
  for (size_t i = 0; i < item_count(setting.nCount.get()); ++i)
    MSAuth_PackItem(printer, &setting.items[i], &info->items[i]);
  pack(printer, info->closing, text_of(setting.szClosing), kClosingPlain);
  return info;
}

BOOL read_flag(HANDLE printer, const char16_t* name, DWORD* value) {
  UniqueHKey key;
  return MSAuth_OpenSettingKey(printer, key) && read_dword_value(key.get(), name, value);
}

// Writes and removals go to the registry in one call under one opened key. FALSE covers both a key
// that cannot be opened and a change that failed.
BOOL write_values(HANDLE printer, std::span<const platform::RegValueWrite> values,
                  std::span<const std::u16string> removals = {}) {
  UniqueHKey key;
  if (!MSAuth_OpenSettingKey(printer, key)) return FALSE;
  return platform::reg_change_values(key.get(), values, removals) == ERROR_SUCCESS;
}

std::string number_text(int64_t v) { return std::to_string(v); }

// Kind 4's default: each number clamped to its field's range.
void default_date(HANDLE printer, const MiddleServerItem& item, InterimDateValue& v) {
  v.byLayout = item.byDateLayout;
  std::string year, month, day, hour, minute, zone_hours, zone_minutes;
  // Without a default the texts stay empty but are still packed below, so the fields hold the
  // stored form of an empty text. The layout byte is kept in both cases.
  if (!item.byNoDefault) {
    // The year is a number in the description, the other parts are text and are parsed first.
    // Out-of-range parts move to the nearest limit: month "13" becomes 12, hour "-1" becomes 0.
    year = number_text(std::clamp<int>(item.nYear.get(), 0, 9999));
    month = number_text(std::clamp(ParseIntA(text_of(item.szMonth)), 1, 12));
    day = number_text(std::clamp(ParseIntA(text_of(item.szDay)), 1, 31));
    hour = number_text(std::clamp(ParseIntA(text_of(item.szHour)), 0, 23));
    minute = number_text(std::clamp(ParseIntA(text_of(item.szMinute)), 0, 59));
    const int hours = std::clamp(ParseIntA(text_of(item.szZoneHours)), -12, 13);
    const int minutes = ParseIntA(text_of(item.szZoneMinutes));
    const int magnitude = minutes < 0 ? -minutes : minutes;
    // Zones run in half hours; "-0" keeps the sign of a zone just west of 0.
    zone_hours = hours == 0 && minutes < 0 ? "-0" : number_text(hours);
    // Magnitudes from 16 to 45 become 30 and others 0, with no carry into the hour: "5" and "50"
    // give 5 and 0. The sign is dropped here, so "0" and "-30" are stored as "-0" and 30.
    zone_minutes = number_text(magnitude >= 16 && magnitude <= 45 ? 30 : 0);
  }
  // The year's length member does not sit in the same struct as its bytes, so pack cannot be used
  // for it.
  pack_text(printer, v.year, v.wYearLen, year, 16);
  pack(printer, v.month, month, 16);
  pack(printer, v.day, day, 16);
  pack(printer, v.hour, hour, 16);
  pack(printer, v.minute, minute, 16);
  pack(printer, v.zone_hours, zone_hours, 16);
  pack(printer, v.zone_minutes, zone_minutes, 16);
}

// Expects a zeroed answer. Kinds without a case here, such as 7, keep just their key and kind,
// with a value of zeros.
void default_answer(HANDLE printer, const MiddleServerItem& item, InterimAnswer& a) {
  std::memcpy(a.szKey, item.szKey, sizeof a.szKey);
  a.byKind = item.byKind;
  switch (item.byKind) {
    case 1: case 5: case 9: case 10: {
      auto v = zero<InterimTextValue>();
      const std::string_view text = item.byKind == 1   ? text_of(item.szTextDefault)
                                    : item.byKind == 5 ? text_of(item.szMessage)
                                    : item.byKind == 9 ? text_of(item.ext9.szDefault)
                                                       : text_of(item.ext10.szDefault);
      pack(printer, v.text, text, kLongPlain);
      set_layout(a.value, v);
      break;
    }
    // A number and a choice are both stored as enciphered decimal text, so a choice default of 1
    // becomes the text "1".
    case 2: case 3: {
      auto v = zero<InterimShortValue>();
      pack(printer, v.text, number_text(item.byKind == 2 ? item.nNumberDefault.get() : item.byChoiceDefault), 16);
      set_layout(a.value, v);
      break;
    }
    case 4: {
      auto v = zero<InterimDateValue>();
      default_date(printer, item, v);
      set_layout(a.value, v);
      break;
    }
    case 6: {
      auto v = zero<InterimListValue>();
      const std::string_view wanted = text_of(item.szListDefault);
      // The default counts only if it names an entry of the list. Case is ignored and the entry's
      // own spelling is stored: a default of "a4" with an entry "A4" stores "A4" and sets nFound
      // to 1. The first match wins.
      for (size_t i = 0; i < list_count(item.byListCount); ++i) {
        const std::string_view key = text_of(item.listEntries[i].szKey);
        if (platform::iequals_ascii(key, wanted)) {
          pack(printer, v.key, key, 32);
          v.nFound = 1;
          break;
        }
      }
      // Without a match an empty text is packed, so the key field holds a stored form either way
      // and nFound tells the two cases apart.
      if (v.nFound.get() == 0) pack(printer, v.key, "", 32);
      set_layout(a.value, v);
      break;
    }
    default: break;
  }
}

}  // namespace

void MSAuth_PackItem(HANDLE printer, const MiddleServerItem* item, ControlInfoItem* packed) {
  if (!item || !packed) return;
  // Clears the block too, so the bytes behind a short layout, and the whole block of an unknown
  // kind, are zeros and not leftovers from an earlier item.
  std::memset(static_cast<void*>(packed), 0, sizeof *packed);
  packed->byLead = item->byLead;
  pack(printer, packed->label, text_of(item->szLabel), kLabelPlain);
  pack(printer, packed->description, text_of(item->szDescription), kDescriptionPlain);
  pack(printer, packed->key, text_of(item->szKey), kKeyPlain);
  pack(printer, packed->extra, text_of(item->szExtra), kExtraPlain);
  packed->byDisplayMode = item->byDisplayMode;
  packed->byInputMode = item->byInputMode;
  packed->byKind = item->byKind;
  switch (item->byKind) {
    case 1: case 5: {
      auto b = zero<ControlTextBlock>();
      pack(printer, b.text, item->byKind == 1 ? text_of(item->szTextDefault) : text_of(item->szMessage), kLongPlain);
      // Kind 5 shares the block for its message alone; its style, class and length bytes stay 0.
      if (item->byKind == 1) {
        b.byStyle = item->byTextStyle;
        b.byClass = item->byTextClass;
        b.byMinLength = item->byTextMinLength;
        b.byReserved = item->byTextReserved;
      }
      set_layout(packed->block, b);
      break;
    }
    case 2: {
      auto b = zero<ControlNumberBlock>();
      // The default is enciphered as text, while the limits below stay plain numbers in the block.
      pack(printer, b.value, number_text(item->nNumberDefault.get()), kNumberPlain);
      b.byStyle = item->byNumberStyle;
      b.byReserved = item->byNumberReserved;
      b.nMin = item->nNumberMin.get();
      b.nMax = item->nNumberMax.get();
      set_layout(packed->block, b);
      break;
    }
    case 3: {
      auto b = zero<ControlChoiceBlock>();
      pack(printer, b.value, number_text(item->byChoiceDefault), 16);
      pack(printer, b.first, text_of(item->szChoiceFirst), kChoicePlain);
      pack(printer, b.second, text_of(item->szChoiceSecond), kChoicePlain);
      set_layout(packed->block, b);
      break;
    }
    // The parts go in as the description gives them, without the clamping of default_date, so the
    // cache returns the device's own values and only the default answers are corrected.
    case 4: {
      auto b = zero<ControlDateBlock>();
      pack(printer, b.year, number_text(item->nYear.get()), kDatePlain);
      pack(printer, b.month, text_of(item->szMonth), kDatePlain);
      pack(printer, b.day, text_of(item->szDay), kDatePlain);
      pack(printer, b.hour, text_of(item->szHour), kDatePlain);
      pack(printer, b.minute, text_of(item->szMinute), kDatePlain);
      pack(printer, b.zone_hours, text_of(item->szZoneHours), kDatePlain);
      pack(printer, b.zone_minutes, text_of(item->szZoneMinutes), kDatePlain);
      b.byLayout = item->byDateLayout;
      b.byNoDefault = item->byNoDefault;
      set_layout(packed->block, b);
      break;
    }
    case 6: {
      auto b = zero<ControlListBlock>();
      pack(printer, b.default_key, text_of(item->szListDefault), kListKeyPlain);
      b.byReserved = item->byListReserved;
      const size_t count = list_count(item->byListCount);
      // The clamped count is stored, so it matches the number of entries that are really filled.
      b.wCount = static_cast<uint16_t>(count);
      pack_list(printer, item->listEntries, count, b.entries);
      set_layout(packed->block, b);
      break;
    }
    case 7: {
      auto b = zero<ControlTableBlock>();
      b.byLead = item->byTableLead;
      // The columns are packed regardless of the entry count. Their lengths lie in a separate
      // array, hence pack_text with both parts.
      for (size_t i = 0; i < kMiddleServerListEntries; ++i)
        pack_text(printer, b.columns[i], b.columnLens[i], text_of(item->szColumns[i]), kKeyPlain);
      b.byReserved = item->byTableReserved;
      const size_t count = list_count(item->byTableCount);
      b.wCount = static_cast<uint16_t>(count);
      pack_list(printer, item->tableEntries, count, b.entries);
      set_layout(packed->block, b);
      break;
    }
    case 9: pack_extended(printer, item->ext9, *packed); break;
    case 10: pack_extended(printer, item->ext10, *packed); break;
    default: break;  // carried with its common part only
  }
}

// Writes the common members and those of the item's kind; members of other kinds keep their old
// content. The caller therefore has to pass a zeroed item, as MSAuth_ReadControlInfo does.
void MSAuth_UnpackItem(HANDLE printer, const ControlInfoItem* packed, MiddleServerItem* item) {
  if (!packed || !item) return;
  item->byLead = packed->byLead;
  unpack(printer, packed->label, item->szLabel);
  unpack(printer, packed->description, item->szDescription);
  unpack(printer, packed->key, item->szKey);
  unpack(printer, packed->extra, item->szExtra);
  item->byDisplayMode = packed->byDisplayMode;
  item->byInputMode = packed->byInputMode;
  item->byKind = packed->byKind;
  switch (packed->byKind) {
    case 1: case 5: {
      const auto b = layout_of<ControlTextBlock>(packed->block);
      if (packed->byKind == 5) {
        unpack(printer, b.text, item->szMessage);
        break;
      }
      unpack(printer, b.text, item->szTextDefault);
      item->byTextStyle = b.byStyle;
      item->byTextClass = b.byClass;
      item->byTextMinLength = b.byMinLength;
      item->byTextReserved = b.byReserved;
      break;
    }
    case 2: {
      const auto b = layout_of<ControlNumberBlock>(packed->block);
      item->nNumberDefault = ParseIntA(unpack_string(printer, b.value));
      item->byNumberStyle = b.byStyle;
      item->byNumberReserved = b.byReserved;
      item->nNumberMin = b.nMin.get();
      item->nNumberMax = b.nMax.get();
      break;
    }
    case 3: {
      const auto b = layout_of<ControlChoiceBlock>(packed->block);
      // Any number other than 0 becomes 1, so a stored "2" reads back as the second choice.
      item->byChoiceDefault = ParseIntA(unpack_string(printer, b.value)) != 0 ? 1 : 0;
      unpack(printer, b.first, item->szChoiceFirst);
      unpack(printer, b.second, item->szChoiceSecond);
      break;
    }
    case 4: {
      const auto b = layout_of<ControlDateBlock>(packed->block);
      item->nYear = static_cast<int16_t>(ParseIntA(unpack_string(printer, b.year)));
      unpack(printer, b.month, item->szMonth);
      unpack(printer, b.day, item->szDay);
      unpack(printer, b.hour, item->szHour);
      unpack(printer, b.minute, item->szMinute);
      unpack(printer, b.zone_hours, item->szZoneHours);
      unpack(printer, b.zone_minutes, item->szZoneMinutes);
      item->byDateLayout = b.byLayout;
      item->byNoDefault = b.byNoDefault;
      break;
    }
    case 6: {
      const auto b = layout_of<ControlListBlock>(packed->block);
      unpack(printer, b.default_key, item->szListDefault);
      item->byListReserved = b.byReserved;
      // Clamped again although packing did so, because this count comes from the registry. The
      // result also fits the item's one-byte count.
      const size_t count = std::min<size_t>(b.wCount.get(), kMiddleServerListEntries);
      item->byListCount = static_cast<BYTE>(count);
      unpack_list(printer, b.entries, count, item->listEntries);
      break;
    }
    case 7: {
      const auto b = layout_of<ControlTableBlock>(packed->block);
      item->byTableLead = b.byLead;
      for (size_t i = 0; i < kMiddleServerListEntries; ++i)
        unpack_text(printer, b.columns[i], b.columnLens[i].get(), item->szColumns[i]);
      item->byTableReserved = b.byReserved;
      const size_t count = std::min<size_t>(b.wCount.get(), kMiddleServerListEntries);
      item->byTableCount = static_cast<BYTE>(count);
      unpack_list(printer, b.entries, count, item->tableEntries);
      break;
    }
    case 9: unpack_extended(printer, *packed, item->ext9); break;
    case 10: unpack_extended(printer, *packed, item->ext10); break;
    default: break;
  }
}

// Leaves "RenewalFlag" alone, so the revision that MSAuth_RefreshCache compares does not change
// with this call.
BOOL MSAuth_WriteControlInfo(HANDLE printer, DWORD revision, const MiddleServerSetting* setting) {
  if (!setting) return FALSE;
  auto info = build_control_info(printer, revision, *setting);
  if (!info) return FALSE;
  const auto v = binary_value(kControlInfo, info.get(), sizeof *info);
  return write_values(printer, std::span(&v, 1));
}

BOOL MSAuth_ReadControlInfo(HANDLE printer, MiddleServerSetting* setting) {
  auto info = zeroed<ControlInfo>();
  UniqueHKey key;
  if (!info || !MSAuth_OpenSettingKey(printer, key)) return FALSE;
  DWORD size = sizeof *info;
  // A value larger than the buffer makes the query fail, and a smaller one is caught by the size
  // comparison. The registry type is not looked at.
  if (RegQueryValueExW(key.get(), kControlInfo, nullptr, nullptr, reinterpret_cast<LPBYTE>(info.get()), &size) !=
          ERROR_SUCCESS ||
      size != sizeof *info)
    return FALSE;
  // This test comes before the null test of setting, so a call that merely asks whether the cache
  // is valid can also remove the flag.
  if (std::memcmp(info->magic, kMagic, sizeof kMagic) != 0 ||
      info->qwApiLevel.get() != std::bit_cast<uint64_t>(kControlInfoApiLevel)) {
    RegDeleteValueW(key.get(), kRenewalFlag);
    return FALSE;
  }
  if (!setting) return TRUE;
  // Needed because unpacking an item fills just the members of its kind; the items beyond the
  // count stay zero as well.
  std::memset(static_cast<void*>(setting), 0, sizeof *setting);
  write_ansi_field(setting->szName, text_of(info->szName));
  // The count is passed on as stored, while the loop below is held to the item limit.
  setting->nCount = info->nCount.get();
  for (size_t i = 0; i < item_count(info->nCount.get()); ++i)
    MSAuth_UnpackItem(printer, &info->items[i], &setting->items[i]);
  unpack(printer, info->closing, setting->szClosing);
  return TRUE;
}

// Stored as four little-endian bytes of binary type, unlike "ResetFlag", which is a REG_DWORD. One
// reader serves both because it goes by the size of the value.
BOOL MSAuth_WriteRenewalFlag(HANDLE printer, DWORD value) {
  std::byte bytes[4];
  store_le<uint32_t>(bytes, value);
  const auto v = binary_value(kRenewalFlag, bytes, sizeof bytes);
  return write_values(printer, std::span(&v, 1));
}
BOOL MSAuth_ReadRenewalFlag(HANDLE printer, DWORD* value) { return read_flag(printer, kRenewalFlag, value); }
BOOL MSAuth_WriteResetFlag(HANDLE printer, DWORD value) {
  const auto v = dword_value(kResetFlag, value);
  return write_values(printer, std::span(&v, 1));
}
BOOL MSAuth_ReadResetFlag(HANDLE printer, DWORD* value) { return read_flag(printer, kResetFlag, value); }

void MSAuth_BuildDefaultAnswers(HANDLE printer, const MiddleServerSetting* setting, InterimUIRecord* answers) {
  if (!setting || !answers) return;
  std::memset(static_cast<void*>(answers), 0, sizeof *answers);
  // Closing text and name stand plain in the answers, although the cache enciphers the closing
  // text.
  write_ansi_field(answers->szClosing, text_of(setting->szClosing));
  answers->nRevision = 0;
  write_ansi_field(answers->szName, text_of(setting->szName));
  const size_t count = item_count(setting->nCount.get());
  // Unlike the cached description, the answers record gets the clamped count, so it equals the
  // number of answers filled in.
  answers->nCount = static_cast<int16_t>(count);
  for (size_t i = 0; i < count; ++i) default_answer(printer, setting->items[i], answers->answers[i]);
}

namespace {

// The two answer values of a description's defaults, or none without items.
bool default_answer_values(HANDLE printer, const MiddleServerSetting& setting, platform::SecretRegValues& writes) {
  auto answers = zeroed<InterimUIRecord>();
  if (!answers) return false;
  if (item_count(setting.nCount.get()) == 0) return true;
  MSAuth_BuildDefaultAnswers(printer, &setting, answers.get());
  writes->push_back(binary_value(kInterimUI, answers.get(), sizeof *answers));
  writes->push_back(binary_value(kInterimUITmp, answers.get(), sizeof *answers));
  return true;
}

}  // namespace

BOOL MSAuth_SaveInterimUI(HANDLE printer, const MiddleServerSetting* setting) {
  if (!setting) return FALSE;
  // The answers are wiped on every way out by their holder.
  platform::SecretRegValues writes;
  if (!default_answer_values(printer, *setting, writes)) return FALSE;
  // A description without items ends here, before the key is opened, and leaves any saved answers
  // in place.
  if (writes->empty()) return TRUE;
  return write_values(printer, *writes);
}

MiddleServerRefresh MSAuth_RefreshCache(HANDLE printer, const MiddleServerSession& session) {
  MiddleServerRefresh out;
  // Leaving here reports completed as false. With an update flag of 2, MSAuth_DropUnrefreshedCache
  // then drops the cache just as after a failed fetch.
  if (session.update_flag == 0 || !session.interim_enabled || session.auth_kind != kMiddleServerAuthType) return out;
  auto setting = zeroed<MiddleServerSetting>();
  if (!setting) {
    out.out_of_memory = true;
    return out;
  }
  DWORD renewal = 0;
  // Presence is kept apart from the value, so a missing flag is not mistaken for a stored revision
  // 0.
  const bool has_renewal = MSAuth_ReadRenewalFlag(printer, &renewal);
  // The cache is current only if the value is valid, the flag exists and the revisions agree. A
  // flag alone proves nothing, since the description may have been dropped without it.
  if (MSAuth_ReadControlInfo(printer, nullptr) && has_renewal && renewal == session.revision) {
    out.completed = true;
    return out;
  }
  if (!session.fetch) return out;
  // A refusal returns before the new description is built or written, so a description cached
  // earlier stays until MSAuth_DropUnrefreshedCache decides about it.
  if (const LONG rc = session.fetch(*setting); rc != 0) {
    out.fetch_error = rc;
    return out;
  }
  DWORD reset = 0, count = 0;
  // Read a second time because the validity check above may have removed the flag. A removed or
  // missing flag counts as 0, so a description of any other revision is then treated as changed.
  if (!MSAuth_ReadRenewalFlag(printer, &renewal)) renewal = 0;
  if (!MSAuth_ReadResetFlag(printer, &reset)) reset = 0;
  const bool has_count = SecReg_ReadUpdateCount(printer, &count);
  if (!has_count) count = 0;

  auto info = build_control_info(printer, session.revision, *setting);
  if (!info) {
    out.out_of_memory = true;
    return out;
  }
  platform::SecretRegValues writes;
  std::vector<std::u16string> removals;
  writes->push_back(binary_value(kControlInfo, info.get(), sizeof *info));
  // The bytes must already be copied into writes, because the buffer is released here and the
  // registry change comes later.
  info.reset();
  std::byte revision[4];
  store_le<uint32_t>(revision, session.revision);
  writes->push_back(binary_value(kRenewalFlag, revision, sizeof revision));
  // A missing count is treated as a change, so a first refresh stores 1. With revision 7 over a
  // stored 5 and a count of 3, the count becomes 4; the same revision with a count present leaves
  // it alone.
  const bool changed = !has_count || session.revision != renewal;
  if (changed) writes->push_back(dword_value(kUpdateCount, count >= kLastCount ? 1 : count + 1));
  // If only the cached description was lost, the revision is equal and "ResetFlag" is nonzero, so
  // the user's saved answers survive the rewrite.
  if (changed || reset == 0) {
    // The answers made for another description go; the defaults take their
    // place in the same transaction.
    removals = {kInterimUI, kInterimUITmp};
    if (!default_answer_values(printer, *setting, writes)) {
      out.out_of_memory = true;
      return out;
    }
    // Marks the answers as reset, so a later refresh at the same revision keeps what was saved in
    // the meantime.
    writes->push_back(dword_value(kResetFlag, 1));
  }
  // Nothing was written before this call, so the early returns for lack of memory leave the old
  // description and answers as they were.
  out.completed = write_values(printer, *writes, removals) != FALSE;
  return out;
}

void MSAuth_DropUnrefreshedCache(HANDLE printer, DWORD update_flag, const MiddleServerRefresh& refresh) {
  if (update_flag != 2 || refresh.completed) return;
  UniqueHKey key;
  // Only the description goes; "RenewalFlag" stays. The next refresh still fetches, because it
  // needs both, and at an unchanged revision it can restore the description without resetting the
  // answers.
  if (MSAuth_OpenSettingKey(printer, key)) RegDeleteValueW(key.get(), kControlInfo);
}
