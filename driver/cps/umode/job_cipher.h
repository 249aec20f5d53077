// The job cipher: passwords, secure-print and interim answers that a job
// ticket carries enciphered. The model's machine cipher picks AES or DES;
// the key ids come from the printer's machine type (the selected "OpMachine"
// option, named through "MachineInfo" and the key file's code rows).
#pragma once

#include <common/credentials/credential_cipher.h>
#include <common/records/devoption_record.h>
#include <common/tables/devoption_table.h>
#include <common/tables/model_info.h>

#include <platform/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The longest text the DES path takes: a longer one fails rather than
// reaching the printer cut.
constexpr size_t kDesJobTextBytes = 64;

// The code name of the machine type whose option keyword is keyword: the
// value of the first "EncryptionKey..." attribute of the machine entry of
// that whole name (case ignored), else the keyword itself.
std::string DeviceCodeName(const ModelInfo* model, std::string_view keyword);

// Key ids for each cipher; defaults are the "PJL_Encryption" ids, which stand
// without a DevOption, an "OpMachine" feature, its selected option or a code
// row of the device.
EncKeyIds FindAesKeyIds(const DevOption* devoption, const DevOptFeature* features);
EncKeyIds FindDesKeyIds(const DevOption* devoption, const DevOptFeature* features);

// The text in buffer (up to its NUL, at most 64 bytes) filled with "+" to 64
// bytes and enciphered with a padding block: 72, or 0 with the text left
// alone when size is below 72, the text is longer than 64 bytes or there are
// no keys.
size_t EncipherDesPadded(BYTE* buffer, size_t size, int32_t key_id, int32_t model_id);

// Enciphers the text in buffer in place with the model's machine cipher; the
// enciphered length, the plain length when the model names no machine cipher,
// 0 when it cannot be done (the text is then wiped). A NUL follows a result
// shorter than size.
size_t EncipherJobValue(HANDLE printer, const DevOption* devoption, BYTE* buffer, size_t size);
