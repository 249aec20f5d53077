// printhost reg get|set|list PATH: looks inside the registry.
#include "commands.h"
#include "value_text.h"

#include <platform/registry.h>
#include <platform/text.h>

#include <iostream>

namespace printhost {
namespace {

// Lists, reads and writes registry values from the command line. The registry is opened first,
// then the path is converted, and the verb picks a branch that opens the key with just the access
// it needs and lets UniqueHKey close it on return. Registry calls hand back their error code
// directly, and reg_error turns it into the message and the exit status.
int reg_error(LONG rc, const std::string& what) {
  return fail(what + ": error " + std::to_string(rc) +
              (rc == static_cast<LONG>(ERROR_REGISTRY_CORRUPT) ? " (the registry database is damaged or not ours)"
               : rc == static_cast<LONG>(ERROR_ACCESS_DENIED) ? " (access denied)"
               : rc == static_cast<LONG>(ERROR_FILE_NOT_FOUND) ? " (not found)"
                                                                : ""));
}

int run_reg(const Args& args) {
  // This guarantees only the verb and the path; each verb that needs more arguments checks for
  // them itself before it reads them.
  if (args.positional.size() < 2) return fail("usage: reg get|set|list PATH ...");
  if (auto s = platform::open_registry(); !s) return fail(s.error().message);
  const std::string& verb = args.positional[0];
  std::u16string path;
  if (!platform::utf8_to_utf16_strict(args.positional[1], path)) return fail("the path is not UTF-8");
  if (verb == "list") {
    UniqueHKey key;
    if (LONG rc = platform::reg_open_path(path, KEY_READ, false, key.put()); rc) return reg_error(rc, args.positional[1]);
    std::vector<std::u16string> subkeys;
    std::vector<platform::RegValueRead> values;
    if (LONG rc = platform::reg_list(key.get(), &subkeys, &values); rc) return reg_error(rc, args.positional[1]);
    // Subkeys come first and in brackets, so they can be told from the NAME=VALUE lines that
    // follow.
    for (const auto& k : subkeys) std::cout << "[" << platform::to_utf8(k) << "]\n";
    for (const auto& v : values) std::cout << format_name(v.name) << "=" << format_value(v.type, v.data) << "\n";
    return 0;
  }
  if (verb == "get") {
    if (args.positional.size() != 3) return fail("usage: reg get PATH NAME");
    UniqueHKey key;
    if (LONG rc = platform::reg_open_path(path, KEY_READ, false, key.put()); rc) return reg_error(rc, args.positional[1]);
    // The argument "@" leaves the name empty, and an empty name makes RegQueryValueExW read the
    // key's default value.
    std::u16string name;
    if (args.positional[2] != "@" && !platform::utf8_to_utf16_strict(args.positional[2], name))
      return fail("the name is not UTF-8");
    DWORD type = 0, size = 0;
    // With no buffer the call only reports the size, which the vector below is then made to fit.
    if (LONG rc = RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, nullptr, &size); rc)
      return reg_error(rc, args.positional[2]);
    std::vector<std::byte> data(size);
    if (LONG rc = RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, reinterpret_cast<LPBYTE>(data.data()), &size);
        rc)
      return reg_error(rc, args.positional[2]);
    // The second call writes back how many bytes it really delivered; trimming to that keeps
    // leftover zeros out of the printed value.
    data.resize(size);
    std::cout << format_value(type, data) << "\n";
    return 0;
  }
  if (verb == "set") {
    if (args.positional.size() < 3) return fail("usage: reg set PATH NAME=TYPE:VALUE...");
    // Skips the verb and the path. All assignments are parsed before the key is opened for
    // writing, so one malformed argument leaves the registry as it was.
    auto parsed = parse_assignments(std::span(args.positional).subspan(2));
    if (!parsed) return fail(parsed.error().message);
    const std::vector<platform::RegValueWrite>& values = *parsed;
    UniqueHKey key;
    if (LONG rc = platform::reg_open_path(path, KEY_READ | KEY_WRITE, true, key.put()); rc)
      return reg_error(rc, args.positional[1]);
    // All values in one transaction: a failure leaves none of them written.
    if (LONG rc = platform::reg_set_values(key.get(), values); rc) return reg_error(rc, args.positional[1]);
    return 0;
  }
  return fail("unknown reg command '" + verb + "' (get, set, list)");
}

}  // namespace

PRINTHOST_COMMAND("reg", "get|set|list PATH [NAME | NAME=TYPE:VALUE...]",
                  "read or write registry keys (HKLM\\..., HKCU\\..., HKU\\...); values as TYPE:VALUE", {}, run_reg);

}  // namespace printhost
