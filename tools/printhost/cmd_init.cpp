// printhost init: makes a platform root and installs the driver folder.
#include "commands.h"

#include <platform/files.h>
#include <platform/registry.h>
#include <platform/root.h>
#include <platform/security.h>

#include <iostream>
#include <system_error>

namespace printhost {
namespace {

std::filesystem::path built_driver_folder() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return exe.parent_path().parent_path() / "driver";
}

int run_init(const Args& args) {
  auto root = platform::root();
  if (!root) return fail("init needs --root DIR");
  const std::filesystem::path source = args.option("--driver") ? std::filesystem::path(*args.option("--driver"))
                                                               : built_driver_folder();
  std::error_code ec;
  if (!std::filesystem::is_directory(source, ec)) return fail("no driver folder at " + source.string());
  auto driver_dir = platform::driver_dir();
  if (!driver_dir) return fail(driver_dir.error().message);
  for (const auto& sub : {*driver_dir, *root / "spool" / "PRINTERS", *root / "users"}) {
    std::filesystem::create_directories(sub, ec);
    if (ec) return fail("cannot create " + sub.string() + ": " + ec.message());
  }
  int copied = 0;
  for (const auto& entry : std::filesystem::directory_iterator(source, ec)) {
    if (!entry.is_regular_file()) continue;
    auto data = platform::read_file(entry.path(), size_t(1) << 31);
    if (!data) return fail(data.error().message);
    const auto target = *driver_dir / entry.path().filename();
    // Files keep their mode from the start: libraries their execute bits, the
    // cipher's key file its 0600, never readable by others even for a moment.
    const auto mode = static_cast<uint32_t>(entry.status().permissions() & std::filesystem::perms::mask) & 0777u;
    if (auto s = platform::write_file_atomic(target, *data, mode); !s) return fail(s.error().message);
    ++copied;
  }
  if (ec) return fail("cannot read " + source.string() + ": " + ec.message());
  // The registry database; the account that makes it is the root's
  // administrator.
  if (auto s = platform::open_registry(); !s) return fail(s.error().message);
  auto user = platform::user_info(platform::current_user_name());
  if (!user) return fail(user.error().message);
  std::cout << "initialised " << root->string() << " (" << copied << " files in the driver folder)\n";
  return 0;
}

}  // namespace

PRINTHOST_COMMAND("init", "--root DIR [--driver FOLDER]",
                  "make a platform root (with its registry.db) and install the built driver folder into it", {"--driver"}, run_init);

}  // namespace printhost
