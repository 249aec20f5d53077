// The binding margin dialog of the Layout page: how far the page images move
// away from the binding edge on the front and the back, in whole millimetres
// or hundredths of an inch, shifted in parallel or shrunk to fit.
#pragma once

#include <platform/types.h>

#include <cstdint>

INT_PTR BindShiftDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// The picture (image, mask) of the shift mode for the sheet's orientation
// after N-up and booklet rules (1 portrait) and the binding edge.
struct BindShiftPicture {
  uint16_t image;
  uint16_t mask;
  bool operator==(const BindShiftPicture&) const = default;
};
BindShiftPicture BindShiftPictureFor(bool stretch, int orientation, int binding_edge);
