/*
 * Builds and checks the private settings record that travels in a DEVMODE's driver-extra area, and
 * keeps it in step with the public fields. PlugInDevMode picks the path: DEFAULT goes to
 * default_record, while CONVERT and MERGE run merge_record on the private data and then, when both
 * public DEVMODEs are given, merge_public on the rest. Paper and duplex have to be settled before
 * the binding steps, which read them. The parent program's name and then the checksum are written
 * last, so a new step that changes the record belongs before them. Limits and tables come from the
 * model that PlugInModelInfo returns.
 */
#include <cpsui/ptprov/host_devmode.h>

#include <cpsui/ptprov/host_record_checks.h>
#include <cpsui/ptprov/plugin_model_tables.h>

#include <common/host/basic_conversions.h>
#include <common/rules/binding_rules.h>
#include <common/rules/duplex_rules.h>
#include <common/rules/oemdev_validity.h>
#include <common/tables/locale_paper.h>
#include <common/tables/model_info.h>
#include <common/tables/paper_tables.h>
#include <common/host/system_version.h>
#include <common/host/user_key.h>
#include <common/tables/user_papers.h>

#include <platform/errors.h>
#include <platform/loader.h>
#include <platform/registry.h>
#include <platform/text.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <string_view>

namespace {

constexpr int16_t kUserPaper = DMPAPER_USER;
constexpr size_t kParentNameChars = 15;
constexpr size_t kCoreLengthAt = 8;  // the core driver's part length, 16-bit, in the driver-extra area
// Input lengths from here on (0.1 mm) take the wider user-paper width range.
constexpr int32_t kLongPaperLength = 4571;

// Takes the first row with this code; null tells the callers that the model does not list the
// paper.
const PaperInfo* model_paper(const ModelInfo* model, int32_t id) {
  for (const PaperInfo& p : ModelPapers(model))
    if (p.head.nValue == id) return &p;
  return nullptr;
}

// The area starts where the public part ends by its own dmSize, not by sizeof(DEVMODEW), since a
// caller's structure may be of another size. The const is dropped so that read-only checks and
// FindOEMDevInDevMode can share this.
std::byte* extra_area(const DEVMODEW* devmode) {
  return reinterpret_cast<std::byte*>(const_cast<DEVMODEW*>(devmode)) + devmode->dmSize;
}

// dmDriverExtra holds the core driver's part (its length at byte 8) and one
// record; an area of 10 bytes or less has no core part.
bool extra_is_consistent(const DEVMODEW* devmode) {
  const WORD extra = devmode->dmDriverExtra;
  WORD core = 0;
  if (extra > 10) core = load_le<uint16_t>(extra_area(devmode) + kCoreLengthAt);
  // With a core part of 712 bytes the area must be 712 + 7288 = 8000 bytes. An area too short to
  // have a core length is compared with 7288 alone and so fails.
  return extra == static_cast<WORD>(core + kOemDevSize);
}

// Answers 0 for a missing handle, a failed read and a value that is not exactly four bytes, so
// callers cannot tell these from a stored 0.
DWORD read_ldcol(HANDLE printer) {
  DWORD value = 0, type = 0, needed = 0;
  if (!printer || GetPrinterDataW(printer, u"LDCol", &type, reinterpret_cast<LPBYTE>(&value), sizeof value,
                                  &needed) != ERROR_SUCCESS ||
      needed != sizeof value)
    return 0;
  return value;
}

DWORD excel_job_ctrl(HANDLE printer) {
  DWORD value = 0;
  // The result can be ignored: on FALSE the value still holds the model's default.
  ReadExcelJobCtrl(printer, &value);
  return value;
}

// The width a user paper may have: a long paper takes the wider of the
// model's range and 90 to 297 mm.
int16_t limit_user_width(const ModelInfo* model, int32_t width) {
  // The limits are in 0.1 mm. A model range of 1000 to 2159 widens to 900 to 2970, so a width of
  // 3100 becomes 2970; without a model the range is 0 to 2970.
  const int32_t low = std::min<int32_t>(model ? model->nUserPaperWidthMin : 0, 900);
  const int32_t high = std::max<int32_t>(model ? model->nUserPaperWidthMax : 0, 2970);
  return static_cast<int16_t>(std::clamp(width, low, high));
}

// The counted user form at a spooler form code (0x1000 + position).
std::optional<FORM_INFO_1W> counted_user_form(HANDLE printer, int32_t code) {
  if (!printer || !(code & kSpoolerFormBit)) return std::nullopt;
  // Positions count from 1: code 0x1003 gives index 2, and 0x1000 gives -1, which is refused
  // below.
  const int32_t position = (code & 0x0FFF) - 1;
  const SpoolerForms forms = EnumSpoolerForms(printer);
  if (!forms.ok || position < 0 || static_cast<size_t>(position) >= forms.forms.size()) return std::nullopt;
  const FORM_INFO_1W& form = forms.forms[static_cast<size_t>(position)];
  // Checked while the enumeration is alive, because FormFitsModel also looks at the form's name.
  if (form.Flags != FORM_USER || !FormFitsModel(form)) return std::nullopt;
  FORM_INFO_1W copy = form;
  copy.pName = nullptr;  // the name dies with the enumeration
  return copy;
}

// Sources that merge_public passes on unchanged; any other becomes DMBIN_AUTO.
bool is_known_tray(int16_t source) {
  return source == 7 || (source >= 257 && source <= 261) || source == 4 || source == 1000;
}

void default_record(const OEMDMPARAM& p, OEMDEV& out) {
  const ModelInfo* model = PlugInModelInfo();
  // uiproc's Prc_ResetDocDMode builds the same record: the printer's preset
  // record, the locale's paper and units, then a monochrome printer's colours.
  BuildUsableDocumentDefault(model, p.hPrinter, out);
  // Has to come before the copy into the public fields below, which reads the finished record.
  // Without a printer handle the public input supplies the device name.
  ApplyMonoDriverDefaults(&out, p.hPrinter, p.pPublicDMIn);
  // The defaults are written into the public input DEVMODE, so the caller sees its own input
  // change; the output DEVMODE gets only the collation and ICM fields further down.
  if (DEVMODEW* in = p.pPublicDMIn) {
    in->dmPaperSize = out.nPaperSize.get();
    in->dmMediaType = static_cast<DWORD>(static_cast<int32_t>(out.nMediaType.get()));
    in->dmDefaultSource = out.nDefaultSource.get();
    in->dmPrintQuality = out.nResoH.get();
    in->dmYResolution = out.nResoV.get();
    in->dmColor = model && model->nDmColor == 2 ? DMCOLOR_MONOCHROME : DMCOLOR_COLOR;
  }
  if (out.nColorMatch != 7) out.ColorICM.nMethod = 1;
  if (DEVMODEW* dm = p.pPublicDMOut) {
    const DWORD ldcol = read_ldcol(p.hPrinter);
    // The field bit and the value are decided apart: with LDCol at 0 and a nonzero version class,
    // collation is flagged but set to DMCOLLATE_FALSE.
    if (ldcol != 0 || GetOSVersionClass() != 0) dm->dmFields |= DM_COLLATE;
    else dm->dmFields &= ~DM_COLLATE;
    dm->dmCollate = ldcol != 0 ? DMCOLLATE_TRUE : DMCOLLATE_FALSE;
    // The record collates as the public settings say: a record that kept
    // collation off under a public "collated" would turn it on at the first
    // trip through a PrintTicket.
    out.bCollate = ldcol != 0 ? 1 : 0;
    dm->dmICMMethod = DMICMMETHOD_NONE;
  }
}

// The record half of CONVERT and MERGE.
void merge_record(const OEMDMPARAM& p, const OEMDEV& in, OEMDEV& out) {
  const ModelInfo* model = PlugInModelInfo();
  // A record that fails is replaced as a whole, and the early return means that the public copies
  // and orientation are not applied to the default.
  if (!CheckHostOEMDev(p.hPrinter, p.pPublicDMIn, &in)) {
    std::memcpy(static_cast<void*>(&out), &default_oemdev(), sizeof out);
    return;
  }
  // The copy below overwrites the output's header, so it is saved first; its size also bounds the
  // copy, and bytes past the shortest of the three sizes keep what the output held.
  const uint32_t size = out.dwSize.get(), signature = out.dwSignature.get(), version = out.dwVersion.get();
  const size_t n = std::min<size_t>({in.dwSize.get(), size, sizeof out});
  std::memmove(static_cast<void*>(&out), &in, n);
  out.dwSize = size;
  out.dwSignature = signature;
  out.dwVersion = version;
  const DWORD fields = p.pPublicDMIn ? p.pPublicDMIn->dmFields : 0;
  if (fields & DM_COPIES) {
    const int32_t most = model ? model->nCopiesMax : 0;
    // With a maximum of 999, 1200 copies become 999 and 0 becomes 1. Without a model the maximum
    // is 0, which the outer limit raises to 1.
    const int32_t copies = std::max<int32_t>(1, std::min<int32_t>(p.pPublicDMIn->dmCopies, most));
    out.nCopies = static_cast<uint16_t>(copies);
    if (p.pPublicDMOut) p.pPublicDMOut->dmCopies = static_cast<SHORT>(copies);
  }
  if (fields & DM_ORIENTATION) {
    const SHORT o = p.pPublicDMIn->dmOrientation;
    // Another value leaves the orientation that came with the input record, and the public output
    // then reports that one.
    if (o == DMORIENT_PORTRAIT || o == DMORIENT_LANDSCAPE) out.nOrientation = static_cast<BYTE>(o);
    if (p.pPublicDMOut) p.pPublicDMOut->dmOrientation = out.nOrientation;
  }
  // Size and version end as the current ones whatever the output held, while the signature stays
  // the output's own until PlugInDevMode sets it for MERGE.
  out.dwSize = kOemDevSize;
  out.dwVersion = kOemDevVersion;
}

void merge_paper(const OEMDMPARAM& p, DEVMODEW& dm, OEMDEV& out) {
  const ModelInfo* model = PlugInModelInfo();
  const DEVMODEW& in = *p.pPublicDMIn;
  // An unknown code leaves the output's earlier paper in place, which is why the code is read back
  // from dm below. Code 0 is let through: the paper is then found by its size.
  if (in.dmPaperSize == 0 || IsPaperKnown(p.hPrinter, in.dmPaperSize)) dm.dmPaperSize = in.dmPaperSize;
  const int32_t code = dm.dmPaperSize;
  if (code == kUserPaper) {
    dm.dmPaperLength = in.dmPaperLength;
    dm.dmPaperWidth = in.dmPaperWidth;
    if (in.dmPaperLength >= kLongPaperLength) dm.dmPaperWidth = limit_user_width(model, dm.dmPaperWidth);
  } else if (code & kSpoolerFormBit) {
    if (const auto form = counted_user_form(p.hPrinter, code)) {
      // Form sizes are in 0.001 mm and DEVMODE sizes in 0.1 mm, so 210000 becomes 2100.
      dm.dmPaperWidth = static_cast<SHORT>(form->Size.cx / 100);
      dm.dmPaperLength = static_cast<SHORT>(form->Size.cy / 100);
    }
  } else if (const PaperInfo* paper = model_paper(model, code)) {
    dm.dmPaperWidth = static_cast<SHORT>(paper->nWidth);
    dm.dmPaperLength = static_cast<SHORT>(paper->nLength);
  }
  dm.dmFields |= DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH;

  int32_t paper = dm.dmPaperSize;
  // The first model paper within 0.3 mm on both sides is taken: 2972 by 2098 matches a paper of
  // 2970 by 2100. With no match the record gets the user paper. The public code stays 0 either
  // way.
  if (paper == 0) {
    paper = kUserPaper;
    for (const PaperInfo& candidate : ModelPapers(model)) {
      if (std::abs(candidate.nLength - in.dmPaperLength) <= 3 && std::abs(candidate.nWidth - in.dmPaperWidth) <= 3) {
        paper = candidate.head.nValue;
        break;
      }
    }
  }
  out.nPaperSize = static_cast<int16_t>(paper);
  if (paper == kUserPaper) {
    out.sizInUserDefPaperMM.cy = dm.dmPaperLength;
    SHORT width = dm.dmPaperWidth;
    // Limited here too, because a code of 0 that ended as the user paper did not pass through the
    // limit above.
    if (dm.dmPaperLength >= kLongPaperLength) width = limit_user_width(model, width);
    out.sizInUserDefPaperMM.cx = width;
    out.sizPaper.cx = width;
    out.sizPaper.cy = dm.dmPaperLength;
  } else {
    out.sizPaper.cx = dm.dmPaperWidth;
    out.sizPaper.cy = dm.dmPaperLength;
  }
}

void merge_duplex(const OEMDMPARAM& p, DEVMODEW& dm, const OEMDEV& in_record, OEMDEV& out, bool excel_rule) {
  const ModelInfo* model = PlugInModelInfo();
  const DEVMODEW& in = *p.pPublicDMIn;
  // Under the spreadsheet rule the public duplex does not drive the record: duplex and binding
  // come from the record as it was handed in, even if merge_record had put the default in its
  // place.
  if (excel_rule) {
    dm.dmDuplex = in.dmDuplex;
    out.nDuplex = in_record.nDuplex;
    out.nBinding = in_record.nBinding;
    UpdatePublicDuplex(model, &dm, &out, true, default_oemdev());
    return;
  }
  if (!(in.dmFields & DM_DUPLEX)) return;
  const bool duplex = in.dmDuplex == DMDUP_VERTICAL || in.dmDuplex == DMDUP_HORIZONTAL;
  const int type = duplex ? in.dmDuplex : DMDUP_SIMPLEX;
  // Duplex values 3 and 4 in the record outrank the public field. Otherwise both public duplex
  // types become 2, and the edge that tells them apart goes into the binding position.
  if (out.nDuplex != 3 && out.nDuplex != 4) {
    out.nDuplex = static_cast<BYTE>(duplex ? 2 : 1);
    // A model with a binding edge gets its binding set for simplex as well; on other models
    // simplex leaves the binding alone.
    if (model && model->fsBindingEdge)
      SetBindingForDuplexType(out, type);
    else if (duplex)
      MergeDuplexBinding(model, out, in);
  }
  UpdatePublicDuplex(model, &dm, &out, false, default_oemdev());
}

void merge_resolution(const DEVMODEW& in, OEMDEV& out) {
  if (!(in.dmFields & (DM_PRINTQUALITY | DM_YRESOLUTION))) return;
  const ModelInfo* model = PlugInModelInfo();
  if (!model) return;
  const auto rows = table_rows(model->pResolution.get());
  for (const ResolutionItem& entry : rows) {
    // Both directions must match one row of the model's table; an unlisted pair leaves the
    // record's resolution as it is.
    if (entry.nResoH != in.dmPrintQuality || entry.nResoV != in.dmYResolution) continue;
    if (out.nResoH.get() == entry.nResoH && out.nResoV.get() == entry.nResoV) continue;
    out.nResoH = entry.nResoH;
    out.nResoV = entry.nResoV;
    out.nResoHV = entry.nResoHV;
    // There is no break, so the last row with this pair gives byResolution while nResoHV stays
    // from the first. With two 600 by 600 rows of values 1 and 4, byResolution becomes 4.
    for (const ResolutionItem& last : rows)
      if (last.nResoH == out.nResoH.get() && last.nResoV == out.nResoV.get())
        out.byResolution = static_cast<BYTE>(last.head.nValue);
  }
}

// A duplex job's binding position follows the edge the sheet binds on.
void align_duplex_binding(OEMDEV& out) {
  if (out.nDuplex != 2) return;
  // The two lists mirror each other: 4 becomes 2 for the long edge and 2 becomes 4 for the short
  // one. A position that is not in the chosen list stays.
  constexpr std::pair<BYTE, BYTE> kToLong[] = {{4, 2}, {5, 3}, {6, 0}, {7, 1}, {11, 10}};
  constexpr std::pair<BYTE, BYTE> kToShort[] = {{0, 6}, {1, 7}, {2, 4}, {3, 5}, {10, 11}};
  const bool long_edge = IsLongEdgeBinding(PlugInModelInfo(), out.nOrientation, out);
  for (const auto& [from, to] : long_edge ? std::span(kToLong) : std::span(kToShort)) {
    if (out.nBinding == from) {
      out.nBinding = to;
      return;
    }
  }
}

// A printer overlay needs the user's stored forms.
void check_device_overlay(HANDLE printer, const OEMDEV& in_record, OEMDEV& out) {
  const ModelInfo* model = PlugInModelInfo();
  if (!model || model->fsOverlay_DlgType != 0 || !in_record.bOverlay) return;
  const std::optional<DWORD> count = ReadUserPrinterDword(printer, u"FormCount");
  // A FormCount that cannot be read counts as 0, so the overlay is switched off and its file name
  // cleared.
  if (count && *count != 0) return;
  out.bOverlay = 0;
  std::memset(static_cast<void*>(out.szOvlFname_PS), 0, sizeof out.szOvlFname_PS);
}

void merge_public(const OEMDMPARAM& p, const OEMDEV& in_record, OEMDEV& out) {
  const ModelInfo* model = PlugInModelInfo();
  const DEVMODEW& in = *p.pPublicDMIn;
  DEVMODEW& dm = *p.pPublicDMOut;
  if (read_ldcol(p.hPrinter) != 0 || GetOSVersionClass() != 0) {
    dm.dmFields |= DM_COLLATE;
    dm.dmCollate = in.dmCollate;
  } else {
    dm.dmFields &= ~DM_COLLATE;
    dm.dmCollate = DMCOLLATE_FALSE;
  }
  const bool excel_rule = IsHostExcel() && excel_job_ctrl(p.hPrinter) != 0;
  // Cleared before merge_duplex, which updates the public duplex fields afterwards.
  if (excel_rule) dm.dmFields &= ~DM_DUPLEX;
  merge_paper(p, dm, out);
  if ((in.dmFields & DM_SCALE) && in.dmScale != 0) dm.dmScale = in.dmScale;
  // The record takes this same checked source below, so both sides name one tray.
  dm.dmDefaultSource = is_known_tray(in.dmDefaultSource) ? in.dmDefaultSource : DMBIN_AUTO;
  dm.dmFields |= DM_DEFAULTSOURCE;
  dm.dmICMMethod = in_record.ColorICM.nMethod;
  out.nDefaultSource = dm.dmDefaultSource;
  merge_duplex(p, dm, in_record, out, excel_rule);
  merge_resolution(in, out);
  // Needs the paper sizes from merge_paper, since square paper counts as portrait. The duplex
  // alignment follows because it starts from the binding left here.
  if (model && model->fsBindingEdge) NormalizeBindingEdge(&out);
  align_duplex_binding(out);
  check_device_overlay(p.hPrinter, in_record, out);
}

}  // namespace

HRESULT PlugInDevMode(DWORD mode, OEMDMPARAM* param) {
  // The range test relies on the four modes being consecutive, with OEMDM_SIZE first and
  // OEMDM_MERGE last.
  if (!param || mode < OEMDM_SIZE || mode > OEMDM_MERGE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return E_FAIL;
  }
  OEMDMPARAM& p = *param;
  auto* out = static_cast<OEMDEV*>(p.pOEMDMOut);
  const auto* in = static_cast<const OEMDEV*>(p.pOEMDMIn);
  switch (mode) {
    case OEMDM_SIZE: p.cbBufSize = kOemDevSize; break;
    case OEMDM_DEFAULT:
      if (!out) return E_FAIL;
      default_record(p, *out);
      break;
    default:
      if (in && out) {
        // The host may hand in what it reads back out: work on a copy.
        const OEMDEV in_copy = *in;
        merge_record(p, in_copy, *out);
        if (mode == OEMDM_MERGE) {
          out->dwSize = kOemDevSize;
          out->dwSignature = kOemDevSignature;
          out->dwVersion = kOemDevVersion;
        }
        if (p.pPublicDMIn && p.pPublicDMOut) merge_public(p, in_copy, *out);
      } else if (mode == OEMDM_MERGE && out) {
        out->dwSize = kOemDevSize;
        out->dwSignature = kOemDevSignature;
        out->dwVersion = kOemDevVersion;
      }
      break;
  }
  if (out) {
    SetParentProcessName(out);
    // Must stay the last change: the record's checks compare this checksum, and a later write to a
    // covered field would make them fail.
    update_oemdev_checksum(*out);
  }
  return S_OK;
}

// The result points into the caller's DEVMODE, so it is valid only as long as that buffer.
OEMDEV* FindOEMDevInDevMode(DEVMODEW* devmode) {
  if (!devmode || devmode->dmDriverExtra <= 12) return nullptr;
  return find_oemdev_in_area(extra_area(devmode), devmode->dmDriverExtra);
}

BOOL CheckDevModeOEMPart(HANDLE printer, DEVMODEW* devmode) {
  if (!devmode || devmode->dmDriverExtra < kOemDevSize || !extra_is_consistent(devmode)) return FALSE;
  const OEMDEV* found = find_oemdev_in_area(extra_area(devmode), devmode->dmDriverExtra);
  return !found || CheckHostOEMDev(printer, devmode, found) ? TRUE : FALSE;
}

// The printer handle has no part in the answer. Without a DEVMODE only the record is judged, and a
// null record fails.
BOOL CheckHostOEMDev(HANDLE, const DEVMODEW* devmode, const OEMDEV* record) {
  if (devmode && !extra_is_consistent(devmode)) return FALSE;
  return record && is_valid_oemdev(*record) ? TRUE : FALSE;
}

BOOL IsPaperKnown(HANDLE printer, int32_t code) {
  // A form code counts only when it names a form the merge can size; any
  // other qualifying form would leave the record naming no form.
  if (code & kSpoolerFormBit) return counted_user_form(printer, code) ? TRUE : FALSE;
  // DMPAPER_USER gets no special treatment: it is known only when the model's list holds it.
  return model_paper(PlugInModelInfo(), code) ? TRUE : FALSE;
}

BOOL FormFitsModel(const FORM_INFO_1W& form) {
  const ModelInfo* model = PlugInModelInfo();
  const int64_t width = form.Size.cx, length = form.Size.cy;
  // The size may lie in the user-paper range or equal a model paper. A form named like a model
  // paper is still refused below, unless the model has no papers to compare with.
  if (!FormInUserPaperRange(model, width, length) && !FormHasModelPaperSize(model, width, length)) return FALSE;
  if (model && model->fsPaper_L_LargerThan_W && length < width) return FALSE;
  if (ModelPapers(model).empty()) return TRUE;
  return FormHasModelPaperName(model, form_name(form)) ? FALSE : TRUE;
}

void ApplyMonoDriverDefaults(OEMDEV* record, HANDLE printer, const DEVMODEW* devmode) {
  if (!record) return;
  // The device name fills its 32 characters without a terminator when it is
  // that long.
  const std::u16string_view name =
      devmode ? platform::from_fixed(std::span<const char16_t>(devmode->dmDeviceName)) : std::u16string_view();
  // With neither a handle nor a name there is no printer to ask, so the record stays as it is.
  if (!printer && name.empty()) return;
  if (IsMonoDriverPrinter(printer, name)) ApplyMonoDefaults(record);
}

void SetParentProcessName(OEMDEV* record) {
  if (!record) return;
  char16_t path[1024] = {};
  const DWORD n = GetModuleFileNameW(nullptr, path, static_cast<DWORD>(std::size(path)));
  // A length equal to the buffer means a cut path, whose end is not the file name, so it gives an
  // empty name just as a failure does.
  std::u16string_view name(path, n < std::size(path) ? n : 0);
  if (const size_t slash = name.find_last_of(u"/\\"); slash != std::u16string_view::npos)
    name.remove_prefix(slash + 1);
  name = name.substr(0, kParentNameChars);
  // Writes every element, so a shorter name leaves nothing of an earlier one behind.
  for (size_t i = 0; i < std::size(record->szParentProcess); ++i)
    record->szParentProcess[i] = i < name.size() ? name[i] : u'\0';
}

BOOL ReadExcelJobCtrl(HANDLE printer, DWORD* value) {
  if (!value) return FALSE;
  const ModelInfo* model = PlugInModelInfo();
  *value = model ? static_cast<DWORD>(model->nExcelJobCtrlDefault) : 0;
  const std::optional<DWORD> stored = ReadUserPrinterDword(printer, u"ExcelJobCtrl");
  if (!stored) return FALSE;
  *value = *stored;
  return TRUE;
}

BOOL WriteExcelJobCtrl(HANDLE printer, DWORD value) {
  const std::optional<std::u16string> path = printer_user_key_path(printer);
  if (!path) return FALSE;
  UniqueHKey key;
  // Creates the printer's key on the first write and opens it afterwards.
  if (RegCreateKeyExW(HKEY_CURRENT_USER, path->c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, key.put(),
                      nullptr) != ERROR_SUCCESS)
    return FALSE;
  return RegSetValueExW(key.get(), u"ExcelJobCtrl", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                        sizeof value) == ERROR_SUCCESS
             ? TRUE
             : FALSE;
}

BOOL NormalizeBindingEdge(OEMDEV* record) {
  if (!record) return FALSE;
  OEMDEV& r = *record;
  const bool portrait = r.nOrientation == 1 || r.sizPaper.cx.get() == r.sizPaper.cy.get() ||
                        (r.nPaperSize.get() == kUserPaper &&
                         r.sizInUserDefPaperMM.cx.get() == r.sizInUserDefPaperMM.cy.get());
  int code = r.bNup ? r.nNup : 0;
  // N-up codes 7 to 9 are treated like no N-up; 6 and codes from 10 on leave the binding
  // untouched.
  if (code >= 7 && code <= 9) code = 0;
  if (code > 5) return FALSE;
  const bool turned = code == 1 || code == 3;
  // True for landscape without a turning N-up code and for portrait with one. This case allows
  // positions 2 to 5, the other 0, 1, 6 and 7.
  const bool second = portrait == turned;
  const BYTE b = r.nBinding;
  BYTE to = b;
  if (second) {
    // Both tables keep the lowest bit: landscape without N-up moves 0 to 2 and 7 to 5, and
    // portrait moves 3 to 1. Allowed positions map to themselves, so a second call returns FALSE.
    constexpr BYTE kToSecond[8] = {2, 3, 2, 3, 4, 5, 4, 5};
    to = b >= 8 ? 2 : kToSecond[b];
  } else {
    constexpr BYTE kToFirst[8] = {0, 1, 0, 1, 6, 7, 6, 7};
    to = b >= 8 ? 0 : kToFirst[b];
  }
  if (to == b) return FALSE;
  r.nBinding = to;
  return TRUE;
}
