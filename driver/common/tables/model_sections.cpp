/*
 * Gives the table builders plain optionals in place of the reader's results. A section that is
 * absent and one that cannot be read both come back as nullopt, but the second also leaves its
 * error in the record's damaged_sections. The table and range readers go through the section
 * lookup first, so a lookup error is noted there and they note only their own read errors. The
 * default-number reader takes no record and therefore fails silently.
 */
#include <common/tables/model_sections.h>

#include <platform/byte_reader.h>

std::nullopt_t note_damage(ModelInfo& info, Error error) {
  info.damaged_sections.push_back(std::move(error));
  return std::nullopt;
}

std::optional<VpdSection> find_model_section(const VpdReader& reader, ModelInfo& info, std::string_view name) {
  auto section = vpd_find_section(reader, name);
  if (!section) return note_damage(info, section.error());
  // The lookup can succeed and still hold no section; that empty optional is passed on without a
  // note, because absence is normal.
  return *section;
}

std::optional<std::vector<VpdTableRow>> read_model_table(const VpdReader& reader, ModelInfo& info,
                                                         std::string_view name, DWORD row_size) {
  auto section = find_model_section(reader, info, name);
  if (!section) return std::nullopt;
  auto rows = vpd_read_table(reader, *section, row_size);
  if (!rows) return note_damage(info, rows.error());
  return std::move(*rows);
}

std::optional<VpdRange> read_model_range(const VpdReader& reader, ModelInfo& info, std::string_view name) {
  auto section = find_model_section(reader, info, name);
  if (!section) return std::nullopt;
  auto range = VPD_ReadRange(reader, section->offset + kVpdRangeAt);
  if (!range) return note_damage(info, range.error());
  return *range;
}

std::optional<int32_t> read_default_number(const VpdReader& reader, std::string_view section, DWORD entry_size,
                                           DWORD position) {
  auto found = vpd_find_section(reader, section);
  if (!found || !*found) return std::nullopt;
  const DWORD at = (*found)->info.dwDefaultItem;
  if (at == 0) return std::nullopt;  // offset 0 is the file header, never an entry
  std::vector<std::byte> entry(entry_size);
  if (!VPD_ReadBlock(reader, at, entry)) return std::nullopt;
  auto number = ByteReader(entry, "model data").le_at<int32_t>(position, "the default's number");
  if (!number) return std::nullopt;
  return *number;
}
