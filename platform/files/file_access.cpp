#include "file_access.h"

#include <platform/identity.h>

#include <platform/errors.h>
#include <platform/files.h>
#include <platform/root.h>

#include <cstdio>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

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

// target: a path already free of links and dots.
DWORD check_resolved(const std::string& user, const std::filesystem::path& target, FileAccess access) {
  auto r = root();
  if (!r) return access == FileAccess::Write ? denied() : ERROR_SUCCESS;
  const auto owner = component_below(resolved(*r / "users"), target);
  if (access == FileAccess::Write) return owner == user ? ERROR_SUCCESS : denied();
  return owner.empty() || owner == user ? ERROR_SUCCESS : denied();
}

// Where an open folder really is, whatever path opened it.
std::optional<std::filesystem::path> real_folder(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  std::string target(4096, '\0');
  const ssize_t n = ::readlink(link, target.data(), target.size());
  if (n <= 0 || static_cast<size_t>(n) >= target.size() || target[0] != '/') return std::nullopt;
  target.resize(static_cast<size_t>(n));
  return std::filesystem::path(target);
}

}  // namespace

DWORD check_file_access(const std::filesystem::path& path, FileAccess access) {
  const auto& user = impersonated_user();
  if (!user) return ERROR_SUCCESS;
  return check_resolved(*user, resolved(path), access);
}

std::optional<CheckedFolder> CheckedFolder::open(const std::filesystem::path& path, FileAccess access) {
  const std::string name = path.filename().string();
  if (name.empty() || name == "." || name == "..") {
    SetLastError(ERROR_INVALID_NAME);
    return std::nullopt;
  }
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  const int fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : win32_error_from_errno(errno));
    return std::nullopt;
  }
  CheckedFolder opened(fd, name);
  if (const auto& user = impersonated_user()) {
    // Judged by the folder that is open now, not by the path: the path may
    // lead elsewhere a moment later.
    const auto where = real_folder(fd);
    if (!where) {
      denied();
      return std::nullopt;
    }
    if (check_resolved(*user, *where / name, access) != ERROR_SUCCESS) return std::nullopt;
  }
  return opened;
}

CheckedFolder::CheckedFolder(CheckedFolder&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), name_(std::move(other.name_)) {}

CheckedFolder::~CheckedFolder() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace platform
