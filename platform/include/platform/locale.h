// The user's locale, a platform setting (English, United States unless set).
#pragma once

#include <platform/errors.h>
#include <platform/types.h>

using LCTYPE = DWORD;
constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
constexpr LCTYPE LOCALE_ICOUNTRY = 0x00000005;
// "0" metric, "1" U.S. measures.
constexpr LCTYPE LOCALE_IMEASURE = 0x0000000D;
constexpr LCTYPE LOCALE_IDEFAULTANSICODEPAGE = 0x00001004;
constexpr LCTYPE LOCALE_SISO639LANGNAME = 0x00000059;
constexpr LCTYPE LOCALE_SISO3166CTRYNAME = 0x0000005A;
constexpr LCTYPE LOCALE_SENGLANGUAGE = 0x00001001;

LCID GetUserDefaultLCID();
LCID GetSystemDefaultLCID();
LANGID GetUserDefaultLangID();
LANGID GetSystemDefaultLangID();
LANGID GetUserDefaultUILanguage();
// The text of one locale item with its NUL; 0 and ERROR_INSUFFICIENT_BUFFER
// when it does not fit, ERROR_INVALID_PARAMETER for an unknown locale or item.
int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int size);

namespace platform {
// Switches the user (and system) locale: 0x0409, 0x0411, 0x0809, 0x0407, 0x040C,
// and the ANSI code page with it (932 for 0x0411, else 1252).
bool set_user_locale(LCID locale);
}  // namespace platform
