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
#include <vector>

namespace platform {

Status snapshot_window(HWND hwnd, const std::filesystem::path& png);
// The bitmap selected into a memory DC.
Status snapshot_dc(HDC memory_dc, const std::filesystem::path& png);
Status save_png(const Pixels& pixels, const std::filesystem::path& png);

// What a picture of window (render_window's) fails to show of its controls:
// every visible control with a caption or an owner-drawn face must leave ink
// (a colour other than the picture's commonest, the window's face) at its
// place, and every visible control must lie inside the picture. The ids of
// the controls that do not, in the window's z-order; empty when all do.
std::vector<int> undrawn_controls(HWND window, const Pixels& picture);

namespace script {
// A text script (script.h) with the line "snapshot NAME": NAME.png of the
// window the script or its dialog block acts on, in the folder snapshots
// (a plain file name only; without a folder the line fails). The line also
// fails when the picture misses a control (undrawn_controls), naming them:
// a picture is written to be looked at, and one that shows nothing where a
// control stands says so.
Status run_script(HWND root, std::string_view text, std::string& output, const std::filesystem::path& snapshots);
}  // namespace script

}  // namespace platform
