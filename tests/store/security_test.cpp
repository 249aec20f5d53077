// Users, SIDs, tokens and impersonation.
#include "store_fixture.h"

#include <platform/memory.h>
#include <platform/root.h>
#include <platform/text.h>

#include <thread>

namespace store_test {
namespace {

using SecurityTest = StoreTest;

std::u16string token_sid(HANDLE token) {
  DWORD needed = 0;
  EXPECT_FALSE(GetTokenInformation(token, TokenUser, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  std::vector<uint64_t> buf(needed / 8 + 1);
  EXPECT_TRUE(GetTokenInformation(token, TokenUser, buf.data(), needed, &needed));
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
  if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, FALSE, &token)) {
    EXPECT_EQ(GetLastError(), ERROR_NO_TOKEN);
    EXPECT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  }
  std::u16string sid = token_sid(token);
  CloseHandle(token);
  return sid;
}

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
  EXPECT_EQ(platform::sid_text_for_uid(0), u"S-1-5-21-2718281828-3141592653-1414213562-1000");
  // Users without an account get private uids; names are stable.
  auto alice = platform::user_info("alice");
  auto alice_again = platform::user_info("alice");
  auto carol = platform::user_info("carol");
  ASSERT_TRUE(alice && alice_again && carol);
  EXPECT_EQ(alice->sid, alice_again->sid);
  EXPECT_NE(alice->sid, carol->sid);
  EXPECT_FALSE(alice->admin);
  // The text form goes back and forth through the binary form.
  PSID sid = nullptr;
  ASSERT_TRUE(ConvertStringSidToSidW(alice->sid.c_str(), &sid));
  EXPECT_EQ(GetLengthSid(sid), 8u + 4 * 5);
  EXPECT_EQ(*GetSidSubAuthorityCount(sid), 5);
  EXPECT_EQ(*GetSidSubAuthority(sid, 4), alice->uid + 1000);
  LPWSTR text = nullptr;
  ASSERT_TRUE(ConvertSidToStringSidW(sid, &text));
  EXPECT_EQ(std::u16string(text), alice->sid);
  LocalFree(text);
  LocalFree(sid);
  for (const char16_t* bad : {u"", u"S-1", u"S-2-5-21", u"S-1-5-x", u"S-1-5-99999999999", u"X-1-5-21"}) {
    PSID s = nullptr;
    EXPECT_FALSE(ConvertStringSidToSidW(bad, &s)) << platform::to_utf8(bad);
  }
}

TEST_F(SecurityTest, EachUserOfARootOwnsTheHiveOfItsOwnSid) {
  const struct {
    const char* name;
    const char* other;
  } users[] = {{"alice", "carol"}, {"carol", "alice"}};
  // Each writes its own name under HKEY_CURRENT_USER.
  for (const auto& u : users) {
    AsUser as(u.name);
    UniqueHKey k;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Who", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, k.put(),
                              nullptr),
              ERROR_SUCCESS);
    const std::u16string who = platform::to_utf16(u.name);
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
  ASSERT_TRUE(AllocateAndInitializeSid(&SECURITY_NT_AUTHORITY, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS,
                                       0, 0, 0, 0, 0, 0, &admins));
  auto has_admins = [&](HANDLE token) {
    DWORD needed = 0;
    EXPECT_FALSE(GetTokenInformation(token, TokenGroups, nullptr, 0, &needed));
    std::vector<uint64_t> buf(needed / 8 + 1);
    EXPECT_TRUE(GetTokenInformation(token, TokenGroups, buf.data(), needed, &needed));
    const auto* groups = reinterpret_cast<const TOKEN_GROUPS*>(buf.data());
    bool found = false;
    for (DWORD i = 0; i < groups->GroupCount; ++i) found |= EqualSid(groups->Groups[i].Sid, admins) != 0;
    return found;
  };
  HANDLE token = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  EXPECT_TRUE(has_admins(token));
  CloseHandle(token);
  {
    AsUser guest("guest");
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
    auto s = platform::set_user_admin("guest", true);
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error().win32_code(), ERROR_ACCESS_DENIED);
  }
  ASSERT_TRUE(platform::set_user_admin("bob", true));
  EXPECT_TRUE(platform::user_info("bob")->admin);
  ASSERT_TRUE(platform::set_user_admin("bob", false));
  // The last administrator stays one.
  auto s = platform::set_user_admin(admin_, false);
  ASSERT_FALSE(s);
  EXPECT_TRUE(platform::user_info(admin_)->admin);
}

TEST_F(SecurityTest, ProfileAndTempFoldersOfTheTokensUser) {
  auto token = platform::open_user_token("alice");
  ASSERT_TRUE(token);
  WCHAR out[512];
  ASSERT_TRUE(ExpandEnvironmentStringsForUserW(*token, u"%TMP%|%USERPROFILE%|%UNKNOWN_VAR_X%", out, 512));
  const std::u16string expected = platform::os_path(root_.path() / "users" / "alice" / "Temp") + u"|" +
                                  platform::os_path(root_.path() / "users" / "alice") + u"|%UNKNOWN_VAR_X%";
  EXPECT_EQ(std::u16string(out), expected);
  EXPECT_FALSE(ExpandEnvironmentStringsForUserW(*token, u"%TMP%", out, 3));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  CloseHandle(*token);
}

}  // namespace
}  // namespace store_test
