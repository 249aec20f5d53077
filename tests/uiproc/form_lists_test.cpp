// The user's overlay form lists of a printer of the test root: the form file
// header check, host lists that drop forms whose file went, device rows with
// their three fields, and saves that replace the stored rows whole.
#include "sheet_printer_fixture.h"

#include <form_lists.h>
#include <printer_key_name.h>

#include <common/records/record_text.h>

#include <platform/registry.h>
#include <platform/text.h>
#include <platform/utf8.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr char16_t kPrinter[] = u"Sheet Printer";
constexpr char16_t kDriver[] = u"test driver";

// A form file: the header's first `bytes` bytes (version as given), then an
// archive stand-in.
std::u16string write_form(const std::filesystem::path& path, uint16_t version, size_t bytes, const char* name) {
  // Zeroed, so the fields not set below are written as zeros.
  FormFileHeader h{};
  std::memcpy(h.dwMagic, kFormMagic, 4);
  h.wVersion.set(version);
  // The size recorded is 224 even when fewer bytes are written, so a cut file still claims a whole
  // header.
  h.wHeaderSize.set(224);
  write_ansi_field(h.szFormName, name);
  write_wide_field(h.wszFormName, u"wide");
  // Opening truncates, so a test can write the same path again and again. The stream closes on
  // return, and the caller finds the bytes on disk.
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&h), static_cast<std::streamsize>(bytes));
  return platform::to_utf16(path.string());
}

class FormLists : public SheetPrinterTest {
 protected:
  void SetUp() override {
    SheetPrinterTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(open_printer(kDriver));
  }
  // The caller owns the key it gets. A handle taken from it with get() is good only while that
  // UniqueHKey lives.
  UniqueHKey key() { return CreatePrinterUserKey(kPrinter, kDriver); }
  // Stores the rows as Form1, Form2 and so on, with the count as a separate value. Rows left by an
  // earlier call beyond the new ones are not removed. Call it under ASSERT_NO_FATAL_FAILURE, as
  // its assertions only leave this helper.
  void set_rows(const std::vector<std::u16string>& rows, DWORD count) {
    const UniqueHKey k = key();
    for (size_t n = 0; n < rows.size(); ++n) {
      const std::u16string name = u"Form" + platform::to_utf16(std::to_string(n + 1));
      // The size is in bytes and includes the terminator: "D04" is stored as (3 + 1) * 2 = 8
      // bytes.
      ASSERT_EQ(RegSetValueExW(k.get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(rows[n].c_str()),
                               static_cast<DWORD>((rows[n].size() + 1) * 2)),
                ERROR_SUCCESS);
    }
    ASSERT_EQ(RegSetValueExW(k.get(), u"FormCount", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), 4),
              ERROR_SUCCESS);
  }
  // The stored rows as the list's save leaves them ("" for a missing one).
  std::vector<std::u16string> stored(DWORD upto) {
    const UniqueHKey k = key();
    std::vector<std::u16string> rows;
    for (DWORD n = 1; n <= upto; ++n) {
      char16_t text[600] = {};
      // Set afresh for each row because the query overwrites it. Holding back 2 of the 1200 bytes
      // keeps the last character zero, so the text ends even if the stored value has no
      // terminator.
      DWORD size = sizeof text - 2;
      const std::u16string name = u"Form" + platform::to_utf16(std::to_string(n));
      rows.emplace_back(RegQueryValueExW(k.get(), name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(text),
                                         &size) == ERROR_SUCCESS
                            ? text
                            : u"");
    }
    return rows;
  }
  DWORD stored_count() {
    DWORD count = 0, size = 4;
    // The temporary key lives until the end of this statement, long enough for the query. If the
    // value is missing, count stays 0.
    RegQueryValueExW(key().get(), u"FormCount", nullptr, nullptr, reinterpret_cast<BYTE*>(&count), &size);
    return count;
  }
};

TEST_F(FormLists, FormFileHeaderByVersion) {
  const auto dir = root_.path();
  const struct {
    const char* name;
    uint16_t version;
    size_t bytes;
    BOOL valid;
  } rows[] = {
      {"version 2 whole", 2, 224, TRUE},
      {"version 1, 96 bytes", 1, 96, TRUE},
      {"version 2 cut short", 2, 200, FALSE},
      {"version 3", 3, 224, FALSE},
      {"version 1 cut short", 1, 95, FALSE},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::u16string path = write_form(dir / "form.vfo", row.version, row.bytes, "Invoice");
    FormFileHeader header;
    // The fill is not zero, so the empty wide name expected for version 1 can only come from the
    // reader clearing it.
    std::memset(&header, 0x55, sizeof header);
    ASSERT_EQ(ReadFormFileHeader(path.c_str(), &header), row.valid);
    // What a refused file leaves in the header is not checked.
    if (!row.valid) continue;
    EXPECT_EQ(read_ansi_field(header.szFormName), "Invoice");
    // Version 1 has no wide name: the buffer's tail is cleared.
    EXPECT_EQ(read_wide_field(header.wszFormName), row.version == 2 ? u"wide" : u"");
  }
  // The length is right but the magic is not, so the length can't be the reason for the refusal.
  // The temporary stream closes at the end of the statement, before the file is read.
  std::ofstream(dir / "bad.vfo", std::ios::binary) << std::string(224, 'X');
  FormFileHeader header{};
  EXPECT_FALSE(ReadFormFileHeader(platform::to_utf16((dir / "bad.vfo").string()).c_str(), &header));
  EXPECT_FALSE(ReadFormFileHeader(u"/no/such/form.vfo", &header));
}

TEST_F(FormLists, HostListDropsFormsThatWentAndSavesWhole) {
  const auto dir = root_.path();
  std::vector<std::u16string> paths;
  for (int i = 0; i < 5; ++i)
    paths.push_back(write_form(dir / ("f" + std::to_string(i) + ".vfo"), 2, 224, "F"));
  ASSERT_NO_FATAL_FAILURE(set_rows(paths, 5));
  // The file goes while its row and the count of 5 stay in the registry. Opening the list must
  // skip row 2 and keep the others in order.
  std::filesystem::remove(dir / "f1.vfo");
  HostFormListPtr list = OpenHostFormList(nullptr, kPrinter, kDriver);
  ASSERT_TRUE(list);
  std::vector<std::u16string> seen;
  for (const auto& node : list->nodes) seen.push_back(node.szPath);
  EXPECT_EQ(seen, (std::vector<std::u16string>{paths[0], paths[2], paths[3], paths[4]}));

  // Replaced by two entries: the count is 2 and rows 3 to 5 are gone.
  while (!list->nodes.empty()) ASSERT_TRUE(RemoveHostFormItem(list.get(), &list->nodes.front()));
  // A path with no file behind it is refused, so the list is still empty when the two real forms
  // are added.
  EXPECT_FALSE(AddHostFormItem((dir / "missing.vfo").u16string().c_str(), list.get()));
  // The forms are added in the reverse of their old order, which shows that the rows are saved in
  // list order.
  ASSERT_TRUE(AddHostFormItem(paths[4].c_str(), list.get()));
  ASSERT_TRUE(AddHostFormItem(paths[0].c_str(), list.get()));
  ASSERT_TRUE(SaveHostFormList(list.get()));
  // The list is given up to the close here and must not be used afterwards.
  EXPECT_TRUE(CloseHostFormList(std::move(list)));
  EXPECT_EQ(stored_count(), 2u);
  // Rows 3 to 5 are read directly, past the count of 2, to prove that the old values were deleted
  // and not just left uncounted.
  EXPECT_EQ(stored(5), (std::vector<std::u16string>{paths[4], paths[0], u"", u"", u""}));
  EXPECT_FALSE(RemoveHostFormItem(nullptr, nullptr));
}

TEST_F(FormLists, DeviceRowsTheirFieldsAndUniqueness) {
  // Six rows give five nodes. Name and location together identify a form, case aside, so "a01" at
  // 2 repeats the first row and is dropped, while "A01" at 3 stays. "Tray" is no number and reads
  // as 0. The comma inside "Acme, Inc." makes " Inc." the third field, which is 0 as well. "D04"
  // has neither form name nor location.
  ASSERT_NO_FATAL_FAILURE(set_rows({u"A01,Invoice,2", u"a01,Copy,2", u"A01,Other place,3", u"B02,Letter,Tray",
                                    u"C03,Acme, Inc.,4", u"D04"},
                                   6));
  DevFormListPtr list = OpenDevFormList(nullptr, kPrinter, kDriver);
  ASSERT_TRUE(list);
  std::vector<std::string> seen;
  for (const auto& node : list->nodes)
    seen.push_back(std::string(read_ansi_field(node.szFname)) + "|" + std::string(read_ansi_field(node.szFormName)) +
                   "|" + std::to_string(node.dwSrcType) + (node.bRegistered ? "" : " unregistered"));
  EXPECT_EQ(seen, (std::vector<std::string>{"A01|Invoice|2", "A01|Other place|3", "B02|Letter|0", "C03|Acme|0",
                                            "D04||0"}));

  EXPECT_FALSE(AddDevFormItem(list.get(), "a01", 2));  // there already, case aside
  // A file name of 50 characters is cut to 40. The new node is not registered, which matters for
  // the save below.
  DevFormNode* added = AddDevFormItem(list.get(), std::string(50, 'N').c_str(), 5);
  ASSERT_TRUE(added);
  EXPECT_EQ(read_ansi_field(added->szFname), std::string(40, 'N'));
  // "Tray" was read as location 0, so that is the location to search with. The result must be the
  // list's own node, not a copy.
  EXPECT_EQ(FindDevFormItem(list.get(), "b02", 0), &*std::next(list->nodes.begin(), 2));
  // Not registered: not stored.
  ASSERT_TRUE(RemoveDevFormItem(list.get(), &list->nodes.front()));
  ASSERT_TRUE(SaveDevFormList(list.get()));
  // Five nodes read, one added, one removed and one unregistered leave four rows.
  EXPECT_EQ(stored_count(), 4u);
  // Rows are written anew from the nodes, so "Tray" becomes 0 and "D04" gains its two separators.
  // Rows 5 and 6 of the old six are gone.
  EXPECT_EQ(stored(6), (std::vector<std::u16string>{u"A01,Other place,3", u"B02,Letter,0", u"C03,Acme,0", u"D04,,0",
                                                    u"", u""}));
  char16_t field[260];
  // The copy stops at 259 characters to leave room for the terminator in a 260 character field.
  // The result is the number of characters copied, so the comma in the next check is not counted.
  EXPECT_EQ(SplitFormListField(std::u16string(300, u'x'), field), 259);
  EXPECT_EQ(SplitFormListField(u"ab,cd", field), 2);
  EXPECT_EQ(std::u16string(field), u"ab");
}

}  // namespace
