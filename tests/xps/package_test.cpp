// The package reader and writer on real packages: both XPS forms, tickets at
// every level, obfuscated fonts, images, and a table of broken packages.
#include "xps_fixture.h"
#include "zip_entries.h"
#include "zip_reader.h"
#include "zip_writer.h"

#include <platform/bstr.h>
#include <platform/text.h>
#include <platform/xml_dom.h>
#include <platform/xps_package.h>

#include <gtest/gtest.h>
#include <minizip/unzip.h>

#include <cstring>
#include <fstream>
#include <algorithm>
#include <map>

using namespace xps_test;
namespace xps = platform::xps;

namespace {

std::vector<std::byte> dejavu() { return file_bytes("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"); }

std::vector<std::string> texts(const std::vector<PartLine>& lines) {
  std::vector<std::string> out;
  for (const auto& l : lines) out.push_back(l.text);
  return out;
}

class PackageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("xps_out_" + std::to_string(::getpid()) + "_" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

const char* const kFont = "/Resources/Fonts/B03B02B2-1AB4-4F6C-8A1A-9FFF9C3A0E46.odttf";

TEST_F(PackageTest, ReadsPartsInDocumentOrderWithTicketsAndResources) {
  for (const char* name : {"multi.xps", "multi.oxps", "interleaved.xps"}) {
    SCOPED_TRACE(name);
    xps::PackageInfo info;
    auto provider = xps::open_package(fixtures() / "good" / name, {}, nullptr, &info);
    ASSERT_TRUE(provider) << provider.error().message;
    EXPECT_EQ(info.flavour, std::string(name).ends_with("oxps") ? xps::Flavour::OpenXps : xps::Flavour::Xps2005);
    const auto lines = walk(provider->get());
    const std::vector<std::string> expected = {
        "package",
        "sequence /FixedDocumentSequence.fdseq",
        "  ticket /Metadata/Job_PT.xml",
        "document /Documents/1/FixedDocument.fdoc",
        "  ticket /Documents/1/Metadata/Doc_PT.xml",
        "page /Documents/1/Pages/1.fpage",
        "  ticket /Documents/1/Metadata/Page1_PT.xml",
        std::string("  obfuscated-font ") + kFont,
        "  image /Resources/Images/gradient.png",
        "page /Documents/1/Pages/2.fpage",
        std::string("  obfuscated-font ") + kFont,
        "document /Documents/2/FixedDocument.fdoc",
        "  ticket /Documents/2/Metadata/Doc_PT.xml",
        "page /Documents/2/Pages/3.fpage",
        std::string("  obfuscated-font ") + kFont,
        "  image /Resources/Images/gradient.png",
    };
    EXPECT_EQ(texts(lines), expected);
    // Filters see the font itself, not its obfuscated form.
    for (const auto& l : lines)
      if (l.text.find("font") != std::string::npos) {
        EXPECT_EQ(l.bytes, dejavu());
      }
  }
}

TEST_F(PackageTest, WriterRebuildsTheSamePackage) {
  for (const char* name : {"multi.xps", "multi.oxps"}) {
    SCOPED_TRACE(name);
    xps::PackageInfo info;
    auto in = xps::open_package(fixtures() / "good" / name, {}, nullptr, &info);
    ASSERT_TRUE(in);
    const auto out_path = dir_ / name;
    auto writer = xps::PackageWriter::create(out_path, info.flavour);
    ASSERT_TRUE(writer);
    ASSERT_EQ(copy_parts(in->get(), (*writer)->consumer()), S_OK);
    EXPECT_FALSE(std::filesystem::exists(out_path)) << "only commit puts the package in place";
    ASSERT_TRUE((*writer)->commit());
    EXPECT_EQ((*writer)->pages_written(), 3u);
    writer->reset();
    const auto left = files_in(dir_);
    EXPECT_EQ(std::count_if(left.begin(), left.end(), [](const std::string& f) { return f.starts_with("."); }), 0);

    auto again = xps::open_package(fixtures() / "good" / name);
    auto copy = xps::open_package(out_path, {}, nullptr, &info);
    ASSERT_TRUE(copy) << copy.error().message;
    EXPECT_EQ(info.flavour, std::string(name).ends_with("oxps") ? xps::Flavour::OpenXps : xps::Flavour::Xps2005);
    const auto a = walk(again->get());
    const auto b = walk(copy->get());
    ASSERT_EQ(texts(a), texts(b));
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].bytes, b[i].bytes) << a[i].text;
  }
}

// What a filter reads of markup, whatever its encoding: the DOM's text.
std::u16string markup_text(const std::vector<std::byte>& bytes) {
  auto doc = platform::xml::Document::create();
  if (auto s = doc.load(bytes); !s) return u"(does not load: " + platform::to_utf16(s.error().message) + u")";
  return doc.documentElement().xml();
}

bool is_markup_line(const std::string& line) {
  return line.ends_with(".fpage") || line.ends_with(".xml") || line.ends_with(".dict");
}

// Every job of make_xps.py --encodings (each form, stored and deflated, the
// forms mixed) reads part for part like its UTF-8 twin, and is copied with
// every part it does not make anew as it was stored, its encoding kept.
TEST_F(PackageTest, JobsInEveryEncodingReadAndCopyLikeTheirUtf8Twin) {
  std::map<std::string, std::vector<PartLine>> twins;
  int jobs = 0;
  for (const auto& name : files_in(encoding_fixtures())) {
    SCOPED_TRACE(name);
    ++jobs;
    const std::string job = name.substr(0, name.find('-'));
    const std::string twin = (job == "mixed" ? "multi" : job) + "-utf8-deflated.xps";
    if (!twins.contains(twin)) {
      auto twin_in = xps::open_package(encoding_fixtures() / twin);
      ASSERT_TRUE(twin_in) << twin_in.error().message;
      twins[twin] = walk(twin_in->get(), false);
    }
    const auto& twin_lines = twins[twin];
    auto in = xps::open_package(encoding_fixtures() / name);
    ASSERT_TRUE(in) << in.error().message;
    const auto lines = walk(in->get(), false);
    ASSERT_EQ(texts(lines), texts(twin_lines));
    for (size_t i = 0; i < lines.size(); ++i) {
      if (is_markup_line(lines[i].text)) {
        const auto text = markup_text(lines[i].bytes);
        EXPECT_EQ(text, markup_text(twin_lines[i].bytes)) << lines[i].text;
        EXPECT_FALSE(text.starts_with(u"(")) << platform::to_utf8(text);
      } else {
        EXPECT_EQ(lines[i].bytes, twin_lines[i].bytes) << lines[i].text;
      }
    }

    auto again = xps::open_package(encoding_fixtures() / name);
    ASSERT_TRUE(again);
    auto writer = xps::PackageWriter::create(dir_ / name, xps::Flavour::Xps2005);
    ASSERT_TRUE(writer);
    ASSERT_EQ(copy_parts(again->get(), (*writer)->consumer()), S_OK);
    ASSERT_TRUE((*writer)->commit());
    const auto source = zip_entries(encoding_fixtures() / name);
    const auto copy = zip_entries(dir_ / name);
    int kept = 0;
    for (const auto& [item, entry] : source) {
      // The writer makes the listings, the relationships and the content
      // types itself.
      if (item.ends_with(".fdseq") || item.ends_with(".fdoc") || item.ends_with(".rels") ||
          item == "[Content_Types].xml")
        continue;
      ASSERT_TRUE(copy.contains(item)) << item;
      EXPECT_EQ(copy.at(item).content, entry.content) << item;
      kept += item.ends_with(".fpage");
    }
    EXPECT_GT(kept, 0);
  }
  EXPECT_GE(jobs, 22);
}

TEST_F(PackageTest, BrokenPackagesFailNamingThePartAndLeaveNoFile) {
  std::ifstream expected(fixtures() / "bad" / "expected.txt");
  std::string line;
  int cases = 0;
  while (std::getline(expected, line)) {
    const auto tab = line.find('\t');
    const std::string name = line.substr(0, tab), part = line.substr(tab + 1);
    SCOPED_TRACE(name);
    ++cases;
    auto errors = std::make_shared<xps::ErrorRecord>();
    std::string message;
    auto in = xps::open_package(fixtures() / "bad" / (name + ".xps"), {}, errors);
    if (!in) {
      message = in.error().message;
    } else {
      auto writer = xps::PackageWriter::create(dir_ / "out.xps", xps::Flavour::Xps2005, errors);
      ASSERT_TRUE(writer);
      EXPECT_TRUE(FAILED(copy_parts(in->get(), (*writer)->consumer())));
      EXPECT_FALSE((*writer)->commit());
      ASSERT_TRUE(errors->first());
      message = errors->first()->message;
    }
    EXPECT_NE(message.find(part), std::string::npos) << message;
    // Reported as a fault of the package read, not as one of the writer.
    EXPECT_TRUE(message.starts_with("xps: ")) << message;
    EXPECT_TRUE(files_in(dir_).empty());
  }
  EXPECT_GE(cases, 18);
  // The readers that met broken markup read good packages again.
  auto in = xps::open_package(fixtures() / "good" / "multi.xps");
  ASSERT_TRUE(in);
  auto writer = xps::PackageWriter::create(dir_ / "out.xps", xps::Flavour::Xps2005);
  ASSERT_TRUE(writer);
  EXPECT_EQ(copy_parts(in->get(), (*writer)->consumer()), S_OK);
  EXPECT_TRUE((*writer)->commit());
}

TEST_F(PackageTest, RewrittenPageReplacesContentOnlyWhenClosed) {
  auto in = xps::open_package(fixtures() / "good" / "multi.xps");
  ASSERT_TRUE(in);
  ComPtr<IFixedPage> page;
  for (;;) {
    ComPtr<IUnknown> part;
    ASSERT_EQ((*in)->GetXpsPart(part.put()), S_OK);
    ASSERT_TRUE(part);
    if (SUCCEEDED(part.query(page))) break;
  }
  ComPtr<IPrintReadStream> old_stream;
  ASSERT_EQ(page->GetStream(old_stream.put()), S_OK);
  ComPtr<IPrintWriteStream> w;
  ASSERT_EQ(page->GetWriteStream(w.put()), S_OK);
  const std::string markup = "<FixedPage xmlns=\"http://schemas.microsoft.com/xps/2005/06\" Width=\"10\" Height=\"10\"/>";
  ULONG put = 0;
  ASSERT_EQ(w->WriteBytes(markup.data(), static_cast<ULONG>(markup.size()), &put), S_OK);
  ComPtr<IPrintReadStream> before_close;
  ASSERT_EQ(page->GetStream(before_close.put()), S_OK);
  w->Close();
  ComPtr<IPrintReadStream> after_close;
  ASSERT_EQ(page->GetStream(after_close.put()), S_OK);
  const auto old_bytes = read_all(old_stream.get());
  EXPECT_GT(old_bytes.size(), markup.size());
  EXPECT_EQ(read_all(before_close.get()), old_bytes);
  const auto new_bytes = read_all(after_close.get());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(new_bytes.data()), new_bytes.size()), markup);
  EXPECT_EQ(w->WriteBytes("x", 1, &put), E_UNEXPECTED);

  // Streams seek backwards and forwards over compressed content.
  ULONGLONG pos = 0;
  ASSERT_EQ(old_stream->Seek(5, STREAM_SEEK_SET, &pos), S_OK);
  EXPECT_EQ(pos, 5u);
  char c[4];
  ULONG got = 0;
  ASSERT_EQ(old_stream->ReadBytes(c, 4, &got, nullptr), S_OK);
  ASSERT_EQ(got, 4u);
  EXPECT_EQ(std::memcmp(c, old_bytes.data() + 5, 4), 0);
  ASSERT_EQ(old_stream->Seek(-2, STREAM_SEEK_END, &pos), S_OK);
  EXPECT_EQ(pos, old_bytes.size() - 2);
  // A move far past the end stops at the end, even one that leaves the 64-bit range.
  ASSERT_EQ(old_stream->Seek(INT64_MAX, STREAM_SEEK_CUR, &pos), S_OK);
  EXPECT_EQ(pos, old_bytes.size());
}

TEST_F(PackageTest, NewPartsFromFiltersAreCheckedAndWritten) {
  auto writer = xps::PackageWriter::create(dir_ / "new.xps", xps::Flavour::Xps2005);
  ASSERT_TRUE(writer);
  IXpsDocumentConsumer* out = (*writer)->consumer();
  ComPtr<IFixedPage> page;
  ComPtr<IPrintWriteStream> stream;
  // Names that could escape the package are refused.
  for (const char16_t* bad : {u"../x.fpage", u"a\\b.fpage", u"a//b", u"", u"/"}) {
    EXPECT_EQ(out->GetNewEmptyPart(bad, IID_IFixedPage, page.put_void(), stream.put()), E_INVALIDARG);
  }
  ASSERT_EQ(out->GetNewEmptyPart(u"ZQTest_FP_1.xml", IID_IFixedPage, page.put_void(), stream.put()), S_OK);
  const std::string markup =
      "<FixedPage xmlns=\"http://schemas.microsoft.com/xps/2005/06\" Width=\"96\" Height=\"96\" xml:lang=\"und\"/>";
  ULONG put = 0;
  ASSERT_EQ(stream->WriteBytes(markup.data(), static_cast<ULONG>(markup.size()), &put), S_OK);
  stream->Close();
  Bstr uri;
  page->GetUri(uri.put());
  EXPECT_EQ(uri.view(), u"/ZQTest_FP_1.xml");

  // An obfuscated font needs a GUID name to take its key from.
  ComPtr<IPartFont> font;
  ComPtr<IPrintWriteStream> font_stream;
  ASSERT_EQ(out->GetNewEmptyPart(u"/fonts/plain.ttf", IID_IPartFont, font.put_void(), font_stream.put()), S_OK);
  const auto face = dejavu();
  ASSERT_EQ(font_stream->WriteBytes(face.data(), static_cast<ULONG>(face.size()), &put), S_OK);
  font_stream->Close();
  ASSERT_EQ(font->SetFontOptions(FONT_OPTION_OBFUSCATED), S_OK);
  ASSERT_EQ(page->SetPagePart(font.get()), S_OK);
  ComPtr<IUnknown> found;
  EXPECT_EQ(page->GetPagePart(u"/fonts/plain.ttf", found.put()), S_OK);
  EXPECT_EQ(page->GetPagePart(u"/fonts/none.ttf", found.put()), E_ELEMENT_NOT_FOUND);
  EXPECT_EQ(out->SendFixedPage(page.get()), E_FAIL);
  ASSERT_TRUE((*writer)->error());
  EXPECT_NE((*writer)->error()->message.find("/fonts/plain.ttf"), std::string::npos);
  EXPECT_FALSE((*writer)->commit());
  writer->reset();
  EXPECT_TRUE(files_in(dir_).empty());
}

// A page's markup may use a font or image that its relationships do not name
// (renderers forgive it): the part goes with the page all the same, and the
// package written back names it. A part the markup uses that the package
// lacks refuses the job, naming the page and the part.
TEST_F(PackageTest, PartsThePageMarkupUsesGoWithThePage) {
  auto in = xps::open_package(fixtures() / "good" / "unlisted.xps");
  ASSERT_TRUE(in) << in.error().message;
  const auto lines = walk(in->get());
  const std::vector<std::string> pages = {
      "page /Documents/1/Pages/1.fpage",
      "  ticket /Documents/1/Metadata/Page1_PT.xml",
      "  image /Resources/Images/gradient.png",
      std::string("  obfuscated-font ") + kFont,
      "page /Documents/1/Pages/2.fpage",
      std::string("  obfuscated-font ") + kFont,
      "page /Documents/2/Pages/3.fpage",
      std::string("  obfuscated-font ") + kFont,
      "  image /Resources/Images/gradient.png",
  };
  std::vector<std::string> seen;  // the pages with what goes with them
  bool in_page = false;
  for (const auto& l : lines) {
    if (!l.text.starts_with("  ")) in_page = l.text.starts_with("page");
    if (in_page) seen.push_back(l.text);
  }
  EXPECT_EQ(seen, pages);

  auto again = xps::open_package(fixtures() / "good" / "unlisted.xps");
  auto writer = xps::PackageWriter::create(dir_ / "out.xps", xps::Flavour::Xps2005);
  ASSERT_TRUE(again && writer);
  ASSERT_EQ(copy_parts(again->get(), (*writer)->consumer()), S_OK);
  ASSERT_TRUE((*writer)->commit());
  auto out = xps::open_package(dir_ / "out.xps");
  ASSERT_TRUE(out);
  EXPECT_EQ(texts(walk(out->get())), texts(lines));
  const auto written = zip_entries(dir_ / "out.xps");
  const auto rels = written.find("Documents/1/Pages/_rels/2.fpage.rels");
  ASSERT_NE(rels, written.end());
  const std::string text(reinterpret_cast<const char*>(rels->second.content.data()), rels->second.content.size());
  EXPECT_NE(text.find(kFont), std::string::npos) << text;

  auto errors = std::make_shared<xps::ErrorRecord>();
  auto missing = xps::open_package(fixtures() / "bad" / "markup_missing_part.xps", {}, errors);
  ASSERT_TRUE(missing);
  walk(missing->get());
  ASSERT_TRUE(errors->first());
  const std::string message = errors->first()->message;
  EXPECT_NE(message.find("/Documents/1/Pages/2.fpage"), std::string::npos) << message;
  EXPECT_NE(message.find("/Resources/Images/absent.png"), std::string::npos) << message;
}

// What a filter writes is compressed here, except images whose format
// compresses its own data, which are stored. Content types go by extension,
// with an override only for a part whose type is not its extension's.
TEST_F(PackageTest, NewPartsAreStoredOrCompressedByKindAndTypedByExtension) {
  auto writer = xps::PackageWriter::create(dir_ / "new.xps", xps::Flavour::Xps2005);
  ASSERT_TRUE(writer);
  IXpsDocumentConsumer* out = (*writer)->consumer();
  auto fill = [](IPrintWriteStream* stream, const std::vector<std::byte>& bytes) {
    ULONG put = 0;
    ASSERT_EQ(stream->WriteBytes(bytes.data(), static_cast<ULONG>(bytes.size()), &put), S_OK);
    stream->Close();
  };
  const std::string markup =
      "<FixedPage xmlns=\"http://schemas.microsoft.com/xps/2005/06\" Width=\"96\" Height=\"96\" xml:lang=\"und\"/>";
  const std::vector<std::byte> page_bytes(reinterpret_cast<const std::byte*>(markup.data()),
                                          reinterpret_cast<const std::byte*>(markup.data()) + markup.size());
  const std::vector<std::byte> data(4096, std::byte{'x'});
  ComPtr<IFixedPage> page;
  ComPtr<IPrintWriteStream> stream;
  ASSERT_EQ(out->GetNewEmptyPart(u"/p/1.fpage", IID_IFixedPage, page.put_void(), stream.put()), S_OK);
  fill(stream.get(), page_bytes);
  const struct {
    const char16_t* name;
    const char16_t* type;  // null: a font
    int method;
  } parts[] = {
      {u"/r/a.png", u"image/png", 0},
      {u"/r/b.jpg", u"image/jpeg", 0},
      {u"/r/c.wdp", u"image/vnd.ms-photo", 0},
      {u"/r/d.tif", u"image/tiff", 8},
      {u"/r/e.png", u"image/png", 0},
      {u"/r/f.ttf", nullptr, 8},
      {u"/r/g.png", u"image/x-test", 8},
  };
  for (const auto& p : parts) {
    ComPtr<IUnknown> part;
    if (p.type) {
      ComPtr<IPartImage> image;
      ASSERT_EQ(out->GetNewEmptyPart(p.name, IID_IPartImage, image.put_void(), stream.put()), S_OK);
      Bstr type(p.type);
      ASSERT_EQ(image->SetImageContent(type.get()), S_OK);
      part = ComPtr<IUnknown>(image);
    } else {
      ComPtr<IPartFont> font;
      ASSERT_EQ(out->GetNewEmptyPart(p.name, IID_IPartFont, font.put_void(), stream.put()), S_OK);
      part = ComPtr<IUnknown>(font);
    }
    fill(stream.get(), data);
    ASSERT_EQ(page->SetPagePart(part.get()), S_OK);
  }
  ASSERT_EQ(out->SendFixedPage(page.get()), S_OK);
  ASSERT_EQ(out->CloseSender(), S_OK);
  ASSERT_TRUE((*writer)->commit());

  const auto written = zip_entries(dir_ / "new.xps");
  for (const auto& p : parts) {
    const std::string item = platform::to_utf8(p.name).substr(1);
    SCOPED_TRACE(item);
    ASSERT_TRUE(written.count(item));
    EXPECT_EQ(written.at(item).method, p.method);
    EXPECT_EQ(written.at(item).content, data);
  }
  const auto& types = written.at("[Content_Types].xml").content;
  const std::string text(reinterpret_cast<const char*>(types.data()), types.size());
  for (const char* ext : {"png", "jpg", "wdp", "tif", "ttf", "fpage", "fdoc", "fdseq", "rels"})
    EXPECT_NE(text.find(std::string("<Default Extension=\"") + ext + "\""), std::string::npos) << ext;
  // g.png alone has a type other than its extension's.
  const size_t override_at = text.find("<Override");
  EXPECT_NE(text.find("<Override PartName=\"/r/g.png\" ContentType=\"image/x-test\"/>"), std::string::npos) << text;
  EXPECT_EQ(text.find("<Override", override_at + 1), std::string::npos) << text;
}

// The end record of a ZIP archive counts at most 65,534 items; past that the
// count reads 65,535, "as many as the directory holds", and a reader walks
// the directory to its end: this reader and minizip's own walk find every item.
TEST_F(PackageTest, ArchivesOfManyItemsAreReadWhole) {
  for (const int items : {65'534, 65'535, 70'000}) {
    SCOPED_TRACE(items);
    const auto path = dir_ / "many.zip";
    std::ofstream(path).close();
    auto zip = xps::ZipWriter::create(path);
    ASSERT_TRUE(zip);
    for (int i = 0; i < items; ++i) {
      ASSERT_TRUE((*zip)->begin("i/" + std::to_string(i), false, 0));
      ASSERT_TRUE((*zip)->end());
    }
    ASSERT_TRUE((*zip)->finish());
    auto archive = xps::ZipArchive::open(path, {});
    ASSERT_TRUE(archive) << archive.error().message;
    EXPECT_EQ((*archive)->item_count(), size_t(items));
    EXPECT_TRUE((*archive)->find(u"/i/" + platform::to_utf16(std::to_string(items - 1))));
    unzFile z = unzOpen64(path.c_str());
    ASSERT_TRUE(z);
    int walked = 0;
    for (int rc = unzGoToFirstFile(z); rc == UNZ_OK; rc = unzGoToNextFile(z)) ++walked;
    EXPECT_EQ(walked, items);
    unzClose(z);
  }
}

// A ZIP archive may end in a comment of its own: the end record is still
// found. minizip looks for the end record in the last 65,535 bytes only, and
// takes the last signature it meets there for it: an archive whose comment is
// longer than that, or holds the signature's bytes, is refused as one whose
// directory cannot be read, never read as another archive.
TEST_F(PackageTest, ArchivesEndingInACommentAreRead) {
  const auto good = fixtures() / "good" / "multi.xps";
  const std::vector<std::byte> bytes = file_bytes(good);
  const struct {
    std::string comment;
    bool read;
  } cases[] = {
      {"printed from a test", true},
      {std::string(65'000, 'c'), true},
      {std::string(65'535, 'c'), false},
      {std::string("before PK\x05\x06") + std::string(40, 'x'), false},
  };
  auto expected = xps::open_package(good);
  ASSERT_TRUE(expected);
  const auto lines = walk(expected->get());
  for (const auto& [comment, read_back] : cases) {
    SCOPED_TRACE(comment.size());
    std::vector<std::byte> out = bytes;
    // The end record is the last 22 bytes of the fixture, its comment size the last two.
    out[out.size() - 2] = std::byte(comment.size() & 0xFF);
    out[out.size() - 1] = std::byte(comment.size() >> 8);
    for (char c : comment) out.push_back(std::byte(c));
    const auto path = dir_ / "commented.xps";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.data()), out.size());
    auto in = xps::open_package(path);
    if (!read_back) {
      ASSERT_FALSE(in);
      EXPECT_NE(in.error().message.find("central directory"), std::string::npos) << in.error().message;
      continue;
    }
    ASSERT_TRUE(in) << in.error().message;
    const auto read = walk(in->get());
    ASSERT_EQ(texts(read), texts(lines));
    for (size_t i = 0; i < read.size(); ++i) EXPECT_EQ(read[i].bytes, lines[i].bytes) << read[i].text;
  }
}

// Small reads are served from the last few stretches of a file the thread
// read. Two archives read in turn on one thread, a little at a time (each
// read visiting an item's directory entry and its data), each give their own
// bytes: a page whose markup differs between them, and an image
// and a font (larger than that stretch) that lie at other places in each.
TEST_F(PackageTest, PartsOfTwoArchivesReadInTurnKeepTheirOwnBytes) {
  const std::filesystem::path files[] = {fixtures() / "good" / "multi.xps", fixtures() / "good" / "multi.oxps"};
  for (const char16_t* part : {u"/Documents/1/Pages/1.fpage", u"/Resources/Images/gradient.png",
                               u"/Resources/Fonts/B03B02B2-1AB4-4F6C-8A1A-9FFF9C3A0E46.odttf"}) {
    SCOPED_TRACE(platform::to_utf8(part));
    std::unique_ptr<xps::ContentReader> readers[2];
    std::vector<std::byte> read[2], expected[2];
    std::shared_ptr<xps::ZipArchive> archives[2];
    for (int i = 0; i < 2; ++i) {
      auto archive = xps::ZipArchive::open(files[i], {});
      ASSERT_TRUE(archive) << archive.error().message;
      archives[i] = *archive;
      const xps::ZipPart* found = archives[i]->find(part);
      ASSERT_TRUE(found);
      auto reader = archives[i]->content(*found)->open();
      ASSERT_TRUE(reader);
      readers[i] = std::move(*reader);
      expected[i] = zip_entries(files[i]).at(platform::to_utf8(part).substr(1)).content;
    }
    for (bool more = true; more;) {
      more = false;
      for (int i = 0; i < 2; ++i) {
        std::byte chunk[1000];
        auto n = readers[i]->read(chunk);
        ASSERT_TRUE(n) << n.error().message;
        read[i].insert(read[i].end(), chunk, chunk + *n);
        more = more || *n > 0;
      }
    }
    EXPECT_EQ(read[0], expected[0]);
    EXPECT_EQ(read[1], expected[1]);
  }
}

TEST_F(PackageTest, ZipBombLimitsAreSettable) {
  // The good package is fine under the default limits and refused under a
  // tiny total.
  xps::PackageLimits limits;
  limits.max_total_bytes = 1000;
  auto in = xps::open_package(fixtures() / "good" / "multi.xps", limits);
  ASSERT_FALSE(in);
  EXPECT_NE(in.error().message.find("zip bomb"), std::string::npos) << in.error().message;
}

}  // namespace
