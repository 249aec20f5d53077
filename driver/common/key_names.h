// The check a text from the model data passes before it becomes part of a
// registry key path.
#pragma once

#include <string_view>

// A registry key name: not empty, no backslash (it would name another key)
// and no control character.
inline bool is_registry_key_name(std::u16string_view name) {
  if (name.empty()) return false;
  for (char16_t c : name)
    if (c == u'\\' || c < 0x20 || c == 0x7F) return false;
  return true;
}
