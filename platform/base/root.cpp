/*
 * Finds the folders and user names the platform works with. Everything lies below one root folder,
 * set by set_root or taken from the environment on first use, and the folder functions build on
 * root() and pass its error on. The root, the user override and the cached login name each have
 * their own mutex.
 */
#include <platform/root.h>
#include <platform/text.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>

#include <pwd.h>
#include <unistd.h>

namespace platform {

namespace {
std::mutex g_root_mu;
std::filesystem::path g_root;

Result<std::filesystem::path> ensure_dir(const std::filesystem::path& p) {
  std::error_code ec;
  std::filesystem::create_directories(p, ec);
  if (ec) return Error::win32(ERROR_PATH_NOT_FOUND, "platform root: cannot create " + p.string() + ": " + ec.message());
  return p;
}
}  // namespace

Status set_root(const std::filesystem::path& dir) {
  auto made = ensure_dir(dir);
  if (!made) return made.error();
  std::error_code ec;
  // A relative path is resolved now, so that a later change of the working directory does not move
  // the root. g_root is replaced only after every step has succeeded.
  auto abs = std::filesystem::absolute(dir, ec);
  if (ec) return Error::win32(ERROR_PATH_NOT_FOUND, "platform root: " + ec.message());
  std::lock_guard lk(g_root_mu);
  g_root = abs.lexically_normal();
  return {};
}

Result<std::filesystem::path> root() {
  {
    std::lock_guard lk(g_root_mu);
    // The lock ends with this block because set_root below takes the same mutex, which is not
    // recursive.
    if (!g_root.empty()) return g_root;
  }
  if (const char* env = std::getenv("PRINTHOST_ROOT"); env && *env) {
    auto s = set_root(env);
    if (!s) return s.error();
    std::lock_guard lk(g_root_mu);
    return g_root;
  }
  return Error::win32(ERROR_PATH_NOT_FOUND, "platform root: not set (use --root or PRINTHOST_ROOT)");
}

Result<std::filesystem::path> printer_driver_directory() {
  auto r = root();
  if (!r) return r.error();
  // Only the path is built; nothing here creates the folder.
  return *r / "spool" / "drivers" / "x64";
}

Result<std::filesystem::path> driver_dir() {
  auto r = printer_driver_directory();
  if (!r) return r.error();
  return *r / "3";
}

Result<std::filesystem::path> system_dir() {
  auto r = root();
  if (!r) return r.error();
  const auto dir = *r / "Windows" / "System32";
  std::error_code ec;
  if (std::filesystem::is_directory(dir, ec)) return dir;
  // Filled beside its place and renamed into it, so that nobody sees the
  // folder without its files.
  const auto fresh = *r / "Windows" / ("System32." + std::to_string(::getpid()) + "." + std::to_string(::gettid()));
  // The process and thread ids in the name keep two callers from filling the same folder.
  auto made = ensure_dir(fresh);
  if (!made) return made.error();
  for (std::u16string_view name : kPlatformSystemLibraries) {
    // Opening the stream creates an empty file, and its name is all that is needed.
    std::ofstream stub(fresh / to_utf8(name));
    if (!stub) {
      std::filesystem::remove_all(fresh, ec);
      return Error::win32(ERROR_CANTWRITE, "platform root: cannot create " + (fresh / to_utf8(name)).string());
    }
  }
  std::filesystem::rename(fresh, dir, ec);
  if (ec) std::filesystem::remove_all(fresh, ec);  // another process or thread was first
  // Success depends on the folder being there, not on the rename: a caller that lost the race
  // finds the winner's folder and succeeds.
  if (!std::filesystem::is_directory(dir, ec)) return Error::win32(ERROR_PATH_NOT_FOUND, "platform root: cannot create " + dir.string());
  return dir;
}

namespace {
std::mutex g_user_mu;
std::string g_user_override;
}  // namespace

void set_current_user_name(const std::string& name) {
  std::lock_guard lk(g_user_mu);
  g_user_override = name;
}

std::string current_user_name() {
  {
    std::lock_guard lk(g_user_mu);
    // An empty override counts as none, so setting an empty name brings the login name back.
    if (!g_user_override.empty()) return g_user_override;
  }
  return login_user_name();
}

std::string login_user_name() {
  // The account database is read once per user id: a name does not change
  // under a running process, and nearly every store access asks for it.
  struct Known {
    std::mutex mu;
    std::optional<std::pair<uid_t, std::string>> name;
  };
  static Known* known = new Known;  // lives until exit: static destructors may still ask
  const uid_t uid = getuid();
  {
    std::lock_guard lk(known->mu);
    if (known->name && known->name->first == uid) return known->name->second;
  }
  passwd pw{};
  passwd* res = nullptr;
  char buf[4096];
  // The fallback, such as uid1000, is not remembered, so the next call asks the database again.
  if (getpwuid_r(uid, &pw, buf, sizeof buf, &res) != 0 || !res || !res->pw_name) return "uid" + std::to_string(uid);
  std::string name(res->pw_name);
  // The lock is not held during the lookup. Two threads may both ask the database at first, and
  // the later one just stores its answer again.
  std::lock_guard lk(known->mu);
  known->name.emplace(uid, name);
  return name;
}

Result<std::filesystem::path> user_profile_dir(const std::string& user) {
  // The name becomes a single folder below users; a slash or a dot name would lead to some other
  // place.
  if (user.empty() || user.find('/') != std::string::npos || user == "." || user == "..")
    return Error::win32(ERROR_INVALID_NAME, "platform root: bad user name");
  auto r = root();
  if (!r) return r.error();
  return ensure_dir(*r / "users" / user);
}

Result<std::filesystem::path> user_temp_dir(const std::string& user) {
  auto p = user_profile_dir(user);
  if (!p) return p.error();
  return ensure_dir(*p / "Temp");
}

std::filesystem::path native_path(std::u16string_view os) {
  std::u16string s(os);
  // Only the separators change: a\b becomes a/b. The root is not put in front, and the file need
  // not exist.
  for (auto& c : s)
    if (c == u'\\') c = u'/';
  return std::filesystem::path(to_utf8(s));
}

std::u16string os_path(const std::filesystem::path& p) { return to_utf16(p.string()); }

}  // namespace platform
