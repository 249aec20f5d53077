// The middle-server login dialog: the user answers the items of the cached
// login description at job start (Popup_MiddleServerAuthenticDlg) or from the
// Basic page's authentication button inside the property sheet.
#pragma once

#include "ms_auth_template.h"
#include "user_auth_dialog.h"

#include <common/records/devoption_record.h>
#include <common/records/middle_server_records.h>
#include <common/records/oemdev_record.h>
#include <common/records/sheet_context.h>
#include <common/ui/sheet_accessors.h>

#include <platform/types.h>

#include <memory>

// One per shown dialog.
struct MSAuthDlgState {
  HANDLE hPrinter = nullptr;
  OEMDEV* pOemDev = nullptr;                // the live record
  std::unique_ptr<OEMDEV> savedOemDev;       // for Cancel
  const MiddleServerSetting* pSetting = nullptr;
  DWORD dwRevision = 0;
  InterimUIRecord* pAnswers = nullptr;      // the sheet's copy, or the job's buffer
  std::unique_ptr<InterimUIRecord> savedAnswers;  // for Cancel
  const DevOption* pDevOption = nullptr;
  PageWorkData* pWork = nullptr;            // none at job start
  bool bMissing = false;                    // no cached description
  std::unique_ptr<MSAuthItemNode> items;
  AuthDeviceAnswer device;                  // asked once when the dialog opens
};

// Popup_MiddleServerAuthenticDlg's work: no sheet, the active window as parent.
int MSAuth_Popup(AuthDlgParam* param);
// 1 when the user confirmed with OK, 2 otherwise. With a sheet (a page's
// SheetHandle) the dialog works on the sheet's copy of the answers
// (PageWorkData::InterimUI, reloaded first when "UpdateCount" moved on) and
// writes it back only on OK; without one on the job's "InterimUITmp". A page
// calls it as
//   MSAuth_ShowLoginDialog(sheet, page, Sheet_GetOEMDev(sheet), Sheet_GetDevOption(sheet), Sheet_GetPrinter(sheet))
// and, on 1, marks itself changed: dev's user type may have moved.
int MSAuth_ShowLoginDialog(SheetHandle sheet, HWND parent, OEMDEV* dev, const DevOption* devoption, HANDLE printer);
// The dialog's result, 2 on any failure.
int MSAuth_RunDialog(SheetHandle sheet, HWND parent, HANDLE printer, DWORD revision, OEMDEV* dev,
                     const DevOption* devoption, const MiddleServerSetting* setting, bool missing);
INT_PTR MSAuth_DlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
void MSAuth_FillControls(HWND dialog);
void MSAuth_UpdateButtons(HWND dialog);
// The checks of OK and Verify: false (focus on the control, the warning
// shown) at the first failing item.
bool MSAuth_CheckRequired(HWND dialog);
bool MSAuth_CheckLists(HWND dialog);
// One edit of an item by its kind's rules (date-time fields of required items only).
bool MSAuth_CheckEntry(HWND dialog, const MSAuthItemNode& node, int id);
enum class MSAuthCollect { Check, Store };
bool MSAuth_CollectAnswers(HWND dialog, MSAuthCollect mode);
void MSAuth_Verify(HWND dialog);
void MSAuth_ShowEntryError(HWND dialog, const char* label);

// Hides the controls of items whose display or input mode is 2, shows and
// enables the others, and disables those of read-only items (input mode 4)
// or, with is_public, all of them.
void MSAuth_ApplyItemStates(HWND dialog, const MSAuthItemNode* head, bool is_public);
