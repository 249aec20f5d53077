// What one ticket call works with beyond its call context: the printer's
// per-user key path, the ticket's namespace prefixes, the printer's device
// options as this user sees them, the credentials the UI plug-in stored for
// the job, and the active colour preset. The loader counts loads, so one
// attach of the library serves every caller in the process at once: each
// export call owns its JobCall and passes it down to what reads it; only
// the model and template tables (built at attach, read-only after it) are
// shared.
#pragma once

#include "namespace_prefixes.h"
#include "psrender_state.h"

#include <common/credentials/credential_store.h>
#include <common/records/devoption_record.h>
#include <common/records/job_record.h>
#include <common/records/middle_server_records.h>

#include <platform/print_oem.h>
#include <platform/types.h>

#include <optional>
#include <string>

struct JobCall {
  // The printer's per-user key below "Software\<vendor>"; empty when it is
  // not built (no per-user value is read then).
  std::u16string key_path;
  // The prefixes the call's document declares.
  NamespacePrefixTable prefixes;
  // Set when "UserAuth" or "UserAuth_MiddleServer" was read for this call:
  // the credential values then come from these records, not from OEMDEV.
  bool registry_credentials = false;
  UserAuthRecord user_auth{};
  InterimUIRecord middle_server{};
  // The printer's DevOption with the user's option selection over it; unset
  // for values read outside an export call (they then read the printer's own).
  std::optional<DevOption> devoption;
  const ColorPresetEntry* preset = nullptr;
  // The job's per-page settings. No part of this system builds them for a
  // job, so a call starts and ends without them.
  const struct PerPageList* per_page = nullptr;

  JobCall() = default;
  // Wipes the stored credentials and the device options.
  ~JobCall();
  JobCall(const JobCall&) = delete;
  JobCall& operator=(const JobCall&) = delete;
};

// The preset that nColorMatch names (custom and unknown modes: "Color_Auto"),
// or null when the model has no such preset.
const ColorPresetEntry* FindActivePreset(int32_t color_match);

// The per-user key of the printer ("Software\<vendor>\<key path>"), opened or
// created; null when the key path is not built or the key cannot be opened.
UniqueHKey OpenJobUserKey(const std::u16string& key_path);

// "OptionIdList": a count and that many option positions, at most 260 bytes.
// The count is held to 64 and to the positions the value holds; the copy's
// positions past the count keep the printer's. False when absent.
BOOL ReadUserOptionIds(const std::u16string& key_path, DevOption* devoption);
// "EncryptionKeyChk" (4 bytes), "EncryptionKeyData" (73) and
// "EncryptionKeyLen" (4): all three must read. The length is held to the
// data's 73 bytes.
BOOL ReadUserEncryptionKey(const std::u16string& key_path, DWORD* check, BYTE (&data)[73], DWORD* length);
// Sets the copy's encryption-key switch, passphrase and length from them
// when they read; always 1.
int ApplyUserEncryptionKey(const std::u16string& key_path, DevOption* devoption);

// The DevOption a call works with: the call's copy, else (outside the
// exports) printer data "DevOption" as it stands, all zero when it is not
// one whole record.
DevOption WorkingDevOption(const JobCall& call, const DEVOBJ* context);

// The working DevOption of a call: printer data "DevOption" (zero when it is
// not one whole record), then the user's option selection and encryption key
// from the key at key_path.
DevOption MakeWorkingDevOption(HANDLE printer, const std::u16string& key_path);

// "UserAuthSet" not 0: "UserAuth" (exactly 604 bytes) and
// "UserAuth_MiddleServer" (exactly 4472) of the call's key into the call;
// each read sets the registry-credentials flag.
void ReadJobCredentials(JobCall& call);

// The user's stored credentials (authentication, account track, secure-print
// password) into record; reads that fail leave their fields empty.
void ApplyUserCredentials(HANDLE printer, OEMDEV* record);
