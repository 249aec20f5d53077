// The exports of psuiplug: the library's start and end, and its one class
// factory for the three class ids of the PostScript driver's host. Which
// object a caller gets depends only on the interface it asks for: the
// factory offers the objects in a fixed order and hands out the first that
// answers.
#include <cpsui/ptprov/model_data.h>
#include <cpsui/ptprov/mxdc_plugin.h>
#include <cpsui/ptprov/plugin_model_tables.h>
#include <cpsui/ptprov/pt_provider.h>

#include <common/module_folder.h>

#include <platform/boundary.h>
#include <platform/com_object.h>

#include <atomic>
#include <memory>
#include <new>

namespace {

constexpr CLSID kClsidPlugInUI = {0xABCE80D7, 0x9F46, 0x11D1, {0x88, 0x2A, 0x00, 0xC0, 0x4F, 0xB9, 0x61, 0xEC}};
constexpr CLSID kClsidPlugInPTProvider = {
    0x91723892, 0x45D2, 0x48E2, {0x9E, 0xC9, 0x56, 0x23, 0x79, 0xDA, 0xF9, 0x92}};
constexpr CLSID kClsidPlugInMXDC = {0x4E144300, 0x5B43, 0x4288, {0x93, 0x2A, 0x5E, 0x4D, 0xD6, 0xD8, 0x2B, 0xED}};

constexpr DWORD kProcessDetach = 0;
constexpr DWORD kProcessAttach = 1;

std::atomic<long> g_server_locks{0};

// The class object. It is made anew for every request and is no object the
// library counts: only what it hands out keeps the library loaded.
class CUIPlugInFactory final : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
      *out = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
  }

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    // The UI object comes first once the library has it; then the
    // PrintTicket provider; the converter's adjustment object answers last.
    if (iid == IID_IPrintOemPrintTicketProvider) {
      CPTProvider* provider = nullptr;
      try {
        provider = new CPTProvider();
      } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
      } catch (...) {
        return E_FAIL;
      }
      const HRESULT hr = provider->QueryInterface(iid, out);
      provider->Release();
      return hr;
    }
    std::unique_ptr<CModelData> model(new (std::nothrow) CModelData());
    CMXDCPlugIn* mxdc = new (std::nothrow) CMXDCPlugIn(std::move(model));
    if (!mxdc) return E_OUTOFMEMORY;
    const HRESULT hr = mxdc->QueryInterface(iid, out);
    mxdc->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    if (lock) ++g_server_locks;
    else --g_server_locks;
    return S_OK;
  }

 private:
  ~CUIPlugInFactory() = default;
  std::atomic<ULONG> refs_{1};
};

}  // namespace

DRIVER_EXPORT BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  switch (reason & 0xFFFF) {
    case kProcessAttach:
      if (auto path = module_sibling_path(module, u"devproc.VPD")) LoadPlugInModelInfo(*path);
      break;
    case kProcessDetach:
      FreePlugInModelInfo();
      break;
    default:
      break;
  }
  return TRUE;
}

DRIVER_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  if (clsid != kClsidPlugInUI && clsid != kClsidPlugInPTProvider && clsid != kClsidPlugInMXDC)
    return CLASS_E_CLASSNOTAVAILABLE;
  if (!out) return E_POINTER;
  auto* factory = new (std::nothrow) CUIPlugInFactory();
  if (!factory) return E_OUTOFMEMORY;
  const HRESULT hr = factory->QueryInterface(iid, out);
  factory->Release();
  return hr;
}

DRIVER_EXPORT HRESULT DllCanUnloadNow() {
  return g_server_locks.load() != 0 || platform::com_objects_alive().load() != 0 ? S_FALSE : S_OK;
}
