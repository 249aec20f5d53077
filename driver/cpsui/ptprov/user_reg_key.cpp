#include <cpsui/ptprov/user_reg_key.h>

#include <platform/codepage.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr char16_t kDefaultMaker[] = u"ARVELON";

bool is_string_type(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

}  // namespace

HRESULT CUserRegKey::Open(const WCHAR* printer_path, const WCHAR* sub_key) {
  if (!printer_path || !printer_path[0]) return E_INVALIDARG;
  Close();
  std::u16string maker =
      pszVendor && pszVendor[0] ? platform::mb_to_wide(pszVendor, CP_ACP) : std::u16string(kDefaultMaker);
  std::u16string path = u"Software\\" + maker + u"\\" + printer_path;
  if (sub_key && sub_key[0]) path += u"\\" + std::u16string(sub_key);
  HKEY key = nullptr;
  const LONG rc = RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key);
  if (rc == ERROR_FILE_NOT_FOUND) return S_OK;
  if (rc != ERROR_SUCCESS || !key) {
    if (key) RegCloseKey(key);  // a handle that came with a failure is not kept
    return E_FAIL;
  }
  hKey = UniqueHKey(key);
  return S_OK;
}

HRESULT CUserRegKey::QueryValue(const WCHAR* name, void* buffer, DWORD* size, DWORD* type) {
  if (!name || !size) return E_INVALIDARG;
  if (!hKey.get()) return S_OK;
  DWORD stored_type = REG_NONE;
  DWORD stored_size = 0;
  const LONG rc = RegQueryValueExW(hKey.get(), name, nullptr, &stored_type, nullptr, &stored_size);
  if (rc == ERROR_FILE_NOT_FOUND) return S_OK;
  // Without an answer there is no size or type worth reporting: the caller's
  // values stay.
  if (rc != ERROR_SUCCESS) return E_FAIL;
  if (is_string_type(stored_type) && stored_size == 0) return S_OK;
  if (buffer && *size >= stored_size) {
    // Read into a block of exactly the stored size, so that a value that grew
    // since the size was asked cannot overrun the caller's buffer.
    std::vector<BYTE> block;
    try {
      block.assign(stored_size, 0);
    } catch (const std::bad_alloc&) {
      return E_FAIL;
    }
    DWORD read_size = stored_size;
    DWORD read_type = REG_NONE;
    if (RegQueryValueExW(hKey.get(), name, nullptr, &read_type, block.data(), &read_size) != ERROR_SUCCESS ||
        read_size > stored_size)
      return E_FAIL;
    std::memcpy(buffer, block.data(), read_size);
    *size = read_size;
    if (type) *type = read_type;
    return S_OK;
  }
  *size = stored_size;
  if (type) *type = stored_type;
  return S_OK;
}

HRESULT CUserRegKey::Close() {
  hKey = UniqueHKey();
  return S_OK;
}
