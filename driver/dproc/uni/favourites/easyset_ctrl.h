// The favourites strip every document page carries (label 1131, the
// favourites combo 1132, Save 1133, Edit 1134) and the sheet-wide chores its
// handler does once per sheet: loading the list cache and the favourites
// with the first page, saving the order and the cache once per Apply,
// releasing them with the pages.
#pragma once

#include "easyset_store.h"
#include "favourite_facts.h"

#include <common/records/oemdev_record.h>
#include <common/ui/sheet_accessors.h>

#include <platform/types.h>

#include <memory>


// Room for one more favourite: an administrator may keep 50 in the list
// (the Default included), any other user 20 private ones.
inline constexpr size_t kEasySetAdminMax = 50;
inline constexpr size_t kEasySetPrivateMax = 20;

// The record's favourite kind (byEasySetKind).
inline constexpr BYTE kEasySetKindDefault = 0;
inline constexpr BYTE kEasySetKindShared = 1;
inline constexpr BYTE kEasySetKindPrivate = 2;
inline constexpr BYTE kEasySetKindUntitled = 3;

// Every document page procedure hands each of its messages here first; it
// never stops the page's own processing.
void EasySetCtrlProc(HWND page, UINT msg, WPARAM wparam, LPARAM lparam);

// After any change of a setting: the strip shows "Untitled" and the record
// names no favourite. Nothing without a sheet or its favourites list.
void MarkEasySetModified(HWND page, OEMDEV* record);

// The combo's entries: one per favourite in list order, item data the node.
void EasySetCtrl_FillCombo(HWND page, EasySetList* list);
// Selects the current favourite's entry, else the "Untitled" entry (item
// data 0), appended when missing.
void EasySetCtrl_SelectCurrent(HWND page, const EasySetList* list);
void EasySetCtrl_UpdateButtons(HWND page, SheetHandle sheet);
// The record's favourite kind and name from the list's current favourite;
// the sheet is told of a change.
void EasySetCtrl_SyncState(HWND page, const EasySetList* list, OEMDEV* record);

// Frees the tip texts and ends an open drop-down's timer and tip window.
void EasySetTip_Reset(EasySetList* list);
// The favourites combo's notifications: while its list is open a 100 ms
// timer shows the highlighted favourite's comment beside it.
void EasySetTip_OnComboNotify(HWND page, EasySetList* list, WORD code);
// One tick of that timer on page; a tick of any other timer does nothing.
void EasySetTip_TimerProc(HWND page, UINT msg, UINT_PTR id, DWORD time);

// The favourite facts of a dialog's sheet, from its favourites list.
FavouriteFacts EasySet_FavouriteFacts(HWND dialog, SheetHandle sheet);

// Favourite icons: cells of 16 x 16 in the vertical strip imageres bitmap
// 480 (mask 481); the sharing glyph is bitmap 482 (mask 483), cell 0 private,
// cell 1 shared.
inline constexpr int kEasySetIconImage = 480;
inline constexpr int kEasySetIconMask = 481;
inline constexpr int kEasySetShareImage = 482;
inline constexpr int kEasySetShareMask = 483;
inline constexpr int kEasySetIconCell = 16;

// The number of icons the strip holds (0 when it does not load).
int GetEasySetIconCount();
// Staple icons need the model's staple feature, punch icons its punch.
BOOL IsEasySetIconOffered(int n);
// The offered icon numbers as "%03d" texts.
void FillEasySetIconCombo(HWND dialog, int combo_id);
// The position of icon n among the offered ones; the last position when n
// is not offered or past the strip; -1 without icons.
int GetEasySetIconPos(int n);

// An entry of the favourite edit dialog's list; its first field is the
// favourite, so the owner-draw reads the node from either kind of item.
// In the edit dialog the row owns the entry and the entry its node (the
// dialog's own copy) and the settings the summary shows: the favourite with
// every recall item read over a copy of the live record.
struct EasySetEditEntry {
  EasySetNode* pNode = nullptr;
  BOOL bCurrent = FALSE;  // the sheet's current favourite when the dialog opened
  std::unique_ptr<SettingData> settings;
  std::unique_ptr<OEMDEV> record;

  EasySetEditEntry() = default;
  EasySetEditEntry(const EasySetEditEntry&) = delete;
  EasySetEditEntry& operator=(const EasySetEditEntry&) = delete;
  // Frees the node and the settings' lists.
  ~EasySetEditEntry();
};

// Owner-draw of a favourite entry: mode 1 the item data is a node (the
// strip's combo), mode 0 an EasySetEditEntry.
inline constexpr int kEasySetDrawEditEntry = 0;
inline constexpr int kEasySetDrawNode = 1;
void DrawEasySetItem(HWND window, const DRAWITEMSTRUCT* item, int mode);
// Owner-draw of an icon list entry: its "%03d" text names the icon, drawn
// centred.
void DrawEasySetIconItem(HWND window, const DRAWITEMSTRUCT* item);
