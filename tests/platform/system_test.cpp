/*
 * Checks the platform layer's Windows-style calls by what a caller sees: return values, output
 * structures and the thread's last error. Some of what they touch outlives a single call, such as
 * the reported version, the kept debug messages and the heaps, so tests reset or release it
 * themselves. Where a refusal must name its reason, the last error is usually set to zero first,
 * so that a code left by an earlier call cannot pass for the new one. The memory tests also depend
 * on their order of calls, because a later step reuses or releases what an earlier one allocated.
 */
#include <platform/guid.h>
#include <platform/errors.h>
#include <platform/memory.h>
#include <platform/process.h>
#include <platform/system.h>
#include <platform/text.h>

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <span>
#include <vector>
#include <thread>

namespace {

// The result -1 doubles as the error value, so a caller cannot tell a true quotient of -1 from a
// failure. The accepted range is symmetric: -INT_MAX passes while INT_MIN is refused, even when
// multiplied and divided by 1. In the last row 1000 * 96 / 72 is 1333.33, which rounds down to
// 1333.
TEST(MulDiv, RoundsHalfAwayFromZeroAndReportsOverflow) {
  const struct {
    int a, b, c, want;
  } rows[] = {
      {10, 1, 4, 3},       // 2.5 -> 3
      {-10, 1, 4, -3},     // -2.5 -> -3
      {10, -1, 4, -3},
      {10, 1, -4, -3},
      {-10, -1, -4, -3},
      {7, 1, 4, 2},        // 1.75 -> 2
      {5, 1, 4, 1},        // 1.25 -> 1
      {1, 1, 3, 0},
      {2, 1, 3, 1},
      {0, 5, 7, 0},
      {1, 1, 0, -1},       // division by zero
      {INT_MAX, 2, 2, INT_MAX},  // the product needs 64 bits
      {INT_MAX, 2, 1, -1},       // the result does not
      {INT_MIN, 1, 1, -1},       // -2^31 is out of range too
      {-INT_MAX, 1, 1, -INT_MAX},
      {1000, 96, 72, 1333},      // points to pixels
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.a << " * " << r.b << " / " << r.c);
    EXPECT_EQ(MulDiv(r.a, r.b, r.c), r.want);
  }
}

TEST(Version, ReportedVersionAndPlatform) {
  OSVERSIONINFOW v{};
  // The caller states the structure's size before the call, as GetVersionExW requires.
  v.dwOSVersionInfoSize = sizeof v;
  platform::set_reported_version(4, 10, VER_PLATFORM_WIN32_WINDOWS);
  ASSERT_TRUE(GetVersionExW(&v));
  EXPECT_EQ(v.dwMajorVersion, 4u);
  EXPECT_EQ(v.dwMinorVersion, 10u);
  EXPECT_EQ(v.dwPlatformId, VER_PLATFORM_WIN32_WINDOWS);
  // With the platform left out, NT must replace the earlier choice. The same structure is reused,
  // so a call that wrote nothing would still show the old platform.
  platform::set_reported_version(5, 1);
  ASSERT_TRUE(GetVersionExW(&v));
  EXPECT_EQ(v.dwPlatformId, VER_PLATFORM_WIN32_NT);
  // Major 0 restores NT 10.0 whatever platform was asked for.
  platform::set_reported_version(4, 10, VER_PLATFORM_WIN32_WINDOWS);
  // Ending on major 0 also leaves the default version in place for whatever runs next.
  platform::set_reported_version(0, 0, VER_PLATFORM_WIN32_WINDOWS);
  ASSERT_TRUE(GetVersionExW(&v));
  EXPECT_EQ(v.dwMajorVersion, 10u);
  EXPECT_EQ(v.dwPlatformId, VER_PLATFORM_WIN32_NT);
}

// The worker must start from 0, not from the 1234 set here, and its own 5 must not show in this
// thread afterwards.
TEST(LastError, IsPerThread) {
  SetLastError(1234);
  DWORD other = 0;
  std::thread t([&] {
    other = GetLastError();
    SetLastError(5);
  });
  // The join comes before other is read: it ends the worker's writes, so the read is no data race.
  t.join();
  EXPECT_EQ(other, 0u);
  EXPECT_EQ(GetLastError(), 1234u);
}

// Debugger messages are kept for tests, from any thread, the newest few
// hundred only.
TEST(DebugOutput, KeepsTheLatestMessagesInOrder) {
  // The messages are shared by all threads and may include some from earlier tests, so the list is
  // emptied first.
  platform::clear_debug_output();
  // A null message must leave no entry, since the comparison below expects the worker's text
  // alone.
  OutputDebugStringW(nullptr);
  std::thread([] { OutputDebugStringW(u"from a worker"); }).join();
  EXPECT_EQ(platform::debug_output(), std::vector<std::u16string>{u"from a worker"});
  // With the worker's text this makes 301 messages, of which 256 stay. The 45 oldest go, that text
  // and 0 to 43, so the first one left is 44.
  for (int i = 0; i < 300; ++i) OutputDebugStringW(platform::to_utf16(std::to_string(i)).c_str());
  const auto kept = platform::debug_output();
  ASSERT_EQ(kept.size(), 256u);
  EXPECT_EQ(kept.front(), u"44");
  EXPECT_EQ(kept.back(), u"299");
  platform::clear_debug_output();
  EXPECT_TRUE(platform::debug_output().empty());
}

TEST(Times, SystemTimeAndFileTimeRoundTrip) {
  // The third field is the day of the week. It goes in as 0 and must come back as 4, so it is
  // worked out from the date and not carried through.
  SYSTEMTIME st{2024, 2, 0, 29, 23, 59, 58, 123};
  FILETIME ft;
  ASSERT_TRUE(SystemTimeToFileTime(&st, &ft));
  SYSTEMTIME back{};
  ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
  EXPECT_EQ(back.wYear, 2024);
  EXPECT_EQ(back.wMonth, 2);
  EXPECT_EQ(back.wDay, 29);
  EXPECT_EQ(back.wDayOfWeek, 4);  // a Thursday
  EXPECT_EQ(back.wMilliseconds, 123);
  // 2023 is no leap year, so 29 February must be refused and not rolled over into March.
  SYSTEMTIME bad{2023, 2, 0, 29, 0, 0, 0, 0};
  EXPECT_FALSE(SystemTimeToFileTime(&bad, &ft));
  // The epoch of file times.
  FILETIME zero{0, 0};
  ASSERT_TRUE(FileTimeToSystemTime(&zero, &back));
  EXPECT_EQ(back.wYear, 1601);
  EXPECT_EQ(back.wDayOfWeek, 1);  // a Monday
}

TEST(Guid, TextRoundTrip) {
  const GUID g = {0x12345678, 0x9ABC, 0xDEF0, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
  WCHAR buf[39];
  // The text has 32 digits, 4 dashes and 2 braces, so 38 characters, and the returned 39 counts
  // the terminator. A buffer of 38 is therefore one too small and gives 0 below.
  ASSERT_EQ(StringFromGUID2(g, buf, 39), 39);
  EXPECT_EQ(std::u16string(buf), u"{12345678-9ABC-DEF0-0123-456789ABCDEF}");
  GUID back{};
  EXPECT_EQ(IIDFromString(buf, &back), S_OK);
  EXPECT_EQ(back, g);
  EXPECT_EQ(StringFromGUID2(g, buf, 38), 0);
  // Only the last digit is wrong, a G, so the parser has to check the text to its end.
  EXPECT_NE(IIDFromString(u"{12345678-9ABC-DEF0-0123-456789ABCDEG}", &back), S_OK);
}

TEST(Memory, MoveableBlocksKeepTheirHandleWhenTheyGrow) {
  // GHND asks for a moveable, zeroed block. The handle is not the address of the bytes; that comes
  // from GlobalLock.
  HGLOBAL h = GlobalAlloc(GHND, 4);
  ASSERT_NE(h, nullptr);
  auto* p = static_cast<unsigned char*>(GlobalLock(h));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[3], 0);
  p[0] = 7;
  GlobalUnlock(h);
  // Growing from 4 bytes to 1 MiB may move the bytes, so the old p is not used again and the block
  // is locked anew. Only the handle has to stay the same.
  EXPECT_EQ(GlobalReAlloc(h, 1 << 20, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
  EXPECT_EQ(GlobalSize(h), 1u << 20);
  p = static_cast<unsigned char*>(GlobalLock(h));
  EXPECT_EQ(p[0], 7);
  // The added part must be zero up to its last byte, as GMEM_ZEROINIT asks, while the 7 written
  // earlier survives.
  EXPECT_EQ(p[(1 << 20) - 1], 0);
  EXPECT_EQ(GlobalHandle(p), h);
  GlobalUnlock(h);
  EXPECT_EQ(GlobalFree(h), nullptr);
  // A freed or foreign handle fails cleanly.
  int not_a_block;
  SetLastError(0);
  // The free calls return null on success and the handle itself on failure, so getting the
  // argument back means it was refused.
  EXPECT_EQ(LocalFree(&not_a_block), &not_a_block);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  HLOCAL l = LocalAlloc(LPTR, 16);
  // The refusal must leave the block intact, because LocalFree still has to release it on the next
  // line.
  EXPECT_EQ(GlobalFree(l), l);  // not a global block
  EXPECT_EQ(LocalFree(l), nullptr);
}

// Static tables and heap blocks alike keep every byte, over page boundaries
// and from unaligned starts.
unsigned char g_table[3 * 4096 + 100];

TEST(Memory, PreparingPagesForWritingChangesNoByte) {
  // Neither buffer is a whole number of pages: this one has 8199 bytes, so its last 7 lie beyond
  // two pages' worth.
  std::vector<unsigned char> heap(2 * 4096 + 7);
  for (std::span<unsigned char> bytes : {std::span<unsigned char>(g_table), std::span<unsigned char>(heap)}) {
    // As 7 is odd, any 256 neighbouring bytes all differ, so a cleared page or a shift by a few
    // bytes shows up.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 7 + 1);
    // Starting 3 bytes in makes the start unaligned, and taking 3 off the size keeps the end at
    // the buffer's own end.
    platform::prepare_pages_for_writing(bytes.data() + 3, bytes.size() - 3);
    // A null address and a zero length must both do nothing.
    platform::prepare_pages_for_writing(nullptr, 10);
    platform::prepare_pages_for_writing(bytes.data(), 0);
    for (size_t i = 0; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], static_cast<unsigned char>(i * 7 + 1)) << i;
  }
}

// Fresh pages read zero and keep what is written; only the calls the driver
// makes are accepted, and a block is released once.
TEST(Memory, VirtualBlocksAreZeroAndReleasedOnce) {
  // These 12298 bytes reach 10 bytes into a fourth page, so the last index checks that a partly
  // used page is there too.
  constexpr size_t kBytes = 3 * 4096 + 10;
  auto* block = static_cast<unsigned char*>(VirtualAlloc(nullptr, kBytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  ASSERT_NE(block, nullptr);
  for (size_t i = 0; i < kBytes; ++i) ASSERT_EQ(block[i], 0) << i;
  block[0] = 1;
  block[kBytes - 1] = 2;
  EXPECT_EQ(block[0] + block[kBytes - 1], 3);
  unsigned char elsewhere = 0;
  SetLastError(0);
  EXPECT_FALSE(VirtualFree(&elsewhere, 0, MEM_RELEASE));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_ADDRESS);
  // MEM_RELEASE takes a size of 0. The refused call must not release the block, since the correct
  // call that follows has to succeed.
  EXPECT_FALSE(VirtualFree(block, kBytes, MEM_RELEASE));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_TRUE(VirtualFree(block, 0, MEM_RELEASE));
  EXPECT_FALSE(VirtualFree(block, 0, MEM_RELEASE));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_ADDRESS);

  // A block handed out again is zero once more.
  auto* again = static_cast<unsigned char*>(VirtualAlloc(nullptr, kBytes, MEM_COMMIT, PAGE_READWRITE));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again, block) << "the released block is kept for a request of its size";
  // The 1 and the 2 written earlier were at both ends of this same block, so it must have been
  // cleared since.
  for (size_t i = 0; i < kBytes; ++i) ASSERT_EQ(again[i], 0) << i;
  EXPECT_TRUE(VirtualFree(again, 0, MEM_RELEASE));

  // Each row spoils one argument of an accepted call: a chosen address, no bytes, a reserve
  // without a commit, or another protection. The block has been released by now and serves only as
  // an address.
  struct Refused {
    LPVOID address;
    SIZE_T bytes;
    DWORD allocation, protection;
  };
  for (const Refused& r : {Refused{block, 4096, MEM_COMMIT, PAGE_READWRITE}, Refused{nullptr, 0, MEM_COMMIT, PAGE_READWRITE},
                           Refused{nullptr, 4096, MEM_RESERVE, PAGE_READWRITE},
                           Refused{nullptr, 4096, MEM_COMMIT, 0x02}}) {
    SetLastError(0);
    EXPECT_EQ(VirtualAlloc(r.address, r.bytes, r.allocation, r.protection), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
}

// A private heap takes every block still allocated from it when it goes (the
// sanitizer's leak check sees any it missed); blocks of the process heap and
// of other heaps stay, and a grown block still belongs to its heap.
TEST(Memory, DestroyedHeapFreesItsBlocksOnly) {
  HANDLE heap = HeapCreate(0, 0, 0);
  HANDLE other = HeapCreate(0, 0, 0);
  ASSERT_TRUE(heap && other);
  void* a = HeapAlloc(heap, HEAP_ZERO_MEMORY, 32);
  // The block grows from 8 to 4096 bytes and may move. It must still be recorded under its heap,
  // or HeapDestroy would miss it.
  void* b = HeapReAlloc(heap, 0, HeapAlloc(heap, 0, 8), 4096);
  void* kept = HeapAlloc(other, 0, 16);
  void* process = HeapAlloc(GetProcessHeap(), 0, 16);
  ASSERT_TRUE(a && b && kept && process);
  EXPECT_TRUE(HeapDestroy(heap));
  SetLastError(0);
  // Both a and b are dangling here and are passed only as addresses that must be refused.
  EXPECT_FALSE(HeapFree(heap, 0, a)) << "gone with its heap";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(HeapFree(heap, 0, b));
  EXPECT_FALSE(HeapDestroy(heap)) << "destroyed once";
  // The size is the 16 bytes asked for, not a rounded one, and the block outlives the other heap.
  EXPECT_EQ(HeapSize(other, 0, kept), 16u);
  EXPECT_TRUE(HeapFree(other, 0, kept));
  EXPECT_TRUE(HeapFree(GetProcessHeap(), 0, process));
  EXPECT_TRUE(HeapDestroy(other));
}

TEST(Text, FixedFieldsCutOnCodePointBoundaries) {
  char16_t field[4];
  EXPECT_TRUE(platform::copy_to_fixed(field, u"abc"));
  EXPECT_EQ(platform::from_fixed(std::span<const char16_t>(field)), u"abc");
  // The surrogate pair would not fit whole: it is dropped, not split.
  EXPECT_FALSE(platform::copy_to_fixed(field, u"ab\U0001F600"));
  // The text needs four units and a terminator, but the field has four in all. Cutting after three
  // would keep half of the pair, so only two remain.
  EXPECT_EQ(platform::from_fixed(std::span<const char16_t>(field)), u"ab");
  // This array is full and has no terminator, so reading must stop at its end.
  const char16_t full[3] = {u'x', u'y', u'z'};
  EXPECT_EQ(platform::from_fixed(std::span<const char16_t>(full)), u"xyz");
  EXPECT_TRUE(platform::iequals(u"Stra\u00dfe", u"STRA\u00dfE"));
  EXPECT_TRUE(platform::iequals(u"\u00e9t\u00e9", u"\u00c9T\u00c9"));
  // The ASCII comparison must not fold the accented letters that iequals has just matched.
  EXPECT_FALSE(platform::iequals_ascii(u"\u00e9", u"\u00c9"));
}

}  // namespace

namespace {

// A program is started as a file with no arguments, never as a command line;
// what it could not start from is refused with an error.
TEST(CreateProcess, StartsAProgramFileAndRefusesEverythingElse) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("process-test-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  // The space would split the name if it were ever read as a command line.
  const std::filesystem::path program = folder / "run me.sh";
  const std::filesystem::path mark = folder / "ran";
  // The script writes its working folder into the mark, so the file shows both that it ran and
  // where. The temporary stream closes with this statement, before anything starts the script.
  std::ofstream(program) << "#!/bin/sh\npwd > '" << mark.string() << "'\n";
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  const std::u16string path = platform::to_utf16(program.string());
  STARTUPINFOW startup{sizeof startup};
  PROCESS_INFORMATION info{};
  // The command line parameter is a pointer to writable text, so it needs a buffer of its own.
  std::u16string command = path + u" --flag";
  const std::u16string folder_text = platform::to_utf16(folder.string());
  const struct {
    const char* what;
    LPCWSTR application;
    LPWSTR command_line;
    BOOL inherit;
    LPVOID environment;
    DWORD error;
  } refused[] = {
      {"no program", nullptr, nullptr, FALSE, nullptr, ERROR_NOT_SUPPORTED},
      {"a command line", path.c_str(), command.data(), FALSE, nullptr, ERROR_NOT_SUPPORTED},
      {"inherited handles", path.c_str(), nullptr, TRUE, nullptr, ERROR_NOT_SUPPORTED},
      {"an environment", path.c_str(), nullptr, FALSE, &info, ERROR_NOT_SUPPORTED},
      {"a missing file", u"/nonexistent/program", nullptr, FALSE, nullptr, ERROR_FILE_NOT_FOUND},
      {"a folder", folder_text.c_str(), nullptr, FALSE, nullptr, ERROR_FILE_NOT_FOUND},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.what);
    SetLastError(0);
    EXPECT_FALSE(CreateProcessW(r.application, r.command_line, nullptr, nullptr, r.inherit, 0, r.environment, nullptr,
                                &startup, &info));
    EXPECT_EQ(GetLastError(), r.error);
  }
  // None of the refused calls may have started the script.
  EXPECT_FALSE(std::filesystem::exists(mark));
  ASSERT_TRUE(
      CreateProcessW(path.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, folder_text.c_str(), &startup, &info));
  EXPECT_NE(info.dwProcessId, 0u);
  // No process handle is given out, so the test cannot wait on one and polls for the mark instead,
  // for up to 200 * 50 ms, or 10 seconds.
  EXPECT_EQ(info.hProcess, nullptr);
  for (int i = 0; i < 200 && !std::filesystem::exists(mark); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::string ran_in;
  std::getline(std::ifstream(mark), ran_in);
  EXPECT_EQ(std::filesystem::path(ran_in), folder) << "started in the folder asked for";
  std::filesystem::remove_all(folder);
}

}  // namespace
