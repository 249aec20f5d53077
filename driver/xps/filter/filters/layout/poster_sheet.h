// A poster: one logical page enlarged over n x n sheets (2, 3 or 4 a side),
// each sheet showing one tile of the enlarged page, with a dashed cut line
// along the trimming margin when the job asks for it.
//
// The poster takes over a page composer that the sheet planning has already
// sized, fitted, scaled and shifted; every tile starts from that composer's
// transform and clip, is enlarged about the content rectangle's origin and
// moved so that its share of the enlargement falls into the content
// rectangle. The poster's own transform (image shift, a half turn) is laid
// over every tile as the tiles are written.
#pragma once

#include <memory>
#include <vector>

#include "sheet_composer.h"

// Sheets a side of a poster of N-up type type: 2, 3 or 4 for the three
// poster types, 1 for anything else.
int32_t poster_tiles_per_side(int32_t type);

class CXDPosterComposer final : public CXDSheetComposer {
 public:
  // Takes over previous's size, content rectangle, clip bounds, ticket
  // flags, sheet values and page, and makes the tiles from it; previous is
  // left as it was (its creator deletes it). Throws CXDException (E_POINTER
  // for a null copier or resolution) or std::bad_alloc.
  CXDPosterComposer(CXDSheetComposer& previous, const NupSettings& nup, CXDResourceCopier* copier,
                    const int32_t* resolution);
  ~CXDPosterComposer() override;

  // Sends the tiles row by row from the top left, each a new page with the
  // source page's resources and a ticket made from the source page's. The
  // first failure stops the tiles and is returned (tiles sent stay sent).
  HRESULT ComposeAndSend(IXpsDocumentConsumer* consumer) override;

  size_t tile_count() const { return tiles_.size(); }

 private:
  CXDResourceCopier* copier_;
  std::vector<std::unique_ptr<CXDPageComposer>> tiles_;
  NupSettings nup_;
  const int32_t* resolution_;
};
