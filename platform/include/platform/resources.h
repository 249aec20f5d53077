// Resources of a loaded library, by type, name and language: the section that
// tools/rescomp compiles into a library (see resource_format.h); and the
// pictures made from them (icons, cursors, bitmaps).
//
// A resource handle (HRSRC) names one resource of one module; the memory that
// LoadResource answers is the library's own and stays valid, read-only, until
// the library is freed. Nothing needs freeing.
#pragma once

#include <platform/errors.h>
#include <platform/gdi.h>
#include <platform/resource_id.h>
#include <platform/types.h>

#include <cstddef>
#include <span>

// Resource types.
inline LPCWSTR const RT_CURSOR = MAKEINTRESOURCEW(1);
inline LPCWSTR const RT_BITMAP = MAKEINTRESOURCEW(2);
inline LPCWSTR const RT_ICON = MAKEINTRESOURCEW(3);
inline LPCWSTR const RT_MENU = MAKEINTRESOURCEW(4);
inline LPCWSTR const RT_DIALOG = MAKEINTRESOURCEW(5);
inline LPCWSTR const RT_STRING = MAKEINTRESOURCEW(6);
inline LPCWSTR const RT_RCDATA = MAKEINTRESOURCEW(10);
inline LPCWSTR const RT_GROUP_CURSOR = MAKEINTRESOURCEW(12);
inline LPCWSTR const RT_GROUP_ICON = MAKEINTRESOURCEW(14);
inline LPCWSTR const RT_VERSION = MAKEINTRESOURCEW(16);

// Languages.
constexpr WORD LANG_NEUTRAL = 0x00;
constexpr WORD LANG_ENGLISH = 0x09;
constexpr WORD LANG_JAPANESE = 0x11;
constexpr WORD SUBLANG_NEUTRAL = 0x00;
constexpr WORD SUBLANG_DEFAULT = 0x01;
constexpr WORD MAKELANGID(WORD primary, WORD sub) { return static_cast<WORD>((sub << 10) | primary); }
constexpr WORD PRIMARYLANGID(WORD lang) { return static_cast<WORD>(lang & 0x3FF); }
constexpr WORD SUBLANGID(WORD lang) { return static_cast<WORD>(lang >> 10); }

// Names and types are ids (MAKEINTRESOURCEW) or strings; "#123" is id 123.
// Errors: ERROR_RESOURCE_DATA_NOT_FOUND (the module has no resources),
// ERROR_RESOURCE_TYPE_NOT_FOUND, ERROR_RESOURCE_NAME_NOT_FOUND,
// ERROR_RESOURCE_LANG_NOT_FOUND, ERROR_INVALID_HANDLE (not a module),
// ERROR_BAD_EXE_FORMAT (a damaged section). A null module is the program.
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
// A neutral language (LANG_NEUTRAL) takes the resource's first language.
HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL data);
DWORD SizeofResource(HMODULE module, HRSRC resource);

// Copies string id into buffer (size counted in WCHARs, with the NUL),
// truncated on a code-point boundary, and answers the units copied; 0 when
// the string is missing or empty. With size 0, buffer is taken as an LPCWSTR*
// and receives a read-only pointer to the string itself (not NUL-terminated),
// and the answer is its full length.
int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int size);

// System icons (LoadIconW with a null module).
inline LPCWSTR const IDI_APPLICATION = reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(32512));
inline LPCWSTR const IDI_HAND = reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(32513));
inline LPCWSTR const IDI_QUESTION = reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(32514));
inline LPCWSTR const IDI_EXCLAMATION = reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(32515));
inline LPCWSTR const IDI_ASTERISK = reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(32516));
inline LPCWSTR const IDI_WINLOGO = reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(32517));
inline LPCWSTR const IDI_SHIELD = reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(32518));
inline LPCWSTR const IDI_WARNING = IDI_EXCLAMATION;
inline LPCWSTR const IDI_ERROR = IDI_HAND;
inline LPCWSTR const IDI_INFORMATION = IDI_ASTERISK;
// A null module loads a system icon (IDI_*), drawn by the platform; a
// module's own icon group comes at the standard size (kIconSize), shared as
// LoadImageW's LR_SHARED shares it.
HICON LoadIconW(HINSTANCE module, LPCWSTR name);

// System cursors (LoadCursorW with a null module).
inline LPCWSTR const IDC_ARROW = reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(32512));
inline LPCWSTR const IDC_IBEAM = reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(32513));
inline LPCWSTR const IDC_WAIT = reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(32514));
inline LPCWSTR const IDC_CROSS = reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(32515));
inline LPCWSTR const IDC_NO = reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(32648));
inline LPCWSTR const IDC_HAND = reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(32649));
inline LPCWSTR const IDC_APPSTARTING = reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(32650));
// A null module loads a system cursor; a module's own cursor group comes at
// the standard size, shared.
HCURSOR LoadCursorW(HINSTANCE module, LPCWSTR name);

// An image of a module's resources by name or id: IMAGE_BITMAP a bitmap
// resource, IMAGE_ICON and IMAGE_CURSOR the image of an icon or cursor group
// that suits cx x cy best (see platform::group_image_for_size), made that
// size. cx and cy 0 keep the image's own size, or with LR_DEFAULTSIZE take
// the standard size of icons and cursors. A bitmap is a device bitmap
// (monochrome stays monochrome, the rest takes the screen's depth), or with
// LR_CREATEDIBSECTION a DIB section of the resource's own depth and colours;
// the caller deletes it. LR_SHARED icons and cursors are made once per image
// and size and never destroyed; bitmaps are not shared. Other flags
// (loading from files, colour mappings) are not supported (null,
// ERROR_NOT_SUPPORTED). A null module names the system's icons and cursors,
// as LoadIconW and LoadCursorW load them (at their own size).
HANDLE LoadImageW(HINSTANCE module, LPCWSTR name, UINT type, int cx, int cy, UINT flags);
// LoadImageW's device bitmap of its own size.
HBITMAP LoadBitmapW(HINSTANCE module, LPCWSTR name);

namespace platform {

// The image of an icon or cursor group (RT_GROUP_ICON/RT_GROUP_CURSOR bytes)
// that suits a size best: the exact size, else the nearest, and among equal
// sizes the deepest colour. Width or height 0 means the standard 32 pixels.
// Answers the image's id (RT_ICON/RT_CURSOR), or 0 for a damaged or empty
// group. For LoadIconW, LoadCursorW and LoadImageW.
WORD group_image_for_size(std::span<const std::byte> group, bool icon, int width, int height);

// The bytes of a resource found with FindResourceW/ExW (empty, with the last
// error set, when the handle does not belong to the module).
std::span<const std::byte> resource_bytes(HMODULE module, HRSRC resource);

}  // namespace platform
