// The overlay part of the Stamp/Composition page: the host form choice, the
// request for a new form, the switch between host and device overlays of
// models that have both, and the device overlays chosen for front and back.
// The page calls these from its own steps; each runs only the overlay rules.
#pragma once

#include "form_lists.h"
#include "uiproc_sheet.h"

#include <common/records/oemdev_record.h>

#include <platform/types.h>
#include <platform/window.h>

#include <string>

// The text of a form list node as the lists show it: kinds 1 and 2 a
// HostFormNode ("file.vfo (name)" or "file.vfo"), kind 0 a DevFormNode
// ("file (name) location" or "file location").
std::u16string OverlayEntryText(const void* node, int kind);
// Fills list box list_id of window with the sheet's form list (item data
// the node); the number of entries.
int FillOverlayList(HWND window, int list_id, SheetHandle sheet);
// The first node of the sheet's form list, or null.
void* FirstOverlayNode(SheetHandle sheet);

void Overlay_Init(HWND page, SheetHandle sheet);
void Overlay_Activate(HWND page);
void Overlay_EnablePass(HWND page);
// A command of an overlay control: true when it was one.
bool Overlay_Command(HWND page, int id, WORD code);
// PSN_KILLACTIVE: true when the page may not be left (the warning shown,
// DWLP_MSGRESULT set).
bool Overlay_LeaveRefused(HWND page);
// Default's overlay fields from d; true when a counted field changed.
bool Overlay_Default(HWND page, const OEMDEV& d);
bool Overlay_Draw(HWND page, const DRAWITEMSTRUCT& item);
void Overlay_Destroy(HWND page);
