// The media-type setting dialogs of the configuration page: what is loaded in
// each input tray, kept in the tray slots of the printer's DevOption.
#pragma once

#include <common/ui/sheet_accessors.h>

#include <platform/types.h>

// Opens the variant the model's "Dlg_MediaType" names, modal over the page,
// through uiproc's MyDialogBox; IDOK marks the page changed. Always 0.
int32_t OpenMediaTypeDialog(HWND page, SheetHandle sheet);
