/*
 * Fills the option and machine tables of a model record from the sections of the model data file,
 * and looks up the default choice of a feature. Most loaders only pair a section name with a
 * record member and leave the work to the shared table loader; those with special entry layouts
 * pass a callback that fills one row, and those whose values come from the keyword pass a function
 * that computes the value. The default lookups take a finished table as argument, so the matching
 * loader has to run before them.
 */
#include <common/tables/option_tables.h>

#include <common/tables/model_info.h>
#include <common/tables/model_sections.h>
#include <common/records/record_text.h>
#include <common/tables/table_loader.h>

#include <platform/text.h>

#include <cstring>
#include <new>

namespace {

using table_loader::allocate_rows;
using table_loader::copy_text;
using table_loader::damaged;
using table_loader::load_option_table;
using table_loader::load_table;
using table_loader::load_text_item_table;
using table_loader::read_names;
using table_loader::set_keyword;

// A machine entry of "MachineInfo" and its key/value pairs.
struct VpdMachineEntry {
  // The layout as stored in the file: a fixed-size name, then the number of pairs and the file
  // offset where they start. The pairs lie elsewhere in one unbroken run, and the asserts below
  // pin the layout because the record is read as it stands.
  char szName[16];
  Le<uint32_t> dwPairs;
  Le<uint32_t> dwPairsAt;
};
static_assert(sizeof(VpdMachineEntry) == 24);
static_assert(offsetof(VpdMachineEntry, dwPairs) == 16);
static_assert(offsetof(VpdMachineEntry, dwPairsAt) == 20);

// The 32 bytes of a pair are also the step from one pair to the next and the divisor in the bounds
// check of the machine loader, so a change of size would shift every pair after the first.
struct VpdMachinePair {
  char szKey[16];
  char szValue[16];
};
static_assert(sizeof(VpdMachinePair) == 32);

// The last digit of a level keyword ("Smoothing_Level2" is level 2); 0 without one.
int32_t last_digit(std::string_view keyword) {
  // The index is tested before it is lowered, so the body sees size - 1 down to 0 and an empty
  // keyword never enters it. Only one digit counts: a keyword ending in "12" gives 2.
  for (size_t i = keyword.size(); i-- > 0;)
    if (keyword[i] >= '0' && keyword[i] <= '9') return keyword[i] - '0';
  return 0;
}

// Builds a row at compile time from a string literal. N includes the closing NUL, so "AutoBinding"
// has N = 12 and the assert makes sure that the NUL fits into the keyword field too. The display
// name stays empty.
template <size_t N>
constexpr OptionItem binding_row(const char (&keyword)[N], int32_t value) {
  static_assert(N <= sizeof(OptionHead::szKeyword));
  OptionItem row{};
  row.head.cbSize = sizeof(OptionItem);
  for (size_t i = 0; i < sizeof keyword; ++i) row.head.szKeyword[i] = keyword[i];
  row.head.nValue = value;
  row.head.wIconId = kOptionIconId;
  return row;
}

// These rows have no closing empty row, so the table must be walked by its length, as the span and
// the loop in the binding-edge loader do.
constexpr OptionItem kBindingTable[] = {
    binding_row("AutoBinding", 14),
    binding_row("LeftBinding", 15),
    binding_row("RightBinding", 16),
    binding_row("TopBinding", 17),
};

}  // namespace

std::span<const OptionItem> builtin_binding_table() { return kBindingTable; }

// In this group the record member decides the row kind, so the member's type and the layout of the
// section's entries have to match. Changing the row type of a member changes how its section is
// loaded.
void LoadOutputTray(const VpdReader& reader, ModelInfo* info) {
  load_option_table(reader, info, "OutputTray", &ModelInfo::pOutputTray);
}
void LoadMediaWeight(const VpdReader& reader, ModelInfo* info) {
  load_option_table(reader, info, "MediaWeight", &ModelInfo::pMediaWeight);
}
void LoadMediaColor(const VpdReader& reader, ModelInfo* info) {
  load_option_table(reader, info, "MediaColor", &ModelInfo::pMediaColor);
}
// Combination and folding choices are drawn without the warning icon.
void LoadCombination(const VpdReader& reader, ModelInfo* info) {
  load_option_table(reader, info, "Combination", &ModelInfo::pCombination, 0);
}
void LoadFolding(const VpdReader& reader, ModelInfo* info) {
  load_option_table(reader, info, "Folding", &ModelInfo::pFolding, 0);
}
void LoadHolePunch(const VpdReader& reader, ModelInfo* info) {
  load_option_table(reader, info, "HolePunch", &ModelInfo::pHolePunch);
}
void LoadOutputOrder(const VpdReader& reader, ModelInfo* info) {
  load_option_table(reader, info, "OutputOrder", &ModelInfo::pOutputOrder);
}
void LoadPerPageListPrintType(const VpdReader& reader, ModelInfo* info) {
  load_option_table(reader, info, "PerPageListPrintType", &ModelInfo::pPerPageListPrintType);
}
void LoadMediaPrePunched(const VpdReader& reader, ModelInfo* info) {
  load_option_table(reader, info, "MediaPrePunched", &ModelInfo::pMediaPrePunched);
}
void LoadStaple(const VpdReader& reader, ModelInfo* info) {
  load_option_table(reader, info, "Staple", &ModelInfo::pStaple);
}
void LoadPerPageListStaple(const VpdReader& reader, ModelInfo* info) {
  load_option_table(reader, info, "PerPageListStaple", &ModelInfo::pPerPageListStaple);
}
void LoadOutputMethod(const VpdReader& reader, ModelInfo* info) {
  load_option_table(reader, info, "OutputMethod", &ModelInfo::pOutputMethod);
}
void LoadOvlFormLocation(const VpdReader& reader, ModelInfo* info) {
  load_option_table(reader, info, "OvlForm_Location", &ModelInfo::pOvlForm_Location);
}
void LoadProfLocation(const VpdReader& reader, ModelInfo* info) {
  load_option_table(reader, info, "Prof_Location", &ModelInfo::pProf_Location);
}
void LoadOHPInterleave(const VpdReader& reader, ModelInfo* info) {
  load_option_table(reader, info, "OHP_Interleave", &ModelInfo::pOHP_Interleave);
}
void LoadPaperArrangement(const VpdReader& reader, ModelInfo* info) {
  load_option_table(reader, info, "PaperArrangement", &ModelInfo::pPaperArrangement);
}
void LoadDoubleSides(const VpdReader& reader, ModelInfo* info) {
  load_option_table(reader, info, "DoubleSides", &ModelInfo::pDoubleSides);
}

void LoadTabPaperPaperSize(const VpdReader& reader, ModelInfo* info) {
  load_table<TabPaperItem>(reader, info, "TabPaperPaperSize", &ModelInfo::pTabPaperPaperSize, true,
                           [&](TabPaperItem& row, DWORD at, size_t) -> Status {
                             // The entry holds its keyword and display name as file offsets, which
                             // read_names follows to fill the row. The three words after that are
                             // taken in fixed order: width, length, horizontal offset.
                             auto entry = VPD_ReadRecord<VpdShortEntry>(reader, at);
                             if (!entry) return entry.error();
                             if (Status s = read_names(reader, entry->dwKeyword, entry->dwDisplay, row); !s) return s;
                             row.head.nValue = entry->nValue;
                             row.head.wIconId = kOptionIconId;
                             row.nTabPaperWidth = entry->nWord[0];
                             row.nTabPaperLength = entry->nWord[1];
                             row.nTabHorzOffset = entry->nWord[2];
                             return {};
                           });
}

void LoadCollate(const VpdReader& reader, ModelInfo* info) {
  load_table<CollateItem>(reader, info, "Collate", &ModelInfo::pCollate, true,
                          [&](CollateItem& row, DWORD at, size_t) -> Status {
                            // Collate entries share the layout of tray entries. Only the keyword
                            // is fetched through an offset; the two texts sit inside the entry
                            // itself, in one field, the first from position 0 and the second from
                            // position 64.
                            auto entry = VPD_ReadTrayEntry(reader, at);
                            if (!entry) return entry.error();
                            auto keyword = VPD_ReadStringA(reader, entry->dwKeyword);
                            if (!keyword) return keyword.error();
                            set_keyword(row.head.szKeyword, *keyword);
                            row.head.nValue = entry->nValue;
                            row.head.wIconId = kOptionIconId;
                            row.nCollateKind = entry->nFlags;
                            copy_text(row.szCollateText1, entry->szText, 0);
                            copy_text(row.szCollateText2, entry->szText, 64);
                            return {};
                          });
}

void LoadResolution(const VpdReader& reader, ModelInfo* info) {
  load_table<ResolutionItem>(reader, info, "Resolution", &ModelInfo::pResolution, true,
                             [&](ResolutionItem& row, DWORD at, size_t position) -> Status {
                               auto entry = VPD_ReadBlock36(reader, at);
                               if (!entry) return entry.error();
                               if (Status s = read_names(reader, entry->dwKeyword, entry->dwDisplay, row); !s) return s;
                               // The value is the row's position in the section and not a number
                               // stored in the entry, so reordering the section changes the value
                               // of each resolution that moves.
                               row.head.nValue = static_cast<int32_t>(position);
                               row.head.wIconId = kOptionIconId;
                               row.nResoH = static_cast<int16_t>(entry->nResoH.get());
                               row.nResoV = static_cast<int16_t>(entry->nResoV.get());
                               row.nResoHV = static_cast<int16_t>(entry->nResoHV.get());
                               const int32_t bits = entry->nColorBits;
                               // Only 1 and 24 bits are accepted as they are; any other depth,
                               // such as 0 or 8, becomes 24.
                               row.nColorBits = static_cast<int16_t>(bits == 1 || bits == 24 ? bits : 24);
                               return {};
                             });
}

void LoadNMEDensity(const VpdReader& reader, ModelInfo* info) {
  // The value is derived from the keyword, ignoring ASCII case: light 1, dark 3, and 2 for the
  // rest, so an unknown keyword still gets a usable middle density.
  load_text_item_table(reader, info, "NME_Density", &ModelInfo::pNME_Density, [](std::string_view keyword) {
    if (platform::iequals_ascii(keyword, "NME_Density_Light")) return 1;
    if (platform::iequals_ascii(keyword, "NME_Density_Dark")) return 3;
    return 2;  // "NME_Density_Normal" and anything unknown
  });
}

void LoadSmoothingOp(const VpdReader& reader, ModelInfo* info) {
  load_text_item_table(reader, info, "Smoothing_op", &ModelInfo::pSmoothing_op, last_digit);
}

void LoadThinningOp(const VpdReader& reader, ModelInfo* info) {
  load_text_item_table(reader, info, "Thinning_op", &ModelInfo::pThinning_op, last_digit);
}

void LoadBindingEdgeMFP(const VpdReader& reader, ModelInfo* info, bool number_rows) {
  load_text_item_table(reader, info, "BindingEdge_MFP", &ModelInfo::pBindingEdge_MFP,
                       [number_rows](std::string_view keyword) -> int32_t {
                         // With numbering off every row gets 0. With it on, "TopBinding" gets 17
                         // from the built-in table, and a keyword that table does not know gets 0.
                         if (!number_rows) return 0;
                         for (const auto& row : kBindingTable)
                           if (keyword_equals(row.head.szKeyword, keyword)) return row.head.nValue;
                         return 0;
                       });
}

// Builds the table in a local and hands it to the record only at the end. An unreadable entry or
// pair therefore drops the whole table, leaving the record's count and pointer as they were, and
// the rows filled so far are freed on return.
void LoadMachineInfo(const VpdReader& reader, ModelInfo* info) {
  if (!info) return;
  auto section = find_model_section(reader, *info, "MachineInfo");
  if (!section) return;
  auto offsets = vpd_item_offsets(reader, *section, VpdWalk::Index);
  if (!offsets) {
    note_damage(*info, offsets.error());
    return;
  }
  // One row more than there are machines; the loop never writes the last one, which closes the
  // table.
  auto table = allocate_rows<MachineRow>(offsets->size() + 1);
  if (!table) return;
  for (size_t i = 0; i < offsets->size(); ++i) {
    auto entry = VPD_ReadRecord<VpdMachineEntry>(reader, (*offsets)[i]);
    if (!entry) {
      note_damage(*info, damaged("MachineInfo", i, entry.error()));
      return;
    }
    MachineRow& row = table[i];
    // Names, keys and values keep at most 15 characters.
    write_ansi_field(row.szMachine, read_ansi_field(entry->szName));
    const uint32_t pairs = entry->dwPairs;
    const DWORD pairs_at = entry->dwPairsAt;
    const DWORD size = VPD_FileSize(reader);
    // The first test keeps the subtraction from wrapping below zero, and dividing instead of
    // multiplying keeps a huge count from overflowing. With a file of 1000 bytes and pairs at 900,
    // 100 / 32 allows 3 pairs and a count of 4 is refused. Passing this check also bounds the
    // allocation and keeps the offsets computed in the pair loop within the file.
    if (pairs_at > size || pairs > (size - pairs_at) / sizeof(VpdMachinePair)) {
      note_damage(*info, damaged("MachineInfo", i,
                                 Error::win32(ERROR_INVALID_DATA, "pair count " + std::to_string(pairs) +
                                                                      " runs past the end of the file")));
      return;
    }
    std::unique_ptr<MachinePair[]> block;
    try {
      // make_unique value-initialises the array, so the extra pair at the end stays empty and
      // closes the list.
      block = std::make_unique<MachinePair[]>(pairs + 1);
    } catch (const std::bad_alloc&) {
      // The machine's name is already in its row at this point; its pair count and pointer keep
      // their initial state, and nothing is noted as damage.
      continue;  // this machine has no pairs; the others still load
    }
    for (uint32_t p = 0; p < pairs; ++p) {
      auto pair = VPD_ReadRecord<VpdMachinePair>(reader, pairs_at + p * static_cast<DWORD>(sizeof(VpdMachinePair)));
      if (!pair) {
        note_damage(*info, damaged("MachineInfo", i, pair.error()));
        return;
      }
      write_ansi_field(block[p].szKey, read_ansi_field(pair->szKey));
      write_ansi_field(block[p].szValue, read_ansi_field(pair->szValue));
    }
    // The count includes the closing pair: 5 pairs in the file are stored as 6, and a machine
    // without pairs has 1.
    row.nPairs = static_cast<int32_t>(pairs + 1);
    row.pPairs = std::move(block);
  }
  // Counts the closing row as well, so 3 machines give 4. Code that wants only real machines has
  // to stop one row earlier.
  info->nMachineInfo = static_cast<int32_t>(offsets->size() + 1);
  info->pMachineInfo = std::move(table);
}

bool GetSectionDefaultValue(const VpdReader& reader, std::string_view section, const OptionItem* table,
                            int8_t& value) {
  auto keyword = VPD_GetSectionString(reader, section, 128);
  if (!keyword) return false;
  const OptionItem* row = find_option_row(table, *keyword);
  if (!row) return false;
  // Only the low byte is kept and then read as signed, so values from 0 to 127 come through
  // unchanged while 200 would arrive as -56. Tables with larger values need the 16-bit lookup
  // below.
  value = static_cast<int8_t>(row->head.nValue & 0xFF);
  return true;
}

bool GetSectionDefaultOption(const VpdReader& reader, std::string_view section, const OptionItem* table,
                             int16_t& value, std::u16string* name) {
  auto keyword = VPD_GetSectionString(reader, section, 128);
  if (!keyword) return false;
  const OptionItem* row = find_option_row(table, *keyword);
  if (!row) return false;
  value = static_cast<int16_t>(row->head.nValue);
  // The name is optional and is written only after the row has been found. The limit of 40 counts
  // UTF-16 units, so a character stored as a surrogate pair uses two of them.
  if (name) {
    const std::u16string_view display = platform::from_fixed(std::span<const char16_t>(row->szDisplay));
    *name = std::u16string(display.substr(0, 40));
  }
  return true;
}

bool GetSectionDefaultRange(const VpdReader& reader, std::string_view section, int32_t& value) {
  auto at = VPD_FindSection(reader, section);
  // A failed lookup and offset 0 both mean that there is no section to read; without the second
  // test the range would be read from near the start of the file.
  if (!at || *at == 0) return false;
  auto range = VPD_ReadRange(reader, *at + kVpdRangeAt);
  if (!range) return false;
  // The default is passed on as stored, without comparing it with the limits in the same range
  // record.
  value = range->nDefault;
  return true;
}
