// The Glyphs element as the separator and watermark pages write it: every
// attribute slot keeps its blanks, the text is escaped for XPS and XML, the
// glyph indices carry their cluster marks.
#include <platform/text.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "glyph_run.h"

namespace {

// Writing does not use the run up: the same run can be written, changed and written again, as the
// test of refused indices does. The UTF-8 result lets the expected elements be plain string
// literals.
std::string element_of(CXDGlyphRun& run) {
  Bstr out;
  EXPECT_EQ(run.WriteGlyphs(out.put()), S_OK);
  return platform::to_utf8(out.view());
}

// The stretch between the font size and the sideways value, the same in each element here. It
// stops at the equals sign, so each case goes on with its own quoted "true" or "false".
constexpr char kTail[] = R"( OriginX="0.000000" OriginY="0.000000" IsSideways=)";

// The comparison is exact, blanks included. An attribute that is left out still leaves its
// separating blank: without Fill two blanks stand before FontUri, and without StyleSimulations and
// Indices three stand before UnicodeString.
TEST(GlyphRun, WritesTheElementWithEverySlotsBlanks) {
  const struct {
    const char* name;
    std::u16string text;
    // In points, while the element gives page units of 1/96 inch: 12 * 96 / 72 = 16.
    int32_t size;
    // Null where the run is to be written just as constructed.
    std::function<void(CXDGlyphRun&)> setup;
    std::string expected;
  } cases[] = {
      {"leading brace escaped for XPS", u"{x}", 12, nullptr,
       std::string(R"(<Glyphs  FontUri="/F.odttf"  FontRenderingEmSize="16")") + kTail +
           R"("false"   UnicodeString="{}{x}" />)"},
      {"brace inside the text kept", u"a{b}", 12, nullptr,
       std::string(R"(<Glyphs  FontUri="/F.odttf"  FontRenderingEmSize="16")") + kTail +
           R"("false"   UnicodeString="a{b}" />)"},
      {"less-than, ampersand and apostrophes", u"'a<b & c'", 12, nullptr,
       std::string(R"(<Glyphs  FontUri="/F.odttf"  FontRenderingEmSize="16")") + kTail +
           R"("false"   UnicodeString="&apos;a&lt;b &amp; c&apos;" />)"},
      {"quotes and greater-than", u"\"x>y\"", 12, nullptr,
       std::string(R"(<Glyphs  FontUri="/F.odttf"  FontRenderingEmSize="16")") + kTail +
           R"("false"   UnicodeString="&quot;x&gt;y&quot;" />)"},
      {"empty text", u"", 12, nullptr,
       std::string(R"(<Glyphs  FontUri="/F.odttf"  FontRenderingEmSize="16")") + kTail +
           R"("false"   UnicodeString="" />)"},
      {"36 points are 48 page units, identity without RenderTransform", u"A", 36,
       [](CXDGlyphRun& run) { ASSERT_EQ(run.SetFill(u"#000000"), S_OK); },
       std::string(R"(<Glyphs Fill="#000000" FontUri="/F.odttf"  FontRenderingEmSize="48")") + kTail +
           R"("false"   UnicodeString="A" />)"},
      {"cluster marks", u"Hell", 12,
       [](CXDGlyphRun& run) {
         // A cluster is a count of characters and a count of glyphs, and {1, 1} is written as the
         // bare glyph id. Here "H" takes 43, the two characters "el" share 72 behind the mark
         // (2:1), and the last "l" takes 79.
         const uint16_t glyphs[] = {43, 72, 79};
         const XDCluster clusters[] = {{1, 1}, {2, 1}, {1, 1}};
         ASSERT_EQ(run.SetIndices(glyphs, clusters), S_OK);
       },
       std::string(R"(<Glyphs  FontUri="/F.odttf"  FontRenderingEmSize="16")") + kTail +
           R"("false"  Indices="43;(2:1)72;79" UnicodeString="Hell" />)"},
      {"a cluster of two characters and no glyph", u"Hell", 12,
       [](CXDGlyphRun& run) {
         const uint16_t glyphs[] = {43, 79};
         // The middle cluster takes no glyph, so its mark stands alone between the semicolons and
         // the next cluster goes on with 79, the second glyph of the list.
         const XDCluster clusters[] = {{1, 1}, {2, 0}, {1, 1}};
         ASSERT_EQ(run.SetIndices(glyphs, clusters), S_OK);
       },
       std::string(R"(<Glyphs  FontUri="/F.odttf"  FontRenderingEmSize="16")") + kTail +
           R"("false"  Indices="43;(2:0);79" UnicodeString="Hell" />)"},
      {"one character, two glyphs", u"fi", 12,
       [](CXDGlyphRun& run) {
         const uint16_t glyphs[] = {7, 8, 9};
         // The mark stands only before the first glyph of its cluster: "f" takes 7 and 8, and 9 is
         // left for "i".
         const XDCluster clusters[] = {{1, 2}, {1, 1}};
         ASSERT_EQ(run.SetIndices(glyphs, clusters), S_OK);
       },
       std::string(R"(<Glyphs  FontUri="/F.odttf"  FontRenderingEmSize="16")") + kTail +
           R"("false"  Indices="(1:2)7;8;9" UnicodeString="fi" />)"},
      {"translations add up in the RenderTransform", u"A", 12,
       [](CXDGlyphRun& run) {
         // The offsets add up, 90 + 6 = 96 and 40.25 + 8.25 = 48.5, and both sums are exact in
         // binary, so the six printed decimals are certain.
         ASSERT_EQ(run.Translate(90, 40.25), S_OK);
         ASSERT_EQ(run.Translate(6, 8.25), S_OK);
       },
       R"(<Glyphs  FontUri="/F.odttf" RenderTransform="1.000000,0.000000,0.000000,1.000000,96.000000,48.500000" )"
       R"(FontRenderingEmSize="16")" +
           std::string(kTail) + R"("false"   UnicodeString="A" />)"},
      {"a translation that cancels out leaves the identity", u"A", 12,
       [](CXDGlyphRun& run) {
         // What counts is the resulting matrix, not whether Translate was called: 5 - 5 = 0 gives
         // the identity, and the attribute is left out.
         ASSERT_EQ(run.Translate(5, 0), S_OK);
         ASSERT_EQ(run.Translate(-5, 0), S_OK);
       },
       std::string(R"(<Glyphs  FontUri="/F.odttf"  FontRenderingEmSize="16")") + kTail +
           R"("false"   UnicodeString="A" />)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CXDGlyphRun run(u"/F.odttf", c.text, c.size);
    // An empty std::function would throw when called. An ASSERT that fails inside a setup leaves
    // only the setup, so the element is still compared.
    if (c.setup) c.setup(run);
    EXPECT_EQ(element_of(run), c.expected);
  }
}

TEST(GlyphRun, StyleSimulationAndSidewaysFillTheirSlots) {
  const struct {
    int32_t simulation;
    bool sideways;
    // What follows the equals sign of kTail: the sideways value, then the simulation's slot and
    // the empty slot of the indices, up to UnicodeString.
    const char* slots;
  } cases[] = {
      {kSimulationBold, false, R"("false" StyleSimulations="BoldSimulation"  )"},
      {kSimulationItalic, true, R"("true" StyleSimulations="ItalicSimulation"  )"},
      {kSimulationBoldItalic, false, R"("false" StyleSimulations="BoldItalicSimulation"  )"},
      {kSimulationNone, true, R"("true"   )"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slots);
    CXDGlyphRun run(u"/F.odttf", u"A", 12, c.simulation, c.sideways);
    EXPECT_EQ(element_of(run), std::string(R"(<Glyphs  FontUri="/F.odttf"  FontRenderingEmSize="16")") + kTail +
                                   c.slots + R"(UnicodeString="A" />)");
  }
}

// SetIndices walks the clusters along the glyph list, and a cluster that asks for more glyphs than
// are left, or holds a negative count, refuses the whole call.
TEST(GlyphRun, RefusedIndicesLeaveNoIndicesAttribute) {
  const uint16_t two[] = {43, 72};
  const XDCluster ok[] = {{1, 1}, {1, 1}};
  const XDCluster too_many_marked[] = {{2, 3}};
  const XDCluster too_many_single[] = {{1, 1}, {1, 1}, {1, 1}};
  // The first cluster alone fits, taking both glyphs; the second finds none left. A check of each
  // cluster against the full list would miss this.
  const XDCluster marked_then_single[] = {{2, 2}, {1, 1}};
  // The glyph counts add up to 0, which is within the two glyphs given, so a check of the total
  // alone would let the negative count through.
  const XDCluster negative_glyphs[] = {{2, -1}, {1, 1}};
  // The glyph count is in order here, so only the negative character count can cause the refusal.
  const XDCluster negative_characters[] = {{-1, 1}};
  const struct {
    const char* name;
    // A default-made span has a null data pointer, which is how the first two cases pass null.
    std::span<const uint16_t> glyphs;
    std::span<const XDCluster> clusters;
    HRESULT expected;
  } cases[] = {
      {"null glyphs", {}, ok, E_POINTER},
      {"null clusters", two, {}, E_POINTER},
      {"a marked cluster needs more glyphs", two, too_many_marked, E_INVALIDARG},
      {"single clusters need more glyphs", two, too_many_single, E_INVALIDARG},
      {"the glyphs run out after a marked cluster", two, marked_then_single, E_INVALIDARG},
      {"a negative glyph count", two, negative_glyphs, E_INVALIDARG},
      {"a negative character count", two, negative_characters, E_INVALIDARG},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CXDGlyphRun run(u"/F.odttf", u"He", 12);
    // Good indices go in first and are seen in the element, so their absence at the end shows that
    // a refused call also drops those set before it. Otherwise stale indices would be written.
    ASSERT_EQ(run.SetIndices(two, ok), S_OK);
    ASSERT_NE(element_of(run).find(R"(Indices="43;72")"), std::string::npos);
    EXPECT_EQ(run.SetIndices(c.glyphs, c.clusters), c.expected);
    EXPECT_EQ(element_of(run).find("Indices"), std::string::npos);
  }
}

}  // namespace
