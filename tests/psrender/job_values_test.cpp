// Job values over the compiled model: what each value name gives for the
// settings that decide it, the helpers the values share, and the chapter
// page list with its bounds.
#include "psrender_fixture.h"

#include <job_values.h>
#include <value_text.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using psrender_test::CallContext;

// Asks for job values by name and compares the text each one gives. The fixture loads the compiled
// model and links a settings record and a public DEVMODEW to one device object; value() wraps a
// name in a placeholder for ExpandValuePlaceholder. Tests change the record or the model's
// switches first and ask afterwards, since a call reads what is set at that moment. The last two
// tests call the chapter list and digit helpers directly, without a model.
class JobValues : public psrender_test::LoadedModel {
 protected:
  // The base attaches the tables first, and the assertion stops a test whose model did not load,
  // because model() dereferences it unchecked. pPublicDM points at the fixture's own devmode, so
  // sizes written there later are seen by the next value().
  void SetUp() override {
    LoadedModel::SetUp();
    ASSERT_TRUE(psrender_state().model);
    SetUp_defaults();
    ctx.obj.pPublicDM = &devmode;
  }
  // Sets four fields and clears none, so a caller that wants a known state must reset the record
  // before calling it.
  void SetUp_defaults() {
    ctx.dm.nDefaultSource = 257;
    ctx.dm.nOrientation = 1;
    ctx.dm.nPaperSize = 9;  // A4
    ctx.dm.nOutPaperSize = 357;
  }
  // Builds the placeholder text around the name: value("Duplex") asks for
  // "%s{(Duplex),80,ANSI,none}", and api puts API before the parenthesis. A value that fails comes
  // back with result 0, not as a test failure.
  PlaceholderValue value(const std::string& name, int maxlen = 80, bool api = false) {
    return ExpandValuePlaceholder(JobCall{}, &ctx.obj, nullptr,
                                  std::string("%s{") + (api ? "API" : "") + "(" + name + ")," + std::to_string(maxlen) +
                                      ",ANSI,none}");
  }
  // A writable reference into the process-wide state: a switch changed here stays changed until
  // TearDown detaches the tables.
  ModelInfo& model() { return *psrender_state().model; }
  CallContext ctx;
  DEVMODEW devmode{};
};

TEST_F(JobValues, SettingsGiveTheirWords) {
  const struct {
    const char* name;
    std::function<void(OEMDEV&)> set;
    const char* value_name;
    std::string expected;
  } rows[] = {
      {"staple mode 6", [](OEMDEV& d) { d.bStaple = 1; d.nStapleMode = 6; }, "Staple", "ANY2POINT"},
      {"staple mode 5", [](OEMDEV& d) { d.bStaple = 1; d.nStapleMode = 5; }, "Staple", "ANY2POINT"},
      {"staple mode 8", [](OEMDEV& d) { d.bStaple = 1; d.nStapleMode = 8; }, "Staple", "OFF"},
      {"staple left", [](OEMDEV& d) { d.bStaple = 1; d.nStapleMode = 3; }, "Staple", "LEFT1POINT"},
      {"centre fold", [](OEMDEV& d) { d.bCenterStapleFold = 1; }, "Staple", "CENTER"},
      {"no staple", [](OEMDEV&) {}, "Staple", "OFF"},
      {"punch 2", [](OEMDEV& d) { d.bPunch = 1; d.nPunchNum = 2; }, "HolePunch", "3"},
      {"punch 3", [](OEMDEV& d) { d.bPunch = 1; d.nPunchNum = 3; }, "HolePunch", "4"},
      {"punch 4", [](OEMDEV& d) { d.bPunch = 1; d.nPunchNum = 4; }, "HolePunch", "OFF"},
      {"punch off", [](OEMDEV& d) { d.nPunchNum = 2; }, "HolePunch", "OFF"},
      {"brightness 12", [](OEMDEV& d) { d.nMonoBrightness = 12; }, "ColAdj_Brightness", "+2"},
      {"brightness -12", [](OEMDEV& d) { d.nMonoBrightness = -12; }, "ColAdj_Brightness", "-2"},
      {"brightness 4", [](OEMDEV& d) { d.nMonoBrightness = 4; }, "ColAdj_Brightness", "0"},
      {"contrast 5", [](OEMDEV& d) { d.nMonoContrast = 5; }, "ColAdj_Contrast", "+1"},
      {"binding 14, A3 portrait", [](OEMDEV& d) { d.nBinding = 14; d.nPaperSize = 8; }, "Binding", "TOP"},
      {"binding 14, A4 portrait", [](OEMDEV& d) { d.nBinding = 14; }, "Binding", "LEFT"},
      {"binding 14, A3 landscape", [](OEMDEV& d) { d.nBinding = 14; d.nPaperSize = 8; d.nOrientation = 2; }, "Binding", "LEFT"},
      {"binding 14, A4 landscape", [](OEMDEV& d) { d.nBinding = 14; d.nOrientation = 2; }, "Binding", "TOP"},
      {"binding 16", [](OEMDEV& d) { d.nBinding = 16; }, "Binding", "RIGHT"},
      {"booklet done by the driver", [](OEMDEV& d) { d.nDuplex = 4; }, "Duplex", "ON"},
      {"one-sided", [](OEMDEV& d) { d.nDuplex = 1; }, "Duplex", "OFF"},
      {"front cover like the body", [](OEMDEV& d) { d.nFrontCoverTray = 32767; d.nDefaultSource = 258; }, "FrontCoverTray", "TRAY2"},
      {"back cover tray 1", [](OEMDEV& d) { d.nBackCoverTray = 257; }, "BackCoverTray", "TRAY1"},
      {"in tray", [](OEMDEV& d) { d.nDefaultSource = 1000; }, "InTray", "LCT"},
      {"output tray", [](OEMDEV& d) { d.nOutBin = 269; }, "OutputTray", "FINISHER"},
      {"perfect binding cover tray 2",
       [](OEMDEV& d) {
         d.bPerfectBinding = 1;
         d.nCoverTray = 2;
         // Tray 2 takes entry 1. Type 257 gives PLAIN, weight 260 gives W72 and colour 1 gives
         // NOSET, joined after the tray in that order.
         d.PTInfoEach[1].nPaperType2 = 257;
         d.PTInfoEach[1].nPaperWeight = 260;
         d.PTInfoEach[1].nPaperColor = 1;
       },
       "PBTray", "TRAY2,PLAIN,W72,NOSET"},
      {"perfect binding, media type without row",
       [](OEMDEV& d) { d.bPerfectBinding = 1; d.nCoverTray = 2; d.PTInfoEach[1].nPaperType2 = 1; },
       "PBTray", "TRAY2,NOSET,NOSET,NOSET"},
      {"post inserter cover", [](OEMDEV& d) { d.bPerfectBinding = 1; d.nCoverTray = 10; }, "PBTray", "PITRAY2,NOSET,NOSET,NOSET"},
      {"perfect binding off", [](OEMDEV& d) { d.nCoverTray = 2; }, "PBTray", ""},
      {"perfect binding mode", [](OEMDEV& d) { d.bPerfectBinding = 1; d.nCoverMode = 3; }, "PBMode", "2IN1"},
      {"chapter pages", [](OEMDEV& d) { d.szChapterPage[0] = u'5'; d.szChapterPage[1] = u','; d.szChapterPage[2] = u'1';
                                        // The text is "5,1-3,3": the range opens to 1, 2, 3, the
                                        // second 3 is dropped and the pages come out in rising
                                        // order.
                                        d.szChapterPage[3] = u'-'; d.szChapterPage[4] = u'3'; d.szChapterPage[5] = u',';
                                        d.szChapterPage[6] = u'3'; }, "Chapter", "1,2,3,5"},
      {"transparency material", [](OEMDEV& d) { d.nDefaultSource = 7; d.PTInfoAuto.nPaperType2 = 265; }, "Material", "Transparency"},
      {"transparency weight has no item", [](OEMDEV& d) { d.nDefaultSource = 7; d.PTInfoAuto.nPaperType2 = 265; }, "Weight", "Undefined"},
      {"recycled", [](OEMDEV& d) { d.nDefaultSource = 7; d.PTInfoAuto.nPaperType2 = 258; }, "Recycled", "Recycled"},
      {"media type of the auto tray", [](OEMDEV& d) { d.nDefaultSource = 7; d.PTInfoAuto.nPaperType2 = 264; }, "MediaType", "COATED"},
      {"front cover media type", [](OEMDEV& d) { d.nFrontCoverTray = 258; d.PTInfoEach[0].nValue = 258;
                                                   // nValue ties the entry to front cover tray 258; the
                                                   // next row asks for 259, which no entry carries, and
                                                   // gets NOSET with success.
                                                   d.PTInfoEach[0].nPaperType2 = 258; }, "FCTrayMediaType", "RECYCLED"},
      {"front cover tray without media", [](OEMDEV& d) { d.nFrontCoverTray = 259; }, "FCTrayMediaType", "NOSET"},
      {"public user", [](OEMDEV&) {}, "PublicUser", "Public"},
      {"image shift", [](OEMDEV& d) { d.nBackImgShiftOutOfs = -7; }, "ImgShiftMFP_BackO", "-7"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // Without a fresh record a staple or cover setting would carry over into later rows. The
    // assignment keeps the record's address, so ctx.obj still points to it.
    ctx.dm = OEMDEV{};
    SetUp_defaults();
    // Runs after the defaults so that a row can override them, as the A3 rows do with paper size 8
    // over 9.
    r.set(ctx.dm);
    const auto v = value(r.value_name);
    // An empty value can still be a success: PBTray with perfect binding off gives "" and result
    // 1.
    EXPECT_EQ(v.result, 1);
    EXPECT_EQ(v.value, r.expected);
  }
}

TEST_F(JobValues, ModelSwitchesAndSources) {
  ctx.dm.nDuplex = 4;
  // The same nDuplex 4 gives ON in the table above; with the model's booklet switch at 0 it gives
  // OFF.
  model().fsBookletPrint = 0;
  EXPECT_EQ(value("Duplex").value, "OFF");

  // User paper sizes held to the model's range, in 0.001 mm.
  devmode.dmPaperWidth = 2100;
  // dmPaperWidth counts tenths of a millimetre, so 2100 becomes 2100 * 100 = 210000.
  EXPECT_EQ(value("CustomPaperWidthM").value, "210000");
  devmode.dmPaperWidth = 5000;
  // 5000 would be 500000 and is held to the upper bound 320000; the length 100 below would be
  // 10000 and is raised to 139000.
  EXPECT_EQ(value("CustomPaperWidthM").value, "320000");
  devmode.dmPaperLength = 100;
  EXPECT_EQ(value("CustomPaperHeightM").value, "139000");

  // A value in the wrong form gives nothing and fails.
  const auto api = value("PublicUser", 80, true);
  EXPECT_EQ(api.result, 0);
  EXPECT_EQ(api.value, "");
  EXPECT_EQ(value("JobName").result, 0);

  // A cover tray that names no tray fails.
  ctx.dm.nFrontCoverTray = 12;
  EXPECT_EQ(value("FrontCoverTray").result, 0);
  // The detailed media of a tray without media entry fails.
  ctx.dm.nDefaultSource = 259;
  EXPECT_EQ(value("MediaType").result, 0);
}

TEST(PsrenderChapterPages, ListsAndBounds) {
  const struct {
    std::u16string text;
    // Room for the text with its terminator. "1,2" needs 4; with 3 only "1" fits, and no comma is
    // left hanging.
    size_t size;
    std::string expected;
  } rows[] = {
      {u"5,1-3,3", 512, "1,2,3,5"},
      {u"5,1-3,3", 4, "1,2"},
      {u"5,1-3,3", 3, "1"},
      {u"", 512, ""},
      {u",,2,, 4 ,", 512, "2,4"},
      {u"0,2", 512, "2"},             // page 0 is no page
      {u"-3-2,7", 512, "7"},          // nor are pages below 1
      {u"9998-10000,1", 512, "1"},    // a range past the last page is left out
      {u"9999", 512, "9999"},
      {u"3-1", 512, ""},
      {u"12x,4", 512, "4,12"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.text.begin(), r.text.end()));
    EXPECT_EQ(ChapterPageList(r.text, r.size), r.expected);
  }
}

TEST(PsrenderDigits, FromTheLastCharacter) {
  EXPECT_EQ(DigitsToNumber("1234"), 1234u);
  EXPECT_EQ(DigitsToNumber("4294967295"), 4294967295u);
  EXPECT_EQ(DigitsToNumber("12345678901"), 0u);  // eleven places are no number
  // Worked from the right: 2 * 1, nothing for ':' in the tens place, 1 * 100, together 102.
  EXPECT_EQ(DigitsToNumber("1:2"), 102u);        // ':' has low bits 10: nothing, but its place counts
  EXPECT_EQ(DigitsToNumber(""), 0u);
}

}  // namespace
