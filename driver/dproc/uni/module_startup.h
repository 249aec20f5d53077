// uiproc's entry-point body: what attach builds and detach frees. Attach and
// detach run many times in one process (each property sheet and each device
// dialog loads the library afresh), so detach leaves nothing behind.
#pragma once

#include <platform/types.h>

// Reason 1 attaches, 0 detaches; thread attach and detach do nothing. Always
// TRUE: the loader never refuses uiproc.
BOOL ProcessAttachDetach(HMODULE module, DWORD reason);
