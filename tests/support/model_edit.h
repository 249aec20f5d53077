// The one way tests edit a compiled model file.
//
// EditedModel: copies of the compiled model data with some sections edited:
// the built devproc.VPD is dumped to text by vpdc, sections are replaced,
// removed or given other rows, and the text is compiled again into a
// platform root's driver folder. A test states only what differs from the
// real model.
//
// ModelBytes: the damage a compiler never writes (an offset past the end, a
// count too large), made on the bytes of a compiled or built file at a place
// found by section or by text, then installed in place of the file.
//
// An installed model file is a link to the build's copy: both replace it,
// never write through it.
#pragma once

#include "support/vpdc_cache.h"

#include <common/modeldata/vpd_reader.h>
#include <common/modeldata/vpd_section.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testing_support {

namespace fs = std::filesystem;

inline std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

class EditedModel {
 public:
  // The real model as vpdc dumps it (once per program).
  explicit EditedModel(const fs::path& compiled) {
    static const std::string dumped = dump(compiled);
    std::istringstream in(dumped);
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line[0] == '[') blocks_.push_back({name_of(line), {}});
      (blocks_.empty() ? head_ : blocks_.back().lines).push_back(line);
    }
  }

  // A whole section "[Name] kind\n...": replaces the section of that name or
  // joins the end.
  EditedModel& section(const std::string& text) {
    std::istringstream in(text);
    Block block;
    std::string line;
    while (std::getline(in, line)) block.lines.push_back(line);
    block.name = name_of(block.lines.at(0));
    for (auto& b : blocks_)
      if (b.name == block.name) {
        b = block;
        return *this;
      }
    blocks_.push_back(block);
    return *this;
  }

  EditedModel& remove(const std::string& name) {
    std::erase_if(blocks_, [&](const Block& b) { return b.name == name; });
    return *this;
  }

  // "KEY = value" in a section: replaces the row of that key or joins the
  // section's end; an empty value removes the row.
  EditedModel& row(const std::string& name, const std::string& key, const std::string& value) {
    for (auto& b : blocks_) {
      if (b.name != name) continue;
      std::erase_if(b.lines, [&](const std::string& l) { return key_of(l) == key; });
      if (!value.empty()) b.lines.push_back(key + " = " + value);
      return *this;
    }
    ADD_FAILURE() << "no section " << name;
    return *this;
  }

  // Compiles the text into driver_dir/devproc.VPD (the installed file is a
  // link to the build's copy: it is replaced, never written through).
  void install(const fs::path& driver_dir) const {
    const fs::path text = driver_dir / "edited.vpds", out = driver_dir / "devproc.VPD";
    {
      std::ofstream o(text);
      for (const auto& l : head_) o << l << "\n";
      for (const auto& b : blocks_)
        for (const auto& l : b.lines) o << l << "\n";
    }
    ASSERT_TRUE(compile_model(PRINTHOST_VPDC, {text}, out));
  }

 private:
  static std::string dump(const fs::path& compiled) {
    const fs::path text = fs::temp_directory_path() / ("edited_model_" + std::to_string(::getpid()) + ".vpds");
    const std::string command = quoted(PRINTHOST_VPDC) + " dump " + quoted(compiled) + " > " + quoted(text);
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(text);
    std::stringstream all;
    all << in.rdbuf();
    fs::remove(text);
    return all.str();
  }
  struct Block {
    std::string name;
    std::vector<std::string> lines;
  };
  static std::string name_of(const std::string& header) { return header.substr(1, header.find(']') - 1); }
  static std::string key_of(const std::string& line) {
    const size_t eq = line.find(" =");
    if (eq == std::string::npos || line.empty() || line[0] == '#' || line[0] == '[') return {};
    return line.substr(0, line.find_last_not_of(' ', eq) + 1);
  }
  std::vector<std::string> head_;
  std::vector<Block> blocks_;
};

// The model with A4 and the user size given at 600 dpi as a printer of this
// class often gives them: 4960 x 7016 dots for A4, a margin of 100 dots; the
// output paper list offers the user size.
inline EditedModel& with_papers_in_dots(EditedModel& m) {
  const std::string margin = " margins_flag=1 margins=\"42 42 42 42\" margin_dots_flag=1 margin_resolution=600 "
                             "margin_dots=100 margin_resolution2=1200 margin_dots2=198";
  m.row("PaperSize", "A4",
        "\"A4\" id=9 width=2100 length=2970 dots_flag=1 width_dots=4960 length_dots=7016 resolution2=1200 "
        "width_dots2=9921 length_dots2=14031" + margin +
            " display2=\"210 x 297 mm\" text=\"%s{NS(mspsk)}ISOA4\" related=\"A5\" "
            "related_values=\"11 1480 2100\" related_text=\"%s{NS(mspsk)}ISOA5\"");
  m.row("PaperSize", "UserPaper",
        "\"Custom Size\" id=256 width=900 length=1390 max_width=3200 max_length=12000" + margin +
            " display2=\"Custom\" text=\"%s{NS(zqpse)}UserPaper\"");
  // An output paper list that offers the user size too.
  m.row("OutPaperSize", "OutUserPaper",
        "\"Custom Size\" id=256 width=900 length=1390 max_width=3200 max_length=12000" + margin +
            " display2=\"Custom\"");
  return m;
}

class ModelBytes {
 public:
  explicit ModelBytes(std::vector<std::byte> bytes) : bytes_(std::move(bytes)) {}
  // The bytes of a compiled file.
  static ModelBytes read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::vector<char> c((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(c.empty()) << "cannot read " << p;
    std::vector<std::byte> out(c.size());
    if (!c.empty()) std::memcpy(out.data(), c.data(), c.size());
    return ModelBytes(std::move(out));
  }

  const std::vector<std::byte>& bytes() const { return bytes_; }
  size_t size() const { return bytes_.size(); }
  uint32_t dword(size_t at) const {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint32_t>(bytes_.at(at + i));
    return v;
  }

  // Where a section of a model file lies.
  VpdSection section(const std::string& name) const {
    auto reader = VPD_OpenImage(bytes_);
    EXPECT_TRUE(reader);
    if (!reader) return VpdSection{};
    auto found = vpd_find_section(*reader->get(), name);
    EXPECT_TRUE(found && *found) << name;
    return found && *found ? **found : VpdSection{};
  }
  // Where text first stands (size() when nowhere, which fails the test).
  size_t find(std::string_view text) const {
    const auto* first = reinterpret_cast<const std::byte*>(text.data());
    const auto it = std::search(bytes_.begin(), bytes_.end(), first, first + text.size());
    EXPECT_NE(it, bytes_.end()) << text;
    return static_cast<size_t>(it - bytes_.begin());
  }

  ModelBytes& put_dword(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_.at(at + i) = static_cast<std::byte>(v >> (8 * i));
    return *this;
  }
  ModelBytes& put_byte(size_t at, uint8_t v) {
    bytes_.at(at) = static_cast<std::byte>(v);
    return *this;
  }

  // The bytes in place of the file at p.
  void install(const fs::path& p) const {
    fs::remove(p);
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes_.data()), static_cast<std::streamsize>(bytes_.size()));
    EXPECT_TRUE(out.good()) << "cannot write " << p;
  }

 private:
  std::vector<std::byte> bytes_;
};

}  // namespace testing_support
