#include "message_tables.h"

#include <common/text_section.h>

#include <platform/text.h>

#include <cstdlib>
#include <memory>
#include <new>

namespace {

// Six tables of over half a megabyte each, made and freed on every load:
// calloc hands out fresh pages already zero, so only the pages a text lands
// in are ever touched, where a zeroing new would write every page.
struct FreeTable {
  void operator()(MsgStrTable* table) const { std::free(table); }
};
std::unique_ptr<MsgStrTable, FreeTable> g_tables[kMsgTableSections.size()];

}  // namespace

bool FillMsgStrTable(const VpdReader& reader, std::string_view section, MsgStrTable* table) {
  if (!table) return false;
  auto items = read_text_section(reader, section);
  if (!items) return false;
  for (const auto& item : *items) {
    if (item.text.empty()) continue;
    auto slot = message_slot(item.keyword);
    if (!slot) continue;
    platform::copy_to_fixed(std::span<char16_t>(table->slot[*slot]), item.text);
  }
  return true;
}

std::u16string_view message_text(const MsgStrTable* table, size_t slot) {
  if (!table || slot >= kMsgSlots) return {};
  return platform::from_fixed(std::span<const char16_t>(table->slot[slot]));
}

MsgStrTable* message_table(MsgTable which) { return g_tables[static_cast<size_t>(which)].get(); }

void allocate_message_tables() {
  for (auto& table : g_tables) {
    if (table) continue;
    table.reset(static_cast<MsgStrTable*>(std::calloc(1, sizeof(MsgStrTable))));
  }
}

void free_message_tables() {
  for (auto& table : g_tables) table.reset();
}
