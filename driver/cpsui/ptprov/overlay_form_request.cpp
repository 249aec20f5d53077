/*
 * Lets the user choose the file for a new overlay form and records the choice in the registry.
 * AskFormFile fills the request, and RegisterForm reads the path and name back from it, so it
 * belongs after a Chosen answer. The form list is a count, FormCount, with the values Form1, Form2
 * and so on beside it; the job's own path and name are separate values under the same key.
 */
#include <cpsui/ptprov/overlay_form_request.h>

#include <cpsui/ptprov/job_key_values.h>
#include <cpsui/ptprov/job_start_steps.h>

#include <common/records/form_list_limits.h>
#include <common/tables/model_info.h>
#include <platform/printer_info.h>
#include <common/host/user_key.h>

#include <platform/spooler.h>
#include <platform/text.h>
#include <platform/window.h>

#include <algorithm>
#include <span>
#include <string>

namespace {

std::u16string fixed_text(std::span<const char16_t> field) {
  return std::u16string(platform::from_fixed(field));
}

}  // namespace

FormStep AskFormFile(const peers::uiproc::Library& uiproc, HANDLE printer, DWORD job_id, FormFileRequest* request) {
  if (!uiproc->GetFormFileName) return FormStep::Failed;
  auto info = PrinterInfoBuffer::query<PRINTER_INFO_2W>(printer, 2);
  if (!info) return FormStep::Failed;
  const PRINTER_INFO_2W& p = info->as<PRINTER_INFO_2W>();
  const std::u16string maker(maker_name());
  const std::u16string printer_name(p.pPrinterName ? p.pPrinterName : u"");
  const std::u16string driver_name(p.pDriverName ? p.pDriverName : u"");
  *request = FormFileRequest{};
  request->dwMode = kFormFileCreate;
  request->pszMakerName = maker.c_str();
  request->pszPrinterName = printer_name.c_str();
  request->pszDriverName = driver_name.c_str();
  request->hOwner = GetActiveWindow();
  // A false answer is taken as the user's cancel and ends the print job. An accepted dialog with
  // an empty path is only Failed below, and the job is left alone.
  if (!uiproc->GetFormFileName(request)) {
    CancelPrintJob(printer, job_id);
    return FormStep::Cancelled;
  }
  request->szFormPath[kFormPathChars - 1] = u'\0';
  request->szFormName[kFormNameChars - 1] = u'\0';
  return request->szFormPath[0] ? FormStep::Chosen : FormStep::Failed;
}

bool RegisterForm(HANDLE printer, const FormFileRequest& request) {
  UniqueHKey key = OpenJobKey(printer);
  if (!key) return false;
  const std::u16string path = fixed_text(request.szFormPath);
  DWORD count = 0, type = 0, size = sizeof count;
  // A count that is missing, of another type or of another size is taken as an empty list.
  if (RegQueryValueExW(key.get(), u"FormCount", nullptr, &type, reinterpret_cast<LPBYTE>(&count),
                       &size) != ERROR_SUCCESS ||
      type != REG_DWORD || size != sizeof count)
    count = 0;
  // A full or damaged list is scanned only as far as its rows can go, and
  // gets no row past them.
  const bool full = count >= kFormListMax;
  count = std::min(count, kFormListMax);
  bool listed = false;
  for (DWORD n = 1; n <= count && !listed; ++n) {
    char16_t listed_path[kFormPathChars] = {};
    // One character of the zeroed buffer is held back from the read, so the path ends in a zero
    // even when the stored text has none.
    DWORD bytes = sizeof listed_path - sizeof(char16_t);
    const std::u16string name = u"Form" + platform::to_utf16(std::to_string(n));
    if (RegQueryValueExW(key.get(), name.c_str(), nullptr, &type,
                         reinterpret_cast<LPBYTE>(listed_path), &bytes) == ERROR_SUCCESS &&
        type == REG_SZ)
      listed = platform::iequals(fixed_text(listed_path), path);
  }
  if (!listed && !full) {
    // The row is written before the count: with 3 forms, Form4 and then FormCount 4. If the row
    // fails, the count still covers only the old rows.
    const std::u16string name = u"Form" + platform::to_utf16(std::to_string(count + 1));
    if (!SetJobText(key.get(), name.c_str(), path) || !SetJobDword(key.get(), u"FormCount", count + 1))
      return false;
  }
  return SetJobText(key.get(), u"CreateFormPath_XPS", path) &&
         SetJobText(key.get(), u"CreateFormName_XPS", fixed_text(request.szFormName));
}
