// The option items of the common property-sheet UI: the host driver's own
// settings (orientation, copies, forms, installable options...) as a list of
// items, each with a type and its choices. A printer maker's UI plug-in sees
// the host's items and may change their selection; the layouts are the 64-bit
// ones the host and the plug-in share.
#pragma once

#include <platform/types.h>

#include <cstddef>

struct OPTPARAM {
  WORD cbSize;
  BYTE Flags;
  BYTE Style;
  LPWSTR pData;  // a text, or a resource id below 0x10000
  ULONG_PTR IconID;
  LPARAM lParam;
  ULONG_PTR dwReserved[2];
};
using POPTPARAM = OPTPARAM*;
static_assert(sizeof(OPTPARAM) == 48);
static_assert(offsetof(OPTPARAM, Flags) == 2 && offsetof(OPTPARAM, Style) == 3);
static_assert(offsetof(OPTPARAM, pData) == 8 && offsetof(OPTPARAM, IconID) == 16);
static_assert(offsetof(OPTPARAM, lParam) == 24 && offsetof(OPTPARAM, dwReserved) == 32);

// OPTTYPE.Type
constexpr BYTE TVOT_2STATES = 0;
constexpr BYTE TVOT_3STATES = 1;
constexpr BYTE TVOT_UDARROW = 2;
constexpr BYTE TVOT_TRACKBAR = 3;
constexpr BYTE TVOT_SCROLLBAR = 4;
constexpr BYTE TVOT_LISTBOX = 5;
constexpr BYTE TVOT_COMBOBOX = 6;
constexpr BYTE TVOT_EDITBOX = 7;
constexpr BYTE TVOT_PUSHBUTTON = 8;
constexpr BYTE TVOT_CHKBOX = 9;
constexpr BYTE TVOT_NSTATES_EX = 10;

struct OPTTYPE {
  WORD cbSize;
  BYTE Type;
  BYTE Flags;
  WORD Count;  // entries of pOptParam
  WORD BegCtrlID;
  POPTPARAM pOptParam;
  WORD Style;
  WORD wReserved[3];
  ULONG_PTR dwReserved[3];
};
using POPTTYPE = OPTTYPE*;
static_assert(sizeof(OPTTYPE) == 48);
static_assert(offsetof(OPTTYPE, Type) == 2 && offsetof(OPTTYPE, Flags) == 3);
static_assert(offsetof(OPTTYPE, Count) == 4 && offsetof(OPTTYPE, BegCtrlID) == 6);
static_assert(offsetof(OPTTYPE, pOptParam) == 8 && offsetof(OPTTYPE, Style) == 16);
static_assert(offsetof(OPTTYPE, dwReserved) == 24);

// OPTITEM.Flags
constexpr DWORD OPTIF_COLLAPSE = 0x00000001;
constexpr DWORD OPTIF_HIDE = 0x00000002;
constexpr DWORD OPTIF_CALLBACK = 0x00000004;
constexpr DWORD OPTIF_CHANGED = 0x00000008;
constexpr DWORD OPTIF_CHANGEONCE = 0x00000010;
constexpr DWORD OPTIF_DISABLED = 0x00000020;
constexpr DWORD OPTIF_ECB_CHECKED = 0x00000040;
constexpr DWORD OPTIF_EXT_HIDE = 0x00000080;
constexpr DWORD OPTIF_EXT_DISABLED = 0x00000100;

// OPTITEM.DMPubID: the public DEVMODE field an item stands for.
constexpr BYTE DMPUB_NONE = 0;
constexpr BYTE DMPUB_ORIENTATION = 1;
constexpr BYTE DMPUB_SCALE = 2;
constexpr BYTE DMPUB_COPIES_COLLATE = 3;
constexpr BYTE DMPUB_DEFSOURCE = 4;
constexpr BYTE DMPUB_PRINTQUALITY = 5;
constexpr BYTE DMPUB_COLOR = 6;
constexpr BYTE DMPUB_DUPLEX = 7;
constexpr BYTE DMPUB_TTOPTION = 8;
constexpr BYTE DMPUB_FORMNAME = 9;
constexpr BYTE DMPUB_ICMMETHOD = 10;
constexpr BYTE DMPUB_ICMINTENT = 11;
constexpr BYTE DMPUB_MEDIATYPE = 12;
constexpr BYTE DMPUB_DITHERTYPE = 13;
constexpr BYTE DMPUB_NUP = 16;

struct OPTITEM {
  WORD cbSize;
  BYTE Level;
  BYTE DlgPageIdx;
  DWORD Flags;
  ULONG_PTR UserData;
  LPWSTR pName;  // a text, or a resource id below 0x10000
  union {
    LONG Sel;
    LPWSTR pSel;
  };
  void* pExtChkBox;  // or the extended push button
  POPTTYPE pOptType;
  DWORD HelpIndex;
  BYTE DMPubID;
  BYTE UserItemID;
  WORD wReserved;
  void* pOIExt;
  ULONG_PTR dwReserved[3];
};
using POPTITEM = OPTITEM*;
static_assert(sizeof(OPTITEM) == 88);
static_assert(offsetof(OPTITEM, Level) == 2 && offsetof(OPTITEM, DlgPageIdx) == 3);
static_assert(offsetof(OPTITEM, Flags) == 4 && offsetof(OPTITEM, UserData) == 8);
static_assert(offsetof(OPTITEM, pName) == 16 && offsetof(OPTITEM, Sel) == 24);
static_assert(offsetof(OPTITEM, pExtChkBox) == 32 && offsetof(OPTITEM, pOptType) == 40);
static_assert(offsetof(OPTITEM, HelpIndex) == 48 && offsetof(OPTITEM, DMPubID) == 52);
static_assert(offsetof(OPTITEM, UserItemID) == 53 && offsetof(OPTITEM, pOIExt) == 56);
static_assert(offsetof(OPTITEM, dwReserved) == 64);

// CPSUICBPARAM.Reason
constexpr WORD CPSUICB_REASON_SEL_CHANGED = 0;
constexpr WORD CPSUICB_REASON_PUSHBUTTON = 1;
constexpr WORD CPSUICB_REASON_ECB_CHANGED = 2;
constexpr WORD CPSUICB_REASON_DLGPROC = 3;
constexpr WORD CPSUICB_REASON_UNDO_CHANGES = 4;
constexpr WORD CPSUICB_REASON_EXTPUSH = 5;
constexpr WORD CPSUICB_REASON_APPLYNOW = 6;
constexpr WORD CPSUICB_REASON_OPTITEM_SETFOCUS = 7;
constexpr WORD CPSUICB_REASON_ITEMS_REVERTED = 8;
constexpr WORD CPSUICB_REASON_ABOUT = 9;
constexpr WORD CPSUICB_REASON_SETACTIVE = 10;
constexpr WORD CPSUICB_REASON_KILLACTIVE = 11;

// What an item callback asks the host to do afterwards.
constexpr LONG CPSUICB_ACTION_NONE = 0;
constexpr LONG CPSUICB_ACTION_OPTIF_CHANGED = 1;
constexpr LONG CPSUICB_ACTION_REINIT_ITEMS = 2;

struct CPSUICBPARAM {
  WORD cbSize;
  WORD Reason;
  HANDLE hDlg;
  POPTITEM pOptItem;
  WORD cOptItem;
  WORD Flags;
  POPTITEM pCurItem;
  union {
    LONG OldSel;
    LPWSTR pOldSel;
  };
  ULONG_PTR UserData;
  ULONG_PTR Result;
};
using PCPSUICBPARAM = CPSUICBPARAM*;
static_assert(sizeof(CPSUICBPARAM) == 64);
static_assert(offsetof(CPSUICBPARAM, Reason) == 2 && offsetof(CPSUICBPARAM, hDlg) == 8);
static_assert(offsetof(CPSUICBPARAM, pOptItem) == 16 && offsetof(CPSUICBPARAM, cOptItem) == 24);
static_assert(offsetof(CPSUICBPARAM, Flags) == 26 && offsetof(CPSUICBPARAM, pCurItem) == 32);
static_assert(offsetof(CPSUICBPARAM, OldSel) == 40 && offsetof(CPSUICBPARAM, UserData) == 48);
static_assert(offsetof(CPSUICBPARAM, Result) == 56);
