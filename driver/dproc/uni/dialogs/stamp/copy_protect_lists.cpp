/*
 * Keeps the process-wide rows of stamp texts and background patterns and moves values between
 * them, the combos and the sheet's OEMDEV. A fetch reads the device's list into a buffer and
 * merges it into the text rows in place, so a combo filled earlier needs filling again to show the
 * new texts. Filling attaches each row's address to its combo entry. Selecting and storing go
 * through that address and not the entry's index, so a combo must be filled before either is
 * called.
 */
#include "copy_protect_lists.h"

#include "balloons.h"
#include "constraint_engine.h"
#include "control_ids.h"
#include "control_visibility.h"
#include "device_header_footer.h"
#include "device_login_client.h"
#include "devproc_binding.h"
#include "dialog_texts.h"
#include "dlg_preproc.h"
#include "hint_panel.h"
#include "option_name_tables.h"
#include "ui_text_tables.h"
#include "uiproc_tables.h"

#include <common/devicelogin/device_login_messages.h>
#include <common/records/sheet_context.h>
#include <common/ui/driver_help.h>

#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/field_text.h>
#include <platform/help.h>
#include <platform/messages.h>
#include <platform/window.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr size_t kNameChars = 31;
constexpr size_t kShownChars = 47;
constexpr int32_t kMaxItems = 8;

std::byte* bytes_of(StampOptionItem& row) { return reinterpret_cast<std::byte*>(&row); }
// The view wants mutable bytes, hence the cast; the row is only read here.
std::u16string display_of(const StampOptionItem& row) {
  return OptionRowView(bytes_of(const_cast<StampOptionItem&>(row))).display();
}
bool is_end(const StampOptionItem& row) { return row.item.szKeyword[0] == '\0'; }

// Takes the rows by reference because the combo keeps their addresses: rows copied for the call
// would leave dangling item data behind.
template <size_t N>
void fill_combo(HWND dialog, int id, std::array<StampOptionItem, N>& rows) {
  HWND combo = GetDlgItem(dialog, id);
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  for (StampOptionItem& row : rows) {
    if (is_end(row)) break;
    std::u16string text = display_of(row);
    if (row.bDeviceSlot && row.bDeviceText) {
      // A machine-setting slot marked as holding a device text but with an empty one is left out,
      // so combo indexes can run behind the row indexes.
      if (text.empty()) continue;
      text = u"*" + text;
    } else {
      text = text.substr(0, platform::wide_prefix_length(text, kShownChars));
    }
    const LRESULT at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    // CB_ADDSTRING reports failure as a negative value, and the index it returns is the one to
    // use, since a sorted combo may insert anywhere.
    if (at >= 0) SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&row));
  }
}

// Null for a negative index, which is what CB_GETCURSEL gives without a selection, and for an
// entry that cannot be read.
const StampOptionItem* row_at(HWND dialog, int id, int index) {
  if (index < 0) return nullptr;
  const LRESULT data = SendDlgItemMessageW(dialog, id, CB_GETITEMDATA, static_cast<WPARAM>(index), 0);
  return data == CB_ERR ? nullptr : reinterpret_cast<const StampOptionItem*>(data);
}

const StampOptionItem* selected_row(HWND dialog, int id) {
  return row_at(dialog, id, static_cast<int>(SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0)));
}

// Selects the first entry whose row matches. Without a match the index stays -1, which makes
// CB_SETCURSEL clear the selection, so an unlisted value shows as an empty combo.
template <class Match>
void select_where(HWND dialog, int id, Match match) {
  const auto count = static_cast<int>(SendDlgItemMessageW(dialog, id, CB_GETCOUNT, 0, 0));
  int at = -1;
  for (int i = 0; i < count && at < 0; ++i)
    if (const StampOptionItem* row = row_at(dialog, id, i); row && match(*row)) at = i;
  SendDlgItemMessageW(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
}

}  // namespace

void MergeDevCopyProtectList(std::span<const BYTE> list) {
  auto& rows = option_name::CPE_String;
  const auto& model = option_name::CPE_StringCopy;
  // Restoring the model's texts first makes the merge repeatable: a slot the device no longer
  // fills loses the text of an earlier merge.
  for (size_t i = 0; i < rows.size(); ++i) {
    std::memcpy(&rows[i].item.szDisplay, &model[i].item.szDisplay, sizeof rows[i].item.szDisplay);
    rows[i].bDeviceText = model[i].bDeviceText;
  }
  DevCopyProtectList answer{};
  // The rest of the zeroed answer stays zero when the span is short, so an empty list counts no
  // items.
  std::memcpy(&answer, list.data(), std::min(list.size(), sizeof answer));
  int16_t count16;
  std::memcpy(&count16, &answer.dwCount, sizeof count16);
  // Only the items the list holds, and never past the bytes given.
  const size_t given = list.size() > 4 ? (list.size() - 4) / sizeof(DevCopyProtectItem) : 0;
  // A count of 12 is cut to 8 and one of -1 to 0. The bytes limit it too: a span of 100 bytes has
  // room for (100 - 4) / 48 = 2 items, so at most two are read.
  const size_t count = std::min(static_cast<size_t>(std::clamp<int32_t>(count16, 0, kMaxItems)), given);
  for (size_t i = 0; i < count; ++i) {
    const DevCopyProtectItem& item = answer.items[i];
    if (!item.bValid) continue;
    int32_t ordinal = 0;
    for (StampOptionItem& row : rows) {
      if (is_end(row)) break;
      // The ordinal advances on machine-setting rows alone, because the second test runs only for
      // those. Item number 3 therefore lands in the third such row, however many fixed texts stand
      // between; a number without a slot changes nothing.
      if (!row.bDeviceSlot || ++ordinal != item.nNumber) continue;
      row.bDeviceText = 1;
      // The name may fill all 43 bytes without a terminator, so its length is bounded by the
      // field.
      const std::string_view name(item.szName, strnlen(item.szName, sizeof item.szName));
      OptionRowView(bytes_of(row)).set_display(decode_device_utf8(name, kNameChars));
      break;
    }
  }
}

BOOL FetchDevCopyProtectList(HWND dialog, SheetHandle sheet, BOOL* shown) {
  if (shown) *shown = FALSE;
  PageWorkData* work = sheet && !Sheet_IsStandby(sheet) ? Sheet_GetWorkData(sheet) : nullptr;
  const DevOption* option = Sheet_GetDevOption(sheet);
  const ModelInfo* m = uiproc_model_info();
  if (!work || !option || !m) return FALSE;
  // Comes before the request, which reads the device address from the work data.
  Sheet_UpdateDeviceAddress(nullptr, sheet);
  std::array<BYTE, kDconCopyProtectListBytes> buffer{};
  BOOL session = FALSE;
  const BOOL middle = IsDevMiddleServerAuth(*option, m, uiproc_devoption_table()) ? TRUE : FALSE;
  const BOOL ok = DconRequestCopyProtectList(TRUE, dialog, Sheet_GetPrinter(sheet), Sheet_GetOEMDev(sheet),
                                             work->szDeviceAddress, middle, buffer, work, shown, &session);
  // Hangs on the session, not on ok. The buffer starts zeroed, so a request that delivers nothing
  // merges zero items and just brings the model's texts back; without a session the rows stay
  // untouched.
  if (session) MergeDevCopyProtectList(buffer);
  return ok;
}

void CPE_FillStringCombo(HWND dialog) { fill_combo(dialog, IDC_COPY_PROTECT_TEXT_COMBO, option_name::CPE_String); }
void CPE_FillPatternCombo(HWND dialog) {
  fill_combo(dialog, IDC_COPY_PROTECT_PATTERN_COMBO, option_name::CPE_CP_Pattern);
}

// Type 1 looks for nRecordStamp among the machine-setting rows, other types for nFixedStamp among
// the rest. Comparing the group as well as the value keeps an equal number in the other group from
// matching.
void CPE_SelectStringCombo(HWND dialog, SheetHandle sheet) {
  const OEMDEV* d = Sheet_GetOEMDev(sheet);
  if (!d) return;
  const bool device = d->nStampType == 1;
  const int value = device ? d->nRecordStamp : d->nFixedStamp;
  select_where(dialog, IDC_COPY_PROTECT_TEXT_COMBO, [&](const StampOptionItem& row) {
    return (row.bDeviceSlot != 0) == device && row.item.nValue.get() == value;
  });
}

void CPE_SelectPatternCombo(HWND dialog, SheetHandle sheet) {
  const OEMDEV* d = Sheet_GetOEMDev(sheet);
  if (!d) return;
  select_where(dialog, IDC_COPY_PROTECT_PATTERN_COMBO, [&](const StampOptionItem& row) {
    return row.bDeviceSlot && row.item.nValue.get() == d->nBackPattern;
  });
}

// Writes the number of the chosen group and the type that says which group counts; the other
// group's number keeps its old value.
BOOL CPE_StoreStringSel(HWND dialog, SheetHandle sheet) {
  const StampOptionItem* row = selected_row(dialog, IDC_COPY_PROTECT_TEXT_COMBO);
  OEMDEV* d = Sheet_GetOEMDev(sheet);
  if (!row || !d) return FALSE;
  if (row->bDeviceSlot) {
    d->nRecordStamp = static_cast<BYTE>(row->item.nValue.get());
    d->nStampType = 1;
  } else {
    d->nFixedStamp = static_cast<BYTE>(row->item.nValue.get());
    d->nStampType = 0;
  }
  return TRUE;
}

BOOL CPE_StorePatternSel(HWND dialog, SheetHandle sheet) {
  const StampOptionItem* row = selected_row(dialog, IDC_COPY_PROTECT_PATTERN_COMBO);
  OEMDEV* d = Sheet_GetOEMDev(sheet);
  if (!row || !d) return FALSE;
  // A row without the slot flag leaves the stored pattern alone, yet the call still returns TRUE
  // because something was selected.
  if (row->bDeviceSlot) d->nBackPattern = static_cast<BYTE>(row->item.nValue.get());
  return TRUE;
}
