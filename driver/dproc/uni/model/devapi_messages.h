// The texts of the device-login result table, taken from the model data when
// the library loads; the loader is shared with the UI plug-in.
#pragma once

#include <common/devicelogin/device_login_messages.h>
#include <common/modeldata/vpd_reader.h>
