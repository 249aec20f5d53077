/*
 * Loads the constraint tables into one ConstraintSet and gives each rule its share of them as
 * spans. read_constraint_file copies the tables first and then walks the rules in file order,
 * advancing one position per table, so a rule's place depends on the counts of all the rules
 * before it. Each rule's tokens are checked before it is accepted. The read_constraint_file
 * functions report errors, while the load functions replace any failure with the empty set.
 */
#include <common/modeldata/constraint_file.h>
#include <common/host/model_files.h>

#include <platform/text.h>

#include <cstring>

namespace {

Error invalid(const std::string& what) { return Error::win32(ERROR_INVALID_DATA, "constraint file: " + what); }

// Reads count records of Rec at offset; records the file does not have stay
// zero, as a file shorter than its header promises is read.
template <class Rec>
Result<std::vector<Rec>> read_table(const VpdReader& reader, int32_t count, DWORD offset, const char* what) {
  // Must come before the casts, where a negative count would turn into a huge one.
  if (count < 0) return invalid(std::string(what) + " count is negative");
  // Dividing the limit avoids overflow in the product: for four-byte tokens it allows 4194304
  // records.
  if (static_cast<size_t>(count) > kConstraintMaxTableBytes / sizeof(Rec))
    return invalid(std::string(what) + " count " + std::to_string(count) + " is beyond any file");
  // Zeroed beforehand, so whatever a short read does not reach stays zero.
  std::vector<Rec> table(static_cast<size_t>(count), Rec{});
  const size_t bytes = table.size() * sizeof(Rec);
  if (bytes > 0) {
    const DWORD got = VPD_ReadData(reader, table.data(), static_cast<DWORD>(bytes), offset);
    // Only the failure value is an error; a smaller byte count than asked for is accepted.
    if (got == 0xFFFFFFFFu) return Error::win32(ERROR_READ_FAULT, std::string("constraint file: cannot read ") + what);
  }
  return table;
}

// A rule's tokens must stay within its conditions and the engine's stack.
Status check_tokens(const ConstraintRule& rule, size_t index) {
  // check_constraint_tokens does the walk; the switch just words its result with the rule's
  // number.
  const auto check = check_constraint_tokens(rule.tokens, rule.nConds);
  const std::string name = "rule " + std::to_string(index);
  switch (check.fault) {
    case ConstraintTokenFault::None:
      return {};
    case ConstraintTokenFault::EmptyEnd:
      return invalid(name + " ends an empty expression");
    case ConstraintTokenFault::MissingOperand:
      return invalid(name + " joins fewer than two operands");
    case ConstraintTokenFault::NoSuchCondition:
      return invalid(name + " names condition " + std::to_string(check.token) + " of " + std::to_string(rule.nConds));
    case ConstraintTokenFault::StackOverrun:
      return invalid(name + " overruns the stack");
  }
  return {};
}

}  // namespace

Result<ConstraintSet> read_constraint_file(const VpdReader& reader) {
  auto header = VPD_ReadRecord<ConstraintFileHeader>(reader, 0);
  if (!header) return invalid("header is cut short");
  ConstraintSet set;
  set.header = *header;
  const auto& h = set.header;
  auto records = read_table<ConstraintRuleRecord>(reader, h.nRules, h.dwRules, "rule");
  if (!records) return records.error();
  auto conds = read_table<ConstraintCond>(reader, h.nConds, h.dwConds, "condition");
  if (!conds) return conds.error();
  auto tokens = read_table<Le<int32_t>>(reader, h.nTokens, h.dwTokens, "token");
  if (!tokens) return tokens.error();
  auto actions = read_table<ConstraintAction>(reader, h.nActions, h.dwActions, "action");
  if (!actions) return actions.error();
  // The tables must be complete before the first rule is built. The spans point into their
  // storage, and a vector that grew later could move it and leave them dangling.
  set.conds = std::move(*conds);
  set.tokens.reserve(tokens->size());
  // Converted to plain integers, because the rules' token spans are of int32_t.
  for (const auto& t : *tokens) set.tokens.push_back(t.get());
  set.actions = std::move(*actions);

  // Each rule takes the next run of each table; runs that go past a table's
  // end would hand the engine records that are not there.
  size_t next_cond = 0, next_token = 0, next_action = 0;
  set.rules.reserve(records->size());
  for (size_t i = 0; i < records->size(); ++i) {
    const auto& r = (*records)[i];
    ConstraintRule rule;
    rule.nKind = r.nKind;
    rule.nConds = r.nConds;
    rule.nTokens = r.nTokens;
    rule.TargetA = r.TargetA;
    rule.TargetB = r.TargetB;
    rule.nActions = r.nActions;
    // The token count is signed, and the cast below would turn -1 into a huge number.
    if (rule.nTokens < 0) return invalid("rule " + std::to_string(i) + " has a negative token count");
    // next_cond never exceeds the table's size, so the subtraction cannot wrap. With five
    // conditions and three taken, a rule asking for three is refused. The token and action tests
    // work the same way.
    if (rule.nConds > set.conds.size() - next_cond)
      return invalid("rule " + std::to_string(i) + " runs past the condition table");
    if (static_cast<size_t>(rule.nTokens) > set.tokens.size() - next_token)
      return invalid("rule " + std::to_string(i) + " runs past the token table");
    if (rule.nActions > set.actions.size() - next_action)
      return invalid("rule " + std::to_string(i) + " runs past the action table");
    rule.conds = std::span<const ConstraintCond>(set.conds.data() + next_cond, rule.nConds);
    rule.tokens = std::span<const int32_t>(set.tokens.data() + next_token, static_cast<size_t>(rule.nTokens));
    rule.actions = std::span<const ConstraintAction>(set.actions.data() + next_action, rule.nActions);
    // Counts of 2 and 3 give the first rule conditions 0 and 1 and the second 2 to 4.
    next_cond += rule.nConds;
    next_token += static_cast<size_t>(rule.nTokens);
    next_action += rule.nActions;
    // Needs the rule's token span and condition count, so it follows their assignment.
    auto ok = check_tokens(rule, i);
    if (!ok) return ok.error();
    set.rules.push_back(rule);
  }
  // Moving a vector hands over its storage, so the spans stay valid in the returned set.
  return set;
}

Result<ConstraintSet> read_constraint_file(std::u16string_view path) {
  auto reader = VPD_OpenFile(path);
  if (!reader) return reader.error();
  // The set holds copies of the tables, so the reader can be closed on return.
  return read_constraint_file(*reader->get());
}

// rule_count() is 0 although rules holds one element, so callers should go by rule_count(). The
// spans are empty but have non-null pointers.
ConstraintSet InstallEmptyConstraints() {
  ConstraintSet set;
  set.conds.assign(1, ConstraintCond{});
  set.tokens.assign(1, 0);
  set.actions.assign(1, ConstraintAction{});
  ConstraintRule rule;
  rule.conds = std::span<const ConstraintCond>(set.conds.data(), 0);
  rule.tokens = std::span<const int32_t>(set.tokens.data(), 0);
  rule.actions = std::span<const ConstraintAction>(set.actions.data(), 0);
  set.rules.assign(1, rule);
  return set;
}

// Drops the error: a missing file and a damaged one look the same to the caller, as a set without
// rules.
ConstraintSet load_constraint_file_at(std::u16string_view path) {
  auto set = read_constraint_file(path);
  if (!set) return InstallEmptyConstraints();
  return std::move(*set);
}

// A path that cannot be formed is treated like an unusable file.
ConstraintSet LoadConstraintFile(HMODULE module) {
  auto path = model_file_path(ModelFile::Constraints, DriverFolder::beside(module));
  if (!path) return InstallEmptyConstraints();
  return load_constraint_file_at(*path);
}
