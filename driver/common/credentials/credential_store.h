// A user's credentials per printer: authentication (user type, name,
// password, server number), account track (department name and password)
// and the secure-print password, kept below the user's own printer key so
// that every document and job of that user starts with them. Passwords stay
// in their stored (enciphered) form throughout; nothing here deciphers them.
// The same key holds the small per-user values of the middle-server login.
//
// Every group of values is written in one registry transaction, so another
// process never sees a new user name beside an old password.
#pragma once

#include <common/records/oemdev_record.h>
#include <common/host/user_key.h>

#include <platform/registry.h>
#include <platform/types.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

constexpr size_t kUserNameChars = 81;        // with the NUL
constexpr size_t kDepartmentNameChars = 13;  // with the NUL
constexpr size_t kUserPassBytes = 81;
constexpr size_t kShortPassBytes = 73;       // department and secure-print passwords
constexpr size_t kInterimUIBytes = 4472;
constexpr DWORD kMiddleServerAuthType = 4;

// Values of the "Middle Server Setting" key that the description cache
// changes together with its own.
constexpr char16_t kInterimUI[] = u"InterimUI";
constexpr char16_t kInterimUITmp[] = u"InterimUITmp";
constexpr char16_t kUpdateCount[] = u"UpdateCount";

// The credentials of one user in memory; stored forms are wiped when it goes.
struct AuthUserInfo {
  BYTE byUserType = 0;
  char16_t szUserName[kUserNameChars] = {};
  BYTE byUserPass[kUserPassBytes] = {};
  int16_t nUserPassLen = 0;
  char16_t szDepartmentName[kDepartmentNameChars] = {};
  BYTE byDepartmentPass[kShortPassBytes] = {};
  int16_t nDepartmentPassLen = 0;
  uint16_t wServerNo = 1;  // an empty record names the first server
  BYTE bySecurePrintPass[kShortPassBytes] = {};
  int16_t nSecurePrintPassLen = 0;

  AuthUserInfo() = default;
  AuthUserInfo(const AuthUserInfo&) = delete;
  AuthUserInfo& operator=(const AuthUserInfo&) = delete;
  ~AuthUserInfo();
};

// The ten credential fields between the record and the private settings
// record; a null argument does nothing. Names always end inside their field.
void SecReg_CopyFromDevMode(AuthUserInfo* info, const OEMDEV* dev);
void SecReg_CopyToDevMode(OEMDEV* dev, const AuthUserInfo* info);

// "Software\<maker>\<driver>\<printer>" (the printer's name without its
// leading backslashes). FALSE when the driver or printer name cannot be read
// or the path would not fit 260 characters (it is never cut: a cut path
// would name another printer's key).
BOOL SecReg_BuildPrinterKeyPath(HANDLE printer, std::u16string& path);

// The printer key's subkeys, opened or created in the user's hive.
BOOL SecReg_OpenAuthenticationKey(HANDLE printer, UniqueHKey& key);
BOOL SecReg_OpenAccountTrackKey(HANDLE printer, UniqueHKey& key);
BOOL SecReg_OpenSecurePrintKey(HANDLE printer, UniqueHKey& key);
BOOL SecReg_OpenMiddleServerKey(HANDLE printer, UniqueHKey& key);
BOOL MSAuth_OpenSettingKey(HANDLE printer, UniqueHKey& key);

// Values of an open key: TRUE when read. A value of another size than its
// field allows (4 bytes for numbers, at most the field for stored forms) is
// not read and leaves the output untouched.
BOOL SecReg_ReadUserType(HKEY key, BYTE* type);
BOOL SecReg_ReadUserPass(HKEY key, BYTE (&pass)[kUserPassBytes], int16_t* length);
BOOL SecReg_ReadUserServerSetting(HKEY key, uint16_t* server);
BOOL SecReg_ReadDepartmentPass(HKEY key, BYTE (&pass)[kShortPassBytes], int16_t* length);
BOOL SecReg_ReadSecurePrintPass(HKEY key, BYTE (&pass)[kShortPassBytes], int16_t* length);
BOOL SecReg_WriteDepartmentName(HKEY key, const char16_t* name);

// Groups by printer, each opening and closing its own key.
// TRUE when all four values were read; every read is tried.
BOOL SecReg_ReadAuthentication(HANDLE printer, AuthUserInfo* info);
// The four values in one transaction. A password length outside its field
// is not written (FALSE); the other values are.
BOOL SecReg_WriteAuthentication(HANDLE printer, const AuthUserInfo* info);
BOOL SecReg_ReadAccountTrack(HANDLE printer, AuthUserInfo* info);
// The ten credential fields of dev always replaced, by empty values where
// nothing was read; TRUE when all three groups were read.
BOOL SecReg_LoadToDevMode(HANDLE printer, OEMDEV* dev);
// TRUE when every value was written.
BOOL SecReg_SaveFromDevMode(HANDLE printer, const OEMDEV* dev);
BOOL SecReg_WriteUserType(HANDLE printer, BYTE type);
BOOL SecReg_ReadAuthType(HANDLE printer, BYTE* type);
BOOL SecReg_WriteAuthType(HANDLE printer, BYTE type);

// The middle-server answers, exactly 4472 bytes; any other size is missing.
BOOL SecReg_ReadInterimUI(HANDLE printer, BYTE* record);
BOOL SecReg_ReadInterimUITmp(HANDLE printer, BYTE* record);
BOOL SecReg_WriteInterimUI(HANDLE printer, const BYTE* record);
BOOL SecReg_WriteInterimUITmp(HANDLE printer, const BYTE* record);
// TRUE when "InterimUITmp" is gone afterwards.
BOOL SecReg_DeleteInterimUITmp(HANDLE printer);

// Numbers of the middle-server key. Writers try opening the key twice.
// Readers write the output only when a 4-byte value was read.
BOOL SecReg_WriteUpdateFlag(HANDLE printer, DWORD value);
BOOL SecReg_WriteUpdateCount(HANDLE printer, DWORD value);
BOOL SecReg_WriteLastUpdateCount(HANDLE printer, DWORD value);
BOOL SecReg_ReadUpdateCount(HANDLE printer, DWORD* value);
BOOL SecReg_ReadLastUpdateCount(HANDLE printer, DWORD* value);
// How a device session treats the cached login description: 1 (refresh)
// when the value is missing or not 4 bytes long.
DWORD SecReg_ReadUpdateFlag(HANDLE printer);

// At most out.size() bytes of a value, through a scratch buffer that is
// wiped, so a value too large for its field never reaches it. The size read,
// or none (also for a larger value).
std::optional<DWORD> read_bytes(HKEY key, const char16_t* name, std::span<BYTE> out);
// One 4-byte value of an open key, written only when that is its size.
bool read_dword_value(HKEY key, const char16_t* name, DWORD* value);
// A REG_DWORD value's bytes.
platform::RegValueWrite dword_value(std::u16string name, DWORD value);
// A REG_BINARY value's bytes.
platform::RegValueWrite binary_value(std::u16string name, const void* data, size_t size);
