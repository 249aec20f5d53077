// What the ticket exports learn of the printer and the job at the start of
// a call: the per-user key path of the printer ("Software\<vendor>\<driver
// name>\<printer name>" below HKEY_CURRENT_USER), the job it works for, and
// the driver's job id text kept under that key.
#pragma once

#include <common/records/job_record.h>
#include <common/host/user_key.h>

#include <platform/types.h>

#include <optional>
#include <string>

// The key path text of a call: the driver name, a backslash and the printer
// name without its leading backslashes. A path that would pass 260
// characters, or that lacks either name, is not built (the text is empty),
// so no per-user value is read from a key of a cut name or from the
// vendor's own key.
std::u16string BuildDriverPrinterKeyPath(HANDLE printer);

// The newest job of the calling user in the printer's queue: its id and
// document name (at most 200 characters) go into the job record. Without
// such a job the record keeps no job values (id 0, empty name); another
// user's job is never taken.
void GetCurrentJobInfo(OEMPDEV* job, HANDLE printer);

// The per-user key of the printer opens through CUserRegKey (the
// PrintTicket code's reader of the same key), with the vendor name of the
// model and the call's key path text; nothing is opened when that text is
// empty. The per-user text value "JOBID" (a string type, not empty, at most
// 512 bytes); nullopt otherwise.
std::optional<std::u16string> ReadJobIdValue(const std::u16string& key_path);
