// The per-user lists the PrintTicket conversions count and read: watermarks
// (shared ones in the printer data, private ones and their display order in
// the user's key), host overlay form files, and the device colour profiles
// the colour dialogs cached. The dialogs write them; these readers only read,
// each for one call.
#pragma once

#include <common/records/oemdev_record.h>  // WMOrder
#include <common/host/user_key.h>

#include <platform/le.h>
#include <platform/types.h>

#include <cstdint>


// Form paths and names are kept in 520 bytes with their terminator.
inline constexpr DWORD kFormPathBytes = 520;

// The readers' common fields beside the key: the printer (for printer data)
// and the printer's path below the maker's key.
class CUserListReader : public CUserRegKey {
 public:
  CUserListReader(const char* vendor, HANDLE printer, const WCHAR* printer_path)
      : CUserRegKey(vendor), hPrinter(printer), pszPrinterPath(printer_path) {}

 protected:
  HRESULT open_printer_key(const WCHAR* sub_key);

  HANDLE hPrinter;
  const WCHAR* pszPrinterPath;
};

class CUserWatermarkList : public CUserListReader {
 public:
  using CUserListReader::CUserListReader;
  // Shared plus private watermarks. Without a printer, or with a key that
  // exists but cannot be opened, the count is 0 and the error is returned.
  HRESULT GetCount(int32_t* count);
  // Whether display row n stands for a shared watermark; 0 when the row is
  // missing, cannot be read or does not fit its record.
  HRESULT GetOrderPublic(int32_t row, int32_t* is_public);
};

class CUserSettingList : public CUserListReader {
 public:
  using CUserListReader::CUserListReader;
  // A 4-byte count of the printer's key or a sub key of it; 0 when missing.
  HRESULT ReadCount(const WCHAR* sub_key, const WCHAR* name, int32_t* count);
  // Host overlay form file index + 1 ("Form%d"), and the file and form name of
  // an overlay-creation job: a zeroed 520-byte block, copied into buffer when
  // *size holds the size read; *size becomes that size. A stored value longer
  // than 520 bytes is not read. E_INVALIDARG for a size of 0.
  HRESULT ReadFormPath(int32_t index, void* buffer, int64_t* size);
  HRESULT ReadCreateFormPath(void* buffer, int64_t* size);
  HRESULT ReadCreateFormName(void* buffer, int64_t* size);

 private:
  HRESULT read_block(const WCHAR* name, void* buffer, int64_t* size);
};
