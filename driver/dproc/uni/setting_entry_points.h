// The settings export and import entry points' shared steps and result codes.
#pragma once

#include "setting_data.h"

#include <common/devoption_record.h>

#include <platform/types.h>

// Result codes of the SPRINST_ entry points.
enum SettingResult : int {
  kSettingOk = 0,
  kSettingNoPrinter = 1,
  kSettingNoDevmode = 2,
  kSettingDevmodeNotStored = 3,
  kSettingNoDevOption = 4,
  kSettingDevOptionNotStored = 5,
  kSettingNoMemory = 6,
  kSettingBadFile = 7,
  kSettingFileNotWritten = 8,
  kSettingDefaultNotStored = 9,
  kSettingOtherDriver = 10,
  kSettingOtherLanguage = 11,
  kSettingBadVersion = 13,
};

// The printer's "DevOption" (a shorter value completed with zeros), or the
// built-in default when it has none; 4 and out unchanged on any other error,
// a value longer than the record included.
int ReadDevOptionOrDefault(HANDLE printer, DevOption* out);
// 13 for a version other than 1, 10 for another driver name (case counts),
// 11 for another UI language (case does not), else 0.
int CheckSettingHeader(HANDLE printer, const SettingHeader& header);
// The model's text of a result code, "ERMSG_XX"'s for an unknown one, or the
// empty string; never null.
const char* SettingErrorMessage(int code);
// The LDCol value of a DevOption on this library's model tables.
int CalcLDColValue(const DevOption& devoption);
