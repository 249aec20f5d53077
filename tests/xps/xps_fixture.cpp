/*
 * Reads XPS jobs part by part through the provider interface and turns them into plain values that
 * tests can compare. The same loop over GetXpsPart drives the page list, the walk and the copy: a
 * successful call that gives a null part marks the end, and a part's kind is found by asking it
 * for one interface after another. Content of pages, tickets and resources goes through one stream
 * reader into byte vectors. The remaining helpers give the fixture paths and look at files on
 * disk.
 */
#include "xps_fixture.h"

#include "support/temp_root.h"

#include <platform/bstr.h>
#include <platform/text.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <unistd.h>

namespace xps_test {

const std::filesystem::path& fixtures() {
  // Looked up on the first call only; the static keeps the returned reference valid for later
  // callers.
  static const std::filesystem::path dir = testing_support::xps_fixtures_dir();
  return dir;
}

const std::filesystem::path& encoding_fixtures() {
  static const std::filesystem::path dir = fixtures() / "enc";
  return dir;
}

std::vector<ComPtr<IFixedPage>> fixture_pages(const char* job) {
  auto provider = platform::xps::open_package(fixtures() / "good" / job);
  // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value. The
  // test is marked failed and the caller gets an empty list.
  EXPECT_TRUE(provider);
  std::vector<ComPtr<IFixedPage>> pages;
  if (!provider) return pages;
  for (;;) {
    ComPtr<IUnknown> part;
    // A failed read ends the loop just as the null part at the end does, so the caller gets the
    // pages that came before it.
    if (FAILED((*provider)->GetXpsPart(part.put())) || !part) break;
    ComPtr<IFixedPage> page;
    // Parts that are not pages, such as the sequence and the documents, fail this query and are
    // passed over.
    if (SUCCEEDED(part.query(page))) pages.push_back(page);
  }
  return pages;
}

std::vector<std::byte> read_all(IPrintReadStream* stream) {
  std::vector<std::byte> out;
  std::byte buffer[8192];
  for (;;) {
    ULONG got = 0;
    BOOL eof = FALSE;
    // The end is taken from a read of zero bytes, not from the eof flag, so a last block that
    // comes together with eof is still appended. A failed read also ends the loop and keeps what
    // was read so far.
    if (FAILED(stream->ReadBytes(buffer, sizeof buffer, &got, &eof)) || got == 0) break;
    out.insert(out.end(), buffer, buffer + got);
  }
  return out;
}

std::vector<std::byte> file_bytes(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  // Stream buffer iterators yield char, hence the second vector and the copy into std::byte. A
  // file that cannot be opened gives an empty result.
  std::vector<char> c((std::istreambuf_iterator<char>(f)), {});
  std::vector<std::byte> out(c.size());
  std::memcpy(out.data(), c.data(), c.size());
  return out;
}

std::vector<std::string> files_in(const std::filesystem::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename().string());
  // A directory iterator has no defined order; sorting makes the result comparable between runs.
  std::sort(out.begin(), out.end());
  return out;
}

namespace {

std::string uri_of(IPartBase* p) {
  Bstr uri;
  p->GetUri(uri.put());
  return platform::to_utf8(uri.view());
}

std::vector<std::byte> content_of(IPartBase* p) {
  ComPtr<IPrintReadStream> s;
  if (FAILED(p->GetStream(s.put()))) return {};
  return read_all(s.get());
}

// A template so that sequence, document and page can share it. A part without a ticket adds no
// line, so a package that gains one ticket makes the walk exactly one line longer.
template <class P>
void add_ticket(P* part, std::vector<PartLine>& out) {
  ComPtr<IPartPrintTicket> t;
  if (SUCCEEDED(part->GetPrintTicket(t.put())) && t) out.push_back({"  ticket " + uri_of(t.get()), content_of(t.get())});
}

}  // namespace

std::vector<PartLine> walk(IXpsDocumentProvider* provider, bool binary_bytes) {
  std::vector<PartLine> out;
  for (;;) {
    ComPtr<IUnknown> part;
    const HRESULT hr = provider->GetXpsPart(part.put());
    if (FAILED(hr)) {
      // An error becomes the last line instead of a test failure, so a comparison of two walks
      // shows where reading stopped.
      out.push_back({"error", {}});
      break;
    }
    if (!part) break;
    ComPtr<IXpsDocument> doc;
    ComPtr<IFixedDocumentSequence> seq;
    ComPtr<IFixedDocument> fd;
    ComPtr<IFixedPage> page;
    if (SUCCEEDED(part.query(doc))) {
      out.push_back({"package", {}});
    } else if (SUCCEEDED(part.query(seq))) {
      Bstr uri;
      seq->GetUri(uri.put());
      out.push_back({"sequence " + platform::to_utf8(uri.view()), {}});
      add_ticket(seq.get(), out);
    } else if (SUCCEEDED(part.query(fd))) {
      Bstr uri;
      fd->GetUri(uri.put());
      out.push_back({"document " + platform::to_utf8(uri.view()), {}});
      add_ticket(fd.get(), out);
    } else if (SUCCEEDED(part.query(page))) {
      out.push_back({"page " + uri_of(page.get()), content_of(page.get())});
      add_ticket(page.get(), out);
      ComPtr<IXpsPartIterator> it;
      page->GetXpsPartIterator(it.put());
      for (it->Reset(); !it->IsDone(); it->Next()) {
        Bstr uri;
        ComPtr<IUnknown> res;
        // The URI in the line comes from the iterator; the resource itself is only asked for its
        // kind and content.
        it->Current(uri.put(), res.put());
        ComPtr<IPartBase> base;
        res.query(base);
        ComPtr<IPartFont> font;
        ComPtr<IPartImage> image;
        std::string kind = "resource";
        if (SUCCEEDED(res.query(font))) {
          Bstr type;
          EXpsFontOptions options = FONT_OPTION_NORMAL;
          font->GetFontProperties(type.put(), &options);
          kind = options == FONT_OPTION_OBFUSCATED ? "obfuscated-font" : "font";
        } else if (SUCCEEDED(res.query(image))) {
          kind = "image";
        }
        // The suffix test covers both font kinds. Without binary_bytes the line stays and only its
        // content is empty, so names and line counts still compare.
        const bool binary = kind.ends_with("font") || kind == "image";
        out.push_back({"  " + kind + " " + platform::to_utf8(uri.view()),
                       binary && !binary_bytes ? std::vector<std::byte>() : content_of(base.get())});
      }
    } else {
      out.push_back({"unknown", {}});
    }
  }
  return out;
}

// Returns the first failure of either side at once, without calling CloseSender; the consumer is
// closed only after the provider has reported its end.
HRESULT copy_parts(IXpsDocumentProvider* provider, IXpsDocumentConsumer* consumer) {
  for (;;) {
    ComPtr<IUnknown> part;
    if (HRESULT hr = provider->GetXpsPart(part.put()); FAILED(hr)) return hr;
    if (!part) break;
    ComPtr<IXpsDocument> doc;
    ComPtr<IFixedDocumentSequence> seq;
    ComPtr<IFixedDocument> fd;
    ComPtr<IFixedPage> page;
    HRESULT hr;
    if (SUCCEEDED(part.query(doc))) hr = consumer->SendXpsDocument(doc.get());
    else if (SUCCEEDED(part.query(seq))) hr = consumer->SendFixedDocumentSequence(seq.get());
    else if (SUCCEEDED(part.query(fd))) hr = consumer->SendFixedDocument(fd.get());
    else if (SUCCEEDED(part.query(page))) hr = consumer->SendFixedPage(page.get());
    else hr = consumer->SendXpsUnknown(part.get());
    if (FAILED(hr)) return hr;
  }
  return consumer->CloseSender();
}

}  // namespace xps_test
