// What the form-create filter reads from a job ticket (OverlayCreateSettings)
// and what it hands the form writer for the captured page (FormJobInfo).
#pragma once

#include <platform/bstr.h>

#include <cstdint>
#include <string_view>

#include "layout_settings.h"  // PaperSizePair
#include "print_schema_doc.h"
#include "white_background.h"  // IsPowerPoint12Version, kPresentationProgram

struct OverlayCreateSettings {
  int32_t bCreate = 0;                 // JobZQdmOverlayCreate is exactly "ON"
  int32_t bRemoveWhiteBackground = 0;  // JobZQdmOverlayRemoveWBGonPPT is exactly "ON"
  // The submitting program is the presentation program in a version 12.
  int32_t bPowerPoint12 = 0;
  Bstr bstrFileName;       // the form file to write
  Bstr bstrFormName;       // the name for its header
  Bstr bstrParentProcess;  // the submitting program, upper-cased
};

// The job ticket's overlay-creation settings into *settings (cleared first).
// Settings the ticket does not hold stay empty; the ticket's other failures
// are returned.
HRESULT ReadOverlayCreateSettings(CXDPrintTicketDoc& ticket, OverlayCreateSettings* settings);

// The job and page facts the form writer needs for one capture.
struct FormJobInfo {
  OverlayCreateSettings settings;
  PaperSizePair paper;
  int32_t orientation = 1;  // 0 landscape, 1 portrait
};
