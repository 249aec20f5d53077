// Resource parts of a job: one part per key, attached to every page that
// sends it; a part that fails is not remembered and the next page tries
// again; looking a key up adds nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "font_face.h"
#include "font_fixture.h"
#include "part_stream_io.h"
#include "resource_parts.h"

namespace {

using font_test::bytes_of;

// The key is copied into a string because the view reads from a Bstr local to this function.
// EXPECT is used, not ASSERT, since a fatal assertion can't return from a function that yields a
// value.
std::u16string key_of(ResourcePartSource& resource) {
  Bstr key;
  EXPECT_EQ(resource.GetKey(key.put()), S_OK);
  return std::u16string(key.view());
}

bool has(const std::vector<std::u16string>& names, std::u16string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// A resource whose steps can be made to fail, and which keeps the part and
// stream it was given (so that a stream left open would stay open).
class ScriptedResource final : public ResourcePartSource {
 public:
  // Each step succeeds unless a test overwrites its result, so a case can fail one step with the
  // others intact.
  HRESULT key_result = S_OK;
  HRESULT name_result = S_OK;
  HRESULT write_result = S_OK;
  std::string content = "dictionary bytes";
  // Stays null until WritePart runs, which lets a test tell whether sending got that far.
  ComPtr<IUnknown> part;
  ComPtr<IPrintWriteStream> stream;

  HRESULT WritePart(IUnknown* p, IPrintWriteStream* s) override {
    part = ComPtr<IUnknown>(p);
    stream = ComPtr<IPrintWriteStream>(s);
    // The content is written before the scripted result is returned, so a failing write_result
    // leaves all 16 bytes of "dictionary bytes" already in the stream.
    if (HRESULT hr = WriteBytesToPrintStream(content.data(), static_cast<ULONG>(content.size()), s); FAILED(hr))
      return hr;
    return write_result;
  }
  HRESULT GetKey(BSTR* key) override {
    if (FAILED(key_result)) return key_result;
    *key = SysAllocString(u"scripted");
    return S_OK;
  }
  HRESULT MakePartName(BSTR* name) override {
    if (FAILED(name_result)) return name_result;
    *name = SysAllocString(u"/Resources/scripted.dict");
    return S_OK;
  }
};

class ResourceParts : public font_test::PartsTest {};

TEST_F(ResourceParts, PagesSendingOneKeyShareOnePart) {
  auto pages = fixture_pages();
  ASSERT_GE(pages.size(), 2u);
  NamedPartMap map;
  CXDFontFace face(u"DejaVu Sans", kFontStyleRegular, 12);
  // Glyph indices run parallel to the text given to SetSubset: 43 for H, 72 for e.
  const uint16_t glyphs[] = {43, 72};
  face.SetSubset(u"He", glyphs);
  // The same map and face serve each page; the map is what lets a later send find the part the
  // first one stored.
  for (auto& page : pages) ASSERT_EQ(SendResourcePart(&map, consumer(), page.get(), &face, IID_IPartFont), S_OK);
  EXPECT_EQ(map.size(), 1u);

  Bstr uri;
  ASSERT_EQ(LookupPartUri(&map, key_of(face), uri.put()), S_OK);
  // The whole name must match: a slash, upper-case hex groups of 8-4-4-4-12 digits, then the
  // extension.
  EXPECT_TRUE(std::regex_match(platform::to_utf8(uri.view()),
                               std::regex("/[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\.odttf")));
  for (auto& page : pages) EXPECT_TRUE(has(attached(page.get()), uri.view()));
  // In the package every page names the one part, obfuscated; it reads back
  // as the subset.
  for (auto& page : pages) ASSERT_EQ(consumer()->SendFixedPage(page.get()), S_OK);
  // The sender is closed and the package committed before it is reopened for reading; the pages
  // have to be sent before either.
  ASSERT_EQ(consumer()->CloseSender(), S_OK);
  ASSERT_TRUE(writer_->commit());
  auto provider = platform::xps::open_package(root_.path() / "out.xps");
  ASSERT_TRUE(provider);
  // The walk gives one such line for each page that names the font, so the count of matches is
  // compared with the page count, not with 1.
  const std::string line = "  obfuscated-font " + platform::to_utf8(uri.view());
  size_t pages_read = 0, named = 0;
  for (const auto& part : xps_test::walk(provider->get())) {
    if (part.text.rfind("page ", 0) == 0) ++pages_read;
    if (part.text != line) continue;
    ++named;
    auto font = testing_support::FontView::open(
        std::span(reinterpret_cast<const BYTE*>(part.bytes.data()), part.bytes.size()));
    ASSERT_TRUE(font);
    // Glyph 43 was in the subset and 44 was not, so an outline for 44 would mean the whole font
    // had been embedded.
    EXPECT_TRUE(font->has_outline(43));
    EXPECT_FALSE(font->has_outline(44));
  }
  EXPECT_EQ(pages_read, pages.size());
  EXPECT_EQ(named, pages.size());
}

TEST_F(ResourceParts, FailedWriteIsNotRememberedAndTheNextPageTriesAgain) {
  auto pages = fixture_pages();
  ASSERT_GE(pages.size(), 2u);
  NamedPartMap map;
  CXDFontFace face(u"DejaVu Sans", kFontStyleRegular, 12);
  const uint16_t glyphs[] = {43};
  face.SetSubset(u"H", glyphs);
  // Taken before the failing send, so the comparison below shows that the page gained no
  // attachment.
  const auto before = attached(pages[0].get());

  remove_font_subset_library();
  EXPECT_EQ(SendResourcePart(&map, consumer(), pages[0].get(), &face, IID_IPartFont),
            HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND));
  EXPECT_EQ(map.size(), 0u);
  EXPECT_EQ(attached(pages[0].get()), before);
  Bstr uri;
  EXPECT_EQ(LookupPartUri(&map, key_of(face), uri.put()), E_FAIL);

  restore_font_subset_library();
  // The map and face of the failed attempt are reused on purpose: success here shows that neither
  // kept anything that blocks a second try.
  ASSERT_EQ(SendResourcePart(&map, consumer(), pages[1].get(), &face, IID_IPartFont), S_OK);
  EXPECT_EQ(map.size(), 1u);
  ASSERT_EQ(LookupPartUri(&map, key_of(face), uri.put()), S_OK);
  EXPECT_TRUE(has(attached(pages[1].get()), uri.view()));
}

TEST_F(ResourceParts, FailingStepsStoreNothingAndCloseTheStream) {
  auto pages = fixture_pages();
  ASSERT_FALSE(pages.empty());
  const struct {
    const char* name;
    // A pointer to member picks which of the three results the case overwrites.
    HRESULT ScriptedResource::*step;
  } cases[] = {
      {"key", &ScriptedResource::key_result},
      {"part name", &ScriptedResource::name_result},
      {"write", &ScriptedResource::write_result},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh map and resource for each case keep one scripted failure from affecting the next.
    NamedPartMap map;
    ScriptedResource resource;
    resource.*c.step = E_ACCESSDENIED;
    EXPECT_EQ(SendResourcePart(&map, consumer(), pages[0].get(), &resource, IID_IPartResourceDictionary),
              E_ACCESSDENIED);
    EXPECT_EQ(map.size(), 0u);
    // Null when sending stopped before WritePart, as there is then no content to compare.
    if (resource.part) {
      // The stream was closed although the write failed: the part holds
      // what was written before the failure.
      ComPtr<IPartBase> base;
      ASSERT_EQ(resource.part.query(base), S_OK);
      const auto bytes = bytes_of(base.get());
      EXPECT_EQ(std::string(bytes.begin(), bytes.end()), resource.content);
    }
  }
}

TEST_F(ResourceParts, NullArgumentsAreRefused) {
  auto pages = fixture_pages();
  ASSERT_FALSE(pages.empty());
  NamedPartMap map;
  ScriptedResource resource;
  IFixedPage* page = pages[0].get();
  // One argument is null in each call and the rest are valid, so E_POINTER can only come from that
  // one.
  EXPECT_EQ(SendResourcePart(nullptr, consumer(), page, &resource, IID_IPartResourceDictionary), E_POINTER);
  EXPECT_EQ(SendResourcePart(&map, nullptr, page, &resource, IID_IPartResourceDictionary), E_POINTER);
  EXPECT_EQ(SendResourcePart(&map, consumer(), nullptr, &resource, IID_IPartResourceDictionary), E_POINTER);
  EXPECT_EQ(SendResourcePart(&map, consumer(), page, nullptr, IID_IPartResourceDictionary), E_POINTER);
  EXPECT_EQ(map.size(), 0u);
  // WritePart was not reached by any of the four calls.
  EXPECT_FALSE(resource.part);
}

TEST(PartMap, LookupAddsNothing) {
  NamedPartMap map;
  map.Add(u"known", NamedPartEntry{Bstr(u"/known.odttf"), {}});
  // The key exists but its entry has no part name, which a lookup reports as E_FAIL, just like an
  // unknown key.
  map.Add(u"no name", NamedPartEntry{Bstr(), {}});
  const struct {
    std::u16string key;
    HRESULT expected;
    const char16_t* uri;
  } cases[] = {
      {u"", E_INVALIDARG, nullptr},
      {u"unknown", E_FAIL, nullptr},
      {u"Known", E_FAIL, nullptr},  // keys compare exactly
      {u"no name", E_FAIL, nullptr},
      {u"known", S_OK, u"/known.odttf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::to_utf8(c.key));
    Bstr uri;
    EXPECT_EQ(LookupPartUri(&map, c.key, uri.put()), c.expected);
    // A null uri in the table stands for an empty result: a failed lookup must leave the output
    // without a name.
    EXPECT_EQ(uri.view(), std::u16string_view(c.uri ? c.uri : u""));
  }
  // Still the two entries added above, although "unknown" and "Known" were looked up and missed.
  EXPECT_EQ(map.size(), 2u);
  Bstr uri;
  EXPECT_EQ(LookupPartUri(nullptr, u"known", uri.put()), E_POINTER);
  EXPECT_EQ(LookupPartUri(&map, u"known", nullptr), E_POINTER);
}

}  // namespace
