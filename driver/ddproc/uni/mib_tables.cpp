/*
 * Supplies the fixed tables that drive the device queries in mib_queries.cpp: which object to ask
 * for each installable option, each consumable and each profile location, and which answer selects
 * which keyword. Small constexpr builders pack text into the records' fixed-size char fields, and
 * the arrays they fill have static storage. The accessors at the end hand out the arrays as spans,
 * while the descriptors carry pointers and counts of the same arrays, so a changed row shows
 * through both.
 */
#include "mib_tables.h"

#include <algorithm>

namespace {

// Writes no terminator and clears nothing, so the field must already be zeroed. Text longer than N
// - 1 is cut, which keeps the last byte NUL.
template <size_t N>
constexpr void put(char (&field)[N], std::string_view text) {
  for (size_t i = 0; i < text.size() && i + 1 < N; ++i) field[i] = text[i];
}

// Given a value alone, the base stays empty and detect_option returns that value without asking
// the device, so such a fallback must come last. A base without an index ends the search with no
// value. The default MIB_CMP_ANY accepts whatever answer has error status 0.
constexpr MIB_OptionValue V(std::string_view value, std::string_view base = {}, std::string_view index = {},
                            int32_t compare = MIB_CMP_ANY, std::string_view expect = {}) {
  MIB_OptionValue v{};
  put(v.szValue, value);
  put(v.szOidBase, base);
  put(v.szOidIndex, index);
  v.nCompare = compare;
  put(v.szExpect, expect);
  return v;
}

constexpr char kSysDescr[] = ".1.3.6.1.2.1.1.1";
constexpr char kStorageSize[] = ".1.3.6.1.2.1.25.2.3.1.5";
constexpr char kStorageType[] = ".1.3.6.1.2.1.25.2.3.1.2";
// Expected answers rather than objects to ask for: candidate_holds parses them into arcs and
// compares those with the returned identifier.
constexpr char kRemovableDisk[] = "1.3.6.1.2.1.25.2.1.5";
constexpr char kFixedDisk[] = "1.3.6.1.2.1.25.2.1.4";
constexpr char kInputType[] = ".1.3.6.1.2.1.43.8.2.1.2";
constexpr char kMediaPath[] = ".1.3.6.1.2.1.43.13.4.1.2";
constexpr char kOutputUnit[] = ".1.3.6.1.4.1.47193.1.1.1.5.6.3.1.5";

MIB_OptionValue kMachine[] = {V("OpMachine1", kSysDescr, ".0", MIB_CMP_STRING, kModelProductString)};
// Each candidate sends its own GET of the same object, and only an exact number matches: 512 is
// found on the fourth request. With no fallback row, an answer of 500 leaves the option's value
// empty.
MIB_OptionValue kMemory[] = {
    V("128MB", kStorageSize, ".1", MIB_CMP_INTEGER, "128"), V("256MB", kStorageSize, ".1", MIB_CMP_INTEGER, "256"),
    V("384MB", kStorageSize, ".1", MIB_CMP_INTEGER, "384"), V("512MB", kStorageSize, ".1", MIB_CMP_INTEGER, "512"),
    V("640MB", kStorageSize, ".1", MIB_CMP_INTEGER, "640"), V("768MB", kStorageSize, ".1", MIB_CMP_INTEGER, "768"),
    V("896MB", kStorageSize, ".1", MIB_CMP_INTEGER, "896"), V("1024MB", kStorageSize, ".1", MIB_CMP_INTEGER, "1024"),
};
// The first match wins: with removable disks at both .2 and .3, the .3 row is asked first and
// gives EnaOpMemoryCard1COK. The fallback is reached only when every request was answered; a
// failed one ends the search with an empty value.
MIB_OptionValue kMemoryCard[] = {
    V("EnaOpMemoryCard1COK", kStorageType, ".3", MIB_CMP_OID, kRemovableDisk),
    V("EnaOpMemoryCard1COK", kStorageType, ".5", MIB_CMP_OID, kRemovableDisk),
    V("EnaOpMemoryCard1CNG", kStorageType, ".2", MIB_CMP_OID, kRemovableDisk),
    V("EnaOpMemoryCard1CNG", kStorageType, ".4", MIB_CMP_OID, kRemovableDisk),
    V("EnaOpMemoryCard1", kStorageType, ".2", MIB_CMP_OID, kRemovableDisk),
    V("EnaOpMemoryCard1", kStorageType, ".3", MIB_CMP_OID, kRemovableDisk),
    V("DisOpMemoryCard1"),
};
MIB_OptionValue kHdd[] = {V("EnaOpHDD", kStorageType, ".2", MIB_CMP_OID, kFixedDisk), V("DisOpHDD")};
MIB_OptionValue kInTray2[] = {V("EnaOpInTray2", kInputType, ".1.2"), V("DisOpInTray2")};
MIB_OptionValue kInTray3[] = {V("EnaOpInTray3", kInputType, ".1.3"), V("DisOpInTray3")};
MIB_OptionValue kInTray4[] = {V("EnaOpInTray4", kInputType, ".1.4"), V("DisOpInTray4")};
MIB_OptionValue kInTray5[] = {V("EnaOpInTray5", kInputType, ".1.5"), V("DisOpInTray5")};
MIB_OptionValue kDuplex[] = {V("EnaOpDuplex", kMediaPath, ".1.2"), V("DisOpDuplex")};
MIB_OptionValue kOutTray1[] = {V("EnaOpOutTray1", kOutputUnit, ".1", MIB_CMP_INTEGER, "11"), V("DisOpOutTray1")};
// A lone fallback, so the keyword is fixed and no request is sent.
MIB_OptionValue kOutTray2[] = {V("DisOpOutTray2")};
MIB_OptionValue kOutTray3[] = {V("DisOpOutTray3")};
MIB_OptionValue kOutTray4[] = {V("DisOpOutTray4")};

// Takes the array by reference so that N gives the count. The entry keeps only a pointer, so the
// array must outlive it.
template <size_t N>
constexpr MIB_OptionEntry E(std::string_view option, MIB_OptionValue (&values)[N]) {
  MIB_OptionEntry e{};
  put(e.szOption, option);
  e.nValues = static_cast<int32_t>(N);
  e.pValues = values;
  return e;
}

MIB_OptionEntry kOptions[] = {
    E("OpMachine", kMachine),   E("OpMemory", kMemory),     E("OpMemoryCard1", kMemoryCard), E("OpHDD", kHdd),
    E("OpInTray2", kInTray2),   E("OpInTray3", kInTray3),   E("OpInTray4", kInTray4),        E("OpInTray5", kInTray5),
    E("OpDuplex", kDuplex),     E("OpOutTray1", kOutTray1), E("OpOutTray2", kOutTray2),      E("OpOutTray3", kOutTray3),
    E("OpOutTray4", kOutTray4),
};
static_assert(std::size(kOptions) == 13);

// The index is appended to both the capacity and the level object. fill_consumable reads bar only
// for kMrkSupLevel and inverse only for kMrkSupState, where level 1 gives 3 instead of 2 and level
// 0 gives 4 instead of 1.
constexpr MrkSupItem S(std::string_view name, int32_t kind, int32_t indent, int32_t inverse = 0,
                       std::string_view index = {}, COLORREF bar = 0) {
  MrkSupItem s{};
  put(s.szName, name);
  s.nKind = kind;
  s.bIndent = indent;
  s.bInverse = inverse;
  put(s.szOidIndex, index);
  s.crBar = bar;
  return s;
}

// Cyan, magenta, yellow and black bars (0x00BBGGRR).
MrkSupItem kConsumables[] = {
    S("Consumable1", kMrkSupHeading, 0),
    S("Consumable2", kMrkSupLevel, 1, 0, ".1.1", 0x00FFFF00),
    S("Consumable3", kMrkSupLevel, 1, 0, ".1.2", 0x00FF00FF),
    S("Consumable4", kMrkSupLevel, 1, 0, ".1.3", 0x0000FFFF),
    S("Consumable5", kMrkSupLevel, 1, 0, ".1.4", 0),
    S("Consumable6", kMrkSupListed, 0),
    S("Consumable7", kMrkSupListed, 1),
    S("Consumable8", kMrkSupListed, 1),
    S("Consumable9", kMrkSupListed, 1),
    S("Consumable10", kMrkSupListed, 1),
    S("Consumable11", kMrkSupState, 0, 1, ".1.8"),
    S("Consumable12", kMrkSupListed, 0),
    S("", kMrkSupEnd, 0),
};
// Twelve named rows plus the kMrkSupEnd row, which the descriptor's count includes.
static_assert(std::size(kConsumables) == 13);

constexpr MIB_LocationRow L(std::string_view name, int32_t id) {
  MIB_LocationRow r{};
  put(r.name, name);
  r.id = id;
  return r;
}

MIB_LocationRow kOverlayLocations[] = {L("OvlForm_Memory", 3), L("OvlForm_HDD", 4), L("OvlForm_Flash", 5)};
// MibProfileRequest turns the device's location number into these names and drops a profile whose
// number is not listed, such as 6.
MIB_LocationRow kProfileLocations[] = {L("Prof_Memory", 3), L("Prof_HDD", 4), L("Prof_MemoryCard1", 5),
                                       L("internalROM", 1), L("internalHD", 2)};

// Joins both parts under the same rules as put: a zeroed field, and a cut at N - 1 characters.
template <size_t N>
constexpr void put_column(char (&field)[N], std::string_view table, std::string_view column) {
  size_t at = 0;
  for (std::string_view part : {table, column})
    for (char c : part)
      if (at + 1 < N) field[at++] = c;
}

MIB_ModelCheckInfoRec g_model_check{0, nullptr};
MIB_OptionReqInfoRec g_option_info{static_cast<DWORD>(std::size(kOptions)), kOptions};

MIB_MrkSupReqInfoRec make_consumables_info() {
  MIB_MrkSupReqInfoRec r{};
  put(r.maxObject, kMarkerMaxCapacity);
  put(r.levelObject, kMarkerLevel);
  r.count = static_cast<DWORD>(std::size(kConsumables));
  r.table = kConsumables;
  return r;
}
MIB_MrkSupReqInfoRec g_consumables_info = make_consumables_info();

// A private table's descriptor: its column objects and its location rows.
template <class Info, size_t Columns, size_t Rows>
Info make_table_info(std::string_view table, const std::string_view (&columns)[Columns],
                     MIB_LocationRow (&rows)[Rows]) {
  // A column list of another length than the record's array fails to compile.
  static_assert(std::size(Info{}.columns) == Columns);
  Info r{};
  for (size_t i = 0; i < Columns; ++i) put_column(r.columns[i], table, columns[i]);
  r.count = static_cast<DWORD>(Rows);
  r.rows = rows;
  return r;
}
constexpr std::string_view kOverlayColumns[] = {".3.1", ".4.1", ".5.1"};
// In the order name, file, class and location, as MibProfileRequest reads them; column_row appends
// the row number to the same prefix.
constexpr std::string_view kProfileColumns[] = {".3.1", ".4.1", ".5.1", ".2.1"};
MIB_OvlReqInfoRec g_overlay_info =
    make_table_info<MIB_OvlReqInfoRec>(kOverlayTable, kOverlayColumns, kOverlayLocations);
MIB_CMProfReqInfoRec g_profile_info =
    make_table_info<MIB_CMProfReqInfoRec>(kProfileTable, kProfileColumns, kProfileLocations);

}  // namespace

std::span<MIB_OptionEntry> MibOptionTable() { return kOptions; }
std::span<MrkSupItem> ConsumablesTable() { return kConsumables; }
std::span<const MIB_LocationRow> ProfileLocations() { return kProfileLocations; }

// An empty result marks an unsupported colour space, and MibProfileRequest then skips the profile.
std::string_view ColorSpaceName(int32_t space) {
  if (space == kProfileRGB) return "Prof_RGB";
  if (space == kProfileCMYK) return "Prof_CMYK";
  return {};
}

// The descriptors are static objects, so callers must not free them.
MIB_ModelCheckInfoRec* ModelCheckDescriptor() { return &g_model_check; }
MIB_OptionReqInfoRec* OptionDescriptor() { return &g_option_info; }
MIB_MrkSupReqInfoRec* ConsumablesDescriptor() { return &g_consumables_info; }
MIB_OvlReqInfoRec* OverlayDescriptor() { return &g_overlay_info; }
MIB_CMProfReqInfoRec* ProfileDescriptor() { return &g_profile_info; }
