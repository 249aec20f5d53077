// addptfilter.so: every document and page leaves with the ticket part of its
// nearest ancestor when it has none of its own, the very part and never a
// merge; nothing is dropped or reordered.
#include "filter_run.h"

#include "support/temp_root.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace ticket_filters;

class AddTicketTest : public testing_support::RootTest {};

const std::string kPage = page_xml("<Path Fill=\"#FF000000\" Data=\"M 0,0 L 10,0 10,10 Z\"/>");

// A job in words: "S" when the sequence has a ticket, then per document
// "d" (no ticket) or "D" (a ticket), each followed by its pages, "p" or "P".
std::vector<ComPtr<IUnknown>> job(const std::string& shape) {
  std::vector<ComPtr<IUnknown>> parts;
  size_t i = 0;
  parts.push_back(as_part(new_sequence(shape[0] == 'S' ? new_ticket(u"/T/seq.xml", ticket_xml("")).get() : nullptr)));
  if (shape[0] == 'S') ++i;
  int docs = 0, pages = 0;
  for (; i < shape.size(); ++i) {
    const char c = shape[i];
    if (c == 'd' || c == 'D') {
      const std::u16string n = std::u16string(u"d") + char16_t(u'0' + ++docs);
      auto ticket = c == 'D' ? new_ticket(u"/T/" + n + u".xml", ticket_xml("")) : ComPtr<IPartPrintTicket>();
      parts.push_back(as_part(new_document(u"/Documents/" + n + u".fdoc", ticket.get())));
    } else {
      const std::u16string n = std::u16string(u"p") + char16_t(u'0' + ++pages);
      auto ticket = c == 'P' ? new_ticket(u"/T/" + n + u".xml", ticket_xml("")) : ComPtr<IPartPrintTicket>();
      parts.push_back(as_part(new_page(u"/Documents/Pages/" + n + u".fpage", kPage, ticket.get())));
    }
  }
  return parts;
}

TEST_F(AddTicketTest, PartsWithoutTicketsGetTheirNearestAncestorsTicketPart) {
  struct Row {
    const char* name;
    const char* shape;
    const char* tickets;
  } const rows[] = {
      {"nothing to inherit", "dpp", "d1:- p1:- p2:-"},
      {"the document's ticket, no sequence ticket", "Dpp", "d1:d1 p1:d1 p2:d1"},
      {"a document without ticket takes the sequence's", "Sdpp", "d1:seq p1:seq p2:seq"},
      {"a page's own ticket stays", "SDpPp", "d1:d1 p1:d1 p2:p2 p3:d1"},
      {"the next document without a ticket does not inherit the first's", "SDpdpP",
       "d1:d1 p1:d1 d2:seq p2:seq p3:p3"},
      {"a document without a ticket after one with", "DpdPp", "d1:d1 p1:d1 d2:- p2:p2 p3:-"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const FilterRun run = run_filter("addptfilter.so", job(row.shape));
    EXPECT_EQ(run.result, S_OK);
    EXPECT_TRUE(run.closed);
    EXPECT_EQ(run.tickets(), row.tickets);
  }
}

TEST_F(AddTicketTest, SharesTheAncestorsPartAndSendsEveryPartInOrder) {
  auto seq_ticket = new_ticket(u"/T/seq.xml", ticket_xml("<psf:Feature name=\"psk:PageMediaSize\"/>"));
  auto seq = new_sequence(seq_ticket.get());
  auto doc = new_document(u"/Documents/d1.fdoc");
  auto page = new_page(u"/Documents/Pages/p1.fpage", kPage);
  const FilterRun run = run_filter("addptfilter.so", {as_part(seq), as_part(doc), as_part(page)});
  ASSERT_EQ(run.result, S_OK);
  EXPECT_EQ(run.trace(), "seq doc:d1 page:p1");
  ASSERT_EQ(run.sent.size(), 3u);
  // The very part object, not a copy: no merge ran.
  EXPECT_EQ(run.sent[1].ticket.get(), seq_ticket.get());
  EXPECT_EQ(run.sent[2].ticket.get(), seq_ticket.get());
}

}  // namespace
