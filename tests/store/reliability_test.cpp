// The store under other processes, killed writers, short buffers and
// damaged files.
#include "store_fixture.h"

#include <platform/files.h>
#include <platform/root.h>
#include <platform/text.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <stdexcept>

// POSIX leaves it to the program to declare this variable. It is passed to posix_spawn so that the
// helper starts with this process's environment.
extern char** environ;

namespace store_test {
namespace {

// The helper receives the same path as a narrow literal in its arguments. The two spellings have
// to stay in step, or parent and child would work on different keys.
constexpr char16_t kKey[] = u"HKLM\\Software\\Shared";

// Starts the helper program without waiting, so several can run at once. The caller has to pass
// the returned pid to wait_for, which also reaps the process.
pid_t spawn_helper(std::vector<std::string> args) {
  args.insert(args.begin(), STORE_HELPER);
  std::vector<char*> argv;
  // The pointers refer to the strings inside args, so args must not change after this loop. Its
  // own copy lives until the function returns, by which time the spawn call is done with it. The
  // trailing nullptr ends the list as posix_spawn expects.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  EXPECT_EQ(posix_spawn(&pid, STORE_HELPER, nullptr, nullptr, argv.data(), environ), 0);
  return pid;
}

// Returns the raw wait status, because the callers need to tell a normal exit from death by a
// signal. It has to be taken apart with WIFEXITED or WIFSIGNALED before the code or signal is
// read.
int wait_for(pid_t pid) {
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, 0), pid);
  return status;
}

// Opens the key by path anew instead of using the test's handle, then lists its values into a map.
// A value that is not four bytes long is entered as 0, so it still counts towards the size but
// fails a comparison with a non-zero number.
std::map<std::u16string, DWORD> read_all(const char16_t* path) {
  std::map<std::u16string, DWORD> out;
  UniqueHKey k;
  EXPECT_EQ(platform::reg_open_path(path, KEY_READ, false, k.put()), ERROR_SUCCESS);
  std::vector<platform::RegValueRead> values;
  EXPECT_EQ(platform::reg_list(k.get(), nullptr, &values), ERROR_SUCCESS);
  for (const auto& v : values) {
    DWORD x = 0;
    if (v.data.size() == 4) std::memcpy(&x, v.data.data(), 4);
    out[v.name] = x;
  }
  return out;
}

// prefix and number, built by appending (an optimised "literal + string"
// trips a false -Wrestrict in some compilers).
std::u16string numbered(std::u16string_view prefix, int i) {
  std::u16string out(prefix);
  out += platform::to_utf16(std::to_string(i));
  return out;
}

using ReliabilityTest = StoreTest;

TEST_F(ReliabilityTest, TwoProcessesWritingOneKeyLoseNothing) {
  UniqueHKey k;
  ASSERT_EQ(platform::reg_open_path(kKey, KEY_ALL_ACCESS, true, k.put()), ERROR_SUCCESS);
  const std::string root = root_.path().string();
  constexpr int kCount = 300;
  // Both helpers are started before either is waited for, so their writes and the loop below can
  // overlap. The distinct prefixes keep the names apart: nobody overwrites anybody, and a missing
  // name means a lost write.
  const pid_t a = spawn_helper({"write", root, "HKLM\\Software\\Shared", "a", std::to_string(kCount)});
  const pid_t b = spawn_helper({"write", root, "HKLM\\Software\\Shared", "b", std::to_string(kCount)});
  // This process writes too, meanwhile.
  for (DWORD i = 0; i < 50; ++i) {
    const std::u16string name = numbered(u"c", static_cast<int>(i));
    ASSERT_EQ(RegSetValueExW(k.get(), name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&i), 4), ERROR_SUCCESS);
  }
  // Both must have ended before the values are read, otherwise a write still to come would look
  // like a lost one.
  const int sa = wait_for(a), sb = wait_for(b);
  ASSERT_TRUE(WIFEXITED(sa) && WEXITSTATUS(sa) == 0);
  ASSERT_TRUE(WIFEXITED(sb) && WEXITSTATUS(sb) == 0);
  const auto values = read_all(kKey);
  // 300 from each helper and 50 from this process make 650.
  EXPECT_EQ(values.size(), 2u * kCount + 50);
  for (int i = 0; i < kCount; ++i)
    for (const char16_t* prefix : {u"a", u"b"}) {
      auto it = values.find(numbered(prefix, i));
      ASSERT_NE(it, values.end());
      // Each helper stores the index as the value, so a0 must hold 0 and a299 must hold 299. This
      // catches a write that landed under the wrong name, which the count alone would miss.
      EXPECT_EQ(it->second, static_cast<DWORD>(i));
    }
}

TEST_F(ReliabilityTest, KilledWriterLeavesThePreviousValuesWhole) {
  UniqueHKey k;
  ASSERT_EQ(platform::reg_open_path(kKey, KEY_ALL_ACCESS, true, k.put()), ERROR_SUCCESS);
  constexpr int kCount = 50;
  std::vector<platform::RegValueWrite> old;
  // The old values are all 1 and the helper writes 2, so a single look at a value tells which
  // batch it came from.
  for (int i = 0; i < kCount; ++i) old.push_back({numbered(u"v", i), REG_DWORD, dword_bytes(1)});
  ASSERT_EQ(platform::reg_set_values(k.get(), old), ERROR_SUCCESS);

  const std::string root = root_.path().string();
  // With 25 as the next-to-last argument the helper is expected to die by SIGKILL before
  // finishing. The call further down passes 0 there and must run to a normal exit. The last
  // argument is the value written.
  const int status = wait_for(spawn_helper({"batch-kill", root, "HKLM\\Software\\Shared", std::to_string(kCount), "25", "2"}));
  ASSERT_TRUE(WIFSIGNALED(status)) << "the writer was meant to die half-way";
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
  auto values = read_all(kKey);
  ASSERT_EQ(values.size(), static_cast<size_t>(kCount));
  // Fifty names, all still 1: none of the rows the killed process had already written may show.
  for (const auto& [name, v] : values) EXPECT_EQ(v, 1u) << platform::to_utf8(name);

  // The store is usable afterwards, from this process and from another.
  DWORD x = 7;
  EXPECT_EQ(RegSetValueExW(k.get(), u"after", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&x), 4), ERROR_SUCCESS);
  // Repeating the batch from a new process shows that the killed one left nothing behind that
  // would block a later writer.
  const int ok = wait_for(spawn_helper({"batch-kill", root, "HKLM\\Software\\Shared", std::to_string(kCount), "0", "2"}));
  ASSERT_TRUE(WIFEXITED(ok) && WEXITSTATUS(ok) == 0);
  values = read_all(kKey);
  // Indexing the map adds a missing name with the value 0, so an absent value fails the comparison
  // too.
  EXPECT_EQ(values[u"v0"], 2u);
  EXPECT_EQ(values[u"v49"], 2u);
  EXPECT_EQ(values[u"after"], 7u);
}

TEST_F(ReliabilityTest, BatchThatFailsAfterItsFirstWriteLeavesEveryOldValue) {
  UniqueHKey k;
  ASSERT_EQ(platform::reg_open_path(kKey, KEY_ALL_ACCESS, true, k.put()), ERROR_SUCCESS);
  constexpr int kCount = 10;
  // changed holds the ten old names with the value 2 plus one new name at its end. It can
  // therefore betray a partial write in two ways: a value of 2, or an eleventh entry.
  std::vector<platform::RegValueWrite> old, changed;
  for (int i = 0; i < kCount; ++i) {
    old.push_back({numbered(u"v", i), REG_DWORD, dword_bytes(1)});
    changed.push_back({numbered(u"v", i), REG_DWORD, dword_bytes(2)});
  }
  changed.push_back({u"new", REG_DWORD, dword_bytes(3)});
  ASSERT_EQ(platform::reg_set_values(k.get(), old), ERROR_SUCCESS);

  // The failure comes after the batch's first row is written, from inside
  // the store: the way a full disk or a bug half-way would end it.
  int rows = 0;
  platform::registry_testing::set_write_observer([&] {
    // The exception starts inside the store's own write, yet it must reach the caller as an error
    // code: the call below is checked for a result, not for a throw.
    if (++rows == 1) throw std::runtime_error("failed after the first write");
  });
  EXPECT_NE(platform::reg_set_values(k.get(), changed), ERROR_SUCCESS);
  // The observer refers to the local counter, so it has to be removed before the test ends, and
  // before the next write so that the later checks run undisturbed.
  platform::registry_testing::set_write_observer(nullptr);
  // One row seen means that the batch stopped at the failure and did not go on to the other ten
  // entries.
  EXPECT_EQ(rows, 1);

  auto values = read_all(kKey);
  EXPECT_EQ(values.size(), static_cast<size_t>(kCount));
  for (const auto& [name, v] : values) EXPECT_EQ(v, 1u) << platform::to_utf8(name);
  // The store goes on working, and a later change does not carry the failed one along.
  DWORD x = 7;
  EXPECT_EQ(RegSetValueExW(k.get(), u"after", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&x), 4), ERROR_SUCCESS);
  values = read_all(kKey);
  // Ten old values plus "after". If the failed batch had stayed pending, this later write would
  // have committed it as well.
  EXPECT_EQ(values.size(), static_cast<size_t>(kCount) + 1);
  EXPECT_EQ(values[u"v0"], 1u);
  // Uses count because indexing would insert the name it is asking about.
  EXPECT_EQ(values.count(u"new"), 0u);
}

TEST_F(ReliabilityTest, RemovalsAndWritesOfOneChangeStandOrFallTogether) {
  UniqueHKey k;
  ASSERT_EQ(platform::reg_open_path(kKey, KEY_ALL_ACCESS, true, k.put()), ERROR_SUCCESS);
  const std::vector<platform::RegValueWrite> old{{u"gone", REG_DWORD, dword_bytes(1)}, {u"kept", REG_DWORD, dword_bytes(1)}};
  ASSERT_EQ(platform::reg_set_values(k.get(), old), ERROR_SUCCESS);
  const std::vector<platform::RegValueWrite> changed{{u"kept", REG_DWORD, dword_bytes(2)}};
  // A name to remove that is not there is no error.
  const std::vector<std::u16string> removals{u"gone", u"never there"};
  int rows = 0;
  platform::registry_testing::set_write_observer([&] {
    // The first row goes through and the second one throws, so the change is cut off when part of
    // it is already done. Both old values must then be back, the removed one included.
    if (++rows == 2) throw std::runtime_error("failed after the removal");
  });
  EXPECT_NE(platform::reg_change_values(k.get(), changed, removals), ERROR_SUCCESS);
  platform::registry_testing::set_write_observer(nullptr);
  auto values = read_all(kKey);
  EXPECT_EQ(values, (std::map<std::u16string, DWORD>{{u"gone", 1}, {u"kept", 1}}));

  // The same change without the observer goes through: "gone" disappears, "kept" becomes 2, and
  // the name that was not there is passed over.
  ASSERT_EQ(platform::reg_change_values(k.get(), changed, removals), ERROR_SUCCESS);
  values = read_all(kKey);
  EXPECT_EQ(values, (std::map<std::u16string, DWORD>{{u"kept", 2}}));
}

TEST_F(ReliabilityTest, ForkedChildUsesItsOwnConnection) {
  UniqueHKey k;
  ASSERT_EQ(platform::reg_open_path(kKey, KEY_ALL_ACCESS, true, k.put()), ERROR_SUCCESS);
  DWORD v = 1;
  ASSERT_EQ(RegSetValueExW(k.get(), u"parent", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4), ERROR_SUCCESS);
  // The key was opened and written before the fork, so the child starts with a copy of a store
  // already in use, which is the situation under test.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The parent's handles name keys of the same database: they still work.
    DWORD c = 2;
    const LONG rc = RegSetValueExW(k.get(), u"child", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&c), 4);
    // The child reports through its exit code, since a failed expectation in its copy of the test
    // framework would not reach the parent. _exit skips the exit handlers and buffered output
    // inherited from the parent.
    _exit(rc == ERROR_SUCCESS ? 0 : 1);
  }
  const int status = wait_for(pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const auto values = read_all(kKey);
  // The parent finds the child's write beside its own, so both processes worked on the same
  // database.
  EXPECT_EQ(values.at(u"child"), 2u);
  EXPECT_EQ(values.at(u"parent"), 1u);
}

// A file that cannot be opened gives an empty vector, not an error. The size check on the good
// database below would catch that.
std::vector<char> file_bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}
// Replaces the whole content. The stream is flushed and closed when it goes out of scope, so the
// bytes are in the file once this returns.
void put_bytes(const std::filesystem::path& p, const std::vector<char>& b) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(b.data(), static_cast<std::streamsize>(b.size()));
}

TEST_F(ReliabilityTest, DamagedOrForeignDatabaseIsAClearError) {
  // A good database to spoil: written, then closed by moving to another root
  // (which folds the journal into the file).
  const auto good_dir = root_.path() / "good";
  ASSERT_TRUE(platform::set_root(good_dir));
  {
    // The inner scope drops the handle before the root is changed.
    UniqueHKey k;
    ASSERT_EQ(platform::reg_open_path(u"HKLM\\Software\\Keep", KEY_ALL_ACCESS, true, k.put()), ERROR_SUCCESS);
    std::vector<platform::RegValueWrite> many;
    // 200 values of 300 bytes are 60000 bytes of data, enough to make the file clearly larger than
    // the 4096 bytes kept for the truncated case.
    for (int i = 0; i < 200; ++i)
      many.push_back({numbered(u"value", i), REG_BINARY, std::vector<std::byte>(300)});
    ASSERT_EQ(platform::reg_set_values(k.get(), many), ERROR_SUCCESS);
  }
  ASSERT_TRUE(platform::set_root(root_.path() / "elsewhere"));
  ASSERT_TRUE(platform::open_registry());
  const std::vector<char> good = file_bytes(good_dir / "registry.db");
  ASSERT_GT(good.size(), 8192u);

  // Four bytes are changed and the rest stays a good database, so this case checks that the store
  // looks at whose file it is and not just whether it can be read.
  std::vector<char> foreign = good;
  std::memcpy(foreign.data() + 68, "XXXX", 4);  // another program's application id
  std::vector<char> garbage(5000);
  // A computed pattern (3, 10, 17 and so on, cut to a byte) makes the same garbage on each run, so
  // a failure can be repeated.
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>(i * 7 + 3);
  // Keeps the start of a good file intact while more than half of it is gone: the damage is not
  // visible from the first bytes alone.
  std::vector<char> truncated(good.begin(), good.begin() + 4096);
  std::vector<char> zeros(8192, 0);
  std::vector<char> text;
  for (char c : std::string("[HKEY_LOCAL_MACHINE\\Software]\n\"x\"=dword:1\n")) text.push_back(c);

  const struct {
    const char* name;
    std::vector<char> bytes;
  } cases[] = {
      {"foreign", foreign}, {"garbage", garbage}, {"truncated", truncated}, {"zeros", zeros}, {"text", text},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A folder per case, case0, case1 and so on, so that one case cannot leave files behind for
    // the next.
    const auto dir = root_.path() / ("case" + std::to_string(n++));
    std::filesystem::create_directories(dir);
    put_bytes(dir / "registry.db", c.bytes);
    ASSERT_TRUE(platform::set_root(dir));
    auto opened = platform::open_registry();
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().win32_code(), ERROR_REGISTRY_CORRUPT);
    // The message has to name the file, so that whoever reads it knows what to repair or move
    // away.
    EXPECT_NE(opened.error().message.find("registry.db"), std::string::npos) << opened.error().message;
    HKEY k = nullptr;
    // The Win32 calls must give the same code as the explicit open. In particular, creating a key
    // must not start a fresh database over the damaged one.
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software", 0, KEY_READ, &k), ERROR_REGISTRY_CORRUPT);
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\X", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
              ERROR_REGISTRY_CORRUPT);
    HANDLE p = nullptr;
    EXPECT_FALSE(OpenPrinterW(kPrinter, &p, nullptr));
    // The file is left exactly as it was: nothing is overwritten.
    EXPECT_EQ(file_bytes(dir / "registry.db"), c.bytes);
  }
  // A folder where the file should be cannot be opened at all.
  const auto dir = root_.path() / "folder";
  // create_directories makes registry.db itself a folder. That is not damage to a database, so the
  // expected code differs from the cases above.
  std::filesystem::create_directories(dir / "registry.db");
  ASSERT_TRUE(platform::set_root(dir));
  auto opened = platform::open_registry();
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().win32_code(), ERROR_CANTOPEN);
  // Goes back to the fixture's own root, so that the test does not end with the store pointed at
  // the broken folder.
  ASSERT_TRUE(platform::set_root(root_.path()));
}

}  // namespace
}  // namespace store_test
