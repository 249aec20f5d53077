// A fake that lives on a test's stack: the code under test may AddRef and
// Release it as it likes, but the test owns it, so references are never
// counted down to a delete. It answers no QueryInterface.
#pragma once

#include <platform/com.h>

namespace testing_support {

template <class I>
class StackCom : public I {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    if (out) *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
};

}  // namespace testing_support
