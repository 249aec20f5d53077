/*
 * Encrypts and decrypts passwords and texts in place in the caller's field, with the cipher that
 * g_encryption selects. LoadUIEncryptionInfo or set_ui_encryption_info must set the mode and ids
 * before the four password and text calls switch on them. Keys come from KeyStore, which reads the
 * key file at the first need and remembers the outcome until install_cipher_keys or
 * unload_cipher_keys. In AES mode with key id 0 the passphrase is built from a seed in the
 * printer's data, which WriteUIAesKeySeed puts there, or else is the default one. The length
 * returned by an encrypting call is what the matching decrypting call takes as stored.
 */
#include <common/credentials/credential_cipher.h>

#include <common/host/basic_conversions.h>
#include <common/host/module_folder.h>
#include <platform/printer_info.h>
#include <common/modeldata/vpd_section.h>

#include <platform/com.h>
#include <platform/crypto.h>
#include <platform/loader.h>
#include <platform/secret.h>
#include <platform/spooler.h>
#include <platform/system.h>
#include <platform/text.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace {

namespace crypto = platform::crypto;

constexpr DWORD kKeyValueRow = 64;
constexpr DWORD kDesTextBytes = 64;
constexpr uint8_t kDesFill = '+';
constexpr int32_t kTextKeyId = 1;  // the AES row that texts use in DES mode
constexpr char16_t kSeedValue[] = u"InitDataBackup";

// Changing this between storing a field and reading it back makes the two steps use different keys
// or ciphers.
UiEncryptionInfo g_encryption;

// The key tables and the per-printer passphrases; pages, the job-ticket
// writer and spooler threads may reach them at once.
struct KeyStore {
  std::mutex lock;
  // Set by the first attempt, failed or not, so a missing or bad file is not read again on each
  // call; wipe_all clears it.
  bool tried = false;
  std::optional<CipherKeys> keys;
  std::string refusal;  // why the file gave no keys: line and reason only
  // Keyed by printer name and filled by GetUIAesKeyText; this is key material and so is wiped with
  // the tables.
  std::map<std::u16string, std::array<uint8_t, kPassphraseBytes>> passphrases;

  void wipe_all() {
    if (keys) keys->wipe();
    keys.reset();
    for (auto& [name, pass] : passphrases) platform::wipe(pass);
    passphrases.clear();
    tried = false;
    refusal.clear();
  }
};

KeyStore& store() {
  static KeyStore s;
  return s;
}

// Under the store's lock.
const CipherKeys* loaded_keys(KeyStore& s) {
  if (!s.tried) {
    s.tried = true;
    auto path = module_sibling_path(PLATFORM_THIS_MODULE(), kCipherKeysFile);
    Result<CipherKeys> keys = path ? read_cipher_keys(std::filesystem::path(platform::to_utf8(*path)))
                                   : Result<CipherKeys>(path.error());
    if (keys) {
      s.keys = std::move(*keys);
    } else {
      // The message names the line and the reason, never a value.
      s.refusal = keys.error().message;
      OutputDebugStringW(platform::to_utf16("credential cipher: " + s.refusal).c_str());
    }
  }
  // Tables without their end rows cannot answer a lookup.
  return s.keys && !s.keys->des.empty() && !s.keys->aes.empty() ? &*s.keys : nullptr;
}

// Copies of keys live in a Wiped the caller holds.
using DesKey = std::array<uint8_t, kDesKeyBytes>;
using Passphrase = std::array<uint8_t, kPassphraseBytes>;

// False when the key tables cannot be read.
bool des_key(int32_t key_id, int32_t model_id, DesKey& out) {
  KeyStore& s = store();
  std::lock_guard guard(s.lock);
  const CipherKeys* keys = loaded_keys(s);
  if (!keys) return false;
  // Copied under the lock, since install_cipher_keys or unload_cipher_keys may drop the tables
  // once it is released. An unknown id yields the end row's key, not false.
  out = DesFindKeyEntry(*keys, key_id, model_id).key;
  return true;
}

// The table row of a key id other than 0, else the given passphrase, else the
// default one; false when the key tables cannot be read.
bool aes_passphrase(const uint8_t* given, int32_t key_id, int32_t model_id, Passphrase& out) {
  // A given passphrase counts only with key id 0 and then needs no key file; with another id it is
  // ignored.
  if (key_id == 0 && given) {
    std::memcpy(out.data(), given, kPassphraseBytes);
    return true;
  }
  KeyStore& s = store();
  std::lock_guard guard(s.lock);
  const CipherKeys* keys = loaded_keys(s);
  if (!keys) return false;
  out = key_id != 0 ? AesFindKeyEntry(*keys, key_id, model_id).passphrase : keys->default_passphrase;
  return true;
}

size_t text_length(const BYTE* buffer, DWORD size) {
  // A field without a zero byte counts as full: the result is then size.
  return static_cast<size_t>(std::find(buffer, buffer + size, 0) - buffer);
}

void clear(std::span<uint8_t> bytes) { platform::wipe(bytes); }

// Zero behind the result; on failure the whole field.
DWORD finish(BYTE* buffer, DWORD size, DWORD result) {
  // Result 0 clears the whole field; result 16 in a field of 40 keeps 16 bytes and clears 24.
  const DWORD keep = std::min(result, size);
  clear(std::span<uint8_t>(buffer + keep, size - keep));
  return keep;
}

std::optional<std::u16string> printer_name(HANDLE printer) {
  const auto info = PrinterInfoBuffer::query<PRINTER_INFO_2W>(printer, 2);
  if (!info || !info->as<PRINTER_INFO_2W>().pPrinterName) return std::nullopt;
  // Copied, because the name lies in the buffer that info releases on return.
  return std::u16string(info->as<PRINTER_INFO_2W>().pPrinterName);
}

// SHA-256 of the first ten passphrase bytes gives the key, that of the last ten the IV. Nothing
// besides the passphrase is needed to decrypt, and changing either half makes stored values
// unreadable.
struct Derived {
  std::array<uint8_t, crypto::kAes256KeyBytes> key{};
  std::array<uint8_t, crypto::kSha256Bytes> iv{};  // first 16 bytes used
  explicit Derived(std::span<const uint8_t, kPassphraseBytes> pass) {
    crypto::sha256(pass.first<10>(), key);
    crypto::sha256(pass.last<10>(), iv);
  }
  ~Derived() {
    platform::wipe(key);
    platform::wipe(iv);
  }
  std::span<uint8_t, crypto::kAesBlockBytes> iv_block() { return std::span(iv).first<crypto::kAesBlockBytes>(); }
};

}  // namespace

const UiEncryptionInfo& ui_encryption_info() { return g_encryption; }
void set_ui_encryption_info(const UiEncryptionInfo& info) { g_encryption = info; }
void reset_ui_encryption_info() { g_encryption = {}; }

void LoadUIEncryptionInfo(const VpdReader& reader) {
  auto section = vpd_find_section(reader, "UI_Encryption");
  // Without the section, or when its rows cannot be read, the earlier settings stay; so does each
  // setting whose row is absent.
  if (!section || !*section) return;
  auto rows = vpd_read_table(reader, **section, kKeyValueRow);
  if (!rows) return;
  for (const auto& row : *rows) {
    if (platform::iequals_ascii(row.key, "Encryption")) {
      g_encryption.mode = platform::iequals_ascii(row.value, "AES")   ? CredentialCipherMode::Aes
                          : platform::iequals_ascii(row.value, "DES") ? CredentialCipherMode::Des
                                                                      : CredentialCipherMode::None;
    } else if (platform::iequals_ascii(row.key, "EncKeyID")) {
      // ParseIntA stops at the first non-digit, so "12x" is 12 and text without digits is 0, which
      // in AES mode selects the printer's own passphrase.
      g_encryption.nEncKeyID = ParseIntA(row.value);
    } else if (platform::iequals_ascii(row.key, "ModelID")) {
      g_encryption.nModelID = ParseIntA(row.value);
    }
  }
}

void install_cipher_keys(CipherKeys keys) {
  KeyStore& s = store();
  std::lock_guard guard(s.lock);
  s.wipe_all();
  s.keys = std::move(keys);
  // wipe_all cleared tried; left false, the next lookup would read the file in place of the
  // installed tables.
  s.tried = true;
}

std::optional<EncKeyIds> FindEncKeyCodeIds(bool aes, std::string_view code) {
  KeyStore& s = store();
  std::lock_guard guard(s.lock);
  const CipherKeys* keys = loaded_keys(s);
  if (!keys) return std::nullopt;
  const EncKeyCodeRow* row = FindEncKeyCode(aes ? keys->aes_codes : keys->des_codes, code);
  if (!row) return std::nullopt;
  // Returned by value, so nothing points into the tables after the lock is released.
  return EncKeyIds{row->nKeyId, row->nModelId};
}

Status cipher_keys_usable() {
  KeyStore& s = store();
  std::lock_guard guard(s.lock);
  // This may be the call that reads the file. The refusal is empty when the tables came from
  // install_cipher_keys and one of them has no rows.
  if (loaded_keys(s)) return {};
  return Error::win32(ERROR_INVALID_DATA,
                      s.refusal.empty() ? std::string("cipherkeys.conf: a key table has no end row") : s.refusal);
}

void unload_cipher_keys() {
  KeyStore& s = store();
  std::lock_guard guard(s.lock);
  s.wipe_all();
}

void Sha256Digest(std::span<const uint8_t> data, std::span<uint8_t, 32> digest) { crypto::sha256(data, digest); }

bool SecretEquals(std::span<const uint8_t> a, std::span<const uint8_t> b) { return crypto::secret_equals(a, b); }

std::array<uint8_t, kPassphraseBytes> passphrase_from_seed(std::span<const uint8_t> seed) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::array<uint8_t, kPassphraseBytes> pass{};
  const size_t n = seed.size();
  // Adds the i-th byte from the front to the i-th from the back, modulo 256, and writes two
  // hexadecimal digits: 0xF0 + 0x25 = 0x115 is kept as 0x15 and becomes "15". A seed under
  // kMinSeedBytes skips the loop and leaves zero bytes, so GetUIAesKeyText checks the size first.
  for (size_t i = 0; i < kPassphraseBytes / 2 && n >= kMinSeedBytes; ++i) {
    const uint8_t b = static_cast<uint8_t>(seed[i] + seed[n - 1 - i]);
    pass[2 * i] = static_cast<uint8_t>(kHex[b >> 4]);
    pass[2 * i + 1] = static_cast<uint8_t>(kHex[b & 15]);
  }
  return pass;
}

void WriteUIAesKeySeed(HANDLE printer) {
  if (!printer || g_encryption.nEncKeyID != 0) return;
  DWORD type = 0, needed = 0;
  const DWORD rc = GetPrinterDataW(printer, kSeedValue, &type, nullptr, 0, &needed);
  // A seed that is long enough is kept: a new one would change the passphrase and make values
  // stored under the old one unreadable.
  if ((rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA) && needed >= kMinSeedBytes) return;
  platform::SecretBytes seed(kSeedBytes);
  for (DWORD i = 0; i < kSeedBytes / sizeof(GUID); ++i) {
    GUID g{};
    // Returns before the write, so a half-filled seed does not reach the printer.
    if (FAILED(CoCreateGuid(&g))) return;
    std::memcpy(seed.data() + i * sizeof(GUID), &g, sizeof g);
    platform::wipe(&g, sizeof g);
  }
  // A failed write leaves the printer on the default passphrase; nobody is
  // told, as before.
  SetPrinterDataW(printer, kSeedValue, REG_BINARY, seed.data(), kSeedBytes);
}

std::optional<std::array<uint8_t, kPassphraseBytes>> GetUIAesKeyText(HANDLE printer) {
  if (!printer || g_encryption.nEncKeyID != 0) return std::nullopt;
  const auto name = printer_name(printer);
  if (!name) return std::nullopt;
  KeyStore& s = store();
  {
    std::lock_guard guard(s.lock);
    // A cached passphrase is used until the store is wiped, so a seed rewritten in the meantime is
    // not noticed.
    if (auto it = s.passphrases.find(*name); it != s.passphrases.end()) return it->second;
  }
  DWORD type = 0, needed = 0;
  // Asked without the lock, so a slow spooler call does not hold up key lookups of other threads.
  // The null buffer fetches only the size.
  DWORD rc = GetPrinterDataW(printer, kSeedValue, &type, nullptr, 0, &needed);
  if ((rc != ERROR_SUCCESS && rc != ERROR_MORE_DATA) || needed < kMinSeedBytes) return std::nullopt;
  platform::SecretBytes seed(needed);
  rc = GetPrinterDataW(printer, kSeedValue, &type, seed.data(), needed, &needed);
  // The value may have changed since its size was asked, so the second answer is checked again.
  if (rc != ERROR_SUCCESS || needed < kMinSeedBytes || needed > seed.size()) return std::nullopt;
  // Cut to the bytes read: passphrase_from_seed also counts from the end, and leftover bytes there
  // would change the result.
  seed.resize(needed);
  const auto pass = passphrase_from_seed(seed.span());
  std::lock_guard guard(s.lock);
  // Two threads build the same value; the first one stays.
  return s.passphrases.emplace(*name, pass).first->second;
}

DWORD DesEncryptWithKeyId(std::span<uint8_t> buffer, DWORD length, int32_t key_id, int32_t model_id, bool pad) {
  // 64 bytes of text with pad give 72 stored bytes. Only whole blocks are accepted, so the padding
  // is a full block of eight bytes of value 8.
  const size_t stored = size_t(length) + (pad ? crypto::kDesBlockBytes : 0);
  if (length % crypto::kDesBlockBytes != 0 || stored > buffer.size()) return 0;
  platform::Wiped<DesKey> key;
  if (!des_key(key_id, model_id, *key)) return 0;
  if (pad) std::fill_n(buffer.begin() + length, crypto::kDesBlockBytes, uint8_t{8});
  if (!crypto::des_ecb(*key, true, buffer.first(stored))) return 0;
  return static_cast<DWORD>(stored);
}

DWORD DesDecryptWithKeyId(std::span<uint8_t> buffer, DWORD stored, int32_t key_id, int32_t model_id, bool unpad) {
  // Rounds down to whole blocks: 70 stored bytes are handled as 64.
  const size_t blocks = std::min<size_t>(stored, buffer.size()) / crypto::kDesBlockBytes * crypto::kDesBlockBytes;
  if (blocks == 0) return 0;
  platform::Wiped<DesKey> key;
  if (!des_key(key_id, model_id, *key) || !crypto::des_ecb(*key, false, buffer.first(blocks))) return 0;
  if (unpad) {
    const uint8_t v = buffer[blocks - 1];
    // The text is ended, not shortened: with 72 bytes and v = 8 a zero goes to buffer[64], while
    // the return value stays 72.
    if (v >= 1 && v <= 8) buffer[blocks - v] = 0;
  }
  return static_cast<DWORD>(blocks);
}

DWORD DesEncryptPassword(BYTE* buffer, DWORD size) {
  if (!buffer) return 0;
  // The result is copied back into buffer, so kDesMinBuffer has to cover its 72 bytes. A smaller
  // field is wiped rather than left in plain text.
  if (size < kDesMinBuffer) return finish(buffer, size, 0);
  platform::SecretBytes work(kDesStoredBytes);
  const size_t length = std::min<size_t>(text_length(buffer, size), kDesTextBytes);
  std::memcpy(work.data(), buffer, length);
  // "abc" becomes those three characters and 61 fill characters, so the stored length does not
  // depend on the password. Text beyond 64 bytes is cut.
  std::fill(work.data() + length, work.data() + kDesTextBytes, kDesFill);
  const DWORD stored = DesEncryptWithKeyId(work.span(), kDesTextBytes, g_encryption.nEncKeyID,
                                           g_encryption.nModelID, true);
  if (stored == 0) return finish(buffer, size, 0);
  std::memcpy(buffer, work.data(), stored);
  return finish(buffer, size, stored);
}

DWORD DesDecryptPassword(BYTE* buffer, DWORD stored, DWORD size) {
  if (!buffer || stored == 0) return 0;
  const DWORD done = DesDecryptWithKeyId(std::span<uint8_t>(buffer, size), stored, g_encryption.nEncKeyID,
                                         g_encryption.nModelID, true);
  if (done == 0) return finish(buffer, size, 0);
  // The fill ends the text; a DES-mode password cannot hold '+'.
  size_t end = 0;
  while (end < done && buffer[end] != 0 && buffer[end] != kDesFill) ++end;
  // For "abc" this returns 3 and clears the fill and padding behind it.
  return finish(buffer, size, static_cast<DWORD>(end));
}

DWORD AesCbcEncryptPassphrase(std::span<uint8_t> buffer, DWORD length, std::span<const uint8_t, kPassphraseBytes> pass) {
  // Rounds up to the next block and adds a whole one when length already fills its last: 5 gives
  // 16, 16 gives 32. A 16-byte field therefore holds at most 15 characters.
  const size_t padded = (size_t(length) / kAesBlock + 1) * kAesBlock;
  if (padded > buffer.size() || length > buffer.size()) return 0;
  platform::SecretBytes work(padded);
  std::memcpy(work.data(), buffer.data(), length);
  // Each pad byte is the pad length less one: 5 bytes of text get 11 bytes of value 10.
  // AesCbcDecryptPassphrase expects exactly this form.
  std::fill(work.data() + length, work.data() + padded, static_cast<uint8_t>(padded - length - 1));
  Derived d(pass);
  if (!crypto::aes256_cbc(d.key, d.iv_block(), true, work.span())) return 0;
  std::memcpy(buffer.data(), work.data(), padded);
  return static_cast<DWORD>(padded);
}

DWORD AesCbcDecryptPassphrase(std::span<uint8_t> buffer, DWORD stored, std::span<const uint8_t, kPassphraseBytes> pass) {
  if (stored == 0 || stored % kAesBlock != 0 || stored > buffer.size()) {
    clear(buffer.first(std::min<size_t>(stored, buffer.size())));
    return 0;
  }
  platform::SecretBytes work(stored);
  std::memcpy(work.data(), buffer.data(), stored);
  Derived d(pass);
  // On this path buffer still holds the stored bytes; AesDecryptUIText clears them through finish.
  if (!crypto::aes256_cbc(d.key, d.iv_block(), false, work.span())) return 0;
  const uint8_t v = work.data()[stored - 1];
  // Every pad byte repeats the pad length less one; anything else is a
  // damaged value, not a text.
  uint8_t bad = v >= kAesBlock ? 1 : 0;
  if (!bad)
    for (DWORD i = stored - 1 - v; i < stored; ++i) bad |= static_cast<uint8_t>(work.data()[i] ^ v);
  // With 32 stored bytes and v = 10, bytes 21 to 31 must all be 10, and the text is 32 - 10 - 1 =
  // 21 bytes long. Because v is below one block here, neither the loop start nor the length can
  // drop below zero.
  if (bad) {
    clear(buffer.first(stored));
    return 0;
  }
  const DWORD length = stored - v - 1;
  std::memcpy(buffer.data(), work.data(), length);
  clear(buffer.subspan(length, stored - length));
  return length;
}

DWORD AesEncryptUIText(BYTE* buffer, DWORD size, const uint8_t* passphrase, int32_t key_id, int32_t model_id) {
  if (!buffer) return 0;
  platform::Wiped<Passphrase> pass;
  if (!aes_passphrase(passphrase, key_id, model_id, *pass)) return finish(buffer, size, 0);
  const DWORD length = static_cast<DWORD>(text_length(buffer, size));
  // A text that leaves no room for padding gives 0, and finish then wipes the field, so plain text
  // is not left where a stored value is expected.
  return finish(buffer, size, AesCbcEncryptPassphrase(std::span<uint8_t>(buffer, size), length, *pass));
}

DWORD AesDecryptUIText(BYTE* buffer, DWORD stored, DWORD size, const uint8_t* passphrase, int32_t key_id,
                       int32_t model_id) {
  // Nothing stored leaves the field untouched, unlike a failed decryption, which clears it.
  if (!buffer || stored == 0) return 0;
  platform::Wiped<Passphrase> pass;
  if (!aes_passphrase(passphrase, key_id, model_id, *pass)) return finish(buffer, size, 0);
  // A stored length beyond the field is damage: only the field is touched.
  const DWORD n = std::min(stored, size);
  return finish(buffer, size, AesCbcDecryptPassphrase(std::span<uint8_t>(buffer, size), n, *pass));
}

namespace {

DWORD aes_for_printer(HANDLE printer, BYTE* buffer, DWORD stored, DWORD size, bool encipher) {
  // With another key id the table row applies and the seed is not consulted. Without a usable seed
  // own stays empty, and aes_passphrase falls back to the default.
  auto own = g_encryption.nEncKeyID == 0 ? GetUIAesKeyText(printer) : std::nullopt;
  platform::Wiped<Passphrase> pass;
  if (own) {
    *pass = *own;
    // Wiping the bytes does not empty the optional, so own still tells below whether pass was
    // filled.
    platform::wipe(*own);
  }
  const uint8_t* given = own ? pass->data() : nullptr;
  // stored matters only when decrypting; the encrypting callers pass 0.
  return encipher ? AesEncryptUIText(buffer, size, given, g_encryption.nEncKeyID, g_encryption.nModelID)
                  : AesDecryptUIText(buffer, stored, size, given, g_encryption.nEncKeyID, g_encryption.nModelID);
}

DWORD plain_length(BYTE* buffer, DWORD size) {
  return finish(buffer, size, static_cast<DWORD>(text_length(buffer, size)));
}

}  // namespace

DWORD EncryptUIPassword(HANDLE printer, BYTE* buffer, DWORD size) {
  if (!buffer) return 0;
  switch (g_encryption.mode) {
    case CredentialCipherMode::Des: return DesEncryptPassword(buffer, size);
    case CredentialCipherMode::Aes: return aes_for_printer(printer, buffer, 0, size, true);
    default:
      // A model without a cipher keeps no password: the text is wiped so that
      // a caller storing the buffer whatever the length stores nothing.
      platform::wipe(buffer, size);
      return 0;
  }
}

DWORD DecryptUIPassword(HANDLE printer, BYTE* buffer, DWORD stored, DWORD size) {
  if (!buffer) return 0;
  switch (g_encryption.mode) {
    case CredentialCipherMode::Des: return DesDecryptPassword(buffer, stored, size);
    case CredentialCipherMode::Aes: return aes_for_printer(printer, buffer, stored, size, false);
    // With no cipher the stored length is ignored and the field is read as plain text up to its
    // first zero.
    default: return plain_length(buffer, size);
  }
}

DWORD EncryptUIText(HANDLE printer, BYTE* buffer, DWORD size) {
  if (!buffer) return 0;
  switch (g_encryption.mode) {
    // Texts use AES even in DES mode, since the DES password path cuts at 64 bytes and ends at the
    // first '+'. Model id 0 takes the first row of kTextKeyId, whatever g_encryption's ids are.
    case CredentialCipherMode::Des: return AesEncryptUIText(buffer, size, nullptr, kTextKeyId, 0);
    case CredentialCipherMode::Aes: return aes_for_printer(printer, buffer, 0, size, true);
    default: return plain_length(buffer, size);
  }
}

DWORD DecryptUIText(HANDLE printer, BYTE* buffer, DWORD stored, DWORD size) {
  if (!buffer) return 0;
  switch (g_encryption.mode) {
    // Must name the same key id and model id as EncryptUIText, or stored texts no longer decrypt.
    case CredentialCipherMode::Des: return AesDecryptUIText(buffer, stored, size, nullptr, kTextKeyId, 0);
    case CredentialCipherMode::Aes: return aes_for_printer(printer, buffer, stored, size, false);
    default: return plain_length(buffer, size);
  }
}

DWORD UITextRoom(DWORD size) {
  // Keeps size - 1 below from wrapping to a huge value.
  if (size == 0) return 0;
  if (g_encryption.mode == CredentialCipherMode::None) return size - 1;
  // One byte of the last whole block is kept for padding: a field of 40 gives 32 - 1 = 31
  // characters, which pad to 32 and fit. Below one block no text can be stored.
  return size < kAesBlock ? 0 : size / kAesBlock * kAesBlock - 1;
}
