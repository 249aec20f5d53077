/*
 * Copies message texts from the model data into the process-wide device-login table, going from
 * keyword to slot number to the rows with that key. The rows own their buffers until they are
 * reset.
 */
#include "devapi_messages.h"

#include "message_tables.h"
#include <common/text_section.h>

#include <platform/text.h>

#include <new>

void LoadDevApiErrorTexts(const VpdReader& reader) {
  auto items = read_text_section(reader, "MessageStr");
  if (!items) return;
  try {
    for (const auto& item : *items) {
      if (item.text.empty()) continue;
      auto slot = message_slot(item.keyword);
      if (!slot) continue;
      for (auto& row : dev_api_messages()) {
        // The search goes on after a match because several rows may share one key.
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
  for (auto& row : dev_api_messages()) row.pText.reset();
}
