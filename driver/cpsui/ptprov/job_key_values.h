// The job values a job start leaves below the current user's key of the
// printer for psrender to read: the installed options, the device's
// encryption key, and the job's credentials when it goes ahead with
// authentication in force.
#pragma once

#include <common/records/devoption_record.h>
#include <common/records/oemdev_record.h>

#include <platform/registry.h>
#include <platform/types.h>

#include <string_view>

// The current user's key of the printer, made when missing; empty when it
// cannot be opened.
UniqueHKey OpenJobKey(HANDLE printer);
// Each false when the key is empty or the value cannot be written.
bool SetJobValue(HKEY key, const char16_t* name, DWORD type, const void* data, size_t size);
bool SetJobDword(HKEY key, const char16_t* name, DWORD value);
bool SetJobText(HKEY key, const char16_t* name, std::u16string_view text);

// "OptionIdList" and the device encryption key's three values.
bool SaveOptionIdList(HANDLE printer, const DevOption& devoption);
bool SaveEncryptionKeyForJob(HANDLE printer, const DevOption& devoption);
// "UserAuthSet" alone: 0 tells psrender the job carries no credentials.
void SetUserAuthSet(HANDLE printer, DWORD value);
// The credentials of a job that goes ahead ("UserAuth", the middle server's
// answers), or "UserAuthSet" 0 when authentication is not in force.
void StoreJobCredentials(HANDLE printer, const OEMDEV& job, const DevOption& devoption);
