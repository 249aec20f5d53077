// Planning the sheet of each page: which sheet it goes on, where and how
// large, which values the sheet's ticket takes, and the blank pages that
// keep covers, duplex sides and simplex runs right.
#include <algorithm>

#include "feature_keywords.h"
#include "layout_filter.h"
#include "page_units.h"
#include "poster_sheet.h"
#include "ticket_merge.h"

using namespace xd_keywords;

namespace {

constexpr int32_t kPortrait = int32_t(Orientation::Portrait);
// What a booklet left to the printer changes on every sheet: the half-size
// paper it is printed on.
constexpr uint32_t kDeviceBookletFlags = kTicketMediaSize | kTicketOutputPaperSize;

// Portrait becomes 0 and any other value becomes portrait, so there are just two results.
int32_t inverted(int32_t orientation) { return orientation == kPortrait ? 0 : kPortrait; }

// A quarter turn that brings a page of this orientation upright on the
// sheet.
int32_t quarter_direction(int32_t orientation) { return orientation == kPortrait ? 0 : 1; }

bool is_duplex_type(const LayoutSettings& s, DuplexType type) { return is_index(s.duplex.type, type); }

}  // namespace

// Used for the back of a sheet, where the bound edge lies on the opposite side as seen by the
// reader. A value outside the four edges comes back unchanged.
int32_t opposite_binding_side(int32_t side) {
  switch (BindingEdge(side)) {
    case BindingEdge::Left:
      return int32_t(BindingEdge::Right);
    case BindingEdge::Right:
      return int32_t(BindingEdge::Left);
    case BindingEdge::Top:
      return int32_t(BindingEdge::Bottom);
    case BindingEdge::Bottom:
      return int32_t(BindingEdge::Top);
    default:
      return side;
  }
}

// A page sheet takes precedence over the open N-up sheet, and the result is null when there is
// neither. The pointer is not owned and dies when sheet_ or nup_ is replaced or reset.
CXDSheetComposer* CXDLayoutFilter::current_sheet() const {
  return sheet_ ? sheet_.get() : static_cast<CXDSheetComposer*>(nup_.get());
}

HRESULT CXDLayoutFilter::ProcessFixedPage(IFixedPage* page) {
  if (!page) return E_POINTER;
  HRESULT hr = xd_guard([&] { return plan_page(page); });
  // During planning page_number_ is the zero-based index of the page. It advances after a failure
  // too, so the cover tests still count incoming pages.
  ++page_number_;
  // A half-planned page must not stay behind, since current_sheet() would choose it ahead of the
  // N-up sheet.
  if (FAILED(hr)) sheet_.reset();
  // Success leaves here as well as the other failures; just the missing-feature result goes on to
  // pass the page through.
  if (hr != kXdFeatureNotFound) return hr;
  // A page whose ticket lacks the paper or orientation it would be laid out
  // by goes on as it came, after the pages before it.
  if (!booklet_ && !booklet_no_reduction_) {
    if (hr = FlushNupSheet(); FAILED(hr)) return hr;
  }
  return consumer_->SendFixedPage(page);
}

// Plans one page in a fixed order: read its settings, find its side, apply the covers, close an
// N-up sheet it cannot join, fill empty backs, then build, shift and perhaps send the sheet. The
// early steps may send blanks and change page_settings_ and back_side_, and the later ones rely on
// both being final.
HRESULT CXDLayoutFilter::plan_page(IFixedPage* page) {
  const bool any_booklet = booklet_ || booklet_no_reduction_;
  // A page that meets an N-up sheet of another layout sends that sheet and
  // is planned again from the start, with the sides as they were.
  const bool entry_back_side = back_side_;
  const bool entry_previous_back_side = previous_back_side_;
  LayoutSettings& s = page_settings_;
  LayoutSettings previous;
  uint32_t flags = 0;
  bool orientation_change = false;
  bool blank_after = false;
  for (;;) {
    // On a second pass page_settings_ has been put back to the preceding page's values, so this
    // copy is the right one again.
    previous = page_settings_;
    xml::Document ticket;
    HRESULT hr = ticket_manager_.MergePageTicket(page);
    if (SUCCEEDED(hr)) hr = ticket_manager_.GetTicket(kPrintTicketScopePage, &ticket);
    if (SUCCEEDED(hr)) hr = read_page_settings(ticket);
    if (FAILED(hr)) {
      // A page whose settings could not be read leaves no trace, so the next page is compared with
      // the one before it.
      page_settings_ = previous;
      return hr;
    }
    // Cleared on each pass, because the cover handlers of an abandoned pass may have set them.
    flags = booklet_by_device_ ? kDeviceBookletFlags : 0;
    orientation_change = false;
    blank_after = false;
    if (no_nup_for_page_) s.nup.enabled = 0;

    // The side this page lands on, when it starts a sheet.
    if (!is_nup(s) || !nup_) {
      previous_back_side_ = back_side_;
      if (is_duplex_type(s, DuplexType::Simplex)) {
        back_side_ = false;
      } else if (is_duplex_type(s, DuplexType::Duplex)) {
        // Duplex pages 0, 1, 2 get front, back, front. The first page, and a duplex page after one
        // that was not duplex, start on a front.
        back_side_ = page_number_ != 0 && is_duplex_type(previous, DuplexType::Duplex) ? !back_side_ : false;
      }
    }
    // Another layout starts on a new sheet.
    if (!booklet_ && !IsSameLayout(s, previous)) back_side_ = false;

    // The cover handlers may turn N-up off, change paper and tray, and override the side just
    // found, so they run before the page is compared with the open N-up sheet.
    if (!any_booklet) {
      if (hr = HandleFrontCover(&orientation_change, &flags, previous); FAILED(hr)) return hr;
      if (hr = HandleBackCover(&orientation_change, &flags, previous, &blank_after); FAILED(hr)) return hr;
    } else {
      // Every booklet page goes on the job's sheet.
      s.paper.output = job_settings_.paper.output;
      if (s.orientation != job_settings_.orientation) orientation_change = true;
    }

    // A page joins the open sheet only if it is N-up itself and has the same layout. Otherwise the
    // sheet is sent with the preceding page's settings in force. A successful flush empties nup_,
    // so this branch is not taken twice for one page.
    if (!any_booklet && nup_ && !(is_nup(s) && IsSameLayout(s, previous))) {
      page_settings_ = previous;
      if (hr = FlushNupSheet(); FAILED(hr)) return hr;
      back_side_ = entry_back_side;
      previous_back_side_ = entry_previous_back_side;
      continue;
    }
    break;
  }

  // Seeds the orientation handed to later N-up sheets of the same layout.
  if (page_number_ == 0) nup_sheet_orientation_ = s.orientation;

  // A simplex page of a duplex document starts a sheet of its own and
  // leaves that sheet's back empty.
  if (is_duplex_type(document_settings_, DuplexType::Duplex) && !any_booklet && (!is_nup(s) || !nup_)) {
    // In a duplex document, take page 0 duplex, 1 simplex, 2 duplex, all on the same sheet
    // settings. Page 1 finds page 0 on a front and sends a blank behind it, then sets the pending
    // break; page 2 sends the blank behind page 1 and starts on a front. The order is 0, blank, 1,
    // blank, 2.
    if (simplex_break_pending_) {
      if (IsSameSheet(s, previous)) {
        if (const HRESULT hr = InsertBlankPage(BlankSettingsFrom(previous), 0, true); FAILED(hr)) return hr;
      }
      simplex_break_pending_ = false;
      back_side_ = false;
    }
    if (is_duplex_type(s, DuplexType::Simplex)) {
      // A duplex page that ended on a back has filled its sheet and needs no blank. After a
      // simplex page the pending break above has already supplied one, so this test asks for a
      // duplex predecessor.
      if (is_duplex_type(previous, DuplexType::Duplex) && !previous_back_side_ && page_number_ != 0 &&
          IsSameSheet(s, previous)) {
        if (const HRESULT hr = InsertBlankPage(BlankSettingsFrom(previous), 0, true); FAILED(hr)) return hr;
      }
      simplex_break_pending_ = true;
      back_side_ = false;
    }
  }

  // The first page and a page with a new layout open a sheet without a given orientation; a
  // further sheet of the same layout receives the remembered one.
  if (is_nup(s) && !nup_) {
    const HRESULT made = xd_guard([&] {
      nup_ = page_number_ == 0 || !IsSameLayout(s, previous)
                 ? std::make_unique<CXDNupSheetComposer>(s.nup, &copier_, &resolution_)
                 : std::make_unique<CXDNupSheetComposer>(s.nup, nup_sheet_orientation_, &copier_, &resolution_);
      return S_OK;
    });
    if (FAILED(made)) return E_FAIL;
  }

  // Whether the page has a ticket of its own decides below what its sheet is compared with: the
  // page's settings or the document's.
  ComPtr<IPartPrintTicket> own_ticket;
  const bool has_ticket = SUCCEEDED(page->GetPrintTicket(own_ticket.put())) && own_ticket;

  if (HRESULT hr = CreatePageSheet(page); FAILED(hr)) return hr;
  // Fitting reads the paper in the page's orientation, so it comes before the turn that inverts
  // that orientation.
  if (HRESULT hr = FitPageToPaper(); FAILED(hr)) return hr;
  // The turn exchanges the sheet's sides after the fit, and s.orientation follows so that the
  // ticket settings built from s describe the turned sheet.
  if (orientation_change) {
    if (HRESULT hr = sheet_->RotateQuarter(quarter_direction(s.orientation)); FAILED(hr)) return hr;
    s.orientation = inverted(s.orientation);
  }

  bool first_on_nup = false;
  if (!is_nup(s)) {
    SheetTicketSettings sheet;
    if (HRESULT hr = BuildSheetTicketSettings(s, &sheet); FAILED(hr)) return hr;
    sheet_->SetSheetPaper(sheet);
  } else {
    if (HRESULT hr = nup_->AddPage(sheet_, s); FAILED(hr)) return hr;
    // Ticket flags, shifts and the half turn apply to the N-up sheet as a whole, so they are done
    // once, with its first page. Repeating them for later pages would add the shifts up.
    if (nup_->page_count() == 1) {
      first_on_nup = true;
      if (booklet_no_reduction_ && nup_turns_pages(s.nup)) {
        if (HRESULT hr = nup_->RotateQuarter(quarter_direction(s.orientation)); FAILED(hr)) return hr;
      }
      if (nup_->orientation_from_first_page()) nup_sheet_orientation_ = nup_->sheet_settings().orientation;
    }
  }

  if (!booklet_ && (!is_nup(s) || first_on_nup)) {
    CXDSheetComposer* sheet = current_sheet();
    if (!orientation_change) {
      SheetTicketSettings values;
      if (HRESULT hr = sheet->GetSheetPaper(&values); FAILED(hr)) return hr;
      // Flags an orientation change when the sheet differs from what is in force: the page's own
      // value if it has a ticket, else the document's.
      if (values.orientation != (has_ticket ? s.orientation : document_settings_.orientation)) {
        flags |= kTicketOrientation;
        s.orientation = values.orientation;
      }
    } else if (document_settings_.orientation != s.orientation || has_ticket) {
      flags |= kTicketOrientation;
    }
    if (has_ticket) {
      if (!IsSamePaper(s.paper.logical, s.paper.output)) flags |= kTicketMediaSize;
      if (s.paper.use_paper_size) flags |= kTicketOutputPaperSize;
    }
    sheet->AddTicketFlags(flags);
    if (HRESULT hr = ApplyBindShift(); FAILED(hr)) return hr;
    // ApplyPosterSheet may replace sheet_, which deletes the composer that sheet points to. The
    // steps after it therefore ask current_sheet() again.
    if (HRESULT hr = ApplyPosterSheet(); FAILED(hr)) return hr;
    if (HRESULT hr = ApplyImageShift(current_sheet(), back_side_); FAILED(hr)) return hr;
    if (!booklet_no_reduction_ || rotation_changed_) {
      if (s.rotate180) {
        if (HRESULT hr = current_sheet()->Rotate180(); FAILED(hr)) return hr;
      }
    }
  } else if (booklet_ && rotation_changed_ && (!is_nup(s) || first_on_nup) && s.rotate180) {
    // The pages of a booklet turn one by one once one of them turns
    // against the job.
    if (HRESULT hr = current_sheet()->Rotate180(); FAILED(hr)) return hr;
  }

  // An N-up sheet that is not ready stays open for the next page. Booklet pages are not sent from
  // here.
  if (!any_booklet && (!is_nup(s) || nup_->IsReady())) {
    // Kept for BlankSettingsFrom, and read before nup_ is reset. A blank for the back of this
    // sheet then lies the same way.
    last_sheet_orientation_ = nup_ ? nup_->sheet_settings().orientation : s.orientation;
    const HRESULT hr = current_sheet()->ComposeAndSend(consumer_.get());
    // Both are dropped before the result is checked, so a sheet that failed to go out is not tried
    // again with the next page.
    sheet_.reset();
    nup_.reset();
    if (FAILED(hr)) return hr;
  }

  // A partly filled N-up sheet has to go out first, or the back cover would come before the last
  // pages.
  if (blank_after) {
    if (HRESULT hr = FlushNupSheet(); FAILED(hr)) return hr;
    LayoutSettings cover = s;
    cover.orientation = back_cover_sheet_.orientation;
    if (HRESULT hr = GetCoverTrayOption(job_settings_.covers, 0, &cover.input_tray); FAILED(hr)) return hr;
    // The blank back cover starts a sheet of its own.
    if (is_duplex_type(job_settings_, DuplexType::Duplex) && !back_side_) {
      // With three duplex pages the last lies on a front, so a blank fills its back before the
      // cover; with two, the last lies on a back and the cover follows directly.
      if (HRESULT hr = InsertBlankPage(BlankSettingsFrom(s), 0, true); FAILED(hr)) return hr;
    }
    if (HRESULT hr = InsertBlankPage(cover, kTicketInputBin, false); FAILED(hr)) return hr;
  }
  return S_OK;
}

// Affects just the first two pages: page 0 may be the cover or follow a blank one, and page 1 may
// fall on its back. Changes go into page_settings_ and the caller's flags, while blanks are sent
// at once, ahead of the page being planned.
HRESULT CXDLayoutFilter::HandleFrontCover(bool* orientation_change, uint32_t* flags, const LayoutSettings& previous) {
  const CoverSide& front = job_settings_.covers.front;
  if (!front.enabled || page_number_ > 1) return S_OK;
  LayoutSettings& s = page_settings_;
  const bool duplex_job = is_duplex_type(job_settings_, DuplexType::Duplex);
  if (page_number_ == 0) {
    if (is_index(front.mode, CoverMode::Blank)) {
      // An empty cover from the cover tray, both sides of it on a duplex job.
      LayoutSettings cover = s;
      if (HRESULT hr = GetCoverTrayOption(job_settings_.covers, 1, &cover.input_tray); FAILED(hr)) return hr;
      // Two blanks use up both sides of the cover sheet, so a duplex job's first page still begins
      // on a front.
      for (int side = 0; side < (duplex_job ? 2 : 1); ++side) {
        if (HRESULT hr = InsertBlankPage(cover, *flags | kTicketInputBin, false); FAILED(hr)) return hr;
      }
      return S_OK;
    }
    // The first page is printed on the cover.
    s.nup.enabled = 0;
    if (HRESULT hr = GetCoverTrayOption(job_settings_.covers, 1, &s.input_tray); FAILED(hr)) return hr;
    *flags |= kTicketInputBin;
    // Remembers the cover's paper and orientation for a second page printed on its back.
    return BuildSheetTicketSettings(s, &front_cover_sheet_);
  }
  if (is_index(front.mode, CoverMode::PrintDuplex)) {
    // The second page is printed on the back of the cover.
    s.nup.enabled = 0;
    if (HRESULT hr = GetCoverTrayOption(job_settings_.covers, 1, &s.input_tray); FAILED(hr)) return hr;
    *flags |= kTicketInputBin;
    // Both sides share one piece of paper, so the back takes the paper recorded for the front, and
    // a page of the other orientation is turned a quarter.
    s.paper.output = front_cover_sheet_.paper;
    if (front_cover_sheet_.orientation != s.orientation) *orientation_change = true;
    back_side_ = true;
  } else if (is_index(front.mode, CoverMode::PrintSimplex) && duplex_job) {
    // The back of a cover printed on one side stays empty.
    back_side_ = false;
    // The blank lies behind the preceding page, so it takes that page's settings and not those of
    // the page being planned.
    LayoutSettings blank = BlankSettingsFrom(previous);
    if (HRESULT hr = GetCoverTrayOption(job_settings_.covers, 1, &blank.input_tray); FAILED(hr)) return hr;
    return InsertBlankPage(blank, kTicketInputBin, true);
  }
  return S_OK;
}

HRESULT CXDLayoutFilter::HandleBackCover(bool* orientation_change, uint32_t* flags, const LayoutSettings& previous,
                                         bool* blank_after) {
  const CoverSide& back = job_settings_.covers.back;
  if (!back.enabled || total_pages_ == 0) return S_OK;
  // Of 5 pages, index 4 is the last and index 3 the second to last. A total of 0 gives no way to
  // tell them, so it was turned away above.
  const bool last = page_number_ + 1 == total_pages_;
  const bool second_to_last = page_number_ + 2 == total_pages_;
  LayoutSettings& s = page_settings_;
  const bool duplex_job = is_duplex_type(job_settings_, DuplexType::Duplex);
  if (is_index(back.mode, CoverMode::Blank)) {
    // The blank cover has to follow the last page, so it is just noted here; plan_page sends it at
    // the end.
    if (last) {
      *blank_after = true;
      back_cover_sheet_.orientation = job_settings_.orientation;
      back_cover_sheet_.portrait = job_settings_.orientation == kPortrait ? 1 : 0;
    }
    return S_OK;
  }
  if (is_index(back.mode, CoverMode::PrintSimplex) && last) {
    s.nup.enabled = 0;
    *flags |= kTicketInputBin;
    if (duplex_job) {
      // A page that would have joined the open N-up sheet still has that sheet's side in
      // back_side_. Flushing turns it to the side that comes next, which the test below needs: a
      // back means the last sheet is half used.
      if (HRESULT hr = FlushNupSheetTurning(); FAILED(hr)) return hr;
      if (back_side_ && IsSameSheet(s, previous)) {
        if (HRESULT hr = InsertBlankPage(BlankSettingsFrom(previous), 0, true); FAILED(hr)) return hr;
      }
      // The inside of the back cover stays empty.
      LayoutSettings inside = s;
      if (HRESULT hr = GetCoverTrayOption(job_settings_.covers, 0, &inside.input_tray); FAILED(hr)) return hr;
      // This blank takes the front of the cover sheet, so the last page falls on its back, the
      // outside of the document.
      if (HRESULT hr = InsertBlankPage(inside, *flags, false); FAILED(hr)) return hr;
      back_side_ = true;
    }
    return GetCoverTrayOption(job_settings_.covers, 0, &s.input_tray);
  }
  if (is_index(back.mode, CoverMode::PrintDuplex) && (last || second_to_last)) {
    s.nup.enabled = 0;
    if (HRESULT hr = GetCoverTrayOption(job_settings_.covers, 0, &s.input_tray); FAILED(hr)) return hr;
    *flags |= kTicketInputBin;
    // The second-to-last page has already opened the cover sheet, so the last one goes on its
    // back.
    if (last) {
      back_side_ = true;
      return S_OK;
    }
    // The inside of the back cover starts a sheet of its own.
    s.paper.output = back_cover_sheet_.paper;
    if (HRESULT hr = FlushNupSheetTurning(); FAILED(hr)) return hr;
    // As with the one-sided cover, a side still free behind the preceding page is filled first, so
    // that the cover begins on a new sheet.
    if (back_side_ && IsSameSheet(s, previous)) {
      if (HRESULT hr = InsertBlankPage(BlankSettingsFrom(previous), 0, true); FAILED(hr)) return hr;
    }
    back_side_ = false;
    if (back_cover_sheet_.orientation != s.orientation) *orientation_change = true;
  }
  return S_OK;
}

// Takes the orientation of the sheet last sent rather than that of its pages, because an N-up
// sheet can lie differently from the pages on it.
LayoutSettings CXDLayoutFilter::BlankSettingsFrom(const LayoutSettings& settings) const {
  LayoutSettings blank = settings;
  blank.orientation = last_sheet_orientation_;
  return blank;
}

// Sends one blank page at once. Flags are added for values that differ from the document's
// settings; full extends the comparison to media type and output tray. Neither page_number_ nor
// back_side_ changes here, so callers keep the side right themselves.
HRESULT CXDLayoutFilter::InsertBlankPage(const LayoutSettings& settings, uint32_t flags, bool full) {
  PaperSizePair paper;
  CopyPaperPairOriented(settings, &paper);
  XDSize size;
  XDRect content;
  if (FAILED(paper_geometry(paper.output, resolution_, &size, &content))) return E_FAIL;
  CXDBlankSheetComposer blank(size, content);
  const LayoutSettings& document = document_settings_;
  if (settings.orientation != document.orientation) flags |= kTicketOrientation;
  if (!IsSamePaper(settings.paper.output, document.paper.output)) flags |= kTicketMediaSize | kTicketOutputPaperSize;
  if (settings.input_tray.option_index != document.input_tray.option_index) flags |= kTicketInputBin;
  if (full) {
    if (settings.media_type != document.media_type) flags |= kTicketMediaType;
    if (settings.output_tray != document.output_tray) flags |= kTicketOutputBin;
  }
  blank.AddTicketFlags(flags | kTicketBlankPage);
  SheetTicketSettings sheet;
  if (HRESULT hr = BuildSheetTicketSettings(settings, &sheet); FAILED(hr)) return hr;
  blank.SetSheetPaper(sheet);
  // A blank that is not sent shifts every later page onto the wrong side.
  return blank.ComposeAndSend(consumer_.get());
}

// Wraps the page in a composer of the output paper's size, replacing any earlier sheet_. The
// transform that fits the page comes from FitPageToPaper, which needs this sheet.
HRESULT CXDLayoutFilter::CreatePageSheet(IFixedPage* page) {
  PaperSizePair paper;
  CopyPaperPairOriented(page_settings_, &paper);
  XDSize size;
  XDRect content;
  if (FAILED(paper_geometry(paper.output, resolution_, &size, &content))) return E_FAIL;
  sheet_ = std::make_unique<CXDPageComposer>(size, content, page);
  return S_OK;
}

HRESULT CXDLayoutFilter::FitPageToPaper() {
  if (!sheet_) return E_UNEXPECTED;
  PaperSizePair paper;
  CopyPaperPairOriented(page_settings_, &paper);
  XDSize logical_size, output_size;
  XDRect logical, output;
  if (FAILED(paper_geometry(paper.logical, resolution_, &logical_size, &logical)) ||
      FAILED(paper_geometry(paper.output, resolution_, &output_size, &output)))
    return E_FAIL;
  const ScalingSettings& scaling = page_settings_.scaling;
  // A scale of 0 would leave a matrix without an inverse, which clipping needs to get back to page
  // coordinates.
  if (scaling.manual && scaling.percentage <= 0) return E_FAIL;
  // The smaller ratio lets both sides fit. A 700 x 1000 logical area on a 350 x 600 output area
  // gives min(0.5, 0.6) = 0.5, so tx is 0 and ty is (600 - 500) / 2 = 50.
  const double fit = std::min(output.width / logical.width, output.height / logical.height);
  const double tx = (output.width - fit * logical.width) / 2;
  const double ty = (output.height - fit * logical.height) / 2;
  // A percentage keeps the fit's centring offsets: the reduced page starts
  // where the fitted one would.
  const double scale = scaling.manual ? scaling.percentage / 100.0 : fit;
  // Scale works about the origin of the output's content rectangle. Bringing the logical origin
  // there first keeps it fixed while scaling, so tx and ty then centre the page exactly.
  sheet_->Translate(output.x - logical.x, output.y - logical.y);
  if (HRESULT hr = sheet_->Scale(scale); FAILED(hr)) return hr;
  sheet_->Translate(tx, ty);
  // The page is clipped to its own printable area, then to the sheet's. The second clip is mapped
  // through the transform, so it has to wait for the shifts and the scale above.
  if (HRESULT hr = sheet_->SetClipRect(logical, TRUE); FAILED(hr)) return hr;
  return sheet_->ClipToContent();
}

HRESULT CXDLayoutFilter::ApplyPosterSheet() {
  if (!is_poster(page_settings_)) return S_OK;
  if (!sheet_) return E_FAIL;
  const HRESULT made = xd_guard([&] {
    // The poster composer is built from the old sheet before the assignment deletes it.
    sheet_ = std::make_unique<CXDPosterComposer>(*sheet_, page_settings_.nup, &copier_, &resolution_);
    return S_OK;
  });
  return FAILED(made) ? E_FAIL : S_OK;
}

HRESULT CXDLayoutFilter::ApplyBindShift() {
  const BindShiftSettings& shift_settings = page_settings_.bind_shift;
  if (!shift_settings.enabled) return S_OK;
  CXDSheetComposer* sheet = current_sheet();
  if (!sheet) return E_UNEXPECTED;
  const bool any_booklet = booklet_ || booklet_no_reduction_;
  int32_t side = any_booklet ? booklet_binding_side_ : page_settings_.binding.edge;
  if (!any_booklet && back_side_) side = opposite_binding_side(side);
  // The lengths are thousandths of an inch: 500 becomes 500 * 96 / 1000 = 48 units.
  double shift = (back_side_ ? shift_settings.back_length : shift_settings.front_length) * kPageUnitsPerInch / 1000;
  const bool shrink = is_index(shift_settings.mode, BindShiftMode::Auto);
  if (booklet_ && booklet_sheet_) booklet_sheet_->SetHalfGutter(shift, shrink);
  if (any_booklet) {
    shift /= booklet_scale_;
  } else if (is_poster(page_settings_)) {
    shift /= poster_tiles_per_side(page_settings_.nup.type);
  }
  const bool across = is_index(side, BindingEdge::Left) || is_index(side, BindingEdge::Right);
  const bool along = is_index(side, BindingEdge::Top) || is_index(side, BindingEdge::Bottom);
  const double dx = across ? shift : 0, dy = along ? shift : 0;
  double scale = 1, x = 0, y = 0;
  if (shrink) {
    // The content shrinks away from the binding and is centred in what is
    // left.
    XDRect content;
    if (HRESULT hr = sheet->GetContentRect(&content); FAILED(hr)) return hr;
    const double w = content.width, h = content.height;
    // For an 800 x 1000 content area bound left with dx 40, scale is min(760 / 800, 1) = 0.95, x
    // is 40 and y is (1000 - 950) / 2 = 25. Bound right, x is 0, so the gap opens at the right
    // edge.
    scale = std::min((w - dx) / w, (h - dy) / h);
    x = is_index(side, BindingEdge::Right) ? 0 : ((w - dx) - w * scale) / 2 + dx;
    y = is_index(side, BindingEdge::Bottom) ? 0 : ((h - dy) - h * scale) / 2 + dy;
  } else {
    switch (BindingEdge(side)) {
      case BindingEdge::Left:
        x = dx;
        break;
      case BindingEdge::Top:
        y = dy;
        break;
      case BindingEdge::Right:
        x = -dx;
        break;
      case BindingEdge::Bottom:
        y = -dy;
        break;
      default:
        break;
    }
  }
  // Scaling keeps the content rectangle's origin in place, so x and y are distances from that
  // origin on the sheet and must be added afterwards.
  if (HRESULT hr = sheet->Scale(scale); FAILED(hr)) return hr;
  return sheet->Translate(x, y);
}

HRESULT CXDLayoutFilter::ApplyImageShift(CXDSheetComposer* sheet, bool back_side) {
  const ImageShiftSettings& shift = page_settings_.image_shift;
  if (!shift.enabled) return S_OK;
  if (!sheet) return E_UNEXPECTED;
  const double horizontal = back_side ? shift.back_horizontal : shift.front_horizontal;
  const double vertical = back_side ? shift.back_vertical : shift.front_vertical;
  // The values are in thousandths of an inch: 250 moves the image by 24 units.
  return sheet->Translate(horizontal * kPageUnitsPerInch / 1000, vertical * kPageUnitsPerInch / 1000);
}

// Having no open sheet counts as success. After a failed send nup_ and sheet_ stay as they were;
// they are released once the sheet has gone out.
HRESULT CXDLayoutFilter::FlushNupSheet() {
  if (!nup_) return S_OK;
  const HRESULT hr = nup_->ComposeAndSend(consumer_.get());
  if (SUCCEEDED(hr)) {
    nup_.reset();
    sheet_.reset();
  }
  return hr;
}

// For callers that go on to place a page after the open sheet: back_side_ flips only when a sheet
// was really sent, and then names the side that comes next.
HRESULT CXDLayoutFilter::FlushNupSheetTurning() {
  if (!nup_) return S_OK;
  const HRESULT hr = FlushNupSheet();
  if (SUCCEEDED(hr)) back_side_ = !back_side_;
  return hr;
}
