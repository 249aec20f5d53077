// ComObject<Interfaces...>: the one base of the COM classes the platform and
// the driver implement themselves (streams, XPS parts, the markup writer, the
// SAX reader's attributes, the filter library's CXDComObject).
//
// It holds the reference count (a new object has one reference, its
// creator's; the last Release deletes it through its virtual destructor) and
// answers QueryInterface from its list of interfaces: IUnknown (through the
// first interface), each listed interface and the interfaces it derives from
// (an interface names its parent as Base when that is not IUnknown). A class
// that answers further ids (private ones that give no interface) overrides
// find_interface. Every object counts itself in com_objects_alive().
#pragma once

#include <platform/com.h>
#include <platform/comptr.h>

#include <atomic>
#include <type_traits>
#include <utility>

namespace platform {

// The COM objects of this library alive now. Deliverables keep their symbols
// to themselves, so each library counts its own objects: what
// DllCanUnloadNow answers from.
inline std::atomic<long>& com_objects_alive() {
  static std::atomic<long> alive{0};
  return alive;
}

namespace detail {

template <class I>
struct interface_parent {
  using type = IUnknown;
};
template <class I>
  requires requires { typename I::Base; }
struct interface_parent<I> {
  static_assert(std::is_base_of_v<typename I::Base, I>);
  using type = typename I::Base;
};

// Whether an object implementing I answers iid: I's id or an ancestor's.
template <class I>
bool answers(REFIID iid) {
  if (iid == I::kIid) return true;
  if constexpr (std::is_same_v<I, IUnknown>)
    return false;
  else
    return answers<typename interface_parent<I>::type>(iid);
}

}  // namespace detail

template <class First, class... Rest>
class ComObject : public First, public Rest... {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    void* p = nullptr;
    if (iid == IID_IUnknown) {
      p = static_cast<First*>(this);
    } else {
      auto take = [&]<class I>(I* as) {
        if (!p && detail::answers<I>(iid)) p = as;
      };
      take(static_cast<First*>(this));
      (take(static_cast<Rest*>(this)), ...);
      if (!p) p = find_interface(iid);
    }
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
  ComObject() { ++com_objects_alive(); }
  virtual ~ComObject() { --com_objects_alive(); }
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  // A further id the object answers (no reference added), or null.
  virtual void* find_interface(REFIID) { return nullptr; }
  ULONG ref_count() const { return refs_.load(); }

 private:
  std::atomic<ULONG> refs_{1};
};

// Makes a new object at reference count 1 and hands it to a ComPtr.
template <class T, class... A>
ComPtr<T> make_com(A&&... args) {
  return ComPtr<T>::adopt(new T(std::forward<A>(args)...));
}

// The identity of a COM object, its IUnknown, for telling whether two
// interface pointers reach one object (p itself when it answers no IUnknown).
inline IUnknown* identity(IUnknown* p) {
  IUnknown* u = nullptr;
  if (!p || FAILED(p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&u))) || !u) return p;
  u->Release();
  return u;
}

}  // namespace platform
