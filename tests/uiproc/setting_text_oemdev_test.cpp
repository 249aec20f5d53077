// The "OEMDEV" section of the settings text on the compiled model's default
// record: which keys, in which order, with which values, and how reading
// treats masks, fixed settings, missing keys and values no field can hold.
#include "uiproc_state.h"

#include <setting_doc.h>
#include <setting_text_oemdev.h>

#include <common/rules/oemdev_fields.h>
#include <common/records/oemdev_record.h>
#include <common/records/record_text.h>

#include <platform/errors.h>
#include <platform/le.h>
#include <platform/memory.h>
#include <platform/text.h>

#include "support/golden.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const SettingSection& oemdev_section(const SettingDoc* doc) {
  for (const auto& s : doc->sections)
    if (s.name == kOemDevSection) return s;
  throw std::runtime_error("no OEMDEV section");
}

std::vector<std::u16string> keys_of(const SettingDoc* doc) {
  std::vector<std::u16string> keys;
  for (const auto& line : oemdev_section(doc).lines) keys.push_back(line.key);
  return keys;
}

std::u16string value_of(const SettingDoc* doc, const char16_t* key) {
  char16_t out[1100] = {};
  SetDoc_GetValue(doc, kOemDevSection, key, u"(missing)", out, 1100);
  return out;
}

UniqueSettingDoc written(const OEMDEV& record, BOOL output_method = TRUE) {
  UniqueSettingDoc doc(SetDoc_Create());
  OEMDEV copy = record;
  EXPECT_TRUE(SetDoc_OEMDEV(TRUE, doc.get(), output_method, &copy, kReadAllGroups, {}));
  return doc;
}

UniqueSettingDoc section_of(std::u16string_view lines) {
  const std::u16string text = u"[OEMDEV]\r\n" + std::u16string(lines);
  return UniqueSettingDoc(SetDoc_ParseText(text.data(), static_cast<DWORD>(text.size())));
}

BOOL read_into(SettingDoc* doc, OEMDEV& record, const OemDevReadMask& mask = kReadAllGroups,
               std::span<const std::byte> fixed = {}) {
  return SetDoc_OEMDEV(FALSE, doc, TRUE, &record, mask, fixed);
}

std::string utf8(std::u16string_view s) { return platform::to_utf8(s); }

TEST(SettingTextOemDev, WritesTheCarriedFieldsInTheirOrder) {
  const auto with = written(builtin_oemdev(), TRUE);
  const auto without = written(builtin_oemdev(), FALSE);
  const auto keys = keys_of(with.get());
  // The keys of every installation of this driver: the fields the PrintTicket
  // converter names by key, the inch copies among them; none of those it
  // knows only by byte position.
  EXPECT_EQ(keys.size(), 533u);
  EXPECT_EQ(keys_of(without.get()).size(), 532u);
  ASSERT_GE(keys.size(), 4u);
  EXPECT_EQ(keys[0], u"bPassthruOff");
  EXPECT_EQ(keys[1], u"nOrientation");
  EXPECT_EQ(keys[2], u"nPaperSize");
  EXPECT_EQ(keys[3], u"sizPaper.cx");
  EXPECT_EQ(keys.back(), u"sizServerPaper.cy");
  EXPECT_EQ(value_of(with.get(), u"bPassthruOff"), u"0");
  EXPECT_EQ(value_of(with.get(), u"nOrientation"), u"1");
  EXPECT_EQ(value_of(without.get(), u"nOutputMethod"), u"(missing)");

  auto position = [&](std::u16string_view key) {
    return std::find(keys.begin(), keys.end(), key) - keys.begin();
  };
  // Keys out of offset order, and the table orders of the arrays.
  const struct {
    std::u16string_view first, second;
  } follows[] = {
      {u"nFoldingMode", u"bMusenToji"},
      {u"bMusenToji", u"bTrim"},
      {u"b2ColorGradation", u"bDraftPrint"},
      {u"bDraftPrint", u"nLowDensity"},
      {u"nLowDensity", u"nSmoothing"},
      {u"nSmoothing", u"sizServerPaper.cx"},
      {u"bSmoothing", u"bThinning"},
      {u"PTInfoEach[0].nPaperPrePunched", u"PTInfoEach[1].szKey"},
      {u"SubTTFontName[26]", u"bySubPrnFontIndex[0]"},
      {u"SubPrnFontName[26]", u"SubFontEntryNum"},
      {u"SubFontEntryNum", u"SubTTFontNameNumber[0]"},
  };
  for (const auto& f : follows) {
    SCOPED_TRACE(utf8(f.first) + " then " + utf8(f.second));
    EXPECT_EQ(position(f.second), position(f.first) + 1);
  }
  // Nothing of the header, the credentials or the record's bookkeeping.
  for (const char16_t* absent : {u"dwSize", u"szPDL", u"hPrinter", u"byJobPassword", u"wJobPasswordLen",
                                 u"byUserPass", u"szUserName", u"szAccessNumber", u"byEasySetKind",
                                 u"szEasySetName", u"szParentProcess", u"dwChecksum", u"bRotate270"})
    EXPECT_EQ(position(absent), static_cast<ptrdiff_t>(keys.size())) << utf8(absent);
  // The fields the converter knows only by byte position have no key.
  for (const char16_t* absent : {u"byJobNameMode", u"szJobName", u"bHidePassword", u"szTreeDomainName",
                                 u"szExpenseCode", u"byExpenseCodePass", u"wExpenseCodePassLen", u"nImgEdge",
                                 u"nTextEdge", u"nGraphEdge", u"byEmailNotify", u"szEmailAddress"})
    EXPECT_EQ(position(absent), static_cast<ptrdiff_t>(keys.size())) << utf8(absent);
  // The inch copies it names by key are carried, each behind its field.
  const struct {
    std::u16string_view before, inch;
  } inches[] = {
      {u"sizInUserDefPaperMM.cy", u"sizInUserDefPaperIN.cx"},
      {u"sizInUserDefPaperIN.cx", u"sizInUserDefPaperIN.cy"},
      {u"sizOutUserDefPaperMM.cy", u"sizOutUserDefPaperIN.cx"},
      {u"sizOutUserDefPaperIN.cx", u"sizOutUserDefPaperIN.cy"},
      {u"nBindingUp_Inch", u"nBindingDown_Inch"},
      {u"nFrontImgShiftX_Inch", u"nFrontImgShiftY_Inch"},
      {u"nBackImgShiftX_Inch", u"nBackImgShiftY_Inch"},
  };
  for (const auto& i : inches) {
    SCOPED_TRACE(utf8(i.inch));
    EXPECT_LT(position(i.inch), static_cast<ptrdiff_t>(keys.size()));
    EXPECT_EQ(position(i.inch), position(i.before) + 1);
  }
  for (const char16_t* carried : {u"nBindingUp_Inch", u"nFrontImgShiftX_Inch", u"nBackImgShiftX_Inch"})
    EXPECT_LT(position(carried), static_cast<ptrdiff_t>(keys.size())) << utf8(carried);
}

TEST(SettingTextOemDev, IntegersAreWidenedAndReadBack) {
  OEMDEV record = builtin_oemdev();
  record.nFrontCoverTray.set(0x7FFF);
  record.ColorAdjustMFP.MatchAll.nBrightness = -5;
  record.WmkInfo.crColor.set(0xFFFFFFFFu);
  record.nCopies.set(65535);
  record.bCollate = 200;
  record.nOutPaperSize.set(-2);
  const auto doc = written(record);
  const struct {
    const char16_t* key;
    std::u16string_view value;
  } rows[] = {
      {u"nFrontCoverTray", u"32767"}, {u"ColorAdjustMFP.MatchAll.nBrightness", u"-5"},
      {u"WmkInfo.crColor", u"-1"},    {u"nCopies", u"65535"},
      {u"bCollate", u"200"},          {u"nOutPaperSize", u"-2"},
      {u"SubTTFontName[5]", u"\"ＭＳ ゴシック\""},  // stored in code page 932
  };
  for (const auto& r : rows) EXPECT_EQ(value_of(doc.get(), r.key), r.value) << utf8(r.key);

  OEMDEV back{};
  ASSERT_TRUE(read_into(doc.get(), back));
  EXPECT_EQ(back.nFrontCoverTray.get(), 0x7FFF);
  EXPECT_EQ(back.ColorAdjustMFP.MatchAll.nBrightness, -5);
  EXPECT_EQ(back.WmkInfo.crColor.get(), 0xFFFFFFFFu);
  EXPECT_EQ(back.nCopies.get(), 65535);
  EXPECT_EQ(back.bCollate, 200);
  EXPECT_EQ(std::memcmp(back.SubTTFontName, record.SubTTFontName, sizeof record.SubTTFontName), 0);
}

TEST(SettingTextOemDev, MasksFixedSettingsAndTheOwnPaperRule) {
  OEMDEV source = builtin_oemdev();
  source.nOrientation = 2;
  source.nPaperSize.set(8);
  source.sizPaper.cx.set(2970);
  source.rcMargin.left.set(77);
  source.nOutPaperSize.set(9);
  source.sizOutPaper.cx.set(1234);
  source.nCopies.set(4);
  std::strcpy(source.PTInfoEach[3].szKey, "Tray3");
  source.nColorMode = 2;
  source.nColorMatch = 3;
  const auto doc = written(source);

  const OEMDEV start = builtin_oemdev();
  OEMDEV paper_kept = start;
  ASSERT_TRUE(read_into(doc.get(), paper_kept, {0, 1, 1}));
  EXPECT_EQ(paper_kept.nOrientation, start.nOrientation);
  EXPECT_EQ(paper_kept.nPaperSize.get(), start.nPaperSize.get());
  EXPECT_EQ(paper_kept.sizPaper.cx.get(), start.sizPaper.cx.get());
  EXPECT_EQ(paper_kept.rcMargin.left.get(), start.rcMargin.left.get());
  EXPECT_EQ(paper_kept.sizOutPaper.cx.get(), 1234);  // not of the paper group
  EXPECT_EQ(paper_kept.nCopies.get(), 4);

  OEMDEV copies_kept = start;
  ASSERT_TRUE(read_into(doc.get(), copies_kept, {1, 0, 0}));
  EXPECT_EQ(copies_kept.nCopies.get(), start.nCopies.get());
  EXPECT_STREQ(copies_kept.PTInfoEach[3].szKey, start.PTInfoEach[3].szKey);
  EXPECT_EQ(copies_kept.nPaperSize.get(), 8);

  // A fixed colour choice keeps the record's colour mode, nothing else.
  std::vector<std::byte> fixed(4 + 64 * 2);
  store_le<uint32_t>(fixed.data(), 2);
  std::memcpy(fixed.data() + 4, "Duplex", 6);
  std::memcpy(fixed.data() + 4 + 64, "selectcolor", 11);
  OEMDEV color_kept = start;
  ASSERT_TRUE(read_into(doc.get(), color_kept, kReadAllGroups, fixed));
  EXPECT_EQ(color_kept.nColorMode, start.nColorMode);
  EXPECT_EQ(color_kept.nColorMatch, 3);

  // 356 and 357 take the document paper's size, whatever the text says.
  for (int16_t own : {356, 357}) {
    SCOPED_TRACE(own);
    source.nOutPaperSize.set(own);
    OEMDEV read = start;
    ASSERT_TRUE(read_into(written(source).get(), read));
    EXPECT_EQ(read.sizOutPaper.cx.get(), 2970);
    EXPECT_EQ(read.sizOutPaper.cy.get(), source.sizPaper.cy.get());
  }
}

TEST(SettingTextOemDev, MissingUnknownAndOutOfRangeKeys) {
  OEMDEV record = builtin_oemdev();
  write_wide_field(record.szChapterPage, u"1-3");
  write_ansi_field(record.WmkInfo.szKey, "Draft");
  record.bCollate = 1;
  record.nFrontCoverTray.set(5);
  const std::u16string six_hundred(600, u'7');
  const auto doc = section_of(u"nCopies=3\r\nPTInfoEach[10].szKey=\"Ten\"\r\nbCollate=300\r\n"
                              u"nFrontCoverTray=70000\r\nnBackCoverTray=-32768\r\nnCopiesX=9\r\n");
  ASSERT_TRUE(doc.get());
  SetLastError(0);
  EXPECT_FALSE(read_into(doc.get(), record));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
  // Refused values leave their fields; every other key was still read.
  EXPECT_EQ(record.bCollate, 1);
  EXPECT_EQ(record.nFrontCoverTray.get(), 5);
  EXPECT_EQ(record.nBackCoverTray.get(), -32768);
  EXPECT_EQ(record.nCopies.get(), 3);
  // Missing keys: numbers 0, ANSI text emptied, wide text kept.
  EXPECT_EQ(record.nOrientation, 0);
  EXPECT_EQ(read_ansi_field(record.WmkInfo.szKey), "");
  EXPECT_EQ(read_wide_field(record.szChapterPage), u"1-3");

  const auto chapter = section_of(u"szChapterPage=\"" + six_hundred + u"\"\r\n");
  ASSERT_TRUE(read_into(chapter.get(), record));
  EXPECT_EQ(read_wide_field(record.szChapterPage), six_hundred.substr(0, 512));

  // An ANSI text longer than its field fails that key alone.
  const auto long_key = section_of(u"WmkInfo.szKey=\"" + std::u16string(40, u'k') + u"\"\r\nnCopies=2\r\n");
  write_ansi_field(record.WmkInfo.szKey, "Draft");
  EXPECT_FALSE(read_into(long_key.get(), record));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(read_ansi_field(record.WmkInfo.szKey), "Draft");
  EXPECT_EQ(record.nCopies.get(), 2);
}

// A settings file imported over a record: a key the file lacks (written by
// another version of the driver) leaves that field as it was, whatever its
// kind; a key it holds is read.
TEST(SettingTextOemDev, AnImportKeepsTheFieldsOfMissingKeys) {
  OEMDEV record = builtin_oemdev();
  record.nOrientation = 2;
  record.nCopies.set(7);
  record.sizInUserDefPaperIN.cx.set(8268);
  write_ansi_field(record.WmkInfo.szKey, "Draft");
  write_wide_field(record.szChapterPage, u"1-3");
  const auto doc = section_of(u"nCopies=3\r\nnBindingUp_Inch=98\r\nnCopiesX=9\r\n");
  ASSERT_TRUE(doc.get());
  ASSERT_TRUE(SetDoc_OEMDEV(FALSE, doc.get(), TRUE, &record, kReadAllGroups, {}, OemDevMissingKeys::Keep));
  EXPECT_EQ(record.nCopies.get(), 3);
  EXPECT_EQ(record.nBindingUp_Inch.get(), 98);
  EXPECT_EQ(record.nOrientation, 2);
  EXPECT_EQ(record.sizInUserDefPaperIN.cx.get(), 8268u);
  EXPECT_EQ(read_ansi_field(record.WmkInfo.szKey), "Draft");
  EXPECT_EQ(read_wide_field(record.szChapterPage), u"1-3");
}

// Every fixed text field of the record filled to its last element (no NUL
// left) keeps all of it: in the settings text both ways where it has a key,
// and in the field = value lines settings show prints.
TEST(SettingTextOemDev, EveryTextFieldKeepsItsFullLength) {
  const auto& carried = oemdev_text_fields();
  int texts = 0;
  for (const OemField& f : oemdev_fields()) {
    if (f.type != OemFieldType::Ansi && f.type != OemFieldType::Wide) continue;
    SCOPED_TRACE(f.name);
    ++texts;
    const bool wide = f.type == OemFieldType::Wide;
    const size_t units = wide ? f.size / 2 : f.size;
    // Letters and digits in a cycle; wide fields end in a character beyond
    // Latin-1, so that no code page conversion passes unseen.
    std::u16string full;
    for (size_t i = 0; i < units; ++i) full.push_back(static_cast<char16_t>(u'A' + i % 26));
    if (wide) full.back() = u'\u0113';
    OEMDEV record = builtin_oemdev();
    auto* p = reinterpret_cast<unsigned char*>(&record) + f.offset;
    for (size_t i = 0; i < units; ++i) {
      if (wide) store_le<uint16_t>(p + 2 * i, full[i]);
      else p[i] = static_cast<unsigned char>(full[i]);
    }
    const std::string shown = format_oemdev_value(record, f);
    EXPECT_EQ(shown, "\"" + utf8(full) + "\"");
    if (std::find(carried.begin(), carried.end(), &f) == carried.end()) continue;
    const auto doc = written(record);
    OEMDEV back = builtin_oemdev();
    ASSERT_TRUE(read_into(doc.get(), back));
    EXPECT_EQ(std::memcmp(reinterpret_cast<const unsigned char*>(&back) + f.offset, p, f.size), 0)
        << format_oemdev_value(back, f);
  }
  EXPECT_GT(texts, 100);
}

class SettingTextModelDefault : public AttachedModelTest {};

// Every carried field given another value, so a field the reader skips or
// stores in the wrong place shows as a byte difference.
void change_every_carried_field(OEMDEV& record) {
  auto* bytes = reinterpret_cast<unsigned char*>(&record);
  for (const OemField* f : oemdev_text_fields()) {
    unsigned char* p = bytes + f->offset;
    switch (f->type) {
      case OemFieldType::Ansi: write_ansi_field({reinterpret_cast<char*>(p), f->size}, "other"); break;
      case OemFieldType::Wide:
        write_wide_field({reinterpret_cast<Le<char16_t>*>(p), f->size / 2}, u"other");
        break;
      default: p[0] = static_cast<unsigned char>(p[0] + 1);
    }
  }
}

TEST_F(SettingTextModelDefault, DefaultRecordComesBackWholeAndMatchesItsGolden) {
  const OEMDEV& defaults = default_oemdev();
  const auto doc = written(defaults);
  OEMDEV other = defaults;
  change_every_carried_field(other);
  ASSERT_NE(std::memcmp(&other, &defaults, sizeof other), 0);
  ASSERT_TRUE(read_into(doc.get(), other));
  for (const OemField& f : oemdev_fields())
    EXPECT_EQ(format_oemdev_value(other, f), format_oemdev_value(defaults, f)) << f.name;
  EXPECT_EQ(std::memcmp(&other, &defaults, sizeof other), 0);

  // The text of the model's default record, as a settings file holds it.
  const fs::path saved = root_.path() / "default.txt";
  ASSERT_TRUE(SetDoc_SaveFile(doc.get(), platform::to_utf16(saved.string()).c_str()));
  const fs::path golden = testing_support::source_dir() / "tests/fixtures/settings_text/default_oemdev.txt";
  // After a deliberate change of the model's defaults or of the key list:
  // PRINTHOST_UPDATE_GOLDEN=1 writes the new text, to be reviewed like any
  // source.
  SCOPED_TRACE("compare " + saved.string() + " with " + golden.string());
  testing_support::expect_golden_bytes(testing_support::golden_bytes(saved), golden);
}

}  // namespace
