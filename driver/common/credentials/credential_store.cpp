/*
 * Carries a printer's login, department and secure-print credentials between the device-mode
 * record and the current user's registry keys, with AuthUserInfo as the go-between. Passwords
 * travel in their stored form together with a length; nothing here enciphers or deciphers them.
 * Each group has its own subkey under the path built from driver and printer name, and is read
 * value by value but written as one list. A group that fails does not stop the others; it only
 * turns the final result to FALSE. The middle-server subkey works apart from this and holds
 * fixed-size interim records, an update flag and counters.
 */
#include <common/credentials/credential_store.h>

#include <platform/printer_info.h>
#include <common/records/record_text.h>

#include <platform/secret.h>
#include <platform/spooler.h>
#include <platform/text.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

namespace {

constexpr char16_t kAuthenticationKey[] = u"Authentication";
constexpr char16_t kAccountTrackKey[] = u"AccountTrack";
constexpr char16_t kSecurePrintKey[] = u"SecurePrint";
constexpr char16_t kMiddleServerKey[] = u"Middle Server Setting";

constexpr char16_t kUserType[] = u"UserType";
constexpr char16_t kUserName[] = u"UserName";
constexpr char16_t kUserPass[] = u"UserPass";
constexpr char16_t kUserServerSetting[] = u"UserServerSetting";
constexpr char16_t kAuthType[] = u"AuthType";
constexpr char16_t kDepartmentName[] = u"DepartmentName";
constexpr char16_t kDepartmentPass[] = u"DepartmentPass";
constexpr char16_t kSecurePrintPass[] = u"Pass";
constexpr char16_t kUpdateFlag[] = u"UpdateFlag";
constexpr char16_t kLastUpdateCount[] = u"LastUpdateCount";

// The caller's key changes only in the last step, so a failed call leaves it as it was. The length
// test counts the closing NUL as well as the characters.
BOOL open_subkey(HANDLE printer, std::u16string_view subkey, UniqueHKey& key) {
  std::u16string path;
  if (!SecReg_BuildPrinterKeyPath(printer, path)) return FALSE;
  path.append(u"\\").append(subkey);
  // The subkey may take the path past what a key path may hold; such a key
  // is refused, never opened by a shorter name.
  if (path.size() + 1 > kPrinterKeyChars) return FALSE;
  UniqueHKey opened;
  if (CreateUserRegKey(path.c_str(), opened.put()) != ERROR_SUCCESS) return FALSE;
  key = std::move(opened);
  return TRUE;
}

// A stored form and its length; a field-sized value of zero bytes is a
// valid empty password.
BOOL read_pass(HKEY key, const char16_t* name, std::span<BYTE> field, int16_t* length) {
  // The value lands in a wiping buffer first, so a failed read leaves both field and length
  // untouched.
  platform::SecretBytes value(field.size());
  const auto size = read_bytes(key, name, value.span());
  // This tests whether a value was read, not its size: a value of zero bytes passes and sets the
  // length to 0.
  if (!size) return FALSE;
  // The whole field is cleared before the copy, since a shorter value would otherwise leave the
  // tail of an earlier password behind it: with 16 bytes read, everything from byte 16 on is zero.
  std::fill(field.begin(), field.end(), BYTE{0});
  std::memcpy(field.data(), value.data(), *size);
  *length = static_cast<int16_t>(*size);
  return TRUE;
}

// A REG_SZ text that fits its field with its NUL; a longer one is not read.
BOOL read_name(HKEY key, const char16_t* name, std::span<char16_t> field) {
  std::vector<char16_t> text(field.size(), u'\0');
  const auto size =
      read_bytes(key, name, std::span<BYTE>(reinterpret_cast<BYTE*>(text.data()), text.size() * sizeof(char16_t)));
  if (!size) return FALSE;
  // The size is in bytes; halving it gives whole characters and drops an odd last byte.
  const std::u16string_view got = platform::from_fixed(std::span<const char16_t>(text.data(), *size / 2));
  // Registry text need not end in a NUL. Eight characters without one fill an 8-character field
  // exactly and pass the read, but 8 + 1 > 8 refuses them here.
  if (got.size() + 1 > field.size()) return FALSE;
  platform::copy_to_fixed(field, got);
  // Clears what a longer earlier name left behind the new one, as whole fields are handed on.
  std::fill(field.begin() + static_cast<ptrdiff_t>(got.size()), field.end(), u'\0');
  return TRUE;
}

// The buffer starts out zeroed and is one character longer than the text, so copying the text
// alone leaves the closing NUL in place: "abc" gives 8 bytes.
platform::RegValueWrite sz_value(std::u16string name, std::u16string_view text) {
  platform::RegValueWrite v{std::move(name), REG_SZ, std::vector<std::byte>((text.size() + 1) * sizeof(char16_t))};
  std::memcpy(v.data.data(), text.data(), text.size() * sizeof(char16_t));
  return v;
}

// Adds the stored form of the given length; false, and nothing added, when
// the length lies outside its field (a damaged record must not carry bytes
// past the field out).
bool add_pass(platform::SecretRegValues& values, std::u16string name, std::span<const BYTE> field, int length) {
  // The length comes from a record and is signed, so -1 is possible and is refused. Length 0
  // passes and stores an empty value; a length equal to the field size passes too.
  if (length < 0 || static_cast<size_t>(length) > field.size()) return false;
  values->push_back(binary_value(std::move(name), field.data(), static_cast<size_t>(length)));
  return true;
}

// The writes of one key in one transaction; FALSE when the key does not
// open, the write fails or all is false (a value was left out). The values
// are copies of stored passwords: their holder wipes them on every way out.
BOOL write_group(HANDLE printer, BOOL (*open)(HANDLE, UniqueHKey&), const platform::SecretRegValues& values,
                 bool all = true) {
  UniqueHKey key;
  if (!open(printer, key)) return FALSE;
  if (platform::reg_set_values(key.get(), *values) != ERROR_SUCCESS) return FALSE;
  // By now the values that could be built are written; all only makes the caller hear of the one
  // left out.
  return all ? TRUE : FALSE;
}

BOOL write_number(HANDLE printer, const char16_t* name, DWORD value) {
  UniqueHKey key;
  // A second try: a key created by another process at the same moment.
  if (!SecReg_OpenMiddleServerKey(printer, key) && !SecReg_OpenMiddleServerKey(printer, key)) return FALSE;
  const auto v = dword_value(name, value);
  return platform::reg_set_values(key.get(), std::span(&v, 1)) == ERROR_SUCCESS;
}

// On failure *value keeps what the caller put there.
BOOL read_number(HANDLE printer, const char16_t* name, DWORD* value) {
  UniqueHKey key;
  if (!SecReg_OpenMiddleServerKey(printer, key)) return FALSE;
  return read_dword_value(key.get(), name, value);
}

// record must have room for kInterimUIBytes; nothing is passed in that could check this. It is
// written only after the size has been found right, so a failed read leaves it whole.
BOOL read_interim(HANDLE printer, const char16_t* name, BYTE* record) {
  UniqueHKey key;
  if (!record || !SecReg_OpenMiddleServerKey(printer, key)) return FALSE;
  platform::SecretBytes value(kInterimUIBytes);
  const auto size = read_bytes(key.get(), name, value.span());
  // A shorter value is refused too, since the record has one fixed size and a part of it would mix
  // with the caller's old bytes.
  if (!size || *size != kInterimUIBytes) return FALSE;
  std::memcpy(record, value.data(), kInterimUIBytes);
  return TRUE;
}

// Reads kInterimUIBytes from record whatever it holds. The copy made for the write sits in a
// holder that wipes it.
BOOL write_interim(HANDLE printer, const char16_t* name, const BYTE* record) {
  UniqueHKey key;
  if (!record || !SecReg_OpenMiddleServerKey(printer, key)) return FALSE;
  platform::SecretRegValues values;
  values->push_back(binary_value(name, record, kInterimUIBytes));
  return platform::reg_set_values(key.get(), *values) == ERROR_SUCCESS;
}

// The size is taken from the target array, so the source field may have another length.
template <size_t N>
void copy_wide(char16_t (&to)[N], std::span<const Le<char16_t>> from) {
  platform::copy_to_fixed(std::span<char16_t>(to), read_wide_field(from));
}

// Both arrays share N, so fields of different size do not compile instead of being cut or overrun.
template <size_t N>
void copy_bytes(BYTE (&to)[N], const BYTE (&from)[N]) {
  std::memcpy(to, from, N);
}

}  // namespace

// Returns the number of bytes read, where 0 is a valid result distinct from none. The registry
// type is not asked for, so callers that need a certain form must check the size themselves.
std::optional<DWORD> read_bytes(HKEY key, const char16_t* name, std::span<BYTE> out) {
  // The query writes to a scratch buffer because the contents of a buffer are not defined when the
  // value is too large for it; out is touched only after success.
  platform::SecretBytes scratch(out.size());
  DWORD size = static_cast<DWORD>(scratch.size());
  // size goes in as the room and comes back as the value's length. The second test matters for an
  // empty out: with a null data pointer the call reports success and the length needed, which must
  // not be taken as bytes read.
  if (RegQueryValueExW(key, name, nullptr, nullptr, scratch.data(), &size) != ERROR_SUCCESS || size > out.size())
    return std::nullopt;
  std::memcpy(out.data(), scratch.data(), size);
  return size;
}


// Clears the password fields on every way out of a function that holds this type as a local, such
// as SecReg_LoadToDevMode. Names and lengths are not wiped.
AuthUserInfo::~AuthUserInfo() {
  platform::wipe(byUserPass, sizeof byUserPass);
  platform::wipe(byDepartmentPass, sizeof byDepartmentPass);
  platform::wipe(bySecurePrintPass, sizeof bySecurePrintPass);
}

// Accepts any value of exactly four bytes, whatever its registry type. A null value pointer makes
// this a plain test for presence.
bool read_dword_value(HKEY key, const char16_t* name, DWORD* value) {
  BYTE bytes[sizeof(DWORD)] = {};
  const auto size = read_bytes(key, name, bytes);
  if (!size || *size != sizeof bytes) return false;
  if (value) *value = load_le<uint32_t>(bytes);
  return true;
}

// The bytes are laid down lowest first, as REG_DWORD wants them: 258 becomes 02 01 00 00.
platform::RegValueWrite dword_value(std::u16string name, DWORD value) {
  platform::RegValueWrite v{std::move(name), REG_DWORD, std::vector<std::byte>(sizeof(DWORD))};
  store_le<uint32_t>(v.data.data(), value);
  return v;
}

platform::RegValueWrite binary_value(std::u16string name, const void* data, size_t size) {
  platform::RegValueWrite v{std::move(name), REG_BINARY, std::vector<std::byte>(size)};
  // An empty vector may give a null pointer, which memcpy must not get even for zero bytes.
  if (size) std::memcpy(v.data.data(), data, size);
  return v;
}

// Lengths are taken over unchecked: a record length of 65535 becomes -1 here, and add_pass refuses
// it when the value is to be written.
void SecReg_CopyFromDevMode(AuthUserInfo* info, const OEMDEV* dev) {
  if (!info || !dev) return;
  info->byUserType = dev->byUserType;
  copy_wide(info->szUserName, dev->szUserName);
  copy_bytes(info->byUserPass, dev->byUserPass);
  info->nUserPassLen = static_cast<int16_t>(dev->wUserPassLen.get());
  copy_wide(info->szDepartmentName, dev->szDepartmentName);
  copy_bytes(info->byDepartmentPass, dev->byDepartmentPass);
  info->nDepartmentPassLen = static_cast<int16_t>(dev->wDepartmentPassLen.get());
  info->wServerNo = static_cast<uint16_t>(dev->nServerSetting.get());
  copy_bytes(info->bySecurePrintPass, dev->byJobPassword);
  info->nSecurePrintPassLen = static_cast<int16_t>(dev->wJobPasswordLen.get());
}

// Mirror of SecReg_CopyFromDevMode. Every credential field is overwritten, so info must be
// complete or hold the defaults wanted in dev.
void SecReg_CopyToDevMode(OEMDEV* dev, const AuthUserInfo* info) {
  if (!dev || !info) return;
  dev->byUserType = info->byUserType;
  write_wide_field(dev->szUserName, platform::from_fixed(std::span<const char16_t>(info->szUserName)));
  copy_bytes(dev->byUserPass, info->byUserPass);
  dev->wUserPassLen = static_cast<uint16_t>(info->nUserPassLen);
  write_wide_field(dev->szDepartmentName, platform::from_fixed(std::span<const char16_t>(info->szDepartmentName)));
  copy_bytes(dev->byDepartmentPass, info->byDepartmentPass);
  dev->wDepartmentPassLen = static_cast<uint16_t>(info->nDepartmentPassLen);
  dev->nServerSetting = static_cast<int16_t>(info->wServerNo);
  copy_bytes(dev->byJobPassword, info->bySecurePrintPass);
  dev->wJobPasswordLen = static_cast<uint16_t>(info->nSecurePrintPassLen);
}

// Both names come from the spooler. Leading backslashes of the printer name are dropped, so
// \\server\queue goes on as server\queue; path is set only on success.
BOOL SecReg_BuildPrinterKeyPath(HANDLE printer, std::u16string& path) {
  const auto driver = PrinterInfoBuffer::query_driver(printer, 1, sizeof(DRIVER_INFO_1W));
  if (!driver || !driver->as<DRIVER_INFO_1W>().pName) return FALSE;
  const auto info = PrinterInfoBuffer::query<PRINTER_INFO_1W>(printer, 1);
  if (!info || !info->as<PRINTER_INFO_1W>().pName) return FALSE;
  std::u16string_view name(info->as<PRINTER_INFO_1W>().pName);
  while (!name.empty() && name.front() == u'\\') name.remove_prefix(1);
  std::u16string built = printer_user_key_path(driver->as<DRIVER_INFO_1W>().pName, name);
  // One more for the NUL. open_subkey repeats this test after adding its subkey.
  if (built.size() + 1 > kPrinterKeyChars) return FALSE;
  path = std::move(built);
  return TRUE;
}

BOOL SecReg_OpenAuthenticationKey(HANDLE printer, UniqueHKey& key) {
  return open_subkey(printer, kAuthenticationKey, key);
}
BOOL SecReg_OpenAccountTrackKey(HANDLE printer, UniqueHKey& key) { return open_subkey(printer, kAccountTrackKey, key); }
BOOL SecReg_OpenSecurePrintKey(HANDLE printer, UniqueHKey& key) { return open_subkey(printer, kSecurePrintKey, key); }
BOOL SecReg_OpenMiddleServerKey(HANDLE printer, UniqueHKey& key) { return open_subkey(printer, kMiddleServerKey, key); }
BOOL MSAuth_OpenSettingKey(HANDLE printer, UniqueHKey& key) { return SecReg_OpenMiddleServerKey(printer, key); }

// Only the low byte of the stored number is kept: 257 reads as 1.
BOOL SecReg_ReadUserType(HKEY key, BYTE* type) {
  DWORD v = 0;
  if (!type || !read_dword_value(key, kUserType, &v)) return FALSE;
  *type = static_cast<BYTE>(v);
  return TRUE;
}

BOOL SecReg_ReadUserPass(HKEY key, BYTE (&pass)[kUserPassBytes], int16_t* length) {
  return length ? read_pass(key, kUserPass, pass, length) : FALSE;
}

// Only the low 16 bits are kept: 65537 reads as 1.
BOOL SecReg_ReadUserServerSetting(HKEY key, uint16_t* server) {
  DWORD v = 0;
  if (!server || !read_dword_value(key, kUserServerSetting, &v)) return FALSE;
  *server = static_cast<uint16_t>(v);
  return TRUE;
}

BOOL SecReg_ReadDepartmentPass(HKEY key, BYTE (&pass)[kShortPassBytes], int16_t* length) {
  return length ? read_pass(key, kDepartmentPass, pass, length) : FALSE;
}

BOOL SecReg_ReadSecurePrintPass(HKEY key, BYTE (&pass)[kShortPassBytes], int16_t* length) {
  return length ? read_pass(key, kSecurePrintPass, pass, length) : FALSE;
}

// Works on a key the caller has already opened and sets this one value, leaving the department
// password alone.
BOOL SecReg_WriteDepartmentName(HKEY key, const char16_t* name) {
  if (!name) return FALSE;
  const auto v = sz_value(kDepartmentName, name);
  return platform::reg_set_values(key, std::span(&v, 1)) == ERROR_SUCCESS;
}

// On FALSE info may be partly filled: each value that was read is in place, each other field keeps
// what it held before.
BOOL SecReg_ReadAuthentication(HANDLE printer, AuthUserInfo* info) {
  UniqueHKey key;
  if (!info || !SecReg_OpenAuthenticationKey(printer, key)) return FALSE;
  bool all = SecReg_ReadUserType(key.get(), &info->byUserType);
  // The read stands before && all on purpose; the other way round, one missing value would skip
  // all the reads after it.
  all = read_name(key.get(), kUserName, info->szUserName) && all;
  all = SecReg_ReadUserPass(key.get(), info->byUserPass, &info->nUserPassLen) && all;
  all = SecReg_ReadUserServerSetting(key.get(), &info->wServerNo) && all;
  return all ? TRUE : FALSE;
}

BOOL SecReg_WriteAuthentication(HANDLE printer, const AuthUserInfo* info) {
  if (!info) return FALSE;
  platform::SecretRegValues values;
  values->push_back(dword_value(kUserType, info->byUserType));
  values->push_back(sz_value(kUserName, platform::from_fixed(std::span<const char16_t>(info->szUserName))));
  // A refused password does not hold back the type, name and server number; they are still written
  // and the result is FALSE.
  const bool pass = add_pass(values, kUserPass, info->byUserPass, info->nUserPassLen);
  values->push_back(dword_value(kUserServerSetting, info->wServerNo));
  return write_group(printer, SecReg_OpenAuthenticationKey, values, pass);
}

BOOL SecReg_ReadAccountTrack(HANDLE printer, AuthUserInfo* info) {
  UniqueHKey key;
  if (!info || !SecReg_OpenAccountTrackKey(printer, key)) return FALSE;
  bool all = read_name(key.get(), kDepartmentName, info->szDepartmentName);
  all = SecReg_ReadDepartmentPass(key.get(), info->byDepartmentPass, &info->nDepartmentPassLen) && all;
  return all ? TRUE : FALSE;
}

// Gathers the three groups in a local record and then copies it to dev in one go.
BOOL SecReg_LoadToDevMode(HANDLE printer, OEMDEV* dev) {
  if (!dev) return FALSE;
  AuthUserInfo info;
  bool all = SecReg_ReadAuthentication(printer, &info);
  all = SecReg_ReadAccountTrack(printer, &info) && all;
  {
    UniqueHKey key;
    // A key that does not open skips only its own read; all comes last so that an earlier failure
    // does not skip this group.
    all = SecReg_OpenSecurePrintKey(printer, key) &&
          SecReg_ReadSecurePrintPass(key.get(), info.bySecurePrintPass, &info.nSecurePrintPassLen) && all;
  }
  // The copy is made even after a failure, so on FALSE dev has still changed: values that could
  // not be read arrive as the initial contents of info.
  SecReg_CopyToDevMode(dev, &info);
  return all ? TRUE : FALSE;
}

// The three groups are written one after the other, each to its own key. A failure in one neither
// stops the next nor takes back what is already stored, so FALSE can mean a partial save.
BOOL SecReg_SaveFromDevMode(HANDLE printer, const OEMDEV* dev) {
  if (!dev) return FALSE;
  AuthUserInfo info;
  SecReg_CopyFromDevMode(&info, dev);
  bool all = SecReg_WriteAuthentication(printer, &info);
  {
    platform::SecretRegValues values;
    values->push_back(
        sz_value(kDepartmentName, platform::from_fixed(std::span<const char16_t>(info.szDepartmentName))));
    const bool pass = add_pass(values, kDepartmentPass, info.byDepartmentPass, info.nDepartmentPassLen);
    // write_group stands first so that it runs even when the login group has failed.
    all = write_group(printer, SecReg_OpenAccountTrackKey, values, pass) && all;
  }
  {
    platform::SecretRegValues values;
    const bool pass = add_pass(values, kSecurePrintPass, info.bySecurePrintPass, info.nSecurePrintPassLen);
    all = write_group(printer, SecReg_OpenSecurePrintKey, values, pass) && all;
  }
  return all ? TRUE : FALSE;
}

BOOL SecReg_WriteUserType(HANDLE printer, BYTE type) {
  platform::SecretRegValues values;
  values->push_back(dword_value(kUserType, type));
  return write_group(printer, SecReg_OpenAuthenticationKey, values);
}

// AuthType lies in the same key as UserType but is a value of its own; loading and saving a device
// mode do not touch it. The low byte alone is returned.
BOOL SecReg_ReadAuthType(HANDLE printer, BYTE* type) {
  UniqueHKey key;
  DWORD v = 0;
  if (!type || !SecReg_OpenAuthenticationKey(printer, key) || !read_dword_value(key.get(), kAuthType, &v)) return FALSE;
  *type = static_cast<BYTE>(v);
  return TRUE;
}

BOOL SecReg_WriteAuthType(HANDLE printer, BYTE type) {
  platform::SecretRegValues values;
  values->push_back(dword_value(kAuthType, type));
  return write_group(printer, SecReg_OpenAuthenticationKey, values);
}

// The interim record and its temporary twin are two values of the same key and size, so either can
// be read or replaced without the other.
BOOL SecReg_ReadInterimUI(HANDLE printer, BYTE* record) { return read_interim(printer, kInterimUI, record); }
BOOL SecReg_ReadInterimUITmp(HANDLE printer, BYTE* record) { return read_interim(printer, kInterimUITmp, record); }
BOOL SecReg_WriteInterimUI(HANDLE printer, const BYTE* record) { return write_interim(printer, kInterimUI, record); }
BOOL SecReg_WriteInterimUITmp(HANDLE printer, const BYTE* record) {
  return write_interim(printer, kInterimUITmp, record);
}

BOOL SecReg_DeleteInterimUITmp(HANDLE printer) {
  UniqueHKey key;
  if (!SecReg_OpenMiddleServerKey(printer, key)) return FALSE;
  const LONG rc = RegDeleteValueW(key.get(), kInterimUITmp);
  // A value that is already gone counts as deleted, so the call can be repeated.
  return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
}

BOOL SecReg_WriteUpdateFlag(HANDLE printer, DWORD value) { return write_number(printer, kUpdateFlag, value); }
BOOL SecReg_WriteUpdateCount(HANDLE printer, DWORD value) { return write_number(printer, kUpdateCount, value); }
BOOL SecReg_WriteLastUpdateCount(HANDLE printer, DWORD value) {
  return write_number(printer, kLastUpdateCount, value);
}
// FALSE means no usable number, which lets the caller tell a missing count from a stored 0.
BOOL SecReg_ReadUpdateCount(HANDLE printer, DWORD* value) { return read_number(printer, kUpdateCount, value); }
BOOL SecReg_ReadLastUpdateCount(HANDLE printer, DWORD* value) {
  return read_number(printer, kLastUpdateCount, value);
}

// There is no failure result: a missing or unreadable flag reads as 1, and only a stored 0 gives
// 0.
DWORD SecReg_ReadUpdateFlag(HANDLE printer) {
  DWORD flag = 1;
  return read_number(printer, kUpdateFlag, &flag) ? flag : 1;
}
