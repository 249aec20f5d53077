// A user's personal information and a printer's fixed settings, brought in
// from INI files by a set-up tool.
#include "personal_info_import.h"

#include "ini_line_list.h"
#include "page_tables.h"
#include "setting_entry_points.h"
#include "uiproc_tables.h"

#include <common/credentials/credential_cipher.h>
#include <common/credentials/credential_store.h>
#include <common/credentials/password_field.h>
#include <common/records/oemdev_record.h>
#include <common/tables/option_tables.h>
#include <common/records/record_text.h>

#include <platform/codepage.h>
#include <platform/profile.h>
#include <platform/registry.h>
#include <platform/secret.h>
#include <platform/spooler.h>
#include <platform/text.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr DWORD kListChunk = 260;
constexpr char16_t kPersonalSection[] = u"PersonalInfo";
constexpr char16_t kFixSection[] = u"FixSetting";

// The key names of a section, as the INI reader lists them: the buffer
// grows until the list fits. The buffer size reached is given back.
std::vector<char16_t> key_names(LPCWSTR section, LPCWSTR path, DWORD first_size) {
  std::vector<char16_t> names(first_size);
  for (;;) {
    const DWORD n =
        GetPrivateProfileStringW(section, nullptr, u"", names.data(), static_cast<DWORD>(names.size()), path);
    if (n < names.size() - 2) return names;
    names.assign(names.size() + kListChunk, u'\0');
  }
}

// Each name of a double-NUL-terminated list.
std::vector<std::u16string_view> split_names(const std::vector<char16_t>& list) {
  std::vector<std::u16string_view> out;
  for (size_t at = 0; at < list.size() && list[at] != u'\0';) {
    const std::u16string_view name(list.data() + at);
    out.push_back(name);
    at += name.size() + 1;
  }
  return out;
}

enum PersonalKey {
  kUserName,
  kUserKey,
  kSectionName,
  kSectionKey,
  kServerSetting,
  kTreeDomainName,
  kExpenseCode,
  kExpenseCodePassword,
  kPersonalKeys
};
constexpr const char16_t* kPersonalKeyNames[kPersonalKeys] = {
    u"ZQUserName",    u"ZQUserKey",      u"ZQSectionName", u"ZQSectionKey",
    u"ServerSetting", u"TreeDomainName", u"ExpenseCode",   u"ExpenseCodePassword"};

struct PersonalImport {
  PrinterSettings& p;
  LPCWSTR path;
  // The value read last; it may be a password, so it is wiped between values
  // and when the import ends.
  platform::Wiped<std::u16string> value;

  char16_t* value_data() { return value->data(); }
  DWORD value_size() const { return static_cast<DWORD>(value->size()); }
  std::array<bool, kPersonalKeys> present{};
  int result = kSettingOk;

  OEMDEV& dev() { return *p.record; }

  // The key's value from the INI reader, or an empty one for a key absent.
  std::u16string_view read(PersonalKey key) {
    value.wipe();
    if (!present[key]) return {};
    GetPrivateProfileStringW(kPersonalSection, kPersonalKeyNames[key], u"", value_data(), value_size(), path);
    return value_data();
  }

  // The value when its edit rule accepts it; a refused one counts against
  // the result and changes nothing.
  bool accepted(std::u16string_view text, const char* rule, int max_chars) {
    if (text.empty()) return false;
    if (EditRule_ValidateByName(rule, text.data(), max_chars)) return true;
    result = kSettingBadPersonalValue;
    return false;
  }

  // The password enciphered into its field and stored length. Refused (and
  // the field left as it was) when it cannot be stored enciphered: without a
  // cipher, with a character code page 1252 lacks (it would reach the device
  // as another password), or when its stored form would not fit the field.
  void store_password(std::u16string_view plain, const char* rule, int max_chars, std::span<BYTE> field,
                      Le<uint16_t>& length) {
    if (!accepted(plain, rule, max_chars)) return;
    if (!StorePasswordField(p.printer.get(), plain, field, length)) result = kSettingBadPersonalValue;
  }

  void apply(const IniLineList& lines) {
    OEMDEV& d = dev();
    if (const auto name = read(kUserName); accepted(name, "RecipientUserName", 80)) {
      if (name == u"Public") {
        d.byUserType = 0;
      } else {
        d.byUserType = 1;
        write_wide_field(d.szUserName, name.substr(0, 80));
      }
    }
    if (present[kUserKey]) {
      value.wipe();
      const size_t n = IniLineList_GetPersonalKey(&lines, value_data(), value_size());
      store_password(std::u16string_view(value_data(), n), "RecipientPassword", 64, d.byUserPass, d.wUserPassLen);
    }
    if (present[kUserName]) {
      if (d.byUserType == 0)
        d.byUserAuthentication = 1;
      else if (present[kUserKey])
        d.byUserAuthentication = !read_wide_field(d.szUserName).empty() && d.wUserPassLen.get() > 0 ? 1 : 0;
    }
    if (const auto name = read(kSectionName); accepted(name, "DepartmentName", 12))
      write_wide_field(d.szDepartmentName, name.substr(0, 12));
    store_password(read(kSectionKey), "DepartmentPassword", 8, d.byDepartmentPass, d.wDepartmentPassLen);
    if (present[kSectionName] && present[kSectionKey])
      d.byAccountTrack = !read_wide_field(d.szDepartmentName).empty() && d.wDepartmentPassLen.get() > 0 ? 1 : 0;
    if (const auto server = read(kServerSetting); !server.empty()) {
      const int number = leading_number(server);
      if (number >= 1 && number <= 20)
        d.nServerSetting.set(static_cast<int16_t>(number));
      else
        result = kSettingBadPersonalValue;
    }
    const ModelInfo* model = uiproc_model_info();
    if (model && model->fsTreeDomainName)
      if (const auto name = read(kTreeDomainName); accepted(name, "TreeDomainName", 80))
        write_wide_field(d.szTreeDomainName, name.substr(0, 80));
    if (model && model->fsExpenseCode)
      if (const auto code = read(kExpenseCode); accepted(code, "ExpenseCode", 8))
        write_wide_field(d.szExpenseCode, code.substr(0, 8));
    if (model && model->fsExpenseCodePassword)
      store_password(read(kExpenseCodePassword), "ExpenseCodePassword", 8, d.byExpenseCodePass,
                     d.wExpenseCodePassLen);
    value.wipe();
  }

  // The decimal number the text begins with (after an optional sign); 0 for
  // none, and out of every range when it is too long.
  static int leading_number(std::u16string_view text) {
    size_t i = 0;
    const bool negative = i < text.size() && text[i] == u'-';
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) ++i;
    int value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) value = std::min(value * 10 + (text[i] - u'0'), 100000);
    return negative ? -value : value;
  }
};

bool store_user_devmode(PrinterSettings& p) {
  PRINTER_INFO_9W user{p.devmode()};
  return SetPrinterW(p.printer.get(), 9, reinterpret_cast<LPBYTE>(&user), 0);
}

// The fixed-setting list as printer data "DD-FixSetting".
struct FixSettingList {
  Le<uint32_t> dwCount;
  struct Entry {
    char szName[32];
    char szOption[32];
  } entries[4];
};
static_assert(sizeof(FixSettingList) == 260);
static_assert(offsetof(FixSettingList, entries) == 4);
static_assert(sizeof(FixSettingList::Entry) == 64);
static_assert(offsetof(FixSettingList::Entry, szOption) == 32);

// The text in the ANSI code page, whole characters only, in at most 31 bytes.
void put_ansi(std::u16string_view text, char (&out)[32]) {
  std::string bytes;
  for (const char16_t c : text) {
    const std::string one = platform::wide_to_mb(std::u16string_view(&c, 1));
    if (bytes.size() + one.size() > sizeof out - 1) break;
    bytes += one;
  }
  std::memset(out, 0, sizeof out);
  std::memcpy(out, bytes.data(), bytes.size());
}

constexpr struct {
  const char* keyword;
  BYTE value;
} kColorModes[] = {{"FullColor", 0}, {"Grayscale", 1}};

void apply_fixed(const FixSettingList::Entry& entry, OEMDEV& dev) {
  const std::string_view name(entry.szName), option(entry.szOption);
  if (platform::iequals_ascii(name, "OutputMethod")) {
    const ModelInfo* model = uiproc_model_info();
    const auto* row = model ? find_option_row(model->pOutputMethod.get(), option) : nullptr;
    if (row) dev.nOutputMethod = static_cast<BYTE>(row->head.nValue & 0xFF);
  } else if (platform::iequals_ascii(name, "SelectColor")) {
    for (const auto& mode : kColorModes)
      if (platform::iequals_ascii(option, mode.keyword)) dev.nColorMode = mode.value;
  }
}

}  // namespace

int PersonalInfoImport(LPCWSTR printer_name, LPCWSTR path) {
  const std::vector<char16_t> names = key_names(kPersonalSection, path, kListChunk);
  PrinterSettings p;
  if (const int rc = open_settings(printer_name, Rights::kNone, p); rc != kSettingOk) return rc;
  PersonalImport import{p, path, platform::Wiped<std::u16string>(std::u16string(names.size(), u'\0'))};
  for (const std::u16string_view name : split_names(names))
    for (size_t k = 0; k < kPersonalKeys; ++k)
      if (platform::iequals(name, kPersonalKeyNames[k])) import.present[k] = true;
  {
    IniLineList lines;
    // An unreadable file has no password line: the key then reads as empty.
    if (import.present[kUserKey] && path) IniLineList_Load(&lines, path);
    import.apply(lines);
  }
  update_oemdev_checksum(*p.record);
  // The credentials and the settings that carry them change together.
  platform::StoreTransaction scope;
  if (scope.status() != ERROR_SUCCESS || !SecReg_SaveFromDevMode(p.printer.get(), p.record) ||
      !store_user_devmode(p) || scope.commit() != ERROR_SUCCESS)
    return kSettingDevmodeNotStored;
  return import.result;
}

namespace {

// A key of the file names a setting the list can fix: one the import
// applies, or a feature the constraint rules test (a fixed feature stops
// their change rules). Any other key would only take one of the four
// entries and fix nothing.
bool names_fixable_setting(std::u16string_view key) {
  if (platform::iequals(key, u"OutputMethod") || platform::iequals(key, u"SelectColor")) return true;
  const ConstraintItemTable* items = uiproc_tables().constraint_items.get();
  if (!items) return false;
  for (char16_t c : key)
    if (c >= 0x80) return false;  // feature names are ASCII
  return find_constraint_item(*items, platform::to_utf8(key)) >= 0;
}

}  // namespace

int FixSetting(LPCWSTR printer_name, LPCWSTR path) {
  PrinterSettings p;
  if (const int rc = open_settings(printer_name, Rights::kAll, p); rc != kSettingOk) return rc;
  FixSettingList list{};
  const std::vector<char16_t> names = key_names(kFixSection, path, kListChunk + 1);
  uint32_t count = 0;
  for (const std::u16string_view name : split_names(names)) {
    if (count >= std::size(list.entries)) break;
    const std::u16string key(name.substr(0, 259));
    if (!names_fixable_setting(key)) continue;
    char16_t value[259] = {};
    GetPrivateProfileStringW(kFixSection, key.c_str(), u"", value, std::size(value), path);
    if (value[0] == u'\0') continue;
    const bool color = platform::iequals(key, u"SelectColor");
    for (const std::u16string_view stored : {std::u16string_view(key), std::u16string_view(u"SelectColor_RB")}) {
      if (count >= std::size(list.entries)) break;
      put_ansi(stored, list.entries[count].szName);
      put_ansi(value, list.entries[count].szOption);
      ++count;
      if (!color) break;
    }
  }
  if (count == 0) return kSettingOk;
  list.dwCount.set(count);
  for (uint32_t i = 0; i < count; ++i) apply_fixed(list.entries[i], *p.record);
  update_oemdev_checksum(*p.record);
  platform::StoreTransaction scope;
  if (scope.status() != ERROR_SUCCESS) return kSettingDevmodeNotStored;
  PRINTER_INFO_8W printer{p.devmode()};
  if (!store_user_devmode(p) || !SetPrinterW(p.printer.get(), 8, reinterpret_cast<LPBYTE>(&printer), 0))
    return kSettingDevmodeNotStored;
  if (SetPrinterDataW(p.printer.get(), u"DD-FixSetting", REG_BINARY, reinterpret_cast<const BYTE*>(&list),
                      sizeof list) != ERROR_SUCCESS ||
      scope.commit() != ERROR_SUCCESS)
    return kSettingFixNotStored;
  return kSettingOk;
}
