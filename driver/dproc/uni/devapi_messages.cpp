#include "devapi_messages.h"

#include "message_tables.h"
#include <common/text_section.h>

#include <platform/text.h>

#include <new>

namespace {

constexpr uint8_t kCode = kDevApiMatchCode;
constexpr uint8_t kDetail = kDevApiMatchDetail;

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
        if (row.nMessageKey != static_cast<int32_t>(*slot)) continue;
        auto text = std::make_unique<char16_t[]>(kMsgSlotChars);
        std::span<char16_t> span(text.get(), kMsgSlotChars);
        platform::copy_to_fixed(span, item.text);
        expand_line_breaks(span, LineBreaks::BlankLineFeed);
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
