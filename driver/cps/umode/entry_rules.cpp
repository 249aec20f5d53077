/*
 * Maps a start-command entry to the item names a job emits, with one dispatcher for the full
 * export and one for job events. Both wrap the context and the sink in a Rules object, so a chosen
 * item reaches the caller at once and in order.
 */
#include "entry_rules.h"

#include "entry_rule_rows.h"

using namespace entry_rules;

void ApplyEntryRule(EntryRuleContext& ctx, std::string_view entry, const ItemSink& emit) {
  const Rules r{ctx, emit};
  // The first row with the name wins; the stamp rule sees only names that no table holds.
  for (const std::span<const EntryRow> section : {job_entry_rules(), paper_entry_rules(), color_entry_rules()})
    for (const EntryRow& row : section)
      if (row.name == entry) return row.apply(r, entry);
  apply_stamp_rule(r, entry);
}

void ApplyJobEventRule(EntryRuleContext& ctx, std::string_view entry, uint32_t flags, const ItemSink& emit) {
  const Rules r{ctx, emit};
  if (entry == "NonUI1") {
    if (flags & kEventDriverJobId) r.item("DriverJobId_XPS");
  } else if (entry == "JobName") {
    r.item(r.dm().byJobNameMode == 1 ? "JobNameCustom" : "JobNameAuto");
  } else if (entry == "OutputMethod") {
    if (!(flags & kEventOutputMethod)) return;
    if (r.dm().nOutputMethod == 3) r.items({"SecurePrint", "SecurePrintId", "SecPassword"});
    else r.item("NormalPrint");
  } else if (entry == "UserAuthentication") {
    if (flags & kEventUserAuthentication) r.user_authentication();
  } else if (entry == "AccountTrack") {
    r.account_track();
  }
}
