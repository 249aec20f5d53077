// The package's own markup, read with libxml2's pull reader from a part's
// content (no tree, no DTD, no entities, no network): content types,
// relationships, the fixed document sequence and fixed documents. And a
// well-formedness check that markup is fed through as it is copied. Both
// take markup in any encoding XML allows for XPS, told from its first bytes
// as the DOM and the SAX reader tell it (platform/xml/markup_decoder.h).
#pragma once

#include "content.h"

#include <platform/xps_package.h>

#include <map>
#include <string>
#include <vector>

namespace platform::xps {

struct ContentTypes {
  std::map<std::u16string, std::u16string> defaults;   // by lower-case extension
  std::map<std::u16string, std::u16string> overrides;  // by part_key
  // Empty when the part has none.
  std::u16string of(std::u16string_view part_name) const;
};
Result<ContentTypes> read_content_types(const Content& content);

struct Relationship {
  std::u16string id;
  std::u16string type;
  std::u16string target;  // a checked part name, or the external URI
  bool external = false;
};
// source: the part whose relationships these are ("/" for the package).
Result<std::vector<Relationship>> read_relationships(const Content& content, std::u16string_view rels_name,
                                                     std::u16string_view source);

// The documents of a sequence or the pages of a document (resolved part
// names), one at a time as the listing is read: a document of many thousand
// pages is never held whole.
class ListingReader {
 public:
  static std::unique_ptr<ListingReader> sequence(ContentPtr content, std::u16string name);
  static std::unique_ptr<ListingReader> document(ContentPtr content, std::u16string name);
  ~ListingReader();
  ListingReader(const ListingReader&) = delete;
  ListingReader& operator=(const ListingReader&) = delete;

  // Reads up to the root element and checks it; flavour() is known after.
  Status start();
  // The form the root element's namespace tells.
  Flavour flavour() const;
  // The next part listed; nullopt after the last.
  Result<std::optional<std::u16string>> next();

 private:
  struct Impl;
  explicit ListingReader(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Well-formedness of markup fed in pieces; the document is never built. It
// can also gather the parts that fixed page markup uses, as written
// (relative or absolute, each once): fonts, images, remote resource
// dictionaries and colour profiles. One check serves part after part.
class MarkupCheck {
 public:
  // Ready for start().
  MarkupCheck();
  // Started for part_name, gathering nothing.
  explicit MarkupCheck(std::u16string part_name);
  ~MarkupCheck();
  MarkupCheck(const MarkupCheck&) = delete;
  MarkupCheck& operator=(const MarkupCheck&) = delete;

  // Begins the markup of another part, in whatever encoding its first
  // bytes tell.
  void start(std::u16string part_name, bool gather_references);
  Status feed(std::span<const std::byte> bytes);
  Status finish();
  // What the markup fed since start() refers to.
  std::vector<std::u16string> references() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

inline constexpr std::u16string_view kXpsNamespace = u"http://schemas.microsoft.com/xps/2005/06";
inline constexpr std::u16string_view kOxpsNamespace = u"http://schemas.openxps.org/oxps/v1.0";
// Relationship types of each form: the base followed by a short name
// ("fixedrepresentation", "printticket", "required-resource").
inline constexpr std::u16string_view kXpsRelationshipBase = u"http://schemas.microsoft.com/xps/2005/06/";
inline constexpr std::u16string_view kOxpsRelationshipBase = u"http://schemas.openxps.org/oxps/v1.0/";
inline constexpr std::u16string_view kThumbnailRelationship =
    u"http://schemas.openxmlformats.org/package/2006/relationships/metadata/thumbnail";

}  // namespace platform::xps
