// Golden files: what a test expects, to the byte, kept in the source tree.
//
// PRINTHOST_UPDATE_GOLDEN set to any non-empty value is the one switch that
// rewrites them: every golden comparison, in the test programs and in the
// test scripts, first writes what it got as the new golden file. Review the
// change like any source before committing it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace testing_support {

inline constexpr char kUpdateGoldenVariable[] = "PRINTHOST_UPDATE_GOLDEN";

// Whether this run rewrites the golden files.
bool updating_goldens();

// The golden file's bytes ("" when it cannot be read).
std::string golden_bytes(const std::filesystem::path& golden);

// Expects text to be golden's bytes; a run that rewrites the golden files
// writes text there first.
void expect_golden_bytes(std::string_view text, const std::filesystem::path& golden);

}  // namespace testing_support
