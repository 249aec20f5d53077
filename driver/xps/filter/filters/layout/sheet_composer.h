// A sheet composer holds one source page (or none), the transform and clip
// that draw it, the size of the page part it produces, markup to append to
// that page, and the PrintTicket changes for it. Every sheet the layout
// filter sends, and every logical page it places on a sheet, is one.
//
// The transform maps the page's own markup coordinates (page coordinates)
// onto the sheet (sheet coordinates), both in 1/96 inch; the clip corners are
// kept in page coordinates. Composers live on the heap and are deleted
// through the virtual destructor (std::unique_ptr<CXDSheetComposer>). No
// operation throws: string and COM failures come back as HRESULTs. Matrix
// faults set the matrix status, which the rotations and SetClipRect turn
// into E_FAIL.
#pragma once

#include <platform/comptr.h>
#include <platform/xml_dom.h>
#include <platform/xps.h>

#include <cstdint>

#include "layout_settings.h"
#include "part_factory.h"
#include "xd_matrix.h"
#include "xd_string.h"

struct XDRect {
  double x = 0.0;
  double y = 0.0;
  double width = 0.0;
  double height = 0.0;
};

struct XDSize {
  double width = 0.0;
  double height = 0.0;
};

// The sheet a paper makes at the job's resolution (0: 600 dpi, 1: 1200):
// its size and its printable area (margin, margin, printable width and
// height) in page units. E_FAIL when a size is not above 0 or the margin is
// negative: nothing can be laid out on such a paper, and a page fitted to it
// would take an infinite scale.
HRESULT paper_geometry(const PaperSizeInfo& paper, int32_t resolution_index, XDSize* size, XDRect* content);

// Changes a composed page's PrintTicket (WriteTicketFrom) or a container's
// ticket takes, applied in a fixed order (ApplyTicketFlags).
enum SheetTicketFlag : uint32_t {
  kTicketMediaSize = 0x2,          // PageMediaSize := the sheet's media size
  kTicketOrientation = 0x4,        // PageOrientation, PageZQdmPaperOrientation := the sheet's
  kTicketMediaType = 0x8,          // PageMediaType
  kTicketInputBin = 0x10,          // PageInputBin
  kTicketOutputBin = 0x20,         // PageOutputBin
  kTicketBlankPage = 0x40,         // PageFilterInsertPageType "BlankPage"
  kTicketOutputPaperSize = 0x100,  // PageZQdmOutputPaperSize := the sheet's paper
  kTicketRemoveMediaSize = 0x400,
  kTicketRemoveOrientation = 0x800,
  kTicketRemoveOutputPaperSize = 0x1000,
  kTicketJobDuplex = 0x2000,       // JobDuplexAllDocumentsContiguously (sequence tickets)
  kTicketDocumentDuplex = 0x4000,  // DocumentDuplex (sequence tickets)
};

// Applies the changes of flags to ticket in their fixed order, each taking
// its value from settings; the first failure stops them.
HRESULT ApplyTicketFlags(const platform::xml::Document& ticket, uint32_t flags, const SheetTicketSettings& settings);

class CXDSheetComposer {
 public:
  virtual ~CXDSheetComposer();
  CXDSheetComposer(const CXDSheetComposer&) = delete;
  CXDSheetComposer& operator=(const CXDSheetComposer&) = delete;

  // The operations in the order of the composer's table; derived composers
  // override where their kind differs.
  virtual HRESULT GetTransform(CXDMatrix* out);
  // transform := transform x matrix; E_FAIL for null, else the status.
  virtual HRESULT AppendTransform(const CXDMatrix* matrix);
  virtual HRESULT Translate(double dx, double dy);
  // A uniform scale about the content rectangle's origin, appended; E_FAIL
  // when the matrix status is not 0 afterwards.
  virtual HRESULT Scale(double factor);
  // The clip becomes the rectangle: in page coordinates when local, else in
  // sheet coordinates, mapped back through the inverse transform (E_FAIL
  // when there is none).
  virtual HRESULT SetClipRect(const XDRect& rect, BOOL local);
  // The rectangle spanned by clip corners 0 and 2, normalised.
  virtual HRESULT GetClipBounds(XDRect* out);
  virtual HRESULT SetContentRect(const XDRect& rect);
  virtual HRESULT GetContentRect(XDRect* out);
  virtual HRESULT GetPageSize(XDSize* out);
  virtual HRESULT SetPageSize(const XDSize& size);
  virtual HRESULT Rotate180();
  // Direction 0 turns by 90 degrees, 1 by 270 (E_INVALIDARG otherwise); the
  // turned page is moved back onto the sheet, whose size and content
  // rectangle are exchanged.
  virtual HRESULT RotateQuarter(int32_t direction);
  // About the centre of the page size.
  virtual HRESULT RotateAboutCentre(double degrees);
  // Six decimals each; ContentBox as "x,y,width,height".
  virtual HRESULT FormatHeight(CXDString* out);
  virtual HRESULT FormatWidth(CXDString* out);
  virtual HRESULT FormatContentBox(CXDString* out);
  // Produces the composer's page part and sends it; the failure that kept
  // the page from being sent is returned.
  virtual HRESULT ComposeAndSend(IXpsDocumentConsumer* consumer) = 0;
  virtual HRESULT GetExtraMarkup(CXDString* out);
  // "><Canvas" with RenderTransform (left out for the identity) and Clip,
  // the start tag left open; with clip_to_content, ClipToContent runs first.
  virtual HRESULT BuildCanvasOpen(CXDString* out, BOOL clip_to_content);
  // "</Canvas>\n".
  virtual HRESULT BuildCanvasClose(CXDString* out);
  virtual HRESULT SetPage(IFixedPage* page);
  // The page held, without a reference of the caller's own.
  virtual HRESULT GetPage(IFixedPage** out);
  virtual HRESULT GetTicketFlags(uint32_t* out);
  virtual HRESULT AddTicketFlags(uint32_t flags);
  // True when a page is held.
  virtual BOOL IsReady();
  virtual HRESULT ClipToContent();
  // The clip becomes its intersection with rect (sheet coordinates); S_OK.
  virtual HRESULT ClipTo(const XDRect& rect);
  // Copies the held page's markup into the sheet page being written, inside
  // a Canvas with this composer's transform and clip, and attaches the
  // page's resource parts to the sheet page. top_level is for composers
  // that hold a sheet of their own (N-up).
  virtual HRESULT WriteContentInto(IPrintWriteStream* stream, IFixedPage* sheet_page, CXDResourceCopier* copier,
                                   BOOL top_level);
  virtual HRESULT AppendExtraMarkup(const WCHAR* text);
  // WriteTicketFrom(page, page, consumer).
  virtual HRESULT WritePageTicket(IFixedPage* page, IXpsDocumentConsumer* consumer);
  // target's PrintTicket becomes source's with the ticket flags applied;
  // nothing happens when source has none and no flag is set.
  virtual HRESULT WriteTicketFrom(IFixedPage* source, IFixedPage* target, IXpsDocumentConsumer* consumer);
  virtual HRESULT SetSheetPaper(const SheetTicketSettings& settings);
  virtual HRESULT GetSheetPaper(SheetTicketSettings* out);
  virtual HRESULT WriteTicketXml(const platform::xml::Document& ticket, IPrintWriteStream* stream);
  virtual HRESULT StoreTicketPart(const platform::xml::Document& ticket, const WCHAR* part_name, IFixedPage* page,
                                  IXpsDocumentConsumer* consumer);
  virtual HRESULT SetClipCorners(const XDRect& rect);

  // Rewrites the held page in place (its size, ContentBox and a Canvas with
  // the transform and clip around its content), writes its ticket and sends
  // it. Returns the failure that kept the page from being sent.
  HRESULT RewriteAndSend(IXpsDocumentConsumer* consumer);
  // Writes source's markup, rewritten with this composer's size, ContentBox,
  // transform, clip and extra markup, as the whole content of target (whose
  // write stream is closed afterwards). source may be target itself.
  HRESULT RewritePageInto(IFixedPage* source, IFixedPage* target);

  // A new blank page part of the page size, named for the layout filter,
  // which becomes the composer's page.
  HRESULT NewSheetPage(IXpsDocumentConsumer* consumer, ComPtr<IFixedPage>* out);

  const CXDPointF* clip_corners() const { return clip_; }

 protected:
  CXDSheetComposer();
  // Holds page (a reference of its own; null allowed) and clips to the
  // content rectangle.
  CXDSheetComposer(const XDSize& page_size, const XDRect& content, IFixedPage* page);

  // Writes a sheet built from pieces as the whole content of page: a
  // FixedPage of the page size holding what WriteContentInto (top level)
  // writes; the page's write stream is closed afterwards.
  HRESULT WriteSheetMarkup(IFixedPage* page, CXDResourceCopier* copier);

  CXDMatrix transform_;
  XDSize page_size_;
  XDRect content_;
  CXDPointF clip_[4];  // top-left, top-right, bottom-right, bottom-left
  ComPtr<IFixedPage> page_;
  CXDString extra_markup_;
  uint32_t ticket_flags_ = 0;
  SheetTicketSettings sheet_settings_;
};

// A sheet made of one incoming page: the page itself is rewritten to the
// sheet's size with its content placed by the transform.
class CXDPageComposer final : public CXDSheetComposer {
 public:
  // Sizes in page units; page_size is the output paper, content its
  // printable area.
  CXDPageComposer(const XDSize& page_size, const XDRect& content, IFixedPage* page)
      : CXDSheetComposer(page_size, content, page) {}

  HRESULT ComposeAndSend(IXpsDocumentConsumer* consumer) override { return RewriteAndSend(consumer); }
};

// An empty page of the given size, or an empty slot on a sheet: it places
// nothing and ignores every transform.
class CXDBlankSheetComposer final : public CXDSheetComposer {
 public:
  CXDBlankSheetComposer(const XDSize& page_size, const XDRect& content)
      : CXDSheetComposer(page_size, content, nullptr) {}

  HRESULT GetTransform(CXDMatrix* out) override;
  HRESULT AppendTransform(const CXDMatrix* matrix) override;
  HRESULT Translate(double dx, double dy) override;
  HRESULT Scale(double factor) override;
  HRESULT Rotate180() override;
  HRESULT RotateAboutCentre(double degrees) override;
  // A new blank page of the composer's size with its ticket, sent.
  HRESULT ComposeAndSend(IXpsDocumentConsumer* consumer) override;
  HRESULT GetExtraMarkup(CXDString* out) override;
  HRESULT BuildCanvasClose(CXDString* out) override;
  BOOL IsReady() override;
  HRESULT ClipTo(const XDRect& rect) override;
  HRESULT WriteContentInto(IPrintWriteStream* stream, IFixedPage* sheet_page, CXDResourceCopier* copier,
                           BOOL top_level) override;
};

// The filter word in the names of the parts the layout filter makes.
inline constexpr const WCHAR* kLayoutPartPrefix = u"Layout";
