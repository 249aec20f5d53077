// The monochrome Color Adjustment dialog (template 197): print density,
// brightness and contrast of the document's record, each with a track bar,
// an edit and a spin. A sheet shows the brightness row alone; a stand-by
// sheet shows contrast as well. Opened by the Quality pages on the sheet's
// live record (parameter: the page's sheet handle).
#pragma once

#include <platform/types.h>

constexpr int kMonoAdjustTemplate = 197;

INT_PTR MonoAdjustDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
