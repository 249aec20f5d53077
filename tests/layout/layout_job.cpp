/*
 * Runs print jobs through the layout filter between a fake part provider and a recording consumer,
 * then turns the pages it sends into short text that a test can compare. run_layout_jobs makes the
 * tickets for the whole batch first, and run_job then takes them by position, so add_tickets and
 * run_job must agree on the order. The readers at the end work on the recorded markup and tickets:
 * placements finds the coloured blocks by walking the XML with a stack of transforms, and both
 * describe families build on it.
 */
#include "layout_job.h"

#include "../filterbase/pipeline_fakes.h"
#include "../xps/xps_fixture.h"
#include "support/deliverable.h"
#include "support/filter_output.h"
#include "support/job_ticket.h"
#include "support/test_printer.h"

#include <platform/bstr.h>
#include <platform/pipeline.h>
#include <platform/root.h>
#include <platform/security.h>
#include <platform/text.h>
#include <platform/unique.h>
#include <platform/xps_package.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace layout_test {

namespace xml = platform::xml;
namespace xps = platform::xps;
using namespace testing_support;

namespace {

constexpr char16_t kPrinter[] = u"layout test printer";

// The block colours of the eight-page job, page 1 first.
constexpr const char* kEightColours[] = {"#FFE00000", "#FF00A000", "#FF0000E0", "#FFE0C000",
                                         "#FFC000C0", "#FF00B0B0", "#FFF08000", "#FF808080"};

// What the filter sent, as a test reads it.
void take_sent(const std::vector<SentPart>& sent, JobResult& r) {
  for (const SentPart& s : sent) {
    // The log keeps the order across kinds, which the separate vectors below lose.
    r.log.push_back(s.kind);
    if (s.kind == "seq") {
      r.sequence_ticket = s.ticket_text;
    } else if (s.kind == "doc") {
      r.documents.push_back(s.uri);
      // Pushed together with the URI, so documents and document_tickets match index for index.
      r.document_tickets.push_back(s.ticket_text);
    } else {
      // Any kind other than "seq" and "doc" is taken as a page.
      r.pages.push_back({s.uri, s.markup, s.ticket_text});
    }
  }
}

ComPtr<IPartPrintTicket> ticket_part(const std::u16string& uri, const xml::Document& ticket) {
  ComPtr<IPartPrintTicket> part;
  ComPtr<IPrintWriteStream> stream;
  EXPECT_EQ(xps::new_empty_part(uri.c_str(), IID_IPartPrintTicket, part.put_void(), stream.put()), S_OK);
  // The expectation above does not stop the test, so a missing stream must be caught here before
  // it is used.
  if (!stream) return part;
  const auto bytes = ticket.save_bytes();
  ULONG written = 0;
  EXPECT_EQ(stream->WriteBytes(bytes.data(), static_cast<ULONG>(bytes.size()), &written), S_OK);
  stream->Close();
  return part;
}

Variant handle_variant(HANDLE h) {
  Variant v;
  // The variant only borrows the handle. UniquePrinter and user_token in run_job own the real ones
  // and must outlive the filter call.
  v.vt = VT_BYREF;
  v.byref = h;
  return v;
}


// Numbers of a markup attribute ("1,0,0,1,5,6", "M 1,2 L 3,4 Z").
std::vector<double> numbers_in(std::u16string_view text) {
  std::vector<double> out;
  const std::string s = platform::to_utf8(text);
  const char* p = s.c_str();
  while (*p) {
    if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '.' || *p == '+') {
      char* end = nullptr;
      out.push_back(std::strtod(p, &end));
      // When strtod reads nothing, as for a lone "-", end stays at p. Stepping one character on
      // keeps the loop from running forever; a 0 has been stored by then.
      p = end > p ? end : p + 1;
    } else {
      ++p;
    }
  }
  return out;
}

using Matrix = std::vector<double>;  // m11, m12, m21, m22, dx, dy

// Applies the innermost matrix first, since the stack holds the outermost at the front. With a
// stack of scale 0.5 and then a move by (10, 20), the point (2, 4) becomes (12, 24) and then (6,
// 12); the other order would give (11, 22).
std::pair<double, double> map_through(const std::vector<Matrix>& stack, double x, double y) {
  for (auto m = stack.rbegin(); m != stack.rend(); ++m) {
    const Matrix& t = *m;
    const double nx = x * t[0] + y * t[2] + t[4];
    const double ny = x * t[1] + y * t[3] + t[5];
    x = nx;
    y = ny;
  }
  return {x, y};
}

xml::Document parse(const std::string& text) {
  auto doc = xml::Document::create();
  // A load failure is recorded with the start of the text, but the document is still returned, so
  // callers check for a missing root.
  const Status loaded = doc.load(std::span(reinterpret_cast<const std::byte*>(text.data()), text.size()));
  EXPECT_TRUE(loaded) << (loaded ? "" : loaded.error().message) << "\n" << text.substr(0, 400);
  return doc;
}

// Visits elements in document order, parents before children. An element's own RenderTransform is
// already on the stack when visit sees it, so the stack maps its coordinates all the way out to
// the page.
void walk(const xml::Node& node, std::vector<Matrix>& stack, const std::function<void(const xml::Node&, std::vector<Matrix>&)>& visit) {
  for (auto child = node.firstChild(); child; child = child.nextSibling()) {
    if (child.nodeType() != xml::NODE_ELEMENT) continue;
    bool pushed = false;
    if (auto t = child.getAttribute(u"RenderTransform")) {
      Matrix m = numbers_in(*t);
      if (m.size() == 6) {
        stack.push_back(m);
        pushed = true;
      }
    }
    visit(child, stack);
    walk(child, stack, visit);
    // Pops only what this element pushed; otherwise its transform would leak into its siblings.
    if (pushed) stack.pop_back();
  }
}

std::string local_name(const std::u16string& qualified) {
  const std::string s = platform::to_utf8(qualified);
  const auto colon = s.find(':');
  return colon == std::string::npos ? s : s.substr(colon + 1);
}

// The tickets a job needs, in the order run_job takes them.
void add_tickets(const JobSpec& spec, std::vector<Settings>& wanted) {
  wanted.push_back(spec.job);
  if (spec.sequence) wanted.push_back(*spec.sequence);
  if (spec.document) wanted.push_back(*spec.document);
  // Empty page settings queue nothing, and run_job makes the same test before it takes a ticket.
  // With a sequence ticket and pages A, empty, B the queue is job, sequence, A, B, and page 2
  // takes none.
  for (const auto& p : spec.pages)
    if (!p.empty()) wanted.push_back(p);
}

// next_ticket is the index of this job's first ticket in the batch. That first one becomes the
// user ticket, and the rest are handed out as the matching parts come from the package.
JobResult run_job(const JobSpec& spec, const std::vector<xml::Document>& tickets, size_t next_ticket) {
  JobResult r;
  const std::vector<std::byte> user_ticket = tickets[next_ticket++].save_bytes();

  HANDLE existing = nullptr;
  // Opening the printer only probes whether it is there, so later jobs reuse the one an earlier
  // job installed.
  if (OpenPrinterW(kPrinter, &existing, nullptr)) {
    ClosePrinter(existing);
  } else {
    install_test_printer(kPrinter);
  }
  UniquePrinter printer;
  DWORD job = 0;
  start_test_job(kPrinter, &printer, &job);
  auto token = platform::open_user_token(platform::current_user_name());
  EXPECT_TRUE(token);
  if (!token) return r;
  Unique<HANDLE, &CloseHandle> user_token(*token);

  // The job's parts, with the tickets and documents the test asks for.
  auto reader = xps::open_package(xps_test::fixtures() / "good" / spec.package);
  EXPECT_TRUE(reader) << (reader ? "" : reader.error().message);
  if (!reader) return r;
  auto provider = FakeProvider::make();
  std::vector<ComPtr<IUnknown>> pages;
  size_t page_index = 0;
  int made_documents = 0;
  for (;;) {
    ComPtr<IUnknown> part;
    if (FAILED((*reader)->GetXpsPart(part.put())) || !part) break;
    ComPtr<IFixedDocumentSequence> sequence;
    ComPtr<IFixedDocument> document;
    ComPtr<IFixedPage> page;
    if (SUCCEEDED(part.query(sequence)) && sequence) {
      if (spec.sequence) sequence->SetPrintTicket(ticket_part(u"/Tickets/sequence.xml", tickets[next_ticket++]).get());
    } else if (SUCCEEDED(part.query(document)) && document) {
      if (spec.document) document->SetPrintTicket(ticket_part(u"/Tickets/document.xml", tickets[next_ticket++]).get());
    } else if (SUCCEEDED(part.query(page)) && page) {
      ++page_index;
      // A page_count of zero means no limit. The loop goes on instead of stopping, so parts after
      // the last wanted page still reach the provider.
      if (spec.page_count && page_index > spec.page_count) continue;
      // Page numbers count from 1. The extra document goes in just before the page, so with 3 in
      // new_documents, pages 1 and 2 stay in the package's document and page 3 opens a new one.
      if (std::count(spec.new_documents.begin(), spec.new_documents.end(), page_index)) {
        const std::u16string name = u"/Documents/extra" + platform::to_utf16(std::to_string(++made_documents)) + u".fdoc";
        ComPtr<IUnknown> document;
        EXPECT_EQ(xps::new_empty_part(name.c_str(), IID_IFixedDocument, document.put_void(), nullptr), S_OK);
        provider->parts.push_back(document);
      }
      if (page_index <= spec.pages.size() && !spec.pages[page_index - 1].empty()) {
        const std::u16string name = u"/Tickets/page" + platform::to_utf16(std::to_string(page_index)) + u".xml";
        page->SetPrintTicket(ticket_part(name, tickets[next_ticket++]).get());
      }
      if (spec.page_before_sequence && page_index == 1) {
        // Goes ahead of everything queued so far, the sequence included, to give the filter a page
        // out of order.
        provider->parts.push_front(part);
        continue;
      }
    }
    provider->parts.push_back(part);
  }

  const auto output = platform::root().value() / "layout-out.xps";
  auto writer = xps::PackageWriter::create(output, xps::Flavour::Xps2005);
  EXPECT_TRUE(writer) << (writer ? "" : writer.error().message);
  if (!writer) return r;
  // Everything goes on to the package writer.
  std::vector<SentPart> sent;
  auto consumer = RecordingConsumer::make(&sent, (*writer)->consumer());
  consumer->fail_page_send = spec.fail_page_send;
  consumer->page_send_failure = kSendFailure;

  auto bag = ComPtr<FakeBag>::adopt(new FakeBag);
  const auto put = [&](const WCHAR* name, const Variant& v) { EXPECT_EQ(bag->AddProperty(name, &v), S_OK); };
  put(u"PrinterName", Variant(std::u16string_view(kPrinter)));
  Variant id;
  id.vt = VT_UI4;
  id.ulVal = job;
  put(u"PrintJobId", id);
  put(u"PrinterHandle", handle_variant(printer.get()));
  put(u"UserSecurityToken", handle_variant(user_token.get()));
  put(u"PerUserPrintTicket", Variant::from_unknown(xps::memory_stream_factory(user_ticket).get()));
  r.result = run_driver_filter("layoutfilter.so", provider.get(), consumer.get(), bag.get());
  take_sent(sent, r);
  // Asked after the filter has returned and while the printer handle is still open.
  r.job_deleted = !test_job_exists(printer.get(), job);
  if ((*writer)->complete() && SUCCEEDED(r.result)) {
    const Status committed = (*writer)->commit();
    EXPECT_TRUE(committed) << (committed ? "" : committed.error().message);
    // Set only after a successful commit, so an empty output means no package was written. The
    // path is the same for each job, so results of one batch can name the same file.
    if (committed) r.output = output;
  }
  return r;
}

}  // namespace

JobResult run_layout_job(const JobSpec& spec) { return std::move(run_layout_jobs({spec}).front()); }

std::vector<JobResult> run_layout_jobs(const std::vector<JobSpec>& specs) {
  std::vector<Settings> wanted;
  std::vector<size_t> first_ticket;
  for (const auto& spec : specs) {
    // Noted before this job's tickets are added. If job 0 wants a job and a sequence ticket, job 1
    // starts at index 2. This relies on make_tickets keeping the order of wanted.
    first_ticket.push_back(wanted.size());
    add_tickets(spec, wanted);
  }
  const std::vector<xml::Document> tickets = make_tickets(wanted);
  std::vector<JobResult> results;
  for (size_t i = 0; i < specs.size(); ++i) results.push_back(run_job(specs[i], tickets, first_ticket[i]));
  return results;
}

// Returns the blocks in markup order, not page order. A block is a Path whose fill is one of
// kEightColours, and the colour's position tells which source page it came from.
std::vector<Placement> placements(const std::string& markup) {
  std::vector<Placement> out;
  const xml::Document doc = parse(markup);
  std::vector<Matrix> stack;
  walk(doc, stack, [&](const xml::Node& element, std::vector<Matrix>& transforms) {
    if (element.baseName() != u"Path") return;
    const auto fill = element.getAttribute(u"Fill");
    const auto data = element.getAttribute(u"Data");
    if (!fill || !data) return;
    const std::string colour = platform::to_utf8(*fill);
    // Compares the text exactly, so a colour in lower case or without its alpha digits does not
    // count as a block.
    const auto* hit = std::find(std::begin(kEightColours), std::end(kEightColours), colour);
    if (hit == std::end(kEightColours)) return;
    const std::vector<double> n = numbers_in(*data);
    if (n.size() < 4) return;
    double x0 = n[0], x1 = n[0], y0 = n[1], y1 = n[1];
    // Reads the numbers as x, y pairs, which holds for path data made of absolute points. The
    // result is the bounding box in the path's own coordinates.
    for (size_t i = 0; i + 1 < n.size(); i += 2) {
      x0 = std::min(x0, n[i]);
      x1 = std::max(x1, n[i]);
      y0 = std::min(y0, n[i + 1]);
      y1 = std::max(y1, n[i + 1]);
    }
    const auto centre = map_through(transforms, (x0 + x1) / 2, (y0 + y1) / 2);
    const auto left = map_through(transforms, x0, y0);
    const auto right = map_through(transforms, x1, y0);
    Placement p;
    p.page = static_cast<int>(hit - std::begin(kEightColours)) + 1;
    p.x = centre.first;
    p.y = centre.second;
    // Compares the mapped top edge with its original length. A box from (0, 0), 100 wide, under
    // the matrix 0,0.5,-0.5,0,300,0 has its top corners at (300, 0) and (300, 50), so the scale is
    // 0.5 and the angle 90.
    p.scale = std::hypot(right.first - left.first, right.second - left.second) / (x1 - x0);
    const double degrees = std::atan2(right.second - left.second, right.first - left.first) * 180 / M_PI;
    // Rounds to the nearest quarter turn and keeps the result within 0 to 270, so -90 becomes 270.
    p.angle = (static_cast<int>(std::lround(degrees / 90)) * 90 + 360) % 360;
    out.push_back(p);
  });
  return out;
}

// Gives the page numbers of the blocks in reading order, such as "1|2", or "b" for a page without
// known blocks. Empty cells leave no trace; describe_halves shows them.
std::string describe(const SentPage& page, bool with_bin) {
  std::vector<Placement> ps = placements(page.markup);
  std::string text;
  if (ps.empty()) {
    text = "b";
  } else {
    // Rows first: blocks whose centres lie within 50 units of each other
    // vertically share a row.
    std::sort(ps.begin(), ps.end(), [](const Placement& a, const Placement& b) {
      return std::fabs(a.y - b.y) > 50 ? a.y < b.y : a.x < b.x;
    });
    for (size_t i = 0; i < ps.size(); ++i) {
      if (i) text += '|';
      text += std::to_string(ps[i].page);
    }
  }
  if (with_bin) {
    // Looks only at the page's own ticket, so a bin set for the document or the job does not show.
    const std::string bin = option_of(page.ticket, "PageInputBin");
    if (!bin.empty()) text += ":" + bin;
  }
  return text;
}

std::string describe(const std::vector<SentPage>& pages, bool with_bin) {
  std::string text;
  for (size_t i = 0; i < pages.size(); ++i) {
    if (i) text += ' ';
    text += describe(pages[i], with_bin);
  }
  return text;
}

// Always names both halves, so a lone block also tells where it sits: page 3 centred at x 750 on a
// page 1000 wide and 700 high gives "b|3". Wide and square pages split left and right, tall ones
// top and bottom.
std::string describe_halves(const SentPage& page, bool with_bin) {
  const auto [width, height] = page_size(page.markup);
  const bool side_by_side = width >= height;
  std::string half[2] = {"b", "b"};
  for (const Placement& p : placements(page.markup)) {
    // A centre exactly on the middle line belongs to the second half.
    const int i = side_by_side ? (p.x < width / 2 ? 0 : 1) : (p.y < height / 2 ? 0 : 1);
    // The first block replaces the "b"; further ones in the same half are joined in markup order,
    // as in "1+2|b".
    half[i] = half[i] == "b" ? std::to_string(p.page) : half[i] + "+" + std::to_string(p.page);
  }
  std::string text = half[0] + "|" + half[1];
  if (with_bin) {
    const std::string bin = option_of(page.ticket, "PageInputBin");
    if (!bin.empty()) text += ":" + bin;
  }
  return text;
}

std::string describe_halves(const std::vector<SentPage>& pages, bool with_bin) {
  std::string text;
  for (size_t i = 0; i < pages.size(); ++i) {
    if (i) text += ' ';
    text += describe_halves(pages[i], with_bin);
  }
  return text;
}

std::string option_of(const std::string& ticket, const std::string& feature) {
  // An empty ticket has no options and must not reach parse, which expects the text to load.
  if (ticket.empty()) return {};
  const xml::Document doc = parse(ticket);
  const xml::Node root = doc.documentElement();
  if (!root) return {};
  for (auto child = root.firstChild(); child; child = child.nextSibling()) {
    if (child.nodeType() != xml::NODE_ELEMENT || child.baseName() != u"Feature") continue;
    const auto name = child.getAttribute(u"name");
    // Prefixes are ignored here and in the result, so callers pass and get bare names. Only
    // features directly below the root are searched.
    if (!name || local_name(*name) != feature) continue;
    for (auto option = child.firstChild(); option; option = option.nextSibling()) {
      if (option.nodeType() == xml::NODE_ELEMENT && option.baseName() == u"Option")
        return local_name(option.getAttribute(u"name").value_or(u""));
    }
  }
  return {};
}

// A missing or numberless attribute counts as 0.
std::pair<double, double> page_size(const std::string& markup) {
  const xml::Document doc = parse(markup);
  const xml::Node page = doc.documentElement();
  if (!page) return {0, 0};
  const auto w = numbers_in(page.getAttribute(u"Width").value_or(u""));
  const auto h = numbers_in(page.getAttribute(u"Height").value_or(u""));
  return {w.empty() ? 0 : w[0], h.empty() ? 0 : h[0]};
}

// Returns the canvas's own matrix, not combined with those of its parents. A canvas without a
// transform gives the identity, while an empty result means no canvas was found.
std::vector<double> first_canvas_transform(const std::string& markup) {
  const xml::Document doc = parse(markup);
  std::vector<double> found;
  std::vector<Matrix> stack;
  walk(doc, stack, [&](const xml::Node& element, std::vector<Matrix>&) {
    // walk cannot be stopped early, so later canvases are skipped once one has been stored.
    if (!found.empty() || element.baseName() != u"Canvas") return;
    const auto t = element.getAttribute(u"RenderTransform");
    found = t ? numbers_in(*t) : std::vector<double>{1, 0, 0, 1, 0, 0};
  });
  return found;
}

}  // namespace layout_test
