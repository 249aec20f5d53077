// The job cipher over the compiled model and the shipped key file: the key
// ids a machine type selects, the DES and AES forms, the hexadecimal value a
// placeholder gives and the items that fail rather than go out plain or cut.
#include "psrender_fixture.h"

#include <job_cipher.h>
#include <value_text.h>

#include <common/credentials/cipher_keys.h>
#include <common/credentials/credential_cipher.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using psrender_test::CallContext;

std::vector<uint8_t> unhex(const std::string& h) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < h.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(h.substr(i, 2), nullptr, 16)));
  return out;
}

class JobCipher : public psrender_test::LoadedModel {
 protected:
  void SetUp() override {
    LoadedModel::SetUp();
    std::ifstream in(testing_support::source_dir() / "model/tarvin6275/cipherkeys.conf", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    auto keys = parse_cipher_keys({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    ASSERT_TRUE(keys) << keys.error().message;
    install_cipher_keys(std::move(*keys));
    ASSERT_TRUE(psrender_state().model);
  }
  void TearDown() override {
    unload_cipher_keys();
    reset_ui_encryption_info();
    LoadedModel::TearDown();
  }
  static void machine_cipher(uint8_t mode) { psrender_state().model->nMachineEncryption = mode; }
  // The "OpMachine" feature stands first in the model's device options.
  static DevOption machine(uint32_t option) {
    DevOption d{};
    d.OptionCount.set(1);
    d.Option[0].set(option);
    return d;
  }
  static const DevOptFeature* features() { return psrender_state().model.devoptions.get(); }
};

TEST_F(JobCipher, MachineTypesSelectTheirKeyIds) {
  const PjlEncryptionIds pjl = psrender_state().pjl_ids;
  const DevOption tv6262 = machine(0), tv6275 = machine(1), past_list = machine(7);
  const struct {
    const char* name;
    const DevOption* devoption;
    bool aes;
    int32_t key_id, model_id;  // -1: the "PJL_Encryption" ids
  } rows[] = {
      {"TV6262 through its code TV62", &tv6262, true, 2, 0},
      {"TV6275 through its code TV75", &tv6275, true, 2, 6275},
      {"DES table of TV6275", &tv6275, false, 1, 6275},
      {"DES table of TV6262", &tv6262, false, 1, 0},
      {"an option past the list", &past_list, true, -1, -1},
      {"no DevOption", nullptr, true, -1, -1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const EncKeyIds ids = r.aes ? FindAesKeyIds(r.devoption, features()) : FindDesKeyIds(r.devoption, features());
    EXPECT_EQ(ids.key_id, r.key_id < 0 ? static_cast<int32_t>(pjl.key_id) : r.key_id);
    EXPECT_EQ(ids.model_id, r.model_id < 0 ? static_cast<int32_t>(pjl.model_id) : r.model_id);
  }
  EXPECT_EQ(FindAesKeyIds(&tv6275, nullptr).key_id, static_cast<int32_t>(pjl.key_id));
}

// Machine entries match by whole name: a shorter option name is another
// machine, whose own keyword is the code name.
TEST_F(JobCipher, DeviceCodeNamesComeFromWholeMachineNames) {
  const ModelInfo* model = psrender_state().model.get();
  EXPECT_EQ(DeviceCodeName(model, "TV6275"), "TV75");
  EXPECT_EQ(DeviceCodeName(model, "tv6262"), "TV62");
  EXPECT_EQ(DeviceCodeName(model, "TV62"), "TV62");
  EXPECT_EQ(DeviceCodeName(model, "TV627"), "TV627");
  EXPECT_EQ(DeviceCodeName(model, ""), "");
  EXPECT_EQ(DeviceCodeName(nullptr, "TV6275"), "TV6275");
}

TEST_F(JobCipher, DesFormIsAlways72Bytes) {
  const struct {
    std::string text;
    size_t size;
    size_t length;  // 0: refused, text left alone
  } rows[] = {
      {"", 80, 72},
      {"secret12", 80, 72},
      {std::string(64, 'p'), 80, 72},
      {std::string(65, 'p'), 80, 0},
      {"secret12", 71, 0},
      {"secret12", 72, 72},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text.size());
    std::vector<uint8_t> buf(r.size, 0);
    std::memcpy(buf.data(), r.text.data(), std::min(r.text.size(), buf.size()));
    const std::vector<uint8_t> before = buf;
    ASSERT_EQ(EncipherDesPadded(buf.data(), buf.size(), 1, 6275), r.length);
    if (r.length == 0) {
      EXPECT_EQ(buf, before);
      continue;
    }
    ASSERT_EQ(DesDecryptWithKeyId(buf, 72, 1, 6275, true), 72u);
    const std::string plain(reinterpret_cast<const char*>(buf.data()), 64);
    EXPECT_EQ(plain, r.text + std::string(64 - r.text.size(), '+'));
  }
}

// The model names AES; "MachineEncryption" DES or absent takes the other
// paths. Values come out as upper-case hexadecimal digits.
TEST_F(JobCipher, PlaceholderValuesAreEncipheredAsTheModelSays) {
  CallContext ctx;
  const struct {
    const char* name;
    uint8_t machine;
    std::u16string job;
    const char* placeholder;
    int result;
    size_t digits;  // 0: the value is plain
  } rows[] = {
      {"AES, 15 characters: one block", 1, u"fifteen-chars-x", "%s{(JobNameCustom),999,UTF8,AES}", 1, 32},
      {"AES, 16 characters: a block more", 1, u"sixteen-chars-xy", "%s{(JobNameCustom),999,UTF8,AES}", 1, 64},
      {"AES, empty: one block", 1, u"", "%s{(JobNameCustom),999,UTF8,DES}", 1, 32},
      {"DES, 8 characters", 2, u"secret12", "%s{(JobNameCustom),999,UTF8,DES}", 1, 144},
      {"DES, empty", 2, u"", "%s{(JobNameCustom),999,UTF8,AES}", 1, 144},
      {"no machine cipher", 0, u"secret12", "%s{(JobNameCustom),999,UTF8,DES}", 1, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    machine_cipher(r.machine);
    ctx.job_name(r.job);
    const auto v = ExpandValuePlaceholder(JobCall{}, &ctx.obj, nullptr, r.placeholder);
    EXPECT_EQ(v.result, r.result);
    if (r.digits == 0) {
      EXPECT_EQ(v.value, "secret12");
      continue;
    }
    ASSERT_EQ(v.value.size(), r.digits);
    EXPECT_EQ(v.value.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    // Without a readable DevOption the first machine type (TV6262) applies.
    std::vector<uint8_t> bytes = unhex(v.value);
    bytes.resize(bytes.size() + 1);
    std::string plain;
    if (r.machine == 1) {
      const DWORD n = AesDecryptUIText(bytes.data(), static_cast<DWORD>(v.value.size() / 2),
                                       static_cast<DWORD>(bytes.size()), nullptr, 2, 0);
      plain.assign(reinterpret_cast<const char*>(bytes.data()), n);
    } else {
      ASSERT_EQ(DesDecryptWithKeyId(bytes, 72, 1, 0, true), 72u);
      plain.assign(reinterpret_cast<const char*>(bytes.data()), 64);
      plain.erase(plain.find_last_not_of('+') + 1);
    }
    EXPECT_EQ(platform::to_utf16(plain), r.job);
  }
}

// An item whose enciphered form would not fit whole fails; nothing plain
// or cut reaches the ticket.
TEST_F(JobCipher, ValuesThatCannotBeEncipheredWholeFailTheirItem) {
  CallContext ctx;
  const struct {
    const char* name;
    uint8_t machine;
    std::u16string job;
    const char* placeholder;
  } rows[] = {
      {"DES digits over maxlen 64", 2, u"secret12", "%s{(JobNameCustom),64,UTF8,DES}"},
      {"AES digits over maxlen", 1, u"secret12", "%s{(JobNameCustom),31,UTF8,AES}"},
      
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    machine_cipher(r.machine);
    ctx.job_name(r.job);
    const auto v = ExpandValuePlaceholder(JobCall{}, &ctx.obj, nullptr, r.placeholder);
    EXPECT_EQ(v.result, 0);
    EXPECT_TRUE(v.value.empty());
    EXPECT_TRUE(v.must_fail);
  }
  // Without keys nothing can be enciphered.
  unload_cipher_keys();
  install_cipher_keys(CipherKeys{});
  machine_cipher(1);
  ctx.job_name(u"secret12");
  const auto v = ExpandValuePlaceholder(JobCall{}, &ctx.obj, nullptr, "%s{(JobNameCustom),999,UTF8,AES}");
  EXPECT_TRUE(v.must_fail);
  EXPECT_TRUE(v.value.empty());
}

// With the device's encryption key set, its stored passphrase enciphers
// the value (key id 0); a passphrase that deciphers to nothing is not used.
TEST_F(JobCipher, DevicePassphraseReplacesTheTableKey) {
  set_ui_encryption_info({CredentialCipherMode::Aes, 2, 0});
  DevOption d = machine(1);
  const std::string pass = "DevicePassphrase0001";
  std::memcpy(d.szEncPassphrase, pass.data(), pass.size());
  const DWORD stored = EncryptUIPassword(nullptr, d.szEncPassphrase, sizeof d.szEncPassphrase);
  ASSERT_GT(stored, 0u);
  d.nEncPassphraseLen.set(static_cast<int16_t>(stored));
  d.EncryptionKey.set(1);
  machine_cipher(1);

  const auto encipher = [](const DevOption& devoption) {
    std::vector<uint8_t> buf(64, 0);
    std::memcpy(buf.data(), "secret12", 8);
    const size_t n = EncipherJobValue(nullptr, &devoption, buf.data(), buf.size());
    EXPECT_EQ(n, 16u);
    EXPECT_EQ(buf[n], 0);
    return buf;
  };
  const auto decipher = [](std::vector<uint8_t> buf, const uint8_t* passphrase, int32_t key, int32_t model) {
    const DWORD n = AesDecryptUIText(buf.data(), 16, static_cast<DWORD>(buf.size()), passphrase, key, model);
    return std::string(reinterpret_cast<const char*>(buf.data()), n);
  };
  EXPECT_EQ(decipher(encipher(d), reinterpret_cast<const uint8_t*>(pass.data()), 0, 0), "secret12");

  // Switch off, or a passphrase that deciphers to nothing: the table key.
  DevOption off = d;
  off.EncryptionKey.set(0);
  EXPECT_EQ(decipher(encipher(off), nullptr, 2, 6275), "secret12");
  DevOption damaged = d;
  std::memset(damaged.szEncPassphrase, 0x5A, sizeof damaged.szEncPassphrase);
  damaged.nEncPassphraseLen.set(500);  // past its field
  EXPECT_EQ(decipher(encipher(damaged), nullptr, 2, 6275), "secret12");
}

}  // namespace
