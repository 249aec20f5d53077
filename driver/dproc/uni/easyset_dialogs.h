// The favourites' two small dialogs: the save dialog (template 167) that
// stores the sheet's settings as a new favourite, opened by the strip's Save
// button, and the recall options dialog (template 170) that sets which items
// a favourite restores beyond its settings. Both hand every message to
// devproc's dialog hook first; what it handles ends there.
#pragma once

#include "easyset_store.h"

#include <common/ui/sheet_accessors.h>

#include <platform/types.h>

inline constexpr int kSaveEasySetTemplate = 167;
inline constexpr int kEasySetOptTemplate = 170;

// Save dialog controls.
inline constexpr int kSaveEasyNameLabel = 1900;
inline constexpr int kSaveEasyName = 1901;
inline constexpr int kSaveEasyIconBox = 1902;
inline constexpr int kSaveEasyIconList = 1903;
inline constexpr int kSaveEasySharing = 1904;
inline constexpr int kSaveEasyCommentLabel = 1905;
inline constexpr int kSaveEasyComment = 1906;
inline constexpr int kSaveEasySharingStop = 1995;
// Field lengths when the model gives no edit rule, and what OK reads.
inline constexpr int kSaveEasyNameLimit = 30;
inline constexpr int kSaveEasyCommentLimit = 255;
// The icon the dialog proposes when the strip has it.
inline constexpr int kSaveEasyPreferredIcon = 56;
// Shared favourites (the Default included) and private ones an
// administrator may keep before the new favourite's kind is fixed.
inline constexpr size_t kSaveEasySharedMax = 30;
inline constexpr size_t kSaveEasyPrivateMax = 20;
// "MessageStr" slots: the caption, the empty name, the name in use and the
// favourite the store refused.
inline constexpr int kSaveEasyCaptionSlot = 1;
inline constexpr int kSaveEasyEmptyHead = 3;
inline constexpr int kSaveEasyEmptyText = 100;
inline constexpr int kSaveEasyInUseHead = 4;
inline constexpr int kSaveEasyInUseText = 160;
inline constexpr int kSaveEasyStoreFailed = 244;

// Options dialog controls: check box kEasyOptFirst + k stands for byte k of
// the recall selection (k = 0 to 6), kEasyOptColorProfile for byte 7.
inline constexpr int kEasyOptGroup = 1919;
inline constexpr int kEasyOptFirst = 1920;
inline constexpr int kEasyOptPaperTypeList = 1922;
inline constexpr int kEasyOptOverlayList = 1923;
inline constexpr int kEasyOptPerPageList = 1924;
inline constexpr int kEasyOptWatermarks = 1925;
inline constexpr int kEasyOptSharedWatermarks = 1926;
inline constexpr int kEasyOptColorProfile = 1928;
inline constexpr int kEasyOptSelectAll = 1034;
inline constexpr int kEasyOptDefault = 1032;

// The strip's Save button: the page checks its fields (PSN_KILLACTIVE), then
// the save dialog runs; after OK the strip shows the new favourite.
void EasySetCtrl_OnSave(HWND page);

// Parameter: the sheet. IDOK when a favourite was stored, IDCANCEL otherwise.
INT_PTR SaveEasySetDlgProc(HWND dialog, UINT msg, WPARAM wparam, LPARAM lparam);

// The options dialog's parameter: the sheet and the favourite's 8-byte
// recall selection, written only on OK.
struct EasySetOptParam {
  SheetHandle sheet;
  BYTE* pInclude;
};
INT_PTR EasySetOptDlgProc(HWND dialog, UINT msg, WPARAM wparam, LPARAM lparam);
