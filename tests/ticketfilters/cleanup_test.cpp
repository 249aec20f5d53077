// cleanupfilter.so: the Devmode-namespace Features, ParameterInits and
// Properties leave every ticket of the job, whatever prefix the ticket binds
// to the namespace; everything else stays; the job's ZQdmDeletePageZQdm
// "DISABLE" (any letter case) leaves the job alone.
#include "filter_run.h"

#include "support/temp_root.h"

#include <platform/text.h>
#include <platform/xml_dom.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace ticket_filters;
namespace xml = platform::xml;

class CleanUpTest : public testing_support::RootTest {};

// A ticket with private entries at every depth, written with prefix P for
// the Devmode namespace (the "P:" below), and entries that must stay.
std::string rich_ticket(const std::string& p, const std::string& extra = "") {
  // Private entries stand at the top level and also inside an Option that stays. The Devmode-named
  // Option and ScoredProperty under psk:PageMediaSize must survive, because only Features,
  // ParameterInits and Properties are removed. The zq entries show that another vendor namespace
  // is left alone.
  const std::string body =
      "<psf:Feature name=\"" + p + ":JobZQdmDeleteBlankPaper\"><psf:Option name=\"" + p + ":ON\"/></psf:Feature>"
      "<psf:Feature name=\"psk:PageMediaSize\"><psf:Option name=\"" + p + ":A4\">"
      "<psf:ScoredProperty name=\"" + p + ":ZQDevicePrintTicketName\"><psf:Value xsi:type=\"xsd:string\">x"
      "</psf:Value></psf:ScoredProperty>"
      "<psf:Feature name=\"" + p + ":PageZQdmNested\"><psf:Option name=\"" + p + ":ON\"/></psf:Feature>"
      "</psf:Option></psf:Feature>"
      "<psf:Feature name=\"psk:JobCopiesAllDocuments\"><psf:Option/></psf:Feature>"
      "<psf:ParameterInit name=\"" + p + ":PageZQdmScalingRef\"><psf:Value xsi:type=\"xsd:integer\">50"
      "</psf:Value></psf:ParameterInit>"
      "<psf:ParameterInit name=\"psk:JobCopiesAllDocuments\"><psf:Value xsi:type=\"xsd:integer\">2"
      "</psf:Value></psf:ParameterInit>"
      "<psf:Property name=\"" + p + ":ZQdmSaveBlankPaper\"><psf:Value xsi:type=\"xsd:string\">Driver"
      "</psf:Value></psf:Property>"
      "<psf:Property name=\"zq:ZQKept\"><psf:Value xsi:type=\"xsd:string\">yes</psf:Value></psf:Property>"
      "<psf:Feature name=\"zq:ZQFeature\"><psf:Option name=\"zq:On\"/></psf:Feature>" + extra;
  std::string t = ticket_xml(body, p);
  const std::string close = " version=\"1\">";
  // ticket_xml does not bind zq, so the declaration is slipped in before the end of the root's
  // start tag. The search text cannot match the XML declaration, which has version="1.0". Should
  // ticket_xml stop ending its tag this way, find would return npos and replace would throw.
  t.replace(t.find(close), close.size(),
            " xmlns:zq=\"http://schemas.arvelon.com/windows/printing/printschema/Corvid\"" + close);
  return t;
}

// The prefix is fixed to zqdm, so this fits only into a ticket that binds zqdm, such as
// rich_ticket("zqdm").
std::string delete_page_zqdm(const std::string& value) {
  return "<psf:Property name=\"zqdm:ZQdmDeletePageZQdm\"><psf:Value xsi:type=\"xsd:string\">" + value +
         "</psf:Value></psf:Property>";
}

// The names of the Feature, ParameterInit, Property, Option and
// ScoredProperty elements of a ticket, in document order.
std::vector<std::string> names_in(const std::string& text) {
  auto doc = xml::Document::create();
  const Status loaded = doc.load(std::span(reinterpret_cast<const std::byte*>(text.data()), text.size()));
  EXPECT_TRUE(loaded) << text;
  std::vector<std::string> out;
  std::vector<xml::Node> stack{doc};
  while (!stack.empty()) {
    const xml::Node n = stack.back();
    stack.pop_back();
    std::vector<xml::Node> children;
    for (auto c = n.firstChild(); c; c = c.nextSibling())
      if (c.nodeType() == xml::NODE_ELEMENT) children.push_back(c);
    // Children are pushed last to first, so the first child is popped next and the walk follows
    // document order. The element check comes after this step because the document node is no
    // element, yet its children must still be visited.
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
    if (n.nodeType() != xml::NODE_ELEMENT) continue;
    // baseName drops the element's prefix, but the name attribute is kept as written, prefix
    // included. Elements without a name, such as the root and Value, add nothing.
    if (const auto name = n.getAttribute(u"name")) out.push_back(platform::to_utf8(n.baseName()) + "=" + platform::to_utf8(*name));
  }
  return out;
}

// What names_in must return for a stripped rich_ticket(p), in document order. It has to change
// together with the entries there.
std::vector<std::string> kept(const std::string& p) {
  return {"Feature=psk:PageMediaSize", "Option=" + p + ":A4", "ScoredProperty=" + p + ":ZQDevicePrintTicketName",
          "Feature=psk:JobCopiesAllDocuments", "ParameterInit=psk:JobCopiesAllDocuments", "Property=zq:ZQKept",
          "Feature=zq:ZQFeature", "Option=zq:On"};
}

TEST_F(CleanUpTest, StripsEveryPrivateEntryOfEveryTicketAndNothingElse) {
  // The second prefix proves that the filter goes by the namespace: ns0001 appears nowhere else,
  // and only its binding ties it to Devmode.
  for (const std::string prefix : {"zqdm", "ns0001"}) {
    SCOPED_TRACE(prefix);
    auto seq = new_sequence(new_ticket(u"/T/seq.xml", rich_ticket(prefix)).get());
    auto doc = new_document(u"/d1.fdoc", new_ticket(u"/T/d1.xml", rich_ticket(prefix)).get());
    auto page = new_page(u"/p1.fpage", page_xml(""), new_ticket(u"/T/p1.xml", rich_ticket(prefix)).get());
    const FilterRun run = run_filter("cleanupfilter.so", {as_part(seq), as_part(doc), as_part(page)});
    ASSERT_EQ(run.result, S_OK);
    ASSERT_EQ(run.trace(), "seq doc:d1 page:p1");
    for (const auto& sent : run.sent) {
      SCOPED_TRACE(sent.kind);
      // A stripped ticket travels as a new part with a name of its own, not under the URI of the
      // ticket that came in.
      EXPECT_NE(platform::to_utf8(sent.ticket_uri).find("/ZQCleanUp_PT_"), std::string::npos);
      EXPECT_EQ(names_in(sent.ticket_text), kept(prefix));
    }
  }
}

TEST_F(CleanUpTest, TheJobTicketCanSwitchTheCleanUpOff) {
  // The whole value must match, whatever its letter case: "DISABLED" merely begins with the word
  // and does not stop the removal, and neither does an empty value.
  struct Row {
    const char* value;
    bool cleaned;
  } const rows[] = {{"DISABLE", false}, {"disable", false}, {"Disable", false}, {"DISABLED", true},
                    {"ENABLE", true},   {"", true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.value);
    const std::string job_ticket = rich_ticket("zqdm", delete_page_zqdm(row.value));
    auto seq_ticket = new_ticket(u"/T/seq.xml", job_ticket);
    auto page_ticket = new_ticket(u"/T/p1.xml", rich_ticket("zqdm"));
    auto seq = new_sequence(seq_ticket.get());
    auto page = new_page(u"/p1.fpage", page_xml(""), page_ticket.get());
    const FilterRun run = run_filter("cleanupfilter.so", {as_part(seq), as_part(new_document(u"/d1.fdoc")), as_part(page)});
    ASSERT_EQ(run.result, S_OK);
    // The entries are the sequence, the document and the page, so the fatal check comes before
    // index 2 is used.
    ASSERT_EQ(run.sent.size(), 3u);
    if (row.cleaned) {
      EXPECT_EQ(names_in(run.sent[2].ticket_text), kept("zqdm"));
    } else {
      // With the switch set, the very same ticket objects are passed on, which is stricter than
      // equal text.
      EXPECT_EQ(run.sent[0].ticket.get(), seq_ticket.get());
      EXPECT_EQ(run.sent[2].ticket.get(), page_ticket.get());
    }
  }
}

TEST_F(CleanUpTest, PartsWithoutTicketsPassUntouched) {
  // The user's default ticket is full of private entries here, yet no ticket made from it may be
  // attached to a part that had none. tickets() does not list the sequence.
  const FilterRun run = run_filter("cleanupfilter.so", {as_part(new_sequence()), as_part(new_document(u"/d1.fdoc")),
                                                        as_part(new_page(u"/p1.fpage", page_xml("")))},
                                   rich_ticket("zqdm"));
  ASSERT_EQ(run.result, S_OK);
  EXPECT_EQ(run.tickets(), "d1:- p1:-");
}

TEST_F(CleanUpTest, ATicketThatDoesNotParseEndsTheJob) {
  // The markup breaks off inside the root's start tag. The sequence and the document have no
  // tickets, so the page's ticket is the one that can stop the job.
  auto page = new_page(u"/p1.fpage", page_xml(""), new_ticket(u"/T/p1.xml", "<psf:PrintTicket").get());
  const FilterRun run = run_filter("cleanupfilter.so", {as_part(new_sequence()), as_part(new_document(u"/d1.fdoc")),
                                                        as_part(page)});
  EXPECT_TRUE(FAILED(run.result));
  EXPECT_EQ(run.pages(), "");
}

}  // namespace
