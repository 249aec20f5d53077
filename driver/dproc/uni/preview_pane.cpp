/*
 * Gathers what the printer picture needs into a PrnViewInfo block and draws the frame round a
 * preview. BuildPrnViewInfo takes the record, the overrides and the tables from the sheet and
 * hands them to FillPrnViewInfo, which reads nothing but its arguments. Where a setting has an
 * override, that override wins over the stored value. The block keeps the feature and option
 * pointers it is given, so both tables must outlive its use.
 */
#include "preview_pane.h"

#include "uiproc_tables.h"

#include <platform/gdi.h>

#include <cstddef>
#include <cstring>

void FillPrnViewInfo(BYTE show_path, const OEMDEV& record, const PreviewOverrides& o, const ModelInfo* model,
                     const DevOptFeature* features, const DevOption* devoption, PrnViewInfo* info) {
  if (!info || !devoption) return;
  info->bShowSelection = show_path;
  info->pDevOptFeature = features;
  info->pDevOption = devoption;
  // The other fields keep what the caller had in them; they are not cleared here.
  if (!show_path) return;
  // The set flag decides, not the number: a set override of 0 replaces a stored 5.
  const auto value = [](const PreviewOverride& over, int stored) { return over.bSet ? over.nValue : stored; };
  const int source = value(o.nDefaultSource, record.nDefaultSource.get());
  const int bin = value(o.nOutBin, record.nOutBin.get());
  const int centre_staple = value(o.bCenterStapleFold, record.bCenterStapleFold);
  const bool folding = value(o.bFolding, record.bFolding) != 0;
  const int fold_mode = value(o.nFoldingMode, record.nFoldingMode);

  // Clearing first and copying one byte less than the field keeps the keyword terminated, and
  // leaves it empty when no tray matches.
  std::memset(info->szInputTray, 0, sizeof info->szInputTray);
  const TrayInfo* trays = model ? model->pInTray.get() : nullptr;
  // A row with an empty keyword ends the table; the first row with the wanted value wins.
  for (size_t i = 0; trays && trays[i].head.szKeyword[0]; ++i) {
    if (trays[i].head.nValue != source) continue;
    std::memcpy(info->szInputTray, trays[i].head.szKeyword, sizeof info->szInputTray - 1);
    break;
  }
  // The block is packed: the flags are written by offset, never through an
  // int32_t pointer.
  struct BinFlag {
    int code;
    size_t offset;
  };
  static constexpr BinFlag kBins[] = {
      {258, offsetof(PrnViewInfo, bOutBin258)}, {271, offsetof(PrnViewInfo, bOutBin271)},
      {272, offsetof(PrnViewInfo, bOutBin272)}, {274, offsetof(PrnViewInfo, bOutBin274)},
      {276, offsetof(PrnViewInfo, bOutBin276)}, {273, offsetof(PrnViewInfo, bOutBin273)},
      {275, offsetof(PrnViewInfo, bOutBin275)}, {277, offsetof(PrnViewInfo, bOutBin277)},
      {278, offsetof(PrnViewInfo, bOutBin278)}, {279, offsetof(PrnViewInfo, bOutBin279)},
      {280, offsetof(PrnViewInfo, bOutBin280)}, {281, offsetof(PrnViewInfo, bOutBin281)},
  };
  // Zeros are written too, so a block used again loses its old bin: 271 sets bOutBin271 and clears
  // the rest.
  for (const BinFlag& b : kBins) {
    const int32_t flag = bin == b.code ? 1 : 0;
    std::memcpy(reinterpret_cast<BYTE*>(info) + b.offset, &flag, sizeof flag);
  }
  info->bCenterStapleFold = centre_staple ? 1 : 0;
  // A fold mode counts only while folding is on; mode 3 with folding off leaves all five flags 0.
  info->bFoldMode3 = folding && fold_mode == 3;
  info->bFoldMode5 = folding && fold_mode == 5;
  info->bTrim = record.bTrim ? 1 : 0;
  info->bFoldMode15 = folding && fold_mode == 15;
  info->bFoldMode13 = folding && fold_mode == 13;
  info->bFoldMode14 = folding && fold_mode == 14;
}

void BuildPrnViewInfo(BYTE show_path, SheetHandle sheet, PrnViewInfo* info) {
  const OEMDEV* record = Sheet_GetOEMDev(sheet);
  const PageWorkData* work = Sheet_GetWorkData(sheet);
  if (!record || !work) return;
  FillPrnViewInfo(show_path, *record, work->PreviewOverride, uiproc_model_info(), uiproc_devoption_table(),
                  Sheet_GetDevOption(sheet), info);
}

void DrawPreviewFrame(HDC dc, const RECT* r) {
  if (!dc || !r) return;
  {
    // The inner scope ends the use of the first pen before the second is selected. Each pen is
    // declared before its selection, so it is deselected before it is deleted.
    UniqueHPen shadow(CreatePen(PS_SOLID, 4, GetSysColor(COLOR_BTNSHADOW)));
    SelectedObject pen(dc, shadow.get());
    MoveToEx(dc, r->right, r->top, nullptr);
    LineTo(dc, r->left, r->top);
    LineTo(dc, r->left, r->bottom);
    MoveToEx(dc, r->right - 1, r->top, nullptr);
    LineTo(dc, r->left, r->top);
    LineTo(dc, r->left, r->bottom);
  }
  // Drawn after the shadow, so the light colour covers it where the two meet at the bottom left
  // and top right.
  UniqueHPen light(CreatePen(PS_SOLID, 4, GetSysColor(COLOR_3DLIGHT)));
  SelectedObject pen(dc, light.get());
  MoveToEx(dc, r->left, r->bottom, nullptr);
  LineTo(dc, r->right, r->bottom);
  LineTo(dc, r->right, r->top);
}
