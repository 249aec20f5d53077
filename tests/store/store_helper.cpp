// A second process for the store's reliability tests.
//   store_helper write ROOT PATH PREFIX COUNT
//       writes COUNT DWORD values PREFIX0.. one call each into key PATH
//   store_helper batch-kill ROOT PATH COUNT KILL_AT VALUE
//       writes COUNT values v0.. = VALUE in one batch and kills itself after
//       KILL_AT rows of it were written (0: never)
#include <platform/registry.h>
#include <platform/root.h>
#include <platform/text.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int usage() {
  std::fprintf(stderr, "usage: store_helper write|batch-kill ROOT PATH ...\n");
  return 2;
}

std::vector<std::byte> dword(DWORD v) {
  std::vector<std::byte> out(4);
  std::memcpy(out.data(), &v, 4);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return usage();
  const std::string mode = argv[1];
  if (auto s = platform::set_root(argv[2]); !s) {
    std::fprintf(stderr, "%s\n", s.error().message.c_str());
    return 2;
  }
  UniqueHKey key;
  if (LONG rc = platform::reg_open_path(platform::to_utf16(argv[3]), KEY_ALL_ACCESS, true, key.put()); rc) {
    std::fprintf(stderr, "cannot open %s: %d\n", argv[3], static_cast<int>(rc));
    return 1;
  }
  if (mode == "write" && argc == 6) {
    const std::u16string prefix = platform::to_utf16(argv[4]);
    const int count = std::atoi(argv[5]);
    for (int i = 0; i < count; ++i) {
      const std::u16string name = prefix + platform::to_utf16(std::to_string(i));
      const DWORD v = static_cast<DWORD>(i);
      if (LONG rc = RegSetValueExW(key.get(), name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4); rc) {
        std::fprintf(stderr, "write %d failed: %d\n", i, static_cast<int>(rc));
        return 1;
      }
    }
    return 0;
  }
  if (mode == "batch-kill" && argc == 7) {
    const int count = std::atoi(argv[4]);
    const int kill_at = std::atoi(argv[5]);
    const auto value = static_cast<DWORD>(std::strtoul(argv[6], nullptr, 10));
    std::vector<platform::RegValueWrite> values;
    for (int i = 0; i < count; ++i) values.push_back({u"v" + platform::to_utf16(std::to_string(i)), REG_DWORD, dword(value)});
    int rows = 0;
    if (kill_at > 0) {
      platform::registry_testing::set_write_observer([&] {
        if (++rows == kill_at) std::raise(SIGKILL);
      });
    }
    const LONG rc = platform::reg_set_values(key.get(), values);
    return rc == ERROR_SUCCESS ? 0 : 1;
  }
  return usage();
}
