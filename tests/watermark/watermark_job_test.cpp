// watermarkfilter.so from the driver folder on jobs of real pipeline parts:
// which pages get the watermark, the font and dictionary parts they share,
// the page markup written back around the watermark, and the resolution
// taken from the job's ticket.
#include "../ticketfilters/filter_run.h"

#include "support/job_ticket.h"
#include "support/temp_root.h"

#include <platform/text.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace ticket_filters;

// Runs the watermark filter over jobs assembled in memory and compares what it sends on with what
// went in. Job describes a job, run_job turns it into a list of parts for run_filter, and small
// helpers read the resulting FilterRun: stamped_pages tells which pages got a watermark, pages_of
// and parts_of give the font and dictionary a page carries. Tickets are made beforehand by
// tickets(), one for each settings list in the same order, so the tests pick them by index. Page
// numbers run on through the whole job and do not restart with a document.
class WatermarkJobTest : public testing_support::RootTest {};

std::string xml_text(const platform::xml::Document& d) { return platform::to_utf8(d.xml()); }

// The tickets of settings lists as text, in one script run.
std::vector<std::string> tickets(const std::vector<std::vector<std::string>>& lists) {
  std::vector<std::string> out;
  for (const auto& d : testing_support::make_tickets(lists)) out.push_back(xml_text(d));
  return out;
}

constexpr char kBody[] = "<Path Fill=\"#FF000000\" Data=\"M 0,0 L 9,9 Z\"/>";

// Tests fill this by position, so the order of the fields matters: {t[0], {3, 3}, {{1, t[2]}}} is
// the job's ticket, two documents of three pages each, and a separate ticket for page 1.
struct Job {
  std::string user_ticket;
  std::vector<int> documents = {1};
  std::map<int, std::string> page_tickets = {};  // by page number from 1
  std::string body = kBody;
};

// Each document part is followed by its own pages, so the order of the parts alone says which
// document a page belongs to. The page counter is not reset: with {3, 3} the second document
// starts at /Pages/p4.fpage, and page_tickets is looked up with the same number.
FilterRun run_job(const Job& job) {
  std::vector<ComPtr<IUnknown>> parts;
  parts.push_back(as_part(new_sequence()));
  int page = 1;
  for (size_t d = 0; d < job.documents.size(); ++d) {
    parts.push_back(as_part(new_document(u"/Documents/d" + platform::to_utf16(std::to_string(d + 1)) + u".fdoc")));
    for (int p = 0; p < job.documents[d]; ++p, ++page) {
      const std::u16string name = u"/Pages/p" + platform::to_utf16(std::to_string(page));
      ComPtr<IPartPrintTicket> ticket;
      // A page without an entry is built with a null ticket, which leaves the job's ticket to
      // decide about its watermark.
      if (auto it = job.page_tickets.find(page); it != job.page_tickets.end())
        ticket = new_ticket(name + u".xml", it->second);
      parts.push_back(as_part(new_page(name + u".fpage", page_xml(job.body), ticket.get())));
    }
  }
  return run_filter("watermarkfilter.so", parts, job.user_ticket);
}

// Looks for the reference to the dictionary's brush; a brush written inline on the page would not
// count.
bool stamped(const Sent& s) { return s.markup.find("{StaticResource ZQdmWatermarkKey}") != std::string::npos; }

// Counts the pages that were sent, so the numbers equal the job's page numbers as long as no page
// is held back. Six pages with the first and fourth stamped give "1 4"; no stamped page gives an
// empty string.
std::string stamped_pages(const FilterRun& run) {
  std::string out;
  int n = 0;
  for (const auto& s : run.sent) {
    if (s.kind != "page") continue;
    ++n;
    if (stamped(s)) out += (out.empty() ? "" : " ") + std::to_string(n);
  }
  return out;
}

// The page's font part and dictionary part names ("" for none).
struct PageParts {
  std::u16string font, dictionary;
  std::string dictionary_text;
};
// Tells the resources apart by name alone; if several names match, the last one wins.
PageParts parts_of(const Sent& s) {
  PageParts p;
  for (const auto& [name, content] : s.resources) {
    if (name.ends_with(u".odttf")) p.font = name;
    if (name.find(u"ZQWatermark_RD_") != std::u16string::npos) {
      p.dictionary = name;
      p.dictionary_text = content;
    }
  }
  return p;
}

// The pointers lead into run.sent, so the caller must keep the FilterRun in a variable for as long
// as it uses them.
std::vector<const Sent*> pages_of(const FilterRun& run) {
  std::vector<const Sent*> out;
  for (const auto& s : run.sent)
    if (s.kind == "page") out.push_back(&s);
  return out;
}

TEST_F(WatermarkJobTest, PagesShareFontAndDictionaryPartsWhileTheWatermarkIsTheSame) {
  const auto t = tickets({{"watermark=Shared"},
                          {"watermark=Another"},
                          {"watermark=Shared,color=0000FF"},
                          {"orientation=Landscape", "watermark=Shared"}});
  // Pages 3, 4 and 5 bring tickets of their own; 1, 2 and 6 fall back on the job's.
  const FilterRun run = run_job({t[0], {6}, {{3, t[1]}, {4, t[2]}, {5, t[3]}}});
  ASSERT_EQ(run.result, S_OK);
  EXPECT_EQ(stamped_pages(run), "1 2 3 4 5 6");
  const auto pages = pages_of(run);
  ASSERT_EQ(pages.size(), 6u);
  std::vector<PageParts> p;
  for (const Sent* s : pages) p.push_back(parts_of(*s));
  for (size_t i = 0; i < p.size(); ++i) {
    SCOPED_TRACE(i + 1);
    // Two missing parts would have equal, empty names and pass the sharing checks below, so both
    // must be there first.
    ASSERT_FALSE(p[i].font.empty());
    ASSERT_FALSE(p[i].dictionary.empty());
    // The page names its dictionary, and the dictionary its font.
    EXPECT_NE(pages[i]->markup.find("Source=\"" + platform::to_utf8(p[i].dictionary) + "\""), std::string::npos)
        << pages[i]->markup;
    EXPECT_NE(p[i].dictionary_text.find("FontUri=\"" + platform::to_utf8(p[i].font) + "\""), std::string::npos);
  }
  // Pages 1, 2 and 6 share everything; another text adds a font and a
  // dictionary; another colour or orientation a dictionary only.
  EXPECT_EQ(p[1].font, p[0].font);
  EXPECT_EQ(p[1].dictionary, p[0].dictionary);
  // Page 6 comes after three pages with other watermarks and still gets the first dictionary, so
  // remembering just the previous page's parts would not be enough.
  EXPECT_EQ(p[5].dictionary, p[0].dictionary);
  EXPECT_NE(p[2].font, p[0].font);
  EXPECT_NE(p[2].dictionary, p[0].dictionary);
  EXPECT_EQ(p[3].font, p[0].font);
  EXPECT_EQ(p[4].font, p[0].font);
  // The set drops duplicates: four entries mean that pages 1, 3, 4 and 5 differ from one another,
  // not just from page 1.
  const std::set<std::u16string> dictionaries = {p[0].dictionary, p[2].dictionary, p[3].dictionary, p[4].dictionary};
  EXPECT_EQ(dictionaries.size(), 4u);
  EXPECT_NE(p[3].dictionary_text.find("Fill=\"#0000FF\""), std::string::npos);
}

TEST_F(WatermarkJobTest, FirstPageOnlyMeansTheFirstPageOfEachDocument) {
  const auto t = tickets({{"watermark=First,first=ON"}, {"watermark=Every"}, {"watermark=OFF"}});
  // With {3, 3} the documents start at pages 1 and 4.
  EXPECT_EQ(stamped_pages(run_job({t[0], {3, 3}})), "1 4");
  EXPECT_EQ(stamped_pages(run_job({t[1], {3, 3}})), "1 2 3 4 5 6");
  // A first page without a watermark still counts as the document's first.
  EXPECT_EQ(stamped_pages(run_job({t[0], {3, 3}, {{1, t[2]}}})), "4");
}

TEST_F(WatermarkJobTest, PagesWithoutAWatermarkPassUnchanged) {
  // The last two tickets do ask for a watermark, but with invalid values. That does not fail the
  // job; the pages pass as they do with OFF.
  const auto t = tickets({{"watermark=OFF"}, {}, {"watermark=T,frame=Triangle"}, {"watermark=T,size=0"}});
  for (const auto& ticket : t) {
    const FilterRun run = run_job({ticket, {2}});
    ASSERT_EQ(run.result, S_OK);
    EXPECT_EQ(run.trace(), "seq doc:d1 page:p1 page:p2");
    for (const Sent* s : pages_of(run)) {
      // Compared as a whole, so even the XML declaration that a rewritten page gets would show up
      // as a change.
      EXPECT_EQ(s->markup, page_xml(kBody));
      EXPECT_TRUE(s->resources.empty());
    }
  }
}

TEST_F(WatermarkJobTest, PageMarkupKeepsItsFormAroundTheWatermark) {
  const auto t = tickets({{"watermark=T"}});
  // Elements keep their short and long forms; references in attribute
  // values stay references.
  const std::string marks = page_xml(
      "<Canvas><Path Data=\"M 0,0 L 9,9 Z\" Fill=\"#FF000000\"/></Canvas>"
      "<Glyphs UnicodeString=\"A&amp;B &lt;\" Name=\"a&amp;b\" FontUri=\"/f.odttf\" "
      "FontRenderingEmSize=\"12\" OriginX=\"1\" OriginY=\"2\"/>");
  const struct {
    const char* name;
    std::string page;  // the input page
    std::string kept;  // what stands before the watermark
  } rows[] = {
      {"no children",
       "<FixedPage xmlns=\"http://schemas.microsoft.com/xps/2005/06\" Width=\"816\" Height=\"1056\" xml:lang=\"und\"/>",
       "<FixedPage xmlns=\"http://schemas.microsoft.com/xps/2005/06\" Width=\"816\" Height=\"1056\" xml:lang=\"und\">"},
      {"children", marks, marks},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    std::vector<ComPtr<IUnknown>> parts = {as_part(new_sequence()), as_part(new_document(u"/Documents/d1.fdoc")),
                                           as_part(new_page(u"/Pages/p1.fpage", r.page))};
    const FilterRun run = run_filter("watermarkfilter.so", parts, t[0]);
    ASSERT_EQ(run.result, S_OK);
    const auto pages = pages_of(run);
    ASSERT_EQ(pages.size(), 1u);
    const std::string& out = pages[0]->markup;
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
    ASSERT_EQ(out.rfind(declaration, 0), 0u) << out;
    // The page as it was, its end tag moved behind the watermark canvas.
    std::string kept = r.kept;
    // The self-closing page has no end tag to cut: its kept text already ends with the start tag,
    // which has to be opened to take the canvas.
    if (const size_t end = kept.rfind("</FixedPage>"); end != std::string::npos) kept.erase(end);
    EXPECT_EQ(out.substr(declaration.size(), kept.size()), kept) << out;
    const std::string rest = out.substr(declaration.size() + kept.size());
    EXPECT_EQ(rest.rfind("<Canvas><Canvas.Resources><ResourceDictionary Source=\"/ZQWatermark_RD_", 0), 0u) << rest;
    EXPECT_TRUE(rest.ends_with("</Path></Canvas></FixedPage>") || rest.ends_with("/></Canvas></FixedPage>")) << rest;
    // The checks above look at pieces of the text; loading it shows that the whole is still well
    // formed.
    platform::xml::Document check = platform::xml::Document::create();
    EXPECT_TRUE(check.loadXML(platform::to_utf16(out)));
  }
}

TEST_F(WatermarkJobTest, APageThatFailsMidwayEndsTheJob) {
  const auto t = tickets({{"watermark=T"}, {"watermark=OFF"}});
  // The rewrite has started when the markup breaks: the page must not print
  // half written. Without a watermark the same page goes on untouched.
  const FilterRun broken = run_job({t[0], {2}, {}, "<Path Data=\"M 0,0 L 9,9 Z\">"});
  EXPECT_TRUE(FAILED(broken.result));
  EXPECT_EQ(broken.trace(), "seq doc:d1");
  const FilterRun untouched = run_job({t[1], {2}, {}, "<Path Data=\"M 0,0 L 9,9 Z\">"});
  EXPECT_EQ(untouched.result, S_OK);
  EXPECT_EQ(untouched.trace(), "seq doc:d1 page:p1 page:p2");
}

// Where the viewport of the dictionary's brush is centred.
std::pair<double, double> viewport_centre(const std::string& dictionary) {
  const size_t at = dictionary.find("Viewport=\"");
  double x = 0, y = 0, w = 0, h = 0;
  // 10 is the length of the searched text, so reading starts at the first number. Anything but
  // four numbers gives {-1, -1}, far from the centres expected below.
  if (at == std::string::npos ||
      std::sscanf(dictionary.c_str() + at + 10, "%lf,%lf,%lf,%lf", &x, &y, &w, &h) != 4)
    return {-1, -1};
  return {x + w / 2, y + h / 2};
}

TEST_F(WatermarkJobTest, TheJobsResolutionTurnsDotsIntoPageUnits) {
  // Page units are 1/96 inch, so the centre is dots * 96 / dpi. A centre at 2480 dots gives 396.8
  // at 600 dpi and 198.4 at 1200 dpi. The third ticket has dots counted at 1200 dpi, twice as
  // many, and comes back to 396.8.
  const auto t = tickets({{"watermark=T"},
                          {"no-resolution", "JobZQdmPrintQualityResolutionForFilter=1200dpi", "watermark=T"},
                          {"resolution=1200dpi", "watermark=T"},
                          {"no-resolution", "JobZQdmPrintQualityResolutionForFilter=300dpi", "watermark=T"}});
  const struct {
    const char* name;
    double x, y;
  } rows[] = {{"600 dpi", 396.8, 561.2},
              {"1200 dpi, 600-dpi dots", 198.4, 280.6},
              {"1200 dpi, 1200-dpi dots", 396.8, 561.2},
              {"unknown resolution keeps 600 dpi", 396.8, 561.2}};
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].name);
    const FilterRun run = run_job({t[i], {1}});
    ASSERT_EQ(run.result, S_OK);
    const auto pages = pages_of(run);
    ASSERT_EQ(pages.size(), 1u);
    const auto [x, y] = viewport_centre(parts_of(*pages[0]).dictionary_text);
    // The numbers were read back from decimal text, so the tolerance is wider than for values
    // taken straight from the placement.
    EXPECT_NEAR(x, rows[i].x, 1e-5);
    EXPECT_NEAR(y, rows[i].y, 1e-5);
  }
}

}  // namespace
