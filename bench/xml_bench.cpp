// The XML stand-in on PrintTicket- and page-sized input: DOM load, XPath
// selection, xml text, SAX parse.

#include <platform/xml_dom.h>
#include <platform/xml_sax.h>

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace platform::xml;

// Stands both in the ticket's xmlns:psf and in the selection namespaces of BM_SelectFeature; the
// two must stay the same string, or the XPath would match no element.
constexpr std::u16string_view kPsf =
    u"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework";

// Features are numbered from 0, so ticket(50) holds zqdm:F0 to zqdm:F49. The digits are ASCII,
// which is why copying them char by char into UTF-16 is enough.
std::u16string ticket(int features) {
  std::u16string t = u"<psf:PrintTicket xmlns:psf=\"" + std::u16string(kPsf) +
                     u"\" xmlns:zqdm=\"urn:devmode\" version=\"1\">";
  for (int i = 0; i < features; ++i) {
    const std::string n = std::to_string(i);
    t += u"<psf:Feature name=\"zqdm:F" + std::u16string(n.begin(), n.end()) +
         u"\"><psf:Option name=\"zqdm:ON\"><psf:ScoredProperty name=\"zqdm:V\"><psf:Value>" +
         std::u16string(n.begin(), n.end()) + u"</psf:Value></psf:ScoredProperty></psf:Option></psf:Feature>";
  }
  return t + u"</psf:PrintTicket>";
}

// Each Glyphs element carries an &amp; entity, so the parse has to resolve one reference per
// element besides splitting attributes.
std::u16string page(int glyphs) {
  std::u16string p = u"<FixedPage xmlns=\"urn:xps\" Width=\"816\" Height=\"1056\" xml:lang=\"und\"><Canvas>";
  for (int i = 0; i < glyphs; ++i)
    p += u"<Glyphs Fill=\"#FF000000\" FontUri=\"/f.ttf\" FontRenderingEmSize=\"12\" OriginX=\"96\" "
         u"OriginY=\"96\" UnicodeString=\"Hello &amp; goodbye\"/>";
  return p + u"</Canvas></FixedPage>";
}

void BM_LoadTicket(benchmark::State& state) {
  const std::u16string text = ticket(static_cast<int>(state.range(0)));
  // A new document per pass, so its creation and release are timed along with the load.
  for (auto _ : state) {
    auto doc = Document::create();
    benchmark::DoNotOptimize(doc.loadXML(text).ok());
  }
  // Two bytes for each UTF-16 unit of the text.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size() * 2));
}
BENCHMARK(BM_LoadTicket)->Arg(50)->Arg(1000);

void BM_SelectFeature(benchmark::State& state) {
  // Loading and the namespace setting stay outside the timed loop; only the selection is measured.
  auto doc = Document::create();
  (void)doc.loadXML(ticket(static_cast<int>(state.range(0))));
  (void)doc.setProperty(u"SelectionNamespaces", u"xmlns:psf='" + std::u16string(kPsf) + u"'");
  for (auto _ : state) {
    // F25 exists only when the ticket has at least 26 features, so arguments must not fall below
    // that.
    auto n = doc.selectSingleNode(u"//psf:Feature[@name = \"zqdm:F25\"]/psf:Option | "
                                  u"//psf:Feature[@name = \"zqdm:F25\"]/psf:ScoredProperty/psf:Value");
    benchmark::DoNotOptimize(n.ok());
  }
}
BENCHMARK(BM_SelectFeature)->Arg(50)->Arg(1000);

void BM_DocumentXml(benchmark::State& state) {
  auto doc = Document::create();
  (void)doc.loadXML(ticket(static_cast<int>(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(doc.xml().size());
}
BENCHMARK(BM_DocumentXml)->Arg(50)->Arg(1000);

void BM_SaxPage(benchmark::State& state) {
  const std::u16string text = page(static_cast<int>(state.range(0)));
  SaxReader reader;
  for (auto _ : state) {
    // A new writer per pass keeps one page's output from adding to the next; the reader is reused,
    // so it must be given the new handler before each parse.
    auto writer = MarkupWriter::create();
    (void)reader.putContentHandler(writer.get());
    benchmark::DoNotOptimize(reader.parse(text).ok());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size() * 2));
}
BENCHMARK(BM_SaxPage)->Arg(100)->Arg(5000);

}  // namespace
