// A test filter library built on the filter base that overrides no hook:
// every part goes through the base's part pump unchanged. It holds a GDI+
// session as every drawing filter does.
#include "filter_base.h"
#include "filter_library.h"
#include "gdiplus_session.h"

namespace {

// {7C1F4E2A-93B5-4D60-8E1B-5A2C9D3F0B11}
constexpr CLSID kPassThroughClsid = {0x7C1F4E2A, 0x93B5, 0x4D60, {0x8E, 0x1B, 0x5A, 0x2C, 0x9D, 0x3F, 0x0B, 0x11}};

class CXDPassThroughFilter final : public CXDFilterBase {
 public:
  CXDPassThroughFilter() = default;

 private:
  ~CXDPassThroughFilter() override = default;

  CXDGdiplusSession gdiplus_;
};

}  // namespace

XD_FILTER_LIBRARY(CXDPassThroughFilter, kPassThroughClsid)
