// The printer's custom paper sizes (dialog 115, opened from the Settings page
// of the printer sheet): up to ten named papers kept as printer data
// "CustomPaperData" and registered with the spooler as forms of the same
// names. Parameter: the sheet handle.
#pragma once

#include <common/tables/user_papers.h>

#include <platform/types.h>

#include <cstdint>
#include <optional>
#include <string>

constexpr int kCustomPaperTemplate = 115;

INT_PTR CustPaperDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// How sizes are shown and typed. "mfp": the model's figure type shows tenths
// of a millimetre and thousandths of an inch; otherwise whole millimetres and
// hundredths of an inch. Ranges are the model's, in 0.1 mm.
namespace custom_paper {

struct Figures {
  bool mfp = false;
  bool inch = false;
};

// The list row's text: the name, a tab, then "(w x lmm)" or "(w x linch)".
std::u16string ListText(const CustomPaperRecord& paper, Figures f, int32_t width_min, int32_t width_max,
                        int32_t length_min, int32_t length_max);
// A size in micrometres as the edit shows it, in the display unit (the
// up-down's position is the same number): tenths or whole millimetres, or
// thousandths or hundredths of an inch held to the range.
int64_t ShownValue(int64_t micrometres, Figures f, int32_t min_tenth_mm, int32_t max_tenth_mm);
// The edit's text read back in micrometres; nullopt when the value would not
// fit the record's 32-bit field.
std::optional<int32_t> ParseSize(std::u16string_view text, Figures f, int32_t min_tenth_mm, int32_t max_tenth_mm);
// The range ends in the display unit: an inch range rounded inwards, whole
// millimetres rounded.
int64_t RangeMin(int32_t min_tenth_mm, Figures f);
int64_t RangeMax(int32_t max_tenth_mm, Figures f);

}  // namespace custom_paper
