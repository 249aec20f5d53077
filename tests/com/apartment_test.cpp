/*
 * Drives the count of COM initialisations that each thread keeps, and the GUID and time calls,
 * through the platform's own interface. The first test walks one thread through a sequence in
 * which each step starts from the count the step before left, then starts a second thread to show
 * that its count is separate. The second test handles values that differ on each run, so it checks
 * fixed bits and distinctness.
 */
#include <platform/com.h>

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace {

TEST(Apartments, CountPerThreadAndRefuseAChangeOfKind) {
  const struct {
    const char* what;
    bool init;  // false: CoUninitialize
    DWORD kind;
    HRESULT result;
    int count;
  } steps[] = {
      {"first single-threaded", true, COINIT_APARTMENTTHREADED, S_OK, 1},
      {"again the same", true, COINIT_APARTMENTTHREADED, S_FALSE, 2},
      {"the other kind", true, COINIT_MULTITHREADED, RPC_E_CHANGED_MODE, 2},
      {"one down", false, 0, S_OK, 1},
      {"last down", false, 0, S_OK, 0},
      {"one too many down", false, 0, S_OK, 0},
      {"now multithreaded", true, COINIT_MULTITHREADED, S_OK, 1},
      {"single-threaded refused", true, COINIT_APARTMENTTHREADED, RPC_E_CHANGED_MODE, 1},
      {"done", false, 0, S_OK, 0},
  };
  // The order of the rows matters: the refused change of kind leaves the count at 2, so two steps
  // down reach 0, and only then is the other kind accepted.
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.init)
      EXPECT_EQ(CoInitializeEx(nullptr, s.kind), s.result);
    else
      CoUninitialize();
    EXPECT_EQ(platform::com_apartment_count(), s.count);
  }
  int dummy;
  EXPECT_EQ(CoInitializeEx(&dummy, COINIT_MULTITHREADED), E_INVALIDARG);

  // Another thread starts with its own, empty count.
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  int other = -1;
  HRESULT other_hr = E_FAIL;
  std::thread([&] {
    other = platform::com_apartment_count();
    other_hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    CoUninitialize();
  }).join();
  EXPECT_EQ(other, 0);
  EXPECT_EQ(other_hr, S_OK);
  CoUninitialize();
}

TEST(CoCreateGuid, GivesDistinctVersion4Guids) {
  std::set<std::u16string> seen;
  for (int i = 0; i < 64; ++i) {
    GUID g;
    ASSERT_EQ(CoCreateGuid(&g), S_OK);
    // The version is the top four bits of Data3; the variant is the top two bits of Data4[0],
    // binary 10.
    EXPECT_EQ(g.Data3 >> 12, 4);
    EXPECT_EQ(g.Data4[0] & 0xC0, 0x80);
    seen.insert(platform::guid_to_string(g));
  }
  EXPECT_EQ(seen.size(), 64u);
  EXPECT_EQ(CoCreateGuid(nullptr), E_INVALIDARG);
  FILETIME ft{};
  EXPECT_EQ(CoFileTimeNow(&ft), S_OK);
  EXPECT_NE(ft.dwHighDateTime, 0u);
}

}  // namespace
