/*
 * Moves text between dialog edits and the record's enciphered password fields. Each read uses a
 * buffer one character over the limit, for the NUL that GetDlgItemTextW writes, and then shrinks
 * it to the characters copied. Passwords pass through wiped strings in both directions, while
 * ReadEditText returns an ordinary string and suits only text that is no secret.
 */
#include "credential_fields.h"

#include "control_visibility.h"
#include "message_boxes.h"

#include <common/credentials/password_field.h>

#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/msgbox.h>
#include <platform/window.h>

#include <algorithm>

void ReadEditSecret(HWND dialog, int id, size_t max_chars, platform::Wiped<std::u16string>& out) {
  out.wipe();
  // Sized before the text goes in: a string that grew would leave a copy.
  out->assign(max_chars + 1, u'\0');
  const int n = static_cast<int>(GetDlgItemTextW(dialog, id, out->data(), static_cast<int>(max_chars + 1)));
  out->resize(static_cast<size_t>(std::clamp(n, 0, static_cast<int>(max_chars))));
}

std::u16string ReadEditText(HWND dialog, int id, size_t max_chars) {
  std::u16string text(max_chars + 1, u'\0');
  const int n = static_cast<int>(GetDlgItemTextW(dialog, id, text.data(), static_cast<int>(max_chars + 1)));
  text.resize(static_cast<size_t>(std::clamp(n, 0, static_cast<int>(max_chars))));
  return text;
}

void ShowStoredPassword(HWND dialog, int id, HANDLE printer, std::span<const BYTE> field, uint16_t length) {
  platform::Wiped<std::u16string> plain;
  ReadPasswordField(printer, field, length, plain);
  SetDlgItemTextW(dialog, id, plain->c_str());
}

bool StoreEditPassword(HWND dialog, int id, size_t max_chars, HANDLE printer, std::span<BYTE> field,
                       Le<uint16_t>& length) {
  platform::Wiped<std::u16string> plain;
  ReadEditSecret(dialog, id, max_chars, plain);
  // The clear text lives only in the local wiped string, so after a refusal the user's typing
  // remains in the edit alone, ready to be corrected.
  if (StorePasswordField(printer, *plain, field, length)) return true;
  MsgStrBox(dialog, 1, kPasswordNotStoredSlot, 0, MB_OK | MB_ICONWARNING, 0, 0);
  SetFocusDlgItem(dialog, id);
  return false;
}
