// One side of a booklet sheet: two logical pages (halves) side by side or
// one above the other, in the order folding needs, on a sheet turned against
// the pages. The halves are laid out by an inner two-cell N-up sheet whose
// reading order follows the binding and the side; a frame can be drawn
// around every half that holds a page, moved with the half's binding gutter.
#pragma once

#include <memory>

#include "nup_sheet.h"

class CXDBookletSheetComposer final : public CXDSheetComposer {
 public:
  // settings: the job's layout settings (output paper, orientation, N-up,
  // booklet binding and border); side: 0 or 1, the side of the sheet this
  // composer builds. Throws CXDException (E_POINTER for a null copier or
  // resolution, E_FAIL for a paper whose sizes are not above 0) or
  // std::bad_alloc.
  CXDBookletSheetComposer(const LayoutSettings& settings, CXDResourceCopier* copier, int32_t side,
                          const int32_t* resolution);
  ~CXDBookletSheetComposer() override;

  // An empty half the size of a page; E_FAIL when both halves are placed.
  HRESULT AddBlankHalf();
  // composer becomes the next half (owned from then on; left with the
  // caller on failure), laid out with paper's orientation; it is not turned
  // by half against the other half.
  // E_POINTER for none, E_FAIL when both halves are placed.
  HRESULT AddHalf(std::unique_ptr<CXDSheetComposer>& composer, const LayoutSettings& paper);
  // The binding gutter of the half to be placed next: its length in page
  // units and whether it shrinks the half (true) or moves it.
  void SetHalfGutter(double length, bool shrink);

  // Both halves placed.
  BOOL IsReady() override;
  // No half holds a page.
  bool IsAllBlank() const { return all_blank_; }

  // The side's canvas with both halves and the frames of the halves.
  HRESULT WriteContentInto(IPrintWriteStream* stream, IFixedPage* sheet_page, CXDResourceCopier* copier,
                           BOOL top_level) override;
  // A new sheet page with this side, its ticket written from the sheet
  // values and flags, sent. The first failure is returned; a sheet whose
  // markup could not be written is not sent.
  HRESULT ComposeAndSend(IXpsDocumentConsumer* consumer) override;

  const CXDNupSheetComposer& inner() const { return *inner_; }

 private:
  struct Half {
    double gutter = 0.0;  // page units
    bool shrink = true;
    bool has_page = false;
  };

  HRESULT write_half_frames(IPrintWriteStream* stream);

  std::unique_ptr<CXDNupSheetComposer> inner_;
  LayoutSettings settings_;
  CXDResourceCopier* copier_;
  int32_t side_;
  int32_t halves_ = 0;
  int32_t saved_orientation_;
  bool all_blank_ = true;
  Half half_[2];
  const int32_t* resolution_;
};
