// Words of the model text that stand for numbers of the file formats.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vpdc {

struct NamedCode {
  std::string_view name;
  int32_t code;
};

std::optional<int32_t> code_of(std::span<const NamedCode> table, std::string_view name);
std::optional<std::string_view> name_of(std::span<const NamedCode> table, int32_t code);

// Constraint rules.
extern const NamedCode kRuleKinds[4];
extern const NamedCode kComparisons[6];
extern const NamedCode kActions[5];
// Edit rules.
extern const NamedCode kLengthKinds[3];
extern const NamedCode kClassCodes[3];
extern const NamedCode kCheckTimings[3];
extern const NamedCode kLengthChecks[2];
constexpr int32_t kNoLimit = INT32_MIN;  // an edit rule's missing bound

}  // namespace vpdc
