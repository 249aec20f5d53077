/*
 * Maps the colour setting dialogs' controls to help ids. help_table_of walks the two constant
 * tables and a few single controls and adds a pair only for what the dialog contains, so one
 * catalogue serves dialogs with different controls.
 */
#include "color_setting_help.h"

#include <platform/dialog.h>
#include <platform/window.h>

namespace color_help {
namespace {

// The columns are control, label, icon and help id.
constexpr CatalogueRow kCatalogue[] = {
    {1504, 1502, 1503, 6650}, {1354, 1468, 1402, 6660}, {1335, 1469, 1403, 6670}, {1599, 1597, 1601, 6860},
    {1332, 1471, 1505, 6675}, {2509, 0, 2513, 6677},    {1509, 1507, 1508, 6690}, {1353, 1465, 1400, 6700},
    {1334, 1466, 1401, 6710}, {1592, 1589, 1594, 6865}, {1330, 1467, 1510, 6720}, {2510, 0, 2514, 6721},
    {1513, 1511, 1512, 6740}, {1516, 1514, 1515, 6750}, {1519, 1517, 1518, 6760}, {1584, 1582, 1587, 6870},
    {1522, 1520, 1521, 6770}, {2511, 0, 2515, 6771},    {1475, 0, 0, 6790},       {1477, 0, 0, 6780},
    {1634, 1632, 1636, 6634}, {1524, 1398, 1482, 6810}, {1526, 0, 1527, 6830},    {1627, 1625, 1629, 6855},
    {1525, 1408, 1486, 6820},
};
constexpr std::pair<int, DWORD> kGroupHelp[] = {{1501, 6640}, {1506, 6680}, {1473, 6730}, {1523, kNoHelp},
                                                {1630, kNoHelp}};

}  // namespace

std::span<const CatalogueRow> catalogue() { return kCatalogue; }

// Matches the control column only: 1504 finds the first row, its label 1502 finds nothing.
const CatalogueRow* catalogue_row(int control) {
  for (const CatalogueRow& row : kCatalogue)
    if (row.control == control) return &row;
  return nullptr;
}

std::span<const std::pair<int, DWORD>> group_help() { return kGroupHelp; }

std::vector<HelpIdPair> help_table_of(HWND dialog) {
  std::vector<HelpIdPair> table;
  // Id 0 means no such control in the catalogue, so it is refused without asking the dialog.
  const auto has = [&](int id) { return id != 0 && GetDlgItem(dialog, id) != nullptr; };
  const auto add = [&](int control, DWORD help) { table.push_back({static_cast<DWORD>(control), help}); };
  for (const CatalogueRow& row : kCatalogue) {
    if (!has(row.control)) continue;
    add(row.control, row.help);
    if (has(row.label)) add(row.label, row.help);
    // Only the row of control 1634 lists its icon, 1636, under the same help id 6634.
    if (row.control == kIconWithHelp && has(row.icon)) add(row.icon, row.help);
  }
  for (const auto& [id, help] : kGroupHelp)
    if (has(id)) add(id, help);
  if (has(kManageProfilesButton)) add(kManageProfilesButton, kManageProfilesHelp);
  if (has(kDownloadManagerButton)) add(kDownloadManagerButton, kDownloadManagerHelp);
  if (has(kSeparator)) add(kSeparator, kNoHelp);
  if (has(kDefaultButton)) add(kDefaultButton, kDefaultHelp);
  // The end mark must stay last, since readers stop at it.
  add(0, 0);
  return table;
}

}  // namespace color_help
