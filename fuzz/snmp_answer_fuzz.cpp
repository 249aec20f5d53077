// The SNMP manager's answer parser on arbitrary datagrams: whatever the
// bytes, it either refuses them or stores a value read within them, and
// whatever it stores is freed by the manager's own free call. An answer to
// a GET is taken only when it names the object asked for (sysObjectID here),
// and any answer at all when nothing was asked. The same bytes as dotted
// text go through the identifier parser.
#include "snmp_ber.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <vector>

namespace {

UINT kSysObjectId[] = {1, 3, 6, 1, 2, 1, 1, 2, 0};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const AsnObjectIdentifier sys_object_id{static_cast<UINT>(std::size(kSysObjectId)), kSysObjectId};
  for (const AsnObjectIdentifier* asked : {&sys_object_id, static_cast<const AsnObjectIdentifier*>(nullptr)}) {
    for (int32_t id : {257, 32768}) {
      SnmpAnswerValue out;
      const SnmpAnswer answer = ParseSnmpAnswer({data, size}, "public", id, asked, out);
      if (answer == SnmpAnswer::Taken) {
        SnmpVarBind binding{{}, out.value};
        BuiltinVarBindFree(&binding);
      }
      // Only a GET's answer can name the wrong object.
      if (answer == SnmpAnswer::OtherObject && !asked) __builtin_trap();
    }
  }
  const auto arcs = ParseOidText(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!arcs.empty() && (arcs.size() < 2 || arcs.size() > kMaxTextArcs)) __builtin_trap();
  if (!arcs.empty() && SameOid(sys_object_id, arcs) != (arcs == std::vector<UINT>(std::begin(kSysObjectId), std::end(kSysObjectId))))
    __builtin_trap();
  return 0;
}
