/*
 * Edits three fields of the sheet's device options: the automatic acquisition flag, the source
 * byte and the address text. Clicks write straight into the live DevOption and then run
 * DoConstraints, whose answer can take the change back; typed address text reaches the record only
 * at OK. Because the record changes while the dialog is open, on_init first copies the three
 * fields into AcquisitionDialog, and Cancel writes them back, also after Default.
 */
#include "acquisition_dialog.h"

#include "constraint_engine.h"
#include "control_ids.h"
#include "control_visibility.h"
#include "credential_fields.h"
#include "device_option_page.h"
#include "dialog_dispatch.h"
#include "dialog_texts.h"
#include "edit_rules.h"
#include "message_boxes.h"
#include "settings_dialog.h"
#include "ui_text_tables.h"

#include <common/host/printer_devoption.h>
#include <common/records/devoption_record.h>
#include <common/records/record_text.h>
#include <common/ui/driver_help.h>
#include <common/ui/sheet_accessors.h>

#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/help.h>
#include <platform/messages.h>
#include <platform/msgbox.h>
#include <platform/window.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>

namespace {

constexpr int kAddressChars = 63;
// The only two source values the dialog writes. Another value in the record is neither shown by
// the radios nor enables the address edit.
constexpr BYTE kFromPort = 0, kFromAddress = 2;
constexpr WORD kHelpContext = 14000;

constexpr HelpIdPair kHelpMap[] = {{1851, 14010}, {1853, 14020}, {1852, 14030}, {1855, 14060},
                                   {1857, 14070}, {1032, 9510},  {0, 0}};

// What the dialog found as it opened, for Cancel.
struct AcquisitionDialog : settings_dialog::Base {
  Le<int16_t> auto_acquisition{};
  BYTE custom_acquisition = 0;
  // Must have as many units as IPAddress: opening copies the whole field in here, and Cancel
  // copies all 64 units back.
  std::array<Le<char16_t>, 64> address{};
};

void show_source(HWND dialog, BYTE source) {
  // Any other stored value leaves the radios as the template has them.
  if (source != kFromPort && source != kFromAddress) return;
  // CheckDlgButton doesn't clear the other radio of a group, so both are set.
  CheckDlgButton(dialog, IDC_PORT_SOURCE, source == kFromPort ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_ADDRESS_SOURCE, source == kFromAddress ? BST_CHECKED : BST_UNCHECKED);
}

void enable_address(HWND dialog, const DevOption& d) {
  // Goes by the record and not by the radios, so callers update the record first.
  EnableWindow(GetDlgItem(dialog, IDC_ADDRESS), d.CustomAcquisition == kFromAddress ? TRUE : FALSE);
}

void show_all(HWND dialog, const DevOption& d) {
  CheckDlgButton(dialog, IDC_AUTO, d.AutoAcquisition.get() ? BST_CHECKED : BST_UNCHECKED);
  show_source(dialog, d.CustomAcquisition);
  SetDlgItemTextW(dialog, IDC_ADDRESS, read_wide_field(d.IPAddress).c_str());
  enable_address(dialog, d);
}

BYTE checked_source(HWND dialog) {
  // Address is the fallback: with neither radio checked the result is 2, not 0.
  return IsDlgButtonChecked(dialog, IDC_PORT_SOURCE) == BST_CHECKED ? kFromPort : kFromAddress;
}


BOOL on_init(HWND dialog, LPARAM lparam) {
  const DevOption* d = Sheet_GetDevOption(reinterpret_cast<SheetHandle>(lparam));
  if (!d) {
    // Ends before any state is attached, and the caller sees the same result as for Cancel.
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  AcquisitionDialog& s = *settings_dialog::Attach<AcquisitionDialog>(dialog);
  s.sheet = reinterpret_cast<SheetHandle>(lparam);
  // The copies are taken before any step that shows or changes the options, so Cancel returns to
  // what was there before the dialog.
  s.auto_acquisition = d->AutoAcquisition;
  s.custom_acquisition = d->CustomAcquisition;
  std::copy(std::begin(d->IPAddress), std::end(d->IPAddress), s.address.begin());
  SetWindowLongPtrW(dialog, DWLP_USER, lparam);
  settings_dialog::Steps(dialog, s,
                         {.texts = ui_text::Dlg_AcquisitionSetting.data(),
                          .tooltip = settings_dialog::Tooltip::kNone,
                          .stop_icon_rects = false,
                          .stop_icon_tips = false,
                          .opening_pass = false});
  show_all(dialog, *d);
  edit_rule::SetLimit(dialog, IDC_ADDRESS, kAddressChars);
  return TRUE;
}

void on_auto(HWND dialog, DevOption& d) {
  const Le<int16_t> before = d.AutoAcquisition;
  // The new state goes into the record first, since DoConstraints gets no value from here. If its
  // answer asks for an undo, both the record and the check box go back.
  d.AutoAcquisition.set(IsDlgButtonChecked(dialog, IDC_AUTO) == BST_CHECKED ? 1 : 0);
  if (ConstraintsUndo(DoConstraints(0, dialog, nullptr, IDC_AUTO, -1))) {
    d.AutoAcquisition = before;
    CheckDlgButton(dialog, IDC_AUTO, before.get() ? BST_CHECKED : BST_UNCHECKED);
  }
  enable_address(dialog, d);
}

void on_source(HWND dialog, const AcquisitionDialog& s, DevOption& d, int control) {
  const BYTE before = d.CustomAcquisition;
  // An example: a click on the address radio turns 0 into 2. If DoConstraints asks for an undo,
  // the byte returns to 0 and the port radio is checked again.
  d.CustomAcquisition = checked_source(dialog);
  if (ConstraintsUndo(DoConstraints(0, dialog, DeviceOptionPageTooltip(s.sheet), static_cast<WORD>(control), -1))) {
    d.CustomAcquisition = before;
    show_source(dialog, before);
  }
  // Runs after a possible undo, so the edit is open only if the address source really stayed.
  enable_address(dialog, d);
}

bool on_ok(HWND dialog, DevOption& d) {
  if (!edit_rule::CheckOnOK(dialog, IDC_ADDRESS, 0, 0, 0, kAddressChars)) return false;
  // The field's last unit stays a terminator.
  const std::u16string typed = ReadEditText(dialog, IDC_ADDRESS, kAddressChars - 1);
  // An empty address is refused only when the address is the source; with the port as source it is
  // stored as it is.
  if (d.CustomAcquisition == kFromAddress) {
    // Written even when the empty text is refused just below; a later Cancel still brings back the
    // opening address.
    write_wide_field(d.IPAddress, typed);
    if (typed.empty()) {
      MsgStrBox(dialog, 1, 3, 150, MB_OK | MB_ICONWARNING, 0, 0);
      SetFocusDlgItem(dialog, IDC_ADDRESS);
      return false;
    }
  }
  d.AutoAcquisition.set(IsDlgButtonChecked(dialog, IDC_AUTO) == BST_CHECKED ? 1 : 0);
  d.CustomAcquisition = checked_source(dialog);
  write_wide_field(d.IPAddress, typed);
  return true;
}

void on_cancel(const AcquisitionDialog& s, DevOption& d) {
  // Puts back just these three fields; anything else in the device options stays as it is now.
  d.AutoAcquisition = s.auto_acquisition;
  d.CustomAcquisition = s.custom_acquisition;
  std::copy(s.address.begin(), s.address.end(), std::begin(d.IPAddress));
}

void on_default(HWND dialog, const AcquisitionDialog& s, DevOption& d) {
  SetFocusDlgItem(dialog, IDC_DEFAULT);
  // A whole default record is read, but only the dialog's three fields are taken from it, so
  // Default here leaves the page's other options alone.
  const DevOption def = ReadDefaultDevOption(Sheet_GetPrinter(s.sheet));
  d.AutoAcquisition = def.AutoAcquisition;
  d.CustomAcquisition = def.CustomAcquisition;
  std::copy(std::begin(def.IPAddress), std::end(def.IPAddress), std::begin(d.IPAddress));
  show_all(dialog, d);
  DoConstraints(0, dialog, DeviceOptionPageTooltip(s.sheet), 0, -1);
  // Repeated after show_all because the edit has to follow the source as DoConstraints leaves it.
  enable_address(dialog, d);
}

void on_command(HWND dialog, AcquisitionDialog& s, int id, int code) {
  DevOption* d = Sheet_GetDevOption(s.sheet);
  if (!d) return;
  switch (id) {
    case IDC_AUTO:
      if (code == BN_CLICKED) on_auto(dialog, *d);
      return;
    case IDC_PORT_SOURCE:
    case IDC_ADDRESS_SOURCE:
      if (code == BN_CLICKED) on_source(dialog, s, *d, id);
      return;
    case IDC_ADDRESS:
      // EN_UPDATE comes before the edit redraws, earlier than EN_CHANGE, so the typing check runs
      // before the new text is seen.
      if (code == EN_UPDATE) edit_rule::CheckTyping(dialog, IDC_ADDRESS, kAddressChars);
      return;
    default:
      // The device options are no sheet record: Cancel puts back what the
      // dialog found as it opened.
      settings_dialog::Tail(
          dialog, id, code, IDC_DEFAULT, kHelpContext, [&] { on_default(dialog, s, *d); },
          [&] { return on_ok(dialog, *d); }, [&] { on_cancel(s, *d); });
      return;
  }
}

// Ties the handlers to the shared dispatcher. Closing and Default have no entry here; they come in
// through on_command's default branch.
constexpr settings_dialog::Procedure<AcquisitionDialog> kProcedure{
    .hook = kAcquisitionTemplate, .init = on_init, .command = on_command, .help = kHelpMap};

}  // namespace

INT_PTR AcquisitionDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  return settings_dialog::Dispatch(kProcedure, dialog, message, wparam, lparam);
}
