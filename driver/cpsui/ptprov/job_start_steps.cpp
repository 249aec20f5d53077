/*
 * Takes a job from the spooler's data to the point where it is cancelled or its credentials are
 * stored. PrepareJobStart fills the job's record and its copy of the installed options and returns
 * the verdict; ActOnJobStartResult must follow with that same record and copy. Credentials and the
 * middle server's answers pass between the steps partly through the SecReg values of the printer.
 */
#include <cpsui/ptprov/job_start_steps.h>

#include <cpsui/ptprov/device_links.h>
#include <cpsui/ptprov/host_devmode.h>
#include <cpsui/ptprov/job_key_values.h>
#include <cpsui/ptprov/job_start_auth.h>
#include <cpsui/ptprov/plugin_model_tables.h>

#include <common/credentials/credential_store.h>
#include <common/tables/model_info.h>
#include <platform/printer_info.h>
#include <common/host/system_version.h>

#include <platform/gdi.h>
#include <platform/secret.h>

std::optional<JobInfo> ReadJobInfo(HANDLE printer, DWORD job) {
  DWORD needed = 0;
  GetJobW(printer, job, 2, nullptr, 0, &needed);
  // The first call only asks for the size; less than the fixed structure means there is no usable
  // answer.
  if (needed < sizeof(JOB_INFO_2W)) return std::nullopt;
  JobInfo j;
  // 64-bit words give the structure and its pointers their alignment. The size is rounded up, so
  // 1001 bytes take 126 words.
  j.words.resize((needed + 7) / 8);
  if (!GetJobW(printer, job, 2, reinterpret_cast<LPBYTE>(j.words.data()), needed, &needed))
    return std::nullopt;
  return j;
}

OEMDEV* FindJobOEMDev(HANDLE printer, DEVMODEW* devmode) {
  if (!devmode) return nullptr;
  const int version = GetOSVersionClass();
  if (version < 0 || version > 3) {
    if (!CheckDevModeOEMPart(printer, devmode)) return nullptr;
  }
  return FindOEMDevInDevMode(devmode);
}

bool CancelPrintJob(HANDLE printer, DWORD job) {
  auto info = PrinterInfoBuffer::query<PRINTER_INFO_1W>(printer, 1);
  if (!info || !info->as<PRINTER_INFO_1W>().pName) return false;
  UniquePrinter own;
  // pName points into info's buffer, so info has to live until the printer is open.
  if (!OpenPrinterW(info->as<PRINTER_INFO_1W>().pName, own.put(), nullptr)) return false;
  return SetJobW(own.get(), job, 0, nullptr, JOB_CONTROL_CANCEL) != FALSE;
}

bool JobAuthRequired(HANDLE printer) {
  const DevOption devoption = ReadPrinterDevOption(printer);
  return IsJobAuthRequired(PlugInModelInfo(), devoption);
}

void StopJob(HANDLE printer, HDC dc, DWORD job) {
  // Output is suppressed first, so the device context stays quiet even when the cancel fails,
  // whose result is not looked at.
  ExtEscape(dc, ESC_SUPPRESSOUTPUT, 0, nullptr, 0, nullptr);
  CancelPrintJob(printer, job);
  SetUserAuthSet(printer, 0);
}

int PrepareJobStart(HANDLE printer, OEMDEV* job, DevOption& devoption, const peers::uiproc::Library& uiproc) {
  const ModelInfo* model = PlugInModelInfo();
  const DevOptFeature* table = PlugInDevOptionTable();
  devoption = ReadPrinterDevOption(printer);
  DWORD last_update_count = 0;
  SecReg_ReadLastUpdateCount(printer, &last_update_count);
  // The stored credentials are loaded before the route is compared, so that they cannot undo a
  // ClearJobUserType below.
  SecReg_LoadToDevMode(printer, job);
  BYTE saved_kind = 0;
  SecReg_ReadAuthType(printer, &saved_kind);
  if (model && model->fsInterimAuthenticSetting) {
    platform::SecretBytes answers(kInterimUIBytes);
    // StoreJobCredentials later reads the middle server's answers from this temporary copy.
    if (SecReg_ReadInterimUI(printer, answers.data()))
      SecReg_WriteInterimUITmp(printer, answers.data());
  }
  const bool saved = saved_kind == kMiddleServerAuthType;
  const bool selected =
      IsDevOptionSelected(devoption, table, "DevUserAuthentication", "DevUserAuthentic_InterSV");
  // The saved route and the selected option must agree. If only one of them is the middle server,
  // the user type is cleared and the current count taken over; if both are, it is cleared only
  // when the count has moved since the last start.
  if (saved != selected) {
    ClearJobUserType(printer, job);
    TakeUpdateCount(printer);
  } else if (saved) {
    DWORD update_count = 0;
    SecReg_ReadUpdateCount(printer, &update_count);
    if (update_count != last_update_count) {
      ClearJobUserType(printer, job);
      SecReg_WriteLastUpdateCount(printer, update_count);
    }
  }
  int result = JobStartAuthenticate(model, devoption, table, uiproc, printer, job);
  // A job already stopped skips this check, so the user does not get a second message box about
  // it.
  if (result == kJobGoAhead) result = CheckJobCredentialsCipher(model, devoption, *job);
  if (NeedsDevEncryptionKey(*job, devoption)) {
    // The device's passphrase goes into this job's copy of the options only;
    // the printer's stored options stay as they are.
    if (devoption.AutoAcquisition.get() != 0) {
      platform::Wiped<char[sizeof devoption.szEncPassphrase]> passphrase;
      int length = 0, type = 0;
      if (GetDevEncryptionSetting(printer, devoption, job, *passphrase, &length, &type, uiproc))
        StoreDevEncryptionKey(printer, *passphrase, static_cast<size_t>(length), type, &devoption);
    }
    // Written even when the job is to stop, as is the option id list below.
    SaveEncryptionKeyForJob(printer, devoption);
  }
  SaveOptionIdList(printer, devoption);
  return result;
}

void ActOnJobStartResult(int result, HANDLE printer, HDC dc, DWORD job_id, const OEMDEV& job,
                         const DevOption& devoption) {
  // Any result other than kJobStop counts as going ahead.
  if (result == kJobStop)
    StopJob(printer, dc, job_id);
  else
    StoreJobCredentials(printer, job, devoption);
}
