/*
 * Lays out text items in fonts that may be embedded and gathers the glyphs used from each font.
 * AddItem hands a new item to LayoutItem, which has ResolveFont choose a face, shapes the text
 * with it and lets RegisterItemGlyphs record the glyphs. CXDFontCacheEntry makes the choice,
 * falling back on the icon title font. Keys from MakeFontKey lead to indexes in fonts_, so several
 * keys can share one font. GetFace builds the same key again from the stored item, so the item's
 * name, style and replaced flag must not change after layout.
 */
#include "text_layout.h"

#include <platform/format.h>
#include <platform/text.h>

#include "xd_exception.h"

namespace {

// LOGFONTW holds 32 characters of face name, the terminator included.
constexpr size_t kMaxFaceName = 31;
// otmfsType: the licence allows no embedding but for preview and print.
constexpr UINT kRestrictedLicense = 0x2;

// Passed through the enumeration as its LPARAM. The style goes in; seen and regular stay set once
// any face sets them, while match tells of the last face visited.
struct FindFaceState {
  int32_t style = 0;
  bool seen = false;
  bool regular = false;
  bool match = false;
  std::u16string first_face;
};

int find_face_proc(const LOGFONTW* lf, const TEXTMETRICW* tm, DWORD, LPARAM lparam) {
  auto& st = *reinterpret_cast<FindFaceState*>(lparam);
  if (!st.seen) st.first_face = platform::from_fixed(std::span<const char16_t>(lf->lfFaceName));
  st.seen = true;
  const DWORD flags = reinterpret_cast<const NEWTEXTMETRICW*>(tm)->ntmFlags;
  if (flags & NTM_REGULAR) st.regular = true;
  switch (st.style) {
    case kFontStyleRegular: st.match = (flags & NTM_REGULAR) != 0; break;
    case kFontStyleBold: st.match = (flags & NTM_BOLD) != 0; break;
    case kFontStyleItalic: st.match = (flags & NTM_ITALIC) != 0; break;
    case kFontStyleBoldItalic: st.match = (flags & NTM_BOLD) && (flags & NTM_ITALIC); break;
    default: break;
  }
  // Returning 0 ends the enumeration, so a match cannot be overwritten by a later face.
  return st.match ? 0 : 1;
}

HRESULT icon_title_face(std::u16string* out) {
  LOGFONTW lf{};
  if (!SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof lf, &lf, 0)) return last_error_hresult();
  *out = platform::from_fixed(std::span<const char16_t>(lf.lfFaceName));
  return S_OK;
}

}  // namespace

// Name "Sample" with style 1 gives "sample_1", and with replaced 1 "sample_1_r": lowering covers
// the whole key, suffix included, so names that differ only in case share a key.
std::u16string MakeFontKey(std::u16string_view name, int32_t style, int32_t replaced) {
  auto key = replaced == 1 ? platform::format(u"%ws_%d_R", name, style) : platform::format(u"%ws_%d", name, style);
  if (!key) throw_xd(E_FAIL);
  for (char16_t& c : *key) c = platform::to_lower_invariant(c);
  return std::move(*key);
}

HRESULT FindFace(HDC dc, std::u16string_view name, int32_t style, FaceLookup* out) {
  if (!out) return E_POINTER;
  // A longer name is refused, since cutting it to fit could find some other font.
  if (name.size() > kMaxFaceName) return STRSAFE_E_INSUFFICIENT_BUFFER;
  LOGFONTW lf{};
  platform::copy_to_fixed(std::span<WCHAR>(lf.lfFaceName), name);
  // Taken from the font now selected into dc, so the answer depends on what the caller selected
  // before.
  lf.lfCharSet = static_cast<BYTE>(GetTextCharset(dc));
  FindFaceState st;
  st.style = style;
  EnumFontFamiliesExW(dc, &lf, find_face_proc, reinterpret_cast<LPARAM>(&st), 0);
  // A family with a regular face counts as found even when the wanted style is missing. Asked for
  // bold with only a regular face there, found is true and style_available false; asked for
  // regular with only a bold one, both are false.
  out->found = st.seen && (st.match || st.regular);
  out->style_available = st.match;
  return S_OK;
}

// Judges the font now selected in the holder's DC, so it must follow the CreateFont it is meant
// for. Only the one bit counts: a value of 0x4 passes, 0x2 and 0x6 do not.
HRESULT CXDFontCacheEntry::embeddable(bool* ok) {
  OUTLINETEXTMETRICW otm{};
  if (!GetOutlineTextMetricsW(holder_.dc(), sizeof otm, &otm)) return last_error_hresult();
  *ok = (otm.otmfsType & kRestrictedLicense) == 0;
  return S_OK;
}

// Settles the name and style to use for this text. The icon title font is tried in two cases: as a
// better choice when the requested font lacks a glyph, and as the only choice when that font may
// not be embedded.
HRESULT CXDFontCacheEntry::ResolveFontFaceName(std::u16string_view name, int32_t style, int32_t size,
                                               std::u16string_view text) {
  name_replaced_ = false;
  replaced_ = 0;
  if (name.empty() || text.empty()) return E_INVALIDARG;
  name_ = name;
  style_ = style;
  size_ = size;
  if (HRESULT hr = holder_.CreateFont(name, style, size); FAILED(hr)) return hr;
  bool may_embed = false;
  if (HRESULT hr = embeddable(&may_embed); FAILED(hr)) return hr;
  std::u16string icon;
  if (may_embed) {
    XDShapedText shaped;
    if (HRESULT hr = ShapeText(holder_.dc(), text, false, &shaped); FAILED(hr)) return hr;
    if (shaped.uses_default_glyph) {
      if (HRESULT hr = icon_title_face(&icon); FAILED(hr)) return hr;
      if (HRESULT hr = holder_.CreateFont(icon, style, size); FAILED(hr)) return hr;
      XDShapedText again;
      if (HRESULT hr = ShapeText(holder_.dc(), text, false, &again); FAILED(hr)) return hr;
      bool icon_embeds = false;
      if (HRESULT hr = embeddable(&icon_embeds); FAILED(hr)) return hr;
      FaceLookup lookup;
      if (HRESULT hr = FindFace(holder_.dc(), icon, style, &lookup); FAILED(hr)) return hr;
      if (again.uses_default_glyph || !icon_embeds || !lookup.found) {
        // Makes the requested font current again, because the FindFace below takes its charset
        // from the DC.
        if (HRESULT hr = holder_.CreateFont(name, style, size); FAILED(hr)) return hr;
      } else {
        name_ = icon;
        name_replaced_ = true;
        // Set only here, where the text decided the replacement: another text in the same font may
        // need none, so the two need different keys. When embedding is refused, every text is
        // refused alike and the plain key serves.
        replaced_ = 1;
      }
    }
  } else {
    if (HRESULT hr = icon_title_face(&icon); FAILED(hr)) return hr;
    if (HRESULT hr = holder_.CreateFont(icon, style, size); FAILED(hr)) return hr;
    bool icon_embeds = false;
    if (HRESULT hr = embeddable(&icon_embeds); FAILED(hr)) return hr;
    FaceLookup lookup;
    if (HRESULT hr = FindFace(holder_.dc(), icon, style, &lookup); FAILED(hr)) return hr;
    // There is no way back to the requested font here, as it may not be embedded.
    if (!icon_embeds || !lookup.found) {
      holder_.ReleaseFont();
      return E_FAIL;
    }
    name_ = icon;
    name_replaced_ = true;
  }
  FaceLookup lookup;
  if (HRESULT hr = FindFace(holder_.dc(), name_, style, &lookup); FAILED(hr)) return hr;
  if (name_replaced_ ? !lookup.style_available : (lookup.found && !lookup.style_available)) style_ = kFontStyleRegular;
  holder_.ReleaseFont();
  done_ = true;
  ready_ = true;
  return S_OK;
}

std::unique_ptr<CXDFontFace> CXDFontCacheEntry::CreateFace() const {
  return std::make_unique<CXDFontFace>(name_, style_, size_);
}

// subset_ is read through face_, so face_ must be declared first in the class and the face passed
// in must not be null.
CXDEmbeddedFont::CXDEmbeddedFont(std::unique_ptr<CXDFontFace> face)
    : face_(std::move(face)), subset_(face_->subset_allowed()) {}

void CXDEmbeddedFont::AddGlyphs(std::u16string_view text, std::span<const uint16_t> glyphs) {
  if (!subset_) return;
  texts_ += text;
  glyphs_.insert(glyphs_.end(), glyphs.begin(), glyphs.end());
}

// Rebuilds the subset from everything gathered so far, so glyphs added later are in the face only
// after another call. It throws when nothing was gathered for a face that allows subsets. The face
// stays owned by this object.
CXDFontFace* CXDEmbeddedFont::GetFace() {
  if (!subset_) return face_.get();
  face_->ClearSubset();
  if (face_->subset_allowed()) {
    if (texts_.empty() || glyphs_.empty()) throw_xd(E_INVALIDARG);
    face_->SetSubset(texts_, glyphs_);
  }
  return face_.get();
}

CXDEmbeddedFont* CXDTextLayout::Find(std::u16string_view key) {
  auto it = keys_.find(key);
  return it == keys_.end() ? nullptr : fonts_[it->second].get();
}

// Ends in one of three ways: the item's key is known, the settled font is known under its own key,
// or a new face is made. The first two set last_lookup_ and leave *made empty; the third does the
// reverse, and RegisterItemGlyphs relies on that.
HRESULT CXDTextLayout::ResolveFont(TextItem& item, CXDFontFace** face, std::unique_ptr<CXDFontFace>* made,
                                   std::u16string* key) {
  // An index left from the previous item would send this item's glyphs to the wrong font.
  last_lookup_.reset();
  if (item.font_name.empty()) return E_INVALIDARG;
  CXDFontCacheEntry request;
  // A refusal of the resolution is the item's error (a font that may not
  // be embedded and has no stand-in fails the item as such).
  if (HRESULT hr = request.ResolveFontFaceName(item.font_name, item.style, item.size, item.text); FAILED(hr))
    return hr;
  if (!request.ready()) return E_PENDING;
  // Stored before the key is built, since the key depends on it.
  item.replaced = request.replaced();
  *key = MakeFontKey(item.font_name, item.style, item.replaced);
  if (auto it = keys_.find(*key); it != keys_.end()) {
    last_lookup_ = it->second;
    *face = fonts_[it->second]->face();
    return S_OK;
  }
  // Suppose "Sample" in style 1 was replaced by "Other" in style 1: "sample_1_r" is unknown, but
  // "other_1" may be held already. The item's key then becomes a second name for that font.
  if (auto it = keys_.find(MakeFontKey(request.name(), request.style(), 0)); it != keys_.end()) {
    keys_[*key] = it->second;
    last_lookup_ = it->second;
    *face = fonts_[it->second]->face();
    return S_OK;
  }
  *made = request.CreateFace();
  *face = made->get();
  return S_OK;
}

// Expects the last_lookup_ and made left by ResolveFont for this same item.
void CXDTextLayout::RegisterItemGlyphs(const std::u16string& key, const TextItem& item, CXDFontFace* face,
                                       std::unique_ptr<CXDFontFace> made) {
  if (last_lookup_) {
    fonts_[*last_lookup_]->AddGlyphs(item.text, item.glyphs);
    return;
  }
  // Only ownership moves; the face object stays where it is, so the face pointer is still good
  // below.
  auto font = std::make_unique<CXDEmbeddedFont>(std::move(made));
  const size_t index = fonts_.size();
  const std::u16string face_key = MakeFontKey(face->name(), face->style(), 0);
  fonts_.push_back(std::move(font));
  // The font is entered under its own name and under the item's key, so a later item can reach it
  // by either. When both are equal this is one entry.
  keys_[face_key] = index;
  keys_[key] = index;
  fonts_[index]->AddGlyphs(item.text, item.glyphs);
}

HRESULT CXDTextLayout::LayoutItem(TextItem& item) {
  return xd_guard([&]() -> HRESULT {
    CXDFontFace* face = nullptr;
    std::unique_ptr<CXDFontFace> made;
    std::u16string key;
    if (HRESULT hr = ResolveFont(item, &face, &made, &key); FAILED(hr)) return hr;
    XDShapedText shaped;
    // Shaping comes before registration, so a text that cannot be shaped adds no font and no
    // glyphs.
    if (HRESULT hr = face->Shape(item.text, item.sideways, &shaped); FAILED(hr)) return hr;
    item.glyphs = std::move(shaped.glyphs);
    item.clusters = std::move(shaped.clusters);
    if (face->style() != item.style) item.style_simulated = true;
    RegisterItemGlyphs(key, item, face, std::move(made));
    return S_OK;
  });
}

HRESULT CXDTextItemSet::AddItem(std::u16string_view key, std::u16string_view text, std::u16string_view font_name,
                                int32_t size, int32_t style, bool sideways) {
  if (key.empty() || text.empty() || font_name.empty()) return E_INVALIDARG;
  // A known key succeeds at once: the first item stays, even if the other arguments differ.
  if (items_.find(key) != items_.end()) return S_OK;
  return xd_guard([&]() -> HRESULT {
    auto item = std::make_unique<TextItem>();
    item->text = text;
    item->font_name = font_name;
    item->size = size;
    item->style = style;
    item->sideways = sideways;
    if (HRESULT hr = layout_.LayoutItem(*item); FAILED(hr)) return hr;
    // Stored only after a successful layout, so a failed item's key can be tried again.
    items_.emplace(std::u16string(key), std::move(item));
    return S_OK;
  });
}

bool CXDTextItemSet::Contains(std::u16string_view key) const { return items_.find(key) != items_.end(); }

const TextItem* CXDTextItemSet::item(std::u16string_view key) const {
  auto it = items_.find(key);
  return it == items_.end() ? nullptr : it->second.get();
}

// Tells an empty key (E_INVALIDARG) from an unknown one (E_FAIL). The item stays owned by the set.
HRESULT CXDTextItemSet::find(std::u16string_view key, const TextItem** out) const {
  if (key.empty()) return E_INVALIDARG;
  *out = item(key);
  return *out ? S_OK : E_FAIL;
}

HRESULT CXDTextItemSet::GetGlyphIndices(std::u16string_view key, std::vector<uint16_t>* out) const {
  if (!out) return E_POINTER;
  const TextItem* it = nullptr;
  if (HRESULT hr = find(key, &it); FAILED(hr)) return hr;
  return xd_guard([&]() -> HRESULT {
    *out = it->glyphs;
    return S_OK;
  });
}

HRESULT CXDTextItemSet::GetClusterMap(std::u16string_view key, std::vector<XDCluster>* out) const {
  if (!out) return E_POINTER;
  const TextItem* it = nullptr;
  if (HRESULT hr = find(key, &it); FAILED(hr)) return hr;
  return xd_guard([&]() -> HRESULT {
    *out = it->clusters;
    return S_OK;
  });
}

HRESULT CXDTextItemSet::GetFace(std::u16string_view key, CXDFontFace** out) {
  if (!out) return E_POINTER;
  const TextItem* it = nullptr;
  if (HRESULT hr = find(key, &it); FAILED(hr)) return hr;
  return xd_guard([&]() -> HRESULT {
    CXDEmbeddedFont* font = layout_.Find(MakeFontKey(it->font_name, it->style, it->replaced));
    if (!font) return E_FAIL;
    *out = font->GetFace();
    return S_OK;
  });
}

HRESULT CXDTextItemSet::GetItemSize(std::u16string_view key, int32_t* out) const {
  if (!out) return E_POINTER;
  const TextItem* it = nullptr;
  if (HRESULT hr = find(key, &it); FAILED(hr)) return hr;
  *out = it->size;
  return S_OK;
}

HRESULT CXDTextItemSet::IsStyleSimulated(std::u16string_view key, bool* out) const {
  if (!out) return E_POINTER;
  const TextItem* it = nullptr;
  if (HRESULT hr = find(key, &it); FAILED(hr)) return hr;
  *out = it->style_simulated;
  return S_OK;
}

// A null offset is not checked here but passed on to MeasureText. GetFace also rebuilds the font's
// subset on the way.
HRESULT CXDTextItemSet::Measure(std::u16string_view key, bool full_height, XDPointF* size, XDPointF* offset) {
  if (key.empty()) return E_INVALIDARG;
  if (!size) return E_POINTER;
  CXDFontFace* face = nullptr;
  if (HRESULT hr = GetFace(key, &face); FAILED(hr)) return hr;
  // Not null, because GetFace has just found the same key.
  const TextItem* it = item(key);
  // A simulated item is measured in the style it asked for: bold text set in a regular face is
  // measured as bold.
  const int32_t style = it->style_simulated ? it->style : face->style();
  return face->MeasureText(it->text, it->glyphs, it->size, it->sideways, style, full_height, size, offset);
}
