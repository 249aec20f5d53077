// Users, SIDs, tokens and impersonation.
#include "store_fixture.h"

#include <platform/files.h>
#include <platform/memory.h>
#include <platform/profile.h>
#include <platform/root.h>
#include <platform/text.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace store_test {
namespace {

using SecurityTest = StoreTest;

// Asks twice, the usual way with this call: first without a buffer to learn the size, then for the
// data. The SID goes back as text so that tests can compare it with what user_info reports.
std::u16string token_sid(HANDLE token) {
  DWORD needed = 0;
  EXPECT_FALSE(GetTokenInformation(token, TokenUser, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  // 64-bit elements give the buffer the alignment TOKEN_USER needs for its pointer. Dividing by 8
  // and adding 1 rounds up: 44 bytes need 6 elements, which is 48 bytes.
  std::vector<uint64_t> buf(needed / 8 + 1);
  EXPECT_TRUE(GetTokenInformation(token, TokenUser, buf.data(), needed, &needed));
  // The Sid member is a pointer that is used while buf is still alive. The text made from it below
  // is a separate allocation, copied into out and then given back with LocalFree.
  const auto* user = reinterpret_cast<const TOKEN_USER*>(buf.data());
  EXPECT_TRUE(IsValidSid(user->User.Sid));
  LPWSTR text = nullptr;
  EXPECT_TRUE(ConvertSidToStringSidW(user->User.Sid, &text));
  std::u16string out = text ? text : u"";
  LocalFree(text);
  return out;
}

// The calling thread's user SID, the way the per-user registry code finds it.
std::u16string caller_sid() {
  HANDLE token = nullptr;
  // The order matters: a thread that impersonates has its own token, which must win over the
  // process's. Failing with ERROR_NO_TOKEN is the normal answer for a thread that does not
  // impersonate, and only then is the process token used.
  if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, FALSE, &token)) {
    EXPECT_EQ(GetLastError(), ERROR_NO_TOKEN);
    EXPECT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  }
  std::u16string sid = token_sid(token);
  CloseHandle(token);
  return sid;
}

// The size here counts characters, unlike the byte sizes of the registry calls.
std::u16string user_name() {
  WCHAR name[128];
  DWORD size = 128;
  EXPECT_TRUE(GetUserNameW(name, &size));
  return name;
}

TEST_F(SecurityTest, SidsComeFromUids) {
  auto me = platform::user_info(admin_);
  ASSERT_TRUE(me);
  EXPECT_EQ(me->sid, platform::sid_text_for_uid(me->uid));
  // The last part is the uid plus 1000, so uid 0 ends in 1000. Spelling out the whole text pins
  // the prefix too: hives are named by SID, and a changed prefix would make existing ones
  // unreachable.
  EXPECT_EQ(platform::sid_text_for_uid(0), u"S-1-5-21-2718281828-3141592653-1414213562-1000");
  // Users without an account get private uids; names are stable.
  auto alice = platform::user_info("alice");
  auto alice_again = platform::user_info("alice");
  auto carol = platform::user_info("carol");
  ASSERT_TRUE(alice && alice_again && carol);
  // Asking twice must give the same SID, or a user would lose the hive created under the first
  // one.
  EXPECT_EQ(alice->sid, alice_again->sid);
  EXPECT_NE(alice->sid, carol->sid);
  EXPECT_FALSE(alice->admin);
  // The text form goes back and forth through the binary form.
  PSID sid = nullptr;
  ASSERT_TRUE(ConvertStringSidToSidW(alice->sid.c_str(), &sid));
  // A binary SID is 8 bytes of fixed part plus 4 for each sub-authority. Five of them (21, the
  // three long numbers and the user's own) make 28 bytes.
  EXPECT_EQ(GetLengthSid(sid), 8u + 4 * 5);
  EXPECT_EQ(*GetSidSubAuthorityCount(sid), 5);
  // Index 4 is the last of the five, the one derived from the uid.
  EXPECT_EQ(*GetSidSubAuthority(sid, 4), alice->uid + 1000);
  LPWSTR text = nullptr;
  ASSERT_TRUE(ConvertSidToStringSidW(sid, &text));
  EXPECT_EQ(std::u16string(text), alice->sid);
  LocalFree(text);
  LocalFree(sid);
  // The rows are empty text, a SID that stops after the revision, a wrong revision, a part that is
  // no number, a number too large for 32 bits, and a wrong first letter.
  for (const char16_t* bad : {u"", u"S-1", u"S-2-5-21", u"S-1-5-x", u"S-1-5-99999999999", u"X-1-5-21"}) {
    PSID s = nullptr;
    EXPECT_FALSE(ConvertStringSidToSidW(bad, &s)) << platform::to_utf8(bad);
  }
}

TEST_F(SecurityTest, EachUserOfARootOwnsTheHiveOfItsOwnSid) {
  // Each user is paired with the other, so the check for refused access runs in both directions.
  const struct {
    const char* name;
    const char* other;
  } users[] = {{"alice", "carol"}, {"carol", "alice"}};
  // Each writes its own name under HKEY_CURRENT_USER.
  for (const auto& u : users) {
    // The identity lasts for one round of the loop, so the next user does not start out as the
    // previous one.
    AsUser as(u.name);
    UniqueHKey k;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Who", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, k.put(),
                              nullptr),
              ERROR_SUCCESS);
    const std::u16string who = platform::to_utf16(u.name);
    // The size is in bytes and includes the terminator: "alice" has 5 characters, so (5 + 1) * 2 =
    // 12.
    ASSERT_EQ(RegSetValueExW(k.get(), u"Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(who.c_str()),
                             static_cast<DWORD>((who.size() + 1) * 2)),
              ERROR_SUCCESS);
  }
  for (const auto& u : users) {
    SCOPED_TRACE(u.name);
    auto info = platform::user_info(u.name);
    auto other = platform::user_info(u.other);
    ASSERT_TRUE(info && other);
    EXPECT_EQ(info->sid, platform::sid_text_for_uid(info->uid));
    EXPECT_NE(info->uid, other->uid);
    // The user's token names that SID.
    auto token = platform::open_user_token(u.name);
    ASSERT_TRUE(token);
    EXPECT_EQ(token_sid(*token), info->sid);
    CloseHandle(*token);
    // HKEY_USERS\<SID> is the hive the user wrote to.
    const std::u16string path = info->sid + u"\\Software\\Who";
    {
      UniqueHKey hive;
      ASSERT_EQ(RegOpenKeyExW(HKEY_USERS, path.c_str(), 0, KEY_READ, hive.put()), ERROR_SUCCESS);
      WCHAR name[32] = {};
      // A size in bytes, 64 for the 32 characters. The array starts zeroed, so the name below ends
      // properly in either case.
      DWORD size = sizeof name;
      EXPECT_EQ(RegQueryValueExW(hive.get(), u"Name", nullptr, nullptr, reinterpret_cast<LPBYTE>(name), &size),
                ERROR_SUCCESS);
      EXPECT_EQ(std::u16string(name), platform::to_utf16(u.name));
    }
    // The other user may not open it.
    AsUser as(u.other);
    UniqueHKey foreign;
    EXPECT_EQ(RegOpenKeyExW(HKEY_USERS, path.c_str(), 0, KEY_READ, foreign.put()), ERROR_ACCESS_DENIED);
  }
}

TEST_F(SecurityTest, UserNamesMustBeFolderNames) {
  // A user's name becomes a folder name, as the profile test further down shows with users/alice.
  // Empty names, dots, both kinds of slash, control characters and colons are therefore refused.
  for (const char* bad : {"", ".", "..", "a/b", "a\\b", "tab\there", "x:y"}) {
    auto r = platform::user_info(bad);
    EXPECT_FALSE(r) << bad;
    if (!r) {
      EXPECT_EQ(r.error().win32_code(), ERROR_INVALID_NAME);
    }
  }
}

TEST_F(SecurityTest, TokenGroupsNameAdministrators) {
  PSID admins = nullptr;
  // Builds the well-known SID of the built-in Administrators group to compare against. It comes
  // from AllocateAndInitializeSid and so goes back through FreeSid, not LocalFree.
  ASSERT_TRUE(AllocateAndInitializeSid(&SECURITY_NT_AUTHORITY, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS,
                                       0, 0, 0, 0, 0, 0, &admins));
  auto has_admins = [&](HANDLE token) {
    DWORD needed = 0;
    EXPECT_FALSE(GetTokenInformation(token, TokenGroups, nullptr, 0, &needed));
    std::vector<uint64_t> buf(needed / 8 + 1);
    EXPECT_TRUE(GetTokenInformation(token, TokenGroups, buf.data(), needed, &needed));
    const auto* groups = reinterpret_cast<const TOKEN_GROUPS*>(buf.data());
    bool found = false;
    // The search compares binary SIDs and runs through the whole list without stopping at a match.
    for (DWORD i = 0; i < groups->GroupCount; ++i) found |= EqualSid(groups->Groups[i].Sid, admins) != 0;
    return found;
  };
  HANDLE token = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  EXPECT_TRUE(has_admins(token));
  CloseHandle(token);
  {
    AsUser guest("guest");
    // The process token is opened again because the earlier one belongs to the administrator.
    // AsUser changes whom the process token names, in contrast to ImpersonateLoggedOnUser, which
    // the next test shows to affect one thread.
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    EXPECT_FALSE(has_admins(token));
    CloseHandle(token);
  }
  FreeSid(admins);
}

TEST_F(SecurityTest, ImpersonationIsPerThread) {
  auto alice = platform::user_info("alice");
  ASSERT_TRUE(alice);
  auto token = platform::open_user_token("alice");
  ASSERT_TRUE(token);
  EXPECT_EQ(caller_sid(), platform::user_info(admin_)->sid);
  ASSERT_TRUE(ImpersonateLoggedOnUser(*token));
  EXPECT_EQ(caller_sid(), alice->sid);
  EXPECT_EQ(user_name(), u"alice");
  std::u16string other_thread;
  // The thread starts and ends while this one still acts as alice, so a token kept for the whole
  // process would give her name here too.
  std::thread([&] { other_thread = user_name(); }).join();
  EXPECT_EQ(other_thread, platform::to_utf16(admin_));
  // The printer-event switch: back to the process's identity and back again.
  HANDLE client = RevertToPrinterSelf();
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(user_name(), platform::to_utf16(admin_));
  ASSERT_TRUE(ImpersonatePrinterClient(client));
  EXPECT_EQ(user_name(), u"alice");
  EXPECT_TRUE(RevertToSelf());
  EXPECT_EQ(user_name(), platform::to_utf16(admin_));
  HANDLE none = nullptr;
  // After the revert the thread has no token at all, which is the state caller_sid relies on to
  // fall back to the process.
  EXPECT_FALSE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, FALSE, &none));
  EXPECT_EQ(GetLastError(), ERROR_NO_TOKEN);
  CloseHandle(*token);
}

TEST_F(SecurityTest, ImpersonatedThreadReachesItsUsersHive) {
  auto token = platform::open_user_token("alice");
  ASSERT_TRUE(token);
  ASSERT_TRUE(ImpersonateLoggedOnUser(*token));
  // The per-user key as the driver makes it: HKEY_USERS\<thread SID>\path.
  const std::u16string path = caller_sid() + u"\\Software\\ARVELON\\drv\\prn";
  UniqueHKey k;
  ASSERT_EQ(RegCreateKeyExW(HKEY_USERS, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, k.put(), nullptr),
            ERROR_SUCCESS);
  DWORD v = 1;
  EXPECT_EQ(RegSetValueExW(k.get(), u"UserAuthSet", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4),
            ERROR_SUCCESS);
  // The thread has to drop alice's token first, so that the check below reaches the hive through
  // AsUser and HKEY_CURRENT_USER instead of the impersonation.
  RevertToSelf();
  CloseHandle(*token);
  // Alice's own HKEY_CURRENT_USER sees it.
  AsUser alice("alice");
  UniqueHKey mine;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\ARVELON\\drv\\prn", 0, KEY_READ, mine.put()), ERROR_SUCCESS);
}

TEST_F(SecurityTest, OnlyAdministratorsActForOthersOrChangeAdministrators) {
  ASSERT_TRUE(platform::user_info("bob"));
  {
    AsUser guest("guest");
    auto t = platform::open_user_token("bob");
    ASSERT_FALSE(t);
    EXPECT_EQ(t.error().win32_code(), ERROR_ACCESS_DENIED);
    // The guest asks for rights for itself, which is refused just like opening a token for someone
    // else.
    auto s = platform::set_user_admin("guest", true);
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error().win32_code(), ERROR_ACCESS_DENIED);
  }
  ASSERT_TRUE(platform::set_user_admin("bob", true));
  EXPECT_TRUE(platform::user_info("bob")->admin);
  // Bob has to lose the rights again here: with two administrators the next step would no longer
  // concern the last one.
  ASSERT_TRUE(platform::set_user_admin("bob", false));
  // The last administrator stays one.
  auto s = platform::set_user_admin(admin_, false);
  ASSERT_FALSE(s);
  // The refusal alone is not enough; the stored flag must be unchanged as well.
  EXPECT_TRUE(platform::user_info(admin_)->admin);
}

TEST_F(SecurityTest, ProfileAndTempFoldersOfTheTokensUser) {
  auto token = platform::open_user_token("alice");
  ASSERT_TRUE(token);
  WCHAR out[512];
  // An unknown variable stays in the text as written, percent signs included, and does not become
  // empty.
  ASSERT_TRUE(ExpandEnvironmentStringsForUserW(*token, u"%TMP%|%USERPROFILE%|%UNKNOWN_VAR_X%", out, 512));
  const std::u16string expected = platform::os_path(root_.path() / "users" / "alice" / "Temp") + u"|" +
                                  platform::os_path(root_.path() / "users" / "alice") + u"|%UNKNOWN_VAR_X%";
  EXPECT_EQ(std::u16string(out), expected);
  // Room for three characters cannot hold the folder's path, so the call fails with a code that
  // tells the caller to bring a larger buffer.
  EXPECT_FALSE(ExpandEnvironmentStringsForUserW(*token, u"%TMP%", out, 3));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  CloseHandle(*token);
}

// While a thread impersonates alice, the file calls answer as the OS's file
// permissions would: alice writes only in her own folder (profile and Temp)
// and reads anything but bob's folder, however the path is spelled; a thread
// acting for the process is not limited.
TEST_F(SecurityTest, ImpersonatedFileCallsStayInTheUsersFolders) {
  namespace fs = std::filesystem;
  const fs::path users = root_.path() / "users";
  const fs::path alice = users / "alice", bob = users / "bob", shared = root_.path() / "shared";
  // Folders, files and links are laid out before the thread impersonates alice, since she could
  // not create those outside her own folder.
  for (const auto& d : {alice / "Temp", bob, shared}) fs::create_directories(d);
  for (const auto& f : {alice / "own.txt", bob / "secret.txt", bob / "x.ini", shared / "common.txt"})
    std::ofstream(f) << "[s]\nk=v\n";
  // Two kinds of link: one to bob's folder, used in the middle of a path, and one to alice's own
  // file, used as the last name. The first would lead out of her folder; the second stays inside
  // it and is refused all the same.
  fs::create_directory_symlink(bob, alice / "link");
  fs::create_symlink(alice / "own.txt", alice / "own.link");
  auto token = platform::open_user_token("alice");
  ASSERT_TRUE(token);
  auto w = [](const fs::path& p) { return platform::os_path(p); };
  // Returns a call to make later, not a result. The table is built while the thread still acts for
  // the process, and the files must not be touched until it impersonates alice. The copies
  // captured by value keep the temporary paths in the rows alive.
  auto open = [&](const fs::path& p, DWORD access, DWORD disposition) {
    return [=] {
      HANDLE h = CreateFileW(w(p).c_str(), access, 0, nullptr, disposition, 0, nullptr);
      if (h == INVALID_HANDLE_VALUE) return false;
      CloseHandle(h);
      return true;
    };
  };
  // The rows run in order and some build on earlier ones: "delete own" removes the file made by
  // the first row, and "copy outside in" would fail if the refused copy before it had left a file
  // named c, because TRUE forbids overwriting.
  const struct {
    const char* name;
    std::function<bool()> call;
    bool allowed;
  } cases[] = {
      {"create in the profile", open(alice / "new.txt", GENERIC_WRITE, CREATE_NEW), true},
      {"create in Temp", open(alice / "Temp" / "new.tmp", GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS), true},
      {"create outside", open(shared / "new.txt", GENERIC_WRITE, CREATE_NEW), false},
      {"read-only open that creates", open(shared / "made.txt", GENERIC_READ, OPEN_ALWAYS), false},
      {"write an existing file outside", open(shared / "common.txt", GENERIC_WRITE, OPEN_EXISTING), false},
      {"read outside", open(shared / "common.txt", GENERIC_READ, OPEN_EXISTING), true},
      {"read another user's", open(bob / "secret.txt", GENERIC_READ, OPEN_EXISTING), false},
      {"read through ..", open(alice / ".." / "bob" / "secret.txt", GENERIC_READ, OPEN_EXISTING), false},
      {"write through ..", open(alice / ".." / "bob" / "new.txt", GENERIC_WRITE, CREATE_NEW), false},
      {"read through a link", open(alice / "link" / "secret.txt", GENERIC_READ, OPEN_EXISTING), false},
      {"write through a link", open(alice / "link" / "new.txt", GENERIC_WRITE, CREATE_NEW), false},
      // The file opened is the one judged: a link at the last name is never
      // followed, not even to the user's own file.
      {"read a link at the last name", open(alice / "own.link", GENERIC_READ, OPEN_EXISTING), false},
      {"write a link at the last name", open(alice / "own.link", GENERIC_WRITE, OPEN_EXISTING), false},
      {"read the root's store", open(root_.path() / "registry.db", GENERIC_READ, OPEN_EXISTING), true},
      {"delete outside", [&] { return DeleteFileW(w(shared / "common.txt").c_str()) != FALSE; }, false},
      {"delete own", [&] { return DeleteFileW(w(alice / "new.txt").c_str()) != FALSE; }, true},
      {"move out", [&] { return MoveFileExW(w(alice / "own.txt").c_str(), w(shared / "x").c_str(), 0) != FALSE; },
       false},
      {"move in", [&] { return MoveFileExW(w(shared / "common.txt").c_str(), w(alice / "x").c_str(), 0) != FALSE; },
       false},
      {"copy another user's", [&] { return CopyFileW(w(bob / "secret.txt").c_str(), w(alice / "c").c_str(), TRUE) != FALSE; },
       false},
      {"copy outside in", [&] { return CopyFileW(w(shared / "common.txt").c_str(), w(alice / "c").c_str(), TRUE) != FALSE; },
       true},
      {"attributes of another user's",
       [&] { return GetFileAttributesW(w(bob / "secret.txt").c_str()) != INVALID_FILE_ATTRIBUTES; }, false},
      {"list another user's folder",
       [&] {
         WIN32_FIND_DATAW data;
         HANDLE h = FindFirstFileW(w(bob / "*").c_str(), &data);
         if (h == INVALID_HANDLE_VALUE) return false;
         FindClose(h);
         return true;
       },
       false},
      {"folder outside", [&] { return CreateDirectoryW(w(shared / "dir").c_str(), nullptr) != FALSE; }, false},
      {"folder in the profile", [&] { return CreateDirectoryW(w(alice / "forms").c_str(), nullptr) != FALSE; }, true},
      {"temporary file outside",
       [&] {
         WCHAR name[MAX_PATH];
         return GetTempFileNameW(w(shared).c_str(), u"", 0, name) != 0;
       },
       false},
      {"temporary file in Temp",
       [&] {
         WCHAR name[MAX_PATH];
         return GetTempFileNameW(w(alice / "Temp").c_str(), u"", 0, name) != 0;
       },
       true},
  };
  ASSERT_TRUE(ImpersonateLoggedOnUser(*token));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the error left by the previous row, so that a refusal which forgot to set one cannot
    // pass on an old ERROR_ACCESS_DENIED.
    SetLastError(0);
    EXPECT_EQ(c.call(), c.allowed);
    if (!c.allowed) {
      EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    }
  }
  // A settings file alice may not read reads as a missing one.
  WCHAR value[16];
  // The result counts characters without the terminator, so the default "none" gives 4. Had the
  // file been read, the value would be "v" and the count 1.
  EXPECT_EQ(GetPrivateProfileStringW(u"s", u"k", u"none", value, 16, w(bob / "x.ini").c_str()), 4u);
  EXPECT_EQ(std::u16string(value), u"none");
  // Nothing refused was made or removed.
  for (const auto& gone : {shared / "new.txt", shared / "made.txt", shared / "x", bob / "new.txt", shared / "dir"})
    EXPECT_FALSE(fs::exists(gone)) << gone;
  // The refused delete and both refused moves had these files as their sources, so they must still
  // be there.
  EXPECT_TRUE(fs::exists(shared / "common.txt"));
  EXPECT_TRUE(fs::exists(alice / "own.txt"));
  // Another thread acts for the process meanwhile, and so does this one
  // after reverting.
  bool other = false;
  // The closure is made and called on the new thread, which has no token of its own. It may write
  // to the shared folder while this thread is still limited to alice's.
  std::thread([&] { other = open(shared / "other.txt", GENERIC_WRITE, CREATE_NEW)(); }).join();
  EXPECT_TRUE(other);
  RevertToSelf();
  // The same create that was refused as alice. CREATE_NEW demands that the file does not exist
  // yet, so success also confirms that the refused attempt left nothing.
  EXPECT_TRUE(open(shared / "new.txt", GENERIC_WRITE, CREATE_NEW)());
  CloseHandle(*token);
}

}  // namespace
}  // namespace store_test
