// The process-wide model tables of uiproc that the settings helpers read:
// the model record and the device-option feature list, set by start-up and
// dropped at detach; the maker name of the per-user registry tree; and the
// user-paper dialog's current row.
#pragma once

#include <common/devoption_table.h>
#include <common/model_info.h>

#include <memory>
#include <string>
#include <string_view>

// Null until start-up has built them.
const ModelInfo* uiproc_model_info();
void set_uiproc_model_info(std::unique_ptr<ModelInfo> info);
const DevOptFeature* uiproc_devoption_table();
void set_uiproc_devoption_table(DevOptionTable table);

// The first key below "Software" of every per-user key: the model data's
// "VendorName", else the built-in "ARVELON".
std::u16string_view maker_name();
// An empty name restores the built-in one.
void set_maker_name(std::u16string_view name);

// The row of the user-paper list that the user-paper dialog has selected;
// -1 for none (also while the dialog is closed).
int user_paper_current_row();
void set_user_paper_current_row(int row);
