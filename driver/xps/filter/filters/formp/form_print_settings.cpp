/*
 * Turns the options of a job ticket into OverlayPrintSettings and decides which pages take the
 * form. An option's text is looked up in a table, and its index there is the enum value that is
 * stored. The on/off option and the file name are read first. Pages, placement and white
 * background are read only when those two enable the form, and otherwise keep their zero defaults.
 * A missing option becomes empty text, which the lookups turn into index 0.
 */
#include "form_print_settings.h"

#include <platform/text.h>

#include <iterator>
#include <string>
#include <string_view>

#include "com_helpers.h"
#include "white_background.h"  // IsPowerPoint12Version, kPresentationProgram
#include "xd_exception.h"

namespace {

// The order must follow OverlayPages, since the index is stored as the enum value: "EvenPage" is
// at 2, which is kOverlayEvenPages. The assert below checks the length only, so swapped entries
// would still compile.
constexpr std::u16string_view kPageOptions[] = {u"AllPage", u"1stPageOnly", u"EvenPage", u"OddPage"};
static_assert(std::size(kPageOptions) == size_t(kOverlayOddPages) + 1);
constexpr std::u16string_view kPlacementOptions[] = {u"Back", u"Front", u"FrontTransparent"};
static_assert(std::size(kPlacementOptions) == size_t(kOverlayFrontTransparent) + 1);

// The option of a Devmode feature, empty when the ticket lacks it.
HRESULT read_option(CXDPrintTicketDoc& ticket, const WCHAR* feature, Bstr* option) {
  const HRESULT hr = ticket.GetZQdmFeatureOption(feature, option->put());
  if (hr == kXdFeatureNotFound) {
    option->reset();
    return S_OK;
  }
  return hr;
}

template <size_t N>
int32_t index_of(const std::u16string_view (&options)[N], std::u16string_view option) {
  for (size_t i = 0; i < N; ++i)
    if (options[i] == option) return static_cast<int32_t>(i);
  // Unknown or empty text gets the first option, so a ticket without a page choice means "AllPage"
  // and one without a placement means "Back".
  return 0;
}

}  // namespace

HRESULT ReadOverlayPrintSettings(CXDPrintTicketDoc& ticket, OverlayPrintSettings* settings) {
  if (!settings) return E_POINTER;
  *settings = OverlayPrintSettings{};
  return xd_guard([&]() -> HRESULT {
    Bstr option;
    HRESULT hr = read_option(ticket, u"JobZQdmOverlayPrint", &option);
    if (FAILED(hr)) return hr;
    hr = ticket.GetZQdmScoredPropertyValue(u"JobZQdmOverlayFileName", u"Ref", settings->bstrFileName.put());
    if (hr == kXdFeatureNotFound) settings->bstrFileName.reset();
    else if (FAILED(hr)) return hr;
    settings->bEnabled = option.view() == u"ON" && settings->bstrFileName.length() > 0;
    if (settings->bEnabled) {
      if (hr = read_option(ticket, u"JobZQdmOverlayPrintPages", &option); FAILED(hr)) return hr;
      settings->nPages = index_of(kPageOptions, option.view());
      if (hr = read_option(ticket, u"JobZQdmOverlayPrintPlacement", &option); FAILED(hr)) return hr;
      settings->nPlacement = index_of(kPlacementOptions, option.view());
      if (hr = read_option(ticket, u"JobZQdmOverlayRemoveWBGonPPT", &option); FAILED(hr)) return hr;
      if (option.view() == u"ON") {
        Bstr name;
        hr = ticket.GetZQdmPropertyValue(u"ZQdmParentProcessName", name.put());
        if (FAILED(hr) && hr != kXdFeatureNotFound) return hr;
        std::u16string upper(SUCCEEDED(hr) ? name.view() : std::u16string_view());
        for (auto& c : upper) c = platform::to_upper_invariant(c);
        // The ticket's name is already upper-cased here, so the constant has to be in upper case
        // to match at all.
        if (upper == kPresentationProgram) {
          settings->bRemoveWhiteBackground = 1;
          Bstr version;
          hr = ticket.GetZQdmPropertyValue(u"ZQdmParentProcessVersion", version.put());
          if (FAILED(hr) && hr != kXdFeatureNotFound) return hr;
          // A ticket without a version leaves this 0 but keeps the white background removal set
          // above.
          settings->bPowerPoint12 = SUCCEEDED(hr) && IsPowerPoint12Version(version.view());
        }
      }
    }
    // The name is only shown; a ticket without one still prints the form.
    if (FAILED(ticket.GetZQdmScoredPropertyValue(u"JobZQdmOverlayOverlayName", u"Ref",
                                                 settings->bstrFormName.put())))
      settings->bstrFormName.reset();
    return S_OK;
  });
}

bool IsPageSelected(int32_t pages, int32_t n) {
  switch (pages) {
    case kOverlayAllPages: return true;
    case kOverlayFirstPageOnly: return n == 1;
    case kOverlayEvenPages: return n % 2 == 0;
    case kOverlayOddPages: return n % 2 != 0;
    // A page choice outside the enum selects no page, so the form is not laid anywhere.
    default: return false;
  }
}
