// A process locale whose numbers use the decimal comma, for tests that show a
// text is written the same whatever the user's language. When the system has
// no German locale installed, a locale holding only the German number format
// is compiled into a temporary folder (localedef) and taken from there.
#pragma once

#include <filesystem>
#include <string>

namespace testing_support {

class GermanNumbers {
 public:
  // Switches every category of the C locale of the process; the test fails
  // (and active() is false) when no such locale can be had.
  GermanNumbers();
  ~GermanNumbers();
  GermanNumbers(const GermanNumbers&) = delete;
  GermanNumbers& operator=(const GermanNumbers&) = delete;

  bool active() const { return active_; }

 private:
  bool active_ = false;
  std::string saved_;
  std::filesystem::path folder_;
};

}  // namespace testing_support
