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
#include <map>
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

// The two places a stream lives, behind one shape for the writes: write a
// value, delete one.
struct PrinterDataStore {
  HANDLE printer;
  DWORD write(const char16_t* name, DWORD type, const void* data, DWORD size) const {
    return SetPrinterDataW(printer, name, type, static_cast<const BYTE*>(data), size);
  }
  DWORD remove(const char16_t* name) const { return DeletePrinterDataW(printer, name); }
};

struct UserKeyStore {
  HKEY key;
  DWORD write(const char16_t* name, DWORD type, const void* data, DWORD size) const {
    return static_cast<DWORD>(RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size));
  }
  DWORD remove(const char16_t* name) const { return static_cast<DWORD>(RegDeleteValueW(key, name)); }
};

// Every value of a key, read in one call to the store. A stream read value
// by value could join the chunks of two saves another sheet makes meanwhile
// (count and chunks would not belong together), and each call to the store
// costs far more than copying a whole key of favourites.
class ValueSnapshot {
 public:
  std::optional<std::span<const std::byte>> find(std::u16string_view name) const {
    const auto it = values_.find(name);
    if (it == values_.end()) return std::nullopt;
    return it->second;
  }
  std::optional<DWORD> dword(std::u16string_view name) const {
    const auto data = find(name);
    if (!data || data->size() != sizeof(DWORD)) return std::nullopt;
    DWORD value = 0;
    std::memcpy(&value, data->data(), sizeof value);
    return value;
  }

  static ValueSnapshot of_key(HKEY key) {
    ValueSnapshot snapshot;
    if (platform::reg_list(key, nullptr, &snapshot.key_values_) != ERROR_SUCCESS) snapshot.key_values_.clear();
    for (const auto& v : snapshot.key_values_) snapshot.values_.emplace(v.name, v.data);
    return snapshot;
  }

  static ValueSnapshot of_printer_data(HANDLE printer) {
    ValueSnapshot snapshot;
    // A save between the size question and the read can make the data grow:
    // ask again a few times, then read nothing.
    for (int attempt = 0; attempt < 3; ++attempt) {
      DWORD needed = 0, returned = 0;
      DWORD rc = EnumPrinterDataExW(printer, kPrinterDataKey, nullptr, 0, &needed, &returned);
      if (rc == ERROR_SUCCESS) return snapshot;  // no values at all
      if (rc != ERROR_MORE_DATA) return snapshot;
      snapshot.buffer_.assign(needed / sizeof(uint64_t) + 1, 0);
      auto* bytes = reinterpret_cast<BYTE*>(snapshot.buffer_.data());
      rc = EnumPrinterDataExW(printer, kPrinterDataKey, bytes, needed, &needed, &returned);
      if (rc == ERROR_MORE_DATA) continue;
      if (rc != ERROR_SUCCESS) break;
      const auto* rows = reinterpret_cast<const PRINTER_ENUM_VALUESW*>(bytes);
      for (DWORD i = 0; i < returned; ++i) {
        if (!rows[i].pValueName) continue;
        snapshot.values_.emplace(std::u16string(rows[i].pValueName),
                                 std::span<const std::byte>(reinterpret_cast<const std::byte*>(rows[i].pData),
                                                            rows[i].pData ? rows[i].cbData : 0));
      }
      return snapshot;
    }
    snapshot.values_.clear();
    return snapshot;
  }

 private:
  static constexpr char16_t kPrinterDataKey[] = u"PrinterDriverData";
  std::vector<platform::RegValueRead> key_values_;
  std::vector<uint64_t> buffer_;  // printer data rows, aligned for their pointers
  std::map<std::u16string, std::span<const std::byte>, std::less<>> values_;
};

// The chunks as stored, joined. A damaged count must not size anything: the
// count is held to what a save can write, and the buffer only grows with
// chunks actually read. A chunk larger than a save ever writes ends the read
// as a missing one does.
std::vector<std::byte> read_stream(const ValueSnapshot& values) {
  std::vector<std::byte> stream;
  const std::optional<DWORD> stored = values.dword(kDataCount);
  if (!stored) return stream;
  const DWORD count = std::min(*stored, kEasySetMaxChunks);
  // One allocation of what is there to join, never of what the count claims.
  size_t present = 0;
  for (DWORD k = 1; k <= count; ++k) {
    const auto chunk = values.find(chunk_name(k));
    if (!chunk || chunk->size() > kEasySetChunk) break;
    present += chunk->size();
  }
  stream.reserve(present);
  for (DWORD k = 1; k <= count; ++k) {
    const auto chunk = values.find(chunk_name(k));
    if (!chunk || chunk->size() > kEasySetChunk) break;
    stream.insert(stream.end(), chunk->begin(), chunk->end());
  }
  return stream;
}

// Stored header texts are ours to trust only once they end inside their
// fields.
void terminate_texts(SettingHeader& header) {
  header.szName[std::size(header.szName) - 1].set(0);
  header.szComment[std::size(header.szComment) - 1].set(0);
  header.szModel[std::size(header.szModel) - 1].set(0);
  header.szVersion[std::size(header.szVersion) - 1].set(0);
  header.szSystem[std::size(header.szSystem) - 1].set(0);
  header.szLanguage[std::size(header.szLanguage) - 1].set(0);
}

// Walks the stream, appending each favourite; the first record that does
// not fit, has an odd body or a header the list refuses ends the walk, and
// the favourites before it stay.
void append_stream(std::span<const std::byte> stream, BOOL is_private, EasySetList* list) {
  size_t pos = 0;
  while (stream.size() - pos >= sizeof(SettingHeader)) {
    SettingHeader header;
    std::memcpy(&header, stream.data() + pos, sizeof header);
    pos += sizeof header;
    const uint32_t body_bytes = header.dwBodySize.get();
    if (body_bytes % sizeof(char16_t) != 0 || body_bytes > stream.size() - pos) return;
    if (std::memcmp(header.magic, kSettingMagic, sizeof header.magic) != 0 || header.nVersion.get() != 1) return;
    terminate_texts(header);
    std::vector<char16_t> body(body_bytes / sizeof(char16_t));
    if (body_bytes) std::memcpy(body.data(), stream.data() + pos, body_bytes);
    pos += body_bytes;
    EasySetNode* node = EasySet_AllocNode(header, body);
    if (!node) return;
    if (!EasySet_Append(list, node, is_private)) {
      EasySet_FreeNode(node);
      return;
    }
  }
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

void read_order(const ValueSnapshot& values, std::vector<EasySetOrderRow>* order) {
  const std::optional<DWORD> count = values.dword(kOrderCount);
  if (!count) return;
  // A damaged count would have the walk run on for ever: no save writes
  // more rows than the table holds.
  for (size_t i = 1; i <= *count && i <= kEasySetOrderRows; ++i) {
    const auto stored = values.find(order_name(i));
    if (!stored || stored->size() > kOrderRowReadChars * sizeof(char16_t)) continue;
    char16_t row[kOrderRowReadChars + 1] = {};  // always one NUL behind what is read
    std::memcpy(row, stored->data(), stored->size());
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
  append_stream(read_stream(ValueSnapshot::of_printer_data(printer)), FALSE, list);
}

void EasySet_LoadPrivate(LPCWSTR printer_name, LPCWSTR driver_name, EasySetList* list) {
  if (!list) return;
  const UniqueHKey key = CreatePrinterUserKey(printer_name, driver_name);
  if (!key.get()) return;
  append_stream(read_stream(ValueSnapshot::of_key(key.get())), TRUE, list);
}

void EasySet_ReadOrder(LPCWSTR printer_name, LPCWSTR driver_name, std::vector<EasySetOrderRow>* order) {
  if (!order) return;
  order->clear();
  const UniqueHKey key = CreatePrinterUserKey(printer_name, driver_name);
  if (!key.get()) return;
  read_order(ValueSnapshot::of_key(key.get()), order);
}

void EasySet_LoadPrivateWithOrder(LPCWSTR printer_name, LPCWSTR driver_name, EasySetList* list,
                                  std::vector<EasySetOrderRow>* order) {
  if (!list || !order) return;
  order->clear();
  const UniqueHKey key = CreatePrinterUserKey(printer_name, driver_name);
  if (!key.get()) return;
  const ValueSnapshot values = ValueSnapshot::of_key(key.get());
  append_stream(read_stream(values), TRUE, list);
  read_order(values, order);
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
