#include "part_names.h"

#include <platform/system.h>

#include <array>
#include <atomic>
#include <ctime>
#include <iterator>

#include "xd_string.h"

namespace {

constexpr const WCHAR* kKindNames[] = {u"FD", u"FP", u"PT", u"RD", u"GP"};

// Process-wide: filters of one pipeline run on threads of their own, and two
// of them making the same kind at once must still get different numbers.
std::array<std::atomic<int32_t>, std::size(kKindNames)> g_counters = {1, 1, 1, 1, 1};

bool valid_kind(int32_t kind) { return kind >= 0 && kind < static_cast<int32_t>(std::size(kKindNames)); }

HRESULT make_name(const WCHAR* filter_name, int32_t kind, const WCHAR* extension, BSTR* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!filter_name) return E_POINTER;
  if (!valid_kind(kind)) return E_INVALIDARG;
  return xd_guard([&]() -> HRESULT {
    std::atomic<int32_t>& counter = g_counters[static_cast<size_t>(kind)];
    int32_t number = counter.load();
    for (;;) {
      // Both are printed as signed 32-bit numbers, as the names always were:
      // a tick count past 2^31 shows negative.
      const auto seconds = static_cast<int32_t>(std::time(nullptr));
      const auto ticks = static_cast<int32_t>(GetTickCount());
      CXDString name;
      if (extension && extension[0] == u'\0')
        name.Format(u"ZQ%s_%s_%ld_%ld_%d", filter_name, kKindNames[kind], seconds, ticks, number);
      else
        name.Format(u"ZQ%s_%s_%ld_%ld_%d.%s", filter_name, kKindNames[kind], seconds, ticks, number,
                    extension ? extension : u"xml");
      Bstr text = Bstr::adopt(SysAllocString(name.get()));
      if (!text) return E_OUTOFMEMORY;
      // Claim the number only now that the name exists; another thread that
      // claimed it first makes this one try again with the next.
      if (!counter.compare_exchange_strong(number, number + 1)) continue;
      *out = text.release();
      return S_OK;
    }
  });
}

}  // namespace

HRESULT MakeTempPartName(const WCHAR* filter_name, int32_t kind, BSTR* out) {
  return make_name(filter_name, kind, nullptr, out);
}

HRESULT MakeTempPartNameExt(const WCHAR* filter_name, const WCHAR* extension, BSTR* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!extension || extension[0] == u'\0') return E_INVALIDARG;
  return make_name(filter_name, kPartKindPrintTicket, extension, out);
}

HRESULT MakeTempPartBaseName(const WCHAR* filter_name, int32_t kind, BSTR* out) {
  return make_name(filter_name, kind, u"", out);
}

HRESULT AllocLayoutName(BSTR* out) {
  if (!out) return E_POINTER;
  *out = SysAllocString(u"Layout");
  return *out ? S_OK : E_OUTOFMEMORY;
}

int32_t PeekPartNameCounter(int32_t kind) {
  return valid_kind(kind) ? g_counters[static_cast<size_t>(kind)].load() : 0;
}
