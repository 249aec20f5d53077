/*
 * Finds a named section and reads its text items along their chain, giving nullopt if either step
 * fails.
 */
#include <common/text_section.h>

std::optional<std::vector<VpdText>> read_text_section(const VpdReader& reader, std::string_view section) {
  auto found = vpd_find_section(reader, section);
  if (!found || !*found) return std::nullopt;
  auto items = vpd_read_text_items(reader, **found, VpdWalk::Chain);
  if (!items) return std::nullopt;
  return std::move(*items);
}
