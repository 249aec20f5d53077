// A new printer's shared watermarks through uiproc.so's exports, as the UI
// plug-in seeds them at initialisation: the model's presets once, nothing
// over a stored list, nothing without the printer or the rights, and no count
// left behind by a write that failed. And the store's edges: record sizes,
// order rows with a gap, a printer connection's two subkeys.
#include "sheet_printer_fixture.h"
#include "support/deliverable.h"
#include "support/test_printer.h"

#include <printer_key_name.h>
#include <watermark_lists.h>

#include <common/records/record_text.h>

#include <platform/registry.h>
#include <platform/root.h>
#include <platform/spooler.h>
#include <platform/users.h>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Runs the seeding exports of the built uiproc library against a printer in the test root, and
// checks the result with the list functions and direct registry calls. The seeding tests load the
// library, look up an export by name and then look at what is in printer data, since the return
// value tells only part of the outcome. The store tests need no export: they write a good list or
// order, alter single values underneath it and read it again. Both fixtures open the printer
// before a test body uses its handle.
constexpr char16_t kPrinter[] = u"Sheet Printer";
constexpr char16_t kDriver[] = u"test driver";
using SeedW = BOOL (*)(LPCWSTR);
using SeedA = BOOL (*)(LPCSTR);

WMInfo mark(const char* key, std::u16string_view title) {
  WMInfo w{};
  write_ansi_field(w.szKey, key);
  write_wide_field(w.szWmkTitle, title);
  return w;
}

class WatermarkSeed : public testing_support::RootTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(testing_support::install_test_printer(kPrinter));
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(kPrinter, printer_.put(), &all));
  }
  // Runs even when an ASSERT ended the test early, so a user name set to guest does not stay
  // behind.
  void TearDown() override { platform::set_current_user_name(""); }

  std::vector<std::string> stored_titles() {
    std::vector<std::string> titles;
    for (const WMInfo& w : ReadPrinterWMarkList(printer_.get()))
      titles.push_back(platform::to_utf8(read_wide_field(w.szWmkTitle)));
    return titles;
  }
  // The probe holds 4 bytes, enough for the count but not for a record. ERROR_MORE_DATA therefore
  // also means that the value exists; without it every stored record would look absent.
  bool has_value(const char16_t* name) {
    DWORD type = 0, needed = 0;
    BYTE probe[4];
    const DWORD rc = GetPrinterDataW(printer_.get(), name, &type, probe, sizeof probe, &needed);
    return rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA;
  }
  // Every later insert of the named value into the store fails.
  void fail_writes_of(const char* value) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((root_.path() / "registry.db").c_str(), &db), SQLITE_OK);
    // The trigger is kept in the database file, so it also stops inserts made through other
    // connections. RAISE(ABORT) undoes the insert and hands its caller an error.
    const std::string sql = std::string("CREATE TRIGGER forced_failure BEFORE INSERT ON reg_values WHEN NEW.name = '") +
                            value + "' BEGIN SELECT RAISE(ABORT, 'forced'); END;";
    // EXPECT rather than ASSERT, so that the connection is still closed when this fails.
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }

  UniquePrinter printer_;
};

// Compared as a whole vector, so the number and order of the presets count as well as their
// titles.
const std::vector<std::string> kModelTitles = {"Confidential", "Draft", "Copy", "Top Secret", "Urgent"};

TEST_F(WatermarkSeed, ANewPrinterGetsTheModelsPresetsOnce) {
  testing_support::Deliverable uiproc("uiproc");
  const auto seed = uiproc.get<SeedW>("Prc_RegDefWMarkW");
  ASSERT_TRUE(seed);
  EXPECT_NE(seed(kPrinter), 0);
  EXPECT_EQ(stored_titles(), kModelTitles);
  const auto seeded = ReadPrinterWMarkList(printer_.get());
  ASSERT_EQ(seeded.size(), 5u);
  EXPECT_EQ(read_ansi_field(seeded[0].szKey), "WM_Confidential");

  // Five or more stored, two stored: the administrator's list stays.
  const std::vector<WMInfo> seven(7, mark("", u"Own"));
  const std::vector<WMInfo> two = {mark("", u"First"), mark("", u"Second")};
  for (const auto* list : {&seven, &two}) {
    ASSERT_TRUE(WritePrinterWMarkList(kPrinter, *list));
    EXPECT_NE(seed(kPrinter), 0);
    EXPECT_EQ(ReadPrinterWMarkList(printer_.get()).size(), list->size());
  }
  // Seven records were stored before the two, so a WaterMark3 here would be either a leftover of
  // the longer list or a preset added to the shorter one.
  EXPECT_FALSE(has_value(u"WaterMark3"));
}

TEST_F(WatermarkSeed, TheAnsiExportSeedsToo) {
  testing_support::Deliverable uiproc("uiproc");
  const auto seed = uiproc.get<SeedA>("Prc_RegDefWMarkA");
  ASSERT_TRUE(seed);
  EXPECT_NE(seed("Sheet Printer"), 0);
  EXPECT_EQ(stored_titles(), kModelTitles);
  EXPECT_EQ(seed(nullptr), 0);
}

TEST_F(WatermarkSeed, NothingIsWrittenWhenItCannotBeWhole) {
  testing_support::Deliverable uiproc("uiproc");
  const auto seed = uiproc.get<SeedW>("Prc_RegDefWMarkW");
  ASSERT_TRUE(seed);
  EXPECT_EQ(seed(u"No Such Printer"), 0);
  EXPECT_EQ(seed(nullptr), 0);

  // Makes sure the account exists, so that the refusal below comes from missing rights and not
  // from an unknown user.
  ASSERT_TRUE(platform::user_info("guest"));
  platform::set_current_user_name("guest");
  EXPECT_EQ(seed(kPrinter), 0) << "an ordinary user may not open the printer for all access";
  platform::set_current_user_name("");
  EXPECT_FALSE(has_value(u"WMInfoCnt"));

  // The third record fails: neither the count nor the records before it stay.
  ASSERT_NO_FATAL_FAILURE(fail_writes_of("WaterMark3"));
  // Of the five presets, two can be stored before WaterMark3 is refused, so the seed has records
  // of its own to take back.
  EXPECT_NE(seed(kPrinter), 0) << "the printer opened; the failed seed is not the caller's to see";
  EXPECT_FALSE(has_value(u"WMInfoCnt"));
  EXPECT_FALSE(has_value(u"WaterMark1"));
}

class WatermarkStore : public SheetPrinterTest {
 protected:
  void SetUp() override {
    SheetPrinterTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(open_printer(kDriver));
  }
};

// A record is 449 bytes, and a shared one must have exactly that size. A private one may lack the
// last byte, bMultiStamp, which then reads as zero, but 450 bytes are refused in both places.
TEST_F(WatermarkStore, RecordSizes) {
  const std::vector<WMInfo> one = {mark("A", u"Alpha")};
  const struct {
    const char* name;
    bool shared;
    size_t bytes;
    bool reads;
  } cases[] = {
      {"shared, one byte short", true, 448, false}, {"shared, one byte long", true, 450, false},
      {"private, one byte short", false, 448, true}, {"private, one byte long", false, 450, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> bytes(c.bytes, 0);
    std::memcpy(bytes.data(), &one[0], std::min(c.bytes, sizeof(WMInfo)));
    // Index 447 is the last byte of the shortest buffer, so the mark shows that a 448-byte record
    // is read to its very end.
    bytes[447] = 0x5A;  // bFstPg
    if (c.shared) {
      ASSERT_TRUE(WritePrinterWMarkList(kPrinter, one));
      ASSERT_EQ(SetPrinterDataW(printer_.get(), u"WaterMark1", REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size())),
                ERROR_SUCCESS);
      EXPECT_EQ(ReadPrinterWMarkList(printer_.get()).size(), c.reads ? 1u : 0u);
      continue;
    }
    ASSERT_TRUE(WriteUserWMarkList(kPrinter, kDriver, one));
    // The bytes go straight into the key that holds the user's list, because WriteUserWMarkList
    // takes only whole records.
    const UniqueHKey key = CreatePrinterUserKey(kPrinter, kDriver);
    ASSERT_EQ(RegSetValueExW(key.get(), u"WaterMark1", 0, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
    const auto own = ReadUserWMarkList(kPrinter, kDriver);
    ASSERT_EQ(own.size(), c.reads ? 1u : 0u);
    if (!c.reads) continue;
    EXPECT_EQ(read_wide_field(own[0].szWmkTitle), u"Alpha");
    EXPECT_EQ(own[0].bFstPg, 0x5A);
    EXPECT_EQ(own[0].bMultiStamp, 0) << "the missing byte reads as zero";
  }
}

TEST_F(WatermarkStore, OrderRowsEndAtTheFirstGap) {
  const std::vector<WMInfo> shared = {mark("S0", u"s0"), mark("S1", u"s1"), mark("S2", u"s2"), mark("S3", u"s3")};
  std::vector<WMOrder> rows(4);
  for (size_t n = 0; n < 4; ++n) {
    const size_t pick = 3 - n;  // stored in reverse
    write_ansi_field(rows[n].szKey, read_ansi_field(shared[pick].szKey));
    rows[n].bPublic.set(1);
  }
  ASSERT_TRUE(WriteWMarkOrderList(kPrinter, kDriver, rows));
  const UniqueHKey order = CreatePrinterUserKey(kPrinter, kDriver, u"WMOrder");
  // Row numbers start at 00 and the rows were stored as S3, S2, S1, S0, so this removes the row
  // for S1 and leaves WMOrder03 behind the gap.
  ASSERT_EQ(RegDeleteValueW(order.get(), u"WMOrder02"), ERROR_SUCCESS);
  std::vector<std::string> keys;
  for (const WMOrder& r : ReadWMarkOrderList(kPrinter, kDriver, shared, {}))
    keys.emplace_back(read_ansi_field(r.szKey));
  EXPECT_EQ(keys, (std::vector<std::string>{"S3", "S2", "S0", "S1"})) << "rows 0 and 1, then the rest in list order";
}

// A backslash separates registry keys, so a connection name cannot be one key name. For
// \\server\printer the server goes into the path and the printer is a subkey below it. Both are
// opened here without being created, which shows that the write made them.
TEST_F(WatermarkStore, AConnectionNameGivesServerAndPrinterKeys) {
  ASSERT_TRUE(WriteUserWMarkList(u"\\\\server\\printer", kDriver, std::vector<WMInfo>{mark("", u"Own")}));
  UniqueHKey server, printer;
  const std::u16string base = printer_user_key_path(kDriver, u"server");
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, base.c_str(), 0, KEY_READ, server.put()), ERROR_SUCCESS);
  ASSERT_EQ(RegOpenKeyExW(server.get(), u"printer", 0, KEY_READ, printer.put()), ERROR_SUCCESS);
  EXPECT_EQ(ReadUserWMarkList(u"\\\\server\\printer", kDriver).size(), 1u);
}

}  // namespace
