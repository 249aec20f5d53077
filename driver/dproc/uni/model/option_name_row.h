// Rows of the option-name tables: the choices the pages and dialogs list,
// with the keywords the model data names them by and the values the settings
// record stores. Keywords and values are built in; the display names come
// from the model data. Every row kind begins like OptionItem; the kinds one
// or two bytes longer are laid out back to back, so their fields may sit at
// any address and are declared byte-wise.
#pragma once

#include <common/tables/builtin_option_lists.h>
#include <common/tables/option_tables.h>

#include <platform/le.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// OptionItem at any address.
struct PackedOptionItem {
  Le<uint32_t> cbSize;
  char szKeyword[32];
  Le<int32_t> nValue;
  Le<uint32_t> dwFlags;
  Le<uint16_t> wIconId;
  Le<uint16_t> wReserved;
  Le<char16_t> szDisplay[48];
};
static_assert(sizeof(PackedOptionItem) == sizeof(OptionItem));
static_assert(offsetof(PackedOptionItem, szKeyword) == offsetof(OptionItem, head.szKeyword));
static_assert(offsetof(PackedOptionItem, nValue) == offsetof(OptionItem, head.nValue));
static_assert(offsetof(PackedOptionItem, dwFlags) == offsetof(OptionItem, head.dwFlags));
static_assert(offsetof(PackedOptionItem, wIconId) == offsetof(OptionItem, head.wIconId));
static_assert(offsetof(PackedOptionItem, szDisplay) == offsetof(OptionItem, szDisplay));

// Server and header/footer choices: set on the rows the device reported.
struct OptionDeviceItem {
  PackedOptionItem item;
  uint8_t bDevice;
};
static_assert(sizeof(OptionDeviceItem) == 145);

// N-up choices, with the string id of the core driver's matching choice (0
// for the posters, which it does not have).
struct NupOptionItem {
  PackedOptionItem item;
  Le<uint16_t> wNameId;
};
static_assert(sizeof(NupOptionItem) == 146);
static_assert(offsetof(NupOptionItem, wNameId) == 144);

// Stamp texts and copy-protection patterns: whether the row is a slot the
// device registers a text in, and whether the device did.
struct StampOptionItem {
  PackedOptionItem item;
  uint8_t bDeviceSlot;
  uint8_t bDeviceText;
};
static_assert(sizeof(StampOptionItem) == 146);
static_assert(offsetof(StampOptionItem, bDeviceText) == 145);

// Colour profiles. The rows of profiles downloaded to the device stay hidden
// until the device reports them; the bytes between belong to the profile
// lists and are zero when built.
struct ProfileOptionItem {
  PackedOptionItem item;
  uint8_t byReserved[96];
  uint8_t bHidden;
};
static_assert(sizeof(ProfileOptionItem) == 241);
static_assert(offsetof(ProfileOptionItem, bHidden) == 240);

namespace option_name {

template <class T>
constexpr Le<T> le(T value) {
  Le<T> out{};
  auto v = static_cast<std::make_unsigned_t<T>>(value);
  for (auto& byte : out.b) {
    byte = static_cast<unsigned char>(v & 0xFF);
    if constexpr (sizeof(T) > 1) v = static_cast<std::make_unsigned_t<T>>(v >> 8);
  }
  return out;
}

template <size_t N>
constexpr void put_keyword(char (&field)[N], std::string_view keyword) {
  for (size_t i = 0; i < keyword.size() && i + 1 < N; ++i) field[i] = keyword[i];
}

// Built-in rows carry their own size, and the warning icon that marks a
// choice the constraints rule out.
constexpr OptionItem row(std::string_view keyword, int32_t value) {
  OptionItem out{};
  out.head.cbSize = sizeof(OptionItem);
  put_keyword(out.head.szKeyword, keyword);
  out.head.nValue = value;
  out.head.wIconId = kOptionIconId;
  return out;
}

constexpr PackedOptionItem packed(std::string_view keyword, int32_t value, size_t size,
                                  std::u16string_view display = {}) {
  PackedOptionItem out{};
  out.cbSize = le<uint32_t>(static_cast<uint32_t>(size));
  put_keyword(out.szKeyword, keyword);
  out.nValue = le<int32_t>(value);
  out.wIconId = le<uint16_t>(kOptionIconId);
  for (size_t i = 0; i < display.size() && i + 1 < std::size(out.szDisplay); ++i)
    out.szDisplay[i] = le<char16_t>(display[i]);
  return out;
}

constexpr OptionDeviceItem device_row(std::string_view keyword, int32_t value) {
  return {packed(keyword, value, sizeof(OptionDeviceItem)), 0};
}
constexpr NupOptionItem nup_row(std::string_view keyword, int32_t value, uint16_t name_id,
                                std::u16string_view display) {
  return {packed(keyword, value, sizeof(NupOptionItem), display), le<uint16_t>(name_id)};
}
constexpr ProfileOptionItem profile_row(std::string_view keyword, int32_t value, bool hidden) {
  ProfileOptionItem out{};
  out.item = packed(keyword, value, sizeof(ProfileOptionItem));
  out.bHidden = hidden ? 1 : 0;
  return out;
}

// Tables that hold the rows of a built-in list the settings builder also
// reads, in the list's order, with the zero end row.
template <size_t N>
constexpr std::array<OptionItem, N + 1> rows_of(const BuiltinOption (&list)[N]) {
  std::array<OptionItem, N + 1> out{};
  for (size_t i = 0; i < N; ++i) out[i] = row(list[i].keyword, list[i].value);
  return out;
}
template <size_t N>
constexpr std::array<StampOptionItem, N + 1> stamp_rows_of(const BuiltinOption (&list)[N]) {
  std::array<StampOptionItem, N + 1> out{};
  for (size_t i = 0; i < N; ++i)
    out[i] = {packed(list[i].keyword, list[i].value, sizeof(StampOptionItem)), list[i].flag, 0};
  return out;
}

}  // namespace option_name

// Any row kind through its bytes: what code that serves every table reads
// and writes. Nothing here assumes an alignment.
class OptionRowView {
 public:
  explicit OptionRowView(std::byte* row) : row_(row) {}
  uint32_t size() const;
  std::string_view keyword() const;  // up to its NUL within the 32 bytes
  int32_t value() const;
  std::u16string display() const;
  // Cut to 47 characters on a code-point boundary; the rest of the field is cleared.
  void set_display(std::u16string_view text);

 private:
  std::byte* row_;
};

// One option-name table: the section whose items name its rows, in load order.
struct OptionNameTable {
  std::string_view section;
  int number;  // 1, 2 ... where one section fills several tables
  size_t row_size;
  std::byte* bytes;  // the rows back to back, the end row included
  size_t count;      // rows, the end row included

  OptionRowView row(size_t i) const { return OptionRowView(bytes + i * row_size); }
};
