// The SAX reader as the page rewriters use it, and the markup writer.

#include <gtest/gtest.h>
#include <platform/comptr.h>
#include <platform/com_object.h>
#include <platform/xml_sax.h>

#include <atomic>
#include <string>
#include <vector>

#include <support/stack_com.h>
#include "xml_fixtures.h"

namespace {

using namespace platform::xml;
using xml_fixtures::u16;

// Feeds markup to the SAX reader and checks what its handlers receive, then uses the markup writer
// as the handler and checks what comes out. Recorder turns each event into a string, so a whole
// parse, order included, compares against one list; Probe asks the attribute interface for values
// while startElement runs. The reader needs a handler before parse, and one reader can serve
// several parses. Names and text arrive as pointer and length: str makes a view that copies
// nothing, and cat copies it into a string before the callback returns.
std::u16string_view str(const WCHAR* s, int n) {
  return std::u16string_view(s, static_cast<size_t>(n));
}

// Joins pieces by appending (GCC 12 warns wrongly about chains of operator+
// on UTF-16 strings).
std::u16string cat(std::initializer_list<std::u16string_view> parts) {
  std::u16string out;
  for (auto p : parts) out += p;
  return out;
}

// Writes every event as one line, attributes with their parts.
class Recorder final : public platform::ComObject<ISAXContentHandler> {
 public:
  // adopt takes over the reference the new object starts with. Recorders are counted objects,
  // unlike the handlers built on StackCom, which live on the stack.
  static ComPtr<Recorder> create() { return ComPtr<Recorder>::adopt(new Recorder); }
  std::vector<std::u16string> events;
  HRESULT fail_on_start_of = S_OK;  // returned by startElement of "stop"
  HRESULT STDMETHODCALLTYPE putDocumentLocator(ISAXLocator*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE startDocument() override { return add(u"startDocument"); }
  HRESULT STDMETHODCALLTYPE endDocument() override { return add(u"endDocument"); }
  HRESULT STDMETHODCALLTYPE startPrefixMapping(const WCHAR* p, int cp, const WCHAR* u,
                                               int cu) override {
    return add(cat({u"prefix ", str(p, cp), u"=", str(u, cu)}));
  }
  HRESULT STDMETHODCALLTYPE endPrefixMapping(const WCHAR* p, int cp) override {
    return add(cat({u"/prefix ", str(p, cp)}));
  }
  HRESULT STDMETHODCALLTYPE startElement(const WCHAR* u, int cu, const WCHAR* l, int cl,
                                         const WCHAR* q, int cq, ISAXAttributes* a) override {
    // Qualified name, then the namespace in braces, then the local name; the attributes follow in
    // the same pattern, each with its value. An attribute p:b bound to urn:p would read
    // "p:b{urn:p}b=v".
    std::u16string line = cat({u"<", str(q, cq), u" {", str(u, cu), u"}", str(l, cl)});
    int n = 0;
    a->getLength(&n);
    for (int i = 0; i < n; ++i) {
      const WCHAR *au, *al, *aq, *av;
      int cau, cal, caq, cav;
      a->getName(i, &au, &cau, &al, &cal, &aq, &caq);
      a->getValue(i, &av, &cav);
      line += cat({u" ", str(aq, caq), u"{", str(au, cau), u"}", str(al, cal), u"=", str(av, cav)});
    }
    add(line);
    // The line is recorded before the result is given, so a stop element is the last event of a
    // parse it ends.
    return str(q, cq) == u"stop" ? fail_on_start_of : S_OK;
  }
  HRESULT STDMETHODCALLTYPE endElement(const WCHAR*, int, const WCHAR*, int, const WCHAR* q,
                                       int cq) override {
    return add(cat({u"</", str(q, cq)}));
  }
  HRESULT STDMETHODCALLTYPE characters(const WCHAR* c, int n) override {
    // Character data may come in pieces; join neighbours.
    if (!events.empty() && events.back().rfind(u"text ", 0) == 0) {
      // No other event string begins with "text ", so the last entry is character data and can be
      // extended. An event in between, such as an instruction, starts a new entry.
      events.back() += str(c, n);
      return S_OK;
    }
    return add(cat({u"text ", str(c, n)}));
  }
  HRESULT STDMETHODCALLTYPE ignorableWhitespace(const WCHAR*, int) override {
    return add(u"ignorable");
  }
  HRESULT STDMETHODCALLTYPE processingInstruction(const WCHAR* t, int ct, const WCHAR* d,
                                                  int cd) override {
    return add(cat({u"pi ", str(t, ct), u" ", str(d, cd)}));
  }
  HRESULT STDMETHODCALLTYPE skippedEntity(const WCHAR*, int) override { return add(u"skipped"); }

 private:
  Recorder() = default;
  ~Recorder() = default;
  HRESULT add(std::u16string e) {
    events.push_back(std::move(e));
    return S_OK;
  }
};

TEST(SaxReader, ReportsEventsWithDeclarationsAmongTheAttributesInOrder) {
  auto rec = Recorder::create();
  SaxReader reader;
  ASSERT_TRUE(reader.putContentHandler(rec.get()));
  auto st = reader.parse(
      u"<?xml version=\"1.0\"?><FixedPage Width=\"816\" xmlns=\"urn:xps\" xml:lang=\"und\" "
      u"xmlns:x=\"urn:key\">"
      u"<Glyphs UnicodeString=\"A&amp;B &#x3C;\" x:Key=\"k\"/><?note keep?> "
      u"t&lt;<![CDATA[<c>]]></FixedPage>");
  ASSERT_TRUE(st) << st.error().message;
  // Mappings are reported before the element that declares them and ended after it, and the
  // declarations appear again among its attributes, with no namespace. In the text entry the first
  // blank belongs to the label and the second to the document; the escaped bracket and the CDATA
  // section join it as one run.
  const std::vector<std::u16string> expected = {
      u"startDocument",
      u"prefix =urn:xps",
      u"prefix x=urn:key",
      u"<FixedPage {urn:xps}FixedPage Width{}Width=816 xmlns{}xmlns=urn:xps "
      u"xml:lang{http://www.w3.org/XML/1998/namespace}lang=und xmlns:x{}x=urn:key",
      u"<Glyphs {urn:xps}Glyphs UnicodeString{}UnicodeString=A&B < x:Key{urn:key}Key=k",
      u"</Glyphs",
      u"pi note keep",
      u"text  t<<c>",
      u"</FixedPage",
      u"/prefix ",
      u"/prefix x",
      u"endDocument",
  };
  EXPECT_EQ(rec->events, expected);
}

TEST(SaxReader, AttributeLookupsOfTheInterface) {
  struct Probe final : public testing_support::StackCom<ISAXContentHandler> {
    std::u16string found;
    // Both start as S_OK, so the checks for E_INVALIDARG fail if startElement is never called.
    HRESULT by_index_out_of_range = S_OK, absent_qname = S_OK;
    HRESULT STDMETHODCALLTYPE putDocumentLocator(ISAXLocator*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE startDocument() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE endDocument() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE startPrefixMapping(const WCHAR*, int, const WCHAR*, int) override {
      return S_OK;
    }
    HRESULT STDMETHODCALLTYPE endPrefixMapping(const WCHAR*, int) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE startElement(const WCHAR*, int, const WCHAR*, int, const WCHAR*, int,
                                           ISAXAttributes* a) override {
      const WCHAR* v;
      int n, index;
      // Lengths are passed with the names, counted without a terminator: p:b has 3.
      a->getValueFromQName(u"p:b", 3, &v, &n);
      found += str(v, n);
      a->getValueFromName(u"urn:p", 5, u"b", 1, &v, &n);
      found += str(v, n);
      // Declarations count as attributes, so p:b has index 0 and this one index 1.
      a->getIndexFromQName(u"xmlns:p", 7, &index);
      found += u16(std::to_string(index));
      a->getType(0, &v, &n);
      found += str(v, n);
      // The element has two attributes, so 9 is past the end; v and n are not read after these
      // calls.
      by_index_out_of_range = a->getValue(9, &v, &n);
      absent_qname = a->getIndexFromQName(u"zz", 2, &index);
      return S_OK;
    }
    HRESULT STDMETHODCALLTYPE endElement(const WCHAR*, int, const WCHAR*, int, const WCHAR*,
                                         int) override {
      return S_OK;
    }
    HRESULT STDMETHODCALLTYPE characters(const WCHAR*, int) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ignorableWhitespace(const WCHAR*, int) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE processingInstruction(const WCHAR*, int, const WCHAR*, int) override {
      return S_OK;
    }
    HRESULT STDMETHODCALLTYPE skippedEntity(const WCHAR*, int) override { return S_OK; }
  } probe;
  SaxReader reader;
  ASSERT_TRUE(reader.putContentHandler(&probe));
  ASSERT_TRUE(reader.parse(u"<a p:b=\"v\" xmlns:p=\"urn:p\"/>"));
  EXPECT_EQ(probe.found, u"vv1CDATA");
  EXPECT_EQ(probe.by_index_out_of_range, E_INVALIDARG);
  EXPECT_EQ(probe.absent_qname, E_INVALIDARG);
}

TEST(SaxReader, AFailingHandlerStopsTheParseWithItsResult) {
  auto rec = Recorder::create();
  // The set top bit marks a failure; the test wants exactly this code back, not one of the
  // parser's own.
  rec->fail_on_start_of = static_cast<HRESULT>(0x80070490u);
  SaxReader reader;
  ASSERT_TRUE(reader.putContentHandler(rec.get()));
  auto st = reader.parse(u"<r><a/><stop/><after/></r>");
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().code, static_cast<HRESULT>(0x80070490u));
  EXPECT_EQ(rec->events.back(), u"<stop {}stop");  // nothing after, no endDocument
}

TEST(SaxReader, AParseErrorEndsWithoutEndDocument) {
  auto rec = Recorder::create();
  SaxReader reader;
  ASSERT_TRUE(reader.putContentHandler(rec.get()));
  // The wrong end tag stands on the second line, so the message has to carry a counted line number
  // and not just a constant.
  auto st = reader.parse(u"<r>\n<a></b></r>");
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().code, XML_E_PARSE);
  EXPECT_NE(st.error().message.find("line 2"), std::string::npos) << st.error().message;
  EXPECT_NE(rec->events.back(), u"endDocument");
  // An undeclared prefix is an error as in the DOM.
  EXPECT_EQ(reader.parse(u"<p:r/>").error().code, XML_E_PARSE);
  SaxReader without_handler;
  EXPECT_EQ(without_handler.parse(u"<r/>").error().code, E_INVALIDARG);
}

TEST(MarkupWriter, RewritesWhatTheReaderReports) {
  // A page through reader and writer comes out as it went in, declarations in
  // place, empty elements short.
  const std::u16string page =
      u"<FixedPage xmlns=\"urn:xps\" Width=\"816\" xmlns:x=\"urn:key\" xml:lang=\"und\"><Canvas>"
      u"<Glyphs UnicodeString=\"A&amp;B&lt;&quot;\" x:Key=\"k\"/><Path Data=\"M "
      u"0,0\"></Path></Canvas>"
      u"<?pi data?>t&amp;&lt;&gt;</FixedPage>";
  auto writer = MarkupWriter::create();
  // The page has no declaration, and one in the output would break the comparison.
  writer->put_omitXMLDeclaration(true);
  SaxReader reader;
  ASSERT_TRUE(reader.putContentHandler(writer.get()));
  ASSERT_TRUE(reader.parse(page));
  EXPECT_EQ(
      writer->output(),
      u"<FixedPage xmlns=\"urn:xps\" Width=\"816\" xmlns:x=\"urn:key\" xml:lang=\"und\"><Canvas>"
      u"<Glyphs UnicodeString=\"A&amp;B&lt;&quot;\" x:Key=\"k\"/><Path Data=\"M 0,0\"/></Canvas>"
      u"<?pi data?>t&amp;&lt;&gt;</FixedPage>");

  // Into a stream as UTF-8, with the declaration.
  ComPtr<IStream> out;
  // A null handle makes the stream allocate its own memory, and TRUE frees that memory with the
  // last reference.
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, out.put()), S_OK);
  auto to_stream = MarkupWriter::create();
  to_stream->put_output(out.get());
  ASSERT_TRUE(reader.putContentHandler(to_stream.get()));
  ASSERT_TRUE(reader.parse(u"<r a=\"\u00E9\"/>"));
  STATSTG stat;
  ASSERT_EQ(out->Stat(&stat, STATFLAG_NONAME), S_OK);
  std::string bytes(static_cast<size_t>(stat.cbSize.QuadPart), '\0');
  LARGE_INTEGER zero{};
  // Writing left the position at the end, so reading from there would give nothing.
  out->Seek(zero, STREAM_SEEK_SET, nullptr);
  ULONG got = 0;
  out->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &got);
  // U+00E9 turns into the two bytes C3 A9; the declaration is the writer's, as the input had none.
  EXPECT_EQ(bytes, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r a=\"\xC3\xA9\"/>");
}

TEST(MarkupWriter, DropsCharactersXmlCannotCarry) {
  // A filter writes a job's or user's name it was handed: what XML cannot
  // carry goes, the rest of the text stays.
  auto writer = MarkupWriter::create();
  writer->put_omitXMLDeclaration(true);
  // A control character, a noncharacter and a high surrogate with no low half after it. The
  // surrogate is added as a number since a string literal cannot name one by its code point.
  const std::u16string bad = u"J\u0002o\uFFFF" + std::u16string(1, char16_t(0xDBFF)) + u"b";
  ASSERT_EQ(writer->startDocument(), S_OK);
  // Called by hand here, in the order a reader would use; a null attribute list stands for none.
  ASSERT_EQ(writer->startElement(u"", 0, u"", 0, u"r", 1, nullptr), S_OK);
  ASSERT_EQ(writer->characters(bad.data(), static_cast<int>(bad.size())), S_OK);
  ASSERT_EQ(writer->processingInstruction(u"p", 1, bad.data(), static_cast<int>(bad.size())), S_OK);
  ASSERT_EQ(writer->endElement(u"", 0, u"", 0, u"r", 1), S_OK);
  ASSERT_EQ(writer->endDocument(), S_OK);
  EXPECT_EQ(writer->output(), u"<r>Job<?p Job?></r>");
}

TEST(SaxReader, ReadsStreamsFromTheirPositionAndUtf16Bytes) {
  ComPtr<IStream> in;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, in.put()), S_OK);
  const std::string text = "skip<r>ok</r>";
  ULONG written = 0;
  in->Write(text.data(), static_cast<ULONG>(text.size()), &written);
  LARGE_INTEGER at;
  // Passes over the four bytes of "skip". Read from the start, they would be text before the root,
  // which is an error.
  at.QuadPart = 4;
  in->Seek(at, STREAM_SEEK_SET, nullptr);
  auto rec = Recorder::create();
  SaxReader reader;
  ASSERT_TRUE(reader.putContentHandler(rec.get()));
  ASSERT_TRUE(reader.parse(in.get()));
  // Entry 0 is startDocument and entry 1 the start of r.
  EXPECT_EQ(rec->events[2], u"text ok");
  const unsigned char utf16le[] = {0xFF, 0xFE, '<', 0,   'r', 0,   '>', 0,   0xE9,
                                   0,    '<',  0,   '/', 0,   'r', 0,   '>', 0};
  // Without this, entry 2 would still be the text of the first parse.
  rec->events.clear();
  ASSERT_TRUE(reader.parse(std::as_bytes(std::span(utf16le))));
  EXPECT_EQ(rec->events[2], u"text \u00E9");
}

}  // namespace
