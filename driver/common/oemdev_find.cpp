// Kept apart from the rest of the record code: the export goes only into the
// libraries that call it.
#include <common/oemdev_record.h>

#include <platform/errors.h>

DRIVER_EXPORT OEMDEV* FindOEMDevPtr(DEVMODEW* devmode) {
  if (!devmode) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const size_t extra = devmode->dmDriverExtra;
  if (extra < 12) return nullptr;
  unsigned char* area = reinterpret_cast<unsigned char*>(devmode) + devmode->dmSize;
  // The core driver's private part in front of ours has no fixed size, so the
  // record may start at any byte.
  for (size_t p = 0; p + kOemDevSize <= extra; ++p) {
    if (load_le<uint32_t>(area + p) == kOemDevSize && load_le<uint32_t>(area + p + 4) == kOemDevSignature &&
        load_le<uint32_t>(area + p + 8) == kOemDevVersion)
      return reinterpret_cast<OEMDEV*>(area + p);
  }
  SetLastError(ERROR_INVALID_DATA);
  return nullptr;
}
