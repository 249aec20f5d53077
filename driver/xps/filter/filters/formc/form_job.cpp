/*
 * Fills the overlay-creation settings from the job ticket, one named entry after another. The
 * reads form a chain through hr: still_going carries it past an entry the ticket lacks, while
 * another failure skips the remaining reads and goes back to the caller.
 */
#include "form_job.h"

#include <platform/text.h>

#include <string>

#include "com_helpers.h"
#include "xd_exception.h"

namespace {

bool still_going(HRESULT hr) { return SUCCEEDED(hr) || hr == kXdFeatureNotFound; }

// A Devmode Feature whose option is exactly "ON" (the case counts).
HRESULT read_on(CXDPrintTicketDoc& ticket, const WCHAR* feature, int32_t* on) {
  Bstr option;
  const HRESULT hr = ticket.GetZQdmFeatureOption(feature, option.put());
  // Written only on success, so an absent Feature leaves the caller's 0; "On" also gives 0.
  if (SUCCEEDED(hr)) *on = option.view() == u"ON";
  return hr;
}

}  // namespace

HRESULT ReadOverlayCreateSettings(CXDPrintTicketDoc& ticket, OverlayCreateSettings* settings) {
  if (!settings) return E_POINTER;
  *settings = OverlayCreateSettings{};
  return xd_guard([&]() -> HRESULT {
  HRESULT hr = read_on(ticket, u"JobZQdmOverlayCreate", &settings->bCreate);
  if (still_going(hr)) hr = ticket.GetZQdmScoredPropertyValue(u"JobZQdmOverlayFileName", u"Ref", settings->bstrFileName.put());
  if (still_going(hr)) hr = read_on(ticket, u"JobZQdmOverlayRemoveWBGonPPT", &settings->bRemoveWhiteBackground);
  Bstr version;
  if (still_going(hr)) hr = ticket.GetZQdmPropertyValue(u"ZQdmParentProcessVersion", version.put());
  if (still_going(hr)) {
    Bstr name;
    hr = ticket.GetZQdmPropertyValue(u"ZQdmParentProcessName", name.put());
    if (SUCCEEDED(hr)) {
      std::u16string upper(name.view());
      for (auto& c : upper) c = platform::to_upper_invariant(c);
      settings->bstrParentProcess = bstr_or_throw(upper);
      hr = S_OK;
    }
  }
  // Runs whatever hr holds: after a missing or failed name bstrParentProcess is still empty, does
  // not match, and bPowerPoint12 stays 0.
  if (settings->bstrParentProcess.view() == kPresentationProgram)
    settings->bPowerPoint12 = IsPowerPoint12Version(version.view());
  if (still_going(hr)) hr = ticket.GetZQdmScoredPropertyValue(u"JobZQdmOverlayOverlayName", u"Ref", settings->bstrFormName.put());
  return hr == kXdFeatureNotFound ? S_OK : hr;
  });
}
