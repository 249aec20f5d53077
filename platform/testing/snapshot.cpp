// Snapshots of windows and memory DCs as PNG files.
#include <platform/files.h>
#include <platform/readability.h>
#include <platform/script.h>
#include <platform/snapshot.h>

#include <png.h>

#include <algorithm>

#include <vector>

namespace platform {
namespace {

void write_png_bytes(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<std::vector<std::byte>*>(png_get_io_ptr(png));
  const auto* b = reinterpret_cast<const std::byte*>(data);
  out->insert(out->end(), b, b + n);
}

}  // namespace

Status save_png(const Pixels& p, const std::filesystem::path& file) {
  if (p.width <= 0 || p.height <= 0) return Error::win32(ERROR_INVALID_PARAMETER, "snapshot: empty picture");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return Error::win32(ERROR_NOT_ENOUGH_MEMORY, "snapshot: libpng");
  png_infop info = png_create_info_struct(png);
  std::vector<std::byte> out;
  std::vector<png_byte> row(static_cast<size_t>(p.width) * 3);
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

Status snapshot_window(HWND hwnd, const std::filesystem::path& file) {
  auto p = render_window(hwnd);
  if (!p) return p.error();
  return save_png(*p, file);
}

Status snapshot_dc(HDC memory_dc, const std::filesystem::path& file) {
  if (GetObjectType(memory_dc) != OBJ_MEMDC) return Error::win32(ERROR_INVALID_HANDLE, "snapshot: not a memory DC");
  return save_png(bitmap_pixels(static_cast<HBITMAP>(GetCurrentObject(memory_dc, OBJ_BITMAP))), file);
}

}  // namespace platform

namespace platform::script {

Status run_script(HWND root, std::string_view text, std::string& output, const std::filesystem::path& snapshots) {
  ScriptCommands extra;
  extra["snapshot"] = [&snapshots](HWND window, const std::vector<std::string>& args, std::string& out) -> Status {
    if (args.size() != 1) return Error::win32(ERROR_INVALID_PARAMETER, "snapshot takes a name");
    const std::string& name = args[0];
    const bool plain = !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos &&
                       std::none_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
    if (!plain) return Error::win32(ERROR_INVALID_PARAMETER, "snapshot takes a plain file name");
    if (snapshots.empty()) return Error::win32(ERROR_INVALID_PARAMETER, "snapshot needs a snapshot folder");
    if (auto s = snapshot_window(window, snapshots / (name + ".png")); !s) return s;
    out += "snapshot " + name + ".png\n";
    return {};
  };
  extra["readable"] = readable_command();
  return run_script(root, text, output, extra);
}

}  // namespace platform::script
