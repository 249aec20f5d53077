/*
 * Reads a written archive back through minizip, so that tests can compare its entries byte by byte
 * and field by field. An archive behind a header is first copied to a sibling file, which is
 * walked like a plain one and then removed. Problems are recorded as non-fatal test failures and
 * the caller still gets a vector, so it has to check the size before it indexes.
 */
#include "form_archive.h"

#include <gtest/gtest.h>
#include <minizip/unzip.h>

#include <fstream>
#include <iterator>

namespace form_test {

std::string file_text(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<ArchiveEntry> read_archive(const std::filesystem::path& file, size_t offset) {
  std::filesystem::path path = file;
  std::filesystem::path copy;
  if (offset) {
    // minizip finds the archive from the end record and counts from the
    // file's first byte: the part behind the header goes to a file of its own.
    const std::string all = file_text(file);
    if (all.size() < offset) {
      ADD_FAILURE() << file << " is shorter than " << offset << " bytes";
      return {};
    }
    copy = file;
    copy += ".archive";
    // The unnamed stream is closed at the end of this statement, so the bytes are in the file
    // before minizip opens it.
    std::ofstream(copy, std::ios::binary) << all.substr(offset);
    path = copy;
  }
  std::vector<ArchiveEntry> entries;
  unzFile zip = unzOpen64(path.c_str());
  if (!zip) {
    ADD_FAILURE() << file << " does not open as an archive at byte " << offset;
  } else {
    for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
      unz_file_info64 info{};
      char name[1024];
      unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0);
      ArchiveEntry e;
      e.name = name;
      e.method = static_cast<int>(info.compression_method);
      e.dos_date = static_cast<uint32_t>(info.dosDate);
      e.version_made_by = static_cast<uint32_t>(info.version);
      e.version_needed = static_cast<uint32_t>(info.version_needed);
      e.external_attributes = static_cast<uint32_t>(info.external_fa);
      e.extra_length = static_cast<uint32_t>(info.size_file_extra);
      e.comment_length = static_cast<uint32_t>(info.size_file_comment);
      EXPECT_EQ(unzOpenCurrentFile(zip), UNZ_OK) << name;
      char buffer[65536];
      // Zero is the end of the entry and a negative count an error; both end the loop.
      for (int n; (n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0;) e.bytes.append(buffer, static_cast<size_t>(n));
      // minizip reports a wrong checksum only here, and only for an entry that was read to its
      // end.
      EXPECT_EQ(unzCloseCurrentFile(zip), UNZ_OK) << name << ": the checksum does not match";
      entries.push_back(std::move(e));
    }
    unzClose(zip);
  }
  if (!copy.empty()) std::filesystem::remove(copy);
  return entries;
}

}  // namespace form_test
