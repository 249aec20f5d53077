/*
 * Copies tray records and builds one from either half of the cover settings, doing the string copy
 * that can fail before the target is written.
 */
#include "feature_records.h"

#include "xd_exception.h"

HRESULT CopyTrayOption(const TrayOption& source, TrayOption* target) {
  if (!target) return E_POINTER;
  if (target == &source) return S_OK;
  return xd_guard([&] {
    // A source without a keyword stays without one rather than gaining "".
    Bstr name = source.device_name ? Bstr(source.device_name.view()) : Bstr();
    // From here on nothing allocates, so the three fields change together or not at all.
    target->option_index = source.option_index;
    target->namespace_index = source.namespace_index;
    target->device_name = std::move(name);
    return S_OK;
  });
}

HRESULT GetCoverTrayOption(const CoverSettings& covers, int32_t which, TrayOption* target) {
  if (!target) return E_POINTER;
  const CoverSide& side = which == 1 ? covers.front : covers.back;
  return xd_guard([&] {
    TrayOption tray;
    tray.option_index = side.tray;
    tray.namespace_index = side.namespace_index;
    // Skipped for a cover without a device keyword, so tray keeps its empty name.
    if (side.device_name) tray.device_name = Bstr(side.device_name.view());
    *target = std::move(tray);
    return S_OK;
  });
}

HRESULT GetFrontCoverTrayOption(const CoverSettings& covers, TrayOption* target) {
  return GetCoverTrayOption(covers, 1, target);
}
