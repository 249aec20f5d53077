// The stand-in for the OS's file permissions while a thread impersonates a
// user: a path taken from a job (a form file named in a PrintTicket) must be
// written and read as that user or not at all. The user may write only below
// its own folder of the root (<root>/users/<name>, which holds its profile
// and its Temp folder) and may read anywhere but below another user's.
// Threads that do not impersonate act for the process and are not limited.
#pragma once

#include <platform/types.h>

#include <filesystem>

namespace platform {

enum class FileAccess { Read, Write };

// ERROR_SUCCESS, or ERROR_ACCESS_DENIED (also set as the thread's last
// error) when the impersonated user may not touch path that way. The path is
// judged after ".." and symbolic links are resolved, so neither leads out of
// the user's folder; without a root there are no user folders and an
// impersonating thread writes nothing.
DWORD check_file_access(const std::filesystem::path& path, FileAccess access);

}  // namespace platform
