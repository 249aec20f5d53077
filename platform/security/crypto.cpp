/*
 * Thin wrappers over Nettle for DES, AES-256, SHA-256 and a comparison of secrets. The ciphers
 * work in place on whole blocks and add no padding, so a caller pads first. Each call builds its
 * own key schedule, and the chaining value in iv is the only state that passes from one call to
 * the next.
 */
#include <platform/crypto.h>
#include <platform/secret.h>

#include <nettle/aes.h>
#include <nettle/cbc.h>
#include <nettle/des.h>
#include <nettle/memops.h>
#include <nettle/sha2.h>

namespace platform::crypto {

bool des_key_usable(std::span<const uint8_t, kDesKeyBytes> key) {
  // Nettle returns 1 for a good key and 0 for a weak or semi-weak one.
  Wiped<des_ctx> d;
  return des_set_key(&d.get(), key.data()) == 1;
}

bool des_ecb(std::span<const uint8_t, kDesKeyBytes> key, bool encipher, std::span<uint8_t> data) {
  // Checked before any work, so a refused buffer is unchanged: 20 bytes fail, 24 pass.
  if (data.size() % kDesBlockBytes != 0) return false;
  Wiped<des_ctx> d;
  if (des_set_key(&d.get(), key.data()) != 1) return false;
  if (encipher) des_encrypt(&d.get(), data.size(), data.data(), data.data());
  else des_decrypt(&d.get(), data.size(), data.data(), data.data());
  return true;
}

// Nettle leaves the last ciphertext block in iv, so a long message can be passed in consecutive
// pieces. A new message needs its iv set again.
bool aes256_cbc(std::span<const uint8_t, kAes256KeyBytes> key, std::span<uint8_t, kAesBlockBytes> iv, bool encipher,
                std::span<uint8_t> data) {
  if (data.size() % kAesBlockBytes != 0) return false;
  Wiped<aes256_ctx> a;
  if (encipher) {
    aes256_set_encrypt_key(&a.get(), key.data());
    cbc_encrypt(&a.get(), reinterpret_cast<nettle_cipher_func*>(&aes256_encrypt), AES_BLOCK_SIZE, iv.data(),
                data.size(), data.data(), data.data());
  } else {
    aes256_set_decrypt_key(&a.get(), key.data());
    cbc_decrypt(&a.get(), reinterpret_cast<nettle_cipher_func*>(&aes256_decrypt), AES_BLOCK_SIZE, iv.data(),
                data.size(), data.data(), data.data());
  }
  return true;
}

void sha256(std::span<const uint8_t> data, std::span<uint8_t, kSha256Bytes> digest) {
  Wiped<sha256_ctx> s;
  sha256_init(&s.get());
  sha256_update(&s.get(), data.size(), data.data());
  sha256_digest(&s.get(), digest.size(), digest.data());
}

bool secret_equals(std::span<const uint8_t> a, std::span<const uint8_t> b) {
  if (a.size() != b.size()) return false;
  // An empty span may hold a null pointer, so it never reaches the comparison.
  if (a.empty()) return true;
  return memeql_sec(a.data(), b.data(), a.size()) != 0;
}

}  // namespace platform::crypto
