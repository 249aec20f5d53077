// Pictures that tests render, written as PNG files: kept in
// PRINTHOST_SNAPSHOT_DIR when it is set (for a look), otherwise written to
// the temporary folder, checked and removed.
#pragma once

#include <platform/gdi.h>
#include <platform/window.h>

#include <string>

namespace testing_support {

// name: the file's stem; the process id keeps parallel runs apart.
void write_snapshot(const platform::Pixels& pixels, const std::string& name);

// A picture of window, written as above, after checking that it shows every
// control it should (platform::undrawn_controls); the picture.
platform::Pixels write_snapshot(HWND window, const std::string& name);

}  // namespace testing_support
