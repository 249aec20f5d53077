// kugirifilter.so on whole jobs: where header, trailer and blank pages go,
// what the sequence's ticket says about the header, the sheet count of a
// trailer, the settings that switch the sheets off, and the failures that
// end a job or only leave a separator out.
#include "../ticketfilters/filter_run.h"

#include "support/temp_root.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace ticket_filters;

// The tests here share one fixture, so the root setup that RootTest provides applies to each of
// them.
class SeparatorJobTest : public testing_support::RootTest {};

// The text goes into the XML as it stands, without escaping, so a caller must not pass characters
// such as & or <. The "zqdm:" prefix is added here, so names are given without it.
std::string scored_string(const std::string& name, const std::string& text) {
  return "<psf:ScoredProperty name=\"zqdm:" + name + "\"><psf:Value xsi:type=\"xsd:string\">" + text +
         "</psf:Value></psf:ScoredProperty>";
}
// Same shape as scored_string, but typed xsd:integer.
std::string scored_int(const std::string& name, int value) {
  return "<psf:ScoredProperty name=\"zqdm:" + name + "\"><psf:Value xsi:type=\"xsd:integer\">" +
         std::to_string(value) + "</psf:Value></psf:ScoredProperty>";
}
// Unlike the scored helpers this adds no prefix, because callers need both "zqdm:" and "psk:"
// names. An empty option writes an Option element without a name attribute, which is how
// separator() carries the applied paper size.
std::string feature(const std::string& name, const std::string& option, const std::string& body = "") {
  return "<psf:Feature name=\"" + name + "\"><psf:Option" + (option.empty() ? "" : " name=\"" + option + "\"") + ">" +
         body + "</psf:Option></psf:Feature>";
}
// The property names are derived from the feature name, so one helper serves both the page's paper
// and its output paper. The option is A4 and the physical size 21000 x 29700 whatever dots are
// passed; a test that halves the dots changes nothing else about the paper.
std::string paper(const std::string& name, int wd, int hd) {
  std::string body;
  const int w = 21000, h = 29700;
  // The printable box loses a 100-dot margin on both sides of each axis: 4960 x 7015 dots leave
  // 4760 x 6815.
  body += scored_int(name + "Width", w) + scored_int(name + "Height", h) + scored_int(name + "WidthDot", wd) +
          scored_int(name + "HeightDot", hd) + scored_int(name + "PrintableWidthDot", wd - 200) +
          scored_int(name + "PrintableHeightDot", hd - 200) + scored_int(name + "MarginDot", 100);
  return feature("zqdm:" + name, "zqdm:A4", body);
}
// A4 at 600 dpi for every page, unless a page says otherwise.
const std::string kA4 = feature("zqdm:JobZQdmPrintQualityResolutionForFilter", "zqdm:600dpi") +
                        paper("PageZQdmPaperSize", 4960, 7015) + paper("PageZQdmOutputPaperSize", 4960, 7015);

// The defaults describe a complete job header. Tests fill this by position, as in {"JobHeader",
// "T", false}, so reordering the fields would change what those rows mean.
struct Separator {
  std::string type = "JobHeader";
  std::string title = "Quarterly report";
  bool model_font = true;
};
// Returns two sibling features: the separator's own settings under the ON option, and the paper
// size applied to it. The body must be finished before feature() wraps it, as the scored
// properties and the type and tray features are nested inside that option.
std::string separator(const Separator& s) {
  std::string body = scored_string("JobZQdmSeparatePageTitleFontName", "DejaVu Sans") +
                     scored_string("JobZQdmSeparatePageUserFontName", "DejaVu Sans") +
                     scored_string("JobZQdmSeparatePageCopyCountFontName", "DejaVu Sans");
  // Leaving this font out is how a row gets the sheets switched off altogether: no separator page
  // and no header feature in the sequence's ticket.
  if (s.model_font) body += scored_string("JobZQdmSeparatePageModelFontName", "DejaVu Sans");
  // An empty title is still written, as a property with an empty value. That is a different case
  // from the missing model font: the separator is left out, but the sequence's ticket still says
  // ON.
  body += scored_string("JobZQdmSeparatePageTitleText", s.title) +
          scored_string("JobZQdmSeparatePageUserSubjectText", "User") +
          scored_int("JobZQdmSeparatePageTitleFontSizePoint", 36) +
          feature("zqdm:JobZQdmSeparatePageType", "zqdm:" + s.type) +
          feature("zqdm:JobZQdmSeparatePageTray", "zqdm:TRAY3");
  std::string applied;
  // The names pair with the values below by position, so both arrays and the loop's bound of 7
  // have to change together.
  const char* names[] = {"Width", "Height", "WidthDot", "HeightDot", "MarginDot", "PrintableWidthDot",
                         "PrintableHeightDot"};
  // These match what paper() yields for 4960 x 7015 dots, so by default the separator is laid out
  // at full scale.
  const int values[] = {21000, 29700, 4960, 7015, 100, 4760, 6815};
  for (int i = 0; i < 7; ++i) applied += scored_int(std::string("JobZQdmSeparatePageAppliedPaperSize") + names[i], values[i]);
  return feature("zqdm:JobZQdmSeparatePage", "zqdm:ON", body) +
         feature("zqdm:JobZQdmSeparatePageAppliedPaperSize", "", applied);
}
// A plain Property beside the features, not a ScoredProperty inside one. The name is expected back
// as the text of one of the separator's lines.
std::string printer_name(const std::string& name) {
  return "<psf:Property name=\"zqdm:ZQdmPrinterName\"><psf:Value xsi:type=\"xsd:string\">" + name +
         "</psf:Value></psf:Property>";
}
std::string copies(int n) {
  return "<psf:ParameterInit name=\"psk:JobCopiesAllDocuments\"><psf:Value xsi:type=\"xsd:integer\">" +
         std::to_string(n) + "</psf:Value></psf:ParameterInit>";
}
// A booklet also carries its binding side, nested in the option. The comparison is exact, so a row
// that needs "BookletNoreduction" with a binding has to build the feature itself.
std::string duplex(const std::string& type) {
  std::string body;
  if (type == "Booklet") body = feature("zqdm:PageZQdmBookletBindingType", "zqdm:Left");
  return feature("zqdm:PageZQdmDuplexType", "zqdm:" + type, body);
}
const std::string kCollateOn = feature("zqdm:JobZQdmCollateForFilter", "zqdm:ON");
std::string output_bin(const std::string& bin) { return feature("psk:PageOutputBin", "psk:" + bin); }

// Filled by position like Separator. The page number that indexes page_tickets runs through the
// whole job and does not restart with a document: in a job of {2, 1} pages, index 2 is the page of
// the second document.
struct Job {
  std::string sequence_ticket;           // body of the sequence's ticket
  std::vector<int> documents = {1};      // pages per document
  std::vector<std::string> page_tickets = {};  // bodies, by page number from 0
  std::u16string refused = {};
  std::string page_start = {};  // the pages' FixedPage start tag, when not page_xml's
};

// Sends the parts in reading order: the sequence, then each document followed by its pages. The
// job-wide A4 settings go to the filter as a separate ticket, so the sequence's ticket holds just
// what the test put there.
FilterRun run_job(const Job& job) {
  std::vector<ComPtr<IUnknown>> parts;
  auto ticket = new_ticket(u"/seq.xml", ticket_xml(job.sequence_ticket));
  parts.push_back(as_part(new_sequence(ticket.get())));
  int page = 0;
  for (size_t d = 0; d < job.documents.size(); ++d) {
    // The number is a single character counted up from '1', so names are plain digits up to nine
    // documents; the same goes for the pages below.
    parts.push_back(as_part(new_document(u"/Documents/d" + std::u16string(1, char16_t(u'1' + d)) + u".fdoc")));
    for (int p = 0; p < job.documents[d]; ++p, ++page) {
      const std::u16string name = u"/Pages/p" + std::u16string(1, char16_t(u'1' + page));
      ComPtr<IPartPrintTicket> page_ticket;
      // A page whose body is absent or empty is sent with a null ticket rather than an empty one.
      if (size_t(page) < job.page_tickets.size() && !job.page_tickets[page].empty())
        page_ticket = new_ticket(name + u".xml", ticket_xml(job.page_tickets[page]));
      const std::string body = "<Path Fill=\"#FF000000\" Data=\"M 0,0 L 9,9 Z\"/>";
      const std::string markup = job.page_start.empty() ? page_xml(body) : job.page_start + body + "</FixedPage>";
      parts.push_back(as_part(new_page(name + u".fpage", markup, page_ticket.get())));
    }
  }
  return run_filter("kugirifilter.so", parts, ticket_xml(kA4), job.refused);
}

// "seq doc:d1 SEP page:p1 BLANK ..." with the pages the filter made named
// by what they are.
std::string trace(const FilterRun& run) {
  std::string out;
  for (const auto& s : run.sent) {
    if (!out.empty()) out += ' ';
    // A page made by the filter is known by ZQSeparator in its part name while its markup does not
    // contain that word. Of those pages, one with a Canvas is the separator and one without is the
    // blank side.
    if (s.kind == "page" && s.markup.find("ZQSeparator") == std::string::npos &&
        std::string(s.uri.begin(), s.uri.end()).find("ZQSeparator") != std::string::npos)
      out += s.markup.find("<Canvas>") != std::string::npos ? "SEP" : "BLANK";
    else if (s.kind == "seq")
      out += "seq";
    else {
      std::string uri(s.uri.begin(), s.uri.end());
      // Cuts the name down to what lies between the last slash and the first dot, so
      // "/Pages/p1.fpage" is traced as "page:p1".
      uri = uri.substr(uri.rfind('/') + 1);
      out += s.kind + ":" + uri.substr(0, uri.find('.'));
    }
  }
  return out;
}

// "ON", "OFF" or "" for the sequence ticket's JobWITHHEADERPAGE.
std::string header_feature(const FilterRun& run) {
  // No row expects "?", so a run that sent nothing, or did not begin with the sequence, fails the
  // comparison instead of passing as a missing feature.
  if (run.sent.empty() || run.sent[0].kind != "seq") return "?";
  const std::string& t = run.sent[0].ticket_text;
  const size_t at = t.find("JobWITHHEADERPAGE");
  if (at == std::string::npos) return "";
  // The option is looked for close behind the feature's name, within 80 characters, so that an ON
  // or OFF of a later feature is less likely to be taken for this one. The colon and closing quote
  // keep the match to a whole option name.
  const std::string rest = t.substr(at, 80);
  if (rest.find(":ON\"") != std::string::npos) return "ON";
  if (rest.find(":OFF\"") != std::string::npos) return "OFF";
  return "?";
}

// Finds the first page with a Canvas, or returns null when there is none. The pointer leads into
// run.sent, so the run must outlive it.
const Sent* separator_page(const FilterRun& run) {
  for (const auto& s : run.sent)
    if (s.kind == "page" && s.markup.find("<Canvas>") != std::string::npos) return &s;
  return nullptr;
}

// Runs one job per row and checks the order of the parts, the header feature and the copy-count
// line together, since the separator's type and the duplex mode affect all three.
TEST_F(SeparatorJobTest, SheetsGoWhereTheTypeAndDuplexModeSay) {
  const std::string name = printer_name("Office 6275");
  struct Row {
    const char* what;
    Job job;
    std::string trace;
    std::string header;
    std::string count;  // the copy-count line's text, "" when no trailer is expected
  };
  // Sheet counts, worked out: simplex with 2 + 1 pages and 2 copies is 3 x 2 = 6. Three duplex
  // pages need 2 sheets, and the blank fills the second sheet's back so that the trailer starts a
  // new one. Two duplex pages for different bins cannot share a sheet, so they also count 2. The
  // booklet row expects 3 for five pages, with no blank. A header waits for the job's first page,
  // so it follows d2 when d1 is empty.
  const std::vector<Row> rows = {
      {"printer makes the sheets",
       {"<psf:Property name=\"zqdm:ZQdmSeparatePagePrint\"><psf:Value xsi:type=\"xsd:string\">Printer</psf:Value>"
        "</psf:Property>" + separator({}) + name, {2}},
       "seq doc:d1 page:p1 page:p2", "", ""},
      {"JobHeader two-sided", {separator({}) + name + duplex("Duplex"), {2}},
       "seq doc:d1 SEP page:p1 page:p2", "ON", ""},
      {"CopyHeader collated two-sided", {separator({"CopyHeader"}) + name + duplex("Duplex") + kCollateOn, {2}},
       "seq doc:d1 SEP BLANK page:p1 page:p2", "OFF", ""},
      {"CopyHeader not collated", {separator({"CopyHeader"}) + name, {1}}, "seq doc:d1 SEP page:p1", "ON", ""},
      {"two documents, one header", {separator({}) + name, {2, 1}},
       "seq doc:d1 SEP page:p1 page:p2 doc:d2 page:p3", "ON", ""},
      {"CopyTrailer simplex, copies 2", {separator({"CopyTrailer"}) + name + copies(2), {2, 1}},
       "seq doc:d1 page:p1 page:p2 doc:d2 page:p3 SEP", "OFF", "Sheets Printed : 6"},
      {"CopyTrailer duplex, equal pages", {separator({"CopyTrailer"}) + name + duplex("Duplex"), {3}},
       "seq doc:d1 page:p1 page:p2 page:p3 BLANK SEP", "OFF", "Sheets Printed : 2"},
      {"CopyTrailer duplex, bins differ",
       {separator({"CopyTrailer"}) + name + duplex("Duplex"), {2}, {output_bin("Bin1"), output_bin("Bin2")}},
       "seq doc:d1 page:p1 page:p2 BLANK SEP", "OFF", "Sheets Printed : 2"},
      {"CopyTrailer booklet of 5", {separator({"CopyTrailer"}) + name + duplex("Booklet"), {5}},
       "seq doc:d1 page:p1 page:p2 page:p3 page:p4 page:p5 SEP", "OFF", "Sheets Printed : 3"},
      {"CopyTrailer without pages", {separator({"CopyTrailer"}) + name, {0}}, "seq doc:d1", "OFF", ""},
      {"empty title: no separator", {separator({"JobHeader", ""}) + name, {1}}, "seq doc:d1 page:p1", "ON", ""},
      {"no model font: sheets off", {separator({"JobHeader", "T", false}) + name, {1}}, "seq doc:d1 page:p1", "", ""},
      {"booklet without reduction: sheets off", {separator({}) + name + feature("zqdm:PageZQdmDuplexType",
                                                  "zqdm:BookletNoreduction", feature("zqdm:PageZQdmBookletBindingType", "zqdm:Left")), {1}},
       "seq doc:d1 page:p1", "", ""},
      {"document without pages goes on", {separator({}) + name, {0, 1}}, "seq doc:d1 doc:d2 SEP page:p1", "ON", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const FilterRun run = run_job(row.job);
    EXPECT_TRUE(SUCCEEDED(run.result)) << std::hex << run.result;
    EXPECT_EQ(trace(run), row.trace);
    EXPECT_EQ(header_feature(run), row.header);
    const Sent* sep = separator_page(run);
    if (!row.count.empty()) {
      // A failed ASSERT leaves the whole test, not just this row; it has to come before sep is
      // dereferenced.
      ASSERT_NE(sep, nullptr);
      EXPECT_NE(sep->markup.find("UnicodeString=\"" + row.count + "\""), std::string::npos) << sep->markup;
    } else if (sep) {
      // The count line belongs to trailers, so a header that shows one is a failure.
      EXPECT_EQ(sep->markup.find("Sheets Printed"), std::string::npos);
    }

    if (sep) {
      EXPECT_NE(sep->markup.find("UnicodeString=\"Office 6275\""), std::string::npos);
    }
  }
}

TEST_F(SeparatorJobTest, MissingPrinterNameKeepsTheDefaultModelLine) {
  // No ZQdmPrinterName, and the pipeline's bag lacks the logon token the
  // name lookup needs: the job still prints, with its separator.
  const FilterRun run = run_job({separator({}), {1}});
  EXPECT_TRUE(SUCCEEDED(run.result)) << std::hex << run.result;
  EXPECT_EQ(trace(run), "seq doc:d1 SEP page:p1");
  const Sent* sep = separator_page(run);
  ASSERT_NE(sep, nullptr);
  // The default model line is a single space, not an empty string.
  EXPECT_NE(sep->markup.find("UnicodeString=\" \""), std::string::npos) << sep->markup;
}

TEST_F(SeparatorJobTest, RefusedJobPageEndsTheJob) {
  // The consumer refuses the job's first page: the job ends with that
  // failure instead of printing without the page.
  const FilterRun run = run_job({separator({}) + printer_name("P"), {2}, {}, u"/Pages/p1.fpage"});
  EXPECT_EQ(run.result, E_FAIL);
  // The separator goes out ahead of p1, so it is already sent when the refusal comes. Neither p1
  // nor p2 may follow, yet the output must still be closed.
  EXPECT_EQ(trace(run), "seq doc:d1 SEP");
  EXPECT_TRUE(run.closed);
}

TEST_F(SeparatorJobTest, SeparatorTicketsSayWhatTheSheetIs) {
  const FilterRun run = run_job({separator({"CopyTrailer"}) + printer_name("P") + copies(3), {1}});
  const Sent* sep = separator_page(run);
  ASSERT_NE(sep, nullptr);
  const std::string& t = sep->ticket_text;
  // These look for names in the ticket, not values. The tray is the one chosen in separator(), and
  // the count below is one simplex page times 3 copies.
  EXPECT_NE(t.find("PageCopies"), std::string::npos) << t;
  EXPECT_NE(t.find("SeparatorPage"), std::string::npos) << t;
  EXPECT_NE(t.find("TRAY3"), std::string::npos) << t;
  EXPECT_NE(sep->markup.find("UnicodeString=\"Sheets Printed : 3\""), std::string::npos);
}

TEST_F(SeparatorJobTest, PageBuilderFramesAndPlacesTheLines) {
  // A4 at 600 dpi with a 100-dot margin: the frame lies 2 dots inside the
  // printable box (16, 16, 761.6, 1090.4).
  const FilterRun a4 = run_job({separator({}) + printer_name("P"), {1}});
  const Sent* sep = separator_page(a4);
  ASSERT_NE(sep, nullptr);
  // Sizes are in 1/96 inch, so a dot at 600 dpi is 0.16. The stroke of 0.64 is 4 dots wide, and
  // the 2 dots of inset are half of it, which keeps the stroke's outer edge on the printable box.
  EXPECT_NE(sep->markup.find("StrokeThickness=\"0.640000\""), std::string::npos) << sep->markup;
  EXPECT_NE(sep->markup.find("StartPoint=\"16.320000,16.320000\""), std::string::npos) << sep->markup;
  // Right edge: 16 + 761.6 - 0.32 = 777.28. Bottom edge: 16 + 1090.4 - 0.32 = 1106.08.
  EXPECT_NE(sep->markup.find("Points=\"777.280000,16.320000 777.280000,1106.080000 16.320000,1106.080000\""),
            std::string::npos);
  EXPECT_NE(sep->markup.find("FontRenderingEmSize=\"48\""), std::string::npos);  // 36 points
  EXPECT_EQ(sep->markup.find("Sheets Printed"), std::string::npos);  // a header has no copy-count line

  // Half the applied paper's dots halve every size: 36 points become 18.
  const std::string half = paper("PageZQdmOutputPaperSize", 2480, 3508);
  // The halved output paper is in the page's own ticket, so the scale comes from the page the
  // separator is placed before. 18 points are 24 units of 1/96 inch.
  const FilterRun small = run_job({separator({}) + printer_name("P"), {1}, {half}});
  sep = separator_page(small);
  ASSERT_NE(sep, nullptr);
  EXPECT_NE(sep->markup.find("FontRenderingEmSize=\"24\""), std::string::npos) << sep->markup;
  EXPECT_EQ(sep->markup.find("FontRenderingEmSize=\"48\""), std::string::npos);

  // A landscape model page gives a portrait separator: Height then Width,
  // the other attributes kept in their order.
  Job landscape{separator({}) + printer_name("P"), {1}};
  landscape.page_start = "<FixedPage xmlns=\"http://schemas.microsoft.com/xps/2005/06\" Width=\"1056\" "
                         "ContentBox=\"0,0,1056,816\" Height=\"816\" xml:lang=\"en-US\">";
  const FilterRun turned = run_job(landscape);
  sep = separator_page(turned);
  ASSERT_NE(sep, nullptr);
  // Width and Height leave their places and are added at the end with their values exchanged,
  // while ContentBox keeps its landscape numbers. The Canvas follows the start tag directly.
  EXPECT_NE(sep->markup.find("ContentBox=\"0,0,1056,816\" xml:lang=\"en-US\" Height=\"1056\" Width=\"816\"><Canvas>"),
            std::string::npos)
      << sep->markup;
}

}  // namespace
