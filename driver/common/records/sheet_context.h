// The per-sheet context the UI plug-in builds for each document or printer
// property sheet and hands to every page as its lParam, and uiproc's work area
// inside it. Both deliverables compile this one declaration, so they agree on
// every offset; uiproc reads a context only through its sheet accessors.
#pragma once

#include <common/records/devoption_record.h>
#include <common/records/oemdev_record.h>

#include <platform/print_oem.h>
#include <platform/propsheet.h>
#include <platform/types.h>

#include <cstddef>
#include <cstdint>

// The host's property-sheet callback (the function the host gives the plug-in
// to add pages and report results).
using SheetHostCallback = PFNCOMPROPSHEET;

// A colour profile the printer holds: the row of the sheet's profile lists,
// laid out as the settings record's own profile records.
using PrnProfileInfo = ProfileEntry;
static_assert(sizeof(PrnProfileInfo) == 172);
static_assert(offsetof(PrnProfileInfo, szProfileName) == 0);
static_assert(offsetof(PrnProfileInfo, szDownloadName) == 82);
static_assert(offsetof(PrnProfileInfo, dwSrcType) == 164);
static_assert(offsetof(PrnProfileInfo, nColorSpace) == 168);

inline constexpr size_t kDeviceAddressChars = 63;  // 62 characters and the NUL
inline constexpr size_t kCustomPaperDataSize = 682;
inline constexpr size_t kSheetInterSheetLists = 10;  // per-page lists 1 to 10
inline constexpr size_t kFixSettingListSize = 260;
inline constexpr size_t kSheetHeaderFooterBytes = 20004;
inline constexpr size_t kSheetDevOverlayListBytes = 18404;

// A setting's value before the change a page is checking; bSet 0 when none.
struct PreviewOverride {
  int32_t bSet;
  int32_t nValue;
};
struct PreviewSizeOverride {
  int32_t bSet;
  int32_t cx;
  int32_t cy;
};
static_assert(sizeof(PreviewOverride) == 8 && sizeof(PreviewSizeOverride) == 12);

struct PreviewOverrides {
  PreviewOverride nOrientation;
  PreviewOverride nPaperSize;
  PreviewOverride nOutPaperSize;
  PreviewOverride bNup;
  PreviewOverride nNup;
  PreviewOverride bLayout;
  PreviewOverride nLayoutMode;
  PreviewOverride nDuplex;
  PreviewOverride nBinding;
  PreviewOverride bStaple;
  PreviewOverride nStapleMode;
  PreviewOverride bPunch;
  PreviewOverride nPunchNum;
  PreviewSizeOverride sizInUserDefPaperMM;
  PreviewSizeOverride sizInUserDefPaperIN;
  PreviewSizeOverride sizOutUserDefPaperMM;
  PreviewSizeOverride sizOutUserDefPaperIN;
  PreviewOverride nPageLayout;
  PreviewOverride nDefaultSource;
  PreviewOverride nOutBin;
  PreviewOverride bCenterStapleFold;
  PreviewOverride bFolding;
  PreviewOverride nFoldingMode;
};
static_assert(offsetof(PreviewOverrides, nPunchNum) == 96);
static_assert(offsetof(PreviewOverrides, sizInUserDefPaperMM) == 104);
static_assert(offsetof(PreviewOverrides, sizOutUserDefPaperIN) == 140);
static_assert(offsetof(PreviewOverrides, nPageLayout) == 152);
static_assert(offsetof(PreviewOverrides, nFoldingMode) == 192);
static_assert(sizeof(PreviewOverrides) == 200);

// A page's preview control subclassed for scrolling, with the procedure it had.
struct PreviewSubclass {
  HWND hDialog;
  HWND hControl;
  WNDPROC pfnPrevious;
};
static_assert(sizeof(PreviewSubclass) == 24);
inline constexpr size_t kPreviewSubclassMax = 31;

// uiproc's work area of a sheet; zero-filled when the context is allocated.
// The fields below are shared by the settings model; the pages and dialogs
// own the reserved tail. uiproc's own lists are held as void*: this layer
// does not know their types, uiproc names each one's type once and reads
// them through that (sheet_objects.h).
struct PageWorkData {
  char szDeviceAddress[64];
  BYTE CustomPaperData[kCustomPaperDataSize];
  DWORD bPaperListsLoaded;
  void* pInPaperList;
  DWORD cInPaperList;
  void* pOutPaperList;
  DWORD cOutPaperList;
  DWORD cPublicWmk;
  WMInfo* pPublicWmk;
  DWORD cPrivateWmk;
  WMInfo* pPrivateWmk;
  DWORD cWmkOrder;
  WMOrder* pWmkOrder;
  // The sheet's copy of the saved middle-server answers, the "UpdateCount"
  // it belongs to and the last "ResetFlag" a device request saw.
  BYTE InterimUI[4472];
  DWORD dwUpdateCount;
  DWORD dwResetFlag;
  // The per-user cached lists of printer-resident profiles (12-row buffers
  // from the readers): RGB source, simulation and destination profiles.
  PrnProfileInfo* pRgbProfiles;
  DWORD cRgbProfiles;
  PrnProfileInfo* pSimProfiles;
  DWORD cSimProfiles;
  PrnProfileInfo* pDestProfiles;
  DWORD cDestProfiles;
  // What the device option page last learnt from the device: whether the
  // device can be asked at all (connection resolved), whether its options
  // were read, whether its authentication kinds were asked and its
  // encryption-key setting read (with the key type and the device's
  // passphrase, plain: wiped whenever it is replaced or released), the
  // passphrase the user typed, whether the next activation skips the device,
  // whether it is reached over USB and its last USB status answer (devproc's,
  // freed by devproc).
  DWORD bAcquireReady;
  DWORD bOptionsAcquired;
  DWORD bAuthQueried;
  DWORD bEncryptionRead;
  int32_t nEncryptionType;
  char szDevicePassphrase[21];
  char szTypedPassphrase[21];
  BYTE reserved_5410[2];
  DWORD bSkipRefresh;
  DWORD bUsbPort;
  BYTE reserved_5420[4];
  void* pUsbStatus;
  // The sheet's list cache, loaded by the first document page and written
  // back on Apply: the overlay form list (a HostFormList or a DevFormList by
  // the model's overlay kind; the sheet never holds both), the per-page
  // lists (list n in slot n - 1), whether the user's credentials were put
  // into the sheet's record and the interim answers copied, the printer's
  // fixed-setting list ("DD-FixSetting", as read) and the favourites.
  void* pFormList;
  void* pInterSheet[kSheetInterSheetLists];
  DWORD bCredLoaded;
  DWORD bInterimCopied;
  BYTE FixSettingList[kFixSettingListSize];
  BYTE reserved_5788[4];
  void* pEasySetList;
  // The page flags: 0x80 the constraint engine wrote an edit field's value,
  // 0x60 the watermark mode.
  BYTE bPageFlags;
  BYTE reserved_5801[7];
  // The combo boxes a dialog subclassed to show their clipped entries (with
  // their previous window procedures) and the tooltip that shows them; and
  // whether a page of this sheet already ran the authentication check.
  void* pComboSubclass;
  HWND hClipTip;
  DWORD bAuthChecked;
  // The dialog-mode bits of the Basic page's dialogs, which the paper
  // dialogs read: 0x01 an up-down control moved, 0x02 and 0x04 the custom
  // paper, 0x18 the mode the User Setting dialog was opened in (0x08 for a
  // secured job).
  DWORD dwDialogMode;
  // The page that saves the favourites' order and the list cache at Apply:
  // the first page of the sheet that received PSN_APPLY.
  HWND hApplyOwner;
  // What the device sent when a favourite was chosen: its header/footer
  // data (kSheetHeaderFooterBytes) and its overlay list
  // (kSheetDevOverlayListBytes), each allocated with its first request and
  // freed with the list cache, and whether the last request delivered it.
  BYTE* pDevHeaderFooter;
  BYTE* pDevOverlayList;
  DWORD bHeaderFooterAcquired;
  DWORD bDevOverlayListAcquired;
  BYTE reserved_5864[16];
  // The Basic page's validation is running: the range checks of copies and
  // zoom report only while it is set.
  DWORD bBasicValidating;
  BYTE reserved_5884[116];
  // The user's logon name as the User Setting dialog shows it (ANSI).
  char szLogonName[81];
  BYTE reserved_6081[3];
  // The device overlay dialogs: the overlay number the overlay file dialog
  // starts on and answers with, and each overlay number's position (number
  // n at index n - 1) in the order that dialog lists them by.
  DWORD nDevOvlFileNo;
  DWORD DevOvlOrderPos[100];
  BYTE reserved_6488[12];
  // The watermark point size that still fits at each resolution entry, in
  // the order of the model's resolution list; the Quality pages write it on
  // a resolution change.
  uint16_t WatermarkFittedSizes[36];
  BYTE reserved_6572[228];
  // The Stamp/Composition page: the watermark drawing record (made at each
  // initialisation of the page, freed when it closes), the fonts offered by
  // the watermark's font choice (made once per sheet), the colour chooser's
  // 16 custom colours and whether the device reported no header/footer
  // settings in its last answer.
  void* pWmkDrawInfo;
  void* pFontNameList;
  DWORD CustomColors[16];
  DWORD bNoDevHeaderFooter;
  // The page's overlays: whether the overlay information dialog changed the
  // form list on disk (Import or Delete), the list node whose details that
  // dialog shows (a HostFormNode or a DevFormNode of pFormList; the Stamp
  // page sets it before opening the dialog), and the 100 device overlay
  // slots (made at the page's initialisation, freed when it closes).
  DWORD bOvlFormsChanged;
  void* pOvlInfoItem;
  void* pDevOverlaySlots;
  BYTE reserved_6904[96];
  // The preview: the settings a page is checking a change of, as they were
  // (the picture is drawn from these while the check's question is up), the
  // view shown (0 the paper picture, 1 the printer view; shared by the
  // pages), whether the printer's address was looked up, the preview
  // controls subclassed for scrolling and their last scroll positions.
  PreviewOverrides PreviewOverride;
  DWORD bPreviewPrinterView;
  DWORD bAddressLookedUp;
  DWORD cPreviewSubclass;
  BYTE reserved_7212[4];
  PreviewSubclass PreviewSubclassList[kPreviewSubclassMax];
  int32_t nPreviewScrollX;
  int32_t nPreviewScrollY;
  DWORD bPreviewScrollSet;
  BYTE reserved[600];
  // Which date/time format record the date and time format dialog edits:
  // 1 the copy-protect stamp's, anything else the date/time/page stamp's.
  // Its caller sets it before each opening.
  BYTE byDateTimeFormatTarget;
  BYTE reserved_8573[131];
  // The profile management dialog's lists while it is open: its working
  // copies of the three cached lists (12 rows each) and the profiles the
  // printer reported, RGB source and destination.
  PrnProfileInfo* pWorkRgbProfiles;
  PrnProfileInfo* pWorkSimProfiles;
  PrnProfileInfo* pWorkDestProfiles;
  PrnProfileInfo* pPrnRgbProfiles;
  PrnProfileInfo* pPrnDestProfiles;
  DWORD cWorkRgbProfiles;
  DWORD cWorkSimProfiles;
  DWORD cWorkDestProfiles;
  DWORD cPrnRgbProfiles;
  DWORD cPrnDestProfiles;
  BYTE reserved_8764[4];
  // Whose start number the share-number dialog edits: 1 the copy-protect
  // print items', anything else the header/footer's. Set by its opener.
  BYTE byShareNumberCaller;
  BYTE reserved_8769[3];
  // The print item the user unchecked last on the copy-protect print-item
  // page (its control id), 0 for none: leaving with no item checks it again.
  int32_t nCopyProtectLastUnchecked;
  BYTE reserved_8776[120];
  // The colour adjustment frame: its window, the current tab (from 0), the
  // window of each of its pages (kColAdjPage... order), each stored by the
  // page when it is made; and per profile list of the profile page, how many
  // of its items are built-in rows (the items after them are the printer's).
  HWND hColAdjFrame;
  int32_t nColAdjTab;
  BYTE reserved_8908[4];
  HWND hColAdjPage[5];
  DWORD cColAdjRgbBuiltin;
  DWORD cColAdjDestBuiltin;
  DWORD cColAdjSimBuiltin;
  BYTE reserved_8964[28];
  // uiproc's own state of this sheet's pages (page_state.h): made by the
  // first page, freed with the last.
  void* pPageState;
  BYTE reserved_9000[400];
};
static_assert(offsetof(PageWorkData, CustomPaperData) == 64);
static_assert(offsetof(PageWorkData, bPaperListsLoaded) == 748);
static_assert(offsetof(PageWorkData, pInPaperList) == 752);
static_assert(offsetof(PageWorkData, pWmkOrder) == 816);
static_assert(offsetof(PageWorkData, InterimUI) == 824);
static_assert(offsetof(PageWorkData, dwUpdateCount) == 5296);
static_assert(offsetof(PageWorkData, dwResetFlag) == 5300);
static_assert(offsetof(PageWorkData, pRgbProfiles) == 5304);
static_assert(offsetof(PageWorkData, pSimProfiles) == 5320);
static_assert(offsetof(PageWorkData, pDestProfiles) == 5336);
static_assert(offsetof(PageWorkData, bAcquireReady) == 5348);
static_assert(offsetof(PageWorkData, bOptionsAcquired) == 5352);
static_assert(offsetof(PageWorkData, bAuthQueried) == 5356);
static_assert(offsetof(PageWorkData, bEncryptionRead) == 5360);
static_assert(offsetof(PageWorkData, nEncryptionType) == 5364);
static_assert(offsetof(PageWorkData, szDevicePassphrase) == 5368);
static_assert(offsetof(PageWorkData, szTypedPassphrase) == 5389);
static_assert(offsetof(PageWorkData, bSkipRefresh) == 5412);
static_assert(offsetof(PageWorkData, bUsbPort) == 5416);
static_assert(offsetof(PageWorkData, pUsbStatus) == 5424);
static_assert(offsetof(PageWorkData, pFormList) == 5432);
static_assert(offsetof(PageWorkData, pInterSheet) == 5440);
static_assert(offsetof(PageWorkData, bCredLoaded) == 5520);
static_assert(offsetof(PageWorkData, bInterimCopied) == 5524);
static_assert(offsetof(PageWorkData, FixSettingList) == 5528);
static_assert(offsetof(PageWorkData, pEasySetList) == 5792);
static_assert(offsetof(PageWorkData, bPageFlags) == 5800);
static_assert(offsetof(PageWorkData, pComboSubclass) == 5808);
static_assert(offsetof(PageWorkData, hClipTip) == 5816);
static_assert(offsetof(PageWorkData, bAuthChecked) == 5824);
static_assert(offsetof(PageWorkData, dwDialogMode) == 5828);
static_assert(offsetof(PageWorkData, hApplyOwner) == 5832);
static_assert(offsetof(PageWorkData, pDevHeaderFooter) == 5840);
static_assert(offsetof(PageWorkData, pDevOverlayList) == 5848);
static_assert(offsetof(PageWorkData, bHeaderFooterAcquired) == 5856);
static_assert(offsetof(PageWorkData, bDevOverlayListAcquired) == 5860);
static_assert(offsetof(PageWorkData, bBasicValidating) == 5880);
static_assert(offsetof(PageWorkData, szLogonName) == 6000);
static_assert(offsetof(PageWorkData, reserved_6081) == 6081);
static_assert(offsetof(PageWorkData, nDevOvlFileNo) == 6084);
static_assert(offsetof(PageWorkData, DevOvlOrderPos) == 6088);
static_assert(offsetof(PageWorkData, reserved_6488) == 6488);
static_assert(offsetof(PageWorkData, WatermarkFittedSizes) == 6500);
static_assert(offsetof(PageWorkData, reserved_6572) == 6572);
static_assert(offsetof(PageWorkData, pWmkDrawInfo) == 6800);
static_assert(offsetof(PageWorkData, pFontNameList) == 6808);
static_assert(offsetof(PageWorkData, CustomColors) == 6816);
static_assert(offsetof(PageWorkData, bNoDevHeaderFooter) == 6880);
static_assert(offsetof(PageWorkData, bOvlFormsChanged) == 6884);
static_assert(offsetof(PageWorkData, pOvlInfoItem) == 6888);
static_assert(offsetof(PageWorkData, pDevOverlaySlots) == 6896);
static_assert(offsetof(PageWorkData, reserved_6904) == 6904);
static_assert(offsetof(PageWorkData, PreviewOverride) == 7000);
static_assert(offsetof(PageWorkData, bPreviewPrinterView) == 7200);
static_assert(offsetof(PageWorkData, bAddressLookedUp) == 7204);
static_assert(offsetof(PageWorkData, cPreviewSubclass) == 7208);
static_assert(offsetof(PageWorkData, PreviewSubclassList) == 7216);
static_assert(offsetof(PageWorkData, nPreviewScrollX) == 7960);
static_assert(offsetof(PageWorkData, nPreviewScrollY) == 7964);
static_assert(offsetof(PageWorkData, bPreviewScrollSet) == 7968);
static_assert(offsetof(PageWorkData, reserved) == 7972);
static_assert(offsetof(PageWorkData, byDateTimeFormatTarget) == 8572);
static_assert(offsetof(PageWorkData, reserved_8573) == 8573);
static_assert(offsetof(PageWorkData, pWorkRgbProfiles) == 8704);
static_assert(offsetof(PageWorkData, pWorkSimProfiles) == 8712);
static_assert(offsetof(PageWorkData, pWorkDestProfiles) == 8720);
static_assert(offsetof(PageWorkData, pPrnRgbProfiles) == 8728);
static_assert(offsetof(PageWorkData, pPrnDestProfiles) == 8736);
static_assert(offsetof(PageWorkData, cWorkRgbProfiles) == 8744);
static_assert(offsetof(PageWorkData, cWorkSimProfiles) == 8748);
static_assert(offsetof(PageWorkData, cWorkDestProfiles) == 8752);
static_assert(offsetof(PageWorkData, cPrnRgbProfiles) == 8756);
static_assert(offsetof(PageWorkData, cPrnDestProfiles) == 8760);
static_assert(offsetof(PageWorkData, byShareNumberCaller) == 8768);
static_assert(offsetof(PageWorkData, nCopyProtectLastUnchecked) == 8772);
static_assert(offsetof(PageWorkData, reserved_8776) == 8776);
static_assert(offsetof(PageWorkData, hColAdjFrame) == 8896);
static_assert(offsetof(PageWorkData, nColAdjTab) == 8904);
static_assert(offsetof(PageWorkData, hColAdjPage) == 8912);
static_assert(offsetof(PageWorkData, cColAdjRgbBuiltin) == 8952);
static_assert(offsetof(PageWorkData, cColAdjDestBuiltin) == 8956);
static_assert(offsetof(PageWorkData, cColAdjSimBuiltin) == 8960);
static_assert(offsetof(PageWorkData, reserved_8964) == 8964);
static_assert(offsetof(PageWorkData, pPageState) == 8992);
static_assert(sizeof(PageWorkData) == 9400);

inline constexpr BYTE kPageFlagEngineWroteEdit = 0x80;

// The colour adjustment pages' slots in PageWorkData::hColAdjPage.
inline constexpr size_t kColAdjPageMatching = 0;
inline constexpr size_t kColAdjPageBalance = 1;
inline constexpr size_t kColAdjPageOthers = 2;
inline constexpr size_t kColAdjPageEachObject = 3;
inline constexpr size_t kColAdjPageProfiles = 4;
inline constexpr DWORD kDialogModeSpinMoved = 0x01;
inline constexpr DWORD kDialogModeCustomPaper = 0x06;
inline constexpr DWORD kDialogModeUserSetting = 0x18;
inline constexpr DWORD kDialogModeSecuredJob = 0x08;

inline constexpr BYTE kSheetDocument = 1;
inline constexpr BYTE kSheetPrinter = 2;

// What the device told the document sheet about its options and trays when
// the sheet opened; valid only when bValid is 1. Cleared whole before every
// query.
inline constexpr size_t kDevStatusOptions = 64;
struct DevStatusCache {
  DWORD bValid;
  DWORD cOptions;
  DWORD Option[kDevStatusOptions];  // the first cOptions positions of the device's DevOption
  DevTraySlot TraySlot[kDevOptionTraySlots];
};
static_assert(sizeof(DevStatusCache) == 744);
static_assert(offsetof(DevStatusCache, Option) == 8 && offsetof(DevStatusCache, TraySlot) == 264);

// The printer sheet's "Host" (wide text in 34 bytes, as stored) and
// "ChargeNumber" (the ANSI code page, 5 bytes); the printer item callback
// writes them back when the sheet applies.
inline constexpr size_t kHostChars = 17;
inline constexpr size_t kChargeNumberBytes = 5;
struct HostChargeBlock {
  char16_t szHost[kHostChars];
  char szChargeNumber[kChargeNumberBytes];
};
static_assert(sizeof(HostChargeBlock) == 40 && offsetof(HostChargeBlock, szChargeNumber) == 34);

struct DocumentSheetContext {
  HANDLE hPropSheet;  // the host's property-sheet handle
  SheetHostCallback pfnHostCallback;
  OEMCUIPPARAM* pOEMCUIPParam;
  IPrintOemDriverUI* pDriverUI;
  OEMUIPSPARAM* pOEMUIPSParam;
  OEMDEV DefaultOEMDev;  // what "Defaults" puts back
  OEMDEV SavedOEMDev;    // restored on Cancel
  DWORD dwChanged;       // set by the pages
  DWORD dwApplied;       // set by uiproc after a simulated Apply
  DevOption DevOpt;
  PageWorkData WorkData;
  // The plug-in's own: the handle the host gave the last page added, the
  // sheet's dialogres and uiproc (from INIT to DESTROY), the printer's
  // "HF_PsCompatible" and "HF_ImageMode", the user's ExcelJobCtrl and what
  // the device reported when the sheet opened.
  HANDLE hLastPage;
  HMODULE hDialogRes;
  HMODULE hUiproc;
  DWORD dwHFPsCompatible;
  DWORD dwHFImageMode;
  DWORD dwExcelJobCtrl;
  DevStatusCache StatusCache;
};

struct SheetContext;

struct PrinterSheetContext {
  HANDLE hPrinter;
  DevOption DevOpt;
  DWORD dwChanged;
  DWORD dwApplied;
  PageWorkData WorkData;
  char szPrinterName[260];  // ANSI code page
  SheetContext* pDocContext;  // the linked document sheet's context, or null
  OEMDEV OEMDev;              // the sheet's live settings
  DevOption DevOptSaved;      // DevOpt as the sheet opened
  HostChargeBlock HostCharge;
};

// byBuilt is non-zero for a built context; byKind says which member is live.
struct SheetContext {
  BYTE byBuilt;
  BYTE byKind;  // kSheetDocument or kSheetPrinter
  union {
    DocumentSheetContext doc;
    PrinterSheetContext prn;
  };
};
static_assert(offsetof(SheetContext, byKind) == 1);
static_assert(offsetof(SheetContext, doc) == 8);

// The six pointer-size fields NotifyCoreApplyNow hands the plug-in's
// callback as UserData of the apply-now reason.
struct ApplyNowBlock {
  HANDLE hPropSheet;
  ULONG_PTR reserved;  // always 0
  OEMUIPSPARAM* pOEMUIPSParam;
  SheetHostCallback pfnHostCallback;
  DevOption* pDevOption;         // printer sheets only
  HostChargeBlock* pHostCharge;  // printer sheets only
};
static_assert(sizeof(ApplyNowBlock) == 48);

// The context of a dialog that runs without a sheet: never built (byBuilt 0),
// with no settings of its own, but with real areas for the work data, the
// saved record and the default record, which routines may write.
struct StandbySheetContext {
  BYTE byBuilt;  // always 0
  BYTE byKind;   // always 0
  DEVMODEW* pPublicDM;  // always null: no live settings, no DevOption
  HANDLE hPrinter;      // always 0
  WORD wEditPermission;
  WORD wAppDocument;
  OEMDEV DefaultOEMDev;
  OEMDEV SavedOEMDev;
  DWORD dwChanged;
  DWORD dwApplied;
  PageWorkData WorkData;
};
static_assert(offsetof(StandbySheetContext, pPublicDM) == 8);
