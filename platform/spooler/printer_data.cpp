// Printer data: the values below a printer's "PrinterDriverData" key
// (GetPrinterDataW) and its other keys (GetPrinterDataExW).
#include "info_packer.h"
#include "printer_store.h"

#include "../registry/key_path.h"

#include <platform/boundary.h>
#include <platform/text.h>

#include <cstring>

namespace platform::spooler {
namespace {

constexpr std::u16string_view kDriverData = u"PrinterDriverData";

// A null name or key is treated like an empty one. An empty value name goes on to the store, while
// an empty key name is refused later by printer_data_key.
std::u16string_view text_of(LPCWSTR s) { return s ? std::u16string_view(s) : std::u16string_view(); }

DWORD code(const Error& e) { return e.win32_code(); }

// Copies the value out inside a read transaction and does the size and buffer checks afterwards,
// so the caller's memory is not touched while the transaction is open. Until a value has been
// found, neither needed nor type is written.
DWORD get_data(HANDLE printer, std::u16string_view key, LPCWSTR name, LPDWORD type, LPBYTE data, DWORD size,
               LPDWORD needed) {
  if (!needed) return ERROR_INVALID_PARAMETER;
  auto h = printer_of(printer);
  if (!h) return code(h.error());
  // Carries the value out of the lambda, which can only return a Status. It stays empty when the
  // key exists but has no value of this name, and that case becomes ERROR_FILE_NOT_FOUND below.
  std::optional<RegValue> value;
  const Status s = store::Store::read(actor(), [&](Txn& txn) -> Status {
    // The last argument is false, so a read does not create a missing key.
    auto k = printer_data_key(txn, (*h)->name, key, false);
    if (!k) return k.error();
    auto v = txn.value(*k, text_of(name));
    if (!v) return v.error();
    value = std::move(*v);
    return {};
  });
  if (!s) return code(s.error());
  if (!value) return ERROR_FILE_NOT_FOUND;
  // Keeps the cast below exact. A size of 0x100000000 would otherwise become 0 and pass as an
  // empty value.
  if (value->data.size() > 0xFFFFFFFFu) return ERROR_INVALID_DATA;
  const auto bytes = static_cast<DWORD>(value->data.size());
  *needed = bytes;
  // Type and length are reported before the size test, so a caller can ask with size 0 first. For
  // a 10-byte value and size 4, needed becomes 10, the buffer stays as it was and the result is
  // ERROR_MORE_DATA.
  if (type) *type = value->type;
  if (size < bytes) return ERROR_MORE_DATA;
  // An empty value needs no buffer and succeeds with a null one. For other values a null pointer
  // is refused only here, after the size was claimed to be large enough.
  if (bytes) {
    if (!data) return ERROR_INVALID_PARAMETER;
    std::memcpy(data, value->data.data(), bytes);
  }
  return ERROR_SUCCESS;
}

// Hands the names, the limit and the callback to the transaction instead of copying values out as
// get_data does. It takes no key name and reads below PrinterDriverData only.
DWORD stream_data_values(HANDLE printer, std::span<const std::u16string> names, size_t max_size,
                         const std::function<void(ValueStream&)>& use) {
  auto h = printer_of(printer);
  if (!h) return code(h.error());
  const Status s = store::Store::read(actor(), [&](Txn& txn) -> Status {
    auto k = printer_data_key(txn, (*h)->name, kDriverData, false);
    if (!k) return k.error();
    return txn.stream_values(*k, names, max_size, use);
  });
  return s ? ERROR_SUCCESS : code(s.error());
}

// All checks of arguments, handle, right and value name come before the write transaction, so a
// refused call starts none.
DWORD set_data(HANDLE printer, std::u16string_view key, LPCWSTR name, DWORD type, const BYTE* data, DWORD size) {
  // Null data with size 0 is allowed and stores an empty value; null data with size 5 is refused.
  if (!data && size) return ERROR_INVALID_PARAMETER;
  auto h = printer_of(printer);
  if (!h) return code(h.error());
  // The right is tested against the access mask kept in the handle.
  if (auto s = need_access(**h, PRINTER_ACCESS_ADMINISTER); !s) return code(s.error());
  if (auto s = registry::check_value_name(text_of(name)); !s) return code(s.error());
  RegValue v{std::u16string(text_of(name)), type, {}};
  // The caller's bytes are copied before the transaction starts. With size 0 the pointer may be
  // null, so it is not used at all.
  if (size) v.data.assign(reinterpret_cast<const std::byte*>(data), reinterpret_cast<const std::byte*>(data) + size);
  const Status s = store::Store::write(actor(), [&](Txn& txn) -> Status {
    // Here the key is created when missing, so the first value set under a new key name also makes
    // that key.
    auto k = printer_data_key(txn, (*h)->name, key, true);
    if (!k) return k.error();
    return txn.put_value(*k, v);
  });
  return s ? ERROR_SUCCESS : code(s.error());
}

DWORD delete_data(HANDLE printer, std::u16string_view key, LPCWSTR name) {
  auto h = printer_of(printer);
  if (!h) return code(h.error());
  if (auto s = need_access(**h, PRINTER_ACCESS_ADMINISTER); !s) return code(s.error());
  const Status s = store::Store::write(actor(), [&](Txn& txn) -> Status {
    // The key is opened and not created, so deleting from a key that does not exist fails and
    // leaves no empty key behind.
    auto k = printer_data_key(txn, (*h)->name, key, false);
    if (!k) return k.error();
    return txn.remove_value(*k, text_of(name));
  });
  return s ? ERROR_SUCCESS : code(s.error());
}

}  // namespace
}  // namespace platform::spooler

using namespace platform::spooler;

// Like the other entry points here, it returns the error code itself and not a BOOL with a last
// error. ERROR_INTERNAL_ERROR is the fallback result given to win32_guard.
DWORD GetPrinterDataW(HANDLE printer, LPCWSTR name, LPDWORD type, LPBYTE data, DWORD size, LPDWORD needed) {
  return win32_guard([&] { return get_data(printer, kDriverData, name, type, data, size, needed); },
                     static_cast<DWORD>(ERROR_INTERNAL_ERROR));
}

DWORD platform::printer_data_read_value_stream(HANDLE printer, std::span<const std::u16string> names, size_t max_size,
                                               const std::function<void(ValueStream&)>& use) {
  return win32_guard([&] { return stream_data_values(printer, names, max_size, use); },
                     static_cast<DWORD>(ERROR_INTERNAL_ERROR));
}

// A null or empty key does not fall back to PrinterDriverData; on a valid printer handle it ends
// in ERROR_INVALID_PARAMETER.
DWORD GetPrinterDataExW(HANDLE printer, LPCWSTR key, LPCWSTR name, LPDWORD type, LPBYTE data, DWORD size,
                        LPDWORD needed) {
  return win32_guard([&] { return get_data(printer, text_of(key), name, type, data, size, needed); },
                     static_cast<DWORD>(ERROR_INTERNAL_ERROR));
}

DWORD SetPrinterDataW(HANDLE printer, LPCWSTR name, DWORD type, const BYTE* data, DWORD size) {
  return win32_guard([&] { return set_data(printer, kDriverData, name, type, data, size); },
                     static_cast<DWORD>(ERROR_INTERNAL_ERROR));
}

DWORD SetPrinterDataExW(HANDLE printer, LPCWSTR key, LPCWSTR name, DWORD type, const BYTE* data, DWORD size) {
  return win32_guard([&] { return set_data(printer, text_of(key), name, type, data, size); },
                     static_cast<DWORD>(ERROR_INTERNAL_ERROR));
}

DWORD DeletePrinterDataW(HANDLE printer, LPCWSTR name) {
  return win32_guard([&] { return delete_data(printer, kDriverData, name); }, static_cast<DWORD>(ERROR_INTERNAL_ERROR));
}

// Removes one value and leaves its key in place, even if that was the last value in it.
DWORD DeletePrinterDataExW(HANDLE printer, LPCWSTR key, LPCWSTR name) {
  return win32_guard([&] { return delete_data(printer, text_of(key), name); },
                     static_cast<DWORD>(ERROR_INTERNAL_ERROR));
}

// Fills the buffer with an array of PRINTER_ENUM_VALUESW followed by the names and data they point
// to. The values are copied out of the transaction first and packed after it has ended.
DWORD EnumPrinterDataExW(HANDLE printer, LPCWSTR key, LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD returned) {
  return win32_guard(
      [&]() -> DWORD {
        if (!needed || !returned) return ERROR_INVALID_PARAMETER;
        *returned = 0;
        auto h = printer_of(printer);
        if (!h) return code(h.error());
        std::vector<RegValue> values;
        const Status s = platform::store::Store::read(actor(), [&](Txn& txn) -> Status {
          auto k = printer_data_key(txn, (*h)->name, text_of(key), false);
          if (!k) return k.error();
          auto v = txn.values(*k);
          if (!v) return v.error();
          values = std::move(*v);
          return {};
        });
        if (!s) return code(s.error());
        // Reserves the fixed records at the front. With 32-byte records on a 64-bit build, 3
        // values reserve 96 bytes and the last record starts at offset 64.
        InfoPacker pk(values.size() * sizeof(PRINTER_ENUM_VALUESW));
        for (size_t i = 0; i < values.size(); ++i) {
          const size_t at = i * sizeof(PRINTER_ENUM_VALUESW);
          pk.str(at + offsetof(PRINTER_ENUM_VALUESW, pValueName), std::u16string_view(values[i].name));
          // Counts bytes including the terminating null: a name of 4 characters gives (4 + 1) * 2
          // = 10.
          pk.put<DWORD>(at + offsetof(PRINTER_ENUM_VALUESW, cbValueName),
                        static_cast<DWORD>((values[i].name.size() + 1) * sizeof(WCHAR)));
          pk.put<DWORD>(at + offsetof(PRINTER_ENUM_VALUESW, dwType), values[i].type);
          pk.blob(at + offsetof(PRINTER_ENUM_VALUESW, pData), values[i].data);
          pk.put<DWORD>(at + offsetof(PRINTER_ENUM_VALUESW, cbData), static_cast<DWORD>(values[i].data.size()));
        }
        // A null buffer is a size query whatever size says. The returned count stays 0, so no
        // record is taken as filled in.
        if (pk.size() > size || !buffer) {
          *needed = static_cast<DWORD>(pk.size());
          return ERROR_MORE_DATA;
        }
        // copy_out reports failure through the last error, which is turned into this function's
        // return code.
        if (!pk.copy_out(buffer, size, needed)) return GetLastError();
        *returned = static_cast<DWORD>(values.size());
        return ERROR_SUCCESS;
      },
      static_cast<DWORD>(ERROR_INTERNAL_ERROR));
}

DWORD EnumPrinterKeyW(HANDLE printer, LPCWSTR key, LPWSTR subkeys, DWORD size, LPDWORD needed) {
  return win32_guard(
      [&]() -> DWORD {
        // A null key is an error here, unlike an empty one, which has its own meaning below.
        if (!needed || !key) return ERROR_INVALID_PARAMETER;
        auto h = printer_of(printer);
        if (!h) return code(h.error());
        std::u16string list;
        const Status s = platform::store::Store::read(actor(), [&](Txn& txn) -> Status {
          // An empty name lists the printer's own data keys.
          auto k = *key ? printer_data_key(txn, (*h)->name, key, false) : printer_key(txn, (*h)->name);
          if (!k) return k.error();
          auto kids = txn.children(*k);
          if (!kids) return kids.error();
          // Each name is followed by a null, and one more null after the loop ends the list.
          // Children "A" and "BC" give 6 units, or 12 bytes; no children give the single final
          // null, 2 bytes.
          for (const auto& c : *kids) {
            list += c.name;
            list += u'\0';
          }
          return {};
        });
        if (!s) return code(s.error());
        list += u'\0';
        const auto bytes = static_cast<DWORD>(list.size() * sizeof(WCHAR));
        *needed = bytes;
        // Sizes are in bytes, not characters. The needed size is already set, so a null buffer
        // works as a size query.
        if (!subkeys || size < bytes) return ERROR_MORE_DATA;
        std::memcpy(subkeys, list.data(), bytes);
        return ERROR_SUCCESS;
      },
      static_cast<DWORD>(ERROR_INTERNAL_ERROR));
}
