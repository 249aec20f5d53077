/*
 * Reads a printer's stored DevOption, compares a setting header with the current driver and
 * interface language, and turns codes into message texts. The checks report their outcome as a
 * kSetting code instead of throwing one.
 */
#include "setting_entry_points.h"

#include "setting_error_texts.h"
#include "text_utilities.h"
#include "ui_utilities.h"
#include "uiproc_tables.h"

#include <common/ldcol_value.h>
#include <common/record_text.h>

#include <platform/errors.h>
#include <platform/spooler.h>
#include <platform/text.h>

#include <cstring>
#include <string_view>

int ReadDevOptionOrDefault(HANDLE printer, DevOption* out) {
  if (!out) return kSettingNoDevOption;
  DevOption read{};
  DWORD type = 0, needed = 0;
  const DWORD rc = GetPrinterDataW(printer, u"DevOption", &type, reinterpret_cast<BYTE*>(&read), sizeof read, &needed);
  // A value that was never stored is no error: the defaults are handed out as success. On other
  // failures *out is left untouched.
  if (rc == ERROR_FILE_NOT_FOUND) {
    *out = default_devoption();
    return kSettingOk;
  }
  // A record shorter than DevOption is accepted, and the part it does not cover keeps its initial
  // values.
  if (rc != ERROR_SUCCESS || needed > sizeof read) return kSettingNoDevOption;
  *out = read;
  return kSettingOk;
}

int CheckSettingHeader(HANDLE printer, const SettingHeader& header) {
  if (header.nVersion.get() != 1) return kSettingBadVersion;
  const LPCWSTR driver = GetDriverNameCached(printer);
  // The model must match exactly, whereas the language below ignores case. The first mismatch
  // decides the code.
  if (!driver || read_wide_field(header.szModel) != std::u16string_view(driver)) return kSettingOtherDriver;
  const LPCWSTR language = GetUILanguageName();
  if (!language || !platform::iequals_ascii(read_wide_field(header.szLanguage), std::u16string_view(language)))
    return kSettingOtherLanguage;
  return kSettingOk;
}

const char* SettingErrorMessage(int code) {
  const auto texts = setting_error_texts();
  // Codes are tested as unsigned: a negative one is unknown.
  const auto index = static_cast<unsigned>(code);
  constexpr unsigned kKnownCodes = 16;
  // A code of -1 becomes 4294967295 here, fails the range test and gets the ERMSG_XX text, as does
  // a known code without a text.
  if (index < kKnownCodes && index < texts.size() && texts[index].text) return texts[index].text.get();
  for (const auto& slot : texts)
    if (slot.key && std::strcmp(slot.key, "ERMSG_XX") == 0 && slot.text) return slot.text.get();
  return "";
}

int CalcLDColValue(const DevOption& devoption) {
  return CalcLDColValue(devoption, uiproc_devoption_table(), uiproc_model_info());
}
