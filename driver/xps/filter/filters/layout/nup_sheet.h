// An N-up sheet: 2, 4, 6, 9 or 16 logical pages in a grid on one sheet, in
// the reading order the job asks for, each scaled by one common factor and
// centred in its cell, with frames or dividing lines when asked.
//
// The filter adds each page's own sheet (a page composer) as the page comes;
// the first page fixes the grid, the sheet's size and its orientation. The
// booklet sheet uses a two-cell one for its halves.
#pragma once

#include <memory>
#include <vector>

#include "sheet_composer.h"

// The 1-based number of the page in each cell of a columns x rows grid, row
// by row from the top left; empty for an order outside the list or a grid
// the order cannot fill ("BottomToTop" reads a single column).
std::vector<int32_t> nup_cell_order(int32_t order, int32_t columns, int32_t rows);

class CXDNupSheetComposer final : public CXDSheetComposer {
 public:
  // The first sheet of a run: its orientation comes from its first page.
  // Throws CXDException(E_POINTER) for a null copier or resolution.
  CXDNupSheetComposer(const NupSettings& nup, CXDResourceCopier* copier, const int32_t* resolution);
  // A later sheet of a run: its cells keep the orientation of the sheets
  // before it (base_orientation, the orientation of the last sheet).
  CXDNupSheetComposer(const NupSettings& nup, int32_t base_orientation, CXDResourceCopier* copier,
                      const int32_t* resolution);
  ~CXDNupSheetComposer() override;

  // Inverts the sheet's orientation, then turns as every composer does.
  HRESULT RotateQuarter(int32_t direction) override;
  // The new sheet page with every placed page in its cell, its ticket
  // written from the first placed page's, sent.
  HRESULT ComposeAndSend(IXpsDocumentConsumer* consumer) override;
  // At least one page and the grid full.
  BOOL IsReady() override;
  // The sheet's canvas with every placed page and the borders.
  HRESULT WriteContentInto(IPrintWriteStream* stream, IFixedPage* sheet_page, CXDResourceCopier* copier,
                           BOOL top_level) override;
  // Built from the first page's settings, as the sheet now lies.
  HRESULT GetSheetPaper(SheetTicketSettings* out) override;

  // Adds a page's sheet with the page's settings. On success the N-up sheet
  // owns it (sheet is left empty); on failure it stays the caller's.
  // E_POINTER for none; E_FAIL when N-up is off or not "2in1" to "16in1",
  // when the grid is full, or when the sheet's size or printable area is
  // not above 0.
  HRESULT AddPage(std::unique_ptr<CXDSheetComposer>& sheet, const LayoutSettings& settings);
  // Scales every placed sheet by the common factor and moves it into its
  // cell. E_FAIL without pages, when the order does not fill the grid, or
  // when a size it divides by is not above 0.
  HRESULT LayoutCells();

  int32_t page_count() const { return page_count_; }
  // The N-up record with the order as the first page settled it.
  const NupSettings& nup() const { return nup_; }
  CXDSheetComposer* placed(size_t index) const { return index < placed_.size() ? placed_[index].get() : nullptr; }
  int32_t columns() const { return columns_; }
  int32_t rows() const { return rows_; }
  const LayoutSettings& sheet_settings() const { return settings_; }
  // True for the first sheet of a run (its orientation is its first page's).
  bool orientation_from_first_page() const { return orientation_from_first_page_; }

 private:
  std::vector<std::unique_ptr<CXDSheetComposer>> placed_;
  NupSettings nup_;
  LayoutSettings settings_;
  int32_t cell_orientation_ = 1;
  const int32_t* resolution_;
  int32_t base_orientation_ = 1;
  bool orientation_from_first_page_;
  CXDResourceCopier* copier_;
  int32_t page_count_ = 0;
  int32_t columns_ = 0;
  int32_t rows_ = 0;
};
