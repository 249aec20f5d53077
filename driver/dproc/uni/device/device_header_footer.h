// The device's own header/footer settings: the answer of the device-login
// library (a count and 20 items of 1000 bytes) decoded into the 20
// process-wide DevHFSetting rows, and the device's setting names shown in
// place of the model's on the rows of "HFE_SelectDevSetting".
#pragma once

#include "uiproc_sheet.h"

#include <platform/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

inline constexpr size_t kDevHeaderFooterItems = 20;
inline constexpr size_t kDevHeaderFooterItemBytes = 1000;
inline constexpr size_t kDevHeaderFooterListBytes = 4 + kDevHeaderFooterItems * kDevHeaderFooterItemBytes;
static_assert(kDevHeaderFooterListBytes == 20004);

// Where the fields of one device item begin; each field ends where the next
// begins (the last at the item's end).
namespace dev_hf_item {
inline constexpr size_t kOn = 0;
inline constexpr size_t kName = 34;
inline constexpr size_t kDate = 360;
inline constexpr size_t kTime = 392;
inline constexpr size_t kHeaderText = 424;
inline constexpr size_t kHeaderFlags = 584;  // four fields of 32 bytes
inline constexpr size_t kFooterText = 712;
inline constexpr size_t kFooterFlags = 872;
inline constexpr size_t kFlagBytes = 32;
}  // namespace dev_hf_item

struct DevHFSetting {
  BYTE bValid;
  WCHAR szName[32];
  uint16_t nDateFormat;  // "Date1" to "Date5": 0 to 4
  uint16_t nTimeFormat;  // 0 none, "Time1" 1, "Time2" 2
  WCHAR szHeader[128];
  BYTE HeaderFlags[4];   // user name, date and time, distribution number, job number
  WCHAR szFooter[128];
  BYTE FooterFlags[4];
};

std::array<DevHFSetting, kDevHeaderFooterItems>& dev_hf_settings();

// A device's UTF-8 text, at most max UTF-16 units: a sequence the field's
// end cut off is dropped whole; a broken one in between shows as U+FFFD.
std::u16string decode_device_utf8(std::string_view text, size_t max);

// Decodes one item (at most its 1000 bytes are read; a shorter span reads
// as zeros past its end); bValid is the caller's.
void ParseDevHeaderFooterItem(std::span<const BYTE> item, DevHFSetting* out);

// The sheet's fetched list into the rows; nothing when it was not fetched.
void LoadDevHeaderFooterList(HWND window, SheetHandle sheet);
// The same over a list given directly (the sheet's flag aside): the rows of
// "HFE_SelectDevSetting" put back to the model's, then the device's names
// of its registered items. True when the device has settings.
bool load_dev_header_footer(std::span<const BYTE> list);
