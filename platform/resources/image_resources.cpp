// LoadImageW, LoadBitmapW, LoadIconW and LoadCursorW: bitmaps, icons and
// cursors of a module's resources, made into drawing objects by the GDI
// (packed DIBs, icon and cursor images), and the system's own icons and
// cursors. Picture statics of the window system load through here too.
#include <platform/boundary.h>
#include <platform/gdi.h>
#include <platform/resources.h>
#include <platform/window.h>

#include <map>
#include <mutex>
#include <tuple>
#include <vector>

namespace {

constexpr UINT kSupportedFlags = LR_CREATEDIBSECTION | LR_DEFAULTSIZE | LR_SHARED;
constexpr DWORD kIconFormatVersion = 0x00030000;

// The bytes of a resource, or empty with the last error set.
std::span<const std::byte> find_bytes(HMODULE module, LPCWSTR name, LPCWSTR type) {
  HRSRC r = FindResourceW(module, name, type);
  if (!r) return {};
  const auto bytes = platform::resource_bytes(module, r);
  if (bytes.empty() && bytes.data()) SetLastError(ERROR_INVALID_DATA);
  return bytes;
}

HICON icon_from_image(std::span<const std::byte> image, bool icon, int cx, int cy, UINT flags) {
  return CreateIconFromResourceEx(reinterpret_cast<const BYTE*>(image.data()), static_cast<DWORD>(image.size()), icon,
                                  kIconFormatVersion, cx, cy, flags);
}

// Shared icons and cursors, one per image and size. Keyed by the image's
// bytes rather than the module handle: a freed module's handle may name
// another library later, while equal bytes always make the same picture.
struct SharedKey {
  bool icon;
  int cx, cy;
  UINT flags;
  std::vector<std::byte> image;
  bool operator<(const SharedKey& o) const {
    return std::tie(icon, cx, cy, flags, image) < std::tie(o.icon, o.cx, o.cy, o.flags, o.image);
  }
};

class SharedImages {
 public:
  HICON find_or_make(SharedKey key) {
    std::lock_guard lk(mu_);
    if (auto it = icons_.find(key); it != icons_.end()) return it->second;
    HICON made = icon_from_image(key.image, key.icon, key.cx, key.cy, key.flags);
    if (made) icons_.emplace(std::move(key), made);
    return made;
  }

 private:
  std::mutex mu_;
  std::map<SharedKey, HICON> icons_;
};

SharedImages& shared_images() {
  static auto* s = new SharedImages;  // outlives every module that uses it
  return *s;
}

HANDLE load_icon(HMODULE module, LPCWSTR name, bool icon, int cx, int cy, UINT flags) {
  const auto group = find_bytes(module, name, icon ? RT_GROUP_ICON : RT_GROUP_CURSOR);
  if (group.empty()) return nullptr;
  // The group's choice for the size asked for; 0 chooses for the standard size.
  const WORD id = platform::group_image_for_size(group, icon, cx, cy);
  if (id == 0) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  const auto image = find_bytes(module, MAKEINTRESOURCEW(id), icon ? RT_ICON : RT_CURSOR);
  if (image.empty()) return nullptr;
  flags &= LR_DEFAULTSIZE | LR_SHARED;
  if (flags & LR_SHARED)
    return shared_images().find_or_make(SharedKey{icon, cx, cy, flags, {image.begin(), image.end()}});
  return icon_from_image(image, icon, cx, cy, flags);
}

template <class H>
H not_found() {
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return nullptr;
}

// A picture as a picture static loads the one its template names: icons
// shared at the standard size, bitmaps as LoadBitmapW makes them.
HANDLE template_picture(HINSTANCE module, LPCWSTR name, UINT type) {
  return LoadImageW(module, name, type, 0, 0, type == IMAGE_BITMAP ? LR_DEFAULTCOLOR : LR_DEFAULTSIZE | LR_SHARED);
}

// Set when the platform library loads, before any dialog can be made.
[[maybe_unused]] const bool kPicturesSet = (platform::set_picture_source(template_picture), true);

}  // namespace

HANDLE LoadImageW(HINSTANCE module, LPCWSTR name, UINT type, int cx, int cy, UINT flags) {
  return win32_guard([&]() -> HANDLE {
    if (!name || (type != IMAGE_BITMAP && type != IMAGE_ICON && type != IMAGE_CURSOR)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    if (flags & ~kSupportedFlags) {
      SetLastError(ERROR_NOT_SUPPORTED);
      return nullptr;
    }
    if (!module) {
      // The system's own pictures: its icons and cursors, no bitmaps.
      if (type == IMAGE_ICON) return LoadIconW(nullptr, name);
      if (type == IMAGE_CURSOR) return LoadCursorW(nullptr, name);
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return nullptr;
    }
    if (type != IMAGE_BITMAP) return load_icon(module, name, type == IMAGE_ICON, cx, cy, flags);
    const auto dib = find_bytes(module, name, RT_BITMAP);
    if (dib.empty()) return nullptr;
    return platform::bitmap_from_packed_dib(dib, cx, cy, flags & LR_CREATEDIBSECTION);
  });
}

HBITMAP LoadBitmapW(HINSTANCE module, LPCWSTR name) {
  return static_cast<HBITMAP>(LoadImageW(module, name, IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
}

HICON LoadIconW(HINSTANCE module, LPCWSTR name) {
  if (!module) return IS_INTRESOURCE(name) ? platform::system_icon(resource_id_of(name)) : not_found<HICON>();
  auto h = static_cast<HICON>(LoadImageW(module, name, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
  return h ? h : not_found<HICON>();
}

HCURSOR LoadCursorW(HINSTANCE module, LPCWSTR name) {
  if (!module) return IS_INTRESOURCE(name) ? platform::system_cursor(resource_id_of(name)) : not_found<HCURSOR>();
  auto h = static_cast<HCURSOR>(LoadImageW(module, name, IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
  return h ? h : not_found<HCURSOR>();
}
