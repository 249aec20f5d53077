// A devproc that exports only its dialog hook: uiproc must bind that one
// slot and leave the other 23 empty.
#include <platform/boundary.h>

DRIVER_EXPORT LRESULT DDProc_DlgProc(HWND, UINT, WPARAM, LPARAM, LPVOID) { return 0; }
