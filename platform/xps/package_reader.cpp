// The package reader: an IXpsDocumentProvider that walks the package as the
// parts are asked for. Only the directory, the content types and the package
// relationships are read up front; a document's page list is read when the
// document is handed out, a page's relationships when the page is.

#include "markup.h"
#include "part_names.h"
#include "parts.h"
#include <platform/boundary.h>
#include <platform/com_object.h>
#include "zip_reader.h"

#include <platform/bstr.h>
#include <platform/text.h>
#include <platform/xps_package.h>

#include <map>
#include <mutex>
#include <set>

namespace platform::xps {

namespace {

// The relationship type without the namespace of its form ("fixedrepresentation").
std::u16string_view short_type(std::u16string_view type) {
  // Both bases end in a slash, so only the bare name is left: the OpenXPS base followed by
  // printticket gives printticket.
  if (type.starts_with(kXpsRelationshipBase)) return type.substr(kXpsRelationshipBase.size());
  if (type.starts_with(kOxpsRelationshipBase)) return type.substr(kOxpsRelationshipBase.size());
  // A type of neither form gives an empty view, which equals no short name, so callers treat such
  // a relationship as an extra one.
  return {};
}

// The size test must come first: with a suffix longer than s the subtraction would wrap round and
// substr would throw.
bool ends_with_ci(std::u16string_view s, std::u16string_view suffix) {
  return s.size() >= suffix.size() && iequals_ascii(s.substr(s.size() - suffix.size()), suffix);
}

PartKind kind_of_content_type(std::u16string_view type) {
  // The literals below are lower case, so these tests rely on part_key folding the case of the
  // type.
  std::u16string t = part_key(type);
  // Parameters are cut off so that the ends_with tests see the end of the type itself:
  // "image/png;a=b" becomes "image/png".
  if (const size_t semi = t.find(u';'); semi != std::u16string::npos) t.resize(semi);
  // Fonts are looked for first and anywhere in the string, because their types share no common
  // beginning or end.
  if (t.find(u"font") != std::u16string::npos || t.find(u"opentype") != std::u16string::npos) return PartKind::Font;
  if (t.starts_with(u"image/")) return PartKind::Image;
  if (t.ends_with(u"iccprofile")) return PartKind::ColorProfile;
  if (t.ends_with(u"resourcedictionary+xml")) return PartKind::ResourceDictionary;
  if (t.ends_with(u"printticket+xml")) return PartKind::PrintTicket;
  return PartKind::Other;
}

bool is_obfuscated_type(std::u16string_view type) { return ends_with_ci(type, u"obfuscated-opentype"); }

// The opened package and all that is remembered about it between parts. open_directory fills it;
// Provider then owns it and read_sequence_ticket uses it for a single call. It has no lock of its
// own: Provider calls it with its mutex held.
class Package {
 public:
  std::shared_ptr<ZipArchive> archive;
  ContentTypes types;
  // Not null once open_directory has run, which makes a record when the caller passes none.
  std::shared_ptr<ErrorRecord> errors;
  // Taken from the type of the package's fixedrepresentation relationship. The root element of the
  // sequence and of each document must agree with it.
  Flavour flavour = Flavour::Xps2005;
  std::u16string sequence_name;
  // The job's ticket that stands in for the sequence's own, and its name.
  ContentPtr sequence_ticket;
  std::u16string sequence_ticket_name;
  // All of the package's relationships, the one to the sequence included, so whoever walks them
  // has to skip that one.
  std::vector<Relationship> package_rels;
  // One object per part name, so that pages sharing a resource share it.
  std::map<std::u16string, ComPtr<IPartBase>> resources;
  // The parts each remote resource dictionary uses, by part_key.
  std::map<std::u16string, std::vector<std::u16string>> dictionary_references;
  // For reading markup parts through once.
  std::unique_ptr<std::byte[]> buffer = std::make_unique_for_overwrite<std::byte[]>(kCopyChunk);
  // Shared with buffer by each scan(), so one scan must be over before the next begins.
  MarkupCheck check;

  // A part of the archive with its name as the archive spells it.
  struct Found {
    const ZipPart* part;
    std::u16string name;
  };
  // The lookup goes by name alone; referrer only serves the message when the part is missing.
  Result<Found> need(std::u16string_view name, std::u16string_view referrer) const {
    const ZipPart* p = archive->find(name);
    if (!p) return part_error(name, "is missing (referred to by " + to_utf8(referrer) + ")");
    return Found{p, archive->name_of(*p)};
  }

  // Only the end of the type is compared, so whatever stands before the suffix is accepted. A part
  // with no content type gives an empty string and is refused as well.
  Status check_type(std::u16string_view name, std::u16string_view suffix, const char* what) const {
    const auto type = types.of(name);
    if (!ends_with_ci(type, suffix))
      return part_error(name, std::string("has content type \"") + to_utf8(type) + "\", not that of " + what);
    return {};
  }

  // The relationships of a part; none when it has no relationship part.
  Result<std::vector<Relationship>> relationships_of(std::u16string_view name) const {
    const auto rels = rels_name_of(name);
    const ZipPart* p = archive->find(rels);
    // Having no relationship part is normal and gives an empty list; one that is there but cannot
    // be read is an error.
    if (!p) return std::vector<Relationship>{};
    return read_relationships(*archive->content(*p), rels, name);
  }

  // Gives the one object for a part, making it on first use. forced sets the kind without regard
  // to the content type, but only for that first use: a later call gets the object as it was made,
  // whatever kind it asks for. Callers that need a certain interface must therefore query for it
  // and handle failure.
  Result<ComPtr<IPartBase>> resource(std::u16string_view name, std::u16string_view referrer,
                                     std::optional<PartKind> forced = std::nullopt) {
    const auto key = part_key(name);
    if (auto it = resources.find(key); it != resources.end()) return it->second;
    auto zp = need(name, referrer);
    if (!zp) return zp.error();
    const auto type = types.of(name);
    // This holds for a forced kind too, since the type is also handed to the part that is made.
    if (type.empty()) return part_error(name, "has no content type");
    const PartKind kind = forced ? *forced : kind_of_content_type(type);
    ContentPtr content = archive->content(*zp->part);
    EXpsFontOptions options = FONT_OPTION_NORMAL;
    if (kind == PartKind::Font && is_obfuscated_type(type)) {
      auto font_key = font_key_of(name);
      if (!font_key) return part_error(name, "obfuscated font whose name holds no GUID");
      // Filters see the font itself; the writer obfuscates it again.
      content = xor_font_content(std::move(content), *font_key);
      options = FONT_OPTION_OBFUSCATED;
    }
    // Only tickets and dictionaries are scanned here. Pages are scanned by produce(), and fonts,
    // images and other kinds are not markup to be checked.
    if (kind == PartKind::PrintTicket) {
      if (auto s = scan(name, *content, nullptr); !s) return s.error();
    } else if (kind == PartKind::ResourceDictionary) {
      std::vector<std::u16string> used;
      if (auto s = scan(name, *content, &used); !s) return s.error();
      // A dictionary's references are relative to the dictionary and not to the page that uses it,
      // so they are resolved here, where its name is at hand.
      auto resolved = resolve_all(zp->name, used);
      if (!resolved) return resolved.error();
      // Kept under the same key as the object: a later page gets the dictionary from resources
      // without a new scan, and still finds here what the dictionary uses.
      dictionary_references.emplace(key, std::move(*resolved));
    }
    auto part = make_resource(kind, zp->name, std::move(content), type, errors, options);
    // Entered last, so a part that failed a check above is not found in the map as if it were
    // good.
    resources.emplace(key, part);
    return part;
  }

  // Reads a markup part through before it is handed out: its checksums and
  // its markup are checked here, once (a writer copies it unchanged without
  // looking again), and the parts it uses are gathered into used.
  Status scan(std::u16string_view name, const Content& content, std::vector<std::u16string>* used) {
    // Starting anew also drops whatever an earlier scan left behind when it stopped at an error.
    check.start(std::u16string(name), used != nullptr);
    auto reader = content.open();
    if (!reader) return reader.error();
    for (;;) {
      auto got = (*reader)->read({buffer.get(), kCopyChunk});
      if (!got) return got.error();
      // Only a read of zero bytes is the end. A short read is fed as it is, with just the bytes it
      // gave.
      if (*got == 0) break;
      if (auto s = check.feed({buffer.get(), *got}); !s) return s;
    }
    // Markup that breaks off early can pass each feed; only here is it known that nothing more
    // will come.
    if (auto s = check.finish(); !s) return s;
    if (used) *used = check.references();
    return {};
  }

  // References made in part, as part names.
  static Result<std::vector<std::u16string>> resolve_all(std::u16string_view part,
                                                         const std::vector<std::u16string>& references) {
    // Order is kept and duplicates stay in, as attach_page_resources drops them by key. A single
    // reference that cannot be resolved fails the whole list.
    std::vector<std::u16string> out;
    for (const auto& ref : references) {
      auto target = resolve_reference(part, ref);
      if (!target) return part_error(part, "refers to \"" + to_utf8(ref) + "\": " + target.error().message);
      out.push_back(std::move(*target));
    }
    return out;
  }

  // The page's resources: those its relationships require, then every other
  // part its markup (or a resource dictionary it uses) refers to, since a
  // renderer looks for them among the page's resources. A part the package
  // lacks refuses the job.
  Status attach_page_resources(std::u16string_view page_name, IFixedPage* page, std::vector<std::u16string> names,
                               size_t required) {
    std::set<std::u16string> done;
    // names grows inside the loop, so it is walked by index: an insert may move its storage and
    // leave iterators or references invalid. With A a dictionary that uses B and A, the list [A]
    // becomes [A, B, A]; B is attached and the second A is skipped. The set of keys thus also ends
    // the loop when dictionaries refer to each other.
    for (size_t i = 0; i < names.size(); ++i) {
      const std::u16string key = part_key(names[i]);
      if (!done.insert(key).second) continue;
      // Names from required onwards come from markup, those appended from dictionaries included,
      // and get a message that blames the page's use. Required names that are missing are refused
      // by need() inside resource().
      if (i >= required && !archive->find(names[i]))
        return part_error(page_name, "uses " + to_utf8(names[i]) + ", which is not in the package");
      auto r = resource(names[i], page_name);
      if (!r) return r.error();
      if (HRESULT hr = page->SetPagePart(r->get()); FAILED(hr))
        return part_error(names[i], "cannot be a resource of " + to_utf8(page_name));
      // Only resource dictionaries have an entry here, so for other parts nothing is added.
      if (auto d = dictionary_references.find(key); d != dictionary_references.end())
        names.insert(names.end(), d->second.begin(), d->second.end());
    }
    return {};
  }

  // Tickets and extra relationships of a part; the resources a page's
  // relationships require go to required.
  Status attach_relationships(std::u16string_view name, PartRecord& record, ComPtr<IPartPrintTicket>* ticket,
                              std::vector<std::u16string>* required) {
    auto rels = relationships_of(name);
    if (!rels) return rels.error();
    for (const auto& rel : *rels) {
      const auto type = short_type(rel.type);
      // An external ticket does not match here and ends up in add_extra, which keeps its address
      // without reading it.
      if (type == u"printticket" && ticket && !rel.external) {
        // The caller's pointer must start out empty, since a filled one is taken for a first
        // ticket already found.
        if (*ticket) return part_error(rels_name_of(name), "two PrintTickets");
        auto t = resource(rel.target, name, PartKind::PrintTicket);
        if (!t) return t.error();
        // The forced kind has no effect when the part was already made as another kind, so the
        // query can fail even though resource() succeeded.
        if (FAILED(t->query(*ticket))) return part_error(rel.target, "is used as a PrintTicket and as a resource");
      } else if (type == u"required-resource" && required && !rel.external) {
        // Only the name is noted. The page attaches these later, together with what its markup
        // uses. For a sequence or document required is null, and the relationship is kept as an
        // extra one.
        required->push_back(rel.target);
      } else if (auto s = add_extra(rel, name, record); !s) {
        return s;
      }
    }
    return {};
  }

  // A relationship that the interfaces do not carry, kept on record to be
  // written back as it came; a part it reaches is read as a resource.
  Status add_extra(const Relationship& rel, std::u16string_view referrer, PartRecord& record) {
    if (rel.external) {
      // The target is kept as text and the part left empty; for a part inside the package it is
      // the other way round.
      record.add_extra({rel.type, rel.target, {}});
      return {};
    }
    auto r = resource(rel.target, referrer);
    if (!r) return r.error();
    // The object may be shared by several referrers, so the first type set on it stays. Each
    // referrer's own type is kept in its record just below.
    if (auto* rec = part_record(r->get()); rec && rec->relationship_type().empty())
      rec->set_relationship_type(rel.type);
    record.add_extra({rel.type, {}, *r});
    return {};
  }

  // The content type of a sequence, document or page from the package, and
  // its ticket and other relationships (a page's required resources go to
  // required).
  template <class P>
  Status finish_part(std::u16string_view name, P* part, std::vector<std::u16string>* required = nullptr) {
    PartRecord* record = part_record(part);
    // Looked up by the part's name, as the make functions for these parts are given no content
    // type.
    record->set_content_type(types.of(name));
    ComPtr<IPartPrintTicket> ticket;
    if (auto s = attach_relationships(name, *record, &ticket, required); !s) return s;
    // Set only after all relationships have passed, and left alone when the part has no ticket.
    if (ticket) part->SetPrintTicket(ticket.get());
    return {};
  }
};

// Hands out one part per call in a fixed order: package, sequence, then each document followed by
// its pages. step_ and the two listing readers hold the place between calls, so nothing past the
// current part has been read.
class Provider final : public ComObject<IXpsDocumentProvider> {
 public:
  explicit Provider(std::unique_ptr<Package> package) : pkg_(std::move(package)) {}

  HRESULT STDMETHODCALLTYPE GetXpsPart(IUnknown** part) override {
    if (!part) return E_POINTER;
    *part = nullptr;
    return com_guard([&]() -> HRESULT {
      std::lock_guard lk(mu_);
      // A failure is final: produce() may have stopped halfway through a step, with a listing
      // already advanced, so later calls repeat the same error and do not go on from there.
      if (failed_) return failed_;
      auto next = produce();
      if (!next) {
        failed_ = pkg_->errors ? pkg_->errors->record(next.error()) : next.error().code;
        // failed_ must hold a real failure. A success code would reach the caller beside a null
        // part, which looks like the normal end, and S_OK would not stop the next call.
        if (SUCCEEDED(failed_)) failed_ = E_FAIL;
        return failed_;
      }
      *part = next->detach();
      // After the last part next is an empty pointer, so the end shows as S_OK with a null part.
      return S_OK;
    });
  }

 private:
  // The step names what the next call will try to hand out, not what was handed out last.
  enum class Step { Package, Sequence, Document, Page, Done };

  Result<ComPtr<IUnknown>> produce() {
    switch (step_) {
      case Step::Package: {
        auto doc = make_package_part();
        auto* rec = part_record(doc.get());
        for (const auto& rel : pkg_->package_rels) {
          // The sequence is a part of its own in the next step and must not also be kept as an
          // extra relationship.
          if (short_type(rel.type) == u"fixedrepresentation") continue;
          if (rel.type == kThumbnailRelationship && !rel.external) {
            // The kind is forced because the content type alone would make a thumbnail an ordinary
            // image.
            auto t = pkg_->resource(rel.target, u"/", PartKind::Thumbnail);
            if (!t) return t.error();
            ComPtr<IPartThumbnail> thumb;
            if (SUCCEEDED(t->query(thumb))) doc->SetThumbnail(thumb.get());
            continue;
          }
          if (auto s = pkg_->add_extra(rel, u"/", *rec); !s) return s.error();
        }
        // The step moves on only once the part is complete.
        step_ = Step::Sequence;
        return ComPtr<IUnknown>(doc);
      }
      case Step::Sequence: {
        const auto& name = pkg_->sequence_name;
        auto zp = pkg_->need(name, u"/_rels/.rels");
        if (!zp) return zp.error();
        if (auto s = pkg_->check_type(name, u"fixeddocumentsequence+xml", "a fixed document sequence"); !s)
          return s.error();
        documents_ = ListingReader::sequence(pkg_->archive->content(*zp->part), zp->name);
        if (auto s = documents_->start(); !s) return s.error();
        // The relationship type and the root element's namespace tell the form independently, and
        // a package in which they differ is refused.
        if (documents_->flavour() != pkg_->flavour) return part_error(name, "mixes the XPS and OpenXPS forms");
        auto seq = make_sequence(zp->name, pkg_->flavour);
        if (auto s = pkg_->finish_part(name, seq.get()); !s) return s.error();
        // This comes after finish_part, which may have set the package's own ticket, so that the
        // job's ticket is the one set last.
        if (pkg_->sequence_ticket) {
          const auto& ticket_name = pkg_->sequence_ticket_name;
          if (auto s = pkg_->scan(ticket_name, *pkg_->sequence_ticket, nullptr); !s) return s.error();
          // Made directly and not through resource(), because this ticket is not in the archive
          // and the content types part knows nothing of it. The type therefore comes from the
          // package's form.
          auto part = make_resource(PartKind::PrintTicket, ticket_name, pkg_->sequence_ticket,
                                    default_content_type(PartKind::PrintTicket, pkg_->flavour), pkg_->errors);
          ComPtr<IPartPrintTicket> ticket;
          if (FAILED(part.query(ticket))) return part_error(ticket_name, "is no PrintTicket");
          seq->SetPrintTicket(ticket.get());
        }
        step_ = Step::Document;
        return ComPtr<IUnknown>(seq);
      }
      case Step::Document: {
        auto next = documents_->next();
        if (!next) return next.error();
        // The outer result tells of a reading error, the inner optional of the end of the list;
        // both have to be tested before the name is taken.
        if (!*next) {
          if (document_count_ == 0) return part_error(pkg_->sequence_name, "lists no document");
          step_ = Step::Done;
          return ComPtr<IUnknown>();
        }
        ++document_count_;
        const std::u16string name = std::move(**next);
        auto zp = pkg_->need(name, pkg_->sequence_name);
        if (!zp) return zp.error();
        // Tested before the part is read, so a repeated entry costs no second pass.
        if (auto s = first_listing(*zp->part, name); !s) return s.error();
        if (auto s = pkg_->check_type(name, u"fixeddocument+xml", "a fixed document"); !s) return s.error();
        pages_ = ListingReader::document(pkg_->archive->content(*zp->part), zp->name);
        if (auto s = pages_->start(); !s) return s.error();
        if (pages_->flavour() != pkg_->flavour) return part_error(name, "mixes the XPS and OpenXPS forms");
        // Kept because the pages come in later calls, and a missing page is reported as referred
        // to by this document.
        document_name_ = name;
        auto doc = make_document(zp->name);
        if (auto s = pkg_->finish_part(name, doc.get()); !s) return s.error();
        step_ = Step::Page;
        return ComPtr<IUnknown>(doc);
      }
      case Step::Page: {
        auto next = pages_->next();
        if (!next) return next.error();
        if (!*next) {
          pages_.reset();
          step_ = Step::Document;
          // The end of a page list hands out nothing itself, so the same call goes on to the next
          // document or to the end. The Document step does not call produce(), so this goes one
          // level deep only.
          return produce();
        }
        const std::u16string name = std::move(**next);
        auto zp = pkg_->need(name, document_name_);
        if (!zp) return zp.error();
        if (auto s = first_listing(*zp->part, name); !s) return s.error();
        if (auto s = pkg_->check_type(name, u"fixedpage+xml", "a fixed page"); !s) return s.error();
        ContentPtr content = pkg_->archive->content(*zp->part);
        std::vector<std::u16string> used;
        // The scan has to come before make_page, which takes the content over.
        if (auto s = pkg_->scan(name, *content, &used); !s) return s.error();
        auto page = make_page(zp->name, std::move(content), pkg_->errors);
        std::vector<std::u16string> resources;
        if (auto s = pkg_->finish_part(name, page.get(), &resources); !s) return s.error();
        // Marks where the relationship's names end and the markup's begin. With two required
        // resources and three references, entries 0 and 1 are required and 2 to 4 come from the
        // markup.
        const size_t required = resources.size();
        auto resolved = Package::resolve_all(zp->name, used);
        if (!resolved) return resolved.error();
        resources.insert(resources.end(), resolved->begin(), resolved->end());
        if (auto s = pkg_->attach_page_resources(zp->name, page.get(), std::move(resources), required); !s)
          return s.error();
        return ComPtr<IUnknown>(page);
      }
      case Step::Done: return ComPtr<IUnknown>();
    }
    return ComPtr<IUnknown>();
  }

  // A document or page may be listed once in the whole job.
  Status first_listing(const ZipPart& part, std::u16string_view name) {
    // Compared by index and not by name, so two spellings that find the same part count as one.
    const size_t index = pkg_->archive->index_of(part);
    // Sized on first use. The part at hand means there is at least one, so the vector is not empty
    // afterwards and marks are not lost.
    if (listed_.empty()) listed_.resize(pkg_->archive->part_count());
    if (listed_[index]) return part_error(name, "is listed twice");
    listed_[index] = true;
    return {};
  }

  std::mutex mu_;
  std::unique_ptr<Package> pkg_;
  Step step_ = Step::Package;
  HRESULT failed_ = S_OK;
  std::unique_ptr<ListingReader> documents_;
  size_t document_count_ = 0;
  std::unique_ptr<ListingReader> pages_;
  std::u16string document_name_;
  // Documents and pages share these marks, so a part listed as a document cannot be listed again
  // as a page.
  std::vector<bool> listed_;  // by part index
};

}  // namespace

namespace {

// The directory, the content types and the package relationships.
Result<std::unique_ptr<Package>> open_directory(const std::filesystem::path& path, const PackageLimits& limits,
                                                std::shared_ptr<ErrorRecord> errors) {
  auto pkg = std::make_unique<Package>();
  pkg->errors = errors ? std::move(errors) : std::make_shared<ErrorRecord>();
  auto archive = ZipArchive::open(path, limits);
  if (!archive) return archive.error();
  pkg->archive = std::move(*archive);

  const ZipPart* types = pkg->archive->find(u"/[Content_Types].xml");
  if (!types) return part_error(u"/[Content_Types].xml", "is missing (not a package)");
  auto parsed_types = read_content_types(*pkg->archive->content(*types));
  if (!parsed_types) return parsed_types.error();
  pkg->types = std::move(*parsed_types);

  const ZipPart* root = pkg->archive->find(u"/_rels/.rels");
  if (!root) return part_error(u"/_rels/.rels", "is missing (not a package)");
  auto rels = read_relationships(*pkg->archive->content(*root), u"/_rels/.rels", u"/");
  if (!rels) return rels.error();
  for (const auto& rel : *rels) {
    if (short_type(rel.type) != u"fixedrepresentation") continue;
    // The loop runs through all relationships to get here: a second sequence is refused even if it
    // names the same part as the first.
    if (!pkg->sequence_name.empty()) return part_error(u"/_rels/.rels", "names two fixed document sequences");
    if (rel.external) return part_error(u"/_rels/.rels", "the fixed document sequence lies outside the package");
    pkg->sequence_name = rel.target;
    // short_type matched one of the two bases, so what is not OpenXPS must be the XPS form.
    pkg->flavour = rel.type.starts_with(kOxpsRelationshipBase) ? Flavour::OpenXps : Flavour::Xps2005;
  }
  if (pkg->sequence_name.empty()) return part_error(u"/_rels/.rels", "names no fixed document sequence (not XPS)");
  pkg->package_rels = std::move(*rels);
  return pkg;
}

}  // namespace

// Success only means that the directory, content types and package relationships were readable.
// Trouble in the sequence, a document or a page shows later, from GetXpsPart.
Result<ComPtr<IXpsDocumentProvider>> open_package(const std::filesystem::path& path, const PackageLimits& limits,
                                                  std::shared_ptr<ErrorRecord> errors, PackageInfo* info,
                                                  std::optional<std::vector<std::byte>> sequence_ticket) {
  auto opened = open_directory(path, limits, std::move(errors));
  if (!opened) return opened.error();
  auto pkg = std::move(*opened);
  if (sequence_ticket) {
    // A name of its own: the package's parts, its own ticket among them,
    // may still be used by its documents and pages.
    std::u16string name = u"/Metadata/Job_PT.xml";
    // Tries Job_PT.xml, then Job_PT_1.xml, Job_PT_2.xml and so on until the archive has no part of
    // that name.
    for (unsigned n = 1; pkg->archive->find(name); ++n) name = u"/Metadata/Job_PT_" + to_utf16(std::to_string(n)) + u".xml";
    pkg->sequence_ticket_name = std::move(name);
    // The ticket's markup is not checked yet; that happens in the Sequence step.
    pkg->sequence_ticket = memory_content(std::move(*sequence_ticket));
  }
  // Must be filled before the package is moved into the provider below. On failure info is left
  // untouched.
  if (info) {
    info->flavour = pkg->flavour;
    info->sequence_name = pkg->sequence_name;
    info->items = pkg->archive->item_count();
  }
  return ComPtr<IXpsDocumentProvider>(make_com<Provider>(std::move(pkg)));
}

// Gives the bytes of the first internal PrintTicket of the sequence, or nullopt when it has none.
// No provider is made and no document or page is read.
Result<std::optional<std::vector<std::byte>>> read_sequence_ticket(const std::filesystem::path& path,
                                                                   const PackageLimits& limits) {
  auto opened = open_directory(path, limits, nullptr);
  if (!opened) return opened.error();
  Package& pkg = **opened;
  auto rels = pkg.relationships_of(pkg.sequence_name);
  if (!rels) return rels.error();
  for (const auto& rel : *rels) {
    if (short_type(rel.type) != u"printticket" || rel.external) continue;
    auto zp = pkg.need(rel.target, pkg.sequence_name);
    if (!zp) return zp.error();
    ContentPtr content = pkg.archive->content(*zp->part);
    if (auto s = pkg.scan(zp->name, *content, nullptr); !s) return s.error();
    // A second reader, since the scan read its own to the end. The bytes are gathered only after
    // the whole ticket has passed the check.
    auto reader = content->open();
    if (!reader) return reader.error();
    std::vector<std::byte> bytes;
    for (;;) {
      const size_t at = bytes.size();
      bytes.resize(at + kCopyChunk);
      auto got = (*reader)->read({bytes.data() + at, kCopyChunk});
      if (!got) return got.error();
      // Trimmed to what was really read before the end is tested, so the last, empty read leaves
      // no padding. With 300 bytes held and 50 read, the size goes to 300 plus a chunk and back to
      // 350.
      bytes.resize(at + *got);
      if (*got == 0) break;
    }
    return std::optional(std::move(bytes));
  }
  return std::optional<std::vector<std::byte>>();
}

}  // namespace platform::xps
