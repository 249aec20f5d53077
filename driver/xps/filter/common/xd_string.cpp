/*
 * Stores text in growing heap blocks and edits it in place, for UTF-16 and char alike. Reserve is
 * the one place that allocates or enlarges a block, so a pointer taken from the string earlier may
 * be stale after it. No length is stored: operations scan for the terminator, which must therefore
 * be in place whenever a method returns or throws. Where growing or shifting could spoil a source
 * that lies in the string's own block, the method works on a copy.
 */
#include "xd_string.h"

#include <platform/codepage.h>
#include <platform/memory.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>

namespace {

// Lengths are handed out as int, so no text may reach 2^31 characters: the
// largest capacity is 2^31 and larger requests count as unrepresentable.
constexpr size_t kMaxCapacity = size_t{1} << 31;

template <class CharT>
size_t text_length(const CharT* s) {
  return std::basic_string_view<CharT>(s).size();
}

template <class CharT>
size_t block_bytes(size_t capacity) {
  return capacity * sizeof(CharT) + sizeof(typename CXDBasicString<CharT>::CapacityWord);
}

// Doubles capacity until it exceeds n.
size_t grown_capacity(size_t capacity, size_t n) {
  // This check also bounds the loop: capacities are powers of two, so for n below 2^31 the
  // doubling stops at 2^31 at the latest. From 128, n = 300 gives 512, and n = 128 gives 256
  // because the terminator needs a place too.
  if (n >= kMaxCapacity) throw_xd(E_OUTOFMEMORY);
  while (n >= capacity) capacity *= 2;
  return capacity;
}

template <class CharT>
void copy_bounded(CharT* dst, size_t dst_capacity, const CharT* src, size_t count) {
  if (!src || count == 0) return;
  if (!dst || dst_capacity == 0 || dst_capacity > 0x7FFFFFFF) throw_xd(E_INVALIDARG);
  if (count > 0x7FFFFFFE) {
    dst[0] = CharT{};
    throw_xd(E_INVALIDARG);
  }
  if (dst_capacity < count) throw_xd(STRSAFE_E_INSUFFICIENT_BUFFER);
  size_t i = 0;
  // The last place is kept for the terminator. With capacity 4 and count 4, abcd is cut to abc and
  // the check below throws, while abc ends at its own terminator and passes.
  while (i < count && src[i] != CharT{} && i < dst_capacity - 1) {
    dst[i] = src[i];
    ++i;
  }
  dst[i] = CharT{};
  if (i < count && src[i] != CharT{}) throw_xd(STRSAFE_E_INSUFFICIENT_BUFFER);
}

}  // namespace

void CopyTextBounded(WCHAR* dst, size_t dst_capacity, const WCHAR* src, size_t count) {
  copy_bounded(dst, dst_capacity, src, count);
}
void CopyTextBounded(char* dst, size_t dst_capacity, const char* src, size_t count) {
  copy_bounded(dst, dst_capacity, src, count);
}

// Steps back over the capacity word to the address that the heap functions gave out and expect
// back.
template <class CharT>
void* CXDBasicString<CharT>::block() const {
  return text_ ? reinterpret_cast<unsigned char*>(text_) - sizeof(CapacityWord) : nullptr;
}

template <class CharT>
size_t CXDBasicString<CharT>::capacity() const {
  if (!text_) return 0;
  CapacityWord capacity;
  std::memcpy(&capacity, block(), sizeof capacity);
  return capacity;
}

// Compares addresses as integers, since ordering pointers into unrelated objects is unspecified.
// The range is the whole capacity, so places behind the terminator count as owned too.
template <class CharT>
bool CXDBasicString<CharT>::owns(const CharT* p) const {
  if (!text_ || !p) return false;
  const auto begin = reinterpret_cast<uintptr_t>(text_);
  const auto at = reinterpret_cast<uintptr_t>(p);
  return at >= begin && at < begin + capacity() * sizeof(CharT);
}

template <class CharT>
CharT* CXDBasicString<CharT>::Reserve(size_t n) {
  if (!text_) {
    const size_t capacity = grown_capacity(kFirstCapacity, n);
    void* fresh = HeapAlloc(GetProcessHeap(), 0, block_bytes<CharT>(capacity));
    if (!fresh) throw_xd(E_OUTOFMEMORY);
    const CapacityWord word = capacity;
    std::memcpy(fresh, &word, sizeof word);
    text_ = reinterpret_cast<CharT*>(static_cast<unsigned char*>(fresh) + sizeof(CapacityWord));
    // The heap does not clear the block, so the terminator makes it a valid empty text.
    text_[0] = CharT{};
    return text_;
  }
  const size_t current = capacity();
  if (n < current) return text_;
  const size_t capacity = grown_capacity(current * 2, n);
  // On failure the old block stays ours, untouched.
  void* moved = HeapReAlloc(GetProcessHeap(), 0, block(), block_bytes<CharT>(capacity));
  if (!moved) throw_xd(E_OUTOFMEMORY);
  // The moved block still carries the old capacity in its first word.
  const CapacityWord word = capacity;
  std::memcpy(moved, &word, sizeof word);
  text_ = reinterpret_cast<CharT*>(static_cast<unsigned char*>(moved) + sizeof(CapacityWord));
  return text_;
}

// The result is built apart from the block before Reserve runs, so an argument may point into this
// string's present text, and a bad format leaves that text alone.
template <class CharT>
int CXDBasicString<CharT>::FormatArgs(const CharT* format,
                                      std::span<const platform::FormatArg> args) {
  if (!format) throw_xd(E_INVALIDARG);
  auto text = platform::vformat(std::basic_string_view<CharT>(format), args);
  if (!text) throw_xd(E_INVALIDARG);
  if (text->size() >= kMaxCapacity) throw_xd(E_OUTOFMEMORY);
  Reserve(text->size());
  std::memcpy(text_, text->c_str(), (text->size() + 1) * sizeof(CharT));
  return static_cast<int>(text->size());
}

template <class CharT>
void CXDBasicString<CharT>::Assign(const CharT* text) {
  if (!text) return;
  const size_t length = text_length(text);
  Reserve(length);
  // An empty text must still empty the string: the bounded copy writes
  // nothing for a count of 0.
  if (length == 0) {
    text_[0] = CharT{};
    return;
  }
  // A text inside our own block lies behind text_ and is copied forwards, so
  // it survives; Reserve did not move the block as length < capacity already.
  CopyTextBounded(text_, capacity(), text, length);
}

template <class CharT>
CXDBasicString<CharT>& CXDBasicString<CharT>::AssignIfDifferent(const CharT* text) {
  ensure_storage();
  if (!text) throw_xd(E_FAIL);
  if (std::basic_string_view<CharT>(text_) == std::basic_string_view<CharT>(text)) return *this;
  if (owns(text)) {
    CXDBasicString copy;
    copy.Assign(text);
    text_[0] = CharT{};
    Assign(copy.get());
    return *this;
  }
  // With the text cleared first, a failed allocation in Assign leaves an empty string, not the old
  // content.
  text_[0] = CharT{};
  Assign(text);
  return *this;
}

template <class CharT>
CXDBasicString<CharT>& CXDBasicString<CharT>::Append(const CharT* text) {
  ensure_storage();
  if (!text || text[0] == CharT{}) return *this;
  if (owns(text)) {
    // Growing may move the block the text lives in.
    CXDBasicString copy;
    copy.Assign(text);
    return Append(copy.get());
  }
  const size_t old_length = text_length(text_);
  const size_t added = text_length(text);
  // Subtracting keeps the test from wrapping, as old_length is below the limit. With 100
  // characters present and 50 added, Reserve(150) gives at least 256 places, so 156 or more remain
  // for the 50 and the terminator.
  if (added >= kMaxCapacity - old_length) throw_xd(E_OUTOFMEMORY);
  Reserve(old_length + added);
  CopyTextBounded(text_ + old_length, capacity() - old_length, text, added);
  return *this;
}

template <class CharT>
int CXDBasicString<CharT>::Find(const CharT* text) {
  ensure_storage();
  if (!text) return -1;
  const size_t at = std::basic_string_view<CharT>(text_).find(std::basic_string_view<CharT>(text));
  return at == std::basic_string_view<CharT>::npos ? -1 : static_cast<int>(at);
}

template <class CharT>
int CXDBasicString<CharT>::GetLength() noexcept {
  // Asking for the length can allocate: a string without a block gets an empty one here.
  try {
    ensure_storage();
  } catch (const CXDException&) {
    return 0;
  }
  return static_cast<int>(text_length(text_));
}

template <class CharT>
int CXDBasicString<CharT>::Delete(int index, int count) {
  if (index < 0) index = 0;
  if (count < 0) count = 0;
  ensure_storage();
  const size_t length = text_length(text_);
  const size_t from = static_cast<size_t>(index);
  const size_t removed = static_cast<size_t>(count);
  if (from + removed > length) throw_xd(E_INVALIDARG);
  // The moved count includes the terminator. Deleting 2 at index 1 from abcdef moves 6 - 1 - 2 + 1
  // = 4 characters, def and the terminator, and leaves adef.
  std::memmove(text_ + from, text_ + from + removed, (length - from - removed + 1) * sizeof(CharT));
  return static_cast<int>(length - removed);
}

template <class CharT>
int CXDBasicString<CharT>::ReplaceAll(const CharT* old_text, const CharT* new_text) {
  using View = std::basic_string_view<CharT>;
  const size_t old_length = old_text ? text_length(old_text) : 0;
  if (old_length == 0) return 0;
  ensure_storage();
  if (owns(old_text) || owns(new_text)) {
    // The texts would change under the replacement: work on copies.
    CXDBasicString old_copy, new_copy;
    old_copy.Assign(old_text);
    new_copy.Assign(new_text);
    return ReplaceAll(old_copy.get(), new_copy.get());
  }
  const View old_view(old_text, old_length);
  const View new_view = new_text ? View(new_text) : View();

  // Counting first lets the block grow once, before the first edit, so running out of memory
  // leaves the text untouched.
  size_t count = 0;
  for (size_t at = View(text_).find(old_view); at != View::npos;
       at = View(text_).find(old_view, at + old_length))
    ++count;
  if (count == 0) return 0;

  size_t length = text_length(text_);
  if (new_view.size() > old_length) {
    const size_t growth = new_view.size() - old_length;
    if (growth > (kMaxCapacity - 1 - length) / count) throw_xd(E_OUTOFMEMORY);
    Reserve(length + growth * count);
  }

  size_t done = 0;
  for (size_t at = View(text_).find(old_view); at != View::npos && done < count;
       at = View(text_, length).find(old_view, at + new_view.size())) {
    // The tail shifts with its terminator before the new text goes in, so no unread character is
    // overwritten. Replacing x by yy in axbxc gives ayybxc with length 6, and the search resumes
    // at 1 + 2 = 3, behind the inserted text.
    std::memmove(text_ + at + new_view.size(), text_ + at + old_length,
                 (length - at - old_length + 1) * sizeof(CharT));
    if (!new_view.empty())
      std::memcpy(text_ + at, new_view.data(), new_view.size() * sizeof(CharT));
    length = length - old_length + new_view.size();
    ++done;
  }
  return static_cast<int>(done);
}

template <class CharT>
void CXDBasicString<CharT>::Free() noexcept {
  if (!text_) return;
  HeapFree(GetProcessHeap(), 0, block());
  text_ = nullptr;
}

template <class CharT>
void CXDBasicString<CharT>::AssignFromWide(const WCHAR* text) requires std::is_same_v<CharT, char> {
  // Some compilers instantiate this for the wide string too in the explicit
  // instantiation below, constraint or not; the body must compile there.
  if constexpr (std::is_same_v<CharT, char>) {
    // The old text goes first, so it is lost even when the conversion fails.
    Free();
    if (!text || text[0] == u'\0') return;
    const size_t length = text_length(text);
    if (length >= kMaxCapacity) throw_xd(E_OUTOFMEMORY);
    Reserve(length);
    const int written = WideCharToMultiByte(
        CP_ACP, 0, text, static_cast<int>(length), text_,
        static_cast<int>(std::min<size_t>(capacity(), 0x7FFFFFFF)), nullptr, nullptr);
    // A character that needs two bytes makes written exceed length, and a failed call returns 0;
    // both end here.
    if (written != static_cast<int>(length)) {
      Free();
      throw_xd(E_FAIL);
    }
    text_[length] = '\0';
  }
}

template <class CharT>
void CXDBasicString<CharT>::SetText(const char* text, size_t length) requires std::is_same_v<CharT, char> {
  if constexpr (std::is_same_v<CharT, char>) {
    if (!text || length == 0) return;
    if (length >= 0x7FFFFFFF) throw_xd(E_INVALIDARG);
    if (owns(text)) {
      // Growing may move the block the text lives in.
      CXDBasicString copy;
      copy.SetText(text, length);
      SetText(copy.get(), length);
      return;
    }
    Reserve(length);
    // The scan stops after length bytes, so text needs no terminator when it has that many.
    const size_t n = strnlen(text, length);
    std::memcpy(text_, text, n);
    text_[n] = '\0';
  }
}

template <class CharT>
void CXDBasicString<CharT>::SetAnsiText(const char* text) requires std::is_same_v<CharT, WCHAR> {
  if constexpr (std::is_same_v<CharT, WCHAR>) {
    if (!text || text[0] == '\0') return;
    const size_t length = text_length(text);
    if (length >= kMaxCapacity) throw_xd(E_OUTOFMEMORY);
    // Every ANSI byte gives at most one UTF-16 unit, so the byte count is
    // room enough.
    CXDBasicString converted;
    // Converting into a separate string keeps the present text when a step throws; the move at the
    // end releases the old block.
    converted.Reserve(length);
    const int written = MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length),
                                            converted.text_, static_cast<int>(length));
    if (written <= 0) throw_xd(E_FAIL);
    converted.text_[written] = u'\0';
    *this = std::move(converted);
  }
}

template <class CharT>
void CXDBasicString<CharT>::AssignAnsiIfDifferent(const char* text) requires std::is_same_v<CharT, WCHAR> {
  if constexpr (std::is_same_v<CharT, WCHAR>) {
    if (!text) throw_xd(E_FAIL);
    CXDBasicString converted;
    // SetAnsiText does nothing for an empty text, and without this block get() would then be null,
    // which AssignIfDifferent rejects with E_FAIL.
    converted.ensure_storage();
    converted.SetAnsiText(text);
    AssignIfDifferent(converted.get());
  }
}

template class CXDBasicString<WCHAR>;
template class CXDBasicString<char>;
