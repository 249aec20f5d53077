// The simple copy-protect dialog (template 198) of the models that offer
// only the stamp text and the background pattern.
#pragma once

#include <platform/types.h>

constexpr int kCopyProtectSimpleTemplate = 198;

INT_PTR CopyProtectSimpleDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
