// What the form-print filter reads from a job ticket (OverlayPrintSettings),
// what it hands the form reader (FormPrintSettings), and which pages of the
// job get the form.
#pragma once

#include <platform/bstr.h>

#include <cstdint>

#include "form_file.h"
#include "print_schema_doc.h"

enum OverlayPages : int32_t {
  kOverlayAllPages = 0,
  kOverlayFirstPageOnly = 1,
  kOverlayEvenPages = 2,
  kOverlayOddPages = 3,
};

enum OverlayPlacement : int32_t {
  kOverlayBack = 0,              // under the page's own content
  kOverlayFront = 1,             // over it
  kOverlayFrontTransparent = 2,  // over it as well
};

struct OverlayPrintSettings {
  int32_t bEnabled = 0;    // JobZQdmOverlayPrint is "ON" and a file is named
  int32_t nPages = kOverlayAllPages;
  int32_t nPlacement = kOverlayBack;
  Bstr bstrFileName;       // the form file to lay over the pages
  Bstr bstrFormName;
  // The job comes from the presentation program and asks to leave its white
  // slide backgrounds out of the pages the form goes under.
  int32_t bRemoveWhiteBackground = 0;
  int32_t bPowerPoint12 = 0;
};

// The settings and the header of the form file they name.
struct FormPrintSettings {
  OverlayPrintSettings settings;
  FormFileHeader header{};
};

// The job ticket's overlay settings into *settings (reset first). A feature
// or property the ticket lacks counts as its default (an absent page choice
// or placement is the first of its list, an absent form name empty); other
// failures of the ticket end the reading and are returned.
HRESULT ReadOverlayPrintSettings(CXDPrintTicketDoc& ticket, OverlayPrintSettings* settings);

// Whether the n-th page of the job (counted from 1 across its documents)
// gets the form under the page choice pages.
bool IsPageSelected(int32_t pages, int32_t n);
