/*
 * Implements the COM objects that stand for the parts of an XPS package and the functions that
 * make them. Each object joins a COM interface to a PartRecord, the internal side with kind, name,
 * content type and relationships, which part_record gets back from a bare IUnknown. Parts with
 * bytes add a ContentRecord, whose content is replaced as a whole when a write stream delivers;
 * sequences, documents and the package have none. Pages also keep their resources, found by
 * resolved name. State that can change after construction is guarded by the record's mutex, while
 * uri, kind and serial are set once.
 */
#include "parts.h"

#include <platform/boundary.h>
#include <platform/com_object.h>
#include "part_names.h"
#include "streams.h"

#include <platform/bstr.h>

#include <algorithm>
#include <atomic>

namespace platform::xps {

// The serial comes from one atomic counter for the whole process, so records made on different
// threads get different numbers, starting at 1.
PartRecord::PartRecord(PartKind kind, std::u16string uri) : kind_(kind), uri_(std::move(uri)), serial_([] {
  static std::atomic<uint64_t> next{1};
  return next++;
}()) {}

std::u16string PartRecord::content_type() const {
  // The accessors here return copies made under the lock; a reference would let a caller read
  // while another thread sets the value.
  std::lock_guard lk(mu_);
  return content_type_;
}
void PartRecord::set_content_type(std::u16string type) {
  std::lock_guard lk(mu_);
  content_type_ = std::move(type);
}
std::u16string PartRecord::relationship_type() const {
  std::lock_guard lk(mu_);
  return relationship_type_;
}
void PartRecord::set_relationship_type(std::u16string type) {
  std::lock_guard lk(mu_);
  relationship_type_ = std::move(type);
}
std::vector<ExtraRelationship> PartRecord::extras() const {
  std::lock_guard lk(mu_);
  return extras_;
}
void PartRecord::add_extra(ExtraRelationship r) {
  std::lock_guard lk(mu_);
  extras_.push_back(std::move(r));
}

// Finds the record behind a part through the private IID_PartRecord, which the classes below
// answer in find_interface. A null part, or an object that does not know the IID, gives nullptr.
// The result is borrowed: it is good only as long as the caller holds the part.
PartRecord* part_record(IUnknown* part) {
  if (!part) return nullptr;
  void* p = nullptr;
  if (FAILED(part->QueryInterface(IID_PartRecord, &p)) || !p) return nullptr;
  // The caller holds part, which keeps the record alive.
  part->Release();
  // Valid because find_interface casts to PartRecord* before the pointer becomes void*. The record
  // is a second base class and lies at another address than the COM interface, so a pointer to
  // anything else would be wrong here.
  return static_cast<PartRecord*>(p);
}

namespace {

HRESULT put_bstr(std::u16string_view text, BSTR* out) {
  if (!out) return E_POINTER;
  *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  // An empty text still gives a non-null BSTR of length 0, so null means that the allocation
  // failed.
  return *out ? S_OK : E_OUTOFMEMORY;
}

// By COM convention a null BSTR is an empty string, hence the empty view.
std::u16string_view bstr_view(BSTR s) { return s ? std::u16string_view(s, SysStringLen(s)) : std::u16string_view(); }

// What a part with content holds besides its record; a part made here that
// answers IPartBase has one behind its PartRecord.
class ContentRecord : public PartRecord {
 public:
  ContentRecord(PartKind kind, std::u16string uri, ContentPtr content, std::shared_ptr<ErrorRecord> errors)
      : PartRecord(kind, std::move(uri)), content_(content ? std::move(content) : empty_content()),
        errors_(std::move(errors)) {}

  ContentPtr content() const override {
    std::lock_guard lk(mu_);
    return content_;
  }
  // Swaps the pointer only. A reader that took the old content through content() keeps it alive
  // through its own ContentPtr.
  void set_content(ContentPtr c) {
    std::lock_guard lk(mu_);
    content_ = std::move(c);
  }

 protected:
  // The content type of images, thumbnails and fonts, read and set through
  // their interfaces; an empty type is refused.
  HRESULT get_type(BSTR* content_type) const { return put_bstr(this->content_type(), content_type); }
  HRESULT set_type(BSTR content_type) {
    // SysStringLen gives 0 for null, so this refuses a null BSTR as well as an empty one.
    if (SysStringLen(content_type) == 0) return E_INVALIDARG;
    set_content_type(std::u16string(bstr_view(content_type)));
    return S_OK;
  }

  // Guarded by mu_, as is compression_; errors_ is set in the constructor and only read
  // afterwards.
  ContentPtr content_;
  std::shared_ptr<ErrorRecord> errors_;
  EXpsCompressionOptions compression_ = Compression_Normal;
};

// The parts with content: IPartBase and what derives from it.
template <class I>
class ContentPart : public ComObject<I>, public ContentRecord {
 public:
  // this-> is needed, as the parameter uri hides the member function of that name.
  HRESULT STDMETHODCALLTYPE GetUri(BSTR* uri) override { return put_bstr(this->uri(), uri); }
  HRESULT STDMETHODCALLTYPE GetStream(IPrintReadStream** stream) override {
    if (!stream) return E_POINTER;
    // The stream gets the content as it is at this call; content set later shows in streams opened
    // later.
    return com_guard([&]() -> HRESULT {
      *stream = make_read_stream(content(), errors_).detach();
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE GetPartCompression(EXpsCompressionOptions* compression) override {
    if (!compression) return E_POINTER;
    std::lock_guard lk(mu_);
    *compression = compression_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetPartCompression(EXpsCompressionOptions compression) override {
    // A range test: it relies on the enum running without gaps from Compression_NotCompressed to
    // Compression_Fast.
    if (compression < Compression_NotCompressed || compression > Compression_Fast) return E_INVALIDARG;
    std::lock_guard lk(mu_);
    compression_ = compression;
    return S_OK;
  }

  // Public so that the concrete classes inherit it usable by make_com.
  ContentPart(PartKind kind, std::u16string uri, ContentPtr content, std::shared_ptr<ErrorRecord> errors)
      : ContentRecord(kind, std::move(uri), std::move(content), std::move(errors)) {}

 protected:
  // Adds the two identities that ComObject<I> is not told about: the base interface IPartBase and
  // the private record. The casts matter, since each base has its own address within the object
  // and the caller gets the pointer as void*.
  void* find_interface(REFIID iid) override {
    if (iid == IID_IPartBase) return static_cast<IPartBase*>(this);
    if (iid == IID_PartRecord) return static_cast<PartRecord*>(this);
    return nullptr;
  }
};

// For parts of no special kind. This class and the next three add no methods of their own; the
// interface argument alone sets them apart.
class PlainPart final : public ContentPart<IPartBase> {
 public:
  using ContentPart::ContentPart;
};
class TicketPart final : public ContentPart<IPartPrintTicket> {
 public:
  using ContentPart::ContentPart;
};
class ProfilePart final : public ContentPart<IPartColorProfile> {
 public:
  using ContentPart::ContentPart;
};
class DictionaryPart final : public ContentPart<IPartResourceDictionary> {
 public:
  using ContentPart::ContentPart;
};

class ImagePart final : public ContentPart<IPartImage> {
 public:
  using ContentPart::ContentPart;
  HRESULT STDMETHODCALLTYPE GetImageProperties(BSTR* content_type) override { return get_type(content_type); }
  // Despite its name this sets the content type and leaves the bytes alone; those come through a
  // write stream.
  HRESULT STDMETHODCALLTYPE SetImageContent(BSTR content_type) override { return set_type(content_type); }
};

class ThumbnailPart final : public ContentPart<IPartThumbnail> {
 public:
  using ContentPart::ContentPart;
  HRESULT STDMETHODCALLTYPE GetThumbnailProperties(BSTR* content_type) override { return get_type(content_type); }
  HRESULT STDMETHODCALLTYPE SetThumbnailContent(BSTR content_type) override { return set_type(content_type); }
};

class FontPart final : public ContentPart<IPartFont> {
 public:
  FontPart(PartKind kind, std::u16string uri, ContentPtr content, std::shared_ptr<ErrorRecord> errors,
           EXpsFontOptions options)
      : ContentPart(kind, std::move(uri), std::move(content), std::move(errors)), options_(options) {}
  HRESULT STDMETHODCALLTYPE GetFontProperties(BSTR* content_type, EXpsFontOptions* options) override {
    // Both pointers are tested before either is written. The options and the type are then read
    // under two separate locks, because mu_ is not recursive and both helpers take it themselves.
    if (!content_type || !options) return E_POINTER;
    *options = font_options();
    return get_type(content_type);
  }
  HRESULT STDMETHODCALLTYPE SetFontContent(BSTR content_type) override { return set_type(content_type); }
  HRESULT STDMETHODCALLTYPE SetFontOptions(EXpsFontOptions options) override {
    // Other values of the enum are refused, so options_ changes only between these two after
    // construction.
    if (options != FONT_OPTION_NORMAL && options != FONT_OPTION_OBFUSCATED) return E_INVALIDARG;
    std::lock_guard lk(mu_);
    options_ = options;
    return S_OK;
  }
  EXpsFontOptions font_options() const {
    std::lock_guard lk(mu_);
    return options_;
  }

 private:
  EXpsFontOptions options_;
};

struct NamedPart {
  std::u16string uri;
  ComPtr<IUnknown> part;
};

// Walks its own copy of the list, so parts set on or deleted from the page meanwhile neither
// disturb the walk nor show up in it. The copy also keeps the parts alive until the iterator goes.
class PartIterator final : public ComObject<IXpsPartIterator> {
 public:
  explicit PartIterator(std::vector<NamedPart> parts) : parts_(std::move(parts)) {}
  void STDMETHODCALLTYPE Reset() override { at_ = 0; }
  HRESULT STDMETHODCALLTYPE Current(BSTR* uri, IUnknown** part) override {
    if (!uri || !part) return E_POINTER;
    *uri = nullptr;
    *part = nullptr;
    // Past the end, or on an empty list, both outputs are already null and the call fails; callers
    // ask IsDone first.
    if (at_ >= parts_.size()) return E_UNEXPECTED;
    if (HRESULT hr = put_bstr(parts_[at_].uri, uri); FAILED(hr)) return hr;
    return parts_[at_].part.copy_to(part);
  }
  BOOL STDMETHODCALLTYPE IsDone() override { return at_ >= parts_.size(); }
  void STDMETHODCALLTYPE Next() override {
    // Stops at the size, so further calls at the end change nothing and IsDone stays true.
    if (at_ < parts_.size()) ++at_;
  }

 private:
  std::vector<NamedPart> parts_;
  size_t at_ = 0;
};

// Shared by pages and containers. held comes by reference and is read under the lock taken here,
// so the caller must not hold mu already: std::mutex would deadlock.
HRESULT get_ticket(std::mutex& mu, const ComPtr<IPartPrintTicket>& held, IPartPrintTicket** out) {
  if (!out) return E_POINTER;
  std::lock_guard lk(mu);
  *out = nullptr;
  // No ticket is an error code and not a success with null, so a caller can tell it from a ticket.
  if (!held) return E_ELEMENT_NOT_FOUND;
  return held.copy_to(out);
}

class PagePart final : public ContentPart<IFixedPage> {
 public:
  using ContentPart::ContentPart;

  HRESULT STDMETHODCALLTYPE GetPrintTicket(IPartPrintTicket** ticket) override {
    return get_ticket(mu_, ticket_, ticket);
  }
  HRESULT STDMETHODCALLTYPE SetPrintTicket(IPartPrintTicket* ticket) override {
    std::lock_guard lk(mu_);
    // A null ticket takes the present one away; GetPrintTicket then reports that none is there.
    ticket_ = ComPtr<IPartPrintTicket>(ticket);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPagePart(const WCHAR* uri, IUnknown** part) override {
    if (!uri || !part) return E_POINTER;
    *part = nullptr;
    return com_guard([&]() -> HRESULT {
      // uri may be relative to the page: in "/Documents/1/Pages/1.fpage" the name
      // "../Resources/a.png" finds "/Documents/1/Resources/a.png".
      auto name = resolve_reference(this->uri(), uri);
      if (!name) return E_INVALIDARG;
      // Both sides are compared by key, so a reference that differs from the stored name in ASCII
      // case still finds the part.
      const auto key = part_key(*name);
      std::lock_guard lk(mu_);
      for (const auto& r : resources_)
        if (part_key(r.uri) == key) return r.part.copy_to(part);
      return E_ELEMENT_NOT_FOUND;
    });
  }
  HRESULT STDMETHODCALLTYPE GetWriteStream(IPrintWriteStream** stream) override {
    if (!stream) return E_POINTER;
    return com_guard([&]() -> HRESULT {
      // The callback holds a reference to the page, so the page outlives the filter's own pointer
      // until the stream lets go of the callback. The cast back to PagePart is valid because self
      // was made from this.
      ComPtr<IFixedPage> self(this);
      *stream = make_write_stream([self](ContentPtr c) { static_cast<PagePart*>(self.get())->set_content(std::move(c)); })
                    .detach();
      return S_OK;
    });
  }
  // Adds a resource under its own name, or replaces the one that has this name already. The name
  // comes from the part's GetUri, so any object with IPartBase will do, not just those made here.
  HRESULT STDMETHODCALLTYPE SetPagePart(IUnknown* part) override {
    if (!part) return E_POINTER;
    return com_guard([&]() -> HRESULT {
      ComPtr<IUnknown> held(part);
      ComPtr<IPartBase> base;
      // IPartBase is needed for the name; a part without it could not be found again by
      // GetPagePart.
      if (FAILED(held.query(base))) return E_NOINTERFACE;
      ComPtr<IFixedPage> page;
      if (SUCCEEDED(held.query(page))) return E_INVALIDARG;  // pages are no resources
      Bstr uri;
      if (HRESULT hr = base->GetUri(uri.put()); FAILED(hr)) return hr;
      // Resolved from the root and not from the page, as a part's own uri is a package name:
      // "a.png" and "/a.png" become the same resource.
      auto name = resolve_reference(u"/", uri.view());
      if (!name) return E_INVALIDARG;
      const auto key = part_key(*name);
      std::lock_guard lk(mu_);
      // Replaces in place: the resource keeps its position and the spelling of its first name, and
      // no two entries ever share a key.
      for (auto& r : resources_) {
        if (part_key(r.uri) == key) {
          r.part = held;
          return S_OK;
        }
      }
      resources_.push_back({*name, held});
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE DeleteResource(IUnknown* part) override {
    if (!part) return E_POINTER;
    // One COM object can be reached through several interface pointers with different addresses,
    // so the comparison goes by identity and not by the pointer passed in.
    IUnknown* const target = identity(part);
    std::lock_guard lk(mu_);
    for (auto it = resources_.begin(); it != resources_.end(); ++it) {
      if (identity(it->part.get()) == target) {
        // erase invalidates the iterator, so the loop has to end here; one entry goes per call.
        resources_.erase(it);
        return S_OK;
      }
    }
    return E_ELEMENT_NOT_FOUND;
  }
  HRESULT STDMETHODCALLTYPE GetXpsPartIterator(IXpsPartIterator** iterator) override {
    if (!iterator) return E_POINTER;
    return com_guard([&]() -> HRESULT {
      std::vector<NamedPart> snapshot;
      {
        // The lock covers the copy alone; the iterator is made after it is released and needs no
        // access to the page.
        std::lock_guard lk(mu_);
        snapshot = resources_;
      }
      *iterator = make_com<PartIterator>(std::move(snapshot)).detach();
      return S_OK;
    });
  }

 private:
  ComPtr<IPartPrintTicket> ticket_;
  // In the order of first adding, one entry per part_key; a lookup goes through them one by one
  // and builds a key for each.
  std::vector<NamedPart> resources_;
};

// Sequences and documents, which differ only in the interface. They carry a name and a ticket but
// no bytes, so there is no ContentRecord behind them, and part_record's result must not be cast to
// one.
template <class I>
class ContainerPart final : public ComObject<I>, public PartRecord {
 public:
  ContainerPart(PartKind kind, std::u16string uri) : PartRecord(kind, std::move(uri)) {}
  HRESULT STDMETHODCALLTYPE GetUri(BSTR* uri) override { return put_bstr(this->uri(), uri); }
  HRESULT STDMETHODCALLTYPE GetPrintTicket(IPartPrintTicket** ticket) override {
    return get_ticket(mu_, ticket_, ticket);
  }
  HRESULT STDMETHODCALLTYPE SetPrintTicket(IPartPrintTicket* ticket) override {
    std::lock_guard lk(mu_);
    ticket_ = ComPtr<IPartPrintTicket>(ticket);
    return S_OK;
  }

 private:
  void* find_interface(REFIID iid) override {
    // IPartBase is not offered, which keeps SetPagePart from taking a container as a page
    // resource.
    return iid == IID_PartRecord ? static_cast<PartRecord*>(this) : nullptr;
  }
  ComPtr<IPartPrintTicket> ticket_;
};

class PackagePart final : public ComObject<IXpsDocument>, public PartRecord {
 public:
  // The package has the fixed name "/", for which rels_name_of gives "/_rels/.rels". It gets no
  // content type.
  PackagePart() : PartRecord(PartKind::Package, u"/") {}
  HRESULT STDMETHODCALLTYPE GetThumbnail(IPartThumbnail** thumbnail) override {
    if (!thumbnail) return E_POINTER;
    std::lock_guard lk(mu_);
    *thumbnail = nullptr;
    if (!thumbnail_) return E_ELEMENT_NOT_FOUND;
    return thumbnail_.copy_to(thumbnail);
  }
  HRESULT STDMETHODCALLTYPE SetThumbnail(IPartThumbnail* thumbnail) override {
    std::lock_guard lk(mu_);
    // As with tickets, null removes the thumbnail.
    thumbnail_ = ComPtr<IPartThumbnail>(thumbnail);
    return S_OK;
  }

 private:
  void* find_interface(REFIID iid) override {
    return iid == IID_PartRecord ? static_cast<PartRecord*>(this) : nullptr;
  }
  ComPtr<IPartThumbnail> thumbnail_;
};

}  // namespace

ComPtr<IXpsDocument> make_package_part() { return ComPtr<IXpsDocument>(make_com<PackagePart>()); }

ComPtr<IFixedDocumentSequence> make_sequence(std::u16string uri, Flavour flavour) {
  auto p = make_com<ContainerPart<IFixedDocumentSequence>>(PartKind::Sequence, std::move(uri));
  // Set after construction, because the record's constructor takes only kind and name; the object
  // is not shared with anyone yet.
  p->set_content_type(default_content_type(PartKind::Sequence, flavour));
  return ComPtr<IFixedDocumentSequence>(p);
}

ComPtr<IFixedDocument> make_document(std::u16string uri) {
  auto p = make_com<ContainerPart<IFixedDocument>>(PartKind::Document, std::move(uri));
  p->set_content_type(default_content_type(PartKind::Document, Flavour::Xps2005));
  return ComPtr<IFixedDocument>(p);
}

ComPtr<IFixedPage> make_page(std::u16string uri, ContentPtr content, std::shared_ptr<ErrorRecord> errors) {
  auto p = make_com<PagePart>(PartKind::Page, std::move(uri), std::move(content), std::move(errors));
  p->set_content_type(default_content_type(PartKind::Page, Flavour::Xps2005));
  return ComPtr<IFixedPage>(p);
}

// Picks the class that matches kind, so that the object answers the right interface. An empty
// content_type stands for the default of the kind, and font_options counts for fonts only. A kind
// without a case becomes a PlainPart recorded as PartKind::Other.
ComPtr<IPartBase> make_resource(PartKind kind, std::u16string uri, ContentPtr content, std::u16string content_type,
                                std::shared_ptr<ErrorRecord> errors, EXpsFontOptions font_options) {
  ComPtr<IPartBase> out;
  // A generic lambda, as each case has its own class: it sets the type while the concrete object
  // is at hand, then stores it as IPartBase.
  auto finish = [&](auto p) {
    p->set_content_type(content_type.empty() ? default_content_type(kind, Flavour::Xps2005) : content_type);
    out = ComPtr<IPartBase>(static_cast<IPartBase*>(p.get()));
  };
  switch (kind) {
    case PartKind::PrintTicket: finish(make_com<TicketPart>(kind, std::move(uri), std::move(content), errors)); break;
    case PartKind::Font:
      finish(make_com<FontPart>(kind, std::move(uri), std::move(content), errors, font_options));
      break;
    case PartKind::Image: finish(make_com<ImagePart>(kind, std::move(uri), std::move(content), errors)); break;
    case PartKind::ColorProfile: finish(make_com<ProfilePart>(kind, std::move(uri), std::move(content), errors)); break;
    case PartKind::ResourceDictionary:
      finish(make_com<DictionaryPart>(kind, std::move(uri), std::move(content), errors));
      break;
    case PartKind::Thumbnail: finish(make_com<ThumbnailPart>(kind, std::move(uri), std::move(content), errors)); break;
    default: finish(make_com<PlainPart>(PartKind::Other, std::move(uri), std::move(content), errors)); break;
  }
  return out;
}

std::u16string default_content_type(PartKind kind, Flavour flavour) {
  (void)flavour;  // both forms share the content types
  switch (kind) {
    case PartKind::Sequence: return u"application/vnd.ms-package.xps-fixeddocumentsequence+xml";
    case PartKind::Document: return u"application/vnd.ms-package.xps-fixeddocument+xml";
    case PartKind::Page: return u"application/vnd.ms-package.xps-fixedpage+xml";
    case PartKind::PrintTicket: return u"application/vnd.ms-printing.printticket+xml";
    case PartKind::Font: return u"application/vnd.ms-opentype";
    // Only a default: an image in another format needs its type passed to make_resource or set
    // with SetImageContent.
    case PartKind::Image: return u"image/png";
    case PartKind::ColorProfile: return u"application/vnd.ms-color.iccprofile";
    case PartKind::ResourceDictionary: return u"application/vnd.ms-package.xps-resourcedictionary+xml";
    case PartKind::Thumbnail: return u"image/png";
    default: return u"application/octet-stream";
  }
}

// Makes a part for a filter to fill. iid selects the class; content written to the returned stream
// becomes the part's content. Documents and sequences have no bytes, so for them stream may be
// null and is otherwise left null.
HRESULT new_empty_part(const WCHAR* uri, REFIID iid, void** part, IPrintWriteStream** stream, Flavour flavour) {
  if (!uri || !part) return E_POINTER;
  *part = nullptr;
  // Cleared before anything can fail, so a caller never finds an old pointer in an output after an
  // error past this point.
  if (stream) *stream = nullptr;
  return com_guard([&]() -> HRESULT {
    std::u16string_view given(uri);
    if (given.empty()) return E_INVALIDARG;
    // A filter may leave out the leading slash: "a/b.fpage" becomes "/a/b.fpage". Names that climb
    // out of the package or end in a slash are refused.
    auto name = resolve_reference(u"/", given);
    if (!name) return E_INVALIDARG;
    ComPtr<IUnknown> made;
    if (iid == IID_IFixedDocument) {
      made = ComPtr<IUnknown>(make_document(*name));
    } else if (iid == IID_IFixedDocumentSequence) {
      made = ComPtr<IUnknown>(make_sequence(*name, flavour));
    } else {
      if (iid == IID_IFixedPage) {
        made = ComPtr<IUnknown>(make_page(*name, empty_content(), nullptr));
      } else {
        PartKind kind;
        if (iid == IID_IPartPrintTicket) kind = PartKind::PrintTicket;
        else if (iid == IID_IPartFont) kind = PartKind::Font;
        else if (iid == IID_IPartImage) kind = PartKind::Image;
        else if (iid == IID_IPartColorProfile) kind = PartKind::ColorProfile;
        else if (iid == IID_IPartResourceDictionary) kind = PartKind::ResourceDictionary;
        else if (iid == IID_IPartThumbnail) kind = PartKind::Thumbnail;
        else return E_NOINTERFACE;
        made = ComPtr<IUnknown>(static_cast<IUnknown*>(make_resource(kind, *name, empty_content(), {}, nullptr).get()));
      }
      // Tested this late because only parts with content need it; made frees the new part on
      // return. The callback below keeps a reference to the part, since record is a bare pointer
      // and the stream may outlive the caller's hold on the part.
      if (!stream) return E_POINTER;
      // Every part made here with content has a ContentRecord behind its record.
      auto* record = static_cast<ContentRecord*>(part_record(made.get()));
      *stream = make_write_stream([record, keep = made](ContentPtr c) { record->set_content(std::move(c)); }).detach();
    }
    // Gives the caller a reference of its own through the interface asked for; the one in made is
    // dropped on return.
    return made->QueryInterface(iid, part);
  });
}

}  // namespace platform::xps
