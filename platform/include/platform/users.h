// The users of a platform root: rows of the store's user table (name, uid,
// administrator flag), with the SID text made from the uid (identity.h).
#pragma once

#include <platform/result.h>

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct UserInfo {
  std::string name;
  uint32_t uid = 0;
  std::u16string sid;  // text form
  bool admin = false;
};

// A user of the store, registered on first use (an ordinary user; the
// account that created the store is its administrator). The name must be
// usable as a folder name: no '/', '\', control characters, "." or "..".
Result<UserInfo> user_info(const std::string& name);
Result<std::vector<UserInfo>> list_users();
// Only an administrator changes the flag, and the last one stays.
Status set_user_admin(const std::string& name, bool admin);

}  // namespace platform
