/*
 * Draws the preview picture of the printer and two logo images from bitmaps in the driver module's
 * resources. PaintPrinterView turns the option settings into a PrinterViewState, has
 * PrinterViewLayout assign picture ids to centre points, and draws that list onto a white
 * off-screen canvas, which is then copied or shrunk into the target area. The layout touches no
 * device context: it asks for sizes through a callback, answered from the same PictureCache that
 * later supplies the bitmaps for drawing. The order of the list matters, because later pictures
 * are combined with the pixels of earlier ones.
 */
#include "printer_view.h"

#include "devproc_state.h"

#include <platform/dialog.h>
#include <platform/gdi.h>
#include <platform/resource_id.h>
#include <platform/resources.h>
#include <platform/text.h>
#include <platform/window.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

namespace {

// Bodies by optional input tray (none, 3, 4) and by duplex / output tray 1
// (neither, output tray, duplex, both).
constexpr int kBodies[3][4] = {{122, 514, 130, 517}, {123, 515, 131, 518}, {124, 516, 132, 519}};

struct TrayPicture {
  const char* keyword;
  int image;
  int mask;
};
constexpr TrayPicture kTrayPictures[] = {
    {"InTray1", 117, 134}, {"InTray2", 118, 135}, {"InTray3", 119, 136}, {"InTray4", 120, 137},
    {"InTrayManual", 121, 139}};

// Image id first, mask id second, the order in which PrinterViewLayout reads the pair.
constexpr int kBin258[2] = {520, 521};
constexpr int kBin271[2] = {522, 523};

struct MemoryPicture {
  const char* keyword;
  int megabytes;
  int id;
};
constexpr MemoryPicture kMemory[] = {{"192MB", 192, 107}, {"256MB", 256, 108},  {"384MB", 384, 109},
                                     {"512MB", 512, 110}, {"640MB", 640, 111},  {"768MB", 768, 112},
                                     {"896MB", 896, 113}, {"1024MB", 1024, 114}};
constexpr int kMemoryOther = 106;
constexpr int kDiskAbsent = 115, kDiskInstalled = 116;
constexpr int kCardDisabled = 128, kCardEnabled = 129;
constexpr int kLogo = 500, kLogoMask = 501;
constexpr int kVersion = 502, kVersionMask = 503;
constexpr int kEdge = 6;  // between the column and the area's edges

// Sizes match exactly and are not rounded to a neighbour: 256 gives picture 108, while 300 or 0
// gives kMemoryOther.
int memory_picture(int megabytes) {
  for (const MemoryPicture& m : kMemory)
    if (m.megabytes == megabytes) return m.id;
  return kMemoryOther;
}

// The caller owns the returned bitmap and has to delete it; a failed load returns null.
HBITMAP load_picture(int id) {
  return LoadBitmapW(devproc_state().module, MAKEINTRESOURCEW(static_cast<WORD>(id)));
}

// A null bitmap gives nullopt, so the result of a failed load can be passed straight in and only
// the size needs testing.
std::optional<SIZE> bitmap_size(HBITMAP bitmap) {
  BITMAP info{};
  if (!bitmap || !GetObjectW(bitmap, sizeof info, &info)) return std::nullopt;
  return SIZE{info.bmWidth, info.bmHeight};
}

// The pictures of one drawing: each loaded once, all freed after it.
class PictureCache {
 public:
  // A failed load leaves an empty entry that counts as loaded, so a missing picture is not tried
  // again during this drawing. The handle still belongs to the cache and must not be deleted or
  // kept beyond it.
  HBITMAP get(int id) {
    auto [it, added] = loaded_.try_emplace(id);
    if (added) it->second = UniqueHBitmap(load_picture(id));
    return it->second.get();
  }
  std::optional<SIZE> size(int id) { return bitmap_size(get(id)); }

 private:
  std::map<int, UniqueHBitmap> loaded_;
};

// Blits a picture with its top-left corner at (x, y).
void blit(HDC dc, HDC source, HBITMAP bitmap, SIZE size, int x, int y, DWORD rop) {
  // GDI lets a bitmap be selected into one device context at a time, so the selection is scoped to
  // this single copy.
  SelectedObject selected(source, bitmap);
  BitBlt(dc, x, y, size.cx, size.cy, source, 0, 0, rop);
}

void draw_centred(HDC dc, HDC source, PictureCache& pictures, const ViewPicture& p, POINT shift) {
  HBITMAP image = pictures.get(p.id);
  const auto size = bitmap_size(image);
  if (!size) return;
  const int x = p.centre.x - size->cx / 2 + shift.x;
  const int y = p.centre.y - size->cy / 2 + shift.y;
  HBITMAP mask = p.mask ? pictures.get(p.mask) : nullptr;
  const auto mask_size = bitmap_size(mask);
  // Where the mask is black, the AND clears the canvas and the XOR then writes the image's own
  // colour. Where the mask is white the canvas survives, provided the image is black there.
  // Swapping the two steps would spoil both cases.
  if (mask_size) {
    blit(dc, source, mask, *mask_size, x, y, SRCAND);
    blit(dc, source, image, *size, x, y, SRCINVERT);
  } else {
    // Also reached when a mask is named but fails to load. White in the picture then leaves the
    // canvas as it is, and black turns it black.
    blit(dc, source, image, *size, x, y, SRCAND);
  }
}

}  // namespace

// Walks the features up to the entry with an empty keyword and looks up the current choice of
// each. A feature that is not listed keeps its zero default, so null input gives the state of a
// printer without options.
PrinterViewState DerivePrinterViewState(const DevOptFeature* features, const DevOption* devoption) {
  PrinterViewState s;
  if (!features || !devoption) return s;
  for (const DevOptFeature* f = features; f->head.szKeyword[0] != '\0'; ++f) {
    const std::string_view name = platform::from_fixed(std::span<const char>(f->head.szKeyword));
    const std::string_view option = SelectedOptionKeyword(features, devoption, name);
    const auto is = [&](std::string_view a, std::string_view b) { return platform::iequals_ascii(a, b); };
    if (is(name, "OpMemory")) {
      // A choice not found in kMemory leaves 0, which the layout shows as kMemoryOther.
      s.nMemoryMB = 0;
      for (const MemoryPicture& m : kMemory)
        if (is(option, m.keyword)) s.nMemoryMB = m.megabytes;
    } else if (is(name, "OpMemoryCard1")) {
      // Being listed is enough for a card picture to appear; a choice that is neither of the two
      // keywords leaves state 0, drawn as disabled.
      s.bCardFeature = 1;
      if (is(option, "EnaOpMemoryCard1CNG")) s.nCardState = 1;
      if (is(option, "EnaOpMemoryCard1COK")) s.nCardState = 2;
    } else if (is(name, "OpHDD")) {
      s.bHardDisk = is(option, "EnaOpHDD");
    } else if (is(name, "OpInTray3")) {
      s.bInTray3 = is(option, "EnaOpInTray3");
    } else if (is(name, "OpInTray4")) {
      s.bInTray4 = is(option, "EnaOpInTray4");
    } else if (is(name, "OpDuplex")) {
      s.bDuplex = is(option, "EnaOpDuplex");
    } else if (is(name, "OpOutTray1")) {
      s.bOutTray1 = is(option, "EnaOpOutTray1");
    }
  }
  return s;
}

std::vector<ViewPicture> PrinterViewLayout(const PrinterViewState& state, bool show_selection,
                                           std::string_view input_tray, bool bin258, bool bin271, const RECT& area,
                                           const PictureSize& size_of) {
  std::vector<ViewPicture> out;
  const LONG width = std::labs(area.right - area.left);
  const LONG height = std::labs(area.bottom - area.top);
  const POINT centre{area.left + width / 2, area.top + height / 2};
  // Tray 4 decides the row whether or not tray 3 is set. With tray 4, duplex and no output tray,
  // row 2 and column 2 give body 132.
  const int row = state.bInTray4 ? 2 : state.bInTray3 ? 1 : 0;
  const int column = (state.bDuplex ? 2 : 0) + (state.bOutTray1 ? 1 : 0);
  // The body has to stay the first entry: PaintPrinterView takes front() as the body when it works
  // out the scale, and the trays are drawn over it.
  out.push_back({kBodies[row][column], 0, centre});

  if (show_selection) {
    for (const TrayPicture& t : kTrayPictures)
      if (platform::iequals_ascii(input_tray, t.keyword)) out.push_back({t.image, t.mask, centre});
    // Both bins are ignored unless output tray 1 is installed.
    if (state.bOutTray1) {
      if (bin258) out.push_back({kBin258[0], kBin258[1], centre});
      if (bin271) out.push_back({kBin271[0], kBin271[1], centre});
    }
  }

  const int memory = memory_picture(state.nMemoryMB);
  const int disk = state.bHardDisk ? kDiskInstalled : kDiskAbsent;
  const auto memory_size = size_of(memory);
  const auto disk_size = size_of(disk);
  // The column is placed from these two sizes, so if either picture is missing the whole column is
  // dropped and the body and trays remain.
  if (!memory_size || !disk_size) return out;
  // States 1 and 2 share the enabled picture; id 0 means the printer lists no card feature.
  const int card = state.bCardFeature ? (state.nCardState ? kCardEnabled : kCardDisabled) : 0;
  const auto card_size = card ? size_of(card) : std::nullopt;
  const LONG widest = std::max({memory_size->cx, disk_size->cx, card_size ? card_size->cx : 0});
  // All column pictures share one centre line, set by the widest. With the right edge at 400 and a
  // widest picture of 60, x is 364 and that picture spans 334 to 394.
  const LONG x = area.right - widest / 2 - kEdge;
  // Worked upwards from the bottom edge. With bottom 300, memory 40 high, card 20 and disk 30,
  // memory is centred at 224, the card at 256 and the disk at 283, so the disk ends at 298: the
  // gaps of 2 come out of kEdge.
  const LONG memory_y = area.bottom - disk_size->cy - memory_size->cy / 2 - (card_size ? card_size->cy : 0) - kEdge;
  out.push_back({memory, 0, {x, memory_y}});
  if (card_size) {
    const LONG card_y = memory_y + memory_size->cy / 2 + card_size->cy / 2 + 2;
    out.push_back({card, 0, {x, card_y}});
    out.push_back({disk, 0, {x, card_y + card_size->cy / 2 + disk_size->cy / 2 + 2}});
  } else {
    // One gap of 4 replaces the two gaps of 2, so the disk ends at the same height with or without
    // a card.
    out.push_back({disk, 0, {x, memory_y + memory_size->cy / 2 + disk_size->cy / 2 + 4}});
  }
  return out;
}

void PaintPrinterView(HDC dc, const RECT* area, const PrnViewInfo* info) {
  if (!dc || !area || !info) return;
  const PrinterViewState state = DerivePrinterViewState(info->pDevOptFeature, info->pDevOption);
  PictureCache pictures;
  const std::string_view tray = platform::from_fixed(std::span<const char>(info->szInputTray));
  // Accepts an area with swapped edges; everything below relies on left < right and top < bottom.
  const RECT box{std::min(area->left, area->right), std::min(area->top, area->bottom),
                 std::max(area->left, area->right), std::max(area->top, area->bottom)};
  const int width = box.right - box.left;
  const int height = box.bottom - box.top;
  if (width <= 0 || height <= 0) return;

  // An area smaller than the printer's body shows the whole picture made
  // smaller: it is laid out on a canvas that holds the body at its own size,
  // of the area's proportions, and shrunk into the area.
  const auto plain = PrinterViewLayout(state, false, "", false, false, box, [&](int id) { return pictures.size(id); });
  const auto body = plain.empty() ? std::nullopt : pictures.size(plain.front().id);
  double scale = 1.0;
  // The tighter direction wins and the picture is never enlarged. A 200 by 200 area and a 400 by
  // 300 body give min(1, 0.5, 0.67) = 0.5, hence a 400 by 400 canvas.
  if (body && body->cx > 0 && body->cy > 0)
    scale = std::min({1.0, static_cast<double>(width) / body->cx, static_cast<double>(height) / body->cy});
  // Rounding up keeps a fraction of a pixel from cutting into the body.
  const int canvas_width = scale < 1.0 ? static_cast<int>(std::ceil(width / scale)) : width;
  const int canvas_height = scale < 1.0 ? static_cast<int>(std::ceil(height / scale)) : height;
  const RECT on_canvas_area{0, 0, canvas_width, canvas_height};
  const auto layout = PrinterViewLayout(state, info->bShowSelection != 0, tray, info->bOutBin258 == 1,
                                        info->bOutBin271 == 1, on_canvas_area,
                                        [&](int id) { return pictures.size(id); });

  // Off screen the picture is made whole, then goes to the area's corner, so
  // every pixel of the area is painted and nothing outside it.
  UniqueMemDC memory(CreateCompatibleDC(dc));
  // Made compatible with dc, not with the memory DC: a new memory DC holds a monochrome bitmap,
  // and a canvas matched to it would lose all colour.
  UniqueHBitmap canvas(memory ? CreateCompatibleBitmap(dc, canvas_width, canvas_height) : nullptr);
  if (!memory || !canvas) return;
  // Declared after the canvas and its DC so that it is destroyed before either of them.
  SelectedObject on_canvas(memory.get(), canvas.get());
  FillRect(memory.get(), &on_canvas_area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  UniqueMemDC source(CreateCompatibleDC(dc));
  if (source)
    for (const ViewPicture& p : layout) draw_centred(memory.get(), source.get(), pictures, p, POINT{0, 0});
  if (scale >= 1.0) {
    BitBlt(dc, box.left, box.top, width, height, memory.get(), 0, 0, SRCCOPY);
    return;
  }
  // Dark lines on the white picture survive the shrinking.
  const int old_mode = SetStretchBltMode(dc, BLACKONWHITE);
  StretchBlt(dc, box.left, box.top, width, height, memory.get(), 0, 0, canvas_width, canvas_height, SRCCOPY);
  SetStretchBltMode(dc, old_mode);
}

// Draws the logo above control 1074 of the page, with right edges aligned; on page 6 it first
// moves control 1301. If dc is null or either bitmap fails to load, nothing is drawn or moved.
void PaintLogoImage(HDC dc, HWND page, int page_number) {
  UniqueHBitmap logo(load_picture(kLogo));
  UniqueHBitmap mask(load_picture(kLogoMask));
  const auto logo_size = bitmap_size(logo.get());
  const auto mask_size = bitmap_size(mask.get());
  if (!dc || !logo_size || !mask_size) return;
  if (page_number == 6) {
    HWND moved = GetDlgItem(page, 1301);
    HWND below = GetDlgItem(page, 1007);
    RECT m{}, b{};
    if (moved && below && GetWindowRect(moved, &m) && GetWindowRect(below, &b)) {
      // Keeps the control's left edge and size and sets its bottom on the top of control 1007.
      // Window rectangles are in screen coordinates, while SetWindowPos takes a child's position
      // in the parent's client coordinates.
      POINT corner{m.left, b.top - (m.bottom - m.top)};
      ScreenToClient(page, &corner);
      SetWindowPos(moved, nullptr, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW);
    }
  }
  HWND anchor = GetDlgItem(page, 1074);
  RECT a{};
  if (!anchor || !GetWindowRect(anchor, &a)) return;
  // Leaves 8 pixels between logo and control: an anchor with right 500 and top 400 and a 120 by 40
  // logo give the corner (380, 352), still in screen coordinates.
  POINT corner{a.right - logo_size->cx, a.top - logo_size->cy - 8};
  ScreenToClient(page, &corner);
  UniqueMemDC source(CreateCompatibleDC(dc));
  if (!source) return;
  // The reverse of the mask scheme in draw_centred: OR turns the canvas white where the mask is
  // white, and AND then writes the logo there. Where the mask is black, white logo pixels leave
  // the background showing.
  blit(dc, source.get(), mask.get(), *mask_size, corner.x, corner.y, SRCPAINT);
  blit(dc, source.get(), logo.get(), *logo_size, corner.x, corner.y, SRCAND);
}

// Centres the version picture on (x, y). The mask is optional: without it the picture is copied as
// an opaque rectangle that covers the background.
void PaintLogoVersionTab(HDC dc, int x, int y) {
  UniqueHBitmap picture(load_picture(kVersion));
  const auto size = bitmap_size(picture.get());
  if (!dc || !size) return;
  UniqueHBitmap mask(load_picture(kVersionMask));
  const auto mask_size = bitmap_size(mask.get());
  UniqueMemDC source(CreateCompatibleDC(dc));
  if (!source) return;
  const int left = x - size->cx / 2;
  const int top = y - size->cy / 2;
  if (mask_size) {
    blit(dc, source.get(), mask.get(), *mask_size, left, top, SRCPAINT);
    blit(dc, source.get(), picture.get(), *size, left, top, SRCAND);
  } else {
    blit(dc, source.get(), picture.get(), *size, left, top, SRCCOPY);
  }
}
