// The dialog item helpers: controls by id, their text, numbers and checks.
#include "window_system.h"

#include <string>

using namespace platform::win;

// Looks at direct children only and returns the first match when ids repeat. Both sides compare as
// int, so -1 finds a control whose id was stored as -1.
HWND GetDlgItem(HWND dlg, int id) {
  Lock lk(sys().mu);
  auto w = find_locked_or_fail(dlg);
  if (!w) return nullptr;
  for (HWND c : w->children)
    if (auto cw = find_locked(c); cw && static_cast<int>(cw->id) == id) return c;
  SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
  return nullptr;
}

int GetDlgCtrlID(HWND hwnd) { return static_cast<int>(GetWindowLongPtrW(hwnd, GWLP_ID)); }

LRESULT SendDlgItemMessageW(HWND dlg, int id, UINT msg, WPARAM wparam, LPARAM lparam) {
  HWND ctl = GetDlgItem(dlg, id);
  return ctl ? SendMessageW(ctl, msg, wparam, lparam) : 0;
}

BOOL SetDlgItemTextW(HWND dlg, int id, LPCWSTR text) {
  HWND ctl = GetDlgItem(dlg, id);
  return ctl ? SetWindowTextW(ctl, text) : FALSE;
}

// The buffer is emptied first, so a missing control leaves an empty string there.
UINT GetDlgItemTextW(HWND dlg, int id, LPWSTR buffer, int max) {
  if (buffer && max > 0) buffer[0] = 0;
  HWND ctl = GetDlgItem(dlg, id);
  return ctl ? static_cast<UINT>(GetWindowTextW(ctl, buffer, max)) : 0;
}

// The flag decides how the same bits read: 0xFFFFFFFF becomes "-1" when signed and "4294967295"
// when not.
BOOL SetDlgItemInt(HWND dlg, int id, UINT value, BOOL is_signed) {
  const std::string s =
      is_signed ? std::to_string(static_cast<int32_t>(value)) : std::to_string(value);
  const std::u16string w(s.begin(), s.end());
  return SetDlgItemTextW(dlg, id, w.c_str());
}

// A result of 0 can be a number or a failure; translated tells them apart and stays FALSE on each
// early return. Reading stops at the first non-digit, so "12ab" gives 12.
UINT GetDlgItemInt(HWND dlg, int id, BOOL* translated, BOOL is_signed) {
  if (translated) *translated = FALSE;
  WCHAR buf[64];
  if (!GetDlgItem(dlg, id)) return 0;
  GetDlgItemTextW(dlg, id, buf, 64);
  const WCHAR* p = buf;
  while (*p == u' ' || *p == u'\t') ++p;
  bool negative = false;
  if (*p == u'-') {
    if (!is_signed) return 0;
    negative = true;
    ++p;
  } else if (*p == u'+') {
    ++p;
  }
  if (*p < u'0' || *p > u'9') return 0;
  uint64_t v = 0;
  for (; *p >= u'0' && *p <= u'9'; ++p) {
    v = v * 10 + static_cast<uint64_t>(*p - u'0');
    // Checked after each digit, so v stays within 32 bits and the next multiplication by ten
    // cannot overflow 64.
    if (v > 0xFFFFFFFFull) return 0;
  }
  if (is_signed) {
    // The negative range reaches one further: "-2147483648" is accepted, "2147483648" is not.
    if (negative ? v > 0x80000000ull : v > 0x7FFFFFFFull) return 0;
    if (translated) *translated = TRUE;
    return static_cast<UINT>(negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v));
  }
  if (translated) *translated = TRUE;
  return static_cast<UINT>(v);
}

BOOL CheckDlgButton(HWND dlg, int id, UINT check) {
  HWND ctl = GetDlgItem(dlg, id);
  if (!ctl) return FALSE;
  SendMessageW(ctl, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dlg, int id) {
  return static_cast<UINT>(SendDlgItemMessageW(dlg, id, BM_GETCHECK, 0, 0));
}

// A check_id outside the range leaves every button of the range unchecked.
BOOL CheckRadioButton(HWND dlg, int first_id, int last_id, int check_id) {
  if (!IsWindow(dlg)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Every id of the range, as the OS walks it; ids without a control are
  // skipped.
  for (int id = first_id; id <= last_id; ++id)
    if (HWND ctl = GetDlgItem(dlg, id)) SendMessageW(ctl, BM_SETCHECK, id == check_id ? BST_CHECKED : BST_UNCHECKED, 0);
  return TRUE;
}
