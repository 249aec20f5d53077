// The layout filter: lays the pages of a job out on physical sheets when the
// job's PrintTicket leaves that to the driver (N-up, posters, booklets with
// or without reduction, covers from a cover tray, scaling, binding and
// image shift, a change of paper between document and sheet).
//
// Pages stream: each is planned as it arrives and its sheet sent as soon as
// the sheet is complete. Booklets and back covers need the page count
// first, so such jobs are held whole and replayed (back cover) or
// re-ordered onto booklet sheets once the last part has arrived.
//
// The filter replaces the framework's part pump; every hook runs on the
// pipeline thread that runs StartOperation. A failing step ends the job (the
// job is deleted as its user), except that a part whose ticket lacks the
// paper or orientation it is laid out by goes on unchanged.
#pragma once

#include <platform/guid.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "booklet_sheet.h"
#include "filter_base.h"
#include "gdiplus_session.h"
#include "layout_settings.h"
#include "nup_sheet.h"
#include "ticket_reading.h"

// {B2F34A8B-C1C4-46E0-97BB-937894C7EDDB}: the pipeline configuration names the filter by it.
inline constexpr CLSID CLSID_LayoutFilter = {0xB2F34A8B, 0xC1C4, 0x46E0, {0x97, 0xBB, 0x93, 0x78, 0x94, 0xC7, 0xED, 0xDB}};

// One entry of a booklet: a blank position, a single page or a run of N-up
// pages that share one half.
struct BookletEntry {
  enum Kind : int32_t { kBlank = 0, kSinglePage = 1, kNupGroup = 2 };
  Kind kind = kBlank;
  std::vector<uint64_t> pages;  // held-page indexes of an N-up group
  uint64_t page = 0;            // held-page index of a single page
  bool cover = false;           // a cover page: never laid out N-up
};

// The binding side across the sheet from side (left and right, top and
// bottom exchanged); Auto stays.
int32_t opposite_binding_side(int32_t side);

class CXDLayoutFilter final : public CXDFilterBase {
 public:
  CXDLayoutFilter() = default;

  HRESULT STDMETHODCALLTYPE StartOperation() override;
  HRESULT ProcessFixedDocumentSequence(IFixedDocumentSequence* sequence) override;
  HRESULT ProcessFixedDocument(IFixedDocument* document) override;
  HRESULT ProcessFixedPage(IFixedPage* page) override;
  // Sends an N-up sheet that is still collecting pages.
  HRESULT OnJobFinished() override;

 private:
  ~CXDLayoutFilter() override;

  // The job: the sequence first, then every part streamed or held, then
  // the held parts replayed or composed as a booklet.
  HRESULT run_job();
  HRESULT hold_or_handle(IUnknown* part, bool holding);
  HRESULT replay_with_back_cover();
  HRESULT compose_booklet_job();

  // The ticket of a fixed document sequence or fixed document rewritten
  // with the sheet values the flags name.
  template <class Container>
  HRESULT RewriteContainerTicket(Container* part, uint32_t flags, const SheetTicketSettings& sheet);
  // Reads ticket into settings (the page settings unless given).
  HRESULT read_settings(const xml::Document& ticket, LayoutSettings& settings);
  // A page's ticket into the page settings: read once for the pages that
  // share the ticket.
  HRESULT read_page_settings(const xml::Document& ticket);

  // Sheet planning of one page.
  HRESULT plan_page(IFixedPage* page);
  HRESULT HandleFrontCover(bool* orientation_change, uint32_t* flags, const LayoutSettings& previous);
  HRESULT HandleBackCover(bool* orientation_change, uint32_t* flags, const LayoutSettings& previous,
                          bool* blank_after);
  // Sends a blank sheet made from settings with the ticket flags and the
  // changes from the document's sheet; full adds media type and output tray.
  HRESULT InsertBlankPage(const LayoutSettings& settings, uint32_t flags, bool full);
  LayoutSettings BlankSettingsFrom(const LayoutSettings& settings) const;
  HRESULT CreatePageSheet(IFixedPage* page);
  HRESULT FitPageToPaper();
  HRESULT ApplyPosterSheet();
  HRESULT ApplyBindShift();
  HRESULT ApplyImageShift(CXDSheetComposer* sheet, bool back_side);
  HRESULT FlushNupSheet();
  // FlushNupSheet, the back side turning when a sheet went out.
  HRESULT FlushNupSheetTurning();
  // The sheet the page being planned is placed on: its own, or the N-up
  // sheet it joined.
  CXDSheetComposer* current_sheet() const;

  // Booklets.
  HRESULT BuildBookletEntries(std::vector<BookletEntry>* entries);
  HRESULT BuildBookletSequence(std::vector<BookletEntry>* sequence, const std::vector<BookletEntry>& entries);
  // E_FAIL when the output paper's sizes are not above 0.
  HRESULT ComputeBookletScale();
  HRESULT ComposeBooklet(const std::vector<BookletEntry>& sequence);
  HRESULT ComposeBookletNoReduction(const std::vector<BookletEntry>& sequence);
  // The documents held that start at page index: merged into the document
  // scope; the first is read into the document settings and, for a
  // booklet with reduction, replaced by a new empty document.
  HRESULT take_booklet_documents(uint64_t index, size_t* next_document);
  // Runs the planning of one held page with the no-N-up flag given.
  HRESULT plan_held_page(uint64_t index, bool cover);
  // A page laid out two or six to a half turns against the job's halves.
  HRESULT turn_half_to_job();

  CXDGdiplusSession gdiplus_;
  LayoutSettings page_settings_;
  LayoutSettings job_settings_;
  LayoutSettings document_settings_;
  int32_t resolution_ = 0;
  // The sheet of the page being planned until it is sent or handed on.
  std::unique_ptr<CXDSheetComposer> sheet_;
  std::unique_ptr<CXDNupSheetComposer> nup_;
  std::unique_ptr<CXDBookletSheetComposer> booklet_sheet_;
  CXDResourceCopier copier_;
  bool sequence_seen_ = false;
  bool booklet_ = false;
  bool booklet_no_reduction_ = false;
  int32_t booklet_by_device_ = 0;
  bool back_cover_buffering_ = false;
  bool back_side_ = true;
  bool previous_back_side_ = false;
  bool simplex_break_pending_ = false;
  uint64_t front_cover_pages_ = 0;
  bool rotation_changed_ = false;
  bool no_nup_for_page_ = false;
  int32_t booklet_binding_side_ = 0;
  SheetTicketSettings front_cover_sheet_;
  SheetTicketSettings back_cover_sheet_;
  int32_t last_sheet_orientation_ = 1;
  int32_t nup_sheet_orientation_ = 1;
  double booklet_scale_ = 1.0;
  // A page ticket's settings as they were read, and what the read depends
  // on besides the ticket.
  struct PageRead {
    LayoutSettings settings;
    int32_t booklet_by_device = 0;
  };
  struct PageReadKey {
    bool sequence_seen = false;
    int32_t booklet_by_device = 0;
    bool operator==(const PageReadKey&) const = default;
  };
  CXDTicketReading<PageRead, PageReadKey> page_reads_;
  std::vector<ComPtr<IFixedPage>> held_pages_;
  std::vector<ComPtr<IFixedDocument>> held_documents_;
  std::vector<uint64_t> document_starts_;
  uint64_t page_number_ = 0;
  uint64_t total_pages_ = 0;
};
