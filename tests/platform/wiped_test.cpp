// A Wiped<T> leaves no byte of its secret behind, whether its scope ends by
// return or by exception. The bytes are read afterwards from storage the test
// owns and keeps alive: a holder built in it for records, an arena the string's
// allocator never gives back for strings.
#include <platform/le.h>
#include <platform/registry.h>
#include <platform/secret.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <new>
#include <span>
#include <stdexcept>
#include <string>

namespace {

struct Credentials {
  Le<char16_t> szUser[8];
  unsigned char byPass[16];
  Le<uint16_t> wPassLen;
};

bool all_zero(std::span<const unsigned char> bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](unsigned char b) { return b == 0; });
}

// Holds its secret as a member: when the constructor throws after filling it,
// the member is destroyed during unwinding, as a local would be.
template <class T>
struct Holder {
  platform::Wiped<T> secret;
  Holder(bool fail, void (*fill)(T&)) {
    fill(*secret);
    if (fail) throw std::runtime_error("the scope is left by an exception");
  }
};

void fill_record(Credentials& c) {
  for (auto& u : c.szUser) u.set(u'U');
  std::fill(std::begin(c.byPass), std::end(c.byPass), static_cast<unsigned char>(0xA5));
  c.wPassLen.set(16);
}
void fill_array(std::array<char, 73>& a) { a.fill('p'); }
void fill_c_array(char (&a)[24]) { std::fill(std::begin(a), std::end(a), 'k'); }

template <class T>
void expect_wiped_both_ways(void (*fill)(T&)) {
  for (const bool fail : {false, true}) {
    SCOPED_TRACE(fail ? "left by exception" : "left by return");
    alignas(Holder<T>) unsigned char storage[sizeof(Holder<T>)];
    std::fill(std::begin(storage), std::end(storage), static_cast<unsigned char>(0xEE));
    if (fail) {
      EXPECT_THROW(new (storage) Holder<T>(true, fill), std::runtime_error);
    } else {
      auto* h = new (storage) Holder<T>(false, fill);
      h->~Holder<T>();
    }
    EXPECT_TRUE(all_zero(std::span<const unsigned char>(storage)));
  }
}

TEST(Wiped, RecordsAndArraysAreWipedWhicheverWayTheScopeEnds) {
  expect_wiped_both_ways<Credentials>(fill_record);
  expect_wiped_both_ways<std::array<char, 73>>(fill_array);
  expect_wiped_both_ways<char[24]>(fill_c_array);
}

// An allocator over a fixed arena that never reuses or frees it, so the
// string's buffer can be read once the string is gone.
template <class T>
struct ArenaAllocator {
  using value_type = T;
  std::span<unsigned char>* arena;
  explicit ArenaAllocator(std::span<unsigned char>* a) : arena(a) {}
  template <class U>
  ArenaAllocator(const ArenaAllocator<U>& o) : arena(o.arena) {}
  T* allocate(size_t n) {
    const size_t bytes = n * sizeof(T);
    if (bytes > arena->size()) throw std::bad_alloc();
    T* p = reinterpret_cast<T*>(arena->data());
    *arena = arena->subspan(bytes);
    return p;
  }
  void deallocate(T*, size_t) {}
  template <class U>
  bool operator==(const ArenaAllocator<U>& o) const { return arena == o.arena; }
};

using ArenaString = std::basic_string<char16_t, std::char_traits<char16_t>, ArenaAllocator<char16_t>>;

// Takes a long password, then a short one over it: the short text's size
// no longer covers the long one's tail, the capacity does.
void hold_password(std::span<unsigned char>* arena, bool fail) {
  platform::Wiped<ArenaString> password{ArenaString(ArenaAllocator<char16_t>(arena))};
  password->reserve(64);
  password->assign(48, u'S');
  password->assign(u"ab");
  if (fail) throw std::runtime_error("the scope is left by an exception");
}

TEST(Wiped, StringsAreWipedToTheirCapacityWhicheverWayTheScopeEnds) {
  for (const bool fail : {false, true}) {
    SCOPED_TRACE(fail ? "left by exception" : "left by return");
    alignas(char16_t) unsigned char storage[512];
    std::fill(std::begin(storage), std::end(storage), static_cast<unsigned char>(0xEE));
    std::span<unsigned char> arena(storage);
    if (fail) EXPECT_THROW(hold_password(&arena, true), std::runtime_error);
    else hold_password(&arena, false);
    const size_t used = sizeof storage - arena.size();
    ASSERT_GE(used, 64 * sizeof(char16_t)) << "the text lived in the arena";
    EXPECT_TRUE(all_zero(std::span<const unsigned char>(storage, used)));
  }
}

// wipe() clears a holder for its next secret without changing its shape.
TEST(Wiped, WipeNowKeepsTheHolder) {
  unsigned char storage[256];
  std::span<unsigned char> arena(storage);
  platform::Wiped<ArenaString> text{ArenaString(ArenaAllocator<char16_t>(&arena))};
  text->reserve(40);
  text->assign(30, u'x');
  const size_t capacity = text->capacity();
  const char16_t* buffer = text->data();
  text->resize(20);  // the tail of the longer text is still in the buffer
  text.wipe();
  EXPECT_EQ(text->size(), 20u);
  EXPECT_EQ(text->capacity(), capacity);
  EXPECT_TRUE(all_zero(std::span<const unsigned char>(reinterpret_cast<const unsigned char*>(buffer),
                                                      (capacity + 1) * sizeof(char16_t))));
  platform::Wiped<Credentials> record;
  fill_record(*record);
  record.wipe();
  EXPECT_EQ(record->wPassLen.get(), 0);
  EXPECT_EQ(record->byPass[15], 0);
}

// A list of registry values holding stored passwords wipes every value's
// bytes, whichever way its scope ends (wipe() is what the destructor runs);
// the values keep their names, types and sizes.
TEST(Wiped, RegistryValueListsWipeEveryValuesBytes) {
  platform::SecretRegValues values;
  values->push_back({u"UserPass", REG_BINARY, std::vector<std::byte>(24, std::byte{0x5A})});
  values->push_back({u"Pass", REG_BINARY, std::vector<std::byte>(9, std::byte{0xC3})});
  std::vector<const std::byte*> buffers;
  for (const auto& v : *values) buffers.push_back(v.data.data());
  values.wipe();
  ASSERT_EQ(values->size(), 2u);
  EXPECT_EQ((*values)[0].name, u"UserPass");
  EXPECT_EQ((*values)[1].data.size(), 9u);
  for (size_t i = 0; i < values->size(); ++i) {
    EXPECT_EQ((*values)[i].data.data(), buffers[i]) << "wiped in place";
    EXPECT_TRUE(all_zero(std::span(reinterpret_cast<const unsigned char*>(buffers[i]), (*values)[i].data.size())));
  }
}

}  // namespace
