/*
 * Checks the string and VARIANT helpers, the element name table, the paper record and the XPath
 * builder, mostly with tables of inputs and expected texts. BSTR results pass through utf8, so a
 * failure prints readable text and a null differs from an empty string. Ownership is part of what
 * is tested: raw BSTRs are freed by the test, while a paper record frees its own, and a leak or
 * double free shows only under a sanitizer. The literal quoting is checked twice, once as text and
 * once by running the query on a real document.
 */
#include "com_helpers.h"

#include <gtest/gtest.h>
#include <platform/text.h>

#include <string>

#include "element_names.h"
#include "paper_size_info.h"
#include "xpath_builder.h"

#include <platform/xml_dom.h>

namespace {

// Uses the stored length rather than a terminator, so a character wrongly added or an embedded
// null would show in the comparison.
std::string utf8(BSTR s) {
  return s ? platform::to_utf8(std::u16string_view(s, SysStringLen(s))) : "<null>";
}

// A failed append must leave the old text in place. In the overflow row the 4 characters of "kept"
// plus 0xFFFFFFFF wrap to 3 in 32 bits, so a sum taken without a check would look like a small,
// valid length.
TEST(BstrAppend, Cases) {
  const struct {
    const char* name;
    const char16_t* start;  // null: a null BSTR
    const char16_t* text;
    UINT count;
    HRESULT hr;
    const char* want;
  } rows[] = {
      {"onto null", nullptr, u"abc", 3, S_OK, "abc"},
      {"part of the text", u"x", u"abcdef", 2, S_OK, "xab"},
      {"nothing from null text", u"kept", nullptr, 0, S_OK, "kept"},
      {"count from null text", u"kept", nullptr, 1, E_INVALIDARG, "kept"},
      {"overflowing length", u"kept", u"a", 0xFFFFFFFFu, E_OUTOFMEMORY, "kept"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Bstr s = r.start ? Bstr(r.start) : Bstr();
    // BstrAppend works on a raw BSTR in place and may replace it, so ownership leaves the wrapper
    // here and the test frees whatever raw holds afterwards.
    BSTR raw = s.release();
    EXPECT_EQ(BstrAppend(&raw, r.text, r.count), r.hr);
    EXPECT_EQ(utf8(raw), r.want);
    SysFreeString(raw);
  }
  // A null target is refused outright, unlike a target that holds a null BSTR, which counts as
  // empty text.
  EXPECT_EQ(BstrAppend(nullptr, u"a", 1), E_POINTER);
}

TEST(ComHelpers, AnsiToBstr) {
  // Null stays null, while the empty text in the first row must give a real BSTR of length 0.
  EXPECT_EQ(AnsiToBstr(nullptr), nullptr);
  const struct {
    const char* text;
    // The last row fixes the code page: byte 0x80 becomes the euro sign, as in Windows-1252, where
    // Latin-1 would give a control character.
    const char* want;
  } rows[] = {{"", ""}, {"PageZQdm", "PageZQdm"}, {"Caf\xe9 \x80", "Caf\u00e9 \u20ac"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.want);
    BSTR b = AnsiToBstr(r.text);
    // Stops the test here, since utf8 would otherwise compare "<null>" and hide which check
    // failed.
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(utf8(b), r.want);
    SysFreeString(b);
  }
}

TEST(ComHelpers, ClearVariantTakesTypeFFFAsAString) {
  VARIANT v;
  VariantInit(&v);
  v.vt = 0xFFF;
  // VariantInit only sets the type to empty, so type and string are set by hand; the variant then
  // owns the string and ClearVariant has to free it.
  v.bstrVal = SysAllocString(u"freed by the clear");
  EXPECT_EQ(ClearVariant(&v), S_OK);  // a leak here would fail the sanitizer run
  EXPECT_EQ(v.vt, VT_EMPTY);

  BSTR s = SysAllocString(u"x");
  // Takes the address so it can null the caller's variable, which makes the second call harmless.
  FreeBstrAndNull(&s);
  EXPECT_EQ(s, nullptr);
  FreeBstrAndNull(&s);  // null again: nothing to do
}

TEST(ElementNames, HoldTheSevenLocalNames) {
  const ElementNameStatics& n = element_names();
  const struct {
    BSTR got;
    const char* want;
  } rows[] = {{n.feature, "Feature"},
              {n.parameter_init, "ParameterInit"},
              {n.property, "Property"},
              {n.option, "Option"},
              {n.value, "Value"},
              {n.scored_property, "ScoredProperty"},
              {n.parameter_ref, "ParameterRef"}};
  // The names are compared without a prefix; the prefix is supplied separately wherever a path is
  // built.
  for (const auto& r : rows) EXPECT_EQ(utf8(r.got), r.want);
}

TEST(PaperSizeInfo, DefaultsDescribeA4AndTheRecordOwnsItsStrings) {
  PaperSizeInfo paper;
  EXPECT_EQ(paper.option_name, nullptr);
  EXPECT_EQ(paper.namespace_index, 1);
  EXPECT_EQ(paper.device_name, nullptr);
  const int32_t sizes[] = {paper.width,
                           paper.height,
                           paper.width_dots,
                           paper.height_dots,
                           paper.printable_width_dots,
                           paper.printable_height_dots,
                           paper.margin_dots};
  // The sizes are in hundredths of a millimetre (21000 is 210 mm) and the dots match 600 per inch:
  // 210 / 25.4 * 600 = 4960.6, cut to 4960. The printable area takes the margin off both sides:
  // 4960 - 2 * 100 = 4760 and 7015 - 200 = 6815.
  const int32_t want[] = {21000, 29700, 4960, 7015, 4760, 6815, 100};
  for (size_t i = 0; i < std::size(want); ++i) EXPECT_EQ(sizes[i], want[i]) << i;
  // Freed by the record; the sanitizer run reports a leak otherwise.
  paper.option_name = SysAllocString(u"ISOA4");
  // The record takes ownership of plain BSTRs assigned to its fields, so the test must not free
  // them.
  paper.device_name = SysAllocString(u"A4");
}

TEST(PaperSizeInfo, CopiesDuplicateTheTexts) {
  PaperSizeInfo a;
  a.option_name = SysAllocString(u"ISOA3");
  a.device_name = SysAllocString(u"A3");
  a.width = 29700;
  a.margin_dots = 200;
  PaperSizeInfo b(a);
  EXPECT_EQ(utf8(b.option_name), "ISOA3");
  EXPECT_EQ(utf8(b.device_name), "A3");
  // Equal texts at different addresses prove a deep copy. With a shared pointer both destructors
  // would free the same string.
  EXPECT_NE(b.option_name, a.option_name);
  EXPECT_NE(b.device_name, a.device_name);
  EXPECT_EQ(b.width, 29700);
  EXPECT_EQ(b.margin_dots, 200);
  // Assigning over texts replaces them; null texts copy as null; a record
  // assigned to itself keeps its own.
  PaperSizeInfo c;
  c.device_name = SysAllocString(u"Old");
  // c already owns a text here, which the assignment has to free before it takes the copy.
  c = b;
  EXPECT_EQ(utf8(c.device_name), "A3");
  c = PaperSizeInfo();
  EXPECT_EQ(c.option_name, nullptr);
  EXPECT_EQ(c.device_name, nullptr);
  // The numbers are assigned along with the null texts: the width goes from 29700 back to the
  // default 21000.
  EXPECT_EQ(c.width, 21000);
  const BSTR kept = b.option_name;
  const PaperSizeInfo& same = b;
  b = same;
  // The same pointer, not merely the same text: self-assignment must not free the string it is
  // about to copy.
  EXPECT_EQ(b.option_name, kept);
  EXPECT_EQ(utf8(b.option_name), "ISOA3");
}

TEST(CXDXPathBuilder, PathFormats) {
  const struct {
    const char* name;
    // A plain function pointer is enough, since the lambdas capture nothing and get the builder as
    // an argument.
    void (*build)(CXDXPathBuilder&);
    const char* want;
  } rows[] = {
      {"feature", [](CXDXPathBuilder& b) { b.AddFeature(u"zqdm:", u"PageZQdmNin1"); },
       "//psf:Feature[@name = \"zqdm:PageZQdmNin1\"]"},
      {"empty name prefix", [](CXDXPathBuilder& b) { b.AddFeature(u"", u"Plain"); },
       "//psf:Feature[@name = \"Plain\"]"},
      {"null name prefix", [](CXDXPathBuilder& b) { b.AddProperty(nullptr, u"Plain"); },
       "//psf:Property[@name = \"Plain\"]"},
      {"scored property",
       [](CXDXPathBuilder& b) { b.AddScoredProperty(u"psk:", u"MediaSizeWidth"); },
       "//psf:ScoredProperty[@name = \"psk:MediaSizeWidth\"]"},
      {"parameter init",
       [](CXDXPathBuilder& b) { b.AddParameterInit(u"psk:", u"JobCopiesAllDocuments"); },
       "//psf:ParameterInit[@name = \"psk:JobCopiesAllDocuments\"]"},
      {"two features descend",
       [](CXDXPathBuilder& b) {
         b.AddFeature(u"zqdm:", u"A");
         // Each feature step starts with //, so the second matches at any depth below the first.
         b.AddFeature(u"zqdm:", u"B");
       },
       "//psf:Feature[@name = \"zqdm:A\"]//psf:Feature[@name = \"zqdm:B\"]"},
      {"option",
       [](CXDXPathBuilder& b) {
         b.AddFeature(u"zqdm:", u"F");
         // Yields a union of two full paths, as | joins whole expressions: the path so far is
         // repeated in front of each branch. One selects the options, the other the value of a
         // scored property called OptionName under the given prefix.
         b.AddOption(u"zqdm:");
       },
       "//psf:Feature[@name = \"zqdm:F\"]/psf:Option | //psf:Feature[@name = \"zqdm:F\"]"
       "/psf:ScoredProperty[@name = \"zqdm:OptionName\"]/psf:Value"},
      {"parameter ref",
       [](CXDXPathBuilder& b) { b.AddParameterRef(u"zqdm:", u"JobZQdmCopiesRef"); },
       "//psf:ParameterRef[@name = \"zqdm:JobZQdmCopiesRef\"]"},
      {"option and value steps",
       [](CXDXPathBuilder& b) {
         b.AddFeature(u"zqdm:", u"F");
         // Extends the path by one child step and makes no union, so further steps can follow.
         // After AddOption they would bind to the second branch only.
         b.AddOptionStep();
         b.AddScoredProperty(u"zqdm:", u"S");
         b.AddValueStep();
       },
       "//psf:Feature[@name = \"zqdm:F\"]/psf:Option//psf:ScoredProperty[@name = \"zqdm:S\"]"
       "/psf:Value"},
      {"named option", [](CXDXPathBuilder& b) { b.AddNamedOption(u"zqdm:", u"ON"); },
       "/psf:Option[@name = \"zqdm:ON\"]"},
      {"named element", [](CXDXPathBuilder& b) { b.AddNamedElement(u"Property", u"zq:Name"); },
       "//psf:Property[@name = \"zq:Name\"]"},
      {"containing",
       [](CXDXPathBuilder& b) {
         b.AddFeatureContaining(u"zqdm:", u"List");
         b.AddParameterDefContaining(u"", u"Def");
         // Null and empty prefixes act alike: the name stands without one. The contains form
         // matches part of the attribute, so "zqdm:List" also finds "zqdm:ListOrder".
         b.AddParameterInitContaining(nullptr, u"Init");
       },
       "//psf:Feature[contains(@name, \"zqdm:List\")]//psf:ParameterDef[contains(@name, \"Def\")]"
       "//psf:ParameterInit[contains(@name, \"Init\")]"},
      // A name is a literal it cannot end, whatever quotes it holds.
      {"name with a double quote", [](CXDXPathBuilder& b) { b.AddFeature(u"zqdm:", u"a\"b"); },
       "//psf:Feature[@name = 'zqdm:a\"b']"},
      {"name with both quotes",
       [](CXDXPathBuilder& b) { b.AddNamedOption(u"zqdm:", u"It's \"A\""); },
       "/psf:Option[@name = concat('zqdm:It', \"'\", 's \"A\"')]"},
      {"option without prefix",
       [](CXDXPathBuilder& b) {
         b.AddFeature(u"psk:", u"PageOrientation");
         // The empty prefix reaches the scored property's name only; the element names keep the
         // builder's psf:.
         b.AddOption(u"");
       },
       "//psf:Feature[@name = \"psk:PageOrientation\"]/psf:Option | //psf:Feature[@name = "
       "\"psk:PageOrientation\"]"
       "/psf:ScoredProperty[@name = \"OptionName\"]/psf:Value"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    CXDXPathBuilder builder(u"psf:");
    r.build(builder);
    // Starts with a text, so the comparison shows that GetPath replaces the old value instead of
    // appending to it.
    BSTR path = SysAllocString(u"replaced");
    EXPECT_EQ(builder.GetPath(&path), S_OK);
    EXPECT_EQ(utf8(path), r.want);
    SysFreeString(path);
  }
}

// Each literal selects exactly the element whose attribute holds the text.
TEST(XPathLiteral, SelectsExactlyTheNameItQuotes) {
  // The names must differ from each other, because each query expects exactly one match. The last
  // one would close the predicate and add a second path if it were not quoted properly.
  const std::u16string names[] = {u"plain", u"a\"b", u"a'b", u"it's \"x\"", u"'\"'\"", u"", u"]|//e"};
  std::u16string markup = u"<r>";
  for (size_t i = 0; i < std::size(names); ++i) {
    std::u16string escaped;
    // Escaping the quotes is enough here, as none of the names holds an ampersand or a less-than
    // sign.
    for (char16_t c : names[i]) escaped += c == u'"' ? u"&quot;" : c == u'\'' ? u"&apos;" : std::u16string(1, c);
    // The id is a single digit made from the index, so the list can hold at most ten names.
    markup += u"<e id=\"" + std::u16string(1, static_cast<char16_t>(u'0' + i)) + u"\" n=\"" + escaped + u"\"/>";
  }
  markup += u"</r>";
  auto doc = platform::xml::Document::create();
  ASSERT_TRUE(doc.loadXML(markup));
  for (size_t i = 0; i < std::size(names); ++i) {
    SCOPED_TRACE(platform::to_utf8(names[i]));
    auto found = doc.selectNodes(u"//e[@n = " + XPathLiteral(names[i]) + u"]");
    ASSERT_TRUE(found);
    // Must hold before item(0) is read. It also catches a literal that selects too much, which the
    // id check alone could miss.
    ASSERT_EQ(found->length(), 1);
    EXPECT_EQ(*found->item(0).getAttribute(u"id"), std::u16string(1, static_cast<char16_t>(u'0' + i)));
  }
}

// The prefix given to the constructor qualifies the element names. When it is empty each Add call
// fails, even with a valid name prefix, and the path must still be empty after all of them.
TEST(CXDXPathBuilder, EmptySelectionPrefixAppendsNothing) {
  CXDXPathBuilder builder(u"");
  EXPECT_EQ(builder.AddFeature(u"psk:", u"X"), E_FAIL);
  EXPECT_EQ(builder.AddProperty(u"psk:", u"X"), E_FAIL);
  EXPECT_EQ(builder.AddScoredProperty(u"psk:", u"X"), E_FAIL);
  EXPECT_EQ(builder.AddParameterInit(u"psk:", u"X"), E_FAIL);
  EXPECT_EQ(builder.AddOption(u"psk:"), E_FAIL);
  EXPECT_EQ(builder.AddParameterRef(u"psk:", u"X"), E_FAIL);
  EXPECT_EQ(builder.AddOptionStep(), E_FAIL);
  EXPECT_EQ(builder.AddValueStep(), E_FAIL);
  EXPECT_EQ(builder.AddNamedOption(u"psk:", u"X"), E_FAIL);
  EXPECT_EQ(builder.AddNamedElement(u"Feature", u"X"), E_FAIL);
  EXPECT_EQ(builder.AddFeatureContaining(u"psk:", u"X"), E_FAIL);
  EXPECT_EQ(builder.AddParameterDefContaining(u"psk:", u"X"), E_FAIL);
  EXPECT_EQ(builder.AddParameterInitContaining(u"psk:", u"X"), E_FAIL);
  EXPECT_EQ(platform::to_utf8(builder.path()), "");
  // The null output pointer has its own error, apart from the E_FAIL of the calls above.
  EXPECT_EQ(builder.GetPath(nullptr), E_POINTER);
}

}  // namespace
