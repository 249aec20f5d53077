// Mutexes: ownership per thread and recursive, waits with timeouts, named
// mutexes shared by the processes of one user and kept apart between users,
// and a holder that dies freeing its mutex.
#include <platform/handles.h>
#include <platform/root.h>
#include <platform/sync.h>

#include "support/temp_root.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

class Mutexes : public testing_support::RootTest {
 protected:
  void TearDown() override { platform::set_current_user_name(""); }

  // What another thread's wait of that long answers.
  static DWORD wait_elsewhere(HANDLE h, DWORD ms) {
    DWORD answer = WAIT_FAILED;
    std::thread([&] {
      answer = WaitForSingleObject(h, ms);
      if (answer == WAIT_OBJECT_0) ReleaseMutex(h);
    }).join();
    return answer;
  }
};

TEST_F(Mutexes, OwnershipIsPerThreadAndCounted) {
  for (const char16_t* name : {static_cast<const char16_t*>(nullptr), u"ProviderLock"}) {
    SCOPED_TRACE(name ? "named" : "unnamed");
    HANDLE h = CreateMutexW(nullptr, TRUE, name);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);  // again, by its owner
    EXPECT_EQ(wait_elsewhere(h, 30), WAIT_TIMEOUT);
    EXPECT_TRUE(ReleaseMutex(h));
    EXPECT_EQ(wait_elsewhere(h, 30), WAIT_TIMEOUT);  // still held once
    // Another thread cannot release it.
    BOOL released = TRUE;
    std::thread([&] { released = ReleaseMutex(h); }).join();
    EXPECT_FALSE(released);
    EXPECT_TRUE(ReleaseMutex(h));
    EXPECT_FALSE(ReleaseMutex(h));
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
    EXPECT_EQ(wait_elsewhere(h, 30), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(h));
  }
  EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
}

TEST_F(Mutexes, NamesMeetWithinAUserAndNotAcrossUsers) {
  HANDLE mine = CreateMutexW(nullptr, TRUE, u"Tarvin PT Mutex");
  ASSERT_NE(mine, nullptr);
  // A second handle of the same user to the same name is the same mutex.
  HANDLE again = CreateMutexW(nullptr, FALSE, u"Local\\Tarvin PT Mutex");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(wait_elsewhere(again, 30), WAIT_TIMEOUT);
  // Another user's mutex of that name is another mutex; a global one is one
  // for everybody.
  HANDLE global = CreateMutexW(nullptr, TRUE, u"Global\\Tarvin PT Mutex");
  ASSERT_NE(global, nullptr);
  platform::set_current_user_name("someoneelse");
  HANDLE theirs = CreateMutexW(nullptr, FALSE, u"Tarvin PT Mutex");
  ASSERT_NE(theirs, nullptr);
  EXPECT_EQ(wait_elsewhere(theirs, 30), WAIT_OBJECT_0);
  HANDLE their_global = CreateMutexW(nullptr, FALSE, u"Global\\Tarvin PT Mutex");
  ASSERT_NE(their_global, nullptr);
  EXPECT_EQ(wait_elsewhere(their_global, 30), WAIT_TIMEOUT);
  for (HANDLE h : {mine, global}) EXPECT_TRUE(ReleaseMutex(h));
  for (HANDLE h : {mine, again, global, theirs, their_global}) EXPECT_TRUE(CloseHandle(h));
}

TEST_F(Mutexes, NamesThatCannotNameALockFile) {
  const std::u16string too_long(300, u'm');
  for (const char16_t* name : {u"", u"Global\\", u"a\\b", too_long.c_str()}) {
    EXPECT_EQ(CreateMutexW(nullptr, FALSE, name), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
  }
  // Dots and slashes stay inside the user's folder.
  HANDLE h = CreateMutexW(nullptr, FALSE, u"../../escape");
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(CloseHandle(h));
  EXPECT_FALSE(std::filesystem::exists(root_.path() / "escape.lock"));
  EXPECT_FALSE(std::filesystem::exists(root_.path() / "users" / "escape.lock"));
}

TEST_F(Mutexes, AnotherProcessWaitsAndAHolderThatDiesFreesIt) {
  int to_parent[2], to_child[2];
  ASSERT_EQ(pipe(to_parent), 0);
  ASSERT_EQ(pipe(to_child), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child takes the mutex, says so and dies holding it when told.
    HANDLE h = CreateMutexW(nullptr, TRUE, u"Shared");
    const char taken = h ? 'y' : 'n';
    (void)!write(to_parent[1], &taken, 1);
    char go = 0;
    (void)!read(to_child[0], &go, 1);
    _exit(0);
  }
  char taken = 0;
  ASSERT_EQ(read(to_parent[0], &taken, 1), 1);
  ASSERT_EQ(taken, 'y');
  HANDLE h = CreateMutexW(nullptr, FALSE, u"Shared");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(WaitForSingleObject(h, 50), WAIT_TIMEOUT);
  const char go = 'g';
  ASSERT_EQ(write(to_child[1], &go, 1), 1);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(WaitForSingleObject(h, 2000), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(h));
  EXPECT_TRUE(CloseHandle(h));
  for (int fd : {to_parent[0], to_parent[1], to_child[0], to_child[1]}) close(fd);
}

}  // namespace
