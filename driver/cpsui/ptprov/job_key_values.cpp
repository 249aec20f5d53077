/*
 * Writes the registry values that describe one job under the printer's per-user key. The functions
 * that take a printer handle open the key through OpenJobKey and write through SetJobValue, which
 * returns false for an empty key, so a failed open shows up as a failed write. SetUserAuthSet and
 * StoreJobCredentials both write UserAuthSet, and the later call wins.
 */
#include <cpsui/ptprov/job_key_values.h>

#include <cpsui/ptprov/device_links.h>
#include <cpsui/ptprov/plugin_model_tables.h>

#include <common/credentials/credential_store.h>
#include <common/records/job_record.h>
#include <common/host/user_key.h>

#include <platform/secret.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr size_t kOptionIdListBytes = 260;

// Authentication in force for this job's installed options (whether or not
// the printer asks for it at print time): only then do credentials belong in
// the job's values.
bool auth_applies(const DevOption& devoption) {
  return IsDevUserAuthOn(PlugInModelInfo(), devoption) ||
         IsDevAccountTrackOn(PlugInModelInfo(), devoption);
}

}  // namespace

UniqueHKey OpenJobKey(HANDLE printer) {
  UniqueHKey key;
  auto path = printer_user_key_path(printer);
  // Failure returns a fresh empty key, so nothing a failed create may have left in key gets out.
  if (!path || CreateUserRegKey(path->c_str(), key.put()) != ERROR_SUCCESS) return UniqueHKey();
  return key;
}

bool SetJobValue(HKEY key, const char16_t* name, DWORD type, const void* data, size_t size) {
  return key && RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data),
                               static_cast<DWORD>(size)) == ERROR_SUCCESS;
}

bool SetJobDword(HKEY key, const char16_t* name, DWORD value) {
  return SetJobValue(key, name, REG_DWORD, &value, sizeof value);
}

bool SetJobText(HKEY key, const char16_t* name, std::u16string_view text) {
  const std::u16string s(text);
  // The copy supplies the terminator a string_view need not have, and REG_SZ data counts it: "AB"
  // is written as 6 bytes.
  return SetJobValue(key, name, REG_SZ, s.c_str(), (s.size() + 1) * sizeof(char16_t));
}

void SetUserAuthSet(HANDLE printer, DWORD value) {
  SetJobDword(OpenJobKey(printer).get(), u"UserAuthSet", value);
}

bool SaveOptionIdList(HANDLE printer, const DevOption& devoption) {
  // The value has a fixed size: a DWORD count, the ids, then zeros. Three ids take 16 bytes and
  // leave 244 zero. The 260 bytes hold the count and 64 ids, so kDevOptionMaxFeatures must not
  // exceed 64 unless the buffer grows with it.
  BYTE list[kOptionIdListBytes] = {};
  const DWORD count = std::min<DWORD>(devoption.OptionCount.get(), kDevOptionMaxFeatures);
  std::memcpy(list, &count, sizeof count);
  for (DWORD i = 0; i < count; ++i) {
    const DWORD id = devoption.Option[i].get();
    std::memcpy(list + sizeof(DWORD) * (i + 1), &id, sizeof id);
  }
  return SetJobValue(OpenJobKey(printer).get(), u"OptionIdList", REG_BINARY, list, sizeof list);
}

bool SaveEncryptionKeyForJob(HANDLE printer, const DevOption& devoption) {
  UniqueHKey key = OpenJobKey(printer);
  // Each result is stored before the results are combined, so one failed write does not keep the
  // other two from being tried.
  const bool chk =
      SetJobDword(key.get(), u"EncryptionKeyChk", static_cast<DWORD>(devoption.EncryptionKey.get()));
  const bool data = SetJobValue(key.get(), u"EncryptionKeyData", REG_BINARY,
                                devoption.szEncPassphrase, sizeof devoption.szEncPassphrase);
  const bool len = SetJobDword(key.get(), u"EncryptionKeyLen",
                               static_cast<DWORD>(devoption.nEncPassphraseLen.get()));
  return chk && data && len;
}

void StoreJobCredentials(HANDLE printer, const OEMDEV& job, const DevOption& devoption) {
  UniqueHKey key = OpenJobKey(printer);
  if (!auth_applies(devoption)) {
    SetJobDword(key.get(), u"UserAuthSet", 0);
    return;
  }
  platform::SecretBytes record(sizeof(UserAuthRecord));
  auto* r = reinterpret_cast<UserAuthRecord*>(record.data());
  r->byUserType = job.byUserType;
  std::copy(std::begin(job.szUserName), std::end(job.szUserName), r->szUserName);
  // The password copies take their size from the record and the text copies from the job, so the
  // two structures' field sizes must change together.
  std::memcpy(r->byUserPass, job.byUserPass, sizeof r->byUserPass);
  r->wUserPassLen = job.wUserPassLen;
  std::copy(std::begin(job.szDepartmentName), std::end(job.szDepartmentName), r->szDepartmentName);
  std::memcpy(r->byDepartmentPass, job.byDepartmentPass, sizeof r->byDepartmentPass);
  r->wDepartmentPassLen = job.wDepartmentPassLen;
  r->nServerSetting = job.nServerSetting;
  std::copy(std::begin(job.szTreeDomainName), std::end(job.szTreeDomainName), r->szTreeDomainName);
  std::copy(std::begin(job.szExpenseCode), std::end(job.szExpenseCode), r->szExpenseCode);
  std::memcpy(r->byExpenseCodePass, job.byExpenseCodePass, sizeof r->byExpenseCodePass);
  r->wExpenseCodePassLen = job.wExpenseCodePassLen;
  platform::SecretBytes answers(kInterimUIBytes);
  SecReg_ReadInterimUITmp(printer, answers.data());
  const bool auth = SetJobValue(key.get(), u"UserAuth", REG_BINARY, record.data(), record.size());
  const bool middle =
      SetJobValue(key.get(), u"UserAuth_MiddleServer", REG_BINARY, answers.data(), answers.size());
  // Written last, so that 1 appears only after at least one of the two credential values has been
  // stored.
  SetJobDword(key.get(), u"UserAuthSet", auth || middle ? 1 : 0);
}
