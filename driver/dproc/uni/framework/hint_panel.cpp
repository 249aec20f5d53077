/*
 * Chooses the hint lines for a page and writes them into its hint controls, or folds the panel
 * away when there are none. DispHintControl joins two sources: lines computed from the dialog and
 * the sheet under the page's own id, then the fixed list in the hint table under the id
 * MapHintPageId gives. The table also holds each panel's original rectangles, which must be
 * measured before the controls are first moved, since hiding shrinks them to nothing. FitHintBand
 * then closes or reopens the space an empty panel leaves in a dialog, with the caller's HintBand
 * remembering what was moved.
 */
#include "hint_panel.h"

#include "balloons.h"
#include "control_ids.h"
#include "control_rects.h"
#include "favourite_facts.h"
#include "message_tables.h"
#include "page_helpers.h"
#include "page_tables.h"
#include "printer_queries.h"
#include "resource_libraries.h"
#include "text_utilities.h"
#include "ui_utilities.h"
#include "uiproc_tables.h"

#include <common/tables/model_info.h>

#include <platform/common_controls.h>
#include <platform/dialog.h>
#include <platform/gdi.h>
#include <platform/le.h>
#include <platform/resource_id.h>
#include <platform/resources.h>
#include <platform/window.h>

#include <algorithm>
#include <array>
#include <limits>
#include <new>
#include <vector>

namespace {

// Controls the computed hints read.
constexpr size_t kPaperNameChars = 20;
// These sizes leave out the terminator, which control_empty and control_text add.
constexpr size_t kFavouriteNameChars = 32;
constexpr size_t kFileNameChars = 260;
constexpr size_t kCustomPapers = 10;

// A control that does not exist counts as empty too, because the buffer starts out zeroed.
bool control_empty(HWND dialog, int control, size_t chars) {
  std::vector<char16_t> text(chars + 1, u'\0');
  GetDlgItemTextW(dialog, control, text.data(), static_cast<int>(text.size()));
  return text[0] == u'\0';
}

std::u16string control_text(HWND dialog, int control, size_t chars) {
  std::vector<char16_t> text(chars + 1, u'\0');
  GetDlgItemTextW(dialog, control, text.data(), static_cast<int>(text.size()));
  return std::u16string(text.data());
}

// The user papers the sheet's copy of "CustomPaperData" counts.
size_t custom_paper_count(SheetHandle sheet) {
  const PageWorkData* work = sheet ? Sheet_GetWorkData(sheet) : nullptr;
  // The count is the first 16 bits of the data, low byte first. Without a sheet or work data it is
  // 0, which gives page 2225 its hint and page 115 none.
  return work ? load_le<uint16_t>(work->CustomPaperData) : 0;
}

int32_t model_value(int32_t ModelInfo::*field) {
  const ModelInfo* model = uiproc_model_info();
  // Without model information each field reads as 0, so the tests for the value 2 in this file
  // fail.
  return model ? model->*field : 0;
}

// The file name entry of the colour profile and overlay form dialogs: empty,
// not an 8.3 name where the model asks for one, or listed already.
int32_t file_entry_slot(HWND dialog, int edit, int32_t ModelInfo::*short_names, bool (*unique)(HWND)) {
  const std::u16string name = control_text(dialog, edit, kFileNameChars);
  // The first failing test decides, so an empty name gives 202 and is not also tested for its form
  // or for duplicates. 0 means no hint, which works because no slot used here is 0.
  if (name.empty()) return 202;
  if (model_value(short_names) == 2 && !IsValid83FileName(name.c_str())) return 203;
  if (!unique(dialog)) return 204;
  return 0;
}

bool profile_lists_empty(SheetHandle sheet) {
  return Sheet_RgbProfiles(sheet).empty() && Sheet_SimProfiles(sheet).empty() && Sheet_DestProfiles(sheet).empty();
}

bool sheet_printer_admin(SheetHandle sheet) {
  std::array<char16_t, 260> name{};
  // If the printer's name cannot be had, the user counts as no administrator and gets the stricter
  // favourite hints.
  if (!GetPrinterNameByHandle(Sheet_GetPrinter(sheet), name.data(), static_cast<DWORD>(name.size()))) return false;
  return IsPrinterAdmin(name.data());
}

// The favourite editing dialog's hints: whether the selected entry is a
// default one (or, for a user who may not change shared favourites, not his
// own), and whether it still needs a name.
std::vector<int32_t> favourite_slots(HWND dialog, SheetHandle sheet) {
  const FavouriteFacts facts = ReadFavouriteFacts(dialog, sheet);
  // With nothing selected there is no hint at all, not even the one about the missing name.
  if (facts.selected == FavouriteEntryKind::None) return {};
  std::vector<int32_t> slots;
  // An administrator is told only about default entries; anyone else, also when there is no sheet,
  // about any entry that is not private. A shared, non-default entry with an empty name gives such
  // a user 34 and 35, an administrator just 35.
  if (sheet && sheet_printer_admin(sheet)) {
    if (facts.bDefault) slots.push_back(33);
  } else if (facts.bDefault || facts.selected != FavouriteEntryKind::Private) {
    slots.push_back(34);
  }
  if (control_empty(dialog, IDC_SAVE_EASY_NAME, kFavouriteNameChars)) slots.push_back(35);
  return slots;
}

// The "HintStr" slots of the page's computed hint.
std::vector<int32_t> computed_slots(HWND dialog, SheetHandle sheet, int32_t page_id) {
  const OEMDEV* record = sheet ? Sheet_GetOEMDev(sheet) : nullptr;
  switch (page_id) {
    case 101:
      if (record && record->nDuplex == 3) return {75};
      return {};
    case 102:
    case 156:
    case 177:
      return {304};
    case 104: return {150};
    case 112:
      if (record && record->bNup && (record->bFrontCover || record->bBackCover)) return {130};
      return {};
    case 115:
      if (custom_paper_count(sheet) >= 1 && control_empty(dialog, IDC_PAPER_NAME_EDIT, kPaperNameChars)) return {291};
      return {};
    case 131: {
      const PageWorkData* work = sheet ? Sheet_GetWorkData(sheet) : nullptr;
      // Without the user-setting mode bit the answer is 50 whatever the record says; with it,
      // output method 3 gives 51 and anything else, a missing record included, 12.
      if (!work || !(work->dwDialogMode & kDialogModeUserSetting)) return {50};
      return {record && record->nOutputMethod == 3 ? 51 : 12};
    }
    case 151:
      if (sheet && !Sheet_IsStandby(sheet)) return {13};
      return {};
    case 168: return favourite_slots(dialog, sheet);
    case 2225:
      if (custom_paper_count(sheet) < kCustomPapers) return {290};
      return {};
    case 2286:
      if (int32_t slot = file_entry_slot(dialog, IDC_PROFILE_FILE_EDIT, &ModelInfo::fsColorProfile_FileName,
                                         CheckDupProfileFileName))
        return {slot};
      return {};
    case 2287: return {profile_lists_empty(sheet) ? 261 : 262};
    case 2516:
      // A missing list control answers 0, as an empty one does, and gives 200.
      return {SendDlgItemMessageW(dialog, IDC_FORM_AVAILABLE, LVM_GETITEMCOUNT, 0, 0) > 0 ? 201 : 200};
    case 2517:
      if (int32_t slot = file_entry_slot(dialog, IDC_FORM_FILE_EDIT, &ModelInfo::fsPrinterOverlay_FileName,
                                         CheckDupFormFileName))
        return {slot};
      return {};
    default: return {};
  }
}

HintPageRec* find_hint_row(int32_t page_id) {
  for (HintPageRec& row : hint_page_table()) {
    // A page id of 0 ends the table, so rows after it are not seen.
    if (row.nPageId == 0) break;
    if (row.nPageId == page_id) return &row;
  }
  return nullptr;
}

void move_control(HWND dialog, int control, const RECT& r) {
  if (HWND window = GetDlgItem(dialog, control))
    MoveWindow(window, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

UniqueHBitmap load_bitmap(uint16_t id) {
  HMODULE images = imageres_module();
  return UniqueHBitmap(images ? LoadBitmapW(images, MAKEINTRESOURCEW(id)) : nullptr);
}

bool bitmap_size(HBITMAP bitmap, SIZE* size) {
  BITMAP info{};
  if (!bitmap || GetObjectW(bitmap, sizeof info, &info) == 0) return false;
  *size = {info.bmWidth, info.bmHeight};
  return true;
}

}  // namespace

// Several dialogs share the fixed hints and layout of another page. 2517, for example, becomes 194
// when the model's overlay manager type is 2 and 127 otherwise, also without model information.
// Ids not listed stay as they are.
int32_t MapHintPageId(int32_t page_id) {
  switch (page_id) {
    case 2286:
    case 2287: return 126;
    case 2225: return 115;
    case 2516:
    case 2517: return model_value(&ModelInfo::fsPrinterOverlay_MgrType) == 2 ? 194 : 127;
    default: return page_id;
  }
}

bool GetPageHintText(HWND dialog, SheetHandle sheet, int32_t page_id, std::span<char16_t> text) {
  if (text.empty()) return false;
  const MsgStrTable* hints = message_table(MsgTable::HintStr);
  bool appended = false;
  for (int32_t slot : computed_slots(dialog, sheet, page_id)) {
    // A slot whose text is empty is passed over, so a page can have computed slots and still get
    // false here.
    const std::u16string_view line = message_text(hints, static_cast<size_t>(slot));
    if (line.empty()) continue;
    // Appends to what the buffer already holds, so the caller must pass in a terminated text;
    // DispHintControl passes a zeroed one.
    AppendTextLine(text.data(), text.size(), line);
    appended = true;
  }
  return appended;
}

void SetHintText(HWND dialog, int control, std::u16string_view text) {
  std::vector<char16_t> work;
  try {
    work.assign(kHintTextChars, u'\0');
  } catch (const std::bad_alloc&) {
    return;  // the control keeps the text it has
  }
  // Text beyond the buffer is cut, and one place is left for the terminator.
  const size_t n = std::min(text.size(), work.size() - 1);
  std::copy_n(text.data(), n, work.data());
  // The table's texts write a line break as a backslash and an "n". Those two characters become a
  // carriage return and a line feed in place, so the length stays the same; the increment inside
  // steps over the second one.
  for (size_t i = 0; i + 1 < n; ++i) {
    if (work[i] != u'\\' || work[i + 1] != u'n') continue;
    work[i] = u'\r';
    work[++i] = u'\n';
  }
  SetDlgItemTextW(dialog, control, work.data());
}

HintPanelLayout* FindHintLayout(int32_t page_id) {
  for (HintPageRec& row : hint_page_table()) {
    if (row.nPageId == 0) break;
    // Unlike find_hint_row, this passes over a matching row without a layout and goes on looking
    // for one that has it.
    if (row.nPageId == page_id && row.hLayout) return row.hLayout.get();
  }
  return nullptr;
}

void MeasureHintPanel(HWND dialog, HintPanelLayout& layout) {
  // Measured once for each layout: after HideHintPanel the controls are empty, and measuring again
  // would lose the place they have to return to.
  if (layout.bMeasured) return;
  GetCtrlRectInParent(GetDlgItem(dialog, IDC_HINT_TEXT), &layout.rcText);
  GetCtrlRectInParent(GetDlgItem(dialog, IDC_HINT_ICON), &layout.rcIcon);
  SIZE bulb{};
  if (bitmap_size(load_bitmap(kHintBulbImage).get(), &bulb)) {
    // Widens the icon's rectangle about its centre until the bitmap fits. From 10 to 30 with a
    // bitmap 32 wide, the centre is 20 and the result runs from 4 to 36. A larger control keeps
    // its size.
    RECT& r = layout.rcIcon;
    const int cx = r.left + (r.right - r.left) / 2;
    const int cy = r.top + (r.bottom - r.top) / 2;
    const int width = std::max<int>(r.right - r.left, bulb.cx);
    const int height = std::max<int>(r.bottom - r.top, bulb.cy);
    r = {cx - width / 2, cy - height / 2, cx + width / 2, cy + height / 2};
  }
  layout.bMeasured = 1;
}

void ShowHintPanel(HWND dialog, int32_t page_id) {
  HintPanelLayout* layout = FindHintLayout(page_id);
  if (!layout) return;
  MeasureHintPanel(dialog, *layout);
  move_control(dialog, IDC_HINT_TEXT, layout->rcText);
  move_control(dialog, IDC_HINT_ICON, layout->rcIcon);
}

void HideHintPanel(HWND dialog, int32_t page_id) {
  HintPanelLayout* layout = FindHintLayout(page_id);
  if (!layout) return;
  MeasureHintPanel(dialog, *layout);
  // An empty rectangle hides the control without touching its visible style; panel_shows_text
  // looks for exactly this.
  move_control(dialog, IDC_HINT_TEXT, RECT{});
  move_control(dialog, IDC_HINT_ICON, RECT{});
}

namespace {

RECT rect_in_dialog(HWND dialog, HWND control) {
  RECT r{};
  GetWindowRect(control, &r);
  ScreenRectToClient(dialog, &r);
  return r;
}

void move_by(HWND window, HWND dialog, int dy) {
  const RECT r = rect_in_dialog(dialog, window);
  // Just the position changes; the zero sizes are ignored because of SWP_NOSIZE.
  SetWindowPos(window, nullptr, r.left, r.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void grow_by(HWND dialog, int dy) {
  RECT w{};
  GetWindowRect(dialog, &w);
  SetWindowPos(dialog, nullptr, 0, 0, w.right - w.left, w.bottom - w.top + dy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The text control must both hold text and have an area, since a hidden panel may still hold its
// earlier text.
bool panel_shows_text(HWND dialog) {
  HWND text = GetDlgItem(dialog, IDC_HINT_TEXT);
  if (!text || GetWindowTextLengthW(text) == 0) return false;
  RECT r{};
  GetWindowRect(text, &r);
  return !IsRectEmpty(&r);
}

}  // namespace

void FitHintBand(HWND dialog, int32_t page_id, HintBand& band) {
  const int32_t mapped = MapHintPageId(page_id);
  HintPanelLayout* layout = FindHintLayout(mapped);
  // A property page keeps the sheet's size.
  if (!dialog || !layout || (GetWindowLongPtrW(dialog, GWL_STYLE) & WS_CHILD)) return;
  if (panel_shows_text(dialog)) {
    // A closed height of 0 means that the band is open and nothing has to move back.
    if (band.closed == 0) return;
    // Controls may have been destroyed since the band closed, so each window is checked before it
    // moves.
    for (HWND w : band.moved)
      if (IsWindow(w)) move_by(w, dialog, band.closed);
    grow_by(dialog, band.closed);
    band = HintBand{};
    return;
  }
  // Comes before the layout is read, because it also measures a panel that has not been measured
  // yet.
  HideHintPanel(dialog, mapped);
  // Already closed: going on would move the controls up a second time.
  if (band.closed != 0) return;
  // The layout holds the text's client area; the band takes in its frame.
  RECT text = layout->rcText;
  if (HWND edit = GetDlgItem(dialog, IDC_HINT_TEXT))
    AdjustWindowRectEx(&text, static_cast<DWORD>(GetWindowLongPtrW(edit, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(edit, GWL_EXSTYLE)));
  RECT panel{};
  UnionRect(&panel, &text, &layout->rcIcon);
  // The band runs from the panel's top to the first control below it.
  std::vector<HWND> below;
  LONG first = std::numeric_limits<LONG>::max();
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    const int id = GetDlgCtrlID(c);
    if (id == IDC_HINT_TEXT || id == IDC_HINT_ICON) continue;
    const RECT r = rect_in_dialog(dialog, c);
    // Controls that start above the panel's bottom edge, such as those beside it, stay where they
    // are, and empty ones are left out so that they do not set the band's height.
    if (IsRectEmpty(&r) || r.top < panel.bottom) continue;
    below.push_back(c);
    first = std::min(first, r.top);
  }
  if (below.empty() || first <= panel.top) return;
  // With the panel from 200 to 240 and the next control at 250, the height is 50: the controls
  // below move up by 50, the first of them to 200, and the dialog gets 50 shorter.
  const int h = static_cast<int>(first - panel.top);
  for (HWND w : below) move_by(w, dialog, -h);
  grow_by(dialog, -h);
  // Keeps the height and the windows moved, so that reopening shifts back exactly these, whatever
  // lies below the panel by then.
  band = HintBand{h, std::move(below)};
}

void hint_panel::DispHintControl(HWND dialog, SheetHandle sheet, uint16_t page_id) {
  std::vector<char16_t> text(kHintTextChars, u'\0');
  const bool computed =
      GetPageHintText(dialog, sheet, page_id, std::span<char16_t>(text).first(kComputedHintChars));
  const int32_t mapped = MapHintPageId(page_id);
  const HintPageRec* row = find_hint_row(mapped);
  // A row with fixed hints shows the panel even when nothing was computed; the panel is hidden
  // only if both sources have nothing.
  if (row && row->bHasHints) {
    const MsgStrTable* hints = message_table(MsgTable::HintStr);
    if (row->hHintList) {
      const auto& list = *row->hHintList;
      // The row's count is held within the list's real length, a negative one becomes 0, and a
      // slot of 0 ends the list early.
      const size_t count = static_cast<size_t>(std::clamp<int32_t>(row->nHints, 0, static_cast<int32_t>(list.size())));
      for (size_t i = 0; i < count && list[i] != 0; ++i)
        AppendTextLine(text.data(), text.size(), message_text(hints, static_cast<size_t>(list[i])));
    }
  } else if (!computed) {
    HideHintPanel(dialog, mapped);
    return;
  }
  ShowHintPanel(dialog, mapped);
  SetHintText(dialog, IDC_HINT_TEXT, std::u16string_view(text.data()));
}

void DrawHintIcon(const DRAWITEMSTRUCT& item) {
  UniqueHBitmap image = load_bitmap(kHintBulbImage);
  UniqueHBitmap mask = load_bitmap(kHintBulbMask);
  SIZE size{};
  // Nothing is drawn unless both the image and its mask are there. Otherwise the image is centred:
  // in an item from 0 to 40, a bitmap 32 wide starts at 4.
  if (!mask.get() || !bitmap_size(image.get(), &size) || !item.hDC) return;
  const RECT& r = item.rcItem;
  const int x = r.left + (r.right - r.left) / 2 - size.cx / 2;
  const int y = r.top + (r.bottom - r.top) / 2 - size.cy / 2;
  BlitMasked(item.hDC, x, y, size.cx, size.cy, image.get(), mask.get());
}
