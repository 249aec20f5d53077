/*
 * Offers three radio buttons and keeps the choice as 0, 1 or 2 in the sheet record's
 * nPrintPosition, with a picture that follows it. kProcedure ties the handlers to
 * settings_dialog::Dispatch, which the exported dialog procedure calls with each message. A radio
 * click and the Default button take the same path: the record is written, DoConstraints runs, the
 * hint is refreshed and the radios are set again from the record. The controls therefore show what
 * the record holds, not what was clicked.
 */
#include "print_position_dialog.h"

#include "balloons.h"
#include "constraint_engine.h"
#include "control_ids.h"
#include "control_visibility.h"
#include "dialog_dispatch.h"
#include "hint_panel.h"
#include "page_controls.h"
#include "page_tables.h"
#include "page_utils.h"
#include "resource_libraries.h"
#include "settings_dialog.h"
#include "ui_text_tables.h"

#include <common/ui/driver_help.h>
#include <common/ui/sheet_accessors.h>

#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/gdi.h>
#include <platform/help.h>
#include <platform/messages.h>
#include <platform/resources.h>
#include <platform/window.h>

namespace {

constexpr uint16_t kTemplate = 163;
constexpr int kLayoutPage = 101;
constexpr WORD kHelpContext = 9300;
// The index in this array is the stored value, so reordering it would change the meaning of saved
// settings.
constexpr int kRadios[] = {IDC_TOP, IDC_CENTER, IDC_PRINT_POSITION_BACK};

constexpr HelpIdPair kHelpMap[] = {{1891, 9310}, {1892, 9310}, {1893, 9310}, {1894, 9310}, {1032, 9510}, {0, 0}};

using settings_dialog::Base;

// Fetched from the sheet at each use, so the dialog holds no second copy of the settings.
OEMDEV* record(const Base& s) { return Sheet_GetOEMDev(s.sheet); }

// Radio 1892 gives 0, 1893 1, 1894 2; none checked leaves the field.
void read_radios(HWND dialog, OEMDEV& d) {
  for (BYTE value = 0; value < 3; ++value)
    if (page_controls::checked(dialog, kRadios[value])) {
      d.nPrintPosition = value;
      return;
    }
}

// A value the dialog does not know leaves the radios as they are.
void show_radios(HWND dialog, const OEMDEV& d) {
  // Without this return the loop below would clear the three radios for a value such as 3.
  if (d.nPrintPosition > 2) return;
  for (int value = 0; value < 3; ++value) page_controls::check(dialog, kRadios[value], value == d.nPrintPosition);
}

void repaint(HWND dialog) { InvalidateRect(dialog, nullptr, TRUE); }

void on_init(HWND dialog, LPARAM lparam) {
  Base* state = settings_dialog::Begin<Base>(dialog, lparam,
                                              {.texts = ui_text::Dlg_PrintPosition.data(),
                                               .tooltip = settings_dialog::Tooltip::kPage,
                                               .tooltip_page = kLayoutPage,
                                               .stop_icon_tips = false,
                                               .hint_page = kTemplate});
  if (!state) return;
  Base& s = *state;
  show_radios(dialog, *record(s));
  // A read-only document loses the choices and Default, while OK and Cancel are not touched here.
  if (!Sheet_CanEditDocument(s.sheet))
    for (int id : {IDC_TOP, IDC_CENTER, IDC_PRINT_POSITION_BACK, IDC_DIRECTION_LABEL, IDC_DEFAULT})
      EnableWindow(GetDlgItem(dialog, id), FALSE);
  for (int id : {IDC_PRINT_POSITION_PICTURE, IDC_PRINT_POSITION_ARROW})
    EnableWindowIfVisible(GetDlgItem(dialog, id), TRUE);
}

void on_radio(HWND dialog, const Base& s, int clicked) {
  OEMDEV& d = *record(s);
  // The rules run on a record that already holds the new value, so the old one is kept for
  // undoing. With 0 stored, a click on 1893 writes 1; if that is refused, 0 returns and
  // show_radios checks 1892 again.
  const BYTE before = d.nPrintPosition;
  read_radios(dialog, d);
  if (!settings_dialog::Accepted(DoConstraints(0, dialog, s.tooltip, static_cast<WORD>(clicked), -1)))
    d.nPrintPosition = before;
  hint_panel::DispHintControl(dialog, s.sheet, kTemplate);
  show_radios(dialog, d);
  repaint(dialog);
}

void on_default(HWND dialog, const Base& s) {
  SetFocusDlgItem(dialog, IDC_DEFAULT);
  OEMDEV& d = *record(s);
  // Without a default record the current position stays, and the steps below still run.
  if (const OEMDEV* def = Sheet_GetDefaultOEMDev(s.sheet, uiproc_model_info())) d.nPrintPosition = def->nPrintPosition;
  DoConstraints(0, dialog, s.tooltip, 0, -1);
  hint_panel::DispHintControl(dialog, s.sheet, kTemplate);
  show_radios(dialog, d);
  InvalidateRect(GetDlgItem(dialog, IDC_PRINT_POSITION_PICTURE), nullptr, TRUE);
}

void on_help(HWND dialog, const Base& s) {
  settings_dialog::HelpOrClipTest(dialog, s, kHelpContext, u"Print Position Settings Dialog", [](HWND dialog, DWORD kind) {
    for (int id : kRadios) ClipTest_CheckCtrl(dialog, id, 4, kind);
    ClipTest_CheckCtrl(dialog, IDC_DIRECTION_LABEL, 2, kind);
    for (int id : {IDOK, IDCANCEL, IDC_DEFAULT, IDHELP}) ClipTest_CheckCtrl(dialog, id, 1, kind);
  });
}

void on_command(HWND dialog, Base& s, int id, int code) {
  switch (id) {
    case IDC_TOP:
    case IDC_CENTER:
    case IDC_PRINT_POSITION_BACK:
      // Other notifications from the radios are swallowed, so they do not reach the shared command
      // handling.
      if (code == BN_CLICKED) on_radio(dialog, s, id);
      return;
    default:
      settings_dialog::Command(
          dialog, s, id, code, IDC_DEFAULT, on_help, on_default,
          [&] {
            // The accept step reads the radios once more and cannot refuse.
            read_radios(dialog, *record(s));
            return true;
          });
      return;
  }
}

// Mask then image at the item's top-left corner, at the image's size; only
// when both bitmaps load.
void draw_picture(const DRAWITEMSTRUCT& item, PrintPositionPicture picture) {
  // An image number of 0 is how PrintPositionPictureFor says there is nothing to draw.
  if (!picture.image) return;
  HMODULE images = imageres_module();
  UniqueHBitmap image(static_cast<HBITMAP>(LoadImageW(images, MAKEINTRESOURCEW(picture.image), IMAGE_BITMAP, 0, 0, 0)));
  UniqueHBitmap mask(static_cast<HBITMAP>(LoadImageW(images, MAKEINTRESOURCEW(picture.mask), IMAGE_BITMAP, 0, 0, 0)));
  if (!image.get() || !mask.get()) return;
  BITMAP info{};
  GetObjectW(image.get(), sizeof info, &info);
  // GDI turns a monochrome bitmap's 0 bits into the text colour and its 1 bits into the background
  // colour, so black and white are needed for masking. The old colours go back afterwards because
  // the DC belongs to the caller.
  const COLORREF text = SetTextColor(item.hDC, RGB(0, 0, 0));
  const COLORREF back = SetBkColor(item.hDC, RGB(255, 255, 255));
  BlitMasked(item.hDC, item.rcItem.left, item.rcItem.top, info.bmWidth, info.bmHeight, image.get(), mask.get());
  SetTextColor(item.hDC, text);
  SetBkColor(item.hDC, back);
}

bool on_draw(HWND dialog, Base& s, const DRAWITEMSTRUCT& item) {
  switch (item.CtlID) {
    case IDC_PRINT_POSITION_PICTURE:
      draw_picture(item, PrintPositionPictureFor(record(s)->nPrintPosition));
      return true;
    // The arrow does not depend on the position, so its image and mask numbers are fixed.
    case IDC_PRINT_POSITION_ARROW: draw_picture(item, {471, 472}); return true;
    case IDC_HINT_ICON: DrawHintIcon(item); return true;
    case IDC_PRINT_POSITION_STOP_ICON:
      DrawStopInfoIcon(dialog, IDC_PRINT_POSITION_STOP_ICON, &item, stop_icon_table());
      return true;
    default: return false;
  }
}

// Serves as the table's ready test: the handlers dereference record() and rely on it not being
// null.
bool has_record(const Base& s) { return record(s) != nullptr; }

constexpr settings_dialog::Procedure<Base> kProcedure{
    .hook = kTemplate, .init = settings_dialog::SystemFocus<on_init>, .ready = has_record, .command = on_command,
    .draw = on_draw, .help = kHelpMap};

}  // namespace

PrintPositionPicture PrintPositionPictureFor(int position) {
  switch (position) {
    // Each pair is image first, mask second; position 1, for example, draws image 1020 through
    // mask 1021.
    case 0: return {469, 470};
    case 1: return {1020, 1021};
    case 2: return {1022, 1023};
    default: return {0, 0};
  }
}

INT_PTR PrintPositionDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  return settings_dialog::Dispatch(kProcedure, dialog, message, wparam, lparam);
}
