// printhost user NAME [--admin|--no-admin] and printhost users.
#include "commands.h"

#include <platform/security.h>
#include <platform/text.h>

#include <iostream>

namespace printhost {
namespace {

// The user is looked up before any change, so an unknown or failing name ends here with the flag
// untouched. The line printed has two tab-separated fields, and a third only for an administrator.
int run_user(const Args& args) {
  if (args.positional.size() != 1) return fail("usage: user NAME [--admin | --no-admin]");
  const std::string& name = args.positional[0];
  auto info = platform::user_info(name);
  if (!info) return fail(info.error().message);
  if (args.flag("--admin") || args.flag("--no-admin")) {
    // One call serves both flags: --no-admin alone passes false, and --admin passes true even when
    // both are given.
    if (auto s = platform::set_user_admin(name, args.flag("--admin")); !s) return fail(s.error().message);
    // Read again so that the line shows what is now stored, not what was asked for.
    info = platform::user_info(name);
    if (!info) return fail(info.error().message);
  }
  std::cout << info->name << "\t" << platform::to_utf8(info->sid) << (info->admin ? "\tadministrator" : "") << "\n";
  return 0;
}

// Unlike the line of run_user, each line here has the uid between name and SID, so it holds three
// fields, or four for an administrator.
int run_users(const Args&) {
  auto users = platform::list_users();
  if (!users) return fail(users.error().message);
  for (const auto& u : *users)
    std::cout << u.name << "\t" << u.uid << "\t" << platform::to_utf8(u.sid) << (u.admin ? "\tadministrator" : "") << "\n";
  return 0;
}

}  // namespace

PRINTHOST_COMMAND("user", "NAME [--admin | --no-admin]",
                  "register a user of the root; an administrator may change the administrator flag", {}, run_user);
PRINTHOST_COMMAND("users", "", "list the users of the root", {}, run_users);

}  // namespace printhost
