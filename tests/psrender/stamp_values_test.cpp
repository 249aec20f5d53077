// Stamp, copy-protection, profile, per-page and middle-server answer values
// over the compiled model: the words each setting gives, the switches that
// leave a value empty, and the answers deciphered from an interim record.
#include "psrender_fixture.h"

#include <job_values.h>
#include <stamp_values.h>
#include <value_text.h>

#include <common/credentials/cipher_keys.h>
#include <common/credentials/credential_cipher.h>
#include <common/records/middle_server_records.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

namespace {

using psrender_test::CallContext;

// Writes all N units, the text first and zeros after it, so nothing of an earlier value stays
// behind. A text of N units or more is cut at N and gets no closing zero, so a name that must end
// in zero has to be shorter than its field.
template <size_t N>
void set_wide(Le<char16_t> (&field)[N], std::u16string_view text) {
  for (size_t i = 0; i < N; ++i) field[i] = i < text.size() ? text[i] : u'\0';
}

class StampValues : public psrender_test::LoadedModel {
 protected:
  void SetUp() override {
    LoadedModel::SetUp();
    // The tests dereference this pointer, so a model that failed to load stops the test here.
    ASSERT_TRUE(psrender_state().model);
    // The answers are enciphered with the printer's keys.
    std::ifstream in(testing_support::source_dir() / "model/tarvin6275/cipherkeys.conf", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    // The parser is given a pointer and a length into text, not a string of its own, so text must
    // outlive this call.
    auto keys = parse_cipher_keys({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    ASSERT_TRUE(keys) << keys.error().message;
    install_cipher_keys(std::move(*keys));
  }
  // Undoes SetUp in reverse order. GoogleTest also calls this after a fatal failure in SetUp, so
  // it can run with no keys installed.
  void TearDown() override {
    unload_cipher_keys();
    LoadedModel::TearDown();
  }
  // Wraps the name in a full placeholder and expands it. "CP_Angle" becomes
  // "%s{(CP_Angle),120,ANSI,none}", and with api set "%s{API(CP_Angle),120,ANSI,none}". A null
  // interim means that there is no login record.
  PlaceholderValue value(const std::string& name, void* interim = nullptr, bool api = false) {
    return ExpandValuePlaceholder(JobCall{}, &ctx.obj, interim,
                                  std::string("%s{") + (api ? "API" : "") + "(" + name + "),120,ANSI,none}");
  }
  CallContext ctx;
};

// Several rows come in pairs that differ in one switch, to pin which field is read. With the
// secure stamp density at -1 and the copy protection density at 2, CP_Density gives DENSITYL1
// while bCompositeMethod is 0 and DENSITYD2 once it is 1.
TEST_F(StampValues, SettingsGiveTheirWords) {
  // Setting numbers and word numbers do not run in step everywhere: date format 4 gives DATE5, but
  // time format 2 gives TIME2. Angles are codes, not degrees: 0, 1 and 2 give 45, 0 and 315.
  const struct {
    const char* name;
    std::function<void(OEMDEV&)> set;
    const char* value_name;
    // Profile names are expected in UTF-8 with double quotes turned into apostrophes, as the row
    // for source profile 300 shows. The pattern and stamp index lists hold eight entries, padded
    // with OFF or 0.
    std::string expected;
  } rows[] = {
      {"pattern: stamp type 2 without copy protection",
       [](OEMDEV& d) { d.bStamp = 1; d.nStampType = 2; d.bTimeDate = 1; d.nTimeFormat = 1; d.bSerialNo = 1; },
       "CP_Pattern", "OFF,DATE,TIME,SERIALNUMBER,OFF,OFF,OFF,OFF"},
      {"pattern: fixed stamp", [](OEMDEV& d) { d.bStamp = 1; d.nStampType = 2; d.bCopyProtect = 1; }, "CP_Pattern",
       "FIXED,OFF,OFF,OFF,OFF,OFF,OFF,OFF"},
      {"pattern: no stamp fills from the first word", [](OEMDEV& d) { d.bTimeDate = 1; d.bSerialNo = 1; },
       "CP_Pattern", "DATE,SERIALNUMBER,OFF,OFF,OFF,OFF,OFF,OFF"},
      {"pattern 2: every switch",
       [](OEMDEV& d) {
         // CP_Pattern2 takes its TIME word from CP_DateTime.bTimeFormat, whereas the CP_Pattern
         // row above sets nTimeFormat.
         d.bStamp = 1; d.nStampType = 1; d.bTimeDate = 1; d.CP_DateTime.bTimeFormat = 1; d.bSerialNo = 1;
         // These two switches give NUMBERING and JOBID, so the six words fill the list from the
         // left and two OFF entries remain.
         d.bDistributionNumber = 1; d.bJobNumber = 1;
       },
       "CP_Pattern2", "ARBITRARY,DATE,TIME,SERIALNUMBER,NUMBERING,JOBID,OFF,OFF"},
      {"stamp index: recorded stamp", [](OEMDEV& d) { d.bCopyProtect = 1; d.bStamp = 1; d.nStampType = 1; d.nRecordStamp = 4; d.nFixedStamp = 2; },
       "CP_PatIdx", "4,0,0,0,0,0,0,0"},
      {"stamp index: fixed stamp", [](OEMDEV& d) { d.bCopyProtect = 1; d.bStamp = 1; d.nStampType = 2; d.nFixedStamp = 2; },
       "CP_PatIdx", "2,0,0,0,0,0,0,0"},
      {"stamp index without copy protection", [](OEMDEV& d) { d.bStamp = 1; d.nFixedStamp = 2; }, "CP_PatIdx",
       "0,0,0,0,0,0,0,0"},
      {"angle 1", [](OEMDEV& d) { d.nAngle = 1; }, "CP_Angle", "0"},
      {"angle 0", [](OEMDEV& d) { d.nAngle = 0; }, "CP_Angle", "45"},
      {"angle 2", [](OEMDEV& d) { d.nAngle = 2; }, "CP_Angle", "315"},
      {"density of the secure stamp", [](OEMDEV& d) { d.nCPE_SS_Density = -1; d.nCPE_CP_Density = 2; }, "CP_Density",
       "DENSITYL1"},
      {"density of copy protection", [](OEMDEV& d) { d.bCompositeMethod = 1; d.nCPE_SS_Density = -1; d.nCPE_CP_Density = 2; },
       "CP_Density", "DENSITYD2"},
      {"contrast needs the composite method", [](OEMDEV& d) { d.nCPE_CP_Contrast = -2; }, "CP_Contrast", "CONTRASTN"},
      {"contrast -2", [](OEMDEV& d) { d.bCompositeMethod = 1; d.nCPE_CP_Contrast = -2; }, "CP_Contrast", "CONTRASTM2"},
      {"colour of the secure stamp", [](OEMDEV& d) { d.nCPE_SS_Color = 7; d.nCPE_CP_Color = 6; }, "CP_Color", "CYAN"},
      {"placement", [](OEMDEV& d) { d.bCompositeMethod = 1; d.nCPE_CP_Placement = 1; }, "CP_Composition", "COMPOSITION2"},
      {"pattern size 3", [](OEMDEV& d) { d.nPatternSize = 3; }, "CP_PatSize", "LARGE"},
      {"pattern size 2", [](OEMDEV& d) { d.nPatternSize = 2; }, "CP_PatSize", "SMALL"},
      {"effect", [](OEMDEV& d) { d.nPattern = 1; }, "CP_Effect", "EFFECT2"},
      {"copy-protect date", [](OEMDEV& d) { d.bTimeDate = 1; d.nDateFormat = 4; }, "CP_Date", "DATE5"},
      {"copy-protect time 2 off", [](OEMDEV& d) { d.bTimeDate = 1; d.CP_DateTime.wTimeFormat = 2; }, "CP_Time2", "OFF"},
      {"copy-protect time 2",
       [](OEMDEV& d) { d.bTimeDate = 1; d.CP_DateTime.bTimeFormat = 1; d.CP_DateTime.wTimeFormat = 2; }, "CP_Time2",
       "TIME2"},
      {"date stamp date", [](OEMDEV& d) { d.DateTimePageNo.bDateTime = 1; d.DPE_DateTime.wDateFormat = 2; },
       "DPE_DateTimeDate", "DATE3"},
      {"date stamp time", [](OEMDEV& d) { d.DateTimePageNo.bDateTime = 1; d.DPE_DateTime.bTimeFormat = 1; d.DPE_DateTime.wTimeFormat = 1; },
       "DPE_DateTimeTime", "TIME1"},
      {"date stamp type", [](OEMDEV&) {}, "DateStampType", "TYPE1"},
      {"numbering colour", [](OEMDEV& d) { d.nNumberingColor = 2; }, "NumberingColor", "BLUE"},
      {"header start number", [](OEMDEV& d) { d.dwHFE_StartNumber = 4000000000u; }, "HFE_FootStartNum", "4000000000"},
      {"chapter number", [](OEMDEV& d) { d.DateTimePageNo.nPN_ChapterNum = 12; }, "DPE_PN_ChapterNum", "12"},
      {"source profile 200", [](OEMDEV& d) { d.nCharRGBColor = 200; }, "ColAdj_SourceProfile_Text", "sRGB"},
      {"source profile 300",
       [](OEMDEV& d) { d.nCharRGBColor = 300; set_wide(d.CharRGBSc.szDownloadName, u"Caf\u00e9 \"RGB\""); },
       "ColAdj_SourceProfile_Text", "Caf\xc3\xa9 'RGB'"},
      {"source profile 141", [](OEMDEV& d) { d.nGraphicsRGBColor = 141; }, "ColAdj_SourceProfile_Graph", "BlueAdjustRGB"},
      {"destination automatic", [](OEMDEV&) {}, "ColAdj_DestinationProf_Img", "Automatic"},
      {"destination download",
       [](OEMDEV& d) { d.nImageDestColor = 1; set_wide(d.ImageDestSc.szDownloadName, u"press.icc"); },
       "ColAdj_DestinationProf_Img", "press.icc"},
      {"simulation 5", [](OEMDEV& d) { d.nSimProfileMode = 5; }, "ColAdj_SimulationProf", "DIC"},
      {"simulation 100", [](OEMDEV& d) { d.nSimProfileMode = 100; }, "ColAdj_SimulationProf", "None"},
      {"simulation download", [](OEMDEV& d) { d.nSimProfileMode = 128; set_wide(d.SimProfile.szDownloadName, u"sim"); },
       "ColAdj_SimulationProf", "sim"},
      {"per-page index +7", [](OEMDEV&) {}, "PPSIndex7", "7"},
      {"per-page index +0", [](OEMDEV&) {}, "PPSIndex0", "1"},
      {"per-page index", [](OEMDEV&) {}, "PPSIndex", "1"},
      {"per-page second parameters", [](OEMDEV&) {}, "PPSParam2", ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // Each row starts from a zeroed record, so a row states every setting it depends on and no
    // switch carries over from the row before.
    ctx.dm = OEMDEV{};
    r.set(ctx.dm);
    const auto v = value(r.value_name);
    // The result is 1 even for PPSParam2, whose value is empty. An empty text alone therefore does
    // not mean result 0; the next test covers that case.
    EXPECT_EQ(v.result, 1);
    EXPECT_EQ(v.value, r.expected);
  }
}

// The first three rows set a format but leave its enabling switch at 0. Date format 2 gives DATE3
// in the test above, where bDateTime is 1, and nothing here. Likewise nAngle 2 gives 315 in the
// plain form but is empty in the API form.
TEST_F(StampValues, EmptyValues) {
  const struct {
    const char* name;
    std::function<void(OEMDEV&)> set;
    const char* value_name;
    bool api;
    int result;
  } rows[] = {
      {"date stamp off", [](OEMDEV& d) { d.DPE_DateTime.wDateFormat = 2; }, "DPE_DateTimeDate", false, 0},
      {"copy-protect date off", [](OEMDEV& d) { d.nDateFormat = 2; }, "CP_Date", false, 0},
      {"copy-protect time off", [](OEMDEV& d) { d.nTimeFormat = 1; }, "CP_Time", false, 0},
      {"no per-page list: parameters", [](OEMDEV&) {}, "PPSParam", false, 0},
      {"no per-page list: insert pages", [](OEMDEV&) {}, "PPSInsertPages", false, 0},
      {"API form", [](OEMDEV& d) { d.nAngle = 2; }, "CP_Angle", true, 0},
      {"API form of an answer", [](OEMDEV&) {}, "InpControlCount", true, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    ctx.dm = OEMDEV{};
    r.set(ctx.dm);
    const auto v = value(r.value_name, nullptr, r.api);
    EXPECT_EQ(v.result, r.result);
    EXPECT_EQ(v.value, "");
  }
}

// An interim record as the login dialog stores it, answers enciphered.
class InterimRecord {
 public:
  // The zero fill matters later: it ends the keys that add() copies and leaves unset parts, such
  // as the day of a date, with length 0.
  InterimRecord() { std::memset(&r_, 0, sizeof r_); }
  // Takes the next slot and keeps nCount in step. The returned reference points into the record,
  // so the caller fills in the value afterwards. There is no bound check: callers must stay within
  // the answers array, and the largest use here is ten.
  InterimAnswer& add(const char* key, BYTE kind) {
    InterimAnswer& a = r_.answers[count_++];
    // Copies at most one byte less than the field, so the last byte keeps its zero and a long key
    // is cut but still ended.
    std::strncpy(a.szKey, key, sizeof a.szKey - 1);
    a.byKind = kind;
    r_.nCount = int16_t(count_);
    return a;
  }
  // Stores the length that enciphering returns, not the length of the plain text.
  template <size_t N>
  static void cipher(CipherField<N>& f, const char* plain) { f.wLen = cipher_bytes(f.bytes, N, plain); }
  // Separate from cipher() because the year of a date is a bare byte array whose length lives in
  // wYearLen. The text is cut to n - 1 bytes so that a zero follows it, then enciphered in place.
  // n must be at least 1.
  static uint16_t cipher_bytes(BYTE* f, size_t n, const char* plain) {
    std::memset(f, 0, n);
    std::memcpy(f, plain, std::min(std::strlen(plain), n - 1));
    return static_cast<uint16_t>(EncryptUIText(nullptr, f, DWORD(n)));
  }
  InterimUIRecord r_;
  size_t count_ = 0;
};

// Views the raw value bytes of an answer as the struct for its kind. Nothing checks the match, so
// the caller must pair them: kinds 2 and 3 both use InterimShortValue here.
template <class Value>
Value& value_of(InterimAnswer& a) {
  return *reinterpret_cast<Value*>(a.value);
}

TEST_F(StampValues, InterimAnswers) {
  // The answers are chosen for the clean-up they need: quotes become apostrophes and the line feed
  // a space, "  -42" loses its blanks, and toggle "0" reads as false.
  InterimRecord rec;
  InterimRecord::cipher(value_of<InterimTextValue>(rec.add("user", 1)).text, "Jo \"Doe\"\n");
  InterimRecord::cipher(value_of<InterimShortValue>(rec.add("count", 2)).text, "  -42");
  // Kind 5 is the hidden control. It is left out of the count but keeps its index, so "agree" is
  // still control 3 and control 2 has an empty type.
  rec.add("notice", 5);
  InterimRecord::cipher(value_of<InterimShortValue>(rec.add("agree", 3)).text, "0");
  InterimDateValue& date = value_of<InterimDateValue>(rec.add("when", 4));
  date.byLayout = 4;
  // Date parts are padded with zeros: year "26" reads as 0026 and month "7" as 07. A zone hour of
  // "-05" keeps its sign, while zone minutes of "-0" come out as 00.
  date.wYearLen = InterimRecord::cipher_bytes(date.year, sizeof date.year, "26");
  InterimRecord::cipher(date.month, "7");
  InterimRecord::cipher(date.zone_hours, "-05");
  InterimRecord::cipher(date.zone_minutes, "-0");
  InterimRecord::cipher(date.hour, "9");
  InterimRecord::cipher(value_of<InterimListValue>(rec.add("site", 6)).key, "north");
  std::strcpy(rec.r_.szClosing, "SCREEN-7");

  const struct {
    uint16_t control;
    const char* name;
    std::string expected;
  } rows[] = {
      {0, "InpControlCount", "5"},  // six controls, one hidden
      {0, "InpControlNumber", "1"},
      {0, "InpControlID", "user"},
      {0, "InpControlType", "STRING"},
      {0, "InpStringValue", "Jo 'Doe' "},
      {1, "InpControlType", "NUMERIC"},
      {1, "InpNumericValue", "-42"},
      {2, "InpControlType", ""},
      {3, "InpToggleValue", "false"},
      {3, "InpControlType", "TOGGLE"},
      {4, "InpControlType", "DATEANDTIME4"},
      {4, "InpDateTimeYear", "0026"},
      {4, "InpDateTimeMonth", "07"},
      {4, "InpDateTimeDay", ""},
      {4, "InpDateTimeHour", "09"},
      {4, "InpDateTimeTZHour", "-05"},
      {4, "InpDateTimeTZMinute", "00"},
      {5, "InpSelectionID", "north"},
      {5, "InpControlType", "STATICSELECT"},
      {5, "InterimScreenID", "SCREEN-7"},
      {9, "InpStringValue", ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.name) + " of control " + std::to_string(r.control));
    // Selects the control, counted from 0, while InpControlNumber counts from 1. Index 9 lies past
    // the six controls and still gives result 1 with an empty value.
    ctx.job.wInterimIndex = r.control;
    const auto v = value(r.name, &rec.r_);
    EXPECT_EQ(v.result, 1);
    EXPECT_EQ(v.value, r.expected);
  }
  // Without a record every answer is empty.
  ctx.job.wInterimIndex = 0;
  // The index is back at 0, a control that gave an answer above, so the empty value comes from the
  // null record and not from the index 9 on which the loop ended.
  EXPECT_EQ(value("InpStringValue").value, "");
  EXPECT_EQ(value("InpControlCount").value, "");
}

TEST_F(StampValues, ControlCountIsHeldToTenControls) {
  InterimRecord rec;
  for (int i = 0; i < 10; ++i) rec.add("c", 1);
  // Ten controls are really stored. A count of 12 is held to 10, -3 to 0, and 10 passes unchanged.
  for (int16_t count : {int16_t(12), int16_t(-3), int16_t(10)}) {
    SCOPED_TRACE(count);
    rec.r_.nCount = count;
    EXPECT_EQ(value("InpControlCount", &rec.r_).value, count < 0 ? "0" : "10");
  }
  // Hiding the tenth control shows that the limit comes before the subtraction: 12 is held to 10,
  // and one hidden control leaves 9.
  rec.r_.answers[9].byKind = 5;
  rec.r_.nCount = 12;
  EXPECT_EQ(value("InpControlCount", &rec.r_).value, "9");
  // An answer whose stored length passes its field reads no further.
  InterimShortValue& v = value_of<InterimShortValue>(rec.r_.answers[0]);
  rec.r_.answers[0].byKind = 2;
  InterimRecord::cipher(v.text, "123");
  // Must follow cipher(), which would overwrite wLen with the true length. The text is not
  // checked, just that the call still reports 1.
  v.text.wLen = 0xFFFF;
  EXPECT_EQ(value("InpNumericValue", &rec.r_).result, 1);
}

TEST_F(StampValues, PerPageParameters) {
  PerPageList list;
  list.nTabKind = 3;
  // A reference to the shared model, not a copy, so fsPPS_HolePunch stays as a row leaves it.
  // Every row therefore sets it before formatting.
  ModelInfo& m = *psrender_state().model;
  OEMDEV& d = ctx.dm;
  d.nOrientation = 1;
  d.nPaperSize = 9;
  // Serves the last row: tray 32767 stands for the body tray and gives TRAY2 from this source. The
  // media entry below is for source 257, so that row's media words are NOSET.
  d.nDefaultSource = 258;
  d.nDuplex = 1;
  d.PTInfoEach[0].nValue = 257;
  d.PTInfoEach[0].nPaperType2 = 258;
  d.PTInfoEach[0].nPaperWeight = 262;
  d.PTInfoEach[0].nPaperPrePunched = 1;
  d.bStaple = 1;
  // The staple and punch settings of the job show where a row has 255: the first row gives
  // LEFT1POINT and 3. A row's own number replaces them, as 262 gives RIGHT1POINT, and 0 gives OFF.
  d.nStapleMode = 3;
  d.bPunch = 1;
  d.nPunchNum = 8;
  const struct {
    const char* name;
    std::array<int32_t, 7> numbers;  // tray, staple, punch, end, tab, insert, kind
    const char* text;
    // With 0 here the second row gives OFF although its punch number is 1.
    int32_t hole_punch;
    const char* expected;
  } rows[] = {
      {"tray 1 with its media", {257, 255, 255, 1, 1, 0, 1}, "a,b", 1,
       "PRINT,LEFT,OFF,TRAY1,RECYCLED,W131,NOSET,ON,TAB3,LEFT1POINT,3,END,a,b"},
      {"duplex kind 3 one-sided", {257, 262, 1, 0, 0, 0, 3}, "x", 0,
       "PRINT,LEFT,OFF,TRAY1,RECYCLED,W131,NOSET,ON,NONE,RIGHT1POINT,OFF,CONT,x"},
      {"post inserter", {1001, 266, 0, 0, 0, 0, 2}, "", 1,
       "PRINT,LEFT,ON,,NOSET,NOSET,NOSET,OFF,NONE,CENTER,OFF,CONT,"},
      {"body tray without media entry", {32767, 0, 0, 0, 0, 0, 0}, "", 1,
       "BLANK,LEFT,OFF,TRAY2,NOSET,NOSET,NOSET,OFF,NONE,OFF,OFF,CONT,"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    m.fsPPS_HolePunch = r.hole_punch;
    const auto& n = r.numbers;
    // Filled by position in the order noted at numbers. Swapping integer members of PerPageRow
    // would still compile and would silently shift the values.
    const PerPageRow row{n[0], n[1], n[2], n[3], n[4], n[5], n[6], r.text};
    // The row's text goes last and unescaped: "a,b" adds a comma of its own, and an empty text
    // leaves the string ending in a comma.
    EXPECT_EQ(FormatPerPageParams(&m, d, list, row), r.expected);
  }
}

}  // namespace
