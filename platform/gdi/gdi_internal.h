// Inside GDI: the objects behind the handles, device contexts and the
// raster primitives every drawing call ends in.
//
// Objects, icons and DCs live in handle tables (handle_table.h); drawing
// works on objects held by shared_ptr, so a bitmap deleted while a DC still
// draws into it stays alive until the call ends. A DC is used by one thread
// at a time, as on the OS.
#pragma once

#include <platform/errors.h>
#include <platform/gdi.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform::gdi {

struct Bitmap {
  int width = 0;
  int height = 0;
  int bpp = 32;
  size_t stride = 0;
  bool bottom_up = false;
  bool dib_section = false;
  std::vector<RGBQUAD> colors;  // colour table of 1, 4 and 8 bit bitmaps
  std::vector<uint8_t> storage;
  HDC selected_in = nullptr;

  // A bitmap in the layout of a DIB of that depth (rows DWORD-aligned).
  static std::shared_ptr<Bitmap> make(int width, int height, int bpp, bool bottom_up);
  uint8_t* data() { return storage.data(); }
  uint8_t* row(int y) { return storage.data() + static_cast<size_t>(bottom_up ? height - 1 - y : y) * stride; }
  const uint8_t* row(int y) const {
    return storage.data() + static_cast<size_t>(bottom_up ? height - 1 - y : y) * stride;
  }
  bool mono() const { return bpp == 1; }
  bool indexed() const { return bpp <= 8; }
  // Raw pixel values: a colour index for indexed bitmaps, else 0x00BBGGRR.
  uint32_t get(int x, int y) const;
  void set(int x, int y, uint32_t raw);
  COLORREF colour_of(uint32_t raw) const;
  uint32_t raw_of(COLORREF colour) const;  // nearest colour of the table
  uint32_t raw_mask() const { return bpp >= 24 ? 0x00FFFFFFu : ((1u << bpp) - 1u); }
};

// A copy of b's pixels for an object that keeps its own (a pattern brush, an
// icon): no DC holds it and it is no DIB section. Null for null.
std::shared_ptr<Bitmap> detached_copy(const std::shared_ptr<Bitmap>& b);

// A colour as Pixels hold it, 0x00RRGGBB.
constexpr uint32_t pixel_value(COLORREF c) {
  return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}
// The colours of the part of b inside r (clipped to b).
Pixels pixels_of(const Bitmap& b, RECT r);

struct Brush {
  UINT style = BS_SOLID;
  COLORREF colour = 0;
  int hatch = 0;
  std::shared_ptr<Bitmap> pattern;
};

struct Pen {
  int style = PS_SOLID;
  int width = 1;
  COLORREF colour = 0;
};

struct Palette {
  std::vector<PALETTEENTRY> entries;
};

struct Region {
  RECT rect{};
};

struct Icon {
  std::shared_ptr<Bitmap> mask;
  std::shared_ptr<Bitmap> colour;  // null for a monochrome icon
  bool is_icon = true;
  DWORD hot_x = 0;
  DWORD hot_y = 0;
  bool shared = false;  // the system's, and LR_SHARED ones: never destroyed
};

struct Object {
  DWORD type = 0;
  bool stock = false;
  std::shared_ptr<Bitmap> bitmap;
  Brush brush;
  Pen pen;
  LOGFONTW font{};
  Palette palette;
  Region region;
};

// The object table.
HGDIOBJ add_object(std::shared_ptr<Object> object);
std::shared_ptr<Object> find_object(HGDIOBJ handle);
std::shared_ptr<Object> find_object(HGDIOBJ handle, DWORD type);
HBITMAP add_bitmap(std::shared_ptr<Bitmap> bitmap);
std::shared_ptr<Bitmap> bitmap_of(HBITMAP handle);
HICON add_icon(std::shared_ptr<Icon> icon);
std::shared_ptr<Icon> find_icon(HICON icon);
// False for an unknown handle; shared icons stay.
bool remove_icon(HICON icon);

// What a DC carries that SaveDC keeps.
struct DcState {
  HGDIOBJ pen = nullptr;
  HGDIOBJ brush = nullptr;
  HGDIOBJ font = nullptr;
  HGDIOBJ palette = nullptr;
  COLORREF text = RGB(0, 0, 0);
  COLORREF bk = RGB(255, 255, 255);
  int bk_mode = OPAQUE;
  UINT align = TA_LEFT | TA_TOP;
  int stretch = BLACKONWHITE;
  int fill_mode = ALTERNATE;
  int map_mode = MM_TEXT;
  POINT viewport_org{0, 0};
  POINT window_org{0, 0};
  SIZE viewport_ext{1, 1};
  SIZE window_ext{1, 1};
  POINT current{0, 0};
  bool has_clip = false;
  RECT clip{};  // device coordinates
  HGDIOBJ bitmap = nullptr;
};

enum class DcKind { Memory, Surface, Display };

struct Dc {
  DcKind kind = DcKind::Memory;
  std::shared_ptr<Bitmap> surface;  // null: draws nowhere (the display)
  POINT origin{0, 0};               // device (0, 0) on the surface
  RECT bounds{};                    // what the device may touch, in device coordinates
  const void* owner = nullptr;      // reported with its text outputs
  DcState state;
  std::vector<DcState> saved;
};

std::shared_ptr<Dc> find_dc(HDC dc);
// find_dc for the calls that report an unknown handle (ERROR_INVALID_HANDLE).
std::shared_ptr<Dc> dc_or_fail(HDC dc);
HDC add_dc(std::shared_ptr<Dc> dc);
void remove_dc(HDC dc);

// Logical to device coordinates and lengths of the DC's mapping.
POINT to_device(const DcState& s, POINT p);
POINT to_logical(const DcState& s, POINT p);
int width_to_device(const DcState& s, int w);
int height_to_device(const DcState& s, int h);
RECT rect_to_device(const DcState& s, const RECT& r);  // ordered: left <= right

// Where drawing lands: a surface, and the rectangle of it that may change.
struct Target {
  Bitmap* bmp = nullptr;
  POINT origin{0, 0};
  RECT clip{};  // surface coordinates
  bool ok() const { return bmp && clip.left < clip.right && clip.top < clip.bottom; }
  bool inside(int sx, int sy) const { return sx >= clip.left && sx < clip.right && sy >= clip.top && sy < clip.bottom; }
};
Target target_of(const Dc& dc);

// A fill: what a brush puts at a surface pixel.
struct Paint {
  enum class Kind { None, Solid, Pattern } kind = Kind::None;
  uint32_t raw = 0;
  std::shared_ptr<Bitmap> pattern;  // converted to the target's raw values
  std::vector<uint8_t> pattern_set;  // hatch brushes: which pattern pixels draw
  bool transparent_gaps = false;
  uint32_t at(int sx, int sy) const;
  bool draws(int sx, int sy) const;
};
Paint paint_of_brush(const Dc& dc, const Bitmap& target, HGDIOBJ brush);
Paint solid_paint(const Bitmap& target, COLORREF colour);

// Primitives in device coordinates of the DC's target.
void fill_rect_device(const Target& t, RECT r, const Paint& p, DWORD rop = PATCOPY);
void put_pixel_device(const Target& t, int x, int y, uint32_t raw);
// One raster operation on raw values.
uint32_t apply_rop3(DWORD rop, uint32_t pat, uint32_t src, uint32_t dst);
// Fills a polygon (device coordinates, doubles) with a paint.
void fill_polygon_device(const Target& t, const std::vector<std::pair<double, double>>& pts, bool winding,
                         const Paint& p);
// A pen stroke from a to b (device), leaving out b when skip_last.
void stroke_line_device(const Target& t, POINT a, POINT b, int width, int style, uint32_t raw, bool skip_last);
HGDIOBJ stock_object(int index);
COLORREF sys_colour(int index);
// A brush handle that FillRect also takes as COLOR_* + 1.
HGDIOBJ resolve_brush(HBRUSH brush);

// Copies part of a source bitmap onto a DC with a raster operation,
// stretching by nearest pixels (or AND/OR of the covered pixels for
// BLACKONWHITE / WHITEONBLACK when shrinking). src_dc gives the source's
// background colour for colour-to-monochrome conversion (null: nearest).
bool blit(Dc& dst, RECT dst_logical, const Bitmap* src, const DcState* src_state, int sx, int sy, int scx,
          int scy, DWORD rop);

std::mutex& text_mutex();

}  // namespace platform::gdi
