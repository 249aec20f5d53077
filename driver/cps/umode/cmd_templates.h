// The job-command template tables: the entries of a template section of
// "cmdmodel.VPD" with their named items, each text cut to its section's
// capacity. An entry's item list and the table end with an element whose
// name is empty, so a lookup that finds nothing lands on that element.
#pragma once

#include <common/modeldata/cmd_file.h>
#include <common/modeldata/vpd_reader.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Text capacities in bytes, the terminating NUL included.
constexpr size_t kBeginPageTextBytes = 512;
constexpr size_t kStartCommandTextBytes = 1024;
constexpr size_t kCmdNameChars = 31;

struct CmdTemplateItem {
  std::string szName;  // at most 31 characters
  std::string szText;  // at most capacity - 1 bytes
};

struct CmdTemplateEntry {
  std::string szName;
  std::vector<CmdTemplateItem> pItems;  // ends with an item whose name is empty
};
// Ends with an entry whose name is empty.
using CmdTemplateTable = std::vector<CmdTemplateEntry>;

// The table of one template section; nullopt when the section is absent or
// cannot be read whole (a damaged section gives no half-built table).
std::optional<CmdTemplateTable> LoadCmdTemplateTable(const VpdReader& reader, std::string_view section,
                                                     size_t text_bytes);

// Index of the first item named name exactly (case counts), or of the
// terminating empty item.
size_t FindCmdEntry(std::span<const CmdTemplateItem> items, std::string_view name);

// The real entries of a table, without its terminating one.
std::span<const CmdTemplateEntry> cmd_entries(const CmdTemplateTable& table);
// The real items of an entry.
std::span<const CmdTemplateItem> cmd_items(const CmdTemplateEntry& entry);

struct PjlEncryptionIds {
  uint32_t key_id = 1;
  uint32_t model_id = 0;
};
// "PJL_Encryption": rows "EncKeyID" and "ModelID" (names ignoring case) as
// decimal numbers, from their leading digits. The ids keep what they held
// when the section is absent or cannot be read.
void ReadPjlEncryption(const VpdReader& reader, PjlEncryptionIds& ids);
// Leading decimal digits of text; none give 0; held to 32 bits.
uint32_t LeadingDecimal(std::string_view text);
