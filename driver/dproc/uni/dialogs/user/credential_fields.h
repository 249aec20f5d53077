// What the credential dialogs share: their edits' texts read into wiped
// buffers, passwords shown deciphered and stored enciphered, with one warning
// when a typed password cannot be stored.
#pragma once

#include <platform/le.h>
#include <platform/secret.h>
#include <platform/types.h>

#include <span>
#include <string>

// "MessageStr" slot of the warning that a typed password cannot be stored
// enciphered (caption slot 1).
constexpr int kPasswordNotStoredSlot = 445;

// The edit's text, at most max_chars characters, into out (wiped first).
void ReadEditSecret(HWND dialog, int id, size_t max_chars, platform::Wiped<std::u16string>& out);
// The edit's text, at most max_chars characters.
std::u16string ReadEditText(HWND dialog, int id, size_t max_chars);
// The stored password shown deciphered in the edit (empty for length 0).
void ShowStoredPassword(HWND dialog, int id, HANDLE printer, std::span<const BYTE> field, uint16_t length);
// The edit's password (max_chars characters) stored in field; false after
// the warning, with the focus on the edit and field and length as they were.
bool StoreEditPassword(HWND dialog, int id, size_t max_chars, HANDLE printer, std::span<BYTE> field,
                       Le<uint16_t>& length);
