// Handles of drawing objects, and the image kinds that name them. The GDI
// (gdi.h) gives them meaning.
#pragma once

#include <platform/types.h>

PLATFORM_DECLARE_HANDLE(HBRUSH);
PLATFORM_DECLARE_HANDLE(HFONT);
PLATFORM_DECLARE_HANDLE(HBITMAP);
PLATFORM_DECLARE_HANDLE(HPEN);
PLATFORM_DECLARE_HANDLE(HRGN);
PLATFORM_DECLARE_HANDLE(HPALETTE);
// Any drawing object, as the OS's SelectObject and DeleteObject take them.
using HGDIOBJ = void*;

// Kinds of image, as LoadImageW and the images of buttons and statics name
// them.
constexpr UINT IMAGE_BITMAP = 0;
constexpr UINT IMAGE_ICON = 1;
constexpr UINT IMAGE_CURSOR = 2;
constexpr UINT IMAGE_ENHMETAFILE = 3;
