// devproc, which uiproc loads once at attach from its own folder and binds
// by name (common/peers/devproc_calls.h); a slot stays empty when devproc or
// the export is missing, and callers test it before calling.
#pragma once

#include <common/peers/devproc_calls.h>

#include <platform/types.h>

// Loads devproc from module's own folder and binds its exports; nothing when
// it is bound already or cannot be loaded.
void BindDevprocEntries(HMODULE module);
// Frees devproc and empties its handle and every slot.
void UnbindDevproc();

HMODULE devproc_module();
const peers::devproc::Calls& devproc_calls();
