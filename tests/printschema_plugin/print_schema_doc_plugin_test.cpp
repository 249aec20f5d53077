/*
 * Checks how the plug-in's document object treats namespace prefixes, from construction to the
 * first write. Constructing it only reads the declarations on the ticket and keeps each prefix
 * with its colon, or an empty one. A declaration for the kCorvid namespace is added later, when a
 * creator first needs it, and is then reused. The tables run this over tickets with usual,
 * renamed, absent and clashing prefixes. The last tests cover construction failures and which
 * kinds of root AppendToRoot accepts.
 */
#include <gtest/gtest.h>
#include <platform/text.h>

#include "plugin_fixtures.h"

namespace {

using testing_support::PluginTicketDoc;
using testing_support::construction_hr;
using testing_support::load_ticket_fixture;
using testing_support::parse_ticket;
namespace ns = xd_namespaces;

// A null pointer becomes "<null>", so the rows that expect "" also require a prefix getter to
// return a real, empty string.
std::string utf8(const WCHAR* s) {
  return s ? platform::to_utf8(s) : "<null>";
}

// A ticket with the framework under p0 and the given extra declarations.
xml::Document p0_ticket(std::u16string_view declarations) {
  // The declarations go into the start tag unchanged, so they have to be whole attributes. An
  // empty argument leaves a ticket that declares only p0.
  std::u16string text = u"<p0:PrintTicket xmlns:p0=\"";
  text += ns::kPrintSchemaFramework;
  text += u"\" ";
  text += declarations;
  text += u" version=\"1\"/>";
  return parse_ticket(text);
}

// Gives xmlns:zq="urn:other" for zq and urn:other. Nothing is escaped, so the URI must hold no
// quote, ampersand or less-than sign.
std::u16string declares(std::u16string_view prefix, std::u16string_view uri) {
  return u"xmlns:" + std::u16string(prefix) + u"=\"" + std::u16string(uri) + u"\"";
}

TEST(PluginPrintSchemaDoc, LearnsPrefixesAndDeclaresNothing) {
  const struct {
    const char* name;
    xml::Document dom;
    const char* psf;
    const char* psk;
    const char* zqdm;
    const char* zq;
  } rows[] = {
      {"standard.xml", load_ticket_fixture("standard.xml"), "psf:", "psk:", "zqdm:", "zq:"},
      {"no_private.xml", load_ticket_fixture("no_private.xml"), "psf:", "psk:", "", ""},
      // The framework under another prefix: the Corvid prefix is still the
      // ticket's own, and a ticket without it has none.
      {"alternate_prefix.xml", load_ticket_fixture("alternate_prefix.xml"), "p0:", "ns0001:", "dm:", ""},
      {"Corvid as c under framework p0", p0_ticket(declares(u"c", ns::kCorvid)), "p0:", "", "", "c:"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // Counted before the document object exists. Namespace declarations are attributes of the
    // root, so an equal count afterwards shows that the constructor added none.
    const long attributes = r.dom.documentElement().attributes().length();
    PluginTicketDoc doc(r.dom);
    EXPECT_EQ(utf8(doc.psf_prefix()), r.psf);
    EXPECT_EQ(utf8(doc.psk_prefix()), r.psk);
    EXPECT_EQ(utf8(doc.zqdm_prefix()), r.zqdm);
    EXPECT_EQ(utf8(doc.zq_prefix()), r.zq);
    EXPECT_EQ(r.dom.documentElement().attributes().length(), attributes);
  }
}

TEST(PluginPrintSchemaDoc, CorvidWritersUseOrDeclareTheTicketsPrefix) {
  const struct {
    const char* name;
    xml::Document dom;
    // Written without its colon. When the ticket already binds zq to another URI, the writer must
    // not rebind it and takes zq0 instead.
    const char* prefix;  // what the written names carry
  } rows[] = {
      {"declared as c", p0_ticket(declares(u"c", ns::kCorvid)), "c"},
      {"not declared", p0_ticket(u""), "zq"},
      {"not declared, zq taken", p0_ticket(declares(u"zq", u"urn:other")), "zq0"},
      {"URI only on an ordinary attribute", load_ticket_fixture("corvid_as_attribute.xml"), "zq"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    PluginTicketDoc doc(r.dom);
    xml::Node feature, option;
    // Declares the prefix before it builds the names, so both names already carry it while the
    // feature is still outside the tree.
    ASSERT_EQ(doc.CreateZQFeatureOption(u"JobZQStamp", u"On", &feature, &option), S_OK);
    ASSERT_EQ(doc.AppendToRoot(feature, TRUE), S_OK);
    const std::string prefix = r.prefix;
    EXPECT_EQ(utf8(doc.zq_prefix()), prefix + ":");
    EXPECT_EQ(utf8(feature.getAttribute(u"name")->c_str()), prefix + ":JobZQStamp");
    EXPECT_EQ(utf8(option.getAttribute(u"name")->c_str()), prefix + ":On");
    // The prefix the names use is bound to the Corvid namespace where they stand.
    const auto bound = r.dom.documentElement().getAttribute(u"xmlns:" + platform::to_utf16(prefix));
    // Without this binding the names would carry a prefix that means nothing once the ticket is
    // saved.
    ASSERT_TRUE(bound);
    EXPECT_EQ(utf8(bound->c_str()), utf8(ns::kCorvid));
    // A second feature reuses the declaration.
    const long attributes = r.dom.documentElement().attributes().length();
    ASSERT_EQ(doc.CreateZQFeature(u"JobZQOther", &feature, &option), S_OK);
    EXPECT_EQ(r.dom.documentElement().attributes().length(), attributes);
  }
  // Bad arguments declare nothing.
  auto dom = p0_ticket(u"");
  PluginTicketDoc doc(dom);
  xml::Node feature, option;
  EXPECT_EQ(doc.CreateZQFeature(nullptr, &feature, &option), E_INVALIDARG);
  EXPECT_EQ(doc.CreateZQFeatureOption(u"JobZQStamp", u"On", nullptr, &option), E_POINTER);
  // The arguments are checked before anything is declared, so a refused call leaves no stray
  // declaration on the ticket.
  EXPECT_FALSE(dom.documentElement().getAttribute(u"xmlns:zq"));
  EXPECT_EQ(utf8(doc.zq_prefix()), "");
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
    EXPECT_EQ(construction_hr<PluginTicketDoc>(r.dom), r.hr);
  }
  PluginTicketDoc doc(load_ticket_fixture("corvid_as_attribute.xml"));
  // The namespace URI as the value of an ordinary attribute is not a declaration, so the object is
  // built but has no prefix to offer.
  EXPECT_EQ(utf8(doc.zq_prefix()), "");
}

TEST(PluginPrintSchemaDoc, AppendToTicketOrCapabilitiesRoot) {
  auto dom = load_ticket_fixture("capabilities.xml");
  CXDPrintCapsDoc doc(dom);
  xml::Node feature, option;
  ASSERT_EQ(
      doc.CreatePskFeatureOption(u"PageMediaType", u"Plain", kNamespacePsk, &feature, &option),
      S_OK);
  EXPECT_EQ(doc.AppendToRoot(feature, TRUE), S_FALSE);  // no PrintTicket root here
  // The same feature can be appended after the refused call, because S_FALSE left it unattached.
  EXPECT_EQ(doc.AppendToRoot(feature, FALSE), S_OK);
  EXPECT_TRUE(dom.documentElement().lastChild() == feature);
  EXPECT_EQ(doc.AppendToRoot(xml::Node(), FALSE), E_POINTER);

  auto ticket_dom = load_ticket_fixture("standard.xml");
  PluginTicketDoc ticket(ticket_dom);
  ASSERT_EQ(ticket.CreateZQdmFeature(u"PageZQdmRotate180", &feature, &option), S_OK);
  EXPECT_EQ(ticket.AppendToRoot(feature, TRUE), S_OK);
  EXPECT_TRUE(ticket_dom.documentElement().lastChild() == feature);
}

}  // namespace
