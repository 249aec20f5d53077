/*
 * Shows a tracking tooltip beside the highlighted entry of a combo while its list is open.
 * CBN_DROPDOWN starts a 100 ms timer, an accepted tick reads the combo's selection and creates,
 * moves, retexts or hides the tooltip, and CBN_CLOSEUP destroys it and stops the timer. What
 * passes between these calls sits in the list's EasySetTipState, whose timer id also decides
 * whether a tick still counts.
 */
#include "easyset_ctrl.h"

#include "control_ids.h"
#include "uiproc_sheet.h"
#include "sheet_objects.h"
#include "tooltips.h"

#include <platform/common_controls.h>
#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/messages.h>
#include <platform/system.h>
#include <platform/text.h>

#include <array>
#include <span>
#include <string_view>

namespace {

constexpr UINT kTipMs = 100;
constexpr LPARAM kTipWidth = 1024;


void destroy_tip(EasySetTipState& tip) {
  if (tip.hTip) DestroyWindow(tip.hTip);
  tip.hTip = nullptr;
}

// The tip text of a combo entry; empty when none.
const char16_t* tip_text(const EasySetTipState& tip, int index) {
  for (const EasySetTip& t : tip.tips)
    if (t.nIndex == index) return t.szComment;
  return u"";
}

// The open list window of the combo, when it is one of class "ComboLBox".
HWND open_list(HWND combo) {
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  HWND list = GetComboBoxInfo(combo, &info) ? info.hwndList : nullptr;
  if (!list) return nullptr;
  std::array<char16_t, 16> name{};
  GetClassNameW(list, name.data(), static_cast<int>(name.size()));
  return platform::from_fixed(std::span<const char16_t>(name)) == WC_COMBOLBOXW ? list : nullptr;
}

// Repeats the placing even when the selection is unchanged, so the tooltip follows a scrolled
// list. An entry without text, or no selection, destroys the tooltip; the next entry with text
// creates a new one.
void update(EasySetTipState& tip) {
  HWND combo = tip.hCombo;
  const int index = static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
  const bool changed = index != tip.nLastHighlighted;
  tip.nLastHighlighted = index;
  const char16_t* text = index >= 0 ? tip_text(tip, index) : u"";
  if (!*text) {
    destroy_tip(tip);
    return;
  }
  // Beside the highlighted entry at the list's right edge.
  HWND list = open_list(combo);
  RECT frame{};
  GetWindowRect(list ? list : combo, &frame);
  // Adds up the rows from the first visible entry to the highlighted one: list top 200, first
  // visible entry 3, selection 5 and rows of 16 give y = 232.
  LONG y = list ? frame.top : frame.bottom;
  const LRESULT top = SendMessageW(combo, CB_GETTOPINDEX, 0, 0);
  for (LRESULT i = top < 0 ? 0 : top; i < index; ++i)
    y += static_cast<LONG>(SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(i), 0));
  const LONG x = frame.right;
  const LONG height = static_cast<LONG>(SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(index), 0));

  // A writable copy that outlives the messages below which pass its text.
  std::u16string shown(text);
  if (!tip.hTip) {
    tip.hTip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, tip.hPage, nullptr, nullptr, nullptr);
    if (!tip.hTip) return;
    SendMessageW(tip.hTip, TTM_SETMAXTIPWIDTH, 0, kTipWidth);
    TTTOOLINFOW tool = TrackingToolInfo(tip.hPage, shown.data());
    SendMessageW(tip.hTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  } else if (changed) {
    // Taken down while the text changes; the activation at the end shows it again.
    TTTOOLINFOW tool = TrackingToolInfo(tip.hPage, shown.data());
    SendMessageW(tip.hTip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
    SendMessageW(tip.hTip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  }
  TTTOOLINFOW tool = TrackingToolInfo(tip.hPage, nullptr);
  // The whole row must lie inside the list: with y = 232 and height 16 its bottom must be at least
  // 248. A selection scrolled above the first visible entry fails the second test.
  const bool visible = (!list || frame.bottom >= y + height) && index >= top;
  if (visible) {
    SendMessageW(tip.hTip, TTM_TRACKPOSITION, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
    SendMessageW(tip.hTip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
  } else {
    SendMessageW(tip.hTip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
  }
}

}  // namespace

// The timer is killed before the state is cleared, because its id and window are known only from
// there.
void EasySetTip_Reset(EasySetList* list) {
  if (!list) return;
  EasySetTipState& tip = list->tip;
  if (tip.nTimerId && tip.hPage) KillTimer(tip.hPage, tip.nTimerId);
  destroy_tip(tip);
  tip = EasySetTipState{};
}

void EasySetTip_OnComboNotify(HWND page, EasySetList* list, WORD code) {
  EasySetTipState& tip = list->tip;
  switch (code) {
    case CBN_DROPDOWN:
      if (tip.nTimerId && tip.hPage) KillTimer(tip.hPage, tip.nTimerId);
      tip.nLastHighlighted = -1;
      tip.hPage = page;
      tip.hCombo = GetDlgItem(page, IDC_EASY_SET_COMBO);
      // Adding the tick count gives each opening a different id, so a WM_TIMER still queued from
      // an earlier one does not match in EasySetTip_TimerProc.
      tip.nTimerId = SetTimer(page, static_cast<UINT_PTR>(IDC_EASY_SET_COMBO) + GetTickCount(), kTipMs,
                              EasySetTip_TimerProc);
      break;
    case CBN_CLOSEUP:
      destroy_tip(tip);
      if (tip.nTimerId && tip.hPage) KillTimer(tip.hPage, tip.nTimerId);
      tip.nTimerId = 0;
      tip.hPage = nullptr;
      break;
    default:
      // Older systems moved the pointer onto the selected entry at
      // CBN_SELCHANGE; this one has no pointer to move.
      break;
  }
}

// A timer callback gets no pointer of its own, so the list is looked up from the page on each
// tick.
void EasySetTip_TimerProc(HWND page, UINT /*msg*/, UINT_PTR id, DWORD /*time*/) {
  const SheetHandle sheet = Sheet_FromDialog(page);
  PageWorkData* work = sheet && !Sheet_IsStandby(sheet) ? Sheet_GetWorkData(sheet) : nullptr;
  EasySetList* list = work ? easyset_list(*work) : nullptr;
  if (!list || id == 0 || id != list->tip.nTimerId || !IsWindow(list->tip.hCombo)) return;
  update(list->tip);
}
