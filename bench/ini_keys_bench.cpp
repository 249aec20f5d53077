// The INI reader on a section of many keys, read the way the driver's INI
// imports and the USB status reply read one: the key names listed (the
// buffer growing by 260 characters until they fit), then every key's value
// asked by name. Each round starts from a file just written, so the first
// call reads it whole. The cost per key should stay flat as the section
// grows: 3,000 keys within three times what 300 cost a key (a walk of the
// section per key, and a reparse of the file per call, made it cubic).
#include <platform/profile.h>
#include <platform/root.h>
#include <platform/text.h>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::filesystem::path ini_file(int keys) {
  static const auto dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("ini_keys_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir / ("keys_" + std::to_string(keys) + ".ini");
}

void write_ini(const std::filesystem::path& file, int keys) {
  std::string text = "[FixSetting]\r\n";
  for (int i = 0; i < keys; ++i) text += "Setting" + std::to_string(i) + "=Value" + std::to_string(i) + "\r\n";
  // A new file each time: no reading of an earlier round is reused.
  const auto tmp = file.string() + ".new";
  std::ofstream(tmp, std::ios::binary | std::ios::trunc) << text;
  std::filesystem::rename(tmp, file);
}

void BM_ReadEveryKey(benchmark::State& state) {
  const int keys = static_cast<int>(state.range(0));
  const auto file = ini_file(keys);
  const std::u16string path = platform::os_path(file);
  double seconds = 0;
  int64_t rounds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    write_ini(file, keys);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    std::vector<char16_t> names(260);
    DWORD n = 0;
    for (;;) {
      n = GetPrivateProfileStringW(u"FixSetting", nullptr, u"", names.data(), static_cast<DWORD>(names.size()),
                                   path.c_str());
      if (n < names.size() - 2) break;
      names.resize(names.size() + 260);
    }
    size_t found = 0;
    for (size_t at = 0; at < n && names[at];) {
      const std::u16string key(names.data() + at);
      at += key.size() + 1;
      char16_t value[260];
      found += GetPrivateProfileStringW(u"FixSetting", key.c_str(), u"", value, 260, path.c_str()) > 0;
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++rounds;
    if (found != static_cast<size_t>(keys)) {
      state.SkipWithError("a key was not read");
      break;
    }
  }
  if (rounds) state.counters["us_per_key"] = seconds * 1e6 / (double(rounds) * keys);
}
BENCHMARK(BM_ReadEveryKey)->Arg(300)->Arg(3000)->Unit(benchmark::kMillisecond);

}  // namespace
