// What the tests of the plug-in build share: its capabilities document and
// the canonical text of a document's XML (a wrapper's changes are checked on
// the text the document would be saved as, reloaded).
#pragma once

#include <gtest/gtest.h>
#include <platform/text.h>

#include <string>

#include "canonical_xml.h"
#include "print_schema_doc.h"
#include "ticket_fixtures.h"

namespace testing_support {

static_assert(
    requires(CXDPrintSchemaDoc & d, const xml::Node& n) { d.AppendToRoot(n, TRUE); },
    "the plug-in tests must be built against the plug-in build");

class CXDPrintCapabilitiesDoc : public CXDPrintSchemaDoc {
 public:
  explicit CXDPrintCapabilitiesDoc(const xml::Document& doc)
      : CXDPrintSchemaDoc(u"PrintCapabilities", doc) {}
};

// The canonical text of dom as saved and loaded again: a change that does not
// survive a reload (an undeclared prefix, a broken name) fails here.
inline std::string reloaded_canonical(const xml::Document& dom) {
  const std::u16string text = dom.xml();
  auto again = xml::Document::create();
  const Status loaded = again.loadXML(text);
  EXPECT_TRUE(loaded) << (loaded ? "" : loaded.error().message) << "\n" << platform::to_utf8(text);
  return loaded ? canonical_xml(again) : std::string();
}

inline std::string utf8_of(const WCHAR* s) {
  return s ? platform::to_utf8(s) : "<null>";
}

}  // namespace testing_support
