// The per-user credential store: what a user's values look like in the
// registry, what reads back, what is refused, and whose hive they land in.
#include "cipher_fixture.h"

#include <common/credentials/cipher_keys.h>
#include <common/credentials/credential_cipher.h>
#include <common/credentials/credential_store.h>
#include <common/records/record_text.h>

#include <platform/registry.h>
#include <platform/root.h>
#include <platform/security.h>
#include <platform/spooler.h>
#include <platform/text.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Saves and loads credential records through the SecReg functions and checks the results in the
// registry itself. The helpers value_of and put_value reach a user's key by SID under HKEY_USERS,
// bypassing the store, so a test can see what was really written or plant a value that the store
// would not write. Records come from filled_dev, whose passwords are already enciphered with the
// printer and keys that the base fixture sets up. Further tests kill a process in the middle of a
// save, act as other users, and try a key path that is too long.
constexpr char16_t kKeyPath[] = u"Software\\ARVELON\\test driver\\Desk";

// Value-initialised, so the text and password fields start as zeros. Code that copies text in
// without a terminator depends on this.
std::unique_ptr<OEMDEV> blank_dev() { return std::make_unique<OEMDEV>(OEMDEV{}); }

// Returns nothing when the user, the key or the value cannot be found or opened, and an empty
// vector when the value exists with zero bytes. Tests use that difference to tell a password that
// was not saved from an empty one.
std::optional<std::vector<BYTE>> value_of(const std::string& user, const std::u16string& subkey, const char16_t* name,
                                          DWORD* type = nullptr) {
  auto info = platform::user_info(user);
  if (!info) return std::nullopt;
  const std::u16string path = info->sid + u"\\" + kKeyPath + u"\\" + subkey;
  UniqueHKey key;
  if (RegOpenKeyExW(HKEY_USERS, path.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS) return std::nullopt;
  DWORD size = 0;
  // The first query asks for the size and type alone, and the second fills a buffer of exactly
  // that size.
  if (RegQueryValueExW(key.get(), name, nullptr, type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
  std::vector<BYTE> out(size);
  if (RegQueryValueExW(key.get(), name, nullptr, type, out.data(), &size) != ERROR_SUCCESS) return std::nullopt;
  return out;
}

// Writes bytes of any type and length into the login user's hive, creating the key if needed. A
// failed ASSERT leaves just this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as
// well.
void put_value(const std::u16string& subkey, const char16_t* name, DWORD type, std::vector<BYTE> bytes) {
  auto info = platform::user_info(platform::login_user_name());
  ASSERT_TRUE(info);
  const std::u16string path = info->sid + u"\\" + kKeyPath + u"\\" + subkey;
  UniqueHKey key;
  ASSERT_EQ(RegCreateKeyExW(HKEY_USERS, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.put(), nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(key.get(), name, 0, type, bytes.data(), static_cast<DWORD>(bytes.size())), ERROR_SUCCESS);
}

// Copies the number in the byte order of the machine, to match the raw bytes of a REG_DWORD value.
std::vector<BYTE> dword_bytes(DWORD v) {
  std::vector<BYTE> b(4);
  std::memcpy(b.data(), &v, 4);
  return b;
}

std::vector<BYTE> sz_bytes(std::u16string_view s) {
  // Two bytes for each character plus two for the terminator, which is part of the stored value:
  // "Accounts" becomes 18 bytes.
  std::vector<BYTE> b((s.size() + 1) * 2, 0);
  std::memcpy(b.data(), s.data(), s.size() * 2);
  return b;
}

// Builds on the printer and AES keys of the base fixture. The records use that printer for
// enciphering, so they must be made while it is open.
class CredentialStore : public cipher_testing::PrinterWithKeys {
 protected:

  // A record as a page leaves it: passwords in their stored forms.
  std::unique_ptr<OEMDEV> filled_dev() {
    auto dev = blank_dev();
    dev->byUserType = 1;
    write_wide_field(dev->szUserName, u"Ingrid Holm");
    // The plain text is copied without a terminator, since the rest of the field is already zero.
    // It is then enciphered in place, and the returned length is kept beside it: 11 characters
    // become 16 bytes.
    std::memcpy(dev->byUserPass, "user-secret", 11);
    dev->wUserPassLen = static_cast<uint16_t>(EncryptUIPassword(printer_.get(), dev->byUserPass, 81));
    write_wide_field(dev->szDepartmentName, u"Accounts");
    std::memcpy(dev->byDepartmentPass, "4711", 4);
    dev->wDepartmentPassLen = static_cast<uint16_t>(EncryptUIPassword(printer_.get(), dev->byDepartmentPass, 73));
    dev->nServerSetting = 3;
    // Sixteen characters fill a block exactly, so padding adds another and the stored form takes
    // 32 bytes. This gives the tests a password of a second length.
    std::memcpy(dev->byJobPassword, "0123456789abcdef", 16);
    dev->wJobPasswordLen = static_cast<uint16_t>(EncryptUIPassword(printer_.get(), dev->byJobPassword, 73));
    // These are EXPECT checks because a fatal ASSERT cannot be used in a function that returns a
    // value.
    EXPECT_EQ(dev->wUserPassLen.get(), 16);
    EXPECT_EQ(dev->wJobPasswordLen.get(), 32);
    return dev;
  }

  // Password fields are compared over their full size and not just their stored length, so
  // leftover bytes behind a shorter form count as a difference.
  static void expect_same_credentials(const OEMDEV& a, const OEMDEV& b) {
    EXPECT_EQ(a.byUserType, b.byUserType);
    EXPECT_EQ(read_wide_field(a.szUserName), read_wide_field(b.szUserName));
    EXPECT_EQ(a.wUserPassLen.get(), b.wUserPassLen.get());
    EXPECT_EQ(std::memcmp(a.byUserPass, b.byUserPass, sizeof a.byUserPass), 0);
    EXPECT_EQ(read_wide_field(a.szDepartmentName), read_wide_field(b.szDepartmentName));
    EXPECT_EQ(a.wDepartmentPassLen.get(), b.wDepartmentPassLen.get());
    EXPECT_EQ(std::memcmp(a.byDepartmentPass, b.byDepartmentPass, sizeof a.byDepartmentPass), 0);
    EXPECT_EQ(a.nServerSetting.get(), b.nServerSetting.get());
    EXPECT_EQ(a.wJobPasswordLen.get(), b.wJobPasswordLen.get());
    EXPECT_EQ(std::memcmp(a.byJobPassword, b.byJobPassword, sizeof a.byJobPassword), 0);
  }
};

TEST_F(CredentialStore, AnEmptyRegistryLoadsEmptyCredentials) {
  // Starting from a filled record shows that loading clears old values. With a blank record, a
  // load that did nothing would look nearly the same.
  auto dev = filled_dev();
  EXPECT_FALSE(SecReg_LoadToDevMode(printer_.get(), dev.get()));
  auto empty = blank_dev();
  // The result is not quite a blank record: without a stored value the server setting becomes 1,
  // here replacing the 3 of filled_dev.
  empty->nServerSetting = 1;
  expect_same_credentials(*dev, *empty);
}

TEST_F(CredentialStore, SavedCredentialsLoadBackAsStored) {
  const auto saved = filled_dev();
  ASSERT_TRUE(SecReg_SaveFromDevMode(printer_.get(), saved.get()));
  const std::string me = platform::login_user_name();
  // The stored forms go to the registry as they are, with their lengths.
  DWORD type = 0;
  auto pass = value_of(me, u"Authentication", u"UserPass", &type);
  ASSERT_TRUE(pass);
  EXPECT_EQ(type, REG_BINARY);
  // Just the 16 bytes of the stored form are written, not the whole 81-byte field.
  EXPECT_EQ(*pass, std::vector<BYTE>(saved->byUserPass, saved->byUserPass + 16));
  EXPECT_EQ(value_of(me, u"Authentication", u"UserName", &type), sz_bytes(u"Ingrid Holm"));
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(value_of(me, u"Authentication", u"UserType", &type), dword_bytes(1));
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(value_of(me, u"Authentication", u"UserServerSetting"), dword_bytes(3));
  EXPECT_EQ(value_of(me, u"AccountTrack", u"DepartmentName"), sz_bytes(u"Accounts"));
  EXPECT_EQ(value_of(me, u"AccountTrack", u"DepartmentPass")->size(), 16u);
  EXPECT_EQ(value_of(me, u"SecurePrint", u"Pass")->size(), 32u);

  // Loading into a blank record means that the fields compared below can have come from nowhere
  // but the registry.
  auto loaded = blank_dev();
  ASSERT_TRUE(SecReg_LoadToDevMode(printer_.get(), loaded.get()));
  expect_same_credentials(*loaded, *saved);
  // And the stored form still deciphers to what the user typed.
  BYTE field[81];
  // Deciphering works in place, so it runs on a copy and the loaded record keeps its stored form.
  std::memcpy(field, loaded->byJobPassword, 73);
  EXPECT_EQ(DecryptUIPassword(printer_.get(), field, loaded->wJobPasswordLen, 73), 16u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(field)), "0123456789abcdef");

  // An empty password is a value of zero bytes and loads back as length 0.
  saved->wUserPassLen = 0;
  std::memset(saved->byUserPass, 0, sizeof saved->byUserPass);
  ASSERT_TRUE(SecReg_SaveFromDevMode(printer_.get(), saved.get()));
  // The expected value is an empty vector, not a missing one: saving an empty password replaces
  // the earlier 16 bytes with a value of zero length.
  EXPECT_EQ(value_of(me, u"Authentication", u"UserPass", &type), std::vector<BYTE>());
  EXPECT_EQ(type, REG_BINARY);
  ASSERT_TRUE(SecReg_LoadToDevMode(printer_.get(), loaded.get()));
  EXPECT_EQ(loaded->wUserPassLen.get(), 0);
}

TEST_F(CredentialStore, ValuesThatDoNotFitTheirFieldsAreNotRead) {
  // Each row plants one value and lists what the whole record should hold after a load. 257 is
  // 0x101, so its low byte gives user type 1, and 0x10005 gives server 5. Text needs room for its
  // terminator: 80 characters fit the user name and 12 the department, one more does not. An
  // oversized value is dropped whole, not cut.
  const struct {
    const char* name;
    const char16_t* subkey;
    const char16_t* value;
    DWORD type;
    std::vector<BYTE> bytes;
    uint8_t user_type;
    uint16_t server;
    size_t user_pass, department_pass, job_pass;
    std::u16string user, department;
  } cases[] = {
      {"user type keeps its low byte", u"Authentication", u"UserType", REG_DWORD, dword_bytes(257), 1, 1, 0, 0, 0, u"", u""},
      {"user type of two bytes", u"Authentication", u"UserType", REG_BINARY, {1, 0}, 0, 1, 0, 0, 0, u"", u""},
      {"server keeps its low 16 bits", u"Authentication", u"UserServerSetting", REG_DWORD, dword_bytes(0x10005), 0, 5, 0, 0, 0, u"", u""},
      {"user password filling its field", u"Authentication", u"UserPass", REG_BINARY, std::vector<BYTE>(81, 7), 0, 1, 81, 0, 0, u"", u""},
      {"user password past its field", u"Authentication", u"UserPass", REG_BINARY, std::vector<BYTE>(82, 7), 0, 1, 0, 0, 0, u"", u""},
      {"department password past its field", u"AccountTrack", u"DepartmentPass", REG_BINARY, std::vector<BYTE>(74, 7), 0, 1, 0, 0, 0, u"", u""},
      {"secure-print password filling its field", u"SecurePrint", u"Pass", REG_BINARY, std::vector<BYTE>(73, 7), 0, 1, 0, 0, 73, u"", u""},
      {"secure-print password past its field", u"SecurePrint", u"Pass", REG_BINARY, std::vector<BYTE>(74, 7), 0, 1, 0, 0, 0, u"", u""},
      {"user name of 80 characters", u"Authentication", u"UserName", REG_SZ, sz_bytes(std::u16string(80, u'n')), 0, 1, 0, 0, 0, std::u16string(80, u'n'), u""},
      {"user name of 81 characters", u"Authentication", u"UserName", REG_SZ, sz_bytes(std::u16string(81, u'n')), 0, 1, 0, 0, 0, u"", u""},
      {"user name of 81 characters without its end", u"Authentication", u"UserName", REG_SZ, std::vector<BYTE>(162, 'n'), 0, 1, 0, 0, 0, u"", u""},
      {"department of 13 characters", u"AccountTrack", u"DepartmentName", REG_SZ, sz_bytes(u"ThirteenChars"), 0, 1, 0, 0, 0, u"", u""},
      {"department of 12 characters", u"AccountTrack", u"DepartmentName", REG_SZ, sz_bytes(u"TwelveChars!"), 0, 1, 0, 0, 0, u"", u"TwelveChars!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(put_value(c.subkey, c.value, c.type, c.bytes));
    // A filled record in each round makes the zeros and empty texts below meaningful: they show
    // that the load cleared the old content.
    auto dev = filled_dev();
    // False even in the rows whose value fits, because the other values are absent. A load reports
    // success when all of them could be read, but it still fills in those it found.
    EXPECT_FALSE(SecReg_LoadToDevMode(printer_.get(), dev.get()));
    EXPECT_EQ(dev->byUserType, c.user_type);
    EXPECT_EQ(dev->nServerSetting.get(), c.server);
    EXPECT_EQ(dev->wUserPassLen.get(), c.user_pass);
    // The planted passwords consist of bytes of 7, so the first byte tells whether the value was
    // copied or the field cleared.
    EXPECT_EQ(dev->byUserPass[0], c.user_pass ? 7 : 0);
    EXPECT_EQ(dev->wDepartmentPassLen.get(), c.department_pass);
    EXPECT_EQ(dev->wJobPasswordLen.get(), c.job_pass);
    EXPECT_EQ(dev->byJobPassword[0], c.job_pass ? 7 : 0);
    EXPECT_EQ(read_wide_field(dev->szUserName), c.user);
    EXPECT_EQ(read_wide_field(dev->szDepartmentName), c.department);
    // Each case stands alone.
    UniqueHKey key;
    auto info = platform::user_info(platform::login_user_name());
    const std::u16string path = info->sid + u"\\" + kKeyPath + u"\\" + c.subkey;
    ASSERT_EQ(RegOpenKeyExW(HKEY_USERS, path.c_str(), 0, KEY_ALL_ACCESS, key.put()), ERROR_SUCCESS);
    // Without this the next round would find this value as well as its own, and its expected
    // record would no longer hold.
    ASSERT_EQ(RegDeleteValueW(key.get(), c.value), ERROR_SUCCESS);
  }
}

TEST_F(CredentialStore, StoredLengthsOutsideTheirFieldsAreNotSaved) {
  const std::string me = platform::login_user_name();
  auto dev = filled_dev();
  // One past each limit: the user password field has 81 bytes and the secure-print field 73.
  dev->wUserPassLen = 82;
  dev->wJobPasswordLen = 74;
  // The save reports failure for the refused lengths but goes on with the other values, so false
  // does not mean that nothing was written.
  EXPECT_FALSE(SecReg_SaveFromDevMode(printer_.get(), dev.get()));
  EXPECT_FALSE(value_of(me, u"Authentication", u"UserPass"));
  EXPECT_FALSE(value_of(me, u"SecurePrint", u"Pass"));
  // The rest of each group is written.
  EXPECT_EQ(value_of(me, u"Authentication", u"UserName"), sz_bytes(u"Ingrid Holm"));
  EXPECT_EQ(value_of(me, u"AccountTrack", u"DepartmentPass")->size(), 16u);
  // A length that reads as negative is damage too.
  dev = filled_dev();
  // As a signed 16-bit number this is -1, so a check against the upper limit alone would let it
  // through if the length were read as signed.
  dev->wDepartmentPassLen = 0xFFFF;
  EXPECT_FALSE(SecReg_SaveFromDevMode(printer_.get(), dev.get()));
  // These 16 bytes are from the first save: a refused length leaves the earlier value in place.
  // The secure-print password checked next is new, because this time its length was valid.
  EXPECT_EQ(value_of(me, u"AccountTrack", u"DepartmentPass")->size(), 16u);
  EXPECT_EQ(value_of(me, u"SecurePrint", u"Pass")->size(), 32u);
}

TEST_F(CredentialStore, AGroupIsWrittenWholeOrNotAtAll) {
  const std::string me = platform::login_user_name();
  // Puts a complete older set in place, so that a half-finished save could be recognised by a mix
  // of old and new values.
  ASSERT_TRUE(SecReg_SaveFromDevMode(printer_.get(), filled_dev().get()));
  auto other = filled_dev();
  write_wide_field(other->szUserName, u"Someone Else");
  // A length of 32 fits the field and differs from the saved 16, so the size alone shows which
  // save the password came from.
  other->wUserPassLen = 32;
  // The interrupted save runs in a child process, because the kill must end the writer while the
  // parent lives on to inspect the registry.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    int rows = 0;
    platform::registry_testing::set_write_observer([&] {
      // SIGKILL cannot be caught, so no destructor or rollback code runs in the child. What was
      // written so far has to be discarded by the registry storage itself.
      if (++rows == 3) raise(SIGKILL);  // inside the first group, past two of its values
    });
    SecReg_SaveFromDevMode(printer_.get(), other.get());
    // Reached if the save ends before a third write. _exit leaves without running the rest of the
    // test program in the child, and the parent then fails at the WIFSIGNALED check.
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // Proves that the child died by a signal. Without it a save that was never interrupted could
  // pass for an atomic one.
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(value_of(me, u"Authentication", u"UserName"), sz_bytes(u"Ingrid Holm"));
  EXPECT_EQ(value_of(me, u"Authentication", u"UserPass")->size(), 16u);
}

TEST_F(CredentialStore, EachUserKeepsOwnCredentials) {
  ASSERT_TRUE(platform::user_info("bob"));
  ASSERT_TRUE(platform::user_info("carol"));
  // The spooler acting for bob: his values land in his hive only.
  auto token = platform::open_user_token("bob");
  ASSERT_TRUE(token);
  const auto dev = filled_dev();
  // Impersonation applies to the calling thread, so a separate thread keeps the main one running
  // as the process's own user for the checks that follow.
  std::thread([&] {
    ASSERT_TRUE(ImpersonateLoggedOnUser(*token));
    EXPECT_TRUE(SecReg_SaveFromDevMode(printer_.get(), dev.get()));
    RevertToSelf();
  }).join();
  // The thread uses the token by reference, so it is closed after the join.
  CloseHandle(*token);
  EXPECT_EQ(value_of("bob", u"Authentication", u"UserName"), sz_bytes(u"Ingrid Holm"));
  EXPECT_FALSE(value_of(platform::login_user_name(), u"Authentication", u"UserName"));

  // Carol, an ordinary user, sees none of them and cannot reach bob's key.
  printer_ = UniquePrinter();
  // The user is switched while no printer is open, and the printer is then opened again so that
  // its handle belongs to the new user. TearDown sets the name back.
  platform::set_current_user_name("carol");
  HANDLE raw = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &raw, nullptr));
  printer_ = UniquePrinter(raw);
  auto loaded = filled_dev();
  EXPECT_FALSE(SecReg_LoadToDevMode(printer_.get(), loaded.get()));
  EXPECT_EQ(read_wide_field(loaded->szUserName), u"");
  EXPECT_EQ(loaded->wUserPassLen.get(), 0);
  const std::u16string bob_key = platform::user_info("bob")->sid + u"\\" + kKeyPath + u"\\Authentication";
  UniqueHKey key;
  // Access denied, not file not found: the key exists and is withheld. Reading and writing are
  // tried separately because they are separate rights.
  EXPECT_EQ(RegOpenKeyExW(HKEY_USERS, bob_key.c_str(), 0, KEY_READ, key.put()), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegOpenKeyExW(HKEY_USERS, bob_key.c_str(), 0, KEY_SET_VALUE, key.put()), ERROR_ACCESS_DENIED);
  // Her own save stays hers.
  EXPECT_TRUE(SecReg_SaveFromDevMode(printer_.get(), filled_dev().get()));
  EXPECT_TRUE(value_of("carol", u"Authentication", u"UserPass"));
}

TEST_F(CredentialStore, AKeyPathTooLongIsRefusedNeverCut) {
  // The fixed part of the path has 29 characters, so this name brings it to 243. With
  // "\Authentication" that makes 258, and with "\Middle Server Setting" 265, one on each side of
  // the limit.
  const std::u16string name(214, u'p');
  ASSERT_NO_FATAL_FAILURE(testing_support::add_test_printer(name, u"test driver"));
  HANDLE raw = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &raw, nullptr));
  UniquePrinter printer(raw);
  std::u16string path;
  ASSERT_TRUE(SecReg_BuildPrinterKeyPath(printer.get(), path));
  EXPECT_EQ(path, u"Software\\ARVELON\\test driver\\" + name);
  UniqueHKey key;
  // 243 characters and "\Authentication" fit; "\Middle Server Setting" does not.
  EXPECT_TRUE(SecReg_OpenAuthenticationKey(printer.get(), key));
  EXPECT_FALSE(SecReg_OpenMiddleServerKey(printer.get(), key));
  // Writing a number goes through the same subkey, so it has to be refused as well.
  EXPECT_FALSE(SecReg_WriteUpdateCount(printer.get(), 3));
  UniqueHKey printer_key;
  ASSERT_EQ(CreateUserRegKey(path.c_str(), printer_key.put()), ERROR_SUCCESS);
  std::vector<std::u16string> subkeys;
  ASSERT_EQ(platform::reg_list(printer_key.get(), &subkeys, nullptr), ERROR_SUCCESS);
  // Listing the subkeys shows that the refused calls left nothing behind, such as a key under a
  // shortened name. The one entry was created by opening the authentication key above.
  EXPECT_EQ(subkeys, std::vector<std::u16string>{u"Authentication"});
}

TEST_F(CredentialStore, MiddleServerNumbersAndAnswers) {
  // "UpdateFlag" counts as 1 until a 4-byte value says otherwise.
  EXPECT_EQ(SecReg_ReadUpdateFlag(printer_.get()), 1u);
  // Two bytes are not a valid number here, so the flag still reads as 1 although the bytes are
  // zero.
  ASSERT_NO_FATAL_FAILURE(put_value(u"Middle Server Setting", u"UpdateFlag", REG_BINARY, {0, 0}));
  EXPECT_EQ(SecReg_ReadUpdateFlag(printer_.get()), 1u);
  ASSERT_TRUE(SecReg_WriteUpdateFlag(printer_.get(), 0));
  EXPECT_EQ(SecReg_ReadUpdateFlag(printer_.get()), 0u);

  // 99 is a marker: a read that finds no value must return false and leave the caller's variable
  // as it was.
  DWORD count = 99;
  EXPECT_FALSE(SecReg_ReadUpdateCount(printer_.get(), &count));
  EXPECT_EQ(count, 99u);
  ASSERT_TRUE(SecReg_WriteUpdateCount(printer_.get(), 5));
  // The two counters get different numbers, 5 and 4, so a mix-up of their value names would show.
  ASSERT_TRUE(SecReg_WriteLastUpdateCount(printer_.get(), 4));
  EXPECT_TRUE(SecReg_ReadUpdateCount(printer_.get(), &count));
  EXPECT_EQ(count, 5u);
  // The output pointer may be null, in which case the return value just tells whether the number
  // is there.
  EXPECT_TRUE(SecReg_ReadLastUpdateCount(printer_.get(), nullptr));
  EXPECT_TRUE(SecReg_ReadLastUpdateCount(printer_.get(), &count));
  EXPECT_EQ(count, 4u);

  BYTE type = 0;
  EXPECT_FALSE(SecReg_ReadAuthType(printer_.get(), &type));
  ASSERT_TRUE(SecReg_WriteAuthType(printer_.get(), 4));
  EXPECT_TRUE(SecReg_ReadAuthType(printer_.get(), &type));
  EXPECT_EQ(type, 4);
  ASSERT_TRUE(SecReg_WriteUserType(printer_.get(), 1));
  // The user type is passed as a small number but stored as a four-byte REG_DWORD, the same form
  // that a full save writes.
  EXPECT_EQ(value_of(platform::login_user_name(), u"Authentication", u"UserType"), dword_bytes(1));

  std::vector<BYTE> answers(kInterimUIBytes), back(kInterimUIBytes);
  // The pattern wraps at 256 and gives neighbouring bytes different values, so shifted or repeated
  // data would not compare equal.
  for (size_t i = 0; i < answers.size(); ++i) answers[i] = static_cast<BYTE>(i * 7);
  // No size is passed, so the buffer must hold at least kInterimUIBytes. The same goes for the
  // reads.
  ASSERT_TRUE(SecReg_WriteInterimUI(printer_.get(), answers.data()));
  EXPECT_TRUE(SecReg_ReadInterimUI(printer_.get(), back.data()));
  EXPECT_EQ(back, answers);
  // The temporary answers are a value of their own, so saving the regular ones does not make them
  // readable.
  EXPECT_FALSE(SecReg_ReadInterimUITmp(printer_.get(), back.data()));
  // The size must match exactly. One byte less and one byte more are both refused, and the zeros
  // in out show that nothing was copied before the refusal.
  for (size_t size : {kInterimUIBytes - 1, kInterimUIBytes + 1}) {
    SCOPED_TRACE(size);
    ASSERT_NO_FATAL_FAILURE(put_value(u"Middle Server Setting", u"InterimUITmp", REG_BINARY, std::vector<BYTE>(size, 1)));
    std::vector<BYTE> out(kInterimUIBytes, 0);
    EXPECT_FALSE(SecReg_ReadInterimUITmp(printer_.get(), out.data()));
    EXPECT_EQ(out, std::vector<BYTE>(kInterimUIBytes, 0));
  }
}

}  // namespace
