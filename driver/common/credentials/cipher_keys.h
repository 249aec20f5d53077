// The credential cipher's key material, read from "cipherkeys.conf" in the
// driver folder (mode 0600) rather than built into any library:
//
//   des KEYID MODELID HEX16     a DES key (16 hexadecimal digits, key order)
//   aes KEYID MODELID PASS20    an AES passphrase (20 printable characters)
//   default PASS20              the installation's default passphrase
//   snmp-community TEXT         the read community of device queries
//                               (optional; 1 to 63 printable characters)
//   aes-code NAME KEYID MODELID the key ids of a device type in AES mode
//   des-code NAME KEYID MODELID the same in DES mode (names of 1 to 15
//                               printable characters; at most 36 aes-code and
//                               23 des-code rows, looked up in file order)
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
#include <string_view>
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

// A device type's key ids for the job cipher.
struct EncKeyCodeRow {
  std::string szCode;  // 1 to 15 printable characters
  int32_t nKeyId = 0;
  int32_t nModelId = 0;
};
constexpr size_t kAesKeyCodeRows = 36;
constexpr size_t kDesKeyCodeRows = 23;
constexpr size_t kKeyCodeChars = 15;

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
  std::vector<EncKeyCodeRow> aes_codes;
  std::vector<EncKeyCodeRow> des_codes;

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
// The first row of codes whose name is code, letter case ignored; a shorter
// or longer name is another device's. Null for none.
const EncKeyCodeRow* FindEncKeyCode(const std::vector<EncKeyCodeRow>& codes, std::string_view code);
