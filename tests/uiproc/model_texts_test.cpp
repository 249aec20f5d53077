// Texts that code takes one by one from the model data: versions (from the
// model data, the job-command template file and the driver family's common
// file), favourite names, labels and list columns, the version page's notice
// lines, the settings export and import results and the device-login
// messages.
#include "settings/model_image.h"
#include "support/deliverable.h"
#include "support/temp_root.h"

#include <devapi_messages.h>
#include <setting_error_texts.h>
#include <single_texts.h>
#include <ui_text_tables.h>
#include <version_texts.h>

#include <common/records/cmd_records.h>

#include <platform/text.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace {

using settings_test::ModelImage;

std::u16string text(std::span<const char16_t> field) { return std::u16string(platform::from_fixed(field)); }

// Has to return void, because ASSERT_TRUE leaves by a plain return. A failed write therefore ends
// this helper but not the calling test, which goes on with the failure recorded.
void write_file(const std::filesystem::path& path, const std::vector<std::byte>& bytes) {
  // Opening a link for writing would empty and refill the file it leads to; with the link removed,
  // the stream creates a file of its own.
  std::filesystem::remove(path);  // the root's driver folder holds links to the build's files
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(f.good()) << path;
}

// A job-command template file: its own 40-byte section records, each with
// its text items. cut_at, when given, ends the file there.
struct CmdSectionDef {
  std::string name;
  std::vector<std::pair<std::string, std::string>> items;
};
// Lays out an 8-byte header with the file size at 4, then for each section its record and info,
// its 16-byte item records and their texts. Links are offsets from the file's start: a section has
// its first item at 32, the next section at 36 and the item count at 40; an item has its key at 0,
// its text at 8 and the next item at 12.
std::vector<std::byte> command_file(const std::vector<CmdSectionDef>& sections, size_t cut_at = 0) {
  std::vector<unsigned char> out(8);
  // Asks for the buffer anew on each call, since appending can move it. For the same reason places
  // in the file are kept as offsets, not pointers.
  auto put32 = [&](size_t at, uint32_t v) { store_le<uint32_t>(out.data() + at, v); };
  auto append = [&](const void* p, size_t n) {
    const size_t at = out.size();
    out.resize(at + n);
    std::memcpy(out.data() + at, p, n);
    return at;
  };
  std::vector<size_t> records;
  for (const auto& s : sections) {
    const size_t record = out.size();
    records.push_back(record);
    out.resize(record + sizeof(CmdSectionRecord) + sizeof(CmdSectionInfo));
    // The name goes in without an end mark; the zeros left by resize end it. It has to be shorter
    // than 32 bytes, because the first item's offset is stored there.
    std::memcpy(out.data() + record, s.name.data(), s.name.size());
    std::vector<size_t> items;
    // The item records are laid down before any text, so they lie 16 bytes apart and the next
    // one's offset is already known when an item is linked to it.
    for (size_t i = 0; i < s.items.size(); ++i) items.push_back(append(std::vector<char>(16).data(), 16));
    for (size_t i = 0; i < s.items.size(); ++i) {
      // The argument is evaluated before put32 runs, so the text is already appended and the
      // offset goes into the grown buffer.
      put32(items[i], static_cast<uint32_t>(append(s.items[i].first.c_str(), s.items[i].first.size() + 1)));
      const std::u16string wide = platform::to_utf16(s.items[i].second);
      put32(items[i] + 8, static_cast<uint32_t>(append(wide.c_str(), 2 * (wide.size() + 1))));
      // The last item's link stays 0, which ends the chain.
      if (i + 1 < items.size()) put32(items[i] + 12, static_cast<uint32_t>(items[i + 1]));
    }
    put32(record + 32, items.empty() ? 0 : static_cast<uint32_t>(items[0]));
    put32(record + 40, static_cast<uint32_t>(items.size()));
    put32(record + 44, static_cast<uint32_t>(record));  // an index is not read for these sections
  }
  // A second round is needed because a record's successor has no offset until the texts before it
  // are laid out. The last record points to the end of the file.
  for (size_t i = 0; i < records.size(); ++i)
    put32(records[i] + 36, static_cast<uint32_t>(i + 1 < records.size() ? records[i + 1] : out.size()));
  put32(4, static_cast<uint32_t>(out.size()));
  // Cutting comes after the sizes and links are written, so a cut file still claims its full
  // length and points past its end. A cut_at of 0 means no cut.
  if (cut_at) out.resize(cut_at);
  std::vector<std::byte> bytes(out.size());
  std::memcpy(bytes.data(), out.data(), out.size());
  return bytes;
}

// Keys match in any letter case, and a text without an item keeps its built-in value, as szCst
// does. The command version stays "6" although the section has an item for it, since this reader
// leaves that one to the template file.
TEST(VersionTexts, ModelVersionsReplaceTheBuiltInOnes) {
  auto reader = ModelImage()
                    .text_section("Version", {{"VER_BASIC", "7"},
                                              {"Ver_UISetup", ""},
                                              {"Ver_Localize", "8.1"},
                                              {"Ver_Command", "not from here"}})
                    .open();
  VersionTexts texts;
  ReadModelVersionTexts(*reader.get(), texts);
  EXPECT_EQ(text(texts.szBasic), u"7");
  EXPECT_EQ(text(texts.szUISetup), u"") << "a matching item clears the text first";
  EXPECT_EQ(text(texts.szLocalize), u"8.1");
  EXPECT_EQ(text(texts.szCommand), u"6");
  EXPECT_EQ(text(texts.szCst), u"5");
  EXPECT_EQ(text(texts.szDriver), u"1.2.6");
}

class FileVersionTest : public testing_support::RootTest {
 protected:
  std::filesystem::path driver() const { return root_.driver_dir(); }
};

// The files are written before the module is loaded, and the readers get the module to find them
// by. The version section is second and in lower case, so the reader has to follow the link past
// the first section and ignore letter case. Of the forty characters of the driver version 31 are
// kept.
TEST_F(FileVersionTest, DriverAndCommandVersionsFromTheFilesBesideTheModule) {
  const std::string forty = "1.2.6.0123456789012345678901234567890123";
  ASSERT_EQ(forty.size(), 40u);
  write_file(driver() / "drvcommon.VPD", ModelImage().text_section("Version", {{"VER_DRIVER", forty}}).bytes());
  write_file(driver() / "cmdmodel.VPD",
             command_file({{"PJL_Encryption", {{"EncKeyID", "01"}}}, {"version", {{"VER_COMMAND", "7"}}}}));
  testing_support::Deliverable uiproc("uiproc");
  ASSERT_TRUE(uiproc);
  VersionTexts texts;
  ReadDriverVersionText(uiproc.module(), texts);
  ReadCommandVersionText(uiproc.module(), texts);
  EXPECT_EQ(text(texts.szDriver), platform::to_utf16(forty.substr(0, 31)));
  EXPECT_EQ(text(texts.szCommand), u"7");
}

TEST_F(FileVersionTest, UnreadableOrMissingFilesKeepTheBuiltInVersions) {
  const CmdSectionDef first{"PJL_Encryption", {{"EncKeyID", "01"}}};
  const CmdSectionDef version{"Version", {{"Ver_Command", "9"}}};
  // The second section record starts where a file of the first section
  // alone ends; cut inside it, the walk stops before "Version".
  const size_t second_record = command_file({first}).size();
  // The cut leaves 20 bytes of the second record: the seven letters of "Version" are there, but
  // the item offset at 32 is not, so a matching name alone must not be enough. The other file is a
  // bare header of eight zero bytes.
  for (const auto& bytes : {command_file({first, version}, second_record + 20), std::vector<std::byte>(8)}) {
    write_file(driver() / "cmdmodel.VPD", bytes);
    testing_support::Deliverable uiproc("uiproc");
    VersionTexts texts;
    ReadCommandVersionText(uiproc.module(), texts);
    EXPECT_EQ(text(texts.szCommand), u"6");
  }
  std::filesystem::remove(driver() / "cmdmodel.VPD");
  std::filesystem::remove(driver() / "drvcommon.VPD");
  testing_support::Deliverable uiproc("uiproc");
  VersionTexts texts;
  ReadCommandVersionText(uiproc.module(), texts);
  ReadDriverVersionText(uiproc.module(), texts);
  EXPECT_EQ(text(texts.szCommand), u"6");
  EXPECT_EQ(text(texts.szDriver), u"1.2.6");
}

// The built-in tables are copied first, so filling them from the model leaves the shared ones
// unchanged. The rows then go to the single texts, and the section name decides which fields they
// may set: the same overlay rows passed under another name change nothing.
TEST(SingleTexts, NamedRowsReplaceTheirBuiltInTexts) {
  auto property_0 = ui_text::Property_0;
  auto overlay = ui_text::Dlg_OverlayInfo;
  auto reader = ModelImage()
                    .text_section("Property_0", {{"EasySetDefaults", "Driver Defaults and a Name That Is Too Long"},
                                                 {"EasySetUntitled", ""}})
                    .text_section("Dlg_OverlayInfo", {{"OvlInfo_Paper", "Paper:"}, {"Dlg_OverlayInfo", "Overlay"}})
                    .open();
  ASSERT_TRUE(FillDispStringTable(*reader.get(), "Property_0", property_0));
  ASSERT_TRUE(FillDispStringTable(*reader.get(), "Dlg_OverlayInfo", overlay));
  SingleTexts texts;
  TakeSingleTexts("Property_0", property_0, texts);
  TakeSingleTexts("Dlg_OverlayInfo", overlay, texts);
  EXPECT_EQ(text(texts.szEasySetDefaults), u"Driver Defaults and a Name That") << "31 characters";
  EXPECT_EQ(text(texts.szEasySetUntitled), u"Untitled") << "an empty text keeps the built-in one";
  EXPECT_EQ(text(texts.szOvlInfoPaper), u"Paper:");
  EXPECT_EQ(text(texts.szOvlInfoFolder), u"Folder:");
  EXPECT_EQ(text(texts.szCreateOvlForm), u"Create New Overlay Form File");
  // The rows of another section set nothing.
  SingleTexts other;
  TakeSingleTexts("Dlg_FontSetting", overlay, other);
  EXPECT_EQ(text(other.szOvlInfoPaper), u"Paper Size:");
}

// One section serves two column lists, and each call takes the rows that belong to its own
// columns. "Prof_Location" is not the column's keyword, so "Where:" does not replace "Location";
// the hand-made table below uses "Prof_LocationList" and does.
TEST(SingleTexts, ListColumnsFromTextOnlyRows) {
  auto profiles = ui_text::Dlg_ManageProfile;
  auto reader = ModelImage()
                    .text_section("Dlg_ManageProfile", {{"Prof_Simulation", "Simulation Profiles"},
                                                        {"Prof_FileNameList", "File"},
                                                        {"Prof_Location", "Where:"}})
                    .open();
  ASSERT_TRUE(FillDispStringTable(*reader.get(), "Dlg_ManageProfile", profiles));
  std::array<ColumnText, 3> kinds = list_columns(ColumnList::ProfileKinds);
  std::array<ColumnText, 3> list = list_columns(ColumnList::Profiles);
  TakeColumnTexts(profiles, kinds);
  TakeColumnTexts(profiles, list);
  EXPECT_EQ(text(kinds[0].szText), u"RGB Color");
  EXPECT_EQ(text(kinds[1].szText), u"Simulation Profiles");
  EXPECT_EQ(text(list[0].szText), u"File");
  EXPECT_EQ(text(list[2].szText), u"Location");

  // Only text-only rows name columns, whatever their keywords.
  std::array<DispStringItem, 3> table{{{{1537}, {}, "Prof_FileNameList"}, {{-1}, {}, "Prof_LocationList"}, {}}};
  // This row has the number 1537 instead of -1, so it is not text-only, and "Label" must not reach
  // the file name column even though the keyword fits.
  platform::copy_to_fixed(std::span<char16_t>(table[0].szText), u"Label");
  platform::copy_to_fixed(std::span<char16_t>(table[1].szText), u"Where");
  std::array<ColumnText, 3> columns = list_columns(ColumnList::Profiles);
  TakeColumnTexts(table, columns);
  EXPECT_EQ(text(columns[0].szText), u"File Name");
  EXPECT_EQ(text(columns[2].szText), u"Where");
}

TEST(SingleTexts, NoticeLinesAndPageNumberSample) {
  SingleTexts texts;
  // Filled beforehand, so that a line emptied by the model can be told from one that was not
  // touched.
  for (auto& line : texts.szNotice) platform::copy_to_fixed(std::span<char16_t>(line), u"before");
  const std::u16string long_line(95, u'n');
  auto reader = ModelImage()
                    .wide_text_section("Dlg_VersionInfo", {{"Copyright12", u"First line"},
                                                           {"copyright2", u""},
                                                           {"COPYRIGHT3 and more", long_line},
                                                           {"Copyright", u"no line"},
                                                           {"Copyright4", u"no line"}})
                    .text_section("DPE_PN_Preview", {{"dpe_pn_preview_pagenum", "- 1 -"}})
                    .open();
  ReadNoticeTexts(*reader.get(), texts);
  ReadPageNumPreviewText(*reader.get(), texts);
  EXPECT_EQ(text(texts.szNotice[0]), u"First line");
  EXPECT_EQ(text(texts.szNotice[1]), u"") << "an empty text empties its line";
  EXPECT_EQ(text(texts.szNotice[2]), long_line.substr(0, 90));
  EXPECT_EQ(text(texts.szPageNumPreview), u"- 1 -");
}

// The texts live in process-wide tables, so they are freed before a test as well as after it; a
// test then starts empty whatever ran earlier.
class GlobalTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    FreeSettingErrorTexts();
    FreeDevApiErrorTexts();
  }
  void TearDown() override {
    FreeSettingErrorTexts();
    FreeDevApiErrorTexts();
  }
};

using SettingErrorTextsTest = GlobalTexts;

// The first of two items with the same key wins. A text of 289 characters is taken whole, while
// one of 290 is left out rather than cut. Padding a known key with 128 blanks does not make it
// match, and "ERMSG_16" has no slot to go to.
TEST_F(SettingErrorTextsTest, FirstItemOfEachKeyGivesItsText) {
  const std::string t289(289, 't');
  auto reader = ModelImage()
                    .ansi_text_section("DDPXM_ErrMsg", {{"ermsg_00", "Done."},
                                                        {std::string(300, 'K'), "key beyond what a file holds"},
                                                        {"ERMSG_03", "first"},
                                                        {"ERMSG_03", "second"},
                                                        {"ERMSG_00" + std::string(128, ' '), "long key"},
                                                        {"ERMSG_16", "no slot"},
                                                        {"ERMSG_05", t289},
                                                        {"ERMSG_06", std::string(290, 'u')},
                                                        {"ERMSG_XX", "Other result."}})
                    .open();
  LoadSettingErrorTexts(*reader.get());
  // Collects just the slots that have a text, so comparing the maps also proves that the other
  // slots stayed empty.
  std::map<std::string, std::string> loaded;
  for (const auto& slot : setting_error_texts())
    if (slot.text) loaded[slot.key] = slot.text.get();
  const std::map<std::string, std::string> expected = {
      {"ERMSG_00", "Done."}, {"ERMSG_03", "first"}, {"ERMSG_05", t289}, {"ERMSG_XX", "Other result."}};
  EXPECT_EQ(loaded, expected);
  EXPECT_EQ(setting_error_texts().size(), 18u);
  EXPECT_STREQ(setting_error_texts().back().key, "") << "the end row";

  FreeSettingErrorTexts();
  for (const auto& slot : setting_error_texts()) EXPECT_EQ(slot.text, nullptr);
}

using DevApiMessagesTest = GlobalTexts;

// The rows fall into three kinds: match 1 goes with a result number, match 2 with a detail name
// and match 0 with neither. Several rows can lead to the same message key, as four do to 424, so
// loading works per row and not per key.
TEST_F(DevApiMessagesTest, EveryRowOfAKeyGetsItsOwnCopy) {
  const struct {
    uint8_t match;
    int32_t result;
    const char* detail;
    int32_t key;
  } expected_rows[] = {
      {1, 0, "", 420}, {1, 1, "", 424}, {1, 6, "", 424},
      {2, 0, "AuthIllegalAccount", 425}, {2, 0, "AuthAccessDenied", 426}, {2, 0, "AuthIllegalPassword", 427},
      {2, 0, "AuthServerSettingError", 428}, {2, 0, "AuthDnsServerError", 429}, {2, 0, "AuthServerNotFound", 430},
      {2, 0, "AuthServerAuthFailure", 431}, {2, 0, "AuthServerBusy", 433}, {2, 0, "AuthServerError", 431},
      {2, 0, "AuthNotAllowedAuthSetting", 434}, {2, 0, "AuthNotFoundTrack", 435},
      {2, 0, "AuthAccessDeniedTrack", 436}, {2, 0, "AuthIllegalPasswordTrack", 437},
      {2, 0, "AuthNotAllowedFunctionTrack", 424}, {2, 0, "AuthServerErrorTrack", 424},
      {0, 0, "", 422}, {0, 0, "", 8}, {0, 0, "", 442}, {0, 0, "", 350},
  };
  const auto rows = dev_api_messages();
  ASSERT_EQ(rows.size(), std::size(expected_rows));
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(rows[i].byMatch, expected_rows[i].match);
    EXPECT_EQ(rows[i].nResult, expected_rows[i].result);
    EXPECT_STREQ(rows[i].pszDetail, expected_rows[i].detail);
    EXPECT_EQ(rows[i].nMessageKey, expected_rows[i].key);
  }

  auto reader = ModelImage()
                    .wide_text_section("MessageStr", {{"MSG_424", u"Authentication failed.\\nTry again."},
                                                      {"MSG_008", u"Device Login"},
                                                      {"MSG_008", u"Login"},
                                                      {"MSG_008", u""},
                                                      {"MSG_420", u""},
                                                      {"MSG_427", std::u16string(290, u'p')},
                                                      {"MSG_1427", u"no key"}})
                    .open();
  // Unlike the setting errors, a later item replaces an earlier one: key 8 ends as "Login", and
  // the empty third item does not clear it. The number in the keyword has three digits, so
  // "MSG_008" is key 8 and "MSG_1427" is not 427. A text of 290 characters is cut to 289, and a
  // written backslash and n become a blank and a line break.
  LoadDevApiErrorTexts(*reader.get());
  std::set<const char16_t*> copies;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.nMessageKey);
    const std::u16string_view shown = row.pText ? std::u16string_view(row.pText.get()) : u"(none)";
    switch (row.nMessageKey) {
      case 424:
        EXPECT_EQ(shown, u"Authentication failed. \nTry again.");
        // insert reports false for a pointer already in the set, so two rows with one shared text
        // would fail here. The count of four after the loop shows that all rows with key 424 were
        // reached.
        EXPECT_TRUE(copies.insert(row.pText.get()).second) << "rows share no text";
        break;
      case 8: EXPECT_EQ(shown, u"Login"); break;
      case 427: EXPECT_EQ(shown, std::u16string(289, u'p')); break;
      default: EXPECT_EQ(row.pText, nullptr) << "no text or an empty one: none";
    }
  }
  EXPECT_EQ(copies.size(), 4u);
  FreeDevApiErrorTexts();
  for (const auto& row : rows) EXPECT_EQ(row.pText, nullptr);
}

}  // namespace
