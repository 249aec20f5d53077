// What the pages of one property sheet keep between messages, held in the
// sheet's work data: two sheets open at once (two printers, or a printer's
// document and printer sheets) each have their own.
#pragma once

#include "uiproc_sheet.h"

#include <platform/types.h>
#include <platform/window.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <set>

// The device option page's windows and what it remembers between messages.
struct DeviceOptionPageState {
  HWND page = nullptr;
  HWND tooltip = nullptr;
  std::array<HWND, 3> address_tips{};
  std::array<RECT, 3> address_rects{};
  std::array<bool, 3> address_present{};
  std::array<bool, 3> address_shown{};
  int last_combo = -1;
  bool inter_sv_at_activate = false;
  int tray_columns = 0;
  int feature_tab_stop = 0;  // dialog units; 0 until the page sets it
};

// The Basic page's toggles and its own writes to its edits.
struct BasicPageState {
  // Enter-key toggles of the combos whose selection opens a dialog.
  bool enter_paper = false;
  bool enter_out_paper = false;
  bool enter_output_method = false;
  // Nesting depth of the page's own writes to its edits.
  int filling = 0;
};

// What the watermark dialog reads of the Stamp page that opens it; set at
// each initialisation of the page.
struct WatermarkDialogFacts {
  bool bPrinterAdmin = false;    // the user administers the printer
  int32_t nBuiltinCount = 0;     // built-in watermarks before the first untitled one
  bool bAppDocument = false;     // the sheet edits an application's document
  bool bConnection = false;      // the printer is a connection to another host's
};

struct SheetPageState {
  // The constraint tooltip window of each document page, by the page's row
  // of the page table; a page sets its own at each initialisation.
  static constexpr size_t kPages = 9;
  std::array<HWND, kPages> tooltips{};
  // The N-up value the Layout page had before the user chose a poster (-1:
  // none); the Basic page's zoom confirmation reads it.
  int32_t pre_poster_nup = -1;
  BasicPageState basic;
  // The sheet's printer has the monochrome driver; the colour Quality page's
  // initialisation decides.
  bool quality_mono_driver = false;
  WatermarkDialogFacts watermark_dialog;
  DeviceOptionPageState device_option;
  HWND printer_settings_tooltip = nullptr;
  // Page windows holding the state: the last one to close frees it. A set,
  // so a page initialised again holds it once.
  std::set<HWND> holders;
};

// The sheet's page state while one of its pages is open, else null (no page
// open, or a sheet without work data).
SheetPageState* sheet_page_state(SheetHandle sheet);
// A page window that opens holds its sheet's state (made by the first) until
// it closes.
void hold_page_state(SheetHandle sheet, HWND page);
void release_page_state(SheetHandle sheet, HWND page);

// A page procedure's hold on its sheet's page state: taken at WM_INITDIALOG
// (which also stores the sheet in the page's DWLP_USER), given up after
// WM_DESTROY has run, however its handling ends.
class PageStateHold {
 public:
  PageStateHold(HWND page, UINT msg, LPARAM lparam) : page_(page), destroying_(msg == WM_DESTROY) {
    if (msg == WM_INITDIALOG) {
      SetWindowLongPtrW(page, DWLP_USER, lparam);
      hold_page_state(reinterpret_cast<SheetHandle>(lparam), page);
    }
  }
  ~PageStateHold() {
    if (destroying_) release_page_state(reinterpret_cast<SheetHandle>(GetWindowLongPtrW(page_, DWLP_USER)), page_);
  }
  PageStateHold(const PageStateHold&) = delete;
  PageStateHold& operator=(const PageStateHold&) = delete;

 private:
  HWND page_;
  bool destroying_;
};
