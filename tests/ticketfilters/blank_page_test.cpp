// blankfilter.so: which pages carry a visible mark (a table of page
// snippets, each printed as a one-page job with blank-page removal on), and
// the job flow: documents held until a page of theirs is kept, the settings
// that switch the removal, and the end of jobs without kept pages.
#include "filter_run.h"

#include "support/temp_root.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace ticket_filters;

class BlankPageTest : public testing_support::RootTest {};

// Both fragments use the zqdm prefix, which ticket_xml binds to the Devmode namespace by default.
// They belong in the body of a ticket made without another devmode_prefix; otherwise the prefix
// would be unbound.
const std::string kDeleteOn = "<psf:Feature name=\"zqdm:JobZQdmDeleteBlankPaper\"><psf:Option name=\"zqdm:ON\"/></psf:Feature>";
const std::string kDeleteOff = "<psf:Feature name=\"zqdm:JobZQdmDeleteBlankPaper\"><psf:Option name=\"zqdm:OFF\"/></psf:Feature>";

// The value is compared with its letter case: "Printer" keeps blank pages even when kDeleteOn
// stands in the same ticket, while "printer" leaves the removal working. The text goes into the
// XML unescaped.
std::string save_blank_paper(const std::string& value) {
  return "<psf:Property name=\"zqdm:ZQdmSaveBlankPaper\"><psf:Value xsi:type=\"xsd:string\">" + value +
         "</psf:Value></psf:Property>";
}

// The attributes are placed as given, in the caller's order, so rows can put Fill before Stroke or
// the other way round and show that the order does not change the verdict.
std::string path(const std::string& attributes) {
  return "<Path " + attributes + " Data=\"M 10,10 L 100,10 100,100 Z\"/>";
}
std::string fill(const std::string& colour) { return path("Fill=\"" + colour + "\""); }
// The text lands raw inside an attribute. White space other than a plain space must therefore be
// written as a character reference such as &#9;, because an XML parser turns a literal tab or line
// break in an attribute value into a space.
std::string glyphs(const std::string& fill_colour, const std::string& text) {
  return "<Glyphs Fill=\"" + fill_colour + "\" FontUri=\"/f.ttf\" FontRenderingEmSize=\"12\" OriginX=\"10\" "
         "OriginY=\"20\" UnicodeString=\"" + text + "\"/>";
}
// This is the root of a part of its own, so it declares the default and the x namespaces itself.
// page_resources needs no declarations, because its markup sits inside the FixedPage of page_xml,
// which binds both.
std::string dictionary(const std::string& resources) {
  return "<ResourceDictionary xmlns=\"http://schemas.microsoft.com/xps/2005/06\" "
         "xmlns:x=\"http://schemas.microsoft.com/xps/2005/06/resourcedictionary-key\">" + resources +
         "</ResourceDictionary>";
}
std::string page_resources(const std::string& resources) {
  return "<FixedPage.Resources><ResourceDictionary>" + resources + "</ResourceDictionary></FixedPage.Resources>";
}
std::string canvas(const std::string& attributes, const std::string& body) {
  return "<Canvas " + attributes + ">" + body + "</Canvas>";
}
// The key is written as x:Key, so the brush can stand only where the x prefix is bound: inside
// dictionary() or inside a page built by page_xml.
std::string brush(const char* key, const std::string& colour) {
  return std::string("<SolidColorBrush x:Key=\"") + key + "\" Color=\"" + colour + "\"/>";
}
const std::string kBlack = fill("#FF000000");
// The relative path is resolved from the page's folder: /Documents/1/Pages/ with
// ../Resources/dict.dict gives /Documents/1/Resources/dict.dict. That must equal kDictionaryUri,
// or the remote rows would find no brush and count as marked.
const std::string kRemoteSource =
    "<FixedPage.Resources><ResourceDictionary Source=\"../Resources/dict.dict\"/></FixedPage.Resources>";

// expect_judged repeats this URI as a narrow literal, so a change here must be made there as well.
constexpr char16_t kPageUri[] = u"/Documents/1/Pages/1.fpage";
constexpr char16_t kDictionaryUri[] = u"/Documents/1/Resources/dict.dict";

// marked says that the page must come out of the filter. An empty remote attaches no dictionary
// part, which is why most rows can stop after three values.
struct Snippet {
  const char* name;
  std::string body;
  bool marked;
  std::string remote = {};  // the dictionary part at kDictionaryUri, when given
};

// The one-page job of a snippet with blank-page removal on.
FilterRun print_snippet(const Snippet& s) {
  auto page = new_page(kPageUri, page_xml(s.body));
  // The dictionary has to hang on the page before the run, since the filter looks for it while it
  // judges the page. The switch itself arrives through the user's default ticket; none of the
  // three parts carries a ticket.
  if (!s.remote.empty()) attach_dictionary(page.get(), kDictionaryUri, s.remote);
  return run_filter("blankfilter.so", {as_part(new_sequence()), as_part(new_document(u"/Documents/1/FixedDocument.fdoc")),
                                       as_part(page)},
                    ticket_xml(kDeleteOn));
}

// Each row runs as a job of its own, so a mark in one snippet cannot keep another one's page. The
// checks are non-fatal, and the trace names the row, so one run reports all the rows that fail.
void expect_judged(const std::vector<Snippet>& rows) {
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const FilterRun run = print_snippet(row);
    if (row.marked) {
      EXPECT_EQ(run.result, S_OK);
      EXPECT_EQ(run.pages(), "/Documents/1/Pages/1.fpage");
    } else {
      // The only page was blank: the job ends deleted, without the page.
      EXPECT_EQ(run.result, E_ABORT);
      // E_ABORT tells a job that was deleted for being blank from one that failed: markup that
      // cannot be judged has to end with a different failure code.
      EXPECT_EQ(run.pages(), "");
    }
  }
}

// The rule behind the table is that doubt keeps the page. A colour that cannot be read, or a
// channel count outside three to eight, counts as a mark; a page is dropped only when each colour
// on it is read as white or fully transparent.
TEST_F(BlankPageTest, ColoursOfEveryKindAreJudgedWhiteTransparentOrVisible) {
  // Hex colours need seven or nine characters with the #, so #FFFFFFF with eight is unreadable. In
  // sc# and ContextColor the first of the full set of numbers is alpha. White is 1,1,1 in scRGB
  // but zero in each ContextColor channel, so "1,0,0,0" is opaque white with three channels, and
  // "1,0,0" has just two channels and counts as a mark.
  expect_judged({
      {"an empty page", "", false},
      {"white #FFFFFFFF", fill("#FFFFFFFF"), false},
      {"white #FFFFFF", fill("#FFFFFF"), false},
      {"transparent white", fill("#00FFFFFF"), false},
      {"transparent black", fill("#00000000"), false},
      {"black", kBlack, true},
      {"eight characters do not read", fill("#FFFFFFF"), true},
      {"three characters do not read", fill("#FFF"), true},
      {"0G reads as 0: transparent", fill("#0GFFFFFF"), false},
      {"a named colour does not read", fill("Black"), true},
      {"scRGB white", fill("sc#1,1,1"), false},
      {"scRGB white with alpha", fill("sc#0.5,1,1,1"), false},
      {"scRGB transparent", fill("sc#0,0.2,0.2,0.2"), false},
      {"scRGB black in capitals", fill("SC#1,0,0,0"), true},
      {"scRGB with two numbers", fill("sc#1,1"), true},
      {"CMYK white", fill("ContextColor /Resources/c.icc 1,0,0,0,0"), false},
      {"CMYK transparent", fill("ContextColor /Resources/c.icc 0,1,1,1,1"), false},
      {"CMYK ink", fill("ContextColor /Resources/c.icc 1,0,0,0,0.5"), true},
      {"CMYK, keyword in capitals", fill("CONTEXTCOLOR /Resources/c.icc 1,0,0,0,0"), false},
      {"three channels white", fill("ContextColor /Resources/c.icc 1,0,0,0"), false},
      {"three channels ink", fill("ContextColor /Resources/c.icc 1,0,0.5,0"), true},
      {"five channels white", fill("ContextColor /Resources/c.icc 1,0,0,0,0,0"), false},
      {"six channels ink", fill("ContextColor /Resources/c.icc 1,0,0,0,0,0,1"), true},
      {"seven channels transparent", fill("ContextColor /Resources/c.icc 0,1,1,1,1,1,1,1"), false},
      {"eight channels ink", fill("ContextColor /Resources/c.icc 1,0,0,0,0,0,0,0,1"), true},
      {"two channels are not recognised", fill("ContextColor /Resources/c.icc 1,0,0"), true},
      {"nine channels are not recognised", fill("ContextColor /Resources/c.icc 1,0,0,0,0,0,0,0,0,0"), true},
      {"white fill, black stroke", path("Fill=\"#FFFFFFFF\" Stroke=\"#FF000000\""), true},
      {"black stroke, white fill", path("Stroke=\"#FF000000\" Fill=\"#FFFFFFFF\""), true},
      {"white fill and stroke", path("Fill=\"#FFFFFFFF\" Stroke=\"#FFFFFF\""), false},
      {"a Canvas has no colour of its own", canvas("Opacity=\"1\"", ""), false},
  });
}

// Hiding by a Canvas is a single pending state, not a stack. Opacity 0 lasts until the next Canvas
// end, even a nested one, so black drawn after an inner empty Canvas is a mark again. An element's
// own Opacity replaces the pending value for that element.
TEST_F(BlankPageTest, TextImagesOpacityAndMasks) {
  // Space, tab, line feed and carriage return are the characters that leave no mark here; U+0085
  // and U+200B count as text. Text is judged by its colour too, so a white "A" is blank. In the
  // last row an empty Opacity, which by itself ends the job with a failure, does no harm because
  // the black path before it has already settled the page.
  expect_judged({
      {"spaces, a tab and line breaks", glyphs("#FF000000", " &#9;&#10;&#13; "), false},
      {"a zero-width space is a mark", glyphs("#FF000000", "&#x200B;"), true},
      {"U+0085 is a mark", glyphs("#FF000000", " &#x85;"), true},
      {"a letter", glyphs("#FF000000", "A"), true},
      {"a letter in white", glyphs("#FFFFFFFF", "A"), false},
      {"glyph indices without text",
       "<Glyphs Fill=\"#FF000000\" FontUri=\"/f.ttf\" FontRenderingEmSize=\"12\" OriginX=\"1\" OriginY=\"2\" "
       "UnicodeString=\"\" Indices=\"36\"/>",
       true},
      {"Opacity 0 on a Canvas hides what it holds", canvas("Opacity=\"0\"", kBlack), false},
      {"a nested Canvas's end ends the hiding",
       canvas("Opacity=\"0\"", canvas("", "") + kBlack), true},
      {"hidden only until the Canvas ends", canvas("Opacity=\"0\"", kBlack) + kBlack, true},
      {"an Opacity of its own replaces the pending one",
       canvas("Opacity=\"0\"", path("Opacity=\"1\" Fill=\"#FF000000\"")), true},
      {"Opacity 0 on a path", path("Opacity=\"0\" Fill=\"#FF000000\""), false},
      {"an Opacity that is no number reads as 0", path("Opacity=\"none\" Fill=\"#FF000000\""), false},
      {"Opacity 0 on a GradientStop changes nothing",
       "<Path Data=\"M 0,0 L 9,9 0,9 Z\"><Path.Fill><LinearGradientBrush StartPoint=\"0,0\" EndPoint=\"9,9\">"
       "<LinearGradientBrush.GradientStops><GradientStop Opacity=\"0\" Color=\"#FF000000\" Offset=\"0\"/>"
       "</LinearGradientBrush.GradientStops></LinearGradientBrush></Path.Fill></Path>",
       true},
      {"white gradient stops",
       "<Path Data=\"M 0,0 L 9,9 0,9 Z\"><Path.Fill><LinearGradientBrush StartPoint=\"0,0\" EndPoint=\"9,9\">"
       "<LinearGradientBrush.GradientStops><GradientStop Color=\"#FFFFFFFF\" Offset=\"0\"/>"
       "<GradientStop Color=\"#00000000\" Offset=\"1\"/></LinearGradientBrush.GradientStops>"
       "</LinearGradientBrush></Path.Fill></Path>",
       false},
      {"an ImageBrush alone",
       "<Path Data=\"M 0,0 L 9,9 0,9 Z\"><Path.Fill><ImageBrush ImageSource=\"/Resources/i.png\" "
       "Viewbox=\"0,0,9,9\" ViewboxUnits=\"Absolute\" Viewport=\"0,0,9,9\" ViewportUnits=\"Absolute\"/>"
       "</Path.Fill></Path>",
       true},
      {"a visible colour in an opacity mask is no mark",
       "<Path Fill=\"#FFFFFFFF\" Data=\"M 0,0 L 9,9 0,9 Z\"><Path.OpacityMask>"
       "<SolidColorBrush Color=\"#FF000000\"/></Path.OpacityMask></Path>",
       false},
      {"the mask ends with its element",
       "<Canvas><Canvas.OpacityMask><SolidColorBrush Color=\"#FF000000\"/></Canvas.OpacityMask>" +
           std::string("</Canvas>") + "<Path Data=\"M 0,0 L 9,9 0,9 Z\"><Path.Fill>"
           "<SolidColorBrush Color=\"#FF000000\"/></Path.Fill></Path>",
       true},
      {"nothing is examined after the first mark", kBlack + path("Opacity=\"\" Fill=\"#FF000000\""), true},
  });
}

// A key is looked up from the innermost dictionary outwards, and a dictionary leaves with its
// canvas. Defining a visible brush is not a mark by itself: the row with an unused black "c"
// inside the canvas stays blank, because what counts is the brush that the reference reaches.
TEST_F(BlankPageTest, StaticResourcesAreFollowedIntoTheDictionariesInForce) {
  const std::string white_b = page_resources(brush("b", "#FFFFFFFF"));
  const std::string black_b = page_resources(brush("b", "#FF000000"));
  // The path has no colour of its own, so the verdict rests on which "b" is in force where it
  // stands.
  const std::string uses_b = fill("{StaticResource b}");
  // Remote dictionaries follow two further rules. A reference inside one is not followed, so "b"
  // pointing to a white "w" still counts as a mark. One that does not parse defines nothing, which
  // leaves "b" unknown and the page kept; the job itself goes on, unlike with page markup that
  // does not parse.
  expect_judged({
      {"a white brush found", white_b + uses_b, false},
      {"a black brush found", black_b + uses_b, true},
      {"shadowed by an inner canvas: white",
       black_b + canvas("", "<Canvas.Resources><ResourceDictionary>" + brush("b", "#FFFFFFFF") +
                                "</ResourceDictionary></Canvas.Resources>" + uses_b),
       false},
      {"shadowed by an inner canvas: black",
       white_b + canvas("", "<Canvas.Resources><ResourceDictionary>" + brush("b", "#FF000000") +
                                "</ResourceDictionary></Canvas.Resources>" + uses_b),
       true},
      {"the page's key inside a canvas with its own dictionary",
       white_b + canvas("", "<Canvas.Resources><ResourceDictionary>" + brush("c", "#FF000000") +
                                "</ResourceDictionary></Canvas.Resources>" + uses_b),
       false},
      {"the inner dictionary ends with its canvas",
       black_b + canvas("", "<Canvas.Resources><ResourceDictionary>" + brush("b", "#FFFFFFFF") +
                                "</ResourceDictionary></Canvas.Resources>") + uses_b,
       true},
      {"a key that no dictionary defines counts as a mark", white_b + fill("{StaticResource nope}"), true},
      {"a dictionary without keys", page_resources("") + kBlack, true},
      {"a visible brush draws a geometry taken from a resource",
       page_resources("<PathGeometry x:Key=\"g\" Figures=\"M 0,0 L 9,9 0,9 Z\"/>") +
           "<Path Fill=\"#FF000000\" Data=\"{StaticResource g}\"/>",
       true},
      {"a remote white brush", kRemoteSource + uses_b, false, dictionary(brush("b", "#FFFFFFFF"))},
      {"a remote black brush", kRemoteSource + uses_b, true, dictionary(brush("b", "#FF000000"))},
      {"a remote visual of a white path",
       kRemoteSource + fill("{StaticResource v}"), false,
       dictionary("<VisualBrush x:Key=\"v\" Viewbox=\"0,0,9,9\" Viewport=\"0,0,9,9\" ViewboxUnits=\"Absolute\" "
                  "ViewportUnits=\"Absolute\"><VisualBrush.Visual>" + fill("#FFFFFFFF") +
                  "</VisualBrush.Visual></VisualBrush>")},
      {"a reference inside a remote dictionary counts as a mark", kRemoteSource + uses_b, true,
       dictionary("<VisualBrush x:Key=\"b\" Visual=\"{StaticResource w}\"/>" + brush("w", "#FFFFFFFF"))},
      {"a remote dictionary that does not parse defines nothing", kRemoteSource + uses_b, true,
       "<ResourceDictionary><SolidColorBrush x:Key=\"b\" Color=\"#FFFFFFFF\">"},
  });
}

TEST_F(BlankPageTest, ARelativeSourceOnAPageAtThePackageRoot) {
  // The page lies directly under the root, so its folder is just "/" and "white.dict" must become
  // /white.dict. Were the path joined wrongly, "b" would stay unknown, count as a mark, and the
  // job would end with S_OK and the page sent.
  auto page = new_page(u"/1.fpage", page_xml("<FixedPage.Resources><ResourceDictionary Source=\"white.dict\"/>"
                                            "</FixedPage.Resources>" + fill("{StaticResource b}")));
  attach_dictionary(page.get(), u"/white.dict", dictionary(brush("b", "#FFFFFFFF")));
  const FilterRun run = run_filter("blankfilter.so", {as_part(new_sequence()), as_part(new_document(u"/d1.fdoc")),
                                                      as_part(page)},
                                   ticket_xml(kDeleteOn));
  EXPECT_EQ(run.result, E_ABORT);  // the white brush was found: the page is blank
  EXPECT_EQ(run.pages(), "");
}

TEST_F(BlankPageTest, MarkupThatCannotBeJudgedEndsTheJob) {
  // print_snippet does not read marked, so its value plays no part here; the test makes its own
  // checks instead of calling expect_judged.
  for (const Snippet& s : {Snippet{"markup that does not parse", "<Path Fill=\"#FF000000\">", true},
                           Snippet{"an empty Opacity", path("Opacity=\"\" Fill=\"#FF000000\""), true}}) {
    SCOPED_TRACE(s.name);
    const FilterRun run = print_snippet(s);
    EXPECT_TRUE(FAILED(run.result));
    // E_ABORT would claim that the page was found blank and the job deleted on purpose. An error
    // has to stay distinguishable from that.
    EXPECT_NE(run.result, E_ABORT);
    EXPECT_EQ(run.pages(), "");
  }
}

// Jobs of several pages: "m" a page with a mark, "b" a blank one, "|" a new
// document; documents d1, d2..., pages p1, p2...
std::vector<ComPtr<IUnknown>> job(const std::string& shape) {
  std::vector<ComPtr<IUnknown>> parts{as_part(new_sequence())};
  int docs = 0, pages = 0;
  const auto document = [&] {
    // The name is made from one digit, '0' plus the counter, so a shape can hold up to nine
    // documents; the page names below have the same limit.
    parts.push_back(as_part(new_document(u"/d" + std::u16string(1, char16_t(u'0' + ++docs)) + u".fdoc")));
  };
  // The first document is there before the shape is read. An empty shape is thus a sequence with
  // one empty document, and "m|" ends with an empty second one.
  document();
  for (const char c : shape) {
    if (c == '|') {
      document();
      continue;
    }
    // Pages are counted through the whole job, not per document: in "bb|m" the marked page is p3
    // and belongs to d2. Any letter other than m gives a blank page.
    const std::u16string uri = u"/p" + std::u16string(1, char16_t(u'0' + ++pages)) + u".fpage";
    parts.push_back(as_part(new_page(uri, page_xml(c == 'm' ? kBlack : fill("#FFFFFFFF")))));
  }
  return parts;
}

TEST_F(BlankPageTest, DocumentsAreHeldUntilAPageOfTheirsIsKept) {
  // With removal on, a document goes out just before the first of its pages that is kept. In
  // "bb|m" d1 never gets such a page, so the output is d2 and p3. When no page is kept at all, as
  // in "b|bb", the last document is still sent, without pages, and the job returns E_ABORT.
  struct Row {
    const char* name;
    std::string settings;
    const char* shape;
    HRESULT result;
    const char* trace;
  } const rows[] = {
      {"removal off: everything, each document before its first page", kDeleteOff, "bm|b", S_OK,
       "seq doc:d1 page:p1 page:p2 doc:d2 page:p3"},
      {"removal not asked for", "", "b|b", S_OK, "seq doc:d1 page:p1 doc:d2 page:p2"},
      {"the printer saves blank paper", kDeleteOn + save_blank_paper("Printer"), "bb", S_OK,
       "seq doc:d1 page:p1 page:p2"},
      {"\"printer\" is not the printer", kDeleteOn + save_blank_paper("printer"), "bm", S_OK,
       "seq doc:d1 page:p2"},
      {"a blank first page", kDeleteOn, "bmb", S_OK, "seq doc:d1 page:p2"},
      {"a first document of blank pages", kDeleteOn, "bb|m", S_OK, "seq doc:d2 page:p3"},
      {"a last document of blank pages is dropped", kDeleteOn, "m|bb", S_OK, "seq doc:d1 page:p1"},
      {"every page blank: the job is deleted", kDeleteOn, "b|bb", E_ABORT, "seq doc:d2"},
      {"an empty last document with removal off is dropped", "", "m|", S_OK, "seq doc:d1 page:p1"},
      {"an empty job with removal off", "", "", S_OK, "seq"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const FilterRun run = run_filter("blankfilter.so", job(row.shape), ticket_xml(row.settings));
    EXPECT_EQ(run.result, row.result);
    EXPECT_EQ(run.trace(), row.trace);
    // The consumer must be closed in the deleted job as well as in those that succeed.
    EXPECT_TRUE(run.closed);
  }
}

}  // namespace
