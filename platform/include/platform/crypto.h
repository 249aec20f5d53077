// Block ciphers, the digest and constant-time comparison for the driver's
// credential cipher, over the system's crypto library. Every context and key
// schedule is wiped before a call returns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace platform::crypto {

constexpr size_t kDesBlockBytes = 8;
constexpr size_t kDesKeyBytes = 8;
constexpr size_t kAesBlockBytes = 16;
constexpr size_t kAes256KeyBytes = 32;
constexpr size_t kSha256Bytes = 32;

// False for the weak and semi-weak DES keys (parity bits are ignored).
bool des_key_usable(std::span<const uint8_t, kDesKeyBytes> key);
// DES, block by block (ECB), in place over whole 8-byte blocks. False, data
// untouched, for a weak key or a length that is not a multiple of 8.
bool des_ecb(std::span<const uint8_t, kDesKeyBytes> key, bool encipher, std::span<uint8_t> data);

// AES-256 in CBC mode, in place over whole 16-byte blocks; iv is left holding
// the last chaining value. False, data untouched, for a partial block.
bool aes256_cbc(std::span<const uint8_t, kAes256KeyBytes> key, std::span<uint8_t, kAesBlockBytes> iv, bool encipher,
                std::span<uint8_t> data);

void sha256(std::span<const uint8_t> data, std::span<uint8_t, kSha256Bytes> digest);

// Equal lengths and bytes, in a time that does not depend on where they differ.
bool secret_equals(std::span<const uint8_t> a, std::span<const uint8_t> b);

}  // namespace platform::crypto
