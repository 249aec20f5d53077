// The print position dialog of the Layout page: where along the paper feed
// the image is placed (top edge, centre, back edge), with a picture of the
// choice beside the paper-direction arrow.
#pragma once

#include <platform/types.h>

INT_PTR PrintPositionDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// The picture (image, mask) of a stored position; {0, 0} for a value the
// dialog does not know, which shows no picture.
struct PrintPositionPicture {
  int image;
  int mask;
  bool operator==(const PrintPositionPicture&) const = default;
};
PrintPositionPicture PrintPositionPictureFor(int position);
