// The tarvin 6275's compiled model data gives a text for every keyword of the
// built-in text and option-name tables, for every message slot the driver
// shows and for the settings results; the few that stay empty on purpose are
// listed here with the reason.
#include "support/temp_root.h"

#include <easyset_summary.h>
#include <message_tables.h>
#include <option_name_tables.h>
#include <setting_error_texts.h>
#include <single_texts.h>
#include <common/modeldata/text_section.h>
#include <ui_text_tables.h>

#include <platform/text.h>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

UniqueVpdReader open_model() {
  const auto path = testing_support::build_driver_dir() / "devproc.VPD";
  auto reader = VPD_OpenFile(platform::to_utf16(path.string()));
  EXPECT_TRUE(reader) << path;
  return reader ? std::move(*reader) : UniqueVpdReader();
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Section, keyword: rows no model text can reach or that a printer leaves
// empty on purpose.
const std::set<std::pair<std::string, std::string>> kDeliberateGaps = {
    // The dialog's second row of this keyword; the model data fills only the
    // first row of a keyword, and this one belongs to no control.
    {"Dlg_AccountTrackSetting", "departmentpassword#2"},
};

TEST(TarvinModelTexts, EveryRowOfTheTextTables) {
  auto reader = open_model();
  ASSERT_NE(reader.get(), nullptr);
  for (const auto& table : ui_text::all_tables()) {
    SCOPED_TRACE(std::string(table.section) + " #" + std::to_string(table.number));
    std::vector<DispStringItem> rows(table.rows.begin(), table.rows.end());
    ASSERT_TRUE(FillDispStringTable(*reader.get(), table.section, rows)) << "no section";
    std::map<std::string, int> seen;
    for (const auto& row : disp_string_rows(rows)) {
      const std::string keyword = lower(row.szKeyword);
      const int n = ++seen[keyword];
      const std::string key = n == 1 ? keyword : keyword + "#" + std::to_string(n);
      if (kDeliberateGaps.count({std::string(table.section), key})) {
        EXPECT_EQ(row.szText[0], u'\0') << key << " is listed as a gap but has a text";
        continue;
      }
      EXPECT_NE(row.szText[0], u'\0') << row.szKeyword;
    }
  }
}

TEST(TarvinModelTexts, EveryRowOfTheOptionNameTables) {
  auto reader = open_model();
  ASSERT_NE(reader.get(), nullptr);
  for (const auto& table : option_name::all_tables()) {
    SCOPED_TRACE(std::string(table.section) + " #" + std::to_string(table.number));
    auto items = read_text_section(*reader.get(), table.section);
    ASSERT_TRUE(items) << "no section";
    std::map<std::string, std::u16string> texts;
    for (const auto& item : *items) texts[lower(item.keyword)] = item.text;
    for (size_t i = 0; i + 1 < table.count; ++i) {
      const auto keyword = table.row(i).keyword();
      const auto it = texts.find(lower(keyword));
      EXPECT_TRUE(it != texts.end() && !it->second.empty()) << keyword;
      if (it != texts.end()) {
        EXPECT_LE(it->second.size(), 47u) << keyword;
      }
    }
  }
}

// The slots the pages, dialogs and the device-login messages show, by table.
const std::map<MsgTable, std::vector<size_t>> kNamedSlots = {
    {MsgTable::MessageStr,
     {0,   1,   2,   3,   4,   5,   6,   7,   8,   10,  11,  12,  13,  14,  15,  30,  31,  40,  41,  42,  43,
      50,  55,  57,  70,  71,  72,  73,  74,  80,  81,  82,  83,  84,  85,  86,  87,  88,  89,  94,  95,  100,
      110, 120, 132, 140, 141, 150, 152, 153, 154, 155, 156, 160, 161, 180, 220, 221, 230, 231, 232, 234, 240,
      242, 243, 244, 246, 251, 256, 260, 281, 290, 291, 292, 293, 295, 296, 300, 310, 320, 325, 330, 350, 410, 420,
      422, 424, 425, 426, 427, 428, 429, 430, 431, 432, 433, 434, 435, 436, 437, 438, 439, 441, 442}},
    {MsgTable::ChgMessageStr, {0, 1}},
    {MsgTable::CstMessageStr, {0, 1, 70, 71, 72}},
    {MsgTable::ToolChipStr,
     {0,   1,   4,   20,  21,  22,  40,  41,  71,  73,  74,  90,  91,  101, 121, 131, 132, 151, 154, 157, 158,
      164, 170, 171, 180, 181, 182, 183, 184, 185, 186, 205, 250, 251, 253, 270, 271, 282, 292, 301, 302, 303, 311}},
    {MsgTable::ViewTipsStr,
     {1,   2,   3,   4,   5,   6,   7,   8,   9,   20,  21,  30,  31,  40,  41,  50,  51,  52,  53,  54,  55,
      56,  57,  58,  59,  60,  61,  62,  63,  64,  65,  80,  81,  90,  91,  103, 104, 105, 106, 107, 108, 109,
      110, 111, 112, 120, 121, 122, 123, 124, 130, 131, 132, 150, 151, 152, 160, 161, 162, 163, 164, 165, 166,
      167, 168, 169, 180, 181, 182, 183, 184, 185, 186, 187, 188, 189, 200, 201, 210, 211, 220, 221, 222, 223,
      224, 225, 237, 238, 239, 240, 241, 242, 243, 244}},
    {MsgTable::HintStr,
     {12, 13, 33, 34, 35, 50, 51, 75, 130, 150, 200, 201, 202, 203, 204, 261, 262, 290, 291, 304}},
};

TEST(TarvinModelTexts, EveryNamedMessageSlot) {
  auto reader = open_model();
  ASSERT_NE(reader.get(), nullptr);
  for (const auto& [which, slots] : kNamedSlots) {
    const auto section = kMsgTableSections[static_cast<size_t>(which)];
    SCOPED_TRACE(std::string(section));
    auto table = std::make_unique<MsgStrTable>();
    ASSERT_TRUE(FillMsgStrTable(*reader.get(), section, table.get()));
    for (size_t slot : slots) EXPECT_FALSE(message_text(table.get(), slot).empty()) << "slot " << slot;
  }
}

TEST(TarvinModelTexts, SingleTextsAndSettingsResults) {
  auto reader = open_model();
  ASSERT_NE(reader.get(), nullptr);
  SingleTexts texts;
  ReadNoticeTexts(*reader.get(), texts);
  ReadPageNumPreviewText(*reader.get(), texts);
  EXPECT_NE(texts.szNotice[0][0], u'\0');
  EXPECT_NE(texts.szNotice[1][0], u'\0');
  // The notice has two lines; the third stays empty.
  EXPECT_EQ(texts.szNotice[2][0], u'\0');
  EXPECT_NE(texts.szPageNumPreview[0], u'\0');

  FreeSettingErrorTexts();
  LoadSettingErrorTexts(*reader.get());
  for (const auto& slot : setting_error_texts()) {
    if (slot.key[0] == '\0') break;
    EXPECT_TRUE(slot.text && slot.text[0] != '\0') << slot.key;
  }
  FreeSettingErrorTexts();
}

}  // namespace

namespace {

// The favourite summary labels every row it builds, and the count text of
// the edit dialog takes the number of favourites still possible.
TEST(TarvinModelTexts, FavouriteSummaryLabelsAndCount) {
  const UniqueVpdReader reader = open_model();
  ASSERT_TRUE(reader);
  auto items = read_text_section(*reader.get(), "Easy_ShowSetting");
  ASSERT_TRUE(items);
  std::set<std::string> labelled;
  for (const auto& item : *items)
    if (!item.text.empty()) labelled.insert(lower(item.keyword));
  for (std::string_view key : EasySummaryKeys()) EXPECT_TRUE(labelled.count(lower(key))) << key;
  auto dialog = read_text_section(*reader.get(), "Dlg_EditEasySet");
  ASSERT_TRUE(dialog);
  std::u16string count;
  for (const auto& item : *dialog)
    if (item.keyword == "EditEasy_Num") count = item.text;
  EXPECT_NE(count.find(u"%d"), std::u16string::npos) << platform::to_utf8(count);
  EXPECT_EQ(count.find(u"%s"), std::u16string::npos);
}

}  // namespace
