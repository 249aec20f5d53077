/*
 * Decides whether a job may start on a printer with user authentication or account tracking
 * switched on. JobStartAuthenticate asks the device for its authentication kind, brings the saved
 * user type into line with it, then checks the job's credentials silently or repeats a login
 * dialog until they pass or the user gives up. CheckJobCredentialsCipher is a separate gate for a
 * job that may go ahead, and GetDevEncryptionSetting reads the device's passphrase. State that
 * outlasts a call lives in the SecReg values of the printer, and uiproc exports called directly
 * are tested for null first.
 */
#include <common/credentials/credential_cipher.h>
#include <common/credentials/credential_store.h>
#include <common/devicelogin/device_login_messages.h>
#include <common/host/port_address.h>
#include <cpsui/ptprov/device_links.h>
#include <cpsui/ptprov/job_start_auth.h>
#include <platform/loader.h>
#include <platform/msgbox.h>
#include <platform/secret.h>
#include <platform/text.h>
#include <platform/window.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr int32_t kRetryQuestionKey = 350;
constexpr int32_t kFailedCheckNoteKey = 442;
constexpr WORD kAuthKindMiddleServer = 4;

// A key without a text gives an empty string, because a u16string must not be built from a null
// pointer.
std::u16string message_text(int32_t key) {
  const char16_t* text = GetAuthMessageByKey(key);
  return text ? std::u16string(text) : std::u16string();
}

// The member initialisers look the texts up once, when the object is made, so the dialog loop does
// not fetch them again for each failed login.
struct LoginTexts {
  std::u16string caption = message_text(kDevApiCaptionKey);
  std::u16string note = message_text(kFailedCheckNoteKey);
  std::u16string retry = message_text(kRetryQuestionKey);
};

// One hidden login with the job's credentials; the code and, when the code
// has one, the text that explains it.
LONG check_credentials(const peers::uiproc::Library& uiproc, HANDLE printer, LPCSTR address,
                       const OEMDEV* job, bool use_middle, std::u16string* explanation) {
  char detail[kDevApiDetailBytes] = {};
  const LONG code = DCON_TryLoginViaModule(uiproc.module(), printer, address, job, std::span(detail),
                                           use_middle ? TRUE : FALSE);
  // Any code but 0 sets explanation, to an empty string when the code has no text. The callers
  // test for that to decide whether there is a message to show.
  if (code != 0) {
    const char16_t* text = DCON_GetResultMessage(code, detail);
    explanation->assign(text ? text : u"");
  }
  return code;
}

}  // namespace

void ClearJobUserType(HANDLE printer, OEMDEV* job) {
  job->byUserType = 0;
  SecReg_WriteUserType(printer, 0);
}

void TakeUpdateCount(HANDLE printer) {
  DWORD count = 0;
  SecReg_ReadUpdateCount(printer, &count);
  SecReg_WriteLastUpdateCount(printer, count);
}

bool IsJobAuthRequired(const ModelInfo* model, const DevOption& devoption) {
  return (IsDevUserAuthOn(model, devoption) || IsDevAccountTrackOn(model, devoption)) &&
         (devoption.bVerifyAuthBeforePrint.get() != 0 || devoption.bAuthDialogAtPrint.get() != 0);
}

bool StartAndGetAuthType(const peers::uiproc::Library& uiproc, HANDLE printer, LPCSTR address,
                         WORD* kind) {
  // DCON_Cleanup is required before the session is started, as a session begun without it could
  // not be released.
  if (!address || !*address || !uiproc->DCON_StartupAndGetAuth || !uiproc->DCON_Cleanup ||
      !uiproc->DCON_GetAuthType)
    return false;
  DCON_Session* session = uiproc->DCON_StartupAndGetAuth(printer, address);
  if (!session) return false;
  bool answered = false;
  if (session->nResult == 0) {
    *kind = uiproc->DCON_GetAuthType(session);
    answered = true;
  }
  // A session whose nResult is not 0 must be released too, so this runs whether or not the device
  // answered. In the failing case kind keeps the caller's value.
  uiproc->DCON_Cleanup(session);
  return answered;
}

int JobStartAuthenticate(const ModelInfo* model, DevOption& devoption, const DevOptFeature* table,
                         const peers::uiproc::Library& uiproc, HANDLE printer, OEMDEV* job) {
  if (!model || !job) return kJobStop;
  const LoginTexts texts;
  char address[kDeviceAddressBuffer] = {};
  GetDeviceAddressForPrinter(printer, &devoption, address);
  const bool has_address = address[0] != '\0';

  const bool user_auth = IsDevUserAuthOn(model, devoption);
  const bool account_track = IsDevAccountTrackOn(model, devoption);
  // Without a device address there is nothing to check against, so verify is false whatever the
  // option says.
  const bool verify = has_address && devoption.bVerifyAuthBeforePrint.get() != 0;
  const bool popup = devoption.bAuthDialogAtPrint.get() != 0;
  const bool middle = IsDevMiddleServerAuth(devoption, model, table);
  if (!user_auth && !account_track) return kJobGoAhead;

  BYTE saved_kind = 0;
  SecReg_ReadAuthType(printer, &saved_kind);
  DWORD last_update_count = 0;
  SecReg_ReadLastUpdateCount(printer, &last_update_count);

  // The flag tells uiproc's description cache that a job start is asking
  // the device, so it does not refresh the cache under the job's feet.
  SecReg_WriteUpdateFlag(printer, 2);
  // kind stays 0 when the device is not asked or does not answer, and the tests for a kind other
  // than 0 below rely on that.
  bool connected = false;
  WORD kind = 0;
  if (verify || (has_address && middle))
    connected = StartAndGetAuthType(uiproc, printer, address, &kind);
  // StartAndGetAuthType has released its session by now, so the flag stood at 2 for the whole
  // connection. It goes back to 1 also when no connection was tried.
  SecReg_WriteUpdateFlag(printer, 1);

  const bool auto_acquisition = devoption.AutoAcquisition.get() != 0;
  // The installed options decide alone unless the device answered and auto acquisition is on; then
  // the device must report kind 4 as well. With middle true and auto acquisition on, kind 2 gives
  // false, while a device that did not answer gives true.
  const bool use_middle =
      connected ? middle && (!auto_acquisition || kind == kAuthKindMiddleServer) : middle;

  // A saved middle-server route that is still in use loses its user type only when the update
  // count has moved, say from 3 to 4. One no longer in use loses it only when the device reported
  // a kind, so a silent device does not reset the user. A change to the middle server clears the
  // type and takes the current count, so the next start does not clear it again for the same
  // count.
  if (model->fsInterimAuthenticSetting) {
    if (saved_kind == kMiddleServerAuthType) {
      if (use_middle) {
        DWORD update_count = 0;
        SecReg_ReadUpdateCount(printer, &update_count);
        if (update_count != last_update_count) {
          ClearJobUserType(printer, job);
          SecReg_WriteLastUpdateCount(printer, update_count);
        }
      } else if (kind != 0) {
        ClearJobUserType(printer, job);
      }
    } else if (use_middle) {
      ClearJobUserType(printer, job);
      TakeUpdateCount(printer);
    }
    // Runs after the comparisons above, which need the type saved by an earlier start. Kinds 2 to
    // 4 are stored as they are and any other kind but 0 as 1, so 3 stores 3 and 7 stores 1.
    if (auto_acquisition && kind != 0)
      SecReg_WriteAuthType(printer, kind >= 2 && kind <= 4 ? BYTE(kind) : BYTE(1));
  }

  if (!popup) {
    // connected can be true from the middle-server query alone, so verify has to be tested with
    // it.
    if (!(verify && connected)) return kJobGoAhead;
    std::u16string explanation;
    if (check_credentials(uiproc, printer, address, job, use_middle, &explanation) == 0)
      return kJobGoAhead;
    if (!explanation.empty()) {
      const std::u16string text = explanation + u"\n" + texts.note;
      MessageBoxW(GetActiveWindow(), text.c_str(), texts.caption.c_str(), MB_ICONINFORMATION);
    }
    return kJobStop;
  }

  // Dialog and check work on the same job record, so each round checks what was just entered. The
  // loop ends when the dialog is missing or not confirmed, when the login succeeds or no check
  // applies, or when the user declines to retry.
  for (;;) {
    const auto dialog = use_middle ? uiproc->Popup_MiddleServerAuthenticDlg : uiproc->Popup_UserAuthenticDlg;
    if (!dialog) return kJobStop;
    // The parameter block takes the address of a handle; a local copy keeps the dialog from
    // changing this function's own.
    HANDLE dialog_printer = printer;
    AuthDlgParam param{job, &devoption, &dialog_printer};
    if (dialog(&param) != kAuthDialogOK) return kJobStop;
    if (!(verify && connected)) return kJobGoAhead;
    std::u16string explanation;
    if (check_credentials(uiproc, printer, address, job, use_middle, &explanation) == 0)
      return kJobGoAhead;
    // Without a text there is no question to put, so the dialog simply comes back.
    if (explanation.empty()) continue;
    const std::u16string text = explanation + u"\n" + texts.retry;
    // Anything but Yes ends the job: a closed box is no permission to print.
    if (MessageBoxW(GetActiveWindow(), text.c_str(), texts.caption.c_str(),
                    MB_YESNO | MB_ICONINFORMATION) != IDYES)
      return kJobStop;
  }
}

int CheckJobCredentialsCipher(const ModelInfo* model, const DevOption& devoption, const OEMDEV& job) {
  const bool authentication = IsDevUserAuthOn(model, devoption) || IsDevAccountTrackOn(model, devoption);
  // Only the lengths count: a job with names but no passwords has nothing to encipher and passes
  // without keys.
  const bool logins = authentication && (job.wUserPassLen.get() != 0 || job.wDepartmentPassLen.get() != 0 ||
                                         job.wExpenseCodePassLen.get() != 0);
  // A secure print job waits at the printer for its password (unless the
  // printer's own security mode keeps it out of the job): without it the
  // job would print for anybody at the printer.
  const bool secure_print = job.nOutputMethod == kSecurePrintMethod && job.wJobPasswordLen.get() != 0 &&
                            devoption.HardSecurityMode.get() == 0;
  if (!logins && !secure_print) return kJobGoAhead;
  const Status keys = cipher_keys_usable();
  if (keys) return kJobGoAhead;
  // When both reasons apply, the message names the login passwords.
  const std::u16string what = logins ? u"the printer requires authentication, and the passwords it needs"
                                     : u"the job is a secure print job, and its password";
  const std::u16string text = u"The job was not printed: " + what +
                              u" cannot be enciphered because the credential cipher's key file cannot be used (" +
                              platform::to_utf16(keys.error().message) + u").";
  MessageBoxW(GetActiveWindow(), text.c_str(), message_text(kDevApiCaptionKey).c_str(), MB_OK | MB_ICONSTOP);
  return kJobStop;
}

bool GetDevEncryptionSetting(HANDLE printer, const DevOption& devoption, const OEMDEV* job,
                             std::span<char, 73> passphrase, int* length, int* type,
                             const peers::uiproc::Library& uiproc) {
  char address[kDeviceAddressBuffer] = {};
  GetDeviceAddressForPrinter(printer, &devoption, address);
  if (!address[0] || !uiproc->DCON_GetEncryption) return false;
  platform::Wiped<DevEncryptionSetting> held;
  DevEncryptionSetting& setting = *held;
  int answered = 0;
  uiproc->DCON_GetEncryption(nullptr, printer, address, &devoption, job, &answered, &setting);
  if (answered) {
    // ParseEncryptionKeyType gets a terminated string even if the answer fills the whole array.
    setting.szType[sizeof setting.szType - 1] = '\0';
    *type = ParseEncryptionKeyType(setting.szType);
    // The length is bounded, so the device's text needs no terminator. Clearing the 73 characters
    // first supplies one for the copy: a passphrase of 4 characters gives length 4 followed by 69
    // zeros.
    const size_t n = strnlen(setting.szPassphrase, kDevicePassphraseChars);
    std::fill(passphrase.begin(), passphrase.end(), '\0');
    std::memcpy(passphrase.data(), setting.szPassphrase, n);
    *length = static_cast<int>(n);
  }
  return answered != 0;
}
