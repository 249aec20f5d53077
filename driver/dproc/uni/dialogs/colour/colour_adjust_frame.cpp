/*
 * Runs the frame around the colour adjustment pages: which page a tab stands for, which pages and
 * buttons show, and which part of the record the pages edit. Pages register their windows in the
 * sheet's work data, and ColAdj_UpdatePageStates finds them there. The outcome depends on the
 * model's ICC switch and on the record's nMatchSettings and nMatchType, so the update has to run
 * again after any of the record's two values or the tab changes.
 */
#include "colour_adjust_frame.h"

#include "control_ids.h"
#include "dl_manager.h"
#include "easyset_ctrl.h"
#include "page_spine.h"
#include "uiproc_tables.h"

#include <common/records/option_rows.h>
#include <common/records/sheet_context.h>
#include <common/tables/model_info.h>

#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/propsheet.h>

namespace {

bool icc_profiles() { return uiproc_model().fsColorAdjustIccProf != 0; }

// The profile page has no case of its own and falls to the default, as in show_function. A new
// template id needs a case in both, or it would share the profile page's slot and show function.
size_t slot_of(int template_id) {
  switch (template_id) {
    case kColAdjMatchingPage: return kColAdjPageMatching;
    case kColAdjBalancePage: return kColAdjPageBalance;
    case kColAdjOthersPage: return kColAdjPageOthers;
    case kColAdjEachObjectPage: return kColAdjPageEachObject;
    default: return kColAdjPageProfiles;
  }
}

ColAdjShowFn show_function(int template_id) {
  switch (template_id) {
    case kColAdjMatchingPage: return ColAdj_ShowMatchingPage;
    case kColAdjBalancePage: return ColAdj_ShowBalancePage;
    case kColAdjOthersPage: return ColAdj_ShowOthersPage;
    case kColAdjEachObjectPage: return ColAdj_ShowEachObjectPage;
    default: return ColAdj_ShowProfilePage;
  }
}

void show(HWND frame, int id, bool visible) { ShowWindow(GetDlgItem(frame, id), visible ? SW_SHOW : SW_HIDE); }

// The page's window shown and enabled, or hidden and disabled, and its show
// function run with the same state.
void set_page(HWND frame, SheetHandle sheet, int template_id, bool shown) {
  // A page without a live window is skipped here, but its show function still runs.
  if (HWND page = ColAdj_PageWindow(sheet, template_id)) {
    ShowWindow(page, shown ? SW_SHOW : SW_HIDE);
    EnableWindow(page, shown ? TRUE : FALSE);
  }
  show_function(template_id)(frame, sheet, shown);
}

}  // namespace

const std::array<ColAdjPageRow, 5> ColAdjPageTable{{
    {kColAdjMatchingPage, ColAdj_MatchingTabProc},
    {kColAdjProfilePage, ColAdj_ProfileTabProc},
    {kColAdjBalancePage, ColAdj_BalanceTabProc},
    {kColAdjOthersPage, ColAdj_OthersTabProc},
    {kColAdjEachObjectPage, ColAdj_EachObjectTabProc},
}};

// The set points into the record itself, so writing through it changes the settings at once and it
// must not outlive the record. With nMatchSettings 1, type 0 gives the text group and type 1 the
// photo group.
std::optional<ColAdjSet> ColAdj_CurrentSet(OEMDEV& record) {
  ColorAdjustSettings& a = record.ColorAdjustMFP;
  if (a.nMatchSettings == 0) return ColAdjSet{&a.MatchAll, &a.BalanceAll, &a.OthersAll};
  if (a.nMatchSettings != 1) return std::nullopt;
  if (a.nMatchType == 0) return ColAdjSet{&a.EachText.Match, &a.EachText.Balance, &a.EachText.Others};
  if (a.nMatchType == 1) return ColAdjSet{&a.EachPhoto.Match, &a.EachPhoto.Balance, &a.EachPhoto.Others};
  return std::nullopt;  // figures have their own group on page 162
}

void ColAdj_ShowMatchSettingsRadio(HWND frame, SheetHandle sheet) {
  const OEMDEV* r = Sheet_GetOEMDev(sheet);
  if (!r) return;
  const BYTE mode = r->ColorAdjustMFP.nMatchSettings;
  // Any other mode leaves both radio buttons as they were.
  if (mode > 1) return;
  CheckDlgButton(frame, IDC_COL_ADJ_ALL_OBJECTS, mode == 0 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(frame, IDC_COL_ADJ_EACH_OBJECT, mode == 1 ? BST_CHECKED : BST_UNCHECKED);
}

void ColAdj_SelectMatchObject(HWND frame, SheetHandle sheet) {
  const OEMDEV* r = Sheet_GetOEMDev(sheet);
  HWND list = GetDlgItem(frame, IDC_COL_ADJ_OBJECT_LIST);
  if (!r || !list) return;
  const int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count && i < 3; ++i) {
    const auto* row = reinterpret_cast<const OptionHead*>(SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
    // LB_GETITEMDATA answers LB_ERR, which is -1, on failure. As a pointer that is not null, so it
    // needs its own test before the row is read.
    if (row && reinterpret_cast<LRESULT>(row) != LB_ERR && row->nValue == r->ColorAdjustMFP.nMatchType) {
      SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
      return;
    }
  }
}

// Gives the nValue of the selected row, the same number nMatchType holds, or -1 when there is no
// list, no selection or no row behind it.
int ColAdj_SelectedObject(HWND frame) {
  HWND list = GetDlgItem(frame, IDC_COL_ADJ_OBJECT_LIST);
  if (!list) return -1;
  const LRESULT at = SendMessageW(list, LB_GETCURSEL, 0, 0);
  if (at < 0) return -1;
  const auto* row = reinterpret_cast<const OptionHead*>(SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(at), 0));
  return row && reinterpret_cast<LRESULT>(row) != LB_ERR ? row->nValue : -1;
}

// False in one case only: no ICC profiles, nMatchSettings 1 and nMatchType 2. The each-object page
// then takes the place of the tabs.
bool ColAdj_IsTabbed(SheetHandle sheet) {
  const OEMDEV* r = Sheet_GetOEMDev(sheet);
  if (!r || icc_profiles()) return true;
  return !(r->ColorAdjustMFP.nMatchSettings == 1 && r->ColorAdjustMFP.nMatchType == 2);
}

int ColAdj_PageForTab(SheetHandle sheet, int tab) {
  const OEMDEV* r = Sheet_GetOEMDev(sheet);
  // Tested first because a stand-by sheet has no record to ask; its three tabs are fixed.
  if (Sheet_IsStandby(sheet)) {
    constexpr int kPages[] = {kColAdjMatchingPage, kColAdjBalancePage, kColAdjOthersPage};
    return tab >= 0 && tab < 3 ? kPages[tab] : kColAdjMatchingPage;
  }
  // Tab 1 means different pages: the others page without ICC profiles, the profile page with them,
  // and the each-object page with them when nMatchType is 2 in per-object mode. Tab numbers
  // outside the range fall back to the first page.
  if (!icc_profiles()) return tab == 1 ? kColAdjOthersPage : kColAdjMatchingPage;
  if (r && r->ColorAdjustMFP.nMatchSettings == 1 && r->ColorAdjustMFP.nMatchType == 2)
    return tab == 1 ? kColAdjEachObjectPage : kColAdjProfilePage;
  constexpr int kPages[] = {kColAdjMatchingPage, kColAdjProfilePage, kColAdjOthersPage};
  return tab >= 0 && tab < 3 ? kPages[tab] : kColAdjMatchingPage;
}

void ColAdj_UpdatePageStates(HWND frame, SheetHandle sheet) {
  // A stand-by context has no record: no mode applies.
  const OEMDEV* r = Sheet_GetOEMDev(sheet);
  const PageWorkData* work = Sheet_GetWorkData(sheet);
  if (!frame || !work) return;
  const ModelInfo& m = uiproc_model();
  HWND list = GetDlgItem(frame, IDC_COL_ADJ_OBJECT_LIST);
  const bool per_object = r && r->ColorAdjustMFP.nMatchSettings == 1;
  // The list is enabled only in per-object mode, and only if it is not hidden.
  EnableWindow(list, ColAdj_HasVisibleStyle(list) && per_object ? TRUE : FALSE);

  const bool icc = icc_profiles();
  show(frame, IDC_COL_ADJ_MANAGE_PROFILES, icc);
  show(frame, IDC_COL_ADJ_DOWNLOAD_MANAGER, icc);
  if (icc) EnableWindow(GetDlgItem(frame, IDC_COL_ADJ_DOWNLOAD_MANAGER), IsInstalledDLManagerImpl());
  // These two come after the ICC switch because they can only hide: a model flag of 0 overrules
  // it, while a set flag does not bring a button back.
  if (!m.fsColAdj_MngProf) show(frame, IDC_COL_ADJ_MANAGE_PROFILES, false);
  if (!m.fsColAdj_DLMgr) show(frame, IDC_COL_ADJ_DOWNLOAD_MANAGER, false);

  const bool tabbed = ColAdj_IsTabbed(sheet);
  show(frame, IDC_COL_ADJ_TABS, tabbed);
  const int current = ColAdj_PageForTab(sheet, work->nColAdjTab);
  // A page another tab showed before this change must not stay over the
  // current one.
  for (const ColAdjPageRow& row : ColAdjPageTable)
    if (row.nTemplateId != current && row.nTemplateId != kColAdjEachObjectPage)
      if (HWND page = ColAdj_PageWindow(sheet, row.nTemplateId)) {
        ShowWindow(page, SW_HIDE);
        EnableWindow(page, FALSE);
      }
  // The loop above leaves the each-object page out. Without ICC profiles and tabs it is the page
  // to be shown, and the set_page call further down does that.
  if (current != kColAdjEachObjectPage && (icc || tabbed))
    if (HWND page = ColAdj_PageWindow(sheet, kColAdjEachObjectPage)) {
      ShowWindow(page, SW_HIDE);
      EnableWindow(page, FALSE);
    }
  // Without tabs this hides the current page. Example: no ICC, nMatchSettings 1, nMatchType 2, tab
  // 0: the matching page is hidden here, then the blank frame and the each-object page are shown.
  set_page(frame, sheet, current, tabbed);

  show(frame, IDC_COL_ADJ_BLANK_FRAME, !tabbed);
  if (!icc) set_page(frame, sheet, kColAdjEachObjectPage, !tabbed);
  // Disabled whether shown or not, so the frame takes no mouse or keyboard input.
  EnableWindow(GetDlgItem(frame, IDC_COL_ADJ_BLANK_FRAME), FALSE);
}

// Null until ColAdj_RegisterPage has stored the sheet in the page's user slot.
SheetHandle ColAdj_PageSheet(HWND page) { return reinterpret_cast<SheetHandle>(GetWindowLongPtrW(page, DWLP_USER)); }

void ColAdj_RegisterPage(HWND page, SheetHandle sheet, int template_id) {
  SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(sheet));
  if (PageWorkData* work = Sheet_GetWorkData(sheet)) work->hColAdjPage[slot_of(template_id)] = page;
}

HWND ColAdj_PageWindow(SheetHandle sheet, int template_id) {
  const PageWorkData* work = Sheet_GetWorkData(sheet);
  if (!work) return nullptr;
  HWND page = work->hColAdjPage[slot_of(template_id)];
  // The slot may still hold the handle of a destroyed page, so the window is checked before it is
  // handed out.
  return page && IsWindow(page) ? page : nullptr;
}

void ColAdj_MarkChanged(HWND page, SheetHandle sheet) {
  SendMessageW(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
  MarkEasySetModified(page, Sheet_GetOEMDev(sheet));
}

ChangeOptions ColAdj_ChangeOptions(HWND page, SheetHandle sheet) {
  ChangeOptions options;
  options.bRepaint = false;
  options.sheet = sheet;
  // Captures the page handle by value, so the check can still be called after this function has
  // returned. It looks up the tooltip at each call.
  options.check = [page](WORD control) { return DoConstraints(0, page, ColAdj_ToolTip(page), control, -1); };
  return options;
}

// Reads the control's own style bit. IsWindowVisible would also say no while a parent window is
// hidden.
bool ColAdj_HasVisibleStyle(HWND control) {
  return control && (GetWindowLongPtrW(control, GWL_STYLE) & WS_VISIBLE) != 0;
}
