// The system's version class and the user's locale as uiproc uses them, and
// the locale's paper in the default settings record.
#pragma once

#include <common/locale_paper.h>  // ApplyLocalePaperDefaults, IsLocaleInch
#include <common/model_info.h>  // GetDefaultPaperKey

#include <platform/types.h>

#include <string>

struct ModelInfo;

// 0 NT 4, 1 NT 5.0, 2 NT 5.1, 3 NT 5.2, 4 any later NT, -1 anything else.
int os_version_class(DWORD platform_id, DWORD major, DWORD minor);
// The class of the running system (GetVersionExW); -1 when it cannot be read.
int GetOSVersionClass();
bool IsNT6OrLater();
