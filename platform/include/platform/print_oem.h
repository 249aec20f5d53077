// The PostScript driver's plug-in interfaces that a printer maker's UI
// plug-in implements. Slots come in the host's order.
#pragma once

#include <platform/bstr.h>
#include <platform/com.h>
#include <platform/compstui.h>
#include <platform/devmode.h>
#include <platform/propsheet.h>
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

// The PostScript driver's PrintTicket provider: a plug-in that turns its
// printer's settings (the public DEVMODE and the plug-in's private record)
// into PrintTickets and PrintCapabilities and back. The ticket and
// capabilities documents are the host's; the platform's DOM stands for the
// host's DOM interface.
namespace platform::xml {
class Document;
}

inline constexpr IID IID_IPrintOemPrintTicketProvider = {
    0xBCF5E011, 0xF60A, 0x49FF, {0xAB, 0x2F, 0xE0, 0x6F, 0x4A, 0xBD, 0xF2, 0x81}};
// The host's helper for the print-core settings, handed to the provider.
inline constexpr IID IID_IPrintCoreHelper = {
    0xA89EC53E, 0x3905, 0x49C6, {0x9C, 0x1A, 0xC0, 0xA8, 0x81, 0x17, 0xFD, 0xB6}};

// BindPrinter's option word: the provider needs no snapshot of the settings.
inline constexpr DWORD OEMPT_NOSNAPSHOT = 1;
// ValidatePrintTicket: the ticket has no conflict.
inline constexpr HRESULT S_NO_CONFLICT = 0x00040001;

struct IPrintOemPrintTicketProvider : IUnknown {
  static constexpr const IID& kIid = IID_IPrintOemPrintTicketProvider;
  // The caller frees *versions with CoTaskMemFree.
  virtual HRESULT STDMETHODCALLTYPE GetSupportedVersions(HANDLE printer, INT** versions, INT* count) = 0;
  // The caller frees the array with CoTaskMemFree and each URI with SysFreeString.
  virtual HRESULT STDMETHODCALLTYPE BindPrinter(HANDLE printer, INT version, DWORD* options, INT* namespace_count,
                                                BSTR** namespaces) = 0;
  virtual HRESULT STDMETHODCALLTYPE PublishPrintTicketHelperInterface(IUnknown* helper) = 0;
  virtual HRESULT STDMETHODCALLTYPE QueryDeviceDefaultNamespace(BSTR* namespace_uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE ConvertPrintTicketToDevMode(platform::xml::Document* ticket, ULONG devmode_size,
                                                                DEVMODEW* devmode, ULONG private_size,
                                                                void* private_record) = 0;
  virtual HRESULT STDMETHODCALLTYPE ConvertDevModeToPrintTicket(ULONG devmode_size, DEVMODEW* devmode,
                                                                ULONG private_size, void* private_record,
                                                                platform::xml::Document* ticket) = 0;
  virtual HRESULT STDMETHODCALLTYPE CompletePrintCapabilities(platform::xml::Document* ticket,
                                                              platform::xml::Document* capabilities) = 0;
  virtual HRESULT STDMETHODCALLTYPE ExpandIntentOptions(platform::xml::Document* ticket) = 0;
  virtual HRESULT STDMETHODCALLTYPE ValidatePrintTicket(platform::xml::Document* ticket) = 0;

 protected:
  ~IPrintOemPrintTicketProvider() = default;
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

// What the host hands a document sheet's UI callback at INIT: the printer,
// the caller's DEVMODEs and the DocumentProperties mode word (DM_* flags,
// DM_NOPERMISSION among them).
struct DOCUMENTPROPERTYHEADER {
  WORD cbSize;
  WORD Reserved;
  HANDLE hPrinter;
  LPWSTR pszPrinterName;
  DEVMODEW* pdmIn;
  DEVMODEW* pdmOut;
  DWORD cbOut;
  DWORD fMode;
};
using PDOCUMENTPROPERTYHEADER = DOCUMENTPROPERTYHEADER*;
static_assert(sizeof(DOCUMENTPROPERTYHEADER) == 48);
static_assert(offsetof(DOCUMENTPROPERTYHEADER, hPrinter) == 8 && offsetof(DOCUMENTPROPERTYHEADER, pdmIn) == 24);
static_assert(offsetof(DOCUMENTPROPERTYHEADER, cbOut) == 40 && offsetof(DOCUMENTPROPERTYHEADER, fMode) == 44);

// DrvUpdateUISetting's mode: which sheet the item belongs to.
constexpr DWORD OEMCUIP_DOCPROP = 1;
constexpr DWORD OEMCUIP_PRNPROP = 2;

// The host driver's services to its UI plug-in.
inline constexpr IID IID_IPrintOemDriverUI = {
    0x92B05D50, 0x78BC, 0x11D1, {0x94, 0x80, 0x00, 0xA0, 0xC9, 0x06, 0x40, 0xB8}};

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

// The class id under which the PostScript UI host asks a plug-in's class
// object for its UI object.
inline constexpr CLSID CLSID_OEMUI = {0xABCE80D7, 0x9F46, 0x11D1, {0x88, 0x2A, 0x00, 0xC0, 0x4F, 0xB9, 0x61, 0xEC}};

// GetInfo modes.
constexpr DWORD OEMGI_GETSIGNATURE = 1;
constexpr DWORD OEMGI_GETINTERFACEVERSION = 2;
constexpr DWORD OEMGI_GETVERSION = 3;
constexpr DWORD OEMGI_GETPUBLISHERINFO = 4;
constexpr DWORD OEMGI_GETREQUESTEDHELPERINTERFACES = 5;
// OEMGI_GETREQUESTEDHELPERINTERFACES answer bit: the plug-in wants the
// IPrintCoreHelper interface published to it.
constexpr DWORD OEMPUBLISH_IPRINTCOREHELPER = 1;

// DevMode modes.
constexpr DWORD OEMDM_SIZE = 1;
constexpr DWORD OEMDM_DEFAULT = 2;
constexpr DWORD OEMDM_CONVERT = 3;
constexpr DWORD OEMDM_MERGE = 4;

// QueryColorProfile: the query mode and the answer's flags.
constexpr ULONG QCP_DEVICEPROFILE = 0;
constexpr ULONG QCP_SOURCEPROFILE = 1;
constexpr ULONG QCP_PROFILEMEMORY = 1;
constexpr ULONG QCP_PROFILEDISK = 2;

// The host's DevMode call: the public and private parts it hands in and
// wants back. cbBufSize is the private part's size; OEMDM_SIZE answers it.
struct OEMDMPARAM {
  DWORD cbSize;
  void* pdriverobj;
  HANDLE hPrinter;
  HANDLE hModule;
  DEVMODEW* pPublicDMIn;
  DEVMODEW* pPublicDMOut;
  void* pOEMDMIn;
  void* pOEMDMOut;
  DWORD cbBufSize;
};
using POEMDMPARAM = OEMDMPARAM*;
static_assert(sizeof(OEMDMPARAM) == 72);
static_assert(offsetof(OEMDMPARAM, pdriverobj) == 8 && offsetof(OEMDMPARAM, hPrinter) == 16);
static_assert(offsetof(OEMDMPARAM, hModule) == 24 && offsetof(OEMDMPARAM, pPublicDMIn) == 32);
static_assert(offsetof(OEMDMPARAM, pPublicDMOut) == 40 && offsetof(OEMDMPARAM, pOEMDMIn) == 48);
static_assert(offsetof(OEMDMPARAM, pOEMDMOut) == 56 && offsetof(OEMDMPARAM, cbBufSize) == 64);

// What DevQueryPrintEx is asked about a job; the plug-ins here never read it.
struct DEVQUERYPRINT_INFO;

// The host's print-core settings helper, published to a plug-in that asks for
// it through OEMGI_GETREQUESTEDHELPERINTERFACES. The plug-ins here accept it
// and call nothing on it.
struct IPrintCoreHelper : IUnknown {
  static constexpr const IID& kIid = IID_IPrintCoreHelper;

 protected:
  ~IPrintCoreHelper() = default;
};

inline constexpr IID IID_IPrintOemUI = {0xC6A7A9D0, 0x774C, 0x11D1, {0x94, 0x7F, 0x00, 0xA0, 0xC9, 0x06, 0x40, 0xB8}};
inline constexpr IID IID_IPrintOemUI2 = {0x292515F9, 0xB54B, 0x489B, {0x92, 0x75, 0xBA, 0xB5, 0x68, 0x21, 0x39, 0x5E}};

// The PostScript UI host's plug-in interface, in the host's slot order.
struct IPrintOemUI : IUnknown {
  static constexpr const IID& kIid = IID_IPrintOemUI;
  virtual HRESULT STDMETHODCALLTYPE GetInfo(DWORD mode, void* buffer, DWORD size, DWORD* needed) = 0;
  virtual HRESULT STDMETHODCALLTYPE DevMode(DWORD mode, OEMDMPARAM* param) = 0;
  virtual HRESULT STDMETHODCALLTYPE PublishDriverInterface(IUnknown* driver) = 0;
  virtual HRESULT STDMETHODCALLTYPE CommonUIProp(DWORD mode, OEMCUIPPARAM* param) = 0;
  virtual HRESULT STDMETHODCALLTYPE DocumentPropertySheets(PROPSHEETUI_INFO* info, LPARAM lparam) = 0;
  virtual HRESULT STDMETHODCALLTYPE DevicePropertySheets(PROPSHEETUI_INFO* info, LPARAM lparam) = 0;
  virtual HRESULT STDMETHODCALLTYPE DevQueryPrintEx(OEMUIOBJ* uiobj, DEVQUERYPRINT_INFO* info, DEVMODEW* devmode,
                                                    void* private_part) = 0;
  // capability: a DC_ code; old_result: what the host itself answers.
  virtual HRESULT STDMETHODCALLTYPE DeviceCapabilities(OEMUIOBJ* uiobj, HANDLE printer, LPWSTR device_name,
                                                       WORD capability, void* output, DEVMODEW* devmode,
                                                       void* private_part, DWORD old_result, DWORD* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE UpgradePrinter(DWORD level, BYTE* driver_upgrade_info) = 0;
  virtual HRESULT STDMETHODCALLTYPE PrinterEvent(LPWSTR printer_name, INT driver_event, DWORD flags,
                                                 LPARAM lparam) = 0;
  virtual HRESULT STDMETHODCALLTYPE DriverEvent(DWORD driver_event, DWORD level, BYTE* driver_info,
                                                LPARAM lparam) = 0;
  // size: in, the buffer's size in bytes; out, the size the answer needs.
  virtual HRESULT STDMETHODCALLTYPE QueryColorProfile(HANDLE printer, OEMUIOBJ* uiobj, DEVMODEW* devmode,
                                                      void* private_part, ULONG query_mode, void* buffer,
                                                      ULONG* size, ULONG* flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE FontInstallerDlgProc(HWND window, UINT message, WPARAM wparam,
                                                         LPARAM lparam) = 0;
  virtual HRESULT STDMETHODCALLTYPE UpdateExternalFonts(HANDLE printer, HANDLE heap, LPWSTR cartridges) = 0;

 protected:
  ~IPrintOemUI() = default;
};

struct IPrintOemUI2 : IPrintOemUI {
  using Base = IPrintOemUI;
  static constexpr const IID& kIid = IID_IPrintOemUI2;
  virtual HRESULT STDMETHODCALLTYPE QueryJobAttributes(HANDLE printer, DEVMODEW* devmode, DWORD level,
                                                       BYTE* attribute_info) = 0;
  virtual HRESULT STDMETHODCALLTYPE HideStandardUI(DWORD mode) = 0;
  // device_context (HDC)-1 marks a document on the XPS path.
  virtual HRESULT STDMETHODCALLTYPE DocumentEvent(HANDLE printer, HDC device_context, INT escape, ULONG in_size,
                                                  void* in, ULONG out_size, void* out, ULONG* result) = 0;

 protected:
  ~IPrintOemUI2() = default;
};
