// SIDs and tokens. A user is a row of the platform store's user table
// (users.h); the SID is made from the uid (identity.h). The process acts for
// platform::current_user_name() (root.h); a thread may impersonate another
// user through a token (recorded per thread, no real identity switch), and
// access checks of the registry and the spooler use the thread's user when it
// impersonates, else the process's. While a thread impersonates, the file
// calls (files.h) also stand in for the OS's file permissions: they write only
// in that user's folders of the root and read nothing in another user's.
#pragma once

#include <platform/errors.h>
#include <platform/handles.h>  // GetCurrentProcess, GetCurrentThread, CloseHandle for tokens
#include <platform/identity.h>
#include <platform/result.h>
#include <platform/types.h>
#include <platform/users.h>

#include <string>
#include <vector>

using PSID = void*;

struct SID_IDENTIFIER_AUTHORITY {
  BYTE Value[6];
};
static_assert(sizeof(SID_IDENTIFIER_AUTHORITY) == 6);

// The binary SID: revision 1, sub-authority count, authority (big-endian),
// then count DWORD sub-authorities.
struct SID {
  BYTE Revision;
  BYTE SubAuthorityCount;
  SID_IDENTIFIER_AUTHORITY IdentifierAuthority;
  DWORD SubAuthority[1];
};
static_assert(sizeof(SID) == 12);
constexpr BYTE SID_REVISION = 1;
constexpr BYTE SID_MAX_SUB_AUTHORITIES = 15;
constexpr DWORD SECURITY_MAX_SID_SIZE = 68;

struct SID_AND_ATTRIBUTES {
  PSID Sid;
  DWORD Attributes;
};
static_assert(sizeof(SID_AND_ATTRIBUTES) == 16);

struct TOKEN_USER {
  SID_AND_ATTRIBUTES User;
};
struct TOKEN_GROUPS {
  DWORD GroupCount;
  SID_AND_ATTRIBUTES Groups[1];
};
static_assert(offsetof(TOKEN_GROUPS, Groups) == 8);

enum TOKEN_INFORMATION_CLASS : int32_t {
  TokenUser = 1,
  TokenGroups = 2,
};

constexpr DWORD SE_GROUP_MANDATORY = 0x00000001;
constexpr DWORD SE_GROUP_ENABLED_BY_DEFAULT = 0x00000002;
constexpr DWORD SE_GROUP_ENABLED = 0x00000004;

constexpr DWORD TOKEN_ASSIGN_PRIMARY = 0x0001;
constexpr DWORD TOKEN_DUPLICATE = 0x0002;
constexpr DWORD TOKEN_IMPERSONATE = 0x0004;
constexpr DWORD TOKEN_QUERY = 0x0008;
constexpr DWORD TOKEN_READ = 0x00020008;
constexpr DWORD TOKEN_ALL_ACCESS = 0x000F01FF;

constexpr SID_IDENTIFIER_AUTHORITY SECURITY_WORLD_SID_AUTHORITY = {{0, 0, 0, 0, 0, 1}};
constexpr SID_IDENTIFIER_AUTHORITY SECURITY_NT_AUTHORITY = {{0, 0, 0, 0, 0, 5}};
constexpr DWORD SECURITY_NETWORK_RID = 2;
constexpr DWORD SECURITY_INTERACTIVE_RID = 4;
constexpr DWORD SECURITY_AUTHENTICATED_USER_RID = 11;
constexpr DWORD SECURITY_BUILTIN_DOMAIN_RID = 32;
constexpr DWORD DOMAIN_ALIAS_RID_ADMINS = 544;
constexpr DWORD DOMAIN_ALIAS_RID_USERS = 545;

BOOL IsValidSid(PSID sid);
DWORD GetLengthSid(PSID sid);
BOOL EqualSid(PSID a, PSID b);
BOOL CopySid(DWORD size, PSID dst, PSID src);
BOOL AllocateAndInitializeSid(const SID_IDENTIFIER_AUTHORITY* authority, BYTE count, DWORD s0, DWORD s1, DWORD s2,
                              DWORD s3, DWORD s4, DWORD s5, DWORD s6, DWORD s7, PSID* sid);
PVOID FreeSid(PSID sid);
SID_IDENTIFIER_AUTHORITY* GetSidIdentifierAuthority(PSID sid);
BYTE* GetSidSubAuthorityCount(PSID sid);
DWORD* GetSidSubAuthority(PSID sid, DWORD index);

// Looked up by name by code that binds the security library at run time.
extern "C" {
// The text form "S-1-5-21-..." in a LocalAlloc block the caller frees.
BOOL ConvertSidToStringSidW(PSID sid, LPWSTR* text);
// The SID of a text form in a LocalAlloc block the caller frees.
BOOL ConvertStringSidToSidW(LPCWSTR text, PSID* sid);
}

// Tokens are kernel-object handles (CloseHandle). The process token names the
// process's user; a thread has a token only while it impersonates
// (OpenThreadToken fails with ERROR_NO_TOKEN otherwise).
BOOL OpenProcessToken(HANDLE process, DWORD access, PHANDLE token);
BOOL OpenThreadToken(HANDLE thread, DWORD access, BOOL open_as_self, PHANDLE token);
BOOL GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS cls, LPVOID info, DWORD size, PDWORD needed);
BOOL ImpersonateLoggedOnUser(HANDLE token);
// Null thread: the calling thread; null token: stop impersonating.
BOOL SetThreadToken(PHANDLE thread, HANDLE token);
BOOL RevertToSelf();
// The name of the thread's user (impersonated or the process's); size in
// characters with the NUL, the needed size on ERROR_INSUFFICIENT_BUFFER.
BOOL GetUserNameW(LPWSTR buffer, LPDWORD size);
// %USERPROFILE%, %TEMP%, %TMP% and %USERNAME% of the token's user (null token:
// the process's user); other variables from the process environment.
BOOL ExpandEnvironmentStringsForUserW(HANDLE token, LPCWSTR src, LPWSTR dst, DWORD size);

// The spooler's identity switch around printer events, looked up by name.
// Here the "printer self" is the process's own user: RevertToPrinterSelf
// stops the thread's impersonation and returns a token of the identity it had
// (the thread's token, or the process's), which ImpersonatePrinterClient puts
// back and closes. Nothing gains rights it did not have.
extern "C" {
HANDLE RevertToPrinterSelf();
BOOL ImpersonatePrinterClient(HANDLE token);
}

namespace platform {

// The user of effective_user_name() (identity.h).
Result<UserInfo> effective_user();
// A token for a named user, for a host that acts for a job's submitter (the
// pipeline's "UserSecurityToken"). Only the process's own user or an
// administrator process may make one for another user.
Result<HANDLE> open_user_token(const std::string& name);

}  // namespace platform
