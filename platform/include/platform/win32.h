// Everything the platform offers, for code that reads like the OS's.
#pragma once

#include <platform/boundary.h>
#include <platform/codepage.h>
#include <platform/errors.h>
#include <platform/files.h>
#include <platform/format.h>
#include <platform/guid.h>
#include <platform/handles.h>
#include <platform/le.h>
#include <platform/loader.h>
#include <platform/memory.h>
#include <platform/msgbox.h>
#include <platform/profile.h>
#include <platform/resource_format.h>
#include <platform/resource_id.h>
#include <platform/resources.h>
#include <platform/result.h>
#include <platform/root.h>
#include <platform/system.h>
#include <platform/text.h>
#include <platform/types.h>
#include <platform/unique.h>
