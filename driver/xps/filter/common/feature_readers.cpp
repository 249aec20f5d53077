/*
 * Turns the options and scored values of a PrintTicket into the indices, flags and settings
 * structs that the filters work with. Most readers fetch an option name through read_option, look
 * it up in a keyword list and store its position, so the lists must keep the order of the enums
 * they stand for. Output parameters are often inputs too: several readers leave the caller's value
 * in place for an unknown keyword and then range-check whatever is there, so callers must preset
 * them. kXdFeatureNotFound marks an absent Feature, and each composite reader decides whether that
 * is a default, an S_FALSE or a failure. Composite readers store results as they go, so a failed
 * call can leave a struct partly updated.
 */
#include "feature_readers.h"

#include <algorithm>
#include <span>
#include <string>
#include <string_view>

#include "feature_keywords.h"
#include "xd_exception.h"
#include "xd_string.h"

using namespace xd_keywords;

namespace {

using KeywordList = std::span<const std::u16string_view>;

// Where a keyword reader finds its option.
struct FeatureRef {
  // Zqdm and Psk look up feature directly in their own namespace. For ZqdmSub, feature is the
  // parent and sub_feature the one nested in it, and that query takes only an Option with a name
  // attribute, not one spelled as text.
  enum Kind { Zqdm, Psk, ZqdmSub } kind;
  const WCHAR* feature;
  const WCHAR* sub_feature = nullptr;
};

// The option the Feature selects, prefix removed; option untouched on failure.
HRESULT read_option(CXDPrintTicketDoc& doc, const FeatureRef& ref, Bstr& option) {
  BSTR text = nullptr;
  // Stays the result if kind holds none of the three enumerators.
  HRESULT hr = E_UNEXPECTED;
  switch (ref.kind) {
    case FeatureRef::Zqdm:
      hr = doc.GetZQdmFeatureOption(ref.feature, &text);
      break;
    case FeatureRef::Psk:
      hr = doc.GetPskFeatureOption(ref.feature, &text);
      break;
    case FeatureRef::ZqdmSub:
      hr = doc.GetZQdmSubFeatureOption(ref.feature, ref.sub_feature, &text);
      break;
  }
  // The Bstr takes ownership of text only on success, so callers that reuse one option variable
  // for several reads keep the previous text when a read fails.
  if (SUCCEEDED(hr)) option = Bstr::adopt(text);
  return hr;
}

// None and Range both let an unknown keyword pass without a store; they differ in whether the
// value the caller left there is then checked.
enum class Check {
  None,    // a keyword outside the list leaves the output
  Strict,  // a keyword outside the list is E_FAIL
  Range,   // the output must then hold an index of the list
};

// A failed read, including kXdFeatureNotFound, returns before *out is touched. find_keyword gives
// a negative number for no match, so index 0 is a valid hit.
HRESULT read_keyword(CXDPrintTicketDoc& doc, const FeatureRef& ref, KeywordList list, int32_t* out,
                     Check check) {
  if (!out) return E_POINTER;
  Bstr option;
  const HRESULT hr = read_option(doc, ref, option);
  if (FAILED(hr)) return hr;
  const int32_t index = find_keyword(list, option.view());
  if (index >= 0) {
    *out = index;
  } else if (check == Check::Strict) {
    return E_FAIL;
  }
  // This judges the caller's preset when the keyword was unknown. With a list of 2 entries, a
  // preset of 1 survives and the call succeeds, while a preset of 5 gives E_FAIL.
  if (check == Check::Range && (*out < 0 || *out >= static_cast<int32_t>(list.size())))
    return E_FAIL;
  return hr;
}

bool in_range(int32_t value, int32_t count) {
  return value >= 0 && value < count;
}
// E must end with a Count enumerator and number its values from 0 without gaps, or the test
// accepts values that name nothing.
template <class E>
bool in_range(int32_t value) {
  return in_range(value, static_cast<int32_t>(E::Count));
}

// The device's own keyword for the option of a Devmode Feature: its
// namespace index and the keyword without prefix. Absence comes back as
// kXdFeatureNotFound for the caller to decide; outputs change only on S_OK.
HRESULT read_device_name(CXDPrintTicketDoc& doc, const WCHAR* feature, int32_t* namespace_index,
                         Bstr& name) {
  Bstr value;
  HRESULT hr = doc.GetZQdmScoredPropertyValue(feature, u"ZQDevicePrintTicketName", value.put());
  if (FAILED(hr)) return hr;
  NamespaceIndex index = kNamespacePsk;
  // The namespace is read from the prefix, so this has to run before StripPrefix removes it.
  hr = doc.GetNamespaceIndex(value.get(), &index);  // an empty value is E_INVALIDARG
  if (FAILED(hr)) return hr;
  // StripPrefix may replace the string behind the pointer, so ownership is given up for the call
  // and taken back before hr is tested; that way the string is freed on failure too.
  BSTR text = value.release();
  hr = doc.StripPrefix(&text);
  value = Bstr::adopt(text);
  if (FAILED(hr)) return hr;
  *namespace_index = index;
  name = std::move(value);
  return S_OK;
}

// As read_device_name, but a Feature without a device keyword leaves an
// empty keyword and the namespace index as it was.
HRESULT read_device_name_or_empty(CXDPrintTicketDoc& doc, const WCHAR* feature,
                                  int32_t* namespace_index, Bstr& name) {
  const HRESULT hr = read_device_name(doc, feature, namespace_index, name);
  // Only absence is softened. A device keyword that is present but empty still fails with the
  // E_INVALIDARG of read_device_name.
  if (hr != kXdFeatureNotFound) return hr;
  name = Bstr(u"");
  return S_OK;
}

// The fields are filled one after another: sizes, device keyword, option name. A failure stops
// there and keeps what was already stored, so paper is complete only on success.
HRESULT read_paper_size(CXDPrintTicketDoc& doc, const WCHAR* feature, PaperSizeInfo* paper) {
  if (!paper) return E_POINTER;
  return xd_guard([&] {
    HRESULT hr = S_OK;
    for (const auto& size : kPaperSizeFields) {
      CXDString name;
      // The property name is the Feature name followed by the field's suffix, so a suffix of "X"
      // under PageZQdmPaperSize would ask for PageZQdmPaperSizeX.
      name.Format(u"%s%s", feature, size.suffix);
      int32_t value = 0;
      // An absent property ends the whole read, but one that is present without leading digits
      // counts as 0 and is stored.
      hr = doc.GetZQdmScoredPropertyInt(feature, name.get(), &value);
      if (FAILED(hr)) return hr;
      paper->*size.field = value;
    }
    int32_t namespace_index = paper->namespace_index;
    Bstr device;
    hr = read_device_name_or_empty(doc, feature, &namespace_index, device);
    if (FAILED(hr)) return hr;
    paper->namespace_index = namespace_index;
    // device_name is a raw BSTR owned by the struct: the old one is freed before the new one moves
    // in, so it must be null or a valid BSTR on entry.
    SysFreeString(paper->device_name);
    paper->device_name = device.release();
    // The option name is required, unlike the device keyword: without it the result is
    // kXdFeatureNotFound although the other fields are already set.
    return doc.GetZQdmFeatureOption(feature, &paper->option_name);
  });
}

// The booklet binding and border below parent. An absent sub-feature puts
// in 0 and makes the result S_FALSE.
HRESULT read_booklet_binding(CXDPrintTicketDoc& doc, const WCHAR* parent, int32_t* binding,
                             int32_t* border) {
  return xd_guard([&] {
    // Kept apart from hr so that a successful border read does not hide the S_FALSE of an absent
    // binding.
    HRESULT result = S_OK;
    Bstr option;
    HRESULT hr =
        read_option(doc, {FeatureRef::ZqdmSub, parent, u"PageZQdmBookletBindingType"}, option);
    if (hr == kXdFeatureNotFound) {
      *binding = 0;
      result = S_FALSE;
    } else if (FAILED(hr)) {
      return hr;
    } else if (const int32_t index = find_keyword(kBookletBinding, option.view()); index >= 0) {
      *binding = index;
    }

    hr = read_option(doc, {FeatureRef::ZqdmSub, parent, u"PageZQdmBookletBorder"}, option);
    if (hr == kXdFeatureNotFound) {
      *border = 0;
      result = S_FALSE;
    } else if (FAILED(hr)) {
      return hr;
    } else {
      *border = option.view() == kOnOff[int(OnOff::On)] ? 1 : 0;
    }
    // An unknown binding keyword left the caller's value in place, and this is where that value is
    // checked. Border needs no check, since it is set to 0 or 1 whenever this line is reached.
    return in_range<BookletBinding>(*binding) ? result : E_FAIL;
  });
}

// The order, border and border type of a 2- to 16-up layout; absent ones
// default (order UpperLeft_Rows, no border) with S_FALSE.
HRESULT read_nup_layout(CXDPrintTicketDoc& doc, NupSettings* nup) {
  HRESULT hr = XDPT_GetPageZQdmNin1OrderType(doc, &nup->order);
  if (hr == kXdFeatureNotFound) {
    nup->order = kNin1OrderDefault;
    hr = S_FALSE;
  } else if (FAILED(hr)) {
    return hr;
  }
  hr = XDPT_GetPageZQdmNin1Border(doc, &nup->border);
  if (hr == kXdFeatureNotFound) {
    // Without a border there is no type to ask for, so border_type keeps the caller's value here,
    // as it does below when the border is off.
    nup->border = 0;
    return S_FALSE;
  }
  if (FAILED(hr) || nup->border == 0) return hr;
  hr = XDPT_GetPageZQdmNin1BorderType(doc, &nup->border_type);
  if (hr == kXdFeatureNotFound) {
    nup->border_type = 0;
    hr = S_FALSE;
  }
  return hr;
}

// An absent margin line is an ordinary 0 with S_OK, not the S_FALSE that the other layouts use for
// absent parts. An unknown keyword keeps the caller's value.
HRESULT read_poster_margin_line(CXDPrintTicketDoc& doc, NupSettings* nup) {
  Bstr option;
  const HRESULT hr = read_option(
      doc, {FeatureRef::ZqdmSub, u"PageZQdmNin1", u"PageZQdmNin1PosterMarginLine"}, option);
  if (hr == kXdFeatureNotFound) {
    nup->poster_margin_line = 0;
    return S_OK;
  }
  if (FAILED(hr)) return hr;
  if (const int32_t index = find_keyword(kOnOff, option.view()); index >= 0)
    nup->poster_margin_line = index;
  return hr;
}

}  // namespace

HRESULT XDPT_IsLeftToPrinter(CXDPrintTicketDoc& doc, const WCHAR* property, bool* printer) {
  if (!printer) return E_POINTER;
  Bstr value;
  const HRESULT hr = doc.GetZQdmPropertyValue(property, value.put());
  // An absent property means false with S_OK. Other failures, such as an empty property name, are
  // passed on and leave *printer as it was.
  if (FAILED(hr) && hr != kXdFeatureNotFound) return hr;
  *printer = SUCCEEDED(hr) && value.view() == u"Printer";
  return S_OK;
}

HRESULT XDPT_GetJobZQdmPrintQualityResolutionForFilter(CXDPrintTicketDoc& doc, int32_t* index) {
  return xd_guard([&] {
    return read_keyword(doc, {FeatureRef::Zqdm, u"JobZQdmPrintQualityResolutionForFilter"},
                        kPrintQualityResolution, index, Check::Range);
  });
}

// An unknown keyword still returns success here and leaves *index alone, so the caller must preset
// it to tell the two apart. The option may carry a prefix of any namespace.
HRESULT XDPT_GetJobDuplexAllDocumentsContiguously(CXDPrintTicketDoc& doc, int32_t* index) {
  return xd_guard([&] {
    return read_keyword(doc, {FeatureRef::Psk, u"JobDuplexAllDocumentsContiguously"}, kDuplex,
                        index, Check::None);
  });
}

HRESULT XDPT_GetDocumentDuplex(CXDPrintTicketDoc& doc, int32_t* index) {
  return xd_guard([&] {
    return read_keyword(doc, {FeatureRef::Psk, u"DocumentDuplex"}, kDuplex, index, Check::None);
  });
}

HRESULT XDPT_GetPageZQdmPaperOrientation(CXDPrintTicketDoc& doc, int32_t* index) {
  return xd_guard([&] {
    return read_keyword(doc, {FeatureRef::Zqdm, u"PageZQdmPaperOrientation"}, kOrientation, index,
                        Check::Range);
  });
}

HRESULT XDPT_GetPageZQdmOutputTray(CXDPrintTicketDoc& doc, int32_t* index) {
  return xd_guard([&] {
    return read_keyword(doc, {FeatureRef::Zqdm, u"PageZQdmOutputTray"}, kOutputTray, index,
                        Check::Range);
  });
}

// The output is cleared first, so it reads as off when the Feature is absent or its keyword
// unknown, even though the call then fails.
HRESULT XDPT_GetPageZQdmRotate180(CXDPrintTicketDoc& doc, int32_t* on) {
  if (!on) return E_POINTER;
  *on = 0;
  return xd_guard([&] {
    return read_keyword(doc, {FeatureRef::Zqdm, u"PageZQdmRotate180"}, kOnOff, on, Check::Strict);
  });
}

HRESULT XDPT_GetPageZQdmMediaType(CXDPrintTicketDoc& doc, int32_t* index) {
  return xd_guard([&] {
    return read_keyword(doc, {FeatureRef::Zqdm, u"PageZQdmMediaType"}, kMediaType, index,
                        Check::Range);
  });
}

// All failures become E_FAIL, a missing type included. XDPT_GetPageZQdmNin1 relies on that:
// kXdFeatureNotFound from here would look to it like a ticket without N-up.
HRESULT XDPT_GetPageZQdmNin1Type(CXDPrintTicketDoc& doc, int32_t* index) {
  if (!index) return E_POINTER;
  return xd_guard([&] {
    const HRESULT hr =
        read_keyword(doc, {FeatureRef::ZqdmSub, u"PageZQdmNin1", u"PageZQdmNin1Type"}, kNin1Type,
                     index, Check::Strict);
    // N-up without a known type cannot be laid out at all.
    return FAILED(hr) ? E_FAIL : hr;
  });
}

HRESULT XDPT_GetPageZQdmNin1OrderType(CXDPrintTicketDoc& doc, int32_t* index) {
  return xd_guard([&] {
    return read_keyword(doc, {FeatureRef::ZqdmSub, u"PageZQdmNin1", u"PageZQdmNin1OrderType"},
                        kNin1Order, index, Check::None);
  });
}

HRESULT XDPT_GetPageZQdmNin1Border(CXDPrintTicketDoc& doc, int32_t* on) {
  return xd_guard([&] {
    return read_keyword(doc, {FeatureRef::ZqdmSub, u"PageZQdmNin1", u"PageZQdmNin1Border"}, kOnOff,
                        on, Check::None);
  });
}

// The parent is the border sub-feature, not PageZQdmNin1 itself, so the type is found only where
// the ticket nests it below the border.
HRESULT XDPT_GetPageZQdmNin1BorderType(CXDPrintTicketDoc& doc, int32_t* index) {
  return xd_guard([&] {
    return read_keyword(doc,
                        {FeatureRef::ZqdmSub, u"PageZQdmNin1Border", u"PageZQdmNin1BorderType"},
                        kBorderType, index, Check::None);
  });
}

// If the option cannot be read, *enabled keeps the caller's value; once it has been read, an
// unknown keyword gives 0 together with E_FAIL.
HRESULT XDPT_GetCoverEnable(CXDPrintTicketDoc& doc, int32_t* enabled, const WCHAR* feature) {
  if (!enabled) return E_POINTER;
  return xd_guard([&] {
    Bstr option;
    const HRESULT hr = read_option(doc, {FeatureRef::Zqdm, feature}, option);
    if (FAILED(hr)) return hr;
    *enabled = 0;
    const int32_t index = find_keyword(kOnOff, option.view());
    if (index < 0) return E_FAIL;
    *enabled = index;
    return hr;
  });
}

HRESULT XDPT_GetCoverMode(CXDPrintTicketDoc& doc, int32_t* mode, const WCHAR* feature,
                          const WCHAR* sub_feature) {
  return xd_guard([&] {
    return read_keyword(doc, {FeatureRef::ZqdmSub, feature, sub_feature}, kCoverMode, mode,
                        Check::Strict);
  });
}

HRESULT XDPT_GetCoverTray(CXDPrintTicketDoc& doc, int32_t* tray, const WCHAR* feature,
                          const WCHAR* sub_feature) {
  return xd_guard([&] {
    return read_keyword(doc, {FeatureRef::ZqdmSub, feature, sub_feature}, kTray, tray,
                        Check::Strict);
  });
}

HRESULT XDPT_GetPageZQdmScaling(CXDPrintTicketDoc& doc, ScalingSettings* scaling) {
  if (!scaling) return E_POINTER;
  return xd_guard([&] {
    Bstr option;
    const HRESULT hr = read_option(doc, {FeatureRef::Zqdm, u"PageZQdmScaling"}, option);
    if (FAILED(hr)) return hr;
    // Any option other than Manual turns manual scaling off and leaves percentage as it was, so
    // percentage has meaning only while manual is 1.
    if (option.view() != u"Manual") {
      scaling->manual = 0;
      return hr;
    }
    // Read into a local first, so that a missing percentage leaves both fields unchanged. The
    // E_FAIL keeps it distinct from an absent scaling Feature, which returns kXdFeatureNotFound.
    int32_t percentage = 0;
    const HRESULT read = doc.GetZQdmScoredPropertyInt(u"PageZQdmScaling", u"Ref", &percentage);
    if (FAILED(read)) return E_FAIL;
    scaling->manual = 1;
    scaling->percentage = percentage;
    return read;
  });
}

// Mode is optional, while the front length and the same-length switch are required once the shift
// is on. The back length is read only if the two sides differ. The fields are written along the
// way, and only a successful return means that they belong together and lie in range.
HRESULT XDPT_GetPageZQdmBindShift(CXDPrintTicketDoc& doc, BindShiftSettings* shift) {
  if (!shift) return E_POINTER;
  return xd_guard([&] {
    Bstr option;
    HRESULT hr = read_option(doc, {FeatureRef::Zqdm, u"PageZQdmBindShift"}, option);
    if (FAILED(hr)) return hr;
    if (option.view() != kOnOff[int(OnOff::On)]) {
      shift->enabled = 0;
    } else {
      shift->enabled = 1;
      // A failure here is ignored on purpose of the condition: mode then keeps the caller's value,
      // which the last line of the function checks.
      if (SUCCEEDED(read_option(
              doc, {FeatureRef::ZqdmSub, u"PageZQdmBindShift", u"PageZQdmBindShiftMode"},
              option))) {
        if (const int32_t index = find_keyword(kBindShiftMode, option.view()); index >= 0)
          shift->mode = index;
      }
      int32_t front = 0;
      if (FAILED(doc.GetZQdmScoredPropertyInt(u"PageZQdmBindShiftLengthFront", u"Ref", &front)))
        return E_FAIL;
      shift->front_length = front;
      hr = read_option(
          doc, {FeatureRef::ZqdmSub, u"PageZQdmBindShift", u"PageZQdmBindShiftLengthSame"}, option);
      if (FAILED(hr)) return hr;
      if (option.view() == kOnOff[int(OnOff::On)]) {
        shift->same_length = 1;
        // The copy is taken before clamping, but both sides go through the same clamp and stay
        // equal: a front length of 2500 ends as 1960 on both, and -20 ends as 0.
        shift->back_length = front;
      } else {
        shift->same_length = 0;
        int32_t back = 0;
        hr = doc.GetZQdmScoredPropertyInt(u"PageZQdmBindShiftLengthBack", u"Ref", &back);
        if (FAILED(hr)) return E_FAIL;
        shift->back_length = back;
      }
    }
    // The widest shift the page composer can make room for.
    constexpr int32_t kMaxLength = 1960;
    // Runs for a disabled shift as well, so lengths the caller preset are limited too.
    shift->front_length = std::clamp(shift->front_length, 0, kMaxLength);
    shift->back_length = std::clamp(shift->back_length, 0, kMaxLength);
    // The mode is checked even when the shift is off, so an out-of-range preset fails the call for
    // a ticket that does not shift at all.
    return in_range<BindShiftMode>(shift->mode) ? hr : E_FAIL;
  });
}

HRESULT XDPT_GetJobZQdmBindingForFilter(CXDPrintTicketDoc& doc, FilterBinding* binding) {
  if (!binding) return E_POINTER;
  return xd_guard([&] {
    Bstr option;
    const HRESULT hr = read_option(doc, {FeatureRef::Zqdm, u"JobZQdmBindingForFilter"}, option);
    if (FAILED(hr)) return hr;
    // One keyword decides both edge and edge_kind. If no row matches, both keep the caller's
    // values, and only edge is checked afterwards.
    for (const BindingOption& row : kBindingForFilter) {
      if (row.keyword == option.view()) {
        binding->edge = int32_t(row.edge);
        binding->edge_kind = int32_t(row.kind);
        break;
      }
    }
    return in_range<BindingEdge>(binding->edge) ? hr : E_FAIL;
  });
}

HRESULT XDPT_GetPageZQdmImageShift(CXDPrintTicketDoc& doc, ImageShiftSettings* shift) {
  if (!shift) return E_POINTER;
  return xd_guard([&] {
    Bstr option;
    const HRESULT hr = read_option(doc, {FeatureRef::Zqdm, u"PageZQdmImageShift"}, option);
    if (FAILED(hr)) return hr;
    shift->enabled = 0;
    switch (find_keyword(kOnOff, option.view())) {
      case int32_t(OnOff::On):
        shift->enabled = 1;
        // enabled is already 1 at this point and stays so if a length is missing, so the result
        // has to be checked before the settings are used.
        return XDPT_GetPageZQdmImageShiftLengths(doc, shift);
      case int32_t(OnOff::Off):
        return hr;
      default:
        return E_FAIL;
    }
  });
}

// All four lengths are required. The loop stops at the first failure and keeps the lengths stored
// before it; the values are not clamped, unlike those of the bind shift.
HRESULT XDPT_GetPageZQdmImageShiftLengths(CXDPrintTicketDoc& doc, ImageShiftSettings* shift) {
  if (!shift) return E_POINTER;
  return xd_guard([&] {
    const struct {
      const WCHAR* feature;
      int32_t ImageShiftSettings::*field;
    } lengths[] = {
        {u"PageZQdmImageShiftLengthFrontHorizontal", &ImageShiftSettings::front_horizontal},
        {u"PageZQdmImageShiftLengthFrontVertical", &ImageShiftSettings::front_vertical},
        {u"PageZQdmImageShiftLengthBackHorizontal", &ImageShiftSettings::back_horizontal},
        {u"PageZQdmImageShiftLengthBackVertical", &ImageShiftSettings::back_vertical},
    };
    HRESULT hr = S_OK;
    for (const auto& length : lengths) {
      int32_t value = 0;
      hr = doc.GetZQdmScoredPropertyInt(length.feature, u"Ref", &value);
      if (FAILED(hr)) return hr;
      shift->*length.field = value;
    }
    return hr;
  });
}

// After the on/off option, the type decides which details are read: posters take a margin line,
// the booklet its binding and border, and other types an order and border. Fields of the branches
// not taken keep the caller's values.
HRESULT XDPT_GetPageZQdmNin1(CXDPrintTicketDoc& doc, NupSettings* nup) {
  if (!nup) return E_POINTER;
  return xd_guard([&] {
    Bstr option;
    HRESULT hr = read_option(doc, {FeatureRef::Zqdm, u"PageZQdmNin1"}, option);
    if (SUCCEEDED(hr)) {
      if (option.view() != kOnOff[int(OnOff::On)]) {
        nup->enabled = 0;
      } else {
        nup->enabled = 1;
        hr = XDPT_GetPageZQdmNin1Type(doc, &nup->type);
        if (FAILED(hr)) {
          nup->enabled = 0;
        } else if (nup->type >= int32_t(Nin1Type::Poster2x2) &&
                   nup->type <= int32_t(Nin1Type::Poster4x4)) {
          hr = read_poster_margin_line(doc, nup);
        } else if (nup->type == int32_t(Nin1Type::Booklet)) {
          hr = XDPT_GetPageZQdmNin1BookletBinding(doc, &nup->booklet_binding, &nup->booklet_border);
        } else {
          hr = read_nup_layout(doc, nup);
        }
      }
    }
    // The detail readers turn absence into defaults and a missing type into E_FAIL, so this code
    // can only mean that PageZQdmNin1 itself is absent.
    if (hr == kXdFeatureNotFound) {
      nup->enabled = 0;
      return hr;
    }
    // Applies to a disabled N-up too, where type is still the caller's preset, so it must be a
    // valid Nin1Type on entry.
    if (SUCCEEDED(hr) && !in_range<Nin1Type>(nup->type)) return E_FAIL;
    return hr;
  });
}

HRESULT XDPT_GetPageZQdmNin1BookletBinding(CXDPrintTicketDoc& doc, int32_t* binding,
                                           int32_t* border) {
  if (!binding || !border) return E_FAIL;
  return read_booklet_binding(doc, u"PageZQdmNin1", binding, border);
}

// Reads the same two sub-features as the N-up booklet, but below the duplex Feature, so a ticket
// can carry separate settings for each.
HRESULT XDPT_GetPageZQdmBookletBinding(CXDPrintTicketDoc& doc, int32_t* binding, int32_t* border) {
  if (!binding || !border) return E_POINTER;
  return read_booklet_binding(doc, u"PageZQdmDuplexType", binding, border);
}

HRESULT XDPT_GetPageZQdmDuplexType(CXDPrintTicketDoc& doc, DuplexTypeSettings* duplex) {
  if (!duplex) return E_POINTER;
  return xd_guard([&] {
    Bstr option;
    HRESULT hr = read_option(doc, {FeatureRef::Zqdm, u"PageZQdmDuplexType"}, option);
    if (SUCCEEDED(hr)) {
      // An unknown keyword leaves the preset type in place. The index is compared with DuplexType
      // values below, so kDuplexType must follow that enum's order.
      if (const int32_t index = find_keyword(kDuplexType, option.view()); index >= 0)
        duplex->type = index;
    }
    if (duplex->type == int32_t(DuplexType::Booklet) ||
        duplex->type == int32_t(DuplexType::BookletNoReduction)) {
      hr = XDPT_GetPageZQdmBookletBinding(doc, &duplex->booklet_binding, &duplex->booklet_border);
    }
    if (SUCCEEDED(hr)) return in_range<DuplexType>(duplex->type) ? hr : E_FAIL;
    // A ticket that says nothing about duplex prints one-sided.
    if (hr == kXdFeatureNotFound) {
      duplex->type = int32_t(DuplexType::Simplex);
      return S_OK;
    }
    return hr;
  });
}

HRESULT XDPT_GetPageZQdmInputTray(CXDPrintTicketDoc& doc, TrayOption* tray) {
  if (!tray) return E_POINTER;
  return xd_guard([&] {
    Bstr option;
    HRESULT hr = read_option(doc, {FeatureRef::Zqdm, u"PageZQdmInputTray"}, option);
    if (FAILED(hr)) return hr;
    if (const int32_t index = find_keyword(kTray, option.view()); index >= 0)
      tray->option_index = index;
    // Namespace index and device keyword are collected in locals and stored together, so a failed
    // lookup cannot pair a new index with an old name.
    int32_t namespace_index = tray->namespace_index;
    Bstr device;
    hr = read_device_name_or_empty(doc, u"PageZQdmInputTray", &namespace_index, device);
    if (FAILED(hr)) return hr;
    tray->namespace_index = namespace_index;
    tray->device_name = std::move(device);
    // The tray is checked last: an invalid preset left by an unknown keyword gives E_FAIL, though
    // the device fields are already updated by then.
    return in_range<Tray>(tray->option_index) ? hr : E_FAIL;
  });
}

HRESULT XDPT_GetPageZQdmPaperSize(CXDPrintTicketDoc& doc, PaperSizeInfo* paper) {
  return read_paper_size(doc, u"PageZQdmPaperSize", paper);
}

HRESULT XDPT_GetPageZQdmOutputPaperSize(CXDPrintTicketDoc& doc, PaperSizeInfo* paper) {
  return read_paper_size(doc, u"PageZQdmOutputPaperSize", paper);
}

HRESULT XDPT_GetPageZQdmOutputHalfPaperSize(CXDPrintTicketDoc& doc, PaperSizeInfo* paper) {
  return read_paper_size(doc, u"PageZQdmOutputHalfPaperSize", paper);
}

// *name must be null or a valid BSTR on entry, because it is freed. An absent keyword drops the
// old name too but leaves *namespace_index alone, so the index counts only when a name came back.
// Other failures change neither.
HRESULT XDPT_GetDeviceTicketName(CXDPrintTicketDoc& doc, int32_t* namespace_index, BSTR* name,
                                 const WCHAR* feature) {
  if (!namespace_index || !name) return E_POINTER;
  return xd_guard([&] {
    Bstr device;
    const HRESULT hr = read_device_name(doc, feature, namespace_index, device);
    if (FAILED(hr) && hr != kXdFeatureNotFound) return hr;
    // Absent: the Feature names no device keyword, which is no error.
    SysFreeString(*name);
    *name = device.release();
    return S_OK;
  });
}

namespace {

// A job cover: on/off, then its mode, tray and the tray's device keyword
// from the sub-features named feature + "Mode" and feature + "Tray".
HRESULT read_cover(CXDPrintTicketDoc& doc, CoverSide& side, std::u16string_view feature) {
  return xd_guard([&] {
    const std::u16string name(feature);
    // For JobZQdmFrontCover the sub-features are JobZQdmFrontCoverMode and JobZQdmFrontCoverTray.
    // The strings are locals because the readers need null-terminated names that outlive each
    // call.
    const std::u16string mode = name + u"Mode";
    const std::u16string tray = name + u"Tray";
    HRESULT hr = XDPT_GetCoverEnable(doc, &side.enabled, name.c_str());
    // A cover that is off ends here with success and leaves mode, tray and device keyword
    // untouched, so they count only while enabled is 1.
    if (FAILED(hr) || side.enabled != 1) return hr;
    hr = XDPT_GetCoverMode(doc, &side.mode, name.c_str(), mode.c_str());
    if (FAILED(hr)) return hr;
    hr = XDPT_GetCoverTray(doc, &side.tray, name.c_str(), tray.c_str());
    if (FAILED(hr)) return hr;
    // The callee frees and replaces a raw BSTR, so the side gives up ownership for the call.
    // Adopting before the return covers failure too, when device is still the old name.
    BSTR device = side.device_name.release();
    hr = XDPT_GetDeviceTicketName(doc, &side.namespace_index, &device, tray.c_str());
    side.device_name = Bstr::adopt(device);
    return hr;
  });
}

}  // namespace

HRESULT XDPT_GetJobZQdmFrontCover(CXDPrintTicketDoc& doc, CoverSettings* covers) {
  if (!covers) return E_POINTER;
  return read_cover(doc, covers->front, u"JobZQdmFrontCover");
}

HRESULT XDPT_GetJobZQdmBackCover(CXDPrintTicketDoc& doc, CoverSettings* covers) {
  if (!covers) return E_POINTER;
  return read_cover(doc, covers->back, u"JobZQdmBackCover");
}
