// The texts of the settings export and import results: one per result code 0
// to 15 ("ERMSG_00" to "ERMSG_15") and one for any other code ("ERMSG_XX"),
// from the model data section "DDPXM_ErrMsg". They are ANSI texts, as the
// entry points hand them to their callers.
#pragma once

#include <common/modeldata/vpd_reader.h>

#include <memory>
#include <span>

struct SettingErrorText {
  const char* key;
  std::unique_ptr<char[]> text;  // 290 bytes when loaded, else null
};

// The 17 slots, in key order, and the end row with an empty key.
std::span<SettingErrorText> setting_error_texts();

// Each item of "DDPXM_ErrMsg" whose key (ignoring case, at most 127
// characters) names a slot that has no text yet gives it its text; a text of
// more than 289 characters gives none. Items with other keys, and a second
// item for the same slot, change nothing; so does an item that cannot be
// read.
void LoadSettingErrorTexts(const VpdReader& reader);
void FreeSettingErrorTexts();
