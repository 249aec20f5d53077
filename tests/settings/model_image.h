// Small model data files built in code, in the section layout the readers
// expect: each test states just the sections it needs.
#pragma once

#include <common/tables/model_info.h>
#include <common/modeldata/vpd_reader.h>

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

// A "PaperSize" entry; blocks and margins are copied only with their flags.
struct PaperDef {
  std::string keyword;
  std::u16string display;
  int32_t id = 0;
  int32_t width = 0, length = 0, max_width = 0, max_length = 0;
  std::u16string display2{};
  std::string text{};
  int32_t margins[4] = {0, 0, 0, 0};
  int32_t margins_flag = 0, c_flag = 0, d_flag = 0, a_flag = 0;
  int32_t block_c_first = 0;  // the first word of block C
  int32_t block_d_first = 0;  // the first word of block D
  int32_t feed = 0;
  std::string related{};
  int32_t related_values[3] = {0, 0, 0};
  std::string related_text{};
};

struct OutPaperDef {
  std::string keyword;
  std::u16string display;
  int32_t id = 0;
  int32_t width = 0, length = 0;
  int32_t out1 = 0, out2 = 0;
};

struct WatermarkDef {
  std::string keyword;
  std::u16string title, text, font;
  int16_t style = 0;
  uint16_t size = 0;
  int16_t angle = 0;
  int32_t x = 0, y = 0;
  uint16_t frame = 0;
};

struct MachineDef {
  std::string name;
  std::vector<std::pair<std::string, std::string>> pairs;
};

class ModelImage {
 public:
  using Pairs = std::vector<std::pair<std::string, std::string>>;

  ModelImage& text_section(const std::string& name, const Pairs& keyword_and_text, int default_item = 0);
  // Texts beyond ASCII.
  ModelImage& wide_text_section(const std::string& name,
                                const std::vector<std::pair<std::string, std::u16string>>& keyword_and_text,
                                int default_item = 0);
  // Items of a key and an ANSI text, reached through the index.
  ModelImage& ansi_text_section(const std::string& name, const Pairs& key_and_text);
  ModelImage& option_section(const std::string& name, const std::vector<OptionDef>& options, int default_item = 0);
  ModelImage& tray_section(const std::string& name, const std::vector<TrayDef>& entries, int default_item = 0);
  ModelImage& resolution_section(const std::string& name, const std::vector<ResolutionDef>& entries,
                                 int default_item = 0);
  ModelImage& short_section(const std::string& name, const std::vector<ShortDef>& entries, int default_item = 0);
  ModelImage& paper_section(const std::vector<PaperDef>& papers, int default_item = 0);
  ModelImage& outpaper_section(const std::vector<OutPaperDef>& papers, int default_item = 0);
  ModelImage& watermark_section(const std::vector<WatermarkDef>& presets, int default_item = 0);
  // Key/value rows of 64 bytes (32-byte values), or of 288 (256-byte values).
  ModelImage& table_section(const std::string& name, const Pairs& rows, size_t row_size = 64);
  ModelImage& range_section(const std::string& name, int32_t min, int32_t max, int32_t dflt);
  ModelImage& machine_section(const std::vector<MachineDef>& machines);
  // A section whose first item begins with word.
  ModelImage& word_section(const std::string& name, uint32_t word);
  // A section of one item of exactly these bytes.
  ModelImage& item_section(const std::string& name, std::vector<unsigned char> fixed);

  // Damage to the last section added, as a broken file would have it.
  enum class Damage {
    NoDefault,      // the descriptor names no default item
    EntryPastEnd,   // the last item's index entry points past the end of the file
    CountPastFile,  // the item count is larger than any file could hold
    ChainBack,      // the second item's next-item link points back at the first (three items or more)
  };
  ModelImage& damage(Damage kind);

  std::vector<std::byte> bytes() const;
  // A reader over the image in memory.
  UniqueVpdReader open() const;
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
    std::vector<Damage> damage{};
  };
  SectionDef& fixed_entries(const std::string& name, int default_item) {
    sections_.push_back(SectionDef{name, {}, default_item, {}, {}});
    return sections_.back();
  }
  std::vector<SectionDef> sections_;
};

// An image opened and its capability record built, as uiproc builds it.
struct BuiltModel {
  explicit BuiltModel(const ModelImage& image)
      : reader(image.open()), info(BuildModelInfo(r(), {ModelInfoVariant::UiProc, 1})) {}
  const VpdReader& r() const { return *reader.get(); }
  UniqueVpdReader reader;
  std::unique_ptr<ModelInfo> info;
};

}  // namespace settings_test
