// The built-in SNMPv1 manager's wire format: BER with definite lengths, the
// GetRequest it sends and the GetResponse it reads back, and the dotted-text
// object identifiers of its callers.
#pragma once

#include "snmp_api.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// Limits of what is encoded and read: arcs per identifier from text and in a
// request, content octets of an identifier, arcs of an identifier answered.
constexpr size_t kMaxTextArcs = 128;
constexpr size_t kMaxOidOctets = 128;
constexpr size_t kMaxAnswerArcs = 32;

// Appends tag, length and content; lengths of 128 or more take 0x82 and two
// octets, 0x83 and three, else 0x84 and four.
void BerAppend(std::vector<uint8_t>& out, uint8_t tag, std::span<const uint8_t> content);
// The shortest two's-complement content of value.
std::vector<uint8_t> BerInteger(int32_t value);
// The content of an identifier; false when it has fewer than two arcs, a
// first arc above 2, a second above 39, or takes more than kMaxOidOctets.
bool BerObjectIdentifier(const AsnObjectIdentifier& oid, std::vector<uint8_t>& content);

// The whole message: version 1, the community (left out when null), a PDU of
// pdu_type with the request id and one binding per name of list, each valued
// NULL. False, out untouched, when a name cannot be encoded.
bool EncodeSnmpRequest(const char* community, int32_t request_id, BYTE pdu_type, const SnmpVarBindList& list,
                       std::vector<uint8_t>& out);

enum class SnmpAnswer {
  Taken,           // status, index and value filled
  ForeignId,       // a well-formed answer to another request
  OtherObject,     // an answer with the request's id that names another object
  BadFormat,       // not a well-formed GetResponse, or a value type not read
  WrongCommunity,  // the community differs from the session's
  NoMemory,
};

struct SnmpAnswerValue {
  AsnInteger error_status = 0;
  AsnInteger error_index = 0;
  AsnAny value{};  // the first binding's value; buffers from SnmpUtilMemAlloc
};

// Reads one datagram. Only on Taken is out written (its value's buffers then
// belong to the caller); every length is checked against its enclosing
// element, identifiers answered may hold at most kMaxAnswerArcs arcs of 32
// bits. asked: the object a GetRequest named, which the answer's first
// binding must name too (a value of another object answers nothing asked);
// null for a request whose answer names another object by design.
SnmpAnswer ParseSnmpAnswer(std::span<const uint8_t> datagram, std::string_view community, int32_t request_id,
                           const AsnObjectIdentifier* asked, SnmpAnswerValue& out);
// The same arcs in the same number; false when either is empty.
bool SameOid(const AsnObjectIdentifier& a, std::span<const UINT> b);

// The arcs of a dotted text ("1.3.6.1", one leading dot and empty arcs
// between dots allowed): at least two, the first below 3 and the second
// below 40, at most kMaxTextArcs, each of 32 bits. Empty on any other text.
std::vector<UINT> ParseOidText(std::string_view text);

// The built-in memory calls (local memory, zeroed).
LPVOID BuiltinMemAlloc(UINT bytes);
void BuiltinMemFree(LPVOID block);
void BuiltinOidFree(AsnObjectIdentifier* oid);
void BuiltinVarBindFree(SnmpVarBind* binding);
void BuiltinVarBindListFree(SnmpVarBindList* list);
BOOL BuiltinStrToOid(LPSTR text, AsnObjectIdentifier* oid);
