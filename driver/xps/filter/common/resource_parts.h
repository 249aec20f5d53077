// Resources that filters add to the pages they build (fonts, images, colour
// profiles, resource dictionaries) become parts of the job once, under a key,
// and are attached to every page that sends them. The filter object keeps the
// parts it made in its NamedPartMap for the whole job.
#pragma once

#include <platform/bstr.h>
#include <platform/comptr.h>
#include <platform/xps.h>

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>

// What SendResourcePart is given for one resource.
class ResourcePartSource {
 public:
  virtual ~ResourcePartSource() = default;
  // Fills a new part: whatever the part's own interface needs (font options,
  // content type), then the resource's bytes into stream. The caller closes
  // the stream. E_POINTER for null arguments.
  virtual HRESULT WritePart(IUnknown* part, IPrintWriteStream* stream) = 0;
  // The key under which the job remembers the part: resources with equal
  // keys share one part. A new BSTR in *key.
  virtual HRESULT GetKey(BSTR* key) = 0;
  // The name of a new part for the resource; a new BSTR in *name.
  virtual HRESULT MakePartName(BSTR* name) = 0;
};

struct NamedPartEntry {
  Bstr uri;  // the name the part was made under
  ComPtr<IPartBase> part;
};

// Resource key (compared exactly) -> the part made for it.
class NamedPartMap {
 public:
  // Null when the key has no part.
  const NamedPartEntry* Find(std::u16string_view key) const;
  void Add(std::u16string_view key, NamedPartEntry entry);
  size_t size() const { return entries_.size(); }

 private:
  std::map<std::u16string, NamedPartEntry, std::less<>> entries_;
};

// Attaches the resource's part to page, making it first when the map has no
// part under the resource's key: a new part of the kind (IID_IPartFont,
// IID_IPartImage, IID_IPartColorProfile, IID_IPartResourceDictionary) named
// by the resource, written by it and remembered under the key. The new part's
// stream is closed whether or not the write succeeded; a part that could not
// be made or written is not remembered, so the next page tries again.
// E_POINTER for a null map, consumer, page or resource; otherwise the first
// failure, or the result of attaching the part.
HRESULT SendResourcePart(NamedPartMap* map, IXpsDocumentConsumer* consumer, IFixedPage* page,
                         ResourcePartSource* resource, REFIID kind);

// A new copy of the name of the part remembered under key, in *uri.
// E_POINTER for a null map or uri, E_INVALIDARG for an empty key, E_FAIL when
// the key has no part or its name is empty. Nothing is added to the map.
HRESULT LookupPartUri(const NamedPartMap* map, std::u16string_view key, BSTR* uri);
