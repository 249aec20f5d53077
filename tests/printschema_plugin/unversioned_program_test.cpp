// Programs that ask for a ticket without a usable version: built once without
// a version block, and once (PROGRAM_BLOCK_WITHOUT_PRODUCT_VERSION) with a
// block that holds no ProductVersion text. Neither program's file has an
// extension, so neither gives a name property by itself.
#include <gtest/gtest.h>
#include <platform/loader.h>

#include <array>

#include "plugin_fixtures.h"

namespace {

// One suite name per program, so that both register with CTest.
#ifdef PROGRAM_BLOCK_WITHOUT_PRODUCT_VERSION
#define PROGRAM_SUITE ProgramWithoutProductVersion
#else
#define PROGRAM_SUITE ProgramWithoutVersionBlock
#endif

TEST(PROGRAM_SUITE, WritesWhatTheBlockHolds) {
  std::array<WCHAR, MAX_PATH> path{}, version{u'k', u'e', u'p', u't'};
  ASSERT_EQ(GetParentProcessFileName(path, FALSE), S_OK);

  auto dom = testing_support::load_ticket_fixture("standard.xml");
  const std::u16string before = dom.xml();
  testing_support::PluginTicketDoc doc(dom);
  doc.AddParentProcessVersionProperty();
  doc.AddParentProcessNameProperty(nullptr);
  auto written = dom.selectNodes(u"//*[@name='zqdm:ZQdmParentProcessVersion']");
  ASSERT_TRUE(written);
#ifdef PROGRAM_BLOCK_WITHOUT_PRODUCT_VERSION
  // The program is named, with an empty version.
  EXPECT_EQ(GetFileProductVersion(path.data(), version), S_OK);
  EXPECT_EQ(platform::to_utf8(version.data()), "kept");
  ASSERT_EQ(written->length(), 1);
  const xml::Node value = written->item(0).firstChild();
  ASSERT_TRUE(value);
  EXPECT_EQ(platform::to_utf8(value.nodeName()), "psf:Value");
  EXPECT_EQ(value.getAttribute(u"xsi:type"), u"xsd:string");
  EXPECT_FALSE(value.hasChildNodes());
#else
  EXPECT_EQ(GetFileProductVersion(path.data(), version), E_FAIL);
  EXPECT_EQ(written->length(), 0);
  EXPECT_EQ(dom.xml(), before);
#endif
}

}  // namespace
