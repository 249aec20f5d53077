// The objects the device queries ask the printer for: the installed-option
// detection table, the consumables table and the private overlay and
// profile tables, with the descriptors that hand them out.
#pragma once

#include <common/records/device_query_records.h>

#include <platform/types.h>

#include <cstddef>
#include <span>
#include <string_view>

constexpr int32_t MIB_CMP_ANY = 0;
constexpr int32_t MIB_CMP_INTEGER = 1;
constexpr int32_t MIB_CMP_STRING = 2;
constexpr int32_t MIB_CMP_OID = 3;

// What the printer reports as sysDescr: maker, family and model number.
constexpr std::string_view kModelProductString = "ARVELON tarvin 6275";

struct MIB_OptionValue {
  char szValue[32];  // the option keyword this candidate stands for
  char szOidBase[256];  // empty: the default
  char szOidIndex[32];
  int32_t nCompare;
  char szExpect[256];
};
static_assert(sizeof(MIB_OptionValue) == 580 && offsetof(MIB_OptionValue, nCompare) == 320);

struct MIB_OptionEntry {
  char szOption[32];
  int32_t nValues;
  MIB_OptionValue* pValues;
};
static_assert(sizeof(MIB_OptionEntry) == 48 && offsetof(MIB_OptionEntry, pValues) == 40);

struct MIB_OptionReqInfoRec {
  DWORD count;
  MIB_OptionEntry* table;
};

struct MIB_ModelCheckInfoRec {
  DWORD count;
  void* entries;
};

struct MIB_MrkSupReqInfoRec {
  char maxObject[256];
  char levelObject[256];
  DWORD count;
  MrkSupItem* table;
};
static_assert(offsetof(MIB_MrkSupReqInfoRec, count) == 512 && offsetof(MIB_MrkSupReqInfoRec, table) == 520);

struct MIB_LocationRow {
  char name[32];
  int32_t id;
};
static_assert(sizeof(MIB_LocationRow) == 36);

struct MIB_OvlReqInfoRec {
  char columns[3][256];
  DWORD count;
  MIB_LocationRow* rows;
};
static_assert(offsetof(MIB_OvlReqInfoRec, count) == 768 && offsetof(MIB_OvlReqInfoRec, rows) == 776);

struct MIB_CMProfReqInfoRec {
  char columns[4][256];
  DWORD count;
  MIB_LocationRow* rows;
};
static_assert(offsetof(MIB_CMProfReqInfoRec, count) == 1024 && offsetof(MIB_CMProfReqInfoRec, rows) == 1032);

// A table row is kept when the integer at szOid + "." + row index equals one
// of the values.
struct MIB_OidFilter {
  char szOid[256];
  int32_t nValues;
  const int32_t* pValues;
};

// Objects read by the queries.
constexpr char kSysObjectId[] = ".1.3.6.1.2.1.1.2.0";
constexpr char kMarkerMaxCapacity[] = ".1.3.6.1.2.1.43.11.1.1.8";
constexpr char kMarkerLevel[] = ".1.3.6.1.2.1.43.11.1.1.9";
// Column N of a private table is base + "." + N + ".1", its row i that + "." + i.
constexpr char kOverlayTable[] = ".1.3.6.1.4.1.47193.1.1.1.1.6.12.1.1";
constexpr char kProfileTable[] = ".1.3.6.1.4.1.47193.1.1.1.1.6.13.1.1";
constexpr int32_t kMaxTableRows = 32767;

std::span<MIB_OptionEntry> MibOptionTable();
// The 13 rows of the consumables table, end row included.
std::span<MrkSupItem> ConsumablesTable();
// Locations of stored profiles and the colour-space names, by number.
std::span<const MIB_LocationRow> ProfileLocations();
std::string_view ColorSpaceName(int32_t space);

MIB_ModelCheckInfoRec* ModelCheckDescriptor();
MIB_OptionReqInfoRec* OptionDescriptor();
MIB_MrkSupReqInfoRec* ConsumablesDescriptor();
MIB_OvlReqInfoRec* OverlayDescriptor();
MIB_CMProfReqInfoRec* ProfileDescriptor();
