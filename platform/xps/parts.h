// The part objects of the pipeline: the package, the fixed document
// sequence, fixed documents, fixed pages and the resource parts. The package
// reader makes them over the package's content; GetNewEmptyPart makes them
// empty for a filter to fill. All of them carry a PartRecord, which the
// package writer reads for what the interfaces do not say (relationships the
// filters never see, content types).
#pragma once

#include "content.h"

#include <platform/xps.h>
#include <platform/xps_package.h>

#include <string>
#include <vector>

namespace platform::xps {

enum class PartKind {
  Package,
  Sequence,
  Document,
  Page,
  PrintTicket,
  Font,
  Image,
  ColorProfile,
  ResourceDictionary,
  Thumbnail,
  Other,
};

// A relationship of a part that the interfaces do not carry (core
// properties, story fragments, signatures, links): written back as it came.
struct ExtraRelationship {
  std::u16string type;
  std::u16string target;     // for an external target
  ComPtr<IPartBase> part;    // for a part of the package
};

// Our own id, so the writer can find the record behind an interface.
inline constexpr IID IID_PartRecord = {
    0x6C1E5F3A, 0x92D4, 0x4B7E, {0x8A, 0x31, 0x5D, 0x0B, 0x77, 0xE2, 0x19, 0xC4}};

class PartRecord {
 public:
  PartRecord(PartKind kind, std::u16string uri);
  virtual ~PartRecord() = default;
  PartKind kind() const { return kind_; }
  const std::u16string& uri() const { return uri_; }
  // Tells part objects apart without holding them: no two records ever
  // made in the process share a serial.
  uint64_t serial() const { return serial_; }
  // The part's bytes, for parts that have content.
  virtual ContentPtr content() const { return nullptr; }

  std::u16string content_type() const;
  void set_content_type(std::u16string type);
  // The relationship type a part of kind Other was reached by.
  std::u16string relationship_type() const;
  void set_relationship_type(std::u16string type);
  std::vector<ExtraRelationship> extras() const;
  void add_extra(ExtraRelationship r);

 protected:
  mutable std::mutex mu_;

 private:
  const PartKind kind_;
  const std::u16string uri_;
  const uint64_t serial_;
  std::u16string content_type_;
  std::u16string relationship_type_;
  std::vector<ExtraRelationship> extras_;
};

// The record behind a part made here, or null for a part a filter made itself.
PartRecord* part_record(IUnknown* part);

// Makers. uri must be a checked part name.
ComPtr<IXpsDocument> make_package_part();
ComPtr<IFixedDocumentSequence> make_sequence(std::u16string uri, Flavour flavour);
ComPtr<IFixedDocument> make_document(std::u16string uri);
ComPtr<IFixedPage> make_page(std::u16string uri, ContentPtr content, std::shared_ptr<ErrorRecord> errors);
// Resources, tickets and other parts; font_options applies to fonts.
ComPtr<IPartBase> make_resource(PartKind kind, std::u16string uri, ContentPtr content, std::u16string content_type,
                                std::shared_ptr<ErrorRecord> errors, EXpsFontOptions font_options = FONT_OPTION_NORMAL);

// The default content type of a kind.
std::u16string default_content_type(PartKind kind, Flavour flavour);

}  // namespace platform::xps
