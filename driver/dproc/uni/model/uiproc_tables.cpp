/*
 * Holds the model tables and the dialog's row behind plain accessors. Start-up and detach change
 * the tables without a lock, whereas the row is atomic.
 */
#include "uiproc_tables.h"

#include <atomic>

namespace {

UiprocModelTables g_tables;
std::atomic<int> g_user_paper_row{-1};

}  // namespace

UiprocModelTables& uiproc_tables() { return g_tables; }
const ModelInfo* uiproc_model_info() { return g_tables.model.get(); }
const ModelInfo& uiproc_model() {
  static const ModelInfo empty{};
  // The shared empty record lives for the whole process, so the returned reference is valid either
  // way.
  const ModelInfo* m = uiproc_model_info();
  return m ? *m : empty;
}
void set_uiproc_model_info(std::unique_ptr<ModelInfo> info) { g_tables.model.info = std::move(info); }
const DevOptFeature* uiproc_devoption_table() { return g_tables.model.devoptions.get(); }
void set_uiproc_devoption_table(DevOptionTable table) { g_tables.model.devoptions = std::move(table); }

int user_paper_current_row() { return g_user_paper_row.load(); }
void set_user_paper_current_row(int row) { g_user_paper_row.store(row); }
