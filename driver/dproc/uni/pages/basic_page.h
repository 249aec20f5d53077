// The Basic page of the document sheet (page and template 100): paper and
// output sizes, zoom, orientation, tray and media type, copies, collate,
// job offset, output method and the paper options.
#pragma once

#include "page_spine.h"

#include <platform/types.h>

#include <cstdint>

const PageSpec& basic_page_spec();
INT_PTR BasicPageProc(HWND page, UINT msg, WPARAM wparam, LPARAM lparam);
// The page's enable-state pass, for callers that change its settings behind
// its back (the favourites' core-item sync).
void BasicPageEnablePass(HWND page);
