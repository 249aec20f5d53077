// The device-login result table: which "MessageStr" text tells the user what
// a login result means. Rows are searched in order; each matches a result
// code, a detail text the device-login library reports, or anything. The
// texts come from the model data when the library loads.
#pragma once

#include <common/vpd_reader.h>

#include <cstdint>
#include <memory>
#include <span>

constexpr uint8_t kDevApiMatchCode = 1;    // the result code must equal nResult
constexpr uint8_t kDevApiMatchDetail = 2;  // the detail text must equal pszDetail, ignoring case

struct DevApiMessage {
  uint8_t byMatch;
  int32_t nResult;
  const char* pszDetail;
  int32_t nMessageKey;  // a "MessageStr" slot; several rows may share one
  std::unique_ptr<char16_t[]> pText;  // 290 characters, line breaks expanded; null without a text
};

// The 22 rows.
std::span<DevApiMessage> dev_api_messages();

// Along the chain of "MessageStr": each item's slot number (as for the message
// tables) gives every row with that key its own copy of the item's text, cut
// to 289 characters, with its line-break escapes turned into a blank and a
// line feed. An empty text leaves a row as it was. When memory runs out every
// text is freed again and the rows stay without texts.
void LoadDevApiErrorTexts(const VpdReader& reader);
void FreeDevApiErrorTexts();
