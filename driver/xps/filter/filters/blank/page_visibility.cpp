/*
 * Decides whether a page draws anything in one SAX pass over its markup. The verdict starts as
 * blank, and the first visible colour, text, image or reference outside a keyed resource turns it.
 * Remote dictionaries are parsed beforehand by the same handler class in dictionary mode, which
 * stores a table of keys and invisible flags in the cache under the part name. The page pass ties
 * those tables, and the ones it builds from inline dictionaries, to the Canvas depth that declares
 * them. CollectRemoteDictionaries therefore has to run before TestPageVisibility, with the same
 * cache.
 */
#include "page_visibility.h"

#include <platform/bstr.h>

#include <vector>

#include "color_value.h"
#include "part_stream_io.h"
#include "xd_exception.h"

namespace {

constexpr std::u16string_view kOpacityMasks[] = {u"Canvas.OpacityMask", u"Path.OpacityMask",
                                                  u"Glyphs.OpacityMask"};
// Elements whose Opacity hides what they draw and hold.
constexpr std::u16string_view kOpacityElements[] = {
    u"Canvas",       u"Path",        u"Glyphs",
    u"SolidColorBrush", u"ImageBrush", u"VisualBrush",
    u"LinearGradientBrush", u"RadialGradientBrush"};

template <size_t N>
bool one_of(std::u16string_view name, const std::u16string_view (&names)[N]) {
  for (const auto& n : names)
    if (n == name) return true;
  return false;
}

// A null pointer or a length of zero or less gives an empty view. The view borrows the parser's
// memory, so what is needed after the callback is copied, as strElement and strKey are.
std::u16string_view text_of(const WCHAR* text, int length) {
  return text && length > 0 ? std::u16string_view(text, static_cast<size_t>(length)) : std::u16string_view();
}

// Segments of a part name or source, split at "/" and " ".
std::vector<std::u16string_view> segments(std::u16string_view text) {
  std::vector<std::u16string_view> out;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == u'/' || text[i] == u' ')) ++i;
    const size_t start = i;
    while (i < text.size() && text[i] != u'/' && text[i] != u' ') ++i;
    if (i > start) out.push_back(text.substr(start, i - start));
  }
  return out;
}

std::u16string joined(const std::vector<std::u16string_view>& parts) {
  std::u16string out;
  for (const auto& p : parts) {
    out += u'/';
    out += p;
  }
  // No segments means the root, which is "/" and not an empty name.
  return out.empty() ? std::u16string(u"/") : out;
}

// The key of a "{StaticResource key}" value; false for any other value.
bool static_resource_key(std::u16string_view value, std::u16string_view* key) {
  // In "{StaticResource b0}" the blank is at index 15 and the closing brace at 18, so the key is
  // the two characters from 16. On false, key is left as it was.
  const size_t space = value.find(u' ');
  if (space == std::u16string_view::npos || value.substr(0, space) != u"{StaticResource") return false;
  const size_t close = value.find(u'}', space + 1);
  if (close == std::u16string_view::npos) return false;
  *key = value.substr(space + 1, close - space - 1);
  return true;
}

}  // namespace

// ---- dictionaries and scopes ----

const ResourceKeyTable* CXDResourceDictionaryCache::Find(std::u16string_view part_name) const {
  const auto it = tables_.find(part_name);
  return it == tables_.end() ? nullptr : it->second.get();
}

HRESULT CXDResourceDictionaryCache::Add(std::u16string_view part_name, std::unique_ptr<ResourceKeyTable> table) {
  if (!table) return E_POINTER;
  // A known name is refused, not replaced, because scope entries hold plain pointers to the tables
  // that Find returned.
  if (tables_.find(part_name) != tables_.end()) return E_INVALIDARG;
  tables_.emplace(std::u16string(part_name), std::move(table));
  return S_OK;
}

void CXDResourceScopeList::Add(int32_t depth, ResourceScopeEntry entry) {
  // try_emplace keeps the first dictionary of a depth and ignores a further one.
  entries_.try_emplace(depth, std::move(entry));
}

void CXDResourceScopeList::LeaveDepth(int32_t depth) {
  // A depth has at most one entry, so a single erase clears the level that closed. Without it the
  // next Canvas at that depth would see its sibling's keys, and Add would not replace them.
  if (!entries_.empty() && entries_.rbegin()->first > depth) entries_.erase(std::prev(entries_.end()));
}

bool CXDResourceScopeList::Lookup(std::u16string_view key, int32_t* invisible) const {
  // The deepest level comes first, so an inner definition of a key hides an outer one. An entry
  // whose remote table was not in the cache is passed over, and invisible is written only when the
  // key is found.
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    const ResourceKeyTable* table = it->second.table;
    if (!table) continue;
    if (const auto found = table->find(key); found != table->end()) {
      *invisible = found->second;
      return true;
    }
  }
  return false;
}

// ---- the handler ----

ComPtr<CXDVisibleMarkHandler> CXDVisibleMarkHandler::ForPage(int32_t* result, std::u16string_view page_name,
                                                             CXDResourceScopeList* scopes) {
  auto h = ComPtr<CXDVisibleMarkHandler>::adopt(new CXDVisibleMarkHandler);
  // The verdict goes straight to the caller's variable, which must be 1 before parsing starts,
  // since 0 makes startElement skip all attributes. Both it and the scopes have to outlive the
  // parse.
  h->pResult = result;
  h->strPageName = page_name;
  h->pScopes = scopes;
  h->pCache = scopes ? scopes->cache() : nullptr;
  return h;
}

ComPtr<CXDVisibleMarkHandler> CXDVisibleMarkHandler::ForDictionary(int32_t* result, std::u16string_view page_name,
                                                                   std::u16string_view dictionary_name,
                                                                   CXDResourceDictionaryCache* cache) {
  auto h = ComPtr<CXDVisibleMarkHandler>::adopt(new CXDVisibleMarkHandler);
  h->pResult = result;
  // In this mode keys are gathered in pDictionaryTable for the cache, Source attributes are
  // ignored, and no scopes are kept.
  h->bDictionaryMode = 1;
  h->strPageName = page_name;
  h->strDictionaryName = dictionary_name;
  h->pCache = cache;
  return h;
}

int32_t CXDVisibleMarkHandler::reference_invisible(std::u16string_view key) const {
  // A reference from inside a remote dictionary cannot be followed, and a
  // key no dictionary in force defines cannot be judged: both may draw.
  int32_t invisible = 0;
  if (bDictionaryMode || !pScopes || !pScopes->Lookup(key, &invisible)) return 0;
  return invisible;
}

HRESULT STDMETHODCALLTYPE CXDVisibleMarkHandler::startElement(const WCHAR*, int, const WCHAR*, int,
                                                              const WCHAR* qname, int cch_qname,
                                                              ISAXAttributes* attributes) {
  return xd_guard([&]() -> HRESULT {
    strElement.assign(text_of(qname, cch_qname));
    if (strElement == u"FixedPage") {
      // The depth is the key of the scope list: the page is 1, a Canvas on it 2, a Canvas inside
      // that 3.
      nCanvasDepth = 1;
    } else if (strElement == u"Canvas") {
      ++nCanvasDepth;
    } else if (*pResult == 1) {
      if (strElement == u"ResourceDictionary") nResourceState = kInDictionary;
      else if (one_of(strElement, kOpacityMasks)) bInOpacityMask = 1;
    }
    // One mark settles the verdict, so the attributes of later elements are not read.
    if (*pResult == 0 || !attributes) return S_OK;
    return examine(attributes);
  });
}

HRESULT CXDVisibleMarkHandler::examine(ISAXAttributes* attributes) {
  // The seen flags tell an absent attribute from one that is present but draws nothing; the others
  // start at 1 and drop to 0 when something visible turns up.
  int32_t brush_seen = 0, brush_invisible = 1;
  int32_t text_seen = 0, text_blank = 1;
  int32_t reference_seen = 0, reference_hidden = 1;
  int32_t image_seen = 0;
  HRESULT result = S_OK;

  int count = 0;
  if (const HRESULT hr = attributes->getLength(&count); FAILED(hr)) return hr;
  for (int i = 0; i < count; ++i) {
    const WCHAR *uri = nullptr, *local = nullptr, *qname = nullptr, *value = nullptr;
    int cch_uri = 0, cch_local = 0, cch_qname = 0, cch_value = 0;
    if (const HRESULT hr = attributes->getName(i, &uri, &cch_uri, &local, &cch_local, &qname, &cch_qname);
        FAILED(hr)) {
      // The failure is kept while the loop goes on and is returned before any mark is judged. A
      // value that cannot be fetched, by contrast, only skips its attribute.
      result = hr;
      continue;
    }
    if (FAILED(attributes->getValue(i, &value, &cch_value))) continue;
    const std::u16string_view name = text_of(qname, cch_qname);
    const std::u16string_view text = text_of(value, cch_value);

    if (!text.empty() && text.front() == u'{') {
      if (std::u16string_view key; static_resource_key(text, &key)) {
        reference_seen = 1;
        // One drawing reference is enough. If Data names a geometry flagged 1 and Fill a brush
        // flagged 0, the element has a visible reference.
        if (reference_invisible(key) == 0) reference_hidden = 0;
      }
      continue;
    }
    if (name == u"Opacity") {
      // Opacity also covers the content of the element, so its name is remembered and the state
      // stays in force after this call, until end_element sees that name close.
      strOpacityElement = strElement;
      bOpacityPending = 1;
      int32_t zero = 0;
      if (const HRESULT hr = TestZeroOpacity(strElement, name, text, &zero); FAILED(hr)) {
        result = hr;
        continue;
      }
      bZeroOpacity = zero;
      if (zero) break;
    } else if (name == u"Fill" || name == u"Stroke" || name == u"Color") {
      // Colours in an opacity mask only shape what another brush draws. brush_seen stays 0 here,
      // so such a colour alone is never a mark.
      if (bInOpacityMask) {
        brush_invisible = TestBrushColor(strElement, name, text);
        if (brush_invisible) break;
      } else if (!brush_seen) {
        brush_seen = 1;
        brush_invisible = TestBrushColor(strElement, name, text);
      } else if (brush_invisible) {
        // Tested again only while nothing visible was found: Fill "#FFFFFFFF" gives 1, then Stroke
        // "#FF000000" gives 0, and the Path draws. In the other order the black Fill settles it.
        brush_invisible = TestBrushColor(strElement, name, text);
      }
    } else if (name == u"UnicodeString") {
      // An empty string draws whatever the glyph indices name; the fill
      // decides then.
      if (text.empty()) continue;
      text_seen = 1;
      int32_t blank = 1;
      if (const HRESULT hr = TestGlyphsText(strElement, name, text, &blank); FAILED(hr)) {
        result = hr;
        continue;
      }
      text_blank = blank;
      // Blank text draws nothing in any colour. If Fill was read before, the text_blank test below
      // cancels it; if not, no brush was seen and the text itself is no mark.
      if (blank) break;
    } else if (name == u"x:Key") {
      // Only the outermost keyed element opens a resource; keys nested in it belong to its
      // content. The resource starts as invisible and the first mark inside it changes that.
      if ((nResourceState & kInDictionary) && !(nResourceState & kInKeyedResource)) {
        nResourceState |= kInKeyedResource;
        strKeyedElement = strElement;
        strKey.assign(text);
        bKeyInvisible = 1;
      }
    } else if (name == u"Source" && !bDictionaryMode) {
      std::u16string resolved;
      if (const HRESULT hr = ResolveResourceUri(strPageName, text, &resolved); FAILED(hr)) {
        result = hr;
        continue;
      }
      // The content lies in another part, so this element gathers no keys, and end_element will
      // not treat its close as the end of an inline dictionary.
      nResourceState = 0;
      ResourceScopeEntry entry;
      entry.bRemote = 1;
      // The table stays null if the part was not collected; its keys are then not found and
      // references to them count as drawing, unless an outer scope defines the same key.
      entry.table = pCache ? pCache->Find(resolved) : nullptr;
      entry.part_name = std::move(resolved);
      if (pScopes) pScopes->Add(nCanvasDepth, std::move(entry));
    } else if (name == u"ImageSource") {
      // An image counts by its presence alone; its pixels are not looked at.
      image_seen = 1;
    }
  }

  if (FAILED(result)) return result;
  if (bOpacityPending && bZeroOpacity) return S_OK;
  bool mark = false;
  if (brush_seen) {
    // A visible brush draws unless it only carries blank text; references
    // beside it (a geometry, the other brush) take nothing away.
    mark = !brush_invisible && (!text_seen || !text_blank);
  } else {
    // Without a literal colour, text that is not blank counts even when its Fill refers to an
    // invisible brush. This errs on the side of keeping the page.
    mark = (text_seen && !text_blank) || image_seen || (reference_seen && !reference_hidden);
  }
  if (!mark) return S_OK;
  // Defining a resource draws nothing. A black SolidColorBrush with the key b0 only sets the flag
  // of b0 to 0; the page gets its mark when an element refers to b0. The verdict falls after the
  // loop, so x:Key may follow Color.
  if (nResourceState & kInKeyedResource) bKeyInvisible = 0;
  else *pResult = 0;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE CXDVisibleMarkHandler::endElement(const WCHAR*, int, const WCHAR*, int,
                                                            const WCHAR* qname, int cch_qname) {
  return xd_guard([&] { return end_element(text_of(qname, cch_qname)); });
}

HRESULT CXDVisibleMarkHandler::end_element(std::u16string_view name) {
  if (bOpacityPending && name == strOpacityElement) bOpacityPending = 0;
  const bool canvas = name == u"Canvas" || name == u"FixedPage";
  if ((nResourceState & kInKeyedResource) && name == strKeyedElement) {
    nResourceState &= ~kInKeyedResource;
    // An empty key cannot be referred to and is not stored.
    if (!strKey.empty()) {
      if (bDictionaryMode) {
        if (!pDictionaryTable) pDictionaryTable = std::make_unique<ResourceKeyTable>();
        // The first definition of a key wins, here as in the inline table below.
        pDictionaryTable->try_emplace(strKey, bKeyInvisible);
      } else {
        if (!pCurrentEntry) {
          pCurrentEntry = std::make_unique<ResourceScopeEntry>();
          pCurrentEntry->owned = std::make_unique<ResourceKeyTable>();
          // table points at the heap object that owned holds, so it stays valid when the entry is
          // moved into the scope list.
          pCurrentEntry->table = pCurrentEntry->owned.get();
        }
        pCurrentEntry->owned->try_emplace(strKey, bKeyInvisible);
      }
      strKey.clear();
    }
  } else if ((nResourceState & kInDictionary) && name == u"ResourceDictionary") {
    nResourceState &= ~kInDictionary;
    if (bDictionaryMode) {
      // A dictionary that defined no key leaves nothing in the cache.
      if (pDictionaryTable) {
        if (!pCache) return E_POINTER;
        const HRESULT hr = pCache->Add(strDictionaryName, std::move(pDictionaryTable));
        pDictionaryTable.reset();
        if (FAILED(hr)) return hr;
      }
    } else if (pCurrentEntry) {
      // The keys come into force when the dictionary closes, at the depth of the Canvas or page
      // around it. References made before that see only the scopes already in the list.
      if (pScopes) pScopes->Add(nCanvasDepth, std::move(*pCurrentEntry));
      pCurrentEntry.reset();
    }
  } else if (one_of(name, kOpacityMasks)) {
    bInOpacityMask = 0;
  }
  // A keyed Canvas still closes its level.
  if (canvas && !bDictionaryMode) {
    // Lowered first, then passed on: when a Canvas at depth 2 closes, LeaveDepth(1) removes the
    // entry of depth 2 and keeps the one of the page.
    --nCanvasDepth;
    if (pScopes) pScopes->LeaveDepth(nCanvasDepth);
  }
  return S_OK;
}

// ---- page and dictionary tests ----

HRESULT TestPageVisibility(IFixedPage* page, CXDResourceDictionaryCache* cache, int32_t* blank) {
  // The verdict is preset to blank, so after a failure it may still say 1; callers must check the
  // result before they use it.
  if (!blank) return E_POINTER;
  *blank = 1;
  if (!page) return E_POINTER;
  return xd_guard([&]() -> HRESULT {
    Bstr uri;
    HRESULT hr = page->GetUri(uri.put());
    if (FAILED(hr)) return hr;
    CXDResourceScopeList scopes(cache);
    // The handler writes through blank and works on the local scope list, which lives until the
    // parse has returned.
    auto handler = CXDVisibleMarkHandler::ForPage(blank, uri.view(), &scopes);
    return parse_part_with_sax(page, handler.get());
  });
}

HRESULT ParseRemoteDictionary(IFixedPage* page, IPartResourceDictionary* dictionary, std::u16string_view part_name,
                              CXDResourceDictionaryCache* cache) {
  if (!page || !dictionary || !cache) return E_POINTER;
  if (part_name.empty()) return E_INVALIDARG;
  return xd_guard([&]() -> HRESULT {
    Bstr page_name;
    HRESULT hr = page->GetUri(page_name.put());
    if (FAILED(hr)) return hr;
    // A placeholder the handler needs; its final value is not used, as the outcome of this parse
    // is the table in the cache.
    int32_t result = 1;
    auto handler = CXDVisibleMarkHandler::ForDictionary(&result, page_name.view(), part_name, cache);
    return parse_part_with_sax(dictionary, handler.get());
  });
}

HRESULT CollectRemoteDictionaries(IFixedPage* page, CXDResourceDictionaryCache* cache) {
  if (!page || !cache) return E_POINTER;
  return xd_guard([&]() -> HRESULT {
    ComPtr<IXpsPartIterator> parts;
    HRESULT hr = page->GetXpsPartIterator(parts.put());
    if (FAILED(hr)) return hr;
    if (!parts) return E_FAIL;
    for (parts->Reset(); !parts->IsDone(); parts->Next()) {
      Bstr uri;
      ComPtr<IUnknown> part;
      hr = parts->Current(uri.put(), part.put());
      if (FAILED(hr)) return hr;
      ComPtr<IPartResourceDictionary> dictionary;
      // Fonts, images and other parts do not offer the dictionary interface and are passed over,
      // not reported.
      if (!part || FAILED(part.query(dictionary)) || !dictionary) continue;
      Bstr own_name;
      hr = dictionary->GetUri(own_name.put());
      if (FAILED(hr)) return hr;
      std::u16string name;
      hr = NormalizePartName(own_name.view(), &name);
      if (FAILED(hr)) return hr;
      // Pages can share a dictionary. Parsing it again would end in a refused Add, and that
      // failure would stop the loop before the remaining parts.
      if (cache->Find(name)) continue;
      hr = ParseRemoteDictionary(page, dictionary.get(), name, cache);
      if (FAILED(hr)) return hr;
    }
    return S_OK;
  });
}

HRESULT ResolveResourceUri(std::u16string_view page_name, std::u16string_view source, std::u16string* out) {
  if (!out) return E_POINTER;
  if (page_name.empty() || source.empty()) return E_INVALIDARG;
  // The last segment is the page itself, so "/Documents/1/Pages/1.fpage" leaves Documents, 1 and
  // Pages as the folder that relative sources start from.
  std::vector<std::u16string_view> folder = segments(page_name);
  if (!folder.empty()) folder.pop_back();
  if (source.find(u"./") == std::u16string_view::npos) {
    size_t begin = 0, end = source.size();
    while (begin < end && IsWideSpace(source[begin])) ++begin;
    while (end > begin && IsWideSpace(source[end - 1])) --end;
    const std::u16string_view trimmed = source.substr(begin, end - begin);
    if (trimmed.empty()) return E_INVALIDARG;
    // A rooted source is taken as it is; any other is put behind the folder. joined gives "/" for
    // an empty list, so an empty folder is handled apart to avoid a double slash.
    if (trimmed.front() == u'/') {
      out->assign(trimmed);
      return S_OK;
    }
    *out = folder.empty() ? std::u16string() : joined(folder);
    *out += u'/';
    *out += trimmed;
    return S_OK;
  }
  // From the folder Documents, 1, Pages the source "../Resources/d.dict" removes Pages and gives
  // "/Documents/1/Resources/d.dict". A ".." at the root has no effect.
  for (const auto segment : segments(source)) {
    if (segment == u"..") {
      if (!folder.empty()) folder.pop_back();
    } else if (segment != u".") {
      folder.push_back(segment);
    }
  }
  *out = joined(folder);
  return S_OK;
}

HRESULT NormalizePartName(std::u16string_view name, std::u16string* out) {
  if (!out) return E_POINTER;
  if (name.empty()) return E_INVALIDARG;
  // Cleared before name is read, so name must not be a view of the same string. The leading slash
  // matches the form ResolveResourceUri gives, which lets cache lookups meet.
  out->clear();
  if (name.front() != u'/') *out += u'/';
  *out += name;
  return S_OK;
}

// ---- attribute tests ----

bool IsBlankText(std::u16string_view text) {
  for (const char16_t c : text) {
    // U+0085 is white space to IsWideSpace but counts as a mark here, so text holding it is not
    // blank.
    if (c == 0x0085 || c == 0x200B || !IsWideSpace(c)) return false;
  }
  return true;
}

HRESULT TestGlyphsText(std::u16string_view element, std::u16string_view attribute, std::u16string_view value,
                       int32_t* blank) {
  if (!blank) return E_POINTER;
  if (element.empty() || attribute.empty() || value.empty()) return E_INVALIDARG;
  *blank = element == u"Glyphs" && attribute == u"UnicodeString" && IsBlankText(value) ? 1 : 0;
  return S_OK;
}

HRESULT TestZeroOpacity(std::u16string_view element, std::u16string_view attribute, std::u16string_view value,
                        int32_t* zero) {
  if (!zero) return E_POINTER;
  // An empty value is an error here, so callers sort it out first, as examine does for
  // UnicodeString.
  if (element.empty() || attribute.empty() || value.empty()) return E_INVALIDARG;
  *zero = one_of(element, kOpacityElements) && ReadLeadingDouble(value) == 0.0 ? 1 : 0;
  return S_OK;
}

int32_t TestBrushColor(std::u16string_view element, std::u16string_view attribute, std::u16string_view value) {
  const bool tested = (element == u"Path" && (attribute == u"Fill" || attribute == u"Stroke")) ||
                      (element == u"Glyphs" && attribute == u"Fill") ||
                      (element == u"SolidColorBrush" && attribute == u"Color") ||
                      (element == u"GradientStop" && attribute == u"Color");
  // 0 means that it may draw, and it is the answer for any pair of element and attribute not
  // listed above and for a colour that cannot be read.
  if (!tested || value.empty()) return 0;
  std::unique_ptr<CXDColorValue> colour;
  if (FAILED(CreateColorValue(value, &colour)) || !colour) return 0;
  if (FAILED(colour->Parse(value))) return 0;
  // "#00FF0000" is transparent and "#FFFFFFFF" is white, so both give 1. The comparison is exact:
  // "#FFFFFFFE" gives 0 and keeps the page.
  return colour->IsTransparent() || colour->IsWhite() ? 1 : 0;
}
