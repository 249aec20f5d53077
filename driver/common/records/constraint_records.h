// Records of the constraint file ("psuiplug.VPD"): a header and four tables at
// the offsets it gives. Not a section file.
#pragma once

#include <common/records/record_text.h>

#include <platform/le.h>
#include <platform/types.h>

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

struct ConstraintFileHeader {
  Le<int32_t> nRules;
  Le<uint32_t> dwRules;
  Le<uint32_t> dwReserved1;
  Le<int32_t> nConds;
  Le<uint32_t> dwConds;
  Le<uint32_t> dwReserved2;
  Le<int32_t> nTokens;
  Le<uint32_t> dwTokens;
  Le<uint32_t> dwReserved3;
  Le<int32_t> nActions;
  Le<uint32_t> dwActions;
  Le<uint32_t> dwReserved4;
  char szVersionKey[64];   // "Ver_Cst" when the header carries a version
  char szVersion[128];     // at most 31 characters
};
static_assert(sizeof(ConstraintFileHeader) == 240);
static_assert(offsetof(ConstraintFileHeader, nRules) == 0);
static_assert(offsetof(ConstraintFileHeader, dwRules) == 4);
static_assert(offsetof(ConstraintFileHeader, nConds) == 12);
static_assert(offsetof(ConstraintFileHeader, dwConds) == 16);
static_assert(offsetof(ConstraintFileHeader, nTokens) == 24);
static_assert(offsetof(ConstraintFileHeader, dwTokens) == 28);
static_assert(offsetof(ConstraintFileHeader, nActions) == 36);
static_assert(offsetof(ConstraintFileHeader, dwActions) == 40);
static_assert(offsetof(ConstraintFileHeader, szVersionKey) == 48);
static_assert(offsetof(ConstraintFileHeader, szVersion) == 112);

// A condition, and the layout of a rule's two target blocks.
struct ConstraintCond {
  Le<char16_t> szFeature[32];
  Le<char16_t> szOption[32];
  Le<int32_t> nOperator;

  std::u16string feature() const { return read_wide_field(szFeature); }
  std::u16string option() const { return read_wide_field(szOption); }
};
static_assert(sizeof(ConstraintCond) == 132);
static_assert(offsetof(ConstraintCond, szFeature) == 0);
static_assert(offsetof(ConstraintCond, szOption) == 64);
static_assert(offsetof(ConstraintCond, nOperator) == 128);

struct ConstraintRuleRecord {
  Le<int32_t> nKind;
  uint8_t nConds;
  uint8_t reserved1[7];
  Le<int32_t> nTokens;
  uint8_t reserved2[4];
  ConstraintCond TargetA;
  ConstraintCond TargetB;
  uint8_t nActions;
  uint8_t reserved3[7];
};
static_assert(sizeof(ConstraintRuleRecord) == 292);
static_assert(offsetof(ConstraintRuleRecord, nKind) == 0);
static_assert(offsetof(ConstraintRuleRecord, nConds) == 4);
static_assert(offsetof(ConstraintRuleRecord, nTokens) == 12);
static_assert(offsetof(ConstraintRuleRecord, TargetA) == 20);
static_assert(offsetof(ConstraintRuleRecord, TargetB) == 152);
static_assert(offsetof(ConstraintRuleRecord, nActions) == 284);

struct ConstraintAction {
  Le<int32_t> nCode;
  Le<int32_t> nArg;
};
static_assert(sizeof(ConstraintAction) == 8);
static_assert(offsetof(ConstraintAction, nArg) == 4);

// Codes the data carries; what they do is the constraint engine's business.
enum ConstraintCode : int32_t {
  CST_TOK_AND = 1003,
  CST_TOK_OR = 1004,
  CST_OP_EQ = 1005,
  CST_OP_NE = 1006,
  CST_OP_LT = 1009,
  CST_OP_GT = 1010,
  CST_OP_LE = 1011,
  CST_OP_LE2 = 1012,
  CST_OP_GE = 1013,
  CST_OP_GE2 = 1014,
  CST_TOK_END = 1017,
  CST_SENTINEL = 1019,
  CST_KIND_CHANGE = 1022,
  CST_KIND_PROHIBIT = 1023,
  CST_KIND_NOTICE = 1024,
  CST_KIND_INERT = 1025,
  CST_ACT_LOCK = 1028,
  CST_ACT_CHGMSG = 1029,
  CST_ACT_CSTMSG = 1030,
  CST_ACT_STOPICON = 1031,
  CST_ACT_EVAL = 1032,
};

// The engine evaluates a rule's postfix tokens on a stack of this depth.
constexpr int kConstraintStackDepth = 20;

// What keeps the engine from evaluating a rule's postfix tokens, if anything:
// the reader refuses such a rule and the model compiler never writes one.
// Evaluation stops at the end token; a rule without one never holds.
enum class ConstraintTokenFault { None, EmptyEnd, MissingOperand, NoSuchCondition, StackOverrun };
struct ConstraintTokenCheck {
  ConstraintTokenFault fault = ConstraintTokenFault::None;
  int32_t token = 0;  // NoSuchCondition: the token
};
inline ConstraintTokenCheck check_constraint_tokens(std::span<const int32_t> tokens, size_t conds) {
  int depth = 0;
  for (int32_t t : tokens) {
    if (t == CST_TOK_END) return {depth < 1 ? ConstraintTokenFault::EmptyEnd : ConstraintTokenFault::None};
    if (t == CST_TOK_AND || t == CST_TOK_OR) {
      if (depth < 2) return {ConstraintTokenFault::MissingOperand};
      --depth;
      continue;
    }
    if (t < 0 || static_cast<size_t>(t) >= conds) return {ConstraintTokenFault::NoSuchCondition, t};
    if (++depth > kConstraintStackDepth) return {ConstraintTokenFault::StackOverrun};
  }
  return {};
}
