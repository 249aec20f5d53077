// The buffered markup writer's buffer rules and reported write failures,
// the text helpers, and references of page markup moved to another part.
#include "../filterframework/fake_part_streams.h"

#include <platform/utf8.h>

#include "markup_text.h"
#include "part_references.h"
#include "sax_markup_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testing_support::FakeWriteStream;

// Builds n copies of c. The text goes in through a null-terminated pointer, so c must not be 0.
// All characters used with it here are ASCII, except the euro sign, so the count of characters is
// the count of buffered bytes too.
CXDString text_of(size_t n, char16_t c = u'a') {
  CXDString s;
  s.Assign(std::u16string(n, c).c_str());
  return s;
}

// The sizes in these tests rest on 40,000 bytes fitting the buffer and 70,000 not. A text too
// large for the buffer is written directly, but the 10 bytes already waiting have to go out first
// or the output would be out of order. That makes two writes: 10 bytes, then 70,000.
TEST(SaxMarkupWriter, LongTextGoesStraightThroughAfterTheBuffer) {
  auto writer = CXDSaxMarkupWriter::create();
  auto stream = FakeWriteStream::make();
  CXDString small = text_of(10, u'x'), large = text_of(70'000, u'y');
  ASSERT_EQ(writer->Write(&small, stream.get()), S_OK);
  EXPECT_EQ(stream->writes, 0);
  ASSERT_EQ(writer->Write(&large, stream.get()), S_OK);
  EXPECT_EQ(stream->writes, 2);
  EXPECT_EQ(stream->data, std::string(10, 'x') + std::string(70'000, 'y'));
  EXPECT_EQ(writer->buffered(), 0u);
  EXPECT_EQ(writer->endDocument(), S_OK);
  // The direct write left nothing in the buffer, so ending the document adds no third, empty
  // write.
  EXPECT_EQ(stream->writes, 2);
}

// Two texts of 40,000 bytes fit one at a time but not together as 80,000. The second call
// therefore writes out the first text and keeps its own.
TEST(SaxMarkupWriter, TextThatDoesNotFitFlushesTheBufferFirst) {
  auto writer = CXDSaxMarkupWriter::create();
  auto stream = FakeWriteStream::make();
  CXDString first = text_of(40'000, u'a'), second = text_of(40'000, u'b');
  ASSERT_EQ(writer->Write(&first, stream.get()), S_OK);
  EXPECT_EQ(stream->writes, 0);
  ASSERT_EQ(writer->Write(&second, stream.get()), S_OK);
  EXPECT_EQ(stream->writes, 1);
  EXPECT_EQ(stream->data, std::string(40'000, 'a'));
  // The second text is held whole. It is not split to top up the free room left by the first.
  EXPECT_EQ(writer->buffered(), 40'000u);
  ASSERT_EQ(writer->endDocument(), S_OK);
  EXPECT_EQ(stream->writes, 2);
  EXPECT_EQ(stream->data, std::string(40'000, 'a') + std::string(40'000, 'b'));
}

// Pins the boundary: exactly kBufferSize bytes are held without a write, and one byte more forces
// the flush. A comparison that is off by one fails either the first or the second count.
TEST(SaxMarkupWriter, BufferHoldsExactlyItsSize) {
  auto writer = CXDSaxMarkupWriter::create();
  auto stream = FakeWriteStream::make();
  CXDString full = text_of(CXDSaxMarkupWriter::kBufferSize), one = text_of(1, u'z');
  ASSERT_EQ(writer->Write(&full, stream.get()), S_OK);
  EXPECT_EQ(stream->writes, 0);
  ASSERT_EQ(writer->Write(&one, stream.get()), S_OK);
  EXPECT_EQ(stream->writes, 1);
  EXPECT_EQ(writer->buffered(), 1u);
  // Multi-byte characters count as their UTF-8 bytes.
  CXDString euro = text_of(3, u'\u20AC');
  // U+20AC takes three bytes in UTF-8, so three of them add 9 to the 1 byte already held.
  ASSERT_EQ(writer->Write(&euro, stream.get()), S_OK);
  EXPECT_EQ(writer->buffered(), 10u);
}

// A refused call must leave the writer as it was, so the buffer stays empty and the stream
// untouched to the end. Note that an empty text is an error for Write, so callers have to skip
// empty strings themselves.
TEST(SaxMarkupWriter, RefusedTexts) {
  auto writer = CXDSaxMarkupWriter::create();
  auto stream = FakeWriteStream::make();
  CXDString empty;
  EXPECT_EQ(writer->Write(&empty, stream.get()), E_FAIL);
  CXDString fine = text_of(3);
  EXPECT_EQ(writer->Write(nullptr, stream.get()), E_POINTER);
  EXPECT_EQ(writer->Write(&fine, nullptr), E_POINTER);
  EXPECT_EQ(writer->buffered(), 0u);
  EXPECT_EQ(writer->endDocument(), S_OK);
  EXPECT_EQ(stream->writes, 0);
}

// Covers both ways a stream can fail. An error code from the stream is returned unchanged, while a
// stream that answers S_OK but takes only 100 of the bytes is turned into E_FAIL.
TEST(SaxMarkupWriter, WriteFailuresAreReported) {
  const struct {
    const char* name;
    HRESULT fail_with;
    // The limit of the first case is above every write made here, so only its error code has an
    // effect.
    ULONG accept_at_most;
    HRESULT expected;
  } cases[] = {
      {"failing stream", STG_E_MEDIUMFULL, 0xFFFFFFFFu, STG_E_MEDIUMFULL},
      {"short write", S_OK, 100, E_FAIL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto stream = FakeWriteStream::make();
    stream->fail_with = c.fail_with;
    stream->accept_at_most = c.accept_at_most;
    // The first text fits the buffer and fails only when it is flushed. The second is too large
    // for it and fails in its own Write call.
    CXDString part = text_of(40'000), large = text_of(70'000);

    // Buffering reports success because nothing has reached the stream yet, so the loss first
    // shows in endDocument. A caller that ignores that result misses it. The buffer is emptied
    // even on failure.
    auto writer = CXDSaxMarkupWriter::create();
    ASSERT_EQ(writer->Write(&part, stream.get()), S_OK);
    EXPECT_EQ(writer->endDocument(), c.expected);
    EXPECT_EQ(writer->buffered(), 0u);

    // Each path gets a new writer, so that no state left by the previous failure can decide the
    // result. The stream stays the same.
    writer = CXDSaxMarkupWriter::create();
    ASSERT_EQ(writer->Write(&part, stream.get()), S_OK);
    EXPECT_EQ(writer->Write(&part, stream.get()), c.expected);  // the flush of the first
    writer = CXDSaxMarkupWriter::create();
    ASSERT_EQ(writer->Write(&part, stream.get()), S_OK);
    // The stream is shared by the writers of this case and keeps counting, so only the difference
    // to this number means anything.
    const int before = stream->writes;
    EXPECT_EQ(writer->Write(&large, stream.get()), c.expected);
    EXPECT_EQ(stream->writes, before + 1);  // the long text is not written after a lost buffer
    writer = CXDSaxMarkupWriter::create();
    // With nothing buffered, the error comes from the direct write of the long text itself.
    EXPECT_EQ(writer->Write(&large, stream.get()), c.expected);
  }
}

// The stream is given with each Write, so it can change while bytes are still buffered. Those
// bytes belong to the stream they were given for: the first five go to a even though the last
// Write named b.
TEST(SaxMarkupWriter, BufferedBytesStayWithTheirStream) {
  auto writer = CXDSaxMarkupWriter::create();
  auto a = FakeWriteStream::make(), b = FakeWriteStream::make();
  CXDString one = text_of(5, u'1'), two = text_of(5, u'2');
  ASSERT_EQ(writer->Write(&one, a.get()), S_OK);
  ASSERT_EQ(writer->Write(&two, b.get()), S_OK);
  ASSERT_EQ(writer->endDocument(), S_OK);
  EXPECT_EQ(a->data, "11111");
  EXPECT_EQ(b->data, "22222");
}

// The writer can be plugged in as a SAX content handler, but its events only answer S_OK. Output
// comes from Write alone, and endDocument matters only for what Write has buffered.
TEST(SaxMarkupWriter, HandlerEventsDoNothing) {
  auto writer = CXDSaxMarkupWriter::create();
  EXPECT_EQ(writer->startDocument(), S_OK);
  EXPECT_EQ(writer->startElement(u"", 0, u"a", 1, u"a", 1, nullptr), S_OK);
  EXPECT_EQ(writer->characters(u"x", 1), S_OK);
  EXPECT_EQ(writer->endElement(u"", 0, u"a", 1, u"a", 1), S_OK);
  EXPECT_EQ(writer->endDocument(), S_OK);
  ComPtr<ISAXContentHandler> handler;
  EXPECT_EQ(ComPtr<CXDSaxMarkupWriter>(writer).query(handler), S_OK);
  IClassFactory* factory = nullptr;
  // An interface the writer does not implement is refused with E_NOINTERFACE, not with a success
  // code.
  EXPECT_EQ(writer->QueryInterface(IID_IClassFactory, reinterpret_cast<void**>(&factory)), E_NOINTERFACE);
}

// Escaping does not look for references that are already there: "&amp;" becomes "&amp;amp;".
// Running it twice over the same text therefore changes the text, and callers must escape exactly
// once.
TEST(MarkupText, EscapeXmlText) {
  const struct {
    const char16_t* in;
    const char16_t* out;
  } cases[] = {
      {u"a&b<c>d\"e'f", u"a&amp;b&lt;c&gt;d&quot;e&apos;f"},
      {u"&amp;", u"&amp;amp;"},
      {u"<<>>", u"&lt;&lt;&gt;&gt;"},
      {u"plain", u"plain"},
      // Characters XML cannot carry go; the rest of the text stays.
      {u"J\u0002o\uFFFEb\uFFFF&\u001F", u"Job&amp;"},
  };
  for (const auto& c : cases) {
    BSTR text = SysAllocString(c.in);
    ASSERT_EQ(EscapeXmlText(&text), S_OK);
    // Ownership is taken after the call, since EscapeXmlText works through the pointer and may
    // leave a different string in it than the one allocated above.
    Bstr owner = Bstr::adopt(text);
    EXPECT_EQ(owner.view(), std::u16string_view(c.out));
  }
  BSTR empty = SysAllocString(u"");
  // Keeps the pointer, not the text: an empty string must come back as the very same BSTR, which
  // is then freed once.
  BSTR kept = empty;
  EXPECT_EQ(EscapeXmlText(&empty), S_OK);
  EXPECT_EQ(empty, kept);
  SysFreeString(empty);
  BSTR none = nullptr;
  // A null string counts as nothing to do, but a null pointer to the string is an error.
  EXPECT_EQ(EscapeXmlText(&none), S_OK);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(EscapeXmlText(nullptr), E_POINTER);
}

// Six decimals are written whatever the value: 816 gives "816.000000" and 793.7007874 gives
// "793.700787".
TEST(MarkupText, FormatDouble) {
  const struct {
    double value;
    const char16_t* text;
  } cases[] = {
      {816, u"816.000000"}, {1056, u"1056.000000"}, {793.7007874, u"793.700787"}, {-0.25, u"-0.250000"}, {0, u"0.000000"},
  };
  for (const auto& c : cases) {
    Bstr text(u"old");
    // The string is released from its wrapper before the call and the result adopted afterwards,
    // so there is one owner at each moment although the pointer may change in between.
    BSTR raw = text.release();
    FormatDouble(&raw, c.value);
    text = Bstr::adopt(raw);
    EXPECT_EQ(text.view(), std::u16string_view(c.text));
    Bstr fresh;
    FormatDoubleBstr(fresh.put(), c.value);
    EXPECT_EQ(fresh.view(), std::u16string_view(c.text));
  }
  // A null target is reported by an exception here, unlike EscapeXmlText, which returns E_POINTER.
  EXPECT_THROW(FormatDouble(nullptr, 1.0), CXDException);
}

// References are resolved against the folder of the page, /Documents/1/Pages/. For
// "../Resources/white.dict" the ".." drops Pages, which gives "/Documents/1/Resources/white.dict".
TEST(PartReferences, RelativeReferencesMovedToAnotherPartNameTheSameParts) {
  const std::u16string_view page = u"/Documents/1/Pages/4.fpage";
  const struct {
    // The attribute name decides whether the value is read as a reference at all.
    // "../Resources/white.dict" is rebased under Source but stays as it is under UnicodeString,
    // where it is plain text.
    const char16_t* attribute;
    const char16_t* value;
    const char16_t* rebased;  // null: written as it came
  } cases[] = {
      {u"Source", u"../Resources/white.dict", u"/Documents/1/Resources/white.dict"},
      {u"FontUri", u"../../../Resources/Fonts/a.odttf", u"/Resources/Fonts/a.odttf"},
      {u"ImageSource", u"img/1.png", u"/Documents/1/Pages/img/1.png"},
      {u"ImageSource", u"{ColorConvertedBitmap ../i.tif ../../p.icc}",
       u"{ColorConvertedBitmap /Documents/1/i.tif /Documents/p.icc}"},
      {u"ImageSource", u"{ColorConvertedBitmap /i.tif ../p.icc}", u"{ColorConvertedBitmap /i.tif /Documents/1/p.icc}"},
      {u"Fill", u"ContextColor ../p.icc 1,0.2,0.3,0.4", u"ContextColor /Documents/1/p.icc 1,0.2,0.3,0.4"},
      {u"Color", u"ContextColor p.icc 1,0,0", u"ContextColor /Documents/1/Pages/p.icc 1,0,0"},
      // Absolute references and values that name no part stay.
      {u"Source", u"/Resources/white.dict", nullptr},
      {u"FontUri", u"/Resources/Fonts/a.odttf", nullptr},
      {u"ImageSource", u"{ColorConvertedBitmap /i.tif /p.icc}", nullptr},
      {u"Fill", u"ContextColor /p.icc 1,0,0", nullptr},
      {u"Fill", u"#FF000000", nullptr},
      {u"Fill", u"sc#1,0.5,0.5,0.5", nullptr},
      {u"Data", u"M 0,0 L ../x", nullptr},
      {u"UnicodeString", u"../Resources/white.dict", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::to_utf8(c.value));
    const auto rebased = RebasePartReferences(c.attribute, c.value, page);
    // No change is told by an empty result, not by a copy of the value, so the caller has to keep
    // its own text in that case.
    if (!c.rebased) {
      EXPECT_FALSE(rebased);
    } else {
      ASSERT_TRUE(rebased);
      EXPECT_EQ(*rebased, c.rebased);
    }
  }
}

}  // namespace
