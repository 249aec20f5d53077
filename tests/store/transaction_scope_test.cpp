// A thread's transaction scope: registry values and printer data written
// inside it appear together at commit, and not at all when the scope ends
// without one, or when the process dies before it.
#include "store_fixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace store_test {
namespace {

constexpr char16_t kKey[] = u"HKLM\\Software\\Scoped";

class TransactionScopeTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    install_printer();
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), printer_.put(), &all));
    ASSERT_EQ(platform::reg_open_path(kKey, KEY_ALL_ACCESS, true, key_.put()), ERROR_SUCCESS);
  }
  // Both writes, with the results they gave.
  bool write_both(DWORD v) {
    const LONG a = RegSetValueExW(key_.get(), u"value", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4);
    const DWORD b = SetPrinterDataW(printer_.get(), const_cast<LPWSTR>(u"Scoped"), REG_DWORD,
                                    reinterpret_cast<BYTE*>(&v), 4);
    return a == ERROR_SUCCESS && b == ERROR_SUCCESS;
  }
  // The two values as now stored (0 when missing).
  std::pair<DWORD, DWORD> stored() {
    DWORD a = 0, b = 0, size = 4, type = 0;
    RegQueryValueExW(key_.get(), u"value", nullptr, &type, reinterpret_cast<BYTE*>(&a), &size);
    DWORD needed = 0;
    GetPrinterDataW(printer_.get(), const_cast<LPWSTR>(u"Scoped"), &type, reinterpret_cast<BYTE*>(&b), 4, &needed);
    return {a, b};
  }
  UniquePrinter printer_;
  UniqueHKey key_;
};

TEST_F(TransactionScopeTest, CommitsTogetherOrNotAtAll) {
  ASSERT_TRUE(write_both(1));
  std::pair<DWORD, DWORD> seen_by_other;
  std::thread other;
  {
    platform::StoreTransaction scope;
    ASSERT_EQ(scope.status(), ERROR_SUCCESS);
    ASSERT_TRUE(write_both(2));
    EXPECT_EQ(stored(), std::make_pair(DWORD{2}, DWORD{2}));  // the thread sees its own writes
    // Another thread waits for the store until the scope ends.
    other = std::thread([&] { seen_by_other = stored(); });
    // Left without commit: both writes go.
  }
  other.join();
  EXPECT_EQ(seen_by_other, std::make_pair(DWORD{1}, DWORD{1}));
  EXPECT_EQ(stored(), std::make_pair(DWORD{1}, DWORD{1}));
  {
    platform::StoreTransaction scope;
    ASSERT_TRUE(write_both(3));
    EXPECT_EQ(scope.commit(), ERROR_SUCCESS);
    EXPECT_NE(scope.commit(), ERROR_SUCCESS);  // once
  }
  EXPECT_EQ(stored(), std::make_pair(DWORD{3}, DWORD{3}));
}

TEST_F(TransactionScopeTest, FailedCallsAndInnerScopes) {
  {
    platform::StoreTransaction scope;
    ASSERT_TRUE(write_both(4));
    // A call that fails inside the scope (no such printer value to delete)
    // takes back only its own rows.
    EXPECT_NE(DeletePrinterDataW(printer_.get(), const_cast<LPWSTR>(u"NoSuchValue")), ERROR_SUCCESS);
    {
      platform::StoreTransaction inner;  // joins
      EXPECT_EQ(inner.status(), ERROR_SUCCESS);
      ASSERT_TRUE(write_both(5));
      EXPECT_EQ(inner.commit(), ERROR_SUCCESS);
    }
    ASSERT_EQ(scope.commit(), ERROR_SUCCESS);
  }
  EXPECT_EQ(stored(), std::make_pair(DWORD{5}, DWORD{5}));
  {
    platform::StoreTransaction scope;
    ASSERT_TRUE(write_both(6));
    {
      platform::StoreTransaction inner;
      ASSERT_TRUE(write_both(7));
      // Ends without a commit: the outer scope can no longer write anything.
    }
    EXPECT_NE(scope.commit(), ERROR_SUCCESS);
  }
  EXPECT_EQ(stored(), std::make_pair(DWORD{5}, DWORD{5}));
}

// Reads inside a scope may reuse what earlier reads of it found (key paths,
// owners, a key's values), never past a write of the scope.
TEST_F(TransactionScopeTest, ReadsSeeTheScopesOwnWrites) {
  platform::StoreTransaction scope;
  ASSERT_EQ(scope.status(), ERROR_SUCCESS);
  ASSERT_TRUE(write_both(1));
  EXPECT_EQ(stored(), std::make_pair(DWORD{1}, DWORD{1}));
  ASSERT_TRUE(write_both(2));
  EXPECT_EQ(stored(), std::make_pair(DWORD{2}, DWORD{2}));

  // A key's values listed, one added, listed again.
  const auto names = [&] {
    std::vector<platform::RegValueRead> values;
    EXPECT_EQ(platform::reg_list(key_.get(), nullptr, &values), ERROR_SUCCESS);
    std::vector<std::u16string> out;
    for (const auto& v : values) out.push_back(v.name);
    return out;
  };
  EXPECT_EQ(names(), std::vector<std::u16string>{u"value"});
  const DWORD v = 9;
  ASSERT_EQ(RegSetValueExW(key_.get(), u"more", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4), ERROR_SUCCESS);
  EXPECT_EQ(names(), (std::vector<std::u16string>{u"value", u"more"}));

  // A path opened, its key deleted and made again: the old one is gone, the
  // new one is found.
  constexpr char16_t kSub[] = u"HKLM\\Software\\Scoped\\Sub";
  UniqueHKey first, again, made;
  ASSERT_EQ(platform::reg_open_path(kSub, KEY_ALL_ACCESS, true, first.put()), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(first.get(), u"mark", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4), ERROR_SUCCESS);
  ASSERT_EQ(platform::reg_open_path(kSub, KEY_READ, false, again.put()), ERROR_SUCCESS);
  again.reset();
  ASSERT_EQ(RegDeleteKeyW(key_.get(), u"Sub"), ERROR_SUCCESS);
  EXPECT_EQ(platform::reg_open_path(kSub, KEY_READ, false, again.put()), ERROR_FILE_NOT_FOUND);
  DWORD got = 0, size = 4;
  EXPECT_NE(RegQueryValueExW(first.get(), u"mark", nullptr, nullptr, reinterpret_cast<BYTE*>(&got), &size),
            ERROR_SUCCESS);
  ASSERT_EQ(platform::reg_open_path(kSub, KEY_ALL_ACCESS, true, made.put()), ERROR_SUCCESS);
  size = 4;
  EXPECT_EQ(RegQueryValueExW(made.get(), u"mark", nullptr, nullptr, reinterpret_cast<BYTE*>(&got), &size),
            ERROR_FILE_NOT_FOUND);
  ASSERT_EQ(scope.commit(), ERROR_SUCCESS);
}

TEST_F(TransactionScopeTest, ProcessKilledInsideTheScopeChangesNothing) {
  ASSERT_TRUE(write_both(8));
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    platform::StoreTransaction scope;
    const bool wrote = scope.status() == ERROR_SUCCESS && write_both(9);
    _exit(wrote ? 0 : 1);  // dies with the scope open
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(stored(), std::make_pair(DWORD{8}, DWORD{8}));
}

}  // namespace
}  // namespace store_test
