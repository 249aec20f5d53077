/*
 * Composes the version texts, puts them into a dialog's controls, and paints and centres them, for
 * both the Version page and the version dialog. FillVersionTexts runs once at initialisation and
 * takes its lines from VersionLines, which looks up each label in the table the caller hands over.
 * PaintVersionTexts runs at each WM_PAINT and moves the controls as well as drawing the logo.
 * VersionPageProc ties these together for the page, after the device hook has had its turn.
 */
#include "version_pages.h"

#include "control_ids.h"
#include "devproc_binding.h"
#include "dialog_texts.h"
#include "page_spine.h"
#include "page_utils.h"
#include "printer_queries.h"
#include "single_texts.h"
#include "ui_text_tables.h"
#include "version_texts.h"

#include <common/ui/driver_help.h>

#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/gdi.h>
#include <platform/help.h>
#include <platform/messages.h>
#include <platform/propsheet.h>
#include <platform/text.h>

#include <algorithm>
#include <array>

namespace {

constexpr int kCentred[] = {IDC_DRIVER_NAME, IDC_DRIVER_VERSION, IDC_VERSION_LINES, 1171, 1172, 1174};
// The order matches szNotice: FillVersionTexts pairs the two by index.
constexpr int kNotices[] = {1171, 1172, 1174};

constexpr PageHelpPair kPageHelp[] = {
    {1224, -1}, {1225, -1}, {1226, -1}, {1170, -1}, {1171, -1}, {1172, -1}, {1174, -1}, {0, 0},
};

DispStringItem row(int32_t control, const char* keyword) {
  DispStringItem r{};
  r.nCtrlId[0] = control;
  platform::copy_to_fixed(std::span(r.szKeyword), std::string_view(keyword));
  return r;
}

// The Version page's own rows, which no model data section fills: its labels
// stay empty.
const std::array<DispStringItem, 7>& version_page_rows() {
  static const std::array<DispStringItem, 7> rows{
      row(106, "Prop_Version"), row(-1, "Version"), row(-1, "Version_Core"), row(-1, "Version_Sub"),
      row(-1, "Version_VPD"),   row(1176, "DriverInfo"), DispStringItem{},
  };
  return rows;
}

// The search stops at the first row with an empty keyword, so a table must end with one, as
// version_page_rows does with its value-initialised last row. A null table finds nothing.
const DispStringItem* find_label(const DispStringItem* table, std::string_view keyword) {
  for (const DispStringItem* r = table; r && r->szKeyword[0]; ++r)
    if (platform::from_fixed(std::span(r->szKeyword)) == keyword) return r;
  return nullptr;
}

}  // namespace

void ShowVersionHelp(HWND window, UINT command, const PageHelpPair* table) {
  ShowDriverHelp(window, command, reinterpret_cast<ULONG_PTR>(table));
}

std::u16string VersionLines(const DispStringItem* labels, bool labels_filled, size_t* longest) {
  const VersionTexts& v = version_texts();
  // The model data version is five parts joined by dots, so parts 1, 2, 3, 4 and 5 would read
  // 1.2.3.4.5.
  const std::u16string model_version = std::u16string(v.szBasic) + u"." + v.szUISetup + u"." + v.szLocalize + u"." +
                                       v.szCommand + u"." + v.szCst;
  const std::pair<const char*, std::u16string> lines[] = {
      {"Version_Core", kCoreVersion},
      {"Version_Sub", kSubVersion},
      {"Version_VPD", model_version},
  };
  std::u16string text;
  size_t widest = 0;
  for (const auto& [key, version] : lines) {
    const DispStringItem* label = find_label(labels, key);
    // A missing label row always drops its line; an empty label drops it only when labels_filled
    // is set. The Version page passes false, so its lines appear even without label text.
    if (!label || (labels_filled && label->szText[0] == u'\0')) continue;
    const std::u16string name(platform::from_fixed(std::span(label->szText)));
    widest = std::max(widest, name.size());
    if (!text.empty()) text += u"\r\n";
    text += name + u"\t: " + version;
  }
  if (longest) *longest = widest;
  // The cut counts UTF-16 units and may fall inside the last line; longest still describes the
  // uncut labels.
  if (text.size() > kVersionLinesChars) text.resize(kVersionLinesChars);
  return text;
}

void FillVersionTexts(HWND dialog, SheetHandle sheet, const DispStringItem* labels, bool labels_filled) {
  char16_t driver[260] = {};
  // When the name cannot be had, the control keeps the text it already has.
  if (GetDriverNameByHandle(Sheet_GetPrinter(sheet), driver)) SetDlgItemTextW(dialog, IDC_DRIVER_NAME, driver);
  const std::u16string version = std::u16string(single_texts().szVersionDriver) + u" " + version_texts().szDriver;
  SetDlgItemTextW(dialog, IDC_DRIVER_VERSION, version.c_str());
  size_t longest = 0;
  const std::u16string lines = VersionLines(labels, labels_filled, &longest);
  // Tab stops are in dialog units, about four to an average character, so this leaves room for the
  // longest label and one character more. A label of 12 characters gives 4 * 12 + 4 = 52; with
  // empty labels the stop is at 4.
  int stop = static_cast<int>(4 * longest + 4);
  SendDlgItemMessageW(dialog, IDC_VERSION_LINES, EM_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop));
  SetDlgItemTextW(dialog, IDC_VERSION_LINES, lines.c_str());
  for (size_t i = 0; i < std::size(kNotices); ++i) SetDlgItemTextW(dialog, kNotices[i], single_texts().szNotice[i]);
}

void PaintVersionTexts(HWND dialog) {
  ShowWindow(GetDlgItem(dialog, IDC_VERSION_PICTURE), SW_HIDE);
  RECT client{};
  GetClientRect(dialog, &client);
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(dialog, &ps);
  if (const auto logo = devproc_calls().DrawLogoVersionTab) {
    RECT name{};
    if (HWND control = GetDlgItem(dialog, IDC_DRIVER_NAME)) {
      GetWindowRect(control, &name);
      // A rectangle is passed as its two corner points, turned from screen into client
      // coordinates.
      MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&name), 2);
    }
    // The logo's point is the middle of the width and half the height above the driver name: a
    // client 400 wide with the name at 60 gives (200, 30). Without the name control the height is
    // 0.
    logo(dc, dialog, (client.left + client.right) / 2, name.top / 2);
  }
  EndPaint(dialog, &ps);
  for (int id : kCentred) {
    HWND control = GetDlgItem(dialog, id);
    if (!control) continue;
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    const int width = r.right - r.left;
    // Only the horizontal position changes: a control 200 wide in a client of 300 moves to 50.
    // This runs at every paint, so SWP_NOREDRAW keeps the move from causing more painting, and
    // repeating it gives the same place.
    SetWindowPos(control, nullptr, (client.right - client.left - width) / 2, r.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW);
  }
}

INT_PTR VersionPageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  // The tooltips come before the hook, so the page has them even when the hook takes the
  // initialisation.
  if (message == WM_INITDIALOG) CreateTabToolTips(page);
  if (INT_PTR result = 0; OfferToDeviceHook(106, page, message, wparam, lparam, &result)) return result;
  switch (message) {
    case WM_INITDIALOG: {
      const auto sheet = reinterpret_cast<SheetHandle>(lparam);
      CheckAuthOnPageInit(page, wparam, sheet);
      SetWindowLongPtrW(page, DWLP_USER, lparam);
      ui_dialogs::ReplaceDlgDispString(page, version_page_rows().data());
      FillVersionTexts(page, sheet, version_page_rows().data(), false);
      return 0;
    }
    case WM_PAINT: PaintVersionTexts(page); return 1;
    case WM_NOTIFY: {
      const auto* hdr = reinterpret_cast<const NMHDR*>(lparam);
      if (!hdr) return 0;
      if (hdr->code == PSN_SETACTIVE) Page_FocusTab(page);
      if (hdr->code == PSN_HELP) ShowDriverHelp(page, HELP_CONTEXT, 9000);
      return 0;
    }
    case WM_HELP: {
      const auto* info = reinterpret_cast<const HELPINFO*>(lparam);
      ShowVersionHelp(info ? static_cast<HWND>(info->hItemHandle) : nullptr, HELP_WM_HELP, kPageHelp);
      return 0;
    }
    case WM_CONTEXTMENU: ShowVersionHelp(reinterpret_cast<HWND>(wparam), HELP_CONTEXTMENU, kPageHelp); return 0;
    default: return 0;
  }
}
