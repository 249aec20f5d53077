// The stored watermark lists of a printer of the test root: the shared list
// in printer data, the user's list and display order in the user's key,
// written whole and read back, and damaged values read as no list.
#include "sheet_printer_fixture.h"

#include <watermark_lists.h>

#include <common/records/record_text.h>

#include <platform/registry.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks that watermark lists and their display order survive storage in printer data and in the
// user's registry key. The tests store records with the list writers, read them back and compare
// them byte for byte or as short text rows. A shared list is written by printer name but read
// through an open handle, so the fixture opens the printer first; the user's list and order go by
// printer and driver name. Damage is planted with SetPrinterDataW, after a good list is in place.
constexpr char16_t kPrinter[] = u"Sheet Printer";
constexpr char16_t kDriver[] = u"test driver";

// The record starts zeroed, so the bytes not set here are known and whole records can be compared
// with memcmp.
WMInfo mark(const char* key, std::u16string_view title) {
  WMInfo w{};
  write_ansi_field(w.szKey, key);
  write_wide_field(w.szWmkTitle, title);
  w.nAngle.set(-45);
  return w;
}

// Puts each row into one string such as "own O1/Own one", so that origin, key, name and position
// are compared together.
std::vector<std::string> keys_of(const std::vector<WMOrder>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows)
    out.push_back((r.bPublic.get() ? "shared " : "own ") + std::string(read_ansi_field(r.szKey)) + "/" +
                  platform::to_utf8(read_wide_field(r.szName)));
  return out;
}

class WatermarkLists : public SheetPrinterTest {
 protected:
  void SetUp() override {
    SheetPrinterTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(open_printer(kDriver));
  }
};

TEST_F(WatermarkLists, ListsAreWrittenWholeAndReadBack) {
  const std::vector<WMInfo> three = {mark("A", u"Alpha"), mark("B", u"Beta"), mark("C", u"Gamma")};
  const std::vector<WMInfo> one = {mark("Z", u"Zeta")};
  ASSERT_TRUE(WritePrinterWMarkList(kPrinter, three));
  ASSERT_TRUE(WritePrinterWMarkList(kPrinter, one));  // the longer list's records go
  auto shared = ReadPrinterWMarkList(printer_.get());
  ASSERT_EQ(shared.size(), 1u);
  EXPECT_EQ(std::memcmp(&shared[0], &one[0], sizeof(WMInfo)), 0);
  DWORD type = 0, needed = 0;
  BYTE probe[4];
  // Four bytes are too few for a record, so a WaterMark2 left from the list of three would give
  // ERROR_MORE_DATA, not ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(GetPrinterDataW(printer_.get(), u"WaterMark2", &type, probe, 4, &needed), ERROR_FILE_NOT_FOUND);

  ASSERT_TRUE(WriteUserWMarkList(kPrinter, kDriver, three));
  ASSERT_TRUE(WriteUserWMarkList(kPrinter, kDriver, {three.data(), 2}));
  const auto own = ReadUserWMarkList(kPrinter, kDriver);
  ASSERT_EQ(own.size(), 2u);
  EXPECT_EQ(std::memcmp(own.data(), three.data(), 2 * sizeof(WMInfo)), 0);
  EXPECT_TRUE(ReadUserWMarkList(kPrinter, u"other driver").empty());
}

TEST_F(WatermarkLists, DamagedListsReadAsNone) {
  const std::vector<WMInfo> two = {mark("A", u"Alpha"), mark("B", u"Beta")};
  const struct {
    const char* name;
    std::u16string value;
    std::vector<BYTE> bytes;
  } damage[] = {
      {"a huge count", u"WMInfoCnt", {0x00, 0x28, 0x6B, 0xEE}},
      {"a count past the records", u"WMInfoCnt", {3, 0, 0, 0}},
      {"a short record", u"WaterMark2", std::vector<BYTE>(400)},
      {"a long record", u"WaterMark1", std::vector<BYTE>(500)},
  };
  // Each round stores two good records again, because the damage of the round before is still
  // there. One bad value then drops the whole list: a count of 3 finds no WaterMark3, and 400 and
  // 500 bytes miss the record size on either side.
  for (const auto& d : damage) {
    SCOPED_TRACE(d.name);
    ASSERT_TRUE(WritePrinterWMarkList(kPrinter, two));
    ASSERT_EQ(ReadPrinterWMarkList(printer_.get()).size(), 2u);
    ASSERT_EQ(SetPrinterDataW(printer_.get(), d.value.c_str(), REG_BINARY, const_cast<BYTE*>(d.bytes.data()),
                              static_cast<DWORD>(d.bytes.size())),
              ERROR_SUCCESS);
    EXPECT_TRUE(ReadPrinterWMarkList(printer_.get()).empty());
  }
}

TEST_F(WatermarkLists, AWatermarkWhoseTextNoTicketCarriesIsLeftOut) {
  // A shared watermark an administrator stored with a control character
  // kept every user who chose it from printing; the lists leave it out and
  // keep the others.
  std::vector<WMInfo> marks = {mark("A", u"Alpha"), mark("B", u"Beta"), mark("C", u"Gamma")};
  // The text of B and the font name of C each get a character that is refused. Unlike a damaged
  // value, this costs only the record itself.
  write_wide_field(marks[1].szWmkStr, u"Bad\u0001Text");
  write_wide_field(marks[2].szFontName, u"Font\uFFFF");
  ASSERT_TRUE(WritePrinterWMarkList(kPrinter, marks));
  ASSERT_TRUE(WriteUserWMarkList(kPrinter, kDriver, marks));
  for (const auto& read : {ReadPrinterWMarkList(printer_.get()), ReadUserWMarkList(kPrinter, kDriver)}) {
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(std::memcmp(&read[0], &marks[0], sizeof(WMInfo)), 0);
  }
}

TEST_F(WatermarkLists, OrderKeepsNamedRowsAndAddsTheRest) {
  const std::vector<WMInfo> shared = {mark("S1", u"Shared one"), mark("S2", u"Shared two")};
  const std::vector<WMInfo> own = {mark("", u"Untitled"), mark("O1", u"Own one")};
  std::vector<WMOrder> stored;
  auto row = [](const char* key, std::u16string_view name, bool pub) {
    WMOrder r{};
    write_ansi_field(r.szKey, key);
    write_wide_field(r.szName, name);
    r.bPublic.set(pub ? 1 : 0);
    return r;
  };
  stored.push_back(row("O1", u"", false));
  stored.push_back(row("Gone", u"", false));  // names no watermark any more
  stored.push_back(row("S2", u"", true));
  stored.push_back(row("", u"Untitled", false));
  stored.push_back(row("O1", u"", true));  // a shared row for an own key
  ASSERT_TRUE(WriteWMarkOrderList(kPrinter, kDriver, stored));
  // O1 and S2 are found by key and the row without a key by its title. Gone matches nothing, and
  // the last row asks for a shared O1, which does not exist, so both fall out. S1, named by no
  // row, is added at the end.
  const auto rows = ReadWMarkOrderList(kPrinter, kDriver, shared, own);
  EXPECT_EQ(keys_of(rows), (std::vector<std::string>{"own O1/Own one", "shared S2/Shared two", "own /Untitled",
                                                      "shared S1/Shared one"}));

  // A shorter order replaces the longer one whole.
  ASSERT_TRUE(WriteWMarkOrderList(kPrinter, kDriver, {stored.data(), 1}));
  EXPECT_EQ(keys_of(ReadWMarkOrderList(kPrinter, kDriver, {}, own)),
            (std::vector<std::string>{"own O1/Own one", "own /Untitled"}));
}

}  // namespace
