// The Other page of the document sheet (page and template 187).
#pragma once

#include "page_spine.h"

#include <platform/types.h>

const PageSpec& other_page_spec();
INT_PTR OtherPageProc(HWND page, UINT msg, WPARAM wparam, LPARAM lparam);
