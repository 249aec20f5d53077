// The hook every page and dialog of the user-interface library offers its
// messages to first, routed by the caller's template id to the handler set
// of that template.
#pragma once

#include <platform/types.h>

// A handler set: sets *handled to 1 when it handled the message; its result
// is then the caller's result for the message.
using DialogHandlerSet = int32_t (*)(HWND window, UINT message, WPARAM wparam, LPARAM lparam, BOOL* handled);

// The handler set of a template id; null for an id no set serves, which the
// hook answers with 0 and leaves the flag as it was.
DialogHandlerSet FindDialogHandlerSet(UINT template_id);

INT_PTR DialogHook(UINT template_id, HWND window, UINT message, WPARAM wparam, LPARAM lparam, BOOL* handled);
