// The text of a favourite file as this driver writes one (UTF-8 with a
// byte-order mark, CR LF lines): [DriverInfo] of this driver, [EasySetName]
// and every [OEMDEV] key of a new printer's record, with a test's changes.
#pragma once

#include "support/temp_root.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

// The [OEMDEV] lines of a new printer's record, as settings files carry them.
inline const std::vector<std::string>& default_oemdev_lines() {
  static const std::vector<std::string> lines = [] {
    std::ifstream in(testing_support::source_dir() / "tests/fixtures/settings_text/default_oemdev.txt",
                     std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    std::string text = all.str();
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    std::vector<std::string> out;
    std::istringstream s(text);
    for (std::string line; std::getline(s, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty() && line != "[OEMDEV]") out.push_back(line);
    }
    return out;
  }();
  return lines;
}

struct PresetFile {
  // Sections behind [OEMDEV] ("[Overlay]\r\nFormListNum=1000\r\n").
  std::string tail;
  std::string model = "ARVELON tarvin 6275 PS";
  std::string version = "1.2.6";
  std::string versionnum = "1";
  std::string system = "Windows NT x64";
  std::string language;
  std::string name, comment;
  std::map<std::string, std::string> changes;  // OEMDEV key = value
  bool with_oemdev = true;

  std::string text() const {
    // As the driver writes them: texts quoted, a blank line between sections.
    const auto q = [](const std::string& v) { return "\"" + v + "\""; };
    std::string t = "\xEF\xBB\xBF[DriverInfo]\r\nmodel=" + q(model) + "\r\nversion=" + q(version) +
                    "\r\nversionnum=" + versionnum + "\r\nsystem=" + q(system) + "\r\nlanguage=" + q(language) +
                    "\r\n\r\n[EasySetName]\r\nname=" + q(name) + "\r\ncomment=" + q(comment) + "\r\n\r\n";
    if (!with_oemdev) return t;
    t += "[OEMDEV]\r\n";
    std::map<std::string, std::string> left = changes;
    for (const std::string& line : default_oemdev_lines()) {
      const std::string key = line.substr(0, line.find('='));
      auto it = left.find(key);
      t += it == left.end() ? line : key + "=" + it->second;
      t += "\r\n";
      if (it != left.end()) left.erase(it);
    }
    EXPECT_TRUE(left.empty()) << "no key " << left.begin()->first;
    return t + tail;
  }
};

}  // namespace testing_support
