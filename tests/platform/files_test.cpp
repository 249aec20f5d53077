#include "support/temp_root.h"

#include <platform/files.h>
#include <platform/root.h>
#include <platform/unique.h>

#include <gtest/gtest.h>

namespace {

using FilesTest = testing_support::RootTest;
using UniqueFile = Unique<HANDLE, &CloseHandle>;

TEST_F(FilesTest, CreateReadWriteWithTheSystemsDispositions) {
  const std::u16string path = platform::os_path(root_.path()) + u"\\sub\\..\\data.bin";
  std::filesystem::create_directories(root_.path() / "sub");
  {
    UniqueFile f(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_NE(f.get(), INVALID_HANDLE_VALUE);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(f.get(), "hello", 5, &written, nullptr));
    EXPECT_EQ(written, 5u);
  }
  SetLastError(0);
  EXPECT_EQ(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
  {
    UniqueFile f(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_NE(f.get(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileSize(f.get(), nullptr), 5u);
    char buf[8] = {};
    DWORD got = 0;
    EXPECT_TRUE(ReadFile(f.get(), buf, 8, &got, nullptr));
    EXPECT_EQ(std::string(buf, got), "hello");
    EXPECT_TRUE(ReadFile(f.get(), buf, 8, &got, nullptr));  // at the end: success, nothing read
    EXPECT_EQ(got, 0u);
  }
  SetLastError(0);
  EXPECT_EQ(CreateFileW(u"/nonexistent-dir/x", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  // Closed or made-up handles fail cleanly.
  EXPECT_FALSE(CloseHandle(reinterpret_cast<HANDLE>(0x12345)));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(FilesTest, TempPathAndTempFileNames) {
  WCHAR dir[MAX_PATH];
  const DWORD n = GetTempPathW(MAX_PATH, dir);
  ASSERT_GT(n, 0u);
  EXPECT_EQ(dir[n - 1], u'/');
  EXPECT_EQ(std::u16string(dir).rfind(platform::os_path(root_.path()), 0), 0u);  // inside the root
  WCHAR name[MAX_PATH];
  const UINT u = GetTempFileNameW(dir, u"ZQFORM", 0, name);
  ASSERT_NE(u, 0u);
  EXPECT_NE(std::u16string(name).find(u"ZQF"), std::u16string::npos);
  EXPECT_NE(GetFileAttributesW(name), INVALID_FILE_ATTRIBUTES);  // created
  EXPECT_EQ(GetTempFileNameW(dir, u"ab", 0x1F, name), 0x1Fu);
  EXPECT_EQ(std::u16string(name).substr(n), u"ab1F.tmp");
}

TEST_F(FilesTest, FindFilesWithWildcards) {
  for (const char* f : {"a.vfo", "B.VFO", "c.txt"}) std::fclose(std::fopen((root_.path() / f).c_str(), "w"));
  WIN32_FIND_DATAW fd;
  const std::u16string pat = platform::os_path(root_.path()) + u"/*.vfo";
  HANDLE h = FindFirstFileW(pat.c_str(), &fd);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  std::vector<std::u16string> names{fd.cFileName};
  while (FindNextFileW(h, &fd)) names.push_back(fd.cFileName);
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
  EXPECT_TRUE(FindClose(h));
  EXPECT_EQ(names, (std::vector<std::u16string>{u"B.VFO", u"a.vfo"}));
  EXPECT_TRUE(platform::wildcard_match(u"Form?.*", u"Form1.vfo"));
  EXPECT_FALSE(platform::wildcard_match(u"Form?.vfo", u"Form12.vfo"));
}

TEST_F(FilesTest, AtomicWriteReplacesWholeOrNothing) {
  const auto p = root_.path() / "list.bin";
  const std::string a = "first", b = "second version";
  ASSERT_TRUE(platform::write_file_atomic(p, std::as_bytes(std::span(a))));
  ASSERT_TRUE(platform::write_file_atomic(p, std::as_bytes(std::span(b))));
  auto got = platform::read_file(p);
  ASSERT_TRUE(got);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(got->data()), got->size()), b);
  // A target folder that does not exist leaves nothing behind.
  EXPECT_FALSE(platform::write_file_atomic(root_.path() / "missing" / "x", std::as_bytes(std::span(a))));
  // No temporary files are left beside the target.
  for (auto& e : std::filesystem::directory_iterator(root_.path()))
    EXPECT_EQ(e.path().filename().string().find("list.bin.tmp"), std::string::npos);
}

}  // namespace
