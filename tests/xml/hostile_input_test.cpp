// Hostile and broken input: every case fails with a clear error, reads no
// file, builds nothing, and (both for the DOM and for SAX) stops early.

#include <gtest/gtest.h>
#include <platform/comptr.h>
#include <platform/xml_dom.h>
#include <platform/xml_sax.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include <support/stack_com.h>
#include "xml_fixtures.h"

namespace {

using namespace platform::xml;

// Runs malformed or abusive XML through the DOM and the SAX reader and checks the error code, the
// message and what still got through. hostile_cases builds a table of raw bytes, and one test
// takes each row through both parsers with a fresh document and a fresh reader. Bytes rather than
// text let a row hold sequences that are invalid in their encoding. Two more tests cover markup
// that loads but must have no effect, and a stream without an end.
std::vector<std::byte> bytes_of(std::string_view s) {
  const auto* b = reinterpret_cast<const std::byte*>(s.data());
  return std::vector<std::byte>(b, b + s.size());
}

// lol1 stands for ten references to lol and each later entity for ten to the one before, so lol9
// would expand to a billion copies, 3 GB, out of fewer than 800 bytes. The expected error is the
// refusal of the DTD, not a size limit.
std::string billion_laughs() {
  std::string s = "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n<!ENTITY lol \"lol\">\n";
  for (int i = 1; i <= 9; ++i) {
    s += "<!ENTITY lol" + std::to_string(i) + " \"";
    // The base entity carries no number: for i = 1 the reference is to lol, for i = 2 to lol1.
    for (int k = 0; k < 10; ++k)
      s += "&lol" + (i == 1 ? std::string() : std::to_string(i - 1)) + ";";
    s += "\">\n";
  }
  return s + "]>\n<lolz>&lol9;</lolz>";
}

std::string deep_nesting(int depth) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += "<a>";
  for (int i = 0; i < depth; ++i) s += "</a>";
  return s;
}

struct Case {
  const char* name;
  std::vector<std::byte> input;
  HRESULT code;
  // Searched as a substring of the error text. The byte numbers in the table count from zero: in
  // the overlong case three ASCII characters come first, so the bad sequence starts at byte 3.
  const char* message_part;
};

std::vector<Case> hostile_cases() {
  // Three rows start with empty input: two are filled in below by name, and the one called "empty
  // input" stays that way.
  std::vector<Case> cases = {
      {"external entity",
       bytes_of("<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r>&x;</r>"),
       XML_E_DTD_PROHIBITED, "DTD"},
      {"external DTD over the network",
       bytes_of("<!DOCTYPE r SYSTEM \"http://example.invalid/r.dtd\"><r/>"), XML_E_DTD_PROHIBITED,
       "DTD"},
      {"parameter entities",
       bytes_of("<!DOCTYPE r [<!ENTITY % p SYSTEM \"file:///etc/passwd\"> %p;]><r/>"),
       XML_E_DTD_PROHIBITED, "DTD"},
      {"billion laughs", bytes_of(billion_laughs()), XML_E_DTD_PROHIBITED, "DTD"},
      {"entity never declared", bytes_of("<r>&x;</r>"), XML_E_PARSE, "line 1"},
      {"50 MB attribute", {}, XML_E_TOO_LARGE, "line 1"},
      {"nesting deeper than 256", bytes_of(deep_nesting(5000)), XML_E_TOO_LARGE, "line 1"},
      {"overlong UTF-8", bytes_of("<r>\xC0\xAF</r>"), XML_E_INVALID_ENCODING, "byte 3"},
      {"stray continuation byte", bytes_of("<r a=\"\x80\"/>"), XML_E_INVALID_ENCODING, "byte 6"},
      {"UTF-8 encoded surrogate", bytes_of("<r>\xED\xA0\x80</r>"), XML_E_INVALID_ENCODING,
       "byte 3"},
      {"truncated UTF-8 at the end", bytes_of("<r/>\xE2\x82"), XML_E_INVALID_ENCODING, "byte 4"},
      {"Latin-1 bytes", bytes_of("<r>caf\xE9</r>"), XML_E_INVALID_ENCODING, "byte 6"},
      {"declared encoding not supported",
       bytes_of("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r/>"), XML_E_INVALID_ENCODING,
       "ISO-8859-1"},
      {"UTF-16 with an unpaired surrogate", {}, XML_E_INVALID_ENCODING, "surrogate"},
      {"UTF-16 declared over 8-bit bytes",
       bytes_of("<?xml version=\"1.0\" encoding=\"UTF-16\"?><r/>"), XML_E_INVALID_ENCODING,
       "declares UTF-16"},
      {"UTF-32", bytes_of(std::string("\xFF\xFE\0\0<\0\0\0", 8)), XML_E_INVALID_ENCODING, "UTF-32"},
      {"undeclared prefix", bytes_of("<p:r/>"), XML_E_PARSE, "line 1"},
      {"control character", bytes_of("<r>\x01</r>"), XML_E_PARSE, "line 1"},
      {"empty input", {}, XML_E_PARSE, "empty"},
      {"two roots", bytes_of("<a/><b/>"), XML_E_PARSE, "line 1"},
      {"duplicate attribute", bytes_of("<r a=\"1\" a=\"2\"/>"), XML_E_PARSE, "line 1"},
  };
  std::string huge = "<r a=\"";
  huge.append(50u << 20, 'x');
  huge += "\"/>";
  // Returns a reference into cases, so no row may be added while one is in use. A misspelt name
  // throws; otherwise its row would be run with no bytes at all.
  auto named = [&](std::string_view name) -> Case& {
    for (Case& c : cases)
      if (c.name == name) return c;
    throw std::logic_error("no such case");
  };
  named("50 MB attribute").input = bytes_of(huge);
  // A byte-order mark, then a high surrogate followed by a tag where its low half should be.
  const char16_t lone[] = {0xFEFF, u'<', u'r', u'>', 0xD800, u'<', u'/', u'r', u'>'};
  for (char16_t c : lone) {
    named("UTF-16 with an unpaired surrogate").input.push_back(std::byte(c & 0xFF));
    named("UTF-16 with an unpaired surrogate").input.push_back(std::byte(c >> 8));
  }
  return cases;
}

// Counts every event: a hostile document must not get far.
class Counter final : public testing_support::StackCom<ISAXContentHandler> {
 public:
  int events = 0;
  HRESULT STDMETHODCALLTYPE putDocumentLocator(ISAXLocator*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE startDocument() override { return ++events, S_OK; }
  // Worth 1000 so that one sum checks two things: below 1000, this was not called and the other
  // counted events stayed few.
  HRESULT STDMETHODCALLTYPE endDocument() override { return events += 1000, S_OK; }
  HRESULT STDMETHODCALLTYPE startPrefixMapping(const WCHAR*, int, const WCHAR*, int) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE endPrefixMapping(const WCHAR*, int) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE startElement(const WCHAR*, int, const WCHAR*, int, const WCHAR*, int,
                                         ISAXAttributes*) override {
    return ++events, S_OK;
  }
  HRESULT STDMETHODCALLTYPE endElement(const WCHAR*, int, const WCHAR*, int, const WCHAR*,
                                       int) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE characters(const WCHAR*, int) override { return ++events, S_OK; }
  HRESULT STDMETHODCALLTYPE ignorableWhitespace(const WCHAR*, int) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE processingInstruction(const WCHAR*, int, const WCHAR*, int) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE skippedEntity(const WCHAR*, int) override { return ++events, S_OK; }
};

TEST(HostileInput, FailsCleanlyInTheDomAndInSax) {
  for (const Case& c : hostile_cases()) {
    SCOPED_TRACE(c.name);
    auto doc = Document::create();
    // A good document goes in first, so that the check on nodeName can show that the failed load
    // left it in place.
    ASSERT_TRUE(doc.loadXML(u"<kept/>"));
    auto st = doc.load(c.input);
    ASSERT_FALSE(st);
    EXPECT_EQ(st.error().code, c.code);
    EXPECT_NE(st.error().message.find(c.message_part), std::string::npos) << st.error().message;
    EXPECT_EQ(st.error().message.rfind("xml: ", 0), 0u);
    EXPECT_EQ(doc.documentElement().nodeName(), u"kept");  // nothing of it got in

    // Declared before the reader, which is handed its address, so the counter is destroyed after
    // it.
    Counter counter;
    SaxReader reader;
    ASSERT_TRUE(reader.putContentHandler(&counter));
    auto sax = reader.parse(c.input);
    ASSERT_FALSE(sax);
    EXPECT_EQ(sax.error().code, c.code);
    EXPECT_LT(counter.events, 1000) << "endDocument after an error";
  }
}

TEST(HostileInput, XIncludeAndEntityTextStayInert) {
  auto doc = xml_fixtures::load(
      u"<r xmlns:xi=\"http://www.w3.org/2001/XInclude\"><xi:include href=\"file:///etc/passwd\" "
      u"parse=\"text\"/>"
      u"&amp;lt;</r>");
  Node r = doc.documentElement();
  EXPECT_EQ(r.firstChild().baseName(), u"include");
  EXPECT_FALSE(r.firstChild().hasChildNodes());
  // Decoded once: the escaped ampersand turns into a plain one and the letters after it stay text.
  // A second pass would make this a less-than sign.
  EXPECT_EQ(r.text(), u"&lt;");
}

// A stream that never ends: the reader gives up at the size limit instead of
// reading on.
class EndlessStream final : public testing_support::StackCom<ISequentialStream> {
 public:
  ULONGLONG served = 0;
  HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG bytes, ULONG* read) override {
    // White space may precede the root element, so blanks are no syntax error and only the amount
    // read can end the parse.
    std::memset(buffer, ' ', bytes);
    served += bytes;
    *read = bytes;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override { return E_NOTIMPL; }
};

TEST(HostileInput, AnEndlessStreamStopsAtTheSizeLimit) {
  EndlessStream endless;
  auto doc = Document::create();
  auto st = doc.load(&endless);
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().code, XML_E_TOO_LARGE);
  // 128 MB plus 128 KB, 134348800 bytes: the slack allows for the block in which the limit is
  // passed.
  EXPECT_LE(endless.served, (ULONGLONG(128) << 20) + (1u << 17));
  EndlessStream again;
  Counter counter;
  SaxReader reader;
  ASSERT_TRUE(reader.putContentHandler(&counter));
  EXPECT_EQ(reader.parse(&again).error().code, XML_E_TOO_LARGE);
  EXPECT_EQ(counter.events, 0);
}

}  // namespace
