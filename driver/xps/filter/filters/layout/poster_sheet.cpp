/*
 * Splits one logical page over n x n sheets. The constructor copies geometry, ticket data and page
 * from a composer already laid out, and makes one tile composer for each sheet. ComposeAndSend
 * enlarges and shifts the tiles, lays the poster's own transform over them, and rewrites the
 * source page into a new page for each tile. It changes the tiles' stored transforms as it goes,
 * so it is to be called once for a poster.
 */
#include "poster_sheet.h"

#include "feature_keywords.h"
#include "sheet_lines.h"

using namespace xd_keywords;

int32_t poster_tiles_per_side(int32_t type) {
  switch (Nin1Type(type)) {
    case Nin1Type::Poster2x2:
      return 2;
    case Nin1Type::Poster3x3:
      return 3;
    case Nin1Type::Poster4x4:
      return 4;
    default:
      return 1;
  }
}

CXDPosterComposer::CXDPosterComposer(CXDSheetComposer& previous, const NupSettings& nup,
                                     CXDResourceCopier* copier, const int32_t* resolution)
    : copier_(copier), nup_(nup), resolution_(resolution) {
  if (!copier || !resolution) throw_xd(E_POINTER);
  XDRect clip;
  CXDMatrix transform;
  uint32_t flags = 0;
  SheetTicketSettings sheet;
  IFixedPage* page = nullptr;
  previous.GetPageSize(&page_size_);
  previous.GetContentRect(&content_);
  previous.GetClipBounds(&clip);
  // This transform goes to the tiles alone. ComposeAndSend lays the poster's own transform over
  // them, so storing it there too would apply it twice.
  previous.GetTransform(&transform);
  previous.GetTicketFlags(&flags);
  if (const HRESULT hr = previous.GetSheetPaper(&sheet); FAILED(hr)) throw_xd(hr);
  // GetPage lends the pointer without adding a reference; SetPage takes one, which keeps the page
  // alive after previous is gone.
  previous.GetPage(&page);
  SetClipCorners(clip);
  AddTicketFlags(flags);
  SetSheetPaper(sheet);
  SetPage(page);

  const int32_t n = poster_tiles_per_side(nup.type);
  for (int32_t i = 0; i < n * n; ++i) {
    auto tile = std::make_unique<CXDPageComposer>(page_size_, content_, page);
    tile->SetClipCorners(clip);
    if (const HRESULT hr = tile->AppendTransform(&transform); FAILED(hr)) throw_xd(hr);
    tiles_.push_back(std::move(tile));
  }
}

CXDPosterComposer::~CXDPosterComposer() = default;

HRESULT CXDPosterComposer::ComposeAndSend(IXpsDocumentConsumer* consumer) {
  if (!consumer) return E_POINTER;
  if (!page_) return E_UNEXPECTED;
  const int32_t n = poster_tiles_per_side(nup_.type);
  if (tiles_.size() != size_t(n) * size_t(n)) return E_FAIL;
  return xd_guard([&]() -> HRESULT {
    // Tile (i, j) shows what of the page enlarged n times falls into the
    // content rectangle once the enlargement is moved j content widths left
    // and i content heights up.
    for (int32_t i = 0; i < n; ++i) {
      for (int32_t j = 0; j < n; ++j) {
        CXDPageComposer& tile = *tiles_[size_t(i) * size_t(n) + size_t(j)];
        // Scale holds the content origin fixed, so whole content widths and heights then select
        // the tile. With n = 2, origin 48 and width 700, x = 398 (the middle) goes to 748, and
        // tile j = 1 moves it to 48, its left edge.
        if (const HRESULT hr = tile.Scale(n); FAILED(hr)) return hr;
        tile.Translate(-j * content_.width, -i * content_.height);
      }
    }
    CXDString cut_line;
    if (const HRESULT hr = BuildPosterCutLine(this, *resolution_, &cut_line); FAILED(hr)) return hr;
    for (const auto& tile : tiles_) {
      // Appended last, so it moves the finished tile and is not itself enlarged.
      HRESULT hr = tile->AppendTransform(&transform_);
      if (SUCCEEDED(hr) && nup_.poster_margin_line) hr = tile->AppendExtraMarkup(cut_line.get());
      ComPtr<IFixedPage> sheet;
      // This makes the new sheet the tile's page; the content is still read from the poster's
      // page_.
      if (SUCCEEDED(hr)) hr = tile->NewSheetPage(consumer, &sheet);
      if (SUCCEEDED(hr)) hr = tile->RewritePageInto(page_.get(), sheet.get());
      if (SUCCEEDED(hr)) hr = copier_->CopyPageResources(page_.get(), sheet.get());
      if (SUCCEEDED(hr)) hr = WriteTicketFrom(page_.get(), sheet.get(), consumer);
      // A tile that is not sent leaves a hole in the poster: the job ends
      // with the failure rather than print a poster with a piece missing.
      if (SUCCEEDED(hr)) hr = consumer->SendFixedPage(sheet.get());
      if (FAILED(hr)) return hr;
    }
    return S_OK;
  });
}
