// The user table seen from the API: names are checked (each names a profile
// folder), users are registered on first use, the administrator flag is
// changed only by an administrator (the store enforces it).
#include "registry_store.h"

#include <platform/identity.h>
#include <platform/root.h>
#include <platform/text.h>
#include <platform/users.h>

namespace platform {
namespace {

Status check_user_name(const std::string& name) {
  if (name.empty() || name.size() > 64 || name == "." || name == "..")
    return Error::win32(ERROR_INVALID_NAME, "users: bad user name '" + name + "'");
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':')
      return Error::win32(ERROR_INVALID_NAME, "users: bad user name '" + name + "'");
  std::u16string check;
  if (!utf8_to_utf16_strict(name, check)) return Error::win32(ERROR_INVALID_NAME, "users: user name is not UTF-8");
  return {};
}

UserInfo info_of(const store::UserRow& row) { return {row.name, row.uid, sid_text_for_uid(row.uid), row.admin}; }

}  // namespace

Result<UserInfo> user_info(const std::string& name) {
  if (auto s = check_user_name(name); !s) return s.error();
  std::optional<store::UserRow> row;
  auto lookup = [&](store::Txn& txn) -> Status {
    auto r = txn.user(name);
    if (!r) return r.error();
    row = *r;
    return {};
  };
  if (auto s = store::Store::read("", lookup); !s) return s.error();
  // Registering happens in the write transaction's start (the actor is the
  // user itself), which also makes the administrator of a fresh store.
  if (!row) {
    if (auto s = store::Store::write(name, lookup); !s) return s.error();
  }
  if (!row) return Error::win32(ERROR_NONE_MAPPED, "users: cannot register " + name);
  return info_of(*row);
}

Result<std::vector<UserInfo>> list_users() {
  std::vector<UserInfo> out;
  const Status s = store::Store::read("", [&](store::Txn& txn) -> Status {
    auto rows = txn.users();
    if (!rows) return rows.error();
    for (const auto& r : *rows) out.push_back(info_of(r));
    return {};
  });
  if (!s) return s.error();
  return out;
}

Status set_user_admin(const std::string& name, bool admin) {
  if (auto target = user_info(name); !target) return target.error();
  const std::string actor = effective_user_name();
  if (auto me = user_info(actor); !me) return me.error();
  return store::Store::write(actor, [&](store::Txn& txn) { return txn.set_admin(name, admin); });
}

}  // namespace platform
