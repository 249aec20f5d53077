/*
 * Turns a sheet's settings into a grid of three rows by five columns of small pictures with
 * tooltips. ComposeStatusGrid decides what to show and draws nothing: it returns cells holding the
 * bitmap pairs to draw and the slot numbers for the tip. DrawStatusIconGrid gathers the input from
 * a dialog's sheet and hands it to PaintStatusGrid, which places the cells with StatusCellRect,
 * draws them on a canvas and copies the result to the target. Pictures of one cell are drawn over
 * each other in list order, so the order in which they are added matters.
 */
#include "status_grid.h"

#include "paper_preview.h"
#include "preview_pane.h"
#include "resource_libraries.h"
#include "tooltips.h"
#include "uiproc_tables.h"

#include <platform/gdi.h>
#include <platform/resource_id.h>
#include <platform/resources.h>

#include <algorithm>

namespace {

// Both numbers are bitmap resource ids, loaded from the image library by PaintStatusGrid;
// DrawCellBitmap needs the image and its mask together.
constexpr StatusPicture P(int image, int mask) { return {image, mask}; }

StatusCell cell_at(int row, int column) {
  StatusCell c;
  c.row = row;
  c.column = column;
  return c;
}

// The overlay dialog type decides which fields count: type 1 reads bCreateForm, type 2 reads the
// switch with operation 0, and any other type gives false.
bool form_creation(const OEMDEV& r, int dlg_type) {
  return (dlg_type == 1 && r.bCreateForm) || (dlg_type == 2 && r.bOverlay_Switch && r.nOverlay_Switch_op == 0);
}
bool overlay_on(const OEMDEV& r, int dlg_type) {
  return ((dlg_type == 0 || dlg_type == 1) && r.bOverlay) ||
         (dlg_type == 2 && r.bOverlay_Switch && (r.nOverlay_Switch_op == 1 || r.nOverlay_Switch_op == 2));
}

// Creating a form hides everything else in this cell, including tandem. Otherwise the tandem
// picture goes in first, so the method's picture is drawn over it, while its slot goes last.
// Tandem with method 2 gives pictures 813 and 809 and slots 3 and 7.
StatusCell output_method(const OEMDEV& r, const ModelInfo& m) {
  StatusCell c = cell_at(0, 0);
  if (form_creation(r, m.fsOverlay_DlgType)) {
    c.pictures = {P(801, 802)};
    c.slots = {8};
    return c;
  }
  const bool tandem = m.fsTandem && r.bTandem;
  if (tandem) c.pictures.push_back(P(813, 814));
  switch (r.nOutputMethod) {
    case 1: case 7: c.pictures.push_back(P(807, 808)), c.slots = {2}; break;
    case 2: case 8: c.pictures.push_back(P(809, 810)), c.slots = {3}; break;
    case 3: c.pictures.insert(c.pictures.end(), {P(803, 804), P(811, 812)}), c.slots = {4}; break;
    case 4: case 10: c.pictures.push_back(P(805, 806)), c.slots = {5}; break;
    case 9: c.pictures.insert(c.pictures.end(), {P(803, 804), P(815, 816)}), c.slots = {6}; break;
    case 11: c.pictures.push_back(P(1086, 1087)), c.slots = {9}; break;
    default: c.pictures.push_back(P(803, 804)), c.slots = {1}; break;
  }
  if (tandem) c.slots.push_back(7);
  return c;
}

// One picture is shown, but a slot is added for each feature the model has. When the sheet folds,
// the fold's picture wins over the centre staple's, yet the staple still gets its slot: folding
// mode 4 with staple and trim on gives picture 847 and slots 52, 81 and 91.
StatusCell finishing(const OEMDEV& r, const ModelInfo& m) {
  StatusCell c = cell_at(0, 4);
  StatusPicture p = P(833, 834);
  const auto centre_staple_picture = [&] {
    if (m.fsCenterStaple && r.bCenterStapleFold) {
      p = P(837, 838);
      if (m.fsTrim && r.bTrim) p = P(839, 840);
    }
  };
  if (!m.fsFolding) {
    centre_staple_picture();
    c.slots = {r.bCenterStapleFold ? 81 : 80};
  } else {
    if (r.bFolding) {
      struct Fold {
        int mode;
        StatusPicture p;
        int slot;
      };
      static constexpr Fold kFolds[] = {
          {1, {861, 862}, 53},  {2, {861, 862}, 54},  {4, {847, 848}, 52},  {5, {849, 850}, 55},
          {6, {851, 852}, 56},  {7, {863, 864}, 57},  {8, {865, 866}, 58},  {9, {829, 830}, 59},
          {10, {831, 832}, 60}, {11, {841, 842}, 61}, {12, {843, 844}, 62}, {13, {857, 858}, 63},
          {14, {859, 860}, 64},
      };
      // Stands for a folding mode the table does not list; mode 15 is handled after the loop
      // because its picture also depends on trimming.
      p = P(845, 846);
      int slot = 51;
      for (const Fold& f : kFolds)
        if (f.mode == r.nFoldingMode) p = f.p, slot = f.slot;
      if (r.nFoldingMode == 15) p = m.fsTrim && r.bTrim ? P(855, 856) : P(853, 854), slot = 65;
      c.slots = {slot};
    } else {
      centre_staple_picture();
      c.slots = {50};
    }
    if (m.fsCenterStaple) c.slots.push_back(r.bCenterStapleFold ? 81 : 80);
  }
  if (m.fsTrim) c.slots.push_back(r.bTrim ? 91 : 90);
  c.pictures = {p};
  return c;
}

// Added from back to front: back cover, body, then front cover, so that the front one is drawn
// last. Modes 2, 3 and 5 share a picture but have slots of their own. A front cover in mode 3
// without a back cover gives pictures 873 and 879 and slots 107 and 108.
StatusCell covers(const OEMDEV& r) {
  StatusCell c = cell_at(1, 0);
  if (r.bBackCover) {
    const int mode = r.nBackCoverMode;
    if (mode == 1 || mode == 4) c.pictures.push_back(P(867, 868));
    else if (mode == 2 || mode == 3 || mode == 5) c.pictures.push_back(P(869, 870));
  }
  c.pictures.push_back(r.bFrontCover || r.bBackCover ? P(873, 874) : P(871, 872));
  if (r.bFrontCover) {
    const int mode = r.nFrontCoverMode;
    if (mode == 1 || mode == 4) c.pictures.push_back(P(877, 878));
    else if (mode == 2 || mode == 3 || mode == 5) c.pictures.push_back(P(879, 880));
  }
  // A cover that is on with a mode outside 1 to 5 adds no slot, just as it adds no picture above.
  const auto slot = [&](bool on, int mode, int off, int m14, int m2, int m3, int m5) {
    if (!on) return c.slots.push_back(off);
    if (mode == 1 || mode == 4) c.slots.push_back(m14);
    else if (mode == 2) c.slots.push_back(m2);
    else if (mode == 3) c.slots.push_back(m3);
    else if (mode == 5) c.slots.push_back(m5);
  };
  slot(r.bFrontCover, r.nFrontCoverMode, 103, 104, 106, 107, 105);
  slot(r.bBackCover, r.nBackCoverMode, 108, 109, 111, 112, 110);
  return c;
}

StatusCell overlay_or_watermark(const OEMDEV& r, const ModelInfo& m, bool standby) {
  StatusCell c = cell_at(1, 3);
  // On models with booklet printing, duplex values 3 and 4 hide the watermark, except in the
  // stand-by context, where it is shown as set.
  const bool watermark =
      r.bWmk && !(!standby && m.fsBookletPrint && (r.nDuplex == 3 || r.nDuplex == 4));
  if (!m.fsOverlay) {
    if (watermark) c.pictures = {r.WmkInfo.bBkGrnd ? P(909, 906) : P(908, 906)}, c.slots = {r.WmkInfo.bBkGrnd ? 151 : 152};
    else c.pictures = {P(907, 906)}, c.slots = {150};
    return c;
  }
  const int t = m.fsOverlay_DlgType;
  const bool two = t == 2;
  const bool op2 = r.nOverlay_Switch_op == 2;
  // Form creation is tested before the overlay, so it wins when the record has both on. The
  // pictures do not depend on the dialog type, but the slots do: type 2 with operation 2 and no
  // watermark gives picture 11114 and slot 240, while type 1 with an overlay gives the same
  // picture and slot 222.
  if (form_creation(r, t))
    c.pictures = {watermark ? P(11122, 11123) : P(11116, 11117)},
    c.slots = {watermark ? (two ? 242 : 224) : (two ? 238 : 221)};
  else if (overlay_on(r, t))
    c.pictures = {watermark ? P(11120, 11121) : P(11114, 11115)},
    c.slots = {watermark ? (two ? (op2 ? 244 : 243) : 225) : (two ? (op2 ? 240 : 239) : 222)};
  else
    c.pictures = {watermark ? P(11118, 11119) : P(11112, 11113)},
    c.slots = {watermark ? (two ? 241 : 223) : (two ? 237 : 220)};
  return c;
}

StatusCell colour(const OEMDEV& r) {
  struct Row {
    StatusPicture grey;
    int grey_slot;
    StatusPicture colour;
    int colour_slot;
  };
  static constexpr Row kRows[10] = {
      {{930, 931}, 180, {910, 911}, 160}, {{930, 931}, 181, {910, 911}, 161}, {{940, 941}, 182, {922, 923}, 162},
      {{942, 943}, 183, {924, 925}, 163}, {{938, 939}, 184, {918, 919}, 164}, {{946, 947}, 185, {928, 929}, 165},
      {{932, 933}, 186, {912, 913}, 166}, {{930, 931}, 187, {920, 921}, 167}, {{934, 935}, 188, {914, 915}, 168},
      {{936, 937}, 189, {916, 917}, 169},
  };
  // Values above 9 fall back to row 0, which keeps the index inside the table. With nColorMatch 12
  // and nColorMode 1 the result is picture 930 and slot 180.
  const Row& row = kRows[r.nColorMatch <= 9 ? r.nColorMatch : 0];
  const bool colour_set = r.nColorMode == 0 || r.nColorMode == 2;
  return {2, 0, {colour_set ? row.colour : row.grey}, {colour_set ? row.colour_slot : row.grey_slot}};
}

}  // namespace

std::vector<StatusCell> ComposeStatusGrid(const StatusGridInput& in) {
  std::vector<StatusCell> cells;
  if (!in.record) return cells;
  static const ModelInfo kNoModel{};
  const OEMDEV& r = *in.record;
  const ModelInfo& m = in.model ? *in.model : kNoModel;
  if (m.fsJobRetention) cells.push_back(output_method(r, m));
  if (m.fsImageShift) cells.push_back({0, 1, {r.bImgShift ? P(819, 820) : P(817, 818)}, {r.bImgShift ? 21 : 20}});
  if (m.fsChapter) cells.push_back({0, 2, {r.bChapterMode ? P(823, 824) : P(821, 822)}, {r.bChapterMode ? 31 : 30}});
  if (m.fsDivideOutput) cells.push_back({0, 3, {r.bPageLoop ? P(827, 828) : P(825, 826)}, {r.bPageLoop ? 41 : 40}});
  if (m.fsFolding || m.fsCenterStaple) cells.push_back(finishing(r, m));
  cells.push_back(covers(r));
  if (m.fsSeparatePagePrint) {
    StatusCell c = cell_at(1, 1);
    if (!r.CoverPrinter.bSeparator) c.pictures = {P(885, 886)}, c.slots = {120};
    else switch (r.CoverPrinter.nSeparatorMode) {
        case 1: c.pictures = {P(891, 892)}, c.slots = {121}; break;
        case 2: c.pictures = {P(893, 894)}, c.slots = {122}; break;
        case 3: c.pictures = {P(889, 890)}, c.slots = {124}; break;
        default: c.pictures = {P(887, 888)}, c.slots = {123}; break;
      }
    cells.push_back(c);
  }
  if (m.fsOHP_Interleave) {
    StatusCell c = cell_at(1, 2);
    if (!r.bOHP) c.pictures = {P(899, 898)}, c.slots = {130};
    else if (r.nOHPMode == 2) c.pictures = {P(900, 898)}, c.slots = {132};
    else c.pictures = {P(897, 898)}, c.slots = {131};
    cells.push_back(c);
  }
  cells.push_back(overlay_or_watermark(r, m, in.standby));
  cells.push_back(colour(r));
  if (m.fsUserAuthentication) {
    // Missing device options lead to opposite results in the two cells below: authentication
    // counts as not disabled and gets slot 201, while account tracking counts as not enabled and
    // gets slot 210.
    const bool disabled = in.devoption && IsDevOptionSelected(*in.devoption, in.features, "DevUserAuthentication",
                                                              "DevUserAuthentic_Dis");
    cells.push_back({2, 1, {disabled ? P(948, 949) : P(950, 951)}, {disabled ? 200 : 201}});
  }
  if (m.fsAccountTrackSetting) {
    const bool enabled =
        in.devoption && IsDevOptionSelected(*in.devoption, in.features, "DevAccountTrack", "DevAccountTrack_Ena");
    cells.push_back({2, 2, {enabled ? P(954, 955) : P(952, 953)}, {enabled ? 211 : 210}});
  }
  return cells;
}

// Integer division leaves spare pixels at the right and bottom edges. For an item of 206 by 96 at
// the origin, the inner area is 200 by 90 and a cell 40 by 30, so row 1, column 2 is the rectangle
// 83, 33, 123, 63.
RECT StatusCellRect(const RECT& item, int row, int column) {
  const RECT inner{item.left + 3, item.top + 3, item.right - 3, item.bottom - 3};
  const LONG w = (inner.right - inner.left) / 5;
  const LONG h = (inner.bottom - inner.top) / 3;
  const LONG left = inner.left + column * w;
  const LONG top = inner.top + row * h;
  return {left, top, left + w, top + h};
}

// A bitmap that fits keeps its size in the cell's top left corner; a larger one is shrunk in
// proportion and centred. In a 40 by 30 cell at the origin, an 80 by 40 bitmap has ratios 0.5 and
// 0.75; the smaller one gives 40 by 20, placed at 0, 5.
RECT CellBitmapRect(const RECT& cell, SIZE bitmap) {
  const LONG w = cell.right - cell.left;
  const LONG h = cell.bottom - cell.top;
  if (bitmap.cx <= w && bitmap.cy <= h) return {cell.left, cell.top, cell.left + bitmap.cx, cell.top + bitmap.cy};
  // A bitmap with a zero side gets ratio 0 and an empty rectangle, which avoids dividing by zero.
  const double ratio = bitmap.cx > 0 && bitmap.cy > 0
                           ? std::min(static_cast<double>(w) / bitmap.cx, static_cast<double>(h) / bitmap.cy)
                           : 0.0;
  const auto sw = static_cast<LONG>(bitmap.cx * ratio);
  const auto sh = static_cast<LONG>(bitmap.cy * ratio);
  const LONG left = cell.left + w / 2 - sw / 2;
  const LONG top = cell.top + h / 2 - sh / 2;
  return {left, top, left + sw, top + sh};
}

// Transparent drawing in two passes: the mask is combined with AND, which keeps the background
// where the mask is white and blackens it where the mask is black, then the image is laid in with
// XOR. The passes cannot be swapped. The size is read from the image alone, so the mask must have
// the same dimensions.
void DrawCellBitmap(HDC dc, const RECT& cell, HBITMAP image, HBITMAP mask) {
  BITMAP info{};
  if (!dc || !image || !mask || !GetObjectW(image, sizeof info, &info)) return;
  const RECT at = CellBitmapRect(cell, {info.bmWidth, info.bmHeight});
  UniqueMemDC source(CreateCompatibleDC(dc));
  if (!source) return;
  SetStretchBltMode(dc, COLORONCOLOR);
  {
    // The inner scope ends the mask's selection before the image is selected into the same memory
    // DC.
    SelectedObject selected(source.get(), mask);
    StretchBlt(dc, at.left, at.top, at.right - at.left, at.bottom - at.top, source.get(), 0, 0, info.bmWidth,
               info.bmHeight, SRCAND);
  }
  SelectedObject selected(source.get(), image);
  StretchBlt(dc, at.left, at.top, at.right - at.left, at.bottom - at.top, source.get(), 0, 0, info.bmWidth,
             info.bmHeight, SRCINVERT);
}

void DrawStatusIconGrid(HDC dc, const RECT* item, HWND dialog, HWND tooltip) {
  if (!dc || !item) return;
  const SheetHandle sheet = Sheet_FromDialog(dialog);
  StatusGridInput in;
  in.record = Sheet_GetOEMDev(sheet);
  in.model = uiproc_model_info();
  in.devoption = Sheet_GetDevOption(sheet);
  in.features = uiproc_devoption_table();
  in.standby = Sheet_IsStandby(sheet);
  PaintStatusGrid(dc, item, in, dialog, tooltip);
}

// With no record the result is a white box with its frame. If the image library is missing, the
// bitmaps stay null and nothing is drawn in the cells, but their tips are still set.
void PaintStatusGrid(HDC dc, const RECT* item, const StatusGridInput& in, HWND dialog, HWND tooltip) {
  if (!dc || !item) return;
  const PreviewCanvas canvas(dc, *item);
  if (!canvas) return;
  HDC canvas_dc = canvas.dc();
  const RECT whole = canvas.whole();
  FillRect(canvas_dc, &whole, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HMODULE images = imageres_module();
  for (const StatusCell& cell : ComposeStatusGrid(in)) {
    const RECT box = StatusCellRect(whole, cell.row, cell.column);
    for (const StatusPicture& p : cell.pictures) {
      UniqueHBitmap image(images ? LoadBitmapW(images, MAKEINTRESOURCEW(p.image)) : nullptr);
      UniqueHBitmap mask(images ? LoadBitmapW(images, MAKEINTRESOURCEW(p.mask)) : nullptr);
      DrawCellBitmap(canvas_dc, box, image.get(), mask.get());
    }
    // Cells are laid out in canvas coordinates, so the item's corner is added to place the tip
    // where the picture ends up after the copy.
    const RECT tip{box.left + item->left, box.top + item->top, box.right + item->left, box.bottom + item->top};
    SetStatusCellTip(dialog, tooltip, tip, cell.slots);
  }
  DrawPreviewFrame(canvas_dc, &whole);
  canvas.copy_to(dc, *item);
}
