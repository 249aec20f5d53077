/*
 * Shows the system's save or open dialog for a form file, with a form name field added through a
 * hook and a template. GetFormFileName fills an OPENFILENAMEW whose lCustData is the caller's
 * request; the hook stores that structure in DWLP_USER as it initialises and reaches the request
 * through it in later messages. In create mode the typed name goes back into the request when the
 * file is accepted; in import mode the disabled field shows the name from the selected file's
 * header. The folder of an accepted file is remembered.
 */
#include "form_file_dialog.h"

#include "control_ids.h"
#include "dialog_texts.h"
#include "form_files.h"
#include "resource_libraries.h"
#include "single_texts.h"
#include "ui_text_tables.h"

#include <common/ui/driver_help.h>

#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/field_text.h>
#include <platform/gdi.h>
#include <platform/help.h>
#include <platform/resource_id.h>
#include <platform/window.h>

#include <algorithm>
#include <array>
#include <span>
#include <string>

namespace {

constexpr size_t kFilterChars = 260;
constexpr char16_t kFilter[] = u"Form file(*.VFO)|*.VFO||";
constexpr char16_t kDefaultExtension[] = u"VFO";

// Null until FormFileDlgInit has stored the structure, which is why the hook returns FALSE for
// messages that arrive before WM_INITDIALOG.
OPENFILENAMEW* ofn_of(HWND hook) { return reinterpret_cast<OPENFILENAMEW*>(GetWindowLongPtrW(hook, DWLP_USER)); }
FormFileRequest* request_of(HWND hook) {
  OPENFILENAMEW* ofn = ofn_of(hook);
  return ofn ? reinterpret_cast<FormFileRequest*>(ofn->lCustData) : nullptr;
}

bool is_create(const FormFileRequest& request) { return request.dwMode == kFormFileCreate; }

// The folder part of a path ("" without one).
std::u16string folder_of(std::u16string_view path) {
  const size_t slash = path.find_last_of(u"/\\");
  if (slash == std::u16string_view::npos) return {};
  // "/forms/a.VFO" gives "/forms", but "/a.VFO" keeps its slash and gives "/", since an empty
  // result would read as having no folder.
  return std::u16string(path.substr(0, slash == 0 ? 1 : slash));
}

RECT rect_in(HWND control, HWND hook) {
  RECT r{};
  GetWindowRect(control, &r);
  // Two points, so both corners are converted from the screen to the hook window's client area.
  // The hook's children are placed in those coordinates, while the file-type controls have another
  // parent and could not be compared directly.
  MapWindowPoints(nullptr, hook, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// The label from the file-type label's left edge up to the combo box, the
// edit over the combo box's width, each keeping its own top and height.
void line_up(HWND hook) {
  HWND dialog = GetParent(hook);
  HWND type_label = GetDlgItem(dialog, kFileDialogTypeLabel);
  HWND type_combo = GetDlgItem(dialog, kFileDialogTypeCombo);
  HWND label = GetDlgItem(hook, IDC_FORM_NAME_LABEL);
  HWND edit = GetDlgItem(hook, IDC_FORM_NAME_EDIT);
  if (!type_label || !type_combo || !label || !edit) return;
  const RECT tl = rect_in(type_label, hook), tc = rect_in(type_combo, hook);
  const RECT l = rect_in(label, hook), e = rect_in(edit, hook);
  // The label reaches to 2 pixels before the combo box, or to the type label's right edge if that
  // lies further. With the type label from 10 to 70 and the combo box at 90 the width is max(70,
  // 88) - 10 = 78.
  SetWindowPos(label, nullptr, tl.left, l.top, std::max<LONG>(tl.right, tc.left - 2) - tl.left, l.bottom - l.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowPos(edit, nullptr, tc.left, e.top, tc.right - tc.left, e.bottom - e.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void centre_on_work_area(HWND dialog) {
  RECT work{0, 0, kScreenWidth, kScreenHeight};
  // If this query fails, work keeps the whole-screen rectangle it was given above.
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  RECT r{};
  GetWindowRect(dialog, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  // The window keeps its size and its middle is put on that of the work area: a dialog 600 wide in
  // an area 1920 wide starts 660 from the area's left edge.
  SetWindowPos(dialog, HWND_TOPMOST, work.left + ((work.right - work.left) - w) / 2,
               work.top + ((work.bottom - work.top) - h) / 2, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
}

void show_help(HWND hook, HWND control, UINT command) {
  HWND edit = GetDlgItem(hook, IDC_FORM_NAME_EDIT);
  // The topic follows the edit's present state, so a disabled or absent edit gives the help for a
  // name that cannot be typed.
  const DWORD id = edit && IsWindowEnabled(edit) ? kFormNameHelp : kFormNameDisabledHelp;
  const std::array<HelpIdPair, 3> table{{{IDC_FORM_NAME_LABEL, id}, {IDC_FORM_NAME_EDIT, id}, {0, 0}}};
  ShowDriverHelp(control, command, reinterpret_cast<ULONG_PTR>(table.data()));
}

}  // namespace

void FormFileDlgInit(HWND hook, OPENFILENAMEW* ofn) {
  // Stored first, because request_of below finds the request through it.
  SetWindowLongPtrW(hook, DWLP_USER, reinterpret_cast<LONG_PTR>(ofn));
  const FormFileRequest* request = request_of(hook);
  if (!request) return;
  ui_dialogs::ReplaceDlgDispStringCmn(hook, ui_text::Property_0.data());
  ui_dialogs::ReplaceDlgDispString(hook, ui_text::Dlg_CreateOvlForm.data());
  line_up(hook);
  SendDlgItemMessageW(hook, IDC_FORM_NAME_EDIT, EM_LIMITTEXT, kFormNameMaxChars, 0);
  if (!is_create(*request)) {
    EnableWindow(GetDlgItem(hook, IDC_FORM_NAME_LABEL), FALSE);
    EnableWindow(GetDlgItem(hook, IDC_FORM_NAME_EDIT), FALSE);
  }
  // Nobody owns it: in front of everything until it shows.
  if (!request->hOwner) centre_on_work_area(GetParent(hook));
}

void FormFileDlgOnSelChange(HWND hook) {
  std::array<char16_t, kFormPathChars> path{};
  const LRESULT needed = SendMessageW(GetParent(hook), CDM_GETFILEPATH, path.size(), reinterpret_cast<LPARAM>(path.data()));
  // The message returns the length the path needs, its NUL included, or a negative value on
  // failure. When the path would not fit whole, the name already shown stays.
  if (needed <= 0 || static_cast<size_t>(needed) > path.size()) return;
  FormFileHeader header{};
  if (!ReadFormFileHeader(path.data(), &header)) return;
  const std::u16string name = FormFileHeaderName(header);
  SetDlgItemTextW(hook, IDC_FORM_NAME_EDIT, name.c_str());
}

INT_PTR CALLBACK FormFileDlgHookProc(HWND hook, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_INITDIALOG) {
    FormFileDlgInit(hook, reinterpret_cast<OPENFILENAMEW*>(lparam));
    return TRUE;
  }
  FormFileRequest* request = request_of(hook);
  if (!request) return FALSE;
  switch (msg) {
    case WM_SHOWWINDOW:
      if (wparam && !request->hOwner) {
        HWND dialog = GetParent(hook);
        // Ends the topmost state FormFileDlgInit gave an ownerless dialog, which would otherwise
        // stay above other programs' windows while it is open.
        SetWindowPos(dialog, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        ShowWindow(dialog, SW_SHOW);
        SetForegroundWindow(dialog);
      }
      return FALSE;
    case WM_NOTIFY: {
      const auto* notify = reinterpret_cast<const OFNOTIFYW*>(lparam);
      if (!notify) return FALSE;
      if (notify->hdr.code == CDN_SELCHANGE && !is_create(*request)) FormFileDlgOnSelChange(hook);
      if (notify->hdr.code == CDN_FILEOK && is_create(*request)) {
        // Any name, an empty one too, is taken.
        std::fill(std::begin(request->szFormName), std::end(request->szFormName), u'\0');
        GetDlgItemTextW(hook, IDC_FORM_NAME_EDIT, request->szFormName, static_cast<int>(kFormNameChars));
        // A zero result accepts the file and lets the dialog close.
        SetWindowLongPtrW(hook, DWLP_MSGRESULT, 0);
      }
      return FALSE;
    }
    case WM_HELP: {
      const auto* info = reinterpret_cast<const HELPINFO*>(lparam);
      show_help(hook, info ? static_cast<HWND>(info->hItemHandle) : nullptr, HELP_WM_HELP);
      return TRUE;
    }
    case WM_CONTEXTMENU:
      show_help(hook, reinterpret_cast<HWND>(wparam), HELP_CONTEXTMENU);
      return TRUE;
  }
  return FALSE;
}

BOOL ui_dialogs::GetFormFileName(FormFileRequest* request) {
  if (!request) return FALSE;
  const bool create = is_create(*request);
  // A path that does not end within its field is no path.
  const std::span<char16_t> path(request->szFormPath);
  if (std::find(path.begin(), path.end(), u'\0') == path.end()) path[0] = u'\0';

  std::array<char16_t, kFilterChars> filter{};
  const std::u16string_view source(kFilter);
  // The system dialog wants pairs separated by NULs with a second NUL at the end, so "Form
  // file(*.VFO)|*.VFO||" becomes the description, a NUL, the pattern and two NULs. At most 258 of
  // the 260 elements are written, which leaves that double NUL whatever the source's length.
  std::replace_copy(source.begin(), source.begin() + std::min(source.size(), filter.size() - 2), filter.begin(), u'|',
                    u'\0');

  std::array<char16_t, kFormPathChars> folder{};
  const std::u16string given_folder = folder_of(platform::from_fixed(std::span<const char16_t>(path)));
  // A folder in the path given by the caller goes before the remembered one.
  if (!given_folder.empty())
    platform::copy_to_fixed(std::span<char16_t>(folder), given_folder);
  else
    GetFormInitialDir(request->pszMakerName, request->pszPrinterName, request->pszDriverName, folder.data());

  const SingleTexts& texts = single_texts();
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = request->hOwner;
  ofn.hInstance = dialogres_module();
  ofn.lpstrFilter = filter.data();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = request->szFormPath;
  ofn.nMaxFile = kFormPathChars;
  ofn.lpstrInitialDir = folder.data();
  ofn.lpstrTitle = create ? texts.szCreateOvlForm : texts.szImportOvlForm;
  ofn.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_HIDEREADONLY | OFN_EXTENSIONDIFFERENT |
              (create ? OFN_OVERWRITEPROMPT : OFN_PATHMUSTEXIST);
  ofn.lpstrDefExt = kDefaultExtension;
  ofn.lCustData = reinterpret_cast<LPARAM>(request);
  ofn.lpfnHook = FormFileDlgHookProc;
  ofn.lpTemplateName = MAKEINTRESOURCEW(kFormFileTemplate);
  const BOOL chosen = create ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
  if (chosen) {
    // The dialog has written the choice into szFormPath, so path is read again here. The folder is
    // stored under the same three names it is looked up by.
    const std::u16string chosen_folder = folder_of(platform::from_fixed(std::span<const char16_t>(path)));
    SetFormInitialDir(request->pszMakerName, request->pszPrinterName, request->pszDriverName, chosen_folder.c_str());
  }
  return chosen;
}
