/*
 * Runs the modal dialog in which the user sets the media of each input tray. A list shows one row
 * per tray and a set of combos edits the selected row, both working directly on the tray slots of
 * the sheet's DevOption. OpenMediaTypeDialog picks one of three layouts from the model, and one
 * shared dialog procedure serves them all. A combo choice is written to the slot, checked by
 * uiproc's constraints and then shown by rebuilding the list. Cancel writes back the values copied
 * at the start, so OK has nothing left to store.
 */
#include "media_type_dialog.h"

#include "devproc_state.h"
#include "dialog_support.h"
#include "dialog_texts.h"

#include <common/records/devoption_record.h>
#include <common/ui/driver_help.h>
#include <common/ui/owner_draw.h>
#include <common/tables/tray_media_rows.h>
#include <common/tables/tray_tables.h>

#include <platform/common_controls.h>
#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/help.h>
#include <platform/messages.h>
#include <platform/propsheet.h>
#include <platform/resources.h>
#include <platform/window.h>

#include <algorithm>
#include <array>
#include <map>
#include <span>
#include <string>

namespace {


constexpr int kList = 1844;
constexpr WORD kHintPage = 155;
constexpr WORD kChangeHintPage = 156;
// The order gives the image index: 473 goes in first for direction value 1, and 474 second for
// other values, as paint_row picks them.
constexpr int kDirectionIcons[] = {473, 474};

// A slot field the dialog edits, with the media list it comes from.
enum class Field { Size, Direction, Type, Weight, Color, Hole };

struct Combo {
  int id;
  Field field;
};

// One dialog layout with the tables that drive it. The spans only view the constant arrays below,
// and the help table must end with {0, 0}, since it is handed on as a bare pointer.
struct Variant {
  int template_id;
  std::span<const Combo> combos;
  std::span<const HelpIdPair> help;
  std::span<const int> permission;
};

constexpr Combo kCombos155[] = {{1860, Field::Size},   {1862, Field::Direction}, {1003, Field::Type},
                                {1086, Field::Weight}, {1091, Field::Color},     {1094, Field::Hole}};
constexpr Combo kCombos165[] = {
    {1860, Field::Size}, {1862, Field::Direction}, {1003, Field::Type}, {1091, Field::Color}, {1094, Field::Hole}};
constexpr Combo kCombos166[] = {{1860, Field::Size}, {1862, Field::Direction}, {1003, Field::Type}};

// A label and its combo share one help id, as 1859 and 1860 both lead to 7330.
constexpr HelpIdPair kHelp155[] = {{1845, 7310}, {1844, 7320}, {1859, 7330}, {1860, 7330}, {1861, 7340},
                                   {1862, 7340}, {1005, 7350}, {1003, 7350}, {1084, 7360}, {1086, 7360},
                                   {1089, 7370}, {1091, 7370}, {1097, 7380}, {1094, 7380}, {0, 0}};
constexpr HelpIdPair kHelp165[] = {{1845, 7310}, {1844, 7320}, {1859, 7330}, {1860, 7330}, {1861, 7340},
                                   {1862, 7340}, {1005, 7350}, {1003, 7350}, {1089, 7370}, {1091, 7370},
                                   {1097, 7380}, {1094, 7380}, {0, 0}};
constexpr HelpIdPair kHelp166[] = {{1845, 7310}, {1844, 7320}, {1859, 7330}, {1860, 7330}, {1861, 7340},
                                   {1862, 7340}, {1005, 7350}, {1003, 7350}, {0, 0}};

// The list and the combos of the layout: what gets disabled when the sheet may not edit the
// document. A combo added to a layout belongs here too.
constexpr int kPermission155[] = {1844, 1860, 1862, 1003, 1086, 1091, 1094};
constexpr int kPermission165[] = {1844, 1860, 1862, 1003, 1091, 1094};
constexpr int kPermission166[] = {1844, 1860, 1862, 1003};

// Indexed by the model's fsDlg_MediaType minus 1, in the same order as kProcs.
constexpr Variant kVariants[] = {
    {155, kCombos155, kHelp155, kPermission155},
    {165, kCombos165, kHelp165, kPermission165},
    {166, kCombos166, kHelp166, kPermission166},
};

// What an open media-type dialog keeps.
struct DialogState {
  const Variant* variant = nullptr;
  HWND tooltip = nullptr;
  peers::uiproc::DoConstraintsFn constraints = nullptr;
  peers::uiproc::DispHintControlFn hints = nullptr;
  UniqueImageList images;
  std::array<Field, 7> columns{};  // the cells after the tray name
  int column_count = 0;            // columns written, the tray's included
  // The tray slots as they were when the dialog opened, for Cancel.
  std::array<DevTraySlot, kDevOptionTraySlots> copy{};
};
// Each open dialog's state by its window, on the thread that runs it: the
// dialogs of two sheets open at once keep their own. It goes with the
// dialog's WM_DESTROY.
thread_local std::map<HWND, DialogState> t_states;
// Adds an empty state for a window it does not know, so a lookup after the erase in WM_DESTROY
// would leave a new entry behind. References stay valid while other dialogs come and go, as map
// entries do not move.
DialogState& state(HWND dialog) { return t_states[dialog]; }

SheetHandle sheet_of(HWND dialog) { return reinterpret_cast<SheetHandle>(GetWindowLongPtrW(dialog, DWLP_USER)); }

// Gives the options from which a field's combo is filled and its list cells get their text.
// Without a model's media lists the span is empty, so combos have no entries.
std::span<const OptionItem> media_list(Field field) {
  const MediaTypeLists* lists = devproc_state().model.media_lists.get();
  if (!lists) return {};
  switch (field) {
    case Field::Size: return table_rows(lists->pPaperSize.get());
    case Field::Direction: return table_rows(lists->pOrientation.get());
    case Field::Type: return table_rows(lists->pMediaType.get());
    case Field::Weight: return table_rows(lists->pMediaWeight.get());
    case Field::Color: return table_rows(lists->pMediaColor.get());
    case Field::Hole: return table_rows(lists->pPrePunched.get());
  }
  return {};
}

int slot_value(const DevTraySlot& slot, Field field) {
  switch (field) {
    case Field::Size: return slot.PaperSize.get();
    case Field::Direction: return slot.PaperDir.get();
    case Field::Type: return slot.PaperType.get();
    case Field::Weight: return slot.PaperWeight.get();
    case Field::Color: return slot.PaperColor.get();
    case Field::Hole: return slot.PaperPrePunched;
  }
  return 0;
}

// Values are narrowed to the slot's own width: 16 bits for most fields, one byte for the hole
// field.
void set_slot_value(DevTraySlot& slot, Field field, int value) {
  switch (field) {
    case Field::Size: return slot.PaperSize.set(static_cast<int16_t>(value));
    case Field::Direction: return slot.PaperDir.set(static_cast<int16_t>(value));
    case Field::Type: return slot.PaperType.set(static_cast<int16_t>(value));
    case Field::Weight: return slot.PaperWeight.set(static_cast<int16_t>(value));
    case Field::Color: return slot.PaperColor.set(static_cast<int16_t>(value));
    case Field::Hole: slot.PaperPrePunched = static_cast<BYTE>(value); return;
  }
}

std::u16string value_text(Field field, int value) { return MediaValueText(media_list(field), value); }

// Size, direction and type count as enabled for any model; weight, color and hole each depend on a
// flag of their own. With no model loaded nothing is enabled, the first three included.
bool model_enables(Field field) {
  const ModelInfo* model = devproc_state().model.get();
  if (!model) return false;
  switch (field) {
    case Field::Weight: return model->fsMediaWeight != 0;
    case Field::Color: return model->fsMediaColor != 0;
    case Field::Hole: return model->fsMediaPrePunched != 0;
    default: return true;
  }
}

bool variant_has(HWND dialog, Field field) {
  for (const Combo& c : state(dialog).variant->combos)
    if (c.field == field) return true;
  return false;
}

// Returns -1 when no row is selected, so callers check before using it as a slot index.
int selected_row(HWND dialog) {
  return static_cast<int>(SendDlgItemMessageW(dialog, kList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

// The list reports the new state through LVN_ITEMCHANGED, which makes the dialog procedure call
// show_slot.
void select_row(HWND dialog, int row) {
  LVITEMW item{};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendDlgItemMessageW(dialog, kList, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

void set_cell(HWND dialog, int row, int column, const std::u16string& text) {
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = const_cast<LPWSTR>(text.c_str());
  SendDlgItemMessageW(dialog, kList, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

// Rebuilds all rows from the record. Row n stands for tray n and TraySlot[n], and show_slot,
// change and paint_row use the row number as the slot index, so the rows must keep this order. The
// rebuild drops the selection, which the caller has to set again.
void fill_list(HWND dialog) {
  SendDlgItemMessageW(dialog, kList, LVM_DELETEALLITEMS, 0, 0);
  DevOption* option = Sheet_GetDevOption(sheet_of(dialog));
  const auto trays = ListedInputTrays(devproc_state().model.get());
  for (size_t n = 0; n < trays.size(); ++n) {
    const TrayInfo& tray = *trays[n];
    // Done before the cells are read, so they show the slot as stamped for this tray.
    if (option) StampTraySlot(option->TraySlot[n], tray);
    std::u16string text = TrayDisplayName(devproc_state().model.get(), tray.head.nValue);
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = static_cast<int>(n);
    item.pszText = text.data();
    item.lParam = static_cast<LPARAM>(n);
    const auto row = static_cast<int>(SendDlgItemMessageW(dialog, kList, LVM_INSERTITEMW, 0,
                                                           reinterpret_cast<LPARAM>(&item)));
    // Without a DevOption the rows carry tray names only.
    if (row < 0 || !option) continue;
    // Column 0 is the tray name, so the field of column c is at columns[c - 1].
    for (int c = 1; c < state(dialog).column_count; ++c)
      set_cell(dialog, row, c, value_text(state(dialog).columns[c - 1], slot_value(option->TraySlot[n], state(dialog).columns[c - 1])));
  }
}

void add_column(HWND dialog, int at, const MediaListHeader& header, int width) {
  // The title may fill all 48 characters without a terminator, so it is bounded by the array and
  // cut at the first null, if there is one.
  const std::u16string_view title(header.szTitle, std::size(header.szTitle));
  std::u16string text(title.substr(0, title.find(u'\0')));
  LVCOLUMNW column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
  column.cx = width;
  column.pszText = text.data();
  column.iSubItem = at;
  SendDlgItemMessageW(dialog, kList, LVM_INSERTCOLUMNW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&column));
}

// Adds the header's margin on both sides and 20 pixels of air. A text of 40 pixels with a margin
// of 6 gives 40 + 12 + 20 = 72; without a header control the margin counts as 0.
int title_width(HWND dialog, const MediaListHeader& header) {
  const std::u16string_view title(header.szTitle, std::size(header.szTitle));
  const std::u16string text(title.substr(0, title.find(u'\0')));
  HWND list = GetDlgItem(dialog, kList);
  const auto text_width = static_cast<int>(
      SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(text.c_str())));
  HWND head = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  const auto margin = head ? static_cast<int>(SendMessageW(head, HDM_GETBITMAPMARGIN, 0, 0)) : 0;
  return text_width + 2 * margin + 20;
}

// Decides which fields get a column, then inserts the columns. fill_list and paint_row rely on the
// columns and column_count set here, so this runs before the list is filled.
void set_up_columns(HWND dialog) {
  const auto& headers = devproc_text_tables().media_headers;
  // Columns in the column table's order: tray, then the fields shown.
  constexpr Field kOrder[] = {Field::Size, Field::Direction, Field::Type, Field::Weight, Field::Color, Field::Hole};
  // Maps a list column to its entry in media_headers, since skipped fields make the two numberings
  // differ. In layout 165 with color enabled and hole not, the columns are tray, size, direction,
  // type and color, column_count is 5 and header_of starts with 0, 1, 2, 3, 5.
  std::array<int, 7> header_of{};
  state(dialog).column_count = 1;
  header_of[0] = 0;
  for (size_t n = 0; n < std::size(kOrder); ++n) {
    const Field f = kOrder[n];
    // The first three fields are always shown. The others need both a combo in this layout and the
    // model's flag.
    if (n >= 3 && (!variant_has(dialog, f) || !model_enables(f))) continue;
    state(dialog).columns[state(dialog).column_count - 1] = f;
    header_of[state(dialog).column_count] = static_cast<int>(n) + 1;
    ++state(dialog).column_count;
  }
  RECT client{};
  GetClientRect(GetDlgItem(dialog, kList), &client);
  int used = 0;
  for (int c = 0; c < state(dialog).column_count; ++c) {
    const MediaListHeader& header = headers[header_of[c]];
    // The last column takes the rest of the list's width, never below 0.
    const bool last = c + 1 == state(dialog).column_count;
    // With a client width of 400 and 330 used, the last column gets 70; with 430 used it gets 0.
    const int width = last ? std::max(0, static_cast<int>(client.right - client.left) - used) : title_width(dialog, header);
    add_column(dialog, c, header, width);
    used += width;
  }
  // Without HDS_BUTTONS the column headings no longer act as push buttons.
  if (HWND head = reinterpret_cast<HWND>(SendDlgItemMessageW(dialog, kList, LVM_GETHEADER, 0, 0)))
    SetWindowLongPtrW(head, GWL_STYLE, GetWindowLongPtrW(head, GWL_STYLE) & ~static_cast<LONG_PTR>(HDS_BUTTONS));
}

void fill_combos(HWND dialog) {
  for (const Combo& c : state(dialog).variant->combos) {
    SendDlgItemMessageW(dialog, c.id, CB_RESETCONTENT, 0, 0);
    for (const OptionItem& row : media_list(c.field)) {
      const std::u16string text = option_text(row);
      const LRESULT at = SendDlgItemMessageW(dialog, c.id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
      // The value is stored at the index CB_ADDSTRING returned, so it stays with its text even if
      // the combo sorts its entries. show_slot and change work with this value and not with the
      // position.
      if (at >= 0) SendDlgItemMessageW(dialog, c.id, CB_SETITEMDATA, at, row.head.nValue);
    }
  }
}

// Each combo shows the selected slot's value; no selection for a value in
// no row.
void show_slot(HWND dialog) {
  const int row = selected_row(dialog);
  const DevOption* option = Sheet_GetDevOption(sheet_of(dialog));
  for (const Combo& c : state(dialog).variant->combos) {
    int at = -1;
    // The row is checked against the slot count before it indexes the record; otherwise at stays
    // -1 and the combo is cleared.
    if (option && row >= 0 && static_cast<size_t>(row) < kDevOptionTraySlots) {
      const int value = slot_value(option->TraySlot[row], c.field);
      const auto count = SendDlgItemMessageW(dialog, c.id, CB_GETCOUNT, 0, 0);
      for (LRESULT n = 0; n < count && at < 0; ++n)
        if (static_cast<int>(SendDlgItemMessageW(dialog, c.id, CB_GETITEMDATA, n, 0)) == value)
          at = static_cast<int>(n);
    }
    // CB_SETCURSEL sends no selection notification to the dialog, so showing a slot never runs
    // change.
    SendDlgItemMessageW(dialog, c.id, CB_SETCURSEL, at, 0);
  }
}

// Only ever disables. It is called again after the constraint and hint calls, so that the controls
// end up disabled whatever those calls did to them.
void DisableCtrlsNoPermission(HWND dialog, SheetHandle sheet) {
  if (Sheet_CanEditDocument(sheet)) return;
  for (int id : state(dialog).variant->permission) EnableWindow(GetDlgItem(dialog, id), FALSE);
}

void hide_unsupported(HWND dialog) {
  const struct {
    Field field;
    int label, combo;
  } optional[] = {{Field::Weight, 1084, 1086}, {Field::Color, 1089, 1091}, {Field::Hole, 1097, 1094}};
  for (const auto& o : optional)
    if (!model_enables(o.field)) {
      HideDlgItem(dialog, o.label);
      HideDlgItem(dialog, o.combo);
    }
}

// Has to run before fill_list, because it ends by emptying the list. Without uiproc's image module
// the image list stays empty.
void load_direction_images(HWND dialog) {
  const auto get_images = uiproc_calls().GetImgResInst;
  if (!get_images) return;
  HMODULE images = get_images();
  // The 16 by 16 size is the one paint_row uses to centre the icon and to move the text past it.
  state(dialog).images.reset(ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 2, 0));
  for (int id : kDirectionIcons) {
    HICON icon = images ? LoadIconW(images, MAKEINTRESOURCEW(id)) : nullptr;
    // The image list takes a copy, and icons from LoadIconW are shared, so the handle is not
    // destroyed here.
    if (icon) ImageList_AddIcon(state(dialog).images.get(), icon);
  }
  SendDlgItemMessageW(dialog, kList, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(state(dialog).images.get()));
  SendDlgItemMessageW(dialog, kList, LVM_DELETEALLITEMS, 0, 0);
}

// The order matters. The sheet handle goes into DWLP_USER first, because sheet_of reads it from
// there, and the variant is set before anything walks its combos. Columns must exist before the
// rows are filled, and the combos need their entries before show_slot can find a value in them.
void initialise(HWND dialog, const Variant& variant, LPARAM context) {
  SetWindowLongPtrW(dialog, DWLP_USER, context);
  state(dialog) = DialogState{};
  state(dialog).variant = &variant;
  SubclassFullWidthRepaint(GetDlgItem(dialog, kList));
  // Without uiproc the dialog still edits slots, but has no tooltip, constraints, hints or
  // direction icons.
  if (LoadUiproc()) {
    auto& texts = devproc_text_tables();
    state(dialog).tooltip =
        SetUpDialogThroughUiproc(dialog, texts.common.data(), texts.tray_setting.data(), context, kHintPage);
    state(dialog).constraints = uiproc_calls().DoConstraints;
    state(dialog).hints = uiproc_calls().DispHintControl;
    load_direction_images(dialog);
  }
  const SheetHandle sheet = sheet_of(dialog);
  // Copied before fill_list stamps the slots and before a combo can change one.
  if (const DevOption* option = Sheet_GetDevOption(sheet))
    std::copy(std::begin(option->TraySlot), std::end(option->TraySlot), state(dialog).copy.begin());
  set_up_columns(dialog);
  fill_list(dialog);
  // The notification this causes already runs show_slot, but the combos are still empty then,
  // hence the explicit call after fill_combos.
  select_row(dialog, 0);
  fill_combos(dialog);
  show_slot(dialog);
  hide_unsupported(dialog);
  DisableCtrlsNoPermission(dialog, sheet);
}

// Null for an id that is no combo of this layout, which is how the dialog procedure tells its
// combos from other controls. The result points into a constant table and needs no release.
const Combo* combo_of(HWND dialog, int id) {
  for (const Combo& c : state(dialog).variant->combos)
    if (c.id == id) return &c;
  return nullptr;
}

// Applies a combo choice to the selected tray's slot at once, then lets the constraints accept or
// refuse it. Nothing happens without a selected row, a DevOption or a chosen entry.
void change(HWND dialog, const Combo& c) {
  const int row = selected_row(dialog);
  DevOption* option = Sheet_GetDevOption(sheet_of(dialog));
  if (row < 0 || static_cast<size_t>(row) >= kDevOptionTraySlots || !option) return;
  const LRESULT at = SendDlgItemMessageW(dialog, c.id, CB_GETCURSEL, 0, 0);
  if (at < 0) return;
  DevTraySlot& slot = option->TraySlot[row];
  // Kept so that a refused choice can be undone. If color goes from 2 to 5 and the answer is 100,
  // 2 is written back and the combos are shown again; with an answer of 0 the 5 stays.
  const int kept = slot_value(slot, c.field);
  set_slot_value(slot, c.field, static_cast<int>(SendDlgItemMessageW(dialog, c.id, CB_GETITEMDATA, at, 0)));
  if (state(dialog).constraints) {
    // The call receives the combo's id but not the new value, which is already in the slot by now.
    const int answer = state(dialog).constraints(0, dialog, state(dialog).tooltip, static_cast<WORD>(c.id), -1, 0);
    if (answer == 100 || answer == 101) {
      set_slot_value(slot, c.field, kept);
      show_slot(dialog);
    }
  }
  if (state(dialog).hints) state(dialog).hints(dialog, GetWindowLongPtrW(dialog, DWLP_USER), kChangeHintPage);
  DisableCtrlsNoPermission(dialog, sheet_of(dialog));
  // All rows are rebuilt, so a change the constraints made in another slot shows as well. The
  // selection and scroll position are lost with the old rows and are set again for the same row.
  fill_list(dialog);
  select_row(dialog, row);
  SendDlgItemMessageW(dialog, kList, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
}

// Writes the copied media fields of the variant back into every slot.
void restore_slots(HWND dialog) {
  DevOption* option = Sheet_GetDevOption(sheet_of(dialog));
  if (!option) return;
  // Goes through all slots, as the user may have edited several trays, but only through fields
  // this layout has combos for. Layout 166 restores size, direction and type and leaves weight,
  // color and hole alone.
  for (size_t n = 0; n < kDevOptionTraySlots; ++n)
    for (const Combo& c : state(dialog).variant->combos)
      set_slot_value(option->TraySlot[n], c.field, slot_value(state(dialog).copy[n], c.field));
}

// Draws a whole row: background, then each cell's text, with an icon before the text in the
// direction column. The item's index is also its slot index.
void paint_row(HWND dialog, const DRAWITEMSTRUCT* item) {
  HWND list = item->hwndItem;
  const bool disabled = !IsWindowEnabled(list);
  const bool selected = (item->itemState & ODS_SELECTED) != 0;
  // The list never gets a text background of its own: the window colour.
  const COLORREF back = GetSysColor(disabled ? COLOR_BTNFACE : selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
  RECT client{};
  GetClientRect(list, &client);
  RECT row = item->rcItem;
  row.left += 1;
  row.right = client.right - 1;
  HBRUSH brush = CreateSolidBrush(back);
  FillRect(item->hDC, &row, brush);
  SetTextColor(item->hDC, GetSysColor(disabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  const int old_mode = SetBkMode(item->hDC, TRANSPARENT);
  // A quarter of the average character width of the system font: 8 pixels give an indent of 2.
  const int indent = LOWORD(GetDialogBaseUnits()) / 4;
  const DevOption* option = Sheet_GetDevOption(sheet_of(dialog));
  for (int c = 0; c < state(dialog).column_count; ++c) {
    RECT cell{};
    // LVM_GETSUBITEMRECT takes its input in the rectangle itself: the column in top and the kind
    // of rectangle in left.
    cell.top = c;
    cell.left = LVIR_BOUNDS;
    if (!SendMessageW(list, LVM_GETSUBITEMRECT, item->itemID, reinterpret_cast<LPARAM>(&cell))) continue;
    // For column 0 the bounds cover the entire row, so the cell is cut to the column's width;
    // otherwise the tray name could run into the next columns.
    if (c == 0) cell.right = cell.left + static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0));
    FillRect(item->hDC, &cell, brush);
    // One character more than cchTextMax.
    char16_t text[261] = {};
    LVITEMW sub{};
    sub.iSubItem = c;
    sub.pszText = text;
    sub.cchTextMax = 260;
    SendMessageW(list, LVM_GETITEMTEXTW, item->itemID, reinterpret_cast<LPARAM>(&sub));
    RECT area = cell;
    area.left += indent;
    if (c > 0 && state(dialog).columns[c - 1] == Field::Direction && state(dialog).images && option &&
        item->itemID < kDevOptionTraySlots) {
      const int image = option->TraySlot[item->itemID].PaperDir.get() == 1 ? 0 : 1;
      // Centred vertically: in a cell 20 pixels high the icon starts 2 pixels down.
      ImageList_Draw(state(dialog).images.get(), image, item->hDC, cell.left, cell.top + (cell.bottom - cell.top - 16) / 2,
                     ILD_TRANSPARENT);
      area.left = cell.left + 16 + indent;
    }
    DrawTextW(item->hDC, text, -1, &area, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  SetBkMode(item->hDC, old_mode);
  DeleteObject(brush);
  if ((item->itemState & ODS_FOCUS) && GetFocus() == list) DrawFocusRect(item->hDC, &row);
}

INT_PTR media_type_proc(const Variant& variant, HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      initialise(dialog, variant, lparam);
      return TRUE;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lparam);
      if (header && header->idFrom == kList && header->code == LVN_ITEMCHANGED) show_slot(dialog);
      return FALSE;
    }
    case WM_ACTIVATE:
      // DWLP_USER is still 0 until initialise has run, so an earlier activation does not touch a
      // state without a variant.
      if (LOWORD(wparam) != WA_INACTIVE && GetWindowLongPtrW(dialog, DWLP_USER)) {
        if (state(dialog).constraints) state(dialog).constraints(0, dialog, state(dialog).tooltip, 0, -1, 0);
        if (state(dialog).hints) state(dialog).hints(dialog, GetWindowLongPtrW(dialog, DWLP_USER), kHintPage);
        show_slot(dialog);
        DisableCtrlsNoPermission(dialog, sheet_of(dialog));
      }
      return FALSE;
    case WM_MEASUREITEM: {
      auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lparam);
      if (!item || (item->CtlID != kList && !combo_of(dialog, static_cast<int>(item->CtlID)))) return FALSE;
      item->itemHeight = 16;
      return TRUE;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      if (!item) return FALSE;
      if (item->CtlID == kList) paint_row(dialog, item);
      else if (combo_of(dialog, static_cast<int>(item->CtlID))) DrawOwnerComboItem(sheet_of(dialog), item);
      else return FALSE;
      return TRUE;
    }
    case WM_HELP: {
      const auto* info = reinterpret_cast<const HELPINFO*>(lparam);
      ShowDriverHelp(info ? static_cast<HWND>(info->hItemHandle) : nullptr, HELP_WM_HELP,
                     reinterpret_cast<ULONG_PTR>(variant.help.data()));
      return TRUE;
    }
    case WM_CONTEXTMENU:
      ShowDriverHelp(reinterpret_cast<HWND>(wparam), HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(variant.help.data()));
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        // The edits are already in the record, so closing is enough; OpenMediaTypeDialog reports
        // the change.
        case IDOK: EndDialog(dialog, IDOK); return TRUE;
        case IDCANCEL:
          restore_slots(dialog);
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        case IDHELP: ShowDriverHelp(dialog, HELP_CONTEXT, 7300); return TRUE;
        default: break;
      }
      // Acts when the user confirms an entry, not while moving through an open list.
      if (HIWORD(wparam) == CBN_SELENDOK)
        if (const Combo* c = combo_of(dialog, LOWORD(wparam))) change(dialog, *c);
      return FALSE;
    case WM_DESTROY:
      // The list keeps the images only by handle: taken back before they go
      // with the state.
      SendDlgItemMessageW(dialog, kList, LVM_SETIMAGELIST, LVSIL_SMALL, 0);
      // Frees the image list and drops the pointers into uiproc before FreeUiproc gives up the
      // library.
      t_states.erase(dialog);
      FreeUiproc();
      return FALSE;
    default: return FALSE;
  }
}

// A DLGPROC has no parameter for the layout, so each layout has its own procedure that binds it.
INT_PTR proc155(HWND d, UINT m, WPARAM w, LPARAM l) { return media_type_proc(kVariants[0], d, m, w, l); }
INT_PTR proc165(HWND d, UINT m, WPARAM w, LPARAM l) { return media_type_proc(kVariants[1], d, m, w, l); }
INT_PTR proc166(HWND d, UINT m, WPARAM w, LPARAM l) { return media_type_proc(kVariants[2], d, m, w, l); }
constexpr DLGPROC kProcs[] = {&proc155, &proc165, &proc166};

}  // namespace

// Returns 0 on every path; the outcome reaches the property sheet through PSM_CHANGED instead. The
// sheet handle is stored in the page and also passed to the dialog, where it arrives as the
// WM_INITDIALOG parameter.
int32_t OpenMediaTypeDialog(HWND page, SheetHandle sheet) {
  SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(sheet));
  const ModelInfo* model = devproc_state().model.get();
  const int kind = model ? model->fsDlg_MediaType : 0;
  // Kinds 1, 2 and 3 open templates 155, 165 and 166; other values, or no model, open nothing.
  if (kind < 1 || kind > 3 || !devproc_state().dialogres) return 0;
  // A reference of its own, so that the dialog's release at WM_DESTROY
  // never unloads the code MyDialogBox returns into.
  const std::u16string path = GetUiprocPath();
  const peers::uiproc::Library uiproc(UniqueHModule(path.empty() ? nullptr : LoadLibraryW(path.c_str())));
  if (!uiproc->MyDialogBox) return 0;
  const INT_PTR result = uiproc->MyDialogBox(devproc_state().dialogres, page, kVariants[kind - 1].template_id, kProcs[kind - 1],
                                    reinterpret_cast<LPARAM>(sheet));
  // Marks the page as changed so that the sheet offers Apply. After Cancel the slots have their
  // old media values again, so nothing is reported.
  if (result == IDOK) SendMessageW(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
  return 0;
}
