// The registry: HKEY_LOCAL_MACHINE, HKEY_USERS\<SID> and HKEY_CURRENT_USER
// (the hive of the process's user), kept as rows of the platform store
// (<root>/registry.db). Key and value names compare without case; values keep
// their exact bytes and type. Every call is one transaction, so concurrent
// processes see each change whole. Machine keys are written by
// administrators only, a user's hive by its user (or an administrator).
#pragma once

#include <platform/errors.h>
#include <platform/result.h>
#include <platform/secret.h>
#include <platform/system.h>
#include <platform/types.h>
#include <platform/unique.h>

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

using REGSAM = DWORD;
using PFILETIME = FILETIME*;

// The predefined keys carry the OS's values (sign-extended 32-bit numbers).
#define PLATFORM_PREDEFINED_HKEY(v) (reinterpret_cast<HKEY>(static_cast<intptr_t>(static_cast<int32_t>(v))))
#define HKEY_CLASSES_ROOT PLATFORM_PREDEFINED_HKEY(0x80000000u)
#define HKEY_CURRENT_USER PLATFORM_PREDEFINED_HKEY(0x80000001u)
#define HKEY_LOCAL_MACHINE PLATFORM_PREDEFINED_HKEY(0x80000002u)
#define HKEY_USERS PLATFORM_PREDEFINED_HKEY(0x80000003u)

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_DWORD_LITTLE_ENDIAN = 4;
constexpr DWORD REG_DWORD_BIG_ENDIAN = 5;
constexpr DWORD REG_LINK = 6;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_QWORD = 11;

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_CREATE_LINK = 0x0020;
constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
constexpr REGSAM DELETE = 0x00010000;
constexpr REGSAM WRITE_DAC = 0x00040000;
constexpr REGSAM WRITE_OWNER = 0x00080000;
constexpr REGSAM READ_CONTROL = 0x00020000;
constexpr REGSAM KEY_READ = 0x00020019;
constexpr REGSAM KEY_WRITE = 0x00020006;
constexpr REGSAM KEY_EXECUTE = 0x00020019;
constexpr REGSAM KEY_ALL_ACCESS = 0x000F003F;
constexpr REGSAM MAXIMUM_ALLOWED = 0x02000000;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0x0;
constexpr DWORD REG_OPTION_VOLATILE = 0x1;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Results are Win32 error codes. Missing keys and values give
// ERROR_FILE_NOT_FOUND; a short buffer ERROR_MORE_DATA with the needed size
// and nothing written; a key deleted under an open handle ERROR_KEY_DELETED;
// a damaged or foreign registry.db ERROR_REGISTRY_CORRUPT.
LONG RegCreateKeyExW(HKEY key, LPCWSTR sub_key, DWORD reserved, LPWSTR class_name, DWORD options, REGSAM access,
                     LPSECURITY_ATTRIBUTES sa, PHKEY result, LPDWORD disposition);
LONG RegOpenKeyExW(HKEY key, LPCWSTR sub_key, DWORD options, REGSAM access, PHKEY result);
LONG RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);
LONG RegSetValueExW(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LONG RegDeleteValueW(HKEY key, LPCWSTR name);
// Only a key without subkeys is deleted (ERROR_ACCESS_DENIED otherwise).
LONG RegDeleteKeyW(HKEY key, LPCWSTR sub_key);
// Subkeys in name order (ignoring case); name size in characters, with the
// NUL on input and without it on output.
LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD name_size, LPDWORD reserved, LPWSTR class_name,
                   LPDWORD class_size, PFILETIME last_write);
// Values in the order they were first written.
LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD name_size, LPDWORD reserved, LPDWORD type,
                   LPBYTE data, LPDWORD data_size);
LONG RegCloseKey(HKEY key);

using UniqueHKey = Unique<HKEY, &RegCloseKey>;

namespace platform {

// A value with its name and type, the same record written and read.
struct RegValueWrite {
  std::u16string name;
  DWORD type = REG_NONE;
  std::vector<std::byte> data;
};
using RegValueRead = RegValueWrite;

// Values whose bytes are secrets (stored passwords, login answers): every
// value's bytes wiped (to zeros, the values kept), however the scope that
// holds the list is left.
inline void wipe_contents(std::vector<RegValueWrite>& values) {
  for (RegValueWrite& value : values) wipe(value.data.data(), value.data.size());
}
using SecretRegValues = Wiped<std::vector<RegValueWrite>>;

// Several values of one key in one transaction: all are written or none.
LONG reg_set_values(HKEY key, std::span<const RegValueWrite> values);
// The same, first removing the named values (a missing one is no error): a
// change of several values that must never be seen half done.
LONG reg_change_values(HKEY key, std::span<const RegValueWrite> values, std::span<const std::u16string> removals);

// Several values of one key as one run of bytes, value after value, for a
// reader that takes them straight where they go. Valid only during the call
// that hands it out.
class ValueStream {
 public:
  virtual ~ValueStream() = default;
  // The bytes of all values together.
  virtual size_t size() const = 0;
  // Copies n bytes from offset into out; false when offset + n passes
  // size() or the store cannot be read.
  virtual bool read(size_t offset, void* out, size_t n) = 0;
};
// The values of names in order, up to the first one missing or larger than
// max_size, handed to use as one stream inside one view of the store.
LONG reg_read_value_stream(HKEY key, std::span<const std::u16string> names, size_t max_size,
                           const std::function<void(ValueStream&)>& use);

// Opens a key by its full path, "HKEY_LOCAL_MACHINE\Software\..." (also the
// short forms HKLM, HKCU, HKU and HKEY_CURRENT_USER, HKEY_USERS); create
// makes missing keys.
LONG reg_open_path(std::u16string_view path, REGSAM access, bool create, HKEY* result);

// Every value and subkey name of a key (for listing tools).
LONG reg_list(HKEY key, std::vector<std::u16string>* subkeys, std::vector<RegValueRead>* values);

// A transaction scope of the calling thread: every registry, printer-data and
// printer write the thread makes while it is open commits together when
// commit() succeeds, or not at all (a scope left without commit rolls them
// all back, also when the process dies first). Other threads and processes
// wait for the store until it ends. A scope opened inside another joins it:
// its commit leaves the decision to the outer one, and ending it without a
// commit makes the outer one write nothing.
class StoreTransaction {
 public:
  StoreTransaction();
  ~StoreTransaction();
  StoreTransaction(const StoreTransaction&) = delete;
  StoreTransaction& operator=(const StoreTransaction&) = delete;
  // ERROR_SUCCESS when the scope holds its transaction.
  LONG status() const { return status_; }
  LONG commit();

 private:
  LONG status_;
  bool open_ = false;
};

// Opens (and on first use creates) the current root's registry.db; a damaged
// or foreign file gives ERROR_REGISTRY_CORRUPT with a message.
Status open_registry();

namespace registry_testing {
// Called after every row the store writes, inside the transaction: a test
// helper kills its own process there to interrupt a write half-way.
void set_write_observer(std::function<void()> observer);
}  // namespace registry_testing

}  // namespace platform
