/*
 * Exercises the path between part streams, COM streams, UTF-8 text and XML DOMs. It starts with
 * the reference counting of the COM base class, goes on to the two adapters that present a part's
 * read stream as a COM stream, and ends with text conversion and the helpers that write text or a
 * DOM and load a DOM from a part. The fakes expose position, reference count, call counts and
 * injected failures, and the tests check these beside the HRESULTs, so a leaked reference, an
 * extra seek or a lost byte shows up. Several out parameters are preset to a nonzero marker, which
 * tells a cleared or untouched value from one that was zero all along.
 */
#include <gtest/gtest.h>
#include <platform/memory.h>
#include <platform/text.h>

#include "com_object.h"
#include "fake_part_streams.h"
#include "part_stream_io.h"
#include "stream_adapters.h"
#include "utf8_text.h"

namespace {

using testing_support::FakePart;
using testing_support::FakeReadStream;
using testing_support::FakeWriteStream;
namespace xml = platform::xml;

// Smallest concrete class over the COM base: it makes the reference count readable and reports its
// own destruction. Constructor and destructor are private, so a test must create it through make()
// and end it through Release(), never with delete or on the stack.
class CountedObject final : public CXDComObject<ISequentialStream> {
 public:
  static CountedObject* make(bool* destroyed) { return new CountedObject(destroyed); }
  HRESULT STDMETHODCALLTYPE Read(void*, ULONG, ULONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override { return E_NOTIMPL; }
  LONG count() const { return ref_count(); }

 private:
  explicit CountedObject(bool* destroyed)
      : destroyed_(destroyed) {}
  // Writes through the caller's pointer, so the bool must outlive the last reference.
  ~CountedObject() override { *destroyed_ = true; }
  bool* destroyed_;
};

// Follows the count through a whole life: 1 after make(), 2 and 3 after two successful queries,
// then 2, 1 and 0 through Release(). The refused queries must leave it alone, or the count of 2
// after the first success would not hold.
TEST(CXDComObject, AnswersIUnknownAndItsOwnInterfaceOnly) {
  bool destroyed = false;
  CountedObject* object = CountedObject::make(&destroyed);
  EXPECT_EQ(object->count(), 1);

  // A non-null marker, so the null check below proves that a refused query clears the out pointer.
  void* out = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(object->QueryInterface(IID_IClassFactory, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(object->QueryInterface(IID_IStream, &out), E_NOINTERFACE);
  EXPECT_EQ(object->QueryInterface(IID_IUnknown, nullptr), E_POINTER);

  EXPECT_EQ(object->QueryInterface(IID_IUnknown, &out), S_OK);
  EXPECT_EQ(out, static_cast<IUnknown*>(object));
  EXPECT_EQ(object->count(), 2);
  EXPECT_EQ(object->QueryInterface(IID_ISequentialStream, &out), S_OK);
  EXPECT_EQ(object->count(), 3);

  // Two releases pay back the two successful queries; the third gives up the reference from make()
  // and destroys the object.
  EXPECT_EQ(object->Release(), 2u);
  EXPECT_EQ(object->Release(), 1u);
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(object->Release(), 0u);
  EXPECT_TRUE(destroyed);
}

TEST(CXDSequentialStreamAdapter, ReadsThePartStream) {
  auto stream = FakeReadStream::make("0123456789");
  {
    auto adapter = CXDSequentialStreamAdapter::create(stream.get());
    ASSERT_TRUE(adapter);
    EXPECT_EQ(stream->refs(), 2u);  // the adapter holds its own reference

    char buffer[4] = {};
    ULONG read = 0;
    EXPECT_EQ((*adapter)->Read(buffer, 4, &read), S_OK);
    EXPECT_EQ(read, 4u);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    // With no count to look at, the position shows that the bytes were consumed: 4 from the first
    // read plus 4 from this one gives 8.
    EXPECT_EQ((*adapter)->Read(buffer, 4, nullptr), S_OK);  // a count is optional for a reader
    EXPECT_EQ(stream->pos, 8);
    EXPECT_EQ((*adapter)->Write("x", 1, &read), E_NOTIMPL);

    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ((*adapter)->QueryInterface(IID_IStream, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ((*adapter)->QueryInterface(IID_ISequentialStream, &out), S_OK);
    // The successful query added a reference to the adapter. Without this release the adapter
    // would outlive the block and the stream would still have 2 references below.
    static_cast<IUnknown*>(out)->Release();
  }
  EXPECT_EQ(stream->refs(), 1u);  // released with the adapter
  EXPECT_EQ(CXDSequentialStreamAdapter::create(nullptr).error().code, E_POINTER);
}

// This adapter is stricter than the sequential one: a read of more than zero bytes needs a count
// pointer. A zero-byte read succeeds without writing the count, which the marker 77 shows.
TEST(CXDPrintReadStreamAdapter, ReadArguments) {
  auto stream = FakeReadStream::make("abc");
  auto adapter = CXDPrintReadStreamAdapter::create(stream.get());
  ASSERT_TRUE(adapter);
  char buffer[8];
  ULONG read = 77;
  EXPECT_EQ((*adapter)->Read(buffer, 0, &read), S_OK);
  EXPECT_EQ(read, 77u);  // untouched
  EXPECT_EQ((*adapter)->Read(buffer, 8, nullptr), E_POINTER);
  EXPECT_EQ((*adapter)->Read(nullptr, 8, &read), E_POINTER);
  // Asks for 8 bytes of a 3-byte stream: a short read is still S_OK. Getting all 3 also shows that
  // the two rejected reads did not move the position.
  EXPECT_EQ((*adapter)->Read(buffer, 8, &read), S_OK);
  EXPECT_EQ(read, 3u);

  ULARGE_INTEGER position{};
  LARGE_INTEGER move{};
  move.QuadPart = 1;
  EXPECT_EQ((*adapter)->Seek(move, STREAM_SEEK_SET, &position), S_OK);
  EXPECT_EQ(position.QuadPart, 1u);
  // Moves 1 on from position 1, giving 2; the new position is optional for the caller.
  EXPECT_EQ((*adapter)->Seek(move, STREAM_SEEK_CUR, nullptr), S_OK);
  EXPECT_EQ(stream->pos, 2);

  EXPECT_EQ((*adapter)->Write("x", 1, &read), E_NOTIMPL);
  EXPECT_EQ((*adapter)->Commit(0), E_NOTIMPL);
  IStream* clone = nullptr;
  EXPECT_EQ((*adapter)->Clone(&clone), E_NOTIMPL);

  EXPECT_FALSE(CXDPrintReadStreamAdapter::create(nullptr));
  EXPECT_EQ(CXDPrintReadStreamAdapter::create(nullptr).error().code, E_POINTER);
}

TEST(CXDPrintReadStreamAdapter, StatMeasuresTheSizeOnce) {
  auto stream = FakeReadStream::make(std::string(1000, 'x'));
  // Starts away from 0, so that restoring the position can be told from rewinding to the start.
  stream->pos = 10;
  auto adapter = CXDPrintReadStreamAdapter::create(stream.get());
  ASSERT_TRUE(adapter);

  STATSTG stat{};
  EXPECT_EQ((*adapter)->Stat(&stat, 0), S_OK);
  EXPECT_EQ(stat.cbSize.QuadPart, 1000u);
  EXPECT_EQ(stream->pos, 10);  // the position is restored
  ASSERT_NE(stat.pwcsName, nullptr);
  EXPECT_EQ(platform::to_utf8(stat.pwcsName), "PrintReadStream");
  // The caller owns the name that Stat allocates. The later calls pass STATFLAG_NONAME (1) and so
  // have nothing to free.
  CoTaskMemFree(stat.pwcsName);
  EXPECT_EQ(stat.type, STGTY_STREAM);
  EXPECT_EQ(stat.grfMode, 0x20u);
  EXPECT_EQ(stat.grfLocksSupported, 1u);
  const int seeks = stream->seeks;
  // Measuring costs three seeks. StatReturnsAFailingSeek shows that they use the current, end and
  // set origins, since a failure of any one makes Stat fail.
  EXPECT_EQ(seeks, 3);

  EXPECT_EQ((*adapter)->Stat(&stat, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(stat.pwcsName, nullptr);
  EXPECT_EQ(stat.cbSize.QuadPart, 1000u);
  EXPECT_EQ(stream->seeks, seeks);  // measured once
  EXPECT_EQ((*adapter)->Stat(nullptr, 0), E_POINTER);

  // An empty stream is measured every time.
  auto empty = FakeReadStream::make("");
  auto empty_adapter = CXDPrintReadStreamAdapter::create(empty.get());
  ASSERT_TRUE(empty_adapter);
  EXPECT_EQ((*empty_adapter)->Stat(&stat, 1), S_OK);
  EXPECT_EQ((*empty_adapter)->Stat(&stat, 1), S_OK);
  // Two calls at three seeks each: a measured size of 0 does not count as already known.
  EXPECT_EQ(empty->seeks, 6);
}

// Breaks one of the three seeks per round. The failure must come back unchanged with the rest of
// the structure unfilled, and a later Stat must measure afresh.
TEST(CXDPrintReadStreamAdapter, StatReturnsAFailingSeek) {
  for (int origin : {STREAM_SEEK_CUR, STREAM_SEEK_END, STREAM_SEEK_SET}) {
    SCOPED_TRACE(origin);
    auto stream = FakeReadStream::make("abc");
    stream->fail_seek_origin = origin;
    auto adapter = CXDPrintReadStreamAdapter::create(stream.get());
    ASSERT_TRUE(adapter);
    STATSTG stat{};
    stat.type = 99;
    EXPECT_EQ((*adapter)->Stat(&stat, 0), STG_E_INVALIDFUNCTION);
    EXPECT_EQ(stat.type, 99u);  // the rest is not filled
    // No seek origin has the value -1, so this switches the injected failure off.
    stream->fail_seek_origin = -1;
    EXPECT_EQ((*adapter)->Stat(&stat, 1), S_OK);  // nothing was cached
    EXPECT_EQ(stat.cbSize.QuadPart, 3u);
  }
}

TEST(CXDUtf8Text, ConvertsWithoutTerminator) {
  CXDString text;
  // One character each of 1, 2 and 3 UTF-8 bytes, so the expected count is 6, not the 3 UTF-16
  // units of the source.
  text.Assign(u"A\u00e9\u65e5");
  CXDUtf8Text utf8(&text);
  const uint8_t* bytes = nullptr;
  uint32_t count = 0;
  ASSERT_EQ(utf8.Convert(&bytes, &count), S_OK);
  // Building the string from the count makes a counted terminator show up as an extra character.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), count), "A\xc3\xa9\xe6\x97\xa5");
  EXPECT_EQ(utf8.Convert(nullptr, &count), E_POINTER);

  CXDString empty;
  CXDUtf8Text none(&empty);
  EXPECT_EQ(none.Convert(&bytes, &count), E_FAIL);
  EXPECT_TRUE(empty.has_block());  // given storage first

  // A constructor cannot return an HRESULT, so a null string is reported as an exception that
  // carries one.
  try {
    CXDUtf8Text bad(nullptr);
    ADD_FAILURE() << "no exception";
  } catch (const CXDException& e) {
    EXPECT_EQ(e.hr, E_POINTER);
  }
}

TEST(PartStreamIO, WriteTextToPrintStream) {
  auto stream = FakeWriteStream::make();
  CXDString empty;
  // Empty text is a success that never reaches the stream, unlike WriteTextToStream below, which
  // gives E_FAIL for it.
  EXPECT_EQ(WriteTextToPrintStream(&empty, stream.get()), S_OK);
  EXPECT_EQ(stream->writes, 0);

  CXDString text;
  text.Assign(u"<a>\u00e9</a>");
  EXPECT_EQ(WriteTextToPrintStream(&text, stream.get()), S_OK);
  EXPECT_EQ(stream->writes, 1);
  EXPECT_EQ(stream->data, "<a>\xc3\xa9</a>");
  EXPECT_FALSE(stream->closed);

  EXPECT_EQ(WriteTextToPrintStream(nullptr, stream.get()), E_POINTER);
  EXPECT_EQ(WriteTextToPrintStream(&text, nullptr), E_POINTER);
}

// Two ways to lose data: a stream that takes 4 of 10 bytes without an error must become E_FAIL,
// while a stream's own error code is passed through.
TEST(PartStreamIO, WritesReportLostBytes) {
  CXDString text;
  text.Assign(u"0123456789");

  auto short_stream = FakeWriteStream::make();
  short_stream->accept_at_most = 4;
  EXPECT_EQ(WriteTextToPrintStream(&text, short_stream.get()), E_FAIL);

  auto failing = FakeWriteStream::make();
  failing->fail_with = STG_E_MEDIUMFULL;
  EXPECT_EQ(WriteTextToPrintStream(&text, failing.get()), STG_E_MEDIUMFULL);
}

TEST(PartStreamIO, WriteTextToStream) {
  ComPtr<IStream> stream;
  // TRUE ties the memory block to the stream, so the last release frees it.
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.put()), S_OK);
  CXDString empty;
  EXPECT_EQ(WriteTextToStream(&empty, stream.get()), E_FAIL);
  CXDString text;
  text.Assign(u"ticket");
  EXPECT_EQ(WriteTextToStream(&text, stream.get()), S_OK);
  STATSTG stat{};
  ASSERT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
  // Six ASCII letters give six bytes, so no terminator was written.
  EXPECT_EQ(stat.cbSize.QuadPart, 6u);
  EXPECT_EQ(WriteTextToStream(&text, nullptr), E_POINTER);
}

// The source has no encoding in its declaration and a line break before the root. The output names
// utf-8 and has no such break, while the prefix declaration is kept.
TEST(PartStreamIO, WriteDomXmlToPrintStream) {
  xml::Document dom = xml::Document::create();
  ASSERT_TRUE(dom.loadXML(
      u"<?xml version=\"1.0\"?>\n<p:r xmlns:p=\"urn:x\"><p:c a=\"1\">t\u00e9</p:c></p:r>"));
  auto stream = FakeWriteStream::make();
  EXPECT_EQ(WriteDomXmlToPrintStream(dom, stream.get()), S_OK);
  EXPECT_EQ(stream->data,
            "<?xml version=\"1.0\" encoding=\"utf-8\"?><p:r xmlns:p=\"urn:x\"><p:c "
            "a=\"1\">t\xc3\xa9</p:c></p:r>");
  EXPECT_FALSE(stream->closed);

  // A default-constructed document is a null handle and gives E_POINTER; one from create() exists
  // but has no root and gives E_FAIL.
  EXPECT_EQ(WriteDomXmlToPrintStream(xml::Document(), stream.get()), E_POINTER);
  EXPECT_EQ(WriteDomXmlToPrintStream(dom, nullptr), E_POINTER);
  EXPECT_EQ(WriteDomXmlToPrintStream(xml::Document::create(), stream.get()), E_FAIL);  // no root
}

TEST(PartStreamIO, LoadDomFromPart) {
  auto part = FakePart::make(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><psf:PrintTicket "
      "xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\" "
      "version=\"1\"/>");
  xml::Document dom;
  ASSERT_EQ(LoadDomFromPart(part.get(), &dom), S_OK);
  ASSERT_TRUE(dom);
  EXPECT_EQ(platform::to_utf8(dom.documentElement().baseName()), "PrintTicket");
  EXPECT_EQ(part->last_stream->refs(), 1u);  // the adapter and its reference are gone

  // A stream_failure of S_OK means that the part opens normally and its content has to cause the
  // failure.
  const struct {
    const char* name;
    std::string content;
    HRESULT stream_failure;
  } bad[] = {
      {"not well-formed", "<psf:PrintTicket><unclosed></psf:PrintTicket>", S_OK},
      {"empty part", "", S_OK},
      {"stream refused", "<a/>", STG_E_ACCESSDENIED},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.name);
    auto broken = FakePart::make(b.content);
    broken->fail_with = b.stream_failure;
    // Starts as a real document, so the false check below proves that a failed load clears the
    // caller's handle.
    xml::Document out = xml::Document::create();
    const HRESULT hr = LoadDomFromPart(broken.get(), &out);
    EXPECT_TRUE(FAILED(hr));
    // Only a refused stream has a fixed code; for bad content any failure will do.
    if (b.stream_failure != S_OK) {
      EXPECT_EQ(hr, b.stream_failure);
    }
    EXPECT_FALSE(out);  // nothing handed out
  }
  EXPECT_EQ(LoadDomFromPart(nullptr, &dom), E_POINTER);
  EXPECT_EQ(LoadDomFromPart(part.get(), nullptr), E_POINTER);
}

}  // namespace
