// The converter's own pass before the page groups: copies of collate,
// binding, overlay creation, print-with-black and resolution under names the
// XPS filters read, so that a filter finds the job's choice without knowing
// the settings record.
#include <cpsui/ptprov/pt_converter.h>

#include <cpsui/ptprov/plugin_model_tables.h>

#include <common/rules/binding_rules.h>

#include <print_caps_doc.h>
#include <print_schema_doc.h>

#include <platform/boundary.h>
#include <platform/codepage.h>

#include <span>
#include <string>

namespace {

// The copies carry their own names beside the source features, so replacing one never touches the
// feature it was made from.
constexpr WCHAR kCollateCopy[] = u"JobZQdmCollateForFilter";
constexpr WCHAR kBindingCopy[] = u"JobZQdmBindingForFilter";
constexpr WCHAR kOverlayCreate[] = u"JobZQdmOverlayCreate";
constexpr WCHAR kPrintWithBlackCopy[] = u"JobZQdmPrintWithBlackForFilter";
constexpr WCHAR kPrintWithBlackTargetCopy[] = u"JobZQdmPrintWithBlackTargetForFilter";
constexpr WCHAR kResolutionCopy[] = u"JobZQdmPrintQualityResolutionForFilter";

}  // namespace

// Without model data the answer is false, and both the ticket and the capabilities then go without
// the black copies.
bool CPTConverter::prints_black_by_driver() const {
  return pModelData && pModelData->IsFeatureSettingEqual("PrintWithBlack", "Driver");
}

// Mode 1 writes the ticket copies and needs both settings records. Every other mode writes
// capabilities, ignores the records and needs a document that really is a CXDPrintCapsDoc; the
// cast yields null for anything else, which ends as E_INVALIDARG.
HRESULT CPTConverter::ConvertFilterFeatures(int32_t mode, CXDPrintSchemaDoc* doc, const DEVMODEW* devmode,
                                            const OEMDEV* record) {
  if (!doc) return E_INVALIDARG;
  return com_guard([&]() -> HRESULT {
    if (mode != 1) {
      auto* caps = dynamic_cast<CXDPrintCapsDoc*>(doc);
      return caps ? filter_capabilities(*caps) : E_INVALIDARG;
    }
    if (!devmode || !record) return E_INVALIDARG;
    return filter_ticket(*doc, *devmode, *record);
  });
}

// Each copy is made in the same three steps: look up the option of a value, build an element for
// it, then swap it into the document. A step that fails skips its own copy and the next one is
// still tried. The result is that of the last step that stored one, so an earlier failure can be
// overwritten by a later success.
HRESULT CPTConverter::filter_ticket(CXDPrintSchemaDoc& doc, const DEVMODEW& devmode, const OEMDEV& record) {
  HRESULT recorded = S_OK;
  // The option of a value; empty when the lookup fails or finds none.
  auto option_of = [&](const char* feature, int32_t value, bool record_result) {
    char name[kOptionNameBytes] = {};
    int32_t length = kOptionNameBytes;
    const HRESULT hr = GetOptionName(feature, value, name, &length, nullptr);
    if (record_result) recorded = hr;
    return SUCCEEDED(hr) ? platform::mb_to_wide(name, CP_ACP) : std::u16string();
  };
  // The result is stored even for collate, but the binding lookup that follows stores its own, so
  // collate never decides what the caller sees.
  auto build = [&](const WCHAR* name, const std::u16string& option, xml::Node* out) {
    const HRESULT hr = doc.CreateDevmodeFeature(name, option.c_str(), std::span<const ScoredValueItem>(), out);
    recorded = hr;
    return SUCCEEDED(hr);
  };
  // Called only once the new element exists, so a failed build leaves the copy already in the
  // ticket alone. Removing before appending keeps a second conversion from adding a duplicate.
  auto replace = [&](const WCHAR* name, const xml::Node& element, bool record_result) {
    doc.RemoveDevmodeFeature(name);
    const HRESULT hr = doc.AppendToRoot(element, TRUE);
    if (record_result) recorded = hr;
  };

  // Either record may ask for collation: dmCollate 0 with bCollate 1 still gives 1.
  const int32_t collate = devmode.dmCollate == 1 || record.bCollate == 1 ? 1 : 0;
  if (auto option = option_of("JobZQdmCollate", collate, false); !option.empty()) {
    xml::Node element;
    if (build(kCollateCopy, option, &element)) replace(kCollateCopy, element, false);
  }

  // The edge is worked out from the model, the orientation and the record together, not read from
  // a single field.
  const int32_t edge = GetBindingEdge(PlugInModelInfo(), record.nOrientation, record);
  if (auto option = option_of("JobZQdmBinding", edge, true); !option.empty()) {
    xml::Node element;
    if (build(kBindingCopy, option, &element)) replace(kBindingCopy, element, true);
  }

  if (soft_and_printer_overlay()) {
    // Only a switched-on overlay with operation 0 counts as creation; any other operation gives
    // the option of value 0.
    const int32_t creating = record.bOverlay_Switch == 1 && record.nOverlay_Switch_op == 0 ? 1 : 0;
    if (auto option = option_of("JobZQdmOverlayCreate", creating, true); !option.empty()) {
      xml::Node element;
      if (build(kOverlayCreate, option, &element)) replace(kOverlayCreate, element, true);
    }
  }

  if (prints_black_by_driver()) {
    // The black setting counts only in colour mode 1. With bPrintBlack 1 in another mode the copy
    // names the option of value 0 and carries no target.
    const int32_t black = record.nColorMode == 1 && record.bPrintBlack == 1 ? 1 : 0;
    if (auto option = option_of("JobZQdmPrintWithBlack", black, true); !option.empty()) {
      xml::Node element;
      if (build(kPrintWithBlackCopy, option, &element)) {
        if (black == 1) {
          // The target hangs below the black copy instead of the root, so it has to be appended
          // before the parent goes into the document.
          if (auto target = option_of("JobZQdmPrintWithBlackTarget", record.nPrintBlack, true); !target.empty()) {
            xml::Node child;
            if (build(kPrintWithBlackTargetCopy, target, &child)) {
              doc.RemoveDevmodeFeature(kPrintWithBlackTargetCopy);
              if (!element.appendChild(child)) recorded = E_FAIL;
            }
          }
        }
        replace(kPrintWithBlackCopy, element, true);
      }
    }
  }

  const int32_t dpi = GetResolutionDpi(&record);
  // Any other resolution gets no copy, and one already in the ticket stays as it is.
  if (dpi == 600 || dpi == 1200) {
    xml::Node element;
    const HRESULT hr = doc.CreateDevmodeFeature(kResolutionCopy, dpi == 600 ? u"600dpi" : u"1200dpi",
                                                std::span<const ScoredValueItem>(), &element);
    if (FAILED(hr)) return hr;
    replace(kResolutionCopy, element, true);
  }
  return recorded;
}

HRESULT CPTConverter::filter_capabilities(CXDPrintCapsDoc& caps) {
  // A capabilities feature listing every option of a source feature; false
  // when it has none.
  auto build = [&](const WCHAR* name, const char* source, xml::Node* out) {
    std::vector<OptionMapEntry> options;
    // A failed lookup and an empty list are treated alike: the copy is left out and the pass goes
    // on.
    if (FAILED(GetFeatureOptions(source, &options, nullptr)) || options.empty()) return false;
    return SUCCEEDED(caps.CreateDevmodeFeature(name, options, nullptr, nullptr, nullptr, out));
  };
  auto replace = [&](const WCHAR* name, const xml::Node& element) {
    caps.RemoveDevmodeFeature(name);
    caps.AppendToRoot(element, FALSE);
  };
  xml::Node element;
  if (build(kCollateCopy, "JobZQdmCollate", &element)) replace(kCollateCopy, element);
  if (build(kBindingCopy, "JobZQdmBinding", &element)) replace(kBindingCopy, element);
  if (soft_and_printer_overlay() && build(kOverlayCreate, "JobZQdmOverlayCreate", &element))
    replace(kOverlayCreate, element);
  if (prints_black_by_driver() && build(kPrintWithBlackCopy, "JobZQdmPrintWithBlack", &element)) {
    xml::Node child;
    // A target without options is no error, and the parent is then listed alone. Only a target
    // that was built and cannot be appended ends the pass.
    if (build(kPrintWithBlackTargetCopy, "JobZQdmPrintWithBlackTarget", &child) && !element.appendChild(child))
      return E_FAIL;
    replace(kPrintWithBlackCopy, element);
  }
  // Both resolutions are listed whatever the model, under the same option names that filter_ticket
  // writes.
  const OptionMapEntry resolutions[] = {OptionMapEntry("600dpi", 0, nullptr, "", nullptr),
                                        OptionMapEntry("1200dpi", 0, nullptr, "", nullptr)};
  xml::Node resolution;
  const HRESULT hr = caps.CreateDevmodeFeature(kResolutionCopy, resolutions, nullptr, nullptr, nullptr, &resolution);
  if (FAILED(hr)) return hr;
  // A success that delivers no element must not reach replace, which would remove the old copy and
  // have nothing to put in its place.
  if (!resolution) return E_INVALIDARG;
  replace(kResolutionCopy, resolution);
  return hr;
}
