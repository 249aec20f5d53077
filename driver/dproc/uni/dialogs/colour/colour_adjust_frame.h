// The colour adjustment page set: the five child pages a colour adjustment
// frame (template 146) shows in its tab control, their protocol with the
// frame, the adjustment set the value pages edit, and the rule that decides
// which page each tab shows and which frame controls are visible. The
// frame's own procedure (page creation, tab switching, its radios and
// object list, OK and Cancel) is not part of the driver: nothing opens it.
#pragma once

#include <common/records/oemdev_record.h>
#include <common/ui/sheet_accessors.h>

#include <platform/controls.h>
#include <platform/messages.h>
#include <platform/types.h>
#include <platform/window.h>

#include <array>
#include <optional>
#include <span>

// The frame asks a page to check and store its values: the page answers 1 in
// DWLP_MSGRESULT when all were valid and stored, else 0 after its range
// message with the focus on the offending edit.
inline constexpr UINT ColAdjMsg_Apply = WM_APP + 1002;
// The frame asks a page to (re)load its texts, lists, hints and values.
inline constexpr UINT ColAdjMsg_Refresh = WM_APP + 1003;

// Frame template and controls.
inline constexpr int kColAdjFrameTemplate = 146;

// Page templates.
inline constexpr int kColAdjMatchingPage = 147;
inline constexpr int kColAdjBalancePage = 148;
inline constexpr int kColAdjOthersPage = 149;
inline constexpr int kColAdjEachObjectPage = 162;
inline constexpr int kColAdjProfilePage = 189;

using ColAdjShowFn = void (*)(HWND frame, SheetHandle sheet, bool shown);

struct ColAdjPageRow {
  int nTemplateId;
  DLGPROC pfnProc;
};
// Matching, profiles, balance, others, each object.
extern const std::array<ColAdjPageRow, 5> ColAdjPageTable;

INT_PTR ColAdj_MatchingTabProc(HWND page, UINT msg, WPARAM wparam, LPARAM lparam);
INT_PTR ColAdj_BalanceTabProc(HWND page, UINT msg, WPARAM wparam, LPARAM lparam);
INT_PTR ColAdj_OthersTabProc(HWND page, UINT msg, WPARAM wparam, LPARAM lparam);
INT_PTR ColAdj_EachObjectTabProc(HWND page, UINT msg, WPARAM wparam, LPARAM lparam);
INT_PTR ColAdj_ProfileTabProc(HWND page, UINT msg, WPARAM wparam, LPARAM lparam);

void ColAdj_ShowMatchingPage(HWND frame, SheetHandle sheet, bool shown);
void ColAdj_ShowBalancePage(HWND frame, SheetHandle sheet, bool shown);
void ColAdj_ShowOthersPage(HWND frame, SheetHandle sheet, bool shown);
void ColAdj_ShowEachObjectPage(HWND frame, SheetHandle sheet, bool shown);
void ColAdj_ShowProfilePage(HWND frame, SheetHandle sheet, bool shown);

// The groups pages 147 to 149 edit: the all-objects groups, the text or the
// photo groups in per-object mode; none for a figure or an unknown mode.
struct ColAdjSet {
  ColorMatchAdjust* match;
  ColorBalanceAdjust* balance;
  ColorOthersAdjust* others;
};
std::optional<ColAdjSet> ColAdj_CurrentSet(OEMDEV& record);

// 1740 checked for nMatchSettings 0, 1741 for 1; other values leave both.
void ColAdj_ShowMatchSettingsRadio(HWND frame, SheetHandle sheet);
// The first of the list's first three rows whose option value is
// nMatchType; the selection stays when none is.
void ColAdj_SelectMatchObject(HWND frame, SheetHandle sheet);
// The object selected in the frame's list (its row's value), else -1.
int ColAdj_SelectedObject(HWND frame);
// False only for a figure in per-object mode on a model without the profile
// page: it is edited on page 162 alone, without tabs.
bool ColAdj_IsTabbed(SheetHandle sheet);
// The frame's controls and the page of the current tab shown, enabled or
// hidden by the settings; every page calls it after each change.
void ColAdj_UpdatePageStates(HWND frame, SheetHandle sheet);
// The template the current tab shows (before the blank-frame rule).
int ColAdj_PageForTab(SheetHandle sheet, int tab);

// What the pages share: the page's sheet (its window data), its registration
// in the sheet's work area, the frame it tells of changes.
SheetHandle ColAdj_PageSheet(HWND page);
void ColAdj_RegisterPage(HWND page, SheetHandle sheet, int template_id);
HWND ColAdj_PageWindow(SheetHandle sheet, int template_id);
// PSM_CHANGED to the frame (the page as parameter) and the favourite mark.
void ColAdj_MarkChanged(HWND page, SheetHandle sheet);

// Parts every page uses.
// The constraint tooltip of the sheet's Quality page (null before it opened).
HWND ColAdj_ToolTip(HWND page);
// A page's changes run the page spine's cycle with the pages' own
// constraint pass (the Quality page's tooltip) and sheet; the frame, not
// the cycle, repaints.
struct ChangeOptions;
ChangeOptions ColAdj_ChangeOptions(HWND page, SheetHandle sheet);
// The model's texts of the page (common section first).
void ColAdj_SetTexts(HWND page, int template_id);
// An owner-drawn option combo's item: background, the exclamation icon where
// the constraints ruled the row out, the row's text.
void ColAdj_DrawOptionItem(const DRAWITEMSTRUCT& item);
// Disables every control of ids that the page has.
void ColAdj_DisableAll(HWND page, std::span<const int> ids);
// The control's own visible style, whatever its parents show: a page's
// controls are set up while the page itself may still be hidden.
bool ColAdj_HasVisibleStyle(HWND control);

// The profile page's stores: a value of the object's RGB source or
// destination profile (object 1 photo, 2 figure, else text), or of the
// simulation, with its record rebuilt: the printer's row for a printer
// number (256 and up for RGB sources, 128 and up otherwise; an empty record
// when the sheet lists no such row), else cleared and given the built-in
// row's display text as its profile name.
void ColAdj_StoreRgbProfile(SheetHandle sheet, int object, int value);
void ColAdj_StoreDestProfile(SheetHandle sheet, int object, int value);
void ColAdj_StoreSimProfile(SheetHandle sheet, int value);
