// The values of the job and the user: names, date, host, ids, copies and
// the brightness steps; and the name of the user a job prints for.
#include "value_put.h"

#include "job_call.h"

#include "job_identity.h"

#include <platform/codepage.h>
#include <platform/security.h>
#include <platform/spooler.h>
#include <platform/system.h>
#include <platform/utf8.h>

#include <cstdio>
#include <vector>

namespace {

using namespace value_put;

int put_user_name(const ValueRequest& rq, std::string& out) {
  const OEMPDEV* j = job(rq);
  const std::string name = GetJobUserName(printer(rq), j ? j->dwJobId.get() : 0, true);
  return put_job_text(rq, out, platform::to_utf16(name));
}

int put_date_stamp(const ValueRequest& rq, std::string& out) {
  SYSTEMTIME st{};
  GetLocalTime(&st);
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", st.wYear, st.wMonth, st.wDay);
  return put_model(rq, out, text);
}

int put_job_name(const ValueRequest& rq, std::string& out) {
  const OEMPDEV* j = job(rq);
  if (!j) return 0;
  return put_job_text(rq, out, wide_field(j->szDocumentName));
}

int put_job_name_custom(const ValueRequest& rq, std::string& out) {
  const OEMDEV* dm = dev(rq);
  if (!dm) return 0;
  return put_job_text(rq, out, wide_field(dm->szJobName));
}

int put_host_name(const ValueRequest& rq, std::string& out) {
  // Printer data "Host": at most 34 bytes of wide text.
  char16_t host[18] = {};
  DWORD type = 0, needed = 0;
  if (!printer(rq) || GetPrinterDataW(printer(rq), u"Host", &type, reinterpret_cast<LPBYTE>(host), 34, &needed) !=
                          ERROR_SUCCESS)
    return 1;
  host[17] = 0;
  return put_job_text(rq, out, std::u16string_view(host));
}

int put_email(const ValueRequest& rq, std::string& out) {
  const OEMDEV* dm = dev(rq);
  if (!dm) return 0;
  return put_job_text(rq, out, wide_field(dm->szEmailAddress));
}

int put_access_number(const ValueRequest& rq, std::string& out) {
  char16_t number[6] = {};
  DWORD type = 0, needed = 0;
  if (!printer(rq) ||
      GetPrinterDataW(printer(rq), u"ChargeNumber", &type, reinterpret_cast<LPBYTE>(number), 10, &needed) !=
          ERROR_SUCCESS)
    return 0;
  number[4] = 0;
  out = PutWideValueText(std::u16string_view(number), false, rq.limit, ValueOrigin::Job);
  return 1;
}

int put_driver_job_id(const ValueRequest& rq, std::string& out) {
  const OEMPDEV* j = job(rq);
  if (!j) return 0;
  out = PutValueText(text_field(j->szDriverJobId), false, rq.limit, ValueOrigin::Job);
  return 1;
}

int put_driver_job_id_xps(const ValueRequest& rq, std::string& out) {
  const auto id = ReadJobIdValue(rq.call.key_path);
  // Always UTF-8, whatever the codeset asks.
  out = id ? PutWideValueText(*id, true, rq.limit, ValueOrigin::Job) : std::string();
  return 1;
}

int put_copies(const ValueRequest& rq, std::string& out) {
  const OEMDEV* dm = dev(rq);
  return dm ? put_number(rq, out, dm->nCopies.get()) : 0;
}

int put_step(const ValueRequest& rq, std::string& out, int8_t value) {
  const int v = value / 5;  // toward zero
  return put_model(rq, out, v > 0 ? "+" + std::to_string(v) : std::to_string(v));
}
int put_brightness(const ValueRequest& rq, std::string& out) {
  const OEMDEV* dm = dev(rq);
  return dm ? put_step(rq, out, dm->nMonoBrightness) : 0;
}
int put_contrast(const ValueRequest& rq, std::string& out) {
  const OEMDEV* dm = dev(rq);
  return dm ? put_step(rq, out, dm->nMonoContrast) : 0;
}

constexpr ValueName kValueNames[] = {
    {"UserName", ValueForm::Api, put_user_name},
    {"DateStamp", ValueForm::Api, put_date_stamp},
    {"JobName", ValueForm::Api, put_job_name},
    {"JobNameCustom", ValueForm::Settings, put_job_name_custom},
    {"HostName", ValueForm::Settings, put_host_name},
    {"EmailAddress", ValueForm::Settings, put_email},
    {"AccessNumber", ValueForm::Settings, put_access_number},
    {"DriverJobId", ValueForm::Settings, put_driver_job_id},
    {"DriverJobId_XPS", ValueForm::Settings, put_driver_job_id_xps},
    {"Copies", ValueForm::Settings, put_copies},
    {"ColAdj_Brightness", ValueForm::Settings, put_brightness},
    {"ColAdj_Contrast", ValueForm::Settings, put_contrast},
};

}  // namespace

std::span<const ValueName> value_put::job_user_values() { return kValueNames; }

std::u16string GetJobOwnerName(HANDLE printer, DWORD job) {
  if (!printer || !job) return {};
  DWORD needed = 0;
  GetJobW(printer, job, 2, nullptr, 0, &needed);
  if (needed == 0) return {};
  std::vector<uint64_t> buffer((needed + 7) / 8);
  if (!GetJobW(printer, job, 2, reinterpret_cast<LPBYTE>(buffer.data()), needed, &needed)) return {};
  const auto* info = reinterpret_cast<const JOB_INFO_2W*>(buffer.data());
  std::u16string name = info->pUserName ? info->pUserName : u"";
  if (name.size() > 259) name.resize(259);
  return name;
}

std::string GetJobUserName(HANDLE printer, DWORD job, bool utf8) {
  WCHAR user[261] = {};
  DWORD size = 261;
  std::u16string name;
  if (GetUserNameW(user, &size) && size > 0) name = user;
  // The system account prints for someone else: name the job's owner. Only
  // these two spellings are the system's own.
  if (name.empty() || name == u"system" || name == u"SYSTEM") name = GetJobOwnerName(printer, job);
  if (name.empty()) return {};
  return utf8 ? platform::to_utf8(name) : platform::wide_to_mb(name);
}
