// The constraint file reader: the header and the rule, condition, token and
// action tables of "psuiplug.VPD", with each rule's conditions, tokens and
// actions as spans into the tables (they lie there in rule order).
#pragma once

#include <common/records/constraint_records.h>
#include <common/modeldata/vpd_reader.h>

#include <platform/result.h>
#include <platform/types.h>

#include <span>
#include <string_view>
#include <vector>

struct ConstraintRule {
  int32_t nKind = 0;
  uint8_t nConds = 0;
  std::span<const ConstraintCond> conds;
  int32_t nTokens = 0;
  std::span<const int32_t> tokens;
  ConstraintCond TargetA{};  // target block
  ConstraintCond TargetB{};  // value block
  uint8_t nActions = 0;
  std::span<const ConstraintAction> actions;
};

// The loaded rules. The rules point into the tables, so a set can be moved
// but not copied.
class ConstraintSet {
 public:
  ConstraintSet() = default;
  ConstraintSet(ConstraintSet&&) = default;
  ConstraintSet& operator=(ConstraintSet&&) = default;
  ConstraintSet(const ConstraintSet&) = delete;
  ConstraintSet& operator=(const ConstraintSet&) = delete;

  ConstraintFileHeader header{};
  std::vector<ConstraintRule> rules;  // header.nRules of them (one zeroed rule in the empty set)
  std::vector<ConstraintCond> conds;
  std::vector<int32_t> tokens;
  std::vector<ConstraintAction> actions;

  int32_t rule_count() const { return header.nRules; }
};

// The largest table a constraint file may declare; far beyond any model, and
// small enough that a damaged count cannot exhaust memory.
constexpr size_t kConstraintMaxTableBytes = size_t{16} << 20;

// Reads and checks a constraint file. Tables that the file ends inside read
// as zero records; counts that are negative or larger than any file could
// hold, rules whose own counts run past the tables, and tokens that name a
// condition the rule does not have or would overrun the engine's stack are
// errors.
Result<ConstraintSet> read_constraint_file(const VpdReader& reader);
Result<ConstraintSet> read_constraint_file(std::u16string_view path);

// The empty set: a cleared header (no rules) and one zeroed record in each
// table, so that no table is ever without storage.
ConstraintSet InstallEmptyConstraints();

// Reads "psuiplug.VPD" from the folder of module. Never fails: a file that
// cannot be used gives the empty set.
ConstraintSet LoadConstraintFile(HMODULE module);
ConstraintSet load_constraint_file_at(std::u16string_view path);
