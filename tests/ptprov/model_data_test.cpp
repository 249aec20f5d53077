// The model data object over the compiled model: the real one, and copies
// with edited sections where a case needs other data.
#include <common/ptmodel/model_data.h>
#include <common/ptmodel/print_ticket_tables.h>

#include <common/tables/tray_tables.h>

#include <print_schema_doc.h>

#include <platform/text.h>
#include <platform/xml_dom.h>

#include "support/model_edit.h"
#include "support/temp_root.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::EditedModel;
using testing_support::ModelBytes;
namespace xml = platform::xml;

// Fixture for the cases on the model data object. The model is read from the temporary root's
// driver directory; edits start from the built file and are installed there. Requests change the
// object's state (cached lists, paper records, half-paper pairs, separator position), so the order
// of calls inside a test is part of what it checks. The helpers give a fresh object and plain
// views of its lists.
class ModelData : public testing_support::RootTest {
 protected:
  fs::path driver() const { return root_.driver_dir(); }
  fs::path built_model() const { return testing_support::build_driver_dir() / "devproc.VPD"; }

  // The object as the plug-in builds it: the tray table filled from the
  // installed model first, as the module's entry point does.
  std::unique_ptr<CModelData> open() {
    // The tray table is neither an argument nor a member of the object, so it is shared state that
    // outlives it. Special tray lists take their bins and names from it, hence the refill on every
    // open(). If the file cannot be opened the refill is skipped and the object is built all the
    // same.
    if (auto reader = VPD_OpenFile((driver() / "devproc.VPD").u16string())) UpdateBuiltinTrayTable(*reader->get());
    return std::make_unique<CModelData>();
  }
  std::unique_ptr<CModelData> open(const EditedModel& edited) {
    // The edited file must be in place before open() runs, because both the tray table and the
    // object read it from the driver directory. Installing again replaces whatever model an
    // earlier call put there.
    edited.install(driver());
    return open();
  }
  EditedModel edit() const { return EditedModel(built_model()); }

  // Each call starts from an empty list, so names from two requests can be compared directly. Some
  // requests leave existing content alone (see the watermark case), and a reused list would mix
  // the results. A wrong HRESULT is reported but does not stop the test.
  static ModelOptionList list_of(CModelData& m, const char* section, HRESULT expected = S_OK) {
    ModelOptionList list;
    EXPECT_EQ(m.GetOptionList(section, &list), expected) << section;
    return list;
  }
  static std::vector<std::string> names(const ModelOptionList& list) {
    std::vector<std::string> out;
    for (const auto& o : list) out.push_back(o.strName);
    return out;
  }
  // Returns the first option of that name, or null when there is none. The pointer goes into the
  // list passed in, so keep that list in a variable for as long as the result is used.
  static const CModelOption* find(const ModelOptionList& list, const std::string& name) {
    for (const auto& o : list)
      if (o.strName == name) return &o;
    return nullptr;
  }
};

// ---------------------------------------------------------------- real model

TEST_F(ModelData, RealModelLoadsItsSettingsAndLists) {
  auto m = open();
  const char* text = nullptr;
  ASSERT_EQ(m->GetFeatureSetting("Overlay_DlgType", &text), S_OK);
  EXPECT_STREQ(text, "SoftOverlay");
  // An unknown key is a success with a null text, so S_OK alone does not say that the model has
  // the key. IsFeatureEnabled follows suit below: a key the model lacks counts as enabled.
  ASSERT_EQ(m->GetFeatureSetting("NoSuchKey", &text), S_OK);
  EXPECT_EQ(text, nullptr);
  int32_t enabled = -1;
  EXPECT_EQ(m->IsFeatureEnabled("Dnst_DraftPrint", &enabled), S_OK);
  EXPECT_EQ(enabled, 0);
  EXPECT_EQ(m->IsFeatureEnabled("NoSuchKey", &enabled), S_OK);
  EXPECT_EQ(enabled, 1);
  // This call answers 1 or 0 rather than an HRESULT, and it compares with regard to case.
  EXPECT_EQ(m->IsFeatureSettingEqual("BookletPrint", "Driver"), 1);
  EXPECT_EQ(m->IsFeatureSettingEqual("BookletPrint", "driver"), 0);
  EXPECT_EQ(m->strVendorName, "ARVELON");
  ASSERT_EQ(m->GetPDLType(&text), S_OK);
  EXPECT_STRNE(text, "");

  // Papers carry their PrintTicket names as the file writes them.
  const auto papers = list_of(*m, "PaperSize");
  ASSERT_NE(find(papers, "A4"), nullptr);
  EXPECT_EQ(find(papers, "A4")->strPTName, "%s{NS(mspsk)}ISOA4");
  EXPECT_EQ(find(papers, "A4")->strValue, "A4");
  EXPECT_EQ(find(papers, "A4")->nValue, 9);
  EXPECT_EQ(find(papers, "11x17inch")->nValue, 17);

  // An "Out" twin takes its paper's name; a lone one the private namespace.
  const auto out = list_of(*m, "OutPaperSize");
  EXPECT_EQ(find(out, "OutA4")->strPTName, "%s{NS(mspsk)}ISOA4");
  EXPECT_EQ(find(out, "OutPaperAuto")->strPTName, "%s{NS(zqpse)}OutPaperAuto");
  EXPECT_EQ(find(out, "UsePaperSize")->strPTName, "%s{NS(zqpse)}UsePaperSize");
  EXPECT_EQ(find(out, "UsePaperSize")->nValue, 357);

  // The same "InTray" list twice; the tray count leaves the automatic tray out.
  const auto trays = list_of(*m, "InTray");
  EXPECT_EQ(names(list_of(*m, "InTray")), names(trays));
  // Checked after the list has been requested twice, so a count that grew with each request would
  // show here. The list has seven options; less the automatic tray that gives 6.
  EXPECT_EQ(m->nTrayCount, static_cast<int32_t>(trays.size()) - 1);
  EXPECT_EQ(m->nTrayCount, 6);
  EXPECT_EQ(find(trays, "InTray2")->strPTName, "TRAY2");

  // Special trays take their bins and names from the tray table.
  const auto covers = list_of(*m, "FCoverTray");
  const CModelOption* same = find(covers, "FCover_Auto");
  ASSERT_NE(same, nullptr);
  EXPECT_EQ(same->nValue, 32767);
  EXPECT_EQ(same->nEnable, 1);
  EXPECT_EQ(same->strPTName, "AUTO");  // the name of "InTrayAuto"
  // The bin is 256 plus the tray number in these cases: 256 + 2 = 258 here, 259 and 260 for trays
  // 3 and 4 in the OptionMapMerge cases.
  EXPECT_EQ(find(covers, "FCover_Tray2")->nValue, 258);
  EXPECT_EQ(find(covers, "FCover_Tray2")->strPTName, "TRAY2");
  EXPECT_EQ(find(covers, "FCover_Tray2")->strValue, "Tray 2");

  // Without an "Orientation" section its page's texts answer.
  const auto orientation = list_of(*m, "Orientation");
  ASSERT_NE(find(orientation, "Portrait"), nullptr);
  EXPECT_EQ(find(orientation, "Portrait")->strValue, "Portrait");
  // Options made from page texts are marked as not enabled. TheModelsOptionsAgreeWithTheOptionMaps
  // relies on that mark to pass over them.
  EXPECT_EQ(find(orientation, "Portrait")->nEnable, 0);

  // "BindingEdge" is "MFP" here: the MFP list.
  EXPECT_EQ(names(list_of(*m, "BindingEdge")), names(list_of(*m, "BindingEdge_MFP")));
  // Two empty lists would compare equal above, so the list must also be shown to hold something.
  EXPECT_FALSE(list_of(*m, "BindingEdge").empty());
}

TEST_F(ModelData, WatermarkPresetsGiveNoOptionsAndAreNotCached) {
  auto m = open();
  // The list starts with an option of its own, so that both clearing it and adding to it would
  // show.
  ModelOptionList list = {{"Kept", "", "Kept", 1, 1}};
  EXPECT_EQ(m->GetOptionList("Watermark", &list), S_OK);
  EXPECT_EQ(names(list), std::vector<std::string>{"Kept"});
  std::vector<OptionMapEntry> entries;
  entries.emplace_back("X", 1, "WM_None", nullptr, nullptr);
  EXPECT_EQ(m->MergeOptionMap("Watermark", &list, &entries), S_OK);
  ASSERT_EQ(entries.size(), 1u);  // nothing cached to merge with
  EXPECT_STREQ(entries[0].pszDrvKeyword, "WM_None");
}

// Shows which requests need the open file and which are answered from what was read before. The
// calls before CloseFile() matter: they fill the memory that the later answers come from.
TEST_F(ModelData, ClosedFileAnswersFromMemoryOnly) {
  auto m = open();
  ModelOptionList halves;
  // Has to run while the file is open, since it loads the pairs that MapPaperCode uses further
  // down. The same call after CloseFile() is refused with E_INVALIDARG, while the list, range and
  // separator requests fail with E_FAIL.
  ASSERT_EQ(m->LoadPaperSizes(&halves), S_OK);
  m->CloseFile();
  ModelOptionList list;
  EXPECT_EQ(m->GetOptionList("PaperSize", &list), E_FAIL);  // although cached
  EXPECT_TRUE(list.empty());
  const char* pt = nullptr;
  EXPECT_EQ(m->GetOptionPTName("PaperSize", "A4", &pt), S_OK);
  EXPECT_STREQ(pt, "%s{NS(mspsk)}ISOA4");
  ParamRange range{};
  int32_t found = 0;
  EXPECT_EQ(m->GetParamRange("Copies", -2, &range, &found, nullptr), E_FAIL);
  std::vector<SeparatorPageSetting> settings = {{"TitleText", "x"}};
  EXPECT_EQ(m->GetSeparatorPageSettings(&settings), E_FAIL);
  EXPECT_EQ(m->LoadPaperSizes(&halves), E_INVALIDARG);
  int32_t half = 0;
  EXPECT_EQ(m->MapPaperCode(8, &half), S_OK);  // A3 halves to A4
  EXPECT_EQ(half, 9);
  const char* setting = nullptr;
  EXPECT_EQ(m->GetFeatureSetting("BookletPrint", &setting), S_OK);
  EXPECT_STREQ(setting, "Driver");
}

TEST_F(ModelData, RealModelPaperRecords) {
  auto m = open();
  // All three start as null on purpose: GetPaperTables leaves an output alone when it has no such
  // table, so the null check on the half papers depends on this initial value.
  const PaperRecordList *papers = nullptr, *outs = nullptr, *halves = nullptr;
  ASSERT_EQ(m->GetPaperTables(&papers, &outs, &halves, 600), S_OK);
  ASSERT_TRUE(papers && outs);
  EXPECT_EQ(halves, nullptr);  // none before the half papers are loaded
  // Returns a copy, so the 600 dpi records stay usable after the next GetPaperTables call points
  // the lists elsewhere. A missing name is reported as a failure and gives an empty record, which
  // makes the checks that follow fail as well.
  auto record = [](const PaperRecordList* l, const std::string& name) {
    for (const auto& r : *l)
      if (r.strName == name) return r;
    ADD_FAILURE() << name;
    return PaperRecord{};
  };
  // 4.2 mm margins: ((42000 + 127) / 254) * 600 / 1000 = 99 dots.
  const PaperRecord a4 = record(papers, "A4");
  // Sizes are in hundredths of a millimetre, so 21000 is 210 mm. Dots are cut, not rounded: 21000
  // * 600 / 2540 = 4960.6 gives 4960. The printable size takes the margin off both sides: 4960 - 2
  // * 99 = 4762 and 7015 - 2 * 99 = 6817.
  EXPECT_EQ(a4.nWidth, 21000);
  EXPECT_EQ(a4.nHeight, 29700);
  EXPECT_EQ(a4.nWidthDot, 4960);
  EXPECT_EQ(a4.nHeightDot, 7015);
  EXPECT_EQ(a4.nMarginDot, 99);
  EXPECT_EQ(a4.nPrintableWidthDot, 4762);
  EXPECT_EQ(a4.nPrintableHeightDot, 6817);
  const PaperRecord out_a4 = record(outs, "OutA4");
  EXPECT_EQ(out_a4.nWidthDot, a4.nWidthDot);
  EXPECT_EQ(out_a4.nPrintableHeightDot, a4.nPrintableHeightDot);
  EXPECT_EQ(record(outs, "UsePaperSize").bValid, 0);  // no size of its own
  EXPECT_EQ(record(outs, "UsePaperSize").nMarginDot, 100);
  // "Out" and a name no paper has: nothing to copy, no record of its own.
  EXPECT_TRUE(std::none_of(outs->begin(), outs->end(), [](const PaperRecord& r) { return r.strName == "OutPaperAuto"; }));

  ASSERT_EQ(m->GetPaperTables(&papers, &outs, nullptr, 1200), S_OK);
  const PaperRecord a4_1200 = record(papers, "A4");
  EXPECT_EQ(a4_1200.nWidthDot, 9921);
  EXPECT_EQ(a4_1200.nHeightDot, 14031);
  EXPECT_EQ(a4_1200.nMarginDot, 198);
  EXPECT_EQ(a4_1200.nPrintableWidthDot, 9525);
  const PaperRecord use = record(outs, "UsePaperSize");
  // The margin of an entry without a size still follows the resolution, 100 dots at 600 and 200 at
  // 1200. It is not subtracted from the missing size: the printable width stays 0 instead of
  // becoming -400.
  EXPECT_EQ(use.nMarginDot, 200);
  EXPECT_EQ(use.nWidthDot, 0);
  EXPECT_EQ(use.nPrintableWidthDot, 0);

  // Half papers: A3 to A4, A4 to A5, B4 to B5, 11x17 to Letter.
  ModelOptionList list;
  ASSERT_EQ(m->LoadPaperSizes(&list), S_OK);
  for (auto [whole, half] : {std::pair{8, 9}, {9, 11}, {12, 13}, {17, 1}}) {
    int32_t code = 0;
    EXPECT_EQ(m->MapPaperCode(whole, &code), S_OK) << whole;
    EXPECT_EQ(code, half) << whole;
  }
  // Starts at -1 to show that a failed lookup does not write its output.
  int32_t code = -1;
  EXPECT_EQ(m->MapPaperCode(256, &code), E_FAIL);  // the user size has no code pair
  EXPECT_EQ(code, -1);
  ASSERT_NE(find(list, "B5_JIS"), nullptr);
  EXPECT_EQ(find(list, "B5_JIS")->strPTName, "%s{NS(mspsk)}JISB5");
  const size_t count = list.size();
  ASSERT_EQ(m->LoadPaperSizes(&list), S_OK);  // again: options again, no second records
  EXPECT_EQ(list.size(), 2 * count);
  ASSERT_EQ(m->GetPaperTables(nullptr, nullptr, &halves, 600), S_OK);
  ASSERT_NE(halves, nullptr);
  EXPECT_EQ(halves->size(), count);
  const char* pt = nullptr;
  // Once LoadPaperSizes has run, the half papers answer name lookups under this section name.
  EXPECT_EQ(m->GetOptionPTName("XPS_OutHalfPaperSize", "A5", &pt), S_OK);
  EXPECT_STREQ(pt, "%s{NS(mspsk)}ISOA5");
}

// The Basic group's paper rows against the real model: the printer's papers
// keep their rows and gain the model's names; papers the printer lacks go.
// (A paper the rows lack would join under its own keyword: OptionMapMerge.)
TEST_F(ModelData, RealModelMergesThePaperMap) {
  auto m = open();
  std::vector<OptionMapEntry> entries;
  // The map is one flat array: a feature's row holds kFeatureRowValue, and the rows after it are
  // its options up to the next feature row. The search has no end check, so the paper feature must
  // be present in the map. The following loop first steps past the feature row itself.
  size_t i = 0;
  while (std::string_view(BasicOptionMap[i].pszName) != "PageZQdmPaperSize") ++i;
  // Each entry gets the text "x", which no paper has, so that the merge emptying the text can be
  // seen below.
  for (++i; BasicOptionMap[i].nValue != kFeatureRowValue; ++i)
    entries.emplace_back(BasicOptionMap[i].pszName, BasicOptionMap[i].nValue, BasicOptionMap[i].pszDrvKeyword, "x",
                         nullptr);
  const auto papers = list_of(*m, "PaperSize");
  ASSERT_EQ(m->MergeOptionMap("PaperSize", &papers, &entries), S_OK);
  // The pointers are collected only after the merge, which removes and adds entries and so could
  // invalidate any taken earlier. The size check then shows that the entries cover as many
  // different keywords as the model has papers.
  std::map<std::string, const OptionMapEntry*> by_keyword;
  for (const auto& e : entries) by_keyword[e.pszDrvKeyword] = &e;
  EXPECT_EQ(by_keyword.size(), papers.size());
  ASSERT_TRUE(by_keyword.count("A4"));
  EXPECT_STREQ(by_keyword["A4"]->pszName, "ISOA4");
  EXPECT_STREQ(by_keyword["A4"]->pszPTName, "%s{NS(mspsk)}ISOA4");
  EXPECT_EQ(by_keyword["A4"]->strText, "");
  EXPECT_STREQ(by_keyword["B4_JIS"]->pszName, "JISB4");
  EXPECT_FALSE(by_keyword.count("LetterPlus"));
  ASSERT_TRUE(by_keyword.count("A3Wide"));
  EXPECT_STREQ(by_keyword["A3Wide"]->pszName, "A3Wide");
  EXPECT_EQ(by_keyword["A3Wide"]->nValue, 266);
}

// ------------------------------------------------------------ edited copies

TEST_F(ModelData, DisableEmptiesTheListOnlyWhenSpelledExactly) {
  // Only "Disable" switches a section off; "disable" leaves the tray list as it was. The option
  // placed in the list beforehand shows that a switched-off section also clears what the caller
  // passed in.
  auto m = open(edit().row("FeatureSetting", "PaperSize", "Disable").row("FeatureSetting", "InTray", "disable"));
  ModelOptionList list = {{"Before", "", "Before", 0, 1}};
  EXPECT_EQ(m->GetOptionList("PaperSize", &list), S_OK);
  EXPECT_TRUE(list.empty());
  EXPECT_FALSE(list_of(*m, "InTray").empty());
  // The output keeps its initial null: the call succeeds, but there is no paper table to hand out.
  const PaperRecordList* papers = nullptr;
  EXPECT_EQ(m->GetPaperTables(&papers, nullptr, nullptr, 600), S_OK);
  EXPECT_EQ(papers, nullptr);  // never read, so no records
}

TEST_F(ModelData, BindingEdgeReadsTheSectionsItsSettingNames) {
  // The keywords begin with P, L or M for the section they come from, so the result shows which
  // sections were read and in which order. "4Bind" joins portrait and landscape, portrait first;
  // the other two settings, the empty one included, give the MFP list.
  const struct {
    const char* setting;
    std::vector<std::string> expected;
  } cases[] = {
      {"4Bind", {"PLeft", "PTop", "LLeft", "LTop"}},
      {"3Bind", {"MLeft", "MTop", "MRight"}},
      {"", {"MLeft", "MTop", "MRight"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    auto m = open(edit()
                      .row("FeatureSetting", "BindingEdge", c.setting)
                      .section("[BindingEdge_PRN_Portrait] texts\nPLeft = \"Left\"\nPTop = \"Top\"")
                      .section("[BindingEdge_PRN_Landscape] texts\nLLeft = \"Left\"\nLTop = \"Top\"")
                      .section("[BindingEdge_MFP] texts\nMLeft = \"Left\"\nMTop = \"Top\"\nMRight = \"Right\""));
    EXPECT_EQ(names(list_of(*m, "BindingEdge")), c.expected);
  }
}

TEST_F(ModelData, PageTextsAreKeptForTheOtherKeywordsOfThePage) {
  // Labels lose their mnemonic: "(&X)" whole, else the first "&".
  auto edited = edit()
                    .remove("Copies")
                    .row("Property_1", "PaperSize", "\"Paper Si&ze:\"")
                    .row("Property_1", "Duplex", "\"Print (&P)\"")
                    .row("Property_1", "Odd", "\"A & B & C\"");
  edited.install(driver());
  // One item of the page loses its keyword and label: a reading of the file
  // lists it, an answer from memory does not.
  auto bytes = ModelBytes::read(driver() / "devproc.VPD");
  const VpdSection page = bytes.section("Property_1");
  // An item holds its keyword's position at offset 0 and its label's at offset 4; zero leaves it
  // without either. The link to the next item, at offset 12, is not touched, so the rest of the
  // page can still be reached.
  bytes.put_dword(page.header.dwFirstItem.get() + 0, 0).put_dword(page.header.dwFirstItem.get() + 4, 0);
  bytes.install(driver() / "devproc.VPD");
  // Must be the open() without an argument. The other one would install the edited model again and
  // overwrite the bytes just changed.
  auto m = open();

  const auto orientation = list_of(*m, "Orientation");
  ASSERT_FALSE(orientation.empty());
  EXPECT_EQ(orientation[0].strName, "");
  EXPECT_EQ(find(orientation, "PaperSize")->strValue, "Paper Size:");
  // Only the mnemonic goes, the blanks around it stay. "Print (&P)" keeps its trailing blank, and
  // "A & B & C" loses its first "&" but not the blanks beside it, which leaves two in a row.
  EXPECT_EQ(find(orientation, "Duplex")->strValue, "Print ");
  EXPECT_EQ(find(orientation, "Odd")->strValue, "A  B & C");

  // The "Copies" section was removed above, so this keyword falls back to the same page. The order
  // of the two requests matters: the first reads the page from the file, this one is answered from
  // memory, where the nameless item was not kept. Hence one option fewer.
  const auto copies = list_of(*m, "Copies");
  EXPECT_EQ(copies.size(), orientation.size() - 1);
  auto expected = names(orientation);
  expected.erase(expected.begin());
  EXPECT_EQ(names(copies), expected);
  EXPECT_EQ(find(copies, "Duplex")->strValue, "Print ");
}

// The papers A4, Pt, Mm and Dots have the same size and differ in how they state their margin: not
// at all, in points, in tenths of a millimetre, or directly in dots. A3 adds a second resolution,
// Zero has no size and UserPaper exercises the halving.
TEST_F(ModelData, PaperRecordsFromEveryMarginRule) {
  auto m = open(edit().section(
      "[PaperSize] paper\n"
      "default: A4\n"
      "A4 = \"A4\" id=9 width=2100 length=2970 text=\"%s{NS(mspsk)}ISOA4\" related=\"A5\" related_values=\"11 1480 "
      "2100\"\n"
      "A3 = \"A3\" id=8 width=2100 length=2970 margin_resolution2=1200 margin_dots2=200\n"
      "Pt = \"Points\" id=90 width=2100 length=2970 margin_points=12 margin_points_flag=1\n"
      "Mm = \"Tenths\" id=91 width=2100 length=2970 margins=\"42\" margins_flag=1\n"
      "Dots = \"Dots\" id=92 width=2100 length=2970 dots_flag=1 width_dots=5000 length_dots=7000 margin_dots=50 "
      "margin_resolution=300 margin_dots_flag=1\n"
      "Zero = \"No size\" id=93\n"
      "UserPaper = \"Custom\" id=256 width=2970 length=4200"));
  const PaperRecordList *papers = nullptr, *halves = nullptr;
  ASSERT_EQ(m->GetPaperTables(&papers, nullptr, nullptr, 600), S_OK);
  ASSERT_NE(papers, nullptr);
  // Copies the records, because the request for 1200 dpi further down points the list variable at
  // another table. "Zero" must be missing altogether: a paper without a size gets no record here.
  std::map<std::string, PaperRecord> at600;
  for (const auto& r : *papers) at600[r.strName] = r;
  EXPECT_FALSE(at600.count("Zero"));
  // Without a stated margin, 100 dots are used at 600 dpi. Points are converted: 12 * 600 / 72 =
  // 100. The entry with its own dot figures has them taken as given, 5000 by 7000 with a margin of
  // 50, so its printable width is 5000 - 2 * 50 = 4900.
  const struct {
    const char* name;
    int32_t w_dot, h_dot, margin, pw, ph;
  } rows[] = {
      {"A4", 4960, 7015, 100, 4760, 6815},
      {"Pt", 4960, 7015, 100, 4760, 6815},  // 12 points
      {"Mm", 4960, 7015, 99, 4762, 6817},   // 4.2 mm
      {"Dots", 5000, 7000, 50, 4900, 6900},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const PaperRecord& p = at600[r.name];
    EXPECT_EQ(p.nWidth, 21000);
    EXPECT_EQ(p.nHeight, 29700);
    EXPECT_EQ(p.nWidthDot, r.w_dot);
    EXPECT_EQ(p.nHeightDot, r.h_dot);
    EXPECT_EQ(p.nMarginDot, r.margin);
    EXPECT_EQ(p.nPrintableWidthDot, r.pw);
    EXPECT_EQ(p.nPrintableHeightDot, r.ph);
  }
  ASSERT_EQ(m->GetPaperTables(&papers, nullptr, nullptr, 1200), S_OK);
  ASSERT_EQ(papers->size(), 1u);  // only A3 names a second resolution
  // A3 is given A4's measurements in this section, hence the same dots as the real A4 at 1200 dpi.
  // Its margin comes from the second pair of figures, so the printable size is 9921 - 2 * 200 =
  // 9521 by 14031 - 2 * 200 = 13631.
  EXPECT_EQ((*papers)[0].nWidthDot, 9921);
  EXPECT_EQ((*papers)[0].nHeightDot, 14031);
  EXPECT_EQ((*papers)[0].nMarginDot, 200);
  EXPECT_EQ((*papers)[0].nPrintableWidthDot, 9521);
  EXPECT_EQ((*papers)[0].nPrintableHeightDot, 13631);

  EXPECT_EQ(m->GetPaperTables(&papers, nullptr, nullptr, 300), E_FAIL);
  // Starts as a non-null pointer, so a call that reset the output to null would be noticed; a call
  // that merely leaves null in place would not show the difference.
  const PaperRecordList* untouched = papers;
  ASSERT_EQ(m->GetPaperTables(nullptr, nullptr, &untouched, 600), S_OK);
  EXPECT_EQ(untouched, papers);  // no half papers yet

  ModelOptionList list;
  ASSERT_EQ(m->LoadPaperSizes(&list), S_OK);
  // A5 comes from the "related" entry of A4. UserPaper has no such entry and is halved by
  // calculation: its length 4200 / 2 = 2100 tenths of a millimetre becomes the width 21000, and
  // its old width 2970 becomes the height 29700.
  EXPECT_EQ(names(list), (std::vector<std::string>{"A5", "UserPaper"}));
  ASSERT_EQ(m->GetPaperTables(nullptr, nullptr, &halves, 600), S_OK);
  ASSERT_EQ(halves->size(), 2u);
  EXPECT_EQ((*halves)[1].strName, "UserPaper");
  EXPECT_EQ((*halves)[1].nWidth, 21000);  // the height halved is the width
  EXPECT_EQ((*halves)[1].nHeight, 29700);
  EXPECT_EQ((*halves)[0].nMarginDot, 0);  // a half sheet has only the margins its entry states
}

// Hundredths of a millimetre times dpi over 2540, rounded: 1 * 1270 / 2540 is exactly one half and
// gives 1. A negative length or resolution gives 0. The last case has a product of 2.4 million
// million, which does not fit 32 bits. Note that 21000 at 600 dpi gives 4961 here, while the paper
// records cut the same figure to 4960.
TEST(ConvHmmToDots, RoundsHalfUp) {
  const struct {
    int32_t length, dpi, dots;
  } cases[] = {
      {21000, 1200, 9921}, {29700, 1200, 14031}, {1, 1270, 1}, {0, 600, 0},
      {21000, -1, 0},      {-5, 600, 0},         {21000, 600, 4961}, {2000000000, 1200, 944881890},
  };
  for (const auto& c : cases) EXPECT_EQ(ConvHmmToDots(c.length, c.dpi), c.dots) << c.length << " @ " << c.dpi;
}

// ------------------------------------------------------- option-map merge

class OptionMapMerge : public ModelData {
 protected:
  // The front cover trays K2, K3, K4 and K5, of which K5 (a tray the tray
  // table does not know) carries no value.
  std::unique_ptr<CModelData> with_trays(const std::string& items) {
    // Replaces the model's own cover tray section, so each case decides exactly which trays the
    // model offers.
    return open(edit().section("[FCoverTray] texts\n" + items));
  }
  static std::vector<OptionMapEntry> rows(std::initializer_list<std::pair<const char*, const char*>> name_keyword) {
    std::vector<OptionMapEntry> out;
    // The value -1 and the text "text" are placeholders that a merge has to replace: a row matched
    // with a model option ends up with the option's value, its ticket name and an empty text.
    for (auto [name, keyword] : name_keyword) out.emplace_back(name, -1, keyword, "text", nullptr);
    return out;
  }
  static std::vector<std::string> summary(const std::vector<OptionMapEntry>& entries) {
    std::vector<std::string> out;
    // One line per entry: name, keyword, value, ticket name ("-" for null) and text. A line that
    // ends in a slash therefore has an empty text.
    for (const auto& e : entries)
      out.push_back(std::string(e.pszName) + "/" + e.pszDrvKeyword + "/" + std::to_string(e.nValue) + "/" +
                    (e.pszPTName ? e.pszPTName : "-") + "/" + e.strText);
    return out;
  }
};

TEST_F(OptionMapMerge, KeepsTheModelsOptionsAndAddsTheOnesTheMapLacks) {
  auto m = with_trays("FCover_Tray2 = \"Tray 2\"\nFCover_Tray3 = \"Tray 3\"\nFCover_Tray4 = \"Tray 4\"\nK5 = \"Other\"");
  // The list passed in must not be empty, but its option "x" does not turn up in any result. The
  // options that are merged are the ones the object has for the named section.
  const ModelOptionList any = {{"x", "", "x", 0, 1}};
  // K1 goes because the section has no tray 1. K2 and K3 keep their names and order and take the
  // values 258 and 259. Tray 4 has no row, so it joins at the end under its own keyword. K5 has no
  // value and is left out.
  auto entries = rows({{"K1", "FCover_Tray1"}, {"K2", "FCover_Tray2"}, {"K3", "FCover_Tray3"}});
  ASSERT_EQ(m->MergeOptionMap("FCoverTray", &any, &entries), S_OK);
  EXPECT_EQ(summary(entries), (std::vector<std::string>{"K2/FCover_Tray2/258/TRAY2/", "K3/FCover_Tray3/259/TRAY3/",
                                                        "FCover_Tray4/FCover_Tray4/260/TRAY4/"}));

  // With no rows to start from, every option that has a value joins under its own keyword, in the
  // model's order.
  std::vector<OptionMapEntry> empty;
  ASSERT_EQ(m->MergeOptionMap("FCoverTray", &any, &empty), S_OK);
  EXPECT_EQ(summary(empty),
            (std::vector<std::string>{"FCover_Tray2/FCover_Tray2/258/TRAY2/", "FCover_Tray3/FCover_Tray3/259/TRAY3/",
                                      "FCover_Tray4/FCover_Tray4/260/TRAY4/"}));

  const ModelOptionList none;
  EXPECT_EQ(m->MergeOptionMap("FCoverTray", &none, &entries), E_INVALIDARG);
  EXPECT_EQ(m->MergeOptionMap(nullptr, &any, &entries), E_INVALIDARG);
  EXPECT_EQ(m->MergeOptionMap("FCoverTray", &any, nullptr), E_INVALIDARG);
}

// Two rows may name one model option; the model's other options still join
// the map however many rows there are.
TEST_F(OptionMapMerge, TwoRowsForOneOptionStillAddTheRest) {
  auto m = with_trays("FCover_Tray2 = \"Tray 2\"\nFCover_Tray3 = \"Tray 3\"");
  const ModelOptionList any = {{"x", "", "x", 0, 1}};
  // Two rows and two model options: a merge that only compared the counts would find nothing
  // missing and leave out tray 3. Both rows for tray 2 are kept, each under its own name.
  auto entries = rows({{"A", "FCover_Tray2"}, {"B", "FCover_Tray2"}});
  ASSERT_EQ(m->MergeOptionMap("FCoverTray", &any, &entries), S_OK);
  EXPECT_EQ(summary(entries), (std::vector<std::string>{"A/FCover_Tray2/258/TRAY2/", "B/FCover_Tray2/258/TRAY2/",
                                                        "FCover_Tray3/FCover_Tray3/259/TRAY3/"}));
}

// The option maps are fixed; the model's options agree with them. For every
// mapped feature and every option the model lists in its section: a row of
// the feature's block that names the option's keyword holds the option's
// value, and a row that holds the value names the keyword (otherwise an
// option of the ticket stores the value of another of the model's options);
// where the model's list rebuilds the feature's options, the keyword is a
// row of the block (otherwise tickets carry the model's keyword, which no
// filter reads). A section that several features name (the switch and the
// positions of stapling) describes the features whose keywords it lists.
// The cover and separator trays' "same as body" keywords are the built-in
// tray table's (tray id 32767), which the map pairs with the automatic tray:
// the two fixed tables differ there, and the converter stores the model's
// value, which the tray table agrees with.
TEST_F(ModelData, TheModelsOptionsAgreeWithTheOptionMaps) {
  auto m = open();
  const std::set<std::string> merged(std::begin(ModelMergedFeatures), std::end(ModelMergedFeatures));
  const std::set<std::string> same_as_body = {"FCover_Auto", "BCover_Auto", "SPage_Auto"};
  std::set<std::string> walked;
  for (const auto& group : PrintTicketGroups) {
    const auto map = group.option_map;
    // A count above 1 means that several features share the section. For those, the test has to
    // find out by keyword which of them the section's options belong to.
    std::map<std::string, int> naming;  // features per section
    for (size_t i = 0; map[i].pszName; ++i)
      if (map[i].nValue == kFeatureRowValue && map[i].pszDrvKeyword) ++naming[map[i].pszDrvKeyword];
    for (size_t i = 0; map[i].pszName; ++i) {
      const OptionMapRow& feature = map[i];
      if (feature.nValue != kFeatureRowValue || !feature.pszDrvKeyword || !feature.pszDrvKeyword[0]) continue;
      ModelOptionList model;
      // Sections that fail or give no options are passed over silently, which is why a few
      // features are checked by name after the loop.
      if (FAILED(m->GetOptionList(feature.pszDrvKeyword, &model)) || model.empty()) continue;
      walked.insert(feature.pszName);
      std::vector<const OptionMapRow*> block;
      // The block ends at the next feature row or at the end of the map, so values are compared
      // within one feature only; other features may use the same numbers.
      for (size_t j = i + 1; map[j].pszName && map[j].nValue != kFeatureRowValue; ++j) block.push_back(&map[j]);
      // A section named by one feature always describes it. A shared one counts only for a feature
      // with at least one row whose keyword the model lists.
      const bool describes = naming[feature.pszDrvKeyword] == 1 ||
                             std::any_of(block.begin(), block.end(), [&](const OptionMapRow* r) {
                               return std::any_of(model.begin(), model.end(), [&](const CModelOption& o) {
                                 return r->pszDrvKeyword && o.strName == r->pszDrvKeyword;
                               });
                             });
      if (!describes) continue;
      for (const CModelOption& o : model) {
        if (!o.nEnable || same_as_body.contains(o.strName)) continue;
        SCOPED_TRACE(std::string(feature.pszName) + " (" + feature.pszDrvKeyword + "): " + o.strName + " = " +
                     std::to_string(o.nValue));
        // The third flag needs keyword and value in the same row. If an option with value 5 finds
        // its keyword in one row and the 5 in another, the first two flags are set but not this
        // one, and the check on the value fails.
        bool named = false, valued = false, both = false;
        for (const OptionMapRow* r : block) {
          const bool k = r->pszDrvKeyword && o.strName == r->pszDrvKeyword;
          named = named || k;
          valued = valued || r->nValue == o.nValue;
          both = both || (k && r->nValue == o.nValue);
          if (k) {
            EXPECT_EQ(r->nValue, o.nValue) << "the map's value of the keyword";
          }
        }
        if (valued) {
          EXPECT_TRUE(both) << "the map names the value otherwise";
        }
        if (merged.contains(feature.pszName)) {
          EXPECT_TRUE(named) << "a keyword the map lacks";
        }
      }
    }
  }
  // Guards against an empty pass: if these sections stopped giving options, the loop above would
  // skip them without a failure.
  for (const char* f : {"PageZQdmDuplexType", "JobZQdmPrintQualityResolution", "PageZQdmMediaType",
                        "JobZQdmTray0003_MediaType", "JobZQdmPrintQualityColoradjustDestinationLocationForText"})
    EXPECT_TRUE(walked.contains(f)) << f;
}

// ------------------------------------------------------- parameter ranges

TEST_F(ModelData, ParameterRangesInTicketUnits) {
  // Three copies of the model: the density's default differs between them.
  const struct {
    // The pairs match 255 minus the model's default, kept to its low byte: 255 - 255 = 0, 255 -
    // 256 = -1 gives 255, and 255 + 1 = 256 gives 0. Minimum and maximum are not turned round.
    int32_t density_default;
    int32_t density;
  } copies[] = {{255, 0}, {256, 255}, {-1, 0}};
  const struct {
    const char* keyword;
    // Null when an earlier row has already written the section for this keyword; the row then only
    // asks for it with another parameter.
    const char* section;
    int32_t type;
    const char* parameter;
    int32_t found;
    // In the order default, minimum, maximum. For the image shifts the minimum is the negated
    // maximum even where the model says 0, as in the first row; the binding shift keeps its 0.
    ParamRange range;
  } cases[] = {
      {"ImgShiftMFP_FrontH", "range: min=0 max=50 default=10", -2, nullptr, 1, {393, -1968, 1968}},
      {"ImgShiftPrn_BackV", "range: min=-50 max=50 default=3", -7, nullptr, 1, {118, -1968, 1968}},
      {"BindShift_Back", "range: min=0 max=50 default=5", -8, nullptr, 1, {196, 0, 1968}},
      {"UserPaper_Width", "range: min=900 max=3200 default=2100", -2, "PageZQdmOrgUserPaperSettingWidthMM", 1,
       {2100, 900, 3200}},
      {"UserPaper_Width", nullptr, -2, "PageZQdmOrgUserPaperSettingWidth", 1, {8268, 3543, 12598}},
      {"UserPaper_Length", "range: min=900 max=3200 default=2100", -2, nullptr, 1, {8268, 3543, 12598}},
      {"Copies", "range: min=1 max=999 default=1", -4, nullptr, 0, {}},  // decimals keep their own
      {"WM_Name", "length: chars 0 64\nvalue: none none", -3, nullptr, 1, {0, 0, 64}},
      {"WM_String", "length: bytes 2 80\nvalue: none none", -5, nullptr, 1, {0, 2, 80}},
      {"ChapterText", "length: unlimited 0 0\nvalue: none none", -6, nullptr, 0, {}},
  };
  for (const auto& copy : copies) {
    SCOPED_TRACE(copy.density_default);
    auto edited = edit().section("[WM_TextDensity] range\nrange: min=0 max=255 default=" +
                                 std::to_string(copy.density_default));
    for (const auto& c : cases) {
      if (!c.section) continue;
      const bool rule = std::string_view(c.section).starts_with("length");
      edited.section("[" + std::string(c.keyword) + "] " + (rule ? "editrule\n" : "range\n") + c.section);
    }
    auto m = open(edited);
    // Filled with -7, which none of the expected results contains, so that a range left unwritten
    // can be told from one that was set.
    ParamRange range{-7, -7, -7};
    int32_t found = -1;
    ASSERT_EQ(m->GetParamRange("WM_TextDensity", -2, &range, &found, nullptr), S_OK);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(range.nDefault, copy.density);
    EXPECT_EQ(range.nMin, 0);
    EXPECT_EQ(range.nMax, 255);
    // The other two copies differ only in the density, so the table is walked once. The test
    // compares addresses, which works only while the loop variable is a reference.
    if (&copy != &copies[0]) continue;
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.keyword) + " " + (c.parameter ? c.parameter : ""));
      range = {-7, -7, -7};
      ASSERT_EQ(m->GetParamRange(c.keyword, c.type, &range, &found, c.parameter), S_OK);
      EXPECT_EQ(found, c.found);
      if (!c.found) {
        EXPECT_EQ(range.nDefault, -7);  // left as it was
        continue;
      }
      EXPECT_EQ(range.nDefault, c.range.nDefault);
      EXPECT_EQ(range.nMin, c.range.nMin);
      EXPECT_EQ(range.nMax, c.range.nMax);
    }
  }
}

TEST_F(ModelData, ParameterRangesOfTheRealModel) {
  auto m = open();
  ParamRange range{};
  int32_t found = 0;
  ASSERT_EQ(m->GetParamRange("ImgShiftPrn_FrontH", -2, &range, &found, nullptr), S_OK);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(range.nMin, -1968);
  EXPECT_EQ(range.nMax, 1968);
  ASSERT_EQ(m->GetParamRange("WM_Name", -3, &range, &found, nullptr), S_OK);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(range.nMin, 1);
  EXPECT_EQ(range.nMax, 30);
  // A section the model lacks is a success with nothing found. Callers have to look at the flag
  // before they use the range, which may still hold the figures of an earlier call.
  ASSERT_EQ(m->GetParamRange("NoSuchSection", -2, &range, &found, nullptr), S_OK);
  EXPECT_EQ(found, 0);
  // Every model key of the group tables' parameters has its section.
  for (const auto& group : PrintTicketGroups)
    for (const auto& p : group.parameters) {
      if (!p.pszName || !p.pszModelKey || !p.pszModelKey[0]) continue;
      if (std::string_view(p.pszModelKey).starts_with("InTray") || std::string_view(p.pszModelKey).starts_with("Job"))
        continue;  // tray rows and a cover mode, not parameters of their own
      // A key may lead to a number range or to a text length rule, and each is found only by a
      // type that fits. Both types are therefore asked, and one hit is enough.
      ASSERT_EQ(m->GetParamRange(p.pszModelKey, -2, &range, &found, p.pszName), S_OK);
      ParamRange text_range{};
      int32_t text_found = 0;
      ASSERT_EQ(m->GetParamRange(p.pszModelKey, -3, &text_range, &text_found, p.pszName), S_OK);
      EXPECT_TRUE(found || text_found) << p.pszModelKey;
    }
  // The types accepted in these tests run from -2 to -8; the values on either side of that range
  // and 0 are refused.
  const int32_t bad_types[] = {-1, -9, 0};
  for (int32_t type : bad_types) EXPECT_EQ(m->GetParamRange("Copies", type, &range, &found, nullptr), E_INVALIDARG);
}

// ------------------------------------------------------- filter switches

class FilterControls : public ModelData {
 protected:
  // The Devmode Properties a fresh ticket holds after the switches are written.
  std::map<std::string, std::string> written(CModelData& m) {
    // The ticket starts with a root and no children, so each property found afterwards was put
    // there by WriteFilterControls. The document object works on this same DOM, which is why the
    // result can be queried from it directly.
    auto dom = xml::Document::create();
    EXPECT_TRUE(dom.loadXML(
        u"<psf:PrintTicket xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\" "
        u"xmlns:psk=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords\" "
        u"xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
        u"xmlns:zqdm=\"http://schemas.arvelon.com/windows/printing/printschema/Devmode\" version=\"1\"/>"));
    CXDPrintTicketDoc doc(dom, PrintSchemaUse::Plugin);
    EXPECT_EQ(m.WriteFilterControls(&doc), S_OK);
    // XPath does not take prefixes from the document's own declarations, so "psf" has to be bound
    // here before the query. The names collected below keep the prefix as written, which is why
    // callers look them up with "zqdm:".
    EXPECT_TRUE(dom.setProperty(u"SelectionNamespaces",
                                u"xmlns:psf='http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework'"));
    std::map<std::string, std::string> out;
    auto nodes = dom.selectNodes(u"/psf:PrintTicket/psf:Property");
    EXPECT_TRUE(nodes);
    if (!nodes) return out;
    for (const xml::Node& node : *nodes) {
      auto value = node.selectSingleNode(u"psf:Value");
      out[platform::to_utf8(node.getAttribute(u"name").value_or(u""))] =
          value && *value ? platform::to_utf8(value->text()) : "?";
    }
    return out;
  }
};

TEST_F(FilterControls, RealModelLeavesEveryFilterFeatureToTheDriver) {
  auto m = open();
  const auto props = written(*m);
  // The loop below would not notice a property that is outside the map; the total does.
  EXPECT_EQ(props.size(), 10u);
  for (const auto& row : FilterControlMap) {
    const std::string name = std::string("zqdm:") + row.pszProperty;
    ASSERT_TRUE(props.count(name)) << name;
    EXPECT_EQ(props.at(name), "Driver") << name;
  }
}

TEST_F(FilterControls, OwnKeyFirstThenTheFeatureSetting) {
  // A switch is taken from its own "FltCtrl" key first and written as it stands. Without that key
  // the overlay switch translates Overlay_DlgType: "PrinterOverlay" becomes "Printer", the
  // software kinds become "Driver", and an unknown kind writes no property. The separator switch
  // has no second source, so with its own key empty the SeparatePagePrint setting is not used and
  // the property is absent.
  const struct {
    const char* name;
    std::vector<std::pair<const char*, const char*>> settings;
    const char* overlay;      // ZQdmOverlay, null: not written
    const char* separate;     // ZQdmSeparatePagePrint
  } cases[] = {
      {"both overlays", {{"Overlay_DlgType", "SoftAndPrinter2Overlay"}}, "Driver", "Driver"},
      {"printer overlay", {{"Overlay_DlgType", "PrinterOverlay"}}, "Printer", "Driver"},
      {"unknown overlay", {{"Overlay_DlgType", "Other"}}, nullptr, "Driver"},
      {"own key wins, untranslated",
       {{"FltCtrlOverlay", "SoftAndPrinter2Overlay"}, {"Overlay_DlgType", "PrinterOverlay"}},
       "SoftAndPrinter2Overlay", "Driver"},
      {"no fallback for separator pages",
       {{"FltCtrlSeparatePagePrint", ""}, {"SeparatePagePrint", "Printer"}},
       "Driver", nullptr},
      {"separator pages by their own key", {{"FltCtrlSeparatePagePrint", "Printer"}}, "Driver", "Printer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto edited = edit();
    for (auto [key, value] : c.settings) edited.row("FeatureSetting", key, value);
    auto m = open(edited);
    const auto props = written(*m);
    // Returns null for a property that was not written. The text belongs to the map, so it is
    // valid only within this pass of the loop.
    auto value = [&](const char* p) { return props.count(p) ? props.at(p).c_str() : nullptr; };
    if (c.overlay) EXPECT_STREQ(value("zqdm:ZQdmOverlay"), c.overlay);
    else EXPECT_EQ(value("zqdm:ZQdmOverlay"), nullptr);
    if (c.separate) EXPECT_STREQ(value("zqdm:ZQdmSeparatePagePrint"), c.separate);
    else EXPECT_EQ(value("zqdm:ZQdmSeparatePagePrint"), nullptr);
  }
}

// ------------------------------------------------------- separator page

TEST_F(ModelData, SeparatorPageSettings) {
  auto m = open();
  // Starts as a non-null text to show that the call really writes null. The position is known only
  // after GetSeparatorPageSettings has read the section, so that call has to come first.
  const char* pos = "unset";
  ASSERT_EQ(m->GetSeparatorPagePos(&pos), S_OK);
  EXPECT_EQ(pos, nullptr);  // nothing loaded yet
  // Entries are matched by their key and only their text is replaced. A key that the settings do
  // not know keeps the text it came with.
  std::vector<SeparatorPageSetting> settings = {
      {"TitleText", "old"}, {"UserFontSizePoint", "9"}, {"CopyCountFontSizePoint", "9"}, {"Unknown", "kept"}};
  ASSERT_EQ(m->GetSeparatorPageSettings(&settings), S_OK);
  EXPECT_EQ(settings[0].text, "Separator Page");
  EXPECT_EQ(settings[1].text, "14");
  EXPECT_EQ(settings[2].text, "14");
  EXPECT_EQ(settings[3].text, "kept");
  ASSERT_EQ(m->GetSeparatorPagePos(&pos), S_OK);
  EXPECT_STREQ(pos, "SeparatePage(Start)");

  // This section states neither a title text nor a position. The caller's title therefore stays as
  // it was, and the position is still null after the settings have been read.
  auto edited = open(edit().section(
      "[SeparatorPage] separator\ndefault: S\nS = \"S\" title_font=\"Serif\" user_size=14 copy_size=0"));
  settings = {{"TitleText", "old"}, {"TitleFontName", "Sans"}, {"CopyCountFontSizePoint", "9"}};
  ASSERT_EQ(edited->GetSeparatorPageSettings(&settings), S_OK);
  EXPECT_EQ(settings[0].text, "old");
  EXPECT_EQ(settings[1].text, "Serif");
  EXPECT_EQ(settings[2].text, "9");  // 0 points leaves it
  ASSERT_EQ(edited->GetSeparatorPagePos(&pos), S_OK);
  EXPECT_EQ(pos, nullptr);
  std::vector<SeparatorPageSetting> none;
  EXPECT_EQ(edited->GetSeparatorPageSettings(&none), E_INVALIDARG);
}

// ------------------------------------------------------- damaged sections

TEST_F(ModelData, DamagedSectionsGiveNoPartialList) {
  // Each case points one offset beyond the end of the file. Text pages are followed as a chain of
  // items, other sections through an index of item positions, so both ways of reading are covered.
  // The request must fail as a whole rather than return the options read before the damage.
  const struct {
    const char* name;
    const char* section;
    int item;         // which index entry or chain item to damage
    uint32_t at;      // offset inside that item; kIndex: the index entry itself
    bool chain;
  } cases[] = {
      {"entry past the end", "MediaType", 3, ~0u, false},
      {"keyword past the end", "MediaType", 2, 0, false},
      {"label past the end", "MediaType", 4, 4, false},
      {"text item's label past the end", "Property_10", 1, 4, true},
      {"chain item past the end", "Property_10", 0, 12, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto bytes = ModelBytes::read(built_model());
    const VpdSection s = bytes.section(c.section);
    uint32_t item = s.header.dwFirstItem.get();
    if (c.chain) {
      // Offset 12 of an item holds the position of the next one, so this walks to the item by
      // following the chain.
      for (int i = 0; i < c.item; ++i) item = bytes.dword(item + 12);
    } else {
      // Index entries are four bytes each: entry 3 lies 12 bytes after the start of the index.
      // When the entry itself is the target, its own position is used in place of the item it
      // points to.
      const uint32_t slot = s.info.dwIndex.get() + 4 * static_cast<uint32_t>(c.item);
      item = bytes.dword(slot);
      if (c.at == ~0u) item = slot;
    }
    bytes.put_dword(item + (c.at == ~0u ? 0 : c.at), static_cast<uint32_t>(bytes.size() + 100));
    bytes.install(driver() / "devproc.VPD");
    auto m = open();
    const char* request = c.section;
    ModelOptionList list = {{"Before", "", "Before", 0, 1}};
    EXPECT_EQ(m->GetOptionList(request, &list), HRESULT_FROM_WIN32(ERROR_INVALID_DATA));
    EXPECT_TRUE(list.empty());
    // Not cached: the next request reads (and refuses) again.
    EXPECT_EQ(m->GetOptionList(request, &list), HRESULT_FROM_WIN32(ERROR_INVALID_DATA));
    // Asking for a name in the refused section is still a success, but gives null: no option read
    // before the damage has been kept.
    const char* pt = "unset";
    EXPECT_EQ(m->GetOptionPTName(c.section, "MT_Plain", &pt), S_OK);
    EXPECT_EQ(pt, nullptr);
  }
}

TEST_F(ModelData, WithoutTheFileEverythingIsEmpty) {
  std::filesystem::remove(driver() / "devproc.VPD");
  // Built directly, without open(), since there is no file to fill the tray table from.
  // Construction itself succeeds; the requests report the missing file.
  CModelData m;
  EXPECT_EQ(m.nFigureType, 2);
  const char* text = nullptr;
  // Without a file this is E_FAIL, unlike an unknown key in a loaded model, which is S_OK with a
  // null text. IsFeatureEnabled fails in the same way and leaves its output at 7.
  EXPECT_EQ(m.GetFeatureSetting("BookletPrint", &text), E_FAIL);
  int32_t enabled = 7;
  EXPECT_EQ(m.IsFeatureEnabled("BookletPrint", &enabled), E_FAIL);
  EXPECT_EQ(enabled, 7);
  ModelOptionList list;
  EXPECT_EQ(m.GetOptionList("PaperSize", &list), E_FAIL);
  EXPECT_EQ(m.WriteFilterControls(nullptr), E_INVALIDARG);
  EXPECT_TRUE(m.strVendorName.empty());
}

}  // namespace
