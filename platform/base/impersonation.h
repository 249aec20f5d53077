// The user a thread acts for while it impersonates. It lives down here, below
// the security area that sets it (tokens.cpp), because the file calls check
// their paths against it: a thread that impersonates a user may only write in
// that user's folders of the root and may not read in another user's.
#pragma once

#include <optional>
#include <string>

namespace platform {

// The impersonated user of the calling thread; empty while it acts for the
// process's user.
const std::optional<std::string>& thread_impersonated_user();
// Only the token calls (ImpersonateLoggedOnUser, SetThreadToken,
// RevertToSelf and the spooler's identity switch) change it.
void set_thread_impersonated_user(std::optional<std::string> user);

}  // namespace platform
