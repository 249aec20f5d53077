// What the driver's print-schema and filter code relies on from its XML DOM
// and SAX reader, one row per behaviour.

#include "xml_fixtures.h"

#include <platform/comptr.h>
#include <platform/xml_dom.h>
#include <platform/xml_sax.h>

#include <gtest/gtest.h>

namespace {

using namespace platform::xml;
using namespace xml_fixtures;

struct Row {
  const char* name;
  void (*check)();
};

// The first root attribute whose value is the URI decides the prefix, and it
// may be an ordinary attribute standing before the declaration.
void prefix_discovery_takes_the_first_root_attribute_carrying_the_uri() {
  const std::u16string corvid(kCorvid);
  auto doc = load(u"<p0:PrintTicket xmlns:p0=\"" + std::u16string(kPsf) + u"\" origin=\"" + corvid +
                  u"\" xmlns:c=\"" + corvid + u"\" xmlns:zq=\"" + corvid + u"\"/>");
  Node root = select1(doc, u"//psf:PrintTicket");
  ASSERT_TRUE(root);
  auto attrs = root.attributes();
  Node first;
  for (Node a = attrs.nextNode(); a; a = attrs.nextNode())
    if (a.text() == corvid) {
      first = a;
      break;
    }
  ASSERT_TRUE(first);
  EXPECT_EQ(first.nodeName(), u"origin");  // not a declaration: the caller fails
  attrs.reset();
  EXPECT_EQ(attrs.nextNode().nodeName(), u"xmlns:p0");
}

void namespace_declarations_are_attributes_in_start_tag_order() {
  auto doc = load(ticket());
  Node root = doc.documentElement();
  EXPECT_EQ(attribute_names(root),
            (std::vector<std::u16string>{u"xmlns:psf", u"xmlns:xsi", u"xmlns:xsd", u"version",
                                         u"xmlns:psk", u"xmlns:zqdm"}));
  Node decl = root.attributes().getNamedItem(u"xmlns:psk");
  EXPECT_EQ(decl.nodeType(), NODE_ATTRIBUTE);
  EXPECT_EQ(decl.baseName(), u"psk");
  EXPECT_EQ(decl.prefix(), u"xmlns");
  EXPECT_EQ(decl.namespaceURI(), kXmlnsNamespace);
  EXPECT_EQ(decl.text(), kPsk);
  EXPECT_EQ(root.getAttribute(u"xmlns:zqdm"), std::u16string(kDevmode));
  // XPath keeps to the XPath data model: declarations are not @ attributes.
  auto at = root.selectNodes(u"@*");
  ASSERT_TRUE(at);
  EXPECT_EQ(at->length(), 1);
}

void an_attribute_added_later_goes_last_and_a_changed_one_stays() {
  auto doc = load(ticket());
  Node root = doc.documentElement();
  ASSERT_TRUE(root.setAttribute(u"xmlns:zq", kCorvid));
  ASSERT_TRUE(root.setAttribute(u"version", u"2"));
  auto names = attribute_names(root);
  EXPECT_EQ(names.back(), u"xmlns:zq");
  EXPECT_EQ(names[3], u"version");
  EXPECT_EQ(root.getAttribute(u"version"), u"2");
  // Remove and set again: it moves to the end (a prefix rename does this).
  ASSERT_TRUE(root.removeAttribute(u"xmlns:psk"));
  ASSERT_TRUE(root.setAttribute(u"xmlns:psk", kPsk));
  EXPECT_EQ(attribute_names(root).back(), u"xmlns:psk");
  EXPECT_TRUE(root.removeAttribute(u"absent"));
}

void selection_namespaces_reach_the_namespace_whatever_the_document_prefix() {
  std::u16string text = ticket();
  for (size_t at; (at = text.find(u"psf:")) != std::u16string::npos;) text.replace(at, 4, u"p0:");
  for (size_t at; (at = text.find(u"xmlns:psf")) != std::u16string::npos;)
    text.replace(at, 9, u"xmlns:p0");
  auto doc = load(text);
  Node feature = select1(doc, u"//psf:Feature[@name = \"zqdm:PageZQdmNin1\"]");
  ASSERT_TRUE(feature);
  EXPECT_EQ(feature.nodeName(), u"p0:Feature");
  EXPECT_EQ(feature.baseName(), u"Feature");
  EXPECT_EQ(feature.prefix(), u"p0");
  EXPECT_EQ(feature.namespaceURI(), kPsf);
  // Binding the document's own prefix works as well; then psf is unbound.
  ASSERT_TRUE(doc.setProperty(u"SelectionNamespaces", selection(u"p0")));
  EXPECT_TRUE(select1(doc, u"//p0:Feature"));
  auto unbound = doc.selectSingleNode(u"//psf:Feature");
  ASSERT_FALSE(unbound);
  EXPECT_EQ(unbound.error().code, XML_E_XPATH);
  EXPECT_EQ(doc.getProperty(u"SelectionNamespaces").value(), selection(u"p0"));
}

// The option query of the print-schema library: an Option, or the Value of
// the OptionName ScoredProperty, whichever comes first in the document.
void unions_with_selection_namespaces_give_document_order() {
  auto doc = load(ticket());
  const std::u16string f = u"//psf:Feature[@name = \"zqdm:JobZQdmCollate\"]";
  const std::u16string path =
      f + u"/psf:ScoredProperty[@name = \"zqdm:OptionName\"]/psf:Value | " + f + u"/psf:Option";
  auto list = doc.selectNodes(path);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->length(), 1);
  Node option = list->item(0);
  EXPECT_EQ(option.baseName(), u"Option");
  EXPECT_FALSE(option.getAttribute(u"name"));
  EXPECT_EQ(option.nodeTypedValue(), u"zqdm:OFF");  // the Value's text, white space dropped
  auto both = doc.selectNodes(u"//psf:ParameterInit | //psf:Feature");
  ASSERT_TRUE(both);
  ASSERT_EQ(both->length(), 3);
  EXPECT_EQ(both->item(2).baseName(), u"ParameterInit");
}

void no_match_is_an_empty_node_and_s_false() {
  auto doc = load(ticket());
  auto r = doc.selectSingleNode(u"//psf:Feature[@name = \"zqdm:Absent\"]");
  ASSERT_TRUE(r);
  EXPECT_FALSE(*r);
  EXPECT_EQ(match_hr(r), S_FALSE);
  EXPECT_EQ(match_hr(doc.selectSingleNode(u"//psf:Feature")), S_OK);
  EXPECT_EQ(match_hr(doc.selectSingleNode(u"//psf:Feature[")), XML_E_XPATH);
  auto number = doc.selectNodes(u"count(//psf:Feature)");
  ASSERT_FALSE(number);
  EXPECT_EQ(number.error().code, XML_E_XPATH);
}

void xml_of_a_document_has_the_declaration_and_of_an_element_not() {
  auto doc = load(
      u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a:r xmlns:a=\"urn:a\" v=\"1\"><a:c/></a:r>");
  EXPECT_EQ(doc.xml(),
            u"<?xml version=\"1.0\"?>\r\n<a:r xmlns:a=\"urn:a\" v=\"1\"><a:c/></a:r>\r\n");
  EXPECT_EQ(doc.documentElement().xml(), u"<a:r xmlns:a=\"urn:a\" v=\"1\"><a:c/></a:r>");
  // A child's text declares what its name needs, to stand alone.
  EXPECT_EQ(doc.documentElement().firstChild().xml(), u"<a:c xmlns:a=\"urn:a\"/>");
  const auto bytes = doc.save_bytes();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<a:r xmlns:a=\"urn:a\" "
            "v=\"1\"><a:c/></a:r>\r\n");
  auto bare = load(u"<r/>");
  EXPECT_EQ(bare.xml(), u"<r/>\r\n");
}

void text_of_mixed_content_joins_the_descendants_and_trims() {
  // The blank between the comment and the instruction is a text node of
  // white space only, dropped on load; CDATA content counts as text.
  auto doc =
      load(u"<a>  one <b>two</b><!-- not text --> <?pi not text?><![CDATA[ <three> ]]>  </a>");
  Node a = doc.documentElement();
  EXPECT_EQ(a.text(), u"one two <three>");
  EXPECT_EQ(doc.text(), u"one two <three>");
  auto kept = load(u"<a>  one <b>two</b> </a>", true);
  EXPECT_EQ(kept.documentElement().text(), u"  one two ");
  EXPECT_EQ(a.firstChild().nodeValue(), u"  one ");  // the node keeps its data
  EXPECT_EQ(a.firstChild().text(), u"one");
}

void white_space_only_text_nodes_are_dropped_unless_preserved() {
  const std::u16string text =
      u"<a>\n  <b> x </b>\n  <c xml:space=\"preserve\">\n  <d/>\n  </c>\n</a>";
  auto doc = load(text);
  Node a = doc.documentElement();
  EXPECT_EQ(a.childNodes().length(), 2);
  EXPECT_EQ(a.firstChild().firstChild().nodeValue(), u" x ");  // not only white space: kept
  EXPECT_EQ(a.lastChild().childNodes().length(), 3);           // xml:space keeps them
  auto kept = load(text, true);
  EXPECT_EQ(kept.documentElement().childNodes().length(), 5);
  EXPECT_TRUE(kept.preserveWhiteSpace());
  EXPECT_FALSE(doc.preserveWhiteSpace());
}

void a_node_moved_between_documents_keeps_its_namespaces() {
  auto from = load(ticket());
  auto to = load(u"<psf:PrintTicket xmlns:psf=\"" + std::u16string(kPsf) + u"\"/>");
  Node feature = select1(from, u"//psf:Feature[@name = \"zqdm:JobZQdmCollate\"]");
  Node value = select1(feature, u".//psf:Value");
  ASSERT_TRUE(value.getAttribute(u"xsi:type"));
  auto moved = to.documentElement().appendChild(feature);
  ASSERT_TRUE(moved);
  EXPECT_FALSE(
      select1(from, u"//psf:Feature[@name = \"zqdm:JobZQdmCollate\"]"));  // left its old place
  EXPECT_EQ(moved->namespaceURI(), kPsf);
  Node copied_value = select1(*moved, u".//psf:Value");
  EXPECT_EQ(copied_value.attributes().getQualifiedItem(u"type", kXsi).text(), u"xsd:string");
  // The text declares the namespace its xsi:type needs; reloading it finds
  // the same names in the same namespaces.
  auto again = load(to.xml());
  Node v = select1(again, u"//psf:Value");
  ASSERT_TRUE(v);
  EXPECT_EQ(v.attributes().getQualifiedItem(u"type", kXsi).text(), u"xsd:string");
  EXPECT_EQ(v.text(), u"zqdm:OFF");
}

void a_removed_declaration_leaves_its_nodes_in_their_namespace() {
  auto doc = load(u"<psf:PrintTicket xmlns:psf=\"" + std::u16string(kPsf) +
                  u"\"><psf:Feature name=\"x\"/></psf:PrintTicket>");
  Node root = doc.documentElement();
  ASSERT_TRUE(root.removeAttribute(u"xmlns:psf"));
  EXPECT_FALSE(root.getAttribute(u"xmlns:psf"));
  EXPECT_EQ(root.namespaceURI(), kPsf);
  EXPECT_TRUE(select1(doc, u"/psf:PrintTicket/psf:Feature"));
  EXPECT_EQ(root.xml(), u"<psf:PrintTicket xmlns:psf=\"" + std::u16string(kPsf) +
                            u"\"><psf:Feature name=\"x\"/></psf:PrintTicket>");
  // Binding the prefix to another URI keeps the elements in theirs.
  ASSERT_TRUE(root.setAttribute(u"xmlns:psf", u"urn:other"));
  EXPECT_EQ(root.firstChild().namespaceURI(), kPsf);
  auto again = load(doc.xml());
  EXPECT_TRUE(select1(again, u"/psf:PrintTicket/psf:Feature"));
}

void a_prefix_redeclared_with_a_new_uri_keeps_existing_nodes_in_their_namespace() {
  auto doc = load(u"<p:r xmlns:p=\"urn:a\" p:at=\"1\"><p:c p:at=\"2\"/></p:r>");
  Node root = doc.documentElement();
  ASSERT_TRUE(root.setAttribute(u"xmlns:p", u"urn:b"));
  EXPECT_EQ(root.getAttribute(u"xmlns:p"), u"urn:b");
  // The elements and attributes already there stay where they were made.
  const Node child = root.firstChild();
  EXPECT_EQ(root.namespaceURI(), u"urn:a");
  EXPECT_EQ(child.namespaceURI(), u"urn:a");
  EXPECT_EQ(root.getAttributeNode(u"p:at").namespaceURI(), u"urn:a");
  EXPECT_EQ(child.getAttributeNode(u"p:at").namespaceURI(), u"urn:a");
  // And so does their text, loaded again.
  auto again = load(doc.xml());
  ASSERT_TRUE(again.setProperty(u"SelectionNamespaces", u"xmlns:a='urn:a'"));
  EXPECT_TRUE(select1(again, u"/a:r/a:c[@a:at = '2']"));
}

void created_elements_carry_no_declaration_and_fit_the_prefixes_in_scope() {
  auto doc = load(ticket());
  auto feature = doc.createNode(NODE_ELEMENT, u"psf:Feature", kPsf);
  ASSERT_TRUE(feature);
  EXPECT_EQ(feature->attributes().length(), 0);
  ASSERT_TRUE(feature->setAttribute(u"name", u"zqdm:New"));
  auto value = doc.createNode(NODE_ELEMENT, u"psf:Value", kPsf);
  // xsi is not in scope yet: the name is kept as written.
  ASSERT_TRUE(value->setAttribute(u"xsi:type", u"xsd:integer"));
  EXPECT_EQ(value->getAttributeNode(u"xsi:type").namespaceURI(), u"");
  EXPECT_EQ(value->getAttribute(u"xsi:type"), u"xsd:integer");
  ASSERT_TRUE(value->put_text(u"7"));
  ASSERT_TRUE(feature->appendChild(*value));
  ASSERT_TRUE(doc.documentElement().appendChild(*feature));
  // Standing alone, the Feature's text declares both prefixes it uses.
  EXPECT_EQ(feature->xml(), u"<psf:Feature xmlns:psf=\"" + std::u16string(kPsf) +
                                u"\" name=\"zqdm:New\"><psf:Value xmlns:xsi=\"" +
                                std::u16string(kXsi) +
                                u"\" xsi:type=\"xsd:integer\">7</psf:Value></psf:Feature>");
  EXPECT_NE(doc.xml().find(u"<psf:Feature name=\"zqdm:New\"><psf:Value "
                           u"xsi:type=\"xsd:integer\">7</psf:Value></psf:Feature>"),
            std::u16string::npos);
  // In the tree the prefix now has a declaration: the name binds to it, as
  // it does when the text is loaded again.
  EXPECT_EQ(value->getAttributeNode(u"xsi:type").namespaceURI(), kXsi);
  auto again = load(doc.xml());
  Node v = select1(again, u"//psf:Feature[@name = \"zqdm:New\"]/psf:Value");
  ASSERT_TRUE(v);
  EXPECT_EQ(v.attributes().getQualifiedItem(u"type", kXsi).text(), u"xsd:integer");
  // An element in no namespace under a default namespace says so.
  auto page = load(u"<FixedPage xmlns=\"urn:xps\"/>");
  auto canvas = page.createElement(u"Canvas");
  ASSERT_TRUE(page.documentElement().appendChild(*canvas));
  EXPECT_EQ(page.documentElement().xml(),
            u"<FixedPage xmlns=\"urn:xps\"><Canvas xmlns=\"\"/></FixedPage>");
}

void child_lists_are_live() {
  auto doc = load(ticket());
  Node root = doc.documentElement();
  NodeList children = root.childNodes();
  ASSERT_EQ(children.length(), 3);
  // The scope filter's walk: remove while iterating, step back by what left.
  long n = children.length();
  for (long i = 0; i < n; ++i) {
    Node c = children.item(i);
    if (c.getAttribute(u"name").value_or(u"").find(u":Job") != std::u16string::npos) {
      ASSERT_TRUE(root.removeChild(c));
      --n;
      --i;
    }
  }
  EXPECT_EQ(children.length(), 1);
  EXPECT_EQ(children.item(0).getAttribute(u"name"), u"zqdm:PageZQdmNin1");
  EXPECT_FALSE(children.item(1));
}

void value_text_and_type_attribute_by_qualified_name() {
  auto doc = load(ticket());
  Node value =
      select1(doc, u"//psf:ParameterInit[@name = \"psk:JobCopiesAllDocuments\"]/psf:Value");
  EXPECT_EQ(value.text(), u"2");
  EXPECT_EQ(value.getAttribute(u"xsi:type"), u"xsd:integer");
  EXPECT_FALSE(value.getAttribute(u"type"));
  EXPECT_FALSE(value.getAttribute(u"name"));
  ASSERT_TRUE(value.put_text(u"psk:ISOA4"));
  EXPECT_EQ(value.childNodes().length(), 1);
  EXPECT_EQ(value.text(), u"psk:ISOA4");
  Node type = value.getAttributeNode(u"xsi:type");
  EXPECT_EQ(type.baseName(), u"type");
  EXPECT_EQ(type.prefix(), u"xsi");
  EXPECT_EQ(type.nodeTypedValue(), u"xsd:integer");
}

void the_xpath_functions_of_the_filters_work() {
  auto doc = load(ticket());
  auto list = doc.selectNodes(
      u"//psf:Feature[substring(@name, 1, 5) = \"zqdm:\"] | //psf:ParameterInit[contains(@name, "
      u"\"Copies\")]");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->length(), 3);
  EXPECT_EQ(list->item(0).getAttribute(u"name"), u"zqdm:PageZQdmNin1");
  auto root_child = doc.selectSingleNode(u"/psf:PrintTicket");
  EXPECT_EQ(match_hr(root_child), S_OK);
  // Double-quoted literals inside the path, as the path builder writes them.
  EXPECT_TRUE(
      select1(doc, u"//psf:Feature[@name = \"zqdm:PageZQdmNin1\"]/psf:Option[@name=\"zqdm:ON\"]"));
}

// The builder's paths on the shapes that make XPath's answer subtle: a
// Feature inside a Feature of the same name, Features of another namespace
// before them, a name attribute in another namespace, an escaped name, a
// missing name under contains(), a union naming one node twice, and a path
// relative to an element.
void builder_paths_answer_in_document_order_as_xpath_does() {
  const std::u16string psf(kPsf);
  auto doc = load(u"<psf:PrintTicket xmlns:psf=\"" + psf + u"\" xmlns:o=\"urn:o\">"
                  u"<o:Feature name=\"f\" id=\"stranger\"/><o:Feature name=\"f\" id=\"stranger\"/>"
                  u"<psf:Feature name=\"f\" id=\"outer\">"
                  u"<psf:Feature name=\"f\" id=\"inner\"><psf:Option id=\"inner-option\"/></psf:Feature>"
                  u"<psf:Option id=\"outer-option\"/></psf:Feature>"
                  u"<psf:Feature o:name=\"g\" id=\"foreign\"/>"
                  u"<psf:Feature name=\"a&amp;b\" id=\"escaped\"/>"
                  u"<psf:Feature id=\"unnamed\"/>"
                  u"<psf:Property name=\"f\" id=\"property\"/>"
                  u"</psf:PrintTicket>");
  struct Case {
    std::u16string_view path;
    std::vector<std::u16string> ids;
  };
  const Case cases[] = {
      {u"//psf:Feature[@name = \"f\"]/psf:Option", {u"inner-option", u"outer-option"}},
      {u"//psf:Feature[@name = \"f\"]//psf:Option", {u"inner-option", u"outer-option"}},
      {u"//psf:Feature[@name = \"f\"]", {u"outer", u"inner"}},
      {u"//psf:Feature[@name = \"g\"]", {}},
      {u"//psf:Feature[@name = 'a&b']", {u"escaped"}},
      {u"//psf:Feature[contains(@name, \"\")]", {u"outer", u"inner", u"foreign", u"escaped", u"unnamed"}},
      {u"//psf:Feature[contains(@name, \"&\")]", {u"escaped"}},
      {u"//psf:Property[@name = \"f\"] | //psf:Feature[@name = \"f\"]/psf:Option | //psf:Property",
       {u"inner-option", u"outer-option", u"property"}},
      {u"/psf:PrintTicket/psf:Feature[@name = \"f\"]", {u"outer"}},
      {u"/psf:Feature", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
    auto list = doc.selectNodes(c.path);
    ASSERT_TRUE(list);
    std::vector<std::u16string> ids;
    for (long i = 0; i < list->length(); ++i) ids.push_back(list->item(i).getAttribute(u"id").value_or(u"?"));
    EXPECT_EQ(ids, c.ids);
    // A single selection is the first of them in document order, however
    // the walk meets the nodes.
    auto first = doc.selectSingleNode(c.path);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->getAttribute(u"id").value_or(u"-"), c.ids.empty() ? u"-" : c.ids.front());
  }
  Node outer = select1(doc, u"//psf:Feature[@name = \"f\"]");
  ASSERT_TRUE(outer);
  EXPECT_EQ(select1(outer, u"psf:Option").getAttribute(u"id"), u"outer-option");
  EXPECT_EQ(select1(outer, u"psf:Feature/psf:Option").getAttribute(u"id"), u"inner-option");
  // Absolute from a node: from the document, not below the node.
  EXPECT_EQ(select1(outer, u"//psf:Property").getAttribute(u"id"), u"property");
  auto unbound = outer.selectSingleNode(u"//q:Feature[@name = \"f\"]");
  ASSERT_FALSE(unbound);
  EXPECT_EQ(unbound.error().code, XML_E_XPATH);
}

void the_document_stream_reads_the_text_and_a_written_text_replaces_it() {
  auto doc = load(ticket());
  auto stream = doc.stream();
  ASSERT_TRUE(stream);
  std::string read(1 << 16, '\0');
  ULONG got = 0;
  ASSERT_EQ((*stream)->Read(read.data(), static_cast<ULONG>(read.size()), &got), S_OK);
  read.resize(got);
  EXPECT_EQ(read.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<psf:PrintTicket", 0), 0u);
  // Rewrite in place: everything up to the closing root tag, one element
  // more, and the closing tag.
  const std::string head = read.substr(0, read.find("</psf:PrintTicket>"));
  const std::string tail = "<psf:Feature name=\"zqdm:Added\"/></psf:PrintTicket>";
  LARGE_INTEGER zero{};
  ASSERT_EQ((*stream)->Seek(zero, STREAM_SEEK_SET, nullptr), S_OK);
  ULONG written = 0;
  ASSERT_EQ((*stream)->Write(head.data(), static_cast<ULONG>(head.size()), &written), S_OK);
  ASSERT_EQ((*stream)->Write(tail.data(), static_cast<ULONG>(tail.size()), &written), S_OK);
  EXPECT_TRUE(select1(doc, u"//psf:ParameterInit"));  // not applied before the release
  stream->reset();
  EXPECT_TRUE(select1(doc, u"//psf:Feature[@name = \"zqdm:Added\"]"));
  EXPECT_TRUE(select1(doc, u"//psf:ParameterInit"));
  // A text that does not load leaves the document as it was.
  auto bad = doc.stream();
  ASSERT_EQ((*bad)->Write("<broken", 7, &written), S_OK);
  EXPECT_EQ((*bad)->Commit(STGC_DEFAULT), XML_E_PARSE);
  EXPECT_TRUE(select1(doc, u"//psf:Feature[@name = \"zqdm:Added\"]"));
}

void a_failed_load_keeps_the_document() {
  auto doc = load(ticket());
  auto st = doc.loadXML(u"<psf:PrintTicket xmlns:psf=\"x\"><unclosed></psf:PrintTicket>");
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().code, XML_E_PARSE);
  EXPECT_NE(st.error().message.find("line 1"), std::string::npos);
  EXPECT_TRUE(select1(doc, u"//psf:ParameterInit"));
}

void handles_outlive_removal_and_reload() {
  auto doc = load(ticket());
  Node feature = select1(doc, u"//psf:Feature");
  Node option = feature.firstChild();
  ASSERT_TRUE(doc.documentElement().removeChild(feature));
  EXPECT_FALSE(feature.parentNode());
  EXPECT_EQ(option.parentNode(), feature);
  ASSERT_TRUE(doc.loadXML(u"<other/>"));
  EXPECT_EQ(feature.getAttribute(u"name"), u"zqdm:PageZQdmNin1");  // still readable
  EXPECT_EQ(doc.documentElement().nodeName(), u"other");
  // Put back into the new tree it comes as a copy.
  auto back = doc.documentElement().appendChild(feature);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->xml(),
            u"<psf:Feature xmlns:psf=\"" + std::u16string(kPsf) +
                u"\" name=\"zqdm:PageZQdmNin1\"><psf:Option name=\"zqdm:ON\"/></psf:Feature>");
}

// The page rewriters copy what the reader reports: namespace declarations
// must be among the attributes, in the tag's order, or a rewritten page loses
// its namespaces.
void sax_attribute_lists_carry_declarations_in_tag_order() {
  const std::u16string page =
      u"<FixedPage Width=\"816\" xmlns=\"urn:xps\" xml:lang=\"und\" xmlns:x=\"urn:key\">"
      u"<Canvas xmlns:y=\"urn:y\" y:a=\"1\"/></FixedPage>";
  auto writer = MarkupWriter::create();
  writer->put_omitXMLDeclaration(true);
  SaxReader reader;
  ASSERT_TRUE(reader.putContentHandler(writer.get()));
  ASSERT_TRUE(reader.parse(page));
  EXPECT_EQ(writer->output(), page);
}

// The ticket manager copies a ticket by loading a new document from the old
// one's stream.
void a_document_copied_through_its_stream_is_equal_and_independent() {
  auto doc = load(ticket());
  auto stream = doc.stream();
  ASSERT_TRUE(stream);
  LARGE_INTEGER zero{};
  ASSERT_EQ((*stream)->Seek(zero, STREAM_SEEK_SET, nullptr), S_OK);
  auto copy = Document::create();
  ASSERT_TRUE(copy.load(stream->get()));
  EXPECT_EQ(copy.xml(), doc.xml());
  ASSERT_TRUE(copy.documentElement().removeChild(copy.documentElement().firstChild()));
  EXPECT_NE(copy.xml(), doc.xml());
  EXPECT_EQ(doc.documentElement().childNodes().length(), 3);
}

const Row kRows[] = {
    {"PrefixDiscoveryTakesTheFirstRootAttributeCarryingTheUri",
     prefix_discovery_takes_the_first_root_attribute_carrying_the_uri},
    {"NamespaceDeclarationsAreAttributesInStartTagOrder",
     namespace_declarations_are_attributes_in_start_tag_order},
    {"AnAttributeAddedLaterGoesLastAndAChangedOneStays",
     an_attribute_added_later_goes_last_and_a_changed_one_stays},
    {"SelectionNamespacesReachTheNamespaceWhateverTheDocumentPrefix",
     selection_namespaces_reach_the_namespace_whatever_the_document_prefix},
    {"UnionsWithSelectionNamespacesGiveDocumentOrder",
     unions_with_selection_namespaces_give_document_order},
    {"NoMatchIsAnEmptyNodeAndSFalse", no_match_is_an_empty_node_and_s_false},
    {"XmlOfADocumentHasTheDeclarationAndOfAnElementNot",
     xml_of_a_document_has_the_declaration_and_of_an_element_not},
    {"TextOfMixedContentJoinsTheDescendantsAndTrims",
     text_of_mixed_content_joins_the_descendants_and_trims},
    {"WhiteSpaceOnlyTextNodesAreDroppedUnlessPreserved",
     white_space_only_text_nodes_are_dropped_unless_preserved},
    {"ANodeMovedBetweenDocumentsKeepsItsNamespaces",
     a_node_moved_between_documents_keeps_its_namespaces},
    {"ARemovedDeclarationLeavesItsNodesInTheirNamespace",
     a_removed_declaration_leaves_its_nodes_in_their_namespace},
    {"APrefixRedeclaredWithANewUriKeepsExistingNodesInTheirNamespace",
     a_prefix_redeclared_with_a_new_uri_keeps_existing_nodes_in_their_namespace},
    {"CreatedElementsCarryNoDeclarationAndFitThePrefixesInScope",
     created_elements_carry_no_declaration_and_fit_the_prefixes_in_scope},
    {"ChildListsAreLive", child_lists_are_live},
    {"ValueTextAndTypeAttributeByQualifiedName", value_text_and_type_attribute_by_qualified_name},
    {"TheXPathFunctionsOfTheFiltersWork", the_xpath_functions_of_the_filters_work},
    {"BuilderPathsAnswerInDocumentOrderAsXPathDoes", builder_paths_answer_in_document_order_as_xpath_does},
    {"TheDocumentStreamReadsTheTextAndAWrittenTextReplacesIt",
     the_document_stream_reads_the_text_and_a_written_text_replaces_it},
    {"AFailedLoadKeepsTheDocument", a_failed_load_keeps_the_document},
    {"HandlesOutliveRemovalAndReload", handles_outlive_removal_and_reload},
    {"SaxAttributeListsCarryDeclarationsInTagOrder",
     sax_attribute_lists_carry_declarations_in_tag_order},
    {"ADocumentCopiedThroughItsStreamIsEqualAndIndependent",
     a_document_copied_through_its_stream_is_equal_and_independent},
};

class XmlConformance : public ::testing::TestWithParam<Row> {};

TEST_P(XmlConformance, Holds) {
  GetParam().check();
}

INSTANTIATE_TEST_SUITE_P(Rows, XmlConformance, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
