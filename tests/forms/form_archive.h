// Reading back what the form layer wrote: the entries of a ZIP archive (on
// its own or behind a form file's 224-byte header), with the fields the form
// format fixes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace form_test {

struct ArchiveEntry {
  std::string name;
  std::string bytes;
  int method = -1;
  uint32_t dos_date = 0;  // date and time as minizip reports them
  uint32_t version_made_by = 0;
  uint32_t version_needed = 0;
  uint32_t external_attributes = 0;
  uint32_t extra_length = 0, comment_length = 0;
};

// The archive's entries in archive order; offset: where the archive starts
// in the file. An archive that does not open fails the test and gives none.
std::vector<ArchiveEntry> read_archive(const std::filesystem::path& file, size_t offset = 0);

std::string file_text(const std::filesystem::path& file);

}  // namespace form_test
