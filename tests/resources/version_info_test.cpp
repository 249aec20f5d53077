// File version information read from files on disk: the version blocks that
// rescomp compiles into the libraries and the host program, files without
// one, damaged files, and blocks that lie about their lengths.
#include "support/temp_root.h"

#include <platform/files.h>
#include <platform/le.h>
#include <platform/resource_format.h>
#include <platform/root.h>
#include <platform/text.h>
#include <platform/version.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::res::FixedFileInfo;

// Returns UTF-16 text, ready for the version calls.
std::u16string testlib(const char* name) {
  return platform::os_path(fs::path(PRINTHOST_TESTLIB_DIR) / name);
}

// The whole block of a file, or an empty vector with the error noted.
std::vector<std::byte> block_of(const std::u16string& path, DWORD* error = nullptr) {
  // Starts at a nonzero value so that the check for 0 proves the call wrote it.
  DWORD handle = 7;
  const DWORD size = GetFileVersionInfoSizeExW(0, path.c_str(), &handle);
  EXPECT_EQ(handle, 0u);
  if (size == 0) {
    // Read straight after the failing call, before anything else can replace the code.
    if (error) *error = GetLastError();
    return {};
  }
  std::vector<std::byte> block(size);
  // A failure here is recorded without leaving the function, because the fatal ASSERT forms of
  // gtest only work in functions returning void.
  EXPECT_TRUE(GetFileVersionInfoExW(0, path.c_str(), 0, size, block.data()));
  return block;
}

// Keeps a missing value apart from an empty one: a failed query gives "<absent>", a value of
// length 0 gives an empty string.
std::string string_value(const std::vector<std::byte>& block, const char16_t* query) {
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), query, &value, &length)) return "<absent>";
  // Must come before the terminator check, since length is unsigned and length - 1 would wrap
  // around.
  if (length == 0) return "";
  const auto* text = static_cast<const char16_t*>(value);
  EXPECT_EQ(text[length - 1], u'\0') << "the length counts the terminator";
  return platform::to_utf8(std::u16string_view(text, length - 1));
}

TEST(VersionInfo, ReadsTheBlocksRescompWrites) {
  const struct {
    const char* name;
    std::u16string path;
    const char* product_version;
    uint32_t file_version_ms, file_version_ls;
  } rows[] = {
      {"imageres", platform::os_path(testing_support::build_driver_dir() / "imageres.so"), "1.2.6.0",
       0x00010002, 0x00060000},
      {"dialogres", platform::os_path(testing_support::build_driver_dir() / "dialogres.so"), "1.2.6.0",
       0x00010002, 0x00060000},
      {"printhost", platform::os_path(testing_support::build_bin_dir() / "printhost"), "1.2.6.0",
       0x00010002, 0x00060000},
      {"no ProductVersion", testlib("resources_version_without_product.so"), "<absent>", 0x00010000,
       0x00000001},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const auto block = block_of(r.path);
    ASSERT_FALSE(block.empty());

    void* value = nullptr;
    UINT length = 0;
    // A lone backslash asks for the root node's value, the fixed file information.
    ASSERT_TRUE(VerQueryValueW(block.data(), u"\\", &value, &length));
    ASSERT_EQ(length, sizeof(FixedFileInfo));
    FixedFileInfo fixed;
    // Copied out so that the read does not depend on how the value is aligned in the byte buffer.
    std::memcpy(&fixed, value, sizeof fixed);
    EXPECT_EQ(fixed.dwSignature.get(), platform::res::kFixedFileInfoSignature);
    EXPECT_EQ(fixed.dwFileVersionMS.get(), r.file_version_ms);
    EXPECT_EQ(fixed.dwFileVersionLS.get(), r.file_version_ls);

    ASSERT_TRUE(VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &value, &length));
    ASSERT_EQ(length, 4u);
    // The pair is language, then code page. 1041 is 0x0411 and 1200 is 0x04B0, which together form
    // the table name 041104b0 used in the string queries below.
    EXPECT_EQ(load_le<uint16_t>(value), 1041);
    EXPECT_EQ(load_le<uint16_t>(static_cast<std::byte*>(value) + 2), 1200);

    // The key is written in capitals; queries compare without case.
    EXPECT_EQ(string_value(block, u"\\StringFileInfo\\041104b0\\ProductVersion"), r.product_version);
    EXPECT_EQ(string_value(block, u"\\stringfileinfo\\041104B0\\productversion"), r.product_version);
    EXPECT_EQ(string_value(block, u"\\StringFileInfo\\040904b0\\ProductVersion"), "<absent>");
    // Found for every row, so the absent ProductVersion in the last row comes from that one key
    // and not from a missing string table.
    EXPECT_EQ(string_value(block, u"\\StringFileInfo\\041104b0\\CompanyName"), "Tarvin");
  }
}

// Each row must fail in both calls: the size query returns 0 with the listed error, and the direct
// read returns false.
TEST(VersionInfo, FilesWithoutABlockAnswerNone) {
  testing_support::TempRoot root(false);
  const fs::path text_file = root.path() / "notes.txt";
  std::ofstream(text_file) << "not a library at all, but long enough to hold an ELF header....";
  // An image cut after its headers: its note segments lie past the end.
  const fs::path cut = root.path() / "cut.so";
  {
    std::ifstream in(testing_support::build_driver_dir() / "imageres.so", std::ios::binary);
    std::vector<char> head(4096);
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    // Writes only what was actually read, so a short source would not be padded with zeros. Both
    // streams close with the block, before the file is examined.
    std::ofstream(cut, std::ios::binary).write(head.data(), in.gcount());
  }
  const struct {
    const char* name;
    std::u16string path;
    // A file with no resource section gives ERROR_RESOURCE_DATA_NOT_FOUND; one that has resources
    // but no version type gives ERROR_RESOURCE_TYPE_NOT_FOUND.
    DWORD error;
  } rows[] = {
      {"missing file", platform::os_path(root.path() / "absent.so"), ERROR_FILE_NOT_FOUND},
      {"not an image", platform::os_path(text_file), ERROR_BAD_EXE_FORMAT},
      {"a folder", platform::os_path(root.path()), ERROR_BAD_EXE_FORMAT},
      {"cut image", platform::os_path(cut), ERROR_BAD_EXE_FORMAT},
      {"no resources", platform::os_path(testing_support::build_bin_dir().parent_path() / "lib" /
                                         "libplatform.so"),
       ERROR_RESOURCE_DATA_NOT_FOUND},
      {"resources without a version", testlib("resources_fixture.so"), ERROR_RESOURCE_TYPE_NOT_FOUND},
      {"damaged resource directory", testlib("resources_damaged_count_past_end.so"),
       ERROR_BAD_EXE_FORMAT},
      {"empty name", u"", ERROR_INVALID_PARAMETER},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    DWORD error = 0;
    EXPECT_TRUE(block_of(r.path, &error).empty());
    EXPECT_EQ(error, r.error);
    // A known fill pattern shows that a failed read leaves the caller's buffer untouched.
    std::vector<std::byte> buffer(64, std::byte{0x5A});
    EXPECT_FALSE(GetFileVersionInfoExW(0, r.path.c_str(), 0, 64, buffer.data()));
    EXPECT_EQ(buffer, std::vector<std::byte>(64, std::byte{0x5A}));
  }
}

// A copy cut by a short buffer is a smaller block: what lies beyond the cut
// is never reached.
TEST(VersionInfo, ShortBufferGivesABlockThatEndsInsideIt) {
  const std::u16string path = platform::os_path(testing_support::build_driver_dir() / "imageres.so");
  const auto whole = block_of(path);
  // Guarantees that a 200-byte buffer really cuts the block short.
  ASSERT_GT(whole.size(), 200u);
  // Larger than the whole block, so a copy that ignored the limit of 200 would overwrite the
  // pattern at index 200 and not run off the vector.
  std::vector<std::byte> cut(whole.size() + 64, std::byte{0x5A});
  ASSERT_TRUE(GetFileVersionInfoExW(0, path.c_str(), 0, 200, cut.data()));
  // The first 16 bits are the root's length. They must hold the cut size, because VerQueryValueW
  // is given no buffer size and relies on this field to know where to stop.
  EXPECT_EQ(load_le<uint16_t>(cut.data()), 200);
  EXPECT_EQ(cut[200], std::byte{0x5A});  // nothing written past len
  void* value = nullptr;
  UINT length = 0;
  // The root still fits: a 6-byte header and a 32-byte key are padded to 40, and the 52 bytes of
  // fixed information end at 92.
  EXPECT_TRUE(VerQueryValueW(cut.data(), u"\\", &value, &length));
  EXPECT_FALSE(VerQueryValueW(cut.data(), u"\\VarFileInfo\\Translation", &value, &length));
  // Five bytes cannot hold even the three 16-bit fields that open a node.
  EXPECT_FALSE(GetFileVersionInfoExW(0, path.c_str(), 0, 5, cut.data()));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_FALSE(GetFileVersionInfoExW(0, path.c_str(), 0, 200, nullptr));
}

// Hand-made blocks whose inner lengths point outside their nodes: the walk
// stops at each node's end. (The root's own length is the one a caller must
// get right; GetFileVersionInfoExW writes it to fit the copy.)
TEST(VersionInfo, QueriesStayInsideDamagedBlocks) {
  // Node: length, value length, type, key, padding, value, children.
  auto node = [](std::u16string key, std::vector<std::byte> value, uint16_t value_length, uint16_t type,
                 std::vector<std::byte> children, int length_delta = 0) {
    // Room for the three header fields, which are filled in last because the length is known only
    // once the children are appended.
    std::vector<std::byte> out(6);
    for (char16_t c : key) {
      out.push_back(std::byte(c & 0xFF));
      out.push_back(std::byte(c >> 8));
    }
    out.push_back(std::byte{0});
    out.push_back(std::byte{0});
    while (out.size() % 4) out.push_back(std::byte{0});
    out.insert(out.end(), value.begin(), value.end());
    while (out.size() % 4) out.push_back(std::byte{0});
    out.insert(out.end(), children.begin(), children.end());
    // The length comes from the bytes really built, so a parent stays correct around a child that
    // lies. The "Ver" leaf takes 14 bytes, padded to 16, plus a 4-byte value, so 20; a delta of
    // 400 claims 420 and one of -10 claims 10.
    store_le<uint16_t>(out.data(), static_cast<uint16_t>(static_cast<int>(out.size()) + length_delta));
    // Stored as given and not derived from value, which lets a row claim 900 for a value of four
    // bytes. For text (type 1) it counts UTF-16 units, so "1" with its terminator is 2.
    store_le<uint16_t>(out.data() + 2, value_length);
    store_le<uint16_t>(out.data() + 4, type);
    return out;
  };
  const std::vector<std::byte> text = {std::byte{'1'}, std::byte{0}, std::byte{0}, std::byte{0}};
  // Shared by the intact row, which shows that the same layout is found when its lengths are true.
  const auto good_leaf = node(u"Ver", text, 2, 1, {});
  const struct {
    const char* name;
    std::vector<std::byte> block;
    bool found;
  } rows[] = {
      {"intact", node(u"VS_VERSION_INFO", {}, 0, 0, node(u"Table", {}, 0, 1, good_leaf)), true},
      {"child longer than its parent",
       node(u"VS_VERSION_INFO", {}, 0, 0, node(u"Table", {}, 0, 1, node(u"Ver", text, 2, 1, {}, 400))),
       false},
      {"child length below its header",
       node(u"VS_VERSION_INFO", {}, 0, 0, node(u"Table", {}, 0, 1, node(u"Ver", text, 2, 1, {}, -10))),
       false},
      {"value past its node",
       node(u"VS_VERSION_INFO", {}, 0, 0, node(u"Table", {}, 0, 1, node(u"Ver", text, 900, 1, {}))),
       false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    void* value = nullptr;
    UINT length = 0;
    // The bytes after the block are poison the walk must never take as data.
    std::vector<std::byte> memory = r.block;
    // The extra bytes belong to the vector, so a walk that strays past the root reads 0xFFFF as
    // lengths, not unowned memory.
    memory.resize(memory.size() + 16, std::byte{0xFF});
    EXPECT_EQ(VerQueryValueW(memory.data(), u"\\Table\\Ver", &value, &length), r.found);
    if (r.found) {
      // Four bytes cover the character and its terminator.
      EXPECT_EQ(std::memcmp(value, u"1", 4), 0);
    }
  }
}

}  // namespace
