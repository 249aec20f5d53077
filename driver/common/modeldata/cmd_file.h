// Checked walks over the job-command template file ("cmdmodel.VPD"): its
// section records, the entries of a template section with their item chains,
// value sections and the text items of its "Version" section.
#pragma once

#include <common/records/cmd_records.h>
#include <common/modeldata/vpd_reader.h>
#include <common/modeldata/vpd_section.h>

#include <optional>
#include <string>
#include <vector>

// The offset of the section record named name (ASCII case ignored, whole
// names), 0 when absent. A chain that does not move forward is an error.
Result<DWORD> FindCmdSection(const VpdReader& reader, std::string_view name);

struct CmdSection {
  DWORD offset = 0;
  CmdSectionRecord record{};
  CmdSectionInfo info{};  // checked: at most 512 entries, index inside the file

  std::string name() const;
  uint32_t count() const { return info.dwCount; }
};
Result<std::optional<CmdSection>> cmd_find_section(const VpdReader& reader, std::string_view name);
Result<DWORD> cmd_entry_offset(const VpdReader& reader, const CmdSection& section, uint32_t i);

struct CmdItem {
  std::string name;  // the whole 32-byte field up to its NUL
  std::string text;  // UTF-8, up to the first NUL within its length
};
struct CmdEntry {
  std::string name;
  std::vector<CmdItem> items;
};
// The entry record at offset with its item chain.
Result<CmdEntry> cmd_read_entry(const VpdReader& reader, DWORD offset);
// Every entry of a template section, in index order.
Result<std::vector<CmdEntry>> cmd_read_entries(const VpdReader& reader, const CmdSection& section);
// The rows of a value section ("PJL_Encryption").
Result<std::vector<VpdTableRow>> cmd_read_values(const VpdReader& reader, const CmdSection& section);
// The text items of a section, along their chain from the record's first item
// ("Version").
Result<std::vector<VpdText>> cmd_read_text_items(const VpdReader& reader, const CmdSection& section);
