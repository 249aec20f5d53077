/*
 * Runs the favourites combo of a settings page with its Save and Edit buttons. EasySetCtrlProc is
 * fed the page's messages: WM_INITDIALOG loads the list into the sheet's work data, PSN_SETACTIVE
 * shows it, a choice in the combo applies a node to the sheet, PSN_APPLY saves the order and
 * WM_DESTROY frees the list. The list belongs to the sheet and not to one page; its pCurrent is
 * the favourite in use, and null stands for "Untitled". Filling, selecting and updating the
 * buttons must run in that order, as each step reads what the one before left in the combo.
 */
#include "easyset_ctrl.h"

#include "control_ids.h"
#include "control_visibility.h"
#include "core_item_sync.h"
#include "dlg_preproc.h"
#include "easyset_dialogs.h"
#include "message_boxes.h"
#include "printer_queries.h"
#include "uiproc_sheet.h"
#include "sheet_device_data.h"
#include "sheet_lists.h"
#include "sheet_objects.h"
#include "single_texts.h"
#include "ui_utilities.h"

#include <common/records/record_text.h>

#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/messages.h>
#include <platform/propsheet.h>
#include <platform/msgbox.h>
#include <platform/text.h>
#include <platform/utf8.h>

#include <algorithm>
#include <span>
#include <string>

namespace {

// "MessageStr" slots: the caption and the text that names a favourite and
// the setting that keeps it from being applied.
constexpr int kMsgWarningCaption = 1;
constexpr int kMsgFavouriteRefused = 90;

// The sheet of a page and its work data; no work data for the stand-by
// context or a page without a sheet.
struct PageSheet {
  SheetHandle sheet = nullptr;
  PageWorkData* work = nullptr;
  EasySetList* list() const { return work ? easyset_list(*work) : nullptr; }
};

// The work data is asked for only from a real sheet, so testing work alone covers both a missing
// sheet and the stand-by context.
PageSheet sheet_of(HWND page) {
  PageSheet p;
  p.sheet = Sheet_FromDialog(page);
  if (p.sheet && !Sheet_IsStandby(p.sheet)) p.work = Sheet_GetWorkData(p.sheet);
  return p;
}

struct PrinterNames {
  char16_t printer[1024] = {};
  char16_t driver[260] = {};
  bool ok = false;
};

// Both names must be read for ok to be set; callers test it before they use either buffer.
PrinterNames names_of(HANDLE printer) {
  PrinterNames n;
  n.ok = printer && printer != INVALID_HANDLE_VALUE && GetPrinterNameByHandle(printer, n.printer, 1024) &&
         GetDriverNameByHandle(printer, n.driver);
  return n;
}

LRESULT combo_message(HWND page, UINT msg, WPARAM wparam = 0, LPARAM lparam = 0) {
  return SendDlgItemMessageW(page, IDC_EASY_SET_COMBO, msg, wparam, lparam);
}

// PSM_CHANGED makes the property sheet, the page's parent, enable its Apply button.
void tell_sheet_changed(HWND page) { SendMessageW(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0); }

// The name of the "Untitled" entry: the model's text, at most 31
// characters, "Untitled" when it is empty.
std::u16string untitled_text() {
  std::u16string_view text = single_texts().szEasySetUntitled;
  // Without a NUL find gives npos, which min brings down to 31; substr then stops at the text's
  // real end.
  text = text.substr(0, std::min<size_t>(text.find(u'\0'), 31));
  return text.empty() ? std::u16string(u"Untitled") : std::u16string(text);
}

struct Counts {
  size_t all = 0, shared = 0, own = 0;
};

// Each node counts once as shared or own, so all is their sum. A null list gives zeros.
Counts count(const EasySetList* list) {
  Counts c;
  for (const EasySetNode* n = list ? list->pHead : nullptr; n; n = n->pNext) {
    ++c.all;
    ++(n->bPrivate ? c.own : c.shared);
  }
  return c;
}

void on_init(HWND page, LPARAM lparam) {
  SetWindowLongPtrW(page, DWLP_USER, lparam);
  SetFavouriteFactsSource(EasySet_FavouriteFacts);
  const PageSheet p = sheet_of(page);
  if (!p.work) return;
  SheetLists_Load(p.sheet);
  // Only the first page to open loads the list; later pages of the sheet find it there and keep
  // its pCurrent.
  if (!p.work->pEasySetList) p.work->pEasySetList = EasySet_LoadList(p.sheet);
}

void on_destroy(HWND page) {
  const PageSheet p = sheet_of(page);
  if (!p.work) return;
  if (EasySetList* list = take_held<EasySetList>(p.work->pEasySetList)) {
    // The tips are kept inside the list, so they are reset while it still exists.
    EasySetTip_Reset(list);
    EasySet_DestroyList(list);
  }
  SheetLists_Release(p.sheet);
}

void on_apply(HWND page) {
  const PageSheet p = sheet_of(page);
  if (!p.work) return;
  // PSN_APPLY goes to each page that was opened. The first to arrive claims the save and the
  // others return, so the shared lists are written once for each Apply.
  if (!p.work->hApplyOwner) p.work->hApplyOwner = page;
  if (p.work->hApplyOwner != page) return;
  if (EasySetList* list = p.list()) {
    const PrinterNames names = names_of(Sheet_GetPrinter(p.sheet));
    // Without both names the order is not saved, but the sheet's lists below still are.
    if (names.ok) EasySet_SaveOrder(list, names.printer, names.driver);
  }
  SheetLists_Save(p.sheet);
}

// Sends the page the notification it gets on being shown, so on_notify rebuilds the combo and
// buttons from the list and the page's own handling of it runs as well.
void refresh_page(HWND page) {
  PSHNOTIFY note{};
  note.hdr.hwndFrom = GetParent(page);
  note.hdr.idFrom = 0;
  note.hdr.code = PSN_SETACTIVE;
  SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&note));
  InvalidateRect(page, nullptr, TRUE);
}

// A favourite whose settings cannot be used: the selection has gone back,
// and the user learns which setting it holds.
void tell_refused(HWND page, const EasySetNode& node, const std::string& refused) {
  const std::u16string name(read_wide_field(node.header.szName));
  const std::u16string why = platform::to_utf16(refused);
  MsgStrBoxStr(page, kMsgWarningCaption, kMsgFavouriteRefused, 0, MB_OK | MB_ICONWARNING, name.c_str(), why.c_str());
}

void on_select(HWND page) {
  const PageSheet p = sheet_of(page);
  if (EasySetList* list = p.list()) {
    // The entries follow the list; the "Untitled" entry past the last node
    // picks none.
    const LRESULT at = combo_message(page, CB_GETCURSEL);
    EasySetNode* node = list->pHead;
    // With three nodes, entry 2 stops at the third, while entry 3, "Untitled", runs off the end
    // and leaves null.
    for (LRESULT i = 0; node && i < at; ++i) node = node->pNext;
    // With no selection CB_GETCURSEL gives -1 and the loop does not run, which would leave the
    // first node picked.
    if (at < 0) node = nullptr;
    EasySetNode* const before = list->pCurrent;
    // Set before the favourite is applied and put back on refusal. Picking "Untitled" just leaves
    // it null: no settings are applied.
    list->pCurrent = node;
    if (node) {
      std::string refused;
      if (EasySet_Apply(node, p.sheet, &refused)) {
        if (!Sheet_IsStandby(p.sheet)) SyncCoreDriverItems(page, p.sheet);
        tell_sheet_changed(page);
        EasySet_RequestDeviceData(p.sheet);
      } else {
        // Nothing was applied: the strip shows what it showed before.
        list->pCurrent = before;
        tell_refused(page, *node, refused);
      }
    }
  }
  // Needed on refusal too: the combo still shows the user's pick until it is rebuilt around
  // pCurrent.
  refresh_page(page);
}

void on_command(HWND page, WPARAM wparam) {
  const int id = LOWORD(wparam);
  const WORD code = HIWORD(wparam);
  if (id == IDC_EASY_SET_COMBO) {
    // The tips see each combo notification first, because on_select below refills the combo and
    // resets them.
    if (EasySetList* list = sheet_of(page).list()) EasySetTip_OnComboNotify(page, list, code);
  }
  if (id == IDC_EASY_SET_SAVE && code == BN_CLICKED) EasySetCtrl_OnSave(page);
  if (id == IDC_EASY_SET_EDIT && code == BN_CLICKED) EasySetCtrl_OnEdit(page);
  // CBN_SELENDOK comes once the choice is final; a list closed with Escape sends CBN_SELENDCANCEL
  // and applies nothing.
  if (id == IDC_EASY_SET_COMBO && code == CBN_SELENDOK) on_select(page);
}

void on_notify(HWND page, const NMHDR* hdr) {
  if (!hdr) return;
  if (hdr->code == PSN_SETACTIVE) {
    const PageSheet p = sheet_of(page);
    EasySetCtrl_FillCombo(page, p.list());
    EasySetCtrl_SelectCurrent(page, p.list());
    EasySetCtrl_UpdateButtons(page, p.sheet);
  } else if (hdr->code == PSN_APPLY) {
    on_apply(page);
  }
}

}  // namespace

// Has no result to return, so the calling page procedure stays in charge of its answer to the
// message.
void EasySetCtrlProc(HWND page, UINT msg, WPARAM wparam, LPARAM lparam) {
  CmnDlgPreProc(page, msg, wparam, lparam);
  switch (msg) {
    case WM_INITDIALOG:
      on_init(page, lparam);
      break;
    case WM_DESTROY:
      on_destroy(page);
      break;
    case WM_NOTIFY:
      on_notify(page, reinterpret_cast<const NMHDR*>(lparam));
      break;
    case WM_COMMAND:
      on_command(page, wparam);
      break;
    case WM_DRAWITEM:
      if (wparam == static_cast<WPARAM>(IDC_EASY_SET_COMBO))
        DrawEasySetItem(page, reinterpret_cast<const DRAWITEMSTRUCT*>(lparam), kEasySetDrawNode);
      break;
    default:
      break;
  }
}

// Rebuilds entries and tips together. The entries hold bare node pointers as item data, so the
// combo must be refilled after nodes are freed or replaced.
void EasySetCtrl_FillCombo(HWND page, EasySetList* list) {
  if (list) EasySetTip_Reset(list);
  combo_message(page, CB_RESETCONTENT);
  for (const EasySetNode* n = list ? list->pHead : nullptr; n; n = n->pNext) {
    const std::u16string name = read_wide_field(n->header.szName);
    // CB_INSERTSTRING with -1 appends without sorting, even in a sorted combo, which keeps entry
    // numbers equal to the node positions on_select counts.
    const LRESULT at = combo_message(page, CB_INSERTSTRING, static_cast<WPARAM>(-1),
                                     reinterpret_cast<LPARAM>(name.c_str()));
    // CB_ERR and CB_ERRSPACE are both negative; such a node gets neither entry nor tip.
    if (at < 0) continue;
    combo_message(page, CB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(n));
    EasySetTip tip;
    tip.nIndex = static_cast<int>(at);
    const std::u16string comment = read_wide_field(n->header.szComment);
    platform::copy_to_fixed(std::span(tip.szComment), comment);
    list->tip.tips.push_back(tip);
  }
}

// Finds the entry by its item data. With three favourites and no current one, the first call finds
// no match, adds "Untitled" as entry 3 with data 0 and selects it; a second call matches that 0
// and adds no duplicate. A current node that has no entry ends at "Untitled" as well.
void EasySetCtrl_SelectCurrent(HWND page, const EasySetList* list) {
  const LPARAM current = reinterpret_cast<LPARAM>(list ? list->pCurrent : nullptr);
  const LRESULT entries = combo_message(page, CB_GETCOUNT);
  for (LRESULT i = 0; i < entries; ++i)
    if (combo_message(page, CB_GETITEMDATA, static_cast<WPARAM>(i)) == current) {
      combo_message(page, CB_SETCURSEL, static_cast<WPARAM>(i));
      return;
    }
  const std::u16string text = untitled_text();
  const LRESULT at =
      combo_message(page, CB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
  if (at < 0) return;
  combo_message(page, CB_SETITEMDATA, static_cast<WPARAM>(at), 0);
  combo_message(page, CB_SETCURSEL, static_cast<WPARAM>(at));
}

void EasySetCtrl_UpdateButtons(HWND page, SheetHandle sheet) {
  const bool standby = !sheet || Sheet_IsStandby(sheet);
  const HANDLE printer = standby ? nullptr : Sheet_GetPrinter(sheet);
  const PageWorkData* work = standby ? nullptr : Sheet_GetWorkData(sheet);
  const EasySetList* list = work ? easyset_list(*work) : nullptr;

  const LRESULT at = combo_message(page, CB_GETCURSEL);
  // Only "Untitled" has item data 0, so Save is offered just for settings that are not a favourite
  // already.
  bool allowed = at >= 0 && combo_message(page, CB_GETITEMDATA, static_cast<WPARAM>(at)) == 0;
  if (allowed) {
    const Counts c = count(list);
    const PrinterNames names = names_of(printer);
    // A printer administrator is held to a limit on the whole list, other users to one on their
    // own favourites. If the names cannot be read, the user counts as no administrator.
    allowed = names.ok && IsPrinterAdmin(names.printer) ? c.all < kEasySetAdminMax : c.own < kEasySetPrivateMax;
  }
  // An application's document on a printer connection keeps its favourites
  // as they are: they can be chosen, not saved or edited.
  if (!standby && Sheet_IsAppDocument(sheet) && printer && SheetLists_IsConnection(printer)) {
    EnableWindow(GetDlgItem(page, IDC_EASY_SET_EDIT), FALSE);
    allowed = false;
  }
  EnableWindowIfVisible(GetDlgItem(page, IDC_EASY_SET_SAVE), allowed ? TRUE : FALSE);
}

// Copies the current favourite's kind and name into the record. When they already agree it returns
// early, so merely showing a page does not mark the sheet as changed.
void EasySetCtrl_SyncState(HWND page, const EasySetList* list, OEMDEV* record) {
  if (!record) return;
  const EasySetNode* current = list ? list->pCurrent : nullptr;
  if (!current) {
    if (record->byEasySetKind == kEasySetKindUntitled) return;
    record->byEasySetKind = kEasySetKindUntitled;
    write_wide_field(record->szEasySetName, u"");
    tell_sheet_changed(page);
    return;
  }
  // bDefault is tested first, so a node with both flags is recorded as the default kind.
  const BYTE kind = current->bDefault    ? kEasySetKindDefault
                    : current->bPrivate ? kEasySetKindPrivate
                                        : kEasySetKindShared;
  const std::u16string name = read_wide_field(current->header.szName);
  if (record->byEasySetKind == kind && read_wide_field(record->szEasySetName) == name) return;
  record->byEasySetKind = kind;
  write_wide_field(record->szEasySetName, u"");
  write_wide_field(record->szEasySetName, name);
  tell_sheet_changed(page);
}

// Detaches the settings from their favourite. The list itself is unchanged, so the combo is not
// refilled, but pCurrent must be null before SelectCurrent looks for the entry. PSM_CHANGED is not
// sent here; that is left to the caller.
void MarkEasySetModified(HWND page, OEMDEV* record) {
  const PageSheet p = sheet_of(page);
  EasySetList* list = p.list();
  if (!list || !record) return;
  record->byEasySetKind = kEasySetKindUntitled;
  write_wide_field(record->szEasySetName, u"");
  list->pCurrent = nullptr;
  EasySetCtrl_SelectCurrent(page, list);
  EasySetCtrl_UpdateButtons(page, p.sheet);
}

// on_init registers this as the source of the favourite counts. EditEasySet_Facts is asked first
// and its answer wins; otherwise the sheet's list is counted. Without a real sheet the facts go
// back without counts from a list.
FavouriteFacts EasySet_FavouriteFacts(HWND dialog, SheetHandle sheet) {
  FavouriteFacts facts;
  if (EditEasySet_Facts(dialog, &facts)) return facts;
  if (!sheet || Sheet_IsStandby(sheet)) return facts;
  const PageWorkData* work = Sheet_GetWorkData(sheet);
  const Counts c = count(work ? easyset_list(*work) : nullptr);
  facts.nShared = static_cast<int32_t>(c.shared);
  facts.nPrivate = static_cast<int32_t>(c.own);
  return facts;
}
