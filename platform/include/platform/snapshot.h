// Snapshots: what a window or a memory DC shows, as a PNG file (test aids:
// tests and the host program's scripted pages). A window's pixels come from
// render_window (window.h).
#pragma once

#include <platform/gdi.h>
#include <platform/result.h>
#include <platform/window.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

Status snapshot_window(HWND hwnd, const std::filesystem::path& png);
// The bitmap selected into a memory DC.
Status snapshot_dc(HDC memory_dc, const std::filesystem::path& png);
Status save_png(const Pixels& pixels, const std::filesystem::path& png);

namespace script {
// A text script (script.h) with the line "snapshot NAME": NAME.png of the
// window the script or its dialog block acts on, in the folder snapshots
// (a plain file name only; without a folder the line fails).
Status run_script(HWND root, std::string_view text, std::string& output, const std::filesystem::path& snapshots);
}  // namespace script

}  // namespace platform
