// The package writer: an IXpsDocumentConsumer that writes each part into a
// ZIP archive as it arrives (a page with its ticket, resources and
// relationships at once), and the fixed documents, the sequence, the package
// relationships and the content types at the end.
//
// A part that arrives as the source package stored it (no filter wrote it) is
// copied with its compressed bytes and checksum; only what a filter wrote is
// compressed here. What the
// writer keeps is what it must: each part name written (a second part of one
// name is refused), the content types that differ from their extension's,
// and the listing of the document being written.

#include <platform/boundary.h>
#include <platform/com_object.h>
#include "markup.h"
#include "part_names.h"
#include "part_name_table.h"
#include "parts.h"
#include "zip_writer.h"

#include <platform/files.h>
#include <platform/text.h>
#include <platform/xml_dom.h>
#include <platform/xps_package.h>

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>
#include <zlib.h>  // the compression levels

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>

namespace platform::xps {

namespace {

constexpr std::u16string_view kObfuscatedFontType = u"application/vnd.ms-package.obfuscated-opentype";
constexpr std::u16string_view kRelsType = u"application/vnd.openxmlformats-package.relationships+xml";

Error writer_error(std::u16string_view part, const std::string& what, HRESULT code = E_FAIL) {
  return Error{code, "xps writer: " + to_utf8(part) + ": " + what};
}

Error write_fault(std::u16string_view part, const std::string& what) {
  return writer_error(part, what, HRESULT_FROM_WIN32(ERROR_WRITE_FAULT));
}

std::string escape_attr(std::u16string_view text) { return platform::xml::escape_attribute(to_utf8(text)); }

struct Rel {
  std::u16string type;
  std::u16string target;
  bool external = false;
};

// Image formats that compress their own data: deflate only costs time on them.
bool is_compressed_image(std::u16string_view type) {
  std::u16string t = part_key(type);
  if (const size_t semi = t.find(u';'); semi != std::u16string::npos) t.resize(semi);
  return t == u"image/png" || t == u"image/jpeg" || t == u"image/vnd.ms-photo" || t == u"image/jxr";
}

int zlib_level(EXpsCompressionOptions compression) {
  switch (compression) {
    case Compression_Small: return 9;
    case Compression_Fast: return 1;
    default: return Z_DEFAULT_COMPRESSION;
  }
}

using ReadFn = std::function<Result<size_t>(std::span<std::byte>)>;

}  // namespace

struct PackageWriter::State {
  std::mutex mu;
  std::filesystem::path target, temp;
  Flavour flavour = Flavour::Xps2005;
  std::unique_ptr<ZipWriter> zip;
  std::shared_ptr<ErrorRecord> errors;
  std::optional<Error> error;
  bool closed = false, complete = false, aborted = false, committed = false;
  std::unique_ptr<std::byte[]> buffer;  // kCopyChunk bytes, for parts read through their streams
  MarkupCheck check;                    // of markup that filters wrote

  // Every part name written, and for each what tells the part object it
  // came from: a record's serial (0: only one part of this name may ever
  // come), or for a part a filter made itself, a reference to it.
  PartNameTable written;
  std::vector<uint64_t> serials;
  std::map<uint32_t, ComPtr<IUnknown>> foreign;
  // Content types: one per extension, the first part's; and the parts
  // (their indexes in written) whose type differs from it.
  std::map<std::u16string, std::u16string> default_types;
  std::vector<std::pair<uint32_t, std::u16string>> override_types;

  ComPtr<IXpsDocument> package;
  ComPtr<IFixedDocumentSequence> sequence;
  struct Doc {
    std::u16string name;
    ComPtr<IFixedDocument> doc;
    std::vector<uint32_t> pages;  // their names' indexes in written
  };
  std::optional<Doc> document;
  std::vector<std::u16string> documents;  // finished
  size_t pages = 0;

  std::u16string rel_type(std::u16string_view short_name) const {
    return std::u16string(flavour == Flavour::OpenXps ? kOxpsRelationshipBase : kXpsRelationshipBase) + std::u16string(short_name);
  }

  // The content type a part's record carries, else the default of kind.
  std::u16string type_of(IUnknown* part, PartKind kind) const {
    if (auto* rec = part_record(part); rec && !rec->content_type().empty()) return rec->content_type();
    return default_content_type(kind, flavour);
  }

  // The markup of a fixed document or sequence, piece by piece: root, and a
  // child naming each part as its Source. A document of many pages is never
  // held as one text.
  template <class Parts, class NameOf>
  auto listing_pieces(const std::string& root, const std::string& child, const Parts& parts, NameOf name_of) const {
    return [=, this, at = size_t{0}, state = 0](std::string& piece) mutable {
      switch (state) {
        case 0:
          piece = "<?xml version=\"1.0\" encoding=\"utf-8\"?><" + root + " xmlns=\"" +
                  escape_attr(flavour == Flavour::OpenXps ? kOxpsNamespace : kXpsNamespace) + "\">";
          state = 1;
          return true;
        case 1:
          if (at < parts.size()) {
            piece = "<" + child + " Source=\"" + escape_attr(name_of(parts[at++])) + "\"/>";
            return true;
          }
          piece = "</" + root + ">";
          state = 2;
          return true;
        default: return false;
      }
    };
  }

  HRESULT fail(Error e) {
    if (!error) error = e;
    if (errors) errors->record(e);
    return FAILED(e.code) ? e.code : E_FAIL;
  }

  HRESULT usable() const {
    if (error) return FAILED(error->code) ? error->code : E_FAIL;
    if (aborted) return HRESULT_FROM_WIN32(ERROR_PRINT_CANCELLED);
    if (closed) return E_UNEXPECTED;
    return S_OK;
  }

  // Ends the item, also after a failure, so that the archive stays whole
  // until it is dropped.
  Status close_item(std::u16string_view name, Status ended, Status result) {
    if (!ended && result) return write_fault(name, ended.error().message);
    return result;
  }

  // One item from read, compressed at level unless it is to be stored;
  // markup is checked on the way, a font obfuscated under key. size is the
  // item's size where it is known ahead, else 0.
  Status write_from(std::u16string_view name, const ReadFn& read, bool check_markup, const std::optional<FontKey>& key,
                    bool store, int level, uint64_t size = 0) {
    if (auto s = zip->begin(item_from_part_name(name), !store, level, size); !s) return write_fault(name, s.error().message);
    if (check_markup) check.start(std::u16string(name), false);
    uint64_t done = 0;
    Status result;
    while (result) {
      auto got = read({buffer.get(), kCopyChunk});
      if (!got) {
        result = got.error();
        break;
      }
      if (*got == 0) break;
      const std::span<std::byte> chunk(buffer.get(), *got);
      if (key) xor_font_bytes(*key, done, chunk);
      if (check_markup) {
        if (result = check.feed(chunk); !result) break;
      }
      done += chunk.size();
      if (auto s = zip->write(chunk); !s) result = write_fault(name, s.error().message);
    }
    if (result && check_markup) result = check.finish();
    return close_item(name, zip->end(), std::move(result));
  }

  // The item of the source package that holds source, copied as it is.
  Status copy_item(std::u16string_view name, const Content& source, const StoredItem& item) {
    if (auto s = zip->begin_copy(item_from_part_name(name), item.method, item.size); !s)
      return write_fault(name, s.error().message);
    Status result = source.copy_stored([&](std::span<const std::byte> bytes) -> Status {
      if (auto s = zip->write(bytes); !s) return write_fault(name, s.error().message);
      return {};
    });
    return close_item(name, zip->end_copy(item.size, item.crc), std::move(result));
  }

  // The content of a part with a stream (a page or a resource).
  Status write_content(std::u16string_view name, IPartBase* part, bool markup, const std::optional<FontKey>& key,
                       std::u16string_view type) {
    EXpsCompressionOptions compression = Compression_Normal;
    part->GetPartCompression(&compression);
    const bool store = compression == Compression_NotCompressed || is_compressed_image(type);
    const PartRecord* record = part_record(part);
    const ContentPtr content = record ? record->content() : nullptr;
    if (content) {
      // Unchanged from the source package: its stored bytes are what would
      // be written, unless the part is to be stored and they are compressed.
      if (const Content* source = stored_source(*content, key)) {
        if (auto item = source->stored_item();
            item && (item->method == 0 || compression != Compression_NotCompressed))
          return copy_item(name, *source, *item);
      }
      auto reader = content->open();
      if (!reader) return reader.error();
      // The reader checked the markup of what comes from the package.
      return write_from(name, [&](std::span<std::byte> out) { return (*reader)->read(out); },
                        markup && !content->from_package(), key, store, zlib_level(compression), content->size());
    }
    // A part a filter made itself: its stream is all there is.
    ComPtr<IPrintReadStream> stream;
    if (HRESULT hr = part->GetStream(stream.put()); FAILED(hr) || !stream)
      return writer_error(name, "cannot open its content", FAILED(hr) ? hr : E_POINTER);
    const ReadFn read = [&](std::span<std::byte> out) -> Result<size_t> {
      ULONG got = 0;
      BOOL eof = FALSE;
      const HRESULT hr = stream->ReadBytes(out.data(), static_cast<ULONG>(out.size()), &got, &eof);
      if (FAILED(hr)) {
        auto recorded = errors ? errors->first() : std::nullopt;
        return recorded ? *recorded : writer_error(name, "cannot read its content", hr);
      }
      return static_cast<size_t>(got);
    };
    return write_from(name, read, markup, key, store, zlib_level(compression));
  }

  // A part the writer makes itself, its text made by next piece by piece
  // (next appends a piece and tells whether there was one). Relationship
  // parts are named after the part they belong to, which was claimed: they
  // are not claimed again.
  Status write_made(std::u16string_view name, std::u16string_view content_type,
                    const std::function<bool(std::string&)>& next) {
    if (content_type != kRelsType) {
      if (auto s = claim(name, nullptr, content_type); !s) return s;
    }
    std::string piece;
    size_t at = 0;
    const ReadFn read = [&](std::span<std::byte> out) -> Result<size_t> {
      size_t n = 0;
      while (n < out.size()) {
        if (at == piece.size()) {
          piece.clear();
          at = 0;
          if (!next(piece)) break;
        }
        const size_t take = std::min(out.size() - n, piece.size() - at);
        std::memcpy(out.data() + n, piece.data() + at, take);
        at += take;
        n += take;
      }
      return n;
    };
    return write_from(name, read, false, std::nullopt, false, Z_DEFAULT_COMPRESSION);
  }
  Status write_text(std::u16string_view name, std::string text, std::u16string_view content_type) {
    return write_made(name, content_type, [&, done = false](std::string& piece) mutable {
      if (done) return false;
      piece = std::move(text);
      done = true;
      return true;
    });
  }

  // Records a part name as taken (a second part of the same name is an
  // error) and its content type; from is the part object it came from, for
  // parts that pages share.
  Status claim(std::u16string_view name, IUnknown* from, std::u16string_view content_type) {
    if (is_relationships_name(name))
      return writer_error(name, "a part named as the relationships of another (\"_rels/*.rels\" names are reserved)");
    bool added = false;
    const uint32_t index = written.add(name, &added);
    if (index == PartNameTable::kNone) return writer_error(name, "too many parts in one package");
    if (!added) return writer_error(name, "two parts of the job have this name (duplicate part)");
    const PartRecord* record = from ? part_record(from) : nullptr;
    serials.push_back(record ? record->serial() : 0);
    if (from && !record) foreign.emplace(index, ComPtr<IUnknown>(identity(from)));
    const std::u16string ext = extension_of(name);
    if (ext == u"rels" || content_type.empty()) return {};
    if (ext.empty()) {
      override_types.emplace_back(index, content_type);
      return {};
    }
    auto [def, first] = default_types.emplace(ext, content_type);
    if (!first && def->second != content_type) override_types.emplace_back(index, content_type);
    return {};
  }

  bool taken(std::u16string_view name) const { return written.find(name) != PartNameTable::kNone; }

  // True when the part written as index came from the object part itself (a
  // resource that another page shares).
  bool written_from(uint32_t index, IUnknown* part) const {
    if (const PartRecord* record = part_record(part)) return serials[index] != 0 && serials[index] == record->serial();
    auto it = foreign.find(index);
    return it != foreign.end() && it->second.get() == identity(part);
  }

  // Writes a resource, ticket or other part unless it is written already;
  // gives its part name.
  Result<std::u16string> write_part(IUnknown* part) {
    ComPtr<IPartBase> base;
    if (!part || FAILED(ComPtr<IUnknown>(part).query(base))) return writer_error(u"?", "a resource that is no part");
    Bstr uri;
    if (HRESULT hr = base->GetUri(uri.put()); FAILED(hr)) return writer_error(u"?", "a part without a name", hr);
    auto name = resolve_reference(u"/", uri.view());
    if (!name) return name.error();
    if (const uint32_t index = written.find(*name); index != PartNameTable::kNone) {
      if (written_from(index, part)) return *name;
      return writer_error(*name, "two parts of the job have this name (duplicate part)");
    }
    std::u16string type;
    bool markup = false;
    std::optional<FontKey> key_bytes;
    ComPtr<IPartFont> font;
    ComPtr<IPartImage> image;
    ComPtr<IPartThumbnail> thumbnail;
    ComPtr<IFixedPage> page;
    if (SUCCEEDED(base.query(page))) return writer_error(*name, "a page used as a resource");
    if (SUCCEEDED(base.query(font))) {
      Bstr t;
      EXpsFontOptions options = FONT_OPTION_NORMAL;
      if (HRESULT hr = font->GetFontProperties(t.put(), &options); FAILED(hr))
        return writer_error(*name, "font without properties", hr);
      type = std::u16string(t.view());
      if (options == FONT_OPTION_OBFUSCATED) {
        key_bytes = font_key_of(*name);
        if (!key_bytes) return writer_error(*name, "an obfuscated font needs a GUID as its name");
        type = kObfuscatedFontType;
      } else if (type.empty() || iequals_ascii(type, kObfuscatedFontType)) {
        type = default_content_type(PartKind::Font, flavour);
      }
    } else if (SUCCEEDED(base.query(image))) {
      Bstr t;
      if (HRESULT hr = image->GetImageProperties(t.put()); FAILED(hr)) return writer_error(*name, "image without type", hr);
      type = std::u16string(t.view());
    } else if (SUCCEEDED(base.query(thumbnail))) {
      Bstr t;
      if (HRESULT hr = thumbnail->GetThumbnailProperties(t.put()); FAILED(hr))
        return writer_error(*name, "thumbnail without type", hr);
      type = std::u16string(t.view());
    } else {
      ComPtr<IPartResourceDictionary> dict;
      ComPtr<IPartPrintTicket> ticket;
      ComPtr<IPartColorProfile> profile;
      PartKind kind = PartKind::Other;
      if (SUCCEEDED(base.query(dict))) kind = PartKind::ResourceDictionary;
      else if (SUCCEEDED(base.query(ticket))) kind = PartKind::PrintTicket;
      else if (SUCCEEDED(base.query(profile))) kind = PartKind::ColorProfile;
      markup = kind == PartKind::ResourceDictionary || kind == PartKind::PrintTicket;
      type = type_of(part, kind);
    }
    if (type.empty()) return writer_error(*name, "no content type");
    if (auto s = claim(*name, part, type); !s) return s.error();
    if (auto s = write_content(*name, base.get(), markup, key_bytes, type); !s) return s.error();
    return *name;
  }

  Status write_rels(std::u16string_view source, const std::vector<Rel>& rels) {
    if (rels.empty()) return {};
    std::string text =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    int id = 1;
    for (const auto& r : rels) {
      text += "<Relationship Id=\"R" + std::to_string(id++) + "\" Type=\"" + escape_attr(r.type) + "\" Target=\"" +
              escape_attr(r.target) + "\"";
      if (r.external) text += " TargetMode=\"External\"";
      text += "/>";
    }
    text += "</Relationships>";
    return write_text(rels_name_of(source), std::move(text), kRelsType);
  }

  // The ticket and the extra relationships of a part into rels.
  Status collect(IUnknown* part, ComPtr<IPartPrintTicket> ticket, std::vector<Rel>& rels) {
    if (ticket) {
      auto name = write_part(ticket.get());
      if (!name) return name.error();
      rels.push_back({rel_type(u"printticket"), *name});
    }
    if (PartRecord* record = part_record(part)) {
      for (const auto& extra : record->extras()) {
        if (!extra.part) {
          rels.push_back({extra.type, extra.target, true});
          continue;
        }
        auto name = write_part(extra.part.get());
        if (!name) return name.error();
        rels.push_back({extra.type, *name});
      }
    }
    return {};
  }

  template <class P>
  ComPtr<IPartPrintTicket> ticket_of(P* part) {
    ComPtr<IPartPrintTicket> t;
    if (FAILED(part->GetPrintTicket(t.put()))) t.reset();
    return t;
  }

  Status finish_document() {
    if (!document) return {};
    Doc doc = std::move(*document);
    document.reset();
    const auto pieces =
        listing_pieces("FixedDocument", "PageContent", doc.pages, [this](uint32_t index) { return written.name(index); });
    if (auto s = write_made(doc.name, type_of(doc.doc.get(), PartKind::Document), pieces); !s) return s;
    std::vector<Rel> rels;
    if (doc.doc) {
      if (auto s = collect(doc.doc.get(), ticket_of(doc.doc.get()), rels); !s) return s;
    }
    if (auto s = write_rels(doc.name, rels); !s) return s;
    documents.push_back(doc.name);
    return {};
  }

  Status start_document(IFixedDocument* doc, std::u16string name) {
    if (auto s = finish_document(); !s) return s;
    if (taken(name)) return writer_error(name, "two parts of the job have this name (duplicate part)");
    document = Doc{std::move(name), ComPtr<IFixedDocument>(doc), {}};
    return {};
  }

  Status page(IFixedPage* page) {
    Bstr uri;
    if (HRESULT hr = page->GetUri(uri.put()); FAILED(hr)) return writer_error(u"?", "a page without a name", hr);
    auto name = resolve_reference(u"/", uri.view());
    if (!name) return name.error();
    if (!document) {
      // Pages before any document: they get one of their own.
      std::u16string doc_name;
      for (size_t n = documents.size() + 1;; ++n) {
        doc_name = u"/Documents/" + to_utf16(std::to_string(n)) + u"/FixedDocument.fdoc";
        if (!taken(doc_name)) break;
      }
      if (auto s = start_document(nullptr, doc_name); !s) return s;
    }
    const std::u16string type = type_of(page, PartKind::Page);
    if (auto s = claim(*name, nullptr, type); !s) return s;
    if (auto s = write_content(*name, page, true, std::nullopt, type); !s) return s;
    std::vector<Rel> rels;
    if (auto s = collect(page, ticket_of(page), rels); !s) return s;
    ComPtr<IXpsPartIterator> it;
    if (HRESULT hr = page->GetXpsPartIterator(it.put()); FAILED(hr) || !it)
      return writer_error(*name, "cannot list its resources", FAILED(hr) ? hr : E_POINTER);
    for (it->Reset(); !it->IsDone(); it->Next()) {
      Bstr res_uri;
      ComPtr<IUnknown> res;
      if (HRESULT hr = it->Current(res_uri.put(), res.put()); FAILED(hr)) return writer_error(*name, "bad resource", hr);
      auto res_name = write_part(res.get());
      if (!res_name) return res_name.error();
      rels.push_back({rel_type(u"required-resource"), *res_name});
    }
    if (auto s = write_rels(*name, rels); !s) return s;
    document->pages.push_back(written.find(*name));
    ++pages;
    return {};
  }

  Status close() {
    if (auto s = finish_document(); !s) return s;
    if (documents.empty()) return writer_error(u"/", "the job has no document to write");
    std::u16string seq_name = u"/FixedDocumentSequence.fdseq";
    if (sequence) {
      Bstr uri;
      if (SUCCEEDED(sequence->GetUri(uri.put()))) {
        auto n = resolve_reference(u"/", uri.view());
        if (!n) return n.error();
        seq_name = *n;
      }
    }
    const auto pieces = listing_pieces("FixedDocumentSequence", "DocumentReference", documents,
                                       [](const std::u16string& name) { return name; });
    if (auto s = write_made(seq_name, type_of(sequence.get(), PartKind::Sequence), pieces); !s) return s;
    std::vector<Rel> seq_rels;
    if (sequence) {
      if (auto s = collect(sequence.get(), ticket_of(sequence.get()), seq_rels); !s) return s;
    }
    if (auto s = write_rels(seq_name, seq_rels); !s) return s;

    std::vector<Rel> root{{rel_type(u"fixedrepresentation"), seq_name}};
    if (package) {
      ComPtr<IPartThumbnail> thumb;
      if (SUCCEEDED(package->GetThumbnail(thumb.put())) && thumb) {
        auto n = write_part(thumb.get());
        if (!n) return n.error();
        root.push_back({std::u16string(kThumbnailRelationship), *n});
      }
      if (auto s = collect(package.get(), nullptr, root); !s) return s;
    }
    if (auto s = write_rels(u"/", root); !s) return s;

    std::string types_text =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"" +
        escape_attr(kRelsType) + "\"/>";
    for (const auto& [ext, type] : default_types)
      types_text += "<Default Extension=\"" + escape_attr(ext) + "\" ContentType=\"" + escape_attr(type) + "\"/>";
    for (const auto& [index, type] : override_types)
      types_text += "<Override PartName=\"" + escape_attr(written.name(index)) + "\" ContentType=\"" +
                    escape_attr(type) + "\"/>";
    types_text += "</Types>";
    if (auto s = write_text(u"/[Content_Types].xml", std::move(types_text), {}); !s) return s;
    auto finished = zip->finish();
    zip.reset();
    if (!finished) return write_fault(u"/", finished.error().message);
    return {};
  }

  void drop_file() {
    zip.reset();
    if (!temp.empty() && !committed) {
      std::error_code ec;
      std::filesystem::remove(temp, ec);
    }
  }
};

namespace {

class Consumer final : public ComObject<IXpsDocumentConsumer> {
 public:
  explicit Consumer(std::shared_ptr<PackageWriter::State> state) : s_(std::move(state)) {}

  HRESULT STDMETHODCALLTYPE SendXpsUnknown(IUnknown* unknown) override {
    return run(unknown, [&]() -> Status {
      // A loose part: written, with a package relationship when its type is known.
      auto name = s_->write_part(unknown);
      if (!name) return name.error();
      return {};
    });
  }
  HRESULT STDMETHODCALLTYPE SendXpsDocument(IXpsDocument* document) override {
    return run(document, [&]() -> Status {
      s_->package = ComPtr<IXpsDocument>(document);
      return {};
    });
  }
  HRESULT STDMETHODCALLTYPE SendFixedDocumentSequence(IFixedDocumentSequence* sequence) override {
    return run(sequence, [&]() -> Status {
      if (s_->sequence) return writer_error(u"/", "a second fixed document sequence");
      s_->sequence = ComPtr<IFixedDocumentSequence>(sequence);
      return {};
    });
  }
  HRESULT STDMETHODCALLTYPE SendFixedDocument(IFixedDocument* document) override {
    return run(document, [&]() -> Status {
      Bstr uri;
      if (HRESULT hr = document->GetUri(uri.put()); FAILED(hr)) return writer_error(u"?", "a document without a name", hr);
      auto name = resolve_reference(u"/", uri.view());
      if (!name) return name.error();
      return s_->start_document(document, *name);
    });
  }
  HRESULT STDMETHODCALLTYPE SendFixedPage(IFixedPage* page) override {
    return run(page, [&]() { return s_->page(page); });
  }
  HRESULT STDMETHODCALLTYPE CloseSender() override {
    std::lock_guard lk(s_->mu);
    if (s_->closed && s_->complete) return S_OK;
    if (HRESULT hr = s_->usable(); FAILED(hr)) return hr;
    return com_guard([&]() -> HRESULT {
      const Status st = s_->close();
      s_->closed = true;
      if (!st) return s_->fail(st.error());
      s_->complete = true;
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE GetNewEmptyPart(const WCHAR* uri, REFIID iid, void** part,
                                            IPrintWriteStream** stream) override {
    return new_empty_part(uri, iid, part, stream, s_->flavour);
  }

 private:
  template <class F>
  HRESULT run(void* arg, F&& body) {
    if (!arg) return E_POINTER;
    std::lock_guard lk(s_->mu);
    if (HRESULT hr = s_->usable(); FAILED(hr)) return hr;
    return com_guard([&]() -> HRESULT {
      const Status st = body();
      return st ? S_OK : s_->fail(st.error());
    });
  }

  std::shared_ptr<PackageWriter::State> s_;
};

// A new empty file beside target, named ".<target name>.<random>", made with
// the mode a new file of the user gets (0644 less the umask): the rename
// keeps the mode, and the package is the user's document, not a secret.
Result<std::filesystem::path> create_temp_beside(const std::filesystem::path& target) {
  const auto dir = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  for (int attempt = 0; attempt < 100; ++attempt) {
    uint64_t random = 0;
    if (::getrandom(&random, sizeof random, 0) != sizeof random) random ^= static_cast<uint64_t>(::getpid()) << 20 | attempt;
    std::string temp_name(".");  // built by appending: GCC 12 warns falsely about "." + string (-Wrestrict)
    temp_name.append(target.filename().string()).append(".");
    for (int shift = 60; shift >= 0; shift -= 4) temp_name += "0123456789abcdef"[(random >> shift) & 0xF];
    const auto path = dir / temp_name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    if (errno != EEXIST)
      return Error::win32(win32_error_from_errno(errno), "xps writer: cannot create a file beside " + target.string());
  }
  return Error::win32(ERROR_FILE_EXISTS, "xps writer: cannot create a file beside " + target.string());
}

}  // namespace

Result<std::unique_ptr<PackageWriter>> PackageWriter::create(const std::filesystem::path& target, Flavour flavour,
                                                             std::shared_ptr<ErrorRecord> errors) {
  auto state = std::make_shared<State>();
  state->target = target;
  state->flavour = flavour;
  state->errors = std::move(errors);
  state->buffer = std::make_unique_for_overwrite<std::byte[]>(kCopyChunk);
  auto temp = create_temp_beside(target);
  if (!temp) return temp.error();
  state->temp = std::move(*temp);
  auto zip = ZipWriter::create(state->temp);
  if (!zip) {
    std::error_code ec;
    std::filesystem::remove(state->temp, ec);
    return Error{zip.error().code, "xps writer: " + state->temp.string() + ": " + zip.error().message};
  }
  state->zip = std::move(*zip);
  return std::unique_ptr<PackageWriter>(new PackageWriter(std::move(state)));
}

PackageWriter::PackageWriter(std::shared_ptr<State> state) : state_(std::move(state)) {
  // A filter may hold the consumer longer than the writer lives: it shares the state.
  consumer_ = ComPtr<IXpsDocumentConsumer>(make_com<Consumer>(state_));
}

PackageWriter::~PackageWriter() {
  std::lock_guard lk(state_->mu);
  state_->aborted = true;
  state_->drop_file();
}

IXpsDocumentConsumer* PackageWriter::consumer() const { return consumer_.get(); }

bool PackageWriter::complete() const {
  std::lock_guard lk(state_->mu);
  return state_->complete;
}

std::optional<Error> PackageWriter::error() const {
  std::lock_guard lk(state_->mu);
  return state_->error;
}

void PackageWriter::abort() {
  std::lock_guard lk(state_->mu);
  state_->aborted = true;
}

Status PackageWriter::commit() {
  std::lock_guard lk(state_->mu);
  if (state_->error) return *state_->error;
  if (!state_->complete) return Error{E_UNEXPECTED, "xps writer: the package is not complete"};
  if (state_->committed) return {};
  std::error_code ec;
  std::filesystem::rename(state_->temp, state_->target, ec);
  if (ec) return Error::win32(win32_error_from_errno(ec.value()), "xps writer: cannot move the package to " + state_->target.string());
  state_->committed = true;
  return {};
}

void PackageWriter::discard() {
  std::lock_guard lk(state_->mu);
  state_->aborted = true;
  state_->drop_file();
}

size_t PackageWriter::pages_written() const {
  std::lock_guard lk(state_->mu);
  return state_->pages;
}

}  // namespace platform::xps
