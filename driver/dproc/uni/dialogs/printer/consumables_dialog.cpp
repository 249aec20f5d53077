/*
 * Shows the level or state of up to twelve supplies as the printer reports them. Opening sets the
 * labels and then runs RefreshConsumables, which the refresh button runs again: it sends a request
 * of twelve named rows to the device address in the sheet's work data and turns each answer into a
 * bar with a percentage, a state word or hidden controls. Rows are matched by position, from the
 * request through to the control ids. The sheet handle is kept in DWLP_USER and has to be there
 * before the first refresh.
 */
#include "consumables_dialog.h"

#include "constraint_engine.h"
#include "control_ids.h"
#include "device_acquisition.h"
#include "device_login_settings.h"
#include "devproc_binding.h"
#include "dialog_texts.h"
#include "hint_panel.h"
#include "printer_queries.h"
#include "ui_text_tables.h"
#include "ui_utilities.h"

#include <common/records/device_query_records.h>
#include <common/records/record_text.h>
#include <common/records/sheet_context.h>
#include <common/ui/driver_help.h>
#include <common/ui/sheet_accessors.h>

#include <platform/codepage.h>
#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/help.h>
#include <platform/messages.h>
#include <platform/msgbox.h>
#include <platform/progress_bar.h>
#include <platform/window.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

namespace {

constexpr int kRows = 12;
// Has the value of IDCANCEL, so Esc and the title bar's close box end the dialog by the same
// branch as the button.
constexpr int kClose = 2;
constexpr WORD kHintPage = kConsumablesTemplate;
// The supplies shop when the model data names none: a setting of the build.
constexpr char16_t kBuiltInShop[] = u"https://supplies.arvelon.example/";

// Indexed by the device's state value minus one: 1 is ConsumEmpty, 5 is ConsumReady. The order
// must not change.
constexpr const char* kStateWords[] = {"ConsumEmpty", "ConsumNearEmpty", "ConsumNearFull", "ConsumFull",
                                       "ConsumReady"};

// The four controls of row k (0 to 11).
int label_id(int k) { return IDC_FIRST_LABEL + 4 * k; }
// A row's ids are consecutive: row 2 has its label at the first id + 8, status at + 9, bar at + 10
// and percentage at + 11. The help map below counts the same way.
int status_id(int k) { return label_id(k) + 1; }
int bar_id(int k) { return label_id(k) + 2; }
int percent_id(int k) { return label_id(k) + 3; }

constexpr HelpIdPair kHelpMap[] = {
#define ROW(k, topic) {IDC_FIRST_LABEL + 4 * (k), topic}, {IDC_FIRST_LABEL + 4 * (k) + 1, topic}, \
                      {IDC_FIRST_LABEL + 4 * (k) + 2, topic}, {IDC_FIRST_LABEL + 4 * (k) + 3, topic}
    ROW(0, 7150), ROW(1, 7160), ROW(2, 7170), ROW(3, 7180), ROW(4, 7190), ROW(5, 7191),
    ROW(6, 7192), ROW(7, 7193), ROW(8, 7194), ROW(9, 7195), ROW(10, 7200), ROW(11, 7196),
#undef ROW
    {1015, kNoHelp}, {1016, kNoHelp}, {0, 0}};

SheetHandle sheet_of(HWND dialog) { return reinterpret_cast<SheetHandle>(GetWindowLongPtrW(dialog, DWLP_USER)); }

void show(HWND dialog, int id, bool on) {
  HWND control = GetDlgItem(dialog, id);
  ShowWindow(control, on ? SW_SHOW : SW_HIDE);
  EnableWindow(control, on ? TRUE : FALSE);
}

std::u16string row_text(const DispStringItem& row) {
  return std::u16string(platform::from_fixed(std::span<const char16_t>(row.szText)));
}

// The state word's text (values 1 to 5); empty for another value or a word
// the texts lack.
std::u16string state_word(int value) {
  // Guards the index into kStateWords, as the value comes from the device.
  if (value < 1 || value > 5) return {};
  for (const DispStringItem& row : ui_text::Dlg_Consumables)
    if (row.szKeyword[0] != '\0' && platform::iequals_ascii(read_ansi_field(row.szKeyword), kStateWords[value - 1]))
      return row_text(row);
  return {};
}

// Whether the consumables table names the row's keyword with its indent flag.
bool indented(std::string_view keyword) {
  const auto list = devproc_calls().GET_MrkSupItemList;
  // The driver module may lack the call or return no table; then no label is indented.
  const MrkSupItem* table = list ? list() : nullptr;
  // Stops at the end mark or after 256 entries, whichever comes first. The first entry of that
  // name decides, and unlike in state_word upper and lower case count.
  for (size_t i = 0; table && table[i].nKind != kMrkSupEnd && i < 256; ++i)
    if (read_ansi_field(table[i].szName) == keyword) return table[i].bIndent != 0;
  return false;
}

void SetConsumableLabels(HWND dialog) {
  bool first = true;
  for (const DispStringItem& row : ui_text::Dlg_Consumables) {
    // An empty keyword ends the list for the labels.
    if (row.szKeyword[0] == '\0') break;
    std::u16string text = row_text(row);
    // The first row is the window title and never a label, so it is skipped even when its text is
    // empty.
    if (first) {
      first = false;
      if (!text.empty()) SetWindowTextW(dialog, text.c_str());
      continue;
    }
    // Without a text the label keeps what the dialog template gives it.
    if (text.empty()) continue;
    if (indented(read_ansi_field(row.szKeyword))) text = u"    " + text;
    for (int32_t id : row.nCtrlId) {
      // Zero ends a row's id list, while -1 only skips one place: of -1, 1200, 0 just control 1200
      // gets the text.
      if (id == 0) break;
      if (id != -1) SetDlgItemTextW(dialog, id, text.c_str());
    }
  }
}

void show_level(HWND dialog, int k, const MrkSupReqItem& row) {
  // The row may still show a state word from an earlier refresh, so the status is hidden before
  // bar and percentage appear.
  show(dialog, status_id(k), false);
  show(dialog, bar_id(k), true);
  show(dialog, percent_id(k), true);
  // The device's number is held to a share: a broken answer draws no bar
  // past its end and no negative percentage.
  const int level = std::clamp(row.nValue, 0, 100);
  // The range goes in before the position, because a progress bar holds a position to the range it
  // has at that moment.
  SendDlgItemMessageW(dialog, bar_id(k), PBM_SETRANGE, 0, MAKELPARAM(0, 100));
  SendDlgItemMessageW(dialog, bar_id(k), PBM_SETBARCOLOR, 0, static_cast<LPARAM>(row.crBar));
  SendDlgItemMessageW(dialog, bar_id(k), PBM_SETPOS, static_cast<WPARAM>(level), 0);
  // Shows the held level, so text and bar agree: an answer of 130 reads 100%, one of -3 reads 0%.
  SetDlgItemTextW(dialog, percent_id(k), (platform::mb_to_wide(std::to_string(level)) + u"%").c_str());
}

void RefreshConsumables(HWND dialog) {
  const PageWorkData* work = Sheet_GetWorkData(sheet_of(dialog));
  if (!work) return;
  // A copy of its own, because the device calls below take a pointer to characters they could
  // write to.
  std::string address(read_ansi_field(work->szDeviceAddress));
  // Without an address nothing is asked and no message appears; the rows stay as they are.
  if (address.empty()) return;
  const auto& calls = devproc_calls();
  if (!calls.MIB_IsModelOK || !calls.MIB_MrkSupRequest) return;
  // The model is checked before the real request, and the message carries the printer's name as
  // its caption.
  if (!calls.MIB_IsModelOK(address.data())) {
    WCHAR name[260] = {};
    GetPrinterNameByHandle(Sheet_GetPrinter(sheet_of(dialog)), name, 260);
    MessageBoxW(dialog, u"Printer is not support.", name, MB_OK | MB_ICONWARNING);
    return;
  }
  std::array<MrkSupReqItem, kRows> rows{};
  for (int k = 0; k < kRows; ++k) {
    char name[32];
    // Names count from 1 and rows from 0: row 0 asks for Consumable1, row 11 for Consumable12.
    std::snprintf(name, sizeof name, "Consumable%d", k + 1);
    write_ansi_field(rows[static_cast<size_t>(k)].szName, name);
    rows[static_cast<size_t>(k)].nKind = -1;  // a row the device leaves alone stays as shown
  }
  // The rows stay as shown; the user learns that the device gave no answer.
  if (!calls.MIB_MrkSupRequest(address.data(), kRows, rows.data())) {
    ShowDeviceNotAnswered(dialog);
    return;
  }
  for (int k = 0; k < kRows; ++k) {
    const MrkSupReqItem& row = rows[static_cast<size_t>(k)];
    // A row's kind can differ from one refresh to the next, so the cases set status, bar and
    // percentage each time, not only the one they use.
    switch (row.nKind) {
      case kMrkSupLevel: show_level(dialog, k, row); break;
      case kMrkSupState:
        show(dialog, status_id(k), true);
        // A value outside 1 to 5 leaves the status visible but empty.
        SetDlgItemTextW(dialog, status_id(k), state_word(row.nValue).c_str());
        show(dialog, bar_id(k), false);
        show(dialog, percent_id(k), false);
        break;
      case kMrkSupListed:
        // Hides the label as well, so the whole row disappears; a heading below keeps its label.
        for (int id : {label_id(k), status_id(k), bar_id(k), percent_id(k)}) show(dialog, id, false);
        break;
      case kMrkSupHeading:
        for (int id : {status_id(k), bar_id(k), percent_id(k)}) show(dialog, id, false);
        break;
      default: break;
    }
  }
}

void open_shop(HWND dialog) {
  // The shop address comes from the model data if there is one, cut to 255 bytes before it is
  // widened; otherwise the built-in one is opened.
  const std::string& ansi = supplies_page_address();
  const std::u16string address =
      ansi.empty() ? std::u16string(kBuiltInShop) : platform::mb_to_wide(std::string_view(ansi).substr(0, 255));
  OpenWithShell(dialog, address.c_str());
}

BOOL on_init(HWND dialog, LPARAM lparam) {
  // Must stay first: RefreshConsumables and the hint call both find the sheet through this slot.
  SetWindowLongPtrW(dialog, DWLP_USER, lparam);
  ui_dialogs::ReplaceDlgDispStringCmn(dialog, ui_text::Property_0.data());
  SetConsumableLabels(dialog);
  // Runs inside WM_INITDIALOG, so the window normally appears only after the device has answered
  // or the request has failed.
  RefreshConsumables(dialog);
  DoConstraints(0, dialog, nullptr, 0, -1);
  hint_panel::DispHintControl(dialog, sheet_of(dialog), kHintPage);
  if (supplies_shop_switch() == 0) {
    // Without SWP_NOSIZE the call shrinks the button to 0 by 0 where it stands. It is disabled as
    // well, so the keyboard can't reach a button nobody sees.
    SetWindowPos(GetDlgItem(dialog, IDC_CONSUMABLES_ORDER), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOZORDER);
    EnableWindow(GetDlgItem(dialog, IDC_CONSUMABLES_ORDER), FALSE);
  }
  return TRUE;
}

}  // namespace

INT_PTR ConsumablesDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  // The device hook sees each message first, and what it handles never gets to the switch below.
  if (INT_PTR result = 0; OfferToDeviceHook(kConsumablesTemplate, dialog, message, wparam, lparam, &result)) return result;
  switch (message) {
    case WM_INITDIALOG: return on_init(dialog, lparam);
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case kClose: EndDialog(dialog, IDCANCEL); return TRUE;
        case IDC_REFRESH:
          if (HIWORD(wparam) == BN_CLICKED) RefreshConsumables(dialog);
          return TRUE;
        case IDC_CONSUMABLES_ORDER:
          if (HIWORD(wparam) == BN_CLICKED) open_shop(dialog);
          return TRUE;
        default: return FALSE;
      }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      // Only the hint icon is drawn here; other owner-drawn items are reported as not handled.
      if (!item || item->CtlID != static_cast<UINT>(IDC_HINT_ICON)) return FALSE;
      DrawHintIcon(*item);
      return TRUE;
    }
    case WM_HELP:
    case WM_CONTEXTMENU: return ShowDialogHelp(message, wparam, lparam, kHelpMap);
    default: return FALSE;
  }
}
