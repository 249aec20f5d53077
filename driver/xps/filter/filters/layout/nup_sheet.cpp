/*
 * Collects the pages of one N-up sheet and writes them, scaled into a grid of cells, as one new
 * page. The first AddPage fixes the sheet's size, orientation, grid and reading order; each page
 * is turned to fit the cells as it is added. Scaling and placing wait for WriteContentInto, which
 * runs LayoutCells before it writes the pages and their borders. ComposeAndSend also accepts a
 * sheet that is not full, so a caller may send the last pages of a job before IsReady turns true.
 */
#include "nup_sheet.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "feature_keywords.h"
#include "markup_text.h"
#include "page_units.h"
#include "part_stream_io.h"
#include "sheet_lines.h"

using namespace xd_keywords;

namespace {

constexpr int32_t kPortrait = int32_t(Orientation::Portrait);

int32_t inverted(int32_t orientation) { return orientation == kPortrait ? 0 : kPortrait; }

// Two pages read left to right or top to bottom, whichever way the cells
// lie; larger grids read in rows or columns only.
int32_t normalised_order(int32_t type, int32_t order, int32_t cell_orientation) {
  // Portrait cells of 2in1 stand side by side and landscape ones are stacked, so only the orders
  // along that line can be kept. TopToBottom with portrait cells becomes LeftToRight.
  if (is_index(type, Nin1Type::TwoUp)) {
    if (cell_orientation == kPortrait)
      return is_index(order, Nin1Order::LeftToRight) || is_index(order, Nin1Order::RightToLeft)
                 ? order
                 : int32_t(Nin1Order::LeftToRight);
    return is_index(order, Nin1Order::TopToBottom) || is_index(order, Nin1Order::BottomToTop)
               ? order
               : int32_t(Nin1Order::TopToBottom);
  }
  return order >= int32_t(Nin1Order::LeftToRight) && order <= int32_t(Nin1Order::BottomToTop)
             ? int32_t(Nin1Order::UpperLeftRows)
             : order;
}

struct Grid {
  int32_t columns, rows;
};
// Columns x rows for portrait cells; landscape cells exchange them.
constexpr Grid kGrids[] = {{2, 1}, {2, 2}, {3, 2}, {3, 3}, {4, 4}};

// NaN and infinity fail as well, so a size that passes can be divided by.
bool above_zero(double v) { return v > 0 && std::isfinite(v); }

}  // namespace

// Lists the cells row by row; each entry is the number, counted from 1, of the page lying there.
// For 3 columns and 2 rows UpperLeftColumns gives 1 3 5 2 4 6 and UpperRightRows gives 3 2 1 6 5
// 4. An empty list means the order is unknown or does not fit the grid, and LayoutCells then
// fails.
std::vector<int32_t> nup_cell_order(int32_t order, int32_t columns, int32_t rows) {
  std::vector<int32_t> cells;
  if (columns <= 0 || rows <= 0) return cells;
  // The formula for this order ignores the column, so a second column would repeat page numbers.
  if (is_index(order, Nin1Order::BottomToTop) && columns != 1) return cells;
  for (int32_t r = 0; r < rows; ++r) {
    for (int32_t c = 0; c < columns; ++c) {
      switch (Nin1Order(order)) {
        case Nin1Order::LeftToRight:
        case Nin1Order::TopToBottom:
        case Nin1Order::UpperLeftRows:
          cells.push_back(r * columns + c + 1);
          break;
        case Nin1Order::RightToLeft:
        case Nin1Order::UpperRightRows:
          cells.push_back((r + 1) * columns - c);
          break;
        case Nin1Order::BottomToTop:
          cells.push_back(rows - r);
          break;
        case Nin1Order::UpperLeftColumns:
          cells.push_back(c * rows + r + 1);
          break;
        case Nin1Order::UpperRightColumns:
          cells.push_back((columns - 1 - c) * rows + r + 1);
          break;
        default:
          return {};
      }
    }
  }
  return cells;
}

// The first page decides how the sheet lies. The resolution is kept as a pointer and read when
// borders are drawn, so it must outlive the composer.
CXDNupSheetComposer::CXDNupSheetComposer(const NupSettings& nup, CXDResourceCopier* copier,
                                         const int32_t* resolution)
    : nup_(nup), resolution_(resolution), orientation_from_first_page_(true), copier_(copier) {
  if (!copier || !resolution) throw_xd(E_POINTER);
}

// Here the finished sheet lies as base_orientation says, whichever way the first page lies.
CXDNupSheetComposer::CXDNupSheetComposer(const NupSettings& nup, int32_t base_orientation,
                                         CXDResourceCopier* copier, const int32_t* resolution)
    : nup_(nup),
      resolution_(resolution),
      base_orientation_(base_orientation),
      orientation_from_first_page_(false),
      copier_(copier) {
  if (!copier || !resolution) throw_xd(E_POINTER);
}

CXDNupSheetComposer::~CXDNupSheetComposer() = default;

// On success the composer owns the sheet and the caller's pointer is empty. On failure the caller
// keeps it, though it may already have been turned.
HRESULT CXDNupSheetComposer::AddPage(std::unique_ptr<CXDSheetComposer>& sheet, const LayoutSettings& settings) {
  if (!sheet) return E_POINTER;
  if (!nup_.enabled || nup_.type < int32_t(Nin1Type::TwoUp) || nup_.type > int32_t(Nin1Type::SixteenUp))
    return E_FAIL;
  // The grid is chosen with the first page, so the test for a full sheet starts with the second.
  if (page_count_ > 0 && page_count_ >= columns_ * rows_) return E_FAIL;
  XDSize size;
  XDRect content;
  if (FAILED(sheet->GetPageSize(&size)) || FAILED(sheet->GetContentRect(&content))) return E_FAIL;
  // The cells are scaled by these sizes.
  if (!above_zero(size.width) || !above_zero(size.height) || !above_zero(content.width) ||
      !above_zero(content.height))
    return E_FAIL;
  return xd_guard([&]() -> HRESULT {
    if (page_count_ == 0) {
      LayoutSettings first = settings;
      const bool crosses = nup_turns_pages(nup_);
      // For 2in1 with a landscape base the cells are portrait, 2 x 1. A portrait first page then
      // turns the sheet's measures to landscape; a landscape one leaves them and is itself rotated
      // below. Without a base, a portrait first page keeps portrait cells and the sheet turns
      // landscape.
      const int32_t cell_orientation = orientation_from_first_page_ ? first.orientation
                                       : crosses                   ? inverted(base_orientation_)
                                                                   : base_orientation_;
      const Grid grid = kGrids[nup_.type];
      const bool turn = orientation_from_first_page_ ? crosses : base_orientation_ != first.orientation;
      if (turn) {
        // Orientation, size and margins have to turn together: the markup uses the measures, the
        // sheet's ticket the orientation.
        first.orientation = inverted(first.orientation);
        std::swap(size.width, size.height);
        std::swap(content.x, content.y);
        std::swap(content.width, content.height);
      }
      settings_ = std::move(first);
      cell_orientation_ = cell_orientation;
      nup_.order = normalised_order(nup_.type, nup_.order, cell_orientation);
      columns_ = cell_orientation == kPortrait ? grid.columns : grid.rows;
      rows_ = cell_orientation == kPortrait ? grid.rows : grid.columns;
      SetPageSize(size);
      SetContentRect(content);
      SetClipRect(content, TRUE);
    }
    // The page is compared with the cells, not with settings_, whose orientation is the sheet's
    // and may lie across them.
    if (settings.orientation != cell_orientation_) {
      if (const HRESULT hr = sheet->RotateQuarter(settings.orientation == kPortrait ? 0 : 1); FAILED(hr)) return hr;
    }
    // The first page sets the half turn for the sheet; only pages that differ from it are turned.
    if (settings.rotate180 != settings_.rotate180) {
      if (const HRESULT hr = sheet->Rotate180(); FAILED(hr)) return hr;
    }
    placed_.push_back(std::move(sheet));
    ++page_count_;
    return S_OK;
  });
}

HRESULT CXDNupSheetComposer::LayoutCells() {
  const size_t placed = placed_.size();
  if (placed == 0) return E_FAIL;
  return xd_guard([&]() -> HRESULT {
    const std::vector<int32_t> order = nup_cell_order(nup_.order, columns_, rows_);
    if (order.size() != size_t(columns_) * size_t(rows_)) return E_FAIL;
    XDSize page;
    if (const HRESULT hr = placed_.front()->GetPageSize(&page); FAILED(hr)) return hr;
    const double W = page_size_.width, H = page_size_.height;
    const double mx = content_.x, my = content_.y;
    const double m = std::max(mx, my);
    // Sizes the cells are scaled by, and margins that leave room for them.
    if (!above_zero(page.width) || !above_zero(page.height)) return E_FAIL;
    // One scale, taken from the first page, serves all cells. A sheet of 1120 x 800 with margins
    // of 20 and two pages of 800 x 1120 gives min(1080 / 1600, 760 / 1120) = 0.675.
    const double scale = std::min((W - 2 * m) / (columns_ * page.width), (H - 2 * m) / (rows_ * page.height));
    if (!above_zero(scale)) return E_FAIL;
    // Margins are the same on every edge of a paper, so the cells are
    // measured with the left one.
    const double cell_w = (W - 2 * mx) / columns_;
    const double cell_h = (H - 2 * mx) / rows_;
    const double placed_w = (page.width - 2 * mx) * scale;
    const double placed_h = (page.height - 2 * mx) * scale;
    for (int32_t r = 0; r < rows_; ++r) {
      for (int32_t c = 0; c < columns_; ++c) {
        // Cells without a page are skipped, so the pages of a part-filled sheet keep the size and
        // place they would have on a full one.
        const int32_t k = order[size_t(r) * size_t(columns_) + size_t(c)] - 1;
        if (k < 0 || size_t(k) >= placed) continue;
        CXDSheetComposer& sheet = *placed_[size_t(k)];
        if (const HRESULT hr = sheet.Scale(scale); FAILED(hr)) return hr;
        // Centres the page in its cell. With the numbers above cell_w is 540 and placed_w 513, so
        // the columns start at 13.5 and 513 + 3 * 13.5 = 553.5.
        const HRESULT hr = sheet.Translate(c * placed_w + (2 * c + 1) * (cell_w - placed_w) / 2,
                                           r * placed_h + (2 * r + 1) * (cell_h - placed_h) / 2);
        if (FAILED(hr)) return hr;
      }
    }
    return S_OK;
  });
}

BOOL CXDNupSheetComposer::IsReady() { return page_count_ > 0 && page_count_ == columns_ * rows_ ? TRUE : FALSE; }

HRESULT CXDNupSheetComposer::RotateQuarter(int32_t direction) {
  // The recorded orientation must follow the content, since GetSheetPaper and the ticket in
  // ComposeAndSend are built from it.
  settings_.orientation = inverted(settings_.orientation);
  return CXDSheetComposer::RotateQuarter(direction);
}

HRESULT CXDNupSheetComposer::GetSheetPaper(SheetTicketSettings* out) {
  return BuildSheetTicketSettings(settings_, out);
}

HRESULT CXDNupSheetComposer::WriteContentInto(IPrintWriteStream* stream, IFixedPage* sheet_page,
                                              CXDResourceCopier* copier, BOOL top_level) {
  if (!stream || !sheet_page || !copier) return E_POINTER;
  return xd_guard([&]() -> HRESULT {
    CXDString text;
    HRESULT hr = BuildCanvasOpen(&text, top_level);
    if (SUCCEEDED(hr)) hr = WriteTextToPrintStream(&text, stream);
    if (SUCCEEDED(hr)) hr = LayoutCells();
    if (FAILED(hr)) return hr;
    for (const auto& sheet : placed_) {
      // FALSE because these canvases are nested in the one opened above.
      if (hr = sheet->WriteContentInto(stream, sheet_page, copier, FALSE); FAILED(hr)) return hr;
    }
    if (nup_.border) {
      // The lines run 2 dots inside the content area, and coming after the pages they are painted
      // over them.
      const double d = dots_to_page_units(2, *resolution_);
      LineGrid grid(content_.x + d, content_.y + d, (content_.width - 2 * d) / columns_,
                    (content_.height - 2 * d) / rows_, columns_, rows_,
                    is_index(nup_.border_type, BorderType::Frame));
      const std::vector<int32_t> order = nup_cell_order(nup_.order, columns_, rows_);
      for (int32_t r = 0; r < rows_; ++r) {
        for (int32_t c = 0; c < columns_; ++c) {
          const int32_t k = order[size_t(r) * size_t(columns_) + size_t(c)] - 1;
          // Empty cells get no border; a side shared by two filled cells is added by both.
          if (k < 0 || size_t(k) >= placed_.size()) continue;
          grid.AddSegment(c, r, c + 1, r);
          grid.AddSegment(c + 1, r, c + 1, r + 1);
          grid.AddSegment(c + 1, r + 1, c, r + 1);
          grid.AddSegment(c, r + 1, c, r);
        }
      }
      if (hr = grid.BuildPath(&text); FAILED(hr)) return hr;
      if (hr = WriteTextToPrintStream(&text, stream); FAILED(hr)) return hr;
    }
    // The text begins with the bracket that ends the tag before it and leaves its own closing
    // bracket to the next text written.
    text.Assign(u"></Canvas");
    return WriteTextToPrintStream(&text, stream);
  });
}

HRESULT CXDNupSheetComposer::ComposeAndSend(IXpsDocumentConsumer* consumer) {
  if (!consumer) return E_POINTER;
  if (placed_.empty()) return E_FAIL;
  return xd_guard([&]() -> HRESULT {
    ComPtr<IFixedPage> page;
    HRESULT hr = NewSheetPage(consumer, &page);
    if (FAILED(hr)) return hr;
    hr = WriteSheetMarkup(page.get(), copier_);
    if (FAILED(hr)) return hr;
    SheetTicketSettings sheet;
    // settings_ holds the sheet's orientation after any turn, so two portrait pages give a
    // landscape sheet even though its ticket starts from the first page.
    if (hr = BuildSheetTicketSettings(settings_, &sheet); FAILED(hr)) return hr;
    SetSheetPaper(sheet);
    IFixedPage* first = nullptr;
    placed_.front()->GetPage(&first);
    if (hr = WriteTicketFrom(first, page.get(), consumer); FAILED(hr)) return hr;
    // A sheet the consumer refused is lost: the job must not end as if it
    // had been printed.
    return consumer->SendFixedPage(page.get());
  });
}
