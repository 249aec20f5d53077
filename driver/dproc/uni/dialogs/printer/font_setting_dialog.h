// The font settings dialog (template 121): how TrueType fonts reach the
// printer (the download method) and whether printer fonts replace them, in
// the sheet's live record; for document and printer sheets the host
// driver's own TrueType and download items follow. A stand-by context also
// gets the table that pairs TrueType faces with the printer fonts the
// font-download module names; it edits that context's default-settings
// area, the one record such a context carries. Opened by no page yet.
// Parameter: the sheet handle.
#pragma once

#include <platform/types.h>

constexpr int kFontSettingTemplate = 121;

namespace font_setting {  // uiproc.so exports FontSettingDlgProc with C linkage
INT_PTR FontSettingDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
}  // namespace font_setting
