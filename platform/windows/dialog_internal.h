// Inside the dialog manager: what the modal loop and the controls share.
#pragma once

#include "window_system.h"

#include <platform/script.h>

#include <span>

namespace platform::win {

// The focus onto a dialog control as the dialog keyboard moves it: an edit's
// text is selected first.
void set_dialog_focus(HWND control);
// The bytes of a template given by pointer.
std::span<const std::byte> template_span(LPCDLGTEMPLATEW tmpl);
// template_id (0: none) becomes the dialog's window id before its controls
// and WM_INITDIALOG, so that code run from the procedure can tell which
// template the dialog was made from.
HWND create_dialog_from(const DialogTemplate& t, HINSTANCE instance, HWND owner, DLGPROC proc, LPARAM param,
                        WORD template_id = 0);

// Scripts queued by a text script carry its tag, so that the blocks it
// queued and no dialog took can be taken back.
void queue_tagged_dialog_script(const void* tag, script::DialogScript f);
size_t drop_tagged_dialog_scripts(const void* tag);

}  // namespace platform::win
