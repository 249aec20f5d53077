// Which items of a start-command entry a job writes: the rules by entry
// name over the job's settings, the device options, the job's credentials
// and the active colour preset. The rules only choose item names (in
// order); the template file decides what text each item carries.
#pragma once

#include "psrender_state.h"

#include <common/records/devoption_record.h>
#include <common/tables/devoption_table.h>
#include <common/records/job_record.h>
#include <common/records/middle_server_records.h>
#include <common/tables/model_info.h>
#include <common/records/oemdev_record.h>

#include <platform/types.h>

#include <functional>
#include <string_view>

struct EntryRuleContext {
  OEMDEV& dm;             // the call's copy: profile codes are written into it
  OEMPDEV* job;           // the cursor through the middle-server answers
  const DEVMODEW* public_dm;
  const ModelInfo* model;
  const DevOption& devoption;
  const DevOptFeature* features;
  const ColorPresetEntry* preset;
  bool registry_credentials;
  const UserAuthRecord& user_auth;
  const InterimUIRecord& answers;  // the middle-server answers of this call
};

// Called for each chosen item, in order; the cursor in the job record is
// where the item's values look.
using ItemSink = std::function<void(std::string_view item)>;

// The entry rules of the start-command export; an entry without a rule
// chooses nothing.
void ApplyEntryRule(EntryRuleContext& ctx, std::string_view entry, const ItemSink& emit);
// The colour and quality entries handed to the colour rule after the entry
// rules: names beginning "XPS_" and a fixed list.
bool IsColorEntry(std::string_view entry);
void SelectColorItem(EntryRuleContext& ctx, std::string_view entry, const ItemSink& emit);

// The rules of the job-event export: only the job name, the user
// authentication (flag 0x02), the output method (0x08), the driver job id
// (0x20) and the account track.
constexpr uint32_t kEventUserAuthentication = 0x02;
constexpr uint32_t kEventOutputMethod = 0x08;
constexpr uint32_t kEventDriverJobId = 0x20;
void ApplyJobEventRule(EntryRuleContext& ctx, std::string_view entry, uint32_t flags, const ItemSink& emit);

// The language item of a Windows language id ("EnterLang" for none).
std::string_view LanguageItem(int32_t language);
// The profile code of a preset's RGB-profile item (1 for an unknown one).
int16_t ProfileCode(std::string_view item);
