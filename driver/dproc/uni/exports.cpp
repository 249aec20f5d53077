// The library's entry point and the exports whose work lives in its static
// library (the tests link that library to reach the tables directly).
#include "devmode_procs.h"
#include "disp_string_single.h"
#include "message_tables.h"
#include "module_startup.h"
#include "personal_info_import.h"
#include "resource_libraries.h"
#include "setting_entry_points.h"
#include "uiproc_tables.h"

#include <common/model_info.h>

#include <common/credential_cipher.h>

#include <platform/boundary.h>
#include <platform/codepage.h>
#include <platform/loader.h>
#include <platform/text.h>

#include <new>
#include <string>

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

// The model's default paper keyword for the user's locale, cut to size - 1
// and terminated when a buffer is given; always the keyword's length + 1, so
// a caller can size its buffer.
DRIVER_EXPORT int Prc_GetDefaultInPaperKey(LPSTR buffer, int size) {
  try {
    const std::string key = GetDefaultPaperKey(uiproc_model_info());
    if (buffer && size > 0) platform::copy_to_fixed(std::span<char>(buffer, static_cast<size_t>(size)), key);
    return static_cast<int>(key.size()) + 1;
  } catch (...) {
    return 1;
  }
}

DRIVER_EXPORT void GetCompanyName(LPWSTR buffer, int size) {
  if (!buffer || size <= 0) return;
  try {
    platform::copy_to_fixed(std::span<char16_t>(buffer, static_cast<size_t>(size)), maker_name());
  } catch (...) {
    buffer[0] = u'\0';
  }
}

// At printer installation: the seed of the printer's own passphrase.
DRIVER_EXPORT void SetUIAesKeyInfo(HANDLE printer) {
  win32_guard([&] {
    WriteUIAesKeySeed(printer);
    return TRUE;
  });
}

// The DEVMODE procedures: the public fields and the settings record that
// follows them, and the printer's device data. The reserved arguments are
// passed on by callers and never read.
DRIVER_EXPORT int Prc_DeviceCapabilities(const DEVMODEW* devmode, const OEMDEV* record, const DevDMode* devdmode,
                                         void* /*reserved*/, WORD capability, void* output) {
  return win32_guard([&] { return DeviceCapabilities(devmode, record, devdmode, capability, output); }, -1);
}

DRIVER_EXPORT DWORD Prc_GetDriverVersion() { return 0x100; }

DRIVER_EXPORT int Prc_ResetDocDMode(DEVMODEW* devmode, OEMDEV* record, void* /*reserved*/, LPCWSTR printer_name) {
  win32_guard([&] { return ResetDocDMode(devmode, record, printer_name); });
  return 1;
}

DRIVER_EXPORT int Prc_ResetDevDMode(DevDMode* devdmode) {
  ResetDevDMode(devdmode);
  return 1;
}

DRIVER_EXPORT void Prc_ResetDevOption(DevOption* devoption) {
  if (devoption) *devoption = default_devoption();
}

DRIVER_EXPORT int Prc_UpdateCmnDModeArea(DEVMODEW* devmode, const OEMDEV* record, const DevDMode* devdmode,
                                         void* /*reserved*/, LPCWSTR printer_name) {
  return win32_guard([&] { return UpdateCmnDModeArea(devmode, record, devdmode, printer_name); });
}

DRIVER_EXPORT int Prc_MergeDMode(DEVMODEW* devmode, OEMDEV* record, void* /*reserved*/, const DEVMODEW* source,
                                 LPCWSTR printer_name, const DevOption* devoption) {
  return win32_guard([&] { return MergeDMode(devmode, record, source, printer_name, devoption); });
}

// Settings are brought into range where they change, so there is nothing
// left to do here.
DRIVER_EXPORT void Prc_NormalizeDMode() {}

DRIVER_EXPORT HMODULE GetImgResInst() { return imageres_module(); }

namespace {

// The exports take ANSI names, as a set-up tool passes them; a longer name
// is cut to the 259 characters the calls keep.
std::u16string wide_argument(LPCSTR text) {
  if (!text) return {};
  return platform::mb_to_wide(text).substr(0, 259);
}

template <class Call>
int setting_call(LPCSTR printer_name, LPCSTR path, Call&& call) {
  try {
    const std::u16string printer = wide_argument(printer_name);
    const std::u16string file = wide_argument(path);
    return call(printer_name ? printer.c_str() : nullptr, path ? file.c_str() : nullptr);
  } catch (const std::bad_alloc&) {
    return kSettingNoMemory;
  } catch (...) {
    return kSettingBadFile;
  }
}

}  // namespace

DRIVER_EXPORT int SPRINST_SettingExport(LPCSTR printer_name, LPCSTR path) {
  return setting_call(printer_name, path, SettingExport);
}

DRIVER_EXPORT int SPRINST_SettingImport(LPCSTR printer_name, LPCSTR path) {
  return setting_call(printer_name, path, SettingImport);
}

DRIVER_EXPORT int SPRINST_DefaultSetting(LPCSTR printer_name, LPCSTR path) {
  return setting_call(printer_name, path, DefaultSetting);
}

DRIVER_EXPORT int SPRINST_PersonalInfoImport(LPCSTR printer_name, LPCSTR path) {
  return setting_call(printer_name, path, PersonalInfoImport);
}

DRIVER_EXPORT int SPRINST_FixSetting(LPCSTR printer_name, LPCSTR path) {
  return setting_call(printer_name, path, FixSetting);
}

// The text of a settings export or import result; never null.
DRIVER_EXPORT LPCSTR SPRINST_GetErrorMsg(int code) {
  try {
    return SettingErrorMessage(code);
  } catch (...) {
    return "";
  }
}
