#include "system_locale.h"

#include <common/basic_conversions.h>
#include <common/default_oemdev.h>
#include <common/model_info.h>

#include <platform/locale.h>
#include <platform/system.h>

#include <cstring>

