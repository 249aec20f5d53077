// The DOM's tree edits, node kinds, escaping and input forms.

#include "support/temp_root.h"
#include "xml_fixtures.h"

#include <platform/comptr.h>
#include <platform/xml_dom.h>

#include <gtest/gtest.h>

namespace {

using namespace platform::xml;
using namespace xml_fixtures;

// Builds or loads small XML documents, edits them through node handles, and compares the resulting
// markup, names, values and error codes with literals. Many calls return a result that answers two
// questions: whether the call succeeded, and, once dereferenced, whether it yielded a node, so a
// success may still hold an empty node. Within a case the steps build on each other, since a
// handle follows its node through moves and removals. Several cases load their own output again to
// show that what was written reads back the same. No document is shared between cases; only the
// file case uses a fixture, for its temporary directory.
TEST(DomTree, InsertReplaceRemoveAndTheirRefusals) {
  auto doc = load(u"<r><a/><b/><c/></r>");
  Node r = doc.documentElement();
  Node a = r.firstChild(), b = a.nextSibling(), c = r.lastChild();
  ASSERT_TRUE(r.insertBefore(c, a));  // moves within the tree
  EXPECT_EQ(r.xml(), u"<r><c/><a/><b/></r>");
  auto old = r.replaceChild(*doc.createElement(u"d"), a);
  // The result is the node taken out, and it compares equal to the handle already held, so a stays
  // usable for the next append.
  ASSERT_TRUE(old);
  EXPECT_EQ(*old, a);
  EXPECT_EQ(r.xml(), u"<r><c/><d/><b/></r>");
  ASSERT_TRUE(b.appendChild(a));  // a removed node goes back in
  EXPECT_EQ(r.xml(), u"<r><c/><d/><b><a/></b></r>");
  EXPECT_EQ(a.previousSibling(), Node());
  EXPECT_EQ(b.previousSibling().nodeName(), u"d");

  // The calls run while this table is being built, in row order and before the loop starts. By now
  // a sits under b, which makes it a grandchild of r: that is why it fails both as a reference for
  // insertBefore and as an argument to removeChild. In the last row the inner append succeeds and
  // gives a a text child; only the append below that text is refused.
  const struct {
    const char* what;
    Result<Node> result;
    HRESULT code;
  } refusals[] = {
      {"a node below itself", a.appendChild(r), E_FAIL},
      {"a second document element", doc.appendChild(*doc.createElement(u"x")), E_FAIL},
      {"text at document level", doc.appendChild(*doc.createTextNode(u"t")), E_FAIL},
      {"an attribute as a child", r.appendChild(*doc.createAttribute(u"at")), E_FAIL},
      {"a reference that is not a child", r.insertBefore(*doc.createElement(u"y"), a),
       E_INVALIDARG},
      {"removing a non-child", r.removeChild(a), E_INVALIDARG},
      {"an empty child", r.appendChild(Node()), E_INVALIDARG},
      {"children of a text node",
       a.appendChild(*doc.createTextNode(u"t")).value().appendChild(*doc.createElement(u"z")),
       E_FAIL},
  };
  for (const auto& refusal : refusals) {
    SCOPED_TRACE(refusal.what);
    // Stops here if a call was accepted, because the next line reads an error that only a failed
    // result has.
    ASSERT_FALSE(refusal.result);
    EXPECT_EQ(refusal.result.error().code, refusal.code);
  }
  // The document element can be replaced by another element.
  ASSERT_TRUE(doc.replaceChild(*doc.createElement(u"new"), r));
  EXPECT_EQ(doc.documentElement().nodeName(), u"new");
}

TEST(DomTree, NodeKindsTheirNamesValuesAndMarkup) {
  auto doc = load(u"<r/>");
  Node r = doc.documentElement();
  // A literal carriage return would be turned into a line feed by an XML parser, so it has to be
  // written as &#xD; to survive. Quotes need no escape in text.
  ASSERT_TRUE(r.appendChild(*doc.createTextNode(u"a<b>&\"c\"\r")));
  // The characters ]]> would end the section early. The writer splits them over two sections, the
  // first ending in x]] and the second starting with >y, while the node itself keeps one value.
  ASSERT_TRUE(r.appendChild(*doc.createCDATASection(u"x]]>y")));
  ASSERT_TRUE(r.appendChild(*doc.createComment(u" note ")));
  ASSERT_TRUE(r.appendChild(*doc.createProcessingInstruction(u"job", u"id=1")));
  // Tab and line feed become character references because a parser turns the literal characters
  // into spaces inside an attribute value. Here > stays as it is and the double quote is escaped,
  // the reverse of text.
  ASSERT_TRUE(r.setAttribute(u"v", u"<&\">\t\n"));
  EXPECT_EQ(
      r.xml(),
      u"<r v=\"&lt;&amp;&quot;>&#x9;&#xA;\">a&lt;b&gt;&amp;\"c\"&#xD;<![CDATA[x]]]]><![CDATA[>y]]>"
      u"<!-- note --><?job id=1?></r>");
  // The text survives a round trip unchanged.
  auto again = load(doc.xml(), true);
  EXPECT_EQ(again.documentElement().getAttribute(u"v"), u"<&\">\t\n");
  EXPECT_EQ(again.documentElement().firstChild().nodeValue(), u"a<b>&\"c\"\r");

  // The value is optional so that a node kind without a value can be told from one whose value is
  // empty.
  const struct {
    Node node;
    DOMNodeType type;
    const char16_t* name;
    std::optional<std::u16string> value;
  } kinds[] = {
      {doc, NODE_DOCUMENT, u"#document", std::nullopt},
      {r, NODE_ELEMENT, u"r", std::nullopt},
      {r.childNodes().item(0), NODE_TEXT, u"#text", u"a<b>&\"c\"\r"},
      {r.childNodes().item(1), NODE_CDATA_SECTION, u"#cdata-section", u"x]]>y"},
      {r.childNodes().item(2), NODE_COMMENT, u"#comment", u" note "},
      {r.childNodes().item(3), NODE_PROCESSING_INSTRUCTION, u"job", u"id=1"},
      {r.getAttributeNode(u"v"), NODE_ATTRIBUTE, u"v", u"<&\">\t\n"},
  };
  for (const auto& k : kinds) {
    // Narrows the name one code unit at a time, which is enough because the names in the table are
    // ASCII.
    SCOPED_TRACE(std::string(k.name, k.name + std::char_traits<char16_t>::length(k.name)));
    EXPECT_EQ(k.node.nodeType(), k.type);
    EXPECT_EQ(k.node.nodeName(), k.name);
    EXPECT_EQ(k.node.nodeValue(), k.value);
    // Holds for the first row too: the document gives itself as its owner.
    EXPECT_EQ(k.node.ownerDocument(), doc);
  }
  EXPECT_FALSE(r.put_nodeValue(u"x"));
  // An attribute belongs to its element without being a child of it, so it has no parent, and its
  // value is not exposed as child nodes.
  EXPECT_FALSE(r.getAttributeNode(u"v").parentNode());
  EXPECT_FALSE(r.getAttributeNode(u"v").hasChildNodes());
}

TEST(DomTree, CharactersXmlCannotCarryAreDroppedWhereverTheyStand) {
  // A setting's text with a control character or U+FFFF once made the
  // ticket unreadable for every later reader; the rest of each text is
  // written, pairs of surrogates included.
  const std::u16string lone_high(1, char16_t(0xD800));
  const std::u16string bad = u"a\u0001b\uFFFFc" + lone_high + u"d\U0001F600e\uFFFE";
  auto doc = load(u"<r/>");
  Node r = doc.documentElement();
  ASSERT_TRUE(r.setAttribute(u"v", bad));
  ASSERT_TRUE(r.appendChild(*doc.createTextNode(bad)));
  ASSERT_TRUE(r.appendChild(*doc.createCDATASection(bad)));
  ASSERT_TRUE(r.appendChild(*doc.createComment(bad)));
  ASSERT_TRUE(r.appendChild(*doc.createProcessingInstruction(u"job", bad)));
  // (The DOM holds its texts in UTF-8: half a pair is taken in as U+FFFD.)
  const std::u16string kept = u"abc\uFFFDd\U0001F600e";
  EXPECT_EQ(r.xml(), u"<r v=\"" + kept + u"\">" + kept + u"<![CDATA[" + kept + u"]]><!--" + kept + u"--><?job " +
                         kept + u"?></r>");
  // Loading the output again shows that it is well formed, which a forbidden character left in any
  // of the five places would prevent.
  auto again = load(doc.xml(), true);
  EXPECT_EQ(again.documentElement().getAttribute(u"v"), kept);
  EXPECT_EQ(again.documentElement().firstChild().nodeValue(), kept);
}

TEST(DomTree, ReferencesAreResolvedInTextAndValues) {
  auto doc = load(u"<r a=\"x &amp; &#38; &lt; &#x41;\">&amp;&#169;&gt;</r>");
  Node r = doc.documentElement();
  // &#38; is an ampersand and &#x41; is the letter A, so named, decimal and hexadecimal forms all
  // end up as plain characters.
  EXPECT_EQ(r.getAttribute(u"a"), u"x & & < A");
  EXPECT_EQ(r.text(), u"&\u00A9>");
  EXPECT_EQ(r.xml(), u"<r a=\"x &amp; &amp; &lt; A\">&amp;\u00A9&gt;</r>");
}

TEST(DomTree, CloneAndImportCopyWithTheirNamespaces) {
  auto doc = load(ticket());
  Node feature = select1(doc, u"//psf:Feature[@name = \"zqdm:JobZQdmCollate\"]");
  // A shallow copy takes the attributes but not the children, and starts out without a parent.
  auto shallow = feature.cloneNode(false);
  ASSERT_TRUE(shallow);
  EXPECT_FALSE(shallow->hasChildNodes());
  EXPECT_FALSE(shallow->parentNode());
  EXPECT_EQ(shallow->getAttribute(u"name"), u"zqdm:JobZQdmCollate");
  auto deep = feature.cloneNode(true);
  ASSERT_TRUE(deep);
  EXPECT_EQ(deep->xml(), feature.xml());
  ASSERT_TRUE(deep->setAttribute(u"name", u"zqdm:Copy"));
  EXPECT_EQ(feature.getAttribute(u"name"), u"zqdm:JobZQdmCollate");  // independent

  auto other = Document::create();
  // Importing makes a copy owned by the other document but does not place it in the tree; the
  // append below does that.
  auto imported = other.importNode(feature, true);
  ASSERT_TRUE(imported);
  EXPECT_EQ(imported->ownerDocument(), other);
  EXPECT_EQ(imported->namespaceURI(), kPsf);
  ASSERT_TRUE(other.appendChild(*imported));
  EXPECT_EQ(other.documentElement().xml(), feature.xml());
  EXPECT_TRUE(
      select1(doc, u"//psf:Feature[@name = \"zqdm:JobZQdmCollate\"]"));  // import leaves the source
}

TEST(DomTree, ADocumentClonedIsTheSameTextAndIndependent) {
  auto doc = load(u"<?xml version=\"1.0\"?><!-- c --><?pi data?><r xmlns=\"urn:d\" b=\"2\" xmlns:p=\"urn:p\" a=\"1\">"
                  u"<p:x p:y=\"v\">t &amp; u</p:x><z/></r>");
  // Binds q to the URI that the document itself calls p, so the query further down can match only
  // by URI, not by prefix.
  ASSERT_TRUE(doc.setProperty(u"SelectionNamespaces", u"xmlns:q='urn:p'"));
  doc.put_preserveWhiteSpace(true);
  auto copy = doc.clone();
  ASSERT_TRUE(copy);
  // Equality of documents is identity, not content, which is why the texts are compared
  // separately.
  EXPECT_FALSE(*copy == doc);
  EXPECT_EQ(copy->xml(), doc.xml());  // declaration, comment, instruction, attribute order
  EXPECT_TRUE(copy->preserveWhiteSpace());
  EXPECT_EQ(copy->getProperty(u"SelectionNamespaces").value_or(u""), u"xmlns:q='urn:p'");
  auto found = copy->selectSingleNode(u"//q:x");
  ASSERT_TRUE(found && *found);
  EXPECT_EQ(found->ownerDocument(), *copy);
  EXPECT_EQ(found->namespaceURI(), u"urn:p");
  // Changes an attribute and removes z in the copy only; the two comparisons that follow show the
  // source still has both as loaded.
  ASSERT_TRUE(found->setAttribute(u"p:y", u"w"));
  ASSERT_TRUE(copy->documentElement().removeChild(copy->documentElement().lastChild()));
  EXPECT_EQ(doc.documentElement().xml(),
            u"<r xmlns=\"urn:d\" b=\"2\" xmlns:p=\"urn:p\" a=\"1\"><p:x p:y=\"v\">t &amp; u</p:x><z/></r>");
  EXPECT_EQ(copy->documentElement().xml(),
            u"<r xmlns=\"urn:d\" b=\"2\" xmlns:p=\"urn:p\" a=\"1\"><p:x p:y=\"w\">t &amp; u</p:x></r>");
  EXPECT_FALSE(Document().clone());
}

TEST(DomTree, AttributeNodesAndTheNamedNodeMap) {
  auto doc = load(u"<r xmlns:a=\"urn:a\" a:x=\"1\" y=\"2\"/>");
  Node r = doc.documentElement();
  auto map = r.attributes();
  // Namespace declarations count as attributes: xmlns:a, a:x and y.
  EXPECT_EQ(map.length(), 3);
  EXPECT_EQ(map.getQualifiedItem(u"x", u"urn:a").text(), u"1");
  // A declaration is found by its local name, here a, in the namespace reserved for xmlns.
  EXPECT_EQ(map.getQualifiedItem(u"a", kXmlnsNamespace).text(), u"urn:a");
  auto attr = doc.createAttribute(u"z");
  ASSERT_TRUE(attr->put_text(u"3"));
  auto replaced = map.setNamedItem(*attr);
  ASSERT_TRUE(replaced);
  // Nothing named z was there before, so the call succeeds with an empty node.
  EXPECT_FALSE(*replaced);
  auto y2 = doc.createAttribute(u"y");
  ASSERT_TRUE(y2->put_text(u"two"));
  auto old_y = r.setAttributeNode(*y2);
  ASSERT_TRUE(old_y);
  EXPECT_EQ(old_y->text(), u"2");
  EXPECT_EQ(attribute_names(r),
            (std::vector<std::u16string>{u"xmlns:a", u"a:x", u"y", u"z"}));  // y kept its place
  EXPECT_EQ(r.getAttribute(u"y"), u"two");
  // Setting a node that the element already holds is accepted and replaces nothing, unlike setting
  // it on a second element below.
  auto again = r.setAttributeNode(*y2);
  ASSERT_TRUE(again);
  EXPECT_FALSE(*again);
  auto elsewhere = doc.createElement(u"e");
  EXPECT_EQ(elsewhere->setAttributeNode(*y2).error().code, E_FAIL);  // in use
  auto removed = map.removeNamedItem(u"a:x");
  ASSERT_TRUE(removed);
  EXPECT_EQ(removed->text(), u"1");
  EXPECT_FALSE(*map.removeNamedItem(u"absent"));
  // An attribute named like a declaration declares.
  auto decl = doc.createAttribute(u"xmlns:b");
  ASSERT_TRUE(decl->put_text(u"urn:b"));
  ASSERT_TRUE(r.setAttributeNode(*decl));
  EXPECT_EQ(r.getAttribute(u"xmlns:b"), u"urn:b");
  // The prefix b is bound only by the attribute node set just before, so this shows that such a
  // node takes part in prefix lookup.
  ASSERT_TRUE(r.setAttribute(u"b:w", u"4"));
  EXPECT_EQ(r.getAttributeNode(u"b:w").namespaceURI(), u"urn:b");
  EXPECT_FALSE(r.setAttribute(u"not a name", u"v"));
  // Namespaces in XML 1.0 does not let a prefix be bound to an empty URI.
  EXPECT_FALSE(r.setAttribute(u"xmlns:p", u""));
  map.reset();
  long n = 0;
  while (map.nextNode()) ++n;
  // The walk ends at the first empty node. Both sides should be 5: xmlns:a, y, z, xmlns:b and b:w.
  EXPECT_EQ(n, map.length());
}

// An element with many declarations (a PrintTicket root may have
// thousands) keeps answering by prefix as they are removed, added and
// rebound; an attribute map taken before the changes sees them.
TEST(DomTree, ManyDeclarationsOnOneElement) {
  std::u16string text = u"<r";
  for (int i = 0; i < 40; ++i) {
    const std::string n = std::to_string(i);
    // Widening char by char works because the string holds only digits.
    const std::u16string k(n.begin(), n.end());
    text += u" xmlns:p" + k + u"=\"urn:" + k + u"\"";
  }
  text += u"><p5:e/></r>";
  auto doc = load(text);
  Node r = doc.documentElement();
  const Node e = r.firstChild();
  auto map = r.attributes();
  ASSERT_EQ(map.length(), 40);
  EXPECT_EQ(r.getAttribute(u"xmlns:p30"), u"urn:30");

  ASSERT_TRUE(r.removeAttribute(u"xmlns:p30"));
  EXPECT_FALSE(r.getAttribute(u"xmlns:p30"));
  EXPECT_EQ(map.length(), 39);
  ASSERT_TRUE(r.setAttribute(u"xmlns:p30", u"urn:again"));   // comes back last
  ASSERT_TRUE(r.setAttribute(u"xmlns:p5", u"urn:changed"));  // rebound in place
  ASSERT_TRUE(r.setAttribute(u"xmlns:q", u"urn:q"));
  ASSERT_TRUE(r.setAttribute(u"p35:x", u"1"));
  EXPECT_EQ(r.getAttribute(u"xmlns:p30"), u"urn:again");
  EXPECT_EQ(r.getAttribute(u"xmlns:p5"), u"urn:changed");
  EXPECT_EQ(r.getAttributeNode(u"p35:x").namespaceURI(), u"urn:35");
  EXPECT_EQ(e.namespaceURI(), u"urn:5");  // nodes keep the namespace they had
  // 40 declarations, less p30, plus p30 again, q and p35:x make 42. With p30 gone from its place,
  // p31 to p39 move down to 30 to 38, so the returning p30 lands at 39, while p5 stays at 5.
  ASSERT_EQ(map.length(), 42);
  EXPECT_EQ(map.item(5).text(), u"urn:changed");
  EXPECT_EQ(map.item(39).nodeName(), u"xmlns:p30");
  EXPECT_EQ(map.item(40).nodeName(), u"xmlns:q");
  EXPECT_EQ(map.item(41).nodeName(), u"p35:x");

  // The text says the same, and reads back to the same attributes.
  auto again = load(r.xml());
  EXPECT_EQ(attribute_names(again.documentElement()), attribute_names(r));
  EXPECT_EQ(again.documentElement().getAttribute(u"xmlns:p30"), u"urn:again");
  // The root now binds p5 to urn:changed and nothing else there to urn:5, so the written text must
  // give the child a binding of its own for this to hold.
  EXPECT_EQ(again.documentElement().firstChild().namespaceURI(), u"urn:5");
}

TEST(DomTree, PropertiesAndTheirErrors) {
  auto doc = Document::create();
  EXPECT_TRUE(doc.setProperty(u"SelectionLanguage", u"XPath"));
  EXPECT_EQ(doc.setProperty(u"SelectionLanguage", u"XSLPattern").error().code, E_NOTIMPL);
  // The refused language leaves the earlier setting in force.
  EXPECT_EQ(doc.getProperty(u"SelectionLanguage").value(), u"XPath");
  EXPECT_EQ(doc.setProperty(u"NoSuchProperty", u"").error().code, E_INVALIDARG);
  // In order: no xmlns, an empty prefix, an unclosed quote, a value without quotes, and a prefix
  // starting with a digit.
  for (const char16_t* bad :
       {u"psf='x'", u"xmlns:='x'", u"xmlns:p='x", u"xmlns:p=x", u"xmlns:1p='x'"}) {
    auto st = doc.setProperty(u"SelectionNamespaces", bad);
    EXPECT_FALSE(st);
    // Reads the error only when there is one; a string wrongly accepted shows up as S_OK against
    // E_INVALIDARG.
    EXPECT_EQ(st ? S_OK : st.error().code, E_INVALIDARG);
  }
  EXPECT_TRUE(doc.setProperty(u"SelectionNamespaces",
                              u"  xmlns:a=\"urn:a\"\txmlns='urn:default' xmlns:b='urn:b' "));
  // A default-constructed document is an empty handle, unlike one from create(): loading into it
  // fails and its text is empty.
  Document empty;
  EXPECT_FALSE(empty);
  EXPECT_EQ(empty.loadXML(u"<r/>").error().code, E_INVALIDARG);
  EXPECT_EQ(empty.xml(), u"");
}

using DomFiles = testing_support::RootTest;

TEST_F(DomFiles, LoadAndSaveThroughFilesStreamsAndEncodings) {
  auto doc = load(ticket());
  const auto path = root_.path() / "ticket.xml";
  ASSERT_TRUE(doc.save(path));
  auto from_file = Document::create();
  ASSERT_TRUE(from_file.load(path));
  EXPECT_EQ(from_file.xml(), doc.xml());
  EXPECT_EQ(from_file.load(root_.path() / "missing.xml").error().code,
            HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));

  // A stream is read from where it stands.
  ComPtr<IStream> s;
  // With no memory handle given, the system allocates the block, and TRUE frees it when the stream
  // is released.
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, s.put()), S_OK);
  ULONG written = 0;
  // Four bytes that are not XML come first, so the save has to write from position 4 and the load
  // has to start there. Rewinding to 0 in the load would meet the junk.
  ASSERT_EQ(s->Write("junk", 4, &written), S_OK);
  ASSERT_TRUE(doc.save(s.get()));
  LARGE_INTEGER at;
  at.QuadPart = 4;
  ASSERT_EQ(s->Seek(at, STREAM_SEEK_SET, nullptr), S_OK);
  auto from_stream = Document::create();
  ASSERT_TRUE(from_stream.load(s.get()));
  EXPECT_EQ(from_stream.xml(), doc.xml());

  // UTF-16 with a byte-order mark, either byte order, and UTF-8 with one.
  const std::u16string text =
      u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><r a=\"\u00E9\u4E2D\">\U0001F600</r>";
  for (bool big : {false, true}) {
    // The mark U+FEFF is FF FE in little-endian order and FE FF in big-endian order.
    std::vector<std::byte> bytes{std::byte(big ? 0xFE : 0xFF), std::byte(big ? 0xFF : 0xFE)};
    // Swaps bytes within each code unit, never across units: U+00E9 gives E9 00 or 00 E9, and
    // U+1F600 goes out as its two surrogates in the same order either way.
    for (char16_t c : text) {
      const std::byte hi{static_cast<unsigned char>(c >> 8)},
          lo{static_cast<unsigned char>(c & 0xFF)};
      bytes.push_back(big ? hi : lo);
      bytes.push_back(big ? lo : hi);
    }
    auto d = Document::create();
    ASSERT_TRUE(d.load(bytes)) << big;
    EXPECT_EQ(d.documentElement().getAttribute(u"a"), u"\u00E9\u4E2D");
    EXPECT_EQ(d.documentElement().text(), u"\U0001F600");
  }
  const std::string bom = "\xEF\xBB\xBF<r>\xC3\xA9</r>";
  auto d = Document::create();
  ASSERT_TRUE(d.load(std::as_bytes(std::span(bom))));
  // C3 A9 is one character in UTF-8, and the three bytes of the mark do not appear in the text.
  EXPECT_EQ(d.documentElement().text(), u"\u00E9");
  // loadXML ignores what the declaration says of the encoding.
  ASSERT_TRUE(d.loadXML(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><r>x</r>"));
  // The document loaded before is replaced. The written declaration has no encoding, and a CR LF
  // follows both it and the root element.
  EXPECT_EQ(d.xml(), u"<?xml version=\"1.0\"?>\r\n<r>x</r>\r\n");
}

}  // namespace
