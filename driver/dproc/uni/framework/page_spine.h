// The spine every document property page runs on: the order in which the
// shared services see each message, the change cycle of a control (store,
// check, undo on refusal, hints, "changed"), the refresh, restore-defaults,
// enable-pass and validation patterns, the owner-drawn shared controls, help
// and the ClipTest pass. A page gives its facts (PageSpec) and its own
// handlers; the spine does the rest.
#pragma once

#include "constraint_engine.h"
#include "uiproc_sheet.h"

#include <common/records/oemdev_record.h>
#include <common/records/sheet_context.h>
#include <common/tables/disp_string_table.h>
#include <common/tables/model_info.h>

#include <platform/types.h>
#include <platform/window.h>

#include <concepts>
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <type_traits>

// A help pair: a control and its help context (-1: no topic).
struct PageHelpPair {
  int32_t nCtrlId;
  int32_t nHelpId;
};

// A control of a page's ClipTest list: its id and kind (ClipTest_CheckCtrl's
// types; 6 a combo box, whose items are measured too). A combo box with a
// picture beside its items names itself in the report and keeps room for
// the picture: the dialog base units' width plus nExtraOverBase.
struct ClipTestRow {
  int32_t nCtrlId;
  int32_t nType;
  // Combo boxes (6) and lists (7): the name the report gives (null: the
  // page's) and the extra margin of their items, in pixels, plus twice half
  // the horizontal dialog base unit when bBaseUnit is set.
  const char16_t* pszLabel = nullptr;
  int32_t nExtra = 0;
  bool bBaseUnit = false;
};

// An owner-drawn control and its item height (WM_MEASUREITEM comes before
// WM_INITDIALOG, so the height cannot wait for the page's own set-up).
struct ItemHeightRow {
  int32_t nCtrlId;
  int32_t nHeight;
};

// A control hidden unless a model switch is on (nothing: always hidden).
struct HidingRow {
  int32_t nCtrlId;
  int32_t ModelInfo::*pSwitch;  // null: always hidden
};

struct PageSpec {
  int32_t nPageId;      // the id the page reports everywhere
  int32_t nTemplateId;  // the dialogres template it is shown on
  int32_t nLogoPage;    // DrawLogoImage's page number
  bool bPaperListsFirst;  // the paper-list step before the common page handler
  std::span<const int32_t> ReadOnly;        // disabled when the sheet may not change document settings
  std::span<const PageHelpPair> Help;       // ends with a pair whose control is 0
  std::span<const ItemHeightRow> ItemHeights;
  std::span<const ClipTestRow> ClipTest;
  std::span<const HidingRow> Hiding;
  int32_t nHelpContext;   // PSN_HELP's topic
  const char16_t* pszClipTestName;
  const DispStringItem* pTexts;  // the page's own text table
};

// The page's own part of the message pass, after the shared services.
struct PageHandlers {
  std::function<void(HWND page, SheetHandle sheet)> init;      // after the common init steps
  std::function<INT_PTR(HWND page, WPARAM, LPARAM)> command;   // WM_COMMAND: 1 handled
  std::function<INT_PTR(HWND page, const NMHDR&)> notify;      // WM_NOTIFY
  std::function<bool(HWND page, const DRAWITEMSTRUCT&)> draw;  // a page's own owner-drawn control
};

// The page table: the document pages, shown or not (Stamp/Composition is
// shown on template 190 and reports 104).
struct DocumentPageRow {
  const char* pszProc;
  int32_t nPageId;
  int32_t nTemplateId;
  const char* pszSection;
  int32_t nLogoPage;
  bool bPaperListsFirst;
};
std::span<const DocumentPageRow> document_page_table();
const DocumentPageRow* find_document_page(int page_id);

// The constraint tooltip window each page creates at its initialisation,
// by page id (null when that page never opened). Dialogs read it.
HWND PageToolTipWnd(SheetHandle sheet, int page_id);
void SetPageToolTipWnd(SheetHandle sheet, int page_id, HWND tooltip);

// The message pass of a spine page. Returns the page procedure's result.
INT_PTR RunPageSpine(const PageSpec& spec, const PageHandlers& own, HWND page, UINT msg, WPARAM wparam,
                     LPARAM lparam);

// The sheet a page stored at WM_INITDIALOG, null before.
SheetHandle page_sheet(HWND page);

// Refresh's opening steps: focus to the sheet's tab control, then a
// whole-page constraint pass.
void Page_FocusTab(HWND page);
int Page_ConstraintPass(HWND page, int page_id, WORD control = 0);

// Disables every control of the list that exists.
void Page_DisableList(HWND page, std::span<const int32_t> ids);
// The enable pass's common end: the web-page button rule, and the read-only
// list disabled when the sheet may not change document settings.
void Page_EnablePassEnd(HWND page, const PageSpec& spec);

// "Changed": PSM_CHANGED to the sheet, and the favourite mark when asked.
void Page_MarkChanged(HWND page, bool favourite);
// "Changed" from a dialog a page opened: such a dialog is owned by the sheet,
// not by the page, so the notice goes to its owner naming the dialog.
void Dialog_MarkSheetChanged(HWND dialog);

// The Default button's copy of one field from the default record: whether
// its bytes differed (a value put back is a change of the page).
template <class T>
bool Page_CopyDefault(T& field, const T& from) {
  if (std::memcmp(&field, &from, sizeof field) == 0) return false;
  field = from;
  return true;
}

// A control's store step: a callable that stores and returns nothing, or
// one that returns false when the control has nothing to store (a combo box
// without a selection), which ends the change before any check.
class ChangeStore {
 public:
  ChangeStore() = default;
  template <class F>
    requires std::invocable<F&> && (!std::same_as<std::remove_cvref_t<F>, ChangeStore>)
  ChangeStore(F f)  // NOLINT: converts like the std::function it wraps
      : store_([f = std::move(f)]() mutable {
          if constexpr (std::is_void_v<std::invoke_result_t<F&>>) {
            f();
            return true;
          } else {
            return static_cast<bool>(f());
          }
        }) {}
  bool operator()() const { return store_(); }
  explicit operator bool() const { return static_cast<bool>(store_); }

 private:
  std::function<bool()> store_;
};

// One control's change: the field as it is, storing the control's value,
// putting a kept value back (field and control). The cycle's result is the
// constraint engine's (kConstraintsAccepted when no check runs).
struct ChangeField {
  std::function<int64_t()> get;
  ChangeStore store;
  std::function<void(int64_t)> restore;
};
struct ChangeOptions {
  bool bCheck = true;          // run the constraint check
  bool bMarkFavourite = true;  // a change marks the favourite selection
  bool bRepaint = true;        // repaint the whole page at the end
  bool bHints = true;          // show the page's hints once the check is done
  // The page's own constraint pass (its tooltip, its feature), for a page
  // the document spine does not run; null: the document page's pass.
  std::function<int(WORD control)> check;
  SheetHandle sheet = nullptr;  // the sheet of the hints and the favourite mark (null: the page's)
  PreviewOverride* pPrevious = nullptr;  // the previous-value slot, when the control has one
  std::function<void(HWND)> enable_pass;
  std::function<void()> after_pass;             // after the check, before a refusal is undone
  std::function<void(int64_t kept)> after_undo;  // after a refusal is undone, before the hints
  std::function<void()> on_changed;             // after the hints, before a change is reported
};

// What the first half of a change came to.
struct ChangeOutcome {
  int result = 0;        // the engine's answer; kConstraintsBound when nothing was stored
  int64_t kept = 0;      // the field before the change
  bool stored = false;   // the control had a value to store
  bool changed = false;  // the field moved, once a refusal was undone
};

// The whole change of one control: keep, store, check, undo on refusal,
// then hints, "changed", the enable pass and the repaint. A store with
// nothing to store ends it at once. Returns the engine's result.
int RunChangeCycle(HWND page, int page_id, WORD control, const ChangeField& field, const ChangeOptions& options);

// The cycle in its two halves, for a page whose change does more between
// them (follow-up rules, a dialog the change opens, a focus kept on
// refusal). The first half keeps the field, fills the previous-value slot,
// stores, checks, runs after_pass and undoes a refusal; the second shows
// the hints, runs on_changed and reports "changed" when the field moved,
// then the enable pass and the repaint.
ChangeOutcome Page_StoreAndCheck(HWND page, int page_id, WORD control, const ChangeField& field,
                                 const ChangeOptions& options);
void Page_EndChange(HWND page, int page_id, bool changed, const ChangeOptions& options);

// The Default button's tail, once the page has copied the default record's
// fields (Page_CopyDefault) and shown them: when any moved, the whole-page
// check, after_pass, the hints, on_changed and "changed"; then, moved or not,
// the enable pass and the repaint. bCheck and pPrevious play no part.
void Page_EndDefaults(HWND page, int page_id, bool changed, const ChangeOptions& options);

// A control the user cannot change (missing, hidden, disabled, or a combo
// box with an empty list): a validation never refuses its value.
bool UserCanChange(HWND control);
// A validation's refusal: focus to the control, DWLP_MSGRESULT 1; returns 1.
INT_PTR Page_RefuseLeave(HWND page, int control);

// The settings dialogs a page opens, by template id, through MyDialogBox on
// the page's sheet. A row whose procedure is not built yet opens nothing and
// answers IDCANCEL (2), as if the user had cancelled.
struct PageDialogRow {
  int32_t nTemplateId;
  DLGPROC pfnProc;  // null: not built yet
};
std::span<const PageDialogRow> page_dialog_table();
INT_PTR OpenPageDialog(HWND page, int template_id);
// A page's dialog button: the dialog, and on OK (1) PSM_CHANGED and the
// favourite mark. The dialog's result.
INT_PTR Page_RunSettingsDialog(HWND page, int template_id);
