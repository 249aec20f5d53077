// The progress bar common control: a filled share of a range, in the bar
// colour the owner sets (the highlight colour by default).
#pragma once

#include <platform/messages.h>
#include <platform/types.h>

constexpr const char16_t* PROGRESS_CLASSW = u"msctls_progress32";

constexpr UINT PBM_SETRANGE = WM_USER + 1;    // lparam: MAKELPARAM(min, max), 16 bits each; the old range back
constexpr UINT PBM_SETPOS = WM_USER + 2;      // wparam: the position; the old position back
constexpr UINT PBM_DELTAPOS = WM_USER + 3;
constexpr UINT PBM_SETRANGE32 = WM_USER + 6;  // wparam min, lparam max
constexpr UINT PBM_GETRANGE = WM_USER + 7;    // wparam TRUE: the minimum, else the maximum
constexpr UINT PBM_GETPOS = WM_USER + 8;
constexpr UINT PBM_SETBARCOLOR = WM_USER + 9;  // lparam: the colour (CLR_DEFAULT: the highlight); the old one back
constexpr UINT PBM_GETBARCOLOR = WM_USER + 15;
