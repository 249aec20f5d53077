// What one ticket call works with beyond its call context: the printer's
// device options as this user sees them, the credentials the UI plug-in
// stored for the job, and the active colour preset. The library is loaded
// for a single call, so this state is process-wide; every call sets it up at
// its start and wipes it at its end.
#pragma once

#include "psrender_state.h"

#include <common/credential_store.h>
#include <common/devoption_record.h>
#include <common/job_record.h>
#include <common/middle_server_records.h>

#include <platform/print_oem.h>
#include <platform/types.h>

#include <optional>

struct JobCallState {
  // Set when "UserAuth" or "UserAuth_MiddleServer" was read for this call:
  // the credential values then come from these records, not from OEMDEV.
  bool registry_credentials = false;
  UserAuthRecord user_auth{};
  InterimUIRecord middle_server{};
  // The printer's DevOption with the user's option selection over it; unset
  // outside a call (the values then read the printer's own).
  std::optional<DevOption> devoption;
  const ColorPresetEntry* preset = nullptr;
  // The job's per-page settings. No part of this system builds them for a
  // job, so a call starts and ends without them.
  const struct PerPageList* per_page = nullptr;
};

JobCallState& job_call();
// Wipes the stored credentials and forgets the rest.
void EndJobCall();

// The preset that nColorMatch names (custom and unknown modes: "Color_Auto"),
// or null when the model has no such preset.
const ColorPresetEntry* FindActivePreset(int32_t color_match);

// The per-user key of the printer ("Software\<vendor>\<key path>"), opened or
// created; null when the key path is not built or the key cannot be opened.
UniqueHKey OpenJobUserKey();

// "OptionIdList": a count and that many option positions, at most 260 bytes.
// The count is held to 64 and to the positions the value holds; the copy's
// positions past the count keep the printer's. False when absent.
BOOL ReadUserOptionIds(DevOption* devoption);
// "EncryptionKeyChk" (4 bytes), "EncryptionKeyData" (73) and
// "EncryptionKeyLen" (4): all three must read. The length is held to the
// data's 73 bytes.
BOOL ReadUserEncryptionKey(HANDLE printer, void* reserved, DWORD* check, BYTE (&data)[73], DWORD* length);
// Sets the copy's encryption-key switch, passphrase and length from them
// when they read; always 1.
int ApplyUserEncryptionKey(DevOption* devoption);

// The DevOption a call works with: the call's copy, else (outside the
// exports) printer data "DevOption" as it stands, all zero when it is not
// one whole record.
DevOption WorkingDevOption(const DEVOBJ* context);

// The working DevOption of a call: printer data "DevOption" (zero when it is
// not one whole record), then the user's option selection and encryption key.
DevOption MakeWorkingDevOption(HANDLE printer);

// "UserAuthSet" not 0: "UserAuth" (exactly 604 bytes) and
// "UserAuth_MiddleServer" (exactly 4472) into the call state; each read sets
// the registry-credentials flag.
void ReadJobCredentials();

// The user's stored credentials (authentication, account track, secure-print
// password) into record; reads that fail leave their fields empty.
void ApplyUserCredentials(HANDLE printer, OEMDEV* record);
