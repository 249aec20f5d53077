// The sheet composer base on real parts: where its transform puts a page,
// the clip, the canvas text, the page copier and rewriter against goldens,
// the PrintTicket of a re-laid page, and the page and blank sheets sent
// through a package writer.
#include "sheet_composer.h"

#include "sheet_fixture.h"

#include <platform/xml_dom.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using namespace layout_test;
namespace xml = platform::xml;

// Applies the composer's matrix to a point as a row vector: x is p.x * m11 + p.y * m21 + dx. After
// RotateQuarter(0) on a 816 by 1056 page this is 1056 - y for x, and plain x for y. GetTransform
// is checked with EXPECT because ASSERT needs a function that returns void.
CXDPointF map(CXDSheetComposer& c, CXDPointF p) {
  CXDMatrix m;
  EXPECT_EQ(c.GetTransform(&m), S_OK);
  return {p.x * m.m11 + p.y * m.m21 + m.dx, p.x * m.m12 + p.y * m.m22 + m.dy};
}

// The tolerance absorbs rounding from the products and sums in map(). A failure here is reported
// but does not stop the calling test.
void expect_point(CXDPointF got, CXDPointF want) {
  EXPECT_NEAR(got.x, want.x, 1e-9);
  EXPECT_NEAR(got.y, want.y, 1e-9);
}

// 8.5 by 11 inches at 96 units to the inch, the XPS page unit: 8.5 * 96 = 816 and 11 * 96 = 1056.
constexpr XDSize kLetter{816, 1056};
// Given as x, y, width and height, so its far edges are 10 + 796 = 806 and 20 + 1016 = 1036. That
// leaves equal margins on opposite sides, 10 left and right and 20 top and bottom, so both quarter
// turns give the same turned rectangle.
constexpr XDRect kContent{10, 20, 796, 1016};

// The rows run one after another, each on a fresh composer, and compare the reported size, the
// content rectangle and two opposite page corners. The corners tell the two quarter turns apart,
// since size and content come out equal for both: turn 0 sends the origin to the top right, turn 1
// to the bottom left. Scaling holds the content origin (10,20) still, so at 0.5 the page origin
// lands on 10 - 10 * 0.5 = 5 and 20 - 20 * 0.5 = 10.
TEST(SheetComposer, TurnsScalesAndClips) {
  const struct {
    const char* name;
    std::function<HRESULT(CXDSheetComposer&)> op;
    XDSize size;
    XDRect content;
    CXDPointF origin_to, corner_to;  // where (0,0) and (816,1056) land
  } cases[] = {
      {"quarter turn", [](CXDSheetComposer& c) { return c.RotateQuarter(0); }, {1056, 816}, {20, 10, 1016, 796},
       {1056, 0}, {0, 816}},
      {"three quarters", [](CXDSheetComposer& c) { return c.RotateQuarter(1); }, {1056, 816}, {20, 10, 1016, 796},
       {0, 816}, {1056, 0}},
      {"half turn", [](CXDSheetComposer& c) { return c.Rotate180(); }, kLetter, kContent, {816, 1056}, {0, 0}},
      {"scale about the content origin", [](CXDSheetComposer& c) { return c.Scale(0.5); }, kLetter, kContent,
       {5, 10}, {413, 538}},
      {"translate then scale", [](CXDSheetComposer& c) {
         // The order matters, because the scale acts on the page where it already lies. The origin
         // moves to x = 100 and then to 10 + (100 - 10) * 2 = 190, while y becomes 20 - 20 * 2 =
         // -20. Scaling first would put x at 10 - 20 + 100 = 90.
         c.Translate(100, 0);
         return c.Scale(2);
       },
       kLetter, kContent, {190, -20}, {1822, 2092}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Placement works on the size and content rectangle alone, so these rows need no page behind
    // the composer.
    CXDPageComposer sheet(kLetter, kContent, nullptr);
    ASSERT_EQ(c.op(sheet), S_OK);
    XDSize size;
    XDRect content;
    sheet.GetPageSize(&size);
    sheet.GetContentRect(&content);
    EXPECT_EQ(size.width, c.size.width);
    EXPECT_EQ(size.height, c.size.height);
    EXPECT_EQ(content.x, c.content.x);
    EXPECT_EQ(content.y, c.content.y);
    EXPECT_EQ(content.width, c.content.width);
    EXPECT_EQ(content.height, c.content.height);
    expect_point(map(sheet, {0, 0}), c.origin_to);
    expect_point(map(sheet, {816, 1056}), c.corner_to);
  }
  CXDPageComposer sheet(kLetter, kContent, nullptr);
  // The loop covers the two accepted values, 0 for clockwise and 1 for counterclockwise. Another
  // value must be refused before the size is swapped, which the width below confirms.
  EXPECT_EQ(sheet.RotateQuarter(2), E_INVALIDARG);
  XDSize size;
  sheet.GetPageSize(&size);
  EXPECT_EQ(size.width, 816) << "a refused turn changes nothing";
}

TEST(SheetComposer, ClipsInPageCoordinates) {
  CXDPageComposer sheet(kLetter, kContent, nullptr);
  // With the translation below, a page point (x,y) lands at (0.5x + 105, 0.5y + 210): scaling
  // about (10,20) adds 5 and 10, and the move adds 100 and 200. The clip numbers that follow come
  // from the inverse of this.
  sheet.Scale(0.5);
  sheet.Translate(100, 200);
  // A sheet rectangle is kept as the page area that lands on it.
  ASSERT_EQ(sheet.SetClipRect({105, 210, 50, 100}, FALSE), S_OK);
  // The sheet point (105,210) is page point (0,0), and 50 by 100 on the sheet covers 100 by 200 on
  // the page at half scale.
  XDRect bounds;
  sheet.GetClipBounds(&bounds);
  EXPECT_NEAR(bounds.x, 0, 1e-9);
  EXPECT_NEAR(bounds.y, 0, 1e-9);
  EXPECT_NEAR(bounds.width, 100, 1e-9);
  EXPECT_NEAR(bounds.height, 200, 1e-9);
  // ClipTo intersects the placed clip with a sheet rectangle.
  ASSERT_EQ(sheet.ClipTo({130, 260, 1000, 1000}), S_OK);
  // On the sheet the placed clip spans 105 to 155 and 210 to 310, so the overlap starts at
  // (130,260) and measures 25 by 50. Taken back to the page, that is (130 - 105) / 0.5 = 50 and
  // (260 - 210) / 0.5 = 100, with a size of 50 by 100.
  sheet.GetClipBounds(&bounds);
  EXPECT_NEAR(bounds.x, 50, 1e-9);
  EXPECT_NEAR(bounds.y, 100, 1e-9);
  EXPECT_NEAR(bounds.width, 50, 1e-9);
  EXPECT_NEAR(bounds.height, 100, 1e-9);
  // A disjoint rectangle leaves a clip of no size.
  ASSERT_EQ(sheet.ClipTo({5000, 5000, 10, 10}), S_OK);
  sheet.GetClipBounds(&bounds);
  EXPECT_EQ(bounds.width, 0);
  EXPECT_EQ(bounds.height, 0);
  // A local rectangle is taken as it is; without an inverse a sheet one fails.
  EXPECT_EQ(sheet.SetClipRect({1, 2, 3, 4}, TRUE), S_OK);
  // The new rectangle replaces the clip of no size left by ClipTo. Had it been intersected with
  // that one, the height would have stayed 0.
  sheet.GetClipBounds(&bounds);
  EXPECT_EQ(bounds.x, 1);
  EXPECT_EQ(bounds.height, 4);
  // A scale of zero makes the matrix singular, so a sheet rectangle can no longer be taken back to
  // the page.
  sheet.Scale(0);
  EXPECT_EQ(sheet.SetClipRect({1, 2, 3, 4}, FALSE), E_FAIL);
}

// The opening text begins with the ">" that ends the start tag before it, so a caller must leave
// that tag unfinished. Without a transform the RenderTransform attribute is left out.
TEST(SheetComposer, CanvasText) {
  CXDPageComposer sheet(kLetter, kContent, nullptr);
  CXDString text;
  ASSERT_EQ(sheet.BuildCanvasOpen(&text, FALSE), S_OK);
  EXPECT_EQ(utf8(text),
            "><Canvas Clip=\"M 10.000000,20.000000 L 806.000000,20.000000 L 806.000000,1036.000000 "
            "L 10.000000,1036.000000 z\"");
  // Content on the sheet spans 10 to 806 and 20 to 1036, which in page coordinates is 15 to 811
  // and 17.5 to 1033.5. Intersected with the clip already there, it leaves 15 to 806 and 20 to
  // 1033.5.
  sheet.Translate(-5, 2.5);
  ASSERT_EQ(sheet.BuildCanvasOpen(&text, TRUE), S_OK);
  // Clipped to the content the page corner now lies outside.
  EXPECT_EQ(utf8(text),
            "><Canvas RenderTransform=\"1.000000,0.000000,0.000000,1.000000,-5.000000,2.500000\" "
            "Clip=\"M 15.000000,20.000000 L 806.000000,20.000000 L 806.000000,1033.500000 "
            "L 15.000000,1033.500000 z\"");
  // The same string is passed again and must hold just the new text afterwards, so these builders
  // overwrite their output and do not append to it.
  ASSERT_EQ(sheet.BuildCanvasClose(&text), S_OK);
  EXPECT_EQ(utf8(text), "</Canvas>\n");
  ASSERT_EQ(sheet.FormatContentBox(&text), S_OK);
  EXPECT_EQ(utf8(text), "10.000000,20.000000,796.000000,1016.000000");
  ASSERT_EQ(sheet.FormatWidth(&text), S_OK);
  EXPECT_EQ(utf8(text), "816.000000");
}

// A page with resources, a namespace of its own, an empty canvas as the last
// child of another, and attribute values that need escaping.
const std::string kSourcePage =
    "<FixedPage xmlns=\"http://schemas.microsoft.com/xps/2005/06\" "
    "xmlns:x=\"http://schemas.microsoft.com/xps/2005/06/resourcedictionary-key\" Width=\"816\" Height=\"1056\" "
    "xml:lang=\"en-US\"%s>"
    "<FixedPage.Resources><ResourceDictionary><SolidColorBrush x:Key=\"b\" Color=\"#FF0000FF\"/>"
    "</ResourceDictionary></FixedPage.Resources>"
    "<Canvas Name=\"c&amp;d\"><Path Data=\"M 0,0 L 10,10\" Fill=\"{StaticResource b}\"/><Canvas/></Canvas>"
    "<Glyphs OriginX=\"1\" OriginY=\"2\" FontRenderingEmSize=\"12\" UnicodeString=\"a &lt; b &amp; &quot;c&quot; 'd'\" "
    "FontUri=\"/f.odttf\" Fill=\"#FF000000\" xml:lang=\"&lt;&gt;\"/>"
    "</FixedPage>";

// Puts the attributes in place of the "%s" inside the FixedPage start tag. They follow the
// xml:lang value directly, so text that is not empty has to bring its own leading space.
std::string source_page(const char* attributes = "") {
  std::string page = kSourcePage;
  page.replace(page.find("%s"), 2, attributes);
  return page;
}

// What both the copier and the rewriter make of the children of kSourcePage. Two things differ
// from the source: FixedPage.Resources becomes Canvas.Resources, since the content now sits in a
// canvas, and a plain apostrophe in an attribute value is written as &apos;.
const std::string kCopiedContent =
    "<Canvas.Resources><ResourceDictionary><SolidColorBrush x:Key=\"b\" Color=\"#FF0000FF\"/>"
    "</ResourceDictionary></Canvas.Resources>"
    "<Canvas Name=\"c&amp;d\"><Path Data=\"M 0,0 L 10,10\" Fill=\"{StaticResource b}\"/><Canvas/></Canvas>"
    "<Glyphs OriginX=\"1\" OriginY=\"2\" FontRenderingEmSize=\"12\" "
    "UnicodeString=\"a &lt; b &amp; &quot;c&quot; &apos;d&apos;\" FontUri=\"/f.odttf\" Fill=\"#FF000000\" "
    "xml:lang=\"&lt;&gt;\"/>";

// The markup parses, and the escaped values come back as they were.
void expect_well_formed(const std::string& text) {
  auto doc = xml::Document::create();
  // rfind with position 0 can match just at the start, so this is a prefix test. The 1 taken from
  // sizeof is the terminating zero, which is not part of the text.
  const std::string body = text.rfind(kDeclaration, 0) == 0 ? text.substr(sizeof kDeclaration - 1) : text;
  const Status loaded = doc.loadXML(platform::to_utf16(body));
  // An ASSERT in this helper leaves the helper, not the test that called it, so the caller goes on
  // with its next check.
  ASSERT_TRUE(loaded) << loaded.error().message << "\n" << text;
  auto canvas = doc.documentElement().selectSingleNode(u"//*[@Name]");
  ASSERT_TRUE(canvas && *canvas);
  EXPECT_EQ(canvas->getAttribute(u"Name"), u"c&d");
  auto glyphs = doc.documentElement().selectSingleNode(u"//*[@UnicodeString]");
  ASSERT_TRUE(glyphs && *glyphs);
  EXPECT_EQ(glyphs->getAttribute(u"UnicodeString"), u"a < b & \"c\" 'd'");
}

// Adds nothing to SheetTest and gives the tests below a suite name of their own. The writer, the
// copier and the page helpers come from the base.
class PageMarkupTest : public SheetTest {};

// The sheet text begins with ">" and ends with "</Canvas" lacking its ">", so that a following
// canvas or closing tag can supply it. The source page's size, language and boxes stay behind,
// while its x namespace moves to the canvas, where the resource keys still need it.
TEST_F(PageMarkupTest, CopierGolden) {
  auto source = page_from(source_page(" ContentBox=\"0,0,816,1056\" BleedBox=\"-5,-5,826,1066\""));
  ComPtr<IFixedPage> sheet_page = page_from("<FixedPage/>", u"/Pages/sheet.fpage");
  CXDPageComposer composer(kLetter, kContent, source.get());
  ComPtr<IPrintWriteStream> out;
  ASSERT_EQ(sheet_page->GetWriteStream(out.put()), S_OK);
  ASSERT_EQ(composer.WriteContentInto(out.get(), sheet_page.get(), &copier_, FALSE), S_OK);
  out->Close();
  const std::string text = text_of(sheet_page.get());
  EXPECT_EQ(text,
            "><Canvas Clip=\"M 10.000000,20.000000 L 806.000000,20.000000 L 806.000000,1036.000000 "
            "L 10.000000,1036.000000 z\" xmlns:x=\"http://schemas.microsoft.com/xps/2005/06/resourcedictionary-key\">" +
                kCopiedContent + "</Canvas");
  // Supplies what the copied text leaves open at both ends: a start tag without its ">" in front,
  // and the ">" of the last canvas behind.
  expect_well_formed("<FixedPage xmlns=\"http://schemas.microsoft.com/xps/2005/06\"" + text + "></FixedPage>");

  // A page with nothing in it still makes its canvas; a null stream is refused.
  auto empty = page_from("<FixedPage xmlns=\"http://schemas.microsoft.com/xps/2005/06\" Width=\"1\" Height=\"1\"/>");
  CXDPageComposer empty_composer(kLetter, kContent, empty.get());
  empty_composer.Translate(1, 0);
  // Opens the same sheet part again. The text expected below holds just the second canvas, so the
  // earlier content must be gone.
  ASSERT_EQ(sheet_page->GetWriteStream(out.put()), S_OK);
  ASSERT_EQ(empty_composer.WriteContentInto(out.get(), sheet_page.get(), &copier_, FALSE), S_OK);
  out->Close();
  EXPECT_EQ(text_of(sheet_page.get()),
            "><Canvas RenderTransform=\"1.000000,0.000000,0.000000,1.000000,1.000000,0.000000\" "
            "Clip=\"M 10.000000,20.000000 L 806.000000,20.000000 L 806.000000,1036.000000 L 10.000000,1036.000000 "
            "z\"></Canvas");
  EXPECT_EQ(composer.WriteContentInto(nullptr, sheet_page.get(), &copier_, FALSE), E_UNEXPECTED);
  // The earlier stream is closed, so a new one is opened; that leaves the null copier as the
  // reason for the refusal below.
  ASSERT_EQ(sheet_page->GetWriteStream(out.put()), S_OK);
  EXPECT_EQ(composer.WriteContentInto(out.get(), sheet_page.get(), nullptr, FALSE), E_UNEXPECTED);
}

TEST_F(PageMarkupTest, CopierAttachesThePageResources) {
  auto pages = xps_test::fixture_pages("eight.xps");
  ASSERT_EQ(pages.size(), 8u);
  ComPtr<IFixedPage> sheet_page = page_from("<FixedPage/>", u"/Pages/sheet.fpage");
  ComPtr<IPrintWriteStream> out;
  ASSERT_EQ(sheet_page->GetWriteStream(out.put()), S_OK);
  // Both composers write to one stream, one sheet page and one copier. The ">" that opens the
  // second canvas completes the closing tag of the first, and the shared copier is how the font of
  // page two can be known as already attached.
  for (int i : {0, 1}) {
    CXDPageComposer composer({793.7, 1122.5}, {16, 16, 761.7, 1090.5}, pages[i].get());
    ASSERT_EQ(composer.WriteContentInto(out.get(), sheet_page.get(), &copier_, FALSE), S_OK);
  }
  out->Close();
  ComPtr<IXpsPartIterator> it;
  ASSERT_EQ(sheet_page->GetXpsPartIterator(it.put()), S_OK);
  int resources = 0;
  for (it->Reset(); !it->IsDone(); it->Next()) ++resources;
  EXPECT_EQ(resources, 1) << "both pages share one font, attached once";
  const std::string text = text_of(sheet_page.get());
  EXPECT_NE(text.find("UnicodeString=\"1\""), std::string::npos);
  EXPECT_NE(text.find("UnicodeString=\"2\""), std::string::npos);
}

// ComposeAndSend rewrites the page's own part, so the text is read back from the same page that
// was handed in. The start tag keeps its attribute order, with Width and Height replaced by the
// composer's size.
TEST_F(PageMarkupTest, RewriterGoldens) {
  const std::string head = std::string(kDeclaration) +
                           "<FixedPage xmlns=\"http://schemas.microsoft.com/xps/2005/06\" "
                           "xmlns:x=\"http://schemas.microsoft.com/xps/2005/06/resourcedictionary-key\" "
                           "Width=\"700.000000\" Height=\"900.000000\" xml:lang=\"en-US\"";
  const std::string box = "ContentBox=\"30.000000,40.000000,640.000000,820.000000\"";
  // The content box turned into edges: 30 + 640 = 670 and 40 + 820 = 860.
  const std::string clip =
      "><Canvas Clip=\"M 30.000000,40.000000 L 670.000000,40.000000 L 670.000000,860.000000 L 30.000000,860.000000 "
      "z\">";
  const struct {
    const char* name;
    std::string attributes;
    std::string want;
  } cases[] = {
      {"ContentBox added after the other attributes", "",
       head + " " + box + clip + kCopiedContent + "</Canvas>\n<Path Data=\"M 1,1\"/></FixedPage>"},
      {"ContentBox replaced in place, BleedBox kept",
       " ContentBox=\"0,0,816,1056\" BleedBox=\"-5,-5,826,1066\" x:Uid=\"&lt;&amp;&quot;'\"",
       head + " " + box + " BleedBox=\"-5,-5,826,1066\" x:Uid=\"&lt;&amp;&quot;&apos;\"" + clip + kCopiedContent +
           "</Canvas>\n<Path Data=\"M 1,1\"/></FixedPage>"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows share one package, so the counter gives each page a part name of its own.
    const std::u16string name = u"/Pages/" + platform::to_utf16(std::to_string(++n)) + u".fpage";
    auto page = page_from(source_page(c.attributes.c_str()), name.c_str());
    CXDPageComposer composer({700, 900}, {30, 40, 640, 820}, page.get());
    // The extra markup goes behind the closing canvas tag, so the canvas transform and clip do not
    // apply to it.
    composer.AppendExtraMarkup(u"<Path Data=\"M 1,1\"/>");
    // The writer counts pages across the rows, so the check compares with the count before this
    // send.
    const size_t sent = writer_->pages_written();
    ASSERT_EQ(composer.ComposeAndSend(consumer()), S_OK);
    EXPECT_EQ(writer_->pages_written(), sent + 1);
    const std::string text = text_of(page.get());
    EXPECT_EQ(text, c.want);
    expect_well_formed(text);
  }

  // A page without children: the canvas start and end tag, a line break,
  // the extra markup.
  auto empty = page_from("<FixedPage xmlns=\"http://schemas.microsoft.com/xps/2005/06\" Width=\"1\" Height=\"2\" "
                         "xml:lang=\"und\"></FixedPage>",
                         u"/Pages/empty.fpage");
  CXDPageComposer composer({700, 900}, {30, 40, 640, 820}, empty.get());
  // Opposite margins are equal, so a half turn maps the content onto itself and just the corner
  // order changes: (30,40) becomes (700 - 30, 900 - 40) = (670,860), which now starts the clip.
  // The golden also fixes the sign in "-0.000000", as the comparison is by text.
  composer.Rotate180();
  ASSERT_EQ(composer.ComposeAndSend(consumer()), S_OK);
  EXPECT_EQ(text_of(empty.get()),
            std::string(kDeclaration) +
                "<FixedPage xmlns=\"http://schemas.microsoft.com/xps/2005/06\" Width=\"700.000000\" "
                "Height=\"900.000000\" xml:lang=\"und\" " +
                box +
                "><Canvas RenderTransform=\"-1.000000,0.000000,-0.000000,-1.000000,700.000000,900.000000\" "
                "Clip=\"M 670.000000,860.000000 L 30.000000,860.000000 L 30.000000,40.000000 L 670.000000,40.000000 "
                "z\"></Canvas>\n</FixedPage>");
}

// The row that aborts the writer has to come last, because the writer stays aborted for the rest
// of the test and the first row still needs it to accept a blank sheet.
TEST_F(PageMarkupTest, PagesThatCannotBeSentReportTheFailure) {
  const struct {
    const char* name;
    std::string markup;
    bool abort_writer;
  } cases[] = {
      {"markup that does not parse", "<FixedPage xmlns=\"http://schemas.microsoft.com/xps/2005/06\"><Path>", false},
      {"a consumer that refuses the page", source_page(), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto page = page_from(c.markup, c.abort_writer ? u"/Pages/refused.fpage" : u"/Pages/broken.fpage");
    if (c.abort_writer) writer_->abort();
    const size_t sent = writer_->pages_written();
    CXDPageComposer composer(kLetter, kContent, page.get());
    EXPECT_TRUE(FAILED(composer.ComposeAndSend(consumer())));
    EXPECT_EQ(writer_->pages_written(), sent);
    // Shows which side failed. After broken markup the consumer still takes a blank sheet, so the
    // page was at fault; after the abort the blank sheet is refused as well.
    CXDBlankSheetComposer blank(kLetter, kContent);
    EXPECT_EQ(SUCCEEDED(blank.ComposeAndSend(consumer())), !c.abort_writer);
  }
}

// The placement calls return S_OK but leave no trace: the page keeps its 500 by 600 size and has
// no canvas. The ticket settings do take effect, through the two flags.
TEST_F(PageMarkupTest, BlankSheet) {
  CXDBlankSheetComposer blank({500, 600}, {10, 10, 480, 580});
  // It ignores every placement.
  EXPECT_EQ(blank.Translate(5, 5), S_OK);
  EXPECT_EQ(blank.Scale(3), S_OK);
  EXPECT_EQ(blank.Rotate180(), S_OK);
  EXPECT_TRUE(blank.IsReady());
  SheetTicketSettings settings;
  settings.input_tray.option_index = 3;
  blank.SetSheetPaper(settings);
  blank.AddTicketFlags(kTicketInputBin | kTicketBlankPage);
  ASSERT_EQ(blank.ComposeAndSend(consumer()), S_OK);
  IFixedPage* page = nullptr;
  ASSERT_EQ(blank.GetPage(&page), S_OK);
  ASSERT_TRUE(page);
  EXPECT_EQ(text_of(page), std::string(kDeclaration) +
                               "<FixedPage xmlns=\"http://schemas.microsoft.com/xps/2005/06\" xml:lang=\"und\" "
                               "Width=\"500.000000\" Height=\"600.000000\"></FixedPage>");
  ComPtr<IPartPrintTicket> ticket;
  ASSERT_EQ(page->GetPrintTicket(ticket.put()), S_OK);
  const std::string ticket_text = text_of(ticket.get());
  EXPECT_NE(ticket_text.find("psk:PageInputBin"), std::string::npos) << ticket_text;
  EXPECT_NE(ticket_text.find("BlankPage"), std::string::npos) << ticket_text;
  EXPECT_EQ(writer_->pages_written(), 1u);
  const auto out = finish();
  EXPECT_TRUE(std::filesystem::exists(out));
}

// The features of a ticket as "name=option" lines in document order.
std::vector<std::string> features_of(IFixedPage* page) {
  // A page without a ticket gives a marker entry, which keeps it apart from a ticket that has no
  // features and gives an empty list.
  ComPtr<IPartPrintTicket> ticket;
  if (FAILED(page->GetPrintTicket(ticket.put())) || !ticket) return {"<no ticket>"};
  xml::Document dom;
  EXPECT_EQ(LoadDomFromPart(ticket.get(), &dom), S_OK);
  std::vector<std::string> out;
  for (xml::Node n = dom.documentElement().firstChild(); n; n = n.nextSibling()) {
    // baseName leaves out the element's prefix, while the name attributes below keep theirs, so
    // the expected lines contain psk:, zq: or zqdm:.
    if (n.baseName() != u"Feature") continue;
    std::string line = platform::to_utf8(n.getAttribute(u"name").value_or(u""));
    for (xml::Node o = n.firstChild(); o; o = o.nextSibling())
      if (o.baseName() == u"Option") line.append("=").append(platform::to_utf8(o.getAttribute(u"name").value_or(u"")));
    out.push_back(line);
  }
  return out;
}

TEST_F(PageMarkupTest, TicketOfARelaidPage) {
  const std::string ticket_text =
      "<psf:PrintTicket xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\" "
      "xmlns:psk=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords\" version=\"1\">"
      "<psf:Feature name=\"psk:PageOrientation\"><psf:Option name=\"psk:Portrait\"/></psf:Feature>"
      "<psf:Feature name=\"psk:JobCopiesAllDocuments\"><psf:Option name=\"psk:Two\"/></psf:Feature>"
      "</psf:PrintTicket>";
  // The settings are the same for each row and the flags decide which of them reach the ticket.
  // Orientation and portrait both at 0 come out as Landscape, which differs from the Portrait in
  // the source ticket, so a rewritten value can be told from a copied one.
  SheetTicketSettings sheet;
  sheet.orientation = 0;
  sheet.portrait = 0;
  sheet.input_tray.option_index = 3;
  sheet.input_tray.namespace_index = kNamespaceZq;
  sheet.input_tray.device_name = Bstr(u"Tray2");
  // A4 in microns, 210 by 297 mm, to agree with the option name below.
  sheet.media_size.width = 210000;
  sheet.media_size.height = 297000;
  sheet.media_size.option_name = Bstr(u"ISOA4");
  const struct {
    const char* name;
    bool source_ticket;
    uint32_t flags;
    std::vector<std::string> want;
  } cases[] = {
      {"no ticket and no flag stays without", false, 0, {"<no ticket>"}},
      {"no ticket and PageInputBin", false, kTicketInputBin, {"psk:PageInputBin=zq:Tray2"}},
      {"a ticket with no flag is copied", true, 0, {"psk:PageOrientation=psk:Portrait", "psk:JobCopiesAllDocuments=psk:Two"}},
      {"orientation written", true, kTicketOrientation,
       {"psk:JobCopiesAllDocuments=psk:Two", "psk:PageOrientation=psk:Landscape",
        "zqdm:PageZQdmPaperOrientation=zqdm:Landscape"}},
      {"orientation written, then removed", true, kTicketOrientation | kTicketRemoveOrientation,
       {"psk:JobCopiesAllDocuments=psk:Two"}},
      {"media size and blank page", false, kTicketMediaSize | kTicketBlankPage,
       {"psk:PageMediaSize=psk:ISOA4", "zq:PageFilterInsertPageType=zq:BlankPage"}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::u16string suffix = platform::to_utf16(std::to_string(++n));
    // Source and target are separate pages, so a ticket found on the target must have been put
    // there by WriteTicketFrom.
    auto source = page_from(source_page(), (u"/Pages/s" + suffix + u".fpage").c_str());
    auto target = page_from(source_page(), (u"/Pages/t" + suffix + u".fpage").c_str());
    if (c.source_ticket) {
      ComPtr<IPartPrintTicket> ticket;
      ComPtr<IPrintWriteStream> stream;
      ASSERT_EQ(consumer()->GetNewEmptyPart((u"/Tickets/" + suffix + u".xml").c_str(), IID_IPartPrintTicket,
                                            ticket.put_void(), stream.put()),
                S_OK);
      ULONG written = 0;
      stream->WriteBytes(ticket_text.data(), static_cast<ULONG>(ticket_text.size()), &written);
      // The ticket's content is written and its stream closed before the part is attached to the
      // page and read by the composer.
      stream->Close();
      source->SetPrintTicket(ticket.get());
    }
    CXDPageComposer composer(kLetter, kContent, source.get());
    composer.SetSheetPaper(sheet);
    composer.AddTicketFlags(c.flags);
    // A rewritten feature moves to the end: with the orientation flag, JobCopiesAllDocuments comes
    // first and the new PageOrientation after it. The remove flag wins over the write flag and
    // also takes out the orientation that came with the source ticket.
    ASSERT_EQ(composer.WriteTicketFrom(source.get(), target.get(), consumer()), S_OK);
    EXPECT_EQ(features_of(target.get()), c.want);
  }
}

}  // namespace
