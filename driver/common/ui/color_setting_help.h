// The help contexts of the colour setting dialogs' controls, shared by
// devproc, which builds each template's help table from the settings it
// shows, and uiproc, which answers help on the same templates when devproc
// is missing.
#pragma once

#include <common/ui/driver_help.h>

#include <platform/types.h>

#include <span>
#include <utility>
#include <vector>

namespace color_help {

using ::kNoHelp;
inline constexpr int kManageProfilesButton = 1528;
inline constexpr int kDownloadManagerButton = 1393;
inline constexpr int kSeparator = 1069;
inline constexpr int kDefaultButton = 1032;
inline constexpr DWORD kManageProfilesHelp = 6850;
inline constexpr DWORD kDownloadManagerHelp = 6840;
inline constexpr DWORD kDefaultHelp = 9510;
// The one stop icon with help of its own.
inline constexpr int kIconWithHelp = 1634;

// Where a setting's label and stop icon sit (0: none), and its help id.
struct CatalogueRow {
  int control, label, icon;
  DWORD help;
};
std::span<const CatalogueRow> catalogue();
const CatalogueRow* catalogue_row(int control);
// The group boxes' help ids.
std::span<const std::pair<int, DWORD>> group_help();

// The help table of a colour setting dialog as it stands: the rows of every
// catalogued setting, group and button the dialog has, the separator without
// help and Default, ended by {0, 0}.
std::vector<HelpIdPair> help_table_of(HWND dialog);

}  // namespace color_help
