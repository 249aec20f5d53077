/*
 * Runs the common open and save dialogs, extended by a template of its own, to import a favourite
 * from a file or export one to a file. Both entry points fill an EasyFileRequest and hand it to
 * EasyFileDlg_Run, which passes it through lCustData to the hook procedure. The hook keeps the
 * OPENFILENAMEW pointer in DWLP_USER, so the helpers reach the request only after WM_INITDIALOG.
 * On import the hook shows the selected file's name and comment and refuses unsuitable files while
 * the dialog is still open; the import then reads the file again and builds the node. On export
 * the fields are read-only, and the node's body is written once a path has been chosen.
 */
#include "easyset_file_dialog.h"

#include "control_ids.h"
#include "dialog_texts.h"
#include "easyset_ctrl.h"
#include "edit_rules.h"
#include "message_boxes.h"
#include "resource_libraries.h"
#include "setting_data.h"
#include "setting_doc.h"
#include "setting_text_oemdev.h"
#include "text_utilities.h"
#include "ui_text_tables.h"
#include "ui_utilities.h"

#include <common/host/basic_conversions.h>
#include <common/host/user_key.h>
#include <common/records/record_text.h>
#include <common/ui/driver_help.h>

#include <platform/boundary.h>
#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/field_text.h>
#include <platform/files.h>
#include <platform/msgbox.h>
#include <platform/resource_id.h>
#include <platform/text.h>
#include <platform/utf8.h>
#include <platform/window.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <span>
#include <string>

namespace {

// Counts the terminating null, so the longest path handled has 259 characters. Every buffer given
// to EasyFileDlg_GetPath must have this size.
constexpr size_t kPathChars = 260;
constexpr size_t kFilterChars = 260;
constexpr char16_t kDefaultExtension[] = u"VSF";
constexpr char16_t kDriverVersion[] = u"1.2.6";
constexpr char16_t kSystemName[] = u"Windows NT x64";
constexpr size_t kMonoSuffixChars = 5;  // " Mono"
constexpr size_t kFilterRow = 3;        // the tables' "...EasyFile_Filter" row

constexpr int kMsgNotFavouriteFile = 89;
constexpr int kMsgRefusedSetting = 91;
constexpr int kMsgNameEmpty = 30;
constexpr int kMsgNameTaken = 31;
constexpr int kMsgOtherDriver = 256;
constexpr int kMsgOtherSystem = 87;
constexpr int kMsgOtherVersion = 88;
constexpr int kMsgImportFailed = 242;
constexpr int kMsgExportFailed = 243;

constexpr DWORD kImportNameHelp = 9930, kImportCommentHelp = 9935;
constexpr DWORD kExportNameHelp = 9940, kExportCommentHelp = 9945;

// Null until on_init has stored the pointer; messages that arrive before WM_INITDIALOG therefore
// find no request.
OPENFILENAMEW* ofn_of(HWND hook) { return reinterpret_cast<OPENFILENAMEW*>(GetWindowLongPtrW(hook, DWLP_USER)); }
EasyFileRequest* request_of(HWND hook) {
  OPENFILENAMEW* ofn = ofn_of(hook);
  return ofn ? reinterpret_cast<EasyFileRequest*>(ofn->lCustData) : nullptr;
}

const DispStringItem* table_of(const EasyFileRequest& request) {
  return request.bImport ? ui_text::Dlg_ImportEasySet.data() : ui_text::Dlg_ExportEasySet.data();
}

// GetWindowTextW returns the length without the terminator, so the resize cuts the string to the
// real text. Texts longer than 259 characters come back shortened.
std::u16string window_text(HWND window) {
  std::u16string text(kPathChars, u'\0');
  text.resize(static_cast<size_t>(std::max(0, GetWindowTextW(window, text.data(), static_cast<int>(text.size())))));
  return text;
}

// The extra character leaves room for the terminator: with chars = 31 the buffer has 32 and up to
// 31 characters of text are returned.
std::u16string item_text(HWND dialog, int id, size_t chars) {
  std::u16string text(chars + 1, u'\0');
  text.resize(GetDlgItemTextW(dialog, id, text.data(), static_cast<int>(text.size())));
  return text;
}

RECT rect_in(HWND control, HWND hook) {
  RECT r{};
  GetWindowRect(control, &r);
  // A RECT is mapped as two points, from screen coordinates (the null window) to the hook window's
  // client area. SetWindowPos expects these coordinates for the hook's child controls.
  MapWindowPoints(nullptr, hook, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

void move_by(HWND control, HWND hook, int dx) {
  const RECT r = rect_in(control, hook);
  // SWP_NOSIZE makes the two zero sizes ignored, so only the horizontal position changes.
  SetWindowPos(control, nullptr, r.left + dx, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The labels start where the file-type label starts, the name field ends
// where the file-type box ends; each keeps its size, top and the comment
// row its distance to the name row.
void line_up(HWND hook) {
  HWND dialog = GetParent(hook);
  HWND type_label = GetDlgItem(dialog, kFileDialogTypeLabel);
  HWND type_box = GetDlgItem(dialog, kFileDialogTypeCombo);
  HWND name_label = GetDlgItem(hook, IDC_SAVE_EASY_NAME_LABEL),
       comment_label = GetDlgItem(hook, IDC_SAVE_EASY_COMMENT_LABEL);
  HWND name = GetDlgItem(hook, IDC_SAVE_EASY_NAME), comment = GetDlgItem(hook, IDC_SAVE_EASY_COMMENT);
  // All six controls are needed to work out the shifts; if one is missing, the template's own
  // layout stays.
  if (!type_label || !type_box || !name_label || !comment_label || !name || !comment) return;
  // A shift, not a position: with the type label at 12 and the name label at 20, label_dx is -8
  // and both labels move 8 to the left. The fields use right edges in the same way.
  const int label_dx = rect_in(type_label, hook).left - rect_in(name_label, hook).left;
  const int field_dx = rect_in(type_box, hook).right - rect_in(name, hook).right;
  move_by(name_label, hook, label_dx);
  move_by(comment_label, hook, label_dx);
  move_by(name, hook, field_dx);
  move_by(comment, hook, field_dx);
}

bool is_read_only(HWND edit) { return edit && (GetWindowLongPtrW(edit, GWL_STYLE) & ES_READONLY) != 0; }

void show_help(HWND hook, UINT msg, WPARAM wparam, LPARAM lparam) {
  // The mode is taken from the name field's style, which on_init makes read-only for export only,
  // so no request is needed here.
  const bool exporting = is_read_only(GetDlgItem(hook, IDC_SAVE_EASY_NAME));
  const DWORD name = exporting ? kExportNameHelp : kImportNameHelp;
  const DWORD comment = exporting ? kExportCommentHelp : kImportCommentHelp;
  const HelpIdPair table[] = {{IDC_SAVE_EASY_NAME_LABEL, name},
                              {IDC_SAVE_EASY_NAME, name},
                              {IDC_SAVE_EASY_COMMENT_LABEL, comment},
                              {IDC_SAVE_EASY_COMMENT, comment},
                              {0, 0}};
  ShowDialogHelp(msg, wparam, lparam, table);
}

bool is_file(const std::u16string& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A favourite file's driver agrees with the printer's: the same name, or on
// a printer of the monochrome driver the same name without its " Mono", so
// that the colour driver's files are taken too.
bool same_driver(std::u16string_view file_model, std::u16string_view driver, bool mono_printer) {
  if (!mono_printer) return file_model == driver;
  if (driver.size() < kMonoSuffixChars) return false;
  const size_t n = driver.size() - kMonoSuffixChars;
  return file_model.size() >= n && file_model.substr(0, n) == driver.substr(0, n);
}

// The header's texts as the file has them fit their fields: the header
// reader cuts a longer one, and a favourite would then be imported under a
// name (or for a driver) other than the file's.
bool header_texts_fit(const SettingDoc& doc) {
  // The limits count characters without the terminator, so a limit of 31 belongs to a field of 32.
  static constexpr struct {
    const char16_t* section;
    const char16_t* key;
    size_t chars;
  } kTexts[] = {{u"DriverInfo", u"model", 31},    {u"DriverInfo", u"version", 15},
                {u"DriverInfo", u"system", 31},   {u"DriverInfo", u"language", 7},
                {u"EasySetName", u"name", 31},    {u"EasySetName", u"comment", 255}};
  for (const auto& t : kTexts) {
    std::u16string value(kSettingKeyChars + 1, u'\0');
    // A key that yields no text cannot be too long, so it is passed over here and does not refuse
    // the file.
    if (!SetDoc_GetStringW(&doc, t.section, t.key, value.data(), static_cast<DWORD>(value.size()))) continue;
    // The string still has its full buffer size, so the length is measured through c_str(), up to
    // the first null.
    if (std::u16string_view(value.c_str()).size() > t.chars) return false;
  }
  return true;
}

// The whole file read as an import would apply it (every recall item, the
// lists, into a scratch record): the header alone can be sound while a
// value its field cannot hold, a list too long or a missing [OEMDEV] would
// only show, as zeroed or lost settings, once the favourite is applied.
// A file that reads but holds a setting no job can be made of (the check a
// settings import makes) gives that setting in *refused.
bool reads_whole(HANDLE printer, LPCWSTR path, SettingHeader* header, std::string* refused) {
  return win32_guard([&]() -> BOOL {
           UniqueSettingDoc doc(SetDoc_LoadFile(path));
           if (!doc.get() || !doc.get()->first_section.contains(std::u16string_view(kOemDevSection)) ||
               !header_texts_fit(*doc.get()))
             return FALSE;
           SettingHeader h{};
           std::memcpy(h.magic, kSettingMagic, sizeof h.magic);
           if (!SetDoc_DriverInfo(FALSE, doc.get(), nullptr, nullptr, &h, nullptr)) return FALSE;
           // The restore flags are all set in a copy, so that every item is read whatever the file
           // selects, while the caller still gets the header with the file's own flags.
           SettingHeader all = h;
           std::fill(std::begin(all.byRestore), std::end(all.byRestore), BYTE{1});
           // The settings are applied to a temporary record that starts from the defaults and is
           // dropped on return; nothing of the user's current settings is touched.
           auto scratch = std::make_unique<OEMDEV>(default_oemdev());
           const auto data = CreateSettingsFromEasySetDoc(printer, all, doc.get(), scratch.get());
           if (!data) return FALSE;
           if (refused) *refused = EasySet_RefusedSettings(*scratch, data.get());
           if (header) *header = h;
           return TRUE;
         }) != FALSE;
}

// A private favourite of the edit dialog's list has this name.
bool private_name_taken(HWND edit_dialog, std::u16string_view name) {
  if (!edit_dialog) return false;
  HWND list = GetDlgItem(edit_dialog, IDC_EDIT_EASY_LIST);
  if (!list) return false;
  const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
  // LB_GETCOUNT gives LB_ERR, which is -1, on failure, and the loop then does not run.
  for (LRESULT i = 0; i < count; ++i) {
    const LRESULT data = SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0);
    const auto* entry = reinterpret_cast<const EasySetEditEntry*>(data);
    // LB_ERR as item data would be a pointer that is not null, so it must be tested before the
    // entry is dereferenced. Favourites that are not private do not block a name.
    if (data == LB_ERR || !entry || !entry->pNode || !entry->pNode->bPrivate) continue;
    if (platform::read_wide_field(entry->pNode->header.szName) == name) return true;
  }
  return false;
}

// Returns 1 after the message so that a check can end with "return refuse(...)"; the hook passes
// that value on as the result of CDN_FILEOK, and a nonzero result keeps the dialog open. The box
// takes the file dialog's own title as its caption.
int refuse(HWND hook, int slot, LPCWSTR text1 = nullptr, LPCWSTR text2 = nullptr) {
  HWND dialog = GetParent(hook);
  const std::u16string caption = window_text(dialog);
  MsgStrBoxTitled(dialog, caption.c_str(), slot, MB_OK | MB_ICONWARNING, text1, text2);
  return 1;
}

// 0 accepts the file the open dialog names; otherwise the dialog stays open.
int check_import(HWND hook, EasyFileRequest& request) {
  OPENFILENAMEW* ofn = ofn_of(hook);
  platform::copy_to_fixed(std::span<char16_t>(request.szName), item_text(hook, IDC_SAVE_EASY_NAME, 31));
  platform::copy_to_fixed(std::span<char16_t>(request.szComment), item_text(hook, IDC_SAVE_EASY_COMMENT, 255));

  std::array<char16_t, kPathChars> path{};
  // With EasyFileDlg_Run, lpstrFile is the request's szPath, which the dialog has filled when
  // CDN_FILEOK arrives. Only if it is empty is the path asked from the dialog.
  if (ofn && ofn->lpstrFile && ofn->lpstrFile[0])
    platform::copy_to_fixed(std::span<char16_t>(path),
                            platform::from_fixed(std::span<const char16_t>(ofn->lpstrFile, ofn->nMaxFile)));
  else if (!EasyFileDlg_GetPath(hook, &request, path.data()))
    return refuse(hook, kMsgNotFavouriteFile);

  SettingHeader header{};
  std::string refused;
  if (!reads_whole(request.hPrinter, path.data(), &header, &refused)) return refuse(hook, kMsgNotFavouriteFile);
  if (!refused.empty()) return refuse(hook, kMsgRefusedSetting, platform::to_utf16(refused).c_str());
  const std::u16string name(platform::from_fixed(std::span<const char16_t>(request.szName)));
  if (name.empty()) return refuse(hook, kMsgNameEmpty);
  if (private_name_taken(request.hEditDlg, name)) return refuse(hook, kMsgNameTaken);
  const std::u16string language = platform::read_wide_field(header.szLanguage);
  // The language is compared without regard to case, unlike the driver, system and version texts
  // below.
  if (header.nVersion.get() != 1 || !platform::iequals(language, std::u16string_view(GetUILanguageName())))
    return refuse(hook, kMsgNotFavouriteFile);

  const std::u16string model = platform::read_wide_field(header.szModel);
  const std::u16string driver = DriverNameOf(request.hPrinter);
  if (!same_driver(model, driver, IsMonoDriverPrinter(request.hPrinter, {})))
    return refuse(hook, kMsgOtherDriver, model.c_str(), driver.c_str());
  const std::u16string system = platform::read_wide_field(header.szSystem);
  if (system != kSystemName) return refuse(hook, kMsgOtherSystem, system.c_str(), kSystemName);
  const std::u16string version = platform::read_wide_field(header.szVersion);
  if (version != kDriverVersion) {
    HWND dialog = GetParent(hook);
    const std::u16string caption = window_text(dialog);
    // The only mismatch the user may override. No is the default button, so pressing Enter keeps
    // the dialog open.
    if (MsgStrBoxTitled(dialog, caption.c_str(), kMsgOtherVersion, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2,
                        version.c_str(), kDriverVersion) != IDYES)
      return 1;
  }
  platform::copy_to_fixed(std::span<char16_t>(request.szPath), std::u16string_view(path.data()));
  return 0;
}

void on_init(HWND hook, OPENFILENAMEW* ofn) {
  // Must come first: request_of reads this pointer, here and for every later message.
  SetWindowLongPtrW(hook, DWLP_USER, reinterpret_cast<LONG_PTR>(ofn));
  const EasyFileRequest* request = request_of(hook);
  if (!request) return;
  ui_dialogs::ReplaceDlgDispStringCmn(hook, ui_text::Property_0.data());
  ui_dialogs::ReplaceDlgDispString(hook, table_of(*request));
  line_up(hook);
  // Export shows the favourite's own name and comment, which the request must already hold when
  // the dialog opens. In import the fields stay editable and are filled by on_selection.
  if (!request->bImport) {
    SendDlgItemMessageW(hook, IDC_SAVE_EASY_NAME, EM_SETREADONLY, TRUE, 0);
    SendDlgItemMessageW(hook, IDC_SAVE_EASY_COMMENT, EM_SETREADONLY, TRUE, 0);
    SetDlgItemTextW(hook, IDC_SAVE_EASY_NAME,
                    std::u16string(platform::from_fixed(std::span<const char16_t>(request->szName))).c_str());
    SetDlgItemTextW(hook, IDC_SAVE_EASY_COMMENT,
                    std::u16string(platform::from_fixed(std::span<const char16_t>(request->szComment))).c_str());
  }
  // EM_LIMITTEXT bounds what the user types; text set by the program, here or in on_selection, is
  // not cut by it.
  SendDlgItemMessageW(hook, IDC_SAVE_EASY_NAME, EM_LIMITTEXT, kEasyFileNameMaxChars, 0);
  SendDlgItemMessageW(hook, IDC_SAVE_EASY_COMMENT, EM_LIMITTEXT, kEasyFileCommentMaxChars, 0);
}

// Import: the selected file's name and comment, or empty fields for a file
// that is no favourite file.
void on_selection(HWND hook, const EasyFileRequest& request) {
  std::array<char16_t, kPathChars> path{};
  SettingHeader header{};
  // Only the header is read while the user moves through the list; the check of the whole file
  // waits until the choice is confirmed. The && keeps the header reader from being called without
  // a path, as when a folder is selected.
  const bool read = EasyFileDlg_GetPath(hook, &request, path.data()) && EasySet_ReadFileHeader(path.data(), &header);
  SetDlgItemTextW(hook, IDC_SAVE_EASY_NAME,
                  read ? std::u16string(platform::read_wide_field(header.szName)).c_str() : u"");
  SetDlgItemTextW(hook, IDC_SAVE_EASY_COMMENT,
                  read ? std::u16string(platform::read_wide_field(header.szComment)).c_str() : u"");
}

void show_failure(HWND owner, int slot, bool only_with_text) {
  std::array<char16_t, 290> text{};
  LoadMsgStr(slot, text.data(), static_cast<int>(text.size()));
  // The text is loaded beforehand only for this test: with only_with_text set, a slot without text
  // gives no box at all, where an empty one would appear.
  if (only_with_text && text[0] == u'\0') return;
  const std::u16string caption = owner ? window_text(owner) : std::u16string();
  MsgStrBoxTitled(owner, caption.c_str(), slot, MB_OK | MB_ICONWARNING, nullptr, nullptr);
}

// The remaining fields start as zero, so the dialog opens without a proposed path. The printer
// name is kept as a pointer and must outlive the request.
EasyFileRequest make_request(BOOL import, HWND edit_dialog, HANDLE printer, LPCWSTR printer_name) {
  EasyFileRequest r{};
  r.bImport = import;
  // Static because the request keeps only a pointer into this string, which has to stay valid
  // after the function returns.
  static const std::u16string vendor(maker_name());
  r.pszVendor = vendor.c_str();
  r.pszPrinterName = printer_name;
  r.hOwner = edit_dialog;
  r.hPrinter = printer;
  r.hEditDlg = edit_dialog;
  return r;
}

}  // namespace

// Succeeds only for an existing file that is no folder. If the name as typed does not exist, it is
// tried once more with the default extension, so "a" finds "a.VSF". The output is written only on
// success and needs room for kPathChars characters.
BOOL EasyFileDlg_GetPath(HWND hook, const EasyFileRequest* /*request*/, LPWSTR path) {
  if (!hook || !path) return FALSE;
  std::array<char16_t, kPathChars> current{};
  const LRESULT needed =
      SendMessageW(GetParent(hook), CDM_GETFILEPATH, current.size(), reinterpret_cast<LPARAM>(current.data()));
  // The reply counts the terminator, so 1 stands for an empty path; a negative value is an error,
  // and one above the buffer size means the path did not fit.
  if (needed <= 1 || static_cast<size_t>(needed) > current.size()) return FALSE;
  std::u16string candidate(current.data());
  if (!is_file(candidate)) {
    const OPENFILENAMEW* ofn = ofn_of(hook);
    const std::u16string_view extension = ofn && ofn->lpstrDefExt ? ofn->lpstrDefExt : u"";
    // Leaves room for the dot, the extension and the terminator: with "VSF", a name of 255
    // characters just fits, since 255 + 1 + 3 = 259.
    if (extension.empty() || candidate.size() + 1 + extension.size() > kPathChars - 1) return FALSE;
    candidate += u'.';
    candidate += extension;
    if (!is_file(candidate)) return FALSE;
  }
  std::copy(candidate.begin(), candidate.end(), path);
  path[candidate.size()] = u'\0';
  return TRUE;
}

INT_PTR CALLBACK EasyFileDlgHookProc(HWND hook, UINT msg, WPARAM wparam, LPARAM lparam) {
  // Handled before the request is looked up, because this message is what makes the request
  // available.
  if (msg == WM_INITDIALOG) {
    on_init(hook, reinterpret_cast<OPENFILENAMEW*>(lparam));
    return TRUE;
  }
  EasyFileRequest* request = request_of(hook);
  if (!request) return FALSE;
  switch (msg) {
    case WM_SHOWWINDOW:
      // Without an owner window nothing brings the dialog to the front, so it is done here when
      // the dialog is shown.
      if (wparam && !request->hOwner) {
        HWND dialog = GetParent(hook);
        SetWindowPos(dialog, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        SetForegroundWindow(dialog);
      }
      return FALSE;
    case WM_NOTIFY: {
      const auto* notify = reinterpret_cast<const OFNOTIFYW*>(lparam);
      if (!notify) return FALSE;
      if (notify->hdr.code == CDN_SELCHANGE && request->bImport) on_selection(hook, *request);
      if (notify->hdr.code == CDN_FILEOK) {
        // Export accepts at once, as the name and comment cannot be edited and the overwrite
        // question is left to the dialog itself.
        const int refused = request->bImport ? check_import(hook, *request) : 0;
        // A dialog procedure hands back a notification's result through DWLP_MSGRESULT, and it
        // counts only if the procedure also returns TRUE. Nonzero keeps the file dialog open.
        SetWindowLongPtrW(hook, DWLP_MSGRESULT, refused);
        return TRUE;
      }
      return FALSE;
    }
    case WM_COMMAND:
      if (HIWORD(wparam) == EN_UPDATE && LOWORD(wparam) == IDC_SAVE_EASY_NAME)
        edit_rule::CheckTyping(hook, IDC_SAVE_EASY_NAME, kEasyFileNameMaxChars);
      if (HIWORD(wparam) == EN_UPDATE && LOWORD(wparam) == IDC_SAVE_EASY_COMMENT)
        edit_rule::CheckTyping(hook, IDC_SAVE_EASY_COMMENT, kEasyFileCommentMaxChars);
      return FALSE;
    case WM_HELP:
    case WM_CONTEXTMENU:
      show_help(hook, msg, wparam, lparam);
      return TRUE;
  }
  return FALSE;
}

BOOL EasyFileDlg_Run(EasyFileRequest* request) {
  if (!request) return FALSE;
  // A path that does not end within its field is no path.
  const std::span<char16_t> path(request->szPath);
  if (std::find(path.begin(), path.end(), u'\0') == path.end()) path[0] = u'\0';

  const DispStringItem* table = table_of(*request);
  // The table separates the filter parts with '|', while the dialog expects nulls and a double
  // null at the end. "A|*.x" becomes A, null, *.x, null, null; the two extra zeroed elements
  // supply that ending even when all 260 characters are used.
  std::array<char16_t, kFilterChars + 2> filter{};
  const std::u16string_view source = platform::from_fixed(std::span<const char16_t>(table[kFilterRow].szText));
  std::replace_copy(source.begin(), source.begin() + std::min(source.size(), kFilterChars), filter.begin(), u'|',
                    u'\0');
  std::array<char16_t, sizeof(DispStringItem::szText) / sizeof(char16_t) + 1> title{};
  platform::copy_to_fixed(std::span<char16_t>(title), platform::from_fixed(std::span<const char16_t>(table[0].szText)));

  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = request->hOwner;
  ofn.hInstance = dialogres_module();
  ofn.lpstrFilter = filter.data();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = request->szPath;
  ofn.nMaxFile = static_cast<DWORD>(path.size());
  ofn.lpstrTitle = title.data();
  // The hook and template flags make lpfnHook and lpTemplateName take effect. Import demands only
  // an existing folder path; whether the file exists and can be used is settled in check_import.
  ofn.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_HIDEREADONLY |
              (request->bImport ? OFN_PATHMUSTEXIST : OFN_OVERWRITEPROMPT);
  ofn.lpstrDefExt = kDefaultExtension;
  // The way the request reaches the hook. The call below returns only after the dialog has closed,
  // so pointers to the local buffers and to the caller's request stay valid throughout.
  ofn.lCustData = reinterpret_cast<LPARAM>(request);
  ofn.lpfnHook = EasyFileDlgHookProc;
  ofn.lpTemplateName = MAKEINTRESOURCEW(kEasyFileTemplate);
  return request->bImport ? GetOpenFileNameW(&ofn) : GetSaveFileNameW(&ofn);
}

// Returns null both when the user cancels and when loading fails; only the failure shows a
// message.
EasySetNode* EasySetFile_Import(HWND edit_dialog, HANDLE printer, LPCWSTR printer_name) {
  EasyFileRequest request = make_request(TRUE, edit_dialog, printer, printer_name);
  if (!EasyFileDlg_Run(&request)) return nullptr;
  // The file is read again as a whole: it may have changed since the
  // dialog checked it.
  std::string refused;
  EasySetNode* node = reads_whole(printer, request.szPath, nullptr, &refused) && refused.empty()
                          ? EasySet_LoadFile(request.szPath, request.szName, request.szComment)
                          : nullptr;
  if (!node) {
    show_failure(edit_dialog, kMsgImportFailed, false);
    return nullptr;
  }
  // An imported favourite becomes a private one and never the default, whatever the loaded node
  // held.
  node->bDefault = 0;
  node->bPrivate = 1;
  return node;
}

BOOL EasySetFile_Export(HWND edit_dialog, HANDLE printer, LPCWSTR printer_name, const EasySetNode* node) {
  if (!node) return FALSE;
  EasyFileRequest request = make_request(FALSE, edit_dialog, printer, printer_name);
  // Must be done before the dialog runs, since on_init takes the read-only texts from the request.
  platform::copy_to_fixed(std::span<char16_t>(request.szName), platform::read_wide_field(node->header.szName));
  platform::copy_to_fixed(std::span<char16_t>(request.szComment), platform::read_wide_field(node->header.szComment));
  // A failed write brings the dialog back so that another place can be chosen; the same request is
  // used again and still holds the last path. The loop ends with a successful save or when the
  // dialog returns FALSE, as on cancel.
  for (;;) {
    if (!EasyFileDlg_Run(&request)) return FALSE;
    // The body size is stored in bytes and the parser takes characters: 4000 bytes are 2000
    // characters.
    UniqueSettingDoc doc(SetDoc_ParseText(node->body, node->header.dwBodySize.get() / sizeof(char16_t)));
    if (doc.get() && SetDoc_SaveFile(doc.get(), request.szPath)) return TRUE;
    show_failure(edit_dialog, kMsgExportFailed, true);
  }
}
