#include <common/credential_store.h>
#include <common/form_list_limits.h>
#include <common/job_record.h>
#include <common/job_start_records.h>
#include <common/model_info.h>
#include <common/module_folder.h>
#include <common/printer_info.h>
#include <common/psrender_calls.h>
#include <common/system_version.h>
#include <common/user_key.h>
#include <cpsui/ptprov/device_links.h>
#include <cpsui/ptprov/document_events.h>
#include <cpsui/ptprov/host_devmode.h>
#include <cpsui/ptprov/job_start_auth.h>
#include <cpsui/ptprov/plugin_model_tables.h>
#include <cpsui/ptprov/pt_provider.h>
#include <devmode_ticket.h>
#include <platform/bstr.h>
#include <platform/com.h>
#include <platform/gdi.h>
#include <platform/loader.h>
#include <platform/memory.h>
#include <platform/registry.h>
#include <platform/secret.h>
#include <platform/spooler.h>
#include <platform/sync.h>
#include <platform/text.h>
#include <platform/window.h>
#include <platform/xml_dom.h>
#include <print_schema_doc.h>
#include <xd_exception.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

namespace {

constexpr DWORD kGdiEvents[] = {DOCUMENTEVENT_CREATEDCPRE, DOCUMENTEVENT_STARTDOCPOST,
                                DOCUMENTEVENT_STARTPAGE, DOCUMENTEVENT_RESETDCPRE};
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

constexpr size_t kOptionIdListBytes = 260;
constexpr DWORD kWpfGoAhead = 3;
constexpr DWORD kWpfStopped = 1;

// The filter answer of QUERYFILTER; a short array gets nothing, or only the
// count it would need.
void answer_filter(void* out, ULONG out_size, std::span<const DWORD> events, bool tell_needed) {
  if (!out || out_size < offsetof(DOCEVENT_FILTER, aDocEventCall)) return;
  auto* filter = static_cast<DOCEVENT_FILTER*>(out);
  const UINT count = static_cast<UINT>(events.size());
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

// JOB_INFO_2 of the job, in a buffer that keeps its strings and DEVMODE.
struct JobInfo {
  std::vector<uint64_t> words;
  JOB_INFO_2W* info() { return reinterpret_cast<JOB_INFO_2W*>(words.data()); }
};

std::optional<JobInfo> read_job(HANDLE printer, DWORD job) {
  DWORD needed = 0;
  GetJobW(printer, job, 2, nullptr, 0, &needed);
  if (needed < sizeof(JOB_INFO_2W)) return std::nullopt;
  JobInfo j;
  j.words.resize((needed + 7) / 8);
  if (!GetJobW(printer, job, 2, reinterpret_cast<LPBYTE>(j.words.data()), needed, &needed))
    return std::nullopt;
  return j;
}

UniqueHKey open_job_key(HANDLE printer) {
  UniqueHKey key;
  auto path = printer_user_key_path(printer);
  if (!path || CreateUserRegKey(path->c_str(), key.put()) != ERROR_SUCCESS) return UniqueHKey();
  return key;
}

bool set_value(HKEY key, const char16_t* name, DWORD type, const void* data, size_t size) {
  return key && RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data),
                               static_cast<DWORD>(size)) == ERROR_SUCCESS;
}

bool set_dword(HKEY key, const char16_t* name, DWORD value) {
  return set_value(key, name, REG_DWORD, &value, sizeof value);
}

bool set_text(HKEY key, const char16_t* name, std::u16string_view text) {
  const std::u16string s(text);
  return set_value(key, name, REG_SZ, s.c_str(), (s.size() + 1) * sizeof(char16_t));
}

void set_user_auth_set(HANDLE printer, DWORD value) {
  set_dword(open_job_key(printer).get(), u"UserAuthSet", value);
}

std::u16string fixed_text(std::span<const char16_t> field) {
  return std::u16string(platform::from_fixed(field));
}

// Authentication in force for this job's installed options (whether or not
// the printer asks for it at print time): only then do credentials belong in
// the job's values.
bool auth_applies(const DevOption& devoption) {
  return IsDevUserAuthOn(PlugInModelInfo(), devoption) ||
         IsDevAccountTrackOn(PlugInModelInfo(), devoption);
}

bool auth_required(HANDLE printer) {
  const DevOption devoption = ReadPrinterDevOption(printer);
  return IsJobAuthRequired(PlugInModelInfo(), devoption);
}

// The job values every job start ends with, and the credentials of a job
// that goes ahead.
void stop_job(HANDLE printer, HDC dc, DWORD job) {
  ExtEscape(dc, ESC_SUPPRESSOUTPUT, 0, nullptr, 0, nullptr);
  CancelPrintJob(printer, job);
  set_user_auth_set(printer, 0);
}

void store_job_credentials(HANDLE printer, const OEMDEV& job, const DevOption& devoption) {
  UniqueHKey key = open_job_key(printer);
  if (!auth_applies(devoption)) {
    set_dword(key.get(), u"UserAuthSet", 0);
    return;
  }
  platform::SecretBytes record(sizeof(UserAuthRecord));
  auto* r = reinterpret_cast<UserAuthRecord*>(record.data());
  r->byUserType = job.byUserType;
  std::copy(std::begin(job.szUserName), std::end(job.szUserName), r->szUserName);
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
  const bool auth = set_value(key.get(), u"UserAuth", REG_BINARY, record.data(), record.size());
  const bool middle =
      set_value(key.get(), u"UserAuth_MiddleServer", REG_BINARY, answers.data(), answers.size());
  set_dword(key.get(), u"UserAuthSet", auth || middle ? 1 : 0);
}

void act_on_result(int result, HANDLE printer, HDC dc, DWORD job_id, const OEMDEV& job,
                   const DevOption& devoption) {
  if (result == kJobStop)
    stop_job(printer, dc, job_id);
  else
    store_job_credentials(printer, job, devoption);
}

// The steps both paths take once the job's record is found and uiproc is
// loaded; the answer of the authentication.
int prepare_job_start(HANDLE printer, OEMDEV* job, DevOption& devoption,
                      const UiprocJobExports& uiproc) {
  const ModelInfo* model = PlugInModelInfo();
  const DevOptFeature* table = PlugInDevOptionTable();
  devoption = ReadPrinterDevOption(printer);
  DWORD last_update_count = 0;
  SecReg_ReadLastUpdateCount(printer, &last_update_count);
  SecReg_LoadToDevMode(printer, job);
  BYTE saved_kind = 0;
  SecReg_ReadAuthType(printer, &saved_kind);
  if (model && model->fsInterimAuthenticSetting) {
    platform::SecretBytes answers(kInterimUIBytes);
    if (SecReg_ReadInterimUI(printer, answers.data()))
      SecReg_WriteInterimUITmp(printer, answers.data());
  }
  const bool saved = saved_kind == kMiddleServerAuthType;
  const bool selected =
      IsDevOptionSelected(devoption, table, "DevUserAuthentication", "DevUserAuthentic_InterSV");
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
  if (result == kJobGoAhead) result = CheckJobCredentialsCipher(model, devoption, *job);
  if (NeedsDevEncryptionKey(*job, devoption)) {
    // The device's passphrase goes into this job's copy of the options only;
    // the printer's stored options stay as they are.
    if (devoption.AutoAcquisition.get() != 0) {
      char passphrase[sizeof devoption.szEncPassphrase] = {};
      int length = 0, type = 0;
      if (GetDevEncryptionSetting(printer, devoption, job, passphrase, &length, &type, uiproc))
        StoreDevEncryptionKey(printer, passphrase, static_cast<size_t>(length), type, &devoption);
      platform::wipe(passphrase, sizeof passphrase);
    }
    SaveEncryptionKeyForJob(printer, devoption);
  }
  SaveOptionIdList(printer, devoption);
  return result;
}

enum class FormStep { Chosen, Failed, Cancelled };

// The overlay form file dialog; a cancelled dialog cancels the job.
FormStep ask_form_file(const UiprocJobExports& uiproc, HANDLE printer, DWORD job_id,
                       FormFileRequest* request) {
  if (!uiproc.get_form_file_name) return FormStep::Failed;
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
  if (!uiproc.get_form_file_name(request)) {
    CancelPrintJob(printer, job_id);
    return FormStep::Cancelled;
  }
  request->szFormPath[kFormPathChars - 1] = u'\0';
  request->szFormName[kFormNameChars - 1] = u'\0';
  return request->szFormPath[0] ? FormStep::Chosen : FormStep::Failed;
}

// The form joins the user's host form list once; the job's form path and
// name are written in every case.
bool register_form(HANDLE printer, const FormFileRequest& request) {
  UniqueHKey key = open_job_key(printer);
  if (!key) return false;
  const std::u16string path = fixed_text(request.szFormPath);
  DWORD count = 0, type = 0, size = sizeof count;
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
    DWORD bytes = sizeof listed_path - sizeof(char16_t);
    const std::u16string name = u"Form" + platform::to_utf16(std::to_string(n));
    if (RegQueryValueExW(key.get(), name.c_str(), nullptr, &type,
                         reinterpret_cast<LPBYTE>(listed_path), &bytes) == ERROR_SUCCESS &&
        type == REG_SZ)
      listed = platform::iequals(fixed_text(listed_path), path);
  }
  if (!listed && !full) {
    const std::u16string name = u"Form" + platform::to_utf16(std::to_string(count + 1));
    if (!set_text(key.get(), name.c_str(), path) || !set_dword(key.get(), u"FormCount", count + 1))
      return false;
  }
  return set_text(key.get(), u"CreateFormPath_XPS", path) &&
         set_text(key.get(), u"CreateFormName_XPS", fixed_text(request.szFormName));
}

}  // namespace

OEMDEV* FindJobOEMDev(HANDLE printer, DEVMODEW* devmode) {
  if (!devmode) return nullptr;
  const int version = GetOSVersionClass();
  if (version < 0 || version > 3) {
    if (!CheckDevModeOEMPart(printer, devmode)) return nullptr;
  }
  return FindOEMDevInDevMode(devmode);
}

bool SaveOptionIdList(HANDLE printer, const DevOption& devoption) {
  BYTE list[kOptionIdListBytes] = {};
  const DWORD count = std::min<DWORD>(devoption.OptionCount.get(), kDevOptionMaxFeatures);
  std::memcpy(list, &count, sizeof count);
  for (DWORD i = 0; i < count; ++i) {
    const DWORD id = devoption.Option[i].get();
    std::memcpy(list + sizeof(DWORD) * (i + 1), &id, sizeof id);
  }
  return set_value(open_job_key(printer).get(), u"OptionIdList", REG_BINARY, list, sizeof list);
}

bool SaveEncryptionKeyForJob(HANDLE printer, const DevOption& devoption) {
  UniqueHKey key = open_job_key(printer);
  const bool chk =
      set_dword(key.get(), u"EncryptionKeyChk", static_cast<DWORD>(devoption.EncryptionKey.get()));
  const bool data = set_value(key.get(), u"EncryptionKeyData", REG_BINARY,
                              devoption.szEncPassphrase, sizeof devoption.szEncPassphrase);
  const bool len = set_dword(key.get(), u"EncryptionKeyLen",
                             static_cast<DWORD>(devoption.nEncPassphraseLen.get()));
  return chk && data && len;
}

bool CancelPrintJob(HANDLE printer, DWORD job) {
  auto info = PrinterInfoBuffer::query<PRINTER_INFO_1W>(printer, 1);
  if (!info || !info->as<PRINTER_INFO_1W>().pName) return false;
  UniquePrinter own;
  if (!OpenPrinterW(info->as<PRINTER_INFO_1W>().pName, own.put(), nullptr)) return false;
  return SetJobW(own.get(), job, 0, nullptr, JOB_CONTROL_CANCEL) != FALSE;
}

namespace {

constexpr std::string_view kDeclarationStart = "<?";
constexpr std::string_view kTicketEnd = ":PrintTicket>";

// The ticket's XML: from its declaration through the end of its last closing
// root tag; both searches stay inside the bytes given.
std::optional<std::pair<size_t, size_t>> ticket_span(std::string_view bytes) {
  const size_t start = bytes.find(kDeclarationStart);
  const size_t end = bytes.rfind(kTicketEnd);
  if (start == std::string_view::npos || end == std::string_view::npos || end < start)
    return std::nullopt;
  return std::pair{start, end + kTicketEnd.size()};
}

}  // namespace

bool ReadXpsTicketProperties(platform::xml::Document& ticket, const PrintPropertiesCollection* in,
                             DWORD* job, std::vector<std::byte>* prefix) {
  if (!in || !in->propertiesCollection) return false;
  std::optional<DWORD> job_id;
  bool loaded = false;
  for (ULONG i = 0; i < in->numberOfProperties; ++i) {
    const PrintNamedProperty& p = in->propertiesCollection[i];
    if (!p.propertyName) continue;
    const std::u16string_view name(p.propertyName);
    if (name == u"JobIdentifier") {
      if (p.propertyValue.ePropertyType != kPropertyTypeInt32) return false;
      job_id = static_cast<DWORD>(p.propertyValue.value.propertyInt32);
      *job = *job_id;
    } else if (name == u"PrintTicket") {
      if (p.propertyValue.ePropertyType != kPropertyTypeBuffer) return false;
      const auto& blob = p.propertyValue.value.propertyBlob;
      if (blob.cbBuf == 0) continue;
      if (!blob.pBuf) return false;
      const std::string_view bytes(static_cast<const char*>(blob.pBuf), blob.cbBuf);
      const auto span = ticket_span(bytes);
      if (!span) return false;
      std::u16string text;
      if (!platform::utf8_to_utf16_strict(bytes.substr(span->first, span->second - span->first),
                                          text))
        return false;
      // A text that does not load leaves the document as it was.
      if (!ticket.loadXML(text)) return false;
      const auto* first = static_cast<const std::byte*>(blob.pBuf);
      prefix->assign(first, first + span->first);
      loaded = true;
    }
  }
  if (job_id) *job = *job_id;
  return job_id && loaded;
}

PrintPropertiesCollection* BuildXpsTicketProperties(const platform::xml::Document& ticket,
                                                    std::span<const std::byte> prefix) {
  std::string markup = platform::to_utf8(ticket.xml());
  // The host takes the ticket up to its first zero byte.
  markup.resize(std::strlen(markup.c_str()));
  const size_t size = prefix.size() + markup.size();
  if (size > 0xFFFFFFFFu) return nullptr;
  constexpr size_t kNameBlock = 48;
  constexpr char16_t kName[] = u"PrintTicket";
  static_assert(sizeof kName <= kNameBlock);
  auto* collection =
      static_cast<PrintPropertiesCollection*>(GlobalAlloc(GPTR, sizeof(PrintPropertiesCollection)));
  auto* property = static_cast<PrintNamedProperty*>(GlobalAlloc(GPTR, sizeof(PrintNamedProperty)));
  auto* name = static_cast<char16_t*>(GlobalAlloc(GPTR, kNameBlock));
  auto* bytes = static_cast<std::byte*>(GlobalAlloc(GPTR, std::max<size_t>(size, 1)));
  if (!collection || !property || !name || !bytes) {
    for (void* p : {static_cast<void*>(collection), static_cast<void*>(property),
                    static_cast<void*>(name), static_cast<void*>(bytes)})
      if (p) GlobalFree(p);
    return nullptr;
  }
  std::memcpy(name, kName, sizeof kName);
  std::copy(prefix.begin(), prefix.end(), bytes);
  std::memcpy(bytes + prefix.size(), markup.data(), markup.size());
  property->propertyName = reinterpret_cast<LPWSTR>(name);
  property->propertyValue.ePropertyType = kPropertyTypeBuffer;
  property->propertyValue.value.propertyBlob.cbBuf = static_cast<DWORD>(size);
  property->propertyValue.value.propertyBlob.pBuf = bytes;
  collection->numberOfProperties = 1;
  collection->propertiesCollection = property;
  return collection;
}

bool IsTicketOptionSelected(const platform::xml::Document& ticket, const char16_t* feature,
                            const char16_t* option) {
  try {
    CXDPrintTicketDoc doc(ticket, PrintSchemaUse::Plugin);
    Bstr chosen;
    return doc.GetFeatureOptionName(feature, chosen.put()) == S_OK && chosen &&
           chosen.view() == option;
  } catch (const CXDException&) {
    return false;
  }
}

HRESULT SetOverlayFileNameParam(platform::xml::Document& ticket, const char16_t* path) {
  return xd_guard([&] {
    CXDPrintTicketDoc doc(ticket, PrintSchemaUse::Plugin);
    constexpr char16_t kFeature[] = u"JobZQdmOverlayFileName";
    HRESULT hr = doc.RemoveDevmodeFeature(kFeature);
    if (FAILED(hr)) return hr;
    platform::xml::Node feature, init;
    hr = doc.SetParamInitValue(kFeature, kParamString, path, &feature, &init);
    if (FAILED(hr)) return hr;
    hr = doc.AppendToRoot(feature, TRUE);
    if (FAILED(hr)) return hr;
    return doc.AppendToRoot(init, TRUE);
  });
}

HRESULT CallWpfDocEvent(platform::xml::Document& ticket, OEMDEV* job, HANDLE printer, DWORD flags) {
  UniqueHModule psrender = LoadPsrenderLibrary();
  if (!psrender) return E_FAIL;
  auto event = GetProcAddressAs<PFN_OutputPJL_WPFDocEvent>(psrender.get(), "OutputPJL_WPFDocEvent");
  if (!event) return S_OK;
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
  if (!in || in_size < sizeof(DOCEVENT_CREATEDCPRE)) return S_OK;
  DEVMODEW* devmode = static_cast<DOCEVENT_CREATEDCPRE*>(in)->pdm;
  if (!devmode || !CheckDevModeOEMPart(printer, devmode)) return S_OK;
  const OEMDEV* job = FindOEMDevInDevMode(devmode);
  if (!job || job->dwSize.get() < kOemDevSize || job->dwSignature.get() != kOemDevSignature ||
      job->dwVersion.get() != 1)
    return S_OK;
  if (GetOSVersionClass() != 1) return S_OK;
  const DevOption devoption = ReadPrinterDevOption(printer);
  SaveOptionIdList(printer, devoption);
  const ModelInfo* model = PlugInModelInfo();
  const bool overlay = model && model->fsOverlay_DlgType == 1 && job->bCreateForm != 0;
  const bool auth = IsJobAuthRequired(model, devoption);
  if (overlay || auth || NeedsDevEncryptionKey(*job, devoption)) return S_OK;
  *result = DOCUMENTEVENT_UNSUPPORTED;
  return E_NOTIMPL;
}

// A job whose start cannot run (no readable job, no private record, no
// uiproc) still must not print when the printer requires authentication.
void stop_if_auth_required(HANDLE printer, HDC dc, DWORD job) {
  if (auth_required(printer)) stop_job(printer, dc, job);
}

HRESULT on_start_doc(HANDLE printer, HDC dc, ULONG in_size, void* in, ULONG* result) {
  DWORD job_id = 0;
  if (in && in_size >= sizeof(DWORD)) std::memcpy(&job_id, in, sizeof job_id);
  if (job_id == 0) {
    *result = DOCUMENTEVENT_FAILURE;
    return E_FAIL;
  }
  auto info = read_job(printer, job_id);
  OEMDEV* job = info ? FindJobOEMDev(printer, info->info()->pDevMode) : nullptr;
  if (!job) {
    stop_if_auth_required(printer, dc, job_id);
    *result = DOCUMENTEVENT_UNSUPPORTED;
    return E_NOTIMPL;
  }
  *result = DOCUMENTEVENT_SUCCESS;
  UniqueHModule module = LoadPlugInSibling(u"uiproc.so");
  if (!module) {
    stop_if_auth_required(printer, dc, job_id);
    return S_OK;
  }
  const UiprocJobExports uiproc = UiprocJobExports::bind(module.get());
  DevOption devoption{};
  const int answer = prepare_job_start(printer, job, devoption, uiproc);
  const ModelInfo* model = PlugInModelInfo();
  if (model && model->fsOverlay_DlgType == 1 && job->bCreateForm) {
    FormFileRequest request{};
    const FormStep step = ask_form_file(uiproc, printer, job_id, &request);
    if (step != FormStep::Chosen || !register_form(printer, request)) {
      if (answer == kJobStop) stop_job(printer, dc, job_id);
      return S_OK;
    }
  }
  act_on_result(answer, printer, dc, job_id, *job, devoption);
  return S_OK;
}

// XPS event 7: the job start, with the job's ticket in and the rewritten
// ticket out.
HRESULT on_sequence_ticket(HANDLE printer, HDC dc, void* in, ULONG out_size, void* out,
                           ULONG* result) {
  platform::xml::Document ticket = platform::xml::Document::create();
  DWORD job_id = 0;
  std::vector<std::byte> prefix;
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
  auto info = read_job(printer, job_id);
  OEMDEV* job = info ? FindJobOEMDev(printer, info->info()->pDevMode) : nullptr;
  if (!job) {
    stop_if_auth_required(printer, dc, job_id);
    return E_FAIL;
  }
  auto hand_back = [&] {
    if (out && out_size >= sizeof(PrintPropertiesCollection*)) {
      PrintPropertiesCollection* built = BuildXpsTicketProperties(ticket, prefix);
      std::memcpy(out, &built, sizeof built);
    }
  };
  auto stopped = [&] {
    stop_job(printer, dc, job_id);
    CallWpfDocEvent(ticket, job, printer, kWpfStopped);
    hand_back();
    return S_OK;
  };
  UniqueHModule module = LoadPlugInSibling(u"uiproc.so");
  if (!module) return auth_required(printer) ? stopped() : S_OK;
  const UiprocJobExports uiproc = UiprocJobExports::bind(module.get());
  DevOption devoption{};
  const int answer = prepare_job_start(printer, job, devoption, uiproc);
  if (IsTicketOptionSelected(ticket, u"JobZQdmOverlayCreate", u"ON")) {
    FormFileRequest request{};
    const FormStep step = ask_form_file(uiproc, printer, job_id, &request);
    const bool registered = step == FormStep::Chosen &&
                            SUCCEEDED(SetOverlayFileNameParam(ticket, request.szFormPath)) &&
                            register_form(printer, request);
    if (!registered) return answer == kJobStop ? stopped() : S_OK;
  }
  if (answer == kJobStop) return stopped();
  act_on_result(answer, printer, dc, job_id, *job, devoption);
  CallWpfDocEvent(ticket, job, printer, kWpfGoAhead);
  hand_back();
  return S_OK;
}

// COM for the ticket's document, for one event.
class ComApartment {
 public:
  ComApartment() {
    entered_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) ||
               SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
  }
  ~ComApartment() {
    if (entered_) CoUninitialize();
  }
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
      ComApartment com;
      if (!com.entered()) return S_OK;
      return on_sequence_ticket(printer, dc, in, out_size, out, result);
    }
    default:
      return S_OK;
  }
}
