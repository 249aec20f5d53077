// The hint panel of pages and dialogs: the bulb (control 1015) and the
// read-only text (control 1016) showing a hint computed from the page's
// settings followed by the notices the last constraint pass listed for the
// page in the HintPageRec table (page_tables.h).
#pragma once

#include <common/ui/sheet_accessors.h>

#include <platform/controls.h>
#include <platform/types.h>

#include <cstdint>
#include <span>
#include <vector>

inline constexpr size_t kHintTextChars = 2048;      // the panel's text with its terminator
inline constexpr size_t kComputedHintChars = 290;   // a computed hint with its terminator
inline constexpr uint16_t kHintBulbImage = 410;
inline constexpr uint16_t kHintBulbMask = 411;

struct HintPanelLayout;

namespace hint_panel {
// Fills and shows, or hides, the dialog's hint panel. sheet may be null.
void DispHintControl(HWND dialog, SheetHandle sheet, uint16_t page_id);
}  // namespace hint_panel
// The page id whose HintPageRec row serves page_id: the colour profile
// dialogs share 126's, the custom paper list 115's, the overlay form dialogs
// 194's when the model's overlay manager is of kind 2, else 127's.
int32_t MapHintPageId(int32_t page_id);
// Appends the page's computed hint to text (a line of its own, within the
// buffer); whether it appended text.
bool GetPageHintText(HWND dialog, SheetHandle sheet, int32_t page_id, std::span<char16_t> text);
// Sets the control's text with backslash + "n" turned into CR LF; the
// control keeps its old text when no work buffer can be had.
void SetHintText(HWND dialog, int control, std::u16string_view text);
// The layout of the first row of page_id that has one; null for none.
HintPanelLayout* FindHintLayout(int32_t page_id);
// Takes the panel's place from the dialog once: controls 1016 and 1015 in
// their parent's client coordinates, the bulb's grown to the bitmap's size
// about its centre.
void MeasureHintPanel(HWND dialog, HintPanelLayout& layout);
// Both controls at their measured places / collapsed to 0 x 0 at 0,0;
// nothing when the page id has no layout.
void ShowHintPanel(HWND dialog, int32_t page_id);
void HideHintPanel(HWND dialog, int32_t page_id);
// The bulb centred in the item's rectangle on its device context.
void DrawHintIcon(const DRAWITEMSTRUCT& item);

// A dialog's band for its hint panel, closed while the panel shows nothing:
// the panel is hidden, the controls below it move up by the band and the
// dialog gets that much shorter; a hint shown opens the band again.
struct HintBand {
  int closed = 0;           // pixels the band is closed by
  std::vector<HWND> moved;  // the controls that moved up
};
// Closes or opens the band of a modal dialog by what its panel (the layout
// of page_id's hint row) shows now. Call after DispHintControl.
void FitHintBand(HWND dialog, int32_t page_id, HintBand& band);
