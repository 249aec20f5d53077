// The per-user cache of a printer's middle-server login description
// ("ControlInfo", every text enciphered) with the values that say which
// revision it holds ("RenewalFlag") and whether the saved answers were reset
// ("ResetFlag"), below the user's "Middle Server Setting" key. A device
// session refreshes it; the login dialogs read it.
#pragma once

#include <common/records/middle_server_records.h>

#include <platform/types.h>

#include <functional>

constexpr double kControlInfoApiLevel = 40.03;

// Builds the value in a zeroed buffer and writes it; TRUE when written.
BOOL MSAuth_WriteControlInfo(HANDLE printer, DWORD revision, const MiddleServerSetting* setting);
// TRUE when a valid value exists; with a record, fills it. A value of another
// size counts as absent; a wrong magic or API level also removes
// "RenewalFlag", so that the next session fetches the description again.
BOOL MSAuth_ReadControlInfo(HANDLE printer, MiddleServerSetting* setting);

// The flags: readers TRUE only for a 4-byte value (output written only then);
// writers overwrite the old value in place.
BOOL MSAuth_WriteRenewalFlag(HANDLE printer, DWORD value);
BOOL MSAuth_ReadRenewalFlag(HANDLE printer, DWORD* value);
BOOL MSAuth_WriteResetFlag(HANDLE printer, DWORD value);
BOOL MSAuth_ReadResetFlag(HANDLE printer, DWORD* value);

// One item between the description and the cache. Texts are read only
// within their source fields, list counts taken at most 20; texts come back
// one character shorter than their field.
void MSAuth_PackItem(HANDLE printer, const MiddleServerItem* item, ControlInfoItem* packed);
void MSAuth_UnpackItem(HANDLE printer, const ControlInfoItem* packed, MiddleServerItem* item);

// The description's default answers.
void MSAuth_BuildDefaultAnswers(HANDLE printer, const MiddleServerSetting* setting, InterimUIRecord* answers);
// Writes the default answers into "InterimUI" and "InterimUITmp" (one
// transaction); with no items nothing is written and the result is TRUE.
BOOL MSAuth_SaveInterimUI(HANDLE printer, const MiddleServerSetting* setting);

// What a device session knows when it refreshes the cache.
struct MiddleServerSession {
  DWORD update_flag = 1;        // "UpdateFlag" as read before the session started
  bool interim_enabled = false;  // the model's "InterimAuthenticSetting"
  DWORD auth_kind = 0;          // the device's authentication kind
  DWORD revision = 0;           // the revision of the device's description
  // Asks the device for its description; 0 on success, else the device's
  // error code (the record is zeroed before the call).
  std::function<LONG(MiddleServerSetting&)> fetch;
};

struct MiddleServerRefresh {
  bool completed = false;  // the cache found current, or rewritten
  bool out_of_memory = false;
  LONG fetch_error = 0;     // the device's refusal, when it refused
};

// Refreshes a stale cache: one transaction writes the new description, its
// revision, the change count and (when the revision changed or the answers
// were not reset yet) the default answers with "ResetFlag" 1.
MiddleServerRefresh MSAuth_RefreshCache(HANDLE printer, const MiddleServerSession& session);
// After the session's work: with "UpdateFlag" 2 a cache that no refresh
// completed is dropped.
void MSAuth_DropUnrefreshedCache(HANDLE printer, DWORD update_flag, const MiddleServerRefresh& refresh);
