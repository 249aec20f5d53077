// Watermark records the sheet and favourite tests store and compare: a key
// and a title, numbered from a prefix.
#pragma once

#include <common/records/record_text.h>

#include <platform/text.h>

#include <string>
#include <string_view>
#include <vector>

inline WMInfo mark(const std::string& key, std::u16string_view title) {
  WMInfo w{};
  write_ansi_field(w.szKey, key);
  write_wide_field(w.szWmkTitle, title);
  return w;
}

inline std::vector<WMInfo> marks(const std::string& prefix, int n) {
  std::vector<WMInfo> out;
  for (int i = 0; i < n; ++i)
    out.push_back(mark(prefix + std::to_string(i), platform::to_utf16(prefix + " " + std::to_string(i))));
  return out;
}
