// Booklets: the held pages grouped into entries, the entries laid out on a
// sequence of positions that is a multiple of four (blank positions for the
// covers and to fill up), and the sheets composed from it: two positions a
// side in folding order with reduction, one position a sheet without.
#include <algorithm>
#include <cmath>

#include "feature_keywords.h"
#include "layout_filter.h"
#include "part_names.h"
#include "ticket_merge.h"

using namespace xd_keywords;

namespace {

// Turns the pages held for a booklet job into finished sheets in three passes. The first merges
// document and page tickets in job order and groups the pages by their settings, the second
// decides where blanks stand, and the third plans the held pages through ProcessFixedPage and
// composes them. The passes share page_settings_, rotation_changed_ and the held vectors, so they
// must run in that order, as compose_booklet_job does. While composing, back_side_ and
// booklet_binding_side_ follow the position being placed and are read by the planning of a page,
// so they must be advanced for blanks too.
constexpr int32_t kPortrait = int32_t(Orientation::Portrait);

bool is_mode(const CoverSide& cover, CoverMode mode) { return cover.enabled && is_index(cover.mode, mode); }

bool prints_page(const CoverSide& cover) {
  return is_mode(cover, CoverMode::PrintSimplex) || is_mode(cover, CoverMode::PrintDuplex);
}

// Pages an N-up sheet of these settings holds; 0 without N-up.
size_t nup_capacity(const LayoutSettings& settings) {
  // nup.type indexes this table, so it must lie between 0 and 4; type 1, for example, gives 4
  // pages. The 0 returned without N-up makes the size test in BuildBookletEntries fail, so no page
  // joins a group right after a page without N-up.
  static constexpr size_t kPagesPerSheet[] = {2, 4, 6, 9, 16};
  return is_nup(settings) ? kPagesPerSheet[settings.nup.type] : 0;
}

}  // namespace

// Merges the tickets of the documents that start at or before page index and leaves next_document
// at the first one not yet taken, so repeated calls with rising indexes take each document once.
// It must run before the page's own ticket is merged.
HRESULT CXDLayoutFilter::take_booklet_documents(uint64_t index, size_t* next_document) {
  for (; *next_document < held_documents_.size() && document_starts_[*next_document] <= index; ++*next_document) {
    HRESULT hr = ticket_manager_.MergeDocumentTicket(held_documents_[*next_document].get());
    if (FAILED(hr)) return hr;
    // Only the first document's ticket sets document_settings_; later documents are just merged,
    // and their effect comes in through the page tickets.
    if (*next_document != 0) continue;
    xml::Document ticket;
    if (hr = ticket_manager_.GetTicket(kPrintTicketScopeDocument, &ticket); FAILED(hr)) return hr;
    if (hr = read_settings(ticket, page_settings_); FAILED(hr)) return hr;
    document_settings_ = page_settings_;
    if (booklet_) {
      // The reduced sheets are a document of their own, without the first
      // document's ticket, which describes its pages and not the sheets.
      Bstr name;
      if (hr = MakeTempPartName(kLayoutPartPrefix, kPartKindFixedDocument, name.put()); FAILED(hr)) return hr;
      ComPtr<IFixedDocument> document;
      if (hr = consumer_->GetNewEmptyPart(name.get(), IID_IFixedDocument, document.put_void(), nullptr); FAILED(hr))
        return hr;
      if (!document) return E_FAIL;
      // The original first document is given up here, after its ticket has been merged.
      // compose_booklet_job sends held_documents_.front() afterwards, so the replacement has to be
      // in place by then.
      held_documents_.front() = std::move(document);
    }
  }
  return S_OK;
}

// Groups consecutive pages as they will share a position. Ten pages with the same four-up layout
// become three entries of 4, 4 and 2 pages; a change of layout or a cover page closes the group
// early. A ticket that cannot be merged or read ends the job here, before any booklet sheet is
// sent.
HRESULT CXDLayoutFilter::BuildBookletEntries(std::vector<BookletEntry>* entries) {
  entries->clear();
  const uint64_t count = held_pages_.size();
  const CoverSide& front = job_settings_.covers.front;
  const CoverSide& back = job_settings_.covers.back;
  size_t next_document = 0;
  for (uint64_t i = 0; i < count; ++i) {
    // Copied before the tickets are merged, because page_settings_ is overwritten below and the
    // grouping compares this page with the one before it.
    const LayoutSettings previous = page_settings_;
    HRESULT hr = take_booklet_documents(i, &next_document);
    xml::Document ticket;
    if (SUCCEEDED(hr)) hr = ticket_manager_.MergePageTicket(held_pages_[i].get());
    if (SUCCEEDED(hr)) hr = ticket_manager_.GetTicket(kPrintTicketScopePage, &ticket);
    if (SUCCEEDED(hr)) hr = read_page_settings(ticket);
    if (FAILED(hr)) return hr;
    LayoutSettings& s = page_settings_;
    // Covers are counted in pages, not entries: a cover printed on both sides takes two pages at
    // its end of the job, a simplex one takes one. In a ten-page job with both covers duplex these
    // are pages 0, 1, 8 and 9.
    const bool cover = (i == 0 && prints_page(front)) || (i == 1 && is_mode(front, CoverMode::PrintDuplex)) ||
                       (i + 1 == count && prints_page(back)) ||
                       (i + 2 == count && is_mode(back, CoverMode::PrintDuplex));
    // A cover page fills its position alone. The same decision travels in the entry's cover field
    // to plan_held_page, which repeats it when the page is planned.
    if (cover) s.nup.enabled = 0;
    // One page that differs from the job is enough: ComposeBooklet then no longer turns whole
    // sides.
    if (s.rotate180 != job_settings_.rotate180) rotation_changed_ = true;
    if (is_nup(s)) {
      const bool joins = !entries->empty() && entries->back().kind == BookletEntry::kNupGroup &&
                         entries->back().pages.size() < nup_capacity(previous) && IsSameLayout(s, previous);
      if (joins) {
        entries->back().pages.push_back(i);
      } else {
        BookletEntry group;
        group.kind = BookletEntry::kNupGroup;
        group.pages.push_back(i);
        entries->push_back(std::move(group));
      }
    } else {
      BookletEntry single;
      single.kind = BookletEntry::kSinglePage;
      single.page = i;
      single.cover = cover;
      entries->push_back(std::move(single));
    }
  }
  // Documents without pages after the last page.
  return take_booklet_documents(count, &next_document);
}

// Works out the number of positions first and then fills them in order, so the entries keep their
// sequence and only blanks are put between them. Five entries with a simplex back cover give 8
// positions: entries 0 to 3, blanks at 4, 5 and 6, and entry 4 last, as the outside of the back
// cover.
HRESULT CXDLayoutFilter::BuildBookletSequence(std::vector<BookletEntry>* sequence,
                                              const std::vector<BookletEntry>& entries) {
  sequence->clear();
  const CoverSide& front = job_settings_.covers.front;
  const CoverSide& back = job_settings_.covers.back;
  size_t positions = entries.size();
  // A simplex front cover needs one blank for its inside; a blank cover needs two, outside and
  // inside.
  if (is_mode(front, CoverMode::PrintSimplex)) positions += 1;
  if (is_mode(front, CoverMode::Blank)) positions += 2;
  // The back cover's inside (and, when blank, its outside) must not fall
  // on the front of the last sheet.
  if (is_mode(back, CoverMode::PrintSimplex) && positions % 4 == 0) positions += 4;
  // A blank back cover needs the last two positions. With 7 positions in use, rounding up to 8
  // would leave only one, so four more are added and the result is 12; with 6 in use, rounding
  // alone leaves two.
  if (is_mode(back, CoverMode::Blank) && (positions % 4 == 0 || positions % 4 == 3)) positions += 4;
  positions = (positions + 3) / 4 * 4;

  size_t next = 0;
  for (size_t j = 0; j < positions; ++j) {
    const size_t left = entries.size() - next;
    // The back cover rules hold the last one or two entries back until they fit exactly at the
    // end. They start at position 2, so in a very short job they cannot push entries out of the
    // first two positions. The test for left == 0 also keeps entries[next++] within the vector.
    const bool blank = (j <= 1 && is_mode(front, CoverMode::Blank)) ||
                       (j == 1 && is_mode(front, CoverMode::PrintSimplex)) ||
                       (j >= 2 && left == 1 && j + 1 < positions && is_mode(back, CoverMode::PrintSimplex)) ||
                       (j >= 2 && left == 2 && j + 2 < positions && is_mode(back, CoverMode::PrintDuplex)) ||
                       left == 0;
    sequence->push_back(blank ? BookletEntry{} : entries[next++]);
  }
  return S_OK;
}

HRESULT CXDLayoutFilter::ComputeBookletScale() {
  const LayoutSettings& job = job_settings_;
  const bool side_by_side = is_index(job.duplex.booklet_binding, BookletBinding::Left) ||
                            is_index(job.duplex.booklet_binding, BookletBinding::Right);
  const double a = side_by_side ? 2 : 1, b = side_by_side ? 1 : 2;
  PaperSizePair paper;
  CopyPaperPairOriented(job, &paper);
  XDSize size;
  XDRect content;
  if (FAILED(paper_geometry(paper.output, resolution_, &size, &content))) return E_FAIL;
  const double W = size.width, H = size.height, m = content.x;
  const double scale = nup_turns_pages(job.nup) ? std::min((W - 2 * m) / (a * H), (H - 2 * m) / (b * W))
                                                : std::min((H - 2 * m) / (a * W), (W - 2 * m) / (b * H));
  // Margins that leave no room for a half.
  if (!(scale > 0) || !std::isfinite(scale)) return E_FAIL;
  booklet_scale_ = scale;
  return S_OK;
}

HRESULT CXDLayoutFilter::plan_held_page(uint64_t index, bool cover) {
  if (index >= held_pages_.size()) return E_FAIL;
  // The flag holds for this one page and is cleared before returning, also when planning fails, so
  // a cover cannot switch off N-up for the pages after it.
  no_nup_for_page_ = cover;
  const HRESULT hr = ProcessFixedPage(held_pages_[index].get());
  no_nup_for_page_ = false;
  return hr;
}

HRESULT CXDLayoutFilter::turn_half_to_job() {
  // A half must lie the way the job's halves do. They differ when, for example, a cover without
  // N-up stands in a two-up job: the two-up layout turns its pages and the cover does not, so the
  // cover needs a quarter turn.
  if (nup_turns_pages(page_settings_.nup) == nup_turns_pages(job_settings_.nup)) return S_OK;
  CXDSheetComposer* sheet = current_sheet();
  if (!sheet) return E_UNEXPECTED;
  LayoutSettings& s = page_settings_;
  if (HRESULT hr = sheet->RotateQuarter(s.orientation == kPortrait ? 0 : 1); FAILED(hr)) return hr;
  s.orientation = s.orientation == kPortrait ? 0 : kPortrait;
  if (job_settings_.orientation != s.orientation) sheet->AddTicketFlags(kTicketOrientation);
  return S_OK;
}

HRESULT CXDLayoutFilter::ComposeBooklet(const std::vector<BookletEntry>& sequence) {
  const size_t count = sequence.size();
  if (count == 0) return E_FAIL;
  // Folding order: the first half of the positions takes the even slots,
  // the second half the odd slots from the last one down, so each side
  // carries positions (0, L-1), (1, L-2), ...
  std::vector<size_t> slots(count);
  // For 8 positions the loops give 0, 7, 1, 6, 2, 5, 3, 4, that is sides (0, 7), (1, 6), (2, 5)
  // and (3, 4).
  const size_t half = count / 2;
  for (size_t k = 0; k < half; ++k) slots[2 * k] = k;
  for (size_t k = 0; half + k < count; ++k) slots[count - 1 - 2 * k] = half + k;

  const int32_t job_side = job_settings_.binding.edge;
  bool back_of_sheet = false;
  back_side_ = false;
  booklet_binding_side_ = job_side;
  if (HRESULT hr = ComputeBookletScale(); FAILED(hr)) return hr;
  no_nup_for_page_ = false;
  SheetTicketSettings cover_sheet;
  if (HRESULT hr = BuildSheetTicketSettings(job_settings_, &cover_sheet); FAILED(hr)) return hr;
  if (HRESULT hr = GetFrontCoverTrayOption(job_settings_.covers, &cover_sheet.input_tray); FAILED(hr)) return hr;
  const bool covers = job_settings_.covers.front.enabled || job_settings_.covers.back.enabled;
  int32_t side_count = 1;

  for (const size_t slot : slots) {
    const BookletEntry& entry = sequence[slot];
    // A composer lives for one side and takes two halves. The side number passed here reverses the
    // reading order of the halves on the back.
    if (!booklet_sheet_) {
      const HRESULT made = xd_guard([&] {
        booklet_sheet_ = std::make_unique<CXDBookletSheetComposer>(job_settings_, &copier_, back_of_sheet ? 1 : 0,
                                                                   &resolution_);
        return S_OK;
      });
      if (FAILED(made)) return made;
    }
    HRESULT hr = S_OK;
    switch (entry.kind) {
      case BookletEntry::kBlank:
        hr = booklet_sheet_->AddBlankHalf();
        break;
      case BookletEntry::kSinglePage:
        hr = plan_held_page(entry.page, entry.cover);
        if (SUCCEEDED(hr) && !sheet_) hr = E_FAIL;
        if (SUCCEEDED(hr)) hr = turn_half_to_job();
        if (SUCCEEDED(hr)) hr = ApplyBindShift();
        if (SUCCEEDED(hr) && booklet_sheet_->IsReady()) hr = E_FAIL;
        if (SUCCEEDED(hr)) hr = booklet_sheet_->AddHalf(sheet_, page_settings_);
        break;
      case BookletEntry::kNupGroup: {
        for (const uint64_t page : entry.pages) {
          // This leaves only the page loop; the failure stays in hr and the checks below skip the
          // rest of the case.
          if (hr = plan_held_page(page, false); FAILED(hr)) break;
        }
        if (SUCCEEDED(hr) && !nup_) hr = E_FAIL;
        if (SUCCEEDED(hr)) hr = turn_half_to_job();
        if (SUCCEEDED(hr)) hr = ApplyBindShift();
        if (SUCCEEDED(hr) && booklet_sheet_->IsReady()) hr = E_FAIL;
        if (SUCCEEDED(hr)) {
          LayoutSettings paper = job_settings_;
          paper.orientation = nup_->sheet_settings().orientation;
          // Taking the group out of nup_ first leaves nup_ empty whatever AddHalf returns, so the
          // next group starts fresh and OnJobFinished finds nothing left to send.
          std::unique_ptr<CXDSheetComposer> group = std::move(nup_);
          hr = booklet_sheet_->AddHalf(group, paper);
          sheet_.reset();
        }
        break;
      }
      default:
        hr = E_FAIL;
        break;
    }
    if (FAILED(hr)) return hr;
    // Advanced for blanks as well, so that back_side_ is true exactly at odd positions: in the
    // order 0, 7, 1, 6 it is false, true, true, false, with the restart below for each new side.
    back_side_ = !back_side_;
    booklet_binding_side_ = opposite_binding_side(booklet_binding_side_);

    // The sequence's length is a multiple of four, so the last side is always completed; a lone
    // half left over would never be sent.
    if (!booklet_sheet_->IsReady()) continue;
    if (hr = ApplyImageShift(booklet_sheet_.get(), back_of_sheet); FAILED(hr)) return hr;
    // With one rotation throughout the job the side is turned as a whole, after both halves are
    // placed.
    if (!rotation_changed_ && page_settings_.rotate180) {
      if (hr = booklet_sheet_->Rotate180(); FAILED(hr)) return hr;
    }
    // The outside and the inside of the cover sheet come from the cover
    // tray.
    if (side_count <= 2 && covers) {
      booklet_sheet_->SetSheetPaper(cover_sheet);
      booklet_sheet_->AddTicketFlags(booklet_sheet_->IsAllBlank() ? kTicketInputBin | kTicketBlankPage : kTicketInputBin);
    }
    hr = booklet_sheet_->ComposeAndSend(consumer_.get());
    booklet_sheet_.reset();
    if (FAILED(hr)) return hr;
    ++side_count;
    back_of_sheet = !back_of_sheet;
    back_side_ = back_of_sheet;
    booklet_binding_side_ = back_of_sheet ? opposite_binding_side(job_side) : job_side;
  }
  return S_OK;
}

// Sends the positions in plain order, one to a page, with no folding order. Odd positions count as
// back sides.
HRESULT CXDLayoutFilter::ComposeBookletNoReduction(const std::vector<BookletEntry>& sequence) {
  const size_t count = sequence.size();
  if (count == 0) return E_FAIL;
  NormalizeLayoutSettings(job_settings_);
  back_side_ = false;
  booklet_binding_side_ = job_settings_.binding.edge;
  if (HRESULT hr = ComputeBookletScale(); FAILED(hr)) return hr;
  no_nup_for_page_ = false;
  const bool covers = job_settings_.covers.front.enabled || job_settings_.covers.back.enabled;
  TrayOption cover_tray;
  if (HRESULT hr = GetFrontCoverTrayOption(job_settings_.covers, &cover_tray); FAILED(hr)) return hr;

  for (size_t j = 0; j < count; ++j) {
    const BookletEntry& entry = sequence[j];
    // Either cover being enabled marks both ends: with 8 positions these are 0, 1, 6 and 7.
    const bool cover_position = covers && (j <= 1 || j + 2 >= count);
    HRESULT hr = S_OK;
    switch (entry.kind) {
      case BookletEntry::kBlank: {
        LayoutSettings blank = job_settings_;
        if (cover_position) blank.input_tray = cover_tray;
        hr = InsertBlankPage(blank, 0, false);
        break;
      }
      case BookletEntry::kSinglePage:
        hr = plan_held_page(entry.page, entry.cover);
        if (SUCCEEDED(hr) && !sheet_) hr = E_FAIL;
        if (SUCCEEDED(hr) && cover_position) {
          // A cover page is printed from the cover tray.
          SheetTicketSettings values;
          // The sheet's own values are read and put back with only the tray changed, so its paper
          // stays that of the page.
          hr = sheet_->GetSheetPaper(&values);
          if (SUCCEEDED(hr)) {
            values.input_tray = cover_tray;
            sheet_->SetSheetPaper(values);
            sheet_->AddTicketFlags(kTicketInputBin);
          }
        }
        if (SUCCEEDED(hr)) hr = sheet_->ComposeAndSend(consumer_.get());
        sheet_.reset();
        break;
      case BookletEntry::kNupGroup:
        for (const uint64_t page : entry.pages) {
          if (hr = plan_held_page(page, false); FAILED(hr)) break;
        }
        if (SUCCEEDED(hr) && !nup_) hr = E_FAIL;
        if (SUCCEEDED(hr)) hr = nup_->ComposeAndSend(consumer_.get());
        nup_.reset();
        sheet_.reset();
        break;
      default:
        hr = E_FAIL;
        break;
    }
    if (FAILED(hr)) return hr;
    back_side_ = !back_side_;
    booklet_binding_side_ = opposite_binding_side(booklet_binding_side_);
  }
  return S_OK;
}
