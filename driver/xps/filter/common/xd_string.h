// Heap strings of the filter framework.
//
// A string is one pointer, and that pointer is the NUL-terminated text itself,
// so it goes straight into every call that takes a C string. The text sits in
// a process-heap block that starts with a pointer-wide capacity word (counting
// characters, terminator included) followed by the characters. Capacities are
// 128 * 2^k and only ever double. Every operation reports failure by throwing
// CXDException; a failed operation leaves the string unchanged or holding a
// terminated text.
#pragma once

#include <platform/format.h>
#include <platform/types.h>

#include <cstddef>
#include <span>
#include <type_traits>
#include <utility>

#include "xd_exception.h"

template <class CharT>
class CXDBasicString {
  static_assert(std::is_same_v<CharT, WCHAR> || std::is_same_v<CharT, char>);

 public:
  using CapacityWord = size_t;
  static constexpr size_t kFirstCapacity = 128;

  CXDBasicString() = default;
  CXDBasicString(CXDBasicString&& other) noexcept : text_(std::exchange(other.text_, nullptr)) {}
  CXDBasicString& operator=(CXDBasicString&& other) noexcept {
    if (this != &other) {
      Free();
      text_ = std::exchange(other.text_, nullptr);
    }
    return *this;
  }
  // A copy is made by assigning the text into another string.
  CXDBasicString(const CXDBasicString&) = delete;
  CXDBasicString& operator=(const CXDBasicString&) = delete;
  ~CXDBasicString() { Free(); }

  // The text, or null while the string has no block.
  CharT* get() const { return text_; }
  operator const CharT*() const { return text_; }
  bool has_block() const { return text_ != nullptr; }
  // Characters the block holds, terminator included; 0 without a block.
  size_t capacity() const;

  // Makes the capacity exceed n and returns the text; the text is kept.
  CharT* Reserve(size_t n);

  // printf-style formatting in the C locale; replaces the text and returns
  // its length. A null or bad format throws E_INVALIDARG.
  template <class... A>
  int Format(const CharT* format, const A&... args) {
    if (!format) throw_xd(E_INVALIDARG);
    const platform::FormatArg list[] = {platform::FormatArg(args)..., platform::FormatArg(0)};
    return FormatArgs(format, std::span<const platform::FormatArg>(list, sizeof...(A)));
  }
  int FormatArgs(const CharT* format, std::span<const platform::FormatArg> args);

  // The content becomes a copy of text; a null text changes nothing.
  void Assign(const CharT* text);
  // Null throws E_FAIL (after storage is made); equal content is kept as is.
  CXDBasicString& AssignIfDifferent(const CharT* text);
  CXDBasicString& Append(const CharT* text);
  // Index of the first occurrence (an empty text is found at 0); -1 when
  // absent or null.
  int Find(const CharT* text);
  // Never throws: 0 when storage cannot be made.
  int GetLength() noexcept;
  // Removes count characters at index (negatives count as 0); throws
  // E_INVALIDARG when the range passes the end. Returns the new length.
  int Delete(int index, int count);
  // Replaces every occurrence present before the call, left to right without
  // overlap; text inserted is never searched again. Returns the count.
  int ReplaceAll(const CharT* old_text, const CharT* new_text);
  void Free() noexcept;

  // Narrow strings only: the string is rebuilt from a wide text in the ANSI
  // code page, one byte per character or E_FAIL. Null or empty leaves no block.
  void AssignFromWide(const WCHAR* text) requires std::is_same_v<CharT, char>;
  // Narrow strings only: reserves length bytes and copies at most that many
  // bytes of text (up to its NUL). A null text or a length of 0 changes
  // nothing; a length of 0x7FFFFFFF or more throws E_INVALIDARG.
  void SetText(const char* text, size_t length) requires std::is_same_v<CharT, char>;

  // Wide strings only: the text in the ANSI code page, converted. Equal
  // content is kept as is; a null text throws E_FAIL.
  void AssignAnsiIfDifferent(const char* text) requires std::is_same_v<CharT, WCHAR>;
  // Wide strings only: the content becomes the converted text; a null or
  // empty text changes nothing, a failed conversion throws E_FAIL.
  void SetAnsiText(const char* text) requires std::is_same_v<CharT, WCHAR>;

 private:
  void ensure_storage() { Reserve(0); }
  void* block() const;
  // True when p points into this string's own block.
  bool owns(const CharT* p) const;

  CharT* text_ = nullptr;
};

using CXDString = CXDBasicString<WCHAR>;
using CXDStringA = CXDBasicString<char>;

static_assert(sizeof(CXDString) == sizeof(void*));
static_assert(sizeof(CXDStringA) == sizeof(void*));

// Copies at most count characters of src into dst (capacity dst_capacity,
// terminator included) and terminates it. A null src or count 0 writes
// nothing. Throws E_INVALIDARG for a null dst, a capacity of 0 or above
// 0x7FFFFFFF or a count above 0x7FFFFFFE, STRSAFE_E_INSUFFICIENT_BUFFER when
// the capacity is below count or the copy had to be cut (dst then holds
// capacity - 1 characters).
void CopyTextBounded(WCHAR* dst, size_t dst_capacity, const WCHAR* src, size_t count);
void CopyTextBounded(char* dst, size_t dst_capacity, const char* src, size_t count);

extern template class CXDBasicString<WCHAR>;
extern template class CXDBasicString<char>;
