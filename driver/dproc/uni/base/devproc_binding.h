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

// devproc's dialog hook sees a page's or dialog's messages first, by the
// template's id: true when it handled the message, with its result in
// *result; false (nothing changed) when it did not or is not bound.
bool OfferToDeviceHook(UINT template_id, HWND dialog, UINT message, WPARAM wparam, LPARAM lparam,
                       INT_PTR* result);
