// Small tests on the names the converter's operations are given.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string_view>

namespace ptprov {

// A null or empty name.
inline bool empty_text(const char* s) { return !s || !s[0]; }

// name is one of a fixed list of names.
template <size_t N>
bool one_of(std::string_view name, const std::string_view (&names)[N]) {
  return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

}  // namespace ptprov
