// Known answers from tests/cipher/known_answers.sh (openssl and python3's
// cryptography module agree on every one).
#include "cipher_fixture.h"

#include <common/credentials/cipher_keys.h>
#include <common/credentials/credential_cipher.h>

#include <platform/crypto.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

using cipher_testing::bytes_of;
using cipher_testing::hex;
using cipher_testing::kAes16;
using cipher_testing::kAesAbcde;

// Checks the password and text ciphers against fixed cipher texts, then covers round trips, key
// choice and damaged input. The fixture installs one set of key tables for the process, and tests
// of the UI functions pick a mode, key and model with use() before they call them. Those functions
// work in place on a field of fixed size and return a length, with 0 for a refusal. Other expected
// AES forms come from the passphrase-level call or from raw SHA-256 and AES, so the UI layer is
// measured against the layers below it.
constexpr std::string_view kTestKeys =
    "des 5 0 133457799BBCDFF1\n"
    "des 5 77 0E329232EA6D0D73\n"
    "des -1 -1 A1B2C3D4E5F60718\n"
    "aes 1 0 TextRowPassphrase001\n"
    "aes 3 0 KeyThreeModelZero001\n"
    "aes 3 6275 KeyThreeModel6275001\n"
    "aes -1 -1 EndRowFallbackPass01\n"
    "default 58203716494285061739\n";

// Eight-byte cipher blocks in hex. The DES form of "secret" is this block, then the fill block
// seven times, then the pad block: 8 + 56 + 8 = 72 bytes.
constexpr std::string_view kDesSecret = "de334f1641de498f";
constexpr std::string_view kDesFill = "b73fe1141b3b471e";
constexpr std::string_view kDesPad = "fdf2e174492922f8";

// Key tables and mode belong to the process, not to the fixture object, so TearDown has to clear
// both or the next test would start with the keys and mode of this one.
class CipherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto keys = parse_cipher_keys(bytes_of(kTestKeys));
    // The result holds either keys or an error, so this check must come before the dereference
    // below. A fatal failure in SetUp also keeps the test body from running.
    ASSERT_TRUE(keys) << keys.error().message;
    install_cipher_keys(std::move(*keys));
  }
  void TearDown() override {
    unload_cipher_keys();
    reset_ui_encryption_info();
  }
  static void use(CredentialCipherMode mode, int32_t key_id, int32_t model_id = 0) {
    set_ui_encryption_info({mode, key_id, model_id});
  }
};

// Builds the fixed-size field that the ciphers work on: text first, zeros after it. Text longer
// than the field is cut, and text that fills it exactly leaves no terminating zero.
std::vector<uint8_t> field(std::string_view text, size_t size) {
  std::vector<uint8_t> f(size, 0);
  std::memcpy(f.data(), text.data(), std::min(text.size(), size));
  return f;
}

// The form that a passphrase gives a text, straight from the passphrase level.
std::vector<uint8_t> aes_form(std::string_view text, std::string_view pass) {
  std::vector<uint8_t> buf = field(text, 512);
  std::array<uint8_t, kPassphraseBytes> p{};
  // Copies a full kPassphraseBytes without looking at the length of pass, so a caller must hand
  // over at least that many characters.
  std::memcpy(p.data(), pass.data(), p.size());
  const DWORD n = AesCbcEncryptPassphrase(buf, static_cast<DWORD>(text.size()), p);
  // Dropping everything after the stored length lets callers compare whole vectors, length
  // included.
  buf.resize(n);
  return buf;
}

TEST(CipherLibrary, DigestAndSeedPassphrase) {
  std::array<uint8_t, 32> d{};
  // The ten characters hashed here are the first half of the default passphrase, so this digest is
  // also the AES key that the padding tests derive.
  Sha256Digest(bytes_of("5820371649"), d);
  EXPECT_EQ(std::vector<uint8_t>(d.begin(), d.end()),
            hex("a56cb06f81a4b55c85de3cc7b42de446013002ed14141d617db4e9f65697ac3f"));
  std::vector<uint8_t> seed(64);
  // A fixed pattern of squares modulo 256: 0, 1, 4, 9 and so on, back to 0 at index 16. The
  // expected passphrase below depends on each of these bytes staying as it is.
  for (size_t i = 0; i < seed.size(); ++i) seed[i] = static_cast<uint8_t>(i * i % 256);
  const auto pass = passphrase_from_seed(seed);
  EXPECT_EQ(std::string(pass.begin(), pass.end()), "81058D19A93DD57111B5");
  EXPECT_TRUE(SecretEquals(bytes_of("abc"), bytes_of("abc")));
  EXPECT_FALSE(SecretEquals(bytes_of("abc"), bytes_of("abd")));
  // Inputs of different length must compare unequal even though the shorter one is a prefix of the
  // longer.
  EXPECT_FALSE(SecretEquals(bytes_of("abc"), bytes_of("abcd")));
}

TEST_F(CipherTest, DesPasswordKnownAnswerAndRoundTrip) {
  use(CredentialCipherMode::Des, 5);
  // A 79-character text in the 81-byte field: nothing of it may stay behind
  // the 72 stored bytes.
  const std::string long_text(79, 'x');
  // The text that comes back may be shorter than the text put in: it is cut to 64 characters, and
  // "pass+word" ends before its plus sign.
  const struct {
    std::string text;
    std::string back;
  } cases[] = {{"secret", "secret"}, {"", ""}, {std::string(70, 'a'), std::string(64, 'a')},
               {long_text, std::string(64, 'x')}, {"pass+word", "pass"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto buf = field(c.text, 81);
    // The stored length is the same for each text, the empty one included. The check is fatal
    // because the steps below rely on 72 stored bytes.
    ASSERT_EQ(EncryptUIPassword(nullptr, buf.data(), 81), kDesStoredBytes);
    EXPECT_TRUE(std::all_of(buf.begin() + 72, buf.end(), [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(DecryptUIPassword(nullptr, buf.data(), 72, 81), c.back.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buf.data())), c.back);
    // Deciphering must also clear what follows the text. For "pass+word" that covers bytes 4 to
    // 80, so no trace of "+word" may remain.
    EXPECT_TRUE(std::all_of(buf.begin() + static_cast<long>(c.back.size()), buf.end(), [](uint8_t b) { return b == 0; }));
  }
  // 73 bytes is the smallest field that DES accepts: the 72 stored bytes and one more.
  auto buf = field("secret", 73);
  ASSERT_EQ(DesEncryptPassword(buf.data(), 73), 72u);
  std::string expect = std::string(kDesSecret);
  for (int i = 0; i < 7; ++i) expect += kDesFill;
  expect += kDesPad;
  buf.resize(72);
  EXPECT_EQ(buf, hex(expect));
}

TEST_F(CipherTest, AesKnownAnswersWithTheDefaultPassphrase) {
  use(CredentialCipherMode::Aes, 0);
  const struct {
    std::string_view text;
    std::string_view form;
  } cases[] = {{"abcde", kAesAbcde}, {"0123456789abcdef", kAes16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto buf = field(c.text, 81);
    const DWORD n = EncryptUIPassword(nullptr, buf.data(), 81);
    // Two hex digits make one byte, so the forms are 16 and 32 bytes long. The 16-character text
    // needs 32 because padding is added even when the text already fills its block.
    ASSERT_EQ(n, c.form.size() / 2);
    EXPECT_EQ(std::vector<uint8_t>(buf.begin(), buf.begin() + n), hex(c.form));
    EXPECT_TRUE(std::all_of(buf.begin() + n, buf.end(), [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(DecryptUIPassword(nullptr, buf.data(), n, 81), c.text.size());
    EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(buf.data())), c.text);
  }
}

TEST_F(CipherTest, PaddingHoldsItsLengthLessOne) {
  // The pad value is the number of pad bytes less one. A text of 5 gets 11 bytes of value 10, a
  // text of 15 gets one byte of 0, and a text of 16 gets a further block of 16 bytes of 15.
  const struct {
    size_t length;
    size_t stored;
    uint8_t pad;
  } cases[] = {{5, 16, 10}, {16, 32, 15}, {15, 16, 0}, {0, 16, 15}, {63, 64, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    std::vector<uint8_t> buf = field(std::string(c.length, 'p'), 80);
    std::array<uint8_t, kPassphraseBytes> pass{};
    std::memcpy(pass.data(), "58203716494285061739", 20);
    ASSERT_EQ(AesCbcEncryptPassphrase(buf, static_cast<DWORD>(c.length), pass), c.stored);
    std::array<uint8_t, 32> key{}, iv{};
    // The passphrase is split in two: SHA-256 of its first ten bytes is the key, and the first 16
    // bytes of SHA-256 of its last ten are the initial vector.
    platform::crypto::sha256(std::span(pass).first<10>(), key);
    platform::crypto::sha256(std::span(pass).last<10>(), iv);
    // The raw cipher call deciphers without removing padding, which leaves the pad bytes in the
    // buffer for the check below.
    ASSERT_TRUE(platform::crypto::aes256_cbc(key, std::span(iv).first<16>(), false, std::span(buf).first(c.stored)));
    EXPECT_TRUE(std::all_of(buf.begin() + static_cast<long>(c.length), buf.begin() + static_cast<long>(c.stored),
                            [&](uint8_t b) { return b == c.pad; }));
  }
}

TEST_F(CipherTest, KeyChoiceByKeySource) {
  // Each row names the passphrase that the key choice should end at. The test enciphers through
  // the UI call and compares with aes_form under that passphrase, so a wrong choice shows up as a
  // different cipher text.
  const struct {
    const char* name;
    CredentialCipherMode mode;
    int32_t key_id, model_id;
    bool text;  // EncryptUIText rather than EncryptUIPassword
    std::string_view passphrase;
  } cases[] = {
      {"row of key and model", CredentialCipherMode::Aes, 3, 6275, false, "KeyThreeModel6275001"},
      {"model 0 takes the key's first row", CredentialCipherMode::Aes, 3, 0, false, "KeyThreeModelZero001"},
      {"unknown model: end row", CredentialCipherMode::Aes, 3, 9, false, "EndRowFallbackPass01"},
      {"unknown key: end row", CredentialCipherMode::Aes, 42, 0, false, "EndRowFallbackPass01"},
      {"key 0 without a seed: default", CredentialCipherMode::Aes, 0, 6275, false, "58203716494285061739"},
      {"texts in DES mode: row of key 1", CredentialCipherMode::Des, 5, 0, true, "TextRowPassphrase001"},
      {"texts in AES mode follow passwords", CredentialCipherMode::Aes, 3, 6275, true, "KeyThreeModel6275001"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    use(c.mode, c.key_id, c.model_id);
    auto buf = field("Answer 42", 49);
    const DWORD n = c.text ? EncryptUIText(nullptr, buf.data(), 49) : EncryptUIPassword(nullptr, buf.data(), 49);
    buf.resize(n);
    EXPECT_EQ(buf, aes_form("Answer 42", c.passphrase));
  }
  // DES rows: model 77 of key 5 is another key than model 0.
  use(CredentialCipherMode::Des, 5, 0);
  // The same plain text goes in three times, so only the key can make the results differ. Failed
  // calls would leave zeros in more than one field, and the comparisons would catch that as well.
  auto a = field("same", 73), b = field("same", 73), e = field("same", 73);
  EncryptUIPassword(nullptr, a.data(), 73);
  use(CredentialCipherMode::Des, 5, 77);
  EncryptUIPassword(nullptr, b.data(), 73);
  // Key 9 has no DES row of its own, so the end row serves it, and that row's key differs from
  // both rows of key 5.
  use(CredentialCipherMode::Des, 9, 0);
  EncryptUIPassword(nullptr, e.data(), 73);
  EXPECT_NE(a, b);
  EXPECT_NE(a, e);
  EXPECT_NE(b, e);
}

TEST_F(CipherTest, ModeNoneStoresNoPasswordAndKeepsTextsPlain) {
  use(CredentialCipherMode::None, 0);
  // A password cannot be stored without a cipher: length 0 and the buffer
  // wiped, so a caller that stores the buffer anyway stores nothing.
  auto secret = field("s3cret", 16);
  EXPECT_EQ(EncryptUIPassword(nullptr, secret.data(), 16), 0u);
  EXPECT_EQ(secret, std::vector<uint8_t>(16, 0));
  auto buf = field("plain", 16);
  // In this mode the stored length is not used: 99 is past the field and 0 is passed further down,
  // yet both calls return 5, the length of the plain text in the buffer.
  EXPECT_EQ(DecryptUIPassword(nullptr, buf.data(), 99, 16), 5u);
  EXPECT_EQ(EncryptUIText(nullptr, buf.data(), 16), 5u);
  EXPECT_EQ(DecryptUIText(nullptr, buf.data(), 0, 16), 5u);
  EXPECT_EQ(EncryptUIPassword(nullptr, nullptr, 16), 0u);
}

TEST_F(CipherTest, StoredLengthZeroLeavesTheBuffer) {
  for (auto mode : {CredentialCipherMode::Des, CredentialCipherMode::Aes}) {
    use(mode, 0);
    auto buf = field("untouched", 81);
    const auto before = buf;
    // Length 0 means that nothing is stored, so the buffer is left alone. A damaged length is
    // handled differently: it wipes the field.
    EXPECT_EQ(DecryptUIPassword(nullptr, buf.data(), 0, 81), 0u);
    EXPECT_EQ(buf, before);
  }
}

// What the field holds after a call that cannot produce a stored form: zero,
// never the plain text and never bytes outside the field.
TEST_F(CipherTest, FailuresAndDamagedValuesLeaveZeros) {
  use(CredentialCipherMode::Aes, 0);
  {
    SCOPED_TRACE("AES form larger than the field");
    auto buf = field(std::string(16, 'q'), 17);  // needs 32
    EXPECT_EQ(EncryptUIPassword(nullptr, buf.data(), 17), 0u);
    EXPECT_TRUE(std::all_of(buf.begin(), buf.end(), [](uint8_t b) { return b == 0; }));
  }
  {
    SCOPED_TRACE("DES into a field under 73 bytes");
    use(CredentialCipherMode::Des, 5);
    auto buf = field("secret", 72);
    EXPECT_EQ(EncryptUIPassword(nullptr, buf.data(), 72), 0u);
    EXPECT_TRUE(std::all_of(buf.begin(), buf.end(), [](uint8_t b) { return b == 0; }));
    // The damaged values below are made and read in AES mode, so the mode has to be set back
    // first.
    use(CredentialCipherMode::Aes, 0);
  }
  auto good = field("abcde", 33);
  ASSERT_EQ(EncryptUIPassword(nullptr, good.data(), 33), 16u);
  const struct {
    const char* name;
    DWORD stored;
    // 99 stands for no change. Index 15 is the last byte of the only cipher block, and changing it
    // scrambles the whole deciphered block, padding included.
    size_t flip;  // byte changed before deciphering, or none
  } cases[] = {{"not whole blocks", 17, 99}, {"past the field", 400, 99}, {"under a block", 5, 99},
               {"padding damaged", 16, 15}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The field lies inside a larger buffer whose guard bytes must not move.
    std::vector<uint8_t> outer(33 + 16, 0xEE);
    // The layout is 8 guard bytes, the 33-byte field and 8 guard bytes, so the field covers
    // indexes 8 to 40 and the rear guard starts at 41.
    std::copy(good.begin(), good.end(), outer.begin() + 8);
    if (c.flip != 99) outer[8 + c.flip] ^= 0x5A;
    EXPECT_EQ(DecryptUIPassword(nullptr, outer.data() + 8, c.stored, 33), 0u);
    EXPECT_TRUE(std::all_of(outer.begin() + 8, outer.begin() + 8 + 33, [](uint8_t b) { return b == 0; }));
    EXPECT_TRUE(std::all_of(outer.begin(), outer.begin() + 8, [](uint8_t b) { return b == 0xEE; }));
    EXPECT_TRUE(std::all_of(outer.begin() + 41, outer.end(), [](uint8_t b) { return b == 0xEE; }));
  }
  {
    SCOPED_TRACE("no key tables");
    // This block must stay last, since the cases above need the installed keys. TearDown unloads a
    // second time, which has to work with nothing installed.
    unload_cipher_keys();
    // Without a key file beside this program the next use finds no keys.
    auto buf = field("secret", 81);
    EXPECT_EQ(EncryptUIPassword(nullptr, buf.data(), 81), 0u);
    EXPECT_TRUE(std::all_of(buf.begin(), buf.end(), [](uint8_t b) { return b == 0; }));
  }
}

// A last byte that names a pad length its neighbours do not repeat.
TEST_F(CipherTest, InconsistentPaddingIsDamage) {
  use(CredentialCipherMode::Aes, 0);
  std::array<uint8_t, kPassphraseBytes> pass{};
  std::memcpy(pass.data(), "58203716494285061739", 20);
  std::array<uint8_t, 32> key{}, iv{};
  platform::crypto::sha256(std::span(pass).first<10>(), key);
  platform::crypto::sha256(std::span(pass).last<10>(), iv);
  // The block is 16 bytes: five letters, ten X and a last byte of 3. That byte claims four pad
  // bytes of value 3, but the three before it are X. EncryptUIPassword would write correct
  // padding, so the raw cipher call is used instead.
  std::vector<uint8_t> buf = field("abcdeXXXXXXXXXX\x03", 33);
  ASSERT_TRUE(platform::crypto::aes256_cbc(key, std::span(iv).first<16>(), true, std::span(buf).first(16)));
  EXPECT_EQ(DecryptUIPassword(nullptr, buf.data(), 16, 33), 0u);
  EXPECT_TRUE(std::all_of(buf.begin(), buf.end(), [](uint8_t b) { return b == 0; }));
}

TEST_F(CipherTest, DesDecipherOfDamagedLengths) {
  use(CredentialCipherMode::Des, 5);
  auto buf = field("secret", 73);
  ASSERT_EQ(EncryptUIPassword(nullptr, buf.data(), 73), 72u);
  // Deciphering overwrites its buffer, so each length is tried on its own copy of the stored form.
  auto clamped = buf;
  // A length past the field is cut to the field's whole blocks.
  EXPECT_EQ(DecryptUIPassword(nullptr, clamped.data(), 5000, 73), 6u);
  auto short_one = buf;
  // Seven bytes hold no whole eight-byte block, so there is nothing to decipher and the field is
  // wiped. The length 5000 above is instead cut to 72, nine whole blocks of the 73-byte field.
  EXPECT_EQ(DecryptUIPassword(nullptr, short_one.data(), 7, 73), 0u);
  EXPECT_TRUE(std::all_of(short_one.begin(), short_one.end(), [](uint8_t b) { return b == 0; }));
}

}  // namespace
