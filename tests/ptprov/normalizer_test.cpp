// The Devmode normaliser over the compiled model data and job-command
// template file: private features of a ticket follow the standard keywords
// the template maps, and every ticket it leaves passes the Print Schema
// checker.
#include <cpsui/ptprov/devmode_normalizer.h>
#include <cpsui/ptprov/plugin_model_tables.h>
#include <cpsui/ptprov/pt_converter.h>

#include <common/modeldata/cmd_file.h>
#include <common/tables/tray_tables.h>

#include <platform/le.h>
#include <platform/utf8.h>

#include "support/print_schema_check.h"
#include "support/model_edit.h"
#include "support/temp_root.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>
#include <string>

namespace {

using testing_support::print_schema_report;

// Builds print tickets from small text fragments, runs the normaliser over them and searches the
// saved text for the private options and parameters it left. The fixture loads the model data and
// makes the converter that a run needs; normalised() parses a body, runs it and also puts the
// result through the schema checker. as_saved() gives the same ticket without a run, so a test can
// demand that nothing at all changed. The last two tests bypass normalised() to supply their own
// entry table or to damage and remove the template file.
constexpr std::u16string_view kCorvidDeclaration =
    u" xmlns:zq=\"http://schemas.arvelon.com/windows/printing/printschema/Corvid\"";

// A ticket with the given body; the Corvid namespace is declared beside the
// usual ones.
std::u16string ticket(std::u16string_view body) {
  // The insertion relies on the first " version=" belonging to the root element, so that the
  // declaration covers the whole body. If the base ticket had no such text, insert() would throw
  // out_of_range.
  std::u16string text = testing_support::base_print_ticket(body);
  text.insert(text.find(u" version="), kCorvidDeclaration);
  return text;
}

// Names are given with their prefix and are not escaped. The option is closed at once, and
// private_option() and the unchanged check search for this same form, so a change here must be
// followed there.
std::u16string feature(std::u16string_view name, std::u16string_view option) {
  return u"<psf:Feature name=\"" + std::u16string(name) + u"\"><psf:Option name=\"" + std::u16string(option) +
         u"\"/></psf:Feature>";
}

// The prefix comes separately because private_param() extends the bare name. The value is always
// typed as an integer, so only digits make sense.
std::u16string param(std::u16string_view prefix, std::u16string_view name, std::u16string_view value) {
  return u"<psf:ParameterInit name=\"" + std::u16string(prefix) + std::u16string(name) +
         u"\"><psf:Value xsi:type=\"xsd:integer\">" + std::u16string(value) + u"</psf:Value></psf:ParameterInit>";
}

// A private number takes two elements: a feature whose unnamed option refers to a parameter, and
// the parameter that holds the value. PageZQdmCopies with 5 gives the feature
// ns0000:PageZQdmCopies and a ParameterInit ns0000:PageZQdmCopiesRef with the value 5.
std::u16string private_param(std::u16string_view name, std::u16string_view value) {
  return u"<psf:Feature name=\"ns0000:" + std::u16string(name) +
         u"\"><psf:Option><psf:ScoredProperty name=\"ns0000:Ref\"><psf:ParameterRef name=\"ns0000:" +
         std::u16string(name) + u"Ref\"/></psf:ScoredProperty></psf:Option></psf:Feature>" +
         param(u"ns0000:", std::u16string(name) + u"Ref", value);
}

// Each test gets fresh model data in its own driver directory, so one that damages a file there
// does not disturb the others.
class Normalizer : public testing_support::RootTest {
 protected:
  void SetUp() override {
    const auto model = (root_.driver_dir() / "devproc.VPD").u16string();
    // The model information is loaded before the CModelData and the converter are made, and
    // TearDown releases it again.
    LoadPlugInModelInfo(model);
    // When the model file cannot be opened the tray table keeps its present contents and the
    // set-up goes on.
    if (auto reader = VPD_OpenFile(model)) UpdateBuiltinTrayTable(*reader->get());
    model_ = std::make_unique<CModelData>();
    converter_ = std::make_unique<CPTConverter>(model_.get());
  }
  void TearDown() override { FreePlugInModelInfo(); }

  // The ticket after a run, as text.
  std::string normalised(std::u16string_view body) {
    // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
    // function that returns a string.
    auto dom = xml::Document::create();
    EXPECT_TRUE(dom.loadXML(ticket(body)));
    CDevmodeNormalizer normalizer;
    EXPECT_EQ(normalizer.Run(&dom, converter_.get()), S_OK);
    // An empty report means the checker found nothing wrong, so every test that goes through here
    // also proves that the resulting ticket is well formed for the schema.
    EXPECT_EQ(print_schema_report(dom), "") << platform::to_utf8(dom.xml());
    return platform::to_utf8(dom.xml());
  }
  // The ticket as it is saved before any run.
  static std::string as_saved(std::u16string_view body) {
    // Parsing and saving without a run gives the text the same serialisation as normalised(), so a
    // difference between the two can only come from the run.
    auto dom = xml::Document::create();
    EXPECT_TRUE(dom.loadXML(ticket(body)));
    return platform::to_utf8(dom.xml());
  }
  // The option the ticket selects for a private feature ("" for none).
  static std::string private_option(const std::string& text, std::string_view name) {
    // The option must be the feature's first child and carry the ns0000 prefix. The closing quote
    // after the name keeps JobZQdmCollate from matching JobZQdmCollateForFilter. An option written
    // in any other form also reads as "".
    const std::string open = "<psf:Feature name=\"ns0000:" + std::string(name) + "\"><psf:Option name=\"ns0000:";
    const size_t at = text.find(open);
    if (at == std::string::npos) return "";
    const size_t from = at + open.size();
    return text.substr(from, text.find('"', from) - from);
  }
  // Used to show that a rewrite replaced an element and did not add a second one.
  static size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

  // The converter is built on a plain pointer to this object. Members are destroyed in reverse
  // order, so declaring the model first keeps it alive until the converter is gone.
  std::unique_ptr<CModelData> model_;
  std::unique_ptr<CPTConverter> converter_;
};

// Three outcomes are covered. A standard option the template maps decides the private one, as
// psk:Uncollated turns ON into OFF; a standard option without a match leaves the private one
// alone, as with ReverseLandscape; and a numbered user paper is kept even against ISOA3.
TEST_F(Normalizer, PrivateOptionsFollowTheStandardOnes) {
  const struct {
    const char* what;
    std::u16string body;
    const char* feature;
    const char* option;  // what the private feature selects afterwards
  } cases[] = {
      {"landscape over portrait",
       feature(u"psk:PageOrientation", u"psk:Landscape") + feature(u"ns0000:PageZQdmPaperOrientation", u"ns0000:Portrait"),
       "PageZQdmPaperOrientation", "Landscape"},
      // The private feature first: a replacement would move it last.
      {"agreeing options stay",
       feature(u"ns0000:PageZQdmPaperOrientation", u"ns0000:Portrait") + feature(u"psk:PageOrientation", u"psk:Portrait"),
       "PageZQdmPaperOrientation", "Portrait"},
      {"a private feature the ticket lacks is added",
       feature(u"psk:PageOrientation", u"psk:Landscape"), "PageZQdmPaperOrientation", "Landscape"},
      {"an option the template does not know",
       feature(u"psk:PageOrientation", u"psk:ReverseLandscape") +
           feature(u"ns0000:PageZQdmPaperOrientation", u"ns0000:Portrait"),
       "PageZQdmPaperOrientation", "Portrait"},
      {"a standard paper", feature(u"psk:PageMediaSize", u"psk:ISOA3") + feature(u"ns0000:PageZQdmPaperSize", u"ns0000:ISOA4"),
       "PageZQdmPaperSize", "ISOA3"},
      {"a user paper survives any standard size",
       feature(u"psk:PageMediaSize", u"psk:ISOA3") + feature(u"ns0000:PageZQdmPaperSize", u"ns0000:UserPaper0001"),
       "PageZQdmPaperSize", "UserPaper0001"},
      {"a paper the model lacks",
       feature(u"psk:PageMediaSize", u"psk:ISOB0") + feature(u"ns0000:PageZQdmPaperSize", u"ns0000:ISOA4"),
       "PageZQdmPaperSize", "ISOA4"},
      {"uncollated", feature(u"psk:DocumentCollate", u"psk:Uncollated") + feature(u"ns0000:JobZQdmCollate", u"ns0000:ON"),
       "JobZQdmCollate", "OFF"},
      {"grayscale",
       feature(u"psk:PageOutputColor", u"psk:Grayscale") +
           feature(u"ns0000:JobZQdmPrintQualityColorMode", u"ns0000:FullColor"),
       "JobZQdmPrintQualityColorMode", "Grayscale"},
      {"600 dpi",
       u"<psf:Feature name=\"psk:PageResolution\"><psf:Option><psf:ScoredProperty "
       u"name=\"psk:ResolutionX\"><psf:Value xsi:type=\"xsd:integer\">600</psf:Value></psf:ScoredProperty>"
       u"<psf:ScoredProperty name=\"psk:ResolutionY\"><psf:Value xsi:type=\"xsd:integer\">600</psf:Value>"
       u"</psf:ScoredProperty></psf:Option></psf:Feature>" +
           feature(u"ns0000:JobZQdmPrintQualityResolution", u"ns0000:1200dpi_3"),
       "JobZQdmPrintQualityResolution", "600dpi8bit"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    const std::string text = normalised(k.body);
    EXPECT_EQ(private_option(text, k.feature), k.option) << text;
    // A private option that needs no change is left where it stood.
    const std::string selected = std::string("<psf:Feature name=\"ns0000:") + k.feature + "\"><psf:Option name=\"ns0000:" +
                                 k.option + "\"/>";
    // This holds for the rows whose body already selects the expected option: the agreeing one,
    // ReverseLandscape, the user paper and ISOB0. For them the whole ticket is compared, which
    // also catches an element that was moved or rewritten with the same value.
    if (platform::to_utf8(k.body).find(selected) != std::string::npos) {
      EXPECT_EQ(text, as_saved(k.body));
    }
  }
}

TEST_F(Normalizer, CollationRewritesBothFeatures) {
  // One standard keyword drives two private features here, and both start at OFF so that each must
  // really be changed.
  const std::string text = normalised(feature(u"psk:DocumentCollate", u"psk:Collated") +
                                      feature(u"ns0000:JobZQdmCollate", u"ns0000:OFF") +
                                      feature(u"ns0000:JobZQdmCollateForFilter", u"ns0000:OFF"));
  EXPECT_EQ(private_option(text, "JobZQdmCollate"), "ON");
  EXPECT_EQ(private_option(text, "JobZQdmCollateForFilter"), "ON");
  // The closing quote in the search text leaves JobZQdmCollateForFilter out of the count.
  EXPECT_EQ(count(text, ":JobZQdmCollate\""), 1u);
}

TEST_F(Normalizer, ACustomSizeGivesItsSizesAndDots) {
  // The sizes in 0.01 mm, the dots at 600 dpi by the model's figure type;
  // the half paper of an output that follows the paper has width and height
  // exchanged and its width halved.
  const bool printer = model_->nFigureType == 0;
  // The half sizes follow from the paper: A4 at 21000 x 29700 becomes 29700 / 2 = 14850 wide and
  // 21000 high, and 7015 dots halve to 3507.
  struct Sizes {
    int width, height, width_dots, height_dots;
  };
  const struct {
    const char* what;
    const char16_t* width;
    const char16_t* height;
    Sizes paper;
    Sizes half;
  } cases[] = {
      {"A4", u"210000", u"297000", {21000, 29700, printer ? 4962 : 4960, printer ? 7014 : 7015},
       {14850, 21000, printer ? 3507 : 3507, printer ? 4962 : 4960}},
      // A tenth of a millimetre: the micrometres round half up to dots.
      {"tiny", u"100", u"100", {10, 10, printer ? 0 : 2, printer ? 0 : 2}, {5, 10, printer ? 0 : 1, printer ? 0 : 2}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    // The standard size arrives in micrometres, ten times the private unit, so 210000 is expected
    // as 21000. The half paper feature is not in the body and has to be added by the run.
    const std::string text =
        normalised(feature(u"psk:PageMediaSize", u"zq:UserPaper") +
                   param(u"psk:", u"PageMediaSizeMediaSizeWidth", k.width) +
                   param(u"psk:", u"PageMediaSizeMediaSizeHeight", k.height) +
                   feature(u"ns0000:PageZQdmPaperSize", u"ns0000:ISOA4") +
                   feature(u"ns0000:PageZQdmOutputPaperSize", u"ns0000:UsePaperSize"));
    EXPECT_EQ(private_option(text, "PageZQdmPaperSize"), "UserPaper");
    EXPECT_EQ(private_option(text, "PageZQdmOutputPaperSize"), "UsePaperSize");
    for (const auto& [feature_name, s] : {std::pair{std::string("PageZQdmPaperSize"), k.paper},
                                          std::pair{std::string("PageZQdmOutputHalfPaperSize"), k.half}}) {
      // The printable size is the paper less a margin of 100 dots on both sides, 4960 - 200 = 4760
      // for A4. It is not limited at zero: a tiny width of 2 dots is expected as -198.
      const struct {
        const char* name;
        int value;
      } properties[] = {{"Width", s.width},
                        {"Height", s.height},
                        {"WidthDot", s.width_dots},
                        {"HeightDot", s.height_dots},
                        {"MarginDot", 100},
                        {"PrintableWidthDot", s.width_dots - 200},
                        {"PrintableHeightDot", s.height_dots - 200}};
      for (const auto& p : properties) {
        // The quote after the name separates Width from WidthDot, and the "<" after the number
        // keeps 10 from matching the start of 100.
        const std::string scored = "ns0000:" + feature_name + p.name + "\"><psf:Value xsi:type=\"xsd:integer\">" +
                                   std::to_string(p.value) + "<";
        EXPECT_NE(text.find(scored), std::string::npos) << feature_name << p.name << "\n" << text;
      }
    }
  }
}

TEST_F(Normalizer, CopiesAreRewrittenOnlyWhenTheyDiffer) {
  const struct {
    const char* what;
    std::u16string private_copies;  // empty: none in the ticket
    const char* after;
  } cases[] = {{"equal", u"3", "3"}, {"different", u"5", "3"}, {"absent", u"", "3"}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    // The private parameter first: a rewrite would move it last.
    const std::u16string standard =
        u"<psf:ParameterInit name=\"psk:JobCopiesAllDocuments\"><psf:Value xsi:type=\"xsd:integer\">3</psf:Value>"
        u"</psf:ParameterInit>";
    // The private parameter is left out completely when its text is empty, so the "absent" row
    // tests that it is added.
    const std::u16string body =
        (k.private_copies.empty() ? std::u16string() : private_param(u"PageZQdmCopies", k.private_copies)) + standard;
    const std::string text = normalised(body);
    // The quote excludes PageZQdmCopiesRef, so this counts features only; two would mean the old
    // one was left beside the new.
    EXPECT_EQ(count(text, ":PageZQdmCopies\""), 1u) << text;
    // Equal counts must leave the ticket untouched, down to the order of its elements.
    if (k.private_copies == u"3") {
      EXPECT_EQ(text, as_saved(body));
    }
    // The value follows the name directly only in the ParameterInit, so the ParameterRef of the
    // same name cannot satisfy this search.
    EXPECT_NE(text.find(std::string("PageZQdmCopiesRef\"><psf:Value xsi:type=\"xsd:integer\">") + k.after + "<"),
              std::string::npos)
        << text;
  }
}

TEST_F(Normalizer, DuplexNeedsTheLayoutAndBothBookletSubFeatures) {
  // The sub-features are nested in the duplex feature behind its option, because private_option()
  // expects the option to come first.
  const std::u16string subs = u"<psf:Feature name=\"ns0000:PageZQdmDuplexType\"><psf:Option name=\"ns0000:Simplex\"/>" +
                              feature(u"ns0000:PageZQdmBookletBorder", u"ns0000:OFF") +
                              feature(u"ns0000:PageZQdmBookletBindingType", u"ns0000:Left") + u"</psf:Feature>";
  // The same feature without its binding type, to show that one of the two sub-features is not
  // enough.
  const std::u16string only_border = u"<psf:Feature name=\"ns0000:PageZQdmDuplexType\"><psf:Option "
                                     u"name=\"ns0000:Simplex\"/>" +
                                     feature(u"ns0000:PageZQdmBookletBorder", u"ns0000:OFF") + u"</psf:Feature>";
  // Every row asks for two-sided printing, so the layout and the sub-features alone decide the
  // outcome. With zq:Normal the result is Duplex, with zq:Booklet it is Booklet, and when a
  // condition is not met Simplex stays.
  const std::u16string two_sided = feature(u"psk:JobDuplexAllDocumentsContiguously", u"psk:TwoSidedLongEdge");
  const struct {
    const char* what;
    std::u16string body;
    const char* option;
  } cases[] = {
      {"two-sided", two_sided + feature(u"zq:JobLayout", u"zq:Normal") + subs, "Duplex"},
      {"a booklet layout whatever the duplex", two_sided + feature(u"zq:JobLayout", u"zq:Booklet") + subs, "Booklet"},
      {"no layout", two_sided + subs, "Simplex"},
      {"a layout the template does not know", two_sided + feature(u"zq:JobLayout", u"zq:Poster") + subs, "Simplex"},
      {"a booklet sub-feature missing", two_sided + feature(u"zq:JobLayout", u"zq:Normal") + only_border, "Simplex"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    const std::string text = normalised(k.body);
    EXPECT_EQ(private_option(text, "PageZQdmDuplexType"), k.option) << text;
    // The sub-features stay under the duplex feature with their options.
    EXPECT_EQ(private_option(text, "PageZQdmBookletBorder"), "OFF");
  }
}

TEST_F(Normalizer, EntriesAreFoundByTheirKeyOnly) {
  // An entry name of three characters matches no key, and one whose key is
  // unknown is passed over: neither turns the orientation back.
  const std::vector<CDevmodeNormalizer::Entry> table = {
      {"Orientation_Key", {{"Feature", "PageOrientation"}, {"Portrait", "Portrait"}, {"Landscape", "Landscape"}}},
      {"Ori", {{"Feature", "PageOrientation"}, {"Landscape", "Portrait"}}},
      {"Unknown_Key", {{"Feature", "PageOrientation"}, {"Landscape", "Portrait"}}},
  };
  auto dom = xml::Document::create();
  // The two orientations disagree at the start, so the private one can only become Portrait if the
  // first entry of the table is applied.
  ASSERT_TRUE(dom.loadXML(ticket(feature(u"psk:PageOrientation", u"psk:Portrait") +
                                 feature(u"ns0000:PageZQdmPaperOrientation", u"ns0000:Landscape"))));
  CDevmodeNormalizer normalizer;
  // RunWith takes the entries from the caller, which allows malformed names that the compiled
  // template need not contain.
  normalizer.RunWith(dom, converter_.get(), table);
  EXPECT_EQ(private_option(platform::to_utf8(dom.xml()), "PageZQdmPaperOrientation"), "Portrait");
  // The compiled template holds the orientation entry.
  const auto loaded = CDevmodeNormalizer::LoadEndCommands();
  // The three items match the layout used in the table above: one that names the standard feature
  // and one for each of two options.
  EXPECT_TRUE(std::any_of(loaded.begin(), loaded.end(),
                          [](const auto& e) { return e.name == "Orientation_Key" && e.items.size() == 3; }));
}

TEST_F(Normalizer, WithoutTheTemplateOnlyTheNamespaceIsDeclared) {
  // A damaged template gives no entries at all, not the ones before the damage.
  const auto path = root_.driver_dir() / "cmdmodel.VPD";
  // The intact template must give entries first, or the empty results below would prove nothing.
  ASSERT_FALSE(CDevmodeNormalizer::LoadEndCommands().empty());
  {
    // The second entry's item count runs past the file.
    auto reader = VPD_OpenFile(path.u16string());
    ASSERT_TRUE(reader);
    const auto section = cmd_find_section(*reader->get(), "PJL_EndCommand");
    // The lookup has two levels, and both are checked before the section is used.
    ASSERT_TRUE(section && *section);
    // Entries count from zero, so 1 is the second. The first stays intact, which is what shows
    // that the loader discards everything and not just the damaged part.
    const auto entry = cmd_entry_offset(*reader->get(), **section, 1);
    ASSERT_TRUE(entry);
    // Only the item count is overwritten, with 16777216, and the file is written back in place.
    // LoadEndCommands() must then read it anew, since the same call gave entries before.
    testing_support::ModelBytes::read(path)
        .put_dword(*entry + offsetof(CmdEntryRecord, dwItems), 0x01000000u)
        .install(path);
  }
  EXPECT_TRUE(CDevmodeNormalizer::LoadEndCommands().empty());
  std::filesystem::remove(path);
  EXPECT_TRUE(CDevmodeNormalizer::LoadEndCommands().empty());
  auto dom = xml::Document::create();
  // This ticket is written out by hand because it must not declare the ns0000 prefix; finding that
  // declaration afterwards proves that the run added it.
  ASSERT_TRUE(dom.loadXML(u"<psf:PrintTicket xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/"
                          u"printschemaframework\" xmlns:psk=\"http://schemas.microsoft.com/windows/2003/08/printing/"
                          u"printschemakeywords\" version=\"1\">" +
                          feature(u"psk:PageOrientation", u"psk:Landscape") + u"</psf:PrintTicket>"));
  CDevmodeNormalizer normalizer;
  // With no entries to apply, the run succeeds even without a converter.
  EXPECT_EQ(normalizer.Run(&dom, nullptr), S_OK);
  const std::string text = platform::to_utf8(dom.xml());
  EXPECT_NE(text.find("xmlns:ns0000=\"http://schemas.arvelon.com/windows/printing/printschema/Devmode\""),
            std::string::npos);
  // The standard orientation is present, but without the template nothing maps it, so no private
  // feature may appear.
  EXPECT_EQ(text.find("PageZQdmPaperOrientation"), std::string::npos);
}

}  // namespace
