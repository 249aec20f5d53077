#include "message_tables.h"

#include <common/modeldata/text_section.h>

#include <platform/memory.h>
#include <platform/text.h>

#include <memory>

namespace {

// Six tables of over half a megabyte each, made and freed on every load:
// blocks of whole pages, which the platform keeps for the next load once
// freed, where the C library would hand back fresh pages from the system
// each time.
struct FreeTable {
  void operator()(MsgStrTable* table) const { VirtualFree(table, 0, MEM_RELEASE); }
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
    table.reset(static_cast<MsgStrTable*>(VirtualAlloc(nullptr, sizeof(MsgStrTable), MEM_COMMIT | MEM_RESERVE,
                                                       PAGE_READWRITE)));
  }
}

void free_message_tables() {
  for (auto& table : g_tables) table.reset();
}
