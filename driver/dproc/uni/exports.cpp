// The library's entry point and the exports whose work lives in its static
// library (the tests link that library to reach the tables directly).
#include "disp_string_single.h"
#include "message_tables.h"
#include "module_startup.h"

#include <common/credential_cipher.h>

#include <platform/boundary.h>
#include <platform/loader.h>

DRIVER_EXPORT BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  // Nothing may reach the loader: attach always succeeds.
  win32_guard([&] { return ProcessAttachDetach(module, reason); });
  return TRUE;
}

// The caller's buffer holds a message slot: 290 characters and the NUL.
DRIVER_EXPORT BOOL SetDispStringSingle(HMODULE module, LPCSTR section, LPCSTR keyword, LPWSTR text) {
  return win32_guard([&]() -> BOOL {
    if (!section || !keyword || !text) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    return read_single_text(module, section, keyword, std::span<char16_t>(text, kMsgSlotChars + 1)) ? TRUE : FALSE;
  });
}

// At printer installation: the seed of the printer's own passphrase.
DRIVER_EXPORT void SetUIAesKeyInfo(HANDLE printer) {
  win32_guard([&] {
    WriteUIAesKeySeed(printer);
    return TRUE;
  });
}
