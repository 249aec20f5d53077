/*
 * Takes the job id and print ticket out of a property collection, edits the ticket as an XML
 * document, and packs it into a new collection. Reading splits the ticket buffer into the bytes
 * before the XML declaration and the XML itself; building joins the two again, so the caller has
 * to keep the prefix between the calls. The option query and the overlay edit work on the loaded
 * document in between.
 */
#include <cpsui/ptprov/xps_ticket_properties.h>

#include <devmode_ticket.h>
#include <print_schema_doc.h>
#include <xd_exception.h>

#include <platform/bstr.h>
#include <platform/memory.h>
#include <platform/text.h>
#include <platform/xml_dom.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace {

constexpr std::string_view kDeclarationStart = "<?";
// Without the namespace prefix's name, this matches a root tag under any prefix; an unprefixed tag
// has no colon and does not match.
constexpr std::string_view kTicketEnd = ":PrintTicket>";

// The ticket's XML: from its declaration through the end of its last closing
// root tag; both searches stay inside the bytes given.
std::optional<std::pair<size_t, size_t>> ticket_span(std::string_view bytes) {
  // Searching for the end from the back passes over an opening root tag that ends in the same
  // text. In "ab<?xml?><p:PrintTicket></p:PrintTicket>" start is 2 and the last match is at 27,
  // giving the span 2 to 40.
  const size_t start = bytes.find(kDeclarationStart);
  const size_t end = bytes.rfind(kTicketEnd);
  if (start == std::string_view::npos || end == std::string_view::npos || end < start)
    return std::nullopt;
  return std::pair{start, end + kTicketEnd.size()};
}

}  // namespace

bool ReadXpsTicketProperties(platform::xml::Document& ticket, const PrintPropertiesCollection* in,
                             DWORD* job, std::vector<std::byte>* prefix) {
  if (!in || !in->propertiesCollection) return false;
  std::optional<DWORD> job_id;
  bool loaded = false;
  // The properties may come in any order, and unknown or unnamed ones are passed over. A known
  // name with the wrong value type ends the read with false.
  for (ULONG i = 0; i < in->numberOfProperties; ++i) {
    const PrintNamedProperty& p = in->propertiesCollection[i];
    if (!p.propertyName) continue;
    const std::u16string_view name(p.propertyName);
    if (name == u"JobIdentifier") {
      if (p.propertyValue.ePropertyType != kPropertyTypeInt32) return false;
      job_id = static_cast<DWORD>(p.propertyValue.value.propertyInt32);
      *job = *job_id;
    } else if (name == u"PrintTicket") {
      if (p.propertyValue.ePropertyType != kPropertyTypeBuffer) return false;
      const auto& blob = p.propertyValue.value.propertyBlob;
      // An empty buffer counts as no ticket: loaded stays as it is, so the result is false unless
      // another PrintTicket property loads.
      if (blob.cbBuf == 0) continue;
      if (!blob.pBuf) return false;
      const std::string_view bytes(static_cast<const char*>(blob.pBuf), blob.cbBuf);
      const auto span = ticket_span(bytes);
      if (!span) return false;
      std::u16string text;
      if (!platform::utf8_to_utf16_strict(bytes.substr(span->first, span->second - span->first),
                                          text))
        return false;
      // A text that does not load leaves the document as it was.
      if (!ticket.loadXML(text)) return false;
      const auto* first = static_cast<const std::byte*>(blob.pBuf);
      // The prefix is replaced only after the XML has loaded, so a failed load leaves the caller's
      // prefix alone. Bytes behind the closing tag are not kept.
      prefix->assign(first, first + span->first);
      loaded = true;
    }
  }
  if (job_id) *job = *job_id;
  return job_id && loaded;
}

PrintPropertiesCollection* BuildXpsTicketProperties(const platform::xml::Document& ticket,
                                                    std::span<const std::byte> prefix) {
  std::string markup = platform::to_utf8(ticket.xml());
  // The host takes the ticket up to its first zero byte.
  markup.resize(std::strlen(markup.c_str()));
  const size_t size = prefix.size() + markup.size();
  // cbBuf is a DWORD, so a larger total could not be stated in the property.
  if (size > 0xFFFFFFFFu) return nullptr;
  constexpr size_t kNameBlock = 48;
  constexpr char16_t kName[] = u"PrintTicket";
  static_assert(sizeof kName <= kNameBlock);
  // GPTR zeroes each block, so fields not set below are 0. All four allocations are tried before
  // one common check, which lets a single loop release whichever succeeded.
  auto* collection =
      static_cast<PrintPropertiesCollection*>(GlobalAlloc(GPTR, sizeof(PrintPropertiesCollection)));
  auto* property = static_cast<PrintNamedProperty*>(GlobalAlloc(GPTR, sizeof(PrintNamedProperty)));
  auto* name = static_cast<char16_t*>(GlobalAlloc(GPTR, kNameBlock));
  // At least one byte is requested even when prefix and markup are both empty; cbBuf still carries
  // the true size, 0.
  auto* bytes = static_cast<std::byte*>(GlobalAlloc(GPTR, std::max<size_t>(size, 1)));
  if (!collection || !property || !name || !bytes) {
    for (void* p : {static_cast<void*>(collection), static_cast<void*>(property),
                    static_cast<void*>(name), static_cast<void*>(bytes)})
      if (p) GlobalFree(p);
    return nullptr;
  }
  std::memcpy(name, kName, sizeof kName);
  std::copy(prefix.begin(), prefix.end(), bytes);
  std::memcpy(bytes + prefix.size(), markup.data(), markup.size());
  property->propertyName = reinterpret_cast<LPWSTR>(name);
  property->propertyValue.ePropertyType = kPropertyTypeBuffer;
  property->propertyValue.value.propertyBlob.cbBuf = static_cast<DWORD>(size);
  property->propertyValue.value.propertyBlob.pBuf = bytes;
  collection->numberOfProperties = 1;
  collection->propertiesCollection = property;
  return collection;
}

bool IsTicketOptionSelected(const platform::xml::Document& ticket, const char16_t* feature,
                            const char16_t* option) {
  try {
    CXDPrintTicketDoc doc(ticket, PrintSchemaUse::Plugin);
    Bstr chosen;
    // Only S_OK counts, so another success code also means not selected. The option name must
    // match exactly, including case.
    return doc.GetFeatureOptionName(feature, chosen.put()) == S_OK && chosen &&
           chosen.view() == option;
  } catch (const CXDException&) {
    return false;
  }
}

HRESULT SetOverlayFileNameParam(platform::xml::Document& ticket, const char16_t* path) {
  return xd_guard([&] {
    CXDPrintTicketDoc doc(ticket, PrintSchemaUse::Plugin);
    constexpr char16_t kFeature[] = u"JobZQdmOverlayFileName";
    // Removal comes before the new nodes are added, so it cannot take them out again. A failing
    // step returns its HRESULT at once, and nothing here undoes the steps before it.
    HRESULT hr = doc.RemoveDevmodeFeature(kFeature);
    if (FAILED(hr)) return hr;
    platform::xml::Node feature, init;
    hr = doc.SetParamInitValue(kFeature, kParamString, path, &feature, &init);
    if (FAILED(hr)) return hr;
    hr = doc.AppendToRoot(feature, TRUE);
    if (FAILED(hr)) return hr;
    return doc.AppendToRoot(init, TRUE);
  });
}
