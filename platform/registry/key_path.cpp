/*
 * Turns a backslash-separated key path into checked names, then opens or creates them one level at
 * a time inside a store transaction. The text forms split first and pass the parts to the vector
 * forms, so a malformed path fails before a key is looked up or made. Opening by text can skip
 * both steps when the transaction remembers the same base and path.
 */
#include "key_path.h"

#include <platform/text.h>

namespace platform::registry {

namespace {
// The conversion is run for its verdict alone; the UTF-8 text is dropped.
Status check_name_text(std::u16string_view name) {
  std::string utf8;
  if (!utf16_to_utf8_strict(name, utf8))
    return Error::win32(ERROR_NO_UNICODE_TRANSLATION, "registry: a name is not valid UTF-16");
  return {};
}
}  // namespace

Result<std::vector<std::u16string>> split_path(std::u16string_view path) {
  std::vector<std::u16string> parts;
  if (path.empty()) return parts;
  if (path.front() == u'\\') return Error::win32(ERROR_BAD_PATHNAME, "registry: a key path starts with a backslash");
  if (path.back() == u'\\') path.remove_suffix(1);
  size_t start = 0;
  for (;;) {
    const size_t end = path.find(u'\\', start);
    const std::u16string_view part = path.substr(start, end == std::u16string_view::npos ? path.npos : end - start);
    if (part.empty()) return Error::win32(ERROR_BAD_PATHNAME, "registry: a key path has an empty name");
    if (part.size() > kMaxKeyNameLength)
      return Error::win32(ERROR_INVALID_PARAMETER, "registry: a key name is longer than 255 characters");
    if (auto s = check_name_text(part); !s) return s.error();
    parts.emplace_back(part);
    if (end == std::u16string_view::npos) break;
    start = end + 1;
  }
  return parts;
}

Status check_value_name(std::u16string_view name) {
  if (name.size() > kMaxValueNameLength)
    return Error::win32(ERROR_INVALID_PARAMETER, "registry: a value name is too long");
  return check_name_text(name);
}

// With no parts this returns base as it is, without asking the store whether that key still
// exists.
Result<store::KeyId> open_path(store::Txn& txn, store::KeyId base, const std::vector<std::u16string>& parts) {
  store::KeyId id = base;
  for (const auto& p : parts) {
    auto next = txn.child(id, p);
    if (!next) return next.error();
    id = *next;
  }
  return id;
}

Result<std::pair<store::KeyId, bool>> create_path(store::Txn& txn, store::KeyId base,
                                                  const std::vector<std::u16string>& parts,
                                                  std::u16string_view class_name) {
  std::pair<store::KeyId, bool> at{base, false};
  for (size_t i = 0; i < parts.size(); ++i) {
    auto next = txn.make_child(at.first, parts[i], i + 1 == parts.size() ? class_name : std::u16string_view());
    if (!next) return next.error();
    // Each step replaces the flag too, so the result speaks for the last key alone, even if keys
    // above it were created.
    at = *next;
  }
  return at;
}

Result<store::KeyId> open_path(store::Txn& txn, store::KeyId base, std::u16string_view path) {
  if (auto known = txn.known_path(base, path)) return *known;
  auto parts = split_path(path);
  if (!parts) return parts.error();
  auto id = open_path(txn, base, *parts);
  // Only a found key is remembered, so a missing one is looked up again next time.
  if (id) txn.remember_path(base, path, *id);
  return id;
}

Result<store::KeyId> create_path(store::Txn& txn, store::KeyId base, std::u16string_view path) {
  auto parts = split_path(path);
  if (!parts) return parts.error();
  auto made = create_path(txn, base, *parts);
  if (!made) return made.error();
  return made->first;
}

}  // namespace platform::registry
