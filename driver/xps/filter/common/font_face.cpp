/*
 * Ties a realised font to the font part it becomes. The constructor selects the font into the
 * context inherited from CXDFontHolder and reads its embedding rights; SetSubset then records the
 * text and glyphs that GetKey and WritePart draw on. Set the subset before GetKey and leave it
 * alone until WritePart is done, as both the key and the bytes depend on it.
 */
#include "font_face.h"

#include <platform/com.h>
#include <platform/format.h>
#include <platform/memory.h>

#include "com_helpers.h"
#include "part_stream_io.h"
#include "xd_exception.h"

namespace {
// otmfsType: the font's licence forbids subsets.
constexpr UINT kNoSubsetting = 0x100;
}  // namespace

CXDFontFace::CXDFontFace(std::u16string_view name, int32_t style, int32_t size)
    : name_(name), style_(style), size_(size) {
  if (name.empty()) throw_xd(E_INVALIDARG);
  if (const HRESULT hr = CreateFont(name, style, size); FAILED(hr)) throw_xd(hr);
  OUTLINETEXTMETRICW otm{};
  subset_allowed_ = GetOutlineTextMetricsW(dc(), sizeof otm, &otm) != 0 && (otm.otmfsType & kNoSubsetting) == 0;
}

CXDFontFace::~CXDFontFace() = default;

void CXDFontFace::SetSubset(std::u16string_view text, std::span<const uint16_t> glyphs) {
  // Both copies are made before either member changes, so a failed allocation leaves the old text
  // and glyphs still matching each other.
  std::u16string new_text(text);
  std::vector<uint16_t> new_glyphs(glyphs.begin(), glyphs.end());
  subset_text_ = std::move(new_text);
  subset_glyphs_ = std::move(new_glyphs);
}

void CXDFontFace::ClearSubset() {
  subset_text_.clear();
  subset_glyphs_.clear();
}

HRESULT CXDFontFace::GetSubsetFontBytes(FontPackage* out) {
  if (!out) return E_POINTER;
  return xd_guard([&]() -> HRESULT {
    std::vector<BYTE> whole;
    if (HRESULT hr = GetFontBytes(dc(), &whole); FAILED(hr)) return hr;
    return SubsetFontData(whole, subset_glyphs_, out);
  });
}

HRESULT CXDFontFace::GetKey(BSTR* key) {
  if (!key) return E_POINTER;
  return xd_guard([&]() -> HRESULT {
    // The size stays out of the key because the font file is the same at each size: Arial in bold
    // gives Arial_1, and with the subset text Hi it gives Arial_1_Hi.
    auto text = platform::format(u"%ws_%d", name_, style_);
    if (!text) return E_FAIL;
    if (is_subset()) *text += u"_" + subset_text_;
    *key = bstr_or_throw(*text).release();
    return S_OK;
  });
}

HRESULT CXDFontFace::MakePartName(BSTR* name) {
  if (!name) return E_POINTER;
  return xd_guard([&]() -> HRESULT {
    GUID guid;
    if (HRESULT hr = CoCreateGuid(&guid); FAILED(hr)) return hr;
    LPOLESTR braced = nullptr;
    if (HRESULT hr = StringFromCLSID(guid, &braced); FAILED(hr)) return hr;
    const std::u16string text(braced);
    CoTaskMemFree(braced);
    // The 38 characters are two braces around 36 digits and hyphens, so substr(1, 36) drops just
    // the braces.
    if (text.size() != 38) return E_FAIL;
    *name = bstr_or_throw(u"/" + text.substr(1, 36) + u".odttf").release();
    return S_OK;
  });
}

HRESULT CXDFontFace::WritePart(IUnknown* part, IPrintWriteStream* stream) {
  if (!part || !stream) return E_POINTER;
  return xd_guard([&]() -> HRESULT {
    // Both buffers are declared out here because bytes only points into one of them and is read at
    // the end.
    FontPackage subset;
    std::vector<BYTE> whole;
    std::span<const BYTE> bytes;
    if (is_subset()) {
      if (HRESULT hr = GetSubsetFontBytes(&subset); FAILED(hr)) return hr;
      bytes = subset.bytes();
    } else {
      if (HRESULT hr = GetFontBytes(dc(), &whole); FAILED(hr)) return hr;
      bytes = whole;
    }
    ComPtr<IPartFont> font;
    if (FAILED(part->QueryInterface(IID_IPartFont, font.put_void())) || !font) return E_NOINTERFACE;
    if (HRESULT hr = font->SetFontOptions(FONT_OPTION_OBFUSCATED); FAILED(hr)) return hr;
    if (bytes.size() > 0xFFFFFFFFu) return E_FAIL;
    return WriteBytesToPrintStream(bytes.data(), static_cast<ULONG>(bytes.size()), stream);
  });
}
