// The ticket's text rewritten in place through the document's stream view:
// everything before the closing root tag is written back (the root start tag
// gains the private Corvid declaration), so that the caller can append its
// elements and close the root again. The job-event form also drops the job
// elements of an earlier call.
//
// The whole text is read (at most the load's ticket_text_limit, 16 MiB; a
// longer one is left as it is); every ">" of it is written back, and the
// stream ends where the writing ends, so no byte of the old text stays behind
// a shorter new one.
#pragma once

#include "namespace_prefixes.h"

#include <platform/com.h>
#include <platform/result.h>
#include <platform/xml_dom.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The default of PsrenderState::ticket_text_limit.
constexpr size_t kMaxTicketTextBytes = 16u << 20;

// The document's text through its stream view; an error when it cannot be
// read or passes the limit.
Result<std::string> ReadTicketText(const platform::xml::Document& doc);

enum class RemovalKind : int32_t { None = 0, Feature = 1, ParameterInit = 2, Property = 3 };
struct RemovalKey {
  std::string key;  // the element's quoted name and its closing quote: zq:JobName"
  RemovalKind kind = RemovalKind::None;
};
constexpr size_t kMaxRemovalKeys = 2048;

// Flag bits of the job-event splice.
constexpr uint32_t kRemoveUserAuthentication = 0x02;
constexpr uint32_t kRemoveOutputMethod = 0x08;
constexpr uint32_t kRemoveDriverJobId = 0x10;

// The keys of the elements that the job-event export writes anew for flags,
// named with the call's prefixes: always the job name's, the user
// authentication's with 0x02, the output method's with 0x08 and the driver
// job id's with 0x10.
Result<std::vector<RemovalKey>> CollectRemovalKeys(const NamespacePrefixTable& prefixes, uint32_t flags);

// Both write the kept text through out (the ticket's own stream view),
// from its start, finding the root by the call's prefixes; S_OK, or the
// failure that kept them from writing (the ticket then stays as it was).
HRESULT SpliceTicketHead(const NamespacePrefixTable& prefixes, const platform::xml::Document& ticket, IStream* out);
// The same for a document whose root element is root_name
// ("PrintCapabilities").
HRESULT SpliceDocumentHead(const NamespacePrefixTable& prefixes, const platform::xml::Document& doc, IStream* out,
                           std::string_view root_name);
HRESULT SpliceTicketHeadWithRemoval(const NamespacePrefixTable& prefixes, const platform::xml::Document& ticket,
                                    IStream* out, uint32_t flags);
