// The Other page (187): the spreadsheet and presentation job controls, the
// e-mail notification with its address, and the version information.
#include "other_page.h"

#include "control_ids.h"
#include "control_visibility.h"
#include "core_items.h"
#include "email_address.h"
#include "hint_panel.h"
#include "message_boxes.h"
#include "page_controls.h"
#include "page_spine.h"
#include "preview_pane.h"
#include "sheet_rules.h"
#include "ui_text_tables.h"
#include "uiproc_tables.h"

#include <common/host/system_version.h>
#include <common/host/user_key.h>
#include <common/records/record_text.h>

#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/msgbox.h>
#include <platform/propsheet.h>
#include <platform/registry.h>
#include <platform/spooler.h>
#include <platform/text.h>

#include <span>
#include <string>

namespace {

constexpr int kPageId = 187;
constexpr int kVersionDialog = 186;

// Controls that enable_pass hands to Page_DisableList when the sheet may not edit the document.
constexpr int32_t kReadOnly[] = {1235, 1123, 1130, 1131, 1132, 1133, 1134, 2263, 2261, 1218, 1880, 2527, 2592, 1032};

constexpr PageHelpPair kHelp[] = {
    {1865, 9230}, {2263, 9210}, {2264, 9210}, {2261, 9220}, {2262, 9220}, {2501, 13060}, {1218, 13060},
    {1880, 1330}, {2527, 9240}, {2528, 9240}, {2592, 9250}, {2591, 9250}, {1131, 9570}, {1132, 9570},
    {1133, 9580}, {1134, 9590}, {1201, 9520}, {1032, 9510}, {1130, 11000}, {1199, -1}, {1235, -1},
    {1123, -1},   {1069, -1},   {1135, -1},   {1074, -1},   {1015, -1},   {1016, -1},  {0, 0},
};

constexpr HidingRow kHiding[] = {
    {2263, &ModelInfo::fsExcelJobCtrl}, {2264, &ModelInfo::fsExcelJobCtrl}, {2527, nullptr},
    {2528, nullptr},                    {2592, nullptr},                    {2591, nullptr},
    {1218, &ModelInfo::fsEmailNotify},  {1880, &ModelInfo::fsEmailNotify},  {2501, &ModelInfo::fsEmailNotify},
};

constexpr ClipTestRow kClipTest[] = {
    {2263, 3}, {2261, 3}, {1218, 3}, {2527, 3}, {2592, 3}, {1865, 1}, {1032, 1}, {1130, 1}, {1201, 1},
};

// False also when there is no model information, so init and leave then skip their e-mail work
// entirely.
bool email_on() {
  const ModelInfo* model = uiproc_model_info();
  return model && model->fsEmailNotify;
}

using page_controls::checked;
using page_controls::check;

std::u16string edit_text(HWND page) {
  // One element longer than the limit set in init, leaving room for the terminator; zero-filled,
  // so a failed read yields an empty string.
  char16_t text[kEmailAddressChars + 1] = {};
  GetDlgItemTextW(page, IDC_ADDRESS_EDIT, text, static_cast<int>(std::size(text)));
  return text;
}

void show_address(HWND page, const OEMDEV& record) {
  // Setting the text of a single-line edit raises EN_CHANGE, so this call can come back through
  // command to LimitEmailAddressBytes.
  SetDlgItemTextW(page, IDC_ADDRESS_EDIT, read_wide_field(record.szEmailAddress).c_str());
}

// Recomputes which controls are usable. It is called after activation, after the version dialog,
// and is handed to the change cycle and to Page_EndDefaults, so it must depend only on current
// state and be harmless to repeat.
void enable_pass(HWND page) {
  const SheetHandle sheet = page_sheet(page);
  ShowDevWebButton(page, sheet);
  if (email_on()) EnableWindowIfVisible(GetDlgItem(page, IDC_ADDRESS_EDIT), checked(page, IDC_EMAIL_NOTIFY));
  // Has to follow the address line above: a ticked e-mail box enables the edit, and a sheet
  // without edit rights must be able to disable controls after that.
  if (!Sheet_CanEditDocument(sheet)) Page_DisableList(page, kReadOnly);
  EnableWindow(GetDlgItem(page, IDC_EXCEL_JOB), FALSE);
  EnableWindow(GetDlgItem(page, IDC_PPT_JOB), FALSE);
}

void init(HWND page, SheetHandle sheet) {
  if (!email_on()) return;
  const OEMDEV* record = Sheet_GetOEMDev(sheet);
  check(page, IDC_EMAIL_NOTIFY, record && record->byEmailNotify);
  // EM_LIMITTEXT limits what the user types, counted in characters; the separate limit in bytes is
  // applied on each EN_CHANGE in command.
  SendDlgItemMessageW(page, IDC_ADDRESS_EDIT, EM_LIMITTEXT, kEmailAddressChars, 0);
  if (record) show_address(page, *record);
}

void activate(HWND page) {
  const SheetHandle sheet = page_sheet(page);
  Page_FocusTab(page);
  Page_ConstraintPass(page, kPageId);
  hint_panel::DispHintControl(page, sheet, kPageId);
  if (Sheet_ResetPosterForSpoolMode(sheet)) Page_MarkChanged(page, true);
  if (Sheet_ResetBookletForSpoolMode(sheet)) Page_MarkChanged(page, true);
  // Fetched only after the constraint pass and the two resets, so the boxes below show whatever
  // values those steps left behind.
  OEMDEV* record = Sheet_GetOEMDev(sheet);
  if (!record) return;
  check(page, IDC_PPT_JOB, record->bPPTRmvWhiteBkg.get() != 0);
  check(page, IDC_RECT_OUT, record->bRectOutMode != 0);
  check(page, IDC_TWO_COLOUR, record->b2ColorGradation != 0);
  EnableWindowIfVisible(GetDlgItem(page, IDC_EXCEL_JOB), Sheet_CanEditDocument(sheet) && IsHostExplorer());
  // This setting lives in the sheet's document context, not in the OEMDEV record; without a
  // context the box keeps its state.
  if (const DocumentSheetContext* doc = sheet_document_context(sheet))
    check(page, IDC_EXCEL_JOB, doc->dwExcelJobCtrl != 0);
  check(page, IDC_EMAIL_NOTIFY, record->byEmailNotify != 0);
  show_address(page, *record);
  // Comes last because the address edit is enabled from the e-mail box, which was set just above.
  enable_pass(page);
}

// A check box of the record through the change cycle.
template <class Get, class Set>
void change_check(HWND page, int id, bool check_it, bool favourite, Get get, Set set) {
  // The callbacks hold copies of page, id and the accessors, not references to this function's
  // locals. get reads the stored value, store writes the box state as 1 or 0, and restore puts a
  // kept value back into both field and box. With a kept value of 0, for example, restore writes 0
  // and clears the tick.
  ChangeField field;
  field.get = [get] { return static_cast<int64_t>(get()); };
  field.store = [page, id, set] { set(checked(page, id) ? 1 : 0); };
  field.restore = [page, id, set](int64_t kept) {
    set(static_cast<uint32_t>(kept));
    check(page, id, kept != 0);
  };
  ChangeOptions options;
  options.bCheck = check_it;
  options.bMarkFavourite = favourite;
  options.enable_pass = enable_pass;
  RunChangeCycle(page, kPageId, static_cast<WORD>(id), field, options);
}

// Handles PSN_KILLACTIVE: 0 lets the user go, while a refusal returns the result of
// Page_RefuseLeave. This is where typed address text reaches the record.
INT_PTR leave(HWND page) {
  if (!email_on()) return 0;
  OEMDEV* record = Sheet_GetOEMDev(page_sheet(page));
  if (!record) return 0;
  // A control the user cannot change never keeps the page: its field stays.
  if (UserCanChange(GetDlgItem(page, IDC_EMAIL_NOTIFY)))
    record->byEmailNotify = checked(page, IDC_EMAIL_NOTIFY) ? 1 : 0;
  // With a locked edit, the stored address stays as it is and neither check below runs, so a bad
  // address the user cannot correct does not hold the page.
  if (!UserCanChange(GetDlgItem(page, IDC_ADDRESS_EDIT))) return 0;
  const std::u16string address = edit_text(page);
  // Written before the checks, so after a refusal the record already holds the rejected text; the
  // user has to correct it or clear the e-mail box to move on.
  write_wide_field(std::span(record->szEmailAddress), address);
  // An empty address is refused here only while notification is on, with its own message; other
  // text goes on to the format check.
  if (record->byEmailNotify && address.empty()) {
    MsgStrBox(page, 1, 3, 110, MB_OK | MB_ICONWARNING, 0, 0);
    return Page_RefuseLeave(page, IDC_ADDRESS_EDIT);
  }
  if (!IsValidEmailAddress(address)) {
    MsgStrBox(page, 1, 221, 0, MB_OK | MB_ICONWARNING, 0, 0);
    return Page_RefuseLeave(page, IDC_ADDRESS_EDIT);
  }
  return 0;
}

// Saves the spreadsheet job setting under the user's key for this printer, then notifies the core.
// A missing context, path or key skips only the registry write; the notification is still sent.
void apply(HWND page) {
  const SheetHandle sheet = page_sheet(page);
  if (const DocumentSheetContext* doc = sheet_document_context(sheet)) {
    // The key is made when missing: the user's choice is never dropped.
    if (const auto path = printer_user_key_path(Sheet_GetPrinter(sheet))) {
      UniqueHKey key;
      if (CreateUserRegKey(path->c_str(), key.put()) == ERROR_SUCCESS) {
        // Copied into a DWORD so that the address and size passed on match REG_DWORD.
        const DWORD value = doc->dwExcelJobCtrl;
        RegSetValueExW(key.get(), u"ExcelJobCtrl", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
      }
    }
  }
  NotifyCoreApplyNow(sheet, nullptr);
}

// The spreadsheet job control's default: printer data "DefaultExcelJobCtrl"
// (any non-zero value is on), else the model's default.
DWORD default_excel_job_ctrl(HANDLE printer) {
  DWORD type = 0;
  DWORD value = 0;
  DWORD needed = 0;
  // Success alone is not enough: the data must fill the whole DWORD. A 2-byte value, for instance,
  // reports needed as 2 and falls through to the model default.
  if (GetPrinterDataW(printer, u"DefaultExcelJobCtrl", &type, reinterpret_cast<LPBYTE>(&value), sizeof value,
                      &needed) == ERROR_SUCCESS &&
      needed == sizeof value)
    return value ? 1 : 0;
  const ModelInfo* model = uiproc_model_info();
  // Passed on unchanged, unlike printer data, where 5 becomes 1; without model information the
  // default is 0.
  return model ? static_cast<DWORD>(model->nExcelJobCtrlDefault) : 0;
}

// Each field is compared before it is written, so the flags report real differences.
// record_changed covers the three settings that mark the favourite; changed covers the spreadsheet
// and e-mail settings, which do not. Either one counts as a change for Page_EndDefaults.
void restore_defaults(HWND page) {
  SetFocus(GetDlgItem(page, IDC_DEFAULT));
  const SheetHandle sheet = page_sheet(page);
  OEMDEV* record = Sheet_GetOEMDev(sheet);
  const OEMDEV* defaults = Sheet_GetDefaultOEMDev(sheet);
  if (!record || !defaults) return;
  bool record_changed = false;
  bool changed = false;
  if (record->bPPTRmvWhiteBkg.get() != defaults->bPPTRmvWhiteBkg.get()) {
    record->bPPTRmvWhiteBkg = defaults->bPPTRmvWhiteBkg;
    check(page, IDC_PPT_JOB, record->bPPTRmvWhiteBkg.get() != 0);
    record_changed = true;
  }
  if (record->bRectOutMode != defaults->bRectOutMode) {
    record->bRectOutMode = defaults->bRectOutMode;
    check(page, IDC_RECT_OUT, record->bRectOutMode != 0);
    record_changed = true;
  }
  if (record->b2ColorGradation != defaults->b2ColorGradation) {
    record->b2ColorGradation = defaults->b2ColorGradation;
    check(page, IDC_TWO_COLOUR, record->b2ColorGradation != 0);
    record_changed = true;
  }
  // Outside the host that IsHostExplorer looks for, the spreadsheet setting keeps its value.
  if (DocumentSheetContext* doc = sheet_document_context(sheet); doc && IsHostExplorer()) {
    const DWORD value = default_excel_job_ctrl(Sheet_GetPrinter(sheet));
    if (value != doc->dwExcelJobCtrl) {
      doc->dwExcelJobCtrl = value;
      check(page, IDC_EXCEL_JOB, value != 0);
      changed = true;
    }
  }
  if (record->byEmailNotify != defaults->byEmailNotify) {
    record->byEmailNotify = defaults->byEmailNotify;
    check(page, IDC_EMAIL_NOTIFY, record->byEmailNotify != 0);
    changed = true;
  }
  // Cut to the edit's own limit so that like is compared with like; a longer default would
  // otherwise differ from the edit text every time and report a change.
  const std::u16string address = read_wide_field(defaults->szEmailAddress).substr(0, kEmailAddressChars);
  // Compares with the edit rather than the record, because typed text is stored only in leave; an
  // address typed but not yet stored is therefore replaced too. A difference only in the case of
  // ASCII letters does not count.
  if (!platform::iequals_ascii(edit_text(page), address)) {
    write_wide_field(std::span(record->szEmailAddress), address);
    SetDlgItemTextW(page, IDC_ADDRESS_EDIT, address.c_str());
    changed = true;
  }
  ChangeOptions options;
  // Only record_changed goes in here: restoring just the e-mail settings leaves the favourite
  // unmarked, the same as a click on the e-mail box.
  options.bMarkFavourite = record_changed;
  options.enable_pass = enable_pass;
  Page_EndDefaults(page, kPageId, changed || record_changed, options);
}

// Returns 1 for a command it handled and 0 otherwise. Without a record nothing is handled, not
// even the version button.
INT_PTR command(HWND page, WPARAM wparam, LPARAM) {
  const int id = LOWORD(wparam);
  const WORD code = HIWORD(wparam);
  OEMDEV* record = Sheet_GetOEMDev(page_sheet(page));
  if (!record) return 0;
  if (id == IDC_ADDRESS_EDIT) {
    if (code != EN_CHANGE) return 0;
    LimitEmailAddressBytes(page);
    return 1;
  }
  if (code != BN_CLICKED) return 0;
  switch (id) {
    case IDC_PPT_JOB:
      change_check(page, id, true, true, [record] { return record->bPPTRmvWhiteBkg.get(); },
                   [record](uint32_t v) { record->bPPTRmvWhiteBkg.set(v); });
      return 1;
    case IDC_RECT_OUT:
      change_check(page, id, true, true, [record] { return record->bRectOutMode; },
                   [record](uint32_t v) { record->bRectOutMode = static_cast<BYTE>(v); });
      return 1;
    case IDC_TWO_COLOUR:
      change_check(page, id, true, true, [record] { return record->b2ColorGradation; },
                   [record](uint32_t v) { record->b2ColorGradation = static_cast<BYTE>(v); });
      return 1;
    case IDC_EMAIL_NOTIFY:
      // Passes false for the favourite flag, in step with restore_defaults, which keeps e-mail
      // changes out of record_changed.
      change_check(page, id, true, false, [record] { return record->byEmailNotify; },
                   [record](uint32_t v) { record->byEmailNotify = static_cast<BYTE>(v); });
      return 1;
    case IDC_EXCEL_JOB: {
      DocumentSheetContext* doc = sheet_document_context(page_sheet(page));
      if (!doc) return 0;
      // Works on the document context instead of the record, and asks for neither bCheck nor the
      // favourite mark.
      change_check(page, id, false, false, [doc] { return doc->dwExcelJobCtrl; },
                   [doc](uint32_t v) { doc->dwExcelJobCtrl = v; });
      return 1;
    }
    case IDC_VERSION_BUTTON:
      OpenPageDialog(page, kVersionDialog);
      // The dialog's result is ignored, so opening the version information does not mark the page
      // changed; the controls are only re-evaluated and repainted.
      enable_pass(page);
      InvalidateRect(page, nullptr, FALSE);
      return 1;
    case IDC_DEFAULT: restore_defaults(page); return 1;
    default: return 0;
  }
}

// On OK or Apply, the property sheet sends PSN_KILLACTIVE to the active page before PSN_APPLY, so
// leave has checked and stored the address by the time apply runs.
INT_PTR notify(HWND page, const NMHDR& hdr) {
  switch (hdr.code) {
    case PSN_SETACTIVE: activate(page); return 0;
    case PSN_KILLACTIVE: return leave(page);
    case PSN_APPLY: apply(page); return 0;
    default: return 0;
  }
}

const PageSpec& spec() {
  // Built on the first call and kept for the life of the module, so the references handed out by
  // other_page_spec stay valid.
  static const PageSpec s{
      .nPageId = kPageId,
      .nTemplateId = kPageId,
      .nLogoPage = 1,
      .bPaperListsFirst = false,
      .ReadOnly = kReadOnly,
      .Help = kHelp,
      .ItemHeights = {},
      .ClipTest = kClipTest,
      .Hiding = kHiding,
      .nHelpContext = 9200,
      .pszClipTestName = u"Other",
      .pTexts = ui_text::Property_Other.data(),
  };
  return s;
}

}  // namespace

const PageSpec& other_page_spec() { return spec(); }

INT_PTR OtherPageProc(HWND page, UINT msg, WPARAM wparam, LPARAM lparam) {
  // One handler table serves every message; draw is left empty because the page supplies no
  // drawing of its own.
  static const PageHandlers handlers{.init = init, .command = command, .notify = notify, .draw = {}};
  return RunPageSpine(spec(), handlers, page, msg, wparam, lparam);
}
