// The part factory on a recording consumer: blank pages, page shells with
// their orientation rules, byte copies of pages in chunks with their
// resources, and empty tickets.
#include "pipeline_fakes.h"

#include "part_factory.h"
#include "xd_exception.h"

#include <platform/xml_dom.h>
#include <platform/text.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace testing_support;
namespace xml = platform::xml;

// Tests that parse the output again cut this prefix off first, because the text is UTF-16 by then
// and the declaration would contradict that.
constexpr char kDecl[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";

// A small page with both sizes given as raw text, so that tests can pass values that are not
// numbers. The extra attributes are put straight into the start tag: they must begin with a space
// and be escaped already. The two child elements let a shell test see that content is dropped.
std::string page_markup(const char* width, const char* height, const char* extra = "") {
  return std::string(kDecl) + "<FixedPage xmlns=\"http://schemas.microsoft.com/xps/2005/06\" Width=\"" + width +
         "\" Height=\"" + height + "\" xml:lang=\"en-US\"" + extra +
         "><Path Data=\"M 0,0 L 10,10\" Stroke=\"#FF000000\"/><Glyphs UnicodeString=\"a&lt;b\"/></FixedPage>";
}

// Each test gets its own recording consumer and a factory that writes to it. The parts made are
// kept in order in consumer_->made, so the newest is at the back.
class PartFactoryTest : public ::testing::Test {
 protected:
  // Must stay declared before factory_, whose initialiser already uses it.
  ComPtr<FakeConsumer> consumer_ = FakeConsumer::make();
  CXDPartFactory factory_{consumer_.get()};

  // The shell of source made with the given call; the new page's text.
  std::string shell(const std::string& source_markup, std::function<HRESULT(IFixedPage*, IFixedPage**)> make,
                    HRESULT expected = S_OK) {
    auto source = ScriptedPart::make(kAnswersPage, u"/src.fpage", source_markup);
    source->read_chunk = 5;  // the parser gets the page in small reads
    ComPtr<IFixedPage> page;
    // The page is checked even when a failure is expected, since the factory hands the new part
    // out before it knows whether the content can be written.
    EXPECT_EQ(make(source.get(), page.put()), expected);
    EXPECT_TRUE(page);
    // Without a page there may be no recorded part either, and back() on an empty list is
    // undefined.
    if (!page) return {};
    // The stream has to be closed on the failing paths as well as on success.
    EXPECT_TRUE(consumer_->made.back()->written->closed);
    return consumer_->made.back()->text();
  }
};

// Fixes the exact bytes of a blank page: sizes with six decimals, language "und", and a start and
// end tag with nothing between them. The whole markup arrives in a single write.
TEST_F(PartFactoryTest, BlankPage) {
  ComPtr<IFixedPage> page;
  ASSERT_EQ(factory_.NewBlankPage(816, 1056, u"/Documents/1/Pages/ZQ_FP_1.xml", page.put()), S_OK);
  ASSERT_EQ(consumer_->made.size(), 1u);
  const auto& made = consumer_->made[0];
  EXPECT_EQ(made->uri, u"/Documents/1/Pages/ZQ_FP_1.xml");
  EXPECT_EQ(made->text(), std::string(kDecl) +
                              "<FixedPage xmlns=\"http://schemas.microsoft.com/xps/2005/06\" xml:lang=\"und\" "
                              "Width=\"816.000000\" Height=\"1056.000000\"></FixedPage>");
  EXPECT_TRUE(made->written->closed);
  EXPECT_EQ(made->written->writes, 1);
}

// Arguments are checked before anything is asked of the pipeline, so none of these calls may leave
// a part behind. An empty or null name is E_INVALIDARG, while a null source, target or out pointer
// is E_POINTER.
TEST_F(PartFactoryTest, RefusedArguments) {
  ComPtr<IFixedPage> page;
  auto source = ScriptedPart::make(kAnswersPage, u"/src.fpage", page_markup("816", "1056"));
  EXPECT_EQ(factory_.NewBlankPage(1, 1, u"", page.put()), E_INVALIDARG);
  EXPECT_EQ(factory_.NewBlankPage(1, 1, nullptr, page.put()), E_INVALIDARG);
  EXPECT_EQ(factory_.NewBlankPage(1, 1, u"/p", nullptr), E_POINTER);
  EXPECT_EQ(factory_.NewPageLikeOriented(0, source.get(), u"", page.put()), E_INVALIDARG);
  EXPECT_EQ(factory_.NewPageLikeAsIs(nullptr, u"/p", page.put()), E_POINTER);
  EXPECT_EQ(factory_.DuplicatePage(nullptr, u"/p", page.put()), E_POINTER);
  EXPECT_EQ(factory_.DuplicatePage(source.get(), u"", page.put()), E_INVALIDARG);
  EXPECT_EQ(factory_.AttachEmptyTicket(u"", source.get()), E_INVALIDARG);
  EXPECT_EQ(factory_.AttachEmptyTicket(u"/t.xml", nullptr), E_POINTER);
  EXPECT_EQ(factory_.NewBlankPageWithTicket(1, 1, u"", page.put(), u"/t.xml"), E_INVALIDARG);
  // The count covers all refusals above at once. A check moved behind the creation of the part
  // would show here.
  EXPECT_EQ(consumer_->new_parts, 0);
  // A constructor has no result to return, so a missing consumer is reported by an exception that
  // carries the code.
  try {
    CXDPartFactory without(nullptr);
    ADD_FAILURE() << "a factory needs a consumer";
  } catch (const CXDException& e) {
    EXPECT_EQ(e.hr, E_POINTER);
  }
}

// The two failures differ in what the caller holds afterwards. If writing fails the part exists
// already and is handed out with the error; if the part cannot be made there is none. Callers must
// go by the HRESULT, not by whether the pointer is set.
TEST_F(PartFactoryTest, FailedWritesStillHandOutThePage) {
  consumer_->write_failure = STG_E_MEDIUMFULL;
  ComPtr<IFixedPage> page;
  EXPECT_EQ(factory_.NewBlankPageWithTicket(816, 1056, u"/p.fpage", page.put(), u"/p_PT.xml"), STG_E_MEDIUMFULL);
  EXPECT_TRUE(page);
  EXPECT_TRUE(consumer_->made[0]->written->closed);
  EXPECT_FALSE(consumer_->made[0]->print_ticket);  // no ticket after a failed page
  consumer_->fail_new_part = E_OUTOFMEMORY;
  EXPECT_EQ(factory_.NewBlankPage(816, 1056, u"/q.fpage", page.put()), E_OUTOFMEMORY);
  // The pointer held the first page before this call, so it must have been cleared and not just
  // left alone.
  EXPECT_FALSE(page);
}

// Orientation 0 asks for landscape and 1 for portrait. The sizes are swapped only when the page
// does not match: 816 by 1056 with 0 gives width 1056 and height 816, while with 1 it stays. A
// square page fits both.
TEST_F(PartFactoryTest, ShellOrientation) {
  // The other attributes come first in the shell, and the two sizes are added at the end, height
  // before width, although the source page has them in front.
  const std::string head = std::string(kDecl) + "<FixedPage xmlns=\"http://schemas.microsoft.com/xps/2005/06\" "
                                                "xml:lang=\"en-US\"";
  const struct {
    const char* name;
    const char* width;
    const char* height;
    int orientation;
    // When false, the shell is made as is and the orientation of the case has no effect.
    bool apply;
    const char* out_height;
    const char* out_width;
  } cases[] = {
      {"portrait page to landscape", "816", "1056", 0, true, "816", "1056"},
      {"portrait page kept portrait", "816", "1056", 1, true, "1056", "816"},
      {"landscape page to portrait", "1056", "816", 1, true, "1056", "816"},
      {"landscape page kept landscape", "1056", "816", 0, true, "816", "1056"},
      {"as is keeps portrait", "816", "1056", 0, false, "1056", "816"},
      {"as is keeps landscape", "1056", "816", 1, false, "816", "1056"},
      {"square stays", "800", "800", 0, true, "800", "800"},
      {"texts kept as written", "816.0", "1056.50", 0, true, "816.0", "1056.50"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = shell(page_markup(c.width, c.height), [&](IFixedPage* source, IFixedPage** out) {
      return c.apply ? factory_.NewPageLikeOriented(c.orientation, source, u"/new.fpage", out)
                     : factory_.NewPageLikeAsIs(source, u"/new.fpage", out);
    });
    // The size texts are moved, not formatted anew: "1056.50" comes out with its trailing zero.
    EXPECT_EQ(text, head + " Height=\"" + c.out_height + "\" Width=\"" + c.out_width + "\"></FixedPage>");
  }
}

// Attribute values are decoded by the parser and escaped again on writing, so the spelling of a
// reference can change while the value stays: &#39; in the source becomes &apos; in the shell.
TEST_F(PartFactoryTest, ShellEscapesEveryAttributeValue) {
  const std::string text =
      shell(page_markup("816", "1056", " Name=\"a&amp;b&quot;c&lt;d\" x:Key=\"&#39;q&apos;\" xmlns:x=\"urn:x\""),
            [&](IFixedPage* s, IFixedPage** out) { return factory_.NewPageLikeAsIs(s, u"/new.fpage", out); });
  EXPECT_NE(text.find(" Name=\"a&amp;b&quot;c&lt;d\""), std::string::npos) << text;
  EXPECT_NE(text.find(" x:Key=\"&apos;q&apos;\""), std::string::npos) << text;
  EXPECT_NE(text.find(" xmlns:x=\"urn:x\""), std::string::npos) << text;
  // The source page holds a Path element, which a shell must not take over.
  EXPECT_EQ(text.find("Path"), std::string::npos);
  // What was written parses again.
  xml::Document doc = xml::Document::create();
  const std::string body = text.substr(std::string(kDecl).size());
  EXPECT_TRUE(doc.loadXML(platform::to_utf16(body)));
  auto name = doc.documentElement().getAttribute(u"Name");
  ASSERT_TRUE(name);
  // The value read back from the shell equals the decoded source value, so nothing was escaped
  // twice.
  EXPECT_EQ(*name, u"a&b\"c<d");
}

// A size must be a finite number above zero. 1e999 is too large for a double and counts as
// infinite. A missing width fails in the same way as a bad one.
TEST_F(PartFactoryTest, ShellOfABadPageFails) {
  const struct {
    const char* name;
    std::string markup;
  } cases[] = {
      {"width 0", page_markup("0", "1056")},
      {"height not a number", page_markup("816", "tall")},
      {"infinite width", page_markup("1e999", "1056")},
      {"no width", std::string(kDecl) + "<FixedPage xmlns=\"http://schemas.microsoft.com/xps/2005/06\" Height=\"5\"/>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = shell(c.markup, [&](IFixedPage* s, IFixedPage** out) {
      return factory_.NewPageLikeOriented(0, s, u"/new.fpage", out);
    }, E_FAIL);
    // The sizes are checked before the start tag is written, so the part that was handed out holds
    // no half-made page.
    EXPECT_EQ(text.find("<FixedPage"), std::string::npos);
  }
  // Not XML at all: the parser's error comes back.
  auto source = ScriptedPart::make(kAnswersPage, u"/src.fpage", "<FixedPage Width=");
  ComPtr<IFixedPage> page;
  const HRESULT hr = factory_.NewPageLikeAsIs(source.get(), u"/new.fpage", page.put());
  EXPECT_TRUE(FAILED(hr));
  // The parser's own code has to reach the caller; a general E_FAIL would hide that the markup
  // could not be read.
  EXPECT_NE(hr, E_FAIL);
  EXPECT_TRUE(consumer_->made.back()->written->closed);
}

// The padding brings the page above 131,072 bytes but below 196,608, which makes two full chunks
// of 65,536 and a shorter third. Without it the copy would be a single write and the loop would go
// untested.
TEST_F(PartFactoryTest, DuplicatePageCopiesInChunksWithResources) {
  std::string big = page_markup("816", "1056");
  // Inserted just in front of the end tag, so the page stays well formed.
  big.insert(big.size() - std::string("</FixedPage>").size(),
             "<Canvas>" + std::string(150'000, ' ') + "</Canvas>");
  auto source = ScriptedPart::make(kAnswersPage, u"/src.fpage", big);
  source->print_ticket = ScriptedPart::ticket(u"/src_PT.xml", "<t/>");
  auto font = ScriptedPart::make(0, u"/Resources/font.odttf", "font");
  auto image = ScriptedPart::make(0, u"/Resources/image.png", "png");
  source->resources = {ComPtr<IUnknown>(font->unknown()), ComPtr<IUnknown>(image->unknown())};
  source->content = big;

  ComPtr<IFixedPage> page;
  ASSERT_EQ(factory_.DuplicatePage(source.get(), u"/copy.fpage", page.put()), S_OK);
  const auto& copy = consumer_->made.back();
  EXPECT_EQ(copy->text(), big);
  EXPECT_EQ(copy->written->writes, 3);  // 65,536 + 65,536 + the rest
  EXPECT_TRUE(copy->written->closed);
  ASSERT_EQ(copy->resources.size(), 2u);
  // Compares object pointers: the copy refers to the same resource parts in the same order, not to
  // duplicates of them.
  EXPECT_EQ(copy->resources[0].get(), font->unknown());
  EXPECT_EQ(copy->resources[1].get(), image->unknown());
  // The ticket of the source is not carried over, so a caller that wants one on the copy has to
  // attach it.
  EXPECT_FALSE(copy->print_ticket);
  EXPECT_EQ(source->last_read->seeks, 1);

  // A stream that takes fewer bytes than given ends the copy, before any
  // resource is attached.
  consumer_->accept_at_most = 1000;
  ASSERT_EQ(factory_.DuplicatePage(source.get(), u"/short.fpage", page.put()), E_FAIL);
  EXPECT_TRUE(page);
  EXPECT_EQ(consumer_->made.back()->written->writes, 1);
  EXPECT_TRUE(consumer_->made.back()->written->closed);
  EXPECT_TRUE(consumer_->made.back()->resources.empty());
  // A failing resource attach is returned.
  auto target_fail = ScriptedPart::make(kAnswersPage, u"/t.fpage");
  target_fail->fail_set_page_part = E_ACCESSDENIED;
  // The copier is called directly, so that the failing target needs no page copy around it.
  EXPECT_EQ(CXDResourceCopier().CopyPageResources(source.get(), target_fail.get()), E_ACCESSDENIED);
}

// An empty ticket declares its namespaces although it has no content, so that prefixed elements
// can be added to it later.
TEST_F(PartFactoryTest, EmptyTicket) {
  auto page = ScriptedPart::make(kAnswersPage, u"/p.fpage");
  ASSERT_EQ(factory_.AttachTicketTo(page.get(), u"/p_PT.xml"), S_OK);
  ASSERT_TRUE(page->print_ticket);
  EXPECT_EQ(page->print_ticket->uri, u"/p_PT.xml");
  const std::string text = page->print_ticket->text();
  EXPECT_EQ(text,
            std::string(kDecl) +
                "<psf:PrintTicket xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/"
                "printschemaframework\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" version=\"1\" "
                "xmlns:psk=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords\" "
                "xmlns:zqdm=\"http://schemas.arvelon.com/windows/printing/printschema/Devmode\" "
                "xmlns:zq=\"http://schemas.arvelon.com/windows/printing/printschema/Corvid\"></psf:PrintTicket>");
  // Parsing shows that every prefix used in the ticket is declared and that the markup is well
  // formed.
  xml::Document doc = xml::Document::create();
  EXPECT_TRUE(doc.loadXML(platform::to_utf16(text.substr(std::string(kDecl).size()))));

  ComPtr<IFixedPage> blank;
  ASSERT_EQ(factory_.NewBlankPageWithTicket(100, 200, u"/b.fpage", blank.put(), u"/b_PT.xml"), S_OK);
  // The page part is made first and its ticket part second, so the page is the last but one in the
  // list.
  EXPECT_TRUE(consumer_->made[consumer_->made.size() - 2]->print_ticket);
}

}  // namespace
