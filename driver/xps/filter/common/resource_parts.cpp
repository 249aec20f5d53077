/*
 * Sends a resource to a page as a part, making the part on first use and finding it by key after
 * that. SendResourcePart asks the resource for its key and looks in the map; on a miss make_part
 * gets an empty part from the consumer, has the resource fill it and adds it to the map.
 * LookupPartUri reads the part's name back from the same map.
 */
#include "resource_parts.h"

#include "com_helpers.h"
#include "xd_exception.h"

// The pointer leads into the map itself: adding other keys leaves it good, while an Add under the
// same key overwrites the entry it points to.
const NamedPartEntry* NamedPartMap::Find(std::u16string_view key) const {
  const auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : &it->second;
}

void NamedPartMap::Add(std::u16string_view key, NamedPartEntry entry) {
  entries_.insert_or_assign(std::u16string(key), std::move(entry));
}

namespace {

// A new part for the resource, written and remembered under key.
HRESULT make_part(NamedPartMap& map, IXpsDocumentConsumer* consumer, ResourcePartSource* resource, REFIID kind,
                  std::u16string_view key) {
  Bstr name;
  HRESULT hr = resource->MakePartName(name.put());
  if (FAILED(hr)) return hr;
  ComPtr<IUnknown> part;
  ComPtr<IPrintWriteStream> stream;
  hr = consumer->GetNewEmptyPart(name.get(), kind, part.put_void(), stream.put());
  if (FAILED(hr)) return hr;
  hr = resource->WritePart(part.get(), stream.get());
  // Closed whatever the write gave: an open stream would keep the consumer
  // waiting for the part's content.
  if (stream) stream->Close();
  if (FAILED(hr)) return hr;
  ComPtr<IPartBase> base;
  if (!part) return E_POINTER;
  hr = part.query(base);
  if (FAILED(hr)) return hr;
  map.Add(key, NamedPartEntry{std::move(name), std::move(base)});
  return S_OK;
}

}  // namespace

HRESULT SendResourcePart(NamedPartMap* map, IXpsDocumentConsumer* consumer, IFixedPage* page,
                         ResourcePartSource* resource, REFIID kind) {
  if (!map || !consumer || !page || !resource) return E_POINTER;
  return xd_guard([&]() -> HRESULT {
    Bstr key;
    HRESULT hr = resource->GetKey(key.put());
    if (FAILED(hr)) return hr;
    const NamedPartEntry* entry = map->Find(key.view());
    if (!entry) {
      hr = make_part(*map, consumer, resource, kind, key.view());
      if (FAILED(hr)) return hr;
      // Looked up again because make_part returns only a result code. The entry is there, since
      // make_part adds it under this key before it succeeds.
      entry = map->Find(key.view());
    }
    return page->SetPagePart(entry->part.get());
  });
}

HRESULT LookupPartUri(const NamedPartMap* map, std::u16string_view key, BSTR* uri) {
  if (!map || !uri) return E_POINTER;
  if (key.empty()) return E_INVALIDARG;
  const NamedPartEntry* entry = map->Find(key);
  // On this and the earlier returns *uri is left as it was.
  if (!entry || entry->uri.length() == 0) return E_FAIL;
  return xd_guard([&]() -> HRESULT {
    *uri = bstr_or_throw(entry->uri.view()).release();
    return S_OK;
  });
}
