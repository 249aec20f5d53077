// The user authentication / account track dialog (template 2171) and its
// authentication server dialog (2178): at job start through the export
// Popup_UserAuthenticDlg, or from the Basic page on the sheet's live record.
// Each dialog keeps its mode, the device's answer and its Cancel copy in its
// own window data: the job start runs concurrent jobs in one process.
#pragma once

#include <common/records/devoption_record.h>
#include <common/records/device_login_records.h>
#include <common/records/job_start_records.h>
#include <common/records/oemdev_record.h>

#include <platform/controls.h>
#include <platform/types.h>

#include <array>
#include <span>
#include <string>

constexpr int kUserAuthTemplate = 2171;
constexpr int kAuthServerTemplate = 2178;

// Authentication kinds: 0 none, 1 on the device, 2 external server, 3 middle
// server. Account-track kinds: 0 off, 1 on (by the installed option), 2
// account and password, 3 password only, 4 on with user authentication.
// What the device said when a dialog opened: its kinds as the device-login
// library names them (authentication None 1, Server 2, Device 3,
// MiddleServer 4; account track 1 to 4, 0 unknown).
struct AuthDeviceAnswer {
  bool answered = false;
  WORD auth_kind = 0;
  WORD acct_kind = 0;
};

// The device's kinds count when the DevOption acquires automatically and the
// device answered; else the installed options decide.
int GetUserAuthKind(const DevOption* devoption, const AuthDeviceAnswer& device);
int GetAcctTrackKind(const DevOption* devoption, const AuthDeviceAnswer& device);
// The per-user "AuthType" of an authentication kind: 1, 3, 2, 4 for 0 to 3.
BYTE AuthTypeOfKind(int kind);

// The authentication server table: one row per server number 1 to 20, with
// the device's name when the device reported the server.
struct ServerRow {
  bool marked = false;
  std::u16string device_name;
};
using ServerMarks = std::array<ServerRow, 20>;
// Marks the rows the device reported (after clearing every mark). Entries
// need not be sorted; numbers outside 1 to 20 are ignored, as are entries
// past the record's 20 or its count; names are read within their 32 bytes.
void MarkDeviceServers(const DCON_AuthCapability& capability, ServerMarks& marks);

// Popup_UserAuthenticDlg's work: runs 2171 over the active window in popup mode; 1 OK,
// 2 Cancel, -1 when the dialog cannot be shown.
int ShowUserAuthPopup(AuthDlgParam* param);

// The procedures of 2171 and 2178 in sheet mode: the parameter is the page's
// sheet handle (open them with MyDialogBox on dialogres' templates).
INT_PTR UserAuthDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR AuthServerDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// The enable states of 2171 for its current kinds and user type.
void UpdateUserAuthCtrls(HWND dialog);
// Verify of 2171: checks and stores the fields, logs in once with them and
// shows the device-login message of the result; false when a check failed.
bool VerifyUserAuth(HWND dialog);

// A combo item whose text the list filled (a device-reported row starts with
// "*"): the row's text, selection and focus; the rows carry no icons.
void DrawStarredComboItem(HWND dialog, const DRAWITEMSTRUCT* item);
