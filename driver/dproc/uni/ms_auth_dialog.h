// The middle-server login dialog: the user answers the items of the cached
// login description at job start (Popup_MiddleServerAuthenticDlg) or from the
// Basic page's authentication button inside the property sheet.
#pragma once

#include "ms_auth_template.h"

#include <common/records/devoption_record.h>
#include <common/records/middle_server_records.h>
#include <common/records/oemdev_record.h>
#include <common/records/sheet_context.h>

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
};

// Hides the controls of items whose display or input mode is 2, shows and
// enables the others, and disables those of read-only items (input mode 4)
// or, with is_public, all of them.
void MSAuth_ApplyItemStates(HWND dialog, const MSAuthItemNode* head, bool is_public);
