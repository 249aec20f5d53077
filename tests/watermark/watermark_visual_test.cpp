// The watermark's settings read from real tickets, the placement values
// derived from them, and the markup of the visual: frame, turn, brush boxes,
// tiling, the page canvas and the dictionary, on real fonts.
#include <platform/xml_dom.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "feature_readers.h"
#include "gdiplus_session.h"
#include "print_schema_doc.h"
#include "separator_settings.h"
#include "support/job_ticket.h"
#include "support/temp_root.h"
#include "watermark.h"
#include "watermark_settings.h"

namespace {

using testing_support::make_tickets;

// Checks the watermark classes directly, without running the filter: settings lists become
// tickets, tickets become placement values or a whole watermark, and these give the markup. Tests
// of numbers go through placement_of, which reads settings, papers and orientation and combines
// them with a resolution index. Tests of geometry put such a placement into a MeasuredWatermark,
// whose fixed text size lets boxes and paths be worked out by hand. The function make goes through
// CreateWatermark instead and so also covers the error codes. Markup has to be built before xml_of
// can fetch it.
class WatermarkVisualTest : public testing_support::RootTest {
 protected:
  // As a fixture member it is constructed before each test body and destroyed after it, so GDI+ is
  // up while a test measures text with real fonts.
  CXDGdiplusSession gdiplus_;
};

// Narrows unit by unit, which is right for ASCII only; the markup compared in these tests stays
// within that.
std::string utf8(std::u16string_view s) { return std::string(s.begin(), s.end()); }

// The watermark of a ticket at resolution index 0 (600 dpi) unless given.
struct Made {
  // Starts as a failure, so a result that was never set cannot pass for success.
  HRESULT hr = E_UNEXPECTED;
  std::unique_ptr<CXDWatermark> watermark;
};
// The ticket doc is gone when this returns, while callers go on building markup from the
// watermark; the watermark must therefore hold what it needs from the ticket itself.
Made make(const platform::xml::Document& ticket, const int32_t* resolution) {
  Made m;
  CXDPrintTicketDoc doc(ticket);
  m.hr = CreateWatermark(doc, resolution, &m.watermark);
  return m;
}

// A watermark whose text measures w1 x h1 (h0 above the descent, offset o),
// whatever its font draws.
class MeasuredWatermark final : public CXDWatermark {
 public:
  // The text is fixed and does not come from the ticket; the placement alone carries the ticket's
  // settings. Mode 1 puts the brush into a dictionary that the page refers to, mode 0 writes it
  // into the page.
  MeasuredWatermark(const WatermarkPlacement& p, double w1, double h1, double h0, XDPointF o, int32_t mode = 1)
      : CXDWatermark(u"Watermark", p, mode), w1_(w1), h1_(h1), h0_(h0), o_(o) {}

 protected:
  // Replaces the measuring by font, so the expected numbers do not depend on the fonts installed.
  HRESULT MeasureText(double* w1, double* h1, double* h0, XDPointF* offset) override {
    *w1 = w1_;
    *h1 = h1_;
    *h0 = h0_;
    *offset = o_;
    return S_OK;
  }

 private:
  double w1_, h1_, h0_;
  XDPointF o_;
};

// Uses EXPECT and not ASSERT because a fatal assertion needs a function returning void. After a
// failed read the placement is still built, from the initial values, and the test is already
// marked as failed.
WatermarkPlacement placement_of(const platform::xml::Document& ticket, const int32_t* resolution) {
  CXDPrintTicketDoc doc(ticket);
  WatermarkSettings settings;
  PaperSizePair papers;
  int32_t orientation = 1;
  EXPECT_EQ(ReadWatermarkSettings(doc, &settings), S_OK);
  EXPECT_EQ(ReadPagePaperPair(doc, &papers), S_OK);
  EXPECT_EQ(XDPT_GetPageZQdmPaperOrientation(doc, &orientation), S_OK);
  return WatermarkPlacement(settings, papers, orientation, resolution);
}

// A position is a percentage of half the printable size, counted from the centre, with y pointing
// up. On A4 the printable area ends 16 units from the edge, so half its width is 396.8 - 16 =
// 380.8: x=100 gives 396.8 + 380.8 = 777.6, and y=100 gives 561.2 - 545.2 = 16. In landscape the
// halves are exchanged first, so x=100 gives 561.2 + 545.2 = 1106.4; with the portrait half it
// would stop at 942.
TEST_F(WatermarkVisualTest, PlacementFollowsPaperOrientationAndResolution) {
  const struct {
    const char* name;
    std::vector<std::string> settings;
    int32_t resolution;
    double centre_x, centre_y, x, y, page_w, page_h;
  } rows[] = {
      {"A4 centre", {"watermark=T"}, 0, 396.8, 561.2, 396.8, 561.2, 793.6, 1122.4},
      {"right top edge", {"watermark=T,x=100,y=100"}, 0, 396.8, 561.2, 777.6, 16, 793.6, 1122.4},
      {"left bottom edge", {"watermark=T,x=-100,y=-100"}, 0, 396.8, 561.2, 16, 1106.4, 793.6, 1122.4},
      // The same dots at 1200 dpi: half the page units.
      {"1200dpi", {"watermark=T"}, 1, 198.4, 280.6, 198.4, 280.6, 396.8, 561.2},
      // Printable width and height exchanged before the position is taken.
      {"landscape", {"orientation=Landscape", "watermark=T,x=100"}, 0, 561.2, 396.8, 1106.4, 396.8, 1122.4, 793.6},
  };
  std::vector<std::vector<std::string>> lists;
  for (const auto& r : rows) lists.push_back(r.settings);
  // One call makes the tickets of all rows, in row order, so tickets[i] belongs to rows[i].
  const auto tickets = make_tickets(lists);
  for (size_t i = 0; i < std::size(rows); ++i) {
    const auto& r = rows[i];
    SCOPED_TRACE(r.name);
    const WatermarkPlacement p = placement_of(tickets[i], &r.resolution);
    double cx = 0, cy = 0, x = 0, y = 0, w = 0, h = 0;
    ASSERT_EQ(p.GetPrintableCentre(&cx, &cy), S_OK);
    ASSERT_EQ(p.GetPosition(&x, &y), S_OK);
    ASSERT_EQ(p.GetPageSize(&w, &h), S_OK);
    EXPECT_NEAR(cx, r.centre_x, 1e-9);
    EXPECT_NEAR(cy, r.centre_y, 1e-9);
    EXPECT_NEAR(x, r.x, 1e-9);
    EXPECT_NEAR(y, r.y, 1e-9);
    EXPECT_NEAR(w, r.page_w, 1e-9);
    EXPECT_NEAR(h, r.page_h, 1e-9);
  }
}

// Density turns into grey, from 0 for white to 100 for black: 50 gives 127.5, rounded to 128 or 80
// in hex. Transparency is turned round into opacity, 30 giving 0.7. Bold is 1 and italic 2, so
// both together are 3. The colour 0A0B0C has a leading zero in each channel and three different
// values, which would reveal lost digits or exchanged channels. A stroke exists only with a frame.
TEST_F(WatermarkVisualTest, ColourOpacityStyleAndStrokeValues) {
  const struct {
    const char* settings;
    const char16_t* colour;
    const char16_t* opacity;
    int32_t style;
    double stroke;  // at size 50
  } rows[] = {
      {"watermark=T,color=FF0000", u"#FF0000", u"1.000000", 0, 0},
      {"watermark=T,color=0A0B0C", u"#0A0B0C", u"1.000000", 0, 0},
      {"watermark=T,density=50", u"#808080", u"1.000000", 0, 0},
      {"watermark=T,density=100", u"#000000", u"1.000000", 0, 0},
      {"watermark=T,density=0", u"#FFFFFF", u"1.000000", 0, 0},
      {"watermark=T,transparent=30", u"#FF0000", u"0.700000", 0, 0},
      {"watermark=T,style=Bold", u"#FF0000", u"1.000000", 1, 0},
      {"watermark=T,style=Italic", u"#FF0000", u"1.000000", 2, 0},
      {"watermark=T,style=BoldItalic", u"#FF0000", u"1.000000", 3, 0},
      {"watermark=T,frame=Square", u"#FF0000", u"1.000000", 0, 8},
      {"watermark=T,frame=Circle", u"#FF0000", u"1.000000", 0, 8},
  };
  std::vector<std::vector<std::string>> lists;
  for (const auto& r : rows) lists.push_back({r.settings});
  const auto tickets = make_tickets(lists);
  const int32_t resolution = 0;
  for (size_t i = 0; i < std::size(rows); ++i) {
    const auto& r = rows[i];
    SCOPED_TRACE(r.settings);
    const WatermarkPlacement p = placement_of(tickets[i], &resolution);
    Bstr colour, opacity, thickness;
    // Neither -1 is an expected value, so an output that was left unwritten fails the comparison.
    int32_t style = -1;
    double stroke = -1;
    ASSERT_EQ(p.GetColourText(&colour), S_OK);
    ASSERT_EQ(p.GetOpacityText(&opacity), S_OK);
    ASSERT_EQ(p.GetStyleNumber(&style), S_OK);
    ASSERT_EQ(p.GetStrokeThickness(50, &stroke), S_OK);
    EXPECT_EQ(colour.view(), r.colour);
    EXPECT_EQ(opacity.view(), r.opacity);
    EXPECT_EQ(style, r.style);
    EXPECT_DOUBLE_EQ(stroke, r.stroke);
  }
}

// Tickets that give no watermark (kXdFeatureNotFound: the page passes) and
// values that make the settings invalid (E_FAIL).
TEST_F(WatermarkVisualTest, TicketsWithoutAValidWatermark) {
  // The two codes must stay apart: one says that there is nothing to draw, the other that the
  // values are wrong. Colours out of range are given in the dotted decimal form, since two hex
  // digits cannot express 256 or -1. A missing paper counts as not found although the watermark's
  // own settings are valid.
  const struct {
    const char* name;
    std::vector<std::string> settings;
    HRESULT expected;
  } rows[] = {
      {"off", {"watermark=OFF"}, kXdFeatureNotFound},
      {"no watermark feature", {}, kXdFeatureNotFound},
      {"empty text", {"watermark=,size=40"}, kXdFeatureNotFound},
      {"box type unknown", {"watermark=T,frame=Triangle"}, E_FAIL},
      {"red above 255", {"watermark=T,color=256.0.0"}, E_FAIL},
      {"blue below 0", {"watermark=T,color=0.0.-1"}, E_FAIL},
      {"density above 100", {"watermark=T,density=101"}, E_FAIL},
      {"density below 0", {"watermark=T,density=-1"}, E_FAIL},
      {"transparency above 100", {"watermark=T,transparent=130"}, E_FAIL},
      {"transparency below 0", {"watermark=T,transparent=-5"}, E_FAIL},
      {"size 0", {"watermark=T,size=0"}, E_FAIL},
      {"paper missing", {"no-paper", "watermark=T"}, kXdFeatureNotFound},
  };
  std::vector<std::vector<std::string>> lists;
  for (const auto& r : rows) lists.push_back(r.settings);
  const auto tickets = make_tickets(lists);
  const int32_t resolution = 0;
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].name);
    const Made m = make(tickets[i], &resolution);
    EXPECT_EQ(m.hr, rows[i].expected);
    // On failure no half-made watermark may be handed out along with the code.
    EXPECT_FALSE(m.watermark);
  }
  // The boundaries themselves are valid.
  const auto edges = make_tickets({{"watermark=T,color=255.255.255,transparent=100"},
                                   {"watermark=T,density=0,transparent=0,size=1"}});
  for (const auto& t : edges) EXPECT_EQ(make(t, &resolution).hr, S_OK);
}

// Gives the markup of the latest successful build, so a test that builds page and dictionary on
// one object must call this after each of them.
std::string xml_of(CXDMarkupNode& node) {
  std::u16string xml;
  EXPECT_EQ(node.GetXml(&xml), S_OK);
  return utf8(xml);
}

// The Canvas start tag of the visual.
std::string canvas_tag(const std::u16string& canvas) { return utf8(canvas.substr(0, canvas.find(u'>') + 1)); }

TEST_F(WatermarkVisualTest, FramesTurnsAndBrushBoxes) {
  const auto tickets = make_tickets({{"watermark=T,size=50"},
                                     {"watermark=T,size=50,frame=Square"},
                                     {"watermark=T,size=50,frame=Circle"},
                                     {"watermark=T,size=50,frame=Square,angle=90"}});
  const int32_t resolution = 0;

  {
    SCOPED_TRACE("angle 0, no frame");
    // The offset's x of 1 is there to show up in the glyph origin below; with 0 a lost offset
    // would go unnoticed.
    MeasuredWatermark w(placement_of(tickets[0], &resolution), 200, 40, 32, {1, 30});
    std::u16string frame, canvas;
    ASSERT_EQ(w.BuildFramePath(&frame), S_OK);
    EXPECT_TRUE(frame.empty());
    ASSERT_EQ(w.BuildCanvas(&canvas), S_OK);
    EXPECT_EQ(canvas_tag(canvas), "<Canvas Opacity=\"1.000000\" >");
    XDRect viewbox, viewport;
    ASSERT_EQ(w.GetBrushBoxes(&viewbox, &viewport), S_OK);
    // The brush box leaves 16 units around the text on each side: 200 + 32 = 232 wide and 40 + 32
    // = 72 high.
    EXPECT_DOUBLE_EQ(viewbox.x, -16);
    EXPECT_DOUBLE_EQ(viewbox.y, -16);
    EXPECT_DOUBLE_EQ(viewbox.width, 232);
    EXPECT_DOUBLE_EQ(viewbox.height, 72);
    // Centred on the position (the printable centre).
    EXPECT_NEAR(viewport.x + viewport.width / 2, 396.8, 1e-9);
    EXPECT_NEAR(viewport.y + viewport.height / 2, 561.2, 1e-9);
    double x = 0, y = 0;
    ASSERT_EQ(w.GetGlyphOrigin(&x, &y), S_OK);
    EXPECT_DOUBLE_EQ(x, 1);
    EXPECT_DOUBLE_EQ(y, 62);  // h0 + oy
  }
  {
    SCOPED_TRACE("square frame");
    MeasuredWatermark w(placement_of(tickets[1], &resolution), 200, 40, 32, {0, 30});
    // The frame is one and a half times the text: 300 x 60 around 200 x 40.
    EXPECT_DOUBLE_EQ(w.frame_scale(), 1.5);
    XDRect rect;
    double turn = 1;
    ASSERT_EQ(w.GetFrameRect(&rect, &turn), S_OK);
    // The stroke of 8 is centred on the outline, so half of it lies outside: the rectangle starts
    // at -4 and measures 300 + 8 by 60 + 8. The path itself, checked below, runs from 0 to 300 and
    // 0 to 60.
    EXPECT_DOUBLE_EQ(rect.x, -4);
    EXPECT_DOUBLE_EQ(rect.y, -4);
    EXPECT_DOUBLE_EQ(rect.width, 308);
    EXPECT_DOUBLE_EQ(rect.height, 68);
    EXPECT_DOUBLE_EQ(turn, 0);
    std::u16string frame;
    ASSERT_EQ(w.BuildFramePath(&frame), S_OK);
    const std::string f = utf8(frame);
    EXPECT_NE(f.find("Stroke=\"#FF0000\" StrokeThickness=\"8.000000\" StrokeLineJoin=\"Round\""), std::string::npos);
    EXPECT_NE(f.find("StartPoint=\"0.000000,0.000000\""), std::string::npos) << f;
    EXPECT_NE(f.find("Points=\"300.000000,0.000000 300.000000,60.000000 0.000000,60.000000\""), std::string::npos)
        << f;
    // The text in the middle of the frame: a quarter of its size in.
    double x = 0, y = 0;
    ASSERT_EQ(w.GetGlyphOrigin(&x, &y), S_OK);
    EXPECT_DOUBLE_EQ(x, 50);
    // 20 is half the text height, 8 the descent (40 - 32), and the two 30s are half the frame
    // height and the offset's y. The sum of 72 is also the gap of 10 above the text plus h0 and
    // the offset.
    EXPECT_DOUBLE_EQ(y, 20 - 8 + 30 + 30);
  }
  {
    SCOPED_TRACE("circle frame");
    MeasuredWatermark w(placement_of(tickets[2], &resolution), 200, 40, 32, {0, 30});
    std::u16string frame;
    ASSERT_EQ(w.BuildFramePath(&frame), S_OK);
    const std::string f = utf8(frame);
    // The ellipse starts at the middle of its left side and is drawn as two halves, over to 300,30
    // and back. A single arc ending where it starts would not determine an ellipse.
    EXPECT_NE(f.find("StartPoint=\"0.000000,30.000000\""), std::string::npos) << f;
    const size_t first = f.find("<ArcSegment Point=\"300.000000,30.000000\" Size=\"150.000000,30.000000\"");
    const size_t second = f.find("<ArcSegment Point=\"0.000000,30.000000\" Size=\"150.000000,30.000000\"");
    EXPECT_NE(first, std::string::npos) << f;
    EXPECT_NE(second, std::string::npos) << f;
    // In the other order the first arc would end on the start point and the outline would not go
    // round.
    EXPECT_LT(first, second);
  }
  {
    SCOPED_TRACE("square turned by 90 degrees");
    MeasuredWatermark w(placement_of(tickets[3], &resolution), 200, 40, 32, {0, 30});
    std::u16string canvas;
    ASSERT_EQ(w.BuildCanvas(&canvas), S_OK);
    // Counter-clockwise on the page: the text's x axis points up.
    EXPECT_EQ(canvas_tag(canvas),
              "<Canvas Opacity=\"1.000000\" "
              "RenderTransform=\"0.000000,-1.000000,1.000000,0.000000,0.000000,0.000000\">");
    XDRect viewbox, viewport;
    ASSERT_EQ(w.GetBrushBoxes(&viewbox, &viewport), S_OK);
    // The matrix takes a point (x, y) to (y, -x). The frame with its stroke covers x from -4 to
    // 304 and y from -4 to 64, so turned it covers -4 to 64 across and -304 to 4 down. With 16
    // added on each side that is -20 to 80 and -320 to 20, hence 100 x 340. The sine and cosine
    // bring rounding, so these checks allow a tolerance.
    EXPECT_NEAR(viewbox.x, -20, 1e-9);
    EXPECT_NEAR(viewbox.y, -320, 1e-9);
    EXPECT_NEAR(viewbox.width, 100, 1e-9);
    EXPECT_NEAR(viewbox.height, 340, 1e-9);
  }
}

TEST_F(WatermarkVisualTest, RepeatedTilesStartAtThePrintableCentre) {
  const auto tickets = make_tickets({{"watermark=T,repeat=ON"}, {"watermark=T,repeat=ON,x=50,y=-25"}});
  const int32_t resolution = 0;
  // When tiling, the position shifts the pattern by a share of one tile, not of the page: x=50 is
  // half a tile to the right. Page y grows downwards, so y=-25 becomes a quarter of a tile down.
  const struct {
    double fx, fy;
  } shifts[] = {{0, 0}, {0.5, 0.25}};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    MeasuredWatermark w(placement_of(tickets[i], &resolution), 200, 40, 32, {0, 30});
    XDRect viewbox, viewport;
    ASSERT_EQ(w.GetBrushBoxes(&viewbox, &viewport), S_OK);
    // Equal sizes mean that a tile is drawn at its natural scale, neither stretched nor shrunk.
    EXPECT_DOUBLE_EQ(viewport.width, viewbox.width);
    EXPECT_DOUBLE_EQ(viewport.height, viewbox.height);
    // A tile's centre lies on the printable centre moved by the shift.
    const double tx = (396.8 + shifts[i].fx * viewport.width - (viewport.x + viewport.width / 2)) / viewport.width;
    const double ty = (561.2 + shifts[i].fy * viewport.height - (viewport.y + viewport.height / 2)) / viewport.height;
    // The pattern repeats, so whichever tile the viewport describes will do: the distance to the
    // expected centre must be a whole number of tiles. 2 or -1 passes, 0.5 does not.
    EXPECT_NEAR(tx, std::round(tx), 1e-9);
    EXPECT_NEAR(ty, std::round(ty), 1e-9);
    std::u16string brush;
    ASSERT_EQ(w.BuildVisualBrush(&brush), S_OK);
    EXPECT_NE(utf8(brush).find("TileMode=\"Tile\""), std::string::npos);
  }
}

TEST_F(WatermarkVisualTest, PageCanvasAndDictionaryInBothModes) {
  const auto tickets = make_tickets({{"watermark=T"}, {"size:PageZQdmPaperSizeWidthDot=0", "watermark=T"}});
  const int32_t resolution = 0;
  const WatermarkPlacement p = placement_of(tickets[0], &resolution);

  // One object builds both markups in turn, and each build replaces what GetXml returns.
  MeasuredWatermark shared(p, 200, 40, 32, {0, 30}, 1);
  ASSERT_EQ(shared.BuildPageMarkup(), S_OK);
  const std::string page = xml_of(shared);
  EXPECT_NE(page.find("<ResourceDictionary Source=\"/"), std::string::npos) << page;
  EXPECT_NE(page.find("Data=\"M 0,0 L 0,1122.400000 793.600000,1122.400000 793.600000,0 z\""), std::string::npos)
      << page;
  EXPECT_NE(page.find("Fill=\"{StaticResource ZQdmWatermarkKey}\""), std::string::npos) << page;
  // In this mode the page may only refer to the brush; a copy of it here would defeat the shared
  // dictionary.
  EXPECT_EQ(page.find("VisualBrush"), std::string::npos);
  ASSERT_EQ(shared.BuildDictionaryMarkup(), S_OK);
  const std::string dictionary = xml_of(shared);
  EXPECT_EQ(dictionary.rfind("<ResourceDictionary xmlns=\"http://schemas.microsoft.com/xps/2005/06\" "
                             "xmlns:x=\"http://schemas.microsoft.com/xps/2005/06/resourcedictionary-key\">"
                             "<VisualBrush x:Key=\"ZQdmWatermarkKey\" TileMode=\"None\"",
                             0),
            0u)
      << dictionary;

  // The same placement in mode 0: the brush stands inside the path's fill, so it needs neither a
  // key nor a dictionary.
  MeasuredWatermark inline_brush(p, 200, 40, 32, {0, 30}, 0);
  ASSERT_EQ(inline_brush.BuildPageMarkup(), S_OK);
  const std::string inline_page = xml_of(inline_brush);
  EXPECT_NE(inline_page.find("<Path.Fill><VisualBrush TileMode=\"None\""), std::string::npos) << inline_page;
  EXPECT_EQ(inline_page.find("x:Key"), std::string::npos);
  EXPECT_EQ(inline_page.find("ResourceDictionary"), std::string::npos);

  // A paper without a width has no page to cover.
  MeasuredWatermark no_width(placement_of(tickets[1], &resolution), 200, 40, 32, {0, 30});
  std::u16string text;
  EXPECT_EQ(no_width.BuildPageCanvas(&text), E_FAIL);
  EXPECT_EQ(no_width.BuildDictionary(&text), E_FAIL);
  // The two failed calls left no finished markup behind, so there is still nothing to fetch.
  EXPECT_EQ(no_width.GetXml(&text), E_PENDING);
}

TEST_F(WatermarkVisualTest, MarkupCharactersInTheTextStayText) {
  // Each ~ of the setting arrives as a space in the text, as the comparison at the end shows.
  const auto tickets = make_tickets({{"watermark=A&B~<C>~\"D\"~'E'"}});
  const int32_t resolution = 0;
  Made m = make(tickets[0], &resolution);
  ASSERT_EQ(m.hr, S_OK);
  ASSERT_TRUE(m.watermark);
  ASSERT_EQ(m.watermark->BuildDictionaryMarkup(), S_OK);
  const std::string dictionary = xml_of(*m.watermark);
  // The check stops before the closing bracket, which XML allows in an attribute both raw and
  // escaped.
  EXPECT_NE(dictionary.find("A&amp;B &lt;C"), std::string::npos) << dictionary;
  // Read back, the run holds the text as it was given.
  auto doc = platform::xml::Document::create();
  ASSERT_TRUE(doc.loadXML(std::u16string(dictionary.begin(), dictionary.end())));
  platform::xml::Node glyphs;
  // Goes down through first children until it meets the run itself or the canvas around it. This
  // relies on the watermark having no frame, so that the run is the first thing in the canvas.
  for (auto n = doc.documentElement(); n; n = n.firstChild()) {
    if (n.nodeName() == u"Glyphs") {
      glyphs = n;
      break;
    }
    if (n.nodeName() == u"Canvas") {
      glyphs = n.firstChild();
      break;
    }
  }
  ASSERT_TRUE(glyphs);
  EXPECT_EQ(glyphs.nodeName(), u"Glyphs");
  // Compared as an optional, so a missing attribute fails just as a wrong text does.
  EXPECT_EQ(glyphs.getAttribute(u"UnicodeString"), std::optional<std::u16string>(u"A&B <C> \"D\" 'E'"));
}

}  // namespace
