// Process and thread tokens and impersonation. A token names a user of the
// store; impersonation is recorded per thread and changes whose rights the
// registry, the spooler and the file calls check, nothing else.
#include "sid_text.h"

#include <platform/boundary.h>
#include <platform/handles.h>
#include <platform/identity.h>
#include <platform/root.h>
#include <platform/security.h>
#include <platform/system.h>
#include <platform/text.h>

#include <cstring>
#include <optional>

namespace platform {
namespace {

// Holds the user's name and nothing else. GetTokenInformation looks up the SID and the admin flag
// when asked, so it reports the user's record as it is then, not as it was when the token was
// opened.
struct TokenObject : KernelObject {
  std::string user;
};

// Each call registers a new object under a new handle, even for the same user.
HANDLE new_token(const std::string& user) {
  auto t = std::make_shared<TokenObject>();
  t->user = user;
  return register_handle(std::move(t));
}

std::shared_ptr<TokenObject> token_of(HANDLE h) { return lookup_handle<TokenObject>(h); }

// Returns FALSE so that a BOOL function can set the error and leave in one statement.
BOOL fail(DWORD e) {
  SetLastError(e);
  return FALSE;
}

BOOL fail(const Error& e) { return fail(e.win32_code()); }

// One SID as stored in an information block.
std::vector<BYTE> sid_bytes(std::u16string_view text) { return sid_from_text(text).value_or(std::vector<BYTE>()); }

// Lays out SID_AND_ATTRIBUTES records followed by their SIDs, the way the
// OS fills a token information block: pointers into the same buffer.
struct InfoBlock {
  // Each SID in binary form with its attributes, in the order the records will have.
  std::vector<std::pair<std::vector<BYTE>, DWORD>> sids;
  size_t header = 0;  // bytes before the first SID_AND_ATTRIBUTES

  // Must agree with write(), which fills exactly these bytes: header, records, then the SIDs with
  // no padding between them.
  size_t size() const {
    size_t n = header + sids.size() * sizeof(SID_AND_ATTRIBUTES);
    for (const auto& s : sids) n += s.first.size();
    return n;
  }
  // Writes into dst (size() bytes, pointer-aligned).
  void write(BYTE* dst) const {
    auto* records = reinterpret_cast<SID_AND_ATTRIBUTES*>(dst + header);
    // The SID bytes start right after the last record, and data moves on by each SID's length.
    BYTE* data = dst + header + sids.size() * sizeof(SID_AND_ATTRIBUTES);
    for (size_t i = 0; i < sids.size(); ++i) {
      std::memcpy(data, sids[i].first.data(), sids[i].first.size());
      records[i].Sid = data;
      records[i].Attributes = sids[i].second;
      data += sids[i].first.size();
    }
  }
};

}  // namespace

Result<UserInfo> effective_user() { return user_info(effective_user_name()); }

// Opening a token for the process's own user needs no rights. For another name the effective user
// must be an administrator, so during impersonation the impersonated user's rights decide.
Result<HANDLE> open_user_token(const std::string& name) {
  if (name != current_user_name()) {
    auto me = effective_user();
    if (!me) return me.error();
    if (!me->admin) return Error::win32(ERROR_ACCESS_DENIED, "tokens: only an administrator acts for another user");
  }
  auto target = user_info(name);
  if (!target) return target.error();
  // Uses the name from the user record rather than the one passed in.
  return new_token(target->name);
}

}  // namespace platform

using platform::fail;

BOOL OpenProcessToken(HANDLE process, DWORD, PHANDLE token) {
  return win32_guard([&]() -> BOOL {
    if (!token) return fail(ERROR_INVALID_PARAMETER);
    // Only the value GetCurrentProcess returns is accepted; other process handles are refused.
    if (process != GetCurrentProcess()) return fail(ERROR_INVALID_HANDLE);
    // The process's user, even while the thread impersonates someone else; OpenThreadToken gives
    // the impersonated one.
    auto user = platform::user_info(platform::current_user_name());
    if (!user) return fail(user.error());
    *token = platform::new_token(user->name);
    return TRUE;
  });
}

BOOL OpenThreadToken(HANDLE thread, DWORD, BOOL, PHANDLE token) {
  return win32_guard([&]() -> BOOL {
    if (!token) return fail(ERROR_INVALID_PARAMETER);
    if (thread != GetCurrentThread()) return fail(ERROR_INVALID_HANDLE);
    const auto impersonated = platform::impersonated_user();
    // A thread that is not impersonating has no token of its own. Callers usually take this error
    // as the cue to use OpenProcessToken.
    if (!impersonated) return fail(ERROR_NO_TOKEN);
    *token = platform::new_token(*impersonated);
    return TRUE;
  });
}

// Builds the list of SIDs first, so the size is known before anything is written. A caller can ask
// with a null buffer, read the size from needed, and call again. With 8-byte pointers, TokenGroups
// for a user who is no administrator takes 8 bytes of header, 4 records of 16 and 52 bytes of
// SIDs, 124 in all. The pointers written refer to the caller's buffer, so a copy of the block
// elsewhere still points into the original.
BOOL GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS cls, LPVOID info, DWORD size, PDWORD needed) {
  return win32_guard([&]() -> BOOL {
    if (!needed) return fail(ERROR_INVALID_PARAMETER);
    auto t = platform::token_of(token);
    if (!t) return fail(ERROR_INVALID_HANDLE);
    auto user = platform::user_info(t->user);
    if (!user) return fail(user.error());
    platform::InfoBlock block;
    if (cls == TokenUser) {
      // The header stays 0 because a TOKEN_USER is a single SID_AND_ATTRIBUTES record.
      block.sids.push_back({platform::sid_bytes(user->sid), 0});
    } else if (cls == TokenGroups) {
      // The groups every signed-in user has, and Administrators for admins.
      constexpr DWORD kOn = SE_GROUP_MANDATORY | SE_GROUP_ENABLED_BY_DEFAULT | SE_GROUP_ENABLED;
      // Leaves room for the group count and the padding before the first record.
      block.header = offsetof(TOKEN_GROUPS, Groups);
      for (const char16_t* g : {u"S-1-1-0", u"S-1-5-4", u"S-1-5-11", u"S-1-5-32-545"})
        block.sids.push_back({platform::sid_bytes(g), kOn});
      if (user->admin) block.sids.push_back({platform::sid_bytes(u"S-1-5-32-544"), kOn});
    } else {
      return fail(ERROR_INVALID_PARAMETER);
    }
    const size_t bytes = block.size();
    *needed = static_cast<DWORD>(bytes);
    if (!info || size < bytes) return fail(ERROR_INSUFFICIENT_BUFFER);
    // The records are written through a typed pointer, so a misaligned buffer is refused.
    if (reinterpret_cast<uintptr_t>(info) % alignof(SID_AND_ATTRIBUTES) != 0) return fail(ERROR_NOACCESS);
    auto* dst = static_cast<BYTE*>(info);
    block.write(dst);
    // write() leaves the header alone, so the count is stored here: 4 groups, or 5 for an
    // administrator.
    if (cls == TokenGroups) {
      const auto count = static_cast<DWORD>(block.sids.size());
      std::memcpy(dst, &count, sizeof count);
    }
    return TRUE;
  });
}

BOOL ImpersonateLoggedOnUser(HANDLE token) {
  auto t = platform::token_of(token);
  if (!t) return fail(ERROR_INVALID_HANDLE);
  platform::set_impersonated_user(t->user);
  return TRUE;
}

// A null thread pointer means the calling thread, and no other thread can be changed. A null token
// ends impersonation.
BOOL SetThreadToken(PHANDLE thread, HANDLE token) {
  if (thread && *thread != GetCurrentThread()) return fail(ERROR_INVALID_HANDLE);
  if (!token) {
    platform::set_impersonated_user(std::nullopt);
    return TRUE;
  }
  return ImpersonateLoggedOnUser(token);
}

// Also succeeds when the thread was not impersonating.
BOOL RevertToSelf() {
  platform::set_impersonated_user(std::nullopt);
  return TRUE;
}

BOOL GetUserNameW(LPWSTR buffer, LPDWORD size) {
  return win32_guard([&]() -> BOOL {
    if (!size) return fail(ERROR_INVALID_PARAMETER);
    const std::u16string name = platform::to_utf16(platform::effective_user_name());
    // Counted in characters with the terminating null, so "anna" needs 5. The same number goes
    // back through size on success and when the buffer is too small.
    const auto need = static_cast<DWORD>(name.size() + 1);
    if (!buffer || *size < need) {
      *size = need;
      return fail(ERROR_INSUFFICIENT_BUFFER);
    }
    std::memcpy(buffer, name.c_str(), need * sizeof(WCHAR));
    *size = need;
    return TRUE;
  });
}

// USERPROFILE, TEMP, TMP and USERNAME are answered for the token's user, or for the process's user
// when token is null. Other names come from this process's environment. The size counts characters
// with the terminating null, and a buffer that is too small gets nothing written.
BOOL ExpandEnvironmentStringsForUserW(HANDLE token, LPCWSTR src, LPWSTR dst, DWORD size) {
  return win32_guard([&]() -> BOOL {
    if (!src) return fail(ERROR_INVALID_PARAMETER);
    std::string user = platform::current_user_name();
    if (token) {
      auto t = platform::token_of(token);
      if (!t) return fail(ERROR_INVALID_HANDLE);
      user = t->user;
    }
    std::u16string out;
    const std::u16string_view s(src);
    size_t i = 0;
    while (i < s.size()) {
      const size_t open = s.find(u'%', i);
      const size_t close = open == s.npos ? s.npos : s.find(u'%', open + 1);
      // Without a closing percent sign there is nothing left to expand, so the rest is copied as
      // it stands.
      if (close == s.npos) {
        out.append(s.substr(i));
        break;
      }
      out.append(s.substr(i, open - i));
      const std::u16string name(s.substr(open + 1, close - open - 1));
      std::optional<std::u16string> value;
      if (platform::iequals(name, u"USERPROFILE")) {
        auto dir = platform::user_profile_dir(user);
        if (!dir) return fail(dir.error());
        value = platform::os_path(*dir);
      } else if (platform::iequals(name, u"TEMP") || platform::iequals(name, u"TMP")) {
        auto dir = platform::user_temp_dir(user);
        if (!dir) return fail(dir.error());
        value = platform::os_path(*dir);
      } else if (platform::iequals(name, u"USERNAME")) {
        value = platform::to_utf16(user);
      } else if (!name.empty()) {
        // The first call returns the size with the terminating null, the second the length without
        // it, so the resize drops the null. A result of zero leaves value unset, and the name
        // stays as written.
        const DWORD n = GetEnvironmentVariableW(name.c_str(), nullptr, 0);
        if (n) {
          std::u16string v(n, u'\0');
          const DWORD got = GetEnvironmentVariableW(name.c_str(), v.data(), n);
          v.resize(got);
          value = v;
        }
      }
      if (value) {
        out += *value;
        i = close + 1;
      } else {
        // Unknown names stay as written, as the OS leaves them.
        out += u'%';
        // Moves past the opening percent sign only, so the closing one can open the next name: in
        // "%a%USERNAME%" the unknown "a" is kept and USERNAME is still expanded, giving "%a" and
        // the user's name.
        i = open + 1;
      }
    }
    const auto need = static_cast<DWORD>(out.size() + 1);
    if (!dst || size < need) return fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(dst, out.c_str(), need * sizeof(WCHAR));
    return TRUE;
  });
}

// The token must be made before impersonation ends, or it would no longer name the impersonated
// user. The handle is meant to be passed to ImpersonatePrinterClient, which restores that user.
extern "C" HANDLE RevertToPrinterSelf() {
  HANDLE h = platform::new_token(platform::effective_user_name());
  platform::set_impersonated_user(std::nullopt);
  return h;
}

extern "C" BOOL ImpersonatePrinterClient(HANDLE token) {
  auto t = platform::token_of(token);
  if (!t) return fail(ERROR_INVALID_HANDLE);
  platform::set_impersonated_user(t->user);
  // The handle is used up on success and must not be used again. After a failure it has not been
  // closed here.
  CloseHandle(token);
  return TRUE;
}
