// Small routines the document pages and several dialogs share: the commit
// of a settings import when a page opens, the property sheet's tab tooltips,
// the authentication warning, the page-range normaliser, the text-clipping
// self check for developers and the nesting wait cursor.
#pragma once

#include "uiproc_sheet.h"

#include <platform/types.h>

#include <cstdint>

// At a page's WM_INITDIALOG (lparam: the page's property-sheet page record):
// on a document sheet whose record waits for an imported settings file to
// be committed, clears the flag, reports the page changed and has the sheet
// press OK out of sight (moved to 0,0 at 1 x 1 pixel). Printer sheets keep
// the flag.
void CommitPendingImport(HWND page, WPARAM wparam, LPARAM lparam);

// Gives the sheet's tab control (the page's parent's) a tooltip window and
// fills it, once per sheet: a tab control that has one is left alone.
void CreateTabToolTips(HWND page);
// One tool per tab whose caption is a title of the tab rows exactly; other
// tabs get none.
void SetTabTips(HWND tab);

// At a page's WM_INITDIALOG, once per sheet (the work area remembers it
// whatever the outcome): warns (caption 7, text 281) when the device
// authenticates users itself (neither "DevUserAuthentic_Dis" nor
// "DevUserAuthentic_InterSV") and the record's credentials are incomplete
// (neither the public user nor a named user with a name).
void CheckAuthOnPageInit(HWND page, WPARAM wparam, SheetHandle sheet);

// The page-range normaliser of the chapter and insertion fields. The two
// limits are process-wide: each caller sets them right before its call.
struct PageRangeLimits {
  int32_t nMaxPage = 9999;   // the largest page number
  int32_t nMaxTotal = 9999;  // the most pages all ranges may cover together
};
PageRangeLimits& page_range_limits();

enum PageRangeResult : int {
  kRangesNormalized = 0,
  kRangesEmpty = 2,
  kRangesUnprintable = 3,
  kRangesNoMemory = 4,
  kRangesDuplicated = 5,
  kRangesPageTooLarge = 6,
  kRangesLeadingZero = 7,
  kRangesEmptyNumber = 8,
  kRangesBadCharacter = 9,
  kRangesEmptyEntry = 10,
  kRangesSecondHyphen = 11,
  kRangesTooManyPages = 12,
};
// text: a buffer of at least 512 characters, rewritten sorted and merged
// ("10-8,3,4-5" becomes "3-5,8-10") only when the result is 0. With pages
// listed twice the result is 5 and *duplicates (when given) gets a global
// memory block, which the caller frees, naming them as ranges.
int NormalizePageRanges(LPWSTR text, HGLOBAL* duplicates);

// ClipTest: a developer holds left Ctrl, Shift and Alt while a page or
// dialog opens, with the printer data DWORD "ClipTest" set to a report kind;
// every control text is then measured and reported through the debugger
// output. 0 when the test is not active.
DWORD ClipTest_IsActive(HWND window, HANDLE printer);
// "********** NAME Start  ********************" (start 1) or "... Finish ...".
void ClipTest_Trace(LPCWSTR name, int start);
// Control types and their margins: 1 push button (10), 3 to 5 check box,
// radio button, group box (18), 6 combo, 7 list (23 plus the extra margin).
void ClipTest_CheckCtrl(HWND dialog, int control, int type, DWORD kind);
void ClipTest_CheckCombo(HWND dialog, int control, LPCWSTR label, int extra, DWORD kind);
void ClipTest_CheckList(HWND dialog, int control, LPCWSTR label, int extra, DWORD kind);

// Whether an entry's text fits the open list of combo boxes 1053, 1144,
// 1179 and 1350 (each with its own allowance); any other combo, a combo
// without parent, id or visibility and a null text always fit.
bool ComboItemFits(HWND combo, HWND list, LPCWSTR text);

// The hourglass while something slow runs; begins nest, the first one
// remembering the cursor it replaced, which the last end (or the object's
// end while begun) puts back.
class WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
  void begin();
  void end();
  int32_t nesting() const { return count_; }

 private:
  int32_t count_ = 0;
  HCURSOR saved_ = nullptr;
  HCURSOR wait_ = nullptr;
};
