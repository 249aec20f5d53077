// ByteReader: the one bounded reader of binary data from outside (resource
// sections, dialog templates, packed DIBs, icon groups, model data files).
//
// It reads from a span it never passes: every read either copies what it
// asks for and moves on, or returns an error that names the data, the field
// and the offset ("dialog template: item class runs past the end at offset
// 40") and leaves the reader where it was. Records are copied, never cast in
// place; counts from the data are checked by division, so a check cannot
// overflow. Reads at an offset leave the cursor alone, for formats that link
// their parts by offsets.
#pragma once

#include <platform/error_codes.h>
#include <platform/le.h>
#include <platform/result.h>

#include <bit>
#include <cstddef>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

class ByteReader {
 public:
  // what names the data in errors; code is the HRESULT errors carry.
  explicit ByteReader(std::span<const std::byte> data, std::string_view what = "data",
                      HRESULT code = HRESULT_FROM_WIN32(ERROR_INVALID_DATA))
      : data_(data), what_(what), code_(code) {}
  ByteReader(std::span<const uint8_t> data, std::string_view what = "data",
             HRESULT code = HRESULT_FROM_WIN32(ERROR_INVALID_DATA))
      : ByteReader(std::as_bytes(data), what, code) {}

  std::span<const std::byte> data() const { return data_; }
  size_t size() const { return data_.size(); }
  size_t pos() const { return pos_; }
  size_t remaining() const { return pos_ < data_.size() ? data_.size() - pos_ : 0; }
  bool at_end() const { return remaining() == 0; }

  // The error of this reader for field at offset.
  Error error(std::string_view field, size_t offset, std::string_view problem = "runs past the end") const;

  // Cursor reads.
  template <class Rec>
  Result<Rec> read(std::string_view field) {
    auto r = read_at<Rec>(pos_, field);
    if (r) pos_ += sizeof(Rec);
    return r;
  }
  // A little-endian integer.
  template <class T>
  Result<T> le(std::string_view field) {
    auto v = read<Le<T>>(field);
    if (!v) return v.error();
    return v->get();
  }
  Result<std::span<const std::byte>> bytes(size_t n, std::string_view field) {
    auto r = bytes_at(pos_, n, field);
    if (r) pos_ += n;
    return r;
  }
  // A reader of the next n bytes (offsets in its errors count from their start).
  Result<ByteReader> sub(size_t n, std::string_view field) {
    auto b = bytes(n, field);
    if (!b) return b.error();
    return ByteReader(*b, what_, code_);
  }
  Status skip(size_t n, std::string_view field) {
    auto b = bytes(n, field);
    if (!b) return b.error();
    return {};
  }
  // Moves the cursor to offset (at most the end).
  Status seek(size_t offset, std::string_view field) {
    if (offset > data_.size()) return error(field, offset);
    pos_ = offset;
    return {};
  }
  // Moves the cursor up to a multiple of boundary counted from the first
  // byte; past the end, the next read fails.
  void align(size_t boundary) { pos_ = (pos_ + boundary - 1) / boundary * boundary; }
  // A NUL-terminated string of 8-bit or little-endian 16-bit units, the NUL
  // read and not kept.
  template <class Ch>
  Result<std::basic_string<Ch>> string(std::string_view field) {
    auto s = string_at<Ch>(pos_, field);
    if (s) pos_ += (s->size() + 1) * sizeof(Ch);
    return s;
  }

  // Reads at an offset; the cursor stays.
  template <class Rec>
  Result<Rec> read_at(size_t offset, std::string_view field) const {
    // Records of the OS's own structures are read in the host's order.
    static_assert(std::is_trivially_copyable_v<Rec> &&
                  (alignof(Rec) == 1 || std::endian::native == std::endian::little));
    auto b = bytes_at(offset, sizeof(Rec), field);
    if (!b) return b.error();
    Rec r;
    std::memcpy(&r, b->data(), sizeof r);
    return r;
  }
  template <class T>
  Result<T> le_at(size_t offset, std::string_view field) const {
    auto v = read_at<Le<T>>(offset, field);
    if (!v) return v.error();
    return v->get();
  }
  Result<std::span<const std::byte>> bytes_at(size_t offset, size_t n, std::string_view field) const {
    if (offset > data_.size() || n > data_.size() - offset) return error(field, offset);
    return data_.subspan(offset, n);
  }
  // count records of each bytes at offset, checked without multiplying first.
  Result<std::span<const std::byte>> array_at(size_t offset, size_t count, size_t each,
                                              std::string_view field) const {
    if (offset > data_.size() || (each != 0 && count > (data_.size() - offset) / each))
      return error(field, offset, "count " + std::to_string(count) + " runs past the end");
    return data_.subspan(offset, count * each);
  }
  template <class Ch>
  Result<std::basic_string<Ch>> string_at(size_t offset, std::string_view field) const {
    static_assert(std::is_same_v<Ch, char> || std::is_same_v<Ch, char16_t>);
    std::basic_string<Ch> s;
    for (size_t at = offset;; at += sizeof(Ch)) {
      auto c = read_at<Le<Ch>>(at, field);
      if (!c) return error(field, offset, "has no end");
      if (c->get() == Ch{}) return s;
      s.push_back(c->get());
    }
  }

 private:
  std::span<const std::byte> data_;
  std::string what_;
  HRESULT code_;
  size_t pos_ = 0;
};
