// Settings texts the model data gives in its 288-byte tables: the supplies
// page address ("ConsumSetting" "URL"), the download manager's file name
// ("DLManagerSetting" "DLFileName") and the maker name of the per-user
// registry tree ("RegistryKeySetting" "VendorName"). A value that could not
// serve its use safely is ignored and the built-in value stays.
#pragma once

#include <common/host/user_key.h>
#include <common/modeldata/vpd_reader.h>

#include <string>
#include <string_view>

// The download manager's program file; empty until the model names one.
const std::u16string& download_manager_file_name();
void reset_download_manager_file_name();

// The checks (the registry key name's is in common/user_key.h): a plain file
// name (no folder separator, not "." or "..", no control
// character); an http or https address with a host and without blanks or
// control characters.
bool is_plain_file_name(std::u16string_view name);
bool is_web_address(std::string_view address);

// Keys compared ignoring ASCII case; a later row with the same key wins.
void LoadModelTableSettings(const VpdReader& reader);
