// Snapshots of windows and memory DCs as PNG files.
#include <platform/files.h>
#include <platform/readability.h>
#include <platform/script.h>
#include <platform/snapshot.h>
#include <platform/controls.h>
#include <platform/window.h>

#include <png.h>

#include <algorithm>
#include <map>
#include <string>

#include <vector>

namespace platform {
namespace {

// libpng calls this for each piece of output. The io pointer is the vector that save_png gave to
// png_set_write_fn, so the picture grows in memory and no file is touched yet.
void write_png_bytes(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<std::vector<std::byte>*>(png_get_io_ptr(png));
  const auto* b = reinterpret_cast<const std::byte*>(data);
  out->insert(out->end(), b, b + n);
}

}  // namespace

// Encodes the whole picture into memory and hands it to write_file_atomic in one piece at the end,
// so a failed encoding returns before the target file is touched.
Status save_png(const Pixels& p, const std::filesystem::path& file) {
  if (p.width <= 0 || p.height <= 0) return Error::win32(ERROR_INVALID_PARAMETER, "snapshot: empty picture");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return Error::win32(ERROR_NOT_ENOUGH_MEMORY, "snapshot: libpng");
  png_infop info = png_create_info_struct(png);
  // out and row are built before setjmp, so a jump back from libpng skips no constructor and both
  // are still destroyed on return.
  std::vector<std::byte> out;
  std::vector<png_byte> row(static_cast<size_t>(p.width) * 3);
  // libpng reports an error by jumping back here, where setjmp then returns non-zero. A missing
  // info struct takes the same exit before the jump target is set.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return Error::win32(ERROR_NOT_ENOUGH_MEMORY, "snapshot: PNG encoding failed");
  }
  png_set_write_fn(png, &out, &write_png_bytes, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(p.width), static_cast<png_uint_32>(p.height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      const uint32_t v = p.at(x, y);
      // A pixel is 0xAARRGGBB and PNG wants R, G, B: 0xFF102030 becomes the bytes 10, 20, 30
      // (hex), and the alpha is dropped by the narrowing casts.
      row[3 * static_cast<size_t>(x)] = static_cast<png_byte>(v >> 16);
      row[3 * static_cast<size_t>(x) + 1] = static_cast<png_byte>(v >> 8);
      row[3 * static_cast<size_t>(x) + 2] = static_cast<png_byte>(v);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return write_file_atomic(file, out);
}

// Returns the ids of visible child windows that left no mark in the picture. The most frequent
// colour of the whole picture counts as the background, and a control that differs from it in a
// single pixel counts as drawn.
std::vector<int> undrawn_controls(HWND window, const Pixels& picture) {
  std::vector<int> out;
  if (picture.width <= 0 || picture.height <= 0) return out;
  std::map<uint32_t, size_t> counts;
  for (uint32_t v : picture.argb) ++counts[v & 0xFFFFFF];
  // On a tie the lowest colour value wins, as the map is ordered and max_element keeps the first
  // maximum.
  const uint32_t face =
      std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; })
          ->first;
  RECT frame{};
  GetWindowRect(window, &frame);
  std::vector<HWND> children;
  // EnumChildWindows also visits children of children, so nested controls are checked as well.
  EnumChildWindows(
      window,
      [](HWND w, LPARAM lp) {
        reinterpret_cast<std::vector<HWND>*>(lp)->push_back(w);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&children));
  for (HWND c : children) {
    if (!IsWindowVisible(c)) continue;
    RECT r{};
    GetWindowRect(c, &r);
    // From screen to picture coordinates. This holds only if the picture starts at the window's
    // outer top left corner, not at its client area.
    OffsetRect(&r, -frame.left, -frame.top);
    if (r.right <= r.left || r.bottom <= r.top) continue;  // moved out of the way at no size
    const int id = GetDlgCtrlID(c);
    // A control that reaches past the picture is reported even if part of it shows; this also
    // keeps the pixel loop below within bounds.
    if (r.left < 0 || r.top < 0 || r.right > picture.width || r.bottom > picture.height) {
      out.push_back(id);
      continue;
    }
    // Room for one character and the terminator is enough to learn whether there is a caption.
    char16_t text[2] = {};
    const bool caption = GetWindowTextW(c, text, 2) > 0;
    char16_t cls[32] = {};
    GetClassNameW(c, cls, 32);
    const bool owner_drawn =
        std::u16string_view(cls) == u"Button" && (GetWindowLongPtrW(c, GWL_STYLE) & BS_TYPEMASK) == BS_OWNERDRAW;
    // Without a caption a control may rightly be blank, except an owner-drawn button, whose parent
    // should have drawn something.
    if (!caption && !owner_drawn) continue;
    bool ink = false;
    for (int y = r.top; y < r.bottom && !ink; ++y)
      for (int x = r.left; x < r.right; ++x)
        if ((picture.at(x, y) & 0xFFFFFF) != face) {
          ink = true;
          break;
        }
    if (!ink) out.push_back(id);
  }
  return out;
}

Status snapshot_window(HWND hwnd, const std::filesystem::path& file) {
  auto p = render_window(hwnd);
  if (!p) return p.error();
  return save_png(*p, file);
}

// The bitmap stays selected in the DC and is only read here, not deleted.
Status snapshot_dc(HDC memory_dc, const std::filesystem::path& file) {
  if (GetObjectType(memory_dc) != OBJ_MEMDC) return Error::win32(ERROR_INVALID_HANDLE, "snapshot: not a memory DC");
  return save_png(bitmap_pixels(static_cast<HBITMAP>(GetCurrentObject(memory_dc, OBJ_BITMAP))), file);
}

}  // namespace platform

namespace platform::script {

// Adds the snapshot and readable commands to the script runner. The snapshot command holds a
// reference to the folder path, so it must not outlive this call.
Status run_script(HWND root, std::string_view text, std::string& output, const std::filesystem::path& snapshots) {
  ScriptCommands extra;
  extra["snapshot"] = [&snapshots](HWND window, const std::vector<std::string>& args, std::string& out) -> Status {
    if (args.size() != 1) return Error::win32(ERROR_INVALID_PARAMETER, "snapshot takes a name");
    const std::string& name = args[0];
    // The name is joined to the folder below, so separators, "." and ".." are refused. The cast to
    // unsigned keeps bytes from 0x80 up from looking like control characters.
    const bool plain = !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos &&
                       std::none_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
    if (!plain) return Error::win32(ERROR_INVALID_PARAMETER, "snapshot takes a plain file name");
    if (snapshots.empty()) return Error::win32(ERROR_INVALID_PARAMETER, "snapshot needs a snapshot folder");
    auto picture = render_window(window);
    if (!picture) return picture.error();
    // The file is saved and reported before the check for undrawn controls, so a snapshot that
    // fails that check still leaves its picture to look at.
    if (auto s = save_png(*picture, snapshots / (name + ".png")); !s) return s;
    out += "snapshot " + name + ".png\n";
    const std::vector<int> missing = undrawn_controls(window, *picture);
    if (missing.empty()) return {};
    std::string ids;
    for (int id : missing) ids += " " + std::to_string(id);
    return Error::win32(ERROR_INVALID_DATA, "snapshot " + name + ": nothing drawn at controls" + ids);
  };
  extra["readable"] = readable_command();
  return run_script(root, text, output, extra);
}

}  // namespace platform::script
