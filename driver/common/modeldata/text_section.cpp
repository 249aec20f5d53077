/*
 * Helpers for the model data's message texts: reading a section, finding a message's slot and
 * expanding line breaks.
 */
#include <common/modeldata/text_section.h>

// An absent section and an unreadable one both give nullopt.
std::optional<std::vector<VpdText>> read_text_section(const VpdReader& reader, std::string_view section) {
  auto found = vpd_find_section(reader, section);
  if (!found || !*found) return std::nullopt;
  auto items = vpd_read_text_items(reader, **found, VpdWalk::Chain);
  if (!items) return std::nullopt;
  return std::move(*items);
}

// Uses the first run of digits: "Msg012x7" gives 12, and a keyword without digits gives 0.
std::optional<size_t> message_slot(std::string_view keyword) {
  size_t i = 0;
  while (i < keyword.size() && (keyword[i] < '0' || keyword[i] > '9')) ++i;
  size_t slot = 0;
  // Stop as soon as the number leaves the table: a long run of digits must
  // not wrap round into a slot.
  for (; i < keyword.size() && keyword[i] >= '0' && keyword[i] <= '9'; ++i) {
    slot = slot * 10 + static_cast<size_t>(keyword[i] - '0');
    if (slot >= kMsgSlots) return std::nullopt;
  }
  return slot;
}

void expand_line_breaks(std::span<char16_t> text, LineBreaks style) {
  const char16_t first = style == LineBreaks::BlankLineFeed ? u' ' : u'\r';
  // Two characters replace two, so the text keeps its length; the scan ends at a NUL or the span's
  // end.
  for (size_t i = 0; i + 1 < text.size() && text[i] != u'\0'; ++i) {
    if (text[i] == u'\\' && text[i + 1] == u'n') {
      text[i] = first;
      text[i + 1] = u'\n';
      ++i;
    }
  }
}
