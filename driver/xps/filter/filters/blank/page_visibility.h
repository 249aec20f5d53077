// Whether a FixedPage carries a visible mark. The page markup is read once,
// as a stream, with the SAX reader; each element's attributes are judged:
// the colours of fills, strokes and brushes (color_value.h), the text of
// Glyphs, images, opacity, and references to keyed resources, which are
// followed into the dictionaries written in the page and its canvases and
// into remote dictionary parts. Remote dictionaries are read once per
// document into a cache that the blank-page filter keeps.
//
// Whatever cannot be judged counts as a mark: a colour that does not read,
// a reference to a key that no dictionary in force defines (a dictionary
// part that could not be read defines none), and a reference made inside a
// remote dictionary. A page is only ever dropped for what is known to leave
// no ink.
#pragma once

#include <platform/comptr.h>
#include <platform/xps.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "sax_markup_writer.h"

// Key text to its visibility: 0 visible, 1 invisible. The first value
// recorded for a key stays.
using ResourceKeyTable = std::map<std::u16string, int32_t, std::less<>>;

// The remote dictionaries of one document, by absolute part name.
class CXDResourceDictionaryCache {
 public:
  // Null when the cache holds no table of that name.
  const ResourceKeyTable* Find(std::u16string_view part_name) const;
  // E_INVALIDARG when a table of that name is held already.
  HRESULT Add(std::u16string_view part_name, std::unique_ptr<ResourceKeyTable> table);
  size_t size() const { return tables_.size(); }

 private:
  std::map<std::u16string, std::unique_ptr<ResourceKeyTable>, std::less<>> tables_;
};

// One dictionary in force on the page.
struct ResourceScopeEntry {
  int32_t bRemote = 0;
  std::unique_ptr<ResourceKeyTable> owned;  // a local dictionary's keys
  const ResourceKeyTable* table = nullptr;  // owned, or the cache's (possibly none)
  std::u16string part_name;                 // remote entries only
};

// The dictionaries in force while one page is read, at most one per canvas
// depth.
class CXDResourceScopeList {
 public:
  explicit CXDResourceScopeList(CXDResourceDictionaryCache* cache) : cache_(cache) {}

  CXDResourceDictionaryCache* cache() const { return cache_; }
  // An entry already at that depth stays and the new one is dropped.
  void Add(int32_t depth, ResourceScopeEntry entry);
  // Drops the deepest entry when it lies deeper than depth.
  void LeaveDepth(int32_t depth);
  // The flag of the innermost dictionary that defines key; false when none
  // does.
  bool Lookup(std::u16string_view key, int32_t* invisible) const;

 private:
  CXDResourceDictionaryCache* cache_;
  std::map<int32_t, ResourceScopeEntry> entries_;
};

class CXDVisibleMarkHandler final : public CXDSaxMarkupWriter {
 public:
  // Page mode: *result starts at 1 and becomes 0 at the page's first mark.
  static ComPtr<CXDVisibleMarkHandler> ForPage(int32_t* result, std::u16string_view page_name,
                                               CXDResourceScopeList* scopes);
  // Dictionary mode: the keyed resources of the dictionary part are judged
  // and enter the cache under dictionary_name.
  static ComPtr<CXDVisibleMarkHandler> ForDictionary(int32_t* result, std::u16string_view page_name,
                                                     std::u16string_view dictionary_name,
                                                     CXDResourceDictionaryCache* cache);

  HRESULT STDMETHODCALLTYPE startElement(const WCHAR* uri, int cch_uri, const WCHAR* local_name,
                                         int cch_local_name, const WCHAR* qname, int cch_qname,
                                         ISAXAttributes* attributes) override;
  HRESULT STDMETHODCALLTYPE endElement(const WCHAR* uri, int cch_uri, const WCHAR* local_name,
                                       int cch_local_name, const WCHAR* qname, int cch_qname) override;

 private:
  CXDVisibleMarkHandler() = default;
  ~CXDVisibleMarkHandler() override = default;

  HRESULT examine(ISAXAttributes* attributes);
  // The visibility of a {StaticResource key} reference: 0 or 1.
  int32_t reference_invisible(std::u16string_view key) const;
  HRESULT end_element(std::u16string_view name);

  static constexpr int32_t kInDictionary = 1;
  static constexpr int32_t kInKeyedResource = 2;

  int32_t* pResult = nullptr;
  int32_t bDictionaryMode = 0;
  std::u16string strPageName;
  std::u16string strElement;
  std::u16string strOpacityElement;
  int32_t bOpacityPending = 0;
  int32_t bZeroOpacity = 0;
  int32_t bInOpacityMask = 0;
  int32_t nCanvasDepth = 0;
  int32_t nResourceState = 0;
  std::u16string strKeyedElement;
  std::u16string strKey;
  int32_t bKeyInvisible = 1;
  CXDResourceScopeList* pScopes = nullptr;
  std::unique_ptr<ResourceScopeEntry> pCurrentEntry;
  CXDResourceDictionaryCache* pCache = nullptr;
  std::unique_ptr<ResourceKeyTable> pDictionaryTable;
  std::u16string strDictionaryName;
};

// *blank: 1 when the page has no mark, 0 otherwise. The parser's failure
// (markup that does not parse) or a failing callback is returned.
HRESULT TestPageVisibility(IFixedPage* page, CXDResourceDictionaryCache* cache, int32_t* blank);
// Reads every remote dictionary attached to the page that the cache lacks;
// the first failure ends the walk and is returned.
HRESULT CollectRemoteDictionaries(IFixedPage* page, CXDResourceDictionaryCache* cache);
HRESULT ParseRemoteDictionary(IFixedPage* page, IPartResourceDictionary* dictionary,
                              std::u16string_view part_name, CXDResourceDictionaryCache* cache);

// The absolute part name a Source attribute on the page designates.
// E_INVALIDARG for an empty page name or source.
HRESULT ResolveResourceUri(std::u16string_view page_name, std::u16string_view source, std::u16string* out);
// "/" put in front when missing; E_INVALIDARG for an empty name.
HRESULT NormalizePartName(std::u16string_view name, std::u16string* out);

// The attribute tests. Element and attribute are qualified names.
// Empty text, or only white space other than U+200B; U+0085 is a mark.
bool IsBlankText(std::u16string_view text);
// *blank for a Glyphs UnicodeString; any other pair is not blank.
// E_INVALIDARG for an empty element, attribute or value.
HRESULT TestGlyphsText(std::u16string_view element, std::u16string_view attribute, std::u16string_view value,
                       int32_t* blank);
// *zero for an Opacity that reads as 0 on an element whose opacity hides
// what it holds. E_INVALIDARG for an empty element, attribute or value.
HRESULT TestZeroOpacity(std::u16string_view element, std::u16string_view attribute, std::u16string_view value,
                        int32_t* zero);
// 1 when the colour of a Path Fill or Stroke, Glyphs Fill, SolidColorBrush
// or GradientStop Color is transparent or white; 0 for anything else.
int32_t TestBrushColor(std::u16string_view element, std::u16string_view attribute, std::u16string_view value);
