/*
 * Finds the attributes of the machine type that the "OpMachine" option selects.
 * ForEachMachineAttribute turns the option into a keyword, walks the matching table rows and hands
 * their pairs to a callback, which can end the walk. UpdatePrintableWidth is such a callback and
 * stores the number it finds in the model record.
 */
#include <common/tables/machine_rows.h>

#include <common/host/basic_conversions.h>
#include <common/tables/model_info.h>
#include <common/records/record_text.h>

#include <platform/text.h>

#include <algorithm>

bool MachineRowMatches(const MachineRow& row, std::string_view machine) {
  const std::string_view name = read_ansi_field(row.szMachine);
  // An empty name on either side matches, since no characters are compared;
  // ForEachMachineAttribute rules out both cases before it calls this.
  const size_t n = std::min(name.size(), machine.size());
  return platform::iequals_ascii(name.substr(0, n), machine.substr(0, n));
}

bool KeyBeginsWith(std::string_view key, std::string_view prefix) {
  return key.size() >= prefix.size() && platform::iequals_ascii(key.substr(0, prefix.size()), prefix);
}

void ForEachMachineAttribute(const ModelInfo* model, const DevOption* devoption, const DevOptFeature* features,
                             bool first_row_only, const std::function<bool(std::string_view, std::string_view)>& visit) {
  if (!model || !model->pMachineInfo) return;
  const std::string_view machine = SelectedOptionKeyword(features, devoption, "OpMachine");
  if (machine.empty()) return;
  for (int32_t i = 0; i < model->nMachineInfo; ++i) {
    const MachineRow& row = model->pMachineInfo[static_cast<size_t>(i)];
    if (row.szMachine[0] == '\0') break;
    if (!MachineRowMatches(row, machine)) continue;
    for (int32_t p = 0; row.pPairs && p < row.nPairs; ++p) {
      const MachinePair& pair = row.pPairs[static_cast<size_t>(p)];
      const std::string_view key = read_ansi_field(pair.szKey);
      if (key.empty()) break;
      if (visit(key, read_ansi_field(pair.szValue))) return;
    }
    // Reached only after a matching row, so this stops even when visit has not answered true.
    if (first_row_only) return;
  }
}

void UpdatePrintableWidth(ModelInfo* model, const DevOption* devoption, const DevOptFeature* features) {
  ForEachMachineAttribute(model, devoption, features, true, [&](std::string_view key, std::string_view value) {
    if (!KeyBeginsWith(key, "PrintableWidth")) return false;
    model->nPrintableWidth = ParseIntA(value);
    return true;
  });
}
