/*
 * Rewrites single settings of a PrintTicket by taking the old Feature out and appending a new one
 * to the root. The keyword writers share one path: write_keyword turns an index into a keyword,
 * replace_feature removes and appends, and create_feature picks the factory for the namespace.
 * Media size and output paper size build their own elements, because their Options carry scored
 * properties. Arguments and namespace prefixes are checked before the first removal, since nothing
 * here puts a removed Feature back. XDPT_PaperToMediaSize touches no ticket; it prepares the
 * record that XDPT_SetPageMediaSize takes.
 */
#include "feature_writers.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>

#include "feature_keywords.h"
#include "xd_exception.h"
#include "xd_string.h"

using namespace xd_keywords;

namespace {

constexpr const WCHAR* kRoot = u"PrintTicket";

enum class FeatureNamespace { Psk, Zqdm, Zq };

const WCHAR* prefix_of(const CXDPrintTicketDoc& doc, FeatureNamespace space) {
  switch (space) {
    case FeatureNamespace::Psk:
      return doc.psk_prefix();
    case FeatureNamespace::Zqdm:
      return doc.zqdm_prefix();
    case FeatureNamespace::Zq:
      break;
  }
  // Zq leaves the switch for this return, which also serves a value outside the enumeration, so
  // each path returns a prefix.
  return doc.zq_prefix();
}

// Fails the way the element factories would for an option namespace the
// document has no prefix for, so that it can be asked before any removal.
HRESULT check_namespace(const CXDPrintTicketDoc& doc, int32_t namespace_index) {
  // Only the result of the lookup counts; the prefix itself is dropped.
  Bstr prefix;
  return doc.GetPrefix(static_cast<NamespaceIndex>(namespace_index), prefix.put());
}

// A Feature holding one Option named option (in option_namespace for a
// keywords Feature; in the Feature's own namespace otherwise).
HRESULT create_feature(CXDPrintTicketDoc& doc, FeatureNamespace space, const WCHAR* feature,
                       NamespaceIndex option_namespace, const WCHAR* option, xml::Node* element,
                       xml::Node* option_element) {
  switch (space) {
    case FeatureNamespace::Psk:
      return doc.CreatePskFeatureOption(feature, option, option_namespace, element, option_element);
    case FeatureNamespace::Zqdm:
      return doc.CreateZQdmFeatureOption(feature, option, element, option_element);
    case FeatureNamespace::Zq:
      break;
  }
  return doc.CreateZQFeatureOption(feature, option, element, option_element);
}

// Replaces every instance of the Feature with one selecting option.
HRESULT replace_feature(CXDPrintTicketDoc& doc, FeatureNamespace space, const WCHAR* feature,
                        NamespaceIndex option_namespace, const WCHAR* option) {
  // Removal has to come first: after the append it would take the new element out as well. A
  // normal removal answers S_FALSE, which is why the test is FAILED and not a comparison with
  // S_OK.
  HRESULT hr = doc.RemoveFeature(prefix_of(doc, space), feature);
  if (FAILED(hr)) return hr;
  xml::Node element, option_element;
  hr = create_feature(doc, space, feature, option_namespace, option, &element, &option_element);
  if (FAILED(hr)) return hr;
  return doc.AppendToRoot(kRoot, element);
}

// The keyword lists hold string literals, so data() is terminated.
HRESULT write_keyword(CXDPrintTicketDoc& doc, FeatureNamespace space, const WCHAR* feature,
                      NamespaceIndex option_namespace, std::span<const std::u16string_view> list,
                      int32_t index) {
  // The list is indexed without a check below, so a bad index must stop here, while the old
  // Feature is still in place. For a list of two keywords only 0 and 1 pass.
  if (index < 0 || index >= static_cast<int32_t>(list.size())) return E_INVALIDARG;
  return xd_guard(
      [&] { return replace_feature(doc, space, feature, option_namespace, list[index].data()); });
}

// Turns hundredths of a millimetre into micrometres, 21000 into 210000 for the short side of A4.
// The product is formed in 64 bits so that it cannot overflow before the clamp: 300000000 gives
// 3000000000, which comes back as 2147483647.
int32_t saturate_times_10(int32_t value) {
  const int64_t scaled = int64_t{value} * 10;
  return static_cast<int32_t>(std::clamp<int64_t>(scaled, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

}  // namespace

HRESULT XDPT_SetJobDuplexAllDocumentsContiguously(CXDPrintTicketDoc& doc, int32_t index) {
  return write_keyword(doc, FeatureNamespace::Psk, u"JobDuplexAllDocumentsContiguously",
                       kNamespacePsk, kDuplex, index);
}

HRESULT XDPT_SetDocumentDuplex(CXDPrintTicketDoc& doc, int32_t index) {
  return write_keyword(doc, FeatureNamespace::Psk, u"DocumentDuplex", kNamespacePsk, kDuplex,
                       index);
}

HRESULT XDPT_SetPageOrientation(CXDPrintTicketDoc& doc, int32_t index) {
  return write_keyword(doc, FeatureNamespace::Psk, u"PageOrientation", kNamespacePsk, kOrientation,
                       index);
}

HRESULT XDPT_SetPageZQdmPaperOrientation(CXDPrintTicketDoc& doc, int32_t index) {
  return write_keyword(doc, FeatureNamespace::Zqdm, u"PageZQdmPaperOrientation", kNamespaceZqdm,
                       kOrientation, index);
}

HRESULT XDPT_SetPageMediaType(CXDPrintTicketDoc& doc, int32_t index) {
  return write_keyword(doc, FeatureNamespace::Psk, u"PageMediaType", kNamespacePsk, kMediaType,
                       index);
}

HRESULT XDPT_SetPageOutputBin(CXDPrintTicketDoc& doc, int32_t index) {
  // The printer's bins are its own words, "Auto" included.
  return write_keyword(doc, FeatureNamespace::Psk, u"PageOutputBin", kNamespaceZq, kOutputBin,
                       index);
}

HRESULT XDPT_SetPageFilterInsertPageType(CXDPrintTicketDoc& doc, int32_t index) {
  return write_keyword(doc, FeatureNamespace::Zq, u"PageFilterInsertPageType", kNamespaceZq,
                       kInsertPageType, index);
}

HRESULT XDPT_SetPageForceFrontSide(CXDPrintTicketDoc& doc, int32_t value) {
  return xd_guard([&] {
    return replace_feature(doc, FeatureNamespace::Psk, u"PageForceFrontSide", kNamespacePsk,
                           value == 1 ? u"ForceFrontSide" : u"None");
  });
}

HRESULT XDPT_SetPageInputBin(CXDPrintTicketDoc& doc, const TrayOption& tray) {
  const int32_t index = tray.option_index;
  // Checked even when the device keyword will be used instead of the list, so a tray with a
  // keyword but an index out of range is refused too.
  if (index < 0 || index >= int32_t(Tray::Count)) return E_INVALIDARG;
  // The device's own keyword wins over the list: it names the tray the way
  // the printer's own ticket vocabulary does.
  const bool device = tray.device_name.length() > 0;
  // Namespace and keyword are chosen by the same test so that they stay a pair; a device keyword
  // under the list's namespace would be a different qualified name.
  const auto option_namespace =
      device ? static_cast<NamespaceIndex>(tray.namespace_index) : kTrayNamespace[index];
  const WCHAR* option = device ? tray.device_name.get() : kTray[index].data();
  return xd_guard([&] {
    // A device tray brings a namespace index that nothing has checked yet; asking for its prefix
    // now lets a bad one fail while the old PageInputBin is still there.
    const HRESULT hr = check_namespace(doc, option_namespace);
    if (FAILED(hr)) return hr;
    return replace_feature(doc, FeatureNamespace::Psk, u"PageInputBin", option_namespace, option);
  });
}

HRESULT XDPT_SetPageMediaSize(CXDPrintTicketDoc& doc, const MediaSizeSpec& size) {
  // Without a name there is no Option to select, so the old size is kept rather than removed for
  // nothing.
  if (size.option_name.length() == 0) return E_INVALIDARG;
  return xd_guard([&] {
    HRESULT hr = check_namespace(doc, size.namespace_index);
    if (FAILED(hr)) return hr;
    // Takes the two ParameterInits out along with the Feature. Otherwise a change from a custom to
    // a named size would leave them at the root unused, and a second custom size would add them
    // again.
    hr = XDPT_RemovePageMediaSize(doc);
    if (FAILED(hr)) return hr;

    xml::Node feature, option;
    hr = doc.CreatePskFeatureOption(u"PageMediaSize", size.option_name.get(),
                                    static_cast<NamespaceIndex>(size.namespace_index), &feature,
                                    &option);
    if (FAILED(hr)) return hr;

    // Each dimension has two names: scored is the property inside the Option, parameter is the
    // ParameterInit that a custom size refers to. The values are micrometres, so A4 is 210000 by
    // 297000.
    const struct {
      const WCHAR* scored;
      const WCHAR* parameter;
      int32_t value;
    } dimensions[] = {
        {u"MediaSizeWidth", u"PageMediaSizeMediaSizeWidth", size.width},
        {u"MediaSizeHeight", u"PageMediaSizeMediaSizeHeight", size.height},
    };

    // Decided by the name alone, whatever the namespace index says. A named size carries its
    // numbers inside the Option and is complete after a single append.
    if (size.option_name.view() != u"CustomMediaSize") {
      for (const auto& d : dimensions) {
        xml::Node scored;
        hr = doc.CreatePskScoredInt(d.scored, d.value, &scored);
        if (FAILED(hr)) return hr;
        if (hr = code_of(option.appendChild(scored)); FAILED(hr)) return hr;
      }
      return doc.AppendToRoot(kRoot, feature);
    }

    // A custom size refers to its values, which live at the root.
    for (const auto& d : dimensions) {
      xml::Node scored, ref;
      hr = doc.CreatePskScoredProperty(d.scored, &scored);
      // Each step runs only if the one before succeeded, so hr keeps the first failure and one
      // test per dimension is enough.
      if (SUCCEEDED(hr)) hr = doc.CreatePskParameterRef(d.parameter, &ref);
      if (SUCCEEDED(hr)) hr = code_of(scored.appendChild(ref));
      if (SUCCEEDED(hr)) hr = code_of(option.appendChild(scored));
      if (FAILED(hr)) return hr;
    }
    hr = doc.AppendToRoot(kRoot, feature);
    if (FAILED(hr)) return hr;
    for (const auto& d : dimensions) {
      xml::Node init;
      // The name must be the one given to the ParameterRef above, since the name is all that ties
      // the two together; taking both from the same table entry keeps them equal.
      hr = doc.CreatePskIntParameterInit(d.parameter, d.value, &init);
      if (FAILED(hr)) return hr;
      hr = doc.AppendToRoot(kRoot, init);
      if (FAILED(hr)) return hr;
    }
    // This is the result of the last append, so the S_FALSE of a ticket without a PrintTicket
    // root, which FAILED lets through above, still reaches the caller.
    return hr;
  });
}

HRESULT XDPT_SetPageZQdmOutputPaperSize(CXDPrintTicketDoc& doc, const PaperSizeInfo* paper) {
  if (!paper) return E_POINTER;
  if (SysStringLen(paper->option_name) == 0) return E_INVALIDARG;
  const bool device = SysStringLen(paper->device_name) > 0;
  return xd_guard([&] {
    constexpr const WCHAR* kFeature = u"PageZQdmOutputPaperSize";
    Bstr device_prefix;
    HRESULT hr = S_OK;
    if (device) {
      // Fetched before the removal because it can fail: an index without a prefix in this document
      // then leaves the old Feature alone. Without a device keyword the namespace index is not
      // looked at.
      hr = doc.GetPrefix(static_cast<NamespaceIndex>(paper->namespace_index), device_prefix.put());
      if (FAILED(hr)) return hr;
    }
    hr = doc.RemoveFeature(doc.zqdm_prefix(), kFeature);
    if (FAILED(hr)) return hr;

    xml::Node feature, option;
    hr = doc.CreateZQdmFeatureOption(kFeature, paper->option_name, &feature, &option);
    if (FAILED(hr)) return hr;
    // The table pairs a name suffix with a member of PaperSizeInfo, so one loop writes all the
    // sizes; a property's name is the Feature's name followed by the suffix.
    for (const auto& size : kPaperSizeFields) {
      CXDString name;
      name.Format(u"%s%s", kFeature, size.suffix);
      xml::Node scored;
      hr = doc.CreateZQdmScoredInt(name.get(), paper->*size.field, &scored);
      if (FAILED(hr)) return hr;
      if (hr = code_of(option.appendChild(scored)); FAILED(hr)) return hr;
    }
    if (device) {
      CXDString qualified;
      // The format puts no colon between prefix and keyword, so whatever separates them has to
      // come with the prefix.
      qualified.Format(u"%s%s", device_prefix.get(), paper->device_name);
      xml::Node scored;
      hr =
          doc.CreateZQdmScoredValue(u"ZQDevicePrintTicketName", u"QName", qualified.get(), &scored);
      if (FAILED(hr)) return hr;
      if (hr = code_of(option.appendChild(scored)); FAILED(hr)) return hr;
    }
    return doc.AppendToRoot(kRoot, feature);
  });
}

HRESULT XDPT_RemovePageOrientation(CXDPrintTicketDoc& doc) {
  return doc.RemoveFeature(doc.psk_prefix(), u"PageOrientation");
}

HRESULT XDPT_RemovePageZQdmPaperOrientation(CXDPrintTicketDoc& doc) {
  return doc.RemoveFeature(doc.zqdm_prefix(), u"PageZQdmPaperOrientation");
}

HRESULT XDPT_RemovePageZQdmOutputPaperSize(CXDPrintTicketDoc& doc) {
  return doc.RemoveFeature(doc.zqdm_prefix(), u"PageZQdmOutputPaperSize");
}

HRESULT XDPT_RemovePageMediaSize(CXDPrintTicketDoc& doc) {
  HRESULT hr = doc.RemoveFeature(doc.psk_prefix(), u"PageMediaSize");
  if (FAILED(hr)) return hr;
  // A failure in this sequence returns at once and leaves the ParameterInits not yet reached in
  // the ticket.
  hr = doc.RemovePskParameterInit(u"PageMediaSizeMediaSizeWidth");
  if (FAILED(hr)) return hr;
  return doc.RemovePskParameterInit(u"PageMediaSizeMediaSizeHeight");
}

HRESULT XDPT_PaperToMediaSize(MediaSizeSpec* size, const PaperSizeInfo& paper) {
  if (!size) return E_POINTER;
  return xd_guard([&] {
    std::u16string_view name;
    int32_t namespace_index = kNamespacePsk;
    // The device keyword wins over the private option name and brings its own namespace index; the
    // option name is used only when there is none.
    if (SysStringLen(paper.device_name) > 0) {
      name = std::u16string_view(paper.device_name, SysStringLen(paper.device_name));
      namespace_index = paper.namespace_index;
    } else {
      // SysStringLen answers 0 for a null BSTR, so a paper without either name gives an empty one,
      // which XDPT_SetPageMediaSize later refuses with E_INVALIDARG.
      name = std::u16string_view(paper.option_name ? paper.option_name : u"",
                                 SysStringLen(paper.option_name));
      // The two tab-stock papers are the printer's own sizes.
      if (name == u"FBA4TAB" || name == u"FBLETTERTAB") namespace_index = kNamespaceZq;
    }
    // User-defined papers become the psk custom size, which makes XDPT_SetPageMediaSize write
    // their numbers as ParameterInits. The test follows both branches, so it covers device
    // keywords too and replaces their namespace.
    if (name.starts_with(u"UserPaper")) {
      name = u"CustomMediaSize";
      namespace_index = kNamespacePsk;
    }
    // name may point into the caller's paper, so the record needs its own copy. It is made before
    // any field of size is written, which keeps size whole if the allocation fails.
    Bstr copy(name);
    size->option_name = std::move(copy);
    size->namespace_index = namespace_index;
    // Hundredths of a millimetre to micrometres.
    size->width = saturate_times_10(paper.width);
    size->height = saturate_times_10(paper.height);
    return S_OK;
  });
}
