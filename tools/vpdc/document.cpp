/*
 * Derives from a section's kind how many entries its item index has and which word names it in
 * model text.
 */
#include "document.h"

#include "layouts.h"

namespace vpdc {

size_t item_count(const Section& sec) {
  switch (sec.kind) {
    case Kind::Entries: return sec.entries.size();
    case Kind::Templates: case Kind::NamedTables: return sec.templates.size();
    case Kind::Table: case Kind::Values: return 1;
    // Texts, Range and EditRule sections all keep their items in texts.
    default: return sec.texts.size();
  }
}

std::string kind_name(const Section& sec) {
  switch (sec.kind) {
    case Kind::Texts: return "texts";
    case Kind::Range: return "range";
    case Kind::EditRule: return "editrule";
    case Kind::Table: return "table";
    // The lookup is dereferenced directly, so param must already be a known layout id.
    case Kind::Entries: return std::string(find_layout(sec.param)->name);
    case Kind::Values: return "values";
    case Kind::Templates: return "templates";
    case Kind::NamedTables: return "namedtables";
  }
  return "?";
}

}  // namespace vpdc
