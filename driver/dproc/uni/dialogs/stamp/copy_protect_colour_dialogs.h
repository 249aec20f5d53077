// The copy-protect colour dialogs: the copy-protect pattern's colour,
// density and contrast (template 2090) and the stamp pattern's colour and
// density (template 2103). Parameter: the sheet handle. Each keeps its own
// copy of the record for Cancel, so that the copy-protect dialog that opens
// them restores its own opening state on its Cancel.
#pragma once

#include <platform/types.h>

constexpr int kCopyProtectColourTemplate = 2090;
constexpr int kStampColourTemplate = 2103;

INT_PTR UCopyCAdjustDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR PspCAdjustDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

struct DensityRange {
  int nMin = -1;
  int nMax = 1;
};
// The range of a density edit (2095 copy protect, 2109 stamp): the model's
// edit rule of the control, or -1..1 without a usable rule. Read once, at
// the first opening of either dialog, and kept for the process.
DensityRange CopyProtectDensityRange(int edit);
