// Images of imageres as drawing objects: bitmaps, icons and cursors by id at
// the sizes asked for, shared icons, the errors, and pictures that statics of
// a template show.
#include "support/deliverable.h"
#include "support/temp_root.h"

#include <platform/common_controls.h>
#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/gdi.h>
#include <platform/resources.h>
#include <platform/snapshot.h>

#include <gtest/gtest.h>

#include <tuple>

namespace {

using testing_support::Deliverable;

LPCWSTR id_of(int id) { return MAKEINTRESOURCEW(static_cast<WORD>(id)); }

class ImageResources : public testing_support::RootTest {
 protected:
  void SetUp() override {
    RootTest::SetUp();
    ASSERT_TRUE(imageres_);
  }
  HMODULE m() const { return imageres_.module(); }

  Deliverable imageres_{"imageres"};
};

// What an icon holds: its size (the mask's, as the colour image has one),
// hot spot, kind and the pixels of its colour image and mask.
struct IconParts {
  int width = 0, height = 0;
  DWORD hot_x = 0, hot_y = 0;
  bool icon = false;
  platform::Pixels colour, mask;
};

std::optional<IconParts> parts_of(HICON h) {
  ICONINFO ii{};
  if (!GetIconInfo(h, &ii)) return std::nullopt;
  UniqueHBitmap mask(ii.hbmMask), colour(ii.hbmColor);
  IconParts p;
  p.icon = ii.fIcon != FALSE;
  p.hot_x = ii.xHotspot;
  p.hot_y = ii.yHotspot;
  p.mask = platform::bitmap_pixels(mask.get());
  p.colour = platform::bitmap_pixels(colour.get());
  p.width = p.mask.width;
  p.height = p.mask.height;
  return p;
}

TEST_F(ImageResources, BitmapsTakeTheSizeAskedFor) {
  // The favourite icon strip, 16 x 1280 in 4 bits: halved and doubled.
  UniqueHBitmap own(static_cast<HBITMAP>(LoadImageW(m(), id_of(480), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
  UniqueHBitmap half(static_cast<HBITMAP>(LoadImageW(m(), id_of(480), IMAGE_BITMAP, 8, 640, LR_CREATEDIBSECTION)));
  UniqueHBitmap twice(static_cast<HBITMAP>(LoadImageW(m(), id_of(480), IMAGE_BITMAP, 32, 2560, 0)));
  ASSERT_TRUE(own.get() && half.get() && twice.get());
  DIBSECTION ds{};
  ASSERT_EQ(GetObjectW(half.get(), sizeof ds, &ds), static_cast<int>(sizeof ds));
  EXPECT_EQ(std::tuple(ds.dsBm.bmWidth, ds.dsBm.bmHeight, ds.dsBm.bmBitsPixel), std::tuple(8, 640, WORD(4)));
  ASSERT_EQ(GetObjectW(twice.get(), sizeof ds, &ds), static_cast<int>(sizeof(BITMAP)));
  EXPECT_EQ(std::tuple(ds.dsBm.bmWidth, ds.dsBm.bmHeight, ds.dsBm.bmBitsPixel), std::tuple(32, 2560, WORD(32)));
  // Each pixel is its nearest source pixel.
  const auto a = platform::bitmap_pixels(own.get()), h = platform::bitmap_pixels(half.get()),
             t = platform::bitmap_pixels(twice.get());
  int mismatches = 0;
  for (int y = 0; y < 1280; ++y)
    for (int x = 0; x < 16; ++x) {
      if (t.at(2 * x + 1, 2 * y + 1) != a.at(x, y)) ++mismatches;
      if (x % 2 == 0 && y % 2 == 0 && h.at(x / 2, y / 2) != a.at(x, y)) ++mismatches;
    }
  EXPECT_EQ(mismatches, 0);
}

TEST_F(ImageResources, IconsComeFromTheirGroupAtTheSizeAskedFor) {
  // Group 135 holds 32 x 32 and 16 x 16: each size takes its own image.
  const struct {
    const char* name;
    int id, cx, cy;
    UINT flags;
    int width, height;
  } cases[] = {
      {"standard size", 135, 0, 0, LR_DEFAULTSIZE, 32, 32},
      {"small image", 135, 16, 16, 0, 16, 16},
      {"own size of the nearest", 135, 0, 0, 0, 32, 32},
      {"stretched from the nearest", 135, 20, 24, 0, 20, 24},
      {"a 16 x 16 group, own size", 473, 0, 0, 0, 16, 16},
      {"a 16 x 16 group, standard size", 473, 0, 0, LR_DEFAULTSIZE, 32, 32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UniqueHIcon icon(static_cast<HICON>(LoadImageW(m(), id_of(c.id), IMAGE_ICON, c.cx, c.cy, c.flags)));
    ASSERT_NE(icon.get(), nullptr);
    auto p = parts_of(icon.get());
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->icon);
    EXPECT_EQ(std::tuple(p->width, p->height, p->colour.width, p->colour.height),
              std::tuple(c.width, c.height, c.width, c.height));
  }

  // The small image is the group's own 16 x 16 picture, not the large one
  // shrunk; the stretched 473 doubles each pixel of its picture.
  auto group = platform::resource_bytes(m(), FindResourceW(m(), id_of(135), RT_GROUP_ICON));
  auto image = platform::resource_bytes(
      m(), FindResourceW(m(), MAKEINTRESOURCEW(platform::group_image_for_size(group, true, 16, 16)), RT_ICON));
  UniqueHIcon direct(CreateIconFromResourceEx(reinterpret_cast<const BYTE*>(image.data()),
                                              static_cast<DWORD>(image.size()), TRUE, 0x00030000, 0, 0, 0));
  UniqueHIcon small(static_cast<HICON>(LoadImageW(m(), id_of(135), IMAGE_ICON, 16, 16, 0)));
  auto want = parts_of(direct.get()), got = parts_of(small.get());
  ASSERT_TRUE(want && got);
  EXPECT_EQ(got->colour.argb, want->colour.argb);
  EXPECT_EQ(got->mask.argb, want->mask.argb);
  UniqueHIcon own(static_cast<HICON>(LoadImageW(m(), id_of(473), IMAGE_ICON, 0, 0, 0)));
  UniqueHIcon big(static_cast<HICON>(LoadImageW(m(), id_of(473), IMAGE_ICON, 32, 32, 0)));
  auto o = parts_of(own.get()), b = parts_of(big.get());
  ASSERT_TRUE(o && b);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      ASSERT_EQ(b->colour.at(x, y), o->colour.at(x / 2, y / 2)) << x << "," << y;
      ASSERT_EQ(b->mask.at(x, y), o->mask.at(x / 2, y / 2)) << x << "," << y;
    }
}

// LoadIconW and LoadCursorW share one object per image and size, which
// nobody can destroy; LoadImageW without LR_SHARED makes a new one each time.
TEST_F(ImageResources, SharedIconsAndCursorsAreMadeOnce) {
  HICON icon = LoadIconW(m(), id_of(137));
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(LoadIconW(m(), id_of(137)), icon);
  EXPECT_EQ(LoadImageW(m(), id_of(137), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED), icon);
  EXPECT_TRUE(DestroyIcon(icon));
  auto p = parts_of(icon);
  ASSERT_TRUE(p);
  EXPECT_EQ(std::tuple(p->width, p->height), std::tuple(32, 32));

  HICON own = static_cast<HICON>(LoadImageW(m(), id_of(137), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, icon);
  EXPECT_TRUE(DestroyIcon(own));
  EXPECT_FALSE(parts_of(own));

  // Drawn: transparent where the picture is, its blue disc and white centre.
  UniqueMemDC dc(CreateCompatibleDC(nullptr));
  UniqueHBitmap canvas(CreateBitmap(32, 32, 1, 32, nullptr));
  HGDIOBJ old = SelectObject(dc.get(), canvas.get());
  UniqueHBrush red(CreateSolidBrush(RGB(255, 0, 0)));
  const RECT all{0, 0, 32, 32};
  FillRect(dc.get(), &all, red.get());
  ASSERT_TRUE(DrawIcon(dc.get(), 0, 0, icon));
  SelectObject(dc.get(), old);
  const auto px = platform::bitmap_pixels(canvas.get());
  EXPECT_EQ(px.at(0, 0), 0xFF0000u);
  EXPECT_EQ(px.at(16, 16), 0xFFFFFFu);
  EXPECT_EQ(px.at(16, 6), 0x0000FFu);

  // Cursors: their hot spot, moved with the picture when it is stretched.
  HCURSOR arrow = LoadCursorW(m(), id_of(10032));
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(LoadCursorW(m(), id_of(10032)), arrow);
  auto a = parts_of(arrow);
  ASSERT_TRUE(a);
  EXPECT_FALSE(a->icon);
  EXPECT_EQ(std::tuple(a->width, a->hot_x, a->hot_y), std::tuple(32, DWORD(1), DWORD(1)));
  UniqueHIcon cross(static_cast<HICON>(LoadImageW(m(), id_of(10033), IMAGE_CURSOR, 16, 16, 0)));
  auto c = parts_of(cross.get());
  ASSERT_TRUE(c);
  EXPECT_EQ(std::tuple(c->width, c->hot_x, c->hot_y), std::tuple(16, DWORD(8), DWORD(8)));
}

TEST_F(ImageResources, WhatCannotLoadGivesAClearError) {
  Deliverable dialogres("dialogres");
  ASSERT_TRUE(dialogres);
  const struct {
    const char* name;
    HMODULE module;
    LPCWSTR id;
    UINT type;
    UINT flags;
    DWORD error;
  } cases[] = {
      {"missing bitmap", m(), id_of(179), IMAGE_BITMAP, 0, ERROR_RESOURCE_NAME_NOT_FOUND},
      {"a cursor group asked for as an icon", m(), id_of(10032), IMAGE_ICON, 0, ERROR_RESOURCE_NAME_NOT_FOUND},
      {"an icon group asked for as a cursor", m(), id_of(135), IMAGE_CURSOR, 0, ERROR_RESOURCE_NAME_NOT_FOUND},
      {"a library without images", dialogres.module(), id_of(135), IMAGE_ICON, 0, ERROR_RESOURCE_TYPE_NOT_FOUND},
      {"a module without resources", GetModuleHandleW(nullptr), id_of(480), IMAGE_BITMAP, 0,
       ERROR_RESOURCE_DATA_NOT_FOUND},
      {"no system bitmaps", nullptr, id_of(32754), IMAGE_BITMAP, 0, ERROR_RESOURCE_NAME_NOT_FOUND},
      {"from a file", m(), u"picture.bmp", IMAGE_BITMAP, 0x0010 /* LR_LOADFROMFILE */, ERROR_NOT_SUPPORTED},
      {"monochrome", m(), id_of(480), IMAGE_BITMAP, LR_MONOCHROME, ERROR_NOT_SUPPORTED},
      {"a metafile", m(), id_of(480), IMAGE_ENHMETAFILE, 0, ERROR_INVALID_PARAMETER},
      {"no name", m(), nullptr, IMAGE_BITMAP, 0, ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetLastError(0);
    EXPECT_EQ(LoadImageW(c.module, c.id, c.type, 0, 0, c.flags), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
  }
  EXPECT_EQ(LoadBitmapW(m(), id_of(179)), nullptr);
  EXPECT_EQ(LoadIconW(dialogres.module(), id_of(135)), nullptr);
  EXPECT_EQ(LoadCursorW(m(), id_of(135)), nullptr);
  // A null module names the system's own icons and cursors.
  EXPECT_EQ(LoadImageW(nullptr, IDI_WARNING, IMAGE_ICON, 0, 0, LR_SHARED), LoadIconW(nullptr, IDI_WARNING));
  EXPECT_EQ(LoadImageW(nullptr, IDC_ARROW, IMAGE_CURSOR, 0, 0, LR_SHARED), LoadCursorW(nullptr, IDC_ARROW));
}

// A template's picture statics load their picture from the dialog's module:
// a bitmap of its own and the shared icon.
TEST_F(ImageResources, StaticsShowThePictureTheirTemplateNames) {
  enum : int { kBitmap = 100, kIcon };
  platform::DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT;
  t.cx = 120;
  t.cy = 80;
  t.title = u"Pictures";
  t.point_size = 9;
  t.face = u"MS Shell Dlg";
  auto picture = [](int id, DWORD kind, WORD image, short x) {
    platform::DialogItem item;
    item.id = static_cast<DWORD>(id);
    item.style = WS_CHILD | WS_VISIBLE | kind;
    item.x = x;
    item.y = 8;
    item.cx = 20;
    item.cy = 20;
    item.class_name = platform::TemplateName::of(WORD(0x82));
    item.title = platform::TemplateName::of(image);
    return item;
  };
  t.items = {picture(kBitmap, SS_BITMAP, 192, 8), picture(kIcon, SS_ICON, 137, 80)};
  auto bytes = platform::write_dialog_template(t);
  ASSERT_TRUE(bytes);
  UniqueHwnd dlg(platform::create_dialog(*bytes, m(), nullptr, nullptr, 0));
  ASSERT_NE(dlg.get(), nullptr);

  auto bitmap = reinterpret_cast<HBITMAP>(SendDlgItemMessageW(dlg.get(), kBitmap, STM_GETIMAGE, IMAGE_BITMAP, 0));
  ASSERT_NE(bitmap, nullptr);
  BITMAP bm{};
  ASSERT_EQ(GetObjectW(bitmap, sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(std::tuple(bm.bmWidth, bm.bmHeight), std::tuple(65, 93));
  EXPECT_EQ(reinterpret_cast<HICON>(SendDlgItemMessageW(dlg.get(), kIcon, STM_GETICON, 0, 0)), LoadIconW(m(), id_of(137)));

  // On screen: the sheet's black frame and white paper, the icon's white
  // centre on its blue disc, the dialog's face round them.
  ShowWindow(dlg.get(), SW_SHOW);
  auto px = platform::render_window(dlg.get());
  ASSERT_TRUE(px) << px.error().message;
  RECT wr{};
  GetWindowRect(dlg.get(), &wr);
  auto at = [&](int id, int dx, int dy) {
    RECT r{};
    GetWindowRect(GetDlgItem(dlg.get(), id), &r);
    return px->at(r.left - wr.left + dx, r.top - wr.top + dy);
  };
  EXPECT_EQ(at(kBitmap, 0, 0), 0x000000u);
  EXPECT_EQ(at(kBitmap, 3, 3), 0xFFFFFFu);
  EXPECT_EQ(at(kIcon, 16, 16), 0xFFFFFFu);
  EXPECT_EQ(at(kIcon, 16, 6), 0x0000FFu);
  EXPECT_EQ(at(kIcon, 0, 0), 0xD4D0C8u);

  // The static owns the bitmap it loaded, until it hands it back; the icon
  // is shared and stays.
  dlg = UniqueHwnd();
  EXPECT_EQ(GetObjectType(bitmap), 0u);
  EXPECT_TRUE(parts_of(LoadIconW(m(), id_of(137))));
  dlg = UniqueHwnd(platform::create_dialog(*bytes, m(), nullptr, nullptr, 0));
  ASSERT_NE(dlg.get(), nullptr);
  UniqueHBitmap mine(CreateBitmap(4, 4, 1, 32, nullptr));
  UniqueHBitmap loaded(reinterpret_cast<HBITMAP>(
      SendDlgItemMessageW(dlg.get(), kBitmap, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(mine.get()))));
  dlg = UniqueHwnd();
  EXPECT_EQ(GetObjectType(loaded.get()), OBJ_BITMAP);
  EXPECT_EQ(GetObjectType(mine.get()), OBJ_BITMAP);
}

}  // namespace
