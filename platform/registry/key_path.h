// Key paths: "Software\Maker\Printer" split at backslashes, checked, and
// walked over a store transaction. Any character but a backslash may stand
// in a key name; names are only ever compared, never turned into files.
#pragma once

#include "registry_store.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform::registry {

constexpr size_t kMaxKeyNameLength = 255;
constexpr size_t kMaxValueNameLength = 16383;

// The components of a relative path. An empty path gives no components; a
// leading backslash or an empty component in the middle is
// ERROR_BAD_PATHNAME; one trailing backslash is ignored; a name longer than
// 255 characters is ERROR_INVALID_PARAMETER and a name that is not valid
// UTF-16 ERROR_NO_UNICODE_TRANSLATION.
Result<std::vector<std::u16string>> split_path(std::u16string_view path);
Status check_value_name(std::u16string_view name);

// Walks the components from base; ERROR_FILE_NOT_FOUND when one is missing.
Result<store::KeyId> open_path(store::Txn& txn, store::KeyId base, const std::vector<std::u16string>& parts);
// Creates what is missing; the bool tells whether the last key was created.
Result<std::pair<store::KeyId, bool>> create_path(store::Txn& txn, store::KeyId base,
                                                  const std::vector<std::u16string>& parts,
                                                  std::u16string_view class_name = {});

// Convenience forms on a path text.
Result<store::KeyId> open_path(store::Txn& txn, store::KeyId base, std::u16string_view path);
Result<store::KeyId> create_path(store::Txn& txn, store::KeyId base, std::u16string_view path);

}  // namespace platform::registry
