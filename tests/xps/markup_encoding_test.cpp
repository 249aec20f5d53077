// Markup in every encoding XML allows for XPS, read alike by every parser of
// the platform: the DOM and the SAX reader the filters use, the package's
// pull reader (relationships, content types, listings) and its markup check
// (pages, tickets, dictionaries, what filters write). Each accepts the same
// forms and refuses the same faults, also when the bytes come in pieces cut
// anywhere.
#include "content.h"
#include "markup.h"

#include <platform/error_codes.h>
#include <platform/utf8.h>
#include <platform/xml_dom.h>
#include <platform/xml_sax.h>

#include <support/stack_com.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace xps = platform::xps;
namespace xml = platform::xml;

namespace {

// Encodes the same small relationships part in several forms and checks that a list of parsers
// gives back the same type, or the same error for the same fault. relationships writes the text,
// encode turns it into bytes, and each Parser wraps one reader behind a common call on bytes and
// expected type, so the tests are plain loops over cases and parsers. check_in_pieces feeds the
// markup check in blocks of a chosen size. The last test keeps one check through six parts to show
// that start clears what the part before left.
constexpr std::u16string_view kRelsNamespace = u"http://schemas.openxmlformats.org/package/2006/relationships";

enum class Form { Utf8, Utf8Bom, Utf16LE, Utf16BE, Utf16LENoMark, Utf16BENoMark };

struct FormCase {
  const char* name;
  Form form;
  const char16_t* declared;  // what the declaration names
};

// text as the bytes of form, with mark where the form has one.
std::vector<std::byte> encode(std::u16string_view text, Form form) {
  std::vector<std::byte> out;
  // Keeps the low eight bits, so a unit can be passed whole for its low byte and shifted for its
  // high one.
  auto put = [&](unsigned b) { out.push_back(std::byte(b & 0xFF)); };
  switch (form) {
    case Form::Utf8Bom:
      put(0xEF), put(0xBB), put(0xBF);
      [[fallthrough]];
    case Form::Utf8:
      for (char c : platform::to_utf8(text)) put(static_cast<unsigned char>(c));
      break;
    case Form::Utf16LE:
      put(0xFF), put(0xFE);
      [[fallthrough]];
    case Form::Utf16LENoMark:
      // Unit by unit, with no check of pairs, so a test can also write a lone surrogate. U+00E9
      // becomes E9 00 here and 00 E9 in the big-endian branch.
      for (char16_t u : text) put(u), put(u >> 8);
      break;
    case Form::Utf16BE:
      put(0xFE), put(0xFF);
      [[fallthrough]];
    case Form::Utf16BENoMark:
      for (char16_t u : text) put(u >> 8), put(u);
      break;
  }
  return out;
}

// A relationship type long enough that the pull reader refills its buffer
// inside it more than once, of characters one to four bytes long in UTF-8
// and one unit or a surrogate pair in UTF-16 (U+0100 and the like: one
// byte of the unit is zero, as in an ASCII character's).
std::u16string long_type() {
  // 19 units to begin with and 12 more a round: the loop stops after 3332 rounds at 40003 units,
  // which are 69991 bytes in UTF-8 at 21 a round.
  std::u16string t = u"http://example.com/";
  while (t.size() < 40000) t += u"a\u00E9\u4E2D\U0001D11E\u0100\u0200\u0400\u0500bcd";
  return t;
}

std::u16string relationships(std::u16string_view declared, std::u16string_view type) {
  std::u16string decl = u"<?xml version=\"1.0\"";
  if (!declared.empty()) decl += u" encoding=\"" + std::u16string(declared) + u"\"";
  return decl + u"?>\r\n<Relationships xmlns=\"" + std::u16string(kRelsNamespace) + u"\"><Relationship Id=\"R1\" Type=\"" +
         std::u16string(type) + u"\" Target=\"/a.png\"/></Relationships>";
}

// The Type attribute of the first element that has one.
class TypeCatcher final : public testing_support::StackCom<ISAXContentHandler> {
 public:
  // Empty until an element with a Type is seen, which keeps a missing attribute apart from an
  // empty one.
  std::optional<std::u16string> type;
  HRESULT STDMETHODCALLTYPE putDocumentLocator(ISAXLocator*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE startDocument() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE endDocument() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE startPrefixMapping(const WCHAR*, int, const WCHAR*, int) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE endPrefixMapping(const WCHAR*, int) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE startElement(const WCHAR*, int, const WCHAR*, int, const WCHAR*, int,
                                         ISAXAttributes* attributes) override {
    const WCHAR* value = nullptr;
    int n = 0;
    // The root has no Type, so the lookup fails there and succeeds on its child; once a type is
    // held, later elements are not asked.
    if (!type && SUCCEEDED(attributes->getValueFromQName(u"Type", 4, &value, &n)))
      type = std::u16string(value, static_cast<size_t>(n));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE endElement(const WCHAR*, int, const WCHAR*, int, const WCHAR*, int) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE characters(const WCHAR*, int) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ignorableWhitespace(const WCHAR*, int) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE processingInstruction(const WCHAR*, int, const WCHAR*, int) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE skippedEntity(const WCHAR*, int) override { return S_OK; }
};

constexpr std::u16string_view kPart = u"/Documents/1/Pages/_rels/1.fpage.rels";

// Each parser on the bytes: the relationship's type, or the error. The
// markup check tells no type: it gives back the one it was meant to find.
struct Parser {
  // Also steers the tests, which compare it to skip the one-byte check for long input and to tell
  // which parsers name the part.
  const char* name;
  std::function<Result<std::u16string>(const std::vector<std::byte>&, const std::u16string&)> read;
};

// The piece size must be above zero or the loop would not advance. An error can come from feed or,
// for input that breaks off, from finish; either is returned as it is.
Result<std::u16string> check_in_pieces(const std::vector<std::byte>& bytes, const std::u16string& type,
                                       size_t piece) {
  xps::MarkupCheck check;
  check.start(std::u16string(kPart), false);
  for (size_t at = 0; at < bytes.size(); at += piece)
    if (auto s = check.feed(std::span(bytes).subspan(at, std::min(piece, bytes.size() - at))); !s) return s.error();
  if (auto s = check.finish(); !s) return s.error();
  return type;
}

const std::vector<Parser>& parsers() {
  static const std::vector<Parser> all = {
      {"DOM",
       [](const std::vector<std::byte>& bytes, const std::u16string&) -> Result<std::u16string> {
         auto doc = xml::Document::create();
         if (auto s = doc.load(bytes); !s) return s.error();
         // The markup has no white space between the tags, so the first child is the Relationship.
         // A missing attribute gives a text that no test expects, instead of an error.
         return doc.documentElement().firstChild().getAttribute(u"Type").value_or(u"(none)");
       }},
      {"SAX",
       [](const std::vector<std::byte>& bytes, const std::u16string&) -> Result<std::u16string> {
         TypeCatcher catcher;
         xml::SaxReader reader;
         if (auto s = reader.putContentHandler(&catcher); !s) return s.error();
         if (auto s = reader.parse(std::span<const std::byte>(bytes)); !s) return s.error();
         return catcher.type.value_or(u"(none)");
       }},
      {"pull reader",
       [](const std::vector<std::byte>& bytes, const std::u16string&) -> Result<std::u16string> {
         auto rels = xps::read_relationships(*xps::memory_content(bytes), kPart, u"/Documents/1/Pages/1.fpage");
         if (!rels) return rels.error();
         // Anything but one entry is reported as an error, as front needs one and a second would
         // be a misreading.
         if (rels->size() != 1) return Error{E_FAIL, "not one relationship"};
         return rels->front().type;
       }},
      {"markup check, whole",
       [](const std::vector<std::byte>& bytes, const std::u16string& type) {
         // One more than the size, so a single feed takes it all. The pieces of 1 and 3 bytes
         // below also split the two bytes of a UTF-16 unit.
         return check_in_pieces(bytes, type, bytes.size() + 1);
       }},
      {"markup check, byte by byte",
       [](const std::vector<std::byte>& bytes, const std::u16string& type) { return check_in_pieces(bytes, type, 1); }},
      {"markup check, 3 bytes at a time",
       [](const std::vector<std::byte>& bytes, const std::u16string& type) { return check_in_pieces(bytes, type, 3); }},
  };
  return all;
}

// The names come in upper and lower case, and the UTF-16 rows without a mark leave a parser to
// find the byte order from the bytes of the declaration itself.
const FormCase kForms[] = {
    {"UTF-8", Form::Utf8, u"utf-8"},
    {"UTF-8, no declared encoding", Form::Utf8, u""},
    {"UTF-8 with mark", Form::Utf8Bom, u"UTF-8"},
    {"UTF-8 with mark, no declared encoding", Form::Utf8Bom, u""},
    {"UTF-16LE with mark", Form::Utf16LE, u"utf-16"},
    {"UTF-16BE with mark", Form::Utf16BE, u"UTF-16"},
    {"UTF-16LE with mark, its own order declared", Form::Utf16LE, u"UTF-16LE"},
    {"UTF-16BE with mark, no declared encoding", Form::Utf16BE, u""},
    {"UTF-16LE told by its declaration", Form::Utf16LENoMark, u"UTF-16"},
    {"UTF-16BE told by its declaration", Form::Utf16BENoMark, u"UTF-16"},
};

TEST(MarkupEncoding, EveryParserReadsEveryForm) {
  for (const std::u16string& type : {std::u16string(u"http://example.com/t\u00E9\U0001D11E"), long_type()}) {
    for (const auto& f : kForms) {
      const auto bytes = encode(relationships(f.declared, type), f.form);
      for (const auto& p : parsers()) {
        // One byte at a time, the long type would take some 70000 to 80000 feeds a form, so that
        // pairing is passed over; the pieces of 3 still run.
        if (type.size() > 100 && std::string_view(p.name).find("byte by byte") != std::string_view::npos) continue;
        SCOPED_TRACE(std::string(f.name) + ", " + p.name + (type.size() > 100 ? ", long" : ""));
        auto got = p.read(bytes, type);
        ASSERT_TRUE(got) << got.error().message;
        // Compared inside EXPECT_TRUE so that a mismatch prints the first 60 units and not two
        // texts of 40003.
        EXPECT_TRUE(*got == type) << platform::to_utf8(got->substr(0, 60));
      }
    }
  }
}

TEST(MarkupEncoding, EveryParserRefusesTheSameFaults) {
  const std::u16string type = u"http://example.com/t\u00E9\U0001D11E";
  // Whole and valid by itself; two of the cases add bytes behind it. 0x20 is half a unit, and 34
  // D8 is the high surrogate D834, low byte first, with nothing after it.
  const std::u16string good = relationships(u"utf-16", type);
  auto with = [](std::vector<std::byte> b, std::initializer_list<unsigned> extra) {
    for (unsigned x : extra) b.push_back(std::byte(x));
    return b;
  };
  const struct {
    const char* name;
    // In the case cut inside a character the first 40 units are just the declaration and its line
    // end, and E4 B8 opens a three-byte character whose last byte never comes. In the UTF-32 case
    // the units FEFF and 0 give the bytes FF FE 00 00.
    std::vector<std::byte> bytes;
    HRESULT code;
    const char* text;  // in the message of each parser
  } cases[] = {
      {"UTF-16LE declaring UTF-8", encode(relationships(u"utf-8", type), Form::Utf16LE), XML_E_INVALID_ENCODING,
       "declares utf-8 but is in UTF-16LE"},
      {"UTF-16BE declaring the other order", encode(relationships(u"UTF-16LE", type), Form::Utf16BE),
       XML_E_INVALID_ENCODING, "declares UTF-16LE but is in UTF-16BE"},
      {"UTF-8 with mark declaring UTF-16", encode(relationships(u"UTF-16", type), Form::Utf8Bom),
       XML_E_INVALID_ENCODING, "declares UTF-16 but has no UTF-16 byte-order mark"},
      {"UTF-16 declaring Latin-1", encode(relationships(u"ISO-8859-1", type), Form::Utf16LE), XML_E_INVALID_ENCODING,
       "\"ISO-8859-1\" is not supported"},
      {"UTF-16 declaring a name of other characters", encode(relationships(u"lat\u00EDn\u0001", type), Form::Utf16LE),
       XML_E_INVALID_ENCODING, "\"lat?n?\" is not supported"},
      {"UTF-16 cut inside a unit", with(encode(good, Form::Utf16LE), {0x20}), XML_E_INVALID_ENCODING,
       "odd number of bytes"},
      {"UTF-16 with a lone surrogate",
       encode(relationships(u"UTF-16", u"http://example.com/" + std::u16string(1, char16_t(0xD834)) + u"x"),
              Form::Utf16BE),
       XML_E_INVALID_ENCODING, "unpaired surrogate"},
      {"UTF-16 ending in half a pair", with(encode(good, Form::Utf16LE), {0x34, 0xD8}), XML_E_INVALID_ENCODING,
       "unpaired surrogate"},
      {"UTF-8 cut inside a character", with(encode(relationships(u"utf-8", u"x").substr(0, 40), Form::Utf8), {0xE4, 0xB8}),
       XML_E_INVALID_ENCODING, "invalid UTF-8"},
      {"UTF-8 with an overlong form", with(encode(u"<r>", Form::Utf8Bom), {0xC0, 0xAF}), XML_E_INVALID_ENCODING,
       "invalid UTF-8 at byte 6"},
      {"UTF-32", encode(std::u16string({0xFEFF, 0, u'<', 0, u'r', 0, u'/', 0, u'>', 0}), Form::Utf16LENoMark),
       XML_E_INVALID_ENCODING, "UTF-32"},
      {"a declaration that does not end", encode(u"<?xml version=\"1.0\"" + std::u16string(5000, u' '), Form::Utf8),
       XML_E_INVALID_ENCODING, "does not end within its first 4096 characters"},
      {"UTF-16 not well-formed", encode(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><Relationships><x></Relationships>",
                                        Form::Utf16BE),
       XML_E_PARSE, ""},
  };
  for (const auto& c : cases) {
    for (const auto& p : parsers()) {
      SCOPED_TRACE(std::string(c.name) + ", " + p.name);
      // type matters to the markup checks alone, which return it on success; a fault they miss
      // therefore shows as a result and fails the next line.
      auto got = p.read(c.bytes, type);
      ASSERT_FALSE(got);
      EXPECT_EQ(got.error().code, c.code) << got.error().message;
      EXPECT_NE(got.error().message.find(c.text), std::string::npos) << got.error().message;
      // The package's readers name the part.
      if (std::string_view(p.name) != "DOM" && std::string_view(p.name) != "SAX") {
        // Only these parsers are given kPart; the DOM and SAX calls see nothing but bytes.
        EXPECT_NE(got.error().message.find(platform::to_utf8(kPart)), std::string::npos) << got.error().message;
      }
    }
  }
}

// One check serves part after part: a part in one form leaves nothing of it
// for the next, in another form, started without its first bytes.
TEST(MarkupEncoding, OneCheckServesPartsInTurnInEveryForm) {
  xps::MarkupCheck check;
  const std::u16string page = u"<?xml version=\"1.0\" encoding=\"ENC\"?><FixedPage xmlns=\"http://schemas.microsoft.com/"
                              u"xps/2005/06\" Width=\"10\" Height=\"10\"><Glyphs FontUri=\"/f\u00E9.odttf\"/></FixedPage>";
  // Neighbours differ in form throughout, so a byte order or a mark kept from one part would spoil
  // the next.
  const Form order[] = {Form::Utf16LE, Form::Utf8Bom, Form::Utf16BE, Form::Utf8, Form::Utf16LE, Form::Utf16BE};
  int n = 0;
  for (Form form : order) {
    SCOPED_TRACE(n);
    std::u16string text = page;
    const bool sixteen = form == Form::Utf16LE || form == Form::Utf16BE;
    // Replaces the three letters ENC in the declaration; both 16-bit forms declare the same name
    // and leave the order to the mark.
    text.replace(text.find(u"ENC"), 3, sixteen ? u"utf-16" : u"utf-8");
    const auto bytes = encode(text, form);
    check.start(u"/p" + platform::to_utf16(std::to_string(++n)) + u".fpage", true);
    const size_t half = bytes.size() / 2 + 1;  // cut inside a unit
    ASSERT_TRUE(check.feed(std::span(bytes).first(half)));
    ASSERT_TRUE(check.feed(std::span(bytes).subspan(half)));
    ASSERT_TRUE(check.finish());
    // Exactly one entry each time: references left from the part before would make the list
    // longer.
    EXPECT_EQ(check.references(), std::vector<std::u16string>{u"/f\u00E9.odttf"});
  }
}

}  // namespace
