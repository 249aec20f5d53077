/*
 * Reads per-user watermark counts, watermark order rows and form paths through the registry class
 * it derives from. Each read runs the same cycle: open the printer's key or a sub key, query one
 * value into a zeroed local, close the key, then check the reported size before using the bytes.
 * Because a missing key or value succeeds and changes nothing, those zeroed locals serve as the
 * defaults.
 */
#include <cpsui/ptprov/user_setting_lists.h>

#include <platform/format.h>
#include <platform/spooler.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

namespace {

bool has_path(const WCHAR* path) { return path && path[0]; }

}  // namespace

// A converter not bound to a printer yet has no path and so no key: it reads
// as a user without one.
HRESULT CUserListReader::open_printer_key(const WCHAR* sub_key) {
  return has_path(pszPrinterPath) ? Open(pszPrinterPath, sub_key) : S_OK;
}

HRESULT CUserWatermarkList::GetCount(int32_t* count) {
  if (!count) return E_INVALIDARG;
  *count = 0;
  if (!hPrinter) return E_INVALIDARG;
  DWORD shared = 0, type = 0, needed = 0;
  // Printer data that cannot be read counts as no shared watermarks rather than an error, so the
  // user's own are still counted.
  if (GetPrinterDataW(hPrinter, u"WMInfoCnt", &type, reinterpret_cast<LPBYTE>(&shared), sizeof shared, &needed) !=
      ERROR_SUCCESS)
    shared = 0;
  if (HRESULT hr = open_printer_key(nullptr); FAILED(hr)) return hr;
  DWORD own = 0, size = sizeof own;
  const HRESULT hr = QueryValue(u"WMInfoCnt", &own, &size, nullptr);
  Close();
  if (FAILED(hr)) return hr;
  // A missing value leaves size at 4 and own at 0; a 2-byte value sets size to 2, and its partial
  // number is dropped.
  if (size != sizeof own) own = 0;  // a value of another size is no count
  *count = static_cast<int32_t>(shared + own);
  return S_OK;
}

HRESULT CUserWatermarkList::GetOrderPublic(int32_t row, int32_t* is_public) {
  if (!is_public) return E_INVALIDARG;
  *is_public = 0;
  // Unlike GetCount, a key that cannot be opened is reported here as success with flag 0.
  if (FAILED(open_printer_key(u"WMOrder"))) return S_OK;
  WMOrder order{};
  DWORD size = sizeof order;
  const std::u16string name = platform::formatw(u"WMOrder%02d", row);
  const HRESULT hr = QueryValue(name.c_str(), &order, &size, nullptr);
  Close();
  // A row longer than its record is not read; a shorter one that stops
  // before the flag's end carries no flag.
  if (SUCCEEDED(hr) && size <= sizeof order && size >= offsetof(WMOrder, bPublic) + sizeof order.bPublic)
    *is_public = order.bPublic.get();
  return S_OK;
}

HRESULT CUserSettingList::ReadCount(const WCHAR* sub_key, const WCHAR* name, int32_t* count) {
  if (!name || !count) return E_INVALIDARG;
  *count = 0;
  if (HRESULT hr = open_printer_key(sub_key); FAILED(hr)) return hr;
  DWORD value = 0, size = sizeof value;
  const HRESULT hr = QueryValue(name, &value, &size, nullptr);
  Close();
  if (FAILED(hr)) return hr;
  if (size == sizeof value) *count = static_cast<int32_t>(value);
  return S_OK;
}

HRESULT CUserSettingList::read_block(const WCHAR* name, void* buffer, int64_t* size) {
  if (HRESULT hr = open_printer_key(nullptr); FAILED(hr)) return hr;
  BYTE block[kFormPathBytes] = {};
  // A missing value leaves read at 520, so the caller gets 520 zero bytes, or just that size if
  // its buffer is smaller.
  DWORD read = sizeof block;
  const HRESULT hr = QueryValue(name, block, &read, nullptr);
  Close();
  if (FAILED(hr)) return hr;
  // For a value over 520 bytes, read exceeds the block, which QueryValue left zeroed; the min
  // stops the copy at the block's end.
  if (*size >= int64_t{read} && buffer) std::memcpy(buffer, block, std::min<DWORD>(read, sizeof block));
  *size = read;
  return S_OK;
}

HRESULT CUserSettingList::ReadFormPath(int32_t index, void* buffer, int64_t* size) {
  if (!size || *size == 0) return E_INVALIDARG;
  if (index < 0) return S_OK;
  // Stored names count from 1: index 0 reads "Form1". A negative index has already returned, with
  // buffer and size untouched.
  const std::u16string name = platform::formatw(u"Form%d", index + 1);
  return read_block(name.c_str(), buffer, size);
}

HRESULT CUserSettingList::ReadCreateFormPath(void* buffer, int64_t* size) {
  if (!size || *size == 0) return E_INVALIDARG;
  return read_block(u"CreateFormPath_XPS", buffer, size);
}

HRESULT CUserSettingList::ReadCreateFormName(void* buffer, int64_t* size) {
  if (!size || *size == 0) return E_INVALIDARG;
  return read_block(u"CreateFormName_XPS", buffer, size);
}
