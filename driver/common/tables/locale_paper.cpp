/*
 * Fits settings records to the user's locale: paper, margins, user-defined paper sizes and
 * measuring units. ApplyLocalePaper does the work on any record. ApplyLocalePaperDefaults runs it
 * on the process-wide default, and BuildDocumentDefault on a copy of that default overlaid with
 * the printer's preset.
 */
#include <common/tables/locale_paper.h>

#include <common/host/basic_conversions.h>
#include <common/tables/default_oemdev.h>
#include <common/tables/model_info.h>

#include <platform/locale.h>
#include <platform/spooler.h>

#include <cstring>
#include <string_view>
#include <vector>

namespace {

// Stays 0 until ApplyLocalePaperDefaults has run, the one place that sets it.
int g_locale_paper_id = 0;

int16_t low16(int32_t v) { return static_cast<int16_t>(static_cast<uint32_t>(v) & 0xFFFFu); }

}  // namespace

// A failed query counts as metric.
bool IsLocaleInch() {
  char16_t measure[4] = {};
  return GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, measure, 4) > 0 && std::u16string_view(measure) == u"1";
}

void ApplyLocaleUnits(OEMDEV& record) {
  const BYTE unit = IsLocaleInch() ? 1 : 0;
  record.byUnitInUserDefPaper = unit;
  record.byUnitOutUserDefPaper = unit;
  record.byBindingUnit = unit;
  record.byImageShiftUnit = unit;
}

// If no row has the key, or there is no model, the record keeps its paper and margins. The
// user-defined sizes and units are still set, from whatever paper the record then holds.
void ApplyLocalePaper(const ModelInfo* info, OEMDEV& record) {
  const std::string key = GetDefaultPaperKey(info);
  if (info && !key.empty()) {
    for (const PaperInfo& paper : table_rows(info->pPaperInfo.get())) {
      if (std::string_view(paper.head.szKeyword, strnlen(paper.head.szKeyword, sizeof paper.head.szKeyword)) != key) continue;
      record.nPaperSize = low16(paper.head.nValue);
      record.sizPaper.cx = low16(paper.nWidth);
      record.sizPaper.cy = low16(paper.nLength);
      record.rcMargin.left = low16(paper.rcMargin.left);
      record.rcMargin.top = low16(paper.rcMargin.top);
      record.rcMargin.right = low16(paper.rcMargin.right);
      record.rcMargin.bottom = low16(paper.rcMargin.bottom);
      break;
    }
  }
  // These copies and the inch values below are derived from sizPaper, so they must follow the
  // paper lookup.
  record.sizInUserDefPaperMM = record.sizPaper;
  record.sizOutUserDefPaperMM = record.sizPaper;
  const bool thousandths = info && info->bFigureTypeMFP;
  const auto to_inch = [&](int16_t tenth_mm) {
    return static_cast<uint32_t>(thousandths ? ConvMMToInch1000(tenth_mm) : ConvMMToInch100(tenth_mm));
  };
  record.sizInUserDefPaperIN.cx = to_inch(record.sizPaper.cx.get());
  record.sizInUserDefPaperIN.cy = to_inch(record.sizPaper.cy.get());
  record.sizOutUserDefPaperIN = record.sizInUserDefPaperIN;
  ApplyLocaleUnits(record);
}

int ApplyLocalePaperDefaults(const ModelInfo* info) {
  OEMDEV& image = default_oemdev();
  ApplyLocalePaper(info, image);
  // Every reader of the default record checks its sum.
  update_oemdev_checksum(image);
  g_locale_paper_id = image.nPaperSize.get();
  return g_locale_paper_id;
}

// The out record is written only after the size and header checks pass.
bool ReadPresetFirstOEMDev(HANDLE printer, OEMDEV& out) {
  if (!printer) return false;
  std::vector<BYTE> buffer(sizeof(OEMDEV));
  DWORD type = 0, needed = 0;
  // The call also succeeds for a value shorter than the buffer, so the needed size must match
  // exactly.
  if (GetPrinterDataW(printer, u"EasySetFirstOEMDev", &type, buffer.data(), sizeof(OEMDEV), &needed) !=
          ERROR_SUCCESS ||
      needed != sizeof(OEMDEV))
    return false;
  OEMDEV stored;
  std::memcpy(static_cast<void*>(&stored), buffer.data(), sizeof stored);
  // Stored bytes without the record's header are not a record.
  if (stored.dwSize.get() != kOemDevSize || stored.dwSignature.get() != kOemDevSignature ||
      stored.dwVersion.get() != kOemDevVersion)
    return false;
  out = stored;
  return true;
}

void BuildDocumentDefault(const ModelInfo* info, HANDLE printer, OEMDEV& out) {
  out = default_oemdev();
  // The result can be ignored: without a usable preset, out still holds the default record copied
  // above.
  ReadPresetFirstOEMDev(printer, out);
  // The preset is the printer's, the paper and units the user's: a preset
  // made where Letter is the paper must not hand A4 users Letter.
  ApplyLocalePaper(info, out);
}

int locale_paper_id() { return g_locale_paper_id; }

// Returns 1 if a value of exactly the record's size is stored, else 0 with out untouched. A null
// out just asks whether one is there.
int ReadDefaultOEMDEV(HANDLE printer, OEMDEV* out) {
  std::vector<BYTE> buffer(sizeof(OEMDEV));
  DWORD type = 0, needed = 0;
  if (GetPrinterDataW(printer, u"DefaultOEMDEV", &type, buffer.data(), sizeof(OEMDEV), &needed) != ERROR_SUCCESS ||
      needed != sizeof(OEMDEV))
    return 0;
  if (out) std::memcpy(static_cast<void*>(out), buffer.data(), sizeof(OEMDEV));
  return 1;
}
