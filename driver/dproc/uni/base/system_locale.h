// The system's version class and the user's locale as uiproc uses them, and
// the locale's paper in the default settings record.
#pragma once

#include <common/tables/locale_paper.h>  // ApplyLocalePaperDefaults, IsLocaleInch
#include <common/tables/model_info.h>  // GetDefaultPaperKey
#include <common/host/system_version.h>  // GetOSVersionClass, IsNT6OrLater

#include <platform/types.h>

#include <string>

struct ModelInfo;

