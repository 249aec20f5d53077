// The PostScript driver's plug-in interfaces that a printer maker's UI
// plug-in implements. Slots come in the host's order.
#pragma once

#include <platform/com.h>
#include <platform/compstui.h>
#include <platform/devmode.h>
#include <platform/spooler.h>

// The XPS document converter's questions about a page: the imageable area,
// the image compression and the resolution, each given the printer, the
// public DEVMODE and the plug-in's private record.
inline constexpr IID IID_IPrintOemUIMXDC = {
    0x7349D725, 0xE2C1, 0x4DCA, {0xAF, 0xB5, 0xC1, 0x3E, 0x91, 0xBC, 0x93, 0x06}};

struct IPrintOemUIMXDC : IUnknown {
  static constexpr const IID& kIid = IID_IPrintOemUIMXDC;
  // The rectangle in micrometres, in/out.
  virtual HRESULT STDMETHODCALLTYPE AdjustImageableArea(HANDLE printer, ULONG devmode_size, const DEVMODEW* devmode,
                                                        ULONG private_size, const void* private_record,
                                                        RECTL* area) = 0;
  virtual HRESULT STDMETHODCALLTYPE AdjustImageCompression(HANDLE printer, ULONG devmode_size,
                                                           const DEVMODEW* devmode, ULONG private_size,
                                                           const void* private_record, LONG* compression) = 0;
  virtual HRESULT STDMETHODCALLTYPE AdjustDPI(HANDLE printer, ULONG devmode_size, const DEVMODEW* devmode,
                                              ULONG private_size, const void* private_record, LONG* dpi) = 0;

 protected:
  ~IPrintOemUIMXDC() = default;
};

// The host driver's helper object as a UI plug-in sees it.
struct OEMUIPROCS;
struct OEMUIOBJ {
  DWORD cbSize;
  OEMUIPROCS* pOemUIProcs;
};
using POEMUIOBJ = OEMUIOBJ*;
static_assert(sizeof(OEMUIOBJ) == 16 && offsetof(OEMUIOBJ, pOemUIProcs) == 8);

struct OEMCUIPPARAM;
using OEMCUIPCALLBACK = LONG (*)(CPSUICBPARAM* param, OEMCUIPPARAM* oem);

// The plug-in's common-UI call: the host's own items and the plug-in's.
struct OEMCUIPPARAM {
  DWORD cbSize;
  POEMUIOBJ poemuiobj;
  HANDLE hPrinter;
  LPWSTR pPrinterName;
  HANDLE hModule;
  HANDLE hOEMHeap;
  DEVMODEW* pPublicDM;
  void* pOEMDM;
  DWORD dwFlags;
  POPTITEM pDrvOptItems;
  DWORD cDrvOptItems;
  POPTITEM pOEMOptItems;
  DWORD cOEMOptItems;
  void* pOEMUserData;
  OEMCUIPCALLBACK OEMCUIPCallback;
};
using POEMCUIPPARAM = OEMCUIPPARAM*;
static_assert(sizeof(OEMCUIPPARAM) == 120);
static_assert(offsetof(OEMCUIPPARAM, poemuiobj) == 8 && offsetof(OEMCUIPPARAM, hPrinter) == 16);
static_assert(offsetof(OEMCUIPPARAM, pPrinterName) == 24 && offsetof(OEMCUIPPARAM, hModule) == 32);
static_assert(offsetof(OEMCUIPPARAM, hOEMHeap) == 40 && offsetof(OEMCUIPPARAM, pPublicDM) == 48);
static_assert(offsetof(OEMCUIPPARAM, pOEMDM) == 56 && offsetof(OEMCUIPPARAM, dwFlags) == 64);
static_assert(offsetof(OEMCUIPPARAM, pDrvOptItems) == 72 && offsetof(OEMCUIPPARAM, cDrvOptItems) == 80);
static_assert(offsetof(OEMCUIPPARAM, pOEMOptItems) == 88 && offsetof(OEMCUIPPARAM, cOEMOptItems) == 96);
static_assert(offsetof(OEMCUIPPARAM, pOEMUserData) == 104 && offsetof(OEMCUIPPARAM, OEMCUIPCallback) == 112);

// The plug-in's property-sheet call.
struct OEMUIPSPARAM {
  DWORD cbSize;
  POEMUIOBJ poemuiobj;
  HANDLE hPrinter;
  LPWSTR pPrinterName;
  HANDLE hModule;
  HANDLE hOEMHeap;
  DEVMODEW* pPublicDM;
  void* pOEMDM;
  void* pOEMUserData;
  DWORD dwFlags;
  void* pOemEntry;
};
using POEMUIPSPARAM = OEMUIPSPARAM*;
static_assert(sizeof(OEMUIPSPARAM) == 88);
static_assert(offsetof(OEMUIPSPARAM, poemuiobj) == 8 && offsetof(OEMUIPSPARAM, hPrinter) == 16);
static_assert(offsetof(OEMUIPSPARAM, pPublicDM) == 48 && offsetof(OEMUIPSPARAM, pOEMDM) == 56);
static_assert(offsetof(OEMUIPSPARAM, pOEMUserData) == 64 && offsetof(OEMUIPSPARAM, dwFlags) == 72);
static_assert(offsetof(OEMUIPSPARAM, pOemEntry) == 80);

// OEMUIPSPARAM.dwFlags / OEMCUIPPARAM.dwFlags
constexpr DWORD DM_ADVANCED = 0x10;
constexpr DWORD DM_NOPERMISSION = 0x20;
constexpr DWORD DM_USER_DEFAULT = 0x40;

// DrvUpdateUISetting's mode: which sheet the item belongs to.
constexpr DWORD OEMCUIP_DOCPROP = 1;
constexpr DWORD OEMCUIP_PRNPROP = 2;

// The host driver's services to its UI plug-in. The host here is our own, so
// the id is ours: host and plug-in only need to agree on it.
inline constexpr IID IID_IPrintOemDriverUI = {
    0xDA61089A, 0x739E, 0x4278, {0xB8, 0x96, 0xE5, 0xC9, 0xF1, 0xF9, 0x1E, 0xF3}};

struct IPrintOemDriverUI : IUnknown {
  static constexpr const IID& kIid = IID_IPrintOemDriverUI;
  virtual HRESULT STDMETHODCALLTYPE DrvGetDriverSetting(void* uiobj, LPCSTR feature, void* output, DWORD size,
                                                        DWORD* needed, DWORD* options_returned) = 0;
  virtual HRESULT STDMETHODCALLTYPE DrvUpgradeRegistrySetting(HANDLE printer, LPCSTR feature, LPCSTR option) = 0;
  // Tells the host that an item of its own list changed (mode: OEMCUIP_*).
  virtual HRESULT STDMETHODCALLTYPE DrvUpdateUISetting(void* uiobj, void* item, DWORD previous_selection,
                                                       DWORD mode) = 0;

 protected:
  ~IPrintOemDriverUI() = default;
};

// The call context a PostScript driver hands its plug-ins' job entry points:
// the plug-in's per-job block, the printer, the public and the private
// DEVMODE. The driver's own handles and procedure table are opaque here.
struct DEVOBJ {
  DWORD dwSize;
  void* pdevOEM;
  HANDLE hEngine;
  HANDLE hPrinter;
  HANDLE hOEM;
  DEVMODEW* pPublicDM;
  void* pOEMDM;
  void* pDrvProcs;
};
using PDEVOBJ = DEVOBJ*;
