// The credential cipher: every stored password and middle-server answer is
// kept enciphered in a fixed field with a separate stored length. The mode
// and key numbers come from the model data, the key material from the driver
// folder's "cipherkeys.conf" (see cipher_keys.h), a per-printer passphrase
// from the printer's "InitDataBackup" seed.
//
// Buffers hold a zero-terminated text before enciphering and the stored form
// after; every byte of the buffer behind the result is zero, and a call that
// fails leaves the whole buffer zero with the result 0, so a plain password
// never stays in a field whose stored length says 0.
#pragma once

#include <common/credentials/cipher_keys.h>
#include <common/modeldata/vpd_reader.h>

#include <platform/result.h>
#include <platform/secret.h>
#include <platform/types.h>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

enum class CredentialCipherMode : int { None = 0, Des = 1, Aes = 2 };

struct UiEncryptionInfo {
  CredentialCipherMode mode = CredentialCipherMode::None;
  int32_t nEncKeyID = 0;
  int32_t nModelID = 0;
};

const UiEncryptionInfo& ui_encryption_info();
// From the table section "UI_Encryption": "Encryption" "AES" or "DES" (any
// other value: none), "EncKeyID" and "ModelID" as decimal numbers. Nothing
// changes when the section is missing or cannot be read.
void LoadUIEncryptionInfo(const VpdReader& reader);
// Back to no cipher, as at detach.
void reset_ui_encryption_info();
void set_ui_encryption_info(const UiEncryptionInfo& info);

// The key tables of the process: read on first use from cipherkeys.conf
// beside the module that holds this code; a refused file is reported once
// (OutputDebugStringW, line and reason only) and leaves no keys, so every
// encipher fails. Tests install their own tables.
void install_cipher_keys(CipherKeys keys);
// The key ids the key file gives a device type code name in AES mode (aes)
// or DES mode; none without usable keys or a row of that name.
struct EncKeyIds {
  int32_t key_id = 0;
  int32_t model_id = 0;
};
std::optional<EncKeyIds> FindEncKeyCodeIds(bool aes, std::string_view code);
// Whether the key tables can be used (reading them on first use); else why
// not, as the refused file gave it: its name, the line and the reason, never
// a value.
Status cipher_keys_usable();
// Wipes the tables and every per-printer passphrase; the next use reads the
// file again.
void unload_cipher_keys();

constexpr DWORD kDesStoredBytes = 72;
constexpr DWORD kDesMinBuffer = 73;
constexpr DWORD kAesBlock = 16;
constexpr DWORD kSeedBytes = 64;
constexpr DWORD kMinSeedBytes = 42;

// uiproc's export SetUIAesKeyInfo. The seed of the per-printer passphrase: four fresh GUIDs as printer data
// "InitDataBackup", only with key id 0 and only when the printer holds no
// usable seed yet (a new seed would orphan every value stored under the old).
void WriteUIAesKeySeed(HANDLE printer);
// The printer's 20-character passphrase, built once per process from its
// seed; none with a key id other than 0 or without a seed of 42 bytes or more.
std::optional<std::array<uint8_t, kPassphraseBytes>> GetUIAesKeyText(HANDLE printer);
// The passphrase from a seed of at least 42 bytes.
std::array<uint8_t, kPassphraseBytes> passphrase_from_seed(std::span<const uint8_t> seed);

// The stored length of the enciphered password, 0 when it cannot be stored:
// in mode none the buffer is wiped and nothing is kept.
DWORD EncryptUIPassword(HANDLE printer, BYTE* buffer, DWORD size);
DWORD DecryptUIPassword(HANDLE printer, BYTE* buffer, DWORD stored, DWORD size);
DWORD EncryptUIText(HANDLE printer, BYTE* buffer, DWORD size);
DWORD DecryptUIText(HANDLE printer, BYTE* buffer, DWORD stored, DWORD size);
// The longest plain text whose EncryptUIText form fits a field of size
// bytes in this process's mode (the padded AES form needs up to a block more).
DWORD UITextRoom(DWORD size);

// Workers, public for the job-ticket writer.
DWORD DesEncryptPassword(BYTE* buffer, DWORD size);
DWORD DesDecryptPassword(BYTE* buffer, DWORD stored, DWORD size);
// passphrase: none takes the table row of (key id, model id), else the
// default passphrase when key id is 0.
DWORD AesEncryptUIText(BYTE* buffer, DWORD size, const uint8_t* passphrase, int32_t key_id, int32_t model_id);
DWORD AesDecryptUIText(BYTE* buffer, DWORD stored, DWORD size, const uint8_t* passphrase, int32_t key_id,
                       int32_t model_id);

// The levels below: (key id, model id) from the tables, and the passphrase
// level (key = SHA-256 of its first ten bytes, IV = the first 16 bytes of
// SHA-256 of the last ten; pad bytes hold the pad length less one).
// DES over the whole 8-byte blocks of length bytes, with pad one block of
// eight 8s appended (the buffer must hold it); the stored length, 0 without
// keys or room.
DWORD DesEncryptWithKeyId(std::span<uint8_t> buffer, DWORD length, int32_t key_id, int32_t model_id, bool pad);
// Deciphers the whole blocks of stored; with unpad a zero byte goes where
// the padding begins. The number of bytes deciphered, 0 without keys.
DWORD DesDecryptWithKeyId(std::span<uint8_t> buffer, DWORD stored, int32_t key_id, int32_t model_id, bool unpad);
DWORD AesCbcEncryptPassphrase(std::span<uint8_t> buffer, DWORD length, std::span<const uint8_t, kPassphraseBytes> pass);
// 0 and the stored bytes cleared for a damaged form: not whole blocks, or
// padding that does not repeat its own value.
DWORD AesCbcDecryptPassphrase(std::span<uint8_t> buffer, DWORD stored, std::span<const uint8_t, kPassphraseBytes> pass);
void Sha256Digest(std::span<const uint8_t> data, std::span<uint8_t, 32> digest);

// Every comparison of a secret (typed against stored password) goes here.
bool SecretEquals(std::span<const uint8_t> a, std::span<const uint8_t> b);
