// Snapshots: what a window or a memory DC shows, as a PNG file.
//
// A window snapshot paints the window and its visible children afresh (frame,
// background, WM_PAINT and owner drawing, children above their parent in
// z-order) into the window's surface and writes the window's rectangle. The
// standard and common controls draw themselves as plain classic controls.
#pragma once

#include <platform/gdi.h>
#include <platform/result.h>
#include <platform/window.h>

#include <filesystem>

namespace platform {

// The window with its children, as pixels (paints them first).
Result<Pixels> render_window(HWND hwnd);
Status snapshot_window(HWND hwnd, const std::filesystem::path& png);
// The bitmap selected into a memory DC.
Status snapshot_dc(HDC memory_dc, const std::filesystem::path& png);
Status save_png(const Pixels& pixels, const std::filesystem::path& png);

}  // namespace platform
