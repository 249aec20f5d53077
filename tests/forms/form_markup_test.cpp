// The capture's markup layer: part names resolved against a page, context
// colours, the white-background detector, the part map and its list, and the
// page and dictionary handlers run by the SAX reader into a real archive
// entry, against goldens.
#include "form_archive.h"
#include "form_markup.h"
#include "form_parts.h"
#include "white_background.h"

#include "../support/temp_root.h"

#include <platform/root.h>
#include <platform/text.h>
#include <platform/xml_sax.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <span>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A value without a leading slash starts in the folder of the base: for
// "/Documents/1/Pages/1.fpage" that is "/Documents/1/Pages", so "../Resources/Images/1.png" drops
// "Pages" and becomes "/Documents/1/Resources/Images/1.png". A value with a leading slash ignores
// the base, but its "." and ".." steps are still folded and the blanks around it cut. Steps past
// the root are dropped, not refused.
TEST(ResolvePartUri, NamesAgainstThePagesFolder) {
  const struct {
    const char16_t* base;
    const char16_t* value;
    const char16_t* result;
  } cases[] = {
      {u"/Documents/1/Pages/1.fpage", u"../Resources/Images/1.png", u"/Documents/1/Resources/Images/1.png"},
      {u"/Documents/1/Pages/1.fpage", u"../../../Resources/Images/1.png", u"/Resources/Images/1.png"},
      {u"/Documents/1/Pages/1.fpage", u"../../../../../x.png", u"/x.png"},  // no folder above the root
      {u"/Documents/1/Pages/1.fpage", u"./img/a.png", u"/Documents/1/Pages/img/a.png"},
      {u"/Documents/1/Pages/1.fpage", u"img/a.png", u"/Documents/1/Pages/img/a.png"},
      {u"/Documents/1/Pages/1.fpage", u"  /Resources/a.png ", u"/Resources/a.png"},
      {u"/Documents/1/Pages/1.fpage", u"/Resources/./a.png", u"/Resources/a.png"},
      {u"/Documents/1/Pages/1.fpage", u"/Resources/../a.png", u"/a.png"},
      {u"/1.fpage", u"a.png", u"/a.png"},
      {u"/1.fpage", u"../a.png", u"/a.png"},
  };
  // The ASSERT ends the test at the first call that fails, since the text then means nothing; a
  // wrong name alone lets the other rows run.
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::to_utf8(c.value));
    Bstr out;
    ASSERT_EQ(ResolvePartUri(c.base, c.value, out.put()), S_OK);
    EXPECT_EQ(out.view(), std::u16string_view(c.result));
  }
  Bstr out;
  // An empty base or an empty value is an argument error. Neither falls back to the root or to the
  // name of the page itself.
  EXPECT_EQ(ResolvePartUri(u"", u"a.png", out.put()), E_INVALIDARG);
  EXPECT_EQ(ResolvePartUri(u"/p.fpage", u"", out.put()), E_INVALIDARG);
}

// The word is found in upper or lower case and after leading blanks, but a blank must follow it.
// The profile then runs up to the next blank or comma, so "  CONTEXTCOLOR /p.icc,1,0" gives
// "/p.icc". Plain "#" and "sc#" colours succeed with FALSE. The word with nothing after it fails
// but still reports TRUE, and "Red", which fits none of these forms, is an argument error.
TEST(GetContextColorProfileUri, FindsTheProfileOfContextColours) {
  const struct {
    const char16_t* value;
    HRESULT hr;
    BOOL context;
    const char16_t* profile;
  } cases[] = {
      {u"ContextColor /Res/p.icc 1,0.2,0.3,0.4", S_OK, TRUE, u"/Res/p.icc"},
      {u"contextcolor ../p.icc 1.0,0.5", S_OK, TRUE, u"../p.icc"},
      {u"  CONTEXTCOLOR /p.icc,1,0", S_OK, TRUE, u"/p.icc"},
      {u"#FF000000", S_OK, FALSE, nullptr},
      {u"sc#1,0.5,0.5,0.5", S_OK, FALSE, nullptr},
      {u"SC#1,0.5,0.5,0.5", S_OK, FALSE, nullptr},
      {u"ContextColor/p.icc 1", S_OK, FALSE, nullptr},  // no blank after the word
      {u"ContextColor ", E_FAIL, TRUE, nullptr},
      {u"#FFF", S_OK, FALSE, nullptr},
      {u"Red", E_INVALIDARG, FALSE, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::to_utf8(c.value));
    // The value 2 is neither TRUE nor FALSE, so a call that leaves the flag unwritten is caught,
    // on the failing rows too.
    BOOL context = 2;
    Bstr profile;
    EXPECT_EQ(GetContextColorProfileUri(c.value, &context, profile.put()), c.hr);
    EXPECT_EQ(context, c.context);
    // A string view must not be built from a null pointer, so a row without a profile is compared
    // with an empty view.
    EXPECT_EQ(profile.view(), c.profile ? std::u16string_view(c.profile) : std::u16string_view());
  }
}

// The verdict on a path depends on those offered before it, so the order in a row matters. A first
// rectangle starts a column; the next must continue it downwards at the same left edge, or start a
// new column at its right edge and at the top of the first rectangle. With bands ending at 50 and
// 100 in the first column, a second-column rectangle may end at 50 or 100 but not at 75.
TEST(WhiteBackgroundDetector, FollowsTheTilingOfWhiteRectangles) {
  // The expected answer belongs to one call: the same rectangle can be background in one row and
  // not in another, depending on the paths before it.
  struct Path {
    const char16_t* fill;
    const char16_t* data;
    BOOL background;
  };
  const char16_t* white = u"#FFFFFFFF";
  const char16_t* red = u"#FFFF0000";
  // Shape counts as well as colour. The point 480,0 in the five-corner row lies on the top edge,
  // so the outline is still a rectangle, yet it is turned down. The corners may start anywhere, as
  // the lower-right row shows. The rotated square has four corners but no side parallel to an
  // axis. 1e999 is too large for a double and gives FALSE, not an error.
  const struct {
    const char* name;
    std::vector<Path> paths;  // offered in order to one detector
  } cases[] = {
      {"a slide-sized white rectangle", {{white, u"F1 M 0,0 L 960,0 960,540 0,540 Z", TRUE}}},
      {"six-digit white in lower case", {{u"#ffffff", u"M 0,0 L 960,0 960,540 0,540 Z", TRUE}}},
      {"not white", {{red, u"M 0,0 L 960,0 960,540 0,540 Z", FALSE}}},
      {"five corners", {{white, u"M 0,0 L 480,0 960,0 960,540 0,540 Z", FALSE}}},
      {"corners from the lower right", {{white, u"M 960,540 L 0,540 0,0 960,0 Z", TRUE}}},
      {"a rotated square", {{white, u"M 50,0 L 100,50 50,100 0,50 Z", FALSE}}},
      {"a number out of range", {{white, u"M 0,0 L 1e999,0 1e999,10 0,10 Z", FALSE}}},
      {"two bands, a third shifted right",
       {{white, u"M 0,0 L 100,0 100,50 0,50 Z", TRUE},
        {white, u"M 0,50 L 100,50 100,100 0,100 Z", TRUE},
        {white, u"M 110,100 L 210,100 210,150 110,150 Z", FALSE}}},
      {"a new column away from the column's edge",
       {{white, u"M 0,0 L 100,0 100,50 0,50 Z", TRUE}, {white, u"M 150,0 L 250,0 250,50 150,50 Z", FALSE}}},
      {"a new column below the first rectangle's top",
       {{white, u"M 0,0 L 100,0 100,50 0,50 Z", TRUE}, {white, u"M 100,10 L 200,10 200,60 100,60 Z", FALSE}}},
      {"a second column ending on the first column's band edges",
       {{white, u"M 0,0 L 100,0 100,50 0,50 Z", TRUE},
        {white, u"M 0,50 L 100,50 100,100 0,100 Z", TRUE},
        {white, u"M 100,0 L 200,0 200,100 100,100 Z", TRUE}}},
      {"a band of the second column across a band edge",
       {{white, u"M 0,0 L 100,0 100,50 0,50 Z", TRUE},
        {white, u"M 0,50 L 100,50 100,100 0,100 Z", TRUE},
        {white, u"M 100,0 L 200,0 200,75 100,75 Z", FALSE}}},
      {"the second column's bands follow the first column's",
       {{white, u"M 0,0 L 100,0 100,50 0,50 Z", TRUE},
        {white, u"M 0,50 L 100,50 100,100 0,100 Z", TRUE},
        {white, u"M 100,0 L 200,0 200,50 100,50 Z", TRUE},
        {white, u"M 100,50 L 200,50 200,100 100,100 Z", TRUE}}},
      // The coloured band is not left out, but it still closes the first
      // column at 100: the second column then ends on a band edge.
      {"a coloured band moves the columns on",
       {{white, u"M 0,0 L 100,0 100,50 0,50 Z", TRUE},
        {red, u"M 0,50 L 100,50 100,100 0,100 Z", FALSE},
        {white, u"M 100,0 L 200,0 200,100 100,100 Z", TRUE}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A detector carried over from the row before would judge this row's first path by the columns
    // of that row.
    WhiteBackgroundDetector detector;
    for (size_t i = 0; i < c.paths.size(); ++i) {
      BOOL background = 2;
      // A path that is no background is an ordinary answer: the call still returns S_OK, and the
      // flag alone carries the result.
      ASSERT_EQ(detector.IsWhiteBackgroundPath(c.paths[i].fill, c.paths[i].data, &background), S_OK);
      EXPECT_EQ(background, c.paths[i].background) << "path " << i + 1;
    }
  }
  // Empty text is an argument error, unlike a colour or a shape that does not fit, which gives
  // S_OK and FALSE in the rows above. The flag has no starting value here because it is not read
  // after these calls.
  WhiteBackgroundDetector detector;
  BOOL background;
  EXPECT_EQ(detector.IsWhiteBackgroundPath(u"", u"M 0,0", &background), E_INVALIDARG);
  EXPECT_EQ(detector.IsWhiteBackgroundPath(white, u"", &background), E_INVALIDARG);
}

FormPartEntry entry(const char16_t* uri, const char16_t* name, int32_t kind, const char16_t* type) {
  FormPartEntry e;
  e.bstrUri = Bstr(uri);
  e.bstrName = Bstr(name);
  e.nKind = kind;
  e.bstrContentType = Bstr(type);
  return e;
}

// The names differ in case on purpose: "/Res/a.png" and "/Res/A.png" are two entries, and
// "/res/a.png" finds neither.
TEST(FormPartMap, NamesAreExactAndTheFirstEntryStays) {
  FormPartMap map(nullptr);
  ASSERT_EQ(map.Add(entry(u"/Res/a.png", u"A.png", kFormPartImage, u"image/png")), S_OK);
  ASSERT_EQ(map.Add(entry(u"/Res/A.png", u"B.png", kFormPartImage, u"image/png")), S_OK);
  // Adding a name again succeeds without changing anything, so a caller cannot tell from the
  // result that "C.png" was dropped. The count stays at 2 and the lookup below still gives
  // "A.png".
  ASSERT_EQ(map.Add(entry(u"/Res/a.png", u"C.png", kFormPartImage, u"image/png")), S_OK);
  EXPECT_EQ(map.Count(), 2);
  Bstr name;
  ASSERT_EQ(map.GetName(u"/Res/a.png", name.put()), S_OK);
  EXPECT_EQ(name.view(), u"A.png");
  ASSERT_EQ(map.GetName(u"/Res/A.png", name.put()), S_OK);
  EXPECT_EQ(name.view(), u"B.png");
  EXPECT_EQ(map.GetName(u"/res/a.png", name.put()), E_INVALIDARG);

  FormPartListCursor cursor(map);
  std::u16string text = cursor.WritePartsCountLine(), line;
  while (cursor.WritePartsEntryLine(&line)) text += line;
  EXPECT_EQ(text, u"Count=2\r\n1=A.png,0,image/png\r\n2=B.png,0,image/png\r\n");
  // The loop above has already met the end once. Asking again must give false again and leave the
  // line empty, so no earlier text is left in it.
  EXPECT_FALSE(cursor.WritePartsEntryLine(&line));
  EXPECT_TRUE(line.empty());
}

TEST(MakeFormPartName, KeepsTheExtensionOrTheFontsFileName) {
  // The first two numbers may be negative; the third, the one captured, is the running count
  // compared below.
  const std::regex base("ZQForm_GP_-?[0-9]+_-?[0-9]+_([0-9]+)");
  Bstr a, b, font;
  ASSERT_EQ(MakeFormPartName(u"Form", u"/Resources/Images/gradient.png", false, a.put()), S_OK);
  ASSERT_EQ(MakeFormPartName(u"Form", u"/Resources/x", false, b.put()), S_OK);
  ASSERT_EQ(MakeFormPartName(u"Form", u"/Resources/Fonts/B03B02B2-1AB4-4F6C-8A1A-9FFF9C3A0E46.odttf", true,
                             font.put()), S_OK);
  std::smatch m1, m2, m3;
  // The match results hold iterators into the text they were run on, so these strings need names
  // and must outlive m1, m2 and m3.
  const std::string sa = platform::to_utf8(a.view()), sb = platform::to_utf8(b.view()),
                    sf = platform::to_utf8(font.view());
  ASSERT_TRUE(std::regex_match(sa.begin(), sa.end() - 4, m1, base)) << sa;
  EXPECT_TRUE(sa.ends_with(".png"));
  ASSERT_TRUE(std::regex_match(sb, m2, base)) << sb;  // no extension
  // A search, not a full match, because the font's file name follows the base. Cutting the match's
  // length from the front in the next check works only if the match starts at the first character,
  // so that is tested as well.
  ASSERT_TRUE(std::regex_search(sf, m3, base)) << sf;
  EXPECT_EQ(sf.substr(m3.length(0)), "/B03B02B2-1AB4-4F6C-8A1A-9FFF9C3A0E46.odttf");
  // Every name made counts on.
  EXPECT_EQ(std::stoi(m2[1]), std::stoi(m1[1]) + 1);
  // The calls were made in the order image, bare name, font, so the count runs on across both
  // kinds of name and is not kept separately for fonts.
  EXPECT_EQ(std::stoi(m3[1]), std::stoi(m2[1]) + 1);
  Bstr refused;
  // The limit lies between these two calls: 256 letters before ".png" are refused, 255 pass.
  EXPECT_EQ(MakeFormPartName(u"Form", u"/R/" + std::u16string(256, u'a') + u".png", false, refused.put()),
            E_INVALIDARG);
  EXPECT_EQ(MakeFormPartName(u"Form", u"/R/" + std::u16string(255, u'a') + u".png", false, refused.put()), S_OK);
}

// One handler's parse of markup into the entry "out.xml" of a new archive.
class FormMarkupTest : public testing_support::RootTest {
 protected:
  // With no pointer in "parsed", a failed parse fails the test. With one, the error code goes to
  // the caller, which can then expect a failure. An archive that does not hold exactly one entry
  // gives an empty string, which matches no golden.
  template <class Handler>
  std::string rewrite(const std::string& markup, std::u16string_view base, HRESULT* parsed = nullptr) {
    // The path is the same on each call, so a test that loops over rows replaces the archive of
    // the row before.
    const fs::path archive = root_.path() / "markup.zip";
    {
      // The reader and the handler are given plain pointers, so they are declared after the
      // archive writer and destroyed before it. The block ends before the archive is opened for
      // reading.
      CXDZipWriter zip(platform::os_path(archive).c_str());
      EXPECT_EQ(zip.Open(1), S_OK);
      EXPECT_EQ(zip.OpenEntry(u"out.xml"), S_OK);
      ComPtr<Handler> handler;
      EXPECT_EQ(Handler::create(&zip, &parts_, base, &handler), S_OK);
      platform::xml::SaxReader reader;
      EXPECT_TRUE(reader.putContentHandler(handler.get()));
      const Status s = reader.parse(std::span(reinterpret_cast<const std::byte*>(markup.data()), markup.size()));
      if (parsed) *parsed = s ? S_OK : s.error().code;
      else EXPECT_TRUE(s) << s.error().message;
      // Closing must succeed after a failed parse too, as the unfinished dictionary in the last
      // test needs.
      EXPECT_EQ(zip.Close(), S_OK);
    }
    const auto entries = form_test::read_archive(archive);
    return entries.size() == 1 ? entries[0].bytes : std::string();
  }

  // The map is built with the address of this object, so it stands first and outlives the map.
  // Tests change the job by assigning to it in place; the map then sees the new settings without
  // being rebuilt.
  FormJobInfo job_;
  FormPartMap parts_{&job_};
};

constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
// The goldens compare bytes, so the blanks around the first "=" and the six decimals count. The
// two boxes come from the 816 by 1056 page made by page(). Four elements are left open here, and
// kClosing ends them in reverse order.
constexpr char kOpening[] =
    "<ResourceDictionary xmlns = \"http://schemas.microsoft.com/xps/2005/06\" "
    "xmlns:x=\"http://schemas.microsoft.com/xps/2005/06/resourcedictionary-key\"> <VisualBrush x:Key=\"ZQFormKey\" "
    "Viewbox=\"0,0,816.000000,1056.000000\" Viewport=\"0,0,816.000000,1056.000000\" ViewportUnits=\"Absolute\" "
    "ViewboxUnits=\"Absolute\" TileMode=\"None\"> <VisualBrush.Visual> <Canvas>";
constexpr char kClosing[] = "</Canvas></VisualBrush.Visual></VisualBrush></ResourceDictionary>";

// The line breaks and xml:lang added here are absent from the goldens, so the tests that use this
// page also show that neither reaches the form.
std::string page(const std::string& content) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
         "<FixedPage xmlns=\"http://schemas.microsoft.com/xps/2005/06\" Width=\"816\" Height=\"1056\" "
         "xml:lang=\"en-US\">\n" + content + "\n</FixedPage>";
}

// The page's root gives way to the Canvas inside the brush, so FixedPage.Resources turns into
// Canvas.Resources. A reference is resolved against the page and looked up in the map; if found,
// it becomes "/Resource/Form/" and the mapped name. An unknown one, such as "../Res/q.icc", keeps
// its original text and is not even made absolute. Comments, processing instructions and text are
// dropped, and an element without children is written in the short form.
TEST_F(FormMarkupTest, PageBecomesAVisualBrushWithItsReferencesInTheForm) {
  // The map is keyed by the resolved name: "../Resources/Images/1.png" in the markup finds this
  // entry only after it is joined to the folder of the page.
  ASSERT_EQ(parts_.Add(entry(u"/Documents/1/Resources/Images/1.png", u"IMG.png", 0, u"image/png")), S_OK);
  ASSERT_EQ(parts_.Add(entry(u"/Res/p.icc", u"P.icc", 4, kColorProfileContentType)), S_OK);
  ASSERT_EQ(parts_.Add(entry(u"/Documents/1/Resources/b.dict", u"D.dict", 3, kResourceDictionaryContentType)), S_OK);
  ASSERT_EQ(parts_.Add(entry(u"/Fonts/f.ttf", u"F.ttf", 1, u"application/vnd.ms-opentype")), S_OK);
  const std::string markup = page(
      "  <FixedPage.Resources><ResourceDictionary Source=\"../Resources/b.dict\"/></FixedPage.Resources>\n"
      "  <!-- a comment --><?pi data?>\n"
      "  <Path Data=\"M 0,0 L 10,0 10,10 0,10 Z\" Fill=\"ContextColor /Res/p.icc 1,0.2,0.3,0.4\" "
      "Stroke=\"ContextColor ../Res/q.icc 1,0,0,0\"/>\n"
      "  <Path Data=\"M 1,1 L 2,2\" Fill=\"#FF000000\"><Path.Fill><ImageBrush "
      "ImageSource=\"../Resources/Images/1.png\" Viewbox=\"0,0,1,1\"/></Path.Fill></Path>\n"
      "  <Glyphs FontUri=\"/Fonts/f.ttf\" UnicodeString=\"A&amp;B &lt;x&gt; &quot;q&quot;\" Name=\"a&amp;b\"/>\n"
      "  <Glyphs FontUri=\"/Fonts/missing.ttf\" UnicodeString=\"kept\">text</Glyphs>\n"
      "  <Canvas></Canvas>");
  const std::string got = rewrite<CXDFormPageHandler>(markup, u"/Documents/1/Pages/1.fpage");
  EXPECT_EQ(got, std::string(kDeclaration) + kOpening +
                     "<Canvas.Resources><ResourceDictionary Source=\"/Resource/Form/D.dict\"/></Canvas.Resources>"
                     "<Path Data=\"M 0,0 L 10,0 10,10 0,10 Z\" Fill=\"ContextColor /Resource/Form/P.icc 1,0.2,0.3,0.4\" "
                     "Stroke=\"ContextColor ../Res/q.icc 1,0,0,0\"/>"
                     "<Path Data=\"M 1,1 L 2,2\" Fill=\"#FF000000\"><Path.Fill><ImageBrush "
                     "ImageSource=\"/Resource/Form/IMG.png\" Viewbox=\"0,0,1,1\"/></Path.Fill></Path>"
                     "<Glyphs FontUri=\"/Resource/Form/F.ttf\" UnicodeString=\"A&amp;B &lt;x&gt; &quot;q&quot;\" "
                     "Name=\"a&amp;b\"/>"
                     "<Glyphs FontUri=\"/Fonts/missing.ttf\" UnicodeString=\"kept\"/>"
                     "<Canvas/>" + kClosing);
}

// A path is dropped only if the job asks for it, the program is the presentation program, Fill and
// Data are its sole attributes and the detector accepts it. It must also be the first element, or
// the first inside a first Canvas that has nothing but a RenderTransform. For version 12 later
// paths are tested too, so white2 goes there but stays for version 14.
TEST_F(FormMarkupTest, WhiteBackgroundsOfPresentationPagesAreLeftOut) {
  // The two halves of the 816 by 1056 page meet at 528, so the detector takes the second as the
  // next band of the first one's column.
  const std::string white1 = "<Path Fill=\"#FFFFFFFF\" Data=\"M 0,0 L 816,0 816,528 0,528 Z\"/>";
  const std::string white2 = "<Path Fill=\"#FFFFFFFF\" Data=\"M 0,528 L 816,528 816,1056 0,1056 Z\"/>";
  const std::string ink = "<Path Fill=\"#FF000000\" Data=\"M 10,10 L 20,10 20,20 10,20 Z\"/>";
  const struct {
    const char* name;
    const char16_t* program;
    const char* version;
    bool remove;
    std::string content, kept;
  } cases[] = {
      {"first path of a presentation page", u"POWERPNT.EXE", "14.0.4760.1000", true, white1 + ink + white2,
       ink + white2},
      {"version 12 tests every later path", u"POWERPNT.EXE", "12.0.6425.1000", true, white1 + ink + white2, ink},
      {"not asked for", u"POWERPNT.EXE", "12.0.6425.1000", false, white1 + ink, white1 + ink},
      {"another program", u"WINWORD.EXE", "12.0.6425.1000", true, white1 + ink, white1 + ink},
      {"not the first element", u"POWERPNT.EXE", "14.0", true, ink + white1, ink + white1},
      {"a third attribute", u"POWERPNT.EXE", "14.0", true,
       "<Path Fill=\"#FFFFFFFF\" Data=\"M 0,0 L 816,0 816,528 0,528 Z\" Opacity=\"1\"/>",
       "<Path Fill=\"#FFFFFFFF\" Data=\"M 0,0 L 816,0 816,528 0,528 Z\" Opacity=\"1\"/>"},
      {"inside a first canvas that only moves", u"POWERPNT.EXE", "14.0", true,
       "<Canvas RenderTransform=\"1,0,0,1,0,0\">" + white1 + ink + "</Canvas>",
       "<Canvas RenderTransform=\"1,0,0,1,0,0\">" + ink + "</Canvas>"},
      {"inside a first canvas that clips", u"POWERPNT.EXE", "14.0", true,
       "<Canvas Clip=\"M 0,0 L 1,1\">" + white1 + "</Canvas>", "<Canvas Clip=\"M 0,0 L 1,1\">" + white1 + "</Canvas>"},
      // What the dropped path holds goes with it.
      {"a background with children", u"POWERPNT.EXE", "14.0", true,
       "<Path Fill=\"#FFFFFFFF\" Data=\"M 0,0 L 816,0 816,528 0,528 Z\"><Path.RenderTransform>"
       "<MatrixTransform Matrix=\"1,0,0,1,0,0\"/></Path.RenderTransform></Path>" + ink,
       ink},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh job keeps the settings of one row out of the next, while the map's pointer to it
    // stays good.
    job_ = FormJobInfo{};
    job_.settings.bRemoveWhiteBackground = c.remove;
    job_.settings.bstrParentProcess = Bstr(c.program);
    // The version text is judged here and the handler sees just the flag: "12.0.6425.1000" sets
    // it, "14.0.4760.1000" and the short "14.0" do not.
    job_.settings.bPowerPoint12 = IsPowerPoint12Version(platform::to_utf16(c.version));
    EXPECT_EQ(rewrite<CXDFormPageHandler>(page(c.content), u"/Documents/1/Pages/1.fpage"),
              std::string(kDeclaration) + kOpening + c.kept + kClosing);
  }
}

// Unlike a page, a dictionary keeps its own root and gets no brush around it. The Source of the
// inner dictionary stays as written although the map holds that part; the image reference is
// replaced. "../../../Resources/Images/1.png" climbs out of Pages, 1 and Documents and so finds
// "/Resources/Images/1.png".
TEST_F(FormMarkupTest, DictionaryKeepsItsMarkupWithReferencesInTheForm) {
  ASSERT_EQ(parts_.Add(entry(u"/Resources/Images/1.png", u"IMG.png", 0, u"image/png")), S_OK);
  ASSERT_EQ(parts_.Add(entry(u"/Resources/Other.dict", u"O.dict", 3, kResourceDictionaryContentType)), S_OK);
  const std::string markup =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<ResourceDictionary xmlns=\"http://schemas.microsoft.com/xps/2005/06\" "
      "xmlns:x=\"http://schemas.microsoft.com/xps/2005/06/resourcedictionary-key\">\n"
      "  <ImageBrush x:Key=\"B\" ImageSource=\"../../../Resources/Images/1.png\" Viewbox=\"0,0,1,1\"/>\n"
      "  <ResourceDictionary Source=\"/Resources/Other.dict\"/>\n"
      "  <SolidColorBrush x:Key=\"C\" Color=\"ContextColor /Res/none.icc 1,0\"></SolidColorBrush>\n"
      "  <Glyphs x:Key=\"G\" UnicodeString=\"1&lt;2\"><Glyphs.Fill><SolidColorBrush Color=\"#FF000000\"/>"
      "</Glyphs.Fill></Glyphs>\n"
      "</ResourceDictionary>";
  // Relative references start from the page's name.
  EXPECT_EQ(rewrite<CXDFormDictionaryHandler>(markup, u"/Documents/1/Pages/1.fpage"),
            std::string(kDeclaration) +
                "<ResourceDictionary xmlns=\"http://schemas.microsoft.com/xps/2005/06\" "
                "xmlns:x=\"http://schemas.microsoft.com/xps/2005/06/resourcedictionary-key\">"
                "<ImageBrush x:Key=\"B\" ImageSource=\"/Resource/Form/IMG.png\" Viewbox=\"0,0,1,1\"/>"
                "<ResourceDictionary Source=\"/Resources/Other.dict\"/>"
                "<SolidColorBrush x:Key=\"C\" Color=\"ContextColor /Res/none.icc 1,0\"/>"
                "<Glyphs x:Key=\"G\" UnicodeString=\"1&lt;2\"><Glyphs.Fill><SolidColorBrush Color=\"#FF000000\"/>"
                "</Glyphs.Fill></Glyphs>"
                "</ResourceDictionary>");
  HRESULT parsed = S_OK;
  // Both elements are still open when the markup ends, so the parse must report an error. The
  // returned text is ignored; what was written up to that point has no fixed form here.
  rewrite<CXDFormDictionaryHandler>("<ResourceDictionary><ImageBrush>", u"/p.fpage", &parsed);
  EXPECT_TRUE(FAILED(parsed));
}

}  // namespace
