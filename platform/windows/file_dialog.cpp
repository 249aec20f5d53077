// The open and save file dialogs (commdlg.h): our own dialog, the caller's
// hook dialog as its child, the folder read through std::filesystem as the
// acting user may read it.
#include "../files/file_access.h"

#include <platform/commdlg.h>
#include <platform/common_controls.h>
#include <platform/controls.h>
#include <platform/errors.h>
#include <platform/field_text.h>
#include <platform/files.h>
#include <platform/gdi.h>
#include <platform/msgbox.h>
#include <platform/system.h>
#include <platform/root.h>
#include <platform/text.h>
#include <platform/utf8.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Kept per thread, so each thread reads the outcome of its own last dialog. run_file_dialog clears
// it on entry, and it stays 0 after a plain cancel.
thread_local DWORD t_extended_error = 0;

// Ends the dialog without a choice, failed (the extended error says why).
constexpr INT_PTR kFailed = -2;
// Posted to itself once shown: the hook dialog is shown after its parent.
constexpr UINT kShowHook = WM_USER + 0x7F00;

struct Entry {
  std::u16string name;
  bool folder = false;
};
// One entry of the type combo box: the label is what the user sees, the patterns are what
// fill_list matches file names against.
struct FilterPair {
  std::u16string label;
  std::vector<std::u16string> patterns;
};

// Lives on the stack of run_file_dialog while the modal dialog runs. The window reaches it through
// DWLP_USER. It owns neither the caller's structure nor the windows it points to.
struct FileDialog {
  OPENFILENAMEW* ofn = nullptr;
  bool save = false;
  HWND dialog = nullptr;
  HWND hook = nullptr;
  fs::path folder;
  std::vector<FilterPair> filters;
  // Counts from 0, while the caller's nFilterIndex counts from 1.
  size_t filter = 0;
  // In the order of the list's rows: on_item_changed uses a row number directly as an index here,
  // so the two must be refilled together.
  std::vector<Entry> entries;
  std::u16string first_name;  // the name part of lpstrFile on entry
};

// Null until on_init has stored the pointer, so the dialog procedure has to cope with messages
// that come before WM_INITDIALOG.
FileDialog* state_of(HWND dialog) { return reinterpret_cast<FileDialog*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

// The input is a run of NUL-terminated strings, label and patterns in turn, closed by an empty
// one. "Text\0*.txt;*.md\0\0" gives the label "Text" with two patterns. Null gives no filters.
std::vector<FilterPair> parse_filters(LPCWSTR filter) {
  std::vector<FilterPair> out;
  if (!filter) return out;
  for (const char16_t* p = filter; *p;) {
    FilterPair pair;
    pair.label = p;
    // The extra 1 steps over the string's own NUL to the next string.
    p += pair.label.size() + 1;
    const std::u16string patterns = p;
    p += patterns.size() + 1;
    size_t start = 0;
    // The last pattern has no semicolon behind it, so the end of the string closes it. For
    // "*.a;*.b" the pieces end at 3 and 7, and start then becomes 8, which ends the loop. Empty
    // pieces are dropped.
    while (start <= patterns.size()) {
      const size_t semi = std::min(patterns.find(u';', start), patterns.size());
      const std::u16string_view one = platform::trim(std::u16string_view(patterns).substr(start, semi - start));
      if (!one.empty()) pair.patterns.emplace_back(one);
      start = semi + 1;
    }
    out.push_back(std::move(pair));
    if (patterns.empty()) break;  // a pair without patterns ends the list
  }
  return out;
}

bool readable(const fs::path& path) {
  return platform::check_file_access(path, platform::FileAccess::Read) == ERROR_SUCCESS;
}

bool is_folder(const fs::path& path) {
  // The error_code form makes a path that cannot be examined count as no folder instead of
  // throwing through the window procedure.
  std::error_code ec;
  return fs::is_directory(path, ec);
}

bool path_exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

std::u16string item_text(HWND dialog, int id) {
  std::u16string text(1024, u'\0');
  // GetDlgItemTextW returns the length without the NUL, so this cuts the buffer to the text.
  // Longer text is limited to 1023 units.
  text.resize(GetDlgItemTextW(dialog, id, text.data(), static_cast<int>(text.size())));
  return text;
}

// The name typed (or picked) in the current folder.
fs::path resolve(const FileDialog& d, std::u16string_view typed) {
  // An absolute name replaces the current folder, any other is appended to it. The path is then
  // normalised by its text alone: in /home/a, "..\b.txt" becomes /home/b.txt. That is also how
  // picking ".." leads to the parent folder.
  std::u16string text(platform::trim(typed));
  std::replace(text.begin(), text.end(), u'\\', u'/');
  const fs::path named = platform::native_path(text);
  return (named.is_absolute() ? named : d.folder / named).lexically_normal();
}

// Reads the current folder again and rebuilds entries and the list from it, so folder and filter
// must be set before the call. A folder that may not be read shows no contents, only the way up.
void fill_list(FileDialog& d) {
  d.entries.clear();
  std::vector<Entry> folders, files;
  std::error_code ec;
  if (readable(d.folder)) {
    // Errors go to ec instead of being thrown. One that strikes midway ends the loop, and the
    // entries read so far are still shown.
    for (fs::directory_iterator it(d.folder, ec), end; !ec && it != end; it.increment(ec)) {
      const std::u16string name = platform::to_utf16(it->path().filename().string());
      // Names with a leading dot are left out, and so is whatever the acting user may not read.
      if (name.empty() || name.front() == u'.' || !readable(it->path())) continue;
      // Separate from ec, so that one entry whose type cannot be found does not end the whole
      // listing.
      std::error_code type_ec;
      if (it->is_directory(type_ec)) {
        folders.push_back({name, true});
      } else if (d.filters.empty() || d.filter >= d.filters.size() ||
                 std::any_of(d.filters[d.filter].patterns.begin(), d.filters[d.filter].patterns.end(),
                             [&](const std::u16string& p) { return platform::wildcard_match(p, name); })) {
        // The filter applies to files only; folders stay listed under each file type so that the
        // user can move through them.
        files.push_back({name, false});
      }
    }
  }
  const auto by_name = [](const Entry& a, const Entry& b) {
    return std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(), b.name.end(),
                                        [](char16_t x, char16_t y) {
                                          return platform::to_lower_invariant(x) < platform::to_lower_invariant(y);
                                        });
  };
  std::sort(folders.begin(), folders.end(), by_name);
  std::sort(files.begin(), files.end(), by_name);
  // The root counts as its own parent, so has_parent_path alone would offer ".." there too; the
  // second test prevents that.
  if (d.folder.has_parent_path() && d.folder != d.folder.root_path()) d.entries.push_back({u"..", true});
  d.entries.insert(d.entries.end(), folders.begin(), folders.end());
  d.entries.insert(d.entries.end(), files.begin(), files.end());

  HWND list = GetDlgItem(d.dialog, kFileDialogList);
  SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
  for (size_t i = 0; i < d.entries.size(); ++i) {
    // Rows are inserted in the order of entries, so row i shows entry i.
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = static_cast<int>(i);
    item.pszText = d.entries[i].name.data();
    item.lParam = static_cast<LPARAM>(i);
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  const std::u16string shown = platform::os_path(d.folder);
  SetDlgItemTextW(d.dialog, kFileDialogFolder, shown.c_str());
}

// Tells the hook dialog what happened and returns its answer. Without a hook the answer is 0,
// which on_ok takes as consent. SendMessageW returns only when the hook is done, so n can live on
// the stack.
LRESULT notify_hook(FileDialog& d, UINT code, LPWSTR file = nullptr) {
  if (!d.hook) return 0;
  OFNOTIFYW n{};
  n.hdr.hwndFrom = d.dialog;
  n.hdr.idFrom = 0;
  n.hdr.code = code;
  n.lpOFN = d.ofn;
  n.pszFile = file;
  return SendMessageW(d.hook, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
}

void open_folder(FileDialog& d, const fs::path& folder) {
  d.folder = folder;
  // The box still holds the name of the folder just opened, which would now be resolved inside
  // that folder.
  SetDlgItemTextW(d.dialog, kFileDialogName, u"");
  fill_list(d);
  // Sent last, so that a hook asking for CDM_GETFOLDERPATH in reply gets the new folder.
  notify_hook(d, CDN_FOLDERCHANGE);
}

// A text answer to a CDM_ message: its length with the NUL, copied only
// when it fits the caller's buffer.
void answer_text(HWND dialog, std::u16string_view text, WPARAM chars, LPARAM buffer) {
  auto* out = reinterpret_cast<LPWSTR>(buffer);
  if (out && text.size() + 1 <= chars) {
    std::copy(text.begin(), text.end(), out);
    out[text.size()] = u'\0';
  }
  // A dialog procedure returns only whether it handled the message; the real result travels in
  // DWLP_MSGRESULT. For "a.txt" it is 6 even when nothing was copied, so the caller can ask again
  // with a buffer of that size.
  SetWindowLongPtrW(dialog, DWLP_MSGRESULT, static_cast<LONG_PTR>(text.size() + 1));
}

std::u16string_view title_of(const FileDialog& d) {
  if (d.ofn->lpstrTitle && *d.ofn->lpstrTitle) return d.ofn->lpstrTitle;
  return d.save ? u"Save As" : u"Open";
}

// OK: a folder's name opens it; a file name is checked by the flags, given
// to the hook and, when nobody refuses it, is the answer.
void on_ok(FileDialog& d) {
  const std::u16string typed = item_text(d.dialog, kFileDialogName);
  // Nothing typed leaves the dialog open without a message.
  if (platform::trim(std::u16string_view(typed)).empty()) return;
  fs::path path = resolve(d, typed);
  if (is_folder(path)) {
    // A folder that may not be read is neither opened nor taken as the answer.
    if (readable(path)) open_folder(d, path);
    return;
  }
  if (typed.find_first_of(u"*?") != std::u16string::npos) return;
  OPENFILENAMEW& ofn = *d.ofn;
  // The default extension is added only to a name without one: with "txt", "report" becomes
  // "report.txt" while "a.b" stays. This comes before the checks below, so they see the final
  // name.
  const std::u16string def_ext = ofn.lpstrDefExt ? ofn.lpstrDefExt : u"";
  if (!def_ext.empty() && !path.has_extension())
    path += fs::path(platform::to_utf8(u"." + def_ext));
  const std::u16string os = platform::os_path(path);
  // Only the folder part has to exist here, so a new file name passes.
  if ((ofn.Flags & OFN_PATHMUSTEXIST) && !is_folder(path.parent_path())) {
    const std::u16string text = os + u"\nThe path does not exist.\nCheck the path and try again.";
    MessageBoxW(d.dialog, text.c_str(), std::u16string(title_of(d)).c_str(), MB_OK | MB_ICONWARNING);
    return;
  }
  if (d.save && (ofn.Flags & OFN_OVERWRITEPROMPT) && path_exists(path)) {
    const std::u16string text =
        platform::to_utf16(path.filename().string()) + u" already exists.\nDo you want to replace it?";
    // Any answer but Yes returns to the dialog, where the name can be changed.
    if (MessageBoxW(d.dialog, text.c_str(), std::u16string(title_of(d)).c_str(), MB_YESNO | MB_ICONWARNING) !=
        IDYES)
      return;
  }
  // The buffer must hold the path and its NUL. A path of 20 units with nMaxFile 20 fails, and the
  // first unit of the buffer is set to 21, capped at what 16 bits can hold.
  if (!ofn.lpstrFile || os.size() + 1 > ofn.nMaxFile) {
    // The size needed goes where the path would have.
    if (ofn.lpstrFile && ofn.nMaxFile > 0) ofn.lpstrFile[0] = static_cast<char16_t>(std::min<size_t>(os.size() + 1, 0xFFFF));
    t_extended_error = FNERR_BUFFERTOOSMALL;
    EndDialog(d.dialog, kFailed);
    return;
  }
  std::copy(os.begin(), os.end(), ofn.lpstrFile);
  ofn.lpstrFile[os.size()] = u'\0';
  const size_t slash = os.find_last_of(u'/');
  const size_t name_at = slash == std::u16string::npos ? 0 : slash + 1;
  const size_t dot = os.find_last_of(u'.');
  ofn.nFileOffset = static_cast<WORD>(name_at);
  // Both offsets count from the start of the path. "/a/b.txt" gives 3 for the name and 5 for the
  // extension. A dot in a folder's name does not count: "/a.d/b" has its last dot before the name,
  // so the extension offset is the length, 6.
  ofn.nFileExtension = static_cast<WORD>(dot != std::u16string::npos && dot >= name_at ? dot + 1 : os.size());
  const std::u16string ext = os.substr(ofn.nFileExtension);
  // Flags is read and written, so a bit that came in with the caller's structure must not pass for
  // this dialog's result.
  ofn.Flags &= ~OFN_EXTENSIONDIFFERENT;
  if (!def_ext.empty() && !platform::iequals(ext, def_ext)) ofn.Flags |= OFN_EXTENSIONDIFFERENT;
  // The hook gets the path, offsets and flags already filled in. A nonzero answer keeps the dialog
  // open, with those fields left as they are.
  if (notify_hook(d, CDN_FILEOK, ofn.lpstrFile)) return;
  t_extended_error = 0;
  EndDialog(d.dialog, IDOK);
}

// Serves a template that comes without a hook procedure; FALSE leaves each message to the default
// dialog handling.
INT_PTR CALLBACK no_hook(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// The caller's template, as a child of ours: the empty child a hook without a
// template gets, else the template named in the caller's module.
std::optional<std::vector<std::byte>> hook_template(const OPENFILENAMEW& ofn) {
  // An empty result means that the template was not found, could not be parsed or could not be
  // written; on_init reports each of these as CDERR_FINDRESFAILURE.
  platform::DialogTemplate t;
  if (ofn.Flags & OFN_ENABLETEMPLATE) {
    auto bytes = platform::find_dialog_template(ofn.hInstance, ofn.lpTemplateName);
    if (!bytes) return std::nullopt;
    auto parsed = platform::parse_dialog_template(*bytes);
    if (!parsed) return std::nullopt;
    t = std::move(*parsed);
  } else {
    // The same font as in dialog_template.
    t.style = DS_SETFONT;
    t.point_size = 8;
    t.face = u"MS Shell Dlg";
  }
  // The caller may have written the template as a window of its own. As a child it loses caption
  // and popup style, and DS_CONTROL lets Tab move between its controls and ours. It starts hidden
  // because kShowHook shows it later.
  t.style = (t.style & ~(WS_POPUP | WS_CAPTION | WS_VISIBLE | WS_SYSMENU)) | WS_CHILD | DS_CONTROL;
  auto written = platform::write_dialog_template(t);
  if (!written) return std::nullopt;
  return std::move(*written);
}

// A control's rectangle in the client coordinates of parent: GetWindowRect gives screen
// coordinates, and the two points converted are the corners.
RECT rect_in(HWND control, HWND parent) {
  RECT r{};
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Our controls go into the hook template's area 1119 (grown to hold them,
// pushing the hook's controls below or beside it away); the dialog takes
// the hook dialog's size.
void lay_out_with_hook(FileDialog& d) {
  RECT block{0, 0, 0, 0};
  std::vector<HWND> ours;
  for (HWND c = GetWindow(d.dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    // The hook dialog is a child of the same window and must not be measured as one of our
    // controls.
    if (c == d.hook) continue;
    ours.push_back(c);
    const RECT r = rect_in(c, d.dialog);
    block.right = std::max(block.right, r.right);
    block.bottom = std::max(block.bottom, r.bottom);
  }
  // Four horizontal dialog units are one average character width, used as the margin on the right
  // and at the bottom.
  RECT unit{0, 0, 4, 0};
  MapDialogRect(d.dialog, &unit);
  const int margin = unit.right;
  block.right += margin;
  block.bottom += margin;
  // Without an area control this stays empty at the origin. dx and dy are then the full size of
  // our block, and the hook's controls move below it.
  RECT area{0, 0, 0, 0};
  HWND area_control = GetDlgItem(d.hook, kFileDialogHookArea);
  if (area_control) area = rect_in(area_control, d.hook);
  // How much the area must grow, never less than 0: a block 300 wide in an area of 200 gives 100,
  // in an area of 400 nothing.
  const int dx = std::max<int>(0, block.right - (area.right - area.left));
  const int dy = std::max<int>(0, block.bottom - (area.bottom - area.top));
  for (HWND c = GetWindow(d.hook, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (c == area_control) continue;
    const RECT r = rect_in(c, d.hook);
    // A control that is both below and to the right of the area moves down only. Those above it or
    // to its left keep their place.
    if (r.top >= area.bottom)
      SetWindowPos(c, nullptr, r.left, r.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    else if (r.left >= area.right)
      SetWindowPos(c, nullptr, r.left + dx, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (area_control)
    SetWindowPos(area_control, nullptr, area.left, area.top, (area.right - area.left) + dx,
                 (area.bottom - area.top) + dy, SWP_NOZORDER | SWP_NOACTIVATE);
  // Our controls were laid out from the dialog's origin; adding the area's corner moves them as a
  // group and keeps the distances between them.
  for (HWND c : ours) {
    const RECT r = rect_in(c, d.dialog);
    SetWindowPos(c, nullptr, r.left + area.left, r.top + area.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  RECT hook{};
  GetClientRect(d.hook, &hook);
  // Large enough for both the hook's own contents after the push and our block at its new place.
  const int cx = std::max<int>(hook.right + dx, area.left + block.right);
  const int cy = std::max<int>(hook.bottom + dy, area.top + block.bottom);
  // Below our controls, so that they are drawn over its background.
  SetWindowPos(d.hook, HWND_BOTTOM, 0, 0, cx, cy, SWP_NOACTIVATE);
  // cx and cy are client sizes. AdjustWindowRectEx adds border and caption around them and makes
  // left and top negative, hence the differences below.
  RECT frame{0, 0, cx, cy};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(d.dialog, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(d.dialog, GWL_EXSTYLE)));
  SetWindowPos(d.dialog, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Centres over the owner, or over the screen if there is none. For an owner 800 wide at 100 and a
// dialog 400 wide, the left edge is 100 + 400 / 2 = 300.
void centre(HWND dialog, HWND owner) {
  RECT over{0, 0, kScreenWidth, kScreenHeight};
  if (owner) GetWindowRect(owner, &over);
  RECT r{};
  GetWindowRect(dialog, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  SetWindowPos(dialog, nullptr, over.left + ((over.right - over.left) - w) / 2,
               over.top + ((over.bottom - over.top) - h) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Tries the folder in lpstrFile, then lpstrInitialDir, then the current directory, and takes the
// first that exists. It also sets first_name, so it has to run before on_init fills the name box.
fs::path start_folder(FileDialog& d) {
  const OPENFILENAMEW& ofn = *d.ofn;
  std::u16string file = ofn.lpstrFile && ofn.nMaxFile ? std::u16string(platform::from_fixed(std::span<const char16_t>(
                                                              ofn.lpstrFile, ofn.nMaxFile)))
                                                        : std::u16string();
  std::replace(file.begin(), file.end(), u'\\', u'/');
  const size_t slash = file.find_last_of(u'/');
  // "/docs/a.txt" has its last slash at 5 and yields the name "a.txt" and the folder "/docs". The
  // name is kept even if that folder turns out not to exist.
  d.first_name = slash == std::u16string::npos ? file : file.substr(slash + 1);
  std::error_code ec;
  if (slash != std::u16string::npos) {
    // For a file directly under the root the slash itself is the folder; cutting before it would
    // leave an empty path.
    const fs::path folder = platform::native_path(file.substr(0, slash == 0 ? 1 : slash));
    if (is_folder(folder)) return fs::absolute(folder, ec).lexically_normal();
  }
  if (ofn.lpstrInitialDir && *ofn.lpstrInitialDir) {
    const fs::path folder = platform::native_path(ofn.lpstrInitialDir);
    if (is_folder(folder)) return fs::absolute(folder, ec).lexically_normal();
  }
  return fs::current_path(ec);
}

// The result becomes the answer to WM_INITDIALOG. False on the normal path tells the system not to
// set the focus, since the name box has been given it here. True is returned after a failure has
// already ended the dialog.
bool on_init(HWND dialog, FileDialog& d) {
  d.dialog = dialog;
  // Stored before the list is filled, because the controls notify the dialog procedure and that
  // needs the state.
  SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(&d));
  const OPENFILENAMEW& ofn = *d.ofn;
  HWND list = GetDlgItem(dialog, kFileDialogList);
  RECT lr{};
  GetClientRect(list, &lr);
  LVCOLUMNW column{};
  column.mask = LVCF_WIDTH | LVCF_TEXT;
  column.cx = lr.right - 4;
  column.pszText = const_cast<LPWSTR>(u"Name");
  SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
  d.filters = parse_filters(ofn.lpstrFilter);
  for (const auto& f : d.filters)
    SendDlgItemMessageW(dialog, kFileDialogTypeCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.label.c_str()));
  // An index of 0 or one past the last filter selects the first: 3 with two filters becomes 2,
  // which is out of range, and then 0.
  d.filter = ofn.nFilterIndex > 0 ? ofn.nFilterIndex - 1 : 0;
  if (d.filter >= d.filters.size()) d.filter = 0;
  SendDlgItemMessageW(dialog, kFileDialogTypeCombo, CB_SETCURSEL, d.filter, 0);
  const std::u16string title(title_of(d));
  SetWindowTextW(dialog, title.c_str());
  // fill_list needs both this folder and the filter chosen above. No hook exists yet, so the first
  // filling sends it no CDN_FOLDERCHANGE.
  d.folder = start_folder(d);
  fill_list(d);
  SetDlgItemTextW(dialog, kFileDialogName, d.first_name.c_str());
  centre(dialog, ofn.hwndOwner);
  if ((ofn.Flags & (OFN_ENABLEHOOK | OFN_ENABLETEMPLATE)) != 0) {
    auto bytes = hook_template(ofn);
    if (!bytes) {
      t_extended_error = CDERR_FINDRESFAILURE;
      EndDialog(dialog, kFailed);
      return true;
    }
    const DLGPROC proc = (ofn.Flags & OFN_ENABLEHOOK) && ofn.lpfnHook ? ofn.lpfnHook : no_hook;
    // The hook procedure gets the caller's OPENFILENAMEW as the lParam of its WM_INITDIALOG, not
    // our state.
    d.hook = platform::create_dialog(*bytes, ofn.hInstance, dialog, proc, reinterpret_cast<LPARAM>(d.ofn));
    if (!d.hook) {
      t_extended_error = CDERR_INITIALIZATION;
      EndDialog(dialog, kFailed);
      return true;
    }
    lay_out_with_hook(d);
    // The hook may have placed the dialog itself; a dialog it left where we
    // put it is centred again at its final size.
    centre(dialog, ofn.hwndOwner);
    notify_hook(d, CDN_INITDONE);
  }
  SetFocus(GetDlgItem(dialog, kFileDialogName));
  return false;
}

void on_item_changed(FileDialog& d, const NMLISTVIEW& n) {
  // Acts only when a row goes from unselected to selected. Changes of focus and the row losing its
  // selection leave the name box alone.
  if (!(n.uNewState & LVIS_SELECTED) || (n.uOldState & LVIS_SELECTED)) return;
  if (n.iItem < 0 || static_cast<size_t>(n.iItem) >= d.entries.size()) return;
  // The name box is what on_ok reads, so a picked row and a typed name take the same path from
  // here on.
  SetDlgItemTextW(d.dialog, kFileDialogName, d.entries[static_cast<size_t>(n.iItem)].name.c_str());
  notify_hook(d, CDN_SELCHANGE);
}

INT_PTR CALLBACK file_dialog_proc(HWND dialog, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_INITDIALOG) return on_init(dialog, *reinterpret_cast<FileDialog*>(lparam)) ? TRUE : FALSE;
  FileDialog* d = state_of(dialog);
  if (!d) return FALSE;
  switch (msg) {
    case WM_SHOWWINDOW:
      // WM_SHOWWINDOW arrives before the dialog is visible; posting puts the work off until the
      // showing is done.
      if (wparam && d->hook) PostMessageW(dialog, kShowHook, 0, 0);
      return FALSE;
    case kShowHook:
      if (d->hook && !IsWindowVisible(d->hook)) ShowWindow(d->hook, SW_SHOW);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDOK: on_ok(*d); return TRUE;
        case IDCANCEL:
          // The zero lets the caller tell a cancel from a failure, as both make the function
          // return FALSE.
          t_extended_error = 0;
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        case kFileDialogTypeCombo:
          if (HIWORD(wparam) == CBN_SELCHANGE) {
            const LRESULT sel = SendDlgItemMessageW(dialog, kFileDialogTypeCombo, CB_GETCURSEL, 0, 0);
            // CB_GETCURSEL answers -1 when nothing is selected; the filter in use then stays.
            if (sel >= 0) d->filter = static_cast<size_t>(sel);
            fill_list(*d);
          }
          return TRUE;
      }
      return FALSE;
    case WM_NOTIFY: {
      const auto* hdr = reinterpret_cast<const NMHDR*>(lparam);
      if (!hdr || hdr->idFrom != static_cast<UINT_PTR>(kFileDialogList)) return FALSE;
      if (hdr->code == LVN_ITEMCHANGED) on_item_changed(*d, *reinterpret_cast<const NMLISTVIEW*>(lparam));
      // Activating a row acts like OK on the name box, which the selection before it has filled.
      if (hdr->code == LVN_ITEMACTIVATE) on_ok(*d);
      return TRUE;
    }
    case CDM_GETFILEPATH:
      answer_text(dialog, platform::os_path(resolve(*d, item_text(dialog, kFileDialogName))), wparam, lparam);
      return TRUE;
    case CDM_GETSPEC:
      // trim returns a view into the temporary string, which lives until the end of this
      // statement. Keeping the view in a variable would leave it dangling.
      answer_text(dialog, platform::trim(std::u16string_view(item_text(dialog, kFileDialogName))), wparam, lparam);
      return TRUE;
    case CDM_GETFOLDERPATH:
      answer_text(dialog, platform::os_path(d->folder), wparam, lparam);
      return TRUE;
  }
  return FALSE;
}

// Positions and sizes are in dialog units. The order of the items is the tab order, and each label
// stands right before its control so that its Alt key moves the focus there.
std::vector<std::byte> dialog_template(bool save) {
  using platform::DialogItem;
  using platform::TemplateName;
  platform::DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_3DLOOK;
  t.cx = 280;
  t.cy = 146;
  t.point_size = 8;
  t.face = u"MS Shell Dlg";
  const auto add = [&](WORD cls, DWORD id, DWORD style, short x, short y, short cx, short cy,
                       std::u16string_view text = {}) {
    DialogItem item;
    item.class_name = TemplateName::of(cls);
    item.id = id;
    item.style = WS_CHILD | WS_VISIBLE | style;
    item.x = x;
    item.y = y;
    item.cx = cx;
    item.cy = cy;
    item.title = TemplateName::of(text);
    t.items.push_back(std::move(item));
  };
  // Dialog templates name the predefined window classes by these ordinals. The list view has none
  // and is therefore added below by its class name.
  constexpr WORD kButton = 0x80, kEdit = 0x81, kStatic = 0x82, kCombo = 0x85;
  add(kStatic, kFileDialogFolderLabel, SS_LEFTNOWORDWRAP, 4, 6, 44, 8, u"Look in:");
  // SS_NOPREFIX shows an ampersand in a folder's name as it is instead of underlining the next
  // letter.
  add(kStatic, kFileDialogFolder, SS_LEFTNOWORDWRAP | SS_NOPREFIX, 50, 6, 226, 8);
  {
    DialogItem list;
    list.class_name = TemplateName::of(WC_LISTVIEWW);
    list.id = kFileDialogList;
    // LVS_SHOWSELALWAYS keeps the chosen row marked while the focus is in the name box.
    list.style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL |
                 LVS_SHOWSELALWAYS;
    list.x = 4;
    list.y = 18;
    list.cx = 272;
    list.cy = 88;
    t.items.push_back(std::move(list));
  }
  add(kStatic, kFileDialogNameLabel, SS_LEFTNOWORDWRAP, 4, 114, 62, 8, u"File &name:");
  add(kEdit, kFileDialogName, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 68, 112, 152, 12);
  add(kStatic, kFileDialogTypeLabel, SS_LEFTNOWORDWRAP, 4, 130, 62, 8, save ? u"Save as &type:" : u"Files of &type:");
  // The height of 80 includes the dropped-down list, not just the closed box.
  add(kCombo, kFileDialogTypeCombo, WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 68, 128, 152, 80);
  add(kButton, IDOK, WS_TABSTOP | BS_DEFPUSHBUTTON, 226, 111, 50, 14, save ? u"&Save" : u"&Open");
  add(kButton, IDCANCEL, WS_TABSTOP, 226, 127, 50, 14, u"Cancel");
  auto bytes = platform::write_dialog_template(t);
  return bytes ? std::move(*bytes) : std::vector<std::byte>{};
}

// Both public functions come here. Errors in the caller's structure are reported before a window
// is created.
BOOL run_file_dialog(LPOPENFILENAMEW ofn, bool save) {
  t_extended_error = 0;
  if (!ofn) {
    t_extended_error = CDERR_INITIALIZATION;
    return FALSE;
  }
  if (ofn->lStructSize != sizeof(OPENFILENAMEW) && ofn->lStructSize != OPENFILENAME_SIZE_VERSION_400W) {
    t_extended_error = CDERR_STRUCTSIZE;
    return FALSE;
  }
  if ((ofn->Flags & OFN_ENABLETEMPLATE) && !ofn->lpTemplateName) {
    t_extended_error = CDERR_NOTEMPLATE;
    return FALSE;
  }
  FileDialog d;
  d.ofn = ofn;
  d.save = save;
  const std::vector<std::byte> tmpl = dialog_template(save);
  const INT_PTR result = platform::dialog_box(tmpl, nullptr, ofn->hwndOwner, file_dialog_proc,
                                              reinterpret_cast<LPARAM>(&d));
  // -1 means that the dialog could not be run, and an error that is already set is kept. kFailed
  // needs nothing here, since the code that ends the dialog with it sets the error first.
  if (result == -1 && t_extended_error == 0) t_extended_error = CDERR_INITIALIZATION;
  return result == IDOK ? TRUE : FALSE;
}

}  // namespace

BOOL GetOpenFileNameW(LPOPENFILENAMEW ofn) { return run_file_dialog(ofn, false); }
BOOL GetSaveFileNameW(LPOPENFILENAMEW ofn) { return run_file_dialog(ofn, true); }
DWORD CommDlgExtendedError() { return t_extended_error; }
