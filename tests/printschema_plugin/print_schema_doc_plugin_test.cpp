#include <gtest/gtest.h>
#include <platform/text.h>

#include "plugin_fixtures.h"

namespace {

using testing_support::CXDPrintCapabilitiesDoc;
using testing_support::construction_hr;
using testing_support::load_ticket_fixture;
namespace ns = xd_namespaces;

std::string utf8(const WCHAR* s) {
  return s ? platform::to_utf8(s) : "<null>";
}

TEST(PluginPrintSchemaDoc, LearnsPrefixesAndDeclaresNothing) {
  const struct {
    const char* fixture;
    const char* psf;
    const char* psk;
    const char* zqdm;
    const char* zq;
  } rows[] = {
      {"standard.xml", "psf:", "psk:", "zqdm:", "zq:"},
      {"no_private.xml", "psf:", "psk:", "", ""},
      // Once the selection binds p0, the Corvid search cannot select the root
      // through psf and the Corvid prefix takes its usual spelling.
      {"alternate_prefix.xml", "p0:", "ns0001:", "dm:", "zq:"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.fixture);
    auto dom = load_ticket_fixture(r.fixture);
    const long attributes = dom.documentElement().attributes().length();
    CXDPrintTicketDoc doc(dom);
    EXPECT_EQ(utf8(doc.psf_prefix()), r.psf);
    EXPECT_EQ(utf8(doc.psk_prefix()), r.psk);
    EXPECT_EQ(utf8(doc.zqdm_prefix()), r.zqdm);
    EXPECT_EQ(utf8(doc.zq_prefix()), r.zq);
    EXPECT_EQ(dom.documentElement().attributes().length(), attributes);
  }
}

TEST(PluginPrintSchemaDoc, Construction) {
  const struct {
    const char* name;
    xml::Document dom;
    HRESULT hr;
  } rows[] = {
      {"no DOM", xml::Document(), E_PENDING},
      {"framework as default namespace", load_ticket_fixture("default_namespace.xml"), E_FAIL},
      // The Corvid search failing is not fatal in this build.
      {"Corvid URI on an ordinary attribute", load_ticket_fixture("corvid_as_attribute.xml"), S_OK},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(construction_hr<CXDPrintTicketDoc>(r.dom), r.hr);
  }
  CXDPrintTicketDoc doc(load_ticket_fixture("corvid_as_attribute.xml"));
  EXPECT_EQ(utf8(doc.zq_prefix()), "zq:");
}

TEST(PluginPrintSchemaDoc, AppendToTicketOrCapabilitiesRoot) {
  auto dom = load_ticket_fixture("capabilities.xml");
  CXDPrintCapabilitiesDoc doc(dom);
  xml::Node feature, option;
  ASSERT_EQ(
      doc.CreatePskFeatureOption(u"PageMediaType", u"Plain", kNamespacePsk, &feature, &option),
      S_OK);
  EXPECT_EQ(doc.AppendToRoot(feature, TRUE), S_FALSE);  // no PrintTicket root here
  EXPECT_EQ(doc.AppendToRoot(feature, FALSE), S_OK);
  EXPECT_TRUE(dom.documentElement().lastChild() == feature);
  EXPECT_EQ(doc.AppendToRoot(xml::Node(), FALSE), E_POINTER);

  auto ticket_dom = load_ticket_fixture("standard.xml");
  CXDPrintTicketDoc ticket(ticket_dom);
  ASSERT_EQ(ticket.CreateZQdmFeature(u"PageZQdmRotate180", &feature, &option), S_OK);
  EXPECT_EQ(ticket.AppendToRoot(feature, TRUE), S_OK);
  EXPECT_TRUE(ticket_dom.documentElement().lastChild() == feature);
}

}  // namespace
