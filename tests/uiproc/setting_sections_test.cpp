// The settings file sections on the compiled model: whole settings written
// and read back, favourite bodies gated by their restore items, and the
// counts and values a damaged file may hold.
#include "uiproc_state.h"

#include <setting_data.h>
#include <setting_doc.h>

#include <common/rules/oemdev_fields.h>
#include <common/records/oemdev_record.h>
#include <common/records/record_text.h>

#include <platform/errors.h>
#include <platform/memory.h>
#include <platform/text.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// The size comes back in bytes and is halved for the string length. The copy has to be made before
// GlobalFree releases the text.
std::u16string text_of(const SettingDoc* doc) {
  DWORD bytes = 0;
  LPWSTR text = SetDoc_ToText(doc, &bytes);
  std::u16string out(text, bytes / sizeof(char16_t));
  GlobalFree(text);
  return out;
}

UniqueSettingDoc parse(std::u16string_view text) {
  return UniqueSettingDoc(SetDoc_ParseText(text.data(), static_cast<DWORD>(text.size())));
}

// The angle is a signed 16-bit value and the size an unsigned one. The tests pass -45 and 65535,
// which would come back wrong if either were read with the other's sign.
WMInfo watermark(const char* key, std::u16string_view title, int16_t angle, uint16_t size) {
  WMInfo w{};
  write_ansi_field(w.szKey, key);
  write_wide_field(w.szWmkTitle, title);
  write_wide_field(w.szWmkStr, u"CONFIDENTIAL");
  w.nAngle.set(angle);
  w.wSize.set(size);
  w.crColor.set(0xFF);
  return w;
}

// Builds one complete set of settings in source_ for the tests to write. Each test reads into a
// SettingData of its own, so a value found there has come from the text or from the starting
// values the test chose.
class SettingSections : public AttachedModelTest {
 protected:
  void SetUp() override {
    AttachedModelTest::SetUp();
    record_ = default_oemdev();
    // Only a pointer to the record: a change to record_ after this line also changes what source_
    // writes.
    source_.settings = &record_;
    std::memcpy(source_.header.magic, kSettingMagic, 4);
    source_.header.nVersion.set(1);
    write_wide_field(source_.header.szName, u"DD-SETTING");
    write_wide_field(source_.header.szModel, u"ARVELON tarvin 6275 PS");
    write_wide_field(source_.header.szLanguage, u"EN");
    // The indexes are list numbers less one, so leaving out 2 leaves list 3 missing.
    for (int i : {0, 1, 3, 4, 5, 6, 7, 8, 9}) {
      auto list = std::make_unique<InterSheetListRec>();
      platform::copy_to_fixed(std::span<char16_t>(list->szName), u"List " + platform::to_utf16(std::to_string(i + 1)));
      list->nCount = 1;
      list->pPages = std::make_unique<InterSheetPage[]>(1);
      // Eight bytes are the three characters and the closing NUL, in UTF-16.
      std::memcpy(list->pPages[0].data, u"1-3", 8);
      // A different value for each list, so that lists read back into the wrong place would be
      // noticed.
      list->TabSetting[0] = static_cast<BYTE>(i);
      source_.inter_sheet[static_cast<size_t>(i)] = std::move(list);  // list 3 stays missing
    }
    FormEntry form{};
    write_wide_field(form.host.szPath, u"/forms/letterhead.vfo");
    source_.forms.push_back(form);
    source_.shared_watermarks = {watermark("Shared", u"Shared mark", -45, 65535)};
    source_.user_watermarks = {watermark("Mine", u"My mark", 30, 72), watermark("", u"Untitled", 0, 36)};
    WMOrder order{};
    write_ansi_field(order.szKey, "Mine");
    source_.watermark_order = {order};
    source_.devoption = default_devoption();
    source_.devoption.OptionCount.set(3);  // the file carries no option past the count
    for (size_t i = 3; i < kDevOptionMaxFeatures; ++i) source_.devoption.Option[i].set(0);
    // The last option inside the count of 3, set to a nonzero value so that its return can be
    // seen.
    source_.devoption.Option[2].set(1);
    source_.papers.nCount.set(1);
    write_wide_field(source_.papers.Papers[0].szName, u"Postcard");
    source_.papers.Papers[0].nWidth.set(1000);
    source_.papers.Papers[0].wPaperId.set(512);
    source_.excel_job_ctrl = 1;
  }

  // EXPECT and not ASSERT, because a gtest ASSERT cannot be used in a function that returns a
  // value. TRUE as the first argument selects writing, FALSE reading.
  UniqueSettingDoc written() {
    UniqueSettingDoc doc(SetDoc_Create());
    EXPECT_TRUE(SetDoc_AllSettings(TRUE, doc.get(), &source_));
    return doc;
  }

  // source_ points at this record. Declared first, it is destroyed last, so the pointer holds for
  // the whole life of source_.
  OEMDEV record_{};
  SettingData source_;
};

TEST_F(SettingSections, WholeSettingsComeBack) {
  const auto doc = written();
  EXPECT_TRUE(HasAllSettingSections(*doc.get()));
  // Sections in the order the file keeps them.
  std::vector<std::u16string> names;
  for (const auto& s : doc.get()->sections) names.push_back(s.name);
  const std::vector<std::u16string> expected = {
      u"DriverInfo", u"EasySetName", u"OEMDEV", u"ExcelJobCtrl", u"InterSheet1", u"InterSheet2",
      u"InterSheet4", u"InterSheet5", u"InterSheet6", u"InterSheet7", u"InterSheet8", u"InterSheet9",
      u"InterSheet10", u"Overlay", u"Watermark_Private", u"Watermark_Public", u"Watermark_Order",
      u"DeviceOption", u"SourceTraySetting", u"AcquistionSetting", u"InitialSetting", u"Vistaweb",
      u"CustomPaper"};
  EXPECT_EQ(names, expected);
  char16_t value[64] = {};
  ASSERT_TRUE(SetDoc_GetValue(doc.get(), u"Watermark_Public", u"WMInfo1.nAngle", u"", value, 64));
  EXPECT_EQ(std::u16string(value), u"-45");
  ASSERT_TRUE(SetDoc_GetValue(doc.get(), u"Watermark_Public", u"WMInfo1.wSize", u"", value, 64));
  EXPECT_EQ(std::u16string(value), u"65535");

  // Starts from the built-in record and not from record_, so that values equal to those of record_
  // have to come out of the text.
  OEMDEV read_record = builtin_oemdev();
  SettingData back;
  back.settings = &read_record;
  // Device options start as the printer's, with every carried field cleared.
  back.devoption = source_.devoption;
  for (auto& slot : back.devoption.TraySlot) {
    slot.PaperSize.set(0), slot.PaperDir.set(0), slot.PaperType.set(0), slot.PaperWeight.set(0);
    slot.PaperColor.set(0), slot.PaperPrePunched = 0;
  }
  back.devoption.OptionCount.set(0);
  for (auto& o : back.devoption.Option) o.set(0);
  back.devoption.AutoAcquisition.set(-1), back.devoption.CustomAcquisition = 9, back.devoption.Vistaweb = 7;
  write_wide_field(back.devoption.IPAddress, u"");
  back.devoption.EMFSpool.set(5), back.devoption.HardSecurityMode.set(5);
  ASSERT_TRUE(SetDoc_AllSettings(FALSE, doc.get(), &back));
  // The magic and the restore items are no keys of the file.
  EXPECT_EQ(std::memcmp(back.header.magic, "\0\0\0\0", 4), 0);
  // Compares everything from the version up to the restore items in one go. This relies on the
  // header fields between those two lying next to each other.
  EXPECT_EQ(std::memcmp(&back.header.nVersion, &source_.header.nVersion,
                        offsetof(SettingHeader, byRestore) - offsetof(SettingHeader, nVersion)),
            0);
  OEMDEV expected_record = record_;
  // This field is expected to be 0 after the reading, whatever record_ holds.
  expected_record.bPPTRmvWhiteBkg = 0;
  // Compared field by field in text form, so bytes that belong to no listed field do not count.
  for (const auto& f : oemdev_text_fields())
    EXPECT_EQ(format_oemdev_value(read_record, *f), format_oemdev_value(expected_record, *f)) << f->name;
  for (const auto& f : devoption_fields())
    EXPECT_EQ(format_record_field(std::as_bytes(std::span(&back.devoption, 1)), f),
              format_record_field(std::as_bytes(std::span(&source_.devoption, 1)), f))
        << f.name;
  EXPECT_EQ(std::memcmp(&back.papers, &source_.papers, sizeof back.papers), 0);
  EXPECT_EQ(back.excel_job_ctrl, 1u);
  ASSERT_EQ(back.shared_watermarks.size(), 1u);
  EXPECT_EQ(back.shared_watermarks[0].nAngle.get(), -45);
  EXPECT_EQ(back.shared_watermarks[0].wSize.get(), 65535);
  EXPECT_EQ(std::memcmp(back.user_watermarks.data(), source_.user_watermarks.data(), 2 * sizeof(WMInfo)), 0);
  EXPECT_EQ(std::memcmp(back.watermark_order.data(), source_.watermark_order.data(), sizeof(WMOrder)), 0);
  ASSERT_EQ(back.forms.size(), 1u);
  EXPECT_EQ(read_wide_field(back.forms[0].host.szPath), u"/forms/letterhead.vfo");
  // The missing list 3 reads as an empty list.
  ASSERT_TRUE(back.inter_sheet[2]);
  EXPECT_EQ(back.inter_sheet[2]->szName[0], u'\0');
  EXPECT_EQ(back.inter_sheet[2]->nCount, 0u);
  ASSERT_TRUE(back.inter_sheet[3]);
  EXPECT_EQ(std::u16string(back.inter_sheet[3]->szName), u"List 4");
  ASSERT_EQ(back.inter_sheet[3]->nCount, 1u);
  EXPECT_EQ(std::memcmp(back.inter_sheet[3]->pPages[0].data, source_.inter_sheet[3]->pPages[0].data,
                        kInterSheetPageBytes - 6),
            0);
  EXPECT_EQ(back.inter_sheet[3]->TabSetting[0], 3);

  // A text written from what was read is the same text.
  UniqueSettingDoc again(SetDoc_Create());
  back.inter_sheet[2].reset();  // read back as an empty list: the one difference
  ASSERT_TRUE(SetDoc_AllSettings(TRUE, again.get(), &back));
  read_record.bPPTRmvWhiteBkg = record_.bPPTRmvWhiteBkg;
  // Nothing may be lost or reshaped on the way: writing, reading and writing again must give the
  // same text, section order and blank lines included.
  EXPECT_EQ(text_of(again.get()), text_of(written().get()));
}

TEST_F(SettingSections, FavouriteBodyReadsWhatItsRestoreItemsAllow) {
  UniqueSettingDoc body(SetDoc_Create());
  ASSERT_TRUE(SetDoc_EasySet(TRUE, body.get(), nullptr, &source_));
  char16_t value[8];
  // Passes if the call fails or if the empty default comes back; either way the body holds no
  // value for this key. The device options are not part of a favourite either, as the next check
  // shows.
  EXPECT_FALSE(SetDoc_GetValue(body.get(), u"OEMDEV", u"nOutputMethod", u"", value, 8) && value[0]);
  EXPECT_EQ(body.get()->first_section.count(u"DeviceOption"), 0u);

  const struct {
    const char* name;
    // Item 5 lets the watermarks through and item 6 adds the shared ones. Item 6 alone does
    // nothing: the last row sets it without 5 and both watermark lists stay as they were. Items 3
    // and 4 are set together for the overlay and the lists.
    std::array<BYTE, kRestoreItems> restore;
    bool lists, overlay, user_marks, shared_marks;
  } rows[] = {
      {"all zero", {}, false, false, false, false},
      {"watermarks without sharing", {0, 0, 0, 0, 0, 1, 0, 0}, false, false, true, false},
      {"watermarks with sharing", {0, 0, 0, 0, 0, 1, 1, 0}, false, false, true, true},
      {"overlay and lists", {0, 0, 0, 1, 1, 0, 1, 0}, true, true, false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    OEMDEV target = builtin_oemdev();
    SettingData data;
    data.settings = &target;
    std::memcpy(data.header.byRestore, row.restore.data(), kRestoreItems);
    const std::u16string before_marks = u"untouched";
    // Old entries that show whether a list was touched. A read replaces the list and does not add
    // to it: the two watermarks of the body give a size of 2, not 3, and a list that is not
    // allowed keeps its one old entry.
    data.user_watermarks = {watermark("Old", before_marks, 0, 1)};
    data.shared_watermarks = {watermark("OldShared", before_marks, 0, 1)};
    ASSERT_TRUE(SetDoc_EasySet(FALSE, body.get(), nullptr, &data));
    EXPECT_EQ(static_cast<bool>(data.inter_sheet[0]), row.lists);
    EXPECT_EQ(data.forms.size(), row.overlay ? 1u : 0u);
    EXPECT_EQ(data.user_watermarks.size(), row.user_marks ? 2u : 1u);
    EXPECT_EQ(read_ansi_field(data.shared_watermarks[0].szKey), row.shared_marks ? "Shared" : "OldShared");
    EXPECT_EQ(data.watermark_order.size(), row.user_marks ? 1u : 0u);
    // The always-read keys of the settings record.
    EXPECT_EQ(target.nColorMode, record_.nColorMode);
  }
}

TEST_F(SettingSections, FallbackNameAndComment) {
  // Has a comment but no name, so one fallback is needed and the other is not.
  const auto doc = parse(u"[DriverInfo]\r\nversionnum=1\r\n[EasySetName]\r\ncomment=\"kept\"\r\n");
  SettingHeader header{};
  BOOL changed = FALSE;
  // The fallback name is taken and reported through changed. The comment of the document wins over
  // its fallback and does not count as a change.
  ASSERT_TRUE(SetDoc_DriverInfo(FALSE, doc.get(), u"Fallback name", u"Fallback comment", &header, &changed));
  EXPECT_TRUE(changed);
  EXPECT_EQ(read_wide_field(header.szName), u"Fallback name");
  EXPECT_EQ(read_wide_field(header.szComment), u"kept");
  // Without fallbacks there is nothing to fill in, and changed is written again as FALSE over the
  // TRUE of the first call.
  ASSERT_TRUE(SetDoc_DriverInfo(FALSE, doc.get(), nullptr, nullptr, &header, &changed));
  EXPECT_FALSE(changed);
}

TEST_F(SettingSections, DamagedCountsAndValues) {
  // Two kinds of count behave differently. Watermark and page counts beyond their ceiling fail the
  // read and leave the list empty. The counts of the fixed arrays, options and papers, are brought
  // into range and the read goes on. A single value that does not fit its field, such as 70000 in
  // 16 bits, fails the read and leaves the field at 0.
  const struct {
    const char* name;
    std::u16string_view text;
    BOOL ok;
    std::function<void(const SettingData&)> check;
  } rows[] = {
      {"a list count past the ceiling", u"[Watermark_Private]\r\nWMInfoCnt=4000000000\r\n", FALSE,
       [](const SettingData& d) { EXPECT_EQ(d.user_watermarks.size(), 0u); }},
      {"a page count past the ceiling", u"[InterSheet1]\r\nISPerPageNum=1000\r\n", FALSE,
       [](const SettingData& d) { EXPECT_EQ(d.inter_sheet[0]->nCount, 0u); }},
      {"70 options", u"[DeviceOption]\r\nOptionCount=70\r\nOption64=2\r\nOption65=9\r\n", TRUE,
       [](const SettingData& d) {
         // The keys count from 1, so Option64 lands in Option[63], the last slot. 70 is cut to 64,
         // and Option65 has no slot to go to.
         EXPECT_EQ(d.devoption.OptionCount.get(), 64u);
         EXPECT_EQ(d.devoption.Option[63].get(), 2u);
       }},
      {"11 papers", u"[CustomPaper]\r\nPaperCount=11\r\nwidth10=700\r\n", TRUE,
       [](const SettingData& d) {
         // 11 is cut to 10, and the tenth paper, width10, is still read into Papers[9].
         EXPECT_EQ(d.papers.nCount.get(), 10);
         EXPECT_EQ(d.papers.Papers[9].nWidth.get(), 700);
       }},
      {"-1 papers", u"[CustomPaper]\r\nPaperCount=-1\r\nwidth1=700\r\n", TRUE,
       [](const SettingData& d) {
         // A negative count becomes 0, so width1 is not read although the key is there.
         EXPECT_EQ(d.papers.nCount.get(), 0);
         EXPECT_EQ(d.papers.Papers[0].nWidth.get(), 0);
       }},
      {"a tray value too big", u"[SourceTraySetting]\r\nPaperSize1=70000\r\n", FALSE,
       [](const SettingData& d) { EXPECT_EQ(d.devoption.TraySlot[0].PaperSize.get(), 0); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const auto doc = parse(row.text);
    OEMDEV target = builtin_oemdev();
    SettingData data;
    data.settings = &target;
    SetLastError(0);
    EXPECT_EQ(SetDoc_AllSettings(FALSE, doc.get(), &data), row.ok);
    if (!row.ok) {
      EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
    }
    // Runs for refused texts as well, because what a failed read leaves behind in the data is part
    // of what is tested.
    row.check(data);
    // None of these texts holds all the sections, yet some of them read with TRUE. Completeness is
    // therefore a separate question that a caller has to ask.
    EXPECT_FALSE(HasAllSettingSections(*doc.get()));
  }
}

TEST_F(SettingSections, SettingsFromAFavourite) {
  UniqueSettingDoc body(SetDoc_Create());
  // Has to be set before the header is copied into the favourite below, because the read of the
  // body lets the watermarks in only with this item.
  source_.header.byRestore[kRestoreWatermark] = 1;
  ASSERT_TRUE(SetDoc_EasySet(TRUE, body.get(), nullptr, &source_));
  // The favourite keeps only a pointer into this string, so the string has to live for as long as
  // the favourite is used.
  const std::u16string text = text_of(body.get());
  EasySetRecord favourite{source_.header, text.c_str()};
  // The size is in bytes, two for each UTF-16 unit, without the closing NUL. It is set on the
  // favourite's own copy of the header, so source_ stays as it was.
  favourite.header.dwBodySize.set(static_cast<uint32_t>(text.size() * 2));
  OEMDEV target = builtin_oemdev();
  auto data = CreateSettingsFromEasySet(nullptr, favourite, &target);
  ASSERT_TRUE(data);
  // The settings record stays the caller's: the result points at target and holds no copy, so
  // target has to outlive the data.
  EXPECT_EQ(data->settings, &target);
  EXPECT_EQ(data->user_watermarks.size(), 2u);
  // Empties the lists but leaves the object itself alone, which is why data can still be read on
  // the next line.
  FreeSettingsLists(data.get());
  EXPECT_TRUE(data->user_watermarks.empty());

  // The text pointer is still valid here. The size of 0 alone makes the call return nothing.
  favourite.header.dwBodySize.set(0);  // no body to parse
  EXPECT_FALSE(CreateSettingsFromEasySet(nullptr, favourite, &target));
}

}  // namespace
