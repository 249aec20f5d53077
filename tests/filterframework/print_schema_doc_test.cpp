/*
 * Checks how CXDPrintTicketDoc wraps a ticket DOM: which prefixes it learns from the root, which
 * namespaces it declares there itself, and how its lookups, factories and removals spell names
 * with those prefixes. The tests load or parse a ticket, build a wrapper over it and often inspect
 * the result through their own xml::Document, which works because both refer to one tree. Prefixes
 * are held with their colon, ready to be put before a local name. The feature and value factories
 * make detached nodes, and AppendToRoot puts them into the ticket. S_FALSE is a result of its own
 * in many calls, so the tests compare exact codes rather than mere success.
 */
#include "print_schema_doc.h"

#include <gtest/gtest.h>
#include <platform/text.h>

#include <memory>
#include <string>

#include "ticket_fixtures.h"
#include "xpath_builder.h"

namespace {

using testing_support::construction_hr;
using testing_support::load_ticket_fixture;
using testing_support::parse_ticket;
namespace ns = xd_namespaces;

std::string utf8(std::u16string_view s) {
  return platform::to_utf8(s);
}
std::string utf8(const WCHAR* s) {
  // A null string becomes visible text, so a failed comparison can be told from one with an empty
  // prefix, which is a legal result here.
  return s ? platform::to_utf8(s) : "<null>";
}

// The value of the root's declaration "xmlns:" + prefix, or "<none>".
std::string declaration(const xml::Document& dom, std::u16string_view prefix) {
  const auto value = dom.documentElement().getAttribute(u"xmlns:" + std::u16string(prefix));
  return value ? utf8(*value) : "<none>";
}

long count_matches(CXDPrintSchemaDoc& doc, const WCHAR* path) {
  auto list = doc.document().selectNodes(path);
  // A query that fails gives -1, so a path that cannot be evaluated is not mistaken for one that
  // matches nothing.
  return list ? list->length() : -1;
}

TEST(CXDPrintSchemaDoc, LearnsThePrefixesOfAStandardTicket) {
  auto dom = load_ticket_fixture("standard.xml");
  // Counted before the wrapper exists. The wrapper writes its declarations into this same DOM, so
  // one added without need would raise the count.
  const long attributes_before = dom.documentElement().attributes().length();
  CXDPrintTicketDoc doc(dom);
  const struct {
    const WCHAR* got;
    const char* want;
  } rows[] = {{doc.psf_prefix(), "psf:"}, {doc.psk_prefix(), "psk:"}, {doc.zqdm_prefix(), "zqdm:"},
              {doc.zq_prefix(), "zq:"},   {doc.xsi_prefix(), "xsi:"}, {doc.xsd_prefix(), "xsd:"}};
  for (const auto& r : rows) EXPECT_EQ(utf8(r.got), r.want);
  EXPECT_EQ(dom.documentElement().attributes().length(), attributes_before);  // nothing declared
  EXPECT_EQ(utf8(*dom.getProperty(u"SelectionLanguage")), "XPath");
}

TEST(CXDPrintSchemaDoc, AlternateFrameworkPrefix) {
  auto dom = load_ticket_fixture("alternate_prefix.xml");
  CXDPrintTicketDoc doc(dom);
  EXPECT_EQ(utf8(doc.psf_prefix()), "p0:");
  EXPECT_EQ(utf8(doc.psk_prefix()), "ns0001:");
  EXPECT_EQ(utf8(doc.zqdm_prefix()), "dm:");  // nothing declared for the Devmode namespace
  EXPECT_EQ(utf8(doc.xsi_prefix()), "inst:");
  EXPECT_EQ(utf8(doc.xsd_prefix()), "xs:");
  EXPECT_EQ(utf8(doc.zq_prefix()), "zq:");
  EXPECT_EQ(declaration(dom, u"zq"), utf8(ns::kCorvid));
  // The ticket binds the Devmode namespace to dm, and that binding is used as it is. A second one
  // under the usual name zqdm must not appear.
  EXPECT_EQ(declaration(dom, u"zqdm"), "<none>");

  // The prefix searches still find the root after construction.
  Bstr found;
  EXPECT_EQ(doc.FindNamespacePrefix(ns::kCorvid, found.put()), S_OK);
  EXPECT_EQ(utf8(found.get()), "zq:");
  EXPECT_EQ(doc.DeclareNamespace(u"extra", u"urn:extra"), S_OK);
  EXPECT_EQ(declaration(dom, u"extra"), "urn:extra");

  // Paths in the document's own framework prefix select its elements.
  CXDXPathBuilder builder(doc.psf_prefix());
  // Both prefixes come from the wrapper, so the path asks for a p0:Feature whose name is
  // dm:PageZQdmRotate180. Paths with fixed psf: and zqdm: would not fit this ticket.
  ASSERT_EQ(builder.AddFeature(doc.zqdm_prefix(), u"PageZQdmRotate180"), S_OK);
  xml::Node feature;
  EXPECT_EQ(doc.SelectSingleNode(builder.path(), &feature), S_OK);
  EXPECT_EQ(utf8(feature.nodeName()), "p0:Feature");

  // New elements are spelled with the document's prefixes.
  xml::Node scored;
  ASSERT_EQ(doc.CreateZQdmScoredInt(u"Ref", 50, &scored), S_OK);
  EXPECT_EQ(utf8(scored.nodeName()), "p0:ScoredProperty");
  EXPECT_EQ(utf8(*scored.getAttribute(u"name")), "dm:Ref");
  const xml::Node value = scored.firstChild();
  EXPECT_EQ(utf8(value.nodeName()), "p0:Value");
  // The name alone proves little: a node can be spelled p0:Value without belonging to the
  // namespace, so the URI is checked as well.
  EXPECT_EQ(utf8(value.namespaceURI()), utf8(ns::kPrintSchemaFramework));
  // Two prefixes meet here: inst belongs to the attribute's name, xs to its value. An XML writer
  // does not adjust prefixes inside a value, so the wrapper has to put the right one there.
  EXPECT_EQ(utf8(*value.getAttribute(u"inst:type")), "xs:integer");
  EXPECT_EQ(utf8(value.text()), "50");
}

TEST(CXDPrintSchemaDoc, DeclaresMissingPrivateNamespaces) {
  auto dom = load_ticket_fixture("no_private.xml");
  CXDPrintTicketDoc doc(dom);
  EXPECT_EQ(utf8(doc.zq_prefix()), "zq:");
  EXPECT_EQ(utf8(doc.zqdm_prefix()), "zqdm:");
  EXPECT_EQ(declaration(dom, u"zq"), utf8(ns::kCorvid));
  EXPECT_EQ(declaration(dom, u"zqdm"), utf8(ns::kDevmode));
  // Only the two private namespaces are added when they are missing. The XML Schema ones are left
  // out of the ticket and answer with an empty prefix.
  EXPECT_EQ(utf8(doc.xsi_prefix()), "");
  EXPECT_EQ(utf8(doc.xsd_prefix()), "");

  // A second wrapper over the same DOM finds the declarations and adds none.
  const long attributes = dom.documentElement().attributes().length();
  CXDPrintTicketDoc again(dom);
  // Wrapping has to be repeatable: were the declarations not recognised the second time, each new
  // wrapper over a ticket would try to add them again.
  EXPECT_EQ(dom.documentElement().attributes().length(), attributes);

  // An element in the new namespace written into the ticket keeps it.
  xml::Node feature, option;
  ASSERT_EQ(doc.CreateZQdmFeatureOption(u"PageZQdmRotate180", u"ON", &feature, &option), S_OK);
  // The Option is already a child of the Feature, so one append carries both into the ticket.
  ASSERT_EQ(doc.AppendToRoot(u"PrintTicket", feature), S_OK);
  const std::string text = utf8(dom.xml());
  // The expected text has no xmlns inside the new elements: the declarations on the root cover
  // them. A Feature made in the wrong namespace would bring a declaration of its own and not
  // match.
  EXPECT_NE(text.find("<psf:Feature name=\"zqdm:PageZQdmRotate180\"><psf:Option "
                      "name=\"zqdm:ON\"/></psf:Feature>"),
            std::string::npos)
      << text;
}

TEST(CXDPrintSchemaDoc, RefusesTicketsItCannotWrap) {
  // An empty document handle gives E_UNEXPECTED, while a DOM that is there but unsuitable gives
  // E_FAIL. A default namespace is refused too: it has no prefix, and in XPath 1.0 an unprefixed
  // name selects only elements without a namespace.
  const struct {
    const char* name;
    xml::Document dom;
    HRESULT hr;
  } rows[] = {
      {"framework as default namespace", load_ticket_fixture("default_namespace.xml"), E_FAIL},
      {"Corvid URI on an ordinary attribute", load_ticket_fixture("corvid_as_attribute.xml"),
       E_FAIL},
      {"no DOM", xml::Document(), E_UNEXPECTED},
      {"no framework namespace", parse_ticket(u"<PrintTicket xmlns:psk=\"urn:k\"/>"), E_FAIL},
      {"other root", load_ticket_fixture("capabilities.xml"), E_FAIL},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // A constructor has no return value, so the helper supplies the HRESULT with which
    // construction ended.
    EXPECT_EQ(construction_hr<CXDPrintTicketDoc>(r.dom), r.hr);
  }
}

TEST(CXDPrintSchemaDoc, GetPrefix) {
  auto dom = load_ticket_fixture("standard.xml");
  const CXDPrintTicketDoc doc(dom);
  // Indexes 0 to 3 have a prefix. Index 4 passes the range check but has none, hence E_FAIL, while
  // 5 and -1 are out of range and give E_INVALIDARG.
  const struct {
    int index;
    HRESULT hr;
    const char* want;
  } rows[] = {{0, S_OK, "psf:"},          {1, S_OK, "psk:"},    {2, S_OK, "zqdm:"},
              {3, S_OK, "zq:"},           {4, E_FAIL, nullptr}, {5, E_INVALIDARG, nullptr},
              {-1, E_INVALIDARG, nullptr}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.index);
    BSTR prefix = nullptr;
    EXPECT_EQ(doc.GetPrefix(static_cast<NamespaceIndex>(r.index), &prefix), r.hr);
    if (r.want) {
      EXPECT_EQ(utf8(prefix), r.want);
    }
    // SysFreeString accepts null, so the rows that fail need no branch of their own.
    SysFreeString(prefix);
  }
  EXPECT_EQ(doc.GetPrefix(kNamespacePsf, nullptr), E_POINTER);

  // An undeclared keywords namespace still gives an allocated empty prefix.
  auto bare = parse_ticket(
      u"<psf:PrintTicket "
      u"xmlns:psf='http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework'/>");
  const CXDPrintTicketDoc bare_doc(bare);
  BSTR prefix = nullptr;
  EXPECT_EQ(bare_doc.GetPrefix(kNamespacePsk, &prefix), S_OK);
  // This has to come before the length check: SysStringLen gives 0 for null too, so the length
  // alone cannot tell an empty string from none.
  ASSERT_NE(prefix, nullptr);
  EXPECT_EQ(SysStringLen(prefix), 0u);
  SysFreeString(prefix);
}

TEST(CXDPrintSchemaDoc, GetNamespaceIndex) {
  auto dom = load_ticket_fixture("standard.xml");
  const CXDPrintTicketDoc doc(dom);
  // A name without a known prefix counts as a keyword, index 1. The row zqx:Y shows that the colon
  // is part of the comparison: the name starts with zq but not with zq:, so it is not index 3.
  const struct {
    const WCHAR* name;
    int want;
  } rows[] = {{u"psf:PrintTicket", 0}, {u"psk:ISOA4", 1}, {u"zqdm:ON", 2}, {u"zq:BlankPage", 3},
              {u"NoPrefix", 1},        {u"other:X", 1},   {u"zqx:Y", 1}};
  for (const auto& r : rows) {
    SCOPED_TRACE(utf8(r.name));
    // The value -7 is no valid index, so a call that returned S_OK without writing its result
    // would be noticed.
    NamespaceIndex index = static_cast<NamespaceIndex>(-7);
    EXPECT_EQ(doc.GetNamespaceIndex(r.name, &index), S_OK);
    EXPECT_EQ(index, r.want);
  }
  NamespaceIndex untouched = static_cast<NamespaceIndex>(-7);
  EXPECT_EQ(doc.GetNamespaceIndex(u"", &untouched), E_INVALIDARG);
  // A refused name leaves the caller's index alone, so callers must not read it without checking
  // the code.
  EXPECT_EQ(untouched, -7);
  EXPECT_EQ(doc.GetNamespaceIndex(u"psk:X", nullptr), E_POINTER);

  // Without a keywords namespace its empty prefix matches every name.
  auto bare = parse_ticket(
      u"<psf:PrintTicket "
      u"xmlns:psf='http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework'/>");
  const CXDPrintTicketDoc bare_doc(bare);
  NamespaceIndex index{};
  // The wrapper has declared zqdm by itself, yet the answer is the keywords index: the empty
  // prefix is compared before zqdm: and matches first.
  EXPECT_EQ(bare_doc.GetNamespaceIndex(u"zqdm:ON", &index), S_OK);
  EXPECT_EQ(index, kNamespacePsk);
  // The framework prefix is compared earlier still, so psf: names are recognised even here.
  // Changing the order of the comparisons would change both results.
  EXPECT_EQ(bare_doc.GetNamespaceIndex(u"psf:X", &index), S_OK);
  EXPECT_EQ(index, kNamespacePsf);
}

TEST(CXDPrintSchemaDoc, FindNamespacePrefix) {
  auto dom = load_ticket_fixture("standard.xml");
  CXDPrintTicketDoc doc(dom);
  Bstr prefix(u"kept");
  // release() hands the string over to raw, which then owns real text. That shows the difference
  // between a search that finds nothing and keeps the caller's string, and one that succeeds and
  // replaces it.
  BSTR raw = prefix.release();
  EXPECT_EQ(doc.FindNamespacePrefix(u"urn:not-declared", &raw), S_FALSE);
  EXPECT_EQ(utf8(raw), "kept");
  EXPECT_EQ(doc.FindNamespacePrefix(ns::kPrintSchemaKeywords, &raw), S_OK);
  EXPECT_EQ(utf8(raw), "psk:");
  EXPECT_EQ(doc.FindNamespacePrefix(u"", &raw), E_INVALIDARG);
  EXPECT_EQ(doc.FindNamespacePrefix(ns::kCorvid, nullptr), E_POINTER);
  SysFreeString(raw);
}

TEST(CXDPrintSchemaDoc, NodeOperations) {
  auto dom = load_ticket_fixture("standard.xml");
  CXDPrintTicketDoc doc(dom);

  xml::Node node;
  EXPECT_EQ(doc.SelectSingleNode(u"//psf:Feature[@name = \"psk:PageOrientation\"]", &node), S_OK);
  ASSERT_TRUE(node);
  EXPECT_EQ(doc.SelectSingleNode(u"//psf:Feature[@name = \"psk:Absent\"]", &node), S_FALSE);
  // A search without a match also empties the out-parameter, so the node found just before does
  // not linger and pass for a result.
  EXPECT_FALSE(node);
  EXPECT_EQ(doc.SelectSingleNode(u"", &node), E_INVALIDARG);
  EXPECT_EQ(doc.SelectSingleNode(u"//psf:Feature", nullptr), E_POINTER);
  // A prefix unknown to the query is an error, not an empty result. A misspelled prefix therefore
  // shows up instead of looking like an absent Feature.
  EXPECT_EQ(doc.SelectSingleNode(u"//undeclared:Feature", &node), XML_E_XPATH);

  xml::NodeList list;
  EXPECT_EQ(doc.SelectAllByName(u"Feature", &list), S_OK);
  // The number is tied to standard.xml: adding or removing a Feature there means changing it here.
  EXPECT_EQ(list.length(), 10);
  // An empty name gives E_FAIL here, whereas SelectSingleNode answers an empty path with
  // E_INVALIDARG.
  EXPECT_EQ(doc.SelectAllByName(u"", &list), E_FAIL);
  EXPECT_EQ(doc.SelectAllByName(u"Feature", nullptr), E_POINTER);

  // The search for the absent Feature emptied node, so it has to be selected again before its
  // attributes can be read.
  ASSERT_EQ(doc.SelectSingleNode(u"//psf:Feature[@name = \"psk:PageOrientation\"]", &node), S_OK);
  BSTR text = nullptr;
  EXPECT_EQ(doc.GetAttributeText(node, u"name", &text), S_OK);
  EXPECT_EQ(utf8(text), "psk:PageOrientation");
  SysFreeString(text);
  // Cleared after the free, so that the null check below tests what the call did and not a stale
  // pointer.
  text = nullptr;
  EXPECT_EQ(doc.GetAttributeText(node, u"missing", &text), S_FALSE);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(doc.GetAttributeText(node, u"", &text), E_INVALIDARG);
  EXPECT_EQ(doc.GetAttributeText(xml::Node(), u"name", &text), E_POINTER);
  EXPECT_EQ(doc.GetAttributeText(node, u"name", nullptr), E_POINTER);

  // The third argument may be null, but the node, the name and the value may not, as the refused
  // calls below show.
  EXPECT_EQ(doc.SetAttribute(node, u"name", nullptr, u"psk:Renamed"), S_OK);
  EXPECT_EQ(utf8(*node.getAttribute(u"name")), "psk:Renamed");
  // An empty node is E_INVALIDARG here but E_POINTER in GetAttributeText and RemoveNode.
  EXPECT_EQ(doc.SetAttribute(xml::Node(), u"name", nullptr, u"x"), E_INVALIDARG);
  EXPECT_EQ(doc.SetAttribute(node, nullptr, nullptr, u"x"), E_INVALIDARG);
  EXPECT_EQ(doc.SetAttribute(node, u"name", nullptr, nullptr), E_INVALIDARG);

  EXPECT_EQ(doc.RemoveNode(node), S_OK);
  // Removal only detaches the node. The handle stays usable, and a second removal fails because
  // there is no parent left to remove it from.
  EXPECT_FALSE(node.parentNode());
  EXPECT_EQ(doc.RemoveNode(node), E_FAIL);  // no parent any more
  EXPECT_EQ(doc.RemoveNode(xml::Node()), E_POINTER);

  xml::Node element;
  EXPECT_EQ(doc.CreateElement(u"psf:Feature", ns::kPrintSchemaFramework, &element), S_OK);
  EXPECT_EQ(utf8(element.namespaceURI()), utf8(ns::kPrintSchemaFramework));
  // The out-parameter is optional here, unlike in the factories built for features and values,
  // which return E_POINTER for null.
  EXPECT_EQ(doc.CreateElement(u"psf:Feature", ns::kPrintSchemaFramework, nullptr), S_OK);
  EXPECT_EQ(doc.CreateElement(nullptr, ns::kPrintSchemaFramework, &element), E_INVALIDARG);
  EXPECT_EQ(doc.CreateElement(u"psf:Feature", nullptr, &element), E_INVALIDARG);
  // element held a node from the first call, so finding it empty proves that a refused call clears
  // it.
  EXPECT_FALSE(element);
}

TEST(CXDPrintSchemaDoc, AppendToRoot) {
  auto dom = load_ticket_fixture("standard.xml");
  CXDPrintTicketDoc doc(dom);
  xml::Node feature, option;
  ASSERT_EQ(doc.CreatePskFeatureOption(u"PageOrientation", u"Landscape", kNamespacePsk, &feature,
                                       &option),
            S_OK);
  // A root of another name is S_FALSE, not a failure. SUCCEEDED would accept it although nothing
  // was appended, so callers have to compare with S_OK.
  EXPECT_EQ(doc.AppendToRoot(u"PrintCapabilities", feature), S_FALSE);
  EXPECT_FALSE(feature.parentNode());
  EXPECT_EQ(doc.AppendToRoot(u"", feature), E_INVALIDARG);
  EXPECT_EQ(doc.AppendToRoot(u"PrintTicket", xml::Node()), E_POINTER);
  EXPECT_EQ(doc.AppendToRoot(u"PrintTicket", feature), S_OK);
  EXPECT_TRUE(dom.documentElement().lastChild() == feature);
}

TEST(CXDPrintSchemaDoc, FeatureFactories) {
  auto dom = load_ticket_fixture("standard.xml");
  CXDPrintTicketDoc doc(dom);
  struct Made {
    const char* name;
    // Starts as a failure, so a row that no factory call fills in cannot pass the S_OK check
    // below.
    HRESULT hr = E_UNEXPECTED;
    xml::Node feature = {}, option = {};
  };
  Made rows[4] = {
      {"zqdm feature"}, {"zq feature option"}, {"psk feature"}, {"psk feature, zq option"}};
  rows[0].hr = doc.CreateZQdmFeature(u"PageZQdmNin1", &rows[0].feature, &rows[0].option);
  rows[1].hr = doc.CreateZQFeatureOption(u"PageFilterInsertPageType", u"CoverPage",
                                         &rows[1].feature, &rows[1].option);
  rows[2].hr = doc.CreatePskFeature(u"JobCopiesAllDocuments", &rows[2].feature, &rows[2].option);
  // The namespace index applies to the Option alone: the Feature stays psk:PageOutputBin while the
  // Option becomes zq:Auto.
  rows[3].hr = doc.CreatePskFeatureOption(u"PageOutputBin", u"Auto", kNamespaceZq, &rows[3].feature,
                                          &rows[3].option);
  // Matched with rows by position, so both tables must keep the same order and length.
  const struct {
    const char* feature_name;
    const char* option_name;  // null: no name attribute
  } want[] = {{"zqdm:PageZQdmNin1", nullptr},
              {"zq:PageFilterInsertPageType", "zq:CoverPage"},
              {"psk:JobCopiesAllDocuments", nullptr},
              {"psk:PageOutputBin", "zq:Auto"}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(rows[i].name);
    ASSERT_EQ(rows[i].hr, S_OK);
    EXPECT_EQ(utf8(rows[i].feature.nodeName()), "psf:Feature");
    EXPECT_FALSE(rows[i].feature.parentNode());  // not yet in the document
    EXPECT_EQ(utf8(*rows[i].feature.getAttribute(u"name")), want[i].feature_name);
    EXPECT_TRUE(rows[i].feature.firstChild() == rows[i].option);
    EXPECT_EQ(utf8(rows[i].option.nodeName()), "psf:Option");
    const auto option_name = rows[i].option.getAttribute(u"name");
    if (want[i].option_name) {
      // Asserted first because the next line dereferences the value, which is undefined when the
      // attribute is absent.
      ASSERT_TRUE(option_name);
      EXPECT_EQ(utf8(*option_name), want[i].option_name);
    } else {
      EXPECT_FALSE(option_name);
    }
  }

  xml::Node feature, option;
  // Index 4 is the one GetPrefix accepts as in range but has no prefix for. Without one the Option
  // cannot be named, and the Feature must not be handed out half made.
  EXPECT_EQ(doc.CreatePskFeatureOption(u"PageOutputBin", u"Auto", static_cast<NamespaceIndex>(4),
                                       &feature, &option),
            E_FAIL);
  EXPECT_FALSE(feature);
  EXPECT_EQ(doc.CreateZQdmFeature(u"X", nullptr, &option), E_POINTER);
}

TEST(CXDPrintSchemaDoc, ValueFactories) {
  auto dom = load_ticket_fixture("standard.xml");
  CXDPrintTicketDoc doc(dom);
  const struct {
    const char* name;
    // The factories take different arguments. Lambdas without captures convert to this one pointer
    // type, so a single loop can check them all.
    HRESULT (*make)(CXDPrintTicketDoc&, xml::Node*);
    const char* element;
    const char* element_name;
    const char* type;  // null: no Value child
    const char* text;
  } rows[] = {
      {"psk scored property",
       [](CXDPrintTicketDoc& d, xml::Node* o) {
         return d.CreatePskScoredProperty(u"MediaSizeWidth", o);
       },
       "psf:ScoredProperty", "psk:MediaSizeWidth", nullptr, nullptr},
      {"zqdm scored property",
       [](CXDPrintTicketDoc& d, xml::Node* o) { return d.CreateZQdmScoredProperty(u"Ref", o); },
       "psf:ScoredProperty", "zqdm:Ref", nullptr, nullptr},
      {"psk scored value",
       [](CXDPrintTicketDoc& d, xml::Node* o) {
         // The type name gets its xsd: prefix from the factory, but the value is stored as passed,
         // so a caller has to prefix a QName value itself.
         return d.CreatePskScoredValue(u"X", u"QName", u"psk:ISOA4", o);
       },
       "psf:ScoredProperty", "psk:X", "xsd:QName", "psk:ISOA4"},
      {"zqdm scored value",
       [](CXDPrintTicketDoc& d, xml::Node* o) {
         // The ampersand must come back unchanged: the value is stored as text and not parsed as
         // markup.
         return d.CreateZQdmScoredValue(u"Y", u"string", u"a&b", o);
       },
       "psf:ScoredProperty", "zqdm:Y", "xsd:string", "a&b"},
      {"psk scored int",
       [](CXDPrintTicketDoc& d, xml::Node* o) {
         return d.CreatePskScoredInt(u"MediaSizeHeight", 297000, o);
       },
       "psf:ScoredProperty", "psk:MediaSizeHeight", "xsd:integer", "297000"},
      {"zqdm scored int",
       [](CXDPrintTicketDoc& d, xml::Node* o) { return d.CreateZQdmScoredInt(u"Margin", -12, o); },
       "psf:ScoredProperty", "zqdm:Margin", "xsd:integer", "-12"},
      {"parameter ref",
       [](CXDPrintTicketDoc& d, xml::Node* o) {
         return d.CreatePskParameterRef(u"PageMediaSizeMediaSizeWidth", o);
       },
       "psf:ParameterRef", "psk:PageMediaSizeMediaSizeWidth", nullptr, nullptr},
      {"parameter init",
       [](CXDPrintTicketDoc& d, xml::Node* o) {
         return d.CreatePskParameterInit(u"JobName", u"string", u"report", o);
       },
       "psf:ParameterInit", "psk:JobName", "xsd:string", "report"},
      {"int parameter init",
       [](CXDPrintTicketDoc& d, xml::Node* o) {
         return d.CreatePskIntParameterInit(u"JobCopiesAllDocuments", 3, o);
       },
       "psf:ParameterInit", "psk:JobCopiesAllDocuments", "xsd:integer", "3"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    xml::Node made;
    ASSERT_EQ(r.make(doc, &made), S_OK);
    EXPECT_EQ(utf8(made.nodeName()), r.element);
    EXPECT_EQ(utf8(made.namespaceURI()), utf8(ns::kPrintSchemaFramework));
    EXPECT_EQ(utf8(*made.getAttribute(u"name")), r.element_name);
    const xml::Node value = made.firstChild();
    if (!r.type) {
      EXPECT_FALSE(value);
      continue;
    }
    ASSERT_TRUE(value);
    EXPECT_EQ(utf8(value.nodeName()), "psf:Value");
    // The name belongs to the outer element. On the Value child it would be a different,
    // unexpected attribute.
    EXPECT_FALSE(value.getAttribute(u"name"));
    // The attribute node is fetched, not just its value, because its namespace matters: an
    // attribute merely spelled xsi:type without one would look the same by name.
    const xml::Node type = value.getAttributeNode(u"xsi:type");
    ASSERT_TRUE(type);
    EXPECT_EQ(utf8(type.namespaceURI()), utf8(ns::kXmlSchemaInstance));
    EXPECT_EQ(utf8(type.text()), r.type);
    EXPECT_EQ(utf8(value.text()), r.text);
  }

  xml::Node out;
  EXPECT_EQ(doc.CreatePskParameterInit(u"X", u"string", u"t", nullptr), E_POINTER);
  EXPECT_EQ(doc.CreatePskScoredInt(u"X", 1, nullptr), E_POINTER);
  EXPECT_EQ(doc.CreatePskParameterInit(nullptr, u"string", u"t", &out), E_INVALIDARG);
  EXPECT_FALSE(out);
}

TEST(CXDPrintSchemaDoc, RemoveFeatureTakesEveryDepth) {
  auto dom = load_ticket_fixture("standard.xml");
  CXDPrintTicketDoc doc(dom);
  const WCHAR* border = u"//psf:Feature[@name = \"zqdm:PageZQdmNin1Border\"]";
  ASSERT_EQ(count_matches(doc, border), 2);
  // S_FALSE is expected although both matches go, and again below when none is left. The return
  // code does not tell whether anything was removed, so the test counts the matches.
  EXPECT_EQ(doc.RemoveFeature(u"zqdm:", u"PageZQdmNin1Border"), S_FALSE);
  EXPECT_EQ(count_matches(doc, border), 0);
  // Its parent Feature and the sibling sub-feature stay.
  EXPECT_EQ(count_matches(doc, u"//psf:Feature[@name = \"zqdm:PageZQdmNin1Type\"]"), 1);

  EXPECT_EQ(doc.RemoveFeature(u"zqdm:", u"PageZQdmNin1Border"), S_FALSE);  // none left
  EXPECT_EQ(doc.RemoveFeature(u"", u"PageZQdmNin1"), E_INVALIDARG);
  EXPECT_EQ(doc.RemoveFeature(u"zqdm:", nullptr), E_INVALIDARG);

  // A nested match goes together with the Feature that holds it.
  EXPECT_EQ(doc.RemoveFeature(u"zqdm:", u"PageZQdmNin1"), S_FALSE);
  // This sub-feature was not named in the call; it goes because it sits inside the removed
  // PageZQdmNin1.
  EXPECT_EQ(count_matches(doc, u"//psf:Feature[@name = \"zqdm:PageZQdmNin1Type\"]"), 0);
  EXPECT_EQ(count_matches(doc, u"//psf:Feature[@name = \"psk:PageMediaSize\"]"), 1);
}

TEST(CXDPrintSchemaDoc, RemovePskParameterInit) {
  auto dom = load_ticket_fixture("standard.xml");
  CXDPrintTicketDoc doc(dom);
  EXPECT_EQ(doc.RemovePskParameterInit(u"JobCopiesAllDocuments"), S_OK);
  EXPECT_EQ(count_matches(doc, u"//psf:ParameterInit"), 0);
  // Unlike RemoveFeature, this call does tell the cases apart: S_OK when it removed something,
  // S_FALSE when there was nothing to remove.
  EXPECT_EQ(doc.RemovePskParameterInit(u"JobCopiesAllDocuments"), S_FALSE);
  EXPECT_EQ(doc.RemovePskParameterInit(u""), E_INVALIDARG);
}

TEST(CXDPrintSchemaDoc, DestroyedWrapperLeavesTheDomUsable) {
  auto dom = load_ticket_fixture("no_private.xml");
  {
    // The wrapper dies at the end of this block while dom lives on, so whatever is checked
    // afterwards cannot depend on it.
    auto doc = std::make_unique<CXDPrintTicketDoc>(dom);
    xml::Node feature, option;
    ASSERT_EQ(doc->CreateZQFeatureOption(u"PageFilterInsertPageType", u"SeparatorPage", &feature,
                                         &option),
              S_OK);
    ASSERT_EQ(doc->AppendToRoot(u"PrintTicket", feature), S_OK);
  }
  // The declarations the wrapper added stay; the new Feature is in the tree.
  EXPECT_EQ(declaration(dom, u"zq"), utf8(ns::kCorvid));
  // Asked through the test's own handle: the psf: prefix in the path must still resolve once the
  // wrapper is gone.
  auto list = dom.selectNodes(u"/psf:PrintTicket/psf:Feature");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->length(), 3);
}

}  // namespace
