// Modal dialogs as the pages and devproc's dialogs open them: MyDialogBox,
// the template copy with the system's GUI font, and the colour settings
// dialog, whose procedure is devproc's.
#pragma once

#include <common/ui/sheet_accessors.h>

#include <platform/dialog.h>
#include <platform/gdi.h>
#include <platform/messages.h>
#include <platform/types.h>

#include <cstddef>
#include <span>
#include <vector>

namespace ui_dialogs {  // uiproc.so exports MyDialogBox with C linkage
// The dialog's result; -1, with the last error of the failed call, when it
// could not be shown. On a system that is not NT the template is shown with
// the GUI font; on NT 6 or later a classic template loses DS_CONTEXTHELP
// (the title bar's help button); otherwise, or when the template cannot be
// copied, it is shown by id. The dialog's window id is the template id before
// WM_INITDIALOG whichever way it is shown.
INT_PTR MyDialogBox(HMODULE module, HWND parent, int template_id, DLGPROC proc, LPARAM parameter);
// A dialog built in memory, run modal with its procedure under the same
// guard as MyDialogBox's.
INT_PTR GuardedDialogBoxIndirect(HINSTANCE instance, LPCDLGTEMPLATEW dialog_template, HWND parent, DLGPROC proc,
                                 LPARAM parameter);
}  // namespace ui_dialogs

// The bytes the template's copy with the default GUI font in place of its
// own needs (the template's own size when it has no font or its header runs
// past its end; then the copy is the template as it stands), 0 when the
// template is missing. Copies into buffer only when size is at least that;
// nothing is written otherwise.
DWORD LoadDialogTemplateFont(HMODULE module, int template_id, void* buffer, DWORD size);
// That copy of a template's bytes: after its title the GUI font's point size
// (and, extended, its weight, italic and character set bytes) and face, then
// its items from the next 4-byte boundary on.
std::vector<std::byte> template_with_gui_font(std::span<const std::byte> bytes);

constexpr size_t kGuiFaceChars = 33;
// The stock GUI font: its size in points, its face (kGuiFaceChars, NUL
// included) and, when asked, its logical font. FALSE when it cannot be read.
BOOL GetDefaultGuiFontInfo(int* point_size, LPWSTR face, LOGFONTW* font);

