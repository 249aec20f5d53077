/*
 * Both directions work on a scratch copy, so the cipher's in-place changes do not touch the record
 * directly. Storing converts the text, enciphers it and writes field and length only after the
 * last check has passed; reading copies the field, deciphers the copy and widens it for the
 * caller.
 */
#include "password_field.h"

#include "credential_cipher.h"

#include <platform/codepage.h>

#include <algorithm>
#include <cstring>

bool StorePasswordField(HANDLE printer, std::u16string_view plain, std::span<BYTE> field, Le<uint16_t>& length) {
  if (field.empty() || ui_encryption_info().mode == CredentialCipherMode::None) return false;
  // The cipher works in place on a buffer of the field's size; the text
  // needs its NUL inside it.
  platform::SecretBytes buffer(field.size());
  // Code page 1252 gives one byte per character, so a 32-byte field takes at most 31 characters
  // beside the NUL.
  if (plain.size() >= buffer.size()) return false;
  BOOL lost = FALSE;
  // The conversion call reports failure for a zero length, so an empty text has to bypass it.
  const int bytes = plain.empty() ? 0
                                  : WideCharToMultiByte(1252, 0, plain.data(), static_cast<int>(plain.size()),
                                                        reinterpret_cast<LPSTR>(buffer.data()),
                                                        static_cast<int>(buffer.size() - 1), "?", &lost);
  if (lost || (!plain.empty() && bytes <= 0)) return false;
  const DWORD stored = EncryptUIPassword(printer, buffer.data(), static_cast<DWORD>(buffer.size()));
  if (stored == 0 || stored > field.size() || stored > UINT16_MAX) return false;
  std::fill(field.begin(), field.end(), BYTE{0});
  std::memcpy(field.data(), buffer.data(), stored);
  length.set(static_cast<uint16_t>(stored));
  return true;
}

void ReadPasswordField(HANDLE printer, std::span<const BYTE> field, uint16_t length,
                       platform::Wiped<std::u16string>& out) {
  out.wipe();
  out->clear();
  if (length == 0 || field.empty()) return;
  platform::SecretBytes buffer(field.size() + 1);
  std::memcpy(buffer.data(), field.data(), field.size());
  // The stored length comes from the record and may exceed the field: 300 for a 64-byte field is
  // read as 64.
  const DWORD stored = std::min<DWORD>(length, static_cast<DWORD>(field.size()));
  const DWORD plain = DecryptUIPassword(printer, buffer.data(), stored, static_cast<DWORD>(field.size()));
  // Padding after the NUL is dropped, and a decipher result of 0 ends as an empty text.
  const size_t n = std::min<size_t>(plain, strnlen(reinterpret_cast<const char*>(buffer.data()), field.size()));
  if (n == 0) return;
  // Reserved first: a string that grew would leave its old buffer unwiped.
  out->reserve(field.size());
  out->resize(n);
  const int chars = MultiByteToWideChar(1252, 0, reinterpret_cast<LPCSTR>(buffer.data()), static_cast<int>(n),
                                        out->data(), static_cast<int>(n));
  out->resize(chars > 0 ? static_cast<size_t>(chars) : 0);
}
