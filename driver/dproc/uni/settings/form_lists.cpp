/*
 * Keeps the host form and device form lists, both stored as numbered text rows and a count in the
 * user's key of the printer. Opening a list takes its rows from stored_rows and passes them
 * through that list's own add function, which may refuse some. Edits then change only the nodes in
 * memory, until a save turns them into rows again and hands them to save_rows. The nodes sit in a
 * std::list, so a node pointer stays valid until that node is removed or the list is closed.
 */
#include "form_lists.h"

#include "printer_key_name.h"
#include "uiproc_tables.h"

#include <common/records/record_text.h>

#include <platform/codepage.h>
#include <platform/errors.h>
#include <platform/files.h>
#include <platform/format.h>
#include <platform/field_text.h>
#include <platform/handles.h>
#include <platform/text.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace {

constexpr char16_t kCount[] = u"FormCount";
constexpr std::u16string_view kRowPrefix = u"Form";
constexpr size_t kFieldChars = 260;

std::u16string row_name(size_t n) { return platform::formatw(u"Form%d", static_cast<int>(n)); }

// Row "Form<n>" of the key as stored, at most kFormPathChars bytes (always
// terminated); nothing when it does not read.
std::optional<std::u16string> read_row(HKEY key, size_t n) {
  char16_t text[kFormPathChars] = {};
  // One character is held back, so the text ends with a NUL even when the stored data has none. A
  // longer value fails the query and counts as a row that does not read.
  DWORD bytes = sizeof text - sizeof(char16_t);
  if (RegQueryValueExW(key, row_name(n).c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(text), &bytes) !=
      ERROR_SUCCESS)
    return std::nullopt;
  return std::u16string(platform::from_fixed(std::span<const char16_t>(text)));
}

// The stored rows of the list's key, in order ("FormCount" of them, at most
// kFormListMax); rows that do not read are skipped.
std::vector<std::u16string> stored_rows(HKEY key) {
  std::vector<std::u16string> rows;
  DWORD count = 0, size = sizeof count, type = 0;
  if (RegQueryValueExW(key, kCount, nullptr, &type, reinterpret_cast<BYTE*>(&count), &size) != ERROR_SUCCESS ||
      type != REG_DWORD || size != sizeof count)
    return rows;
  // Rows count from 1. The second bound keeps a damaged count from driving a very long loop.
  for (DWORD n = 1; n <= count && n <= kFormListMax; ++n)
    if (std::optional<std::u16string> row = read_row(key, n)) rows.push_back(std::move(*row));
  return rows;
}

std::vector<std::byte> sz_value(std::u16string_view text) {
  // The vector starts zeroed, so the extra character is already the NUL and only the text is
  // copied.
  std::vector<std::byte> bytes((text.size() + 1) * sizeof(char16_t));
  std::memcpy(bytes.data(), text.data(), text.size() * sizeof(char16_t));
  return bytes;
}

// Writes the rows as "Form1".. and their count, and drops the rows past it:
// all of it or nothing.
BOOL save_rows(HKEY key, const std::vector<std::u16string>& rows) {
  // A list that is too long is refused whole, since stored_rows would not read the rows past
  // kFormListMax.
  if (!key || rows.size() > kFormListMax) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<platform::RegValueWrite> values;
  for (size_t n = 0; n < rows.size(); ++n) values.push_back({row_name(n + 1), REG_SZ, sz_value(rows[n])});
  const DWORD count = static_cast<DWORD>(rows.size());
  values.push_back({kCount, REG_DWORD, std::vector<std::byte>(sizeof count)});
  std::memcpy(values.back().data.data(), &count, sizeof count);
  // The new values and the names to drop go in one call. After going from 5 rows to 3, "Form4" and
  // "Form5" are the ones to drop.
  const LONG rc =
      platform::reg_change_values(key, values, NumberedValueNames(key, kRowPrefix, static_cast<long long>(count)));
  if (rc != ERROR_SUCCESS) {
    SetLastError(static_cast<DWORD>(rc));
    return FALSE;
  }
  return TRUE;
}

// A location field: its decimal value, 0 when it begins with a letter.
DWORD location_of(std::u16string_view field) {
  field = platform::trim(field);
  bool negative = false;
  if (!field.empty() && (field.front() == u'-' || field.front() == u'+')) {
    negative = field.front() == u'-';
    field.remove_prefix(1);
  }
  // Unsigned, so that long digit strings wrap with a defined result. Reading stops at the first
  // other character: "12a" gives 12, and "-1" gives 0 - 1 = 0xFFFFFFFF.
  uint32_t value = 0;
  for (char16_t c : field) {
    if (c < u'0' || c > u'9') break;
    value = value * 10 + static_cast<uint32_t>(c - u'0');
  }
  return negative ? 0u - value : value;
}

// Looks the node up by address, so a pointer that is not in this list gives FALSE and is never
// dereferenced. After TRUE the node is destroyed and the caller's pointer must not be used.
template <class List, class Node>
BOOL remove_node(List* list, Node* node) {
  if (!list || !node) return FALSE;
  for (auto it = list->nodes.begin(); it != list->nodes.end(); ++it)
    if (&*it == node) {
      list->nodes.erase(it);
      return TRUE;
    }
  return FALSE;
}

}  // namespace

HostFormListPtr OpenHostFormList(LPCWSTR /*maker*/, LPCWSTR printer_name, LPCWSTR driver_name) {
  auto list = std::make_unique<HostFormList>();
  list->key = CreatePrinterUserKey(printer_name, driver_name);
  if (!list->key.get()) return nullptr;
  // A row refused here is missing from the nodes, so the next SaveHostFormList also removes it
  // from the store.
  for (const std::u16string& path : stored_rows(list->key.get()))
    if (!path.empty()) AddHostFormItem(path.c_str(), list.get());
  return list;
}

HostFormNode* AddHostFormItem(LPCWSTR path, HostFormList* list) {
  if (!path || !list) return nullptr;
  HostFormNode node;
  if (!ReadFormFileHeader(path, &node.header)) return nullptr;
  // A row is stored in kFormPathChars with its NUL.
  node.szPath = std::u16string(path).substr(0, kFormPathChars - 1);
  return &list->nodes.emplace_back(std::move(node));
}

BOOL RemoveHostFormItem(HostFormList* list, HostFormNode* node) { return remove_node(list, node); }

// Asks the registry, not the nodes: unsaved edits do not show, and number is the stored row, which
// can differ from the node's place in the list.
std::u16string ReadHostFormRow(const HostFormList* list, int number) {
  if (!list || !list->key.get() || number < 1 || number > static_cast<int>(kFormListMax)) return {};
  return read_row(list->key.get(), static_cast<size_t>(number)).value_or(std::u16string());
}

BOOL SaveHostFormList(HostFormList* list) {
  if (!list) return FALSE;
  std::vector<std::u16string> rows;
  for (const HostFormNode& node : list->nodes) rows.push_back(node.szPath);
  return save_rows(list->key.get(), rows);
}

// The list is taken by value and destroyed on return, so node pointers end here and edits not
// saved before are lost.
BOOL CloseHostFormList(HostFormListPtr list) { return list ? TRUE : FALSE; }

DevFormListPtr OpenDevFormList(LPCWSTR /*maker*/, LPCWSTR printer_name, LPCWSTR driver_name) {
  auto list = std::make_unique<DevFormList>();
  list->key = CreatePrinterUserKey(printer_name, driver_name);
  if (!list->key.get()) return nullptr;
  for (const std::u16string& row : stored_rows(list->key.get())) {
    std::u16string_view rest = row;
    char16_t fields[3][kFieldChars] = {};
    // Takes the three fields in turn: "a.frm,Invoice,2" gives "a.frm", "Invoice" and "2". Once the
    // commas run out rest is empty, so a row without a location gets an empty field and location
    // 0.
    for (auto& field : fields) {
      SplitFormListField(rest, field);
      const size_t comma = rest.find(u',');
      rest = comma == std::u16string_view::npos ? std::u16string_view() : rest.substr(comma + 1);
    }
    const std::string file_name = platform::wide_to_mb(fields[0]);
    const DWORD location = location_of(fields[2]);
    if (FindDevFormItem(list.get(), file_name.c_str(), location)) continue;
    DevFormNode* node = AddDevFormItem(list.get(), file_name.c_str(), location);
    // Still possible after the check above: AddDevFormItem compares the name after cutting it to
    // 40 characters, and the cut name may be there already.
    if (!node) continue;
    // New nodes start unregistered; without this mark the next SaveDevFormList would leave the
    // stored row out.
    node->bRegistered = 1;
    write_ansi_field(node->szFormName, platform::wide_to_mb(fields[1]));
  }
  return list;
}

DevFormNode* FindDevFormItem(DevFormList* list, LPCSTR file_name, DWORD location) {
  if (!list || !file_name) return nullptr;
  // Name and location together identify an entry, so the same file name may appear once for each
  // location.
  for (DevFormNode& node : list->nodes)
    if (node.dwSrcType == location && platform::iequals_ascii(read_ansi_field(node.szFname), file_name))
      return &node;
  return nullptr;
}

DevFormNode* AddDevFormItem(DevFormList* list, LPCSTR file_name, DWORD location) {
  if (!list || !file_name) return nullptr;
  DevFormNode node;
  write_ansi_field(node.szFname, std::string_view(file_name).substr(0, kDevFormFileChars));
  node.dwSrcType = location;
  // The name as it will be stored decides whether it is there already.
  if (FindDevFormItem(list, node.szFname, location)) return nullptr;
  return &list->nodes.emplace_back(node);
}

BOOL RemoveDevFormItem(DevFormList* list, DevFormNode* node) { return remove_node(list, node); }

BOOL SaveDevFormList(DevFormList* list) {
  if (!list) return FALSE;
  std::vector<std::u16string> rows;
  for (const DevFormNode& node : list->nodes) {
    if (!node.bRegistered) continue;
    // A comma inside a name would end its field early and shift the
    // location: each name is stored up to its first comma.
    const auto field = [](std::string_view name) { return std::string(name.substr(0, name.find(','))); };
    // The location is written as signed text: 0xFFFFFFFF becomes "-1", which location_of turns
    // back into the same value.
    const std::string row = field(read_ansi_field(node.szFname)) + "," + field(read_ansi_field(node.szFormName)) +
                            "," + std::to_string(static_cast<int32_t>(node.dwSrcType));
    rows.push_back(platform::mb_to_wide(row).substr(0, kFieldChars));
  }
  return save_rows(list->key.get(), rows);
}

BOOL CloseDevFormList(DevFormListPtr list) { return list ? TRUE : FALSE; }

int SplitFormListField(std::u16string_view text, LPWSTR field) {
  if (!field) return 0;
  // Without a comma, find gives npos and the minimum becomes 259, which substr limits to the
  // text's own length.
  const std::u16string_view head = text.substr(0, std::min(text.find(u','), kFieldChars - 1));
  std::copy(head.begin(), head.end(), field);
  field[head.size()] = u'\0';
  return static_cast<int>(head.size());
}

int OverlayKind() {
  const ModelInfo* m = uiproc_model_info();
  const int kind = m ? m->fsOverlay_DlgType : 1;
  return kind == 0 || kind == 2 ? kind : 1;
}
