// Kept apart from the rest of the record code: the export goes only into the
// libraries that call it.
#include <common/records/oemdev_record.h>

#include <platform/errors.h>

DRIVER_EXPORT OEMDEV* FindOEMDevPtr(DEVMODEW* devmode) {
  if (!devmode) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const size_t extra = devmode->dmDriverExtra;
  if (extra < 12) return nullptr;
  if (OEMDEV* found = find_oemdev_in_area(reinterpret_cast<std::byte*>(devmode) + devmode->dmSize, extra))
    return found;
  SetLastError(ERROR_INVALID_DATA);
  return nullptr;
}
