/*
 * Works out a page's imageable rectangle for the XPS converter. The arguments, the public record
 * and the private record's checksum are checked first; then the selected paper value leads to an
 * option name, and the name to a paper record at the job's resolution. The size comes from the
 * public record, the spooler form or that paper record, while the margin comes from the paper
 * record in each case. The two other adjustments only check their arguments.
 */
#include <cpsui/ptprov/mxdc_plugin.h>

#include <platform/boundary.h>

#include <cpsui/ptprov/host_record_checks.h>
#include <cpsui/ptprov/user_paper_list.h>

#include <common/records/oemdev_record.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kUserSize = 256;

// The records must be whole where they are read: a shorter private block or
// public record than the fields read is refused rather than read past.
bool arguments_ok(HANDLE printer, ULONG devmode_size, const DEVMODEW* devmode, ULONG private_size,
                  const void* private_record) {
  return printer && devmode && private_record && devmode_size >= sizeof(DEVMODEW) && private_size >= kOemDevSize;
}

}  // namespace

int32_t DotsToMicrometres(int32_t dots, int32_t dpi) {
  // At 600 dpi, 1 dot is 42.33 and gives 42, while 2 dots are 84.67 and give 85.
  if (dots < 1 || dpi < 1) return 0;
  const double q = static_cast<double>(dots) * 25400.0 / dpi;
  double whole = 0;
  const double fraction = std::modf(q, &whole);
  return static_cast<int32_t>(whole) + (fraction >= 0.5 ? 1 : 0);
}

HRESULT CMXDCPlugIn::AdjustImageableArea(HANDLE printer, ULONG devmode_size, const DEVMODEW* devmode,
                                         ULONG private_size, const void* private_record, RECTL* area) {
  // The order matters: the sizes and null pointers are settled before the public record is
  // checked, and the private record's checksum comes after both.
  if (!arguments_ok(printer, devmode_size, devmode, private_size, private_record) || !area ||
      !CheckPublicDevMode(devmode))
    return E_INVALIDARG;
  const auto* oemdev = static_cast<const OEMDEV*>(private_record);
  if (!IsOEMDevHeaderAndChecksumOK(oemdev)) return E_INVALIDARG;
  if (!pModelData) return E_FAIL;
  return com_guard([&]() -> HRESULT {
    ModelOptionList papers;
    if (HRESULT hr = pModelData->GetOptionList("PaperSize", &papers); FAILED(hr)) return hr;
    const int32_t paper = oemdev->nPaperSize.get();
    const bool form = (paper & kSpoolerFormBit) != 0;
    // A spooler form is looked up under the user size's value, 256, so it borrows that row's name
    // and, through it, the margin. Its real size is asked for further down.
    auto option = std::find_if(papers.begin(), papers.end(),
                               [&](const CModelOption& o) { return o.nValue == (form ? kUserSize : paper); });
    // A paper the model does not list is no error: area is left untouched and the caller keeps its
    // own rectangle. The same holds below for missing tables or a missing record.
    if (option == papers.end()) return S_OK;

    const int32_t dpi = devmode->dmPrintQuality;
    const PaperRecordList* records = nullptr;
    if (HRESULT hr = pModelData->GetPaperTables(&records, nullptr, nullptr, dpi); FAILED(hr)) return hr;
    if (!records) return S_OK;
    auto record = std::find_if(records->begin(), records->end(),
                               [&](const PaperRecord& r) { return r.strName == option->strName; });
    if (record == records->end()) return S_OK;

    // The public record holds tenths of a millimetre, so 2100 becomes 21000 hundredths. The trip
    // through dots puts the size on the printer's own grid, like the table sizes.
    auto dots = [&](int32_t tenth_mm) { return ConvHmmToDots(tenth_mm * 10, dpi); };
    int32_t width = 0, height = 0;
    if (paper == kUserSize) {
      width = DotsToMicrometres(dots(devmode->dmPaperWidth), dpi);
      height = DotsToMicrometres(dots(devmode->dmPaperLength), dpi);
    } else if (form) {
      const char* pdl = nullptr;
      if (HRESULT hr = pModelData->GetPDLType(&pdl); FAILED(hr)) return hr;
      const char* vendor = pModelData->strVendorName.empty() ? nullptr : pModelData->strVendorName.c_str();
      CUserPaperList forms(vendor, printer, nullptr, pdl);
      FormSize size;
      if (HRESULT hr = forms.GetFormSize(paper, &size, false, dpi); FAILED(hr)) return hr;
      width = DotsToMicrometres(size.WidthDot, dpi);
      height = DotsToMicrometres(size.HeightDot, dpi);
    } else {
      width = DotsToMicrometres(record->nWidthDot, dpi);
      height = DotsToMicrometres(record->nHeightDot, dpi);
    }
    // With a margin of 100 dots and a width of 4960 dots at 600 dpi, the margin is 4233, the width
    // 209973 and the right edge 205740.
    const int32_t margin = DotsToMicrometres(record->nMarginDot, dpi);
    *area = RECTL{margin, margin, width - margin, height - margin};
    return S_OK;
  });
}

HRESULT CMXDCPlugIn::AdjustImageCompression(HANDLE printer, ULONG devmode_size, const DEVMODEW* devmode,
                                            ULONG private_size, const void* private_record, LONG* compression) {
  // No record is read here, so the sizes need only be non-zero, and the compression value is never
  // written.
  return printer && devmode_size && devmode && private_size && private_record && compression ? S_OK : E_INVALIDARG;
}

HRESULT CMXDCPlugIn::AdjustDPI(HANDLE printer, ULONG devmode_size, const DEVMODEW* devmode, ULONG private_size,
                               const void* private_record, LONG* dpi) {
  return printer && devmode_size && devmode && private_size && private_record && dpi ? S_OK : E_INVALIDARG;
}
