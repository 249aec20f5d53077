// The font settings dialog (template 121): how TrueType fonts reach the
// printer (the download method) and whether printer fonts replace them, in
// the sheet's live record; for document and printer sheets the host
// driver's own TrueType and download items follow. Opened by no page yet.
// Parameter: the sheet handle.
#pragma once

#include <platform/types.h>

constexpr int kFontSettingTemplate = 121;

namespace font_setting {  // uiproc.so exports FontSettingDlgProc with C linkage
INT_PTR FontSettingDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
}  // namespace font_setting
