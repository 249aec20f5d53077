// The owner-drawn grid of feature-status icons under a document page's
// preview (control 1123): 5 columns by 3 rows, each cell shown by a model
// switch, one picture (or a few stacked) per cell and a tooltip listing the
// texts of its slots. Which cells show what is composed apart from drawing.
#pragma once

#include "uiproc_sheet.h"

#include <common/records/oemdev_record.h>
#include <common/tables/devoption_table.h>
#include <common/tables/model_info.h>

#include <platform/types.h>

#include <vector>

struct StatusPicture {
  int image = 0;
  int mask = 0;
};

struct StatusCell {
  int row = 0;     // 0..2
  int column = 0;  // 0..4
  std::vector<StatusPicture> pictures;  // in drawing order
  std::vector<int32_t> slots;           // ViewTipsStr slots of the tip
};

struct StatusGridInput {
  const OEMDEV* record = nullptr;
  const ModelInfo* model = nullptr;
  const DevOption* devoption = nullptr;
  const DevOptFeature* features = nullptr;
  bool standby = false;  // the dialog's context is a stand-by one
};

std::vector<StatusCell> ComposeStatusGrid(const StatusGridInput& in);

// The cell of row r, column c within the grid's rectangle.
RECT StatusCellRect(const RECT& item, int row, int column);
// Where a bitmap of that size goes in a cell: scaled down and centred when
// it is wider or higher than the cell, else at the cell's top-left corner.
RECT CellBitmapRect(const RECT& cell, SIZE bitmap);

// Paints control 1123 and registers its cell tooltips with tooltip.
void DrawStatusIconGrid(HDC dc, const RECT* item, HWND dialog, HWND tooltip);
// The same for given settings; the tips go to dialog's tooltip when given.
void PaintStatusGrid(HDC dc, const RECT* item, const StatusGridInput& in, HWND dialog, HWND tooltip);
// One picture in a cell: mask SRCAND, then image SRCINVERT (stretched).
void DrawCellBitmap(HDC dc, const RECT& cell, HBITMAP image, HBITMAP mask);
