// Where a ticket comes from: the program that asks for it (its file name and
// product version) and the printer it is for. Plain functions over the
// platform's loader, version information and spooler.
#include <platform/printer_info.h>

#include <platform/le.h>
#include <platform/loader.h>
#include <platform/spooler.h>
#include <platform/version.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "devmode_ticket.h"
#include "xd_string.h"

namespace {

// Copies text into a zeroed buffer when it fits with its terminator; nothing
// otherwise.
bool copy_if_fits(std::span<WCHAR> buffer, std::u16string_view text) {
  std::fill(buffer.begin(), buffer.end(), u'\0');
  if (text.size() >= buffer.size()) return false;
  std::copy(text.begin(), text.end(), buffer.begin());
  return true;
}

}  // namespace

HRESULT GetParentProcessFileName(std::span<WCHAR> buffer, BOOL name_only) {
  if (!buffer.data() || buffer.empty()) return E_INVALIDARG;
  std::array<WCHAR, MAX_PATH> path{};
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), MAX_PATH);
  // A cut path names another file.
  if (length == 0 || length >= MAX_PATH) return E_FAIL;
  std::u16string_view text(path.data(), length);
  if (name_only) {
    const size_t slash = text.find_last_of(u"\\/");
    const std::u16string_view file = slash == std::u16string_view::npos ? text : text.substr(slash + 1);
    const size_t dot = file.rfind(u'.');
    // Name and extension both present, as the split of a path gives them.
    if (dot == std::u16string_view::npos || dot == 0 || dot + 1 == file.size()) return S_OK;
    text = file;
  }
  if (text.size() >= buffer.size()) return E_FAIL;
  std::copy(text.begin(), text.end(), buffer.begin());
  buffer[text.size()] = u'\0';
  return S_OK;
}

HRESULT GetFileProductVersion(const WCHAR* path, PathBuffer buffer) {
  if (!path) return E_FAIL;
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeExW(0, path, &handle);
  if (size == 0) return E_FAIL;
  std::vector<std::byte> block;
  try {
    block.resize(size);
  } catch (const std::bad_alloc&) {
    return E_FAIL;
  }
  if (!GetFileVersionInfoExW(0, path, handle, size, block.data())) return E_FAIL;
  void* translations = nullptr;
  UINT bytes = 0;
  if (!VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &translations, &bytes))
    return E_FAIL;
  const auto* entry = static_cast<const std::byte*>(translations);
  for (UINT i = 0; i + 4 <= bytes; i += 4) {
    const WORD language = load_le<uint16_t>(entry + i);
    const WORD code_page = load_le<uint16_t>(entry + i + 2);
    CXDString query;
    try {
      query.Format(u"\\StringFileInfo\\%04x%04x\\ProductVersion", language, code_page);
    } catch (const CXDException&) {
      return E_FAIL;
    }
    void* value = nullptr;
    UINT characters = 0;
    if (!VerQueryValueW(block.data(), query.get(), &value, &characters)) continue;
    if (characters < 1 || characters > MAX_PATH) continue;
    // A later translation overwrites an earlier one; the terminator is ours.
    const auto* text = static_cast<const WCHAR*>(value);
    std::copy(text, text + characters - 1, buffer.begin());
    buffer[characters - 1] = u'\0';
  }
  return S_OK;
}

HRESULT GetPrinterNameFromInfo2(HANDLE printer, PathBuffer buffer) {
  if (!printer) return E_INVALIDARG;
  const auto info = PrinterInfoBuffer::query<PRINTER_INFO_2W>(printer, 2);
  if (!info) return E_FAIL;
  const LPWSTR name = info->as<PRINTER_INFO_2W>().pPrinterName;
  copy_if_fits(buffer, name ? std::u16string_view(name) : u"");
  return S_OK;
}

HRESULT GetDriverNameFromInfo1(HANDLE printer, PathBuffer buffer) {
  if (!printer) return E_INVALIDARG;
  const auto info = PrinterInfoBuffer::query_driver(printer, 1, sizeof(DRIVER_INFO_1W));
  if (!info) return E_FAIL;
  const LPWSTR name = info->as<DRIVER_INFO_1W>().pName;
  copy_if_fits(buffer, name ? std::u16string_view(name) : u"");
  return S_OK;
}
