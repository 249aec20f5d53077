/*
 * Answers locale queries from a small constant table. One atomic value holds the current locale
 * for the whole process; the user and system defaults both read it, and set_user_locale changes it
 * together with the ANSI code page.
 */
#include <platform/locale.h>

#include <platform/codepage.h>

#include <algorithm>
#include <atomic>
#include <string_view>

namespace {

struct LocaleRow {
  LCID lcid;
  const char16_t* country_code;
  const char16_t* ansi_code_page;
  const char16_t* language;
  const char16_t* country;
  const char16_t* english_language;
  const char16_t* measure;
};

constexpr LocaleRow kLocales[] = {
    {0x0409, u"1", u"1252", u"en", u"US", u"English", u"1"},
    {0x0809, u"44", u"1252", u"en", u"GB", u"English", u"0"},
    {0x0407, u"49", u"1252", u"de", u"DE", u"German", u"0"},
    {0x040C, u"33", u"1252", u"fr", u"FR", u"French", u"0"},
    {0x0411, u"81", u"932", u"ja", u"JP", u"Japanese", u"0"},
};

std::atomic<LCID> g_user_locale{0x0409};

const LocaleRow* find(LCID lcid) {
  // The default ids and 0 stand for the current locale; any other id must match a row exactly.
  if (lcid == LOCALE_USER_DEFAULT || lcid == LOCALE_SYSTEM_DEFAULT || lcid == 0) lcid = g_user_locale.load();
  for (const auto& r : kLocales)
    if (r.lcid == lcid) return &r;
  return nullptr;
}

}  // namespace

LCID GetUserDefaultLCID() { return g_user_locale.load(); }
LCID GetSystemDefaultLCID() { return g_user_locale.load(); }
LANGID GetUserDefaultLangID() { return static_cast<LANGID>(g_user_locale.load()); }
LANGID GetSystemDefaultLangID() { return static_cast<LANGID>(g_user_locale.load()); }
LANGID GetUserDefaultUILanguage() { return static_cast<LANGID>(g_user_locale.load()); }

int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int size) {
  const LocaleRow* row = find(locale);
  const char16_t* text = nullptr;
  if (row) {
    switch (type) {
      case LOCALE_ICOUNTRY: text = row->country_code; break;
      case LOCALE_IDEFAULTANSICODEPAGE: text = row->ansi_code_page; break;
      case LOCALE_SISO639LANGNAME: text = row->language; break;
      case LOCALE_SISO3166CTRYNAME: text = row->country; break;
      case LOCALE_SENGLANGUAGE: text = row->english_language; break;
      case LOCALE_IMEASURE: text = row->measure; break;
    }
  }
  // text is still null for a locale without a row and for a type the switch does not know, so both
  // end here as invalid parameters.
  if (!text || size < 0 || (size > 0 && !data)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::u16string_view v(text);
  // The count includes the NUL: 1252 needs 5 units. A call with size 0 only asks for this number
  // and may pass a null buffer.
  const int need = static_cast<int>(v.size()) + 1;
  if (size == 0) return need;
  // A buffer that is too short is left untouched rather than filled with part of the text.
  if (size < need) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::copy(v.begin(), v.end(), data);
  data[v.size()] = 0;
  return need;
}

namespace platform {
bool set_user_locale(LCID locale) {
  // Only locales with a row are accepted; for others neither the locale nor the code page changes.
  for (const auto& r : kLocales)
    if (r.lcid == locale) {
      g_user_locale.store(locale);
      // A locale brings its ANSI code page: texts a Japanese user types reach
      // the narrow interfaces in 932, everybody else's in 1252.
      UINT code_page = 0;
      // Reads the decimal digits from the left: 932 builds up as 9, 93, 932. The rows hold digits
      // only, so no character is checked.
      for (const char16_t* c = r.ansi_code_page; *c; ++c) code_page = code_page * 10 + static_cast<UINT>(*c - u'0');
      set_ansi_code_page(code_page);
      return true;
    }
  return false;
}
}  // namespace platform
