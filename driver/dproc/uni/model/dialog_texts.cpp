#include "dialog_texts.h"

#include <platform/dialog.h>
#include <platform/field_text.h>
#include <platform/window.h>

#include <iterator>
#include <string>

namespace {

enum class FirstRow { Caption, Control };

// Rows 1 to 5 of the common table hold the preview button's other captions,
// which the preview pane chooses among; only row 0 is its caption at start.
constexpr size_t kFirstAlternativeCaption = 1;
constexpr size_t kLastAlternativeCaption = 5;

void replace_texts(HWND dialog, const DispStringItem* table, FirstRow first, bool skip_alternatives) {
  if (!dialog || !table) return;
  for (size_t n = 0; table[n].nCtrlId[0] != 0; ++n) {
    if (skip_alternatives && n >= kFirstAlternativeCaption && n <= kLastAlternativeCaption) continue;
    const DispStringItem& row = table[n];
    // The text field may be full to its last element: it ends there then.
    const std::u16string text(platform::from_fixed(std::span<const char16_t>(row.szText)));
    if (text.empty()) continue;
    for (int32_t id : row.nCtrlId) {
      if (id == 0) break;
      if (id == -1) continue;
      if (n == 0 && first == FirstRow::Caption) {
        SetWindowTextW(dialog, text.c_str());
        break;
      }
      if (HWND control = GetDlgItem(dialog, id)) SetWindowTextW(control, text.c_str());
    }
  }
}

}  // namespace

namespace ui_dialogs {

int ReplaceDlgDispString(HWND dialog, const DispStringItem* table) {
  replace_texts(dialog, table, FirstRow::Caption, false);
  return 1;
}

int ReplaceDlgDispStringCmn(HWND dialog, const DispStringItem* table) {
  replace_texts(dialog, table, FirstRow::Control, true);
  return 1;
}

}  // namespace ui_dialogs
