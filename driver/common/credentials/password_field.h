// A password typed by a user, stored only enciphered in its fixed field of
// the settings record, and read back for showing in a masked edit. The one
// way the dialogs and the personal-information import store passwords.
#pragma once

#include <platform/le.h>
#include <platform/secret.h>
#include <platform/types.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Enciphers plain, in code page 1252, into field (cleared first, then the
// stored form) and its stored length. Returns false and changes neither when
// the password cannot be stored enciphered: no cipher (or no usable keys), a
// character code page 1252 lacks (the device would get another password), a
// text longer than the field or a stored form past it. An empty text is
// stored as the cipher's form of the empty password.
bool StorePasswordField(HANDLE printer, std::u16string_view plain, std::span<BYTE> field, Le<uint16_t>& length);

// The stored password of field (its stored length read inside the field)
// deciphered and read as code page 1252 into out (wiped first); empty for a
// length 0 or a form that does not decipher.
void ReadPasswordField(HANDLE printer, std::span<const BYTE> field, uint16_t length,
                       platform::Wiped<std::u16string>& out);
