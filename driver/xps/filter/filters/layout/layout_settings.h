// What the layout filter reads from a PrintTicket and what it writes on the
// ticket of a sheet it composes. Every decision of the filter (N-up, posters,
// booklets, covers, scaling, shifts, the paper of the sheet) comes from a
// LayoutSettings read from the job, document or page ticket; the values a
// composed sheet's ticket takes are gathered in a SheetTicketSettings.
//
// Lengths: paper sizes in 0.01 mm and in printer dots, shift lengths in
// thousandths of an inch, PageMediaSize in micrometres. The indexes follow
// the keyword lists of feature_keywords.h.
#pragma once

#include <platform/bstr.h>
#include <platform/xml_dom.h>

#include <cstdint>
#include <string_view>

#include "feature_records.h"
#include "paper_size_info.h"

// The paper the application laid the page out on and the paper the sheet is
// printed on.
struct PaperSizePair {
  PaperSizeInfo logical;
  PaperSizeInfo output;
  // 1 when the ticket gave the output paper as "UsePaperSize": the output
  // paper is then a copy of the logical one, and the new sheets say so in
  // their tickets.
  int32_t use_paper_size = 0;
};

// Everything the layout filter reads from one ticket. A fresh record holds
// the defaults of a ticket that says nothing: A4, portrait, no layout, all
// switches empty (the driver does every feature). Copies duplicate the texts
// and throw (CXDException or std::bad_alloc) when memory runs out.
struct LayoutSettings {
  PaperSizePair paper;
  int32_t orientation = 1;  // Orientation
  ScalingSettings scaling;
  NupSettings nup;
  TrayOption input_tray;
  int32_t output_tray = 0;  // OutputTray
  int32_t rotate180 = 0;
  int32_t media_type = 0;  // MediaType
  DuplexTypeSettings duplex;
  // The side (BindingEdge) and the kind of edge of JobZQdmBindingForFilter.
  FilterBinding binding;
  BindShiftSettings bind_shift;
  ImageShiftSettings image_shift;
  CoverSettings covers;
  // The Devmode switches "ZQdmFeatureBookletPrint" and "ZQdmImageShiftPrint"
  // as the job ticket gave them (null: absent, the empty text); page reads
  // keep them.
  Bstr booklet_switch;
  Bstr image_shift_switch;
};

// The values written on a composed sheet's PrintTicket. Always filled by
// BuildSheetTicketSettings before use, apart from the two duplex indexes.
struct SheetTicketSettings {
  PaperSizeInfo paper;
  int32_t orientation = 1;  // Orientation
  int32_t portrait = 1;     // 1 when portrait: the PageOrientation index
  MediaSizeSpec media_size;
  TrayOption input_tray;
  int32_t job_duplex = 0;       // Duplex: JobDuplexAllDocumentsContiguously
  int32_t document_duplex = 0;  // Duplex: DocumentDuplex
  int32_t media_type = 0;
  int32_t output_tray = 0;
};

// The Devmode properties that leave a feature to the printer when they read
// exactly "Printer".
inline constexpr const WCHAR* kSwitchFrontCover = u"ZQdmFeatureFCoverPrint";
inline constexpr const WCHAR* kSwitchBackCover = u"ZQdmFeatureBCoverPrint";
inline constexpr const WCHAR* kSwitchImageShift = u"ZQdmImageShiftPrint";
inline constexpr const WCHAR* kSwitchBooklet = u"ZQdmFeatureBookletPrint";

// True when value holds the index of keyword in its list.
template <class Keyword>
constexpr bool is_index(int32_t value, Keyword keyword) {
  return value == static_cast<int32_t>(keyword);
}

// True unless value is exactly "Printer" (case-sensitive); an absent switch
// (the empty text) leaves the feature to the driver.
bool IsDriverSide(std::u16string_view value);

// What a settings read needs of the filter that runs it.
struct LayoutReadContext {
  // The filter's page settings: every read overwrites what the ticket holds
  // and keeps the rest (the job-level values and the switches).
  LayoutSettings& settings;
  // False while the job ticket is read (before the fixed document sequence
  // was handled): only then are the job-level features read.
  bool sequence_seen;
  // The filter's flag that the printer imposes the booklet; raised by the
  // job ticket's read, followed by every later read.
  int32_t& booklet_by_device;
};

// The paper, orientation and page-level features, then the consistency
// rules. A ticket without the logical paper, the output paper or the
// orientation fails with HRESULT_FROM_WIN32(ERROR_NOT_FOUND); every other
// feature falls back to its default. S_FALSE when the duplex type could not
// be read. Throws nothing.
HRESULT ReadPageSettings(LayoutReadContext& context, const platform::xml::Document& ticket);
// ReadPageSettings, scaling, and for the job ticket the job-level features
// and switches; then the booklet and image-shift rules. S_FALSE when image
// shift is off, absent or left to the printer.
HRESULT ReadLayoutSettings(LayoutReadContext& context, const platform::xml::Document& ticket);

// Makes the settings consistent: the booklet binding fits the orientation,
// a binding shift needs a binding side, and the duplex type rules out what
// it cannot print (duplex covers on simplex, posters on duplex) and ties the
// covers of a booklet to one sheet.
void NormalizeLayoutSettings(LayoutSettings& settings);

// The sheet values of settings: its output paper, orientation, the paper's
// PageMediaSize, input tray, output tray and media type. The duplex indexes
// are left. Fails as XDPT_PaperToMediaSize does.
HRESULT BuildSheetTicketSettings(const LayoutSettings& settings, SheetTicketSettings* sheet);

// pair becomes a copy of the settings' papers, each turned (width and
// height, dot and printable sizes exchanged) when the settings are
// landscape.
void CopyPaperPairOriented(const LayoutSettings& settings, PaperSizePair* pair);

// Same paper name, width and height.
bool IsSamePaper(const PaperSizeInfo& a, const PaperSizeInfo& b);
// Same output paper (name, width, height), input tray, output tray and
// media type: the two pages print on the same kind of sheet.
bool IsSameSheet(const LayoutSettings& a, const LayoutSettings& b);
// IsSameSheet, and the same N-up state (both off, or on with one type and
// order), duplex type and binding side: the two pages can share a run.
bool IsSameLayout(const LayoutSettings& a, const LayoutSettings& b);

// N-up on with a grid type ("2in1" to "16in1").
bool is_nup(const LayoutSettings& settings);
// N-up on with a poster type ("Poster22", "Poster33", "Poster44").
bool is_poster(const LayoutSettings& settings);
// N-up on with "2in1" or "6in1": the pages lie across the sheet, so the
// sheet turns against them.
bool nup_turns_pages(const NupSettings& nup);
