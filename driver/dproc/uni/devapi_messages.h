// The texts of the device-login result table (common/device_login_messages.h),
// taken from the model data when the library loads.
#pragma once

#include <common/device_login_messages.h>
#include <common/vpd_reader.h>

// Along the chain of "MessageStr": each item's slot number (as for the message
// tables) gives every row with that key its own copy of the item's text, cut
// to 289 characters, with its line-break escapes turned into a blank and a
// line feed. An empty text leaves a row as it was. When memory runs out every
// text is freed again and the rows stay without texts.
void LoadDevApiErrorTexts(const VpdReader& reader);
void FreeDevApiErrorTexts();
