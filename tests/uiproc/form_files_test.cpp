// What the form file dialog reads and remembers: a form file's shown name,
// the folder last used per user and printer, and device rows whose names
// hold a comma.
#include "sheet_printer_fixture.h"

#include <form_files.h>
#include <form_lists.h>
#include <printer_key_name.h>

#include <common/records/record_text.h>

#include <platform/identity.h>
#include <platform/registry.h>
#include <platform/root.h>
#include <platform/text.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

namespace {

constexpr char16_t kPrinter[] = u"Sheet Printer";
constexpr char16_t kDriver[] = u"test driver";

class FormFiles : public SheetPrinterTest {
 protected:
  void SetUp() override {
    SheetPrinterTest::SetUp();
    // A fatal assertion inside open_printer only returns from open_printer, so this macro is what
    // stops SetUp when the printer can't be opened.
    ASSERT_NO_FATAL_FAILURE(open_printer(kDriver));
  }
  // The buffer is one character longer than the 260 the dialog works with, and it starts full of
  // '#'. A missing terminator or a write to index 260 therefore shows up.
  std::u16string initial_dir() {
    std::array<char16_t, 261> folder;
    folder.fill(u'#');
    GetFormInitialDir(nullptr, kPrinter, kDriver, folder.data());
    // EXPECT is used because a function that returns a value can't hold gtest's ASSERT macros.
    EXPECT_NE(std::find(folder.begin(), folder.begin() + 260, u'\0'), folder.begin() + 260);
    EXPECT_EQ(folder[260], u'#');
    return folder.data();
  }
};

TEST_F(FormFiles, TheShownNameIsTheAnsiNameElseTheWideOne) {
  const struct {
    const char* name;
    const char* ansi;
    std::u16string wide;
    std::u16string shown;
  } rows[] = {
      {"both", "Invoice", u"Wide", u"Invoice"},
      {"wide only", "", u"Rechnung \u00fcber", u"Rechnung \u00fcber"},
      {"ANSI in the code page", "Caf\xe9", u"", u"Caf\u00e9"},
  };
  // The first row shows the ANSI name winning over a wide one. In the last row the single byte
  // 0xE9 must come back as U+00E9, so the ANSI name has to go through the code page.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    FormFileHeader h{};
    write_ansi_field(h.szFormName, row.ansi);
    write_wide_field(h.wszFormName, row.wide);
    EXPECT_EQ(FormFileHeaderName(h), row.shown);
  }
  // Names that fill their fields are read within them.
  FormFileHeader full{};
  // Neither field has a terminator now. The reader must stop at the field's 64 characters or it
  // would run on into whatever follows.
  std::memset(full.szFormName, 'A', sizeof full.szFormName);
  for (auto& c : full.wszFormName) c.set(u'W');
  EXPECT_EQ(FormFileHeaderName(full), std::u16string(64, u'A'));
  std::memset(full.szFormName, 0, sizeof full.szFormName);
  EXPECT_EQ(FormFileHeaderName(full), std::u16string(64, u'W'));
}

TEST_F(FormFiles, TheFolderRoundTripsAndDefaultsToTheProfile) {
  const auto profile = platform::user_profile_dir(platform::effective_user_name());
  ASSERT_TRUE(profile);
  EXPECT_EQ(initial_dir(), platform::os_path(*profile)) << "nothing remembered";
  ASSERT_TRUE(SetFormInitialDir(nullptr, kPrinter, kDriver, u"/data/forms"));
  EXPECT_EQ(initial_dir(), u"/data/forms");
  {
    // The folder remembered above must not leak to another printer name under the same driver.
    std::array<char16_t, 260> other{};
    GetFormInitialDir(nullptr, u"Other Printer", kDriver, other.data());
    EXPECT_NE(std::u16string(other.data()), u"/data/forms") << "another printer has its own";
  }
  // More than 259 characters is no folder of the dialog's.
  ASSERT_TRUE(SetFormInitialDir(nullptr, kPrinter, kDriver, std::u16string(300, u'f').c_str()));
  EXPECT_EQ(initial_dir(), platform::os_path(*profile));
  // The slash and 258 letters make 259 characters, which with the terminator exactly fill 260.
  // This is the longest folder that is read back.
  ASSERT_TRUE(SetFormInitialDir(nullptr, kPrinter, kDriver, (u"/" + std::u16string(258, u'f')).c_str()));
  EXPECT_EQ(initial_dir().size(), 259u);
  EXPECT_FALSE(SetFormInitialDir(nullptr, kPrinter, kDriver, nullptr));
}

TEST_F(FormFiles, ACommaInADeviceFormNameKeepsItsLocation) {
  DevFormListPtr list = OpenDevFormList(nullptr, kPrinter, kDriver);
  ASSERT_TRUE(list);
  DevFormNode* node = AddDevFormItem(list.get(), "C03", 4);
  ASSERT_TRUE(node);
  write_ansi_field(node->szFormName, "Acme, Inc.");
  // SaveDevFormList leaves out nodes that are not registered, so without this the reopened list
  // would be empty.
  node->bRegistered = 1;
  ASSERT_TRUE(SaveDevFormList(list.get()));
  // Dropping the list first means the checks below see what was stored, not the nodes still in
  // memory.
  list.reset();
  list = OpenDevFormList(nullptr, kPrinter, kDriver);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->nodes.size(), 1u);
  // The name comes back cut at its comma. Stored whole, it would make " Inc." the third field,
  // which reads as location 0 instead of 4.
  EXPECT_EQ(read_ansi_field(list->nodes.front().szFormName), "Acme");
  EXPECT_EQ(list->nodes.front().dwSrcType, 4u);
}

}  // namespace
