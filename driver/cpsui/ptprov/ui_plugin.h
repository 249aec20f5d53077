// CUIPlugIn: the object the PostScript UI host talks to for everything but
// PrintTickets. It answers the plug-in's signature and version, the private
// record's size, default, conversion and merge, the device capabilities from
// the model tables, the colour profile, the property sheets, the printer
// and driver events, and the document events (the job start of both print
// paths).
#pragma once

#include <platform/com_object.h>
#include <platform/comptr.h>
#include <platform/print_oem.h>

#include <memory>

struct SheetContext;

class CUIPlugIn final : public platform::ComObject<IPrintOemUI2> {
 public:
  HRESULT STDMETHODCALLTYPE GetInfo(DWORD mode, void* buffer, DWORD size, DWORD* needed) override;
  HRESULT STDMETHODCALLTYPE DevMode(DWORD mode, OEMDMPARAM* param) override;
  HRESULT STDMETHODCALLTYPE PublishDriverInterface(IUnknown* driver) override;
  HRESULT STDMETHODCALLTYPE CommonUIProp(DWORD mode, OEMCUIPPARAM* param) override;
  HRESULT STDMETHODCALLTYPE DocumentPropertySheets(PROPSHEETUI_INFO* info, LPARAM lparam) override;
  HRESULT STDMETHODCALLTYPE DevicePropertySheets(PROPSHEETUI_INFO* info, LPARAM lparam) override;
  HRESULT STDMETHODCALLTYPE DevQueryPrintEx(OEMUIOBJ* uiobj, DEVQUERYPRINT_INFO* info, DEVMODEW* devmode,
                                            void* private_part) override;
  HRESULT STDMETHODCALLTYPE DeviceCapabilities(OEMUIOBJ* uiobj, HANDLE printer, LPWSTR device_name, WORD capability,
                                               void* output, DEVMODEW* devmode, void* private_part, DWORD old_result,
                                               DWORD* result) override;
  HRESULT STDMETHODCALLTYPE UpgradePrinter(DWORD level, BYTE* driver_upgrade_info) override;
  HRESULT STDMETHODCALLTYPE PrinterEvent(LPWSTR printer_name, INT driver_event, DWORD flags, LPARAM lparam) override;
  HRESULT STDMETHODCALLTYPE DriverEvent(DWORD driver_event, DWORD level, BYTE* driver_info, LPARAM lparam) override;
  HRESULT STDMETHODCALLTYPE QueryColorProfile(HANDLE printer, OEMUIOBJ* uiobj, DEVMODEW* devmode, void* private_part,
                                              ULONG query_mode, void* buffer, ULONG* size, ULONG* flags) override;
  HRESULT STDMETHODCALLTYPE FontInstallerDlgProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
  HRESULT STDMETHODCALLTYPE UpdateExternalFonts(HANDLE printer, HANDLE heap, LPWSTR cartridges) override;
  HRESULT STDMETHODCALLTYPE QueryJobAttributes(HANDLE printer, DEVMODEW* devmode, DWORD level,
                                               BYTE* attribute_info) override;
  HRESULT STDMETHODCALLTYPE HideStandardUI(DWORD mode) override;
  HRESULT STDMETHODCALLTYPE DocumentEvent(HANDLE printer, HDC device_context, INT escape, ULONG in_size, void* in,
                                          ULONG out_size, void* out, ULONG* result) override;

 private:
  // The host's services, kept from the first publication on.
  ComPtr<IPrintOemDriverUI> pDriverUI;
  // The document sheet's context, for the object's life; a sheet left open
  // frees its libraries when the object goes.
  struct SheetContextRelease {
    void operator()(SheetContext* doc) const;
  };
  std::unique_ptr<SheetContext, SheetContextRelease> doc_sheet_;
  SheetContext& doc_sheet();
};
