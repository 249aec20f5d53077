// The system's version class and the user's locale as uiproc uses them, and
// the locale's paper in the default settings record.
#pragma once

#include <common/model_info.h>  // GetDefaultPaperKey

#include <platform/types.h>

#include <string>

struct ModelInfo;

// 0 NT 4, 1 NT 5.0, 2 NT 5.1, 3 NT 5.2, 4 any later NT, -1 anything else.
int os_version_class(DWORD platform_id, DWORD major, DWORD minor);
// The class of the running system (GetVersionExW); -1 when it cannot be read.
int GetOSVersionClass();
bool IsNT6OrLater();

// The user's locale measures in inches.
bool IsLocaleInch();

// Writes the locale's paper, the user-defined paper sizes and the units into
// the process-wide default settings record; returns the paper id, which is
// also kept as the locale paper id. Not thread-safe: run it at start-up or on
// the user-interface thread.
int ApplyLocalePaperDefaults(const ModelInfo* info);
// The paper id the last ApplyLocalePaperDefaults chose; 0 before.
int locale_paper_id();
