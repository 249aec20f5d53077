/*
 * Gives a test its own platform root in a temporary folder and takes it down afterwards. The
 * constructor makes the folder, points the platform at it, fills the driver folder from the build
 * and clears the recorded message box and shell calls. The destructor resets those policies and
 * records again, then deletes the folder. The small functions at the top return paths fixed at
 * build time.
 */
#include "support/temp_root.h"

#include <platform/msgbox.h>
#include <platform/shell.h>
#include <platform/root.h>

#include <cstdlib>
#include <string>

namespace testing_support {

std::filesystem::path build_driver_dir() { return PRINTHOST_BUILD_DRIVER_DIR; }
std::filesystem::path build_bin_dir() { return PRINTHOST_BUILD_BIN_DIR; }
std::filesystem::path source_dir() { return PRINTHOST_SOURCE_DIR; }
std::filesystem::path xps_fixtures_dir() { return PRINTHOST_XPS_FIXTURES_DIR; }
std::string python() { return PRINTHOST_PYTHON; }

TempRoot::TempRoot(bool install_driver) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "printhost-test-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) {
    ADD_FAILURE() << "cannot make a temporary root";
    return;
  }
  // Set only once the folder exists: after a failed mkdtemp root_ stays empty, and the destructor
  // then has nothing to delete.
  root_ = tmpl;
  auto s = platform::set_root(root_);
  EXPECT_TRUE(s) << (s ? "" : s.error().message);
  const auto drv = driver_dir();
  std::filesystem::create_directories(drv);
  if (install_driver) {
    // With ec, a build folder that cannot be opened gives an empty loop instead of an exception,
    // and a failed copy or link is passed over.
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(build_driver_dir(), ec))
      if (!e.is_regular_file()) continue;
      // A private file (the cipher's keys) is copied with its mode: the
      // driver refuses a link to one, as it would a file others can read.
      else if ((e.status().permissions() & (std::filesystem::perms::group_all | std::filesystem::perms::others_all)) ==
               std::filesystem::perms::none)
        std::filesystem::copy_file(e.path(), drv / e.path().filename(), ec);
      else
        std::filesystem::create_symlink(e.path(), drv / e.path().filename(), ec);
  }
  platform::set_message_box_policy({});
  platform::clear_message_box_calls();
  // Tests never start the desktop's URL opener: web pages open as a
  // recorded success.
  platform::set_shell_execute_policy([](const platform::ShellExecuteCall&) -> INT_PTR { return 42; });
  platform::clear_shell_execute_calls();
}

TempRoot::~TempRoot() {
  platform::set_message_box_policy({});
  platform::clear_message_box_calls();
  platform::set_shell_execute_policy([](const platform::ShellExecuteCall&) -> INT_PTR { return 42; });
  platform::clear_shell_execute_calls();
  // PRINTHOST_KEEP_ROOT keeps the folder when it is set at all, even to an empty value.
  if (!root_.empty() && !std::getenv("PRINTHOST_KEEP_ROOT")) {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
}

std::filesystem::path TempRoot::driver_dir() const { return root_ / "spool" / "drivers" / "x64" / "3"; }

}  // namespace testing_support
