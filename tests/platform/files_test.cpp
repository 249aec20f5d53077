#include "support/fifo.h"
#include "support/temp_root.h"

#include <platform/files.h>
#include <platform/profile.h>
#include <platform/root.h>
#include <platform/unique.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

// The system calls the platform makes, as this test program sees them: its
// own fsync and read come first and watch before they pass the call on.
namespace {
std::function<void(int fd)> g_on_fsync;
std::atomic<bool> g_watch_reads{false};
std::atomic<size_t> g_largest_read{0};

template <class F>
F next_definition(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}
}  // namespace

extern "C" int fsync(int fd) {
  if (g_on_fsync) g_on_fsync(fd);
  static const auto next = next_definition<int (*)(int)>("fsync");
  return next(fd);
}

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
  if (g_watch_reads) {
    size_t seen = g_largest_read;
    while (count > seen && !g_largest_read.compare_exchange_weak(seen, count)) {
    }
  }
  static const auto next = next_definition<ssize_t (*)(int, void*, size_t)>("read");
  return next(fd, buffer, count);
}

namespace {

std::string file_text(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The head and size of a file's text: enough to tell files apart in a failure
// message without printing a megabyte.
std::string summary(const std::string& text) { return text.substr(0, 12) + "... (" + std::to_string(text.size()) + " bytes)"; }

void put_file(const std::filesystem::path& p, const std::string& text, mode_t mode = 0644) {
  std::ofstream(p, std::ios::binary) << text;
  ::chmod(p.c_str(), mode);
}

mode_t mode_of(const std::filesystem::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st.st_mode & 07777;
}

class FilesTest : public testing_support::RootTest {
 protected:
  void TearDown() override {
    g_on_fsync = nullptr;
    g_watch_reads = false;
  }
  // Names in the root other than the ones a test made: left-over temporary files.
  std::vector<std::string> names_in_root() const {
    std::vector<std::string> out;
    for (auto& e : std::filesystem::directory_iterator(root_.path())) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
};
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

// A name given from outside (a ticket's form file, a settings file's form
// path, an INI file) may name a FIFO: every open of it answers at once,
// refused as no file, instead of waiting for a writer that never comes.
TEST_F(FilesTest, AFifoIsRefusedAtOnce) {
  testing_support::Fifo fifo(root_.path() / "fifo");
  ASSERT_TRUE(fifo.made());
  const std::u16string name = platform::os_path(fifo.path());
  auto opens = [&](DWORD access, DWORD disposition) {
    return [=] { return static_cast<bool>(UniqueFile(CreateFileW(name.c_str(), access, 0, nullptr, disposition, 0, nullptr))); };
  };
  const struct {
    const char* name;
    std::function<bool()> call;
  } cases[] = {
      {"open to read", opens(GENERIC_READ, OPEN_EXISTING)},
      {"open to read and write", opens(GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS)},
      {"open to write", opens(GENERIC_WRITE, OPEN_EXISTING)},
      {"read whole", [&] { return bool(platform::read_file(fifo.path())); }},
      {"read as a private file", [&] { return bool(platform::read_private_file(fifo.path(), 4096)); }},
      {"copy", [&] { return CopyFileW(name.c_str(), platform::os_path(root_.path() / "copy").c_str(), FALSE) != FALSE; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool opened = true;
    const auto took = testing_support::Fifo::timed([&] { opened = c.call(); });
    EXPECT_FALSE(opened);
    EXPECT_LT(took, testing_support::Fifo::kRescueAfter);
  }
  SetLastError(0);
  EXPECT_EQ(CreateFileW(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // An INI file that is a FIFO reads as a missing one.
  WCHAR value[16];
  const auto took = testing_support::Fifo::timed(
      [&] { EXPECT_EQ(GetPrivateProfileStringW(u"s", u"k", u"none", value, 16, name.c_str()), 4u); });
  EXPECT_LT(took, testing_support::Fifo::kRescueAfter);
  EXPECT_FALSE(std::filesystem::exists(root_.path() / "copy"));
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

TEST_F(FilesTest, AtomicWriteKeepsItsModeAndLastsPastTheRename) {
  const auto p = root_.path() / "keys.dat";
  const std::string secret = "key material";
  // What was flushed, in order, and whether the file was in place by then.
  struct Flush {
    bool folder;
    bool target_in_place;
  };
  std::vector<Flush> flushes;
  struct stat folder {};
  ASSERT_EQ(::stat(root_.path().c_str(), &folder), 0);
  g_on_fsync = [&](int fd) {
    struct stat st {};
    ::fstat(fd, &st);
    const bool is_folder = S_ISDIR(st.st_mode) && st.st_ino == folder.st_ino;
    flushes.push_back({is_folder, file_text(p) == secret});
  };
  const mode_t old_mask = ::umask(077);
  ASSERT_TRUE(platform::write_file_atomic(p, std::as_bytes(std::span(secret)), 0600));
  ASSERT_TRUE(platform::write_file_atomic(root_.path() / "shared.dat", std::as_bytes(std::span(secret))));
  ::umask(old_mask);
  g_on_fsync = nullptr;
  EXPECT_EQ(mode_of(p), 0600u);
  // The default mode, whatever the umask takes away.
  EXPECT_EQ(mode_of(root_.path() / "shared.dat"), 0644u);
  // The data, then (after the rename) the folder that names it.
  ASSERT_GE(flushes.size(), 2u);
  EXPECT_FALSE(flushes[0].folder);
  EXPECT_FALSE(flushes[0].target_in_place);
  EXPECT_TRUE(flushes[1].folder);
  EXPECT_TRUE(flushes[1].target_in_place);
}

TEST_F(FilesTest, CopyFileStreamsKeepsTheModeAndRefusesAnExistingTarget) {
  const auto src = root_.path() / "source.bin", dst = root_.path() / "copy.bin";
  std::string big(1 << 20, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 131 % 251);
  put_file(src, big, 0600);
  const std::u16string from = platform::os_path(src), to = platform::os_path(dst);

  g_largest_read = 0;
  g_watch_reads = true;
  ASSERT_TRUE(CopyFileW(from.c_str(), to.c_str(), TRUE)) << GetLastError();
  g_watch_reads = false;
  EXPECT_EQ(summary(file_text(dst)), summary(big));
  EXPECT_TRUE(file_text(dst) == big);
  EXPECT_EQ(mode_of(dst), 0600u);
  // The source is read in pieces, never into memory whole.
  EXPECT_LT(g_largest_read.load(), big.size() / 4);

  const struct {
    const char* name;
    BOOL fail_if_exists;
    bool racer;  // another writer makes the target while the copy is being written
    bool copied;
  } cases[] = {
      {"replace allowed", FALSE, false, true},
      {"target exists", TRUE, false, false},
      {"target appears during the copy", TRUE, true, false},
      {"target appears during a copy that may replace it", FALSE, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dst);
    if (!c.racer) put_file(dst, "theirs");
    g_on_fsync = [&](int) {
      if (c.racer && !std::filesystem::exists(dst)) put_file(dst, "theirs");
    };
    SetLastError(0);
    EXPECT_EQ(CopyFileW(from.c_str(), to.c_str(), c.fail_if_exists), c.copied ? TRUE : FALSE);
    g_on_fsync = nullptr;
    EXPECT_EQ(summary(file_text(dst)), summary(c.copied ? big : "theirs"));
    if (!c.copied) {
      EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    }
  }
  // No temporary file is left behind.
  for (const auto& n : names_in_root()) EXPECT_EQ(n.find(".tmp"), std::string::npos) << n;

  SetLastError(0);
  EXPECT_FALSE(CopyFileW((from + u".missing").c_str(), to.c_str(), FALSE));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

}  // namespace
