// The package reader's ZIP layer on arbitrary archives: the central
// directory read against the limits, then every part read through to its
// end and copied as stored; the markup parts, in whatever encoding, go
// through the markup check as they are read, and the content types and
// relationships through the pull reader. Whatever the bytes, each step
// either fails with an error or does its work within the file.
#include "markup.h"
#include "zip_reader.h"

#include <platform/text.h>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

bool is_markup(std::u16string_view name) {
  for (std::u16string_view suffix : {u".xml", u".rels", u".fdseq", u".fdoc", u".fpage", u".dict"})
    if (name.size() >= suffix.size() && platform::iequals_ascii(name.substr(name.size() - suffix.size()), suffix))
      return true;
  return false;
}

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
  platform::xps::MarkupCheck check;
  for (const auto& part : (*archive)->parts()) {
    const auto content = (*archive)->content(part);
    const std::u16string name = (*archive)->name_of(part);
    const bool markup = is_markup(name);
    auto reader = content->open();
    if (!reader) continue;
    if (markup) check.start(name, true);
    bool well_formed = markup;
    uint64_t total = 0;
    for (;;) {
      auto got = (*reader)->read(buffer);
      if (!got) well_formed = false;
      if (!got || *got == 0) break;
      total += *got;
      if (total > content->size()) __builtin_trap();  // never more than the directory says
      if (well_formed) well_formed = static_cast<bool>(check.feed({buffer, *got}));
    }
    if (well_formed && check.finish()) (void)check.references();
    if (platform::iequals_ascii(name, u"/[Content_Types].xml")) (void)platform::xps::read_content_types(*content);
    else if (name.ends_with(u".rels")) (void)platform::xps::read_relationships(*content, name, u"/");
    if (content->stored_item()) (void)content->copy_stored([](std::span<const std::byte>) -> Status { return {}; });
  }
  return 0;
}
