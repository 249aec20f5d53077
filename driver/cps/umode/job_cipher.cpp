#include "job_cipher.h"

#include "psrender_state.h"

#include <platform/secret.h>
#include <platform/text.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr std::string_view kMachineFeature = "OpMachine";
constexpr std::string_view kKeyAttribute = "EncryptionKey";

std::string_view field(const char* text, size_t capacity) {
  return std::string_view(text, std::find(text, text + capacity, '\0') - text);
}

bool begins_ignoring_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && platform::iequals_ascii(text.substr(0, prefix.size()), prefix);
}

EncKeyIds find_key_ids(bool aes, const DevOption* devoption, const DevOptFeature* features) {
  const PjlEncryptionIds& pjl = psrender_state().pjl_ids;
  const EncKeyIds defaults{static_cast<int32_t>(pjl.key_id), static_cast<int32_t>(pjl.model_id)};
  if (!devoption || !features) return defaults;
  const std::string_view keyword = SelectedOptionKeyword(features, devoption, kMachineFeature);
  if (keyword.empty()) return defaults;
  return FindEncKeyCodeIds(aes, DeviceCodeName(psrender_state().model.get(), keyword)).value_or(defaults);
}

}  // namespace

std::string DeviceCodeName(const ModelInfo* model, std::string_view keyword) {
  if (model && model->pMachineInfo) {
    // A partial name would give one machine type another's key.
    // The table ends with an empty row (counted in nMachineInfo).
    for (int32_t m = 0; m + 1 < model->nMachineInfo && model->pMachineInfo[m].szMachine[0] != '\0'; ++m) {
      const MachineRow& row = model->pMachineInfo[m];
      if (!platform::iequals_ascii(field(row.szMachine, sizeof row.szMachine), keyword)) continue;
      for (int32_t i = 0; row.pPairs && i < row.nPairs; ++i) {
        const MachinePair& pair = row.pPairs[i];
        if (begins_ignoring_case(field(pair.szKey, sizeof pair.szKey), kKeyAttribute))
          return std::string(field(pair.szValue, sizeof pair.szValue));
      }
    }
  }
  return std::string(keyword);
}

EncKeyIds FindAesKeyIds(const DevOption* devoption, const DevOptFeature* features) {
  return find_key_ids(true, devoption, features);
}

EncKeyIds FindDesKeyIds(const DevOption* devoption, const DevOptFeature* features) {
  return find_key_ids(false, devoption, features);
}

size_t EncipherDesPadded(BYTE* buffer, size_t size, int32_t key_id, int32_t model_id) {
  if (!buffer || size < kDesStoredBytes) return 0;
  const size_t length = static_cast<size_t>(std::find(buffer, buffer + size, 0) - buffer);
  if (length > kDesJobTextBytes) return 0;
  platform::SecretBytes work(kDesStoredBytes);
  std::memcpy(work.data(), buffer, length);
  std::fill(work.data() + length, work.data() + kDesJobTextBytes, uint8_t{'+'});
  const DWORD stored = DesEncryptWithKeyId(work.span(), kDesJobTextBytes, key_id, model_id, true);
  if (stored == 0) return 0;
  std::memcpy(buffer, work.data(), stored);
  return stored;
}

size_t EncipherJobValue(HANDLE printer, const DevOption* devoption, BYTE* buffer, size_t size) {
  if (!buffer || size == 0) return 0;
  const PsrenderState& st = psrender_state();
  const size_t plain = static_cast<size_t>(std::find(buffer, buffer + size, 0) - buffer);
  const uint8_t machine = st.model ? st.model->nMachineEncryption : 0;
  if (machine == 0) return plain;
  size_t length = 0;
  if (machine == 1) {
    EncKeyIds ids = FindAesKeyIds(devoption, st.model.devoptions.get());
    platform::SecretBytes pass(sizeof devoption->szEncPassphrase);
    bool own = false;
    if (devoption && st.model->fsEncryptionKey && devoption->EncryptionKey.get() != 0 &&
        devoption->nEncPassphraseLen.get() > 0) {
      std::memcpy(pass.data(), devoption->szEncPassphrase, pass.size());
      // A stored length past the field is damage, not more ciphertext.
      const DWORD stored = std::min<DWORD>(static_cast<DWORD>(devoption->nEncPassphraseLen.get()),
                                           static_cast<DWORD>(pass.size()));
      const DWORD got = DecryptUIPassword(printer, pass.data(), stored, static_cast<DWORD>(pass.size()));
      // The cipher reads the first 20 bytes; a shorter passphrase is
      // followed by the zeros the decipher leaves behind it.
      own = got > 0;
      if (own) ids.key_id = 0;
    }
    // The cipher refuses a text whose padded form does not fit.
    length = AesEncryptUIText(buffer, static_cast<DWORD>(size), own ? pass.data() : nullptr, ids.key_id,
                              ids.model_id);
  } else {
    const EncKeyIds ids = FindDesKeyIds(devoption, st.model.devoptions.get());
    length = EncipherDesPadded(buffer, size, ids.key_id, ids.model_id);
  }
  // Nothing plain may stay where a ciphertext was asked for.
  if (length == 0) platform::wipe(buffer, size);
  else if (length < size) buffer[length] = 0;
  return length;
}
