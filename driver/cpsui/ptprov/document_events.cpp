/*
 * Answers the document events of a print job through one dispatcher for the GDI path and one for
 * the XPS path. The host asks with QUERYFILTER which events to send; after that one event per path
 * starts the job, and GDI has one more for the creation of the device context. Both job starts
 * read the job id, find the driver's private record in the job's devmode, prepare the start
 * through uiproc, ask for an overlay form if the job creates one, and then stop the job or let it
 * go ahead. The XPS start also passes the ticket through psrender and hands it back as a new
 * property collection.
 */
#include <cpsui/ptprov/document_events.h>

#include <cpsui/ptprov/device_links.h>
#include <cpsui/ptprov/host_devmode.h>
#include <cpsui/ptprov/job_key_values.h>
#include <cpsui/ptprov/job_start_auth.h>
#include <cpsui/ptprov/job_start_steps.h>
#include <cpsui/ptprov/overlay_form_request.h>
#include <cpsui/ptprov/plugin_model_tables.h>
#include <cpsui/ptprov/pt_provider.h>
#include <cpsui/ptprov/xps_ticket_properties.h>

#include <common/records/job_record.h>
#include <common/tables/model_info.h>
#include <common/peers/psrender_calls.h>
#include <common/peers/uiproc_calls.h>
#include <common/host/system_version.h>

#include <platform/com.h>
#include <platform/loader.h>
#include <platform/sync.h>
#include <platform/xml_dom.h>

#include <cstring>
#include <vector>

namespace {

// STARTPAGE and RESETDCPRE are requested too, but HandleDocEventGdi gives them only the plain
// success of its default case.
constexpr DWORD kGdiEvents[] = {DOCUMENTEVENT_CREATEDCPRE, DOCUMENTEVENT_STARTDOCPOST,
                                DOCUMENTEVENT_STARTPAGE, DOCUMENTEVENT_RESETDCPRE};
// Of these only ADDFIXEDDOCUMENTSEQUENCEPRINTTICKETPRE has a handler; the others are answered with
// success.
constexpr DWORD kXpsEvents[] = {
    DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTSEQUENCEPRINTTICKETPRE,
    DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTSEQUENCEPRINTTICKETPOST,
    DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTSEQUENCEPRE,
    DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTSEQUENCEPOST,
    DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTPRE,
    DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTPOST,
    DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTPRINTTICKETPRE,
    DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTPRINTTICKETPOST,
    DOCUMENTEVENT_XPS_ADDFIXEDPAGEEPRE,
    DOCUMENTEVENT_XPS_ADDFIXEDPAGEPOST,
    DOCUMENTEVENT_XPS_ADDFIXEDPAGEPRINTTICKETPRE,
    DOCUMENTEVENT_XPS_ADDFIXEDPAGEPRINTTICKETPOST,
    DOCUMENTEVENT_XPS_CANCELJOB,
};
static_assert(std::size(kXpsEvents) == 13);

constexpr DWORD kWpfGoAhead = 3;
constexpr DWORD kWpfStopped = 1;

// The filter answer of QUERYFILTER; a short array gets nothing, or only the
// count it would need.
void answer_filter(void* out, ULONG out_size, std::span<const DWORD> events, bool tell_needed) {
  // The part in front of the array must fit before cElementsAllocated may be read from it.
  if (!out || out_size < offsetof(DOCEVENT_FILTER, aDocEventCall)) return;
  auto* filter = static_cast<DOCEVENT_FILTER*>(out);
  const UINT count = static_cast<UINT>(events.size());
  // It is all or nothing: for the 13 XPS events a host with room for 10 entries gets
  // cElementsNeeded = 13 and no events. The GDI caller passes tell_needed as false, so there the
  // same case leaves the buffer untouched.
  if (filter->cElementsAllocated < count) {
    if (tell_needed) filter->cElementsNeeded = count;
    return;
  }
  // The host's array holds cElementsAllocated entries; the buffer it says it
  // gave must hold them too.
  if (out_size < offsetof(DOCEVENT_FILTER, aDocEventCall) + count * sizeof(DWORD)) return;
  filter->cElementsReturned = count;
  std::copy(events.begin(), events.end(), filter->aDocEventCall);
}

}  // namespace

// E_FAIL means only that psrender could not be loaded. A library without the export counts as
// success, since there is then nothing to run.
HRESULT CallWpfDocEvent(platform::xml::Document& ticket, OEMDEV* job, HANDLE printer, DWORD flags) {
  const peers::psrender::Library psrender(LoadPsrenderLibrary());
  if (!psrender) return E_FAIL;
  const auto event = psrender->OutputPJL_WPFDocEvent;
  if (!event) return S_OK;
  // Both blocks live on this stack frame and are valid only during the call. Fields not set here
  // stay zero.
  OEMPDEV job_block{};
  DEVOBJ context{};
  context.pdevOEM = &job_block;
  context.hPrinter = printer;
  context.pOEMDM = job;
  // psrender's writers run under the providers' mutex, as the providers'
  // own calls into it do.
  const UniqueMutex mutex(CreateMutexW(nullptr, FALSE, kProviderMutexName));
  const bool locked = mutex.get() && WaitForSingleObject(mutex.get(), INFINITE) == WAIT_OBJECT_0;
  event(&ticket, &context, flags);
  if (locked) ReleaseMutex(mutex.get());
  return S_OK;
}

namespace {

// CREATEDCPRE: on the oldest system the plug-in declines the events of a job
// that needs none of its job-start work.
HRESULT on_create_dc(HANDLE printer, ULONG in_size, void* in, ULONG* result) {
  *result = DOCUMENTEVENT_SUCCESS;
  // Each early return from here on leaves *result at SUCCESS, so an input that can't be judged
  // keeps the job's events coming.
  if (!in || in_size < sizeof(DOCEVENT_CREATEDCPRE)) return S_OK;
  DEVMODEW* devmode = static_cast<DOCEVENT_CREATEDCPRE*>(in)->pdm;
  if (!devmode || !CheckDevModeOEMPart(printer, devmode)) return S_OK;
  const OEMDEV* job = FindOEMDevInDevMode(devmode);
  // Size, signature and version must all match before any other field of the record is relied on.
  if (!job || job->dwSize.get() < kOemDevSize || job->dwSignature.get() != kOemDevSignature ||
      job->dwVersion.get() != 1)
    return S_OK;
  // Declining is considered for version class 1 only; other systems leave before the printer's
  // options are read.
  if (GetOSVersionClass() != 1) return S_OK;
  const DevOption devoption = ReadPrinterDevOption(printer);
  // Runs before the decision, so the list is saved even when the events are then declined.
  SaveOptionIdList(printer, devoption);
  const ModelInfo* model = PlugInModelInfo();
  const bool overlay = model && model->fsOverlay_DlgType == 1 && job->bCreateForm != 0;
  const bool auth = IsJobAuthRequired(model, devoption);
  // One reason is enough to keep the events: a form to create, an authentication, or an encryption
  // key the job needs.
  if (overlay || auth || NeedsDevEncryptionKey(*job, devoption)) return S_OK;
  *result = DOCUMENTEVENT_UNSUPPORTED;
  return E_NOTIMPL;
}

// A job whose start cannot run (no readable job, no private record, no
// uiproc) still must not print when the printer requires authentication.
void stop_if_auth_required(HANDLE printer, HDC dc, DWORD job) {
  if (JobAuthRequired(printer)) StopJob(printer, dc, job);
}

HRESULT on_start_doc(HANDLE printer, HDC dc, ULONG in_size, void* in, ULONG* result) {
  DWORD job_id = 0;
  // The job id is copied out of the untyped buffer, which need not be aligned for a DWORD. A
  // missing or short buffer leaves it 0, which the next test treats as no job.
  if (in && in_size >= sizeof(DWORD)) std::memcpy(&job_id, in, sizeof job_id);
  if (job_id == 0) {
    *result = DOCUMENTEVENT_FAILURE;
    return E_FAIL;
  }
  // job is looked up in the devmode that info holds, so info has to stay in scope for as long as
  // job is used.
  auto info = ReadJobInfo(printer, job_id);
  OEMDEV* job = info ? FindJobOEMDev(printer, info->info()->pDevMode) : nullptr;
  if (!job) {
    stop_if_auth_required(printer, dc, job_id);
    *result = DOCUMENTEVENT_UNSUPPORTED;
    return E_NOTIMPL;
  }
  *result = DOCUMENTEVENT_SUCCESS;
  const peers::uiproc::Library uiproc(LoadPlugInSibling(peers::uiproc::kFileName));
  if (!uiproc) {
    stop_if_auth_required(printer, dc, job_id);
    return S_OK;
  }
  DevOption devoption{};
  // The answer is only kept here. A stop is carried out after the form step, which runs whatever
  // the answer was.
  const int answer = PrepareJobStart(printer, job, devoption, uiproc);
  const ModelInfo* model = PlugInModelInfo();
  if (model && model->fsOverlay_DlgType == 1 && job->bCreateForm) {
    FormFileRequest request{};
    const FormStep step = AskFormFile(uiproc, printer, job_id, &request);
    // Without a chosen and registered form the function ends here and ActOnJobStartResult is not
    // reached; the job is stopped only if the preparation had already said so.
    if (step != FormStep::Chosen || !RegisterForm(printer, request)) {
      if (answer == kJobStop) StopJob(printer, dc, job_id);
      return S_OK;
    }
  }
  ActOnJobStartResult(answer, printer, dc, job_id, *job, devoption);
  return S_OK;
}

// XPS event 7: the job start, with the job's ticket in and the rewritten
// ticket out.
HRESULT on_sequence_ticket(HANDLE printer, HDC dc, void* in, ULONG out_size, void* out,
                           ULONG* result) {
  platform::xml::Document ticket = platform::xml::Document::create();
  DWORD job_id = 0;
  std::vector<std::byte> prefix;
  // The job id can be known even when the ticket could not be read, which is why the failure
  // branch tests it again.
  if (!ReadXpsTicketProperties(ticket, static_cast<const PrintPropertiesCollection*>(in), &job_id,
                               &prefix) ||
      job_id == 0) {
    // The job keeps its ticket; a job the printer requires authentication
    // for does not print unchecked because its ticket could not be read.
    if (job_id != 0) stop_if_auth_required(printer, dc, job_id);
    *result = DOCUMENTEVENT_FAILURE;
    return E_FAIL;
  }
  *result = DOCUMENTEVENT_SUCCESS;
  auto info = ReadJobInfo(printer, job_id);
  OEMDEV* job = info ? FindJobOEMDev(printer, info->info()->pDevMode) : nullptr;
  if (!job) {
    stop_if_auth_required(printer, dc, job_id);
    return E_FAIL;
  }
  // The collection is built only when out can take a pointer, because nothing here keeps or frees
  // it afterwards. It is built from the ticket as it stands at the time of the call.
  auto hand_back = [&] {
    if (out && out_size >= sizeof(PrintPropertiesCollection*)) {
      PrintPropertiesCollection* built = BuildXpsTicketProperties(ticket, prefix);
      std::memcpy(out, &built, sizeof built);
    }
  };
  // Returns S_OK because the event itself was handled; the stop reaches the spooler through
  // StopJob and psrender through its flag.
  auto stopped = [&] {
    StopJob(printer, dc, job_id);
    CallWpfDocEvent(ticket, job, printer, kWpfStopped);
    hand_back();
    return S_OK;
  };
  const peers::uiproc::Library uiproc(LoadPlugInSibling(peers::uiproc::kFileName));
  if (!uiproc) return JobAuthRequired(printer) ? stopped() : S_OK;
  DevOption devoption{};
  const int answer = PrepareJobStart(printer, job, devoption, uiproc);
  // The XPS path takes the wish for an overlay form from the ticket, where the GDI path reads
  // bCreateForm.
  if (IsTicketOptionSelected(ticket, u"JobZQdmOverlayCreate", u"ON")) {
    FormFileRequest request{};
    const FormStep step = AskFormFile(uiproc, printer, job_id, &request);
    // The steps run left to right and end at the first failure, so a form is registered only once
    // its path is in the ticket. After a failure without a stop, hand_back is skipped and out
    // stays unwritten.
    const bool registered = step == FormStep::Chosen &&
                            SUCCEEDED(SetOverlayFileNameParam(ticket, request.szFormPath)) &&
                            RegisterForm(printer, request);
    if (!registered) return answer == kJobStop ? stopped() : S_OK;
  }
  if (answer == kJobStop) return stopped();
  ActOnJobStartResult(answer, printer, dc, job_id, *job, devoption);
  // Must come before hand_back, or psrender's changes would be missing from the returned ticket.
  // Its result is not used, so the ticket goes back even when psrender can't be loaded.
  CallWpfDocEvent(ticket, job, printer, kWpfGoAhead);
  hand_back();
  return S_OK;
}

// COM for the ticket's document, for one event.
class ComApartment {
 public:
  ComApartment() {
    // A thread already in a multithreaded apartment refuses the first call, and the second then
    // joins that apartment. S_FALSE, for a thread already initialised, also counts as success and
    // needs its own CoUninitialize.
    entered_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) ||
               SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
  }
  ~ComApartment() {
    if (entered_) CoUninitialize();
  }
  // A copy would call CoUninitialize a second time for one successful entry.
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  bool entered() const { return entered_; }

 private:
  bool entered_ = false;
};

}  // namespace

HRESULT HandleDocEventGdi(HANDLE printer, HDC dc, INT event, ULONG in_size, void* in,
                          ULONG out_size, void* out, ULONG* result) {
  ULONG ignored = 0;
  // With a stand-by variable in place of a null pointer, the handlers can write *result without
  // testing it.
  if (!result) result = &ignored;
  *result = DOCUMENTEVENT_SUCCESS;
  switch (event) {
    case DOCUMENTEVENT_QUERYFILTER:
      answer_filter(out, out_size, kGdiEvents, false);
      return S_OK;
    case DOCUMENTEVENT_CREATEDCPRE:
      return on_create_dc(printer, in_size, in, result);
    case DOCUMENTEVENT_STARTDOCPOST:
      return on_start_doc(printer, dc, in_size, in, result);
    default:
      return S_OK;
  }
}

HRESULT HandleDocEventXps(HANDLE printer, HDC dc, INT event, ULONG, void* in, ULONG out_size,
                          void* out, ULONG* result) {
  ULONG ignored = 0;
  if (!result) result = &ignored;
  *result = DOCUMENTEVENT_SUCCESS;
  switch (event) {
    case DOCUMENTEVENT_QUERYFILTER:
      answer_filter(out, out_size, kXpsEvents, true);
      return S_OK;
    case DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTSEQUENCEPRINTTICKETPRE: {
      // Declared outside on_sequence_ticket so that the ticket's document is released before the
      // apartment is left.
      ComApartment com;
      if (!com.entered()) return S_OK;
      return on_sequence_ticket(printer, dc, in, out_size, out, result);
    }
    default:
      return S_OK;
  }
}
