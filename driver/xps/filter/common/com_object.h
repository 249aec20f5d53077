// The reference-counted base of the COM objects the framework implements
// itself: the filter object, the markup writers and the stream adapters. It
// answers IUnknown and the one interface id it was made with; the last
// Release destroys the object through its virtual destructor, which sits in
// the slot after I's methods.
#pragma once

#include <platform/com.h>

#include <atomic>

template <class I>
class CXDComObject : public I {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == iid_) {
      *out = static_cast<I*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++ref_count_); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = --ref_count_;
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

 protected:
  // The new object holds one reference, its creator's.
  explicit CXDComObject(REFIID iid) : iid_(iid) {}
  virtual ~CXDComObject() = default;
  CXDComObject(const CXDComObject&) = delete;
  CXDComObject& operator=(const CXDComObject&) = delete;

  LONG ref_count() const { return ref_count_.load(); }

 private:
  std::atomic<LONG> ref_count_{1};
  IID iid_;
};
