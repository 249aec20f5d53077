// Device contexts: memory DCs, the display, and surface DCs that draw into
// part of a bitmap; their state, mapping and clipping.
#include "gdi_internal.h"

#include <platform/handle_table.h>

#include <platform/system.h>
#include <platform/text.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace platform::gdi {
namespace {

// Keeps the table that maps HDC handles to Dc objects, together with the pens, mapping, clip and
// bitmap a DC carries. The exported calls look a handle up, often through with_dc, then read or
// change its DcState; SaveDC and RestoreDC copy that state whole. Points arrive in logical units
// and pass through to_device and to_logical, while the clip is held in device units. target_of
// then joins bounds, clip and origin into one rectangle in the bitmap's own pixels. Bitmap
// selection goes through select_bitmap, which keeps the surface, the bounds and the bitmap's
// selected_in mark in step.
HandleTable<Dc, HDC>& dc_table() {
  static auto* t = new HandleTable<Dc, HDC>(kHandleRangeDcs, ERROR_INVALID_HANDLE);
  return *t;
}

// The one-pixel monochrome bitmap a new memory DC holds.
HGDIOBJ default_bitmap() {
  static HGDIOBJ h = [] {
    auto o = std::make_shared<Object>();
    o->type = OBJ_BITMAP;
    o->stock = true;
    o->bitmap = Bitmap::make(1, 1, 1, false);
    return add_object(std::move(o));
  }();
  return h;
}

// The slots start with stock objects, so the first SelectObject of a pen, brush or font hands back
// a real handle that the program can select again later.
void init_state(DcState& s) {
  s = DcState{};
  s.pen = stock_object(BLACK_PEN);
  s.brush = stock_object(WHITE_BRUSH);
  s.font = stock_object(SYSTEM_FONT);
  s.palette = stock_object(DEFAULT_PALETTE);
}

// An empty overlap is normalised to all zeros: columns 0..10 against 20..30 would give left 20 and
// right 10, an inverted rectangle that later steps would carry along.
RECT intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (r.left >= r.right || r.top >= r.bottom) r = RECT{0, 0, 0, 0};
  return r;
}

// Replaces the bitmap together with what is derived from it. The old bitmap's selected_in mark is
// cleared first, so that another DC can take it; stock bitmaps carry no mark because several DCs
// may hold them at once. A null bitmap leaves empty bounds.
void select_bitmap(Dc& d, HGDIOBJ handle, const std::shared_ptr<Bitmap>& bmp) {
  if (auto old = find_object(d.state.bitmap, OBJ_BITMAP); old && old->bitmap && !old->stock)
    old->bitmap->selected_in = nullptr;
  d.state.bitmap = handle;
  d.surface = bmp;
  d.bounds = RECT{0, 0, bmp ? bmp->width : 0, bmp ? bmp->height : 0};
}

// Does nothing outside MM_ISOTROPIC. With a window of 100 by 100 and a viewport of 200 by 100 the
// scales are 2 and 1, so the viewport's cx becomes 100. The sign of the extent is kept, as it
// holds the direction of the axis.
void fix_isotropic(DcState& s) {
  if (s.map_mode != MM_ISOTROPIC) return;
  // Equal scales on both axes: the larger viewport extent shrinks.
  const double sx = std::abs(double(s.viewport_ext.cx) / s.window_ext.cx);
  const double sy = std::abs(double(s.viewport_ext.cy) / s.window_ext.cy);
  if (sx > sy)
    s.viewport_ext.cx = static_cast<LONG>((s.viewport_ext.cx < 0 ? -1 : 1) * std::abs(s.window_ext.cx) * sy);
  else if (sy > sx)
    s.viewport_ext.cy = static_cast<LONG>((s.viewport_ext.cy < 0 ? -1 : 1) * std::abs(s.window_ext.cy) * sx);
}

}  // namespace

// What ExtEscape received, in order of arrival. Take mu before touching the vector: ExtEscape
// appends to it while received_escapes and clear_received_escapes read and empty it.
struct EscapeRecord {
  std::mutex mu;
  std::vector<platform::ReceivedEscape> escapes;
};

EscapeRecord& escape_record() {
  static auto* r = new EscapeRecord;
  return *r;
}

// The shared_ptr keeps the Dc alive for the caller even if the handle is removed from the table
// meanwhile.
std::shared_ptr<Dc> find_dc(HDC dc) { return dc_table().find(dc); }

std::shared_ptr<Dc> dc_or_fail(HDC dc) { return dc_table().find_or_fail(dc); }

HDC add_dc(std::shared_ptr<Dc> dc) { return dc_table().add(std::move(dc)); }

void remove_dc(HDC dc) {
  auto d = dc_table().remove(dc);
  // A memory DC gives its bitmap back here; without this the bitmap would stay marked as selected
  // into a dead handle and SelectObject would refuse it elsewhere.
  if (d && d->kind == DcKind::Memory) select_bitmap(*d, nullptr, nullptr);
}

// Subtracts the window origin, scales by viewport over window extent, then adds the viewport
// origin. In MM_LOENGLISH with both origins at zero, logical (100, 100) becomes device (96, -96).
// MulDiv rounds to the nearest unit.
POINT to_device(const DcState& s, POINT p) {
  return POINT{MulDiv(p.x - s.window_org.x, s.viewport_ext.cx, s.window_ext.cx) + s.viewport_org.x,
               MulDiv(p.y - s.window_org.y, s.viewport_ext.cy, s.window_ext.cy) + s.viewport_org.y};
}

// The inverse of to_device with the extents swapped. Both directions round, so a point taken there
// and back may shift when the scales are not 1.
POINT to_logical(const DcState& s, POINT p) {
  return POINT{MulDiv(p.x - s.viewport_org.x, s.window_ext.cx, s.viewport_ext.cx) + s.window_org.x,
               MulDiv(p.y - s.viewport_org.y, s.window_ext.cy, s.viewport_ext.cy) + s.window_org.y};
}

// Lengths ignore the origins and lose their sign, so a flipped axis still gives a positive size.
int width_to_device(const DcState& s, int w) { return std::abs(MulDiv(w, s.viewport_ext.cx, s.window_ext.cx)); }
int height_to_device(const DcState& s, int h) { return std::abs(MulDiv(h, s.viewport_ext.cy, s.window_ext.cy)); }

// With an upward y axis the logical top maps below the bottom, so the corners are sorted again
// after the conversion.
RECT rect_to_device(const DcState& s, const RECT& r) {
  const POINT a = to_device(s, POINT{r.left, r.top});
  const POINT b = to_device(s, POINT{r.right, r.bottom});
  return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Bounds and clip are in DC units, so they are intersected first and then moved by the origin into
// bitmap coordinates. The last intersection keeps the result inside the bitmap even when the
// bounds reach past its edge. A DC without a surface gives a Target with no bitmap.
Target target_of(const Dc& dc) {
  Target t;
  if (!dc.surface) return t;
  t.bmp = dc.surface.get();
  t.origin = dc.origin;
  RECT c = dc.bounds;
  if (dc.state.has_clip) c = intersect(c, dc.state.clip);
  OffsetRect(&c, dc.origin.x, dc.origin.y);
  t.clip = intersect(c, RECT{0, 0, dc.surface->width, dc.surface->height});
  return t;
}

}  // namespace platform::gdi

using namespace platform::gdi;

namespace {

template <class F>
auto with_dc(HDC dc, F&& f) -> decltype(f(std::declval<Dc&>())) {
  // Runs f on the Dc behind the handle. For an unknown handle the result is the zero value of f's
  // return type: 0, FALSE or nullptr, depending on the caller.
  auto d = dc_or_fail(dc);
  if (!d) return decltype(f(std::declval<Dc&>())){};
  return f(*d);
}

}  // namespace

HDC CreateCompatibleDC(HDC dc) {
  // A null handle is accepted and needs no lookup; another handle must be live, though nothing is
  // copied from it.
  if (dc && !dc_or_fail(dc)) return nullptr;
  auto d = std::make_shared<Dc>();
  d->kind = DcKind::Memory;
  init_state(d->state);
  auto bmp = find_object(default_bitmap(), OBJ_BITMAP);
  select_bitmap(*d, default_bitmap(), bmp->bitmap);
  return add_dc(std::move(d));
}

HDC CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR, const void*) {
  // The comparison ignores case, and it is enough that either the driver or the device name is
  // DISPLAY.
  auto is_display = [](LPCWSTR s) { return s && platform::iequals(std::u16string_view(s), u"DISPLAY"); };
  if (!is_display(driver) && !(driver == nullptr && is_display(device)) && !is_display(device)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return platform::create_surface_dc(nullptr, POINT{0, 0}, RECT{0, 0, kScreenWidth, kScreenHeight});
}

BOOL DeleteDC(HDC dc) {
  if (!dc_or_fail(dc)) return FALSE;
  remove_dc(dc);
  return TRUE;
}

// Records the call and reports 0, whatever the escape code. The input bytes are copied because the
// caller's buffer is borrowed for the call, and the record is built before the lock is taken.
int ExtEscape(HDC dc, int escape, int in_size, LPCSTR in, int out_size, LPSTR) {
  auto d = dc_or_fail(dc);
  if (!d) return 0;
  platform::ReceivedEscape e;
  e.dc = dc;
  e.display = d->kind == DcKind::Display;
  e.escape = escape;
  if (in && in_size > 0) {
    const auto* bytes = reinterpret_cast<const std::byte*>(in);
    e.input.assign(bytes, bytes + in_size);
  }
  e.out_size = out_size;
  std::lock_guard lk(escape_record().mu);
  escape_record().escapes.push_back(std::move(e));
  return 0;
}

// The returned level counts from 1 and equals the depth of the stack, which is the number
// RestoreDC accepts.
int SaveDC(HDC dc) {
  return with_dc(dc, [](Dc& d) {
    d.saved.push_back(d.state);
    return static_cast<int>(d.saved.size());
  });
}

BOOL RestoreDC(HDC dc, int saved) {
  return with_dc(dc, [&](Dc& d) -> BOOL {
    const int n = static_cast<int>(d.saved.size());
    // Negative numbers count back from the newest. With three saved states, -1 gives level 3 and
    // -3 gives level 1; -4 and 0 both give level 0 and are refused.
    const int level = saved < 0 ? n + saved + 1 : saved;
    if (level < 1 || level > n) return FALSE;
    // Copied out before the resize, which discards this level and those above it: restoring level
    // 2 of 3 leaves one saved state.
    DcState s = d.saved[static_cast<size_t>(level - 1)];
    d.saved.resize(static_cast<size_t>(level - 1));
    // The surface and bounds live outside DcState, so assigning the state alone would leave the DC
    // drawing into the bitmap selected after the save.
    if (d.kind == DcKind::Memory && s.bitmap != d.state.bitmap) {
      auto o = find_object(s.bitmap, OBJ_BITMAP);
      if (o) select_bitmap(d, s.bitmap, o->bitmap);
    }
    d.state = s;
    return TRUE;
  });
}

int GetDeviceCaps(HDC dc, int index) {
  if (!dc_or_fail(dc)) return 0;
  switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return DT_RASDISPLAY;
    // Millimetres at 96 dpi: pixels times 25.4 over 96, written in whole numbers. A width of 960
    // pixels gives 254.
    case HORZSIZE: return MulDiv(kScreenWidth, 254, 960);
    case VERTSIZE: return MulDiv(kScreenHeight, 254, 960);
    case HORZRES: return kScreenWidth;
    case VERTRES: return kScreenHeight;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case ASPECTX:
    case ASPECTY: return 36;
    // The diagonal of the 36 by 36 aspect, about 50.9, rounded.
    case ASPECTXY: return 51;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case SIZEPALETTE:
    case NUMRESERVED: return 0;
    case COLORRES: return 24;
    case RASTERCAPS: return RC_BITBLT | RC_STRETCHBLT | RC_STRETCHDIB | RC_DIBTODEV;
    default: return 0;
  }
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  auto d = find_dc(dc);
  auto o = find_object(object);
  if (!d || !o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  auto swap = [](HGDIOBJ& slot, HGDIOBJ v) { return std::exchange(slot, v); };
  switch (o->type) {
    case OBJ_PEN: return swap(d->state.pen, object);
    case OBJ_BRUSH: return swap(d->state.brush, object);
    case OBJ_FONT: return swap(d->state.font, object);
    // A region is copied into the clip and not held as a selected object, so the result is the
    // region type from SelectClipRgn cast to a handle, not a previous handle.
    case OBJ_REGION: return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(SelectClipRgn(dc, static_cast<HRGN>(object))));
    case OBJ_BITMAP: {
      if (d->kind != DcKind::Memory) return nullptr;
      // A bitmap belongs to one memory DC at a time. Selecting it again into the same DC is
      // allowed.
      if (!o->stock && o->bitmap->selected_in && o->bitmap->selected_in != dc) return nullptr;
      HGDIOBJ old = d->state.bitmap;
      select_bitmap(*d, object, o->bitmap);
      // Must follow select_bitmap, which clears the mark on the old bitmap; when old and new are
      // the same, setting it earlier would lose it.
      if (!o->stock) o->bitmap->selected_in = dc;
      return old;
    }
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
  }
}

HGDIOBJ GetCurrentObject(HDC dc, UINT type) {
  return with_dc(dc, [&](Dc& d) -> HGDIOBJ {
    switch (type) {
      case OBJ_PEN: return d.state.pen;
      case OBJ_BRUSH: return d.state.brush;
      case OBJ_FONT: return d.state.font;
      case OBJ_PAL: return d.state.palette;
      case OBJ_BITMAP: return d.state.bitmap;
      default: return nullptr;
    }
  });
}

COLORREF SetTextColor(HDC dc, COLORREF c) {
  auto d = find_dc(dc);
  // The top byte is dropped before storing, so a stored colour cannot equal CLR_INVALID, the
  // answer for an unknown handle.
  return d ? std::exchange(d->state.text, c & 0x00FFFFFFu) : CLR_INVALID;
}
COLORREF GetTextColor(HDC dc) {
  auto d = find_dc(dc);
  return d ? d->state.text : CLR_INVALID;
}
COLORREF SetBkColor(HDC dc, COLORREF c) {
  auto d = find_dc(dc);
  return d ? std::exchange(d->state.bk, c & 0x00FFFFFFu) : CLR_INVALID;
}
COLORREF GetBkColor(HDC dc) {
  auto d = find_dc(dc);
  return d ? d->state.bk : CLR_INVALID;
}
int SetBkMode(HDC dc, int mode) {
  // 0 is no valid mode, so it serves as the failure answer both here and for an unknown handle.
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  return with_dc(dc, [&](Dc& d) { return std::exchange(d.state.bk_mode, mode); });
}
int GetBkMode(HDC dc) {
  return with_dc(dc, [](Dc& d) { return d.state.bk_mode; });
}
UINT SetTextAlign(HDC dc, UINT align) {
  auto d = find_dc(dc);
  return d ? std::exchange(d->state.align, align) : GDI_ERROR;
}
UINT GetTextAlign(HDC dc) {
  auto d = find_dc(dc);
  return d ? d->state.align : GDI_ERROR;
}
int SetStretchBltMode(HDC dc, int mode) {
  if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
  return with_dc(dc, [&](Dc& d) { return std::exchange(d.state.stretch, mode); });
}
int GetStretchBltMode(HDC dc) {
  return with_dc(dc, [](Dc& d) { return d.state.stretch; });
}
int SetPolyFillMode(HDC dc, int mode) {
  if (mode != ALTERNATE && mode != WINDING) return 0;
  return with_dc(dc, [&](Dc& d) { return std::exchange(d.state.fill_mode, mode); });
}
BOOL SetBrushOrgEx(HDC dc, int, int, LPPOINT old) {
  // Patterns stay aligned to the surface; nothing here draws a pattern that
  // needs another origin.
  return with_dc(dc, [&](Dc&) {
    if (old) *old = POINT{0, 0};
    return TRUE;
  });
}

int SetMapMode(HDC dc, int mode) {
  if (mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
  return with_dc(dc, [&](Dc& d) {
    DcState& s = d.state;
    const int old = s.map_mode;
    s.map_mode = mode;
    // Units per inch of each fixed mode against the 96 dpi screen; y grows
    // upward in all of them.
    auto fixed = [&](LONG units) {
      s.window_ext = SIZE{units, units};
      s.viewport_ext = SIZE{96, -96};
    };
    switch (mode) {
      case MM_TEXT:
        s.window_ext = SIZE{1, 1};
        s.viewport_ext = SIZE{1, 1};
        break;
      case MM_LOMETRIC: fixed(254); break;
      case MM_HIMETRIC: fixed(2540); break;
      case MM_LOENGLISH: fixed(100); break;
      case MM_HIENGLISH: fixed(1000); break;
      case MM_TWIPS: fixed(1440); break;
      // The scalable modes keep the extents already in place; for MM_ISOTROPIC the viewport is
      // then adjusted to equal scales.
      default: fix_isotropic(s); break;
    }
    return old;
  });
}

int GetMapMode(HDC dc) {
  return with_dc(dc, [](Dc& d) { return d.state.map_mode; });
}

namespace {

// The origins and extents of the mapping: each Set answers the old value,
// each Get the current one.
BOOL set_origin(HDC dc, POINT DcState::*field, int x, int y, LPPOINT old) {
  return with_dc(dc, [&](Dc& d) {
    if (old) *old = d.state.*field;
    d.state.*field = POINT{x, y};
    return TRUE;
  });
}

template <class T>
BOOL get_mapping(HDC dc, T DcState::*field, T* out) {
  return with_dc(dc, [&](Dc& d) {
    if (out) *out = d.state.*field;
    return TRUE;
  });
}

// Extents change only in the scalable modes, and never to zero.
BOOL set_extent(HDC dc, SIZE DcState::*field, int x, int y, LPSIZE old) {
  return with_dc(dc, [&](Dc& d) -> BOOL {
    if (old) *old = d.state.*field;
    // In the fixed modes the call succeeds without changing anything. The old extent has been
    // reported by then, also when a zero is refused below; zero must stay out because the extents
    // are divisors in the mapping.
    if (d.state.map_mode != MM_ISOTROPIC && d.state.map_mode != MM_ANISOTROPIC) return TRUE;
    if (x == 0 || y == 0) return FALSE;
    d.state.*field = SIZE{x, y};
    // Runs after either extent changes, so in MM_ISOTROPIC the viewport read back can be smaller
    // than the one just set.
    fix_isotropic(d.state);
    return TRUE;
  });
}

}  // namespace

BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT old) { return set_origin(dc, &DcState::viewport_org, x, y, old); }
BOOL GetViewportOrgEx(HDC dc, LPPOINT out) { return get_mapping(dc, &DcState::viewport_org, out); }
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, LPPOINT old) {
  return with_dc(dc, [&](Dc& d) {
    if (old) *old = d.state.viewport_org;
    d.state.viewport_org.x += dx;
    d.state.viewport_org.y += dy;
    return TRUE;
  });
}
BOOL SetWindowOrgEx(HDC dc, int x, int y, LPPOINT old) { return set_origin(dc, &DcState::window_org, x, y, old); }
BOOL GetWindowOrgEx(HDC dc, LPPOINT out) { return get_mapping(dc, &DcState::window_org, out); }
BOOL SetViewportExtEx(HDC dc, int x, int y, LPSIZE old) { return set_extent(dc, &DcState::viewport_ext, x, y, old); }
BOOL SetWindowExtEx(HDC dc, int x, int y, LPSIZE old) { return set_extent(dc, &DcState::window_ext, x, y, old); }
BOOL GetViewportExtEx(HDC dc, LPSIZE out) { return get_mapping(dc, &DcState::viewport_ext, out); }
BOOL GetWindowExtEx(HDC dc, LPSIZE out) { return get_mapping(dc, &DcState::window_ext, out); }
BOOL DPtoLP(HDC dc, LPPOINT points, int count) {
  return with_dc(dc, [&](Dc& d) {
    for (int i = 0; i < count; ++i) points[i] = to_logical(d.state, points[i]);
    return TRUE;
  });
}
BOOL LPtoDP(HDC dc, LPPOINT points, int count) {
  return with_dc(dc, [&](Dc& d) {
    for (int i = 0; i < count; ++i) points[i] = to_device(d.state, points[i]);
    return TRUE;
  });
}

int SelectClipRgn(HDC dc, HRGN rgn) {
  return with_dc(dc, [&](Dc& d) -> int {
    if (!rgn) {
      // Removing the clip leaves the DC's own bounds in force, as target_of starts from them.
      d.state.has_clip = false;
      return SIMPLEREGION;
    }
    auto o = find_object(rgn, OBJ_REGION);
    // An unknown region leaves the previous clip untouched.
    if (!o) return RGN_ERROR;
    // Regions are in device units.
    d.state.has_clip = true;
    d.state.clip = o->region.rect;
    return IsRectEmpty(&d.state.clip) ? NULLREGION : SIMPLEREGION;
  });
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
  return with_dc(dc, [&](Dc& d) -> int {
    const RECT r = rect_to_device(d.state, RECT{left, top, right, bottom});
    // Without a clip the rectangle is taken alone; target_of applies the bounds later. An empty
    // result keeps has_clip set, so it means that nothing shows, not that there is no clip.
    d.state.clip = d.state.has_clip ? intersect(d.state.clip, r) : r;
    d.state.has_clip = true;
    return IsRectEmpty(&d.state.clip) ? NULLREGION : SIMPLEREGION;
  });
}

int GetClipBox(HDC dc, LPRECT rect) {
  return with_dc(dc, [&](Dc& d) -> int {
    if (!rect) return RGN_ERROR;
    RECT c = d.bounds;
    if (d.state.has_clip) c = intersect(c, d.state.clip);
    // Converted back to logical units and sorted, since a flipped axis swaps top and bottom.
    // Whether the box is empty is judged on the device rectangle, before rounding can collapse it.
    const POINT a = to_logical(d.state, POINT{c.left, c.top});
    const POINT b = to_logical(d.state, POINT{c.right, c.bottom});
    *rect = RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    return IsRectEmpty(&c) ? NULLREGION : SIMPLEREGION;
  });
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL) {
  if (!find_object(palette, OBJ_PAL)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return with_dc(dc, [&](Dc& d) { return static_cast<HPALETTE>(std::exchange(d.state.palette, palette)); });
}

UINT RealizePalette(HDC dc) {
  if (!find_dc(dc)) return GDI_ERROR;
  return 0;
}

namespace platform {

// A null surface makes a display DC, which has no bitmap behind it. Otherwise the DC shares
// ownership of the bitmap, and origin says where in it the DC's (0, 0) lies.
HDC create_surface_dc(HBITMAP surface, POINT origin, RECT bounds, const void* owner) {
  std::shared_ptr<Bitmap> bmp;
  if (surface && !(bmp = bitmap_of(surface))) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  auto d = std::make_shared<Dc>();
  d->kind = bmp ? DcKind::Surface : DcKind::Display;
  init_state(d->state);
  d->surface = std::move(bmp);
  d->origin = origin;
  d->bounds = bounds;
  d->owner = owner;
  return add_dc(std::move(d));
}

}  // namespace platform

namespace platform {

std::vector<ReceivedEscape> received_escapes() {
  std::lock_guard lk(gdi::escape_record().mu);
  return gdi::escape_record().escapes;
}

void clear_received_escapes() {
  std::lock_guard lk(gdi::escape_record().mu);
  gdi::escape_record().escapes.clear();
}

size_t live_device_contexts() { return gdi::dc_table().snapshot().size(); }

}  // namespace platform
