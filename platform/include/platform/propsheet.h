// Property sheets, and the host of the common property-sheet function table
// that printer-driver UI plug-ins add their pages through.
//
// A sheet is a dialog with a tab control (id kSheetTabId), OK, Cancel, Apply
// (kApplyNowId) and, with PSH_HASHELP, Help. Pages are child dialogs
// (WS_CHILD | DS_CONTROL) created when first shown, with the page record's
// copy as WM_INITDIALOG's lParam. The pages hear, in the OS's order and with
// its result handling through DWLP_MSGRESULT:
//   showing a page: PSN_SETACTIVE (0 accepts, -1 goes to the next page, a
//     template id goes to that page);
//   leaving it (another tab, OK, Apply): PSN_KILLACTIVE (TRUE keeps the page);
//   OK / Apply: PSN_APPLY to every page created, in order (lParam TRUE for
//     OK); PSNRET_INVALID makes that page current and stops,
//     PSNRET_INVALID_NOCHANGEPAGE stops where it is;
//   Cancel: PSN_QUERYCANCEL to the current page (TRUE refuses), then PSN_RESET
//     to every page created;
//   Help: PSN_HELP to the current page.
// PropertySheetW runs a modal sheet through the dialog manager: scripts and
// the policy of script.h act on it as on any modal dialog (find_control
// reaches into the pages; selecting a tab goes through
// TCN_SELCHANGING/TCN_SELCHANGE). It answers 1 when changes were applied
// (OK or Apply), 0 when none were, -1 when the sheet could not be made.
#pragma once

#include <platform/common_controls.h>
#include <platform/dialog.h>

#include <functional>
#include <memory>

PLATFORM_DECLARE_HANDLE(HPROPSHEETPAGE);

constexpr DWORD PSP_DEFAULT = 0x00000000;
constexpr DWORD PSP_DLGINDIRECT = 0x00000001;
constexpr DWORD PSP_USEHICON = 0x00000002;
constexpr DWORD PSP_USEICONID = 0x00000004;
constexpr DWORD PSP_USETITLE = 0x00000008;
constexpr DWORD PSP_RTLREADING = 0x00000010;
constexpr DWORD PSP_HASHELP = 0x00000020;
constexpr DWORD PSP_USEREFPARENT = 0x00000040;
constexpr DWORD PSP_USECALLBACK = 0x00000080;
constexpr DWORD PSP_PREMATURE = 0x00000400;
constexpr DWORD PSP_HIDEHEADER = 0x00000800;
constexpr DWORD PSP_USEHEADERTITLE = 0x00001000;
constexpr DWORD PSP_USEHEADERSUBTITLE = 0x00002000;
constexpr DWORD PSP_USEFUSIONCONTEXT = 0x00004000;

constexpr UINT PSPCB_ADDREF = 0;
constexpr UINT PSPCB_RELEASE = 1;
constexpr UINT PSPCB_CREATE = 2;

struct PROPSHEETPAGEW;
using LPFNPSPCALLBACKW = UINT (*)(HWND, UINT, PROPSHEETPAGEW*);

struct PROPSHEETPAGEW {
  DWORD dwSize;
  DWORD dwFlags;
  HINSTANCE hInstance;
  union {
    LPCWSTR pszTemplate;
    const DLGTEMPLATE* pResource;
  };
  union {
    HICON hIcon;
    LPCWSTR pszIcon;
  };
  LPCWSTR pszTitle;
  DLGPROC pfnDlgProc;
  LPARAM lParam;
  LPFNPSPCALLBACKW pfnCallback;
  UINT* pcRefParent;
  LPCWSTR pszHeaderTitle;
  LPCWSTR pszHeaderSubTitle;
  HANDLE hActCtx;
  union {
    HBITMAP hbmHeader;
    LPCWSTR pszbmHeader;
  };
};
static_assert(sizeof(PROPSHEETPAGEW) == 104 && offsetof(PROPSHEETPAGEW, pszTemplate) == 16 &&
              offsetof(PROPSHEETPAGEW, pszTitle) == 32 && offsetof(PROPSHEETPAGEW, pfnDlgProc) == 40 &&
              offsetof(PROPSHEETPAGEW, lParam) == 48 && offsetof(PROPSHEETPAGEW, hActCtx) == 88);
using LPPROPSHEETPAGEW = PROPSHEETPAGEW*;
using LPCPROPSHEETPAGEW = const PROPSHEETPAGEW*;
// The records of older programs end after pcRefParent.
constexpr DWORD PROPSHEETPAGEW_V1_SIZE = 72;

constexpr DWORD PSH_DEFAULT = 0x00000000;
constexpr DWORD PSH_PROPTITLE = 0x00000001;
constexpr DWORD PSH_USEHICON = 0x00000002;
constexpr DWORD PSH_USEICONID = 0x00000004;
constexpr DWORD PSH_WIZARDHASFINISH = 0x00000010;
constexpr DWORD PSH_WIZARD = 0x00000020;
constexpr DWORD PSH_NOAPPLYNOW = 0x00000080;
constexpr DWORD PSH_USECALLBACK = 0x00000100;
constexpr DWORD PSH_HASHELP = 0x00000200;
constexpr DWORD PSH_MODELESS = 0x00000400;
constexpr DWORD PSH_RTLREADING = 0x00000800;
constexpr DWORD PSH_NOCONTEXTHELP = 0x02000000;

using PFNPROPSHEETCALLBACK = int (*)(HWND, UINT, LPARAM);
constexpr UINT PSCB_INITIALIZED = 1;
constexpr UINT PSCB_PRECREATE = 2;

struct PROPSHEETHEADERW {
  DWORD dwSize;
  DWORD dwFlags;
  HWND hwndParent;
  HINSTANCE hInstance;
  union {
    HICON hIcon;
    LPCWSTR pszIcon;
  };
  LPCWSTR pszCaption;
  UINT nPages;
  union {
    UINT nStartPage;
    LPCWSTR pStartPage;
  };
  union {
    LPCPROPSHEETPAGEW ppsp;
    HPROPSHEETPAGE* phpage;
  };
  PFNPROPSHEETCALLBACK pfnCallback;
  union {
    HBITMAP hbmWatermark;
    LPCWSTR pszbmWatermark;
  };
  HPALETTE hplWatermark;
  union {
    HBITMAP hbmHeader;
    LPCWSTR pszbmHeader;
  };
};
static_assert(sizeof(PROPSHEETHEADERW) == 96 && offsetof(PROPSHEETHEADERW, nPages) == 40 &&
              offsetof(PROPSHEETHEADERW, nStartPage) == 48 && offsetof(PROPSHEETHEADERW, phpage) == 56);
using LPCPROPSHEETHEADERW = const PROPSHEETHEADERW*;

constexpr UINT PSN_FIRST = 0u - 200u;
constexpr UINT PSN_SETACTIVE = PSN_FIRST - 0;
constexpr UINT PSN_KILLACTIVE = PSN_FIRST - 1;
constexpr UINT PSN_APPLY = PSN_FIRST - 2;
constexpr UINT PSN_RESET = PSN_FIRST - 3;
constexpr UINT PSN_HELP = PSN_FIRST - 5;
constexpr UINT PSN_WIZBACK = PSN_FIRST - 6;
constexpr UINT PSN_WIZNEXT = PSN_FIRST - 7;
constexpr UINT PSN_WIZFINISH = PSN_FIRST - 8;
constexpr UINT PSN_QUERYCANCEL = PSN_FIRST - 9;
constexpr UINT PSN_GETOBJECT = PSN_FIRST - 10;
constexpr UINT PSN_TRANSLATEACCELERATOR = PSN_FIRST - 12;
constexpr UINT PSN_QUERYINITIALFOCUS = PSN_FIRST - 13;

constexpr LONG_PTR PSNRET_NOERROR = 0;
constexpr LONG_PTR PSNRET_INVALID = 1;
constexpr LONG_PTR PSNRET_INVALID_NOCHANGEPAGE = 2;
constexpr LONG_PTR PSNRET_MESSAGEHANDLED = 3;

struct PSHNOTIFY {
  NMHDR hdr;
  LPARAM lParam;
};
static_assert(sizeof(PSHNOTIFY) == 32);
using LPPSHNOTIFY = PSHNOTIFY*;

constexpr UINT PSM_SETCURSEL = WM_USER + 101;
constexpr UINT PSM_ADDPAGE = WM_USER + 103;
constexpr UINT PSM_CHANGED = WM_USER + 104;
constexpr UINT PSM_UNCHANGED = WM_USER + 109;
constexpr UINT PSM_SETWIZBUTTONS = WM_USER + 112;
constexpr UINT PSM_PRESSBUTTON = WM_USER + 113;
constexpr UINT PSM_GETTABCONTROL = WM_USER + 116;
constexpr UINT PSM_GETCURRENTPAGEHWND = WM_USER + 118;
constexpr UINT PSM_INSERTPAGE = WM_USER + 119;
constexpr UINT PSM_INDEXTOHWND = WM_USER + 129;

constexpr int PSBTN_BACK = 0;
constexpr int PSBTN_NEXT = 1;
constexpr int PSBTN_FINISH = 2;
constexpr int PSBTN_OK = 3;
constexpr int PSBTN_APPLYNOW = 4;
constexpr int PSBTN_CANCEL = 5;
constexpr int PSBTN_HELP = 6;

// Control ids of the sheet itself.
constexpr int kSheetTabId = 0x3020;
constexpr int kApplyNowId = 0x3021;

// A copy of the record (dwSize bytes: the caller's own data after the record
// travels with it). The template is looked up when the page is created.
HPROPSHEETPAGE CreatePropertySheetPageW(LPCPROPSHEETPAGEW page);
BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page);
INT_PTR PropertySheetW(LPCPROPSHEETHEADERW header);

// The common property-sheet function table: what a printer driver's UI host
// gives its UI plug-in, so that the plug-in can insert groups and add pages
// to the host's sheet.
using PFNCOMPROPSHEET = LONG_PTR (*)(HANDLE sheet, UINT function, LPARAM lparam1, LPARAM lparam2);
constexpr UINT CPSFUNC_ADD_HPROPSHEETPAGE = 0;
constexpr UINT CPSFUNC_ADD_PROPSHEETPAGEW = 1;
constexpr UINT CPSFUNC_ADD_PCOMPROPSHEETUIA = 2;
constexpr UINT CPSFUNC_ADD_PCOMPROPSHEETUIW = 3;
constexpr UINT CPSFUNC_ADD_PFNPROPSHEETUIA = 4;
constexpr UINT CPSFUNC_ADD_PFNPROPSHEETUIW = 5;
constexpr UINT CPSFUNC_DELETE_HCOMPROPSHEET = 6;
constexpr UINT CPSFUNC_SET_HSTARTPAGE = 7;
constexpr UINT CPSFUNC_GET_PAGECOUNT = 8;
constexpr UINT CPSFUNC_SET_RESULT = 9;
constexpr UINT CPSFUNC_GET_HPSUIPAGES = 10;
constexpr UINT CPSFUNC_LOAD_CPSUI_STRINGA = 11;
constexpr UINT CPSFUNC_LOAD_CPSUI_STRINGW = 12;
constexpr UINT CPSFUNC_LOAD_CPSUI_ICON = 13;
constexpr UINT CPSFUNC_GET_PFNPROPSHEETUI_ICON = 14;
constexpr UINT CPSFUNC_ADD_PROPSHEETPAGEA = 15;
constexpr UINT CPSFUNC_INSERT_PSUIPAGEA = 16;
constexpr UINT CPSFUNC_INSERT_PSUIPAGEW = 17;
constexpr UINT CPSFUNC_SET_PSUIPAGE_TITLEA = 18;
constexpr UINT CPSFUNC_SET_PSUIPAGE_TITLEW = 19;
constexpr UINT CPSFUNC_SET_PSUIPAGE_ICON = 20;
constexpr UINT CPSFUNC_SET_DATABLOCK = 21;
constexpr UINT CPSFUNC_QUERY_DATABLOCK = 22;
constexpr UINT CPSFUNC_SET_DMPUB_HIDEBITS = 23;
constexpr UINT CPSFUNC_IGNORE_CPSUI_PSN_APPLY = 24;
constexpr UINT CPSFUNC_DO_APPLY_CPSUI = 25;
constexpr UINT CPSFUNC_SET_FUSION_CONTEXT = 26;

constexpr BYTE PSUIPAGEINSERT_GROUP_PARENT = 0;
constexpr BYTE PSUIPAGEINSERT_PCOMPROPSHEETUI = 1;
constexpr BYTE PSUIPAGEINSERT_PFNPROPSHEETUI = 2;
constexpr BYTE PSUIPAGEINSERT_PROPSHEETPAGE = 3;
constexpr BYTE PSUIPAGEINSERT_HPROPSHEETPAGE = 4;
constexpr BYTE PSUIPAGEINSERT_DLL = 5;
constexpr BYTE INSPSUIPAGE_MODE_BEFORE = 0;
constexpr BYTE INSPSUIPAGE_MODE_AFTER = 1;
constexpr BYTE INSPSUIPAGE_MODE_FIRST_CHILD = 2;
constexpr BYTE INSPSUIPAGE_MODE_LAST_CHILD = 3;
constexpr BYTE INSPSUIPAGE_MODE_INDEX = 4;

struct INSERTPSUIPAGE_INFO {
  WORD cbSize;
  BYTE Type;
  BYTE Mode;
  ULONG_PTR dwData1;
  ULONG_PTR dwData2;
  ULONG_PTR dwData3;
};
static_assert(sizeof(INSERTPSUIPAGE_INFO) == 32 && offsetof(INSERTPSUIPAGE_INFO, dwData1) == 8);
using PINSERTPSUIPAGE_INFO = INSERTPSUIPAGE_INFO*;

constexpr WORD PROPSHEETUI_INFO_VERSION = 0x0100;
constexpr WORD PROPSHEETUI_REASON_INIT = 0;
constexpr WORD PROPSHEETUI_REASON_GET_INFO_HEADER = 1;
constexpr WORD PROPSHEETUI_REASON_DESTROY = 2;
constexpr WORD PROPSHEETUI_REASON_SET_RESULT = 3;
constexpr WORD PROPSHEETUI_REASON_GET_ICON = 4;
constexpr WORD PROPSHEETUI_REASON_BEFORE_INIT = 5;
constexpr WORD PSUIINFO_UNICODE = 0x0001;

struct PROPSHEETUI_INFO {
  WORD cbSize;
  WORD Version;
  WORD Flags;
  WORD Reason;
  HANDLE hComPropSheet;
  PFNCOMPROPSHEET pfnComPropSheet;
  LPARAM lParamInit;
  ULONG_PTR UserData;
  ULONG_PTR Result;
};
static_assert(sizeof(PROPSHEETUI_INFO) == 48 && offsetof(PROPSHEETUI_INFO, hComPropSheet) == 8 &&
              offsetof(PROPSHEETUI_INFO, Result) == 40);
using PPROPSHEETUI_INFO = PROPSHEETUI_INFO*;

struct PROPSHEETUI_INFO_HEADER {
  WORD cbSize;
  WORD Flags;
  LPCWSTR pTitle;
  HWND hWndParent;
  HINSTANCE hInst;
  union {
    HICON hIcon;
    ULONG_PTR IconID;
  };
};
static_assert(sizeof(PROPSHEETUI_INFO_HEADER) == 40 && offsetof(PROPSHEETUI_INFO_HEADER, pTitle) == 8);
using PPROPSHEETUI_INFO_HEADER = PROPSHEETUI_INFO_HEADER*;

struct SETRESULT_INFO {
  WORD cbSize;
  WORD wReserved;
  HANDLE hSetResult;
  LRESULT Result;
};
static_assert(sizeof(SETRESULT_INFO) == 24 && offsetof(SETRESULT_INFO, Result) == 16);
using PSETRESULT_INFO = SETRESULT_INFO*;

using PFNPROPSHEETUI = LONG (*)(PPROPSHEETUI_INFO info, LPARAM lparam);

// The sheet results a host reports.
constexpr LONG CPSUI_CANCEL = 0;
constexpr LONG CPSUI_OK = 1;

namespace platform {

// The lParam of the record a page was made from, as a host that holds the
// page's handle sees it (0 for no page): what a host needs to add a page of
// its own that works on the same context as a plug-in's pages.
LPARAM property_page_lparam(HPROPSHEETPAGE page);

// The host of one common property sheet: a tree of groups, pages and UI
// callbacks (PFNPROPSHEETUI) built through the function table, shown as one
// property sheet with the pages in tree order.
//
// Handles of the tree have bits above the low word set, as the OS's do
// (plug-ins test that to tell a sheet handle from nothing). A UI callback
// added to the tree is called with PROPSHEETUI_REASON_INIT (its
// hComPropSheet is its own node, under which it adds its pages), later with
// PROPSHEETUI_REASON_SET_RESULT when a page below it reports a result, and
// with PROPSHEETUI_REASON_DESTROY when the host goes, children first.
class PropertySheetHost {
 public:
  PropertySheetHost();
  ~PropertySheetHost();
  PropertySheetHost(const PropertySheetHost&) = delete;
  PropertySheetHost& operator=(const PropertySheetHost&) = delete;

  // The root of the tree, and the function table to hand out with it.
  HANDLE root() const;
  static PFNCOMPROPSHEET function_table();

  // Adds a UI callback under the root, as CPSFUNC_ADD_PFNPROPSHEETUIW does;
  // its INIT answer must be positive.
  Result<HANDLE> add_ui(PFNPROPSHEETUI ui, LPARAM lparam);

  // The pages in the order the sheet shows them, and which one it opens on.
  std::vector<HPROPSHEETPAGE> pages() const;
  int start_page() const;
  std::u16string title_of(HANDLE node) const;
  // The last result a page reported through CPSFUNC_SET_RESULT.
  LONG_PTR result() const;

  // Shows the sheet (modal); the caption comes from the first UI callback's
  // PROPSHEETUI_REASON_GET_INFO_HEADER when none is given. Answers what
  // PropertySheetW answers.
  INT_PTR show(HWND owner, std::u16string_view caption = {});

  struct Tree;  // the host's own bookkeeping

 private:
  std::unique_ptr<Tree> tree_;
};

}  // namespace platform
