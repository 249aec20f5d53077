// The stored favourites: a stream of header and body, favourites back to
// back, kept in numbered chunks of printer data (shared) or of the printer's
// per-user key (private), and the order rows in that key.
#include "easyset_store.h"

#include "printer_key_name.h"

#include <platform/errors.h>
#include <platform/field_text.h>
#include <platform/format.h>
#include <platform/registry.h>
#include <platform/spooler.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

namespace {

constexpr char16_t kDataCount[] = u"EasySetDataCnt";
constexpr char16_t kOrderCount[] = u"EasySetOrderCnt";
// The most of a row that is read: a flag, a comma and a name fit many times
// over; a longer row is no row of ours.
constexpr size_t kOrderRowReadChars = 96;

std::u16string chunk_name(DWORD k) { return platform::formatw(u"EasySetData%04d", static_cast<int>(k)); }
std::u16string order_name(size_t i) { return platform::formatw(u"EasySetOrder%02d", static_cast<int>(i)); }

// The two places a stream lives, behind one shape: read a value into a
// buffer (ERROR_MORE_DATA when it is larger), read several in one call,
// write one, delete one.
struct PrinterDataStore {
  HANDLE printer;
  DWORD read(const char16_t* name, void* out, DWORD size, DWORD* got) const {
    DWORD type = 0;
    return GetPrinterDataW(printer, name, &type, static_cast<BYTE*>(out), size, got);
  }
  DWORD read_stream(std::span<const std::u16string> names, size_t max_size,
                    const std::function<void(platform::ValueStream&)>& use) const {
    return platform::printer_data_read_value_stream(printer, names, max_size, use);
  }
  DWORD write(const char16_t* name, DWORD type, const void* data, DWORD size) const {
    return SetPrinterDataW(printer, name, type, static_cast<const BYTE*>(data), size);
  }
  DWORD remove(const char16_t* name) const { return DeletePrinterDataW(printer, name); }
};

struct UserKeyStore {
  HKEY key;
  DWORD read(const char16_t* name, void* out, DWORD size, DWORD* got) const {
    *got = size;
    return static_cast<DWORD>(RegQueryValueExW(key, name, nullptr, nullptr, static_cast<BYTE*>(out), got));
  }
  DWORD read_stream(std::span<const std::u16string> names, size_t max_size,
                    const std::function<void(platform::ValueStream&)>& use) const {
    return static_cast<DWORD>(platform::reg_read_value_stream(key, names, max_size, use));
  }
  DWORD write(const char16_t* name, DWORD type, const void* data, DWORD size) const {
    return static_cast<DWORD>(RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size));
  }
  DWORD remove(const char16_t* name) const { return static_cast<DWORD>(RegDeleteValueW(key, name)); }
};

template <class Store>
std::optional<DWORD> read_dword(const Store& store, const char16_t* name) {
  DWORD value = 0, got = 0;
  if (store.read(name, &value, sizeof value, &got) != ERROR_SUCCESS || got != sizeof value) return std::nullopt;
  return value;
}

// The chunks as stored, walked as one stream inside one view of the store.
// A damaged count must not size anything: the count is held to what a save
// can write, and memory only grows with chunks actually read. A chunk
// larger than a save ever writes ends the stream as a missing one does.
template <class Store>
void load_stream(const Store& store, BOOL is_private, EasySetList* list) {
  const std::optional<DWORD> stored = read_dword(store, kDataCount);
  if (!stored) return;
  const DWORD count = std::min(*stored, kEasySetMaxChunks);
  std::vector<std::u16string> names;
  names.reserve(count);
  for (DWORD k = 1; k <= count; ++k) names.push_back(chunk_name(k));
  store.read_stream(names, kEasySetChunk, [&](platform::ValueStream& stream) { EasySet_AppendStream(stream, is_private, list); });
}

bool stored_in(const EasySetNode* n, bool is_private) { return !n->bDefault && (n->bPrivate != 0) == is_private; }

// The stream's size, known before anything is built: a list too large to
// store is refused without a copy of it being made.
size_t stream_size(const EasySetList* list, bool is_private) {
  size_t size = 0;
  for (const EasySetNode* n = list->pHead; n; n = n->pNext)
    if (stored_in(n, is_private)) size += sizeof n->header + n->header.dwBodySize.get();
  return size;
}

// Header and body of every node of the kind, in list order; the Default is
// never stored. Empty (and ERROR_FILE_TOO_LARGE) above what the chunks hold.
std::optional<std::vector<std::byte>> build_stream(const EasySetList* list, bool is_private) {
  if (stream_size(list, is_private) > size_t{kEasySetMaxChunks} * kEasySetChunk) {
    SetLastError(ERROR_FILE_TOO_LARGE);
    return std::nullopt;
  }
  std::vector<std::byte> stream;
  stream.reserve(stream_size(list, is_private));
  for (const EasySetNode* n = list->pHead; n; n = n->pNext) {
    if (!stored_in(n, is_private)) continue;
    const auto* head = reinterpret_cast<const std::byte*>(&n->header);
    stream.insert(stream.end(), head, head + sizeof n->header);
    const auto* body = reinterpret_cast<const std::byte*>(n->body);
    stream.insert(stream.end(), body, body + n->header.dwBodySize.get());
  }
  return stream;
}

// Chunks, count and the removal of surplus chunks in one transaction (joined
// into the caller's when there is one): a failure or a killed process leaves
// the stream that was there.
template <class Store>
BOOL write_stream(const Store& store, const std::optional<std::vector<std::byte>>& built) {
  if (!built) return FALSE;
  const std::span<const std::byte> stream = *built;
  platform::StoreTransaction scope;
  if (scope.status() != ERROR_SUCCESS) {
    SetLastError(static_cast<DWORD>(scope.status()));
    return FALSE;
  }
  DWORD count = 0;
  for (size_t pos = 0; pos < stream.size(); pos += kEasySetChunk) {
    const DWORD size = static_cast<DWORD>(std::min(stream.size() - pos, kEasySetChunk));
    if (const DWORD rc = store.write(chunk_name(++count).c_str(), REG_BINARY, stream.data() + pos, size);
        rc != ERROR_SUCCESS) {
      SetLastError(rc);
      return FALSE;
    }
  }
  if (const DWORD rc = store.write(kDataCount, REG_DWORD, &count, sizeof count); rc != ERROR_SUCCESS) {
    SetLastError(rc);
    return FALSE;
  }
  for (DWORD k = count + 1; k <= kEasySetMaxChunks + 1; ++k)
    if (store.remove(chunk_name(k).c_str()) != ERROR_SUCCESS) break;
  if (const LONG rc = scope.commit(); rc != ERROR_SUCCESS) {
    SetLastError(static_cast<DWORD>(rc));
    return FALSE;
  }
  return TRUE;
}

void read_order(const UserKeyStore& store, std::vector<EasySetOrderRow>* order) {
  const std::optional<DWORD> count = read_dword(store, kOrderCount);
  if (!count) return;
  // A damaged count would have the walk run on for ever: no save writes
  // more rows than the table holds.
  for (size_t i = 1; i <= *count && i <= kEasySetOrderRows; ++i) {
    char16_t row[kOrderRowReadChars + 1] = {};  // always one NUL behind what is read
    DWORD got = 0;
    if (store.read(order_name(i).c_str(), row, kOrderRowReadChars * sizeof(char16_t), &got) != ERROR_SUCCESS) continue;
    const std::u16string_view text = platform::from_fixed(std::span<const char16_t>(row, std::size(row)));
    const size_t comma = text.find(u',');
    if (comma == std::u16string_view::npos) continue;
    // The flag: any non-zero decimal number is private, as strtol would
    // read it (leading blanks and a sign allowed, digits until the first
    // other character).
    std::u16string_view flag = text.substr(0, std::min<size_t>(comma, 259));
    while (!flag.empty() && (flag.front() == u' ' || flag.front() == u'\t')) flag.remove_prefix(1);
    if (!flag.empty() && (flag.front() == u'+' || flag.front() == u'-')) flag.remove_prefix(1);
    bool non_zero = false;
    for (char16_t c : flag) {
      if (c < u'0' || c > u'9') break;
      non_zero = non_zero || c != u'0';
    }
    EasySetOrderRow entry{};
    entry.bPrivate = non_zero ? TRUE : FALSE;
    const std::u16string_view name = text.substr(comma + 1, 95);
    platform::copy_to_fixed(entry.szName, name);
    order->push_back(entry);
  }
}

}  // namespace

void EasySet_LoadShared(HANDLE printer, EasySetList* list) {
  if (!list) return;
  const EasySetReadScope scope;
  load_stream(PrinterDataStore{printer}, FALSE, list);
}

void EasySet_LoadPrivate(LPCWSTR printer_name, LPCWSTR driver_name, EasySetList* list) {
  if (!list) return;
  const UniqueHKey key = CreatePrinterUserKey(printer_name, driver_name);
  if (!key.get()) return;
  const EasySetReadScope scope;
  load_stream(UserKeyStore{key.get()}, TRUE, list);
}

void EasySet_ReadOrder(LPCWSTR printer_name, LPCWSTR driver_name, std::vector<EasySetOrderRow>* order) {
  if (!order) return;
  order->clear();
  const UniqueHKey key = CreatePrinterUserKey(printer_name, driver_name);
  if (!key.get()) return;
  const EasySetReadScope scope;
  read_order(UserKeyStore{key.get()}, order);
}

void EasySet_LoadPrivateWithOrder(LPCWSTR printer_name, LPCWSTR driver_name, EasySetList* list,
                                  std::vector<EasySetOrderRow>* order) {
  if (!list || !order) return;
  order->clear();
  const UniqueHKey key = CreatePrinterUserKey(printer_name, driver_name);
  if (!key.get()) return;
  const EasySetReadScope scope;
  const UserKeyStore store{key.get()};
  load_stream(store, TRUE, list);
  read_order(store, order);
}

BOOL EasySet_SaveShared(EasySetList* list, HANDLE printer) {
  if (!list) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return write_stream(PrinterDataStore{printer}, build_stream(list, false));
}

BOOL EasySet_SaveSharedByName(EasySetList* list, LPCWSTR printer_name) {
  if (!list || !printer_name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Only printer administrators change the shared favourites: without that
  // access the printer does not open and nothing is written.
  PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ACCESS_ADMINISTER};
  UniquePrinter printer;
  if (!OpenPrinterW(printer_name, printer.put(), &admin)) return FALSE;
  return EasySet_SaveShared(list, printer.get());
}

BOOL EasySet_SavePrivate(EasySetList* list, LPCWSTR printer_name, LPCWSTR driver_name) {
  if (!list) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const UniqueHKey key = CreatePrinterUserKey(printer_name, driver_name);
  if (!key.get()) return FALSE;
  return write_stream(UserKeyStore{key.get()}, build_stream(list, true));
}

BOOL EasySet_SaveOrder(EasySetList* list, LPCWSTR printer_name, LPCWSTR driver_name) {
  if (!list) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const UniqueHKey key = CreatePrinterUserKey(printer_name, driver_name);
  if (!key.get()) return FALSE;
  const UserKeyStore store{key.get()};
  platform::StoreTransaction scope;
  if (scope.status() != ERROR_SUCCESS) {
    SetLastError(static_cast<DWORD>(scope.status()));
    return FALSE;
  }
  DWORD count = 0;
  for (const EasySetNode* n = list->pHead; n && count < kEasySetOrderRows; n = n->pNext) {
    std::u16string row = n->bPrivate ? u"1," : u"0,";
    const std::u16string name = platform::read_wide_field(n->header.szName);
    row.append(name, 0, platform::wide_prefix_length(name, kEasySetOrderRowChars - row.size()));
    const DWORD bytes = static_cast<DWORD>((row.size() + 1) * sizeof(char16_t));
    if (const DWORD rc = store.write(order_name(++count).c_str(), REG_SZ, row.c_str(), bytes); rc != ERROR_SUCCESS) {
      SetLastError(rc);
      return FALSE;
    }
  }
  for (size_t i = count + 1; i <= 99; ++i)
    if (store.remove(order_name(i).c_str()) != ERROR_SUCCESS) break;
  if (const DWORD rc = store.write(kOrderCount, REG_DWORD, &count, sizeof count); rc != ERROR_SUCCESS) {
    SetLastError(rc);
    return FALSE;
  }
  if (const LONG rc = scope.commit(); rc != ERROR_SUCCESS) {
    SetLastError(static_cast<DWORD>(rc));
    return FALSE;
  }
  return TRUE;
}
