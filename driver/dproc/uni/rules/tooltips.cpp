/*
 * Creates tooltip windows and registers texts from the message tables on them as rectangle tools.
 * SetToolTipMsg covers a whole control with one text, and SetStatusCellTip joins several lines for
 * one grid cell; both expand the line breaks and end in AddRectToolTip. The tooltip window has to
 * exist first: with a null handle these calls do nothing.
 */
#include "tooltips.h"

#include "control_ids.h"
#include "control_rects.h"
#include "message_tables.h"
#include "page_helpers.h"
#include "resource_libraries.h"
#include "uiproc_sheet.h"

#include <platform/common_controls.h>
#include <platform/dialog.h>
#include <platform/format.h>
#include <platform/messages.h>
#include <platform/text.h>
#include <platform/window.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr int kMaxTipWidth = 1024;
constexpr int kAutoPopMs = 30000;
constexpr size_t kTitleRoom = 32;         // more characters a watermark title line may take
constexpr size_t kFormattedChars = 322;   // a formatted line with its terminator

bool is_title_format(int32_t slot) {
  return std::ranges::find(kWatermarkTitleTipSlots, slot) != std::end(kWatermarkTitleTipSlots);
}

// The slot formatted with the watermark title, cut to its buffer; none
// without a sheet record.
std::optional<std::u16string> title_line(HWND dialog, std::u16string_view format) {
  // The sheet handle comes from the dialog's user data, so before that is set there is no title
  // and the caller drops the line.
  auto sheet = reinterpret_cast<SheetHandle>(GetWindowLongPtrW(dialog, DWLP_USER));
  const OEMDEV* record = sheet ? Sheet_GetOEMDev(sheet) : nullptr;
  if (!record) return std::nullopt;
  std::u16string title;
  for (const auto& c : record->WmkInfo.szWmkTitle) {
    if (c.get() == u'\0') break;
    title.push_back(c.get());
  }
  const platform::FormatArg args[] = {platform::FormatArg(std::u16string_view(title))};
  auto formatted = platform::vformat(format, args);
  // When formatting fails, the format text itself becomes the line. Either way it is cut to 321
  // characters, leaving one of the 322 for the terminator.
  std::u16string line = formatted ? std::move(*formatted) : std::u16string(format);
  if (line.size() > kFormattedChars - 1) line.resize(kFormattedChars - 1);
  return line;
}

}  // namespace

HWND CreateToolTipWnd(HWND owner) {
  const INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
  InitCommonControlsEx(&icc);
  return CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                         CW_USEDEFAULT, owner, nullptr, imageres_module(), nullptr);
}

// Two characters replace two, so the text keeps its length and can be changed inside a fixed
// buffer. A second run finds no pair left, which makes repeated calls on the same table slot
// harmless.
void ExpandTipLineBreaks(std::span<char16_t> text) {
  for (size_t i = 0; i + 1 < text.size() && text[i] != u'\0'; ++i) {
    if (text[i] != u'\\' || text[i + 1] != u'n') continue;
    text[i] = u' ';
    text[i + 1] = u'\n';
    ++i;
  }
}

void AddRectToolTip(HWND window, HWND tooltip, LPCWSTR text, const RECT& rect) {
  if (!tooltip) return;
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_SUBCLASS;
  tool.hwnd = window;
  // A tool is known by its window and id, so with the id fixed at 0 each rectangle of one window
  // needs a tooltip window of its own.
  tool.uId = 0;
  tool.rect = rect;
  tool.lpszText = const_cast<LPWSTR>(text);
  SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  // Setting a maximum width also switches the control to multi-line tips; without it the line
  // feeds would not break lines.
  SendMessageW(tooltip, TTM_SETMAXTIPWIDTH, 0, kMaxTipWidth);
  SendMessageW(tooltip, TTM_SETDELAYTIME, TTDT_INITIAL, 0);
  SendMessageW(tooltip, TTM_SETDELAYTIME, TTDT_AUTOPOP, kAutoPopMs);
}

void SetToolTipMsg(HWND control, HWND tooltip, int32_t slot) {
  if (!tooltip) return;
  MsgStrTable* table = message_table(MsgTable::ToolChipStr);
  if (!table || slot < 0 || static_cast<size_t>(slot) >= kMsgSlots) return;
  std::span<char16_t> text(table->slot[slot]);
  ExpandTipLineBreaks(text);
  RECT rect{};
  GetClientRect(control, &rect);
  AddRectToolTip(control, tooltip, text.data(), rect);
}

void SetStatusCellTip(HWND dialog, HWND tooltip, const RECT& cell, std::span<const int32_t> slots) {
  if (!tooltip) return;
  RECT rect = cell;
  RECT grid{};
  // Moves the cell from grid coordinates to the dialog's, because the tool is registered on the
  // dialog window.
  if (GetCtrlClientRect(dialog, IDC_STATUS_GRID, &grid)) OffsetRect(&rect, grid.left, grid.top);
  // Room for the worst case: a full slot for every entry, plus 32 characters for each title line,
  // as the title can make it longer than its format. Two slots, one of them 151, give 2 *
  // kMsgSlotChars + 32.
  size_t capacity = slots.size() * kMsgSlotChars;
  for (int32_t slot : slots)
    if (is_title_format(slot)) capacity += kTitleRoom;
  if (capacity == 0) return;
  std::vector<char16_t> text;
  try {
    text.assign(capacity, u'\0');
  } catch (const std::bad_alloc&) {
    return;  // no tooltip rather than a partial one
  }
  const MsgStrTable* table = message_table(MsgTable::ViewTipsStr);
  for (int32_t slot : slots) {
    if (slot < 0) continue;
    const std::u16string_view slot_text = message_text(table, static_cast<size_t>(slot));
    if (!is_title_format(slot)) {
      AppendTextLine(text.data(), text.size(), slot_text);
      continue;
    }
    if (auto line = title_line(dialog, slot_text)) AppendTextLine(text.data(), text.size(), *line);
  }
  ExpandTipLineBreaks(text);
  AddRectToolTip(dialog, tooltip, text.data(), rect);
}
