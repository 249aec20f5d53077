// A program without a version block asks for a ticket: no version property,
// and its own name (without extension) gives no name property either.
#include <gtest/gtest.h>
#include <platform/loader.h>

#include <array>

#include "plugin_fixtures.h"

namespace {

TEST(UnversionedProgram, WritesNeitherVersionNorName) {
  std::array<WCHAR, MAX_PATH> path{}, version{u'k', u'e', u'p', u't'};
  ASSERT_EQ(GetParentProcessFileName(path, FALSE), S_OK);
  EXPECT_EQ(GetFileProductVersion(path.data(), version), E_FAIL);
  EXPECT_EQ(platform::to_utf8(version.data()), "kept");

  auto dom = testing_support::load_ticket_fixture("standard.xml");
  const std::u16string before = dom.xml();
  CXDPrintTicketDoc doc(dom);
  doc.AddParentProcessVersionProperty();
  doc.AddParentProcessNameProperty(nullptr);
  EXPECT_EQ(dom.xml(), before);
}

}  // namespace
