// The PrintTicket fixtures under tests/fixtures/printticket/, loaded into DOMs.
#pragma once

#include <gtest/gtest.h>
#include <platform/xml_dom.h>

#include <filesystem>

#include "xd_exception.h"

namespace testing_support {

inline platform::xml::Document load_ticket_fixture(const char* name) {
  auto doc = platform::xml::Document::create();
  const auto path =
      std::filesystem::path(PRINTHOST_SOURCE_DIR) / "tests/fixtures/printticket" / name;
  const Status loaded = doc.load(path);
  EXPECT_TRUE(loaded) << name << ": " << (loaded ? "" : loaded.error().message);
  return doc;
}

inline platform::xml::Document parse_ticket(std::u16string_view text) {
  auto doc = platform::xml::Document::create();
  const Status loaded = doc.loadXML(text);
  EXPECT_TRUE(loaded) << (loaded ? "" : loaded.error().message);
  return doc;
}

// The HRESULT a constructor throws, S_OK when it does not.
template <class Doc>
HRESULT construction_hr(const platform::xml::Document& dom) {
  try {
    Doc doc(dom);
    return S_OK;
  } catch (const CXDException& e) {
    return e.hr;
  }
}

}  // namespace testing_support
