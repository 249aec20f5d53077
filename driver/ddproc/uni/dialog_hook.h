// The hook every page and dialog of the user-interface library offers its
// messages to first, routed by the caller's template id.
#pragma once

#include <platform/types.h>

// Sets *handled to 1 when a handler set handled the message; its result is
// then the caller's result for the message. Ids no set serves give 0 and
// leave the flag as it was.
INT_PTR DialogHook(UINT template_id, HWND window, UINT message, WPARAM wparam, LPARAM lparam, BOOL* handled);
