// The private settings record as the PostScript UI host keeps it behind the
// public DEVMODE: its size, its default, and the conversion and merge of a
// record and the public fields the host hands in, with the paper, form,
// monochrome and spreadsheet rules that go with them.
#pragma once

#include <common/records/oemdev_record.h>

#include <platform/devmode.h>
#include <platform/print_oem.h>
#include <platform/spooler.h>
#include <platform/types.h>

#include <cstdint>

// The host's DevMode call: OEMDM_SIZE, OEMDM_DEFAULT, OEMDM_CONVERT or
// OEMDM_MERGE. A record that fails the checks is replaced by the default;
// only a missing parameter block, another mode and DEFAULT without an output
// record answer E_FAIL.
HRESULT PlugInDevMode(DWORD mode, OEMDMPARAM* param);

// The record found inside a DEVMODE: the first byte position of its
// driver-extra area that starts a whole record ({7288, "SPLX", 1} and all
// 7288 bytes inside dmDriverExtra); null when none.
OEMDEV* FindOEMDevInDevMode(DEVMODEW* devmode);
// A DEVMODE whose driver-extra area is consistent and holds either no record
// or a valid one.
BOOL CheckDevModeOEMPart(HANDLE printer, DEVMODEW* devmode);
// The record's header, model code, language and checksum, and, with a public
// DEVMODE, a driver-extra size of the core part's length plus one record.
BOOL CheckHostOEMDev(HANDLE printer, const DEVMODEW* devmode, const OEMDEV* record);

// A paper code the printer can print: a model paper, or a spooler form
// (0x1000 + position) that is a user form the model can take.
BOOL IsPaperKnown(HANDLE printer, int32_t code);
// A level-1 form (0.001 mm) the model can print as a user paper.
BOOL FormFitsModel(const FORM_INFO_1W& form);
// The monochrome colour settings when the printer's driver name ends with
// "Mono"; the printer is opened by the DEVMODE's device name when no handle
// is given.
void ApplyMonoDriverDefaults(OEMDEV* record, HANDLE printer, const DEVMODEW* devmode);
// The current program's file name, at most 15 characters.
void SetParentProcessName(OEMDEV* record);
// The user's "ExcelJobCtrl" of the printer; the model's default (and FALSE)
// when it cannot be read.
BOOL ReadExcelJobCtrl(HANDLE printer, DWORD* value);
BOOL WriteExcelJobCtrl(HANDLE printer, DWORD value);
// Moves the binding position to the edge the sheet's orientation allows;
// TRUE when it changed.
BOOL NormalizeBindingEdge(OEMDEV* record);
