// What the tests of the plug-in's document share: its ticket document and
// the canonical text of a document's XML (a wrapper's changes are checked on
// the text the document would be saved as, reloaded).
#pragma once

#include <gtest/gtest.h>
#include <platform/text.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "canonical_xml.h"
#include "support/golden.h"
#include "print_caps_doc.h"
#include "print_schema_doc.h"
#include "ticket_fixtures.h"

namespace testing_support {

// The ticket document as the plug-in constructs it.
class PluginTicketDoc : public CXDPrintTicketDoc {
 public:
  explicit PluginTicketDoc(const xml::Document& doc) : CXDPrintTicketDoc(doc, PrintSchemaUse::Plugin) {}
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

// The canonical text of an XML file.
inline std::string canonical_of_file(const std::filesystem::path& p) {
  auto dom = xml::Document::create();
  const Status loaded = dom.load(p);
  EXPECT_TRUE(loaded) << p << ": " << (loaded ? "" : loaded.error().message);
  return canonical_xml(dom);
}

// Expects dom, saved and reloaded, to be the document of the golden file
// expected. With PRINTHOST_UPDATE_GOLDEN=1 a writable golden file is first
// replaced by dom; read every changed file before committing it.
inline void expect_golden(const xml::Document& dom, const std::filesystem::path& expected,
                          bool writable) {
  if (writable && updating_goldens())
    std::ofstream(expected, std::ios::binary) << platform::to_utf8(dom.xml());
  EXPECT_EQ(reloaded_canonical(dom), canonical_of_file(expected)) << expected;
}

inline std::string utf8_of(const WCHAR* s) {
  return s ? platform::to_utf8(s) : "<null>";
}

}  // namespace testing_support
