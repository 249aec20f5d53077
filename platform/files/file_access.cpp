#include "file_access.h"

#include <platform/identity.h>

#include <platform/errors.h>
#include <platform/root.h>

#include <system_error>

namespace platform {
namespace {

// The path with "..", "." and symbolic links resolved as far as it exists.
std::filesystem::path resolved(const std::filesystem::path& p) {
  std::error_code ec;
  auto abs = std::filesystem::absolute(p, ec);
  if (ec) return p.lexically_normal();
  auto r = std::filesystem::weakly_canonical(abs, ec);
  return ec ? abs.lexically_normal() : r;
}

// The first component of path below folder, or empty when path is not below
// (or is) folder.
std::filesystem::path component_below(const std::filesystem::path& folder, const std::filesystem::path& path) {
  auto f = folder.begin();
  auto p = path.begin();
  for (; f != folder.end(); ++f, ++p) {
    if (f->empty()) continue;  // a trailing separator of the folder
    if (p == path.end() || *f != *p) return {};
  }
  return p == path.end() ? std::filesystem::path() : *p;
}

DWORD denied() {
  SetLastError(ERROR_ACCESS_DENIED);
  return ERROR_ACCESS_DENIED;
}

}  // namespace

DWORD check_file_access(const std::filesystem::path& path, FileAccess access) {
  const auto& user = impersonated_user();
  if (!user) return ERROR_SUCCESS;
  auto r = root();
  if (!r) return access == FileAccess::Write ? denied() : ERROR_SUCCESS;
  const auto users = resolved(*r / "users");
  const auto target = resolved(path);
  const auto owner = component_below(users, target);
  if (access == FileAccess::Write) return owner == *user ? ERROR_SUCCESS : denied();
  return owner.empty() || owner == *user ? ERROR_SUCCESS : denied();
}

}  // namespace platform
