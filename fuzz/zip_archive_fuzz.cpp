// The package reader's ZIP layer on arbitrary archives: the central
// directory read against the limits, then every part read through to its
// end and copied as stored. Whatever the bytes, each step either fails with
// an error or does its work within the file.
#include "zip_reader.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

const std::filesystem::path& scratch() {
  static const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("zip_archive_fuzz_" + std::to_string(::getpid()) + ".zip");
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    std::ofstream out(scratch(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  platform::xps::PackageLimits limits;
  limits.max_part_bytes = 1 << 20;
  limits.max_total_bytes = 4 << 20;
  limits.ratio_floor = 1 << 16;
  auto archive = platform::xps::ZipArchive::open(scratch(), limits);
  if (!archive) return 0;
  std::byte buffer[4096];
  for (const auto& part : (*archive)->parts()) {
    const auto content = (*archive)->content(part);
    auto reader = content->open();
    if (!reader) continue;
    uint64_t total = 0;
    for (;;) {
      auto got = (*reader)->read(buffer);
      if (!got || *got == 0) break;
      total += *got;
      if (total > content->size()) __builtin_trap();  // never more than the directory says
    }
    if (content->stored_item()) (void)content->copy_stored([](std::span<const std::byte>) -> Status { return {}; });
  }
  return 0;
}
