/*
 * Answers the PostScript UI host's calls, either from the plug-in's own tables or by passing them
 * to the sheet and event functions. Capability queries go to devproc first and fall back to the
 * model tables, the printer's DevOption and the spooler's forms. The sheet calls share one lazily
 * made SheetContext, and CommonUIProp also hands over the driver interface kept from
 * PublishDriverInterface, so that publication has to come first for it to be there. Calls passed
 * on to sheets and events run inside com_guard, which stands between C++ exceptions and the COM
 * boundary.
 */
#include <cpsui/ptprov/ui_plugin.h>

#include <cpsui/ptprov/document_events.h>
#include <cpsui/ptprov/host_devmode.h>
#include <cpsui/ptprov/plugin_model_tables.h>
#include <cpsui/ptprov/property_sheets.h>
#include <cpsui/ptprov/printer_events.h>

#include <common/host/basic_conversions.h>
#include <common/records/devoption_record.h>
#include <common/tables/machine_rows.h>
#include <common/tables/model_info.h>
#include <common/tables/paper_tables.h>
#include <common/peers/devproc_calls.h>
#include <common/records/record_text.h>
#include <common/host/system_version.h>
#include <common/tables/user_papers.h>

#include <platform/boundary.h>
#include <platform/errors.h>
#include <platform/loader.h>
#include <platform/text.h>
#include <platform/window.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <span>
#include <utility>
#include <vector>

namespace {

constexpr DWORD kSignature = kOemDevSignature;  // "SPLX"
constexpr DWORD kVersion = 1;
constexpr char16_t kColorProfile[] = u"drvcommon.ICM";
// sizeof counts the terminator: 13 characters and the null make 14, at two bytes each 28. The
// assertion catches a changed name or character size.
constexpr ULONG kColorProfileBytes = sizeof kColorProfile;
static_assert(kColorProfileBytes == 28);
// DEVMODE fields added to the host's DC_FIELDS answer; the host's own bits are kept.
constexpr DWORD kOwnFields = DM_PAPERLENGTH | DM_PAPERWIDTH | DM_SCALE | DM_DEFAULTSOURCE;
// The host reads paper names as an array of fixed 64-character slots, so this is part of the
// DeviceCapabilities contract and not a free choice.
constexpr size_t kNameSlotChars = 64;
constexpr size_t kModelNameChars = 47;
constexpr size_t kFormNameChars = 63;
constexpr int32_t kWideCustomPaperType = 3;

// devproc beside the plug-in answers first; false leaves the capability to us.
bool devproc_answers(const void* private_part, const DevOption& devoption, WORD capability, void* output,
                     DWORD* result) {
  // The library is loaded for this one call and held by the local object. Without the export the
  // answer is false, and the caller goes on with its own tables.
  const peers::devproc::Library devproc(LoadPlugInSibling(peers::devproc::kFileName));
  if (!devproc->DDProc_DeviceCapabilities) return false;
  // devproc takes the private part where its export has the settings record,
  // and reads neither.
  return devproc->DDProc_DeviceCapabilities(PlugInModelInfo(), PlugInDevOptionTable(),
                                            static_cast<const DEVMODEW*>(private_part), &devoption, capability,
                                            output, result) != FALSE;
}

// Names are cut to the smaller of most and 63, which leaves room for the terminator. Slot 2 begins
// at character 128, and a 70-character form name keeps 63 characters with the null at index 63.
void write_name(void* output, size_t slot, std::u16string_view name, size_t most) {
  auto* slots = static_cast<char16_t*>(output) + slot * kNameSlotChars;
  name = name.substr(0, std::min(most, kNameSlotChars - 1));
  std::copy(name.begin(), name.end(), slots);
  slots[name.size()] = u'\0';
}

// Must agree with what put writes in paper_list, since the clearing there uses it as the stride: 2
// bytes for an id, 8 for a size, 128 for a name. DC_PAPERNAMES and DC_MEDIAREADY share the
// default.
size_t entry_bytes(WORD capability) {
  switch (capability) {
    case DC_PAPERS: return sizeof(WORD);
    case DC_PAPERSIZE: return 2 * sizeof(LONG);
    default: return kNameSlotChars * sizeof(char16_t);
  }
}

// A wide form on a model whose custom papers stop at the printable width
// prints only when its imageable area says it was laid out for that.
bool form_too_wide(const ModelInfo* model, const FORM_INFO_1W& form) {
  if (!model || model->fsCustomPaperType != kWideCustomPaperType) return false;
  // Form sizes are in 0.001 mm and the factor 100 brings the printable width to that unit: a width
  // of 2970 becomes 297000, so a form 320000 wide goes on to the next test. The 64-bit product
  // cannot overflow.
  if (int64_t{form.Size.cx} <= int64_t{model->nPrintableWidth} * 100) return false;
  // A form is accepted when its imageable area starts at the left edge but does not end at the
  // form's full width. One whose area spans the whole width counts as too wide.
  return !(form.ImageableArea.left == 0 && form.ImageableArea.right != form.Size.cx);
}

// Serves both steps of the capability protocol: with a null output it only reports the number of
// entries, otherwise it fills them too. Model papers come first, then the accepted forms in
// spooler order. The order is the same for ids, sizes and names, because the host matches the
// arrays by index.
HRESULT paper_list(HANDLE printer, WORD capability, void* output, DWORD old_result, DWORD* result) {
  const ModelInfo* model = PlugInModelInfo();
  const DevOption devoption = ReadPrinterDevOption(printer);
  const bool all_forms = devoption.UseServerForm.get() != 0;
  const std::span<const PaperInfo> papers = ModelPapers(model);
  const SpoolerForms forms = EnumSpoolerForms(printer);
  if (!forms.ok) return S_OK;
  // Holds positions in the full enumeration, not the forms themselves, because the paper id is
  // made from the position.
  std::vector<size_t> counted;
  for (size_t i = 0; i < forms.forms.size(); ++i) {
    const FORM_INFO_1W& form = forms.forms[i];
    // Without UseServerForm only forms added by users are taken; with it the built-in and printer
    // forms count as well. In both cases FormFitsModel must agree.
    if (FormFitsModel(form) && (all_forms || form.Flags == FORM_USER)) counted.push_back(i);
  }
  const DWORD count = static_cast<DWORD>(papers.size() + counted.size());
  *result = capability == DC_MEDIAREADY ? count : std::max(count, old_result);
  if (!output) return S_OK;
  // The output must have room for *result entries, which may exceed the entries written below when
  // old_result is larger or a form is passed over. Clearing first makes such slots read as zero
  // ids, zero sizes or empty names.
  std::memset(output, 0, static_cast<size_t>(*result) * entry_bytes(capability));
  size_t slot = 0;
  // Writes one paper in the shape the capability asks for and moves to the next slot. Sizes take
  // two LONGs, so slot 3 fills elements 6 and 7.
  auto put = [&](int32_t id, LONG width, LONG length, std::u16string_view name, size_t most) {
    switch (capability) {
      case DC_PAPERS: static_cast<WORD*>(output)[slot] = static_cast<WORD>(id); break;
      case DC_PAPERSIZE:
        static_cast<LONG*>(output)[2 * slot] = width;
        static_cast<LONG*>(output)[2 * slot + 1] = length;
        break;
      default: write_name(output, slot, name, most); break;
    }
    ++slot;
  };
  for (const PaperInfo& p : papers)
    put(p.head.nValue, p.nWidth, p.nLength, platform::from_fixed(std::span<const char16_t>(p.szDisplay)),
        kModelNameChars);
  // This has to precede the loop below, where form_too_wide reads the model's printable width.
  if (model && model->fsCustomPaperType == kWideCustomPaperType) RefreshPlugInPrintableWidth(devoption);
  for (size_t i : counted) {
    const FORM_INFO_1W& form = forms.forms[i];
    if (form_too_wide(model, form)) continue;
    // The id is the one-based position with kSpoolerFormBit set, so the third enumerated form is 3
    // with the bit even if the first two were left out. Dividing by 100 turns 0.001 mm into the
    // 0.1 mm that DC_PAPERSIZE uses: 210000 becomes 2100.
    put(static_cast<int32_t>((i + 1) | kSpoolerFormBit), form.Size.cx / 100, form.Size.cy / 100, form_name(form),
        kFormNameChars);
  }
  return S_OK;
}

// The codes are those of the Windows PRINTRATEUNIT constants. Case is ignored, and an unknown text
// gives back the caller's value, so a bad attribute cannot replace a valid unit.
int32_t rate_unit_code(std::string_view text, int32_t otherwise) {
  constexpr std::pair<std::string_view, int32_t> kUnits[] = {{"CPS", 2}, {"LPM", 3}, {"IPM", 4}, {"PPM", 1}};
  for (const auto& [name, code] : kUnits)
    if (platform::iequals_ascii(text, name)) return code;
  return otherwise;
}

DWORD print_rate(HANDLE printer, WORD capability) {
  const ModelInfo* model = PlugInModelInfo();
  if (!model) return 0;
  int32_t answer = 0;
  switch (capability) {
    case DC_PRINTRATE: answer = model->nPrintRate; break;
    case DC_PRINTRATEPPM: answer = model->nPrintRatePPM; break;
    // A unit outside 2 to 4 is reported as 1, pages per minute, so an unset 0 still gives the host
    // a valid code.
    default: answer = model->nPrintRateUnit >= 2 && model->nPrintRateUnit <= 4 ? model->nPrintRateUnit : 1; break;
  }
  const DevOption devoption = ReadPrinterDevOption(printer);
  // The model's figure is only the starting value; machine attributes that apply to the printer's
  // current options may replace it.
  ForEachMachineAttribute(model, &devoption, PlugInDevOptionTable(), false,
                          [&](std::string_view key, std::string_view value) {
                            if (capability == DC_PRINTRATE && KeyBeginsWith(key, "PrintRate")) answer = ParseIntA(value);
                            if (capability == DC_PRINTRATEPPM && KeyBeginsWith(key, "PrintRatePPM"))
                              answer = ParseIntA(value);
                            if (capability == DC_PRINTRATEUNIT && KeyBeginsWith(key, "PrintRateUnit"))
                              answer = rate_unit_code(value, answer);
                            return false;
                          });
  return static_cast<DWORD>(answer);
}

HRESULT resolutions(void* output, DWORD* result) {
  const ModelInfo* model = PlugInModelInfo();
  std::vector<std::pair<LONG, LONG>> pairs;
  try {
    if (model)
      for (const ResolutionItem& r : table_rows(model->pResolution.get())) {
        const std::pair<LONG, LONG> xy{r.nResoH, r.nResoV};
        // A linear search drops repeated pairs and keeps the table's order. Rows of 600x600,
        // 600x600 and 1200x600 give two pairs, and the output then takes four LONGs.
        if (std::find(pairs.begin(), pairs.end(), xy) == pairs.end()) pairs.push_back(xy);
      }
  } catch (const std::bad_alloc&) {
    return S_OK;
  }
  *result = static_cast<DWORD>(pairs.size());
  if (output)
    for (size_t i = 0; i < pairs.size(); ++i) {
      static_cast<LONG*>(output)[2 * i] = pairs[i].first;
      static_cast<LONG*>(output)[2 * i + 1] = pairs[i].second;
    }
  return S_OK;
}

}  // namespace

// An unknown mode fails before *needed is written. For a known mode the size is reported before
// the buffer is checked, so a host can ask with a null buffer, get ERROR_INSUFFICIENT_BUFFER and
// 4, and call again.
HRESULT CUIPlugIn::GetInfo(DWORD mode, void* buffer, DWORD size, DWORD* needed) {
  if (!needed) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return E_FAIL;
  }
  DWORD answer = 0;
  switch (mode) {
    case OEMGI_GETSIGNATURE: answer = kSignature; break;
    case OEMGI_GETVERSION: answer = kVersion; break;
    case OEMGI_GETREQUESTEDHELPERINTERFACES: answer = OEMPUBLISH_IPRINTCOREHELPER; break;
    // Accepted here so that it passes the size check like the others; it is turned down after that
    // with a needed size of 0.
    case OEMGI_GETPUBLISHERINFO: break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return E_FAIL;
  }
  *needed = sizeof(DWORD);
  if (!buffer || size < sizeof(DWORD)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return E_FAIL;
  }
  if (mode == OEMGI_GETPUBLISHERINFO) {
    *needed = 0;
    SetLastError(ERROR_NOT_SUPPORTED);
    return E_FAIL;
  }
  std::memcpy(buffer, &answer, sizeof answer);
  return S_OK;
}

HRESULT CUIPlugIn::DevMode(DWORD mode, OEMDMPARAM* param) { return PlugInDevMode(mode, param); }

HRESULT CUIPlugIn::PublishDriverInterface(IUnknown* driver) {
  // Later publications (the core helper among them) are accepted and
  // ignored: the first driver-UI interface stays.
  if (pDriverUI) return S_OK;
  if (!driver) return E_FAIL;
  // The interface goes into a local first and is moved to the member only on success. A failed
  // publication therefore leaves pDriverUI null, and a later one can still supply it.
  ComPtr<IPrintOemDriverUI> ui;
  if (FAILED(driver->QueryInterface(IID_IPrintOemDriverUI, reinterpret_cast<void**>(ui.put()))) || !ui)
    return E_FAIL;
  pDriverUI = std::move(ui);
  return S_OK;
}

void CUIPlugIn::SheetContextRelease::operator()(SheetContext* doc) const {
  // The library handles live in the context, so they must be released before it is deleted.
  ReleaseSheetLibraries(*doc);
  delete doc;
}

// Made on first use and then kept, so the sheet calls on this object see the same state. The
// allocation may throw; the callers reach this from inside com_guard.
SheetContext& CUIPlugIn::doc_sheet() {
  if (!doc_sheet_) {
    auto* doc = new SheetContext;
    // The context starts as all zero bytes, whatever its member initialisers say. A member whose
    // valid empty state is not all zeros must not be added to it without changing this.
    std::memset(static_cast<void*>(doc), 0, sizeof *doc);
    doc_sheet_.reset(doc);
  }
  return *doc_sheet_;
}

HRESULT CUIPlugIn::CommonUIProp(DWORD mode, OEMCUIPPARAM* param) {
  return com_guard([&] { return SheetCommonUIProp(doc_sheet(), pDriverUI.get(), mode, param); });
}

HRESULT CUIPlugIn::DocumentPropertySheets(PROPSHEETUI_INFO* info, LPARAM lparam) {
  return com_guard([&] { return SheetDocumentPropertySheets(doc_sheet(), info, lparam); });
}

HRESULT CUIPlugIn::DevicePropertySheets(PROPSHEETUI_INFO* info, LPARAM lparam) {
  return com_guard([&] { return SheetDevicePropertySheets(doc_sheet(), info, lparam); });
}
HRESULT CUIPlugIn::DevQueryPrintEx(OEMUIOBJ*, DEVQUERYPRINT_INFO*, DEVMODEW*, void*) { return E_NOTIMPL; }

HRESULT CUIPlugIn::DeviceCapabilities(OEMUIOBJ*, HANDLE printer, LPWSTR, WORD capability, void* output, DEVMODEW*,
                                      void* private_part, DWORD old_result, DWORD* result) {
  if (!result) return E_INVALIDARG;
  const DevOption devoption = ReadPrinterDevOption(printer);
  // When devproc answers, *result and output are its own and nothing below runs, so a change to
  // the cases here shows only for capabilities it declines.
  if (devproc_answers(private_part, devoption, capability, output, result)) return S_OK;
  const ModelInfo* model = PlugInModelInfo();
  const bool nt5 = GetOSVersionClass() >= 1;
  switch (capability) {
    case DC_COPIES:
      *result = model ? static_cast<DWORD>(model->nCopiesMax) : 0;
      // The number of copies is a plain return value. A call that passes an output buffer is told
      // E_NOTIMPL, although *result has been set by then.
      return output ? E_NOTIMPL : S_OK;
    case DC_FIELDS: *result = old_result | kOwnFields; return S_OK;
    case DC_COLLATE: *result = 1; return S_OK;
    case DC_PAPERS:
    case DC_PAPERSIZE:
    case DC_PAPERNAMES:
    case DC_MEDIAREADY: return paper_list(printer, capability, output, old_result, result);
    case DC_PRINTRATE:
    case DC_PRINTRATEUNIT:
    case DC_PRINTRATEPPM:
      // On an older system class these cases leave before *result is written.
      if (!nt5) return E_NOTIMPL;
      *result = print_rate(printer, capability);
      return S_OK;
    case DC_STAPLE:
      if (!nt5) return E_NOTIMPL;
      *result = model && model->bStapleDevice ? 1 : 0;
      return S_OK;
    case DC_COLORDEVICE:
      if (!nt5) return E_NOTIMPL;
      *result = model && model->bColorDevice ? 1 : 0;
      return S_OK;
    case DC_ENUMRESOLUTIONS: return resolutions(output, result);
    default: return E_NOTIMPL;
  }
}

HRESULT CUIPlugIn::UpgradePrinter(DWORD level, BYTE* upgrade_info) {
  return com_guard([&] { return PlugInUpgradePrinter(level, upgrade_info); });
}
HRESULT CUIPlugIn::PrinterEvent(LPWSTR printer_name, INT event, DWORD, LPARAM) {
  return com_guard([&] { return PlugInPrinterEvent(printer_name, event); });
}
HRESULT CUIPlugIn::DriverEvent(DWORD event, DWORD, BYTE*, LPARAM) {
  return com_guard([&] { return PlugInDriverEvent(event); });
}

HRESULT CUIPlugIn::QueryColorProfile(HANDLE, OEMUIOBJ*, DEVMODEW*, void*, ULONG query_mode, void* buffer, ULONG* size,
                                     ULONG* flags) {
  if (query_mode != QCP_DEVICEPROFILE || !size) return E_FAIL;
  // size is both input and output: the caller's capacity must be saved before the needed 28 bytes
  // overwrite it. A null buffer therefore fails but still learns the size.
  const ULONG given = *size;
  *size = kColorProfileBytes;
  if (!buffer) return E_FAIL;
  if (given < kColorProfileBytes) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return E_FAIL;
  }
  std::memcpy(buffer, kColorProfile, kColorProfileBytes);
  // Tells the host that the buffer holds the name of a profile file and not the profile's data.
  // The pointer is optional.
  if (flags) *flags = QCP_PROFILEDISK;
  return S_OK;
}

// E_NOTIMPL tells the host that the plug-in does not take part, here and in the three methods
// below.
HRESULT CUIPlugIn::FontInstallerDlgProc(HWND, UINT, WPARAM, LPARAM) { return E_NOTIMPL; }
HRESULT CUIPlugIn::UpdateExternalFonts(HANDLE, HANDLE, LPWSTR) { return E_NOTIMPL; }
HRESULT CUIPlugIn::QueryJobAttributes(HANDLE, DEVMODEW*, DWORD, BYTE*) { return E_NOTIMPL; }
HRESULT CUIPlugIn::HideStandardUI(DWORD) { return E_NOTIMPL; }
HRESULT CUIPlugIn::DocumentEvent(HANDLE printer, HDC device_context, INT escape, ULONG in_size, void* in,
                                 ULONG out_size, void* out, ULONG* result) {
  return com_guard([&] {
    // The value of the handle alone picks the path: the one xps_document_event_dc gives marks an
    // XPS event, and any other goes to the GDI handler unchanged.
    if (device_context != xps_document_event_dc())
      return HandleDocEventGdi(printer, device_context, escape, in_size, in, out_size, out, result);
    // The XPS path has no device context of its own: the screen's stands in
    // for the call and is given back however the event ends.
    UniqueScreenDC screen(GetDC(nullptr));
    return HandleDocEventXps(printer, screen.get(), escape, in_size, in, out_size, out, result);
  });
}
