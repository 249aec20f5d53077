// The settings export and import entry points' shared steps and result codes.
#pragma once

#include "setting_data.h"

#include <common/records/devoption_record.h>
#include <common/tables/devoption_table.h>

#include <platform/devmode.h>
#include <platform/spooler.h>
#include <platform/types.h>

#include <string>
#include <vector>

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
  kSettingBadPersonalValue = 14,
  kSettingFixNotStored = 15,
};

// A printer opened for one call, with its current DEVMODE and the settings
// record inside it.
struct PrinterSettings {
  std::u16string name;
  UniquePrinter printer;
  bool admin = false;
  std::vector<uint64_t> storage;  // the DEVMODE, aligned for its fields
  OEMDEV* record = nullptr;
  char16_t driver[260] = {};

  DEVMODEW* devmode() { return reinterpret_cast<DEVMODEW*>(storage.data()); }
};

// kAllElseNone: with all rights when the caller has them (admin), else
// without any.
enum class Rights { kNone, kAll, kAllElseNone };
// Opens the printer and fetches its DEVMODE and record: 0, 1, 2 or 6.
int open_settings(LPCWSTR name, Rights rights, PrinterSettings& out);

// The exports' work, on wide names. Export: the printer's whole settings
// into a settings file. Import: a settings file read and checked whole
// first, then applied to the printer and its user in one store transaction
// (without administrator rights only the user's lists and default DEVMODE);
// any failure leaves both as they were. Default setting: the file as the
// printer's default data, its three values in one transaction.
int SettingExport(LPCWSTR printer_name, LPCWSTR path);
int SettingImport(LPCWSTR printer_name, LPCWSTR path);
int DefaultSetting(LPCWSTR printer_name, LPCWSTR path);

// 7 when an "Option<n>" index of a feature of the model's device-option table
// lies past that feature's option list; else 0. Rows without a feature are
// not read by anything and not checked.
int CheckDevOptionIndexes(const DevOption& devoption, const DevOptFeature* features);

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
