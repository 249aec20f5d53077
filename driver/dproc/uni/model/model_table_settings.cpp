/*
 * Takes three texts from the model data's tables and passes on those that pass a check. The
 * supplies address and the maker name go to setters elsewhere; the download manager's file name is
 * kept here. The three are independent: one that is missing or refused leaves its old value and
 * does not stop the others.
 */
#include "model_table_settings.h"

#include "device_login_settings.h"
#include "uiproc_tables.h"

#include <common/modeldata/vpd_section.h>

#include <platform/codepage.h>
#include <platform/text.h>

#include <optional>
#include <vector>

namespace {

constexpr DWORD kLongRow = 288;

std::u16string g_download_manager;

bool is_control(char32_t c) { return c < 0x20 || c == 0x7F; }

// The value of the last row named key, or nullopt.
std::optional<std::string> last_value(const VpdReader& reader, std::string_view section, std::string_view key) {
  // A missing section, an unreadable table and an absent key all give nullopt. The loop has no
  // early exit, which is what makes the last matching row win.
  auto found = vpd_find_section(reader, section);
  if (!found || !*found) return std::nullopt;
  auto rows = vpd_read_table(reader, **found, kLongRow);
  if (!rows) return std::nullopt;
  std::optional<std::string> value;
  for (const auto& row : *rows)
    if (platform::iequals_ascii(row.key, key)) value = row.value;
  return value;
}

}  // namespace

const std::u16string& download_manager_file_name() { return g_download_manager; }
void reset_download_manager_file_name() { g_download_manager.clear(); }

bool is_plain_file_name(std::u16string_view name) {
  if (name.empty() || name == u"." || name == u"..") return false;
  // Two dots in a row are refused anywhere, so "a..b" fails although it holds no separator.
  if (name.find(u"..") != std::u16string_view::npos) return false;
  for (char16_t c : name)
    if (c == u'\\' || c == u'/' || c == u':' || is_control(c)) return false;
  return true;
}

bool is_web_address(std::string_view address) {
  size_t host = 0;
  if (address.size() > 7 && platform::iequals_ascii(address.substr(0, 7), "http://")) host = 7;
  else if (address.size() > 8 && platform::iequals_ascii(address.substr(0, 8), "https://")) host = 8;
  else return false;
  if (address[host] == '/' || address[host] == '?' || address[host] == '#') return false;
  for (char c : address)
    if (c == ' ' || is_control(static_cast<unsigned char>(c))) return false;
  return true;
}

void LoadModelTableSettings(const VpdReader& reader) {
  if (auto url = last_value(reader, "ConsumSetting", "URL"); url && is_web_address(*url))
    set_supplies_page_address(*url);
  if (auto file = last_value(reader, "DLManagerSetting", "DLFileName")) {
    // Converted first, because the check and the stored name both work on UTF-16.
    const std::u16string name = platform::mb_to_wide(*file);
    if (is_plain_file_name(name)) g_download_manager = name;
  }
  if (auto vendor = last_value(reader, "RegistryKeySetting", "VendorName")) {
    const std::u16string name = platform::mb_to_wide(*vendor);
    if (is_registry_key_name(name)) set_maker_name(name);
  }
}
