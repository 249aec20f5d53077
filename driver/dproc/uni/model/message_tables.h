// The six message tables: message boxes, change confirmations, prohibition
// warnings, stop-icon tooltips, status-icon tooltips and hints. Each holds
// 999 slots of 290 characters; the model data section of the same name gives
// the texts, slot n from the keyword whose digits read n.
#pragma once

#include <common/modeldata/text_section.h>
#include <common/modeldata/vpd_reader.h>

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

struct MsgStrTable {
  char16_t slot[kMsgSlots][kMsgSlotChars];
};
static_assert(sizeof(MsgStrTable) == kMsgSlots * kMsgSlotChars * 2);

// In the order start-up allocates them and the model data pass fills them.
enum class MsgTable { MessageStr, ChgMessageStr, CstMessageStr, ToolChipStr, ViewTipsStr, HintStr };
inline constexpr std::array<std::string_view, 6> kMsgTableSections = {
    "MessageStr", "ChgMessageStr", "CstMessageStr", "ToolChipStr", "ViewTipsStr", "HintStr"};

// Fills table from the text items of section along their chain; a later item
// for the same slot replaces the text of an earlier one unless its own text is
// empty. Texts are cut to 289 characters on a code-point boundary. Null
// table (one start-up could not allocate): nothing. False, with the table
// untouched, when the section is missing or cannot be read.
bool FillMsgStrTable(const VpdReader& reader, std::string_view section, MsgStrTable* table);

// The text of a slot, up to its NUL; empty for a missing table or slot.
std::u16string_view message_text(const MsgStrTable* table, size_t slot);

// The process-wide tables; null until allocated, and when allocation failed.
MsgStrTable* message_table(MsgTable which);
// Zeroed tables, in order; one that cannot be allocated stays null.
void allocate_message_tables();
void free_message_tables();
