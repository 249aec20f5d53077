// The credential cipher's key material, read from "cipherkeys.conf" in the
// driver folder (mode 0600) rather than built into any library:
//
//   des KEYID MODELID HEX16     a DES key (16 hexadecimal digits, key order)
//   aes KEYID MODELID PASS20    an AES passphrase (20 printable characters)
//   default PASS20              the installation's default passphrase
//   snmp-community TEXT         the read community of device queries
//                               (optional; 1 to 63 printable characters)
//
// Each table is closed by its row of key id -1 and model id -1, whose key is
// the fallback of a lookup that finds nothing; rows of one key id stand
// together. '#' starts a comment line. A bad file is refused whole, with
// "cipherkeys.conf:LINE: reason"; no message ever holds a value.
#pragma once

#include <platform/result.h>
#include <platform/secret.h>
#include <platform/types.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

constexpr size_t kDesKeyBytes = 8;
constexpr size_t kPassphraseBytes = 20;
constexpr size_t kMaxCommunityChars = 63;
constexpr char16_t kCipherKeysFile[] = u"cipherkeys.conf";

struct DesKeyRow {
  int32_t nKeyId = 0;
  int32_t nModelId = 0;
  std::array<uint8_t, kDesKeyBytes> key{};
};

struct AesKeyRow {
  int32_t nKeyId = 0;
  int32_t nModelId = 0;
  std::array<uint8_t, kPassphraseBytes> passphrase{};
};

// Move-only; every key byte is wiped when the tables go.
class CipherKeys {
 public:
  CipherKeys() = default;
  CipherKeys(CipherKeys&&) noexcept = default;
  CipherKeys& operator=(CipherKeys&& o) noexcept;
  CipherKeys(const CipherKeys&) = delete;
  CipherKeys& operator=(const CipherKeys&) = delete;
  ~CipherKeys() { wipe(); }

  std::vector<DesKeyRow> des;  // end row last
  std::vector<AesKeyRow> aes;  // end row last
  std::array<uint8_t, kPassphraseBytes> default_passphrase{};
  std::string snmp_community;  // empty: the file names none

  void wipe();
};

// The text of a key file; errors name the line and the reason only.
Result<CipherKeys> parse_cipher_keys(std::span<const uint8_t> text);
// Through platform::read_private_file: a file of another user, or one that
// others may read or write, is refused.
Result<CipherKeys> read_cipher_keys(const std::filesystem::path& path);

// Both tables' lookup: the first row of the key id (none: the end row); with
// model id 0 that row, else the first row of that key id with the model id
// (none: the end row).
const DesKeyRow& DesFindKeyEntry(const CipherKeys& keys, int32_t key_id, int32_t model_id);
const AesKeyRow& AesFindKeyEntry(const CipherKeys& keys, int32_t key_id, int32_t model_id);
