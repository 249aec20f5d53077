// The records of a device-login session and of the outside device-login
// library's calls. uiproc fills them; the UI plug-in reads the result code and
// error text of the sessions it receives, so the session's field order and
// widths are a contract between the two. Layouts are those of the 64-bit
// build: the records carry pointers.
#pragma once

#include <common/records/middle_server_records.h>

#include <platform/le.h>
#include <platform/types.h>

#include <cstddef>
#include <cstdint>

// Result codes of the library: 0 success, 4 failure with a detail text.
constexpr LONG kDconOk = 0;
constexpr LONG kDconFailWithDetail = 4;

constexpr DWORD kDconHeaderFooterBytes = 20004;
constexpr DWORD kDconOverlayListBytes = 18404;
constexpr DWORD kDconCopyProtectListBytes = 388;
constexpr DWORD kDconProfileListBytes = 5364;
constexpr DWORD kDconEncryptionBytes = 64;
constexpr size_t kDconDetailChars = 259;  // the session's copy, without the NUL
constexpr size_t kDconLanguageTagChars = 31;

// The 64-byte answer of the device's encryption-key query, which uiproc's
// DCON_GetEncryption hands to the UI plug-in.
struct DevEncryptionSetting {
  char szType[32];        // "FactoryDefault", "UserDefined" or "Unidentified"
  char szPassphrase[32];  // its first 20 characters are the passphrase
};
static_assert(sizeof(DevEncryptionSetting) == kDconEncryptionBytes);
static_assert(offsetof(DevEncryptionSetting, szPassphrase) == 32);

constexpr size_t kDevicePassphraseChars = 20;

constexpr LONG kDconHeaderFooterKind = 5;
constexpr LONG kDconCopyProtectKind = 6;
constexpr LONG kDconProfileKind = 8;
constexpr LONG kDconOverlayKind = 9;

// One row of the device's overlay list: a SHORT count at byte 0 of the
// answer, then kDevOverlayItems rows from byte 4. Texts are the device's:
// read each within its field, never as terminated.
constexpr size_t kDevOverlayItems = 100;
constexpr size_t kDevOverlayListHead = 4;
struct DevOverlayItem {
  Le<uint32_t> dwNumber;  // 1 to 100
  BYTE bPresent;
  char szName[32];        // UTF-8
  char szPaper[32];
  char szOrientation[32];
  char szColor[32];
  BYTE reserved_133;
  Le<int16_t> nYear;
  char szMonth[8];
  char szDay[8];
  char szResolution[32];
};
static_assert(sizeof(DevOverlayItem) == 184);
static_assert(offsetof(DevOverlayItem, dwNumber) == 0);
static_assert(offsetof(DevOverlayItem, bPresent) == 4);
static_assert(offsetof(DevOverlayItem, szName) == 5);
static_assert(offsetof(DevOverlayItem, szPaper) == 37);
static_assert(offsetof(DevOverlayItem, szOrientation) == 69);
static_assert(offsetof(DevOverlayItem, szColor) == 101);
static_assert(offsetof(DevOverlayItem, nYear) == 134);
static_assert(offsetof(DevOverlayItem, szMonth) == 136);
static_assert(offsetof(DevOverlayItem, szDay) == 144);
static_assert(offsetof(DevOverlayItem, szResolution) == 152);
static_assert(kDevOverlayListHead + kDevOverlayItems * sizeof(DevOverlayItem) == kDconOverlayListBytes);

// One row of the device's profile list: a count at byte 0 of the answer (its
// low 16 bits are the count), then kDevProfileItems rows from byte 4. Texts
// are the device's, ANSI: read each within its field, never as terminated.
constexpr size_t kDevProfileItems = 20;
constexpr size_t kDevProfileListHead = 4;
struct DevProfileItem {
  Le<uint32_t> dwNumber;
  char szState[32];     // "On" for a usable profile
  char szName[64];
  char szFileName[64];
  char szStorage[32];   // "DownloadHdd", "DownloadFlashRom" or "DownloadRam"
  char szClass[32];     // "Scnr", "Mntr" or "Prtr"
  char szSpace[32];     // "RGB" or "CMYK"
  BYTE reserved_260[8];
};
static_assert(sizeof(DevProfileItem) == 268);
static_assert(offsetof(DevProfileItem, szState) == 4);
static_assert(offsetof(DevProfileItem, szName) == 36);
static_assert(offsetof(DevProfileItem, szFileName) == 100);
static_assert(offsetof(DevProfileItem, szStorage) == 164);
static_assert(offsetof(DevProfileItem, szClass) == 196);
static_assert(offsetof(DevProfileItem, szSpace) == 228);
static_assert(kDevProfileListHead + kDevProfileItems * sizeof(DevProfileItem) == kDconProfileListBytes);

struct DCON_Configuration {
  Le<uint16_t> wValue;
  BYTE byValue;
  BYTE byRefused;  // non-zero: the device may not be used
};
static_assert(sizeof(DCON_Configuration) == 4);

constexpr size_t kDconServerEntries = 20;

struct DCON_AuthServer {
  Le<uint16_t> wNumber;
  char szName[32];  // UTF-8
};
static_assert(sizeof(DCON_AuthServer) == 34);

struct DCON_AuthCapability {
  BYTE library_0[16];
  char szAuthKind[32];  // "None", "Server", "Device", "MiddleServer"
  Le<uint16_t> wServerCount;
  DCON_AuthServer servers[kDconServerEntries];
  char szAcctTrackKind[32];  // "None", "AccountPassword", "Password", "OnWithUserAuthentication"
  BYTE byNoPublicRecord;     // non-zero: a public login sends no login record
  BYTE library_763;
  Le<uint32_t> dwRevision;   // of the device's middle-server login description
};
static_assert(sizeof(DCON_AuthCapability) == 768);
static_assert(offsetof(DCON_AuthCapability, szAuthKind) == 16);
static_assert(offsetof(DCON_AuthCapability, wServerCount) == 48);
static_assert(offsetof(DCON_AuthCapability, servers) == 50);
static_assert(offsetof(DCON_AuthCapability, szAcctTrackKind) == 730);
static_assert(offsetof(DCON_AuthCapability, byNoPublicRecord) == 762);
static_assert(offsetof(DCON_AuthCapability, dwRevision) == 764);

struct DCON_Session {
  HMODULE hLibrary;  // the reference this session holds
  DWORD bLoggedIn;
  void* hAccess;
  DCON_Configuration config;
  DCON_AuthCapability capability;
  uint16_t wConfigValue;
  BYTE byConfigValue;
  LONG nResult;
  const char* pszError;  // never null: szErrorCopy or the empty text
  // Behind the contract: the session's own copy of the library's detail
  // text, so the text outlives the library's buffer.
  char szErrorCopy[kDconDetailChars + 1];
};
static_assert(offsetof(DCON_Session, hLibrary) == 0);
static_assert(offsetof(DCON_Session, bLoggedIn) == 8);
static_assert(offsetof(DCON_Session, hAccess) == 16);
static_assert(offsetof(DCON_Session, config) == 24);
static_assert(offsetof(DCON_Session, capability) == 28);
static_assert(offsetof(DCON_Session, wConfigValue) == 796);
static_assert(offsetof(DCON_Session, byConfigValue) == 798);
static_assert(offsetof(DCON_Session, nResult) == 800);
static_assert(offsetof(DCON_Session, pszError) == 808);
static_assert(offsetof(DCON_Session, szErrorCopy) == 816);

constexpr int32_t kDconNamedUser = 0;
constexpr int32_t kDconPublicUser = 2;

struct DCON_LoginRecord {
  int32_t nKind;
  const char* pszUserName;  // UTF-8, as are the other texts
  const char* pszPassword;
  const char* pszDepartmentName;
  const char* pszDepartmentPass;
  uint16_t wServerNo;
  const char* pszEmpty;
  BYTE reserved[8];
};
static_assert(sizeof(DCON_LoginRecord) == 64);
static_assert(offsetof(DCON_LoginRecord, pszUserName) == 8);
static_assert(offsetof(DCON_LoginRecord, pszDepartmentPass) == 32);
static_assert(offsetof(DCON_LoginRecord, wServerNo) == 40);
static_assert(offsetof(DCON_LoginRecord, pszEmpty) == 48);
static_assert(offsetof(DCON_LoginRecord, reserved) == 56);

constexpr size_t kDconItemValues = 20;

struct DCON_InterimItem {
  char* pszKey;
  uint16_t wValueCount;  // 0 or 1
  char* apszValues[kDconItemValues];
};
static_assert(sizeof(DCON_InterimItem) == 176);
static_assert(offsetof(DCON_InterimItem, wValueCount) == 8);
static_assert(offsetof(DCON_InterimItem, apszValues) == 16);

struct DCON_InterimItemList {
  char* pszClosing;
  uint16_t wCount;  // at most 10
  DCON_InterimItem items[kMiddleServerMaxItems];
};
static_assert(offsetof(DCON_InterimItemList, wCount) == 8);
static_assert(offsetof(DCON_InterimItemList, items) == 16);
static_assert(sizeof(DCON_InterimItemList) == 1776);

struct DCON_FileInfoRequest {
  int32_t nZero;
  int32_t nFirst;  // 1
  int32_t nMaximum;
  int32_t reserved[2];
  int32_t nZero2;
};
static_assert(sizeof(DCON_FileInfoRequest) == 24);
static_assert(offsetof(DCON_FileInfoRequest, nMaximum) == 8);

constexpr DWORD kDconRequestHeaderFooter = 1;
constexpr DWORD kDconRequestOverlay = 2;

struct DCON_RequestData {
  DWORD dwRequest;
  DWORD dwResult;
  DWORD dwHeaderFooterSize;
  void* pHeaderFooter;
  DWORD dwOverlaySize;
  void* pOverlay;
};
static_assert(offsetof(DCON_RequestData, dwResult) == 4);
static_assert(offsetof(DCON_RequestData, dwHeaderFooterSize) == 8);
static_assert(offsetof(DCON_RequestData, pHeaderFooter) == 16);
static_assert(offsetof(DCON_RequestData, dwOverlaySize) == 24);
static_assert(offsetof(DCON_RequestData, pOverlay) == 32);

// The library's entry points.
using DCONConfigurationCheckFn = LONG (*)(double, double, const char* address, DCON_Configuration* out);
using DCONAccessInitFn = void* (*)(double, LONG, LONG, const char* address, uint16_t value, BYTE byte);
using DCONGetErrorDetailFn = const char* (*)(void* access);
using DCONGetAuthCapabilityFn = LONG (*)(void* access, DCON_AuthCapability* out);
using DCONGetMiddleServerSettingFn = LONG (*)(void* access, const char* language, MiddleServerSetting* out);
using DCONLoginFn = LONG (*)(void* access, const DCON_LoginRecord* record, const char* answers,
                             const DCON_InterimItemList* items);
using DCONGetDevicePermanentSettingFn = LONG (*)(void* access, LONG kind, void* out);
using DCONGetFileInfoFn = LONG (*)(void* access, LONG kind, const DCON_FileInfoRequest* request, void* out);
using DCONGetPrinterEncryptionSettingFn = LONG (*)(void* access, void* out);
using DCONLogoutFn = LONG (*)(void* access);
using DCONAccessEndFn = LONG (*)(void* access);
using DCONUnusedFn = LONG (*)();
