/*
 * Encodes SNMPv1 requests into BER, decodes the answers, converts dotted text to object
 * identifiers, and supplies the memory calls that own the results. Requests are built from the
 * inside out, because an element's length precedes its content. Answers are read from the outside
 * in, each element through a reader limited to its parent's content. ParseSnmpAnswer copies what
 * it returns into blocks from BuiltinMemAlloc, so those values must be released with the matching
 * Builtin free functions. Both directions fill local objects first and write the caller's output
 * only on success.
 */
#include "snmp_ber.h"

#include <platform/byte_reader.h>
#include <platform/memory.h>

#include <cstring>
#include <limits>
#include <optional>

namespace {

// SNMPv1 is written as 0 in the version field.
constexpr uint8_t kSnmpVersion1 = 0;

// The long form starts at two octets, so 200 becomes 82 00 C8 and 300 becomes 82 01 2C. BER
// permits the leading zero.
void append_length(std::vector<uint8_t>& out, size_t n) {
  if (n < 0x80) {
    out.push_back(static_cast<uint8_t>(n));
    return;
  }
  const int octets = n <= 0xFFFF ? 2 : n <= 0xFFFFFF ? 3 : 4;
  out.push_back(static_cast<uint8_t>(0x80 | octets));
  for (int i = octets - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(n >> (8 * i)));
}

// The low seven bits come out first, so the groups are collected and then written in reverse, with
// the top bit set on all but the last. Arc 47193 becomes 82 F0 59. Five groups hold any 32-bit
// arc, and the do-while gives arc 0 its one octet.
void append_base128(std::vector<uint8_t>& out, uint32_t arc) {
  uint8_t groups[5];
  int n = 0;
  do {
    groups[n++] = static_cast<uint8_t>(arc & 0x7F);
    arc >>= 7;
  } while (arc);
  while (n-- > 0) out.push_back(static_cast<uint8_t>(groups[n] | (n ? 0x80 : 0)));
}

// One element of an answer: its tag and a reader over exactly its content.
struct Element {
  uint8_t tag;
  ByteReader content;
};

// Lengths as they are written: one octet below 0x80, else 0x8N and N octets
// (N of 1 to 4). The indefinite form and longer length fields are refused,
// and so is any length that runs past the enclosing element.
std::optional<Element> next_element(ByteReader& r) {
  auto tag = r.read<uint8_t>("tag");
  auto first = r.read<uint8_t>("length");
  if (!tag || !first) return std::nullopt;
  size_t length = *first;
  if (*first & 0x80) {
    const int octets = *first & 0x7F;
    if (octets < 1 || octets > 4) return std::nullopt;
    length = 0;
    for (int i = 0; i < octets; ++i) {
      auto b = r.read<uint8_t>("length");
      if (!b) return std::nullopt;
      // Octets arrive high first: 82 01 2C yields 0x012C, or 300.
      length = length << 8 | *b;
    }
  }
  auto content = r.sub(length, "content");
  if (!content) return std::nullopt;
  return Element{*tag, *content};
}

// The element has been consumed even when its tag is wrong, so a caller cannot try another tag on
// the same reader; callers here give up instead.
std::optional<Element> expect(ByteReader& r, uint8_t tag) {
  auto e = next_element(r);
  if (!e || e->tag != tag) return std::nullopt;
  return e;
}

// A view, not a copy: whatever must outlive the datagram has to be copied out, as ParseSnmpAnswer
// does.
std::span<const uint8_t> octets_of(const ByteReader& r) {
  const auto d = r.data();
  return {reinterpret_cast<const uint8_t*>(d.data()), d.size()};
}

// Big-endian two's complement, sign-extended; of a longer content the last
// four octets. An empty content is no number.
std::optional<int32_t> number_of(const ByteReader& content) {
  const auto bytes = octets_of(content);
  if (bytes.empty()) return std::nullopt;
  // Starting from all ones extends the sign of a short negative: FE becomes FFFFFFFE, or -2. From
  // four octets on the starting value would be shifted out completely. A five-octet counter 00 FF
  // FF FF FF keeps its last four and is returned as -1, the same 32-bit pattern.
  uint32_t v = (bytes[0] & 0x80) && bytes.size() < 4 ? 0xFFFFFFFFu : 0;
  const size_t from = bytes.size() > 4 ? bytes.size() - 4 : 0;
  for (size_t i = from; i < bytes.size(); ++i) v = v << 8 | bytes[i];
  return static_cast<int32_t>(v);
}

std::optional<int32_t> integer(ByteReader& r) {
  auto e = expect(r, ASN_INTEGER);
  if (!e) return std::nullopt;
  return number_of(e->content);
}

// The arcs of an identifier's content: first octet / 40 and % 40, then the
// base-128 arcs. An arc above 32 bits, one cut off, or more than
// kMaxAnswerArcs arcs make it unreadable.
std::optional<std::vector<UINT>> arcs_of(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return std::nullopt;
  // The first octet packs two arcs: 2B is 43, giving 1 and 3.
  std::vector<UINT> arcs{static_cast<UINT>(bytes[0] / 40), static_cast<UINT>(bytes[0] % 40)};
  uint64_t arc = 0;
  bool open = false;
  for (size_t i = 1; i < bytes.size(); ++i) {
    arc = arc << 7 | (bytes[i] & 0x7F);
    // Checked after every octet, so the next shift by seven cannot overflow the 64-bit
    // accumulator.
    if (arc > std::numeric_limits<UINT>::max()) return std::nullopt;
    open = bytes[i] & 0x80;
    if (!open) {
      if (arcs.size() == kMaxAnswerArcs) return std::nullopt;
      arcs.push_back(static_cast<UINT>(arc));
      arc = 0;
    }
  }
  // The last octet still announced a continuation, so the final arc is incomplete.
  if (open) return std::nullopt;
  return arcs;
}

}  // namespace

// The content must not be a view into out itself, because appending can move the storage of out.
void BerAppend(std::vector<uint8_t>& out, uint8_t tag, std::span<const uint8_t> content) {
  out.push_back(tag);
  append_length(out, content.size());
  out.insert(out.end(), content.begin(), content.end());
}

std::vector<uint8_t> BerInteger(int32_t value) {
  std::vector<uint8_t> out;
  const uint32_t v = static_cast<uint32_t>(value);
  // 128 stays two octets, 00 80, since 80 alone would read back as -128; 127 shrinks to 7F and -1
  // to FF.
  int octets = 4;
  // Drop a leading octet while the next one carries the same sign.
  while (octets > 1) {
    const uint8_t top = static_cast<uint8_t>(v >> (8 * (octets - 1)));
    const bool next_negative = (v >> (8 * (octets - 1) - 1)) & 1;
    if ((top == 0x00 && !next_negative) || (top == 0xFF && next_negative)) --octets;
    else break;
  }
  for (int i = octets - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  return out;
}

bool BerObjectIdentifier(const AsnObjectIdentifier& oid, std::vector<uint8_t>& content) {
  if (oid.idLength < 2 || !oid.ids || oid.ids[0] > 2 || oid.ids[1] > 39) return false;
  // The limits above keep this at 119 or less, so the first two arcs fit one octet without a
  // continuation bit: 1.3 gives 43.
  std::vector<uint8_t> out{static_cast<uint8_t>(40 * oid.ids[0] + oid.ids[1])};
  for (UINT i = 2; i < oid.idLength; ++i) {
    append_base128(out, oid.ids[i]);
    // Checked after each arc, so an overlong identifier stops the loop early; content has not been
    // touched by then.
    if (out.size() > kMaxOidOctets) return false;
  }
  content = std::move(out);
  return true;
}

bool EncodeSnmpRequest(const char* community, int32_t request_id, BYTE pdu_type, const SnmpVarBindList& list,
                       std::vector<uint8_t>& out) {
  // An empty list is accepted and yields an empty binding sequence; a length without an array is
  // refused.
  if (list.len && !list.list) return false;
  std::vector<uint8_t> bindings;
  for (UINT i = 0; i < list.len; ++i) {
    std::vector<uint8_t> name, binding;
    if (!BerObjectIdentifier(list.list[i].name, name)) return false;
    BerAppend(binding, ASN_OBJECTIDENTIFIER, name);
    BerAppend(binding, ASN_NULL, {});
    BerAppend(bindings, ASN_SEQUENCE, binding);
  }
  std::vector<uint8_t> pdu;
  BerAppend(pdu, ASN_INTEGER, BerInteger(request_id));
  // Error status and error index, in that order; both are zero in a request.
  BerAppend(pdu, ASN_INTEGER, BerInteger(0));
  BerAppend(pdu, ASN_INTEGER, BerInteger(0));
  BerAppend(pdu, ASN_SEQUENCE, bindings);
  std::vector<uint8_t> message;
  BerAppend(message, ASN_INTEGER, BerInteger(kSnmpVersion1));
  if (community)
    BerAppend(message, ASN_OCTETSTRING,
              std::span(reinterpret_cast<const uint8_t*>(community), std::strlen(community)));
  BerAppend(message, pdu_type, pdu);
  std::vector<uint8_t> whole;
  BerAppend(whole, ASN_SEQUENCE, message);
  out = std::move(whole);
  return true;
}

bool SameOid(const AsnObjectIdentifier& a, std::span<const UINT> b) {
  return a.ids && a.idLength != 0 && a.idLength == b.size() && std::equal(b.begin(), b.end(), a.ids);
}

// The checks run in wire order and the first mismatch decides the result, so a wrong community is
// reported before a foreign id. Bindings after the first are not looked at. Taken does not mean
// the printer succeeded: a nonzero error status is passed on in out, and the caller has to test
// it.
SnmpAnswer ParseSnmpAnswer(std::span<const uint8_t> datagram, std::string_view community, int32_t request_id,
                           const AsnObjectIdentifier* asked, SnmpAnswerValue& out) {
  ByteReader top(datagram, "SNMP answer");
  auto message = expect(top, ASN_SEQUENCE);
  if (!message) return SnmpAnswer::BadFormat;
  ByteReader& m = message->content;
  if (!integer(m)) return SnmpAnswer::BadFormat;  // the version is not checked
  auto their_community = expect(m, ASN_OCTETSTRING);
  if (!their_community) return SnmpAnswer::BadFormat;
  const auto given = octets_of(their_community->content);
  // Sizes are compared first because std::equal would otherwise read past a shorter community. The
  // cast matters for characters above 0x7F, which may be negative as char and would never equal
  // the octet.
  if (given.size() != community.size() || !std::equal(given.begin(), given.end(), community.begin(),
                                                      [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); }))
    return SnmpAnswer::WrongCommunity;
  auto pdu = expect(m, SNMP_PDU_RESPONSE);
  if (!pdu) return SnmpAnswer::BadFormat;
  ByteReader& p = pdu->content;
  auto id = integer(p);
  if (!id) return SnmpAnswer::BadFormat;
  // Returned before the rest of the PDU is examined.
  if (*id != request_id) return SnmpAnswer::ForeignId;
  auto status = integer(p);
  auto index = integer(p);
  if (!status || !index) return SnmpAnswer::BadFormat;
  auto bindings = expect(p, ASN_SEQUENCE);
  if (!bindings) return SnmpAnswer::BadFormat;
  auto binding = expect(bindings->content, ASN_SEQUENCE);
  if (!binding) return SnmpAnswer::BadFormat;
  auto name = expect(binding->content, ASN_OBJECTIDENTIFIER);
  if (!name) return SnmpAnswer::BadFormat;
  auto value = next_element(binding->content);
  if (!value) return SnmpAnswer::BadFormat;
  if (asked) {
    const auto named = arcs_of(octets_of(name->content));
    // A name that arcs_of cannot read, for instance one of more than kMaxAnswerArcs arcs, also
    // counts as another object, not as bad format.
    if (!named || !SameOid(*asked, *named)) return SnmpAnswer::OtherObject;
  }

  // Everything is read and checked before anything is allocated or stored.
  AsnAny any{};
  any.asnType = value->tag;
  const auto bytes = octets_of(value->content);
  switch (value->tag) {
    case ASN_INTEGER:
    case ASN_COUNTER32:
    case ASN_GAUGE32:
    case ASN_TIMETICKS: {
      auto n = number_of(value->content);
      if (!n) return SnmpAnswer::BadFormat;
      any.asnValue.number = *n;
      break;
    }
    case ASN_OCTETSTRING:
    case ASN_NULL:
    case ASN_SEQUENCE:
    case ASN_IPADDRESS:
    case ASN_OPAQUE:
      // Empty content leaves a null stream, length 0 and dynamic FALSE from the initialisation, so
      // there is nothing to free later.
      if (!bytes.empty()) {
        // Each case allocates at most once and cannot fail after that, so no error return has a
        // block to release.
        auto* copy = static_cast<BYTE*>(BuiltinMemAlloc(static_cast<UINT>(bytes.size())));
        if (!copy) return SnmpAnswer::NoMemory;
        std::memcpy(copy, bytes.data(), bytes.size());
        any.asnValue.string.stream = copy;
        any.asnValue.string.length = static_cast<UINT>(bytes.size());
        any.asnValue.string.dynamic = TRUE;
      }
      break;
    case ASN_OBJECTIDENTIFIER: {
      auto arcs = arcs_of(bytes);
      if (!arcs) return SnmpAnswer::BadFormat;
      auto* ids = static_cast<UINT*>(BuiltinMemAlloc(static_cast<UINT>(arcs->size() * sizeof(UINT))));
      if (!ids) return SnmpAnswer::NoMemory;
      std::memcpy(ids, arcs->data(), arcs->size() * sizeof(UINT));
      any.asnValue.object.idLength = static_cast<UINT>(arcs->size());
      any.asnValue.object.ids = ids;
      break;
    }
    // Types outside the cases above, ASN_BITS and ASN_UNSIGNED32 among them, reject the whole
    // answer.
    default:
      return SnmpAnswer::BadFormat;
  }
  out.error_status = *status;
  out.error_index = *index;
  out.value = any;
  return SnmpAnswer::Taken;
}

std::vector<UINT> ParseOidText(std::string_view text) {
  std::vector<UINT> arcs;
  uint64_t arc = 0;
  bool digits = false;
  for (size_t i = 0; i <= text.size(); ++i) {
    // A dot is supplied past the end so that the last arc is stored by the same branch as the
    // others. ".1.3" skips its leading dot, stores 1 at the second dot and 3 at the supplied one.
    const char c = i < text.size() ? text[i] : '.';
    if (c >= '0' && c <= '9') {
      arc = arc * 10 + static_cast<unsigned>(c - '0');
      // Testing at each digit keeps the 64-bit accumulator from wrapping on long digit strings.
      if (arc > std::numeric_limits<UINT>::max()) return {};
      digits = true;
    } else if (c == '.') {
      if (!digits) continue;  // empty arcs between dots, and a leading dot
      if (arcs.size() == kMaxTextArcs) return {};
      arcs.push_back(static_cast<UINT>(arc));
      arc = 0;
      digits = false;
    } else {
      return {};
    }
  }
  // The same bounds BerObjectIdentifier applies, so a parsed text can fail to encode only by
  // exceeding kMaxOidOctets.
  if (arcs.size() < 2 || arcs[0] >= 3 || arcs[1] >= 40) return {};
  return arcs;
}

LPVOID BuiltinMemAlloc(UINT bytes) { return LocalAlloc(LPTR, bytes); }

void BuiltinMemFree(LPVOID block) {
  if (block) LocalFree(block);
}

// Frees the arcs but not the structure itself, and clears it so that a second call finds nothing
// to free.
void BuiltinOidFree(AsnObjectIdentifier* oid) {
  if (!oid) return;
  BuiltinMemFree(oid->ids);
  *oid = {};
}

void BuiltinVarBindFree(SnmpVarBind* binding) {
  if (!binding) return;
  BuiltinOidFree(&binding->name);
  AsnAny& v = binding->value;
  // The type tells which union member is valid, so it must still match the stored value here;
  // numbers own no memory.
  switch (v.asnType) {
    case ASN_OCTETSTRING:
    case ASN_NULL:  // an answer's NULL may carry content octets too
    case ASN_SEQUENCE:
    case ASN_IPADDRESS:
    case ASN_OPAQUE:
      // A stream not marked dynamic belongs to someone else and is left alone.
      if (v.asnValue.string.dynamic) BuiltinMemFree(v.asnValue.string.stream);
      break;
    case ASN_OBJECTIDENTIFIER:
      BuiltinMemFree(v.asnValue.object.ids);
      break;
    default:
      break;
  }
  v = {};
  // The binding stays usable as an empty one, with no name and a NULL value.
  v.asnType = ASN_NULL;
}

// The array is freed along with its bindings, so it must come from BuiltinMemAlloc; the list
// structure stays with the caller.
void BuiltinVarBindListFree(SnmpVarBindList* list) {
  if (!list) return;
  for (UINT i = 0; list->list && i < list->len; ++i) BuiltinVarBindFree(&list->list[i]);
  BuiltinMemFree(list->list);
  *list = {};
}

// On success the caller owns the arcs and releases them with BuiltinOidFree. On failure oid is
// unchanged and the last error is set. Arcs that oid already held are overwritten without being
// freed.
BOOL BuiltinStrToOid(LPSTR text, AsnObjectIdentifier* oid) {
  if (!text || !oid) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto arcs = ParseOidText(text);
  if (arcs.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto* ids = static_cast<UINT*>(BuiltinMemAlloc(static_cast<UINT>(arcs.size() * sizeof(UINT))));
  if (!ids) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  std::memcpy(ids, arcs.data(), arcs.size() * sizeof(UINT));
  *oid = {static_cast<UINT>(arcs.size()), ids};
  return TRUE;
}
