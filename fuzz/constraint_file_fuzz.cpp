// The constraint file reader on arbitrary bytes. Whatever it accepts is then
// evaluated as the constraint engine does, on a stack of the engine's fixed
// depth, so an accepted rule that could overrun it shows up here.
#include <common/modeldata/constraint_file.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto* bytes = reinterpret_cast<const std::byte*>(data);
  auto reader = VPD_OpenImage(std::vector<std::byte>(bytes, bytes + size));
  if (!reader) return 0;
  auto set = read_constraint_file(*reader->get());
  if (!set) return 0;
  unsigned sink = 0;
  for (int32_t i = 0; i < set->rule_count(); ++i) {
    const ConstraintRule& rule = set->rules[static_cast<size_t>(i)];
    std::array<int, kConstraintStackDepth> stack{};
    int top = 0;
    for (size_t t = 0; t < static_cast<size_t>(rule.nTokens); ++t) {
      const int32_t token = rule.tokens[t];
      if (token == CST_TOK_END) {
        sink += static_cast<unsigned>(stack[static_cast<size_t>(top - 1)]);
        break;
      }
      if (token == CST_TOK_AND || token == CST_TOK_OR) {
        const int b = stack[static_cast<size_t>(--top)];
        int& a = stack[static_cast<size_t>(top - 1)];
        a = token == CST_TOK_AND ? (a & b) : (a | b);
        continue;
      }
      const ConstraintCond& c = rule.conds[static_cast<size_t>(token)];
      stack[static_cast<size_t>(top++)] = c.nOperator.get() & 1;
    }
    for (size_t a = 0; a < rule.nActions; ++a) sink += static_cast<unsigned>(rule.actions[a].nArg.get());
    for (size_t c = 0; c < rule.nConds; ++c) sink += static_cast<unsigned>(rule.conds[c].feature().size());
  }
  return static_cast<int>(sink & 0);
}
