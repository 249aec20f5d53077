// Small model data files built in code, in the section layout the readers
// expect: each test states just the sections it needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace settings_test {

struct OptionDef {
  std::string keyword;
  std::u16string display;
  int32_t value = 0;
  std::string text;  // up to 128 bytes
};

struct TrayDef {
  std::string keyword;
  std::u16string display;
  int32_t value = 0;
  int32_t flags = 0;
  std::string text;  // up to 128 bytes; "Collate" reads it as two 64-byte texts
};

struct ResolutionDef {
  std::string keyword;
  std::u16string display;
  int32_t h = 0, v = 0, hv = 0, bits = 0;
};

struct ShortDef {
  std::string keyword;
  std::u16string display;
  int32_t value = 0;
  int32_t words[3] = {0, 0, 0};
};

struct MachineDef {
  std::string name;
  std::vector<std::pair<std::string, std::string>> pairs;
};

class ModelImage {
 public:
  using Pairs = std::vector<std::pair<std::string, std::string>>;

  ModelImage& text_section(const std::string& name, const Pairs& keyword_and_text, int default_item = 0);
  ModelImage& option_section(const std::string& name, const std::vector<OptionDef>& options, int default_item = 0);
  ModelImage& tray_section(const std::string& name, const std::vector<TrayDef>& entries);
  ModelImage& resolution_section(const std::string& name, const std::vector<ResolutionDef>& entries);
  ModelImage& short_section(const std::string& name, const std::vector<ShortDef>& entries);
  // Key/value rows of 64 bytes.
  ModelImage& table_section(const std::string& name, const Pairs& rows);
  ModelImage& range_section(const std::string& name, int32_t min, int32_t max, int32_t dflt);
  ModelImage& machine_section(const std::vector<MachineDef>& machines);
  // A section whose first item begins with word.
  ModelImage& word_section(const std::string& name, uint32_t word);

  std::vector<std::byte> bytes() const;
  // Writes the image to a file and returns its path.
  std::filesystem::path write(const std::filesystem::path& dir, const std::string& name = "devproc.VPD") const;

 private:
  struct Section;
  struct Item {
    std::vector<unsigned char> fixed;                   // the entry's own bytes
    std::vector<std::pair<size_t, std::string>> ansi;   // (offset in fixed, text) to place and point at
    std::vector<std::pair<size_t, std::u16string>> wide;
    bool chained = false;                               // a text item: offset 12 points at the next one
  };
  struct SectionDef {
    std::string name;
    std::vector<Item> items;
    int default_item = 0;
    std::vector<unsigned char> range;  // 48 bytes for range sections
    std::vector<unsigned char> tail;   // data the items point into (table rows, machine pairs)
    bool table = false;                // item 0 is a table head pointing at the tail
  };
  std::vector<SectionDef> sections_;
};

}  // namespace settings_test
