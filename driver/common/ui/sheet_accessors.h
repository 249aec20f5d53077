// How pages and dialogs reach a sheet's settings. A sheet handle is the page
// structure a page received; its lParam is the SheetContext of a document or
// printer sheet, or a stand-by context (first byte 0) for a dialog that runs
// without a sheet. A null handle, or one whose lParam is null, is no sheet.
// uiproc and devproc each link this one copy.
#pragma once

#include <common/records/sheet_context.h>

#include <platform/propsheet.h>
#include <platform/types.h>

#include <span>
#include <string>

struct ModelInfo;

using SheetHandle = PROPSHEETPAGEW*;

// The context is a stand-by context (never built).
bool Sheet_IsStandby(SheetHandle sheet);

OEMDEV* Sheet_GetOEMDev(SheetHandle sheet);
// The sheet's printer; 0 for the stand-by context, INVALID_HANDLE_VALUE (-1)
// without a sheet.
HANDLE Sheet_GetPrinter(SheetHandle sheet);
DWORD Sheet_GetUIFlags(SheetHandle sheet);
bool Sheet_CanEditDocument(SheetHandle sheet);
bool Sheet_CanEditPrinter(SheetHandle sheet);
bool Sheet_IsAppDocument(SheetHandle sheet);
DEVMODEW* Sheet_GetPublicDM(SheetHandle sheet);
DWORD Sheet_IsChanged(SheetHandle sheet);
PageWorkData* Sheet_GetWorkData(SheetHandle sheet);
OEMDEV* Sheet_GetSavedOEMDev(SheetHandle sheet);
// A settings dialog's Cancel: the live record takes back the saved copy
// made as the dialog opened; nothing when the sheet lacks either.
void Sheet_RestoreSavedOEMDev(SheetHandle sheet);
DevOption* Sheet_GetDevOption(SheetHandle sheet);
// The document sheet's buffer filled with the printer's stored default
// record ("DefaultOEMDEV", exactly one record), else the module's built-in
// default with the locale's paper of model (and the monochrome values for a
// "...Mono" driver).
OEMDEV* Sheet_GetDefaultOEMDev(SheetHandle sheet, const ModelInfo* model);

// The document context a sheet works on (a printer sheet's linked one); null
// for the stand-by context, no sheet or a printer sheet without its link.
DocumentSheetContext* sheet_document_context(SheetHandle sheet);

// What the device reported about its options and trays when the document
// sheet opened (a printer sheet's linked document sheet's); null for a
// stand-by context, no sheet or a printer sheet without its link. Its bValid
// is non-zero while it holds the device's answer.
DevStatusCache* Sheet_GetTrayStatus(SheetHandle sheet);

// The printer's profiles of a sheet; empty for a stand-by context or no sheet.
std::span<const PrnProfileInfo> Sheet_RgbProfiles(SheetHandle sheet);
std::span<const PrnProfileInfo> Sheet_SimProfiles(SheetHandle sheet);
std::span<const PrnProfileInfo> Sheet_DestProfiles(SheetHandle sheet);

// The text a printer profile is listed under: "download (profile) location",
// or "download location" without a profile name; the location is the text of
// the model's "Prof_Location" row whose value is the profile's source type
// (empty when no row has it).
bool FormatProfileDisplayName(const PrnProfileInfo& profile, const ModelInfo* model, std::u16string& out);
