// The PostScript driver's plug-in interfaces that a printer maker's UI
// plug-in implements. Slots come in the host's order.
#pragma once

#include <platform/com.h>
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
