/*
 * Keeps captured parts in a vector in the order they were added, with a hash index from part name
 * to vector position, so lookups by name and the numbered list read the same entries.
 * MakeFormPartName only builds an entry name; the caller stores it in a FormPartEntry and hands
 * that to Add. The cursor reads the map live, so the count line matches the entry lines only if
 * nothing is added between them.
 */
#include "form_parts.h"

#include <platform/format.h>

#include "com_helpers.h"
#include "part_names.h"
#include "xd_exception.h"

// Overflow just wraps, as size_t is unsigned; "ab" gives 97 * 33 + 98 = 3299.
size_t FormPartMap::UriHash::operator()(const std::u16string& s) const {
  size_t h = 0;
  for (const char16_t c : s) h = h * 33 + c;
  return h;
}

HRESULT FormPartMap::Add(const FormPartEntry& entry) {
  return xd_guard([&]() -> HRESULT {
    std::u16string key(entry.bstrUri.view());
    if (index_.contains(key)) return S_OK;
    entries_.push_back(entry);
    index_.emplace(std::move(key), entries_.size() - 1);
    return S_OK;
  });
}

HRESULT FormPartMap::GetName(std::u16string_view uri, BSTR* name) const {
  if (!name) return E_POINTER;
  *name = nullptr;
  return xd_guard([&]() -> HRESULT {
    const auto found = index_.find(std::u16string(uri));
    if (found == index_.end()) return E_INVALIDARG;
    const Bstr& entry_name = entries_[found->second].bstrName;
    *name = SysAllocStringLen(entry_name.get(), entry_name.length());
    return *name ? S_OK : E_OUTOFMEMORY;
  });
}

bool FormPartMap::Contains(std::u16string_view uri) const { return index_.contains(std::u16string(uri)); }

std::u16string FormPartListCursor::WritePartsCountLine() const {
  return platform::formatw(u"Count=%ld\r\n", map_.Count());
}

bool FormPartListCursor::WritePartsEntryLine(std::u16string* line) {
  line->clear();
  if (next_line_ > map_.Count()) return false;
  const FormPartEntry& e = map_.entries()[static_cast<size_t>(next_line_ - 1)];
  *line = platform::formatw(u"%ld=%ws,%d,%ws\r\n", next_line_, e.bstrName.get(), e.nKind, e.bstrContentType.get());
  ++next_line_;
  return true;
}

namespace {

constexpr size_t kSplitCapacity = 255;  // characters in each piece of a split name

}  // namespace

HRESULT MakeFormPartName(const WCHAR* filter_name, std::u16string_view part_name, bool obfuscated, BSTR* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // Folder, file name and extension, as the OS splits a path.
  const size_t slash = part_name.find_last_of(u"/\\");
  const size_t name_start = slash == std::u16string_view::npos ? 0 : slash + 1;
  const size_t dot = part_name.find_last_of(u'.');
  // A dot before the file name belongs to a folder: in "/a.b/font" the dot is at 2 and the name
  // starts at 5, so the extension is empty and the file is "font".
  const size_t ext_start = dot == std::u16string_view::npos || dot < name_start ? part_name.size() : dot;
  const auto folder = part_name.substr(0, name_start);
  const auto file = part_name.substr(name_start, ext_start - name_start);
  const auto extension = part_name.substr(ext_start);
  if (folder.size() > kSplitCapacity || file.size() > kSplitCapacity || extension.size() > kSplitCapacity)
    return E_INVALIDARG;
  Bstr base;
  if (const HRESULT hr = MakeTempPartBaseName(filter_name, kPartKindGlyphs, base.put()); FAILED(hr)) return hr;
  return xd_guard([&]() -> HRESULT {
    std::u16string name(base.view());
    if (obfuscated) {
      name += u'/';
      name += file;
    }
    name += extension;
    if (!IsSafeFormEntryName(name)) return E_INVALIDARG;
    *out = SysAllocStringLen(name.data(), static_cast<UINT>(name.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
  });
}
