// Who a call acts for. The process acts for current_user_name() (root.h); a
// thread may impersonate another user (the security area's token calls set
// it), and the calls of that thread then have that user's rights. Users are
// named in the registry by the SID text of their uid:
//   S-1-5-21-2718281828-3141592653-1414213562-<uid + 1000>
// These sit below both the store, which checks rights and names hives by SID,
// and security, which hands out tokens.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// The SID text of a uid.
std::u16string sid_text_for_uid(uint32_t uid);
// The user this thread impersonates; empty while it acts for the process's
// user. The file calls check their paths against it too: a thread that
// impersonates a user may only write in that user's folders of the root and
// may not read in another user's.
const std::optional<std::string>& impersonated_user();
// Only the token calls (ImpersonateLoggedOnUser, SetThreadToken, RevertToSelf
// and the spooler's identity switch) change it.
void set_impersonated_user(std::optional<std::string> user);
// The user whose rights a call of this thread has: the impersonated one, else
// the process's.
std::string effective_user_name();

}  // namespace platform
