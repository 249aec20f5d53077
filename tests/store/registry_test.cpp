// The registry calls on a real registry.db of a fresh root.
#include "store_fixture.h"

#include <platform/root.h>
#include <platform/text.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>

namespace store_test {
namespace {

// These tests drive the Win32 registry calls against the store of a root that starts empty and
// compare return codes, sizes and exact bytes. The two helpers carry the setup: create() makes or
// opens a key and hands back its raw handle, which the tests wrap in UniqueHKey, and set() writes
// one value through such a handle. A test usually writes first, then reads back through the same
// handle, through a second one, or as another user, so that what comes back must have gone through
// the store. Read-back buffers are filled with a marker beforehand where a test has to prove that
// nothing was written.
class RegistryTest : public StoreTest {
 protected:
  // A failure here is an EXPECT, so the test runs on and the caller gets whatever was left in k,
  // which starts as nullptr. Callers own the returned handle.
  HKEY create(HKEY root, const char16_t* path, REGSAM access = KEY_ALL_ACCESS) {
    HKEY k = nullptr;
    DWORD disposition = 0;
    EXPECT_EQ(RegCreateKeyExW(root, path, 0, nullptr, 0, access, nullptr, &k, &disposition), ERROR_SUCCESS);
    return k;
  }
  // Because ASSERT_EQ returns from the enclosing function, a failed write ends this helper but not
  // the test that called it. The size passed on is in bytes, not characters.
  void set(HKEY k, const char16_t* name, DWORD type, const std::vector<std::byte>& data) {
    ASSERT_EQ(RegSetValueExW(k, name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                             static_cast<DWORD>(data.size())),
              ERROR_SUCCESS);
  }
};

TEST_F(RegistryTest, ValuesKeepTypeAndExactBytes) {
  UniqueHKey k(create(HKEY_CURRENT_USER, u"Software\\ARVELON\\Driver\\Printer"));
  // The explicit length 8 is needed because building the string from the pointer alone would stop
  // at the first NUL and keep just "one".
  const std::vector<std::byte> multi = bytes(std::u16string(u"one\0two\0", 8));  // "one\0two\0\0"
  const struct {
    const char16_t* name;
    DWORD type;
    std::vector<std::byte> data;
  } cases[] = {
      {u"Text", REG_SZ, bytes(u"h\u00e9llo")},
      {u"Unterminated", REG_SZ, {std::byte{'a'}, std::byte{0}, std::byte{'b'}, std::byte{0}}},
      {u"List", REG_MULTI_SZ, multi},
      {u"Count", REG_DWORD, dword_bytes(0xDEADBEEF)},
      {u"Blob", REG_BINARY, std::vector<std::byte>(972, std::byte{0x5A})},
      {u"Empty", REG_BINARY, {}},
      {u"", REG_SZ, bytes(u"default value")},
  };
  // Everything is written before anything is read, so a write that disturbed a neighbouring value
  // would show in the second loop.
  for (const auto& c : cases) set(k.get(), c.name, c.type, c.data);
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::to_utf8(c.name));
    DWORD type = 0, size = 0;
    // A size query (no buffer) answers the exact stored size.
    ASSERT_EQ(RegQueryValueExW(k.get(), c.name, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(size, c.data.size());
    // Four spare bytes filled with 0xCC follow the value. For the 972-byte blob the buffer is 976
    // bytes: cap goes in as 976, must come back as 972, and got[972] must still be the marker. For
    // the empty value the whole buffer is marker bytes.
    std::vector<std::byte> got(size + 4, std::byte{0xCC});
    DWORD cap = static_cast<DWORD>(got.size());
    ASSERT_EQ(RegQueryValueExW(k.get(), c.name, nullptr, &type, reinterpret_cast<LPBYTE>(got.data()), &cap),
              ERROR_SUCCESS);
    EXPECT_EQ(cap, c.data.size());
    // The byte comparison also covers the unterminated string: its four bytes must come back as
    // four, with no terminator added.
    EXPECT_TRUE(std::equal(c.data.begin(), c.data.end(), got.begin()));
    EXPECT_EQ(got[size], std::byte{0xCC});  // nothing past the value is touched
  }
  // The list ends with two NULs (the item's and the list's).
  ASSERT_GE(multi.size(), 4u);
  // The source string supplies one NUL after "two" and the bytes() helper has to supply the other.
  // In UTF-16 that makes four zero bytes, which is why four are compared.
  EXPECT_EQ(std::memcmp(multi.data() + multi.size() - 4, "\0\0\0\0", 4), 0);
}

TEST_F(RegistryTest, ShortBufferAnswersMoreDataAndWritesNothing) {
  UniqueHKey k(create(HKEY_CURRENT_USER, u"Software\\Short"));
  set(k.get(), u"InterimUI", REG_BINARY, std::vector<std::byte>(4472, std::byte{7}));
  // One byte less than the 4472 stored, the closest miss there is, so an off-by-one in the size
  // check would turn up as a success.
  std::vector<std::byte> buf(4471, std::byte{0xCC});
  DWORD size = static_cast<DWORD>(buf.size()), type = 0;
  EXPECT_EQ(RegQueryValueExW(k.get(), u"InterimUI", nullptr, &type, reinterpret_cast<LPBYTE>(buf.data()), &size),
            ERROR_MORE_DATA);
  // On ERROR_MORE_DATA the size variable changes from the buffer's size to the size required,
  // which lets a caller allocate and try again. The type is filled in as well.
  EXPECT_EQ(size, 4472u);
  EXPECT_EQ(type, REG_BINARY);
  EXPECT_TRUE(std::all_of(buf.begin(), buf.end(), [](std::byte b) { return b == std::byte{0xCC}; }));

  // The same for an enumerated value and a key name that does not fit.
  WCHAR name[64];
  DWORD name_size = 64;
  // The call above left 4472 in size, which is more than buf holds. It has to be set again before
  // buf is passed on, or the call would be told of room that does not exist.
  size = 10;
  EXPECT_EQ(RegEnumValueW(k.get(), 0, name, &name_size, nullptr, &type, reinterpret_cast<LPBYTE>(buf.data()), &size),
            ERROR_MORE_DATA);
  EXPECT_EQ(size, 4472u);
  EXPECT_EQ(buf[0], std::byte{0xCC});
  UniqueHKey sub(create(k.get(), u"LongSubkeyName"));
  const std::u16string subkey = u"LongSubkeyName";
  const struct {
    const char* name;
    DWORD size;  // the name buffer in characters
    LONG rc;
  } key_names[] = {
      {"far too short", 5, ERROR_MORE_DATA},
      {"the name's length: no room for the NUL", static_cast<DWORD>(subkey.size()), ERROR_MORE_DATA},
      {"the name and its NUL", static_cast<DWORD>(subkey.size() + 1), ERROR_SUCCESS},
  };
  // The name has 14 characters, so the rows pass buffers of 5, 14 and 15. Only 15 leaves room for
  // the terminator, and the count reported on success is 14, without it.
  for (const auto& c : key_names) {
    SCOPED_TRACE(c.name);
    // Filling the whole array with '#' serves both outcomes: after a refusal each character must
    // still be '#', and after a success the comparison ends correctly only if the call wrote its
    // own NUL.
    std::fill(std::begin(name), std::end(name), u'#');
    // The count is both input and output, so it is set afresh for each row instead of carrying
    // over the previous answer.
    name_size = c.size;
    EXPECT_EQ(RegEnumKeyExW(k.get(), 0, name, &name_size, nullptr, nullptr, nullptr, nullptr), c.rc);
    if (c.rc == ERROR_SUCCESS) {
      EXPECT_EQ(std::u16string(name), subkey);
      EXPECT_EQ(name_size, subkey.size());
    } else {
      EXPECT_TRUE(std::all_of(std::begin(name), std::end(name), [](WCHAR ch) { return ch == u'#'; }));
    }
  }
}

// One code covers a missing key on open, a missing value on query or delete, and a missing subkey
// on delete. The last three go through a key that exists, so the code can only be about the name
// asked for.
TEST_F(RegistryTest, MissingKeysAndValuesAreFileNotFound) {
  HKEY k = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Nowhere", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
  // A failed open must not leave something in the output that looks like a handle.
  EXPECT_EQ(k, nullptr);
  UniqueHKey present(create(HKEY_CURRENT_USER, u"Software\\Here"));
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExW(present.get(), u"Missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteValueW(present.get(), u"Missing"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKeyW(present.get(), u"Missing"), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, NamesCompareWithoutCase) {
  // The path mixes ASCII with an umlaut and a sharp s. The reopening below swaps the case of the
  // letters, umlaut included, so folding ASCII alone would not find the key. The sharp s is
  // spelled the same both times.
  UniqueHKey k(create(HKEY_CURRENT_USER, u"Software\\\u00c4rger\\Stra\u00dfe"));
  set(k.get(), u"EasySetData0001", REG_DWORD, dword_bytes(1));
  set(k.get(), u"EASYSETDATA0001", REG_DWORD, dword_bytes(2));  // the same value
  UniqueHKey again;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\\u00e4RGER\\stra\u00dfe", 0, KEY_READ, again.put()),
            ERROR_SUCCESS);
  DWORD v = 0, size = 4;
  ASSERT_EQ(RegQueryValueExW(again.get(), u"easysetdata0001", nullptr, nullptr, reinterpret_cast<LPBYTE>(&v), &size),
            ERROR_SUCCESS);
  // Reading 2 shows that the second spelling overwrote the first value instead of adding another
  // beside it.
  EXPECT_EQ(v, 2u);
  // The name keeps the spelling it was first written with.
  WCHAR name[32];
  DWORD name_size = 32;
  ASSERT_EQ(RegEnumValueW(again.get(), 0, name, &name_size, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(name), u"EasySetData0001");
  // Index 1 being past the end confirms that the two writes left a single value.
  EXPECT_EQ(RegEnumValueW(again.get(), 1, name, &name_size, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
}

// Names that would mean something to a file system (parent folders, absolute paths, wildcards, a
// device name, outer spaces) have to work as plain key names, and none may turn into a file or
// folder.
TEST_F(RegistryTest, KeyNamesNeverReachTheFileSystem) {
  const char16_t* odd[] = {u"..", u"../../etc", u"/tmp/x", u"a:b*?<>|\"", u"CON", u" spaced ", u"\u65e5\u672c"};
  for (const char16_t* name : odd) {
    SCOPED_TRACE(platform::to_utf8(name));
    UniqueHKey k(create(HKEY_CURRENT_USER, (std::u16string(u"Software\\") + name).c_str()));
    ASSERT_TRUE(k);
    set(k.get(), u"v", REG_DWORD, dword_bytes(1));
  }
  UniqueHKey sw;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software", 0, KEY_READ, sw.put()), ERROR_SUCCESS);
  std::vector<std::u16string> subkeys;
  ASSERT_EQ(platform::reg_list(sw.get(), &subkeys, nullptr), ERROR_SUCCESS);
  // Seven names must give exactly seven direct children of Software. If a slash split a name, or
  // ".." were resolved, the count would differ.
  EXPECT_EQ(subkeys.size(), std::size(odd));  // "../../etc" is one name: only backslashes split
  // Nothing but the database and its journal files appeared in the root.
  for (const auto& e : std::filesystem::directory_iterator(root_.path())) {
    const std::string n = e.path().filename().string();
    // The prefix test admits the database together with files whose names extend it. The two
    // folders are the other entries a root may hold; the walk does not descend into them.
    EXPECT_TRUE(n.starts_with("registry.db") || n == "spool" || n == "users") << n;
  }
}

// The rows are a leading backslash, an empty component between two backslashes, a component of 256
// characters, and a high surrogate with no partner, which has no valid Unicode reading. The codes
// differ by kind of mistake, and no handle may come back.
TEST_F(RegistryTest, BadPathsAreRefused) {
  const struct {
    std::u16string path;
    LONG code;
  } cases[] = {
      {u"\\Software", ERROR_BAD_PATHNAME},
      {u"Software\\\\X", ERROR_BAD_PATHNAME},
      {u"Software\\" + std::u16string(256, u'x'), ERROR_INVALID_PARAMETER},
      {u"Software\\" + std::u16string(1, static_cast<char16_t>(0xD800)), ERROR_NO_UNICODE_TRANSLATION},
  };
  for (const auto& c : cases) {
    HKEY k = nullptr;
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, c.path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
              c.code);
    EXPECT_EQ(k, nullptr);
  }
  // The other side of the length limit: 255 characters in one component are accepted where 256
  // were refused above.
  HKEY k = nullptr;
  EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (u"Software\\" + std::u16string(255, u'x')).c_str(), 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &k, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(k);
}

TEST_F(RegistryTest, CreateReportsDispositionAndEnumeratesInOrder) {
  DWORD disposition = 0;
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Enum", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                            &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  // The first handle moves into key before k is reused, because the second create overwrites k
  // with a separate handle that is closed on its own below.
  UniqueHKey key(k);
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Enum", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                            &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  RegCloseKey(k);
  // Created out of alphabetical order on purpose: the subkeys must come back sorted by name.
  for (const char16_t* sub : {u"beta", u"Alpha", u"gamma"}) UniqueHKey s(create(key.get(), sub));
  // Values follow the opposite rule and come back in the order they were first written, so 02, 00,
  // 01 must stay that way and not be sorted.
  for (const char16_t* v : {u"WMOrder02", u"WMOrder00", u"WMOrder01"}) set(key.get(), v, REG_DWORD, dword_bytes(0));
  set(key.get(), u"WMOrder02", REG_DWORD, dword_bytes(9));  // an overwrite keeps its place
  std::vector<std::u16string> keys, values;
  WCHAR name[64];
  for (DWORD i = 0;; ++i) {
    // The enumeration replaces n with the length of the name found, so the full capacity is
    // restored on each round. Otherwise a short name would shrink the room for the next one.
    DWORD n = 64;
    const LONG rc = RegEnumKeyExW(key.get(), i, name, &n, nullptr, nullptr, nullptr, nullptr);
    // This code is the normal end of the loop. Any other failure stops the test at the assertion
    // below, so the loop cannot spin on an error.
    if (rc == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(rc, ERROR_SUCCESS);
    EXPECT_EQ(n, std::u16string(name).size());
    keys.emplace_back(name);
  }
  for (DWORD i = 0;; ++i) {
    DWORD n = 64;
    const LONG rc = RegEnumValueW(key.get(), i, name, &n, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(rc, ERROR_SUCCESS);
    values.emplace_back(name);
  }
  EXPECT_EQ(keys, (std::vector<std::u16string>{u"Alpha", u"beta", u"gamma"}));
  EXPECT_EQ(values, (std::vector<std::u16string>{u"WMOrder02", u"WMOrder00", u"WMOrder01"}));
}

TEST_F(RegistryTest, DeletingKeys) {
  UniqueHKey parent(create(HKEY_CURRENT_USER, u"Software\\Del"));
  // One call creates both levels. The intermediate Child is then a key of its own, as the
  // deletions below rely on.
  UniqueHKey child(create(parent.get(), u"Child\\Grandchild"));
  set(child.get(), u"v", REG_DWORD, dword_bytes(1));
  // A key with subkeys stays.
  EXPECT_EQ(RegDeleteKeyW(parent.get(), u"Child"), ERROR_ACCESS_DENIED);
  // Deletion has to go from the leaf upwards. Once Grandchild is gone, Child has no subkeys left
  // and can be deleted too.
  EXPECT_EQ(RegDeleteKeyW(parent.get(), u"Child\\Grandchild"), ERROR_SUCCESS);
  // The open handle of the deleted key answers so instead of reading garbage.
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExW(child.get(), u"v", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
  EXPECT_EQ(RegDeleteKeyW(parent.get(), u"Child"), ERROR_SUCCESS);
  // A new key of the same name is a new key: the old handle stays dead.
  UniqueHKey again(create(parent.get(), u"Child\\Grandchild"));
  // The path exists again at this point, so a handle that merely remembered the path would succeed
  // here. The four characters are just a payload of DWORD size.
  EXPECT_EQ(RegSetValueExW(child.get(), u"v", 0, REG_DWORD, reinterpret_cast<const BYTE*>("1234"), 4),
            ERROR_KEY_DELETED);
  // release() takes the handle out of its owner so that it is closed once, here, with the result
  // checked. Closing works even though the key is gone, whereas a number that was never handed out
  // is an invalid handle.
  EXPECT_EQ(RegCloseKey(child.release()), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(reinterpret_cast<HKEY>(0x12345)), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, CurrentUserIsTheUsersHive) {
  auto me = platform::user_info(admin_);
  ASSERT_TRUE(me);
  UniqueHKey k(create(HKEY_CURRENT_USER, u"Software\\Mine"));
  set(k.get(), u"ExcelJobCtrl", REG_DWORD, dword_bytes(1));
  UniqueHKey via_users;
  // The same key reached by its full path: the user's SID is the name of the hive below
  // HKEY_USERS.
  ASSERT_EQ(RegOpenKeyExW(HKEY_USERS, (me->sid + u"\\Software\\Mine").c_str(), 0, KEY_READ, via_users.put()),
            ERROR_SUCCESS);
  DWORD v = 0, size = 4;
  EXPECT_EQ(RegQueryValueExW(via_users.get(), u"ExcelJobCtrl", nullptr, nullptr, reinterpret_cast<LPBYTE>(&v), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(v, 1u);
  // Another user's HKEY_CURRENT_USER is another hive.
  AsUser bob("bob");
  UniqueHKey bobs;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Mine", 0, KEY_READ, bobs.put()), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, RightsAreCheckedByTheStore) {
  UniqueHKey machine(create(HKEY_LOCAL_MACHINE, u"Software\\Vendor"));
  set(machine.get(), u"Shared", REG_DWORD, dword_bytes(1));
  auto admin = platform::user_info(admin_);
  ASSERT_TRUE(admin);
  {
    // The guest's identity lasts for this block. The checks after it run as the administrator
    // again.
    AsUser guest("guest");
    // Reading machine keys is fine; writing them is not, however the key
    // was opened.
    UniqueHKey read;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Vendor", 0, KEY_READ, read.put()), ERROR_SUCCESS);
    DWORD v = 0, size = 4;
    EXPECT_EQ(RegQueryValueExW(read.get(), u"Shared", nullptr, nullptr, reinterpret_cast<LPBYTE>(&v), &size),
              ERROR_SUCCESS);
    // The handle was opened for reading, so this write is refused. The open, create and delete
    // calls that follow are refused on the machine key itself.
    EXPECT_EQ(RegSetValueExW(read.get(), u"Shared", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4),
              ERROR_ACCESS_DENIED);
    HKEY w = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Vendor", 0, KEY_WRITE, &w), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Other", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &w,
                              nullptr),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"Software\\Vendor"), ERROR_ACCESS_DENIED);
    // The administrator's hive is closed to others.
    EXPECT_EQ(RegOpenKeyExW(HKEY_USERS, admin->sid.c_str(), 0, KEY_READ, &w), ERROR_ACCESS_DENIED);
    // The guest's own hive is open to the guest.
    UniqueHKey own(create(HKEY_CURRENT_USER, u"Software\\Guest"));
    set(own.get(), u"x", REG_DWORD, dword_bytes(3));
  }
  // An administrator reads any hive.
  auto guest = platform::user_info("guest");
  ASSERT_TRUE(guest);
  UniqueHKey theirs;
  EXPECT_EQ(RegOpenKeyExW(HKEY_USERS, (guest->sid + u"\\Software\\Guest").c_str(), 0, KEY_READ, theirs.put()),
            ERROR_SUCCESS);
}

// The same user owns the key throughout, so the refusals here come from the access each handle was
// opened with and not from who is calling.
TEST_F(RegistryTest, HandleRightsLimitTheCalls) {
  UniqueHKey k(create(HKEY_CURRENT_USER, u"Software\\Rights"));
  UniqueHKey read_only;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Rights", 0, KEY_READ, read_only.put()), ERROR_SUCCESS);
  DWORD v = 1;
  EXPECT_EQ(RegSetValueExW(read_only.get(), u"x", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4),
            ERROR_ACCESS_DENIED);
  UniqueHKey set_only;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Rights", 0, KEY_SET_VALUE, set_only.put()), ERROR_SUCCESS);
  // Set-only access works in one direction: the write succeeds and reading the same value back
  // through the same handle is denied.
  EXPECT_EQ(RegSetValueExW(set_only.get(), u"x", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4), ERROR_SUCCESS);
  DWORD size = 4;
  EXPECT_EQ(RegQueryValueExW(set_only.get(), u"x", nullptr, nullptr, reinterpret_cast<LPBYTE>(&v), &size),
            ERROR_ACCESS_DENIED);
}

// The first entry of the batch is valid by itself and would change A from 1 to 2. Finding 1
// afterwards shows that the bad second entry, a low surrogate standing alone, held back the whole
// batch.
TEST_F(RegistryTest, SeveralValuesAreOneChange) {
  UniqueHKey k(create(HKEY_CURRENT_USER, u"Software\\Batch"));
  set(k.get(), u"A", REG_DWORD, dword_bytes(1));
  // The second name is not valid UTF-16: nothing of the batch is written.
  const platform::RegValueWrite bad[] = {{u"A", REG_DWORD, dword_bytes(2)},
                                         {std::u16string(1, static_cast<char16_t>(0xDC00)), REG_DWORD, dword_bytes(2)}};
  EXPECT_EQ(platform::reg_set_values(k.get(), bad), ERROR_NO_UNICODE_TRANSLATION);
  DWORD v = 0, size = 4;
  ASSERT_EQ(RegQueryValueExW(k.get(), u"A", nullptr, nullptr, reinterpret_cast<LPBYTE>(&v), &size), ERROR_SUCCESS);
  EXPECT_EQ(v, 1u);
}

// Several values read as one stream: bytes across value boundaries, in the
// order named, up to the first missing or too large value; the handle's
// rights hold as for a single read.
TEST_F(RegistryTest, ValuesReadAsOneStream) {
  UniqueHKey k(create(HKEY_CURRENT_USER, u"Software\\Stream"));
  // Hides the fixture's helper of the same name inside this test: the narrow text is copied byte
  // for byte, so no terminator lands between the values.
  const auto bytes = [](std::string_view text) {
    std::vector<std::byte> out(text.size());
    std::memcpy(out.data(), text.data(), text.size());
    return out;
  };
  set(k.get(), u"One", REG_BINARY, bytes("abc"));
  set(k.get(), u"Two", REG_BINARY, {});
  set(k.get(), u"Three", REG_BINARY, bytes("defgh"));
  set(k.get(), u"Big", REG_BINARY, bytes("0123456789"));
  // Reads up to n bytes from offset inside the callback and leaves the result in out. A failed or
  // overrunning read is turned into a word that matches no expected row.
  const auto read_all = [&](HKEY key, std::vector<std::u16string> names, size_t max_size, std::string* out,
                            size_t offset = 0, size_t n = SIZE_MAX) {
    return platform::reg_read_value_stream(key, names, max_size, [&](platform::ValueStream& stream) {
      // The inner min keeps the unsigned subtraction from wrapping when offset lies past the end.
      // For the row with offset 2 and n 3, the stream has 8 bytes, so take is min(3, 6) = 3 and
      // the result is "cde".
      const size_t take = std::min(n, stream.size() - std::min(offset, stream.size()));
      out->assign(take, '?');
      if (!stream.read(offset, out->data(), take)) *out = "failed";
      // Past the end is refused, whatever the offset.
      if (stream.read(stream.size(), out->data(), 1) || stream.read(SIZE_MAX, out->data(), 2)) *out = "overrun";
    });
  };
  const struct {
    std::vector<std::u16string> names;
    // max_size limits a single value, not the stream: with 10, the 3-byte and 10-byte values both
    // fit and give 13 bytes. With 9 the larger one ends the stream, and Three after it is not read
    // although it would fit.
    size_t max_size, offset, n;
    std::string want;
  } rows[] = {
      {{u"one", u"Two", u"THREE"}, 16, 0, SIZE_MAX, "abcdefgh"},
      {{u"Three", u"One"}, 16, 0, SIZE_MAX, "defghabc"},
      {{u"One", u"Two", u"Three"}, 16, 2, 3, "cde"},  // across the empty value
      {{u"One", u"Missing", u"Three"}, 16, 0, SIZE_MAX, "abc"},
      {{u"One", u"Big", u"Three"}, 9, 0, SIZE_MAX, "abc"},
      {{u"One", u"Big"}, 10, 0, SIZE_MAX, "abc0123456789"},
      {{}, 16, 0, SIZE_MAX, ""},
  };
  for (const auto& row : rows) {
    std::string got;
    // A stream cut short by a missing or oversized value still returns success. The caller sees
    // the difference only in the length.
    EXPECT_EQ(read_all(k.get(), row.names, row.max_size, &got, row.offset, row.n), ERROR_SUCCESS);
    EXPECT_EQ(got, row.want) << row.want;
  }
  UniqueHKey set_only;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Stream", 0, KEY_SET_VALUE, set_only.put()), ERROR_SUCCESS);
  // The callback would replace this text at once, so its survival shows that the callback did not
  // run when access was denied.
  std::string got = "untouched";
  EXPECT_EQ(read_all(set_only.get(), {u"One"}, 16, &got), ERROR_ACCESS_DENIED);
  EXPECT_EQ(got, "untouched");
}

}  // namespace
}  // namespace store_test
