/*
 * Holds the word-to-number tables of the model text and looks them up in either direction by a
 * linear scan, so one table serves both parsing and printing and the two cannot drift apart.
 */
#include "names.h"

namespace vpdc {

const NamedCode kRuleKinds[4] = {{"change", 1022}, {"prohibit", 1023}, {"notice", 1024}, {"inert", 1025}};
const NamedCode kComparisons[6] = {{"==", 1005}, {"!=", 1006}, {"<", 1009}, {">", 1010}, {"<=", 1011}, {">=", 1013}};
const NamedCode kActions[5] = {{"lock", 1028}, {"chgmsg", 1029}, {"cstmsg", 1030}, {"tooltip", 1031}, {"hint", 1032}};
const NamedCode kLengthKinds[3] = {{"chars", 101}, {"bytes", 102}, {"unlimited", 103}};
const NamedCode kClassCodes[3] = {{"none", 0}, {"keep", 106}, {"remove", 107}};
const NamedCode kCheckTimings[3] = {{"typing", 111}, {"leave", 112}, {"never", 114}};
const NamedCode kLengthChecks[2] = {{"off", 0}, {"on", 113}};

// The match is exact, including case; nullopt lets parse_named go on to try the word as a plain
// number.
std::optional<int32_t> code_of(std::span<const NamedCode> table, std::string_view name) {
  for (const auto& n : table)
    if (n.name == name) return n.code;
  return std::nullopt;
}

std::optional<std::string_view> name_of(std::span<const NamedCode> table, int32_t code) {
  for (const auto& n : table)
    if (n.code == code) return n.name;
  return std::nullopt;
}

}  // namespace vpdc
