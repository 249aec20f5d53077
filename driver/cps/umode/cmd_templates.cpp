/*
 * Turns one section of the command file into a table of named entries and items, and answers
 * lookups on it. Loading goes from the section to its raw entries to copies cut to size, and stops
 * before building anything when either read fails. The empty elements appended at the end are what
 * FindCmdEntry stops on and what cmd_entries and cmd_items leave off, so these must change
 * together.
 */
#include "cmd_templates.h"

#include <platform/text.h>

#include <limits>

namespace {

std::string cut(std::string text, size_t max) {
  if (text.size() > max) text.resize(max);
  return text;
}

}  // namespace

std::optional<CmdTemplateTable> LoadCmdTemplateTable(const VpdReader& reader, std::string_view section,
                                                     size_t text_bytes) {
  auto found = cmd_find_section(reader, section);
  if (!found || !*found) return std::nullopt;
  auto entries = cmd_read_entries(reader, **found);
  if (!entries) return std::nullopt;
  CmdTemplateTable table;
  table.reserve(entries->size() + 1);
  for (auto& e : *entries) {
    CmdTemplateEntry entry;
    entry.szName = cut(std::move(e.name), kCmdNameChars);
    entry.pItems.reserve(e.items.size() + 1);
    // One byte of the capacity belongs to the NUL, so 1024 keeps 1023 bytes of text. A capacity of
    // 0 would wrap around and cut nothing.
    for (auto& item : e.items)
      entry.pItems.push_back({cut(std::move(item.name), kCmdNameChars), cut(std::move(item.text), text_bytes - 1)});
    entry.pItems.emplace_back();
    table.push_back(std::move(entry));
  }
  table.emplace_back();
  table.back().pItems.emplace_back();
  return table;
}

// On a span without the terminator, such as cmd_items returns, a miss gives size(), which must not
// be used as an index.
size_t FindCmdEntry(std::span<const CmdTemplateItem> items, std::string_view name) {
  size_t i = 0;
  for (; i < items.size() && !items[i].szName.empty(); ++i)
    if (items[i].szName == name) return i;
  return i;
}

std::span<const CmdTemplateEntry> cmd_entries(const CmdTemplateTable& table) {
  return std::span(table).first(table.empty() ? 0 : table.size() - 1);
}

std::span<const CmdTemplateItem> cmd_items(const CmdTemplateEntry& entry) {
  return std::span(entry.pItems).first(entry.pItems.empty() ? 0 : entry.pItems.size() - 1);
}

uint32_t LeadingDecimal(std::string_view text) {
  uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    v = v * 10 + static_cast<uint64_t>(c - '0');
    // Testing after each digit keeps v small enough for the next multiplication: "4294967296"
    // returns 4294967295 at its last digit.
    if (v > std::numeric_limits<uint32_t>::max()) return std::numeric_limits<uint32_t>::max();
  }
  return static_cast<uint32_t>(v);
}

void ReadPjlEncryption(const VpdReader& reader, PjlEncryptionIds& ids) {
  auto found = cmd_find_section(reader, "PJL_Encryption");
  if (!found || !*found || (*found)->count() == 0) return;
  auto rows = cmd_read_values(reader, **found);
  if (!rows) return;
  for (const auto& row : *rows) {
    if (platform::iequals_ascii(row.key, "EncKeyID")) ids.key_id = LeadingDecimal(row.value);
    else if (platform::iequals_ascii(row.key, "ModelID")) ids.model_id = LeadingDecimal(row.value);
  }
}
