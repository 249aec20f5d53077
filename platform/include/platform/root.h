// The platform root: the folder that holds the registry database, the driver
// folder, spool files and per-user folders. Set by the host program (--root)
// or the environment variable PRINTHOST_ROOT.
#pragma once

#include <platform/result.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// Makes dir the root of this process (created if missing).
Status set_root(const std::filesystem::path& dir);
// The root: the one set, else PRINTHOST_ROOT; an error when neither is there.
Result<std::filesystem::path> root();
// <root>/spool/drivers/x64/3: the driver folder.
Result<std::filesystem::path> driver_dir();
// <root>/spool/drivers/x64: what GetPrinterDriverDirectoryW answers.
Result<std::filesystem::path> printer_driver_directory();
// The system libraries whose exports the platform provides itself: a bare
// name loads the platform library, and so does the file of that name in the
// system folder while it is there.
inline constexpr std::u16string_view kPlatformSystemLibraries[] = {
    u"spoolss.dll", u"winspool.drv", u"advapi32.dll", u"kernel32.dll", u"fontsub.dll", u"shlwapi.dll"};
// <root>/Windows/System32: what GetSystemDirectoryW answers. The folder is
// made on first use with a file for each of kPlatformSystemLibraries, so that
// a library can be missing from it as on the OS: a file taken away later stays
// away.
Result<std::filesystem::path> system_dir();
// The user this process acts for: the login name, unless a host switched it
// with set_current_user_name (tests, printhost --user).
std::string current_user_name();
// The account that runs the process, whatever user it acts for.
std::string login_user_name();
// Switches the process's user; an empty name goes back to the login name.
// The name is checked when it is first used (it names a profile folder).
void set_current_user_name(const std::string& name);
// <root>/users/<name> and its Temp folder (both created on first use).
Result<std::filesystem::path> user_profile_dir(const std::string& user);
Result<std::filesystem::path> user_temp_dir(const std::string& user);

// A file-system path from an OS-style path: UTF-8, and backslashes become
// slashes so that paths joined the OS way still work.
std::filesystem::path native_path(std::u16string_view os_path);
// The OS-style text of a file-system path (UTF-16, slashes kept).
std::u16string os_path(const std::filesystem::path& p);

}  // namespace platform
