// CPTProvider: the PrintTicket provider the PostScript driver asks for. It
// converts nothing itself: it checks the host's arguments, serialises every
// document operation across processes under one named mutex, lets psrender
// refresh the job-command content of the document, writes the descriptive
// properties and filter switches, and then runs the converter, the seven
// page-group handlers and the Devmode normaliser in a fixed order.
#pragma once

#include <cpsui/ptprov/devmode_normalizer.h>
#include <cpsui/ptprov/group_handlers.h>
#include <common/ptmodel/model_data.h>
#include <cpsui/ptprov/pt_converter.h>

#include <platform/bstr.h>
#include <platform/com_object.h>
#include <platform/handles.h>
#include <platform/print_oem.h>
#include <platform/unique.h>

#include <memory>
#include <vector>

// The mutex every provider of the user's namespace shares.
inline constexpr const WCHAR* kProviderMutexName = u"ARVELON_XPS_MUTEX";

using UniqueMutex = Unique<HANDLE, &CloseHandle>;

class CPTProvider final : public platform::ComObject<IPrintOemPrintTicketProvider> {
 public:
  // Throws std::bad_alloc or another exception when a member cannot be built;
  // what was built is released.
  CPTProvider();
  ~CPTProvider() override;

  HRESULT STDMETHODCALLTYPE GetSupportedVersions(HANDLE printer, INT** versions, INT* count) override;
  HRESULT STDMETHODCALLTYPE BindPrinter(HANDLE printer, INT version, DWORD* options, INT* namespace_count,
                                        BSTR** namespaces) override;
  HRESULT STDMETHODCALLTYPE PublishPrintTicketHelperInterface(IUnknown* helper) override;
  HRESULT STDMETHODCALLTYPE QueryDeviceDefaultNamespace(BSTR* namespace_uri) override;
  HRESULT STDMETHODCALLTYPE ConvertPrintTicketToDevMode(platform::xml::Document* ticket, ULONG devmode_size,
                                                        DEVMODEW* devmode, ULONG private_size,
                                                        void* private_record) override;
  HRESULT STDMETHODCALLTYPE ConvertDevModeToPrintTicket(ULONG devmode_size, DEVMODEW* devmode, ULONG private_size,
                                                        void* private_record,
                                                        platform::xml::Document* ticket) override;
  HRESULT STDMETHODCALLTYPE CompletePrintCapabilities(platform::xml::Document* ticket,
                                                      platform::xml::Document* capabilities) override;
  HRESULT STDMETHODCALLTYPE ExpandIntentOptions(platform::xml::Document* ticket) override;
  HRESULT STDMETHODCALLTYPE ValidatePrintTicket(platform::xml::Document* ticket) override;

 private:
  // Holds the named mutex for a scope; nothing when it could not be made.
  class MutexLock {
   public:
    explicit MutexLock(HANDLE mutex);
    ~MutexLock();
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

   private:
    HANDLE hMutex;
  };

  // E_INVALIDARG for arguments the conversions refuse.
  static HRESULT CheckArguments(const platform::xml::Document* ticket, ULONG devmode_size, const DEVMODEW* devmode,
                                ULONG private_size, const void* private_record);
  void RunTicketStartCommands(DEVMODEW* devmode, OEMDEV* record, platform::xml::Document* ticket) const;
  HRESULT RunCapabilitiesStartCommands(platform::xml::Document* capabilities) const;

  ComPtr<IUnknown> pHelper;
  Bstr bstrNamespace;
  std::vector<std::unique_ptr<CPTGroupHandler>> vecHandlers;
  std::unique_ptr<CModelData> pModelData;
  std::unique_ptr<CPTConverter> pConverter;
  UniqueMutex hMutex;
  bool bTicketLink = false;
  bool bCapabilitiesLink = false;
  std::unique_ptr<CDevmodeNormalizer> pNormalizer;
  HANDLE hPrinter = nullptr;
};
