// CMXDCPlugIn: the XPS document converter's adjustment object. It answers
// the page's imageable area with the printer's real printable rectangle of
// the selected paper, in micrometres, from the model's paper tables; the
// image compression and the resolution stay as the converter has them.
#pragma once

#include <common/ptmodel/model_data.h>

#include <platform/com_object.h>
#include <platform/print_oem.h>

#include <memory>

class CMXDCPlugIn final : public platform::ComObject<IPrintOemUIMXDC> {
 public:
  // model may be null (its allocation failed): the area then answers E_FAIL.
  explicit CMXDCPlugIn(std::unique_ptr<CModelData> model) : pModelData(std::move(model)) {}

  HRESULT STDMETHODCALLTYPE AdjustImageableArea(HANDLE printer, ULONG devmode_size, const DEVMODEW* devmode,
                                                ULONG private_size, const void* private_record,
                                                RECTL* area) override;
  HRESULT STDMETHODCALLTYPE AdjustImageCompression(HANDLE printer, ULONG devmode_size, const DEVMODEW* devmode,
                                                   ULONG private_size, const void* private_record,
                                                   LONG* compression) override;
  HRESULT STDMETHODCALLTYPE AdjustDPI(HANDLE printer, ULONG devmode_size, const DEVMODEW* devmode,
                                      ULONG private_size, const void* private_record, LONG* dpi) override;

 private:
  std::unique_ptr<CModelData> pModelData;
};

// Micrometres of a length in dots at dpi, rounded half up; 0 when either is
// below 1.
int32_t DotsToMicrometres(int32_t dots, int32_t dpi);
