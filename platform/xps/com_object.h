// Reference counting and QueryInterface for the pipeline's COM classes.
#pragma once

#include <platform/boundary.h>
#include <platform/com.h>
#include <platform/comptr.h>

#include <atomic>
#include <initializer_list>

namespace platform::xps {

// I: the main interface; the derived class names every further interface it
// answers in answers().
template <class I>
class ComObject : public I {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    void* p = iid == IID_IUnknown || iid == I::kIid ? static_cast<I*>(this) : find_interface(iid);
    if (!p) return E_NOINTERFACE;
    AddRef();
    *out = p;
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
  }

 protected:
  ComObject() = default;
  virtual ~ComObject() = default;
  // Further interfaces (without a reference added), or null.
  virtual void* find_interface(REFIID) { return nullptr; }

 private:
  std::atomic<ULONG> refs_{1};
};

// The identity of a COM object, its IUnknown, for telling whether two
// interface pointers reach one object (p itself when it answers no IUnknown).
inline IUnknown* identity(IUnknown* p) {
  IUnknown* u = nullptr;
  if (!p || FAILED(p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&u))) || !u) return p;
  u->Release();
  return u;
}

// Makes a new object at reference count 1 and hands it to a ComPtr.
template <class T, class... A>
ComPtr<T> make_com(A&&... args) {
  return ComPtr<T>::adopt(new T(std::forward<A>(args)...));
}

}  // namespace platform::xps
