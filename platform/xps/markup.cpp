/*
 * Reads the XML listings of a package and checks markup for well-formedness, both through libxml2
 * and a MarkupDecoder that turns the part's bytes into UTF-8. On the pull side, PullReader lets
 * libxml2 ask for bytes through a callback; content types, relationships and ListingReader use it
 * and pick elements by depth, the root at 0 and its entries at 1. On the push side, MarkupCheck is
 * started for a part, fed its bytes and then finished, keeping error state and gathered references
 * but no tree. A document type declaration is an error on both sides.
 */
#include "markup.h"

#include "part_names.h"

#include <platform/text.h>
#include <platform/utf8.h>

#include "../xml/markup_decoder.h"
#include "../xml/parser_start.h"

#include <cstring>
#include <utility>

namespace platform::xps {

namespace {

namespace xml = platform::xml;

constexpr std::u16string_view kRelsNamespace = u"http://schemas.openxmlformats.org/package/2006/relationships";
constexpr std::u16string_view kTypesNamespace = u"http://schemas.openxmlformats.org/package/2006/content-types";

Error markup_error(std::u16string_view part, const std::string& what) {
  return part_error(part, what, XML_E_PARSE);
}

// Keeps in kept the first error libxml2 reports (warnings aside), as
// "line N: message".
void keep_first_error(std::string& kept, const xmlError* error, const char* fallback) {
  if (!kept.empty() || !error || error->level < XML_ERR_ERROR) return;
  // libxml2 ends its messages with a newline, which would otherwise stand in the middle of the
  // composed error text.
  std::string msg = error->message ? error->message : fallback;
  while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
  kept = "line " + std::to_string(error->line) + ": " + msg;
}

std::u16string text_of(const xmlChar* s) {
  return s ? to_utf16(reinterpret_cast<const char*>(s)) : std::u16string();
}

// libxml2's pull reader costs far more to make than to read a page's
// relationships with: each thread keeps the one it used last, and the next
// part's reader is that one set up again.
class SpareReader {
 public:
  ~SpareReader() {
    if (reader_) xmlFreeTextReader(reader_);
  }
  // Hands over ownership and leaves the slot empty, so a second PullReader alive on the same
  // thread makes a reader of its own instead of sharing this one.
  xmlTextReaderPtr take() { return std::exchange(reader_, nullptr); }
  // Kept when there is none yet, else freed.
  void give_back(xmlTextReaderPtr reader) {
    if (reader_) {
      xmlFreeTextReader(reader);
      return;
    }
    reader_ = reader;
  }

 private:
  xmlTextReaderPtr reader_ = nullptr;
};
thread_local SpareReader spare_reader;

// A pull reader over a part's content, fed through the decoder; the first
// parse error is kept.
class PullReader {
 public:
  // A constructor cannot return an error, so a failed open is kept in open_error_ and a reader
  // that could not be made stays null; next() reports both.
  PullReader(const Content& content, std::u16string_view name) : name_(name) {
    auto r = content.open();
    if (!r) {
      open_error_ = r.error();
      return;
    }
    source_ = std::move(*r);
    reader_ = spare_reader.take();
    // A spare that cannot be set up again is freed and replaced by a new one below. Either way
    // libxml2 holds the address of this object, which must therefore not move while the reader is
    // in use.
    if (reader_ && !xml::restart_pull_reader(reader_, &PullReader::read_cb, this, XML_PARSE_NOBLANKS)) {
      xmlFreeTextReader(reader_);
      reader_ = nullptr;
    }
    if (!reader_) reader_ = xml::start_pull_reader(&PullReader::read_cb, this, XML_PARSE_NOBLANKS);
    if (reader_) xmlTextReaderSetStructuredErrorHandler(reader_, &PullReader::error_cb, this);
  }
  ~PullReader() {
    if (!reader_) return;
    // Nothing of this part stays with the reader: its input and handler
    // point at this object.
    xmlTextReaderSetStructuredErrorHandler(reader_, nullptr, nullptr);
    xmlTextReaderClose(reader_);
    spare_reader.give_back(reader_);
  }

  // 1 with a node, 0 at the end, an error otherwise.
  Result<bool> next() {
    // An Error member counts as set when its message is not empty; both start out with an empty
    // one.
    if (!open_error_.message.empty()) return open_error_;
    if (!read_error_.message.empty()) return read_error_;  // met while the reader started
    if (!reader_) return Error{E_OUTOFMEMORY, "xps: cannot make an XML reader"};
    const int rc = xmlTextReaderRead(reader_);
    // When the read callback fails, libxml2 sees just -1. The real cause is in read_error_, so it
    // is looked at before rc and whatever rc says.
    if (!read_error_.message.empty()) return read_error_;
    if (rc < 0) return markup_error(name_, parse_message_.empty() ? "markup is not well-formed" : parse_message_);
    if (rc == 0) return false;
    // The declaration comes before the root element, so refusing it here ends the reading before
    // any element is handled.
    if (xmlTextReaderNodeType(reader_) == XML_READER_TYPE_DOCUMENT_TYPE)
      return markup_error(name_, "has a document type declaration (not allowed)");
    return true;
  }
  // True for start tags and empty elements; an end tag is a node of another type, so an element is
  // not seen twice.
  bool is_element() const { return xmlTextReaderNodeType(reader_) == XML_READER_TYPE_ELEMENT; }
  int depth() const { return xmlTextReaderDepth(reader_); }
  std::u16string local_name() const { return text_of(xmlTextReaderConstLocalName(reader_)); }
  std::u16string namespace_uri() const { return text_of(xmlTextReaderConstNamespaceUri(reader_)); }
  // Gives nullopt for a missing attribute and an empty string for an empty one. libxml2 returns a
  // copy that the caller owns, hence the xmlFree.
  std::optional<std::u16string> attribute(const char* name) const {
    xmlChar* v = xmlTextReaderGetAttribute(reader_, reinterpret_cast<const xmlChar*>(name));
    if (!v) return std::nullopt;
    std::u16string out = text_of(v);
    xmlFree(v);
    return out;
  }

 private:
  static constexpr size_t kRawChunk = 16 * 1024;

  // Gives libxml2 up to len bytes and keeps the rest for the next call: with 16000 decoded bytes
  // and a len of 4000, 12000 stay in pending_. A return of 0 means the end of input, -1 a failure.
  static int read_cb(void* ctx, char* buffer, int len) {
    auto* self = static_cast<PullReader*>(ctx);
    if (auto s = self->refill(); !s) {
      self->read_error_ = s.error();
      return -1;
    }
    const size_t n = std::min(self->pending_.size(), static_cast<size_t>(std::max(len, 0)));
    if (n) std::memcpy(buffer, self->pending_.data(), n);
    self->pending_.remove_prefix(n);
    return static_cast<int>(n);
  }
  // Decoded text in pending_ unless the part has ended. pending_ points into
  // raw_ or the decoder, neither of which changes before it is used up.
  Status refill() {
    // Loops because a chunk may decode to no text yet; handing libxml2 0 bytes at that point would
    // end the document early.
    while (pending_.empty() && !ended_) {
      if (!raw_) raw_ = std::make_unique_for_overwrite<std::byte[]>(kRawChunk);
      auto got = source_->read({raw_.get(), kRawChunk});
      if (!got) return got.error();
      auto text = *got == 0 ? decoder_.finish() : decoder_.feed({raw_.get(), *got});
      if (!text) return part_error(name_, text.error().message, text.error().code);
      // Set only after finish() has succeeded, and pending_ may still hold its last text. Once
      // that is used up, the loop is not entered again and the source is not read past its end.
      ended_ = *got == 0;
      pending_ = *text;
    }
    return {};
  }
  static void error_cb(void* ctx, xmlErrorPtr error) {
    keep_first_error(static_cast<PullReader*>(ctx)->parse_message_, error, "markup is not well-formed");
  }

  std::u16string name_;
  std::unique_ptr<ContentReader> source_;
  std::unique_ptr<std::byte[]> raw_;
  xml::MarkupDecoder decoder_;
  std::string_view pending_;
  bool ended_ = false;
  xmlTextReaderPtr reader_ = nullptr;
  Error open_error_{S_OK, ""};
  Error read_error_{S_OK, ""};
  std::string parse_message_;
};

// Runs the reader over the whole document; on_element sees every element.
template <class F>
Status walk(PullReader& r, std::u16string_view name, F&& on_element) {
  bool any = false;
  for (;;) {
    auto more = r.next();
    if (!more) return more.error();
    if (!*more) break;
    if (!r.is_element()) continue;
    any = true;
    // An error from on_element ends the walk at once. Otherwise reading goes on to the end, so
    // markup that breaks after the last useful entry still fails the part.
    if (auto s = on_element(); !s) return s;
  }
  if (!any) return markup_error(name, "has no root element");
  return {};
}

Status expect_root(PullReader& r, std::u16string_view name, std::u16string_view local,
                   std::initializer_list<std::u16string_view> namespaces) {
  // The reader must stand on the root element. Names are compared by local name and namespace URI,
  // so the prefix a producer chose does not matter.
  if (r.local_name() != local) return markup_error(name, "root element is not " + to_utf8(local));
  const auto ns = r.namespace_uri();
  for (auto n : namespaces)
    if (ns == n) return {};
  return markup_error(name, "root element " + to_utf8(local) + " is in an unknown namespace");
}

}  // namespace

// An Override for the part wins over the Default for its extension; with neither, the result is an
// empty string. Overrides are stored under part_key(), so the lookup has to go through it as well.
std::u16string ContentTypes::of(std::u16string_view part_name) const {
  if (auto it = overrides.find(part_key(part_name)); it != overrides.end()) return it->second;
  if (auto it = defaults.find(extension_of(part_name)); it != defaults.end()) return it->second;
  return {};
}

Result<ContentTypes> read_content_types(const Content& content) {
  constexpr std::u16string_view name = u"/[Content_Types].xml";
  PullReader r(content, name);
  ContentTypes out;
  const Status s = walk(r, name, [&]() -> Status {
    if (r.depth() == 0) return expect_root(r, name, u"Types", {kTypesNamespace});
    // Deeper elements are passed over, as are elements at depth 1 other than Default and Override.
    if (r.depth() != 1) return {};
    const auto local = r.local_name();
    auto type = r.attribute("ContentType");
    if (local == u"Default") {
      auto ext = r.attribute("Extension");
      if (!ext || !type) return markup_error(name, "Default without Extension or ContentType");
      // emplace() keeps the existing entry and reports false, so a second entry with the same key
      // is an error and not a silent choice between two types.
      if (!out.defaults.emplace(part_key(*ext), *type).second)
        return markup_error(name, "two Default entries for \"" + to_utf8(*ext) + "\"");
    } else if (local == u"Override") {
      auto part = r.attribute("PartName");
      if (!part || !type) return markup_error(name, "Override without PartName or ContentType");
      // The name is checked before it becomes a key, so overrides holds no entry for a name that
      // check_part_name() refuses.
      if (auto c = check_part_name(*part); !c) return part_error(name, c.error().message, c.error().code);
      if (!out.overrides.emplace(part_key(*part), *type).second)
        return markup_error(name, "two Override entries for \"" + to_utf8(*part) + "\"");
    }
    return {};
  });
  if (!s) return s.error();
  return out;
}

Result<std::vector<Relationship>> read_relationships(const Content& content, std::u16string_view rels_name,
                                                     std::u16string_view source) {
  PullReader r(content, rels_name);
  std::vector<Relationship> out;
  const Status s = walk(r, rels_name, [&]() -> Status {
    if (r.depth() == 0) return expect_root(r, rels_name, u"Relationships", {kRelsNamespace});
    if (r.depth() != 1 || r.local_name() != u"Relationship") return {};
    Relationship rel;
    auto id = r.attribute("Id");
    auto type = r.attribute("Type");
    auto target = r.attribute("Target");
    if (!id || !type || !target) return markup_error(rels_name, "Relationship without Id, Type or Target");
    // Ids are compared exactly as written, against the relationships read so far.
    for (const auto& other : out)
      if (other.id == *id) return markup_error(rels_name, "two relationships with the Id \"" + to_utf8(*id) + "\"");
    rel.id = *id;
    rel.type = *type;
    const auto mode = r.attribute("TargetMode");
    if (mode && *mode == u"External") {
      rel.external = true;
      // An external target is kept as written, as it names no part of the package.
      rel.target = *target;
    } else {
      // Any other target is resolved against the source part, so rel.target holds a part name and
      // not the reference from the markup. One that does not resolve fails the whole part.
      auto name = resolve_reference(source == u"/" ? u"/" : source, *target);
      if (!name) return part_error(rels_name, name.error().message, name.error().code);
      rel.target = std::move(*name);
    }
    out.push_back(std::move(rel));
    return {};
  });
  if (!s) return s.error();
  return out;
}

struct ListingReader::Impl {
  // The parameters share the members' names. By the time reader is made they have been moved from,
  // so this-> is needed to reach the members that now hold the values.
  Impl(ContentPtr content, std::u16string name, std::u16string_view root, std::u16string_view child)
      : content(std::move(content)), name(std::move(name)), reader(*this->content, this->name), root(root),
        child(child) {}
  ContentPtr content;  // read by reader
  std::u16string name;
  // Must stay declared after content and name: members are made in this order, and the reader
  // opens the content in its constructor.
  PullReader reader;
  // Views of string literals, which live as long as the program.
  std::u16string_view root, child;
  Flavour flavour = Flavour::Xps2005;
  bool started = false;
};

ListingReader::ListingReader(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because destroying impl_ needs the complete Impl type.
ListingReader::~ListingReader() = default;

std::unique_ptr<ListingReader> ListingReader::sequence(ContentPtr content, std::u16string name) {
  return std::unique_ptr<ListingReader>(new ListingReader(
      std::make_unique<Impl>(std::move(content), std::move(name), u"FixedDocumentSequence", u"DocumentReference")));
}

std::unique_ptr<ListingReader> ListingReader::document(ContentPtr content, std::u16string name) {
  return std::unique_ptr<ListingReader>(
      new ListingReader(std::make_unique<Impl>(std::move(content), std::move(name), u"FixedDocument", u"PageContent")));
}

Flavour ListingReader::flavour() const { return impl_->flavour; }

// Reads up to the root element, checks it and takes the flavour from its namespace. Once that has
// succeeded, further calls do nothing, so next() can begin with it every time. Until then
// flavour() gives the default, Xps2005.
Status ListingReader::start() {
  Impl& m = *impl_;
  while (!m.started) {
    auto more = m.reader.next();
    if (!more) return more.error();
    if (!*more) return markup_error(m.name, "has no root element");
    if (!m.reader.is_element()) continue;
    if (auto s = expect_root(m.reader, m.name, m.root, {kXpsNamespace, kOxpsNamespace}); !s) return s;
    // expect_root() let just two namespaces through, so a root that is not in the OpenXPS one is
    // in the other.
    m.flavour = m.reader.namespace_uri() == kOxpsNamespace ? Flavour::OpenXps : Flavour::Xps2005;
    m.started = true;
  }
  return {};
}

Result<std::optional<std::u16string>> ListingReader::next() {
  if (auto s = start(); !s) return s.error();
  Impl& m = *impl_;
  for (;;) {
    auto more = m.reader.next();
    if (!more) return more.error();
    // An empty optional marks the end of the listing, apart from an error. It is reached only
    // after the rest of the markup has been read, so damage behind the last entry shows up as an
    // error first.
    if (!*more) return std::optional<std::u16string>();
    if (!m.reader.is_element() || m.reader.depth() != 1 || m.reader.local_name() != m.child) continue;
    auto source = m.reader.attribute("Source");
    if (!source || source->empty()) return markup_error(m.name, to_utf8(m.child) + " without Source");
    // References are relative to the listing itself, so its own part name is the base.
    auto target = resolve_reference(m.name, *source);
    if (!target) return part_error(m.name, target.error().message, target.error().code);
    return std::optional<std::u16string>(std::move(*target));
  }
}

namespace {

// The text of an attribute value as SAX2 hands it over: character references
// and the predefined entities may still stand in it.
std::string decode_value(std::string_view raw) {
  // Decodes in one pass and does not look at its own output again: "&amp;lt;" becomes "&lt;",
  // since the scan goes on behind the first semicolon and copies "lt;" as it stands.
  std::string out;
  out.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    // An ampersand with no semicolon after it is copied like any other character.
    const size_t semi = raw[i] == '&' ? raw.find(';', i) : std::string_view::npos;
    if (semi == std::string_view::npos) {
      out += raw[i];
      continue;
    }
    const std::string_view ref = raw.substr(i + 1, semi - i - 1);
    static constexpr std::pair<std::string_view, char> kNamed[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    bool done = false;
    for (const auto& [name, c] : kNamed)
      if (ref == name) {
        out += c;
        done = true;
      }
    if (!done && ref.size() > 1 && ref[0] == '#') {
      const bool hex = ref[1] == 'x';
      uint32_t cp = 0;
      // At least one digit must follow "#" or "#x". For "&#x41;" the digits 4 and 1 take cp to 4
      // and then to 65, which is "A".
      bool ok = ref.size() > (hex ? 2u : 1u);
      for (char c : ref.substr(hex ? 2 : 1)) {
        const int d = c >= '0' && c <= '9' ? c - '0'
                      : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                    : -1;
        // Testing cp before each multiplication keeps it within 32 bits: at most 0x10FFFF * 16 +
        // 15. The last digit may still take it past the limit, which the check after the loop
        // catches.
        if (d < 0 || cp > 0x10FFFF) ok = false;
        if (!ok) break;
        cp = cp * (hex ? 16 : 10) + static_cast<uint32_t>(d);
      }
      // Surrogate values are no characters of their own and have no valid UTF-8 form.
      if (ok && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF)) {
        utf8_append(out, cp);
        done = true;
      }
    }
    if (!done) {
      // For an unknown or bad reference just the ampersand is copied; the scan goes on with the
      // next character, so the text comes out as written.
      out += raw[i];
      continue;
    }
    // Leaves i on the semicolon, which the loop's own increment then passes.
    i = semi;
  }
  return out;
}

bool is_page_namespace(std::string_view uri) {
  return uri == "http://schemas.microsoft.com/xps/2005/06" || uri == "http://schemas.openxps.org/oxps/v1.0";
}

}  // namespace

struct MarkupCheck::Impl {
  std::u16string name;
  xmlSAXHandler sax{};
  xmlParserCtxtPtr ctxt = nullptr;
  xml::MarkupDecoder decoder;
  std::string message;
  bool doctype = false;
  bool gather = false;
  std::vector<std::string> references;  // as written, each once

  // SAX callbacks get the user data the context was made with: this.
  static void on_subset(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
    auto* self = static_cast<Impl*>(ctx);
    // Stopping the parser does not say why; this flag lets failure() name the cause.
    self->doctype = true;
    xmlStopParser(self->ctxt);
  }
  static void on_error(void* ctx, xmlErrorPtr error) {
    keep_first_error(static_cast<Impl*>(ctx)->message, error, "not well-formed");
  }
  // Attributes come as five pointers each: local name, prefix, URI, value
  // start and value end.
  static void on_element(void* ctx, const xmlChar* local, const xmlChar*, const xmlChar* uri, int, const xmlChar**,
                         int count, int, const xmlChar** attributes) {
    auto* self = static_cast<Impl*>(ctx);
    // uri is null for an element in no namespace, and elements of other vocabularies are ignored
    // even if their names match.
    if (!self->gather || !uri || !is_page_namespace(reinterpret_cast<const char*>(uri))) return;
    const std::string_view element(reinterpret_cast<const char*>(local));
    for (int i = 0; i < count; ++i) {
      // The third attribute, i = 2, starts at index 10.
      const xmlChar* const* a = attributes + 5 * i;
      if (a[2]) continue;  // the names that hold parts are in no namespace
      const std::string_view attribute(reinterpret_cast<const char*>(a[0]));
      // The value is not null-terminated; its length comes from the two pointers, which point into
      // the parser's data, so add() must copy what it keeps.
      const std::string_view value(reinterpret_cast<const char*>(a[3]), static_cast<size_t>(a[4] - a[3]));
      if ((element == "Glyphs" && attribute == "FontUri") ||
          (element == "ResourceDictionary" && attribute == "Source")) {
        self->add(value);
      } else if (element == "ImageBrush" && attribute == "ImageSource") {
        self->add_image_source(value);
      } else if (value.starts_with("ContextColor ")) {
        // "ContextColor <profile> <channels...>" in any colour.
        const std::string_view rest = trim(value.substr(13));
        // "ContextColor /p.icc 1.0,0.5" leaves "/p.icc 1.0,0.5" after the 13 characters of the
        // prefix, and the part up to the space is "/p.icc". Without a space, find() gives npos and
        // the whole rest is taken.
        self->add(rest.substr(0, rest.find(' ')));
      }
    }
  }

  // Pages name one font hundreds of times: a reference met before costs a
  // comparison, not a copy.
  void add(std::string_view raw) {
    // Compares the text as written, so one reference spelled with "&amp;" and again with "&#38;"
    // is kept twice. Blank values are dropped.
    const std::string_view trimmed = trim(raw);
    if (trimmed.empty()) return;
    for (const auto& r : references)
      if (r == trimmed) return;
    references.emplace_back(trimmed);
  }
  // An image, or "{ColorConvertedBitmap <image> <profile>}".
  void add_image_source(std::string_view value) {
    const std::string_view v = trim(value);
    constexpr std::string_view kConverted = "{ColorConvertedBitmap ";
    if (!v.starts_with(kConverted) || !v.ends_with('}')) {
      add(v);
      return;
    }
    // The prefix ends in a space, so the closing brace is a character of its own and the length
    // cannot go below zero.
    std::string_view rest = v.substr(kConverted.size(), v.size() - kConverted.size() - 1);
    // For "/i.png /p.icc" the first round adds "/i.png" and leaves " /p.icc"; the second trims
    // that, adds "/p.icc" and leaves nothing. The image and its profile both count as references.
    while (!(rest = trim(rest)).empty()) {
      const size_t space = rest.find(' ');
      add(rest.substr(0, space));
      rest = space == std::string_view::npos ? std::string_view() : rest.substr(space);
    }
  }
  static std::string_view trim(std::string_view s) { return platform::trim(s, " \t\r\n"); }

  // A piece of UTF-8 (at most 1.5 MiB: a MiB of UTF-16 made larger).
  Status parse(std::string_view text, bool last) {
    // An empty piece is skipped unless it is the last: that call must be made even without text,
    // as its flag tells libxml2 to check that the document is complete.
    if (!text.empty() || last) xmlParseChunk(ctxt, text.data(), static_cast<int>(text.size()), last ? 1 : 0);
    if (doctype || !ctxt->wellFormed) return failure();
    return {};
  }

  Status failure() const {
    // Tested first, so that a message left by the stopped parse does not hide the real cause.
    if (doctype) return markup_error(name, "has a document type declaration (not allowed)");
    return markup_error(name, "markup is not well-formed (" + (message.empty() ? std::string("unknown error") : message) + ")");
  }
};

MarkupCheck::MarkupCheck() : impl_(std::make_unique<Impl>()) {
  // Only structure is checked, and references gathered: nothing is built.
  impl_->sax.initialized = XML_SAX2_MAGIC;
  impl_->sax.internalSubset = &Impl::on_subset;
  impl_->sax.serror = &Impl::on_error;
  impl_->sax.startElementNs = &Impl::on_element;
  // The context may come back null; feed() and finish() then report out of memory. It keeps the
  // address of Impl as user data, which stays the same because Impl lives on the heap.
  impl_->ctxt = xml::start_push_parser(&impl_->sax, impl_.get(), 0);
}

MarkupCheck::MarkupCheck(std::u16string part_name) : MarkupCheck() { start(std::move(part_name), false); }

MarkupCheck::~MarkupCheck() {
  if (impl_->ctxt) xmlFreeParserCtxt(impl_->ctxt);
}

// Call before each part: clears the name, errors, references and decoder state of the one before,
// and sets the same parser context up again instead of making a new one.
void MarkupCheck::start(std::u16string part_name, bool gather_references) {
  impl_->name = std::move(part_name);
  impl_->message.clear();
  impl_->doctype = false;
  impl_->gather = gather_references;
  impl_->references.clear();
  impl_->decoder.reset();
  if (impl_->ctxt) xml::restart_push_parser(impl_->ctxt, 0);
}

std::vector<std::u16string> MarkupCheck::references() const {
  std::vector<std::u16string> out;
  out.reserve(impl_->references.size());
  // References are gathered undecoded and decoded here, once for each distinct text instead of at
  // each use. They keep the order in which they were first met.
  for (const auto& r : impl_->references) out.push_back(to_utf16(decode_value(r)));
  return out;
}

Status MarkupCheck::feed(std::span<const std::byte> bytes) {
  if (!impl_->ctxt) return Error{E_OUTOFMEMORY, "xps: cannot make an XML parser"};
  while (!bytes.empty()) {
    // Pieces of at most 1 MiB keep the decoded text within the int length that xmlParseChunk
    // takes: 2.5 MiB go in as 1, 1 and 0.5 MiB.
    const size_t n = std::min<size_t>(bytes.size(), 1 << 20);
    auto text = impl_->decoder.feed(bytes.first(n));
    if (!text) return part_error(impl_->name, text.error().message, text.error().code);
    // The text is parsed before the decoder is fed again, so the view it returned is still good.
    if (auto s = impl_->parse(*text, false); !s) return s;
    bytes = bytes.subspan(n);
  }
  return {};
}

// Must follow the last feed(): a missing end tag or a part with no markup at all comes to light
// only when the parser is told that the input is over.
Status MarkupCheck::finish() {
  if (!impl_->ctxt) return Error{E_OUTOFMEMORY, "xps: cannot make an XML parser"};
  auto text = impl_->decoder.finish();
  if (!text) return part_error(impl_->name, text.error().message, text.error().code);
  return impl_->parse(*text, true);
}

}  // namespace platform::xps
