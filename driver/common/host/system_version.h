// What the driver libraries ask of the running system and program: its
// version class and whether the program is the spreadsheet whose print jobs
// some settings treat apart, or the desktop shell.
#pragma once

#include <platform/types.h>

#include <string_view>

// 0 NT 4, 1 NT 5.0, 2 NT 5.1, 3 NT 5.2, 4 any later NT, -1 anything else.
int os_version_class(DWORD platform_id, DWORD major, DWORD minor);
// The class of the running system (GetVersionExW); -1 when it cannot be read.
int GetOSVersionClass();
bool IsNT6OrLater();

// The process's image file is "EXCEL.EXE" (any case).
bool IsHostExcel();
bool is_excel_image_name(std::u16string_view file_name);
// The process's image file is "explorer" with the extension ".exe" (any case).
bool IsHostExplorer();
bool is_explorer_image_name(std::u16string_view file_name);
