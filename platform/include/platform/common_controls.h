// Common controls: list view (with its header), up-down, trackbar, tab
// control, tooltip and image lists, with the OS's messages, styles and
// notifications. They register themselves with the window system; windows of
// these classes can come from dialog templates like the standard controls.
#pragma once

#include <platform/controls.h>
#include <platform/gdi.h>
#include <platform/result.h>
#include <platform/unique.h>
#include <platform/window.h>

#include <optional>
#include <string>
#include <vector>

// Window class names, matched as text when a window is created or a dialog template names a
// control, so the spelling is part of the interface. The u prefix makes them UTF-16, which is what
// WCHAR holds.
inline constexpr WCHAR WC_LISTVIEWW[] = u"SysListView32";
inline constexpr WCHAR WC_HEADERW[] = u"SysHeader32";
inline constexpr WCHAR UPDOWN_CLASSW[] = u"msctls_updown32";
inline constexpr WCHAR TRACKBAR_CLASSW[] = u"msctls_trackbar32";
inline constexpr WCHAR WC_TABCONTROLW[] = u"SysTabControl32";
inline constexpr WCHAR TOOLTIPS_CLASSW[] = u"tooltips_class32";

// The caller sets dwSize to sizeof(INITCOMMONCONTROLSEX), 8 bytes, and dwICC to the ICC_ bits of
// the classes wanted, joined with OR.
struct INITCOMMONCONTROLSEX {
  DWORD dwSize;
  DWORD dwICC;
};
constexpr DWORD ICC_LISTVIEW_CLASSES = 0x00000001;
constexpr DWORD ICC_TREEVIEW_CLASSES = 0x00000002;
constexpr DWORD ICC_BAR_CLASSES = 0x00000004;
constexpr DWORD ICC_TAB_CLASSES = 0x00000008;
constexpr DWORD ICC_UPDOWN_CLASS = 0x00000010;
constexpr DWORD ICC_PROGRESS_CLASS = 0x00000020;
// A mask of the low eight bits: it takes in the six class bits above (together 0x3F) but not
// ICC_STANDARD_CLASSES, which is 0x4000 and has to be added by itself.
constexpr DWORD ICC_WIN95_CLASSES = 0x000000FF;
constexpr DWORD ICC_STANDARD_CLASSES = 0x00004000;
// The classes are there from the start; these only check their argument.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* icc);
void InitCommonControls();

// Notifications shared by the common controls.
constexpr UINT NM_FIRST = 0u;
// Codes count down from an unsigned zero and wrap: NM_OUTOFMEMORY is 0xFFFFFFFF, NM_CLICK
// 0xFFFFFFFE. Keep them in a UINT when comparing; widened to a signed 64-bit value, NM_CLICK is
// 4294967294, not -2.
constexpr UINT NM_OUTOFMEMORY = NM_FIRST - 1;
constexpr UINT NM_CLICK = NM_FIRST - 2;
constexpr UINT NM_DBLCLK = NM_FIRST - 3;
constexpr UINT NM_RETURN = NM_FIRST - 4;
constexpr UINT NM_RCLICK = NM_FIRST - 5;
constexpr UINT NM_RDBLCLK = NM_FIRST - 6;
constexpr UINT NM_SETFOCUS = NM_FIRST - 7;
constexpr UINT NM_KILLFOCUS = NM_FIRST - 8;
constexpr UINT NM_CUSTOMDRAW = NM_FIRST - 12;

// Neither value can equal an RGB colour, whose top byte is zero. Test for them before taking a
// colour apart: without the top byte CLR_NONE reads as white and CLR_DEFAULT as black.
constexpr COLORREF CLR_NONE = 0xFFFFFFFFu;
constexpr COLORREF CLR_DEFAULT = 0xFF000000u;

// Image lists.
PLATFORM_DECLARE_HANDLE(HIMAGELIST);
// ILC_MASK is a bit of its own, while the ILC_COLOR values share one field and, from ILC_COLOR4 to
// ILC_COLOR32, equal the bits per pixel. Compare the whole field instead of testing a bit:
// ILC_COLOR24 (0x18) also contains ILC_COLOR8 (0x08) and ILC_COLOR16 (0x10).
constexpr UINT ILC_MASK = 0x0001;
constexpr UINT ILC_COLOR = 0x0000;
constexpr UINT ILC_COLORDDB = 0x00FE;
constexpr UINT ILC_COLOR4 = 0x0004;
constexpr UINT ILC_COLOR8 = 0x0008;
constexpr UINT ILC_COLOR16 = 0x0010;
constexpr UINT ILC_COLOR24 = 0x0018;
constexpr UINT ILC_COLOR32 = 0x0020;
constexpr UINT ILD_NORMAL = 0x0000;
constexpr UINT ILD_TRANSPARENT = 0x0001;
constexpr UINT ILD_BLEND25 = 0x0002;
// Another name for ILD_BLEND25, as ILD_SELECTED is for ILD_BLEND50. The pairs have equal values,
// so one switch cannot have a case for both names.
constexpr UINT ILD_FOCUS = 0x0002;
constexpr UINT ILD_BLEND50 = 0x0004;
constexpr UINT ILD_SELECTED = 0x0004;
constexpr UINT ILD_MASK = 0x0010;
constexpr UINT ILD_IMAGE = 0x0020;

// Images are cx x cy cells kept in a colour strip and, with ILC_MASK, a
// monochrome mask strip; masked images draw mask SRCAND then image
// SRCINVERT, as the OS draws them.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
// UniqueImageList below takes this function's address as a template argument, so the signature has
// to keep fitting Unique. A list held by a UniqueImageList must not also be destroyed by hand.
BOOL ImageList_Destroy(HIMAGELIST list);
using UniqueImageList = Unique<HIMAGELIST, &ImageList_Destroy>;
int ImageList_GetImageCount(HIMAGELIST list);
BOOL ImageList_SetImageCount(HIMAGELIST list, UINT count);
// Adds as many images as the bitmap holds cells across; -1 on failure.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
// Makes the mask from the bitmap itself: pixels of mask_colour become the transparent ones, so no
// separate mask bitmap is needed. It matters for lists created with ILC_MASK.
int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF mask_colour);
// index -1 appends.
int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon);
// Appending is ReplaceIcon at index -1, and that call's answer is passed on unchanged.
inline int ImageList_AddIcon(HIMAGELIST list, HICON icon) { return ImageList_ReplaceIcon(list, -1, icon); }
BOOL ImageList_Replace(HIMAGELIST list, int index, HBITMAP image, HBITMAP mask);
// index -1 removes every image.
BOOL ImageList_Remove(HIMAGELIST list, int index);
// Uses the special index -1 of ImageList_Remove. The same number is the failure answer of
// ImageList_Add, so check an index before passing it to ImageList_Remove: a failed add handed on
// would empty the list.
inline BOOL ImageList_RemoveAll(HIMAGELIST list) { return ImageList_Remove(list, -1); }
BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style);
// Beyond ImageList_Draw this takes a size and two colours. bk and fg accept CLR_NONE and
// CLR_DEFAULT as well as RGB values, and fg matters for the blended styles.
BOOL ImageList_DrawEx(HIMAGELIST list, int index, HDC dc, int x, int y, int dx, int dy, COLORREF bk, COLORREF fg,
                      UINT style);
BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF colour);
COLORREF ImageList_GetBkColor(HIMAGELIST list);
// Builds a new icon from the image; the caller owns it and destroys it, independently of the
// list's lifetime.
HICON ImageList_GetIcon(HIMAGELIST list, int index, UINT flags);

// List views.
constexpr UINT LVM_FIRST = 0x1000;
// The offsets are the OS's message numbers, so they have gaps and must not be renumbered:
// LVM_GETITEMW is 0x1000 + 75 = 0x104B. The list view range stays below HDM_FIRST (0x1200) and
// TCM_FIRST (0x1300).
constexpr UINT LVM_GETBKCOLOR = LVM_FIRST + 0;
constexpr UINT LVM_SETBKCOLOR = LVM_FIRST + 1;
constexpr UINT LVM_GETIMAGELIST = LVM_FIRST + 2;
constexpr UINT LVM_SETIMAGELIST = LVM_FIRST + 3;
constexpr UINT LVM_GETITEMCOUNT = LVM_FIRST + 4;
constexpr UINT LVM_DELETEITEM = LVM_FIRST + 8;
constexpr UINT LVM_DELETEALLITEMS = LVM_FIRST + 9;
constexpr UINT LVM_GETNEXTITEM = LVM_FIRST + 12;
constexpr UINT LVM_GETITEMRECT = LVM_FIRST + 14;
constexpr UINT LVM_HITTEST = LVM_FIRST + 18;
constexpr UINT LVM_ENSUREVISIBLE = LVM_FIRST + 19;
constexpr UINT LVM_REDRAWITEMS = LVM_FIRST + 21;
constexpr UINT LVM_DELETECOLUMN = LVM_FIRST + 28;
constexpr UINT LVM_GETCOLUMNWIDTH = LVM_FIRST + 29;
constexpr UINT LVM_SETCOLUMNWIDTH = LVM_FIRST + 30;
constexpr UINT LVM_GETHEADER = LVM_FIRST + 31;
constexpr UINT LVM_SETTEXTCOLOR = LVM_FIRST + 36;
constexpr UINT LVM_SETTEXTBKCOLOR = LVM_FIRST + 38;
constexpr UINT LVM_GETTOPINDEX = LVM_FIRST + 39;
constexpr UINT LVM_GETCOUNTPERPAGE = LVM_FIRST + 40;
constexpr UINT LVM_UPDATE = LVM_FIRST + 42;
// wParam is the item, -1 for all of them, and lParam an LVITEMW of which state and stateMask
// count. Only bits set in stateMask change: state 0 with stateMask LVIS_SELECTED deselects and
// leaves the focus alone.
constexpr UINT LVM_SETITEMSTATE = LVM_FIRST + 43;
constexpr UINT LVM_GETITEMSTATE = LVM_FIRST + 44;
constexpr UINT LVM_SETITEMCOUNT = LVM_FIRST + 47;
constexpr UINT LVM_SORTITEMS = LVM_FIRST + 48;
constexpr UINT LVM_GETSELECTEDCOUNT = LVM_FIRST + 50;
constexpr UINT LVM_SETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 54;
constexpr UINT LVM_GETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 55;
constexpr UINT LVM_GETSUBITEMRECT = LVM_FIRST + 56;
constexpr UINT LVM_SUBITEMHITTEST = LVM_FIRST + 57;
constexpr UINT LVM_GETSELECTIONMARK = LVM_FIRST + 66;
constexpr UINT LVM_SETSELECTIONMARK = LVM_FIRST + 67;
constexpr UINT LVM_GETITEMW = LVM_FIRST + 75;
constexpr UINT LVM_SETITEMW = LVM_FIRST + 76;
constexpr UINT LVM_INSERTITEMW = LVM_FIRST + 77;
// LVM_SORTITEMS hands the compare function the lParam values of two items; this one hands it their
// indexes. A PFNLVCOMPARE written for one therefore does not fit the other. Its third argument is
// the caller's own value in both.
constexpr UINT LVM_SORTITEMSEX = LVM_FIRST + 81;
constexpr UINT LVM_FINDITEMW = LVM_FIRST + 83;
constexpr UINT LVM_GETSTRINGWIDTHW = LVM_FIRST + 87;
constexpr UINT LVM_GETCOLUMNW = LVM_FIRST + 95;
constexpr UINT LVM_SETCOLUMNW = LVM_FIRST + 96;
constexpr UINT LVM_INSERTCOLUMNW = LVM_FIRST + 97;
constexpr UINT LVM_GETITEMTEXTW = LVM_FIRST + 115;
constexpr UINT LVM_SETITEMTEXTW = LVM_FIRST + 116;

constexpr DWORD LVS_ICON = 0x0000;
constexpr DWORD LVS_REPORT = 0x0001;
constexpr DWORD LVS_SMALLICON = 0x0002;
constexpr DWORD LVS_LIST = 0x0003;
// The view is a two-bit number, not a set of flags. Compare (style & LVS_TYPEMASK) with
// LVS_REPORT; testing the LVS_REPORT bit alone also accepts LVS_LIST, since 3 & 1 is 1.
constexpr DWORD LVS_TYPEMASK = 0x0003;
constexpr DWORD LVS_SINGLESEL = 0x0004;
constexpr DWORD LVS_SHOWSELALWAYS = 0x0008;
constexpr DWORD LVS_SORTASCENDING = 0x0010;
constexpr DWORD LVS_SORTDESCENDING = 0x0020;
constexpr DWORD LVS_SHAREIMAGELISTS = 0x0040;
constexpr DWORD LVS_NOLABELWRAP = 0x0080;
constexpr DWORD LVS_AUTOARRANGE = 0x0100;
constexpr DWORD LVS_EDITLABELS = 0x0200;
constexpr DWORD LVS_OWNERDRAWFIXED = 0x0400;
// The list keeps no item data of its own: the owner sets the count with LVM_SETITEMCOUNT and
// supplies contents when LVN_GETDISPINFOW asks.
constexpr DWORD LVS_OWNERDATA = 0x1000;
constexpr DWORD LVS_NOSCROLL = 0x2000;
constexpr DWORD LVS_NOCOLUMNHEADER = 0x4000;
constexpr DWORD LVS_NOSORTHEADER = 0x8000;

// These bits go through LVM_SETEXTENDEDLISTVIEWSTYLE, not into the window's style, where the same
// numbers mean other things: LVS_EX_CHECKBOXES and LVS_SINGLESEL are both 0x0004.
constexpr DWORD LVS_EX_GRIDLINES = 0x00000001;
constexpr DWORD LVS_EX_SUBITEMIMAGES = 0x00000002;
constexpr DWORD LVS_EX_CHECKBOXES = 0x00000004;
constexpr DWORD LVS_EX_TRACKSELECT = 0x00000008;
constexpr DWORD LVS_EX_HEADERDRAGDROP = 0x00000010;
constexpr DWORD LVS_EX_FULLROWSELECT = 0x00000020;
constexpr DWORD LVS_EX_ONECLICKACTIVATE = 0x00000040;
constexpr DWORD LVS_EX_INFOTIP = 0x00000400;
constexpr DWORD LVS_EX_LABELTIP = 0x00004000;
constexpr DWORD LVS_EX_DOUBLEBUFFER = 0x00010000;

constexpr int LVSIL_NORMAL = 0;
constexpr int LVSIL_SMALL = 1;
constexpr int LVSIL_STATE = 2;

constexpr UINT LVIF_TEXT = 0x0001;
constexpr UINT LVIF_IMAGE = 0x0002;
constexpr UINT LVIF_PARAM = 0x0004;
constexpr UINT LVIF_STATE = 0x0008;
constexpr UINT LVIF_INDENT = 0x0010;

constexpr UINT LVIS_FOCUSED = 0x0001;
constexpr UINT LVIS_SELECTED = 0x0002;
constexpr UINT LVIS_CUT = 0x0004;
constexpr UINT LVIS_DROPHILITED = 0x0008;
constexpr UINT LVIS_OVERLAYMASK = 0x0F00;
constexpr UINT LVIS_STATEIMAGEMASK = 0xF000;
// Puts a state image number into bits 12 to 15, the field LVIS_STATEIMAGEMASK covers: 2 gives
// 0x2000. Numbers count from 1, with 0 for no image, and 15 is the highest that fits; 16 gives
// 0x10000, outside the mask. With LVS_EX_CHECKBOXES, 1 is unchecked and 2 checked.
constexpr UINT INDEXTOSTATEIMAGEMASK(UINT i) { return i << 12; }

constexpr UINT LVNI_ALL = 0x0000;
constexpr UINT LVNI_FOCUSED = 0x0001;
constexpr UINT LVNI_SELECTED = 0x0002;

// The code travels in the left field of the RECT passed to LVM_GETITEMRECT, which is then
// overwritten with the answer, so set it again before each call.
constexpr int LVIR_BOUNDS = 0;
constexpr int LVIR_ICON = 1;
constexpr int LVIR_LABEL = 2;
constexpr int LVIR_SELECTBOUNDS = 3;

// Passed in place of a width to LVM_SETCOLUMNWIDTH: -1 fits the column to its items' text, -2
// takes the heading's text into account too.
constexpr int LVSCW_AUTOSIZE = -1;
constexpr int LVSCW_AUTOSIZE_USEHEADER = -2;

// The text of an item the owner gives on request (LVN_GETDISPINFOW).
inline LPWSTR const LPSTR_TEXTCALLBACKW = reinterpret_cast<LPWSTR>(static_cast<intptr_t>(-1));
// As an item's iImage this leaves the image to the owner, who is asked for it through
// LVN_GETDISPINFOW, as LPSTR_TEXTCALLBACKW does for text.
constexpr int I_IMAGECALLBACK = -1;

// mask says which fields count, by LVIF_ bits; iItem and iSubItem are always the address and have
// no bit. When text is read, the caller supplies the buffer in pszText and its size in characters
// in cchTextMax.
struct LVITEMW {
  UINT mask;
  int iItem;
  int iSubItem;
  UINT state;
  UINT stateMask;
  LPWSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
  int iIndent;
  int iGroupId;
  UINT cColumns;
  UINT* puColumns;
  int* piColFmt;
  int iGroup;
};
// Pins the 64-bit layout: five 4-byte fields end at 20, so the pointer is padded to 24. Inserting
// or reordering fields breaks callers that share the record by address.
static_assert(sizeof(LVITEMW) == 88 && offsetof(LVITEMW, pszText) == 24 && offsetof(LVITEMW, lParam) == 40 &&
              offsetof(LVITEMW, iIndent) == 48);
using LPLVITEMW = LVITEMW*;

constexpr UINT LVCF_FMT = 0x0001;
constexpr UINT LVCF_WIDTH = 0x0002;
constexpr UINT LVCF_TEXT = 0x0004;
constexpr UINT LVCF_SUBITEM = 0x0008;
constexpr UINT LVCF_IMAGE = 0x0010;
constexpr UINT LVCF_ORDER = 0x0020;
constexpr int LVCFMT_LEFT = 0x0000;
constexpr int LVCFMT_RIGHT = 0x0001;
constexpr int LVCFMT_CENTER = 0x0002;

// mask chooses the valid fields by LVCF_ bits, which are numbered differently from the LVIF_ ones.
// cxMin, cxDefault and cxIdeal have no bit among those declared here.
struct LVCOLUMNW {
  UINT mask;
  int fmt;
  int cx;
  LPWSTR pszText;
  int cchTextMax;
  int iSubItem;
  int iImage;
  int iOrder;
  int cxMin;
  int cxDefault;
  int cxIdeal;
};
static_assert(sizeof(LVCOLUMNW) == 56 && offsetof(LVCOLUMNW, pszText) == 16 && offsetof(LVCOLUMNW, iSubItem) == 28);
using LPLVCOLUMNW = LVCOLUMNW*;

// Each control has its own block of codes below zero: list views start at -100, headers at -300,
// tooltips at -520, tabs at -550, up-downs at -721. The codes declared here do not overlap, so one
// switch on NMHDR's code can serve them together.
constexpr UINT LVN_FIRST = 0u - 100u;
// Sent before a change, and a TRUE answer refuses it; LVN_ITEMCHANGED follows once the change is
// made.
constexpr UINT LVN_ITEMCHANGING = LVN_FIRST - 0;
constexpr UINT LVN_ITEMCHANGED = LVN_FIRST - 1;
constexpr UINT LVN_INSERTITEM = LVN_FIRST - 2;
constexpr UINT LVN_DELETEITEM = LVN_FIRST - 3;
constexpr UINT LVN_DELETEALLITEMS = LVN_FIRST - 4;
constexpr UINT LVN_COLUMNCLICK = LVN_FIRST - 8;
constexpr UINT LVN_ITEMACTIVATE = LVN_FIRST - 14;
constexpr UINT LVN_KEYDOWN = LVN_FIRST - 55;
constexpr UINT LVN_GETDISPINFOW = LVN_FIRST - 77;

// hdr has to stay first: a WM_NOTIFY handler reads lParam as an NMHDR, looks at the code, then
// casts to the full record. An item has just become selected when uNewState has LVIS_SELECTED and
// uOldState does not.
struct NMLISTVIEW {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
};
static_assert(sizeof(NMLISTVIEW) == 64 && offsetof(NMLISTVIEW, iItem) == 24 && offsetof(NMLISTVIEW, lParam) == 56);
using LPNMLISTVIEW = NMLISTVIEW*;

// Matches NMLISTVIEW field for field up to lParam and adds uKeyFlags at offset 64; tail padding
// brings 68 bytes to 72.
struct NMITEMACTIVATE {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
  UINT uKeyFlags;
};
static_assert(sizeof(NMITEMACTIVATE) == 72);

// Works in both directions: item.mask tells the handler what is wanted, and the handler writes the
// answers into the same item.
struct NMLVDISPINFOW {
  NMHDR hdr;
  LVITEMW item;
};

struct NMLVKEYDOWN {
  NMHDR hdr;
  WORD wVKey;
  UINT flags;
};

constexpr UINT LVHT_NOWHERE = 0x0001;
constexpr UINT LVHT_ONITEMICON = 0x0002;
constexpr UINT LVHT_ONITEMLABEL = 0x0004;
constexpr UINT LVHT_ONITEMSTATEICON = 0x0008;
constexpr UINT LVHT_ONITEM = LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON;
// The caller fills pt in client coordinates and the message fills the rest. LVHT_ONITEM (0x0E)
// joins three flags, so a non-zero flags & LVHT_ONITEM means some part of an item was hit.
struct LVHITTESTINFO {
  POINT pt;
  UINT flags;
  int iItem;
  int iSubItem;
  int iGroup;
};
static_assert(sizeof(LVHITTESTINFO) == 24);

constexpr UINT LVFI_PARAM = 0x0001;
constexpr UINT LVFI_STRING = 0x0002;
constexpr UINT LVFI_PARTIAL = 0x0008;
constexpr UINT LVFI_WRAP = 0x0020;
// flags decides which field is compared: LVFI_PARAM uses lParam, LVFI_STRING uses psz, and
// LVFI_PARTIAL accepts items that begin with psz. LVFI_WRAP goes on from the start after the last
// item.
struct LVFINDINFOW {
  UINT flags;
  LPCWSTR psz;
  LPARAM lParam;
  POINT pt;
  UINT vkDirection;
};
static_assert(sizeof(LVFINDINFOW) == 40);

using PFNLVCOMPARE = int (*)(LPARAM, LPARAM, LPARAM);
// Owner-drawn list views draw with this control type.
constexpr UINT ODT_LISTVIEW = 102;

// Headers (the column headings of a report list view).
constexpr UINT HDM_FIRST = 0x1200;
constexpr UINT HDM_GETITEMCOUNT = HDM_FIRST + 0;
constexpr UINT HDM_GETITEMRECT = HDM_FIRST + 7;
constexpr UINT HDM_SETIMAGELIST = HDM_FIRST + 8;
constexpr UINT HDM_GETIMAGELIST = HDM_FIRST + 9;
constexpr UINT HDM_GETITEMW = HDM_FIRST + 11;
constexpr UINT HDM_SETITEMW = HDM_FIRST + 12;
// The space beside an item's image (and at each end of its text).
constexpr UINT HDM_GETBITMAPMARGIN = HDM_FIRST + 21;
constexpr DWORD HDS_BUTTONS = 0x0002;

// Not interchangeable with the LVCF_ bits of a column: HDI_TEXT and LVCF_WIDTH are both 0x0002,
// HDI_IMAGE and LVCF_ORDER both 0x0020. Translate each bit when passing column data to the header.
constexpr UINT HDI_WIDTH = 0x0001;
constexpr UINT HDI_TEXT = 0x0002;
constexpr UINT HDI_FORMAT = 0x0004;
constexpr UINT HDI_LPARAM = 0x0008;
constexpr UINT HDI_IMAGE = 0x0020;
constexpr int HDF_LEFT = 0x0000;
constexpr int HDF_RIGHT = 0x0001;
constexpr int HDF_CENTER = 0x0002;
// HDF_LEFT is 0 and cannot be tested as a bit; compare fmt & HDF_JUSTIFYMASK with it.
constexpr int HDF_JUSTIFYMASK = 0x0003;
constexpr int HDF_IMAGE = 0x0800;
constexpr int HDF_BITMAP_ON_RIGHT = 0x1000;
constexpr int HDF_STRING = 0x4000;
// A list view column's format takes the same image bits.
constexpr int LVCFMT_IMAGE = HDF_IMAGE;
constexpr int LVCFMT_BITMAP_ON_RIGHT = HDF_BITMAP_ON_RIGHT;

struct HDITEMW {
  UINT mask;
  int cxy;
  LPWSTR pszText;
  HBITMAP hbm;
  int cchTextMax;
  int fmt;
  LPARAM lParam;
  int iImage;
  int iOrder;
  UINT type;
  void* pvFilter;
  UINT state;
};
static_assert(sizeof(HDITEMW) == 72 && offsetof(HDITEMW, pszText) == 8 && offsetof(HDITEMW, fmt) == 28 &&
              offsetof(HDITEMW, iImage) == 40);

// A click on an item of a header with buttons; a list view answers it with
// LVN_COLUMNCLICK to its own parent.
constexpr UINT HDN_FIRST = 0u - 300u;
constexpr UINT HDN_ITEMCLICKW = HDN_FIRST - 22;
struct NMHEADERW {
  NMHDR hdr;
  int iItem;
  int iButton;
  HDITEMW* pitem;
};

// Up-down controls.
constexpr UINT UDM_SETRANGE = WM_USER + 101;
constexpr UINT UDM_GETRANGE = WM_USER + 102;
constexpr UINT UDM_SETPOS = WM_USER + 103;
constexpr UINT UDM_GETPOS = WM_USER + 104;
constexpr UINT UDM_SETBUDDY = WM_USER + 105;
constexpr UINT UDM_GETBUDDY = WM_USER + 106;
constexpr UINT UDM_SETACCEL = WM_USER + 107;
constexpr UINT UDM_GETACCEL = WM_USER + 108;
constexpr UINT UDM_SETBASE = WM_USER + 109;
constexpr UINT UDM_GETBASE = WM_USER + 110;
// Takes the minimum in wParam and the maximum in lParam as full integers. UDM_SETRANGE packs both
// into lParam as 16-bit values, maximum in the low word, and is bound to UD_MINVAL..UD_MAXVAL.
constexpr UINT UDM_SETRANGE32 = WM_USER + 111;
constexpr UINT UDM_GETRANGE32 = WM_USER + 112;
constexpr UINT UDM_SETPOS32 = WM_USER + 113;
constexpr UINT UDM_GETPOS32 = WM_USER + 114;
constexpr DWORD UDS_WRAP = 0x0001;
constexpr DWORD UDS_SETBUDDYINT = 0x0002;
constexpr DWORD UDS_ALIGNRIGHT = 0x0004;
constexpr DWORD UDS_ALIGNLEFT = 0x0008;
constexpr DWORD UDS_AUTOBUDDY = 0x0010;
constexpr DWORD UDS_ARROWKEYS = 0x0020;
constexpr DWORD UDS_HORZ = 0x0040;
constexpr DWORD UDS_NOTHOUSANDS = 0x0080;
constexpr DWORD UDS_HOTTRACK = 0x0100;
constexpr int UD_MAXVAL = 0x7FFF;
// The range is symmetric, so this is -32767 and not the 16-bit minimum -32768.
constexpr int UD_MINVAL = -UD_MAXVAL;
constexpr UINT UDN_FIRST = 0u - 721u;
constexpr UINT UDN_DELTAPOS = UDN_FIRST - 1;
// Sent before the position moves: iPos is the present value and iDelta the proposed step, so 10
// and -1 would lead to 9. The handler may alter iDelta, or answer non-zero to stop the change.
struct NMUPDOWN {
  NMHDR hdr;
  int iPos;
  int iDelta;
};
static_assert(sizeof(NMUPDOWN) == 32 && offsetof(NMUPDOWN, iPos) == 24);
using LPNMUPDOWN = NMUPDOWN*;
// One step of acceleration: once an arrow has been held for nSec seconds, each move counts nInc.
struct UDACCEL {
  UINT nSec;
  UINT nInc;
};

// Trackbars.
constexpr UINT TBM_GETPOS = WM_USER;
constexpr UINT TBM_GETRANGEMIN = WM_USER + 1;
constexpr UINT TBM_GETRANGEMAX = WM_USER + 2;
constexpr UINT TBM_GETTIC = WM_USER + 3;
constexpr UINT TBM_SETTIC = WM_USER + 4;
constexpr UINT TBM_SETPOS = WM_USER + 5;
// lParam packs the minimum in the low word and the maximum in the high word, the reverse of
// UDM_SETRANGE. Limits beyond 16 bits need TBM_SETRANGEMIN and TBM_SETRANGEMAX.
constexpr UINT TBM_SETRANGE = WM_USER + 6;
constexpr UINT TBM_SETRANGEMIN = WM_USER + 7;
constexpr UINT TBM_SETRANGEMAX = WM_USER + 8;
constexpr UINT TBM_CLEARTICS = WM_USER + 9;
constexpr UINT TBM_SETSEL = WM_USER + 10;
constexpr UINT TBM_SETSELSTART = WM_USER + 11;
constexpr UINT TBM_SETSELEND = WM_USER + 12;
constexpr UINT TBM_GETNUMTICS = WM_USER + 16;
constexpr UINT TBM_GETSELSTART = WM_USER + 17;
constexpr UINT TBM_GETSELEND = WM_USER + 18;
constexpr UINT TBM_CLEARSEL = WM_USER + 19;
constexpr UINT TBM_SETTICFREQ = WM_USER + 20;
constexpr UINT TBM_SETPAGESIZE = WM_USER + 21;
constexpr UINT TBM_GETPAGESIZE = WM_USER + 22;
constexpr UINT TBM_SETLINESIZE = WM_USER + 23;
constexpr UINT TBM_GETLINESIZE = WM_USER + 24;
constexpr UINT TBM_GETTHUMBRECT = WM_USER + 25;
constexpr UINT TBM_GETCHANNELRECT = WM_USER + 26;
constexpr UINT TBM_SETTHUMBLENGTH = WM_USER + 27;
constexpr UINT TBM_GETTHUMBLENGTH = WM_USER + 28;
constexpr UINT TBM_SETTOOLTIPS = WM_USER + 29;
constexpr UINT TBM_GETTOOLTIPS = WM_USER + 30;
constexpr UINT TBM_SETBUDDY = WM_USER + 32;
constexpr UINT TBM_GETBUDDY = WM_USER + 33;
constexpr DWORD TBS_AUTOTICKS = 0x0001;
constexpr DWORD TBS_VERT = 0x0002;
constexpr DWORD TBS_HORZ = 0x0000;
// The same bit as TBS_LEFT; TBS_VERT decides which reading applies. The zero styles (TBS_HORZ,
// TBS_BOTTOM, TBS_RIGHT) are defaults and cannot be tested with &.
constexpr DWORD TBS_TOP = 0x0004;
constexpr DWORD TBS_BOTTOM = 0x0000;
constexpr DWORD TBS_LEFT = 0x0004;
constexpr DWORD TBS_RIGHT = 0x0000;
constexpr DWORD TBS_BOTH = 0x0008;
constexpr DWORD TBS_NOTICKS = 0x0010;
constexpr DWORD TBS_ENABLESELRANGE = 0x0020;
constexpr DWORD TBS_FIXEDLENGTH = 0x0040;
constexpr DWORD TBS_NOTHUMB = 0x0080;
constexpr DWORD TBS_TOOLTIPS = 0x0100;
// A trackbar reports through WM_HSCROLL or WM_VSCROLL with one of these in the low word of wParam.
// The high word holds the position for TB_THUMBPOSITION and TB_THUMBTRACK only; for the others ask
// with TBM_GETPOS.
constexpr WORD TB_LINEUP = 0;
constexpr WORD TB_LINEDOWN = 1;
constexpr WORD TB_PAGEUP = 2;
constexpr WORD TB_PAGEDOWN = 3;
constexpr WORD TB_THUMBPOSITION = 4;
constexpr WORD TB_THUMBTRACK = 5;
constexpr WORD TB_TOP = 6;
constexpr WORD TB_BOTTOM = 7;
constexpr WORD TB_ENDTRACK = 8;

// Tab controls.
constexpr UINT TCM_FIRST = 0x1300;
constexpr UINT TCM_GETIMAGELIST = TCM_FIRST + 2;
constexpr UINT TCM_SETIMAGELIST = TCM_FIRST + 3;
constexpr UINT TCM_GETITEMCOUNT = TCM_FIRST + 4;
constexpr UINT TCM_DELETEITEM = TCM_FIRST + 8;
constexpr UINT TCM_DELETEALLITEMS = TCM_FIRST + 9;
constexpr UINT TCM_GETITEMRECT = TCM_FIRST + 10;
constexpr UINT TCM_GETCURSEL = TCM_FIRST + 11;
// Selecting by message sends neither TCN_SELCHANGING nor TCN_SELCHANGE, so the caller switches the
// page itself.
constexpr UINT TCM_SETCURSEL = TCM_FIRST + 12;
constexpr UINT TCM_HITTEST = TCM_FIRST + 13;
// Converts in the direction wParam gives: TRUE turns a display area into the window rectangle it
// needs, FALSE a window rectangle into the display area left under the tabs.
constexpr UINT TCM_ADJUSTRECT = TCM_FIRST + 40;
constexpr UINT TCM_SETITEMSIZE = TCM_FIRST + 41;
constexpr UINT TCM_GETROWCOUNT = TCM_FIRST + 44;
constexpr UINT TCM_GETTOOLTIPS = TCM_FIRST + 45;
constexpr UINT TCM_SETTOOLTIPS = TCM_FIRST + 46;
constexpr UINT TCM_GETCURFOCUS = TCM_FIRST + 47;
constexpr UINT TCM_SETCURFOCUS = TCM_FIRST + 48;
constexpr UINT TCM_GETITEMW = TCM_FIRST + 60;
constexpr UINT TCM_SETITEMW = TCM_FIRST + 61;
constexpr UINT TCM_INSERTITEMW = TCM_FIRST + 62;
constexpr DWORD TCS_TOOLTIPS = 0x4000;
constexpr DWORD TCS_FOCUSNEVER = 0x8000;
constexpr UINT TCIF_TEXT = 0x0001;
constexpr UINT TCIF_IMAGE = 0x0002;
constexpr UINT TCIF_RTLREADING = 0x0004;
constexpr UINT TCIF_PARAM = 0x0008;
constexpr UINT TCIF_STATE = 0x0010;
// mask holds TCIF_ bits, whose values differ from the list view's: 0x0008 is TCIF_PARAM here but
// LVIF_STATE there.
struct TCITEMW {
  UINT mask;
  DWORD dwState;
  DWORD dwStateMask;
  LPWSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
};
static_assert(sizeof(TCITEMW) == 40 && offsetof(TCITEMW, pszText) == 16 && offsetof(TCITEMW, lParam) == 32);
using LPTCITEMW = TCITEMW*;
constexpr UINT TCHT_NOWHERE = 0x0001;
constexpr UINT TCHT_ONITEMICON = 0x0002;
constexpr UINT TCHT_ONITEMLABEL = 0x0004;
constexpr UINT TCHT_ONITEM = TCHT_ONITEMICON | TCHT_ONITEMLABEL;
// Has no item field: TCM_HITTEST returns the tab's index, or -1, and writes only flags.
struct TCHITTESTINFO {
  POINT pt;
  UINT flags;
};
constexpr UINT TCN_FIRST = 0u - 550u;
constexpr UINT TCN_KEYDOWN = TCN_FIRST - 0;
constexpr UINT TCN_SELCHANGE = TCN_FIRST - 1;
constexpr UINT TCN_SELCHANGING = TCN_FIRST - 2;

// Tooltips.
constexpr UINT TTM_ACTIVATE = WM_USER + 1;
// Tooltip, trackbar and up-down messages all count from WM_USER, so a number has meaning only
// together with the window's class: WM_USER + 3 is this message for a tooltip and TBM_GETTIC for a
// trackbar.
constexpr UINT TTM_SETDELAYTIME = WM_USER + 3;
constexpr UINT TTM_RELAYEVENT = WM_USER + 7;
constexpr UINT TTM_GETTOOLCOUNT = WM_USER + 13;
constexpr UINT TTM_WINDOWFROMPOINT = WM_USER + 16;
constexpr UINT TTM_TRACKACTIVATE = WM_USER + 17;
constexpr UINT TTM_TRACKPOSITION = WM_USER + 18;
constexpr UINT TTM_SETTIPBKCOLOR = WM_USER + 19;
constexpr UINT TTM_SETTIPTEXTCOLOR = WM_USER + 20;
constexpr UINT TTM_GETDELAYTIME = WM_USER + 21;
constexpr UINT TTM_GETTIPBKCOLOR = WM_USER + 22;
constexpr UINT TTM_GETTIPTEXTCOLOR = WM_USER + 23;
constexpr UINT TTM_SETMAXTIPWIDTH = WM_USER + 24;
constexpr UINT TTM_GETMAXTIPWIDTH = WM_USER + 25;
constexpr UINT TTM_SETMARGIN = WM_USER + 26;
constexpr UINT TTM_GETMARGIN = WM_USER + 27;
constexpr UINT TTM_POP = WM_USER + 28;
constexpr UINT TTM_UPDATE = WM_USER + 29;
constexpr UINT TTM_POPUP = WM_USER + 34;
constexpr UINT TTM_ADDTOOLW = WM_USER + 50;
constexpr UINT TTM_DELTOOLW = WM_USER + 51;
constexpr UINT TTM_NEWTOOLRECTW = WM_USER + 52;
constexpr UINT TTM_GETTOOLINFOW = WM_USER + 53;
constexpr UINT TTM_SETTOOLINFOW = WM_USER + 54;
constexpr UINT TTM_HITTESTW = WM_USER + 55;
constexpr UINT TTM_GETTEXTW = WM_USER + 56;
constexpr UINT TTM_UPDATETIPTEXTW = WM_USER + 57;
constexpr UINT TTM_ENUMTOOLSW = WM_USER + 58;
constexpr UINT TTM_GETCURRENTTOOLW = WM_USER + 59;
constexpr DWORD TTS_ALWAYSTIP = 0x01;
constexpr DWORD TTS_NOPREFIX = 0x02;
constexpr DWORD TTS_NOANIMATE = 0x10;
constexpr DWORD TTS_NOFADE = 0x20;
constexpr DWORD TTS_BALLOON = 0x40;
constexpr DWORD TTS_CLOSE = 0x80;
// uId then holds a window handle, and the tool is that whole window instead of rect.
constexpr UINT TTF_IDISHWND = 0x0001;
constexpr UINT TTF_CENTERTIP = 0x0002;
constexpr UINT TTF_RTLREADING = 0x0004;
// Lets the tooltip watch the tool window's mouse messages itself; without it the owner passes them
// on with TTM_RELAYEVENT.
constexpr UINT TTF_SUBCLASS = 0x0010;
constexpr UINT TTF_TRACK = 0x0020;
constexpr UINT TTF_ABSOLUTE = 0x0080;
constexpr UINT TTF_TRANSPARENT = 0x0100;
constexpr UINT TTF_PARSELINKS = 0x1000;
constexpr WPARAM TTDT_AUTOMATIC = 0;
constexpr WPARAM TTDT_RESHOW = 1;
constexpr WPARAM TTDT_AUTOPOP = 2;
constexpr WPARAM TTDT_INITIAL = 3;
constexpr UINT TTN_FIRST = 0u - 520u;
constexpr UINT TTN_SHOW = TTN_FIRST - 1;
constexpr UINT TTN_POP = TTN_FIRST - 2;
constexpr UINT TTN_GETDISPINFOW = TTN_FIRST - 10;
constexpr UINT TTN_NEEDTEXTW = TTN_GETDISPINFOW;

// cbSize tells which form of the record the caller has: 72 bytes, or TTTOOLINFOW_V1_SIZE, 56,
// which ends right after lpszText. Fields from lParam on may be read only for the longer form.
// hwnd and uId together identify a tool.
struct TTTOOLINFOW {
  UINT cbSize;
  UINT uFlags;
  HWND hwnd;
  UINT_PTR uId;
  RECT rect;
  HINSTANCE hinst;
  LPWSTR lpszText;
  LPARAM lParam;
  void* lpReserved;
};
static_assert(sizeof(TTTOOLINFOW) == 72 && offsetof(TTTOOLINFOW, rect) == 24 && offsetof(TTTOOLINFOW, lpszText) == 48);
using LPTTTOOLINFOW = TTTOOLINFOW*;
using TOOLINFOW = TTTOOLINFOW;
// The first form of the record, without lParam and lpReserved.
constexpr UINT TTTOOLINFOW_V1_SIZE = 56;

namespace platform {

// What a tooltip window holds, for tests and snapshots.
struct TooltipTool {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  UINT flags = 0;
  RECT rect{};
  // A string of its own, so the snapshot stays readable after the tool or its window has gone.
  std::u16string text;
};
struct TooltipState {
  bool active = true;
  bool tracking = false;
  POINT track_pos{0, 0};
  // -1 sets no limit, so the tip's text is not wrapped.
  int max_width = -1;
  // Delays are in milliseconds. The defaults keep the usual proportions to the initial delay: ten
  // times for autopop (5000) and a fifth for reshow (100).
  int delay_initial = 500;
  int delay_autopop = 5000;
  int delay_reshow = 100;
  std::vector<TooltipTool> tools;
  int shown_tool = -1;  // the tool whose tip shows, -1 for none
};
// Answers a copy, so later changes to the window do not show in it and edits to it do not reach
// the window. Check that the optional holds a value before reading it.
std::optional<TooltipState> tooltip_state(HWND tooltip);

namespace script {
// Rests the mouse over a point of a window's client area: a tooltip that has
// a tool there shows its tip (as after its initial delay).
Status hover(HWND hwnd, POINT at);
}  // namespace script

}  // namespace platform
