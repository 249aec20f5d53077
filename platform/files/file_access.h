// The stand-in for the OS's file permissions while a thread impersonates a
// user: a path taken from a job (a form file named in a PrintTicket) must be
// written and read as that user or not at all. The user may write only below
// its own folder of the root (<root>/users/<name>, which holds its profile
// and its Temp folder) and may read anywhere but below another user's.
// Threads that do not impersonate act for the process and are not limited.
#pragma once

#include <platform/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

enum class FileAccess { Read, Write };

// ERROR_SUCCESS, or ERROR_ACCESS_DENIED (also set as the thread's last
// error) when the impersonated user may not touch path that way. The path is
// judged after ".." and symbolic links are resolved, so neither leads out of
// the user's folder; without a root there are no user folders and an
// impersonating thread writes nothing.
DWORD check_file_access(const std::filesystem::path& path, FileAccess access);

// The folder of a path held open for one call, with the path's last name:
// the call then acts on that name through the folder (openat, renameat,
// unlinkat) and never through the path again. While the thread impersonates
// a user, the check is made on where the opened folder really is, so a
// folder on the way swapped for a link between the check and the act cannot
// move the act into another user's folder; the name itself is never
// followed when it is a link (callers pass O_NOFOLLOW or act on the link).
class CheckedFolder {
 public:
  // Null with the thread's last error: the folder does not open
  // (ERROR_PATH_NOT_FOUND and the like), the path has no last name of its
  // own (ending in a separator, "." or "..": ERROR_INVALID_NAME), or the
  // impersonated user may not touch the name that way (ERROR_ACCESS_DENIED).
  static std::optional<CheckedFolder> open(const std::filesystem::path& path, FileAccess access);
  CheckedFolder(CheckedFolder&& other) noexcept;
  CheckedFolder& operator=(CheckedFolder&&) = delete;
  CheckedFolder(const CheckedFolder&) = delete;
  ~CheckedFolder();

  int fd() const { return fd_; }
  const char* name() const { return name_.c_str(); }

 private:
  CheckedFolder(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  int fd_;
  std::string name_;
};

}  // namespace platform
