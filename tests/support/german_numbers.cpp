#include "support/german_numbers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <fstream>

namespace testing_support {

namespace {

bool decimal_comma() {
  const lconv* conv = std::localeconv();
  return conv && conv->decimal_point && std::string(conv->decimal_point) == ",";
}

// The German number format and nothing else; localedef warns about the
// categories it lacks and still writes the locale (-c).
constexpr const char kNumericSource[] =
    "LC_NUMERIC\n"
    "decimal_point \",\"\n"
    "thousands_sep \".\"\n"
    "grouping 3;3\n"
    "END LC_NUMERIC\n";

}  // namespace

GermanNumbers::GermanNumbers() {
  const char* old = std::setlocale(LC_ALL, nullptr);
  saved_ = old ? old : "C";
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") && decimal_comma()) {
    active_ = true;
    return;
  }
  folder_ =
      std::filesystem::temp_directory_path() / ("printhost-locale-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder_);
  std::ofstream(folder_ / "de_numeric.src") << kNumericSource;
  const std::string command = "localedef -c -i '" + (folder_ / "de_numeric.src").string() + "' '" +
                              (folder_ / "de_DE").string() + "' >/dev/null 2>&1";
  (void)std::system(command.c_str());  // warnings give a non-zero exit; the check below decides
  // glibc reads LOCPATH on every setlocale call.
  setenv("LOCPATH", folder_.c_str(), 1);
  active_ = std::setlocale(LC_ALL, "de_DE") && decimal_comma();
  EXPECT_TRUE(active_) << "no German number format: neither de_DE.UTF-8 is installed nor can "
                          "localedef (package locales) build one";
}

GermanNumbers::~GermanNumbers() {
  std::setlocale(LC_ALL, saved_.c_str());
  if (!folder_.empty()) {
    unsetenv("LOCPATH");
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
}

}  // namespace testing_support
