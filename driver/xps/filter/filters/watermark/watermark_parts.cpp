#include <platform/format.h>

#include "font_face.h"
#include "part_names.h"
#include "part_stream_io.h"
#include "watermark.h"
#include "xd_exception.h"

CXDWatermarkDictionaryPart::CXDWatermarkDictionaryPart(CXDMarkupNode* owner, std::u16string_view name)
    : owner_(owner) {
  if (!owner) throw_xd(E_POINTER);
  if (name.empty()) throw_xd(E_INVALIDARG);
  const std::u16string filter(name);
  if (const HRESULT hr = MakeTempPartName(filter.c_str(), kPartKindResourceDictionary, part_name_.put()); FAILED(hr))
    throw_xd(hr);
}

HRESULT CXDWatermarkDictionaryPart::WritePart(IUnknown* part, IPrintWriteStream* stream) {
  if (!part || !stream) return E_POINTER;
  return xd_guard([&]() -> HRESULT {
    HRESULT hr = owner_->BuildDictionaryMarkup();
    if (FAILED(hr)) return hr;
    std::u16string markup;
    if (hr = owner_->GetXml(&markup); FAILED(hr)) return hr;
    CXDString text;
    text.Assign(markup.c_str());
    return WriteTextToPrintStream(&text, stream);
  });
}

HRESULT CXDWatermarkDictionaryPart::GetKey(BSTR* key) {
  if (!key) return E_POINTER;
  if (key_.length() == 0) return E_PENDING;
  return xd_guard([&] {
    *key = bstr_or_throw(key_.view()).release();
    return S_OK;
  });
}

HRESULT CXDWatermarkDictionaryPart::MakePartName(BSTR* name) {
  if (!name) return E_POINTER;
  if (part_name_.length() == 0) return E_PENDING;
  return xd_guard([&] {
    *name = bstr_or_throw(part_name_.view()).release();
    return S_OK;
  });
}

HRESULT CXDWatermark::SendParts(IXpsDocumentConsumer* consumer, IFixedPage* page, NamedPartMap* map) {
  if (!consumer || !page || !map) return E_POINTER;
  return xd_guard([&]() -> HRESULT {
    bstrFontPartName.reset();
    CXDFontFace* face = nullptr;
    HRESULT hr = items_.GetFace(kWatermarkItemKey, &face);
    if (FAILED(hr)) return hr;
    if (hr = SendResourcePart(map, consumer, page, face, IID_IPartFont); FAILED(hr)) return hr;
    Bstr font_key;
    if (hr = face->GetKey(font_key.put()); FAILED(hr)) return hr;
    if (hr = LookupPartUri(map, font_key.view(), bstrFontPartName.put()); FAILED(hr)) return hr;
    if (!nDictionaryMode) return S_OK;

    // One dictionary per distinct watermark and face: the same watermark on
    // later pages only attaches the part again.
    Bstr cache_key;
    if (hr = placement_.GetCacheKey(&cache_key); FAILED(hr)) return hr;
    const std::u16string key = platform::formatw(u"%ws_%ws_%d", cache_key.view(), std::u16string_view(face->name()),
                                                 face->style());
    if (key.empty()) return E_INVALIDARG;
    dictionary_part_.SetKey(bstr_or_throw(key));
    bstrDictionaryPartName.reset();
    hr = SendResourcePart(map, consumer, page, &dictionary_part_, IID_IPartResourceDictionary);
    if (FAILED(hr)) return hr;
    Bstr stored_key;
    if (hr = dictionary_part_.GetKey(stored_key.put()); FAILED(hr)) return hr;
    return LookupPartUri(map, stored_key.view(), bstrDictionaryPartName.put());
  });
}
