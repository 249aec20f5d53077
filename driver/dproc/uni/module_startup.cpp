/*
 * Builds uiproc's process-wide state on attach and takes it down on detach. attach first saves the
 * built-in state, then allocates the tables that the model pass fills, and last derives the
 * constraint items and rule index from the loaded data. detach releases these and restores the
 * saved state, so a later attach starts from the same point.
 */
#include "module_startup.h"

#include "constraint_eval.h"

#include "builtin_state.h"
#include "constraint_items.h"
#include "core_item_sync.h"
#include "devproc_binding.h"
#include "message_tables.h"
#include "model_data_pass.h"
#include "ohp_interleave.h"
#include "page_tables.h"
#include "resource_libraries.h"
#include "tray_media_list.h"
#include "setting_error_texts.h"
#include "uiproc_module.h"
#include "uiproc_tables.h"
#include "version_texts.h"

#include <common/modeldata/constraint_file.h>
#include <common/records/record_text.h>

#include <platform/codepage.h>
#include <platform/loader.h>
#include <platform/text.h>

namespace {

constexpr std::string_view kConstraintVersionKey = "Ver_Cst";

void attach(HMODULE module) {
  // Must come first, before any table is changed, because detach restores what is saved here.
  keep_builtin_state();
  set_uiproc_module(module);
  load_resource_libraries(module);
  // The model pass writes into the message tables, so they have to exist before it runs.
  allocate_message_tables();
  allocate_hint_blocks();
  reset_constraint_item_positions();
  LoadModelDataTexts(module);
  UiprocModelTables& tables = uiproc_tables();
  tables.constraints = LoadConstraintFile(module);
  BindDevprocEntries(module);
  SetCopiesRule(&DropOHPInterleaveForCopies);
  // Without a model record there are no constraint items and no rule index; both stay null.
  if (const ModelInfo* info = uiproc_model_info()) {
    set_model_option_lists(info);
    tables.constraint_items = BuildConstraintItems(info, uiproc_devoption_table());
    SelectBindingEdgeItem(tables.constraint_items.get(), info, &default_oemdev());
    // Needs the finished item table as well as the loaded constraints, hence its place at the end.
    tables.rule_index =
        BuildRuleIndex(tables.constraints, tables.constraints.rule_count(), tables.constraint_items.get(), info);
  }
  ReadDriverVersionText(module, version_texts());
  ReadCommandVersionText(module, version_texts());
  const ConstraintFileHeader& header = tables.constraints.header;
  if (platform::iequals_ascii(read_ansi_field(header.szVersionKey), kConstraintVersionKey)) {
    // Cut to 31 bytes so that the text fits the 32-unit field with its terminator.
    const std::string_view text = read_ansi_field(header.szVersion).substr(0, 31);
    platform::copy_to_fixed(std::span<char16_t>(version_texts().szCst), platform::mb_to_wide(text));
  }
}

void detach() {
  free_message_tables();
  free_hint_blocks();
  destroy_stop_icon_tips();
  FreeProhibitionTips();
  ReleaseTrayMediaImages();
  free_resource_libraries();
  UiprocModelTables& tables = uiproc_tables();
  tables.constraints = InstallEmptyConstraints();
  FreeRuleIndex(tables.rule_index);
  FreeModelTables();
  tables.constraint_items.reset();
  FreeSettingErrorTexts();
  UnbindDevproc();
  restore_builtin_state();
  set_uiproc_module(nullptr);
}

}  // namespace

BOOL ProcessAttachDetach(HMODULE module, DWORD reason) {
  if (reason == DLL_PROCESS_ATTACH) attach(module);
  else if (reason == DLL_PROCESS_DETACH) detach();
  return TRUE;
}
