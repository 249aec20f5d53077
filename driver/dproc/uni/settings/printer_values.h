// Settings of a printer kept outside the DEVMODE: the user's spreadsheet
// job-control switch and the printer's stored default settings record.
#pragma once

#include <common/tables/locale_paper.h>  // ReadDefaultOEMDEV
#include <common/records/oemdev_record.h>

#include <platform/types.h>

// "ExcelJobCtrl" of the current user's key of the printer; the model's
// default when it is missing.
DWORD GetExcelJobCtrl(HANDLE printer);
