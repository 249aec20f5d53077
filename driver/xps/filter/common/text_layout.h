// Text items laid out for Glyphs elements: each item's font resolved to a
// face that exists and may be embedded, its text shaped into glyphs and
// clusters, and one embedded-font record per distinct font collecting every
// glyph its items use, so that one subset font part carries them all.
#pragma once

#include <platform/gdi.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "font_face.h"
#include "text_shaping.h"

struct TextItem {
  std::u16string text;
  std::u16string font_name;
  int32_t size = 0;  // points
  int32_t style = kFontStyleRegular;
  bool sideways = false;
  std::vector<uint16_t> glyphs;  // visual order
  std::vector<XDCluster> clusters;
  // The face found has another style: the glyph run simulates the item's.
  bool style_simulated = false;
  // The face asked for lacked glyphs of the text and another stands in.
  int32_t replaced = 0;
};

// "name_style", or "name_style_r" when replaced, in lower case.
std::u16string MakeFontKey(std::u16string_view name, int32_t style, int32_t replaced);

// Whether the family of name exists (its regular font or one of the style
// asked) and has the style. E_INVALIDARG for a name longer than 31
// characters.
struct FaceLookup {
  bool found = false;
  bool style_available = false;
};
HRESULT FindFace(HDC dc, std::u16string_view name, int32_t style, FaceLookup* out);

// The font one item is drawn with: the face name and style that stand,
// decided on the request's own context.
class CXDFontCacheEntry {
 public:
  CXDFontCacheEntry() = default;

  // Decides the face for name, style and size given the text: the name
  // asked, or the system's icon-title face when the font may not be
  // embedded or lacks glyphs the text needs (E_FAIL when the icon-title face
  // cannot stand in for a font that may not be embedded); the style, or 0
  // when the face has no such style.
  HRESULT ResolveFontFaceName(std::u16string_view name, int32_t style, int32_t size, std::u16string_view text);
  // The face as decided (throws CXDException).
  std::unique_ptr<CXDFontFace> CreateFace() const;

  bool ready() const { return ready_; }
  const std::u16string& name() const { return name_; }
  int32_t style() const { return style_; }
  bool name_replaced() const { return name_replaced_; }
  int32_t replaced() const { return replaced_; }

 private:
  HRESULT embeddable(bool* ok);

  bool ready_ = false;
  CXDFontHolder holder_;
  std::u16string name_;
  int32_t style_ = kFontStyleRegular;
  bool name_replaced_ = false;
  int32_t replaced_ = 0;
  bool done_ = false;
  int32_t size_ = 0;
};

// A face with the texts and glyphs of every item drawn with it.
class CXDEmbeddedFont {
 public:
  explicit CXDEmbeddedFont(std::unique_ptr<CXDFontFace> face);

  // Adds an item's text and glyphs (nothing for a face written whole).
  void AddGlyphs(std::u16string_view text, std::span<const uint16_t> glyphs);
  // The face with its subset glyph list and text renewed from what was
  // collected (throws CXDException: E_INVALIDARG when nothing was).
  CXDFontFace* GetFace();

  CXDFontFace* face() const { return face_.get(); }
  const std::u16string& texts() const { return texts_; }
  const std::vector<uint16_t>& glyphs() const { return glyphs_; }

 private:
  std::unique_ptr<CXDFontFace> face_;
  bool subset_ = false;
  std::u16string texts_;
  std::vector<uint16_t> glyphs_;
};

// The font registry of one item set.
class CXDTextLayout {
 public:
  HRESULT LayoutItem(TextItem& item);
  // The embedded font of a font key, or null.
  CXDEmbeddedFont* Find(std::u16string_view key);
  const std::vector<std::unique_ptr<CXDEmbeddedFont>>& fonts() const { return fonts_; }

 private:
  HRESULT ResolveFont(TextItem& item, CXDFontFace** face, std::unique_ptr<CXDFontFace>* made, std::u16string* key);
  void RegisterItemGlyphs(const std::u16string& key, const TextItem& item, CXDFontFace* face,
                          std::unique_ptr<CXDFontFace> made);

  std::vector<std::unique_ptr<CXDEmbeddedFont>> fonts_;
  std::map<std::u16string, size_t, std::less<>> keys_;
  std::optional<size_t> last_lookup_;
};

class CXDTextItemSet {
 public:
  // E_INVALIDARG for an empty key, text or font name; S_OK without change
  // for a key already added; else the item laid out (a failure adds
  // nothing).
  HRESULT AddItem(std::u16string_view key, std::u16string_view text, std::u16string_view font_name, int32_t size,
                  int32_t style, bool sideways);
  bool Contains(std::u16string_view key) const;
  // Lookups: E_INVALIDARG for an empty key, E_FAIL for a key not added.
  HRESULT GetGlyphIndices(std::u16string_view key, std::vector<uint16_t>* out) const;
  HRESULT GetClusterMap(std::u16string_view key, std::vector<XDCluster>* out) const;
  // The item's face with its subset glyph list brought up to date.
  HRESULT GetFace(std::u16string_view key, CXDFontFace** out);
  HRESULT GetItemSize(std::u16string_view key, int32_t* out) const;
  HRESULT IsStyleSimulated(std::u16string_view key, bool* out) const;
  // The text's size and offset in page units (offset optional).
  HRESULT Measure(std::u16string_view key, bool full_height, XDPointF* size, XDPointF* offset);

  const TextItem* item(std::u16string_view key) const;
  const CXDTextLayout& layout() const { return layout_; }

 private:
  HRESULT find(std::u16string_view key, const TextItem** out) const;

  std::map<std::u16string, std::unique_ptr<TextItem>, std::less<>> items_;
  CXDTextLayout layout_;
};
