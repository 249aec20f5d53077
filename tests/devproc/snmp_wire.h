// SNMP datagrams written by hand for the tests: BER elements, GetResponse
// answers with any community, PDU tag or value, and the request id of a
// request the manager sent.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace snmp_test {

using Bytes = std::vector<uint8_t>;

// Tag, definite length (short form below 128, else 0x82 and two octets) and
// content.
Bytes tlv(uint8_t tag, const Bytes& content);
Bytes octets(std::string_view text);
Bytes integer(int32_t v);
// "1.3.6.1.2.1.1.2.0" as OBJECT IDENTIFIER content.
Bytes oid(std::string_view dotted);

struct Answer {
  int32_t id = 257;
  std::string name = "1.3.6.1.2.1.1.2.0";  // the object the binding names
  std::string community = "public";
  int32_t status = 0;
  int32_t index = 0;
  Bytes value = tlv(0x02, {0x05});  // a whole element
  uint8_t pdu = 0xA2;
};
Bytes answer(const Answer& a);

// The request id of a GetRequest as the manager encodes it.
std::optional<int32_t> request_id(std::span<const uint8_t> request);
// The dotted object its first binding names; empty when it cannot be read.
std::string request_name(std::span<const uint8_t> request);

}  // namespace snmp_test
