// The host driver's own option items (orientation, copies, forms, the
// installable options...) kept in step with the private settings: the item
// takes the value through the host's IPrintOemDriverUI while it stays hidden
// from the user. All work on the sheet's document context and do nothing for
// the stand-by context, no sheet or an absent item.
#pragma once

#include "uiproc_sheet.h"

#include <platform/compstui.h>

void UpdateCoreOptItemSel(SheetHandle sheet, BYTE dm_pub_id, LONG value);
// By an option's data: a text (a pointer at or above 0x10000, equal texts
// match) or an id below 0x10000 (equal ids match); no match selects option 0.
void UpdateCoreOptItemByParam(SheetHandle sheet, BYTE dm_pub_id, LPCWSTR text_or_id);
void UpdateCoreNupOptItem(SheetHandle sheet, void* reserved, LONG value);
// The item named by the string id name_id (a name pointer whose high part
// is 0) takes the selection.
void UpdateCoreNamedOptItemSel(SheetHandle sheet, ULONG_PTR name_id, LONG value);
void SelectCoreLastForm(SheetHandle sheet);
void UpdateCoreCollateCheck(SheetHandle sheet, void* reserved, bool on);

// The installable-option items from the device options d.
void SyncCoreInstallableOptions(SheetHandle sheet, const DevOption* d);
// The printer-memory item's selection as printer data "FreeMem".
void SaveCoreFreeMem(SheetHandle sheet);
// Has the plug-in complete the private record as on Apply; a changed sheet
// is then marked applied.
void NotifyCoreApplyNow(SheetHandle sheet, void* reserved);

// The ids of the items uiproc looks for by resource name.
constexpr ULONG_PTR kCoreNupItemName = 464;
constexpr ULONG_PTR kCoreMemoryItemName = 400;
constexpr ULONG_PTR kCoreFontDownloadItemName = 459;
