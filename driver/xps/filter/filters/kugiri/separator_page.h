// The separator page: its description (the job's settings with the font sizes
// fitted to the model page's paper, the page's boxes in page units), the
// builder that lays out its four lines and writes the Canvas with the frame
// and the Glyphs, and the record of what a separator or blank page's
// PrintTicket says.
#pragma once

#include <platform/bstr.h>
#include <platform/comptr.h>
#include <platform/xps.h>

#include <array>
#include <cstdint>
#include <string>

#include "feature_records.h"
#include "resource_parts.h"
#include "separator_settings.h"
#include "text_layout.h"

struct XDBox {
  double x = 0, y = 0, width = 0, height = 0;
};

class CXDSeparatorPageInfo {
 public:
  // Copies settings; when they are on, each item's size is fitted to the
  // output paper (throws CXDException).
  CXDSeparatorPageInfo(const SeparatorSettings& settings, const PaperSizePair& papers, const int32_t* resolution);
  virtual ~CXDSeparatorPageInfo() = default;

  // Item operations: E_INVALIDARG for an index outside 0 to 3, and
  // HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED) while the settings are off.
  HRESULT GetTextItem(int32_t index, SeparatorTextItem* out) const;
  HRESULT GetFontSize(int32_t index, int32_t* points) const;
  HRESULT GetText(int32_t index, Bstr* out) const;
  HRESULT GetType(int32_t* type) const;
  HRESULT GetTrayIndex(int32_t* tray) const;
  int32_t GetEnabled() const { return settings_.bOn; }

  // Page units; E_FAIL for a paper without a positive size.
  HRESULT GetPageSize(double* width, double* height) const;
  HRESULT GetPrintableBox(XDBox* box) const;
  // The printable box moved in by 2 dots on every side.
  HRESULT GetFrameBox(XDBox* box) const;
  double DotsToPageUnits(double dots) const;
  // size times the smaller of the output paper's and the applied paper's
  // width and height ratios, truncated toward zero.
  HRESULT ScaleFontSize(int32_t size, int32_t* out) const;

  const SeparatorSettings& settings() const { return settings_; }
  const PaperSizePair& papers() const { return papers_; }

 private:
  HRESULT check(int32_t index) const;
  double dpi() const;

  SeparatorSettings settings_;
  PaperSizePair papers_;
  const int32_t* resolution_;
};

class CXDSeparatorPage {
 public:
  // Lays out the four lines (throws CXDException: E_INVALIDARG for settings
  // that are off or a line whose text or font name is empty).
  CXDSeparatorPage(const SeparatorSettings& settings, const PaperSizePair& papers, const int32_t* resolution);
  virtual ~CXDSeparatorPage() = default;

  // Each line's font as a font part of page, kept in map for the job.
  virtual HRESULT SendFonts(IXpsDocumentConsumer* consumer, IFixedPage* page, NamedPartMap* map);
  // The Canvas with the frame and the lines.
  virtual HRESULT BuildMarkup();
  // E_PENDING before BuildMarkup.
  virtual HRESULT GetMarkupXml(std::u16string* out) const;

  const CXDSeparatorPageInfo& info() const { return info_; }

 private:
  HRESULT line(int32_t index, std::u16string* out);
  HRESULT position(int32_t index, double* x, double* y);

  CXDSeparatorPageInfo info_;
  std::array<Bstr, kSeparatorItemCount> font_uris_;
  std::array<std::u16string, kSeparatorItemCount> keys_;
  CXDTextItemSet items_;
  std::u16string markup_;
  bool built_ = false;
};

enum SeparatorTicketFlag : uint32_t {
  kTicketInputBin = 0x1,
  kTicketMediaSize = 0x4,
  kTicketCopies = 0x8,
  kTicketOrientation = 0x10,
  kTicketOutputBin = 0x20,
  kTicketInsertPageType = 0x80,
};

// What WritePageTicket puts on a new page: the settings whose flag is set.
struct SeparatorPageTicket {
  uint32_t flags = 0;
  TrayOption tray;
  MediaSizeSpec media_size;
  int32_t copies = 1;
  int32_t orientation = 1;  // 0 landscape, 1 portrait
  int32_t output_bin = 0;
  int32_t insert_page_type = 0;  // InsertPageType
};

// Applies ticket to the PrintTicket DOM, in the order copies, orientation,
// insert-page type, input bin, output bin, media size; the first failure
// ends it.
HRESULT ApplySeparatorPageTicket(const platform::xml::Document& dom, const SeparatorPageTicket& ticket);
