#include "system_locale.h"

#include <common/host/basic_conversions.h>
#include <common/tables/default_oemdev.h>
#include <common/tables/model_info.h>

#include <platform/locale.h>
#include <platform/system.h>

#include <cstring>

