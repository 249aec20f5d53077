// The middle-server login dialog: its item states, checks, answers and the
// dialog procedure.
#include "ms_auth_dialog.h"

#include "control_ids.h"
#include "modal_dialogs.h"

#include <platform/dialog.h>
#include <platform/window.h>

#include <vector>

namespace {

// The controls that show an item: for a date-time item only those its
// layout shows.
std::vector<int> item_controls(const MSAuthItemNode& node) {
  // The ids follow from the two bases in the node: a choice pair uses the control id and the next
  // one, a date-time item one control and one label per field at the same offset. An unknown kind
  // yields no ids, so its controls are left as they are.
  switch (node.nKind) {
    case 1:
    case 2:
    case 9:
    case 10:
      if (!MSAuth_HasEdit(node)) return {};
      return {node.nCtrlId, node.nLabelId};
    case 3: return {node.nCtrlId, node.nCtrlId + 1, node.nLabelId};
    case 4: {
      const BYTE layout = MSAuth_DateLayout(node);
      std::vector<int> ids;
      for (int f = kDateYear; f <= kDateZone; ++f)
        if (MSAuth_DateShows(layout, static_cast<MSAuthDateField>(f))) {
          ids.push_back(node.nCtrlId + f);
          ids.push_back(node.nLabelId + f);
        }
      // The labels at offsets 6 to 8 are extra texts that belong to the month, the day and the
      // minute, so each is listed only together with its field.
      if (MSAuth_DateShows(layout, kDateMonth)) ids.push_back(node.nLabelId + 6);
      if (MSAuth_DateShows(layout, kDateDay)) ids.push_back(node.nLabelId + 7);
      if (MSAuth_DateShows(layout, kDateMinute)) ids.push_back(node.nLabelId + 8);
      ids.push_back(node.nExtraId);
      return ids;
    }
    case 5: return {node.nLabelId, node.nCtrlId};
    case 6: return {node.nCtrlId, node.nLabelId};
    default: return {};
  }
}

}  // namespace

// Hiding wins over disabling: a display or input mode of 2 hides the item whatever the user type.
// For a public user the other items stay visible but disabled, so this must run again whenever the
// public user box changes.
void MSAuth_ApplyItemStates(HWND dialog, const MSAuthItemNode* head, bool is_public) {
  for (const MSAuthItemNode* n = head; n; n = n->next.get()) {
    const MiddleServerItem& item = *n->pItem;
    const bool hidden = item.byDisplayMode == 2 || item.byInputMode == 2;
    const bool enabled = !(item.byInputMode == 4 || is_public);
    for (int id : item_controls(*n)) {
      HWND control = GetDlgItem(dialog, id);
      // An id without a control in this dialog is passed over.
      if (!control) continue;
      if (hidden) {
        ShowWindow(control, SW_HIDE);
        continue;
      }
      ShowWindow(control, SW_SHOW);
      EnableWindow(control, enabled ? TRUE : FALSE);
    }
  }
}

// ---------------------------------------------------------------------------

#include "device_login_client.h"
#include "dialog_texts.h"
#include "message_boxes.h"
#include "ms_auth_fields.h"
#include "option_name_tables.h"
#include "printer_queries.h"
#include "settings_dialog.h"
#include "ui_text_tables.h"
#include "ui_utilities.h"
#include "uiproc_module.h"
#include "uiproc_tables.h"

#include <common/credentials/credential_cipher.h>
#include <common/credentials/credential_store.h>
#include <common/credentials/middle_server_cache.h>
#include <common/devicelogin/device_login_messages.h>
#include <common/host/basic_conversions.h>
#include <common/tables/model_info.h>
#include <common/ui/sheet_accessors.h>

#include <platform/codepage.h>
#include <platform/controls.h>
#include <platform/field_text.h>
#include <platform/memory.h>
#include <platform/messages.h>
#include <platform/msgbox.h>
#include <platform/resources.h>
#include <platform/secret.h>
#include <platform/utf8.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// The longest text read from a control. Other encodings reserve a multiple of it, so a change here
// carries through to them.
constexpr size_t kEditChars = 260;

// Null until on_init has stored the pointer, which is why the functions that use it test the
// result.
MSAuthDlgState* state_of(HWND dialog) {
  return reinterpret_cast<MSAuthDlgState*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
}

// The first answer below the count of the item's kind and key.
InterimAnswer* find_answer(InterimUIRecord& answers, const MiddleServerItem& item) {
  // The count is held within 0 and the size of the array, so a damaged record cannot lead the loop
  // past the answers.
  const int count = std::clamp<int>(answers.nCount.get(), 0, static_cast<int>(kMiddleServerMaxItems));
  for (int i = 0; i < count; ++i) {
    InterimAnswer& a = answers.answers[i];
    // The whole key array is compared, including what follows its NUL. That works because
    // store_answers copies the whole array from the item, so equal keys are equal in every byte.
    if (a.byKind == item.byKind && std::memcmp(a.szKey, item.szKey, sizeof a.szKey) == 0) return &a;
  }
  return nullptr;
}

// A field's deciphered text into out (wiped by its holder).
void plain_of(HANDLE printer, std::span<const BYTE> field, uint16_t stored, platform::Wiped<std::string>& out) {
  // The decipher call works in place, so it gets a copy and the caller's field stays enciphered.
  platform::SecretBytes work(field.size());
  std::memcpy(work.data(), field.data(), field.size());
  const DWORD n = DecryptUIText(printer, work.data(), std::min<DWORD>(stored, static_cast<DWORD>(field.size())),
                                static_cast<DWORD>(work.size()));
  const char* text = reinterpret_cast<const char*>(work.data());
  // Reserving first gives the string its full room, so the assignment does not have to grow it and
  // leave a copy behind.
  out->reserve(field.size());
  out->assign(text, strnlen(text, std::min<size_t>(n, work.size())));
}

// Steps back from n while the byte there continues a character. In the bytes 61 C3 A9 a cut at 2
// would split the second character; byte 2 is A9, so the result is 1.
size_t utf8_cut(std::string_view text, size_t n) {
  if (n >= text.size()) return text.size();
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return n;
}

// Enciphers at most plain bytes of text into the field, cut on a UTF-8
// boundary so that the stored form fits; false when the cipher refused.
bool seal(HANDLE printer, std::span<BYTE> field, Le<uint16_t>& length, std::string_view text, size_t plain) {
  std::fill(field.begin(), field.end(), BYTE{0});
  // The clear text may be limited by the caller's maximum or by what the field can hold once
  // enciphered; the smaller of the two counts.
  const size_t room = std::min<size_t>(plain, UITextRoom(static_cast<DWORD>(field.size())));
  const size_t n = utf8_cut(text, std::min(text.size(), room));
  std::memcpy(field.data(), text.data(), n);
  const DWORD stored = EncryptUIText(printer, field.data(), static_cast<DWORD>(field.size()));
  length.set(static_cast<uint16_t>(stored));
  // A stored length of 0 means refusal only when there was text; an empty text is a success with
  // an empty field.
  return stored != 0 || n == 0;
}

// The control's text (at most 260 characters), held wiped.
void control_text(HWND dialog, int id, platform::Wiped<std::u16string>& out) {
  out->assign(kEditChars + 1, u'\0');
  const UINT n = GetDlgItemTextW(dialog, id, out->data(), static_cast<int>(kEditChars + 1));
  out->resize(std::min<size_t>(n, kEditChars));
}

void set_wide(HWND dialog, int id, std::string_view utf8) {
  // The wide copy is as secret as the text it came from, so it is held in a wiped string too.
  platform::Wiped<std::u16string> wide(platform::to_utf16(utf8));
  SetDlgItemTextW(dialog, id, wide->c_str());
}

// Without model information a switch counts as off.
bool model_switch(int32_t ModelInfo::*field) { return uiproc_model_info() && uiproc_model_info()->*field != 0; }

// ---- filling --------------------------------------------------------------

void fill_zone_list(HWND dialog, int id, int32_t value) {
  // Fills a time zone list and selects the first row with the given value, or nothing when no row
  // has it.
  HWND list = GetDlgItem(dialog, id);
  if (!list) return;
  SendMessageW(list, CB_RESETCONTENT, 0, 0);
  int selected = CB_ERR;
  for (const OptionItem& row : MSAuth_ZoneRows()) {
    const LRESULT at = SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.szDisplay));
    if (at < 0) continue;
    // The item data is the address of the table row. selected_zone and MSAuth_CheckLists read the
    // value back through it, so the rows must outlive the list. Using the returned index keeps
    // text and data together if the list sorts.
    SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&row));
    if (row.head.nValue == value && selected == CB_ERR) selected = static_cast<int>(at);
  }
  SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
  RECT r{};
  GetWindowRect(list, &r);
  // GetWindowRect gives screen coordinates, while MoveWindow wants those of the dialog. The height
  // of 240 includes the list that drops down.
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  MoveWindow(list, r.left, r.top, r.right - r.left, 240, TRUE);
}

// Shows the stored answer of one item in its controls. The answer is looked up by kind and key,
// not by position, so answers still find their items after the server's list has changed order.
// With no answer each kind has its own fallback.
void fill_item(HWND dialog, const MSAuthDlgState& s, const MSAuthItemNode& node) {
  const MiddleServerItem& item = *node.pItem;
  InterimAnswer* answer = s.pAnswers ? find_answer(*s.pAnswers, item) : nullptr;
  const HANDLE printer = s.hPrinter;
  switch (node.nKind) {
    case 1:
    case 2:
    case 9:
    case 10: {
      if (!MSAuth_HasEdit(node)) return;
      SendDlgItemMessageW(dialog, node.nCtrlId, EM_LIMITTEXT, node.nKind == 2 ? 11 : 64, 0);
      // At job start a masked answer of an editable item is typed again.
      const bool typed_again = !s.pWork && (MSAuth_IsMasked(node) || node.nKind == 2) &&
                               (item.byInputMode == 1 || item.byInputMode == 3) &&
                               (item.byDisplayMode == 1 || item.byDisplayMode == 3);
      // Clearing explicitly matters for an answer that exists but has to be typed again: nothing
      // of it reaches the edit.
      if (!answer || typed_again) {
        SetDlgItemTextW(dialog, node.nCtrlId, u"");
        return;
      }
      platform::Wiped<std::string> text;
      if (node.nKind == 2) {
        const auto v = InterimValueOf<InterimShortValue>(*answer);
        plain_of(printer, v.text.bytes, v.text.wLen.get(), text);
      } else {
        const auto v = InterimValueOf<InterimTextValue>(*answer);
        plain_of(printer, v.text.bytes, v.text.wLen.get(), text);
      }
      set_wide(dialog, node.nCtrlId, *text);
      return;
    }
    case 3: {
      // The first button of the pair is the default; only an answer whose number is 0 selects the
      // second. store_answers writes "1" or "0" to match.
      bool first = true;
      if (answer) {
        platform::Wiped<std::string> text;
        const auto v = InterimValueOf<InterimShortValue>(*answer);
        plain_of(printer, v.text.bytes, v.text.wLen.get(), text);
        first = ParseIntA(text->c_str()) != 0;
      }
      CheckRadioButton(dialog, node.nCtrlId, node.nCtrlId + 1, first ? node.nCtrlId : node.nCtrlId + 1);
      return;
    }
    case 4: {
      static constexpr InterimField kFields[] = {InterimField::Year, InterimField::Month, InterimField::Day,
                                                 InterimField::Hour, InterimField::Minute};
      for (int f = 0; f < 5; ++f)
        SendDlgItemMessageW(dialog, node.nCtrlId + f, EM_LIMITTEXT,
                            static_cast<WPARAM>(MSAuth_FieldRange(kFields[f]).nMaxLength), 0);
      // Without an answer the list opens on the row for no zone, which MSAuth_CheckLists treats as
      // empty for a required item.
      int32_t zone = kZoneNone;
      if (answer) {
        const auto v = InterimValueOf<InterimDateValue>(*answer);
        platform::Wiped<std::string> text;
        plain_of(printer, v.year, v.wYearLen.get(), text);
        set_wide(dialog, node.nCtrlId + kDateYear, *text);
        // The order must follow the field numbers from the month on, since the index is also the
        // offset of the control.
        const CipherField<17>* fields[] = {&v.month, &v.day, &v.hour, &v.minute};
        for (int f = 0; f < 4; ++f) {
          plain_of(printer, fields[f]->bytes, fields[f]->wLen.get(), text);
          set_wide(dialog, node.nCtrlId + kDateMonth + f, *text);
        }
        platform::Wiped<std::string> hours, minutes;
        plain_of(printer, v.zone_hours.bytes, v.zone_hours.wLen.get(), hours);
        plain_of(printer, v.zone_minutes.bytes, v.zone_minutes.wLen.get(), minutes);
        zone = MSAuth_ZoneOfAnswer(*hours, *minutes);
      } else if (item.byNoDefault) {
        for (int f = 0; f < 5; ++f) SetDlgItemTextW(dialog, node.nCtrlId + f, u"");
      }
      fill_zone_list(dialog, node.nCtrlId + kDateZone, zone);
      return;
    }
    case 5: {
      if (!answer) return;
      platform::Wiped<std::string> text;
      const auto v = InterimValueOf<InterimTextValue>(*answer);
      plain_of(printer, v.text.bytes, v.text.wLen.get(), text);
      set_wide(dialog, node.nCtrlId, *text);
      return;
    }
    case 6: {
      HWND list = GetDlgItem(dialog, node.nCtrlId);
      if (!list) return;
      SendMessageW(list, CB_RESETCONTENT, 0, 0);
      platform::Wiped<std::string> key;
      int first_added = CB_ERR;
      if (answer) {
        const auto v = InterimValueOf<InterimListValue>(*answer);
        plain_of(printer, v.key.bytes, v.key.wLen.get(), key);
        // An answer marked as not found gets an extra entry at the top with item data 0.
        // MSAuth_CheckLists counts that as no choice, and store_answers keeps the key empty for
        // it.
        if (v.nFound.get() == 0) {
          const OptionItem& none = option_name::InterimSSC[0];
          first_added = static_cast<int>(SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(none.szDisplay)));
          SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(first_added), 0);
        }
      }
      int selected = CB_ERR;
      const int count = std::min<int>(item.byListCount, static_cast<int>(kMiddleServerListEntries));
      for (int i = 0; i < count; ++i) {
        const MiddleServerListEntry& e = item.listEntries[i];
        const std::u16string text = platform::to_utf16(platform::from_fixed(std::span<const char>(e.szText)));
        const LRESULT at = SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        if (at < 0) continue;
        // The data points into the setting itself, so the setting must stay in place until the
        // dialog has closed.
        SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&e));
        const std::string_view entry_key = platform::from_fixed(std::span<const char>(e.szKey));
        // Keys match without regard to case, and the first match stays selected. The lengths are
        // compared first because std::equal reads as many characters from the second range as the
        // first one has.
        if (selected == CB_ERR && answer && !key->empty() && entry_key.size() == key->size() &&
            std::equal(entry_key.begin(), entry_key.end(), key->begin(), [](char a, char b) {
              return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            }))
          selected = static_cast<int>(at);
      }
      // With no matching entry the extra one is selected if it was added; otherwise first_added is
      // still CB_ERR and the list shows no selection.
      if (selected == CB_ERR) selected = first_added;
      SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
      const int entries = static_cast<int>(SendMessageW(list, CB_GETCOUNT, 0, 0));
      RECT r{};
      GetWindowRect(list, &r);
      MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
      // The height grows by 100 per entry, from 100 for an empty list up to 500: three entries
      // give 300, eight give 500.
      MoveWindow(list, r.left, r.top, r.right - r.left, 100 * std::min(std::max(entries, 1), 5), TRUE);
      return;
    }
    default: return;
  }
}

}  // namespace

// The user type of the record sets the box and the item states alike, so both agree when the
// dialog opens. The states come last, once the controls have their contents.
void MSAuth_FillControls(HWND dialog) {
  MSAuthDlgState* s = state_of(dialog);
  if (!s) return;
  ui_dialogs::ReplaceDlgDispString(dialog, ui_text::Dlg_InterimAuthenticSetting_1.data());
  CheckDlgButton(dialog, kMSAuthPublicUser, s->pOemDev->byUserType == 0 ? BST_CHECKED : BST_UNCHECKED);
  for (const MSAuthItemNode* n = s->items.get(); n; n = n->next.get()) fill_item(dialog, *s, *n);
  MSAuth_ApplyItemStates(dialog, s->items.get(), s->pOemDev->byUserType == 0);
}

void MSAuth_UpdateButtons(HWND dialog) {
  MSAuthDlgState* s = state_of(dialog);
  if (!s) return;
  // With no items because the setting could not be read, public user is the one choice left, so
  // its box is locked.
  if (!s->items && s->bMissing) EnableWindow(GetDlgItem(dialog, kMSAuthPublicUser), FALSE);
  HWND verify = GetDlgItem(dialog, IDC_MS_AUTH_VERIFY);
  if (!model_switch(&ModelInfo::fsAuthenticationVerify)) {
    ShowWindow(verify, SW_HIDE);
  } else {
    const int auth = GetUserAuthKind(s->pDevOption, s->device);
    const int acct = GetAcctTrackKind(s->pDevOption, s->device);
    // A login can be tried only when the device answered on_init's query and uses user
    // authentication or account track; otherwise the button is shown but disabled.
    EnableWindow(verify, s->device.answered && (auth != 0 || acct != 0) ? TRUE : FALSE);
  }
  EnableWindow(GetDlgItem(dialog, IDOK), TRUE);
}

// ---- checks ---------------------------------------------------------------

void MSAuth_ShowEntryError(HWND dialog, const char* label) {
  char16_t caption[300] = {};
  char16_t text[300] = {};
  LoadMsgStr(1, caption, 300);
  LoadMsgStr(432, text, 300);
  std::u16string body(text);
  // The label is read as a field of 64 bytes, so a caller must pass a buffer of that size and not
  // a shorter string. Null leaves the label line out.
  if (label) body += u"\r\n[" + platform::to_utf16(platform::from_fixed(std::span<const char>(label, 64))) + u"]";
  MessageBoxW(dialog, body.c_str(), caption, MB_OK | MB_ICONWARNING);
}

namespace {

// Items that are hidden or cannot be edited are left out of the required check, as the user has no
// means to correct them.
bool skipped(const MiddleServerItem& item) {
  return item.byDisplayMode == 2 || item.byInputMode == 2 || item.byInputMode == 4;
}

// The focus moves first, so the faulty control is the current one when the message box closes.
void fail_at(HWND dialog, int id, const MSAuthItemNode& node) {
  SetFocus(GetDlgItem(dialog, id));
  MSAuth_ShowEntryError(dialog, node.pszLabel);
}

// The control's text in the ANSI code page, held wiped.
void ansi_text(HWND dialog, int id, platform::Wiped<std::string>& out) {
  platform::Wiped<std::u16string> wide;
  control_text(dialog, id, wide);
  out->reserve(kEditChars * 2 + 1);
  *out = platform::wide_to_mb(*wide);
  if (out->size() > kEditChars) out->resize(kEditChars);
}

// Only the five typed fields have an entry; callers must keep f from 0 to 4, which leaves out the
// zone.
InterimField date_field(int f) {
  static constexpr InterimField kFields[] = {InterimField::Year, InterimField::Month, InterimField::Day,
                                             InterimField::Hour, InterimField::Minute};
  return kFields[f];
}

bool cipher_configured() { return ui_encryption_info().mode != CredentialCipherMode::None; }

}  // namespace

// Checks one control by the rule for its item's kind. Kinds without typed text pass here, and so
// do zones; MSAuth_CheckLists looks after those.
bool MSAuth_CheckEntry(HWND dialog, const MSAuthItemNode& node, int id) {
  platform::Wiped<std::string> text;
  ansi_text(dialog, id, text);
  switch (node.nKind) {
    case 1:
    case 9:
    case 10: return MSAuth_CheckTextEntry(*node.pItem, *text);
    case 2: return MSAuth_CheckNumberEntry(*node.pItem, *text);
    case 4:
      if (id < kMSAuthDateIds || id >= kMSAuthListIds) return true;
      if (node.pItem->byInputMode != 3) return true;
      // Date controls come in groups of six ids, so the remainder is the field: offset 13 leaves
      // 1, the month. The zone is the last of the six and is not typed.
      if ((id - kMSAuthDateIds) % 6 > kDateMinute) return true;
      return MSAuth_CheckDateField(date_field((id - kMSAuthDateIds) % 6), *text);
    default: return true;
  }
}

// Stops at the first item that fails, after moving the focus there and showing the message, so the
// user sees one message at a time. Items are checked in list order.
bool MSAuth_CheckRequired(HWND dialog) {
  MSAuthDlgState* s = state_of(dialog);
  if (!s) return false;
  for (const MSAuthItemNode* n = s->items.get(); n; n = n->next.get()) {
    const MiddleServerItem& item = *n->pItem;
    if (skipped(item)) continue;
    switch (n->nKind) {
      case 1:
      case 2:
      case 9:
      case 10:
        if (MSAuth_HasEdit(*n) && !MSAuth_CheckEntry(dialog, *n, n->nCtrlId)) {
          fail_at(dialog, n->nCtrlId, *n);
          return false;
        }
        break;
      case 4: {
        const BYTE layout = MSAuth_DateLayout(*n);
        // Empty fields are looked for before any value is checked, so a required date with a gap
        // is reported at the gap even if an earlier field holds a bad value.
        int empty_at = 0;
        for (int f = kDateYear; f <= kDateMinute && !empty_at; ++f)
          if (MSAuth_DateShows(layout, static_cast<MSAuthDateField>(f)) &&
              GetWindowTextLengthW(GetDlgItem(dialog, n->nCtrlId + f)) == 0)
            empty_at = n->nCtrlId + f;
        // A date that is not required may be left incomplete at this stage; the ranges of what was
        // typed are checked later in check_collect.
        if (empty_at) {
          if (item.byInputMode == 3) {
            fail_at(dialog, empty_at, *n);
            return false;
          }
          break;
        }
        for (int f = kDateYear; f <= kDateMinute; ++f)
          if (MSAuth_DateShows(layout, static_cast<MSAuthDateField>(f)) &&
              !MSAuth_CheckEntry(dialog, *n, n->nCtrlId + f)) {
            fail_at(dialog, n->nCtrlId + f, *n);
            return false;
          }
        break;
      }
      default: break;
    }
  }
  return true;
}

bool MSAuth_CheckLists(HWND dialog) {
  MSAuthDlgState* s = state_of(dialog);
  if (!s) return false;
  for (const MSAuthItemNode* n = s->items.get(); n; n = n->next.get()) {
    const MiddleServerItem& item = *n->pItem;
    if (item.byInputMode != 3) continue;  // only required lists must name an entry
    int id = 0;
    // A layout without the zone has no zone to choose.
    if (n->nKind == 4 && MSAuth_DateShows(MSAuth_DateLayout(*n), kDateZone))
      id = n->nCtrlId + kDateZone;
    else if (n->nKind == 6)
      id = n->nCtrlId;
    else
      continue;
    const LRESULT at = SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0);
    const LRESULT data = at < 0 ? 0 : SendDlgItemMessageW(dialog, id, CB_GETITEMDATA, static_cast<WPARAM>(at), 0);
    // Item data 0 marks the extra entry that fill_item adds for an answer not found, so selecting
    // it does not satisfy a required list.
    bool empty = at < 0 || data == 0 || data == CB_ERR;
    // The zone list has a real row for no zone; its data is a valid pointer, so the value behind
    // it has to be tested as well.
    if (!empty && n->nKind == 4) empty = reinterpret_cast<const OptionItem*>(data)->head.nValue == kZoneNone;
    if (empty) {
      fail_at(dialog, id, *n);
      return false;
    }
  }
  return true;
}

namespace {

// The last checks before storing. They cover what the required checks let through: masked text
// that could not be enciphered, and items with input mode 1, whose dates and numbers are not
// required but must still be storable.
bool check_collect(HWND dialog, const MSAuthDlgState& s) {
  for (const MSAuthItemNode* n = s.items.get(); n; n = n->next.get()) {
    const MiddleServerItem& item = *n->pItem;
    if (item.byDisplayMode == 2) continue;  // nobody could correct a hidden field
    if (n->nKind == 1 && MSAuth_IsMasked(*n) && !cipher_configured() &&
        GetWindowTextLengthW(GetDlgItem(dialog, n->nCtrlId)) > 0) {
      // A masked answer is kept only enciphered.
      fail_at(dialog, n->nCtrlId, *n);
      return false;
    }
    if (item.byInputMode != 1) continue;
    if (n->nKind == 2 && MSAuth_HasEdit(*n) && GetWindowTextLengthW(GetDlgItem(dialog, n->nCtrlId)) == 0) {
      fail_at(dialog, n->nCtrlId, *n);
      return false;
    }
    if (n->nKind == 4) {
      const BYTE layout = MSAuth_DateLayout(*n);
      for (int f = kDateYear; f <= kDateMinute; ++f) {
        if (!MSAuth_DateShows(layout, static_cast<MSAuthDateField>(f))) continue;
        platform::Wiped<std::string> text;
        ansi_text(dialog, n->nCtrlId + f, text);
        // An empty field is accepted, so the range applies only to something typed: a date with
        // just its year filled in passes when that year is in range.
        if (!text->empty() && !MSAuth_DateFieldInRange(date_field(f), *text)) {
          fail_at(dialog, n->nCtrlId + f, *n);
          return false;
        }
      }
    }
  }
  return true;
}

// Copies a finished value into the answer and wipes the local one. The value type must be plain
// data no larger than the answer's value array, as it is copied by bytes.
template <class V>
void put_value(InterimAnswer& a, V& v) {
  std::memcpy(a.value, &v, sizeof v);
  platform::wipe(&v, sizeof v);
}

// The edit's text as UTF-8, held wiped.
void utf8_text(HWND dialog, int id, platform::Wiped<std::string>& out) {
  platform::Wiped<std::u16string> wide;
  control_text(dialog, id, wide);
  out->reserve(kEditChars * 4 + 1);
  *out = platform::to_utf8(*wide);
}

int32_t selected_zone(HWND dialog, int id) {
  const LRESULT at = SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0);
  const LRESULT data = at < 0 ? 0 : SendDlgItemMessageW(dialog, id, CB_GETITEMDATA, static_cast<WPARAM>(at), 0);
  // A list without a selection, or with an entry without data, counts as no zone.
  return data && data != CB_ERR ? reinterpret_cast<const OptionItem*>(data)->head.nValue : kZoneNone;
}

// Rebuilds the record from the controls, one answer per item in list order. It writes only to the
// record and user type passed in, which lets MSAuth_Verify aim it at trial copies. It checks
// nothing, so checks have to run before it.
void store_answers(HWND dialog, const MSAuthDlgState& s, InterimUIRecord& into, BYTE& user_type) {
  const HANDLE printer = s.hPrinter;
  // The list flags come from the answers as they were.
  auto previous = std::make_unique<InterimUIRecord>(into);
  std::memcpy(into.szClosing, s.pSetting->szClosing, sizeof into.szClosing);
  into.szClosing[sizeof into.szClosing - 1] = '\0';
  into.nRevision.set(static_cast<int32_t>(s.dwRevision));
  std::memset(into.szName, 0, sizeof into.szName);
  std::memcpy(into.szName, s.pSetting->szName, sizeof into.szName - 1);
  user_type = IsDlgItemChecked(dialog, kMSAuthPublicUser) ? 0 : 1;
  int i = 0;
  // The loop ends at the size of the answer array even if the list is longer. Each node takes a
  // place, including one of a kind that stores no value, and the final count includes it.
  for (const MSAuthItemNode* n = s.items.get(); n && i < static_cast<int>(kMiddleServerMaxItems);
       n = n->next.get(), ++i) {
    const MiddleServerItem& item = *n->pItem;
    InterimAnswer& a = into.answers[i];
    // Clearing the whole answer first leaves no bytes of the former one behind a shorter value or
    // in a kind that stores nothing.
    std::memset(&a, 0, sizeof a);
    std::memcpy(a.szKey, item.szKey, sizeof a.szKey);
    a.byKind = item.byKind;
    platform::Wiped<std::string> text;
    // Without a cipher a masked answer is not kept at all.
    const bool editable = MSAuth_HasEdit(*n) && !(MSAuth_IsMasked(*n) && !cipher_configured());
    switch (n->nKind) {
      case 1:
      case 9:
      case 10: {
        InterimTextValue v{};
        if (editable) utf8_text(dialog, n->nCtrlId, text);
        seal(printer, v.text.bytes, v.text.wLen, *text, 400);
        put_value(a, v);
        break;
      }
      case 2: {
        InterimShortValue v{};
        if (editable) utf8_text(dialog, n->nCtrlId, text);
        seal(printer, v.text.bytes, v.text.wLen, *text, 16);
        put_value(a, v);
        break;
      }
      case 3: {
        InterimShortValue v{};
        seal(printer, v.text.bytes, v.text.wLen, IsDlgItemChecked(dialog, n->nCtrlId) ? "1" : "0", 16);
        put_value(a, v);
        break;
      }
      case 4: {
        InterimDateValue v{};
        const BYTE layout = MSAuth_DateLayout(*n);
        v.byLayout = item.byDateLayout;
        auto field_text = [&](MSAuthDateField f) {
          // The buffer is shared by all fields, so it is emptied first; a field the layout does
          // not show would otherwise be stored with the text of the field before it.
          text->clear();
          if (MSAuth_DateShows(layout, f)) utf8_text(dialog, n->nCtrlId + f, text);
          // The view points into the shared buffer and holds until the next call; each seal below
          // uses it up before the next field is read.
          return std::string_view(*text);
        };
        seal(printer, v.year, v.wYearLen, field_text(kDateYear), 16);
        seal(printer, v.month.bytes, v.month.wLen, field_text(kDateMonth), 16);
        seal(printer, v.day.bytes, v.day.wLen, field_text(kDateDay), 16);
        seal(printer, v.hour.bytes, v.hour.wLen, field_text(kDateHour), 16);
        seal(printer, v.minute.bytes, v.minute.wLen, field_text(kDateMinute), 16);
        const int32_t zone =
            MSAuth_DateShows(layout, kDateZone) ? selected_zone(dialog, n->nCtrlId + kDateZone) : kZoneNone;
        const ZoneTexts zt = MSAuth_ZoneTexts(zone);
        seal(printer, v.zone_hours.bytes, v.zone_hours.wLen, zt.hours, 16);
        seal(printer, v.zone_minutes.bytes, v.zone_minutes.wLen, zt.minutes, 16);
        put_value(a, v);
        break;
      }
      case 5: {
        InterimTextValue v{};
        seal(printer, v.text.bytes, v.text.wLen, platform::from_fixed(std::span<const char>(item.szMessage)), 400);
        put_value(a, v);
        break;
      }
      case 6: {
        InterimListValue v{};
        // The lookup uses the copy made at the start, because this place in the record has just
        // been cleared. The found flag is carried over unchanged, or is 0 for an item that had no
        // answer.
        const InterimAnswer* before = find_answer(*previous, item);
        v.nFound.set(before ? InterimValueOf<InterimListValue>(*before).nFound.get() : 0);
        const LRESULT at = SendDlgItemMessageW(dialog, n->nCtrlId, CB_GETCURSEL, 0, 0);
        const LRESULT data =
            at < 0 ? 0 : SendDlgItemMessageW(dialog, n->nCtrlId, CB_GETITEMDATA, static_cast<WPARAM>(at), 0);
        // Without a real selection the key stays empty, which on the next opening selects no
        // server entry.
        if (data && data != CB_ERR) {
          const auto* entry = reinterpret_cast<const MiddleServerListEntry*>(data);
          seal(printer, v.key.bytes, v.key.wLen, platform::from_fixed(std::span<const char>(entry->szKey)), 32);
        }
        put_value(a, v);
        break;
      }
      default: break;
    }
  }
  into.nCount.set(static_cast<int16_t>(i));
  platform::wipe(previous.get(), sizeof *previous);
}

}  // namespace

// Check changes nothing and can refuse; Store writes to the answers in use and the live user type.
// Callers run Check first and Store only after it passes. Store needs the answers and the record
// to be set.
bool MSAuth_CollectAnswers(HWND dialog, MSAuthCollect mode) {
  MSAuthDlgState* s = state_of(dialog);
  if (!s) return false;
  if (mode == MSAuthCollect::Check) return check_collect(dialog, *s);
  store_answers(dialog, *s, *s->pAnswers, s->pOemDev->byUserType);
  return true;
}

void MSAuth_Verify(HWND dialog) {
  MSAuthDlgState* s = state_of(dialog);
  if (!s) return;
  char address[kDeviceAddressBytes + 1] = {};
  GetDeviceAddress(s->hPrinter, s->pDevOption, address);
  // The update flag stays 0 while the device is being talked to and goes back to 1 below. There is
  // no return in between, and a new one would have to restore the flag.
  SecReg_WriteUpdateFlag(s->hPrinter, 0);
  // The login sends what the dialog shows; the stored answers, the answers
  // in use and the user type stay as they were.
  auto kept = std::make_unique<InterimUIRecord>();
  // The answers go to the login through the temporary store, not as a parameter, so what is there
  // now is read first and put back afterwards.
  const bool had = SecReg_ReadInterimUITmp(s->hPrinter, reinterpret_cast<BYTE*>(kept.get())) != FALSE;
  auto trial = std::make_unique<InterimUIRecord>(*s->pAnswers);
  BYTE user_type = s->pOemDev->byUserType;
  store_answers(dialog, *s, *trial, user_type);
  // This code stays in place when the trial answers cannot be written, and the message for it is
  // then looked up without any login having been tried.
  LONG code = 1;
  char detail[kDevApiDetailBytes] = {};
  if (SecReg_WriteInterimUITmp(s->hPrinter, reinterpret_cast<const BYTE*>(trial.get()))) {
    auto dev = std::make_unique<OEMDEV>();
    // The login gets a copy of the record with the user type the dialog shows; the live record
    // keeps its own until OK.
    std::memcpy(static_cast<void*>(dev.get()), s->pOemDev, sizeof(OEMDEV));
    dev->byUserType = user_type;
    code = DCON_TryLoginViaModule(uiproc_module(), s->hPrinter, address, dev.get(), std::span(detail), TRUE);
    platform::wipe(dev.get(), sizeof(OEMDEV));
  }
  // If the store was empty before, restoring means deleting the trial entry, so no trial answers
  // are left behind.
  if (had)
    SecReg_WriteInterimUITmp(s->hPrinter, reinterpret_cast<const BYTE*>(kept.get()));
  else
    SecReg_DeleteInterimUITmp(s->hPrinter);
  platform::wipe(trial.get(), sizeof *trial);
  platform::wipe(kept.get(), sizeof *kept);
  SecReg_WriteUpdateFlag(s->hPrinter, 1);
  // A code without a text shows no box.
  if (const char16_t* text = DCON_GetResultMessage(code, detail)) {
    const char16_t* caption = GetAuthMessageByKey(8);
    MessageBoxW(GetActiveWindow(), text, caption ? caption : u"", MB_OK | MB_ICONINFORMATION);
  }
}

// ---- the procedure --------------------------------------------------------

namespace {

BOOL on_init(HWND dialog, MSAuthDlgState* s) {
  // The dialog stays hidden and disabled while the device is queried, because that can take time
  // and the controls are not laid out yet.
  ShowWindow(dialog, SW_HIDE);
  EnableWindow(dialog, FALSE);
  HCURSOR old = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  // This has to precede the fill and button calls below: they find the state through the window
  // and do nothing without it.
  SetWindowLongPtrW(dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(s));

  char address[kDeviceAddressBytes + 1] = {};
  GetDeviceAddress(s->hPrinter, s->pDevOption, address);
  SecReg_WriteUpdateFlag(s->hPrinter, 0);
  // Starts from a clean result, so when no session opens, answered stays false and the verify
  // button is disabled.
  s->device = {};
  if (DCON_Session* session = DconStartupAndGetAuth(s->hPrinter, address)) {
    s->device.answered = true;
    s->device.auth_kind = DconGetAuthType(session);
    s->device.acct_kind = DCON_GetAcctTrackType(session);
    DconCleanup(session);
  }
  SecReg_WriteUpdateFlag(s->hPrinter, 1);

  // The controls are placed before they are filled, since the list heights are set from their
  // current positions. The buttons come last and use the device result from above.
  MSAuth_LayoutControls(dialog, s->items.get());
  MSAuth_FillControls(dialog);
  MSAuth_UpdateButtons(dialog);
  SetCursor(old);
  ShowWindow(dialog, SW_SHOW);
  EnableWindow(dialog, TRUE);
  return TRUE;
}

// A public user enters no credentials, so the checks are passed over; the answers are stored all
// the same. Any failed check returns before anything is written, and the dialog stays open.
bool on_ok(HWND dialog, MSAuthDlgState& s) {
  if (!IsDlgItemChecked(dialog, kMSAuthPublicUser) && s.items) {
    if (!MSAuth_CheckRequired(dialog) || !MSAuth_CheckLists(dialog)) return false;
    if (!MSAuth_CollectAnswers(dialog, MSAuthCollect::Check)) return false;
  }
  MSAuth_CollectAnswers(dialog, MSAuthCollect::Store);
  // The temporary store is written in both cases; the sheet's copy only when the dialog was opened
  // from a sheet.
  SecReg_WriteInterimUITmp(s.hPrinter, reinterpret_cast<const BYTE*>(s.pAnswers));
  if (s.pWork) std::memcpy(s.pWork->InterimUI, s.pAnswers, sizeof s.pWork->InterimUI);
  return true;
}

// Puts back the record and the answers as they were when MSAuth_RunDialog took its copies.
void on_cancel(MSAuthDlgState& s) {
  std::memcpy(static_cast<void*>(s.pOemDev), s.savedOemDev.get(), sizeof(OEMDEV));
  if (s.savedAnswers) std::memcpy(s.pAnswers, s.savedAnswers.get(), sizeof *s.pAnswers);
}

}  // namespace

INT_PTR MSAuth_DlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) return on_init(dialog, reinterpret_cast<MSAuthDlgState*>(lparam));
  MSAuthDlgState* s = state_of(dialog);
  if (!s) return FALSE;
  switch (message) {
    case WM_ACTIVATE:
      // Shows and enables the dialog again on activation, undoing the hidden state on_init starts
      // with.
      ShowWindow(dialog, SW_SHOW);
      EnableWindow(dialog, TRUE);
      return FALSE;
    case WM_COMMAND: {
      const int id = LOWORD(wparam);
      const int code = HIWORD(wparam);
      // The state and its copies belong to the caller; the dialog has no
      // Default or Help button.
      if (settings_dialog::Tail(
              dialog, id, code, settings_dialog::kNoDefault, [] {}, [] {}, [&] { return on_ok(dialog, *s); },
              [&] { on_cancel(*s); }))
        return TRUE;
      if (id == kMSAuthPublicUser) {
        MSAuth_ApplyItemStates(dialog, s->items.get(), IsDlgItemChecked(dialog, kMSAuthPublicUser));
        MSAuth_UpdateButtons(dialog);
      } else if (id == IDC_MS_AUTH_VERIFY) {
        if (!IsDlgItemChecked(dialog, kMSAuthPublicUser)) {
          const bool ok = MSAuth_CheckRequired(dialog) && MSAuth_CheckLists(dialog);
          // Returning TRUE here ends the command after the message has been shown, without a login
          // attempt.
          if (!ok || !MSAuth_CollectAnswers(dialog, MSAuthCollect::Check)) return TRUE;
        }
        MSAuth_Verify(dialog);
      } else if (id >= kMSAuthChoiceIds && id < kMSAuthDateIds) {
        // Clearing the lowest bit gives the first button of the pair, so pairs must start on an
        // even id: 7 and 6 both give 6.
        const int first = id & ~1;
        CheckRadioButton(dialog, first, first + 1, id);
      } else if (code == EN_CHANGE || code == CBN_SELENDOK) {
        MSAuth_UpdateButtons(dialog);
      }
      return TRUE;
    }
    default: return FALSE;
  }
}

// Owns everything the dialog works on: the state, the answers and the copies for Cancel live here
// until the modal call returns. The record is the caller's and is changed in place.
int MSAuth_RunDialog(SheetHandle sheet, HWND parent, HANDLE printer, DWORD revision, OEMDEV* dev,
                     const DevOption* devoption, const MiddleServerSetting* setting, bool missing) {
  if (!dev || !setting) return IDCANCEL;
  MSAuthDlgState s;
  s.hPrinter = printer;
  s.pOemDev = dev;
  s.pSetting = setting;
  s.dwRevision = revision;
  s.pDevOption = devoption;
  s.bMissing = missing;
  // No work data means the dialog runs at job start, outside a sheet; this pointer decides where
  // answers come from and where OK puts them.
  s.pWork = sheet ? Sheet_GetWorkData(sheet) : nullptr;
  // The answers in use: a copy of the sheet's, written back on OK, or the
  // job's saved answers.
  auto answers = std::make_unique<InterimUIRecord>();
  if (s.pWork) {
    std::memcpy(answers.get(), s.pWork->InterimUI, sizeof *answers);
  } else if (!SecReg_ReadInterimUITmp(printer, reinterpret_cast<BYTE*>(answers.get())) && !missing) {
    // Outside a sheet there must be saved answers to work on. When the setting is missing the
    // dialog opens anyway, with the new, value-initialised record.
    return IDCANCEL;
  }
  s.pAnswers = answers.get();
  // Both copies are taken before the dialog opens, so Cancel returns to exactly this point.
  s.savedAnswers = std::make_unique<InterimUIRecord>(*answers);
  MSAuth_BuildItemList(setting, &s.items);
  s.savedOemDev = std::make_unique<OEMDEV>();
  std::memcpy(static_cast<void*>(s.savedOemDev.get()), dev, sizeof(OEMDEV));

  HGLOBAL block = MSAuth_BuildDialogTemplate(&s);
  INT_PTR result = IDCANCEL;
  if (block) {
    // The memory must stay locked while the dialog is created from it. The call is modal, so
    // passing the address of the local state is valid for the whole run.
    result = ui_dialogs::GuardedDialogBoxIndirect(uiproc_module(), static_cast<LPCDLGTEMPLATEW>(GlobalLock(block)),
                                                  parent, &MSAuth_DlgProc, reinterpret_cast<LPARAM>(&s));
    GlobalUnlock(block);
    GlobalFree(block);
  }
  // The answers and both copies hold credentials, so they are wiped before their memory is
  // released, whatever the result and also when no template could be built.
  platform::wipe(answers.get(), sizeof *answers);
  platform::wipe(s.savedAnswers.get(), sizeof *s.savedAnswers);
  platform::wipe(static_cast<void*>(s.savedOemDev.get()), sizeof(OEMDEV));
  // A failed creation or any other result counts as Cancel.
  return result == IDOK ? IDOK : IDCANCEL;
}

int MSAuth_ShowLoginDialog(SheetHandle sheet, HWND parent, OEMDEV* dev, const DevOption* devoption, HANDLE printer) {
  if (!dev) return IDCANCEL;
  // Kept because the branch for a missing setting changes the user type before MSAuth_RunDialog
  // takes its own copy.
  const BYTE user_type = dev->byUserType;
  std::unique_ptr<MiddleServerSetting> setting;
  try {
    setting = std::make_unique<MiddleServerSetting>();
  } catch (const std::bad_alloc&) {
    return IDCANCEL;
  }
  DWORD revision = 0;
  bool missing = false;
  if (MSAuth_ReadControlInfo(printer, setting.get()) && MSAuth_ReadRenewalFlag(printer, &revision)) {
    if (PageWorkData* work = sheet ? Sheet_GetWorkData(sheet) : nullptr) {
      DWORD count = 0;
      // A different update count means the stored answers have changed since the sheet last read
      // them, so they are loaded again. Equal counts keep what the user has already entered in
      // this sheet.
      if (SecReg_ReadUpdateCount(printer, &count) && count != work->dwUpdateCount) {
        work->dwUpdateCount = count;
        SecReg_ReadInterimUI(printer, work->InterimUI);
      }
    }
  } else {
    // A failed read may have left part of a setting behind; zeroing it gives a count of 0 and
    // passes the check below.
    std::memset(static_cast<void*>(setting.get()), 0, sizeof *setting);
    MsgStrBox(parent, 7, 439, 0, MB_OK | MB_ICONWARNING, 0, 0);
    dev->byUserType = 0;
    missing = true;
  }
  // Refuses a setting that claims more items than there is room for. The user type needs no
  // restoring here, since it is changed only where the count is 0.
  if (setting->nCount.get() > static_cast<int>(kMiddleServerMaxItems)) return IDCANCEL;
  const int result = MSAuth_RunDialog(sheet, parent, printer, revision, dev, devoption, setting.get(), missing);
  if (result != IDOK) {
    // Cancel inside the dialog restores the record as MSAuth_RunDialog found it, already switched
    // to public user; the caller's own user type is put back here.
    if (missing) dev->byUserType = user_type;
    return IDCANCEL;
  }
  return IDOK;
}

int MSAuth_Popup(AuthDlgParam* param) {
  if (!param || !param->pOEMDev) return IDCANCEL;
  // With no sheet there is no work data, so the answers are read from and written to the temporary
  // store of the printer. A missing handle pointer is passed on as a null printer.
  return MSAuth_ShowLoginDialog(nullptr, GetActiveWindow(), param->pOEMDev, param->pDevOption,
                                param->phPrinter ? *param->phPrinter : nullptr);
}
