// The port monitors' data exchange. A port's record (the key
// Monitors\<monitor>\Ports\<port>) holds what its monitor knows about the
// device; XcvDataW
// answers a data name from the value of that name. Configuration commands
// (AddPort, DeletePort, ConfigPort) are not offered.
#include "printer_store.h"

#include <platform/boundary.h>

#include <cstring>

using namespace platform::spooler;

extern "C" BOOL XcvDataW(HANDLE xcv, LPCWSTR data_name, const BYTE*, DWORD, LPBYTE out, DWORD out_size,
                         LPDWORD needed, LPDWORD status) {
  return win32_guard([&]() -> BOOL {
    if (!data_name || !needed || !status) return fail(ERROR_INVALID_PARAMETER);
    auto h = handle_of(xcv);
    if (!h) return fail(h.error());
    if ((*h)->kind != PrinterHandle::Kind::XcvPort && (*h)->kind != PrinterHandle::Kind::XcvMonitor)
      return fail(ERROR_INVALID_HANDLE);
    *needed = 0;
    if ((*h)->kind == PrinterHandle::Kind::XcvMonitor) {
      // A monitor handle carries no port: nothing to read.
      *status = ERROR_INVALID_PARAMETER;
      return TRUE;
    }
    std::optional<RegValue> value;
    const Status s = platform::store::Store::read(actor(), [&](Txn& txn) -> Status {
      auto key = port_key(txn, (*h)->name);
      if (!key) return key.error();
      auto v = txn.value(*key, data_name);
      if (!v) return v.error();
      value = std::move(*v);
      return {};
    });
    if (!s) return fail(s.error());
    // The call reached the monitor: from here on its answer is in *status.
    if (!value || value->data.empty()) {
      *status = ERROR_INVALID_PARAMETER;
      return TRUE;
    }
    const auto bytes = static_cast<DWORD>(value->data.size());
    *needed = bytes;
    if (!out || out_size < bytes) {
      *status = ERROR_INSUFFICIENT_BUFFER;
      return TRUE;
    }
    std::memcpy(out, value->data.data(), bytes);
    *status = ERROR_SUCCESS;
    return TRUE;
  });
}
