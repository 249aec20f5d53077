// The SNMP manager's answer parser on arbitrary datagrams: whatever the
// bytes, it either refuses them or stores a value read within them, and
// whatever it stores is freed by the manager's own free call. The same bytes
// as dotted text go through the identifier parser.
#include "snmp_ber.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (int32_t id : {257, 32768}) {
    SnmpAnswerValue out;
    if (ParseSnmpAnswer({data, size}, "public", id, out) == SnmpAnswer::Taken) {
      SnmpVarBind binding{{}, out.value};
      BuiltinVarBindFree(&binding);
    }
  }
  const auto arcs = ParseOidText(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!arcs.empty() && (arcs.size() < 2 || arcs.size() > kMaxTextArcs)) __builtin_trap();
  return 0;
}
