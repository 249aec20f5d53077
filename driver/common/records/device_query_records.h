// The records of devproc's device queries that callers fill and read: the
// installed-option and tray request rows (answered over SNMP or USB), the
// consumables rows, and the blocks of stored overlay forms and colour
// profiles (local memory, freed by devproc's matching export).
#pragma once

#include <platform/types.h>

#include <cstddef>

struct OptionReqItem {
  char szOption[32];  // the device option feature keyword
  char szValue[32];   // written: the option keyword detected, empty when none
};
static_assert(sizeof(OptionReqItem) == 64 && offsetof(OptionReqItem, szValue) == 32);

struct TrayStatusItem {
  char szTray[32];
  char szSize[32];
  char szOrient[32];
  char szType[32];
  char szWeight[32];
  char szColor[32];
  char szHole[32];
  int32_t bValid;
};
static_assert(sizeof(TrayStatusItem) == 228 && offsetof(TrayStatusItem, bValid) == 224);

// Kinds of a consumables row.
constexpr int32_t kMrkSupHeading = 0;
constexpr int32_t kMrkSupLevel = 1;
constexpr int32_t kMrkSupState = 2;
constexpr int32_t kMrkSupListed = 3;
constexpr int32_t kMrkSupEnd = 999;

struct MrkSupItem {
  char szName[32];
  int32_t nKind;
  int32_t bIndent;  // for the caller's display only
  int32_t bInverse;
  char szOidIndex[32];
  COLORREF crBar;
};
static_assert(sizeof(MrkSupItem) == 80 && offsetof(MrkSupItem, szOidIndex) == 44 &&
              offsetof(MrkSupItem, crBar) == 76);

struct MrkSupReqItem {
  char szName[32];
  int32_t nKind;   // written
  int32_t nValue;  // written: percent for a level, 1 to 5 for a state
  COLORREF crBar;  // written
};
static_assert(sizeof(MrkSupReqItem) == 44 && offsetof(MrkSupReqItem, nValue) == 36);

struct MIB_OverlayItem {
  char szName[128];
  char szFileName[128];
  char szLocation[32];
};
static_assert(sizeof(MIB_OverlayItem) == 288);

struct MIB_OverlayInfo {
  DWORD nCount;
  MIB_OverlayItem* pItems;  // the rows, just behind this header
};
static_assert(sizeof(MIB_OverlayInfo) == 16 && offsetof(MIB_OverlayInfo, pItems) == 8);

struct MIB_ProfileItem {
  char szName[128];
  char szFileName[128];
  char szLocation[32];
  int32_t nColorSpace;
};
static_assert(sizeof(MIB_ProfileItem) == 292 && offsetof(MIB_ProfileItem, nColorSpace) == 288);

struct MIB_ProfileList {
  DWORD nCount;
  MIB_ProfileItem* pItems;
};
// Three lists by profile class, their rows behind the three headers.
struct MIB_ProfileInfo {
  MIB_ProfileList lists[3];
};
static_assert(sizeof(MIB_ProfileInfo) == 48);

// Colour spaces of a profile row.
constexpr int32_t kProfileRGB = 6;
constexpr int32_t kProfileCMYK = 10;

// devproc's query exports as callers bind them: common/peers/devproc_calls.h.

// The printer's answer to the USB status request: one zeroed global block,
// the rows just behind the header; freed by DDProc_DeletePrinterStatus_USB.
struct UsbStatusItem {
  char szKey[256];
  char szValue[256];
};
static_assert(sizeof(UsbStatusItem) == 512 && offsetof(UsbStatusItem, szValue) == 256);

struct UsbStatusTable {
  UsbStatusItem* pItems;
  uint64_t nCount;
};
static_assert(sizeof(UsbStatusTable) == 16 && offsetof(UsbStatusTable, nCount) == 8);

