// The pieces of the settings export and import on a printer of the test root
// and the compiled model: the result texts through uiproc.so's export, the
// header check, the printer's device options, the LDCol value and the list
// positions an import leaves inside the new lists.
#include "sheet_printer_fixture.h"

#include "support/deliverable.h"

#include <list_positions.h>
#include <per_page_defaults.h>
#include <setting_entry_points.h>
#include <text_utilities.h>

#include <common/records/record_text.h>

#include <platform/le.h>
#include <platform/text.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using GetErrorMsgFn = LPCSTR (*)(int);

class SettingEntryPoints : public SheetPrinterTest {};

TEST_F(SettingEntryPoints, ResultTextsComeFromTheModel) {
  testing_support::Deliverable uiproc("uiproc");
  auto message = uiproc.get<GetErrorMsgFn>("SPRINST_GetErrorMsg");
  ASSERT_TRUE(message);
  // 16 is the first code after the known range of 0 to 15, so its text serves as the reference for
  // unknown codes.
  const std::string unknown = message(16);
  EXPECT_FALSE(unknown.empty());
  EXPECT_EQ(std::string(message(-1)), unknown);  // negative codes are unknown too
  EXPECT_EQ(std::string(message(0x7FFFFFFF)), unknown);
  EXPECT_EQ(std::string(message(0)), "The operation completed successfully.");
  std::vector<std::string> texts;
  for (int code = 0; code <= 15; ++code) {
    // Each returned text is copied into a string before the next call, so the comparisons do not
    // depend on how long the library keeps it.
    texts.push_back(message(code));
    EXPECT_FALSE(texts.back().empty()) << code;
    EXPECT_NE(texts.back(), unknown) << code;
  }
}

TEST_F(SettingEntryPoints, HeaderChecks) {
  ASSERT_NO_FATAL_FAILURE(open_printer(u"test driver"));
  // Taken from the library at run time, so the matching rows hold whatever the user interface
  // language is.
  const std::u16string language = GetUILanguageName();
  std::u16string lower = language;
  for (auto& c : lower) c = platform::ascii_lower(c);
  // 0 accepts the header, 10 stands for another driver, 11 for another language and 13 for another
  // version. The driver name is compared with case, the language without. In the last row driver
  // and language are wrong too, yet the result is 13, so the version is decided first.
  const struct {
    const char* name;
    int version;
    std::u16string_view model, language;
    int result;
  } rows[] = {
      {"this printer", 1, u"test driver", language, 0},
      {"the language in another case", 1, u"test driver", lower, 0},
      {"another driver", 1, u"other driver", language, 10},
      {"the driver in another case", 1, u"Test Driver", language, 10},
      {"another language", 1, u"test driver", u"XX", 11},
      {"version 2", 2, u"test driver", language, 13},
      {"no version (no DriverInfo)", 0, u"", u"", 13},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    SettingHeader header{};
    header.nVersion.set(row.version);
    write_wide_field(header.szModel, row.model);
    write_wide_field(header.szLanguage, row.language);
    EXPECT_EQ(CheckSettingHeader(printer_.get(), header), row.result);
  }
}

TEST_F(SettingEntryPoints, DeviceOptionsOfThePrinterOrTheDefault) {
  ASSERT_NO_FATAL_FAILURE(open_printer());
  DevOption out{};
  // A mark in the output record: the whole-record comparison below would show it if the default
  // were not copied over it.
  out.Vistaweb = 9;
  ASSERT_EQ(ReadDevOptionOrDefault(printer_.get(), &out), 0);
  EXPECT_EQ(std::memcmp(&out, &default_devoption(), sizeof out), 0);

  DevOption whole{};
  whole.Vistaweb = 1;
  whole.OptionCount.set(3);
  ASSERT_EQ(SetPrinterDataW(printer_.get(), u"DevOption", REG_BINARY, reinterpret_cast<const BYTE*>(&whole),
                            sizeof whole),
            ERROR_SUCCESS);
  ASSERT_EQ(ReadDevOptionOrDefault(printer_.get(), &out), 0);
  EXPECT_EQ(std::memcmp(&out, &whole, sizeof out), 0);

  // A value of another size is not this printer's record, a shorter one no
  // more than a longer one (it was once taken and completed with zeros).
  std::vector<BYTE> shorter(600, 0);
  shorter[558] = 1;  // Vistaweb
  std::vector<BYTE> one_short(sizeof(DevOption) - 1, 0);
  std::vector<BYTE> longer(2000, 7);
  // Three wrong sizes: well short, one byte short and too long. Each must give 4. The default is
  // not used here; it answers only for a printer that has no such value.
  for (const std::vector<BYTE>* stored : {&shorter, &one_short, &longer}) {
    SCOPED_TRACE(stored->size());
    ASSERT_EQ(SetPrinterDataW(printer_.get(), u"DevOption", REG_BINARY, stored->data(),
                              static_cast<DWORD>(stored->size())),
              ERROR_SUCCESS);
    // Filled with contents that match neither the stored bytes nor the record saved before, so a
    // partial write would show in the comparison.
    out = whole;
    out.OptionCount.set(9);
    const DevOption before = out;
    EXPECT_EQ(ReadDevOptionOrDefault(printer_.get(), &out), 4);
    EXPECT_EQ(std::memcmp(&out, &before, sizeof out), 0);
  }
}

TEST_F(SettingEntryPoints, LDColFollowsTheInstalledOptionsAndTheCollateKind) {
  const DevOptFeature* features = uiproc_devoption_table();
  ASSERT_TRUE(features);
  // The row index of the feature in the table is also its index in DevOption.Option, which is how
  // the records below change just this option.
  size_t hdd = 0;
  while (features[hdd].head.szKeyword[0] && std::string_view(features[hdd].head.szKeyword) != "OpHDD") ++hdd;
  ASSERT_TRUE(features[hdd].head.szKeyword[0]) << "the model has a hard disk option";
  const DevOption installed = default_devoption();
  ASSERT_EQ(SelectedOptionKeyword(features, &installed, "OpHDD"), "EnaOpHDD");

  DevOption removed = installed;
  removed.Option[hdd].set(0);
  DevOption uncounted = installed;
  // With a count of hdd only the rows 0 to hdd - 1 are counted. The slot itself still holds the
  // installed value, so the result of 0 comes from the count alone.
  uncounted.OptionCount.set(static_cast<uint32_t>(hdd));
  DevOption past_list = installed;
  // Beyond the end of the feature's option list, so no option is selected and the disk counts as
  // not installed.
  past_list.Option[hdd].set(99);
  CollateItem* collate = model().pCollate.get();
  ASSERT_TRUE(collate);
  CollateItem* on = nullptr;
  // The list ends at an empty keyword. Without a break, the last row of value 1 would be the one
  // kept.
  for (CollateItem* c = collate; c->head.szKeyword[0]; ++c)
    if (c->head.nValue == 1) on = c;
  ASSERT_TRUE(on);
  const int32_t kind = on->nCollateKind;
  ASSERT_EQ(kind, 1) << "the model's collate needs a hard disk or memory card";
  // Kind 1 makes the result depend on the hard disk. Kind -1 gives 1 even with the disk removed,
  // and kind 2 gives 0 even with it installed.
  const struct {
    const char* name;
    const DevOption* devoption;
    int32_t kind;
    int value;
  } rows[] = {
      {"hard disk installed", &installed, 1, 1},
      {"hard disk removed", &removed, 1, 0},
      {"hard disk row past the count", &uncounted, 1, 0},
      {"option index past the list", &past_list, 1, 0},
      {"always collates", &removed, -1, 1},
      {"never collates", &installed, 2, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Changes the loaded model itself, because CalcLDColValue takes only the device options and
    // finds the collate row there. The original kind is put back after the loop.
    on->nCollateKind = row.kind;
    EXPECT_EQ(CalcLDColValue(*row.devoption), row.value);
  }
  on->nCollateKind = kind;
  // Without a row of value 1 the result is 0, although the disk is installed and the kind is back
  // to 1. The value is restored at once afterwards.
  on->head.nValue = 2;  // no row of value 1
  EXPECT_EQ(CalcLDColValue(installed), 0);
  on->head.nValue = 1;
}

TEST(ListPositions, StayInsideTheNewLists) {
  // A form position is valid from 0 to forms - 1 and a watermark position from 0 to shared + own -
  // 1. With 3 forms, 3 goes back to 0; with 2 + 2 watermarks, 3 stays and 4 goes back to 0.
  // Without forms the position becomes -1 and the overlay is turned off, while its switch is
  // cleared for op 1 and kept for op 2.
  const struct {
    const char* name;
    int forms, shared, own;
    int16_t form_pos;
    BYTE overlay, overlay_switch, switch_op;
    uint16_t mark_pos;
    BOOL reset;
    int16_t form_after;
    BYTE overlay_after, switch_after;
    uint16_t mark_after;
  } rows[] = {
      {"inside both", 3, 2, 2, 2, 1, 1, 1, 3, FALSE, 2, 1, 1, 3},
      {"form past the list", 3, 2, 2, 3, 1, 1, 1, 0, FALSE, 0, 1, 1, 0},
      {"negative form", 3, 2, 2, -4, 1, 0, 0, 0, FALSE, 0, 1, 0, 0},
      {"no forms, switch of op 1", 0, 2, 2, 1, 1, 1, 1, 0, FALSE, -1, 0, 0, 0},
      {"no forms, switch of op 2", 0, 2, 2, 1, 1, 1, 2, 0, FALSE, -1, 0, 1, 0},
      {"watermark at the end", 1, 2, 2, 0, 0, 0, 0, 4, TRUE, 0, 0, 0, 0},
      {"watermark 65535", 1, 2, 2, 0, 0, 0, 0, 65535, TRUE, 0, 0, 0, 0},
      {"no watermarks", 1, 0, 0, 0, 0, 0, 0, 0, TRUE, 0, 0, 0, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    OEMDEV record{};
    record.nFormListPos.set(row.form_pos);
    record.bOverlay = row.overlay;
    record.bOverlay_Switch = row.overlay_switch;
    record.nOverlay_Switch_op = row.switch_op;
    record.wWmkListPos.set(row.mark_pos);
    // The return value reports only a watermark reset: the rows that correct a form position
    // expect FALSE. An empty watermark list gives TRUE even if the position was 0 already.
    EXPECT_EQ(FixListPositions(row.forms, row.shared, row.own, &record), row.reset);
    EXPECT_EQ(record.nFormListPos.get(), row.form_after);
    EXPECT_EQ(record.bOverlay, row.overlay_after);
    EXPECT_EQ(record.bOverlay_Switch, row.switch_after);
    EXPECT_EQ(record.wWmkListPos.get(), row.mark_after);
  }
}

TEST_F(SettingEntryPoints, PerPageListDefaultsFillOnlyUnnamedLists) {
  InterSheetListRec list{};
  list.nCount = 2;
  // Returns 1 when it fills the list and 0 when a name is already there. The tab settings are
  // three little-endian 32-bit values at offsets 0, 4 and 8.
  ASSERT_EQ(InitPerPageListItem(&list, 3), 1);
  EXPECT_EQ(std::u16string(list.szName), u"Page List 3");
  EXPECT_EQ(load_le<int32_t>(list.TabSetting), 9);
  EXPECT_EQ(load_le<int32_t>(list.TabSetting + 4), 2100);
  EXPECT_EQ(load_le<int32_t>(list.TabSetting + 8), 2970);
  EXPECT_EQ(list.nCount, 2u);  // pages stay
  // Changed by hand so that a second fill would be noticed: it would put the 9 back.
  list.TabSetting[0] = 4;
  EXPECT_EQ(InitPerPageListItem(&list, 5), 0);  // named already: nothing changes
  EXPECT_EQ(std::u16string(list.szName), u"Page List 3");
  EXPECT_EQ(list.TabSetting[0], 4);
  InterSheetListRec unknown{};
  EXPECT_EQ(InitPerPageListItem(&unknown, 11), 1);  // no such list: tab paper only
  EXPECT_EQ(unknown.szName[0], u'\0');
}

}  // namespace
