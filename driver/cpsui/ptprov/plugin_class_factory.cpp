/*
 * Serves the plug-in's COM entry points: it hands out class objects, says when the library may be
 * unloaded, and loads and frees the model data with the process. GetPlugInClassObject makes a
 * factory, whose CreateInstance tries three objects in turn until one knows the interface.
 * CanUnloadPlugIn weighs the server locks and the count of living objects, both shared by the
 * whole library. The model data is loaded at process attach, before objects are asked for.
 */
#include <cpsui/ptprov/plugin_class_factory.h>

#include <common/ptmodel/model_data.h>
#include <cpsui/ptprov/mxdc_plugin.h>
#include <cpsui/ptprov/plugin_model_tables.h>
#include <cpsui/ptprov/pt_provider.h>
#include <cpsui/ptprov/ui_plugin.h>

#include <common/host/model_files.h>
#include <common/host/module_folder.h>

#include <platform/boundary.h>
#include <platform/com_object.h>
#include <platform/common_controls.h>
#include <platform/loader.h>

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
    // The new count is kept in a local, because refs_ is gone once the object has deleted itself.
    const ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
  }

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    // The UI object first, then the PrintTicket provider, then the XPS
    // converter's adjustment object: the first that answers is handed out.
    auto* ui = new (std::nothrow) CUIPlugIn();
    if (!ui) return E_OUTOFMEMORY;
    HRESULT hr = ui->QueryInterface(iid, out);
    // Gives up the creation reference: after a refused interface this destroys the object, after a
    // granted one the caller's reference keeps it alive.
    ui->Release();
    if (SUCCEEDED(hr)) return hr;
    // The provider is made with the throwing new, so the guard keeps exceptions from leaving this
    // COM method. A failure here only moves on to the next object.
    hr = com_guard([&] {
      auto* provider = new CPTProvider();
      const HRESULT answer = provider->QueryInterface(iid, out);
      provider->Release();
      return answer;
    });
    if (SUCCEEDED(hr)) return hr;
    std::unique_ptr<CModelData> model(new (std::nothrow) CModelData());
    CMXDCPlugIn* mxdc = new (std::nothrow) CMXDCPlugIn(std::move(model));
    // Without memory for the last object, the provider's failed result is what the caller gets.
    if (!mxdc) return hr;
    hr = mxdc->QueryInterface(iid, out);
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
  // Starts at 1 for the creator: QueryInterface makes it 2, and the Release in
  // GetPlugInClassObject leaves 1 for the caller.
  std::atomic<ULONG> refs_{1};
};

// The imageres library beside the plug-in: loaded once and freed again, so
// a missing one shows at load time; nothing depends on the answer.
void probe_imageres(HMODULE module) {
  if (auto path = module_sibling_path(module, u"imageres.so")) UniqueHModule(LoadLibraryW(path->c_str()));
}

}  // namespace

void PlugInProcessAttachDetach(HMODULE module, DWORD reason) {
  // Only the low 16 bits tell the reason, so 0x10001 is still an attach.
  switch (reason & 0xFFFF) {
    case kProcessAttach: {
      SetPlugInModule(module);
      InitCommonControls();
      INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
      InitCommonControlsEx(&controls);
      probe_imageres(module);
      // With no path for the model file the attach simply goes on without model data; nothing is
      // reported to the caller.
      if (auto path = model_file_path(ModelFile::ModelData, DriverFolder::beside(module))) LoadPlugInModelData(*path);
      break;
    }
    case kProcessDetach:
      FreePlugInModelData();
      break;
    default:
      break;
  }
}

HRESULT GetPlugInClassObject(REFCLSID clsid, REFIID iid, void** out) {
  // The three class ids share one factory, which is not told which of them was asked for: the
  // interface id alone decides what CreateInstance returns.
  if (clsid != kClsidPlugInUI && clsid != kClsidPlugInPTProvider && clsid != kClsidPlugInMXDC)
    return CLASS_E_CLASSNOTAVAILABLE;
  if (!out) return E_POINTER;
  auto* factory = new (std::nothrow) CUIPlugInFactory();
  if (!factory) return E_OUTOFMEMORY;
  const HRESULT hr = factory->QueryInterface(iid, out);
  factory->Release();
  return hr;
}

HRESULT CanUnloadPlugIn() {
  // A single lock or living object is enough for S_FALSE, which keeps the library loaded. A
  // factory that is still held does not count unless LockServer was called.
  return g_server_locks.load() != 0 || platform::com_objects_alive().load() != 0 ? S_FALSE : S_OK;
}
