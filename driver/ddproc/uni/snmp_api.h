// The SNMP management interface the device queries speak: the record types
// of the system's SNMP API (with its 4-byte packing) and the table of nine
// entry points that either the system libraries or the built-in SNMPv1
// manager fill.
#pragma once

#include <platform/types.h>

#include <cstddef>

using AsnInteger = int32_t;

constexpr BYTE ASN_INTEGER = 0x02;
constexpr BYTE ASN_BITS = 0x03;
constexpr BYTE ASN_OCTETSTRING = 0x04;
constexpr BYTE ASN_NULL = 0x05;
constexpr BYTE ASN_OBJECTIDENTIFIER = 0x06;
constexpr BYTE ASN_SEQUENCE = 0x30;
constexpr BYTE ASN_IPADDRESS = 0x40;
constexpr BYTE ASN_COUNTER32 = 0x41;
constexpr BYTE ASN_GAUGE32 = 0x42;
constexpr BYTE ASN_TIMETICKS = 0x43;
constexpr BYTE ASN_OPAQUE = 0x44;
constexpr BYTE ASN_UNSIGNED32 = 0x47;

constexpr BYTE SNMP_PDU_GET = 0xA0;
constexpr BYTE SNMP_PDU_RESPONSE = 0xA2;

// Last error of a request that no answer came back to.
constexpr DWORD SNMP_MGMTAPI_TIMEOUT = 4102;

#pragma pack(push, 4)
struct AsnOctetString {
  BYTE* stream;
  UINT length;
  BOOL dynamic;  // the stream is ours to free
};
struct AsnObjectIdentifier {
  UINT idLength;
  UINT* ids;
};
struct AsnAny {
  BYTE asnType;
  union {
    AsnInteger number;  // INTEGER, Counter32, Gauge32, TimeTicks, unsigned: the 32-bit pattern
    AsnOctetString string;
    AsnObjectIdentifier object;
  } asnValue;
};
struct SnmpVarBind {
  AsnObjectIdentifier name;
  AsnAny value;
};
struct SnmpVarBindList {
  SnmpVarBind* list;
  UINT len;
};
#pragma pack(pop)
static_assert(sizeof(AsnOctetString) == 16 && sizeof(AsnObjectIdentifier) == 12);
static_assert(offsetof(AsnAny, asnValue) == 4 && sizeof(AsnAny) == 20);
static_assert(offsetof(SnmpVarBind, value) == 12 && sizeof(SnmpVarBind) == 32);
static_assert(sizeof(SnmpVarBindList) == 12);

using LPSNMP_MGR_SESSION = void*;

struct SnmpApiTable {
  LPVOID (*SnmpUtilMemAlloc)(UINT bytes) = nullptr;
  void (*SnmpUtilMemFree)(LPVOID block) = nullptr;
  void (*SnmpUtilOidFree)(AsnObjectIdentifier* oid) = nullptr;
  void (*SnmpUtilVarBindFree)(SnmpVarBind* binding) = nullptr;
  void (*SnmpUtilVarBindListFree)(SnmpVarBindList* list) = nullptr;
  LPSNMP_MGR_SESSION (*SnmpMgrOpen)(LPSTR agent, LPSTR community, INT timeout, INT retries) = nullptr;
  BOOL (*SnmpMgrClose)(LPSNMP_MGR_SESSION session) = nullptr;
  BOOL (*SnmpMgrRequest)(LPSNMP_MGR_SESSION session, BYTE pdu_type, SnmpVarBindList* list,
                         AsnInteger* error_status, AsnInteger* error_index) = nullptr;
  BOOL (*SnmpMgrStrToOid)(LPSTR text, AsnObjectIdentifier* oid) = nullptr;
  HMODULE mgmtapi = nullptr;
  HMODULE snmpapi = nullptr;
  int bound = 0;
};

// The process's table: bound at attach, cleared at detach.
SnmpApiTable& snmp_api();
// TRUE when all nine slots are filled.
bool SnmpIsBound();
// The system libraries when both load and give every entry point, else the
// built-in manager; nothing when already bound.
void BindSnmpApi();
void UnbindSnmpApi();

// The built-in manager's nine entry points.
SnmpApiTable BuiltinSnmpApi();
