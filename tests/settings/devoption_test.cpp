// The device option table, the defaults the model data gives DevOption, the
// installed-option test and the administrator's stored default.
#include "settings/model_image.h"
#include "support/temp_root.h"
#include "support/test_printer.h"

#include <common/tables/devoption_table.h>
#include <common/tables/model_info.h>
#include <common/host/printer_devoption.h>
#include <common/host/printer_record.h>

#include <platform/spooler.h>
#include <platform/text.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using settings_test::ModelImage;
using settings_test::OptionDef;
using settings_test::PaperDef;
using settings_test::ShortDef;
using settings_test::TrayDef;

using Model = settings_test::BuiltModel;

// Loads device option tables from small model images built in memory, and checks the rows, the
// DevOption record that each load fills with default positions, and the lookup that tests one
// option against such a record. A record holds positions, not keywords, so it has meaning only
// together with the table it was loaded with. Later tests fill tray and initial settings from
// model sections, then store whole records as binary printer data and read them back. Some tests
// start from a record filled with a marker byte, so that a field the code leaves alone can be told
// from one it sets to zero.
std::vector<ShortDef> options(std::initializer_list<const char*> keywords) {
  std::vector<ShortDef> out;
  // Each row gets the number 0, so the numbers that the table tests expect, such as 3 for the
  // fourth option, come from the row's position and not from the model data.
  for (const char* k : keywords) out.push_back(ShortDef{k, platform::to_utf16(k), 0, {0, 0, 0}});
  return out;
}

std::vector<std::string> keywords_of(const OptionItem* list) {
  std::vector<std::string> out;
  for (const auto& row : table_rows(list)) out.push_back(row.head.szKeyword);
  return out;
}

// A DevOption whose every byte is set, to see what a load leaves alone.
DevOption filled() {
  DevOption d;
  std::memset(&d, 0x5A, sizeof d);
  return d;
}

// Order matters here: index 2 is the option that the interim switch controls, and index 3, the
// default, moves when that one is dropped.
const char* const kAuthOptions[] = {"DevUserAuthentic_Dis", "DevUserAuthentic_Engin", "DevUserAuthentic_InterSV",
                                    "DevUserAuthentic_GeneralSV"};

// The last argument of short_section is the zero-based position of the default. With "Enable" all
// four authentication options stay and the default is 3; with "Disable" the interim one goes and
// the default becomes 2. OpFixSecurePrint names position 1 as its default, yet its options are
// dropped on load, which lets the tests see what happens to a default whose row is gone.
ModelImage authentication_model(const char* interim) {
  ModelImage image;
  image.table_section("FeatureSetting", {{"InterimAuthenticSetting", interim}})
      .short_section("DeviceOption", options({"OpMachine", "DevUserAuthentication", "OpFixSecurePrint"}))
      .short_section("OpMachine", options({"TV6262", "TV6275"}), 1)
      // The default is the fourth entry, behind the interim server.
      .short_section("DevUserAuthentication",
                     options({kAuthOptions[0], kAuthOptions[1], kAuthOptions[2], kAuthOptions[3]}), 3)
      .short_section("OpFixSecurePrint", options({"FixSecurePrint_Off", "FixSecurePrint_On"}), 1);
  return image;
}

TEST(DevOptionTable, FeaturesWithTheirOptionsAndDefaults) {
  Model m(authentication_model("Enable"));
  // Starting from marker bytes proves that the loader writes the count and clears the unused
  // entries itself; a zeroed record would pass without that.
  DevOption defaults = filled();
  DevOptionTable table = LoadDevOptionTable(m.r(), m.info.get(), defaults);
  ASSERT_NE(table, nullptr);
  auto features = table_rows(table.get());
  ASSERT_EQ(features.size(), 3u);
  const DevOptFeature& auth = features[1];
  EXPECT_EQ(auth.head.cbSize, 152u);
  EXPECT_EQ(auth.head.nValue, 1);
  EXPECT_EQ(auth.head.dwFlags, 0u);
  EXPECT_EQ(auth.head.wIconId, 0);
  EXPECT_EQ(std::u16string(platform::from_fixed(std::span<const char16_t>(auth.szDisplay))), u"DevUserAuthentication");
  EXPECT_EQ(keywords_of(auth.pOptions.get()),
            (std::vector<std::string>(std::begin(kAuthOptions), std::end(kAuthOptions))));
  const OptionItem& general = auth.pOptions[3];
  EXPECT_EQ(general.head.nValue, 3);
  EXPECT_EQ(general.head.cbSize, 144u);
  EXPECT_EQ(general.head.wIconId, 32515);
  EXPECT_EQ(auth.pOptions[4].head.cbSize, 144u);  // the end row
  EXPECT_EQ(auth.pOptions[4].head.szKeyword[0], '\0');
  // This model never offers the fixed secure-print options.
  EXPECT_TRUE(table_rows(features[2].pOptions.get()).empty());
  EXPECT_EQ(table.get()[3].head.cbSize, 152u);

  EXPECT_EQ(defaults.OptionCount.get(), 3u);
  EXPECT_EQ(defaults.Option[0].get(), 1u);
  EXPECT_EQ(defaults.Option[1].get(), 3u);
  EXPECT_EQ(defaults.Option[2].get(), 0u);  // its default was dropped
  EXPECT_EQ(defaults.Option[3].get(), 0u);  // cleared, though no feature has it
  EXPECT_EQ(defaults.TraySlot[0].PaperSize.get(), 0x5A5A);  // not this loader's
  FreeDevOptionTable(table);
  EXPECT_EQ(table, nullptr);
}

TEST(DevOptionTable, WithoutTheInterimSwitchItsOptionGoesAndLaterOnesMoveUp) {
  Model m(authentication_model("Disable"));
  DevOption defaults{};
  DevOptionTable table = LoadDevOptionTable(m.r(), m.info.get(), defaults);
  ASSERT_NE(table, nullptr);
  const OptionItem* auth = table.get()[1].pOptions.get();
  EXPECT_EQ(keywords_of(auth),
            (std::vector<std::string>{"DevUserAuthentic_Dis", "DevUserAuthentic_Engin", "DevUserAuthentic_GeneralSV"}));
  EXPECT_EQ(auth[2].head.nValue, 2);
  EXPECT_EQ(defaults.Option[1].get(), 2u);  // the default counts kept rows only

  // No list here has a position 77, so reading 2 afterwards shows that the loader wrote it. The
  // section is found despite the lower-case name, and the interim option is dropped even with no
  // model info passed, since three rows come back.
  uint32_t position = 77;
  auto list = LoadDevOptionList(m.r(), nullptr, "devuserauthentication", &position);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(table_rows(list.get()).size(), 3u);
  EXPECT_EQ(position, 2u);
  EXPECT_EQ(LoadDevOptionList(m.r(), nullptr, "NoSuchFeature", &position), nullptr);
}

TEST(DevOptionTable, SeventyFeaturesGiveSeventyRowsAndSixtyFourDefaults) {
  ModelImage image;
  std::vector<ShortDef> features;
  for (int i = 0; i < 70; ++i) features.push_back(ShortDef{"Feature" + std::to_string(i), u"", 0, {0, 0, 0}});
  image.short_section("DeviceOption", features);
  for (int i = 0; i < 70; ++i) image.short_section("Feature" + std::to_string(i), options({"Off", "On"}), 1);
  Model m(image);
  DevOption defaults{};
  DevOptionTable table = LoadDevOptionTable(m.r(), m.info.get(), defaults);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table_rows(table.get()).size(), 70u);
  // The record has room for 64 defaults, so the count is cut to that while the table keeps all 70
  // rows. A loop up to OptionCount thus stays inside Option.
  EXPECT_EQ(defaults.OptionCount.get(), 64u);
  for (size_t i = 0; i < 64; ++i) EXPECT_EQ(defaults.Option[i].get(), 1u) << i;
  // The 65th feature has no entry, so it is never selected.
  EXPECT_TRUE(IsDevOptionSelected(defaults, table.get(), "Feature63", "On"));
  // "Off" is asked for because it is position 0: a lookup that treated a missing entry as zero
  // would answer true here.
  EXPECT_FALSE(IsDevOptionSelected(defaults, table.get(), "Feature64", "Off"));
}

TEST(DevOptionTable, AMissingFeatureSectionLeavesNoTable) {
  ModelImage missing;
  // OpMachine comes first and is complete, with default 1, while OpHDD has no section. A loader
  // that stored defaults as it went would leave 1 in Option[0]; the zeros below show that a
  // failure on a later feature leaves nothing of the earlier ones.
  missing.short_section("DeviceOption", options({"OpMachine", "OpHDD"})).short_section("OpMachine", options({"A", "B"}), 1);
  Model m(missing);
  DevOption defaults = filled();
  EXPECT_EQ(LoadDevOptionTable(m.r(), m.info.get(), defaults), nullptr);
  EXPECT_EQ(defaults.OptionCount.get(), 0u);
  for (const auto& o : defaults.Option) EXPECT_EQ(o.get(), 0u);  // no half-written defaults
  Model none(ModelImage().short_section("OpMachine", options({"A"})));
  EXPECT_EQ(LoadDevOptionTable(none.r(), none.info.get(), defaults), nullptr);
}

TEST(DevOptionTable, SelectedOptionComparesExactly) {
  Model m(authentication_model("Enable"));
  DevOption record{};
  DevOptionTable table = LoadDevOptionTable(m.r(), m.info.get(), record);
  ASSERT_NE(table, nullptr);
  // The load gave position 3; with 1 the selected option is DevUserAuthentic_Engin. OpMachine
  // keeps its default of 1, hence TV6275 below. For OpFixSecurePrint the record holds 0, but its
  // list has no rows, so position 0 matches nothing.
  record.Option[1] = 1;
  const struct {
    const char* feature;
    const char* option;
    bool want;
  } cases[] = {
      {"DevUserAuthentication", "DevUserAuthentic_Engin", true},
      {"devuserauthentication", "DevUserAuthentic_Engin", false},
      {"DevUserAuthentication", "devuserauthentic_engin", false},
      {"DevUserAuthentication", "DevUserAuthentic_Dis", false},
      {"OpMachine", "TV6275", true},
      {"OpMachine", "TV6262", false},
      {"OpFixSecurePrint", "FixSecurePrint_Off", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.feature) + " " + c.option);
    EXPECT_EQ(IsDevOptionSelected(record, table.get(), c.feature, c.option), c.want);
  }
  EXPECT_FALSE(IsDevOptionSelected(record, nullptr, "OpMachine", "TV6275"));
}

TEST(DevOptionDefaults, TrayMediaAndInitialSettings) {
  PaperDef letter{"Letter", u"Letter", 1, 2159, 2794};
  PaperDef a4{"A4", u"A4", 9, 2100, 2970};
  ModelImage image;
  // The 1 makes A4 the default paper, used when the caller names none. Of the 0x102 given for
  // MPP_On the slots keep the low byte, which is 2.
  image.paper_section({letter, a4}, 1)
      .tray_section("MediaType", {TrayDef{"MT_Plain", u"Plain", 257, 0, ""}})
      .option_section("MediaWeight", {{"MW_Auto", u"Auto", 0, ""}})  // zero: the slots keep theirs
      .option_section("MediaColor", {{"MC_White", u"White", 258, ""}})
      .option_section("MediaPrePunched", {{"MPP_On", u"On", 0x102, ""}})
      .short_section("AutoAcquisition", {ShortDef{"On", u"On", 1, {}}})
      .short_section("ConfirmFaxNumber", {ShortDef{"Off", u"Off", 0, {}}});
  Model m(image);
  DevOption d = filled();
  LoadTrayAndInitialDefaults(m.r(), "letter", d);
  for (const DevTraySlot& slot : d.TraySlot) {
    EXPECT_EQ(slot.PaperSize.get(), 1);
    EXPECT_EQ(slot.PaperType.get(), 257);
    EXPECT_EQ(slot.PaperWeight.get(), 0x5A5A);
    EXPECT_EQ(slot.PaperColor.get(), 258);
    EXPECT_EQ(slot.PaperPrePunched, 2);
    EXPECT_EQ(slot.PaperDir.get(), 0x5A5A);
    EXPECT_EQ(slot.szTray[0], 0x5A);
  }
  EXPECT_EQ(d.AutoAcquisition.get(), 1);
  // A zero from this section is stored, unlike the zero MediaWeight, which leaves 0x5A5A in the
  // slots.
  EXPECT_EQ(d.ConfirmFaxNumber.get(), 0);
  EXPECT_EQ(d.EMFSpool.get(), 0x5A5A);  // no section
  EXPECT_EQ(d.EncryptionKey.get(), 0x5A5A);

  LoadTrayAndInitialDefaults(m.r(), std::nullopt, d);
  EXPECT_EQ(d.TraySlot[9].PaperSize.get(), 9);
  // Zero defaults, and sections the model lacks, leave the record as it is.
  const DevOption before = filled();
  DevOption after = filled();
  LoadTrayAndInitialDefaults(Model(ModelImage().option_section("MediaWeight", {{"MW", u"", 0, ""}})).r(), "A4", after);
  EXPECT_EQ(std::memcmp(&after, &before, sizeof after), 0);
}

// Installs the printer before each test. If that fails, ASSERT_NO_FATAL_FAILURE makes SetUp fail
// as well and the test body does not run, so no test goes on to open a printer that is not there.
class StoredDefault : public testing_support::RootTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(testing_support::install_test_printer(kPrinter)); }
  static constexpr char16_t kPrinter[] = u"devoption printer";
};

TEST_F(StoredDefault, OnlyAWholeRecordReplacesTheBuiltInDefault) {
  HANDLE raw = nullptr;
  PRINTER_DEFAULTSW administer{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(kPrinter, &raw, &administer));
  UniquePrinter printer(raw);
  // The marker 1 tells the built-in default from a stored value. default_devoption hands out a
  // reference, so the change outlasts this statement and the test clears the record at its end.
  default_devoption().AutoAcquisition = 1;
  EXPECT_EQ(ReadDefaultDevOption(printer.get()).AutoAcquisition.get(), 1);  // no value yet

  // The extra byte lets the same buffer supply a value one byte too long, 973, as well as those of
  // 971 and 972 bytes.
  std::vector<BYTE> stored(kDevOptionSize + 1, 0);
  stored[560] = 7;  // AutoAcquisition
  for (size_t size : {size_t{971}, size_t{973}, size_t{0}}) {
    SCOPED_TRACE(size);
    ASSERT_EQ(SetPrinterDataW(printer.get(), u"DefaultDevOption", REG_BINARY, stored.data(), static_cast<DWORD>(size)),
              ERROR_SUCCESS);
    EXPECT_EQ(ReadDefaultDevOption(printer.get()).AutoAcquisition.get(), 1);
  }
  ASSERT_EQ(SetPrinterDataW(printer.get(), u"DefaultDevOption", REG_BINARY, stored.data(), kDevOptionSize),
            ERROR_SUCCESS);
  const DevOption read = ReadDefaultDevOption(printer.get());
  EXPECT_EQ(read.AutoAcquisition.get(), 7);
  EXPECT_EQ(std::memcmp(&read, stored.data(), kDevOptionSize), 0);
  default_devoption() = DevOption{};
}

TEST_F(StoredDefault, PrinterRecordsAreReadOnlyAtTheirExactSize) {
  HANDLE raw = nullptr;
  PRINTER_DEFAULTSW administer{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(kPrinter, &raw, &administer));
  UniquePrinter printer(raw);
  auto read = read_printer_record<DevOption>(printer.get(), u"DevOption");
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().win32_code(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  read = read_printer_record<DevOption>(nullptr, u"DevOption");
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().win32_code(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

  DevOption record{};
  record.Vistaweb = 1;
  record.Option[63].set(5);  // the last field but the reserved bytes
  ASSERT_EQ(write_printer_record(printer.get(), u"DevOption", record), static_cast<DWORD>(ERROR_SUCCESS));
  read = read_printer_record<DevOption>(printer.get(), u"DevOption");
  ASSERT_TRUE(read);
  EXPECT_EQ(std::memcmp(&*read, &record, sizeof record), 0);
  DWORD type = 0, needed = 0;
  std::vector<BYTE> stored(kDevOptionSize + 1);
  ASSERT_EQ(GetPrinterDataW(printer.get(), u"DevOption", &type, stored.data(), kDevOptionSize + 1, &needed),
            static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
  EXPECT_EQ(needed, kDevOptionSize);

  // A wrong size gives ERROR_INVALID_DATA, unlike a missing value. Empty, one byte short and one
  // byte long all count as wrong, so nothing is padded or cut to fit.
  for (DWORD size : {DWORD{0}, DWORD{1}, kDevOptionSize - 1, kDevOptionSize + 1, DWORD{4096}}) {
    SCOPED_TRACE(size);
    std::vector<BYTE> other(size, 0x5A);
    ASSERT_EQ(SetPrinterDataW(printer.get(), u"DevOption", REG_BINARY, other.data(), size),
              static_cast<DWORD>(ERROR_SUCCESS));
    read = read_printer_record<DevOption>(printer.get(), u"DevOption");
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().win32_code(), static_cast<DWORD>(ERROR_INVALID_DATA));
  }
}

}  // namespace
