/*
 * Keeps the page's e-mail edit within a byte limit, counted in the multibyte form, and judges
 * whether an address is acceptable. The limiter converts the edit's text, shortens it through the
 * cut-length helper and then stores what the edit holds in the sheet's record. The validity check
 * is separate and changes neither.
 */
#include "email_address.h"

#include "control_ids.h"
#include "page_spine.h"

#include <common/records/record_text.h>

#include <platform/codepage.h>
#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/propsheet.h>

#include <span>

namespace {


bool is_lead_byte(unsigned char c) {
  // On any other code page no byte counts as a lead, so cuts fall exactly at the limit.
  if (GetACP() != 932) return false;
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

}  // namespace

size_t EmailCutLength(std::string_view text, size_t max) {
  if (text.size() <= max) return text.size();
  size_t i = 0;
  while (i < max) {
    if (is_lead_byte(static_cast<unsigned char>(text[i]))) {
      // A pair straddling the limit is dropped whole: with max 4 and a lead byte at index 3, the
      // result is 3.
      if (i + 1 == max) return max - 1;
      i += 2;
    } else {
      ++i;
    }
  }
  return max;
}

bool IsValidEmailAddress(std::u16string_view text) {
  // Empty means no address and passes.
  if (text.empty()) return true;
  std::string bytes = platform::wide_to_mb(text);
  if (bytes.size() > kEmailAddressBytes) bytes.resize(kEmailAddressBytes);
  size_t ats = 0;
  for (unsigned char c : bytes) {
    if (is_lead_byte(c)) return false;
    if (c == '@') ++ats;
  }
  return ats == 1 && bytes.front() != '@' && bytes.back() != '@';
}

void LimitEmailAddressBytes(HWND page) {
  HWND edit = GetDlgItem(page, IDC_ADDRESS_EDIT);
  if (!edit) return;
  char16_t text[kEmailAddressChars + 1] = {};
  GetWindowTextW(edit, text, static_cast<int>(std::size(text)));
  const std::string bytes = platform::wide_to_mb(text);
  if (bytes.size() > kEmailAddressBytes) {
    const std::u16string cut = platform::mb_to_wide(bytes.substr(0, EmailCutLength(bytes, kEmailAddressBytes)));
    if (!cut.empty()) {
      DWORD start = 0;
      DWORD end = 0;
      // Replacing the text resets the caret, so the selection is saved and restored around it.
      SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
      SetWindowTextW(edit, cut.c_str());
      SendMessageW(edit, EM_SETSEL, start, static_cast<LPARAM>(end));
    }
    SendMessageW(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
  }
  if (OEMDEV* record = Sheet_GetOEMDev(page_sheet(page))) {
    char16_t now[kEmailAddressChars + 1] = {};
    // Read again so that the record gets the shortened text.
    GetWindowTextW(edit, now, static_cast<int>(std::size(now)));
    write_wide_field(std::span(record->szEmailAddress), now);
  }
}
