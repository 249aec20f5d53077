/*
 * Puts the model's default paper and the user's measuring units into the shared default record.
 * ApplyLocalePaperDefaults copies the paper row first, derives the user-defined sizes from it,
 * sets the units and only then renews the checksum. ReadDefaultOEMDEV is independent of this and
 * fetches a record stored with the printer.
 */
#include "locale_paper.h"

#include <common/basic_conversions.h>
#include <common/default_oemdev.h>
#include <common/model_info.h>

#include <platform/locale.h>
#include <platform/spooler.h>

#include <cstring>
#include <string_view>
#include <vector>

namespace {

// Stays 0 until ApplyLocalePaperDefaults has run.
int g_locale_paper_id = 0;

// Keeps the low 16 bits: 70000 becomes 4464, while -1 stays -1.
int16_t low16(int32_t v) { return static_cast<int16_t>(static_cast<uint32_t>(v) & 0xFFFFu); }

}  // namespace

// A failed locale query counts as metric.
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

// Without a model, a key or a matching row the record keeps its present paper, and the steps after
// the search still run on it.
int ApplyLocalePaperDefaults(const ModelInfo* info) {
  OEMDEV& image = default_oemdev();
  const std::string key = GetDefaultPaperKey(info);
  if (info && !key.empty()) {
    for (const PaperInfo& paper : table_rows(info->pPaperInfo.get())) {
      // The length is bounded because a keyword that fills its field has no NUL.
      if (std::string_view(paper.head.szKeyword, strnlen(paper.head.szKeyword, sizeof paper.head.szKeyword)) != key) continue;
      image.nPaperSize = low16(paper.head.nValue);
      image.sizPaper.cx = low16(paper.nWidth);
      image.sizPaper.cy = low16(paper.nLength);
      image.rcMargin.left = low16(paper.rcMargin.left);
      image.rcMargin.top = low16(paper.rcMargin.top);
      image.rcMargin.right = low16(paper.rcMargin.right);
      image.rcMargin.bottom = low16(paper.rcMargin.bottom);
      break;
    }
  }
  image.sizInUserDefPaperMM = image.sizPaper;
  image.sizOutUserDefPaperMM = image.sizPaper;
  const bool thousandths = info && info->bFigureTypeMFP;
  const auto to_inch = [&](int16_t tenth_mm) {
    return static_cast<uint32_t>(thousandths ? ConvMMToInch1000(tenth_mm) : ConvMMToInch100(tenth_mm));
  };
  image.sizInUserDefPaperIN.cx = to_inch(image.sizPaper.cx.get());
  image.sizInUserDefPaperIN.cy = to_inch(image.sizPaper.cy.get());
  image.sizOutUserDefPaperIN = image.sizInUserDefPaperIN;
  ApplyLocaleUnits(image);
  // Every reader of the default record checks its sum.
  update_oemdev_checksum(image);
  g_locale_paper_id = image.nPaperSize.get();
  return g_locale_paper_id;
}

int locale_paper_id() { return g_locale_paper_id; }

// Reads into a local buffer, so out is untouched unless the stored value has exactly the record's
// size. A null out just tests for it.
int ReadDefaultOEMDEV(HANDLE printer, OEMDEV* out) {
  std::vector<BYTE> buffer(sizeof(OEMDEV));
  DWORD type = 0, needed = 0;
  if (GetPrinterDataW(printer, u"DefaultOEMDEV", &type, buffer.data(), sizeof(OEMDEV), &needed) != ERROR_SUCCESS ||
      needed != sizeof(OEMDEV))
    return 0;
  if (out) std::memcpy(static_cast<void*>(out), buffer.data(), sizeof(OEMDEV));
  return 1;
}
