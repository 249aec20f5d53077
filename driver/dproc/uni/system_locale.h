// The system's version class and the user's locale as uiproc uses them, and
// the locale's paper in the default settings record.
#pragma once

#include <common/locale_paper.h>  // ApplyLocalePaperDefaults, IsLocaleInch
#include <common/model_info.h>  // GetDefaultPaperKey
#include <common/system_version.h>  // GetOSVersionClass, IsNT6OrLater

#include <platform/types.h>

#include <string>

struct ModelInfo;

