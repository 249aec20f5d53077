/*
 * Builds the BER bytes of SNMP answers and reads the id and first object name back out of
 * requests. Encoding works from the inside out: integer, octets and oid give bare content, tlv
 * puts tag and length before it, and answer nests the results into a message. The readers go the
 * other way, moving one offset from header to header. The builders don't check their input, while
 * the readers return an empty result for a request that ends too early.
 */
#include "snmp_wire.h"

namespace snmp_test {

Bytes tlv(uint8_t tag, const Bytes& content) {
  Bytes out{tag};
  const size_t n = content.size();
  // Up to 127 bytes the length is one byte; from there on it is 0x82 and two bytes, so 300 becomes
  // 82 01 2C. Content must stay below 65536 bytes.
  if (n < 0x80) {
    out.push_back(static_cast<uint8_t>(n));
  } else {
    out.push_back(0x82);
    out.push_back(static_cast<uint8_t>(n >> 8));
    out.push_back(static_cast<uint8_t>(n));
  }
  out.insert(out.end(), content.begin(), content.end());
  return out;
}

Bytes octets(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes integer(int32_t v) {
  Bytes out;
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> shift));
  // Drops leading bytes that only repeat the sign: 257 shrinks to 01 01. 128 stays 00 80, because
  // 80 alone would read as -128.
  while (out.size() > 1 && ((out[0] == 0 && !(out[1] & 0x80)) || (out[0] == 0xFF && (out[1] & 0x80))))
    out.erase(out.begin());
  return out;
}

Bytes oid(std::string_view dotted) {
  std::vector<uint32_t> arcs;
  uint32_t arc = 0;
  bool digits = false;
  // The added dot closes the last arc. The text needs at least two arcs and nothing but digits and
  // dots.
  for (char c : std::string(dotted) + ".") {
    if (c == '.') {
      if (digits) arcs.push_back(arc);
      arc = 0;
      digits = false;
    } else {
      arc = arc * 10 + static_cast<uint32_t>(c - '0');
      digits = true;
    }
  }
  Bytes out{static_cast<uint8_t>(40 * arcs[0] + arcs[1])};
  for (size_t i = 2; i < arcs.size(); ++i) {
    Bytes groups;
    uint32_t v = arcs[i];
    // Seven bits a byte, highest first, with the top bit on all but the last: 47193 becomes 82 F0
    // 59. The do loop gives arc 0 its one byte.
    do {
      groups.insert(groups.begin(), static_cast<uint8_t>((v & 0x7F) | (groups.empty() ? 0 : 0x80)));
      v >>= 7;
    } while (v);
    out.insert(out.end(), groups.begin(), groups.end());
  }
  return out;
}

Bytes answer(const Answer& a) {
  Bytes binding = tlv(0x06, oid(a.name));
  // a.value is already a whole element, so it gets no tlv here.
  binding.insert(binding.end(), a.value.begin(), a.value.end());
  Bytes pdu = tlv(0x02, integer(a.id));
  for (const Bytes& part : {tlv(0x02, integer(a.status)), tlv(0x02, integer(a.index)), tlv(0x30, tlv(0x30, binding))})
    pdu.insert(pdu.end(), part.begin(), part.end());
  Bytes message = tlv(0x02, {0x00});
  for (const Bytes& part : {tlv(0x04, octets(a.community)), tlv(a.pdu, pdu)})
    message.insert(message.end(), part.begin(), part.end());
  return tlv(0x30, message);
}

namespace {

// Steps over one element's header; the content's length, or nullopt.
std::optional<size_t> header(std::span<const uint8_t> d, size_t& at) {
  if (at + 2 > d.size()) return std::nullopt;
  // The tag isn't checked; the readers go by position alone.
  ++at;
  size_t n = d[at++];
  if (n & 0x80) {
    const size_t octets = n & 0x7F;
    n = 0;
    for (size_t i = 0; i < octets; ++i) {
      if (at >= d.size()) return std::nullopt;
      n = n << 8 | d[at++];
    }
  }
  return n;
}

}  // namespace

std::optional<int32_t> request_id(std::span<const uint8_t> d) {
  size_t at = 0;
  if (!header(d, at)) return std::nullopt;  // message
  for (int skip = 0; skip < 2; ++skip) {    // version, community
    auto n = header(d, at);
    if (!n) return std::nullopt;
    at += *n;
  }
  if (!header(d, at)) return std::nullopt;  // PDU
  auto n = header(d, at);
  if (!n || at + *n > d.size() || *n == 0 || *n > 4) return std::nullopt;
  // Starting from all ones keeps a negative id negative: FF gives -1.
  uint32_t v = (d[at] & 0x80) ? 0xFFFFFFFFu : 0;
  for (size_t i = 0; i < *n; ++i) v = v << 8 | d[at + i];
  return static_cast<int32_t>(v);
}

std::string request_name(std::span<const uint8_t> d) {
  size_t at = 0;
  if (!header(d, at)) return {};  // message
  for (int skip = 0; skip < 2; ++skip) {  // version, community
    auto n = header(d, at);
    if (!n) return {};
    at += *n;
  }
  if (!header(d, at)) return {};  // PDU
  for (int skip = 0; skip < 3; ++skip) {  // id, status, index
    auto n = header(d, at);
    if (!n) return {};
    at += *n;
  }
  // Both headers are entered, not skipped, which leaves the offset at the name.
  if (!header(d, at) || !header(d, at)) return {};  // the list, its first binding
  auto n = header(d, at);
  if (!n || *n == 0 || at + *n > d.size()) return {};
  std::string text = std::to_string(d[at] / 40) + "." + std::to_string(d[at] % 40);
  uint32_t arc = 0;
  for (size_t i = 1; i < *n; ++i) {
    // Undoes the seven-bit groups of oid: 82 F0 59 gives 47193 again.
    arc = arc << 7 | (d[at + i] & 0x7F);
    if (!(d[at + i] & 0x80)) {
      text += "." + std::to_string(arc);
      arc = 0;
    }
  }
  return text;
}

}  // namespace snmp_test
