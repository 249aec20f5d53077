/*
 * Turns a printer's name into its key name in the per-user registry tree, creates the key for it,
 * and lists a key's numbered values. MapPrinterKeyName drops leading backslashes, then resolves
 * names that begin with kCsrPrefix through the machine's registry and treats the others as plain
 * text with an optional prefix. CreatePrinterUserKey builds its path on that mapping and creates
 * nothing when the mapping fails.
 */
#include "printer_key_name.h"

#include <platform/registry.h>
#include <platform/text.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr std::u16string_view kCsrPrefix = u"CSR|";
constexpr char16_t kCsrServersKey[] =
    u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Print\\Providers\\Client Side Rendering Print "
    u"Provider\\Servers\\";

std::u16string_view skip_backslashes(std::u16string_view name) {
  while (!name.empty() && name.front() == u'\\') name.remove_prefix(1);
  return name;
}

LONG copy_fitting(std::u16string_view text, LPWSTR out) {
  // Text that does not fit with its terminator is refused whole, leaving out untouched, because a
  // cut name could denote a different key.
  if (text.size() + 1 > kPrinterKeyChars) return ERROR_INSUFFICIENT_BUFFER;
  std::memcpy(out, text.data(), text.size() * sizeof(char16_t));
  out[text.size()] = u'\0';
  return ERROR_SUCCESS;
}

// "server\" and the connection's "Printer Driver" value; the value's text is
// cut at its first NUL and always terminated in the buffer, whatever the
// stored bytes end with.
LONG map_csr_name(std::u16string_view rest, LPWSTR out) {
  // Splits at the first backslash: "srv\laser" gives the server "srv" and the printer "laser".
  const size_t slash = rest.find(u'\\');
  if (slash == rest.npos) return ERROR_INVALID_PARAMETER;
  const std::u16string_view server = rest.substr(0, slash);
  const std::u16string_view printer = rest.substr(slash + 1);
  // Room for the server, the backslash and a terminator is checked first, so the room computed
  // below is at least 1 and the writes to tail stay inside out.
  if (server.size() + 2 > kPrinterKeyChars) return ERROR_INSUFFICIENT_BUFFER;
  std::u16string path = kCsrServersKey;
  path.append(server).append(u"\\Printers\\").append(printer);
  UniqueHKey key;
  if (LONG rc = RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, key.put()); rc != ERROR_SUCCESS)
    return rc;
  const size_t room = kPrinterKeyChars - (server.size() + 1);  // characters, NUL included
  std::vector<char16_t> value(room, u'\0');
  DWORD bytes = static_cast<DWORD>(room * sizeof(char16_t));
  const LONG rc = RegQueryValueExW(key.get(), u"Printer Driver", nullptr, nullptr,
                                   reinterpret_cast<LPBYTE>(value.data()), &bytes);
  // Written whether or not the value was read: when the query fails, out holds "server\" alone,
  // terminated, and the query's error is returned. The earlier returns leave out untouched.
  std::memcpy(out, server.data(), server.size() * sizeof(char16_t));
  out[server.size()] = u'\\';
  char16_t* tail = out + server.size() + 1;
  if (rc != ERROR_SUCCESS) {
    tail[0] = u'\0';
    return rc;
  }
  // The view covers only what the query stored, with an odd last byte dropped by the division.
  const std::u16string_view text = platform::from_fixed(std::span<const char16_t>(value.data(), bytes / 2));
  if (text.size() + 1 > room) {
    // The stored text fills the room without leaving space for its end.
    tail[0] = u'\0';
    return ERROR_MORE_DATA;
  }
  std::memcpy(tail, text.data(), text.size() * sizeof(char16_t));
  tail[text.size()] = u'\0';
  return ERROR_SUCCESS;
}

}  // namespace

LONG MapPrinterKeyName(LPCWSTR name, LPCWSTR prefix, LPWSTR out) {
  if (!name || !out) return ERROR_INVALID_PARAMETER;
  const std::u16string_view n = skip_backslashes(name);
  if (n.substr(0, kCsrPrefix.size()) == kCsrPrefix) return map_csr_name(n.substr(kCsrPrefix.size()), out);
  const std::u16string_view x = prefix ? std::u16string_view(prefix) : std::u16string_view();
  // The prefix counts as present only when a backslash follows it, and case is ignored. With the
  // prefix "srv", "SRV\laser" stays as it is, while "srv2\laser" becomes "srv\srv2\laser". The
  // size test comes first, so that n[x.size()] exists.
  if (x.empty() || (n.size() > x.size() && platform::iequals(n.substr(0, x.size()), x) && n[x.size()] == u'\\'))
    return copy_fitting(n, out);
  std::u16string joined(x);
  joined.push_back(u'\\');
  joined.append(n);
  return copy_fitting(joined, out);
}

UniqueHKey CreatePrinterUserKey(LPCWSTR printer_name, LPCWSTR driver_name, std::u16string_view subkey) {
  if (!printer_name || !driver_name) return {};
  // Not initialised, so it may be read only after the mapping has succeeded.
  char16_t mapped[kPrinterKeyChars];
  if (MapPrinterKeyName(printer_name, nullptr, mapped) != ERROR_SUCCESS) return {};
  std::u16string path = printer_user_key_path(driver_name, mapped);
  if (!subkey.empty()) path += u"\\" + std::u16string(subkey);
  UniqueHKey key;
  if (CreateUserRegKey(path.c_str(), key.put()) != ERROR_SUCCESS) return {};
  return key;
}

std::vector<std::u16string> NumberedValueNames(HKEY key, std::u16string_view prefix, long long above) {
  std::vector<platform::RegValueRead> values;
  std::vector<std::u16string> names;
  // A key that cannot be listed gives the same empty result as one without matching values.
  if (platform::reg_list(key, nullptr, &values) != ERROR_SUCCESS) return names;
  for (const auto& v : values) {
    const std::u16string_view name = v.name;
    if (!name.starts_with(prefix) || name.size() == prefix.size()) continue;
    long long number = 0;
    bool digits = true;
    for (char16_t c : name.substr(prefix.size())) {
      if (c < u'0' || c > u'9') {
        digits = false;
        break;
      }
      // Held below overflow: any number this large is above every bound.
      number = std::min(number * 10 + (c - u'0'), 1LL << 40);
    }
    // With the prefix "Item" and above 3, "Item4" and "Item10" are listed; "Item3", "Item" and
    // "Item4x" are not.
    if (digits && number > above) names.push_back(v.name);
  }
  return names;
}
