// Runs one of the driver's filters (addptfilter.so, blankfilter.so,
// cleanupfilter.so), loaded from the root's driver folder and created under
// the class id the driver's pipeline configuration names, on a job built
// from real pipeline parts: a sequence, documents and pages with the markup,
// tickets and resource dictionaries a test gives. What the filter sends is
// recorded by the tests' recording consumer (support/filter_output.h), which
// makes real parts for it.
#pragma once

#include <platform/comptr.h>
#include <platform/xps.h>

#include "support/filter_output.h"

#include <string>
#include <utility>
#include <vector>

namespace ticket_filters {

// A PrintTicket with the framework, keywords and Devmode namespaces (the
// Devmode one bound to devmode_prefix) around body.
std::string ticket_xml(const std::string& body, const std::string& devmode_prefix = "zqdm");
// A FixedPage of 816 x 1056 units around body, with the x namespace bound.
std::string page_xml(const std::string& body);

ComPtr<IPartPrintTicket> new_ticket(const std::u16string& uri, const std::string& xml);
ComPtr<IFixedDocumentSequence> new_sequence(IPartPrintTicket* ticket = nullptr);
ComPtr<IFixedDocument> new_document(const std::u16string& uri, IPartPrintTicket* ticket = nullptr);
ComPtr<IFixedPage> new_page(const std::u16string& uri, const std::string& markup, IPartPrintTicket* ticket = nullptr);
// A resource dictionary part attached to the page.
void attach_dictionary(IFixedPage* page, const std::u16string& uri, const std::string& markup);

using Sent = testing_support::SentPart;

struct FilterRun {
  HRESULT result = E_UNEXPECTED;
  std::vector<Sent> sent;
  bool closed = false;

  // The kinds and names in order: "seq doc:d1 page:p1 ..." (names without
  // folder and extension).
  std::string trace() const;
  // Per document and page sent, the name of the ticket part it carried
  // (without folder and extension; "-" for none): "d1:seq p1:doc p2:p2".
  std::string tickets() const;
  // The URIs of the pages sent, in order, joined by " ".
  std::string pages() const;
};

// The filter of library ("blankfilter.so") on parts, with user_ticket as
// the user's default PrintTicket. The root must be the test's own.
// A part named refused_uri is refused by the consumer (E_FAIL).
FilterRun run_filter(const char* library, const std::vector<ComPtr<IUnknown>>& parts,
                     const std::string& user_ticket = ticket_xml(""), const std::u16string& refused_uri = {});

template <class Part>
ComPtr<IUnknown> as_part(const ComPtr<Part>& p) {
  ComPtr<IUnknown> u;
  p.query(u);
  return u;
}

}  // namespace ticket_filters
