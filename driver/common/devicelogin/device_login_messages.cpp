/*
 * Runs a hidden test login and turns its outcome into text for the user. DCON_TryLoginViaModule
 * delivers a result code and a detail text, which DCON_GetResultMessage looks up in one table
 * shared by the whole module. LoadDevApiErrorTexts has to fill that table first; until then
 * lookups give null. Returned pointers belong to the table and die when the texts are freed or
 * loaded again, and no lock guards it, so loading and freeing must not overlap a lookup. The
 * remaining functions judge the authentication options.
 */
#include <common/devicelogin/device_login_messages.h>

#include <common/records/device_login_records.h>
#include <common/peers/uiproc_calls.h>
#include <common/modeldata/text_section.h>

#include <platform/loader.h>
#include <platform/text.h>

#include <cstring>
#include <iterator>
#include <new>
#include <string_view>

namespace {

constexpr uint8_t kCode = kDevApiMatchCode;
constexpr uint8_t kDetail = kDevApiMatchDetail;

// Order decides, as the first matching row wins. The code rows stand before the detail rows, so
// result 1 with the detail "AuthServerBusy" gives key 424, not 433.
DevApiMessage g_rows[] = {
    {kCode, 0, "", 420, nullptr},
    {kCode, 1, "", 424, nullptr},
    {kCode, 6, "", 424, nullptr},
    {kDetail, 0, "AuthIllegalAccount", 425, nullptr},
    {kDetail, 0, "AuthAccessDenied", 426, nullptr},
    {kDetail, 0, "AuthIllegalPassword", 427, nullptr},
    {kDetail, 0, "AuthServerSettingError", 428, nullptr},
    {kDetail, 0, "AuthDnsServerError", 429, nullptr},
    {kDetail, 0, "AuthServerNotFound", 430, nullptr},
    {kDetail, 0, "AuthServerAuthFailure", 431, nullptr},
    {kDetail, 0, "AuthServerBusy", 433, nullptr},
    {kDetail, 0, "AuthServerError", 431, nullptr},
    {kDetail, 0, "AuthNotAllowedAuthSetting", 434, nullptr},
    {kDetail, 0, "AuthNotFoundTrack", 435, nullptr},
    {kDetail, 0, "AuthAccessDeniedTrack", 436, nullptr},
    {kDetail, 0, "AuthIllegalPasswordTrack", 437, nullptr},
    {kDetail, 0, "AuthNotAllowedFunctionTrack", 424, nullptr},
    {kDetail, 0, "AuthServerErrorTrack", 424, nullptr},
    // Any result: the search ends here at the latest.
    {0, 0, "", 422, nullptr},
    // Reached only by their keys: the caption of the login messages, the
    // note after a failed check and the retry question.
    {0, 0, "", 8, nullptr},
    {0, 0, "", 442, nullptr},
    {0, 0, "", 350, nullptr},
};
static_assert(std::size(g_rows) == 22);
// Three code rows, fifteen detail rows and the catch-all make 19. A new searched row belongs
// before the catch-all and raises this count and the asserted size.
constexpr size_t kSearchedRows = 19;

// Each bit set in byMatch adds a condition, and a row with neither bit accepts everything. A null
// detail fails a row that asks for one.
bool matches(const DevApiMessage& row, LONG result, const char* detail) {
  if ((row.byMatch & kDevApiMatchCode) && row.nResult != result) return false;
  if ((row.byMatch & kDevApiMatchDetail) && !(detail && platform::iequals_ascii(detail, row.pszDetail)))
    return false;
  return true;
}

}  // namespace

std::span<DevApiMessage> dev_api_messages() { return g_rows; }

void LoadDevApiErrorTexts(const VpdReader& reader) {
  auto items = read_text_section(reader, "MessageStr");
  if (!items) return;
  try {
    for (const auto& item : *items) {
      if (item.text.empty()) continue;
      auto slot = message_slot(item.keyword);
      if (!slot) continue;
      for (auto& row : g_rows) {
        // The loop goes on after a hit because keys repeat: 424 stands in four rows, and each
        // needs its own copy to own.
        if (row.nMessageKey != static_cast<int32_t>(*slot)) continue;
        auto text = std::make_unique<char16_t[]>(kMsgSlotChars);
        std::span<char16_t> span(text.get(), kMsgSlotChars);
        platform::copy_to_fixed(span, item.text);
        expand_line_breaks(span, LineBreaks::BlankLineFeed);
        // The row changes only once its new text is complete; the old text is released at this
        // point.
        row.pText = std::move(text);
      }
    }
  } catch (const std::bad_alloc&) {
    FreeDevApiErrorTexts();
  }
}

void FreeDevApiErrorTexts() {
  for (auto& row : g_rows) row.pText.reset();
}

const char16_t* GetAuthMessageByKey(int32_t key) {
  for (const auto& row : g_rows)
    if (row.nMessageKey == key) return row.pText.get();
  return nullptr;
}

const char16_t* DCON_GetResultMessage(LONG result, const char* detail) {
  for (size_t i = 0; i < kSearchedRows; ++i) {
    if (!matches(g_rows[i], result, detail)) continue;
    // A matching row without text ends the search too. Going on would reach the catch-all and show
    // key 422 where 424 is the agreed fallback.
    if (g_rows[i].pText) return g_rows[i].pText.get();
    break;
  }
  return GetAuthMessageByKey(kDevApiFallbackKey);
}

LONG DCON_TryLoginViaModule(HMODULE module, HANDLE printer, LPCSTR address, const OEMDEV* dev,
                            std::span<char, kDevApiDetailBytes> detail, BOOL use_saved) {
  if (!address || !*address) return 1;
  const auto uiproc = peers::uiproc::Calls::bind(module);
  // Both exports are needed before anything starts, since a session without DCON_Cleanup could not
  // be closed.
  if (!uiproc.DCON_Hidden_StartupAndConnect || !uiproc.DCON_Cleanup) return 1;
  DCON_Session* s = uiproc.DCON_Hidden_StartupAndConnect(printer, dev, address, use_saved, FALSE);
  if (!s) return 1;
  const char* text = s->pszError ? s->pszError : "";
  const size_t n = strnlen(text, kDevApiDetailBytes - 1);
  // The text and the result belong to the session, so both are copied out before DCON_Cleanup ends
  // it.
  std::memcpy(detail.data(), text, n);
  detail[n] = '\0';
  const LONG result = s->nResult;
  uiproc.DCON_Cleanup(s);
  return result;
}

// The model must support user authentication at all. After that the disabled choice says no, the
// InterSV choice depends on a second model flag, and any other state of the option counts as
// enabled.
bool IsDevUserAuthEnabled(const DevOption& option, const ModelInfo* info, const DevOptFeature* table) {
  if (!info || !info->fsUserAuthentication) return false;
  if (IsDevOptionSelected(option, table, "DevUserAuthentication", "DevUserAuthentic_Dis")) return false;
  if (IsDevOptionSelected(option, table, "DevUserAuthentication", "DevUserAuthentic_InterSV"))
    return info->fsInterimAuthenticSetting != 0;
  return true;
}

bool IsDevAccountTrackEnabled(const DevOption& option, const ModelInfo* info, const DevOptFeature* table) {
  return info && info->fsAccountTrackSetting &&
         !IsDevOptionSelected(option, table, "DevAccountTrack", "DevAccountTrack_Dis");
}

bool IsDevMiddleServerAuth(const DevOption& option, const ModelInfo* info, const DevOptFeature* table) {
  return info && info->fsInterimAuthenticSetting &&
         IsDevOptionSelected(option, table, "DevUserAuthentication", "DevUserAuthentic_InterSV");
}

int ParseEncryptionKeyType(const char* type) {
  if (!type) return 0;
  if (platform::iequals_ascii(type, "FactoryDefault")) return 1;
  if (platform::iequals_ascii(type, "UserDefined")) return 2;
  if (platform::iequals_ascii(type, "Unidentified")) return 3;
  return 0;
}
