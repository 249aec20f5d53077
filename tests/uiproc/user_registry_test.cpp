// The per-user key of a printer: whose profile it lands in, how a printer
// name becomes its key name, and the per-page lists, switches and stored
// defaults kept there and in printer data.
#include "support/temp_root.h"
#include "support/test_printer.h"

#include <inter_sheet_list.h>
#include <printer_values.h>
#include <uiproc_tables.h>
#include <printer_key_name.h>

#include <platform/registry.h>
#include <platform/root.h>
#include <platform/security.h>
#include <platform/spooler.h>
#include <platform/text.h>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>

namespace {

using testing_support::RootTest;

// EXPECT rather than ASSERT, because a function that returns a value cannot use the fatal form. An
// unknown user therefore marks the test failed and yields an empty SID, and the caller carries on
// with a path that starts at the backslash.
std::u16string sid_of(const std::string& user) {
  auto info = platform::user_info(user);
  EXPECT_TRUE(info);
  return info ? info->sid : std::u16string();
}

// Opens for reading without creating, so a check does not bring the key into being. Any failure
// counts as absent, a refused access as much as a missing key.
bool key_exists(HKEY root, const std::u16string& path) {
  UniqueHKey k;
  return RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, k.put()) == ERROR_SUCCESS;
}

// Base of the registry tests: a temporary root with three users known by name, the login user, bob
// and carol, so that each has a SID to build HKEY_USERS paths from.
class UserKeyTest : public RootTest {
 protected:
  void SetUp() override {
    // The empty name clears a user chosen with set_current_user_name, so the test starts as the
    // login user.
    platform::set_current_user_name("");
    ASSERT_TRUE(platform::user_info(platform::login_user_name()));  // the root's administrator
    ASSERT_TRUE(platform::user_info("bob"));
    ASSERT_TRUE(platform::user_info("carol"));
  }
  // The chosen name outlives the test object. Without this reset a test that ran as carol would
  // leave the next one acting as her.
  void TearDown() override { platform::set_current_user_name(""); }
};

TEST_F(UserKeyTest, KeysLandInTheProfileOfTheTokensUser) {
  const std::u16string path = u"Software\\ARVELON\\Drv\\Prn";
  // No thread token: the process user's profile, below HKEY_USERS.
  {
    UniqueHKey k;
    ASSERT_EQ(CreateUserRegKey(path.c_str(), k.put()), ERROR_SUCCESS);
    EXPECT_TRUE(key_exists(HKEY_USERS, sid_of(platform::login_user_name()) + u"\\" + path));
    // Checked before anything is done as bob, so a key created in the wrong profile cannot be
    // mistaken for one made by the impersonating thread.
    EXPECT_FALSE(key_exists(HKEY_USERS, sid_of("bob") + u"\\" + path));
  }
  // A thread impersonating bob (as the spooler does for a client) reaches
  // bob's profile, and only that thread does.
  auto token = platform::open_user_token("bob");
  ASSERT_TRUE(token);
  // Impersonation belongs to the calling thread, so it runs on a thread of its own and the main
  // thread keeps the process user's identity. The join has to come before CloseHandle, since the
  // lambda uses the token by reference.
  std::thread([&] {
    ASSERT_TRUE(ImpersonateLoggedOnUser(*token));
    UniqueHKey k;
    EXPECT_EQ(CreateUserRegKey(u"Software\\ARVELON\\Drv\\Bob", k.put()), ERROR_SUCCESS);
    RevertToSelf();
  }).join();
  CloseHandle(*token);
  // Both profiles are looked at: the key must be in bob's and must not also have appeared in the
  // process user's.
  EXPECT_TRUE(key_exists(HKEY_USERS, sid_of("bob") + u"\\Software\\ARVELON\\Drv\\Bob"));
  EXPECT_FALSE(key_exists(HKEY_USERS, sid_of(platform::login_user_name()) + u"\\Software\\ARVELON\\Drv\\Bob"));
  // A null path opens the profile's root.
  UniqueHKey top;
  EXPECT_EQ(CreateUserRegKey(nullptr, top.put()), ERROR_SUCCESS);
  EXPECT_EQ(CreateUserRegKey(path.c_str(), nullptr), ERROR_INVALID_PARAMETER);
}

TEST_F(UserKeyTest, AnotherUsersHiveIsRefusedToAnOrdinaryUser) {
  // From here the process acts as carol. Her own profile must still work, which shows that the
  // refusal below concerns bob's key and not registry access in general.
  platform::set_current_user_name("carol");
  UniqueHKey own;
  ASSERT_EQ(CreateUserRegKey(u"Software\\ARVELON\\Drv\\Prn", own.put()), ERROR_SUCCESS);
  EXPECT_TRUE(key_exists(HKEY_USERS, sid_of("carol") + u"\\Software\\ARVELON\\Drv\\Prn"));
  UniqueHKey other;
  const std::u16string bob_key = sid_of("bob") + u"\\Software\\ARVELON";
  EXPECT_EQ(RegCreateKeyExW(HKEY_USERS, bob_key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, other.put(), nullptr),
            ERROR_ACCESS_DENIED);
  // Nor can carol get a token to act as bob.
  EXPECT_FALSE(platform::open_user_token("bob"));
}

// GetUserSidText takes the buffer's room through its length argument, in characters with the NUL
// included, and gives the needed count back the same way. The steps go from no buffer, to one a
// character short, to one that fits exactly.
TEST_F(UserKeyTest, SidTextAsksForItsLengthFirst) {
  HANDLE raw = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw));
  Unique<HANDLE, &CloseHandle> token(raw);
  const std::u16string expected = sid_of(platform::login_user_name());
  DWORD length = 0;
  EXPECT_EQ(GetUserSidText(token.get(), nullptr, &length), ERROR_INSUFFICIENT_BUFFER);
  // The extra one is the NUL: a SID text of 40 characters would ask for 41.
  EXPECT_EQ(length, expected.size() + 1);
  std::u16string text(length, u'?');
  // Room for the text but not for its NUL must be refused, not filled with an unterminated string.
  length = static_cast<DWORD>(expected.size());  // one short
  EXPECT_EQ(GetUserSidText(token.get(), text.data(), &length), ERROR_INSUFFICIENT_BUFFER);
  length = static_cast<DWORD>(text.size());
  EXPECT_EQ(GetUserSidText(token.get(), text.data(), &length), ERROR_SUCCESS);
  // The string's own size counts the NUL written into it, so it is cut at the first NUL through
  // c_str before comparing.
  EXPECT_EQ(std::u16string(text.c_str()), expected);
  EXPECT_EQ(GetUserSidText(token.get(), text.data(), nullptr), ERROR_INVALID_PARAMETER);
}

TEST(SidText, FormatsTheStandardForm) {
  const struct {
    // The six authority bytes are most significant first. 00 00 12 34 56 78 is 0x12345678, printed
    // as 305419896; once either of the first two bytes is set, all six are printed as twelve
    // hexadecimal digits.
    BYTE authority[6];
    std::vector<DWORD> subs;
    const char16_t* text;
  } cases[] = {
      {{0, 0, 0, 0, 0, 5}, {21, 2718281828u, 3141592653u, 1414213562u, 1001}, u"S-1-5-21-2718281828-3141592653-1414213562-1001"},
      {{0, 0, 0, 0, 0, 1}, {0}, u"S-1-1-0"},
      {{0, 0, 0x12, 0x34, 0x56, 0x78}, {}, u"S-1-305419896"},  // low four bytes as one decimal number
      {{0, 1, 0, 0, 0, 0}, {7}, u"S-1-0x000100000000-7"},       // a top byte set: hexadecimal
      {{0xab, 0, 0, 0, 0, 0x0c}, {}, u"S-1-0xab000000000c"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::to_utf8(c.text));
    // Builds a binary SID by hand: a revision byte, a count byte, six authority bytes, then four
    // bytes for each subauthority. Five subauthorities take 28 bytes; with none there is still
    // room for one, giving 12 bytes, while the count byte says 0.
    std::vector<BYTE> sid(8 + 4 * std::max<size_t>(c.subs.size(), 1));
    sid[0] = 1;
    sid[1] = static_cast<BYTE>(c.subs.size());
    std::memcpy(&sid[2], c.authority, 6);
    // Subauthorities are copied in the machine's own byte order, unlike the authority above them.
    for (size_t i = 0; i < c.subs.size(); ++i) std::memcpy(&sid[8 + 4 * i], &c.subs[i], 4);
    EXPECT_EQ(format_sid_text(sid.data()), c.text);
  }
}

TEST_F(UserKeyTest, PrinterNamesMapToKeyNames) {
  // A client-side-rendering connection names its driver in a machine key.
  {
    UniqueHKey k;
    ASSERT_EQ(platform::reg_open_path(u"HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Print\\Providers\\"
                                      u"Client Side Rendering Print Provider\\Servers\\srv\\Printers\\prn",
                                      KEY_ALL_ACCESS, true, k.put()),
              ERROR_SUCCESS);
    // The mapped name takes this driver name in place of the connection's printer name, so srv\prn
    // comes out as srv\Office Laser.
    const auto v = testing_support::sz_bytes(u"Office Laser");
    ASSERT_EQ(RegSetValueExW(k.get(), u"Printer Driver", 0, REG_SZ, reinterpret_cast<const BYTE*>(v.data()),
                             static_cast<DWORD>(v.size())),
              ERROR_SUCCESS);
  }
  // The two lengths on either side of the limit: 259 characters leave room for the NUL, 260 do
  // not.
  const std::u16string n259(259, u'p'), n260(260, u'p');
  const struct {
    const char* what;
    std::u16string name;
    // Null means no prefix. A prefix counts as present when it is followed by a backslash,
    // whatever its case, and the name then keeps its own spelling. Added to 255 characters, host
    // and its backslash make 260, one too many.
    const char16_t* prefix;
    LONG result;
    // Compared for the successful rows alone; the empty strings in the failing rows are
    // placeholders and say nothing about the buffer's content.
    std::u16string mapped;
  } cases[] = {
      {"plain", u"Office", nullptr, ERROR_SUCCESS, u"Office"},
      {"connection", u"\\\\srv\\prn", nullptr, ERROR_SUCCESS, u"srv\\prn"},
      {"csr", u"CSR|srv\\prn", nullptr, ERROR_SUCCESS, u"srv\\Office Laser"},
      {"csr after backslashes", u"\\\\CSR|srv\\prn", nullptr, ERROR_SUCCESS, u"srv\\Office Laser"},
      {"csr without printer", u"CSR|abc", nullptr, ERROR_INVALID_PARAMETER, u""},
      {"csr of an unknown connection", u"CSR|srv\\other", nullptr, ERROR_FILE_NOT_FOUND, u""},
      {"259 characters", n259, nullptr, ERROR_SUCCESS, n259},
      {"260 characters", n260, nullptr, ERROR_INSUFFICIENT_BUFFER, u""},
      {"prefix added", u"Office", u"host", ERROR_SUCCESS, u"host\\Office"},
      {"prefix already there", u"HOST\\Office", u"host", ERROR_SUCCESS, u"HOST\\Office"},
      {"prefix without its backslash", u"hostOffice", u"host", ERROR_SUCCESS, u"host\\hostOffice"},
      {"prefix makes it too long", n259.substr(0, 255), u"host", ERROR_INSUFFICIENT_BUFFER, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    char16_t out[kPrinterKeyChars];
    // Filler without a NUL, so that a result left unterminated, or one left over from the previous
    // row, cannot pass for a good one.
    std::fill(std::begin(out), std::end(out), u'#');
    EXPECT_EQ(MapPrinterKeyName(c.name.c_str(), c.prefix, out), c.result);
    if (c.result == ERROR_SUCCESS) {
      EXPECT_EQ(std::u16string(out), c.mapped);
    }
  }
  EXPECT_EQ(MapPrinterKeyName(nullptr, nullptr, nullptr), ERROR_INVALID_PARAMETER);
}

TEST_F(UserKeyTest, ConnectionDriverValueEndsInsideTheBuffer) {
  UniqueHKey k;
  ASSERT_EQ(platform::reg_open_path(u"HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Print\\Providers\\"
                                    u"Client Side Rendering Print Provider\\Servers\\s\\Printers\\p",
                                    KEY_ALL_ACCESS, true, k.put()),
            ERROR_SUCCESS);
  // Stored without its NUL, and then long enough to fill the room.
  const std::u16string fits(10, u'd'), too_long(258, u'd');
  // The driver name is written after the server name and a backslash, which take two characters
  // here. Ten more fit easily; 258 more make 260, leaving no place for the NUL.
  char16_t out[kPrinterKeyChars];
  for (const auto& [value, result] : {std::pair{fits, ERROR_SUCCESS}, std::pair{too_long, ERROR_MORE_DATA}}) {
    // The byte size covers the characters alone, so the registry holds a REG_SZ value with no
    // terminator and the reader has to supply it.
    ASSERT_EQ(RegSetValueExW(k.get(), u"Printer Driver", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.data()),
                             static_cast<DWORD>(value.size() * 2)),
              ERROR_SUCCESS);
    // Refilled in each round. Otherwise the NUL written by the first round would satisfy the
    // search below in the second.
    std::fill(std::begin(out), std::end(out), u'#');
    EXPECT_EQ(MapPrinterKeyName(u"CSR|s\\p", nullptr, out), static_cast<LONG>(result));
    if (result == ERROR_SUCCESS) {
      EXPECT_EQ(std::u16string(out), u"s\\" + fits);
    }
    // Checked after the failure too: a caller that ignores the result must still find a terminated
    // string.
    EXPECT_NE(std::find(std::begin(out), std::end(out), u'\0'), std::end(out));
  }
}

// The per-page lists of printer "Prn" of driver "Drv".
class InterSheetTest : public UserKeyTest {
 protected:
  static constexpr char16_t kPrinter[] = u"Prn";
  static constexpr char16_t kDriver[] = u"Drv";

  // Spelled out below HKEY_USERS from the login user's SID, so the tests reach the lists without
  // going through the functions they check.
  std::u16string list_path(int n) const {
    return sid_of(platform::login_user_name()) + u"\\Software\\ARVELON\\Drv\\Prn\\InterSheetList" +
           platform::to_utf16(std::to_string(n));
  }
  // Writes one value straight into a list's key, creating the key if needed. Values already there
  // stay, so successive calls build up a list, and a later test step sees what earlier ones
  // stored.
  void put(int list, const char16_t* name, DWORD type, const void* data, size_t size) {
    UniqueHKey k;
    ASSERT_EQ(RegCreateKeyExW(HKEY_USERS, list_path(list).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, k.put(),
                              nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(k.get(), name, 0, type, static_cast<const BYTE*>(data), static_cast<DWORD>(size)),
              ERROR_SUCCESS);
  }
  void put_count(int list, DWORD count) { put(list, u"ISPageListNum", REG_DWORD, &count, 4); }
  // Page value names count from 1, while pPages counts from 0: the value ending in 1 becomes entry
  // 0.
  void put_page(int list, int u, BYTE fill) {
    std::vector<BYTE> page(kInterSheetPageBytes, fill);
    put(list, (u"ISPageListData" + platform::to_utf16(std::to_string(u))).c_str(), REG_BINARY, page.data(),
        page.size());
  }
  // Each page is filled with its own byte, fill plus its index, so swapped or repeated pages show
  // up in a comparison. With no pages pPages stays null.
  static std::unique_ptr<InterSheetListRec> make_list(const char16_t* name, uint32_t pages, BYTE fill) {
    auto rec = std::make_unique<InterSheetListRec>();
    platform::copy_to_fixed(std::span<char16_t>(rec->szName), name);
    rec->nCount = pages;
    if (pages) rec->pPages = std::make_unique<InterSheetPage[]>(pages);
    for (uint32_t i = 0; i < pages; ++i) std::memset(rec->pPages[i].data, fill + i, kInterSheetPageBytes);
    std::memset(rec->TabSetting, fill, kInterSheetTabBytes);
    return rec;
  }
};

TEST_F(InterSheetTest, CountIsWhatIsStoredNotWhatIsClaimed) {
  put_page(1, 1, 0x11);
  // The claimed count is untrusted input. For the wrapping row, 0x00722C9A is 7482522; times 574
  // bytes a page that is 4294967628, which leaves 332 in 32 bits, less than a single page.
  const struct {
    const char* what;
    DWORD claimed;
    int stored;
    uint32_t count;
  } cases[] = {
      {"three claimed, one stored", 3, 1, 1},
      {"a count no allocation could hold", 0xFFFFFFFFu, 2, 2},
      {"a count whose 32-bit byte size wraps", 0x00722C9Au, 2, 2},
      {"zero", 0, 2, 0},
  };
  // The order of the rows matters. Pages are added and not removed, so the row with one stored
  // page must run before those that store a second; the last row shows that a count of zero wins
  // over pages that exist.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    put_count(1, c.claimed);
    for (int u = 1; u <= c.stored; ++u) put_page(1, u, static_cast<BYTE>(0x10 + u));
    auto rec = ReadInterSheetList(kPrinter, kDriver, 1);
    ASSERT_TRUE(rec);
    ASSERT_EQ(rec->nCount, c.count);
    // Byte 573 is the last of a 574-byte page, so this shows that the page was read to its end as
    // well as in its right place.
    for (uint32_t i = 0; i < rec->nCount; ++i) EXPECT_EQ(rec->pPages[i].data[573], 0x11 + i);
  }
  // The pages past the largest list are never read.
  put_count(1, 1200);
  // Pages 1 and 2 are left from the loop above, which makes 1001 in an unbroken row. The list must
  // therefore end at kInterSheetMaxPages and not at a gap.
  for (int u = 3; u <= 1001; ++u) put_page(1, u, 0x22);
  auto rec = ReadInterSheetList(kPrinter, kDriver, 1);
  ASSERT_TRUE(rec);
  EXPECT_EQ(rec->nCount, kInterSheetMaxPages);
}

TEST_F(InterSheetTest, NameEndsInsideItsField) {
  const std::u16string long_name(17, u'N');  // no room for the NUL
  // Stored as binary, 17 characters with no terminator. The field keeps 16 of them and a NUL.
  put(2, u"InterSheetListName", REG_BINARY, long_name.data(), long_name.size() * 2);
  auto rec = ReadInterSheetList(kPrinter, kDriver, 2);
  ASSERT_TRUE(rec);
  EXPECT_EQ(std::u16string(rec->szName), std::u16string(16, u'N'));
  // A missing key is an empty list, not a failure.
  auto empty = ReadInterSheetList(kPrinter, kDriver, 9);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->nCount, 0u);
  EXPECT_EQ(empty->szName[0], u'\0');
}

TEST_F(InterSheetTest, WriteAndReadBack) {
  // Both rounds write the same list, and the order is deliberate: the empty list comes second and
  // has to replace the count of three already stored.
  for (uint32_t pages : {3u, 0u}) {
    SCOPED_TRACE(pages);
    auto rec = make_list(u"Chapters", pages, 0x40);
    ASSERT_EQ(WriteInterSheetList(kPrinter, kDriver, 3, rec.get()), 1);
    auto back = ReadInterSheetList(kPrinter, kDriver, 3);
    ASSERT_TRUE(back);
    EXPECT_EQ(std::u16string(back->szName), u"Chapters");
    EXPECT_EQ(back->nCount, pages);
    for (uint32_t i = 0; i < pages; ++i) EXPECT_EQ(std::memcmp(back->pPages[i].data, rec->pPages[i].data, 574), 0);
    EXPECT_EQ(std::memcmp(back->TabSetting, rec->TabSetting, 36), 0);
  }
  // The count 0 write still stored the name, the count and the tab block.
  UniqueHKey k;
  ASSERT_EQ(RegOpenKeyExW(HKEY_USERS, list_path(3).c_str(), 0, KEY_READ, k.put()), ERROR_SUCCESS);
  // Starts at 7 so that a query which wrote nothing could not look like a stored zero.
  DWORD count = 7, size = 4;
  ASSERT_EQ(RegQueryValueExW(k.get(), u"ISPageListNum", nullptr, nullptr, reinterpret_cast<LPBYTE>(&count), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(WriteInterSheetList(kPrinter, kDriver, 3, nullptr), 0);
}

TEST_F(InterSheetTest, WriteKilledHalfWayLeavesTheOldList) {
  auto old_list = make_list(u"Old", 2, 0x50);
  ASSERT_EQ(WriteInterSheetList(kPrinter, kDriver, 4, old_list.get()), 1);
  // The write must be cut off by the death of its process, so a child does it and the parent
  // afterwards reads what the registry kept.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Dies after the name and the first page of the new list are written.
    int rows = 0;
    platform::registry_testing::set_write_observer([&rows] {
      // _exit ends the child on the spot, without destructors or exit handlers that might tidy up
      // the half-done write. Status 7 tells this death from the 0 below, which would mean the
      // write finished before a second row was seen.
      if (++rows == 2) _exit(7);
    });
    auto new_list = make_list(u"New", 5, 0x60);
    WriteInterSheetList(kPrinter, kDriver, 4, new_list.get());
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 7);
  auto back = ReadInterSheetList(kPrinter, kDriver, 4);
  ASSERT_TRUE(back);
  EXPECT_EQ(std::u16string(back->szName), u"Old");
  // The old list has two pages and the new one five, so the count, the name and the fill bytes
  // each show whether any part of the new list came through.
  ASSERT_EQ(back->nCount, 2u);
  EXPECT_EQ(back->pPages[0].data[0], 0x50);
  EXPECT_EQ(back->pPages[1].data[0], 0x51);
}

class PrinterValuesTest : public UserKeyTest {
 protected:
  void SetUp() override {
    // The base must run first, since it settles which user the process acts as before the printer
    // is installed and opened.
    UserKeyTest::SetUp();
    testing_support::install_test_printer(u"Office");
    ASSERT_TRUE(OpenPrinterW(u"Office", printer_.put(), nullptr));
  }
  UniquePrinter printer_;
};

TEST_F(PrinterValuesTest, DefaultRecordOnlyAtItsExactSize) {
  // The fixture's handle is opened without asking for any access. Storing printer data is done
  // through a second handle that asks for full access, and reading goes through the plain one.
  PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
  UniquePrinter writer;
  ASSERT_TRUE(OpenPrinterW(u"Office", writer.put(), &admin));
  // One byte short, exact, one byte over, and empty. Only 7288 bytes are accepted as a record; a
  // longer value is refused, not cut down.
  for (const auto& [size, read] : {std::pair{7287u, 0}, std::pair{7288u, 1}, std::pair{7289u, 0}, std::pair{0u, 0}}) {
    SCOPED_TRACE(size);
    std::vector<BYTE> bytes(size, 0x5A);
    ASSERT_EQ(SetPrinterDataW(writer.get(), u"DefaultOEMDEV", REG_BINARY, bytes.data(), size), ERROR_SUCCESS);
    std::vector<BYTE> out(sizeof(OEMDEV), 0);
    EXPECT_EQ(ReadDefaultOEMDEV(printer_.get(), reinterpret_cast<OEMDEV*>(out.data())), read);
    // The buffer began as zeros, so a zero here means a refused value was not partly copied into
    // it.
    EXPECT_EQ(out[100], read ? 0x5A : 0);
    // With no buffer the call only reports whether a usable record is stored, by the same size
    // rule.
    EXPECT_EQ(ReadDefaultOEMDEV(printer_.get(), nullptr), read);
  }
}

TEST_F(PrinterValuesTest, SpreadsheetSwitchFromTheUsersKeyElseTheModel) {
  auto info = std::make_unique<ModelInfo>();
  // The model's default is 1 and the user's value below is 0, so each answer can have come from
  // one source only.
  info->nExcelJobCtrlDefault = 1;
  set_uiproc_model_info(std::move(info));
  EXPECT_EQ(GetExcelJobCtrl(printer_.get()), 1u);
  UniqueHKey k;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\ARVELON\\test driver\\Office", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, k.put(), nullptr),
            ERROR_SUCCESS);
  // A stored zero is a choice of its own and must override the model, not be treated as a missing
  // value.
  const DWORD off = 0;
  ASSERT_EQ(RegSetValueExW(k.get(), u"ExcelJobCtrl", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&off), 4),
            ERROR_SUCCESS);
  EXPECT_EQ(GetExcelJobCtrl(printer_.get()), 0u);
  // The model information is process-wide and would otherwise remain for later tests.
  set_uiproc_model_info(nullptr);
}

}  // namespace
