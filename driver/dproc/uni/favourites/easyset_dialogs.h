// The favourites' dialogs: the save dialog (template 167) that stores the
// sheet's settings as a new favourite, opened by the strip's Save button,
// the recall options dialog (template 170) that sets which items a favourite
// restores beyond its settings, and the edit dialog (template 168) behind
// the Edit button. The first two hand every message to devproc's dialog hook
// first; what it handles ends there. The edit dialog keeps its messages.
#pragma once

#include "control_ids.h"
#include "easyset_store.h"
#include "favourite_facts.h"

#include <common/ui/sheet_accessors.h>

#include <platform/types.h>

#include <memory>

inline constexpr int kSaveEasySetTemplate = 167;
inline constexpr int kEasySetOptTemplate = 170;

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

// The favourite edit dialog (template 168), opened by the strip's Edit
// button: the favourites renamed, re-commented, re-iconed, shared, moved,
// deleted, imported and exported on copies, stored together at OK.
inline constexpr int kEditEasySetTemplate = 168;
// Posted by the list's owner-draw (and its selection change) when a row
// other than the current one is selected.
inline constexpr UINT kEditEasySelectMsg = 1792;
// "MessageStr" slots: the delete question and its caption.
inline constexpr int kEditEasyDeleteHead = 6;
inline constexpr int kEditEasyDeleteText = 300;
inline constexpr int kEditEasyDeleteCaption = 5;
inline constexpr int kEditEasyInUseText = 161;

// Parameter: the sheet. IDOK once the edited list is stored and is the
// sheet's, IDCANCEL otherwise (the sheet's list untouched).
INT_PTR EditEasySetDlgProc(HWND dialog, UINT msg, WPARAM wparam, LPARAM lparam);
// The strip's Edit button: the edit dialog, then the strip follows the list.
void EasySetCtrl_OnEdit(HWND page);

// The favourite with every recall item read over settings (a copy of the
// live record the caller keeps); null when its body cannot be read.
std::unique_ptr<SettingData> CreateSettingsForSummary(HANDLE printer, const EasySetNode* node, OEMDEV* settings);

// The facts of the open edit dialog's list and selection; false when
// dialog is not the open edit dialog.
bool EditEasySet_Facts(HWND dialog, FavouriteFacts* facts);
