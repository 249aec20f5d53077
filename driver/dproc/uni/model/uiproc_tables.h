// The process-wide model tables of uiproc that the settings helpers read:
// the model record and the device-option feature list, set by start-up and
// dropped at detach; and the user-paper dialog's current row (the maker name
// of the per-user tree is in common/user_key.h).
#pragma once

#include "constraint_items.h"

#include <common/modeldata/constraint_file.h>
#include <common/tables/loaded_model.h>
#include <common/host/user_key.h>

#include <memory>
#include <string>
#include <string_view>

// Null until start-up has built them.
const ModelInfo* uiproc_model_info();
// The model record, or an empty one before start-up: pages and dialogs read
// its flags without asking first.
const ModelInfo& uiproc_model();
void set_uiproc_model_info(std::unique_ptr<ModelInfo> info);
const DevOptFeature* uiproc_devoption_table();
void set_uiproc_devoption_table(DevOptionTable table);

// What start-up builds and detach frees, owned here.
struct UiprocModelTables {
  LoadedModel model;  // the record, the device-option features, the media-type lists
  ConstraintSet constraints = InstallEmptyConstraints();
  std::unique_ptr<ConstraintItemTable> constraint_items;
  std::unique_ptr<RuleIndex> rule_index;
};
UiprocModelTables& uiproc_tables();

// The row of the user-paper list that the user-paper dialog has selected;
// -1 for none (also while the dialog is closed).
int user_paper_current_row();
void set_user_paper_current_row(int row);
