// The package writer: an IXpsDocumentConsumer that writes each part into a
// ZIP archive as it arrives (a page with its ticket, resources and
// relationships at once), and the fixed documents, the sequence, the package
// relationships and the content types at the end.

#include <platform/boundary.h>
#include <platform/com_object.h>
#include "markup.h"
#include "part_names.h"
#include "parts.h"

#include <platform/files.h>
#include <platform/text.h>
#include <platform/xml_dom.h>
#include <platform/xps_package.h>

#include <fcntl.h>
#include <minizip/zip.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <map>
#include <mutex>

namespace platform::xps {

namespace {

constexpr std::u16string_view kObfuscatedFontType = u"application/vnd.ms-package.obfuscated-opentype";
constexpr std::u16string_view kRelsType = u"application/vnd.openxmlformats-package.relationships+xml";

Error writer_error(std::u16string_view part, const std::string& what, HRESULT code = E_FAIL) {
  return Error{code, "xps writer: " + to_utf8(part) + ": " + what};
}

std::string escape_attr(std::u16string_view text) { return platform::xml::escape_attribute(to_utf8(text)); }

struct Rel {
  std::u16string type;
  std::u16string target;
  bool external = false;
};

}  // namespace

struct PackageWriter::State {
  std::mutex mu;
  std::filesystem::path target, temp;
  Flavour flavour = Flavour::Xps2005;
  zipFile zip = nullptr;
  std::shared_ptr<ErrorRecord> errors;
  std::optional<Error> error;
  bool closed = false, complete = false, aborted = false, committed = false;
  // Every part written, by part_key, with the object it came from.
  std::map<std::u16string, ComPtr<IUnknown>> written;
  std::map<std::u16string, std::pair<std::u16string, std::u16string>> types;  // key -> (name, content type)
  ComPtr<IXpsDocument> package;
  ComPtr<IFixedDocumentSequence> sequence;
  struct Doc {
    std::u16string name;
    ComPtr<IFixedDocument> doc;
    std::vector<std::u16string> pages;
  };
  std::optional<Doc> document;
  std::vector<std::u16string> documents;
  size_t pages = 0;

  std::u16string rel_type(std::u16string_view short_name) const {
    return std::u16string(flavour == Flavour::OpenXps ? kOxpsRelationshipBase : kXpsRelationshipBase) + std::u16string(short_name);
  }

  // The content type a part's record carries, else the default of kind.
  std::u16string type_of(IUnknown* part, PartKind kind) const {
    if (auto* rec = part_record(part); rec && !rec->content_type().empty()) return rec->content_type();
    return default_content_type(kind, flavour);
  }

  // A fixed document or sequence: root listing each part as a child's Source.
  std::string listing_markup(const std::string& root, const std::string& child,
                             const std::vector<std::u16string>& parts) const {
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?><" + root + " xmlns=\"" +
                       escape_attr(flavour == Flavour::OpenXps ? kOxpsNamespace : kXpsNamespace) + "\">";
    for (const auto& p : parts) text += "<" + child + " Source=\"" + escape_attr(p) + "\"/>";
    text += "</" + root + ">";
    return text;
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

  // One ZIP item from a stream; markup is checked on the way, a font
  // obfuscated under key.
  Status write_item(std::u16string_view name, IPrintReadStream* stream, std::span<const std::byte> bytes,
                    bool check_markup, const std::optional<FontKey>& key, EXpsCompressionOptions compression) {
    const std::string item = item_from_part_name(name);
    zip_fileinfo info{};
    info.tmz_date.tm_year = 1980;  // fixed: the same job gives the same bytes
    info.tmz_date.tm_mday = 1;
    const int method = compression == Compression_NotCompressed ? 0 : Z_DEFLATED;
    const int level = compression == Compression_Small ? 9 : compression == Compression_Fast ? 1 : Z_DEFAULT_COMPRESSION;
    if (zipOpenNewFileInZip4_64(zip, item.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method, level, 0,
                                -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0, 1 << 11, 0) != ZIP_OK)
      return writer_error(name, "cannot add it to the package", HRESULT_FROM_WIN32(ERROR_WRITE_FAULT));
    std::optional<MarkupCheck> check;
    if (check_markup) check.emplace(std::u16string(name));
    Status result;
    uint64_t at = 0;
    auto put = [&](std::span<std::byte> chunk) -> Status {
      if (key) xor_font_bytes(*key, at, chunk);
      at += chunk.size();
      if (check) {
        if (auto s = check->feed(chunk); !s) return s;
      }
      if (zipWriteInFileInZip(zip, chunk.data(), static_cast<unsigned>(chunk.size())) != ZIP_OK)
        return writer_error(name, "cannot write it", HRESULT_FROM_WIN32(ERROR_WRITE_FAULT));
      return {};
    };
    if (stream) {
      std::vector<std::byte> buffer(64 * 1024);
      for (;;) {
        ULONG got = 0;
        BOOL eof = FALSE;
        const HRESULT hr = stream->ReadBytes(buffer.data(), static_cast<ULONG>(buffer.size()), &got, &eof);
        if (FAILED(hr)) {
          auto recorded = errors ? errors->first() : std::nullopt;
          result = recorded ? *recorded : writer_error(name, "cannot read its content", hr);
          break;
        }
        if (got == 0) break;
        if (result = put({buffer.data(), got}); !result) break;
      }
    } else {
      std::vector<std::byte> copy(bytes.begin(), bytes.end());
      result = put(copy);
    }
    if (result && check) result = check->finish();
    if (zipCloseFileInZip(zip) != ZIP_OK && result)
      result = writer_error(name, "cannot finish it", HRESULT_FROM_WIN32(ERROR_WRITE_FAULT));
    return result;
  }

  Status write_text(std::u16string_view name, const std::string& text, std::u16string content_type) {
    if (auto s = claim(name, nullptr, std::move(content_type)); !s) return s;
    return write_item(name, nullptr, std::as_bytes(std::span(text)), false, std::nullopt, Compression_Normal);
  }

  // Records a part name as taken; a second part of the same name is an error.
  Status claim(std::u16string_view name, IUnknown* from, std::u16string content_type) {
    const auto key = part_key(name);
    if (written.count(key)) return writer_error(name, "two parts of the job have this name (duplicate part)");
    written.emplace(key, ComPtr<IUnknown>(from));
    if (!content_type.empty() && extension_of(name) != u"rels") types[key] = {std::u16string(name), content_type};
    return {};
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
    const auto key = part_key(*name);
    if (auto it = written.find(key); it != written.end()) {
      if (identity(it->second.get()) == identity(part)) return *name;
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
    EXpsCompressionOptions compression = Compression_Normal;
    base->GetPartCompression(&compression);
    ComPtr<IPrintReadStream> stream;
    if (HRESULT hr = base->GetStream(stream.put()); FAILED(hr) || !stream)
      return writer_error(*name, "cannot open its content", FAILED(hr) ? hr : E_POINTER);
    if (auto s = claim(*name, part, type); !s) return s.error();
    if (auto s = write_item(*name, stream.get(), {}, markup, key_bytes, compression); !s) return s.error();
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
    return write_text(rels_name_of(source), text, std::u16string(kRelsType));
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
    const std::string text = listing_markup("FixedDocument", "PageContent", doc.pages);
    if (auto s = write_text(doc.name, text, type_of(doc.doc.get(), PartKind::Document)); !s) return s;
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
    if (written.count(part_key(name))) return writer_error(name, "two parts of the job have this name (duplicate part)");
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
        if (!written.count(part_key(doc_name))) break;
      }
      if (auto s = start_document(nullptr, doc_name); !s) return s;
    }
    const std::u16string type = type_of(page, PartKind::Page);
    ComPtr<IPrintReadStream> stream;
    if (HRESULT hr = page->GetStream(stream.put()); FAILED(hr) || !stream)
      return writer_error(*name, "cannot open its content", FAILED(hr) ? hr : E_POINTER);
    if (auto s = claim(*name, nullptr, type); !s) return s;
    EXpsCompressionOptions compression = Compression_Normal;
    page->GetPartCompression(&compression);
    if (auto s = write_item(*name, stream.get(), {}, true, std::nullopt, compression); !s) return s;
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
    document->pages.push_back(*name);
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
    const std::string text = listing_markup("FixedDocumentSequence", "DocumentReference", documents);
    if (auto s = write_text(seq_name, text, type_of(sequence.get(), PartKind::Sequence)); !s) return s;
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
    for (const auto& [key, entry] : types)
      types_text += "<Override PartName=\"" + escape_attr(entry.first) + "\" ContentType=\"" +
                    escape_attr(entry.second) + "\"/>";
    types_text += "</Types>";
    if (auto s = write_item(u"/[Content_Types].xml", nullptr, std::as_bytes(std::span(types_text)), false,
                            std::nullopt, Compression_Normal);
        !s)
      return s;
    const int rc = zipClose(zip, nullptr);
    zip = nullptr;
    if (rc != ZIP_OK) return writer_error(u"/", "cannot finish the archive", HRESULT_FROM_WIN32(ERROR_WRITE_FAULT));
    const int fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (!synced) return writer_error(u"/", "cannot flush the package", HRESULT_FROM_WIN32(ERROR_WRITE_FAULT));
    return {};
  }

  void drop_file() {
    if (zip) {
      zipClose(zip, nullptr);
      zip = nullptr;
    }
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

}  // namespace

Result<std::unique_ptr<PackageWriter>> PackageWriter::create(const std::filesystem::path& target, Flavour flavour,
                                                             std::shared_ptr<ErrorRecord> errors) {
  auto state = std::make_shared<State>();
  state->target = target;
  state->flavour = flavour;
  state->errors = std::move(errors);
  const auto dir = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  // Built by appending: GCC 12 warns falsely about "." + string (-Wrestrict).
  std::string temp_name(".");
  temp_name.append(target.filename().string()).append(".XXXXXX");
  std::string pattern = (dir / temp_name).string();
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) return Error::win32(win32_error_from_errno(errno), "xps writer: cannot create a file beside " + target.string());
  ::close(fd);
  state->temp = pattern;
  state->zip = zipOpen64(pattern.c_str(), APPEND_STATUS_CREATE);
  if (!state->zip) {
    std::error_code ec;
    std::filesystem::remove(state->temp, ec);
    return Error::win32(ERROR_CANTWRITE, "xps writer: cannot start the archive " + pattern);
  }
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
