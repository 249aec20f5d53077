/*
 * Carries the print host's ticket, DEVMODE and capabilities requests through one set of shared
 * helpers. The constructor hands the model data to the converter and the converter to each
 * handler, and the destructor takes them down in the opposite direction. BindPrinter comes before
 * the conversions, because the printer handle it keeps goes into the ticket's properties and the
 * start commands. Each conversion takes the mutex first and runs its steps inside com_guard, and
 * the first failing handler ends the loop. Writing a ticket reads the host's records directly,
 * while reading one works on copies that are committed last.
 */
#include <cpsui/ptprov/host_record_checks.h>
#include <cpsui/ptprov/plugin_model_tables.h>
#include <cpsui/ptprov/pt_provider.h>

#include <common/records/job_record.h>
#include <common/rules/oemdev_validity.h>
#include <common/peers/psrender_calls.h>

#include <print_caps_doc.h>
#include <print_schema_doc.h>
#include <print_schema_namespaces.h>

#include <platform/boundary.h>
#include <platform/field_text.h>
#include <platform/loader.h>
#include <platform/memory.h>
#include <platform/spooler.h>
#include <platform/sync.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// The smallest public block CheckArguments lets in. A longer one is accepted too, and
// ConvertPrintTicketToDevMode then copies no more than sizeof(DEVMODEW) of it.
constexpr ULONG kPublicDevmodeSize = 220;
constexpr HRESULT kVersionNotSupported = static_cast<HRESULT>(0x80040001);
// The HRESULT form of a Win32 error: 0x8007 in the high word and ERROR_INVALID_HANDLE, 6, in the
// low word.
constexpr HRESULT kInvalidHandle = static_cast<HRESULT>(0x80070006);

}  // namespace

// The wait has no time limit, so a holder in another process blocks this call until it lets go. A
// Windows mutex can be taken again by the thread that owns it, and each lock here is matched by
// one release.
CPTProvider::MutexLock::MutexLock(HANDLE mutex) : hMutex(mutex) {
  if (hMutex) WaitForSingleObject(hMutex, INFINITE);
}

CPTProvider::MutexLock::~MutexLock() {
  if (hMutex) ReleaseMutex(hMutex);
}

CPTProvider::CPTProvider() : bstrNamespace(xd_namespaces::kDevmode) {
  // FALSE creates the mutex unowned, and a mutex that already has this name is opened instead of
  // made anew, which is what joins the processes. A failure leaves the handle null, and MutexLock
  // then does nothing.
  hMutex.reset(CreateMutexW(nullptr, FALSE, kProviderMutexName));
  pModelData = std::make_unique<CModelData>();
  // The converter reads the model data while it is being built, so the model data must exist first
  // and its file must stay open until the constructor ends.
  pConverter = std::make_unique<CPTConverter>(pModelData.get());
  // The order of these calls is the order in which each conversion runs the handlers, so a later
  // handler works on what the earlier ones left in the document or the records.
  vecHandlers.push_back(std::make_unique<CPTBasicHandler>());
  vecHandlers.push_back(std::make_unique<CPTLayoutHandler>());
  vecHandlers.push_back(std::make_unique<CPTFinishingHandler>());
  vecHandlers.push_back(std::make_unique<CPTCoverHandler>());
  vecHandlers.push_back(std::make_unique<CPTStampHandler>());
  vecHandlers.push_back(std::make_unique<CPTQualityHandler>());
  vecHandlers.push_back(std::make_unique<CPTOtherHandler>());
  for (auto& handler : vecHandlers) {
    handler->set_converter(pConverter.get());
    const HRESULT hr = handler->Initialize();
    // Only running out of memory stops construction. A handler that fails in another way stays in
    // the list and still takes part in the loops.
    if (hr == E_OUTOFMEMORY) throw std::bad_alloc();
  }
  bTicketLink = true;
  bCapabilitiesLink = true;
  pNormalizer = std::make_unique<CDevmodeNormalizer>();
  // The tables are built; the model file need not stay open for the
  // provider's life.
  pModelData->CloseFile();
}

// The explicit order matters: members are destroyed in reverse order of declaration, which would
// release pConverter before vecHandlers while the handlers still point at it.
CPTProvider::~CPTProvider() {
  pHelper.reset();
  // The handlers point at the converter, which reads the model data.
  while (!vecHandlers.empty()) vecHandlers.pop_back();
  pConverter.reset();
  pModelData.reset();
  pNormalizer.reset();
}

// The array comes from CoTaskMemAlloc and passes to the caller, who frees it. Its single entry, 1,
// is the version BindPrinter accepts.
HRESULT CPTProvider::GetSupportedVersions(HANDLE, INT** versions, INT* count) {
  if (!versions || !count) return E_POINTER;
  *count = 0;
  auto* array = static_cast<INT*>(CoTaskMemAlloc(sizeof(INT)));
  if (!array) return E_OUTOFMEMORY;
  array[0] = 1;
  *versions = array;
  *count = 1;
  return S_OK;
}

HRESULT CPTProvider::BindPrinter(HANDLE printer, INT version, DWORD* options, INT* namespace_count,
                                 BSTR** namespaces) {
  if (!options || !namespace_count || !namespaces) return E_POINTER;
  if (!printer) return kInvalidHandle;
  *namespaces = nullptr;
  *namespace_count = 0;
  if (version != 1) return kVersionNotSupported;
  // Stored only after the version check, so a refused call leaves an earlier binding in place. The
  // handle is kept as given, not duplicated, and has to stay open while conversions use it.
  hPrinter = printer;
  pConverter->SetPrinter(printer);
  *options = OEMPT_NOSNAPSHOT;
  *namespace_count = 1;
  auto* array = static_cast<BSTR*>(CoTaskMemAlloc(sizeof(BSTR)));
  if (!array) return E_OUTOFMEMORY;
  array[0] = SysAllocString(bstrNamespace.get());
  if (!array[0]) {
    // The array has not been handed out yet, so it must be freed here or it would leak.
    CoTaskMemFree(array);
    return E_OUTOFMEMORY;
  }
  *namespaces = array;
  return S_OK;
}

HRESULT CPTProvider::PublishPrintTicketHelperInterface(IUnknown* helper) {
  if (!helper) return E_POINTER;
  return com_guard([&]() -> HRESULT {
    HRESULT hr = S_OK;
    if (!pHelper) {
      ComPtr<IUnknown> core;
      hr = helper->QueryInterface(IID_IPrintCoreHelper, reinterpret_cast<void**>(core.put()));
      // A helper without IPrintCoreHelper is not an error: the handlers are simply not given one.
      // Once an interface is held, later calls pass that same one on and do not query again.
      if (hr == E_NOINTERFACE) return S_OK;
      if (FAILED(hr)) return hr;
      pHelper = std::move(core);
    }
    for (auto& handler : vecHandlers) {
      if (FAILED(hr)) break;
      hr = handler->PublishPrintTicketHelperInterface(pHelper.get());
    }
    return hr;
  });
}

HRESULT CPTProvider::QueryDeviceDefaultNamespace(BSTR* namespace_uri) {
  if (!namespace_uri) return E_POINTER;
  *namespace_uri = SysAllocString(bstrNamespace.get());
  return *namespace_uri ? S_OK : E_OUTOFMEMORY;
}

// The order of the checks matters: null pointers first, then sizes, and only then the two content
// checks, which read inside the blocks.
HRESULT CPTProvider::CheckArguments(const platform::xml::Document* ticket, ULONG devmode_size,
                                    const DEVMODEW* devmode, ULONG private_size, const void* private_record) {
  if (!devmode || !private_record || !ticket) return E_INVALIDARG;
  // The private record is copied whole: a smaller block is not the record.
  if (devmode_size < kPublicDevmodeSize || private_size < sizeof(OEMDEV)) return E_INVALIDARG;
  if (!CheckPublicDevMode(devmode)) return E_INVALIDARG;
  if (!IsOEMDevHeaderAndChecksumOK(static_cast<const OEMDEV*>(private_record))) return E_INVALIDARG;
  return S_OK;
}

HRESULT CPTProvider::ConvertDevModeToPrintTicket(ULONG devmode_size, DEVMODEW* devmode, ULONG private_size,
                                                 void* private_record, platform::xml::Document* ticket) {
  MutexLock lock(hMutex.get());
  HRESULT hr = CheckArguments(ticket, devmode_size, devmode, private_size, private_record);
  if (FAILED(hr)) return hr;
  auto* record = static_cast<OEMDEV*>(private_record);
  hr = com_guard([&]() -> HRESULT {
    if (bTicketLink) RunTicketStartCommands(devmode, record, ticket);
    {
      // The scope ends the document wrapper before the handlers work on the same ticket.
      CXDPrintTicketDoc doc(*ticket, PrintSchemaUse::Plugin);
      const std::u16string parent = platform::read_wide_field(record->szParentProcess);
      doc.AddParentProcessNameProperty(parent.c_str());
      doc.AddParentProcessVersionProperty();
      doc.AddPrinterNameProperty(hPrinter);
      pModelData->WriteFilterControls(&doc);
      hr = pConverter->ConvertFilterFeatures(1, &doc, devmode, record);
    }
    for (auto& handler : vecHandlers) {
      if (FAILED(hr)) break;
      hr = handler->ConvertDevModeToPrintTicket(devmode_size, devmode, private_size, record, ticket);
    }
    return hr;
  });
  // Success codes other than S_OK, such as S_FALSE from a step, are folded into S_OK.
  return FAILED(hr) ? hr : S_OK;
}

HRESULT CPTProvider::ConvertPrintTicketToDevMode(platform::xml::Document* ticket, ULONG devmode_size,
                                                 DEVMODEW* devmode, ULONG private_size, void* private_record) {
  MutexLock lock(hMutex.get());
  HRESULT hr = CheckArguments(ticket, devmode_size, devmode, private_size, private_record);
  if (FAILED(hr)) return hr;
  // The steps work on copies: the host's records change only when every
  // step went through, never half-way.
  DEVMODEW public_copy{};
  // The same bound is used when writing back, so bytes the host keeps behind the public structure
  // are neither read nor changed.
  std::memcpy(&public_copy, devmode, std::min<size_t>(sizeof public_copy, devmode_size));
  OEMDEV record_copy;
  std::memcpy(&record_copy, private_record, sizeof record_copy);
  hr = com_guard([&]() -> HRESULT {
    pConverter->SetCurrentRecords(&public_copy, &record_copy);
    hr = pNormalizer->Run(ticket, pConverter.get());
    for (auto& handler : vecHandlers) {
      if (FAILED(hr)) break;
      hr = handler->ConvertPrintTicketToDevMode(ticket, sizeof public_copy, &public_copy, sizeof record_copy,
                                                &record_copy);
    }
    return hr;
  });
  // The converter holds pointers to this call's local copies. They must be cleared before any
  // return, the failing one included, or they would dangle.
  pConverter->SetCurrentRecords(nullptr, nullptr);
  if (FAILED(hr)) return hr;
  // Settings this call's own checks would refuse next time are no result:
  // the host's records stay as they were.
  if (!CheckPublicDevMode(&public_copy) || !refused_oemdev_value(record_copy, PlugInModelInfo()).empty()) return E_INVALIDARG;
  // The checksum has to follow the last change to the record, because CheckArguments tests it when
  // the host passes the record in again.
  update_oemdev_checksum(record_copy);
  std::memcpy(devmode, &public_copy, std::min<size_t>(sizeof public_copy, devmode_size));
  std::memcpy(private_record, &record_copy, sizeof record_copy);
  return S_OK;
}

HRESULT CPTProvider::CompletePrintCapabilities(platform::xml::Document* ticket,
                                               platform::xml::Document* capabilities) {
  MutexLock lock(hMutex.get());
  if (!capabilities) return E_POINTER;
  HRESULT hr = S_OK;
  hr = com_guard([&]() -> HRESULT {
    if (bCapabilitiesLink) hr = RunCapabilitiesStartCommands(capabilities);
    {
      CXDPrintCapsDoc caps(*capabilities);
      hr = pConverter->ConvertFilterFeatures(0, &caps, nullptr, nullptr);
    }
    for (auto& handler : vecHandlers) {
      if (FAILED(hr)) break;
      hr = handler->CompletePrintCapabilities(ticket, capabilities);
    }
    return hr;
  });
  return hr;
}

HRESULT CPTProvider::ExpandIntentOptions(platform::xml::Document*) { return S_OK; }

HRESULT CPTProvider::ValidatePrintTicket(platform::xml::Document* ticket) {
  MutexLock lock(hMutex.get());
  if (!ticket) return E_POINTER;
  return com_guard([&]() -> HRESULT {
    pNormalizer->Run(ticket, pConverter.get());
    return S_NO_CONFLICT;
  });
}

void CPTProvider::RunTicketStartCommands(DEVMODEW* devmode, OEMDEV* record, platform::xml::Document* ticket) const {
  // psrender is optional. If the library does not load or lacks an export, the step is skipped and
  // the conversion goes on.
  const peers::psrender::Library psrender(LoadPsrenderLibrary());
  if (!psrender) return;
  if (psrender->DeletePrintTicket) psrender->DeletePrintTicket(ticket);
  if (psrender->OutputPJL_StartCommand) {
    // psrender's per-job block, which it expects zero-filled on this path.
    OEMPDEV job{};
    // The context points at the host's own records, not at copies, and lives only for this call.
    DEVOBJ context{};
    context.pdevOEM = &job;
    context.hPrinter = hPrinter;
    context.pPublicDM = devmode;
    context.pOEMDM = record;
    psrender->OutputPJL_StartCommand(&context, 0, ticket);
  }
}

HRESULT CPTProvider::RunCapabilitiesStartCommands(platform::xml::Document* capabilities) const {
  const peers::psrender::Library psrender(LoadPsrenderLibrary());
  if (!psrender) return S_OK;
  if (psrender->DeleteCapabilities) psrender->DeleteCapabilities(capabilities);
  return psrender->OutputPC_StartCommand ? psrender->OutputPC_StartCommand(capabilities, hPrinter) : S_OK;
}
