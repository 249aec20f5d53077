// The plug-in's element and value creators, prefix getters, root element,
// namespace tokens and name queries, on small tickets.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "plugin_fixtures.h"

namespace {

namespace ns = xd_namespaces;
using testing_support::PluginTicketDoc;
using testing_support::load_ticket_fixture;
using testing_support::utf8_of;

// A null BSTR shows as "<null>", so the checks below that expect "" demand an allocated, empty
// string.
std::string utf8(BSTR s) {
  return s ? platform::to_utf8(std::u16string_view(s, SysStringLen(s))) : "<null>";
}

// Keeps a node without a name attribute apart from one whose name is empty. NewOption with an
// empty name has to give the former.
std::string name_of(const xml::Node& n) {
  const auto name = n.getAttribute(u"name");
  return name ? platform::to_utf8(*name) : "<none>";
}

// A node that a creator must leave alone or clear.
xml::Node sentinel(const xml::Document& dom) {
  // The root element serves because it is a real node: a cleared output is null and a created one
  // is a different node, so all three outcomes can be told apart.
  return dom.documentElement();
}

// The creators do not agree on bad arguments, and callers can depend on each one's habit. An empty
// name clears the output in NewFeature but leaves it alone in NewParameterInit, and NewOption
// accepts it and makes an option without a name.
TEST(PluginCreators, NameTheirElementsAndCheckTheirArguments) {
  auto standard = load_ticket_fixture("standard.xml");
  auto bare = load_ticket_fixture("no_private.xml");
  PluginTicketDoc doc(standard), bare_doc(bare);
  using Create = std::function<HRESULT(xml::Node*)>;
  enum Out { Made, Cleared, Untouched };
  // The property rows show how a prefix is chosen. A name that contains DisplayName gets psk:,
  // while SelectionType gets psf:. NewPropertyInNamespace uses the prefix the ticket binds to the
  // URI, zq: for kCorvid, and falls back to zqdm: when the ticket does not declare that URI.
  const struct {
    const char* name;
    Create create;
    HRESULT hr;
    Out out;
    // Read only for Made rows, so the others can leave it and the attribute null.
    const char* element = nullptr;
    const char* attribute = nullptr;  // "<none>": no name attribute
  } rows[] = {
      {"feature", [&](xml::Node* o) { return doc.NewFeature(u"JobZQdmX", o); }, S_OK, Made,
       "psf:Feature", "zqdm:JobZQdmX"},
      {"feature, empty name", [&](xml::Node* o) { return doc.NewFeature(u"", o); }, E_INVALIDARG,
       Cleared},
      {"feature, null out", [&](xml::Node*) { return doc.NewFeature(u"X", nullptr); }, E_POINTER,
       Untouched},
      // A ticket without the Devmode namespace names the Feature without prefix.
      {"feature, no Devmode namespace",
       [&](xml::Node* o) { return bare_doc.NewFeature(u"JobZQdmPrintQualityColorMode", o); }, S_OK,
       Made, "psf:Feature", "JobZQdmPrintQualityColorMode"},
      {"option", [&](xml::Node* o) { return doc.NewOption(u"ON", o); }, S_OK, Made, "psf:Option",
       "zqdm:ON"},
      {"option, empty name", [&](xml::Node* o) { return doc.NewOption(u"", o); }, S_OK, Made,
       "psf:Option", "<none>"},
      {"option, null name", [&](xml::Node* o) { return doc.NewOption(nullptr, o); }, S_OK, Made,
       "psf:Option", "<none>"},
      {"option, null out", [&](xml::Node*) { return doc.NewOption(u"ON", nullptr); }, E_INVALIDARG,
       Untouched},
      {"parameter ref", [&](xml::Node* o) { return doc.NewParameterRef(u"PRef", o); }, S_OK, Made,
       "psf:ParameterRef", "zqdm:PRef"},
      {"parameter ref, empty name", [&](xml::Node* o) { return doc.NewParameterRef(u"", o); },
       E_INVALIDARG, Cleared},
      {"parameter init", [&](xml::Node* o) { return doc.NewParameterInit(u"PRef", o); }, S_OK, Made,
       "psf:ParameterInit", "zqdm:PRef"},
      {"parameter init, empty name", [&](xml::Node* o) { return doc.NewParameterInit(u"", o); },
       E_INVALIDARG, Untouched},
      {"parameter def", [&](xml::Node* o) { return doc.NewParameterDef(u"P", o); }, S_OK, Made,
       "psf:ParameterDef", "zqdm:P"},
      {"parameter def, null name", [&](xml::Node* o) { return doc.NewParameterDef(nullptr, o); },
       E_POINTER, Untouched},
      {"parameter def, empty name", [&](xml::Node* o) { return doc.NewParameterDef(u"", o); },
       E_INVALIDARG, Cleared},
      {"scored property", [&](xml::Node* o) { return doc.NewScoredProperty(u"S", o); }, S_OK, Made,
       "psf:ScoredProperty", "zqdm:S"},
      {"scored property, empty name", [&](xml::Node* o) { return doc.NewScoredProperty(u"", o); },
       E_INVALIDARG, Cleared},
      {"property DisplayName", [&](xml::Node* o) { return doc.NewProperty(u"DisplayName", o); },
       S_OK, Made, "psf:Property", "psk:DisplayName"},
      {"property containing DisplayName",
       [&](xml::Node* o) { return doc.NewProperty(u"ZQdmDisplayNameText", o); }, S_OK, Made,
       "psf:Property", "psk:ZQdmDisplayNameText"},
      {"property SelectionType", [&](xml::Node* o) { return doc.NewProperty(u"SelectionType", o); },
       S_OK, Made, "psf:Property", "psf:SelectionType"},
      {"property, empty name", [&](xml::Node* o) { return doc.NewProperty(u"", o); }, E_INVALIDARG,
       Cleared},
      {"property in Corvid namespace",
       [&](xml::Node* o) { return doc.NewPropertyInNamespace(u"Mode", ns::kCorvid, o); }, S_OK,
       Made, "psf:Property", "zq:Mode"},
      {"property in an undeclared namespace",
       [&](xml::Node* o) { return doc.NewPropertyInNamespace(u"Mode", u"urn:nowhere", o); }, S_OK,
       Made, "psf:Property", "zqdm:Mode"},
      {"property in namespace, empty uri",
       [&](xml::Node* o) { return doc.NewPropertyInNamespace(u"Mode", u"", o); }, E_INVALIDARG,
       Cleared},
      {"property in namespace, null out",
       [&](xml::Node*) { return doc.NewPropertyInNamespace(u"Mode", ns::kCorvid, nullptr); },
       E_POINTER, Untouched},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // Seeded afresh for each row, so a node made by the row before cannot pass for this row's
    // result.
    xml::Node out = sentinel(standard);
    EXPECT_EQ(r.create(&out), r.hr);
    switch (r.out) {
      case Made:
        // Stops the test here, because the checks that follow call methods on the node.
        ASSERT_TRUE(out);
        EXPECT_EQ(platform::to_utf8(out.nodeName()), r.element);
        // The prefix in the node's name is only text. This checks that the element really belongs
        // to the framework namespace.
        EXPECT_EQ(platform::to_utf8(out.namespaceURI()), platform::to_utf8(ns::kPrintSchemaFramework));
        EXPECT_EQ(name_of(out), r.attribute);
        EXPECT_FALSE(out.parentNode());  // made, not inserted
        break;
      case Cleared:
        EXPECT_FALSE(out);
        break;
      case Untouched:
        // The root is still the same node at this point, since the creators insert nothing into
        // the document. In the null out rows the lambda does not pass this output on, so there
        // only the result code tells anything.
        EXPECT_TRUE(out == sentinel(standard));
        break;
    }
  }
}

// Each value is checked in three parts: the element, its xsi:type and its text. The smallest
// integer is included because its magnitude, 2147483648, does not fit in an int32_t, which breaks
// a conversion that negates first.
TEST(PluginCreators, TypedValues) {
  auto dom = load_ticket_fixture("standard.xml");
  PluginTicketDoc doc(dom);
  using Create = std::function<HRESULT(xml::Node*)>;
  const struct {
    const char* name;
    Create create;
    HRESULT hr;
    const char* type;  // nullptr: no element
    // 2.5 is exact in a float, so with no decimals it is a true tie and goes to the even
    // neighbour, giving "2" and not "3". With two decimals it is padded to "2.50".
    const char* text = nullptr;
  } rows[] = {
      {"integer", [&](xml::Node* o) { return doc.NewIntValue(-1, o); }, S_OK, "xsd:integer", "-1"},
      {"smallest integer", [&](xml::Node* o) { return doc.NewIntValue(INT32_MIN, o); }, S_OK,
       "xsd:integer", "-2147483648"},
      {"string", [&](xml::Node* o) { return doc.NewStringValue(u"a < b", o); }, S_OK, "xsd:string",
       "a < b"},
      {"null string", [&](xml::Node* o) { return doc.NewStringValue(nullptr, o); }, S_OK,
       "xsd:string", ""},
      {"decimal", [&](xml::Node* o) { return doc.NewDecimalValue(2.5f, o, 2); }, S_OK,
       "xsd:decimal", "2.50"},
      {"decimal, no decimals", [&](xml::Node* o) { return doc.NewDecimalValue(2.5f, o, 0); }, S_OK,
       "xsd:decimal", "2"},
      {"decimal, negative decimals", [&](xml::Node* o) { return doc.NewDecimalValue(2.5f, o, -1); },
       E_INVALIDARG, nullptr},
      {"QName", [&](xml::Node* o) { return doc.NewQNameValue(u"psk:ISOA4", o); }, S_OK, "xsd:QName",
       "psk:ISOA4"},
      {"QName, empty", [&](xml::Node* o) { return doc.NewQNameValue(u"", o); }, E_INVALIDARG,
       nullptr},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // Starts as a real node, so the failing rows show that the creator cleared its output.
    xml::Node out = dom.documentElement();
    EXPECT_EQ(r.create(&out), r.hr);
    if (!r.type) {
      EXPECT_FALSE(out);
      continue;
    }
    ASSERT_TRUE(out);
    EXPECT_EQ(platform::to_utf8(out.nodeName()), "psf:Value");
    // Looks the attribute up by local name and namespace, so it is found only if it is bound to
    // the schema instance URI. The prefix it was written with is checked separately below.
    const xml::Node type = out.attributes().getQualifiedItem(u"type", ns::kXmlSchemaInstance);
    ASSERT_TRUE(type);
    EXPECT_EQ(platform::to_utf8(type.nodeName()), "xsi:type");
    EXPECT_EQ(platform::to_utf8(type.text()), r.type);
    // Compares the text as a reader of the DOM sees it, so a < b is expected with its plain sign
    // and not as an entity.
    EXPECT_EQ(platform::to_utf8(out.text()), r.text);
  }
  EXPECT_EQ(doc.NewIntValue(1, nullptr), E_INVALIDARG);
  EXPECT_EQ(doc.NewStringValue(u"x", nullptr), E_INVALIDARG);
  EXPECT_EQ(doc.NewDecimalValue(1.0f, nullptr, 2), E_INVALIDARG);
  // The odd one out: a null output is E_POINTER here and E_INVALIDARG in the other three value
  // creators.
  EXPECT_EQ(doc.NewQNameValue(u"x", nullptr), E_POINTER);
}

// A token is replaced by the ticket's own prefix with its colon, so %s{NS(mspsk)}ISOA4 becomes
// psk:ISOA4. When the ticket does not declare the namespace, the token disappears and leaves the
// bare name Tray1. Text that lacks the %s or uses an unknown key is passed through unchanged.
TEST(PluginNamespaceTokens, ExpandEveryTokenOfEveryKind) {
  auto standard = load_ticket_fixture("standard.xml");
  auto bare = load_ticket_fixture("no_private.xml");
  PluginTicketDoc doc(standard), bare_doc(bare);
  const struct {
    const char* name;
    // A pointer, so that a row can choose the ticket whose prefixes are used.
    PluginTicketDoc* doc;
    const char16_t* text;
    const char* want;
  } rows[] = {
      {"keywords", &doc, u"%s{NS(mspsk)}ISOA4", "psk:ISOA4"},
      // A text with two kinds gets both: none is left for a ticket to carry.
      {"framework and keywords", &doc, u"%s{NS(mspsf)}Feature %s{NS(mspsk)}ISOA4",
       "psf:Feature psk:ISOA4"},
      {"all six", &doc,
       u"%s{NS(mspsf)}|%s{NS(w3xsi)}|%s{NS(w3xs)}|%s{NS(mspsk)}|%s{NS(zqpsd)}|%s{NS(zqpse)}",
       "psf:|xsi:|xsd:|psk:|zqdm:|zq:"},
      {"every occurrence", &doc, u"%s{NS(zqpsd)}A,%s{NS(zqpsd)}B", "zqdm:A,zqdm:B"},
      {"no token", &doc, u"ISOA4", "ISOA4"},
      {"empty", &doc, u"", ""},
      {"null", &doc, nullptr, ""},
      {"undeclared namespace", &bare_doc, u"%s{NS(zqpsd)}Tray1", "Tray1"},
      {"near misses stay", &doc, u"%s{NS(other)} {NS(mspsk)}", "%s{NS(other)} {NS(mspsk)}"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // Starts with text, so the rows that expect "" show that an empty result was stored and not
    // merely left over.
    Bstr out(u"old");
    EXPECT_EQ(r.doc->ExpandNamespaceTokens(r.text, out.put()), S_OK);
    EXPECT_EQ(utf8(out.get()), r.want);
  }
  BSTR out = SysAllocString(u"old");  // replaced and freed
  // The byte E9 on its own is not valid UTF-8. The narrow text is read as single-byte text, in
  // which it stands for U+00E9, and comes out as two bytes in the UTF-8 comparison.
  EXPECT_EQ(doc.ExpandNamespaceTokensA("%s{NS(mspsk)}Caf\xe9", &out), S_OK);
  EXPECT_EQ(utf8(out), "psk:Caf\u00e9");
  // Reuses the same BSTR, which still holds the first result, so a null input has to replace that
  // with an empty string.
  EXPECT_EQ(doc.ExpandNamespaceTokensA(nullptr, &out), S_OK);
  EXPECT_EQ(utf8(out), "");
  SysFreeString(out);
  EXPECT_EQ(doc.ExpandNamespaceTokens(u"x", nullptr), E_POINTER);
  EXPECT_EQ(doc.ExpandNamespaceTokensA("x", nullptr), E_POINTER);
}

TEST(PluginDocument, PrefixGettersAndRootElement) {
  auto standard = load_ticket_fixture("standard.xml");
  auto bare = load_ticket_fixture("no_private.xml");
  auto caps = load_ticket_fixture("capabilities.xml");
  PluginTicketDoc doc(standard), bare_doc(bare);
  CXDPrintCapsDoc caps_doc(caps);

  BSTR prefix = SysAllocString(u"old");  // replaced and freed
  EXPECT_EQ(doc.GetKeywordsPrefix(&prefix), S_OK);
  EXPECT_EQ(utf8(prefix), "psk:");
  // A ticket without the Devmode namespace is not an error. The empty prefix lets callers join
  // prefix and name as usual and get a bare name, as in the feature row for this ticket above.
  EXPECT_EQ(bare_doc.GetDevmodePrefix(&prefix), S_OK);
  EXPECT_EQ(utf8(prefix), "");
  SysFreeString(prefix);
  EXPECT_EQ(doc.GetDevmodePrefix(nullptr), E_POINTER);

  xml::Node root;
  // TRUE asks for a PrintTicket root in particular, while FALSE takes the capabilities root as
  // well.
  EXPECT_EQ(doc.GetRootElement(&root, TRUE), S_OK);
  EXPECT_TRUE(root == standard.documentElement());
  EXPECT_EQ(caps_doc.GetRootElement(&root, FALSE), S_OK);
  EXPECT_TRUE(root == caps.documentElement());
  // No PrintTicket root in capabilities: S_FALSE and the output kept.
  EXPECT_EQ(caps_doc.GetRootElement(&root, TRUE), S_FALSE);
  // The variable still holds the root from the FALSE call, which is how a kept output can be seen.
  EXPECT_TRUE(root == caps.documentElement());

  // The page-settings Feature takes the root's place wherever it lies.
  xml::Node page, option;
  ASSERT_EQ(doc.NewFeature(u"PageZQdm", &page), S_OK);
  ASSERT_EQ(doc.NewOption(u"ON", &option), S_OK);
  ASSERT_TRUE(option.appendChild(page));
  // Puts the Feature three levels below the root, inside the option. The document object was built
  // before this, so the next call has to search the tree as it stands now and not a root
  // remembered at construction.
  ASSERT_TRUE(standard.documentElement().firstChild().appendChild(option));
  EXPECT_EQ(doc.GetRootElement(&root, TRUE), S_OK);
  EXPECT_TRUE(root == page);
}

TEST(PluginQueries, SelectAndRemoveByName) {
  auto dom = load_ticket_fixture("standard.xml");
  PluginTicketDoc doc(dom);
  xml::NodeList list;
  // One Feature of that name inside another and one at the root.
  EXPECT_EQ(doc.SelectNamedNodes(ns::kDevmode, u"PageZQdmNin1Border", u"Feature", &list), S_OK);
  // Two matches show that the search covers the whole tree and not just the root's children.
  EXPECT_EQ(list.length(), 2);
  EXPECT_EQ(name_of(list.nextNode()), "zqdm:PageZQdmNin1Border");
  // Callers give a namespace URI and a name without prefix; the query supplies the prefix the
  // ticket uses for that URI.
  EXPECT_EQ(doc.SelectNamedNodes(ns::kCorvid, u"PageFilterInsertPageType", u"Feature", &list), S_OK);
  EXPECT_EQ(list.length(), 1);
  // Spoils one argument at a time: empty namespace, empty name, null element. Selecting and
  // removing have to refuse the same input.
  for (const auto& args : {std::array<const WCHAR*, 3>{u"", u"A", u"Feature"},
                           std::array<const WCHAR*, 3>{ns::kDevmode, u"", u"Feature"},
                           std::array<const WCHAR*, 3>{ns::kDevmode, u"A", nullptr}}) {
    EXPECT_EQ(doc.SelectNamedNodes(args[0], args[1], args[2], &list), E_INVALIDARG);
    EXPECT_EQ(doc.RemoveNamedNodes(args[0], args[1], args[2]), E_INVALIDARG);
  }
  EXPECT_EQ(doc.SelectNamedNodes(ns::kDevmode, u"A", u"Feature", nullptr), E_INVALIDARG);

  auto bare = load_ticket_fixture("no_private.xml");
  PluginTicketDoc bare_doc(bare);
  const std::u16string before = bare.xml();
  EXPECT_EQ(bare_doc.SelectNamedNodes(ns::kDevmode, u"A", u"Feature", &list), S_FALSE);
  // The list held one node from the query before, so a length of 0 shows that it was replaced even
  // though the result is S_FALSE.
  EXPECT_EQ(list.length(), 0);
  EXPECT_EQ(bare_doc.RemoveNamedNodes(ns::kDevmode, u"A", u"Feature"), S_FALSE);
  EXPECT_EQ(bare_doc.RemoveFeaturesContaining(u"JobZQdm"), S_FALSE);
  // Having nothing to remove must leave the ticket exactly as it was.
  EXPECT_EQ(bare.xml(), before);

  // Every name contains the empty string, so accepting it would remove all Features. The three
  // removers that match part of a name refuse it with E_FAIL, not the E_INVALIDARG of
  // RemoveNamedNodes.
  EXPECT_EQ(doc.RemoveFeaturesContaining(u""), E_FAIL);
  EXPECT_EQ(doc.RemoveParameterInitsContaining(nullptr), E_FAIL);
  EXPECT_EQ(doc.RemoveParameterDefsContaining(u""), E_FAIL);
  EXPECT_EQ(doc.RemoveFeaturesContaining(u"NoSuchFeature"), S_FALSE);
  EXPECT_EQ(doc.RemoveNodesNamedWithPrefix(xml::Node(), u"zq"), E_POINTER);
  // A null URI is E_POINTER, while an empty prefix is E_INVALIDARG.
  EXPECT_EQ(doc.DeclareDevmodePrefix(nullptr, u"ns0000"), E_POINTER);
  EXPECT_EQ(doc.DeclareDevmodePrefix(ns::kDevmode, u""), E_INVALIDARG);
}

}  // namespace
