// What a device-login result means to the user, and the small checks around
// device login that uiproc and the UI plug-in share: the 22-row result table
// (searched in order; a row matches a result code, a detail text the library
// reports, or anything), the one-shot test login of the verify buttons and
// job start, and whether user or middle-server authentication applies.
#pragma once

#include <common/records/devoption_record.h>
#include <common/tables/devoption_table.h>
#include <common/tables/model_info.h>
#include <common/records/oemdev_record.h>
#include <common/modeldata/vpd_reader.h>

#include <platform/types.h>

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
  std::unique_ptr<char16_t[]> pText;  // filled by the module that loads the texts; null without one
};

constexpr int32_t kDevApiFallbackKey = 424;
constexpr int32_t kDevApiCaptionKey = 8;
constexpr size_t kDevApiDetailBytes = 260;

// The 22 rows.
std::span<DevApiMessage> dev_api_messages();

// Along the chain of "MessageStr": each item's slot number (as for the message
// tables) gives every row with that key its own copy of the item's text, cut
// to 289 characters, with its line-break escapes turned into a blank and a
// line feed. An empty text leaves a row as it was. When memory runs out every
// text is freed again and the rows stay without texts. Every library that
// shows these texts loads them when it is loaded.
void LoadDevApiErrorTexts(const VpdReader& reader);
void FreeDevApiErrorTexts();

// The text of the first row that matches, or of key 424 when that row has no
// text or none matches; null when key 424 has none either.
const char16_t* DCON_GetResultMessage(LONG result, const char* detail);
// The text of the first row with that key, or null.
const char16_t* GetAuthMessageByKey(int32_t key);

// One hidden login through the given module's exports (uiproc's own, or the
// loaded uiproc for the UI plug-in): the session's result code, its error
// text (at most 259 characters) copied to detail. 1 without an address or
// when the exports or the session are missing; detail is then untouched.
LONG DCON_TryLoginViaModule(HMODULE module, HANDLE printer, LPCSTR address, const OEMDEV* dev,
                            std::span<char, kDevApiDetailBytes> detail, BOOL use_saved);

// User authentication in force for the installed options (the model's
// feature settings and device option table given).
bool IsDevUserAuthEnabled(const DevOption& option, const ModelInfo* info, const DevOptFeature* table);
// Account tracking enabled by the model and not switched off on the device.
bool IsDevAccountTrackEnabled(const DevOption& option, const ModelInfo* info, const DevOptFeature* table);
// Middle-server authentication enabled by the model and selected.
bool IsDevMiddleServerAuth(const DevOption& option, const ModelInfo* info, const DevOptFeature* table);
// "FactoryDefault" 1, "UserDefined" 2, "Unidentified" 3 (any case); else 0.
int ParseEncryptionKeyType(const char* type);
