// What the separator filter reads about a job: the separator-sheet settings
// of the job ticket, the duplex mode, collation and copies, the page values
// that separator and blank pages copy from the pages around them, the job's
// owner from the spooler and the printer's name for the model line.
#pragma once

#include <platform/bstr.h>
#include <platform/comptr.h>
#include <platform/xps.h>

#include <cstdint>

#include "feature_records.h"
#include "layout_settings.h"  // PaperSizePair
#include "print_schema_doc.h"

// One line of the separator sheet.
struct SeparatorTextItem {
  Bstr bstrFontName{u"Arial"};
  int32_t nSize = 36;  // points
  Bstr bstrText{u" "};
};

enum SeparatorItem : int32_t {
  kSeparatorTitle = 0,
  kSeparatorUser = 1,
  kSeparatorCopyCount = 2,
  kSeparatorModel = 3,
  kSeparatorItemCount = 4,
};

enum SeparatorType : int32_t {
  kSeparatorJobHeader = 0,
  kSeparatorCopyHeader = 1,
  kSeparatorCopyTrailer = 2,
};

// The paper the sheet's layout was made for. The margin stands before the
// printable size, unlike PaperSizeInfo.
struct SeparatorAppliedPaper {
  int32_t width = 21000;  // 0.01 mm
  int32_t height = 29700;
  int32_t width_dots = 4958;
  int32_t height_dots = 7017;
  int32_t margin_dots = 100;
  int32_t printable_width_dots = 4758;
  int32_t printable_height_dots = 6817;
};
static_assert(sizeof(SeparatorAppliedPaper) == 28);

struct SeparatorSettings {
  SeparatorTextItem items[kSeparatorItemCount];
  SeparatorAppliedPaper applied;
  int32_t nType = kSeparatorJobHeader;
  TrayOption tray;
  int32_t bOn = 0;
};

// The job ticket's separator settings into *settings; the first missing or
// bad required value ends the read with its code (fields not reached keep
// their values). A setting that is not "ON" stops after the switch.
HRESULT ReadSeparatorSettings(CXDPrintTicketDoc& job, SeparatorSettings* settings);

enum SeparatorDuplexMode : int32_t {
  kSeparatorSimplex = 0,
  kSeparatorDuplex = 1,
  kSeparatorBooklet = 2,
  kSeparatorBookletNoReduction = 3,
};
// PageZQdmDuplexType of the job ticket; a booklet without its binding counts
// as one-sided, two-sided N-up booklets as booklets.
HRESULT ReadDuplexMode(CXDPrintTicketDoc& job, int32_t* mode);
// JobZQdmCollateForFilter: 1 for "ON"; absent gives 0, an unknown option
// keeps *collate.
HRESULT ReadCollateForFilter(CXDPrintTicketDoc& job, int32_t* collate);
// A psk ParameterInit as an integer (0 for an empty text); kXdFeatureNotFound
// when absent.
HRESULT GetPskParameterInitInt(CXDPrintTicketDoc& doc, const WCHAR* name, int32_t* value);

// Page readers: absent features give the first entry of their list (the
// orientation: portrait, 1); unknown options keep the caller's value.
HRESULT ReadPageInputBin(CXDPrintTicketDoc& page, int32_t* index);
HRESULT ReadPageOrientation(CXDPrintTicketDoc& page, int32_t* index);
HRESULT ReadPageOutputBin(CXDPrintTicketDoc& page, int32_t* index);
HRESULT ReadPageMediaType(CXDPrintTicketDoc& page, int32_t* index);
// The page paper and the output paper ("UsePaperSize": a copy of the page
// paper, flagged).
HRESULT ReadPagePaperPair(CXDPrintTicketDoc& page, PaperSizePair* pair);

// The owner of the pipeline's job, asked of the spooler with the bag's
// printer handle and job id.
HRESULT GetJobOwnerName(IPrintPipelinePropertyBag* bag, Bstr* owner);

// The printer name the model line shows when the job ticket carries none:
// the pipeline's name, or the printer's published UNC name when the
// pipeline names the printer by UNC or the user logged on over the network.
class CXDPrinterNameSource {
 public:
  explicit CXDPrinterNameSource(IPrintPipelinePropertyBag* bag) : bag_(bag) {}
  virtual ~CXDPrinterNameSource() = default;

  virtual HRESULT GetPrinterName(Bstr* name);
  virtual HRESULT IsUncPrinterName(bool* unc);
  virtual HRESULT IsNetworkLogon(bool* network);

 private:
  ComPtr<IPrintPipelinePropertyBag> bag_;
};

// ZQdmPrinterName of the job ticket when it is set, else the name source's;
// E_UNEXPECTED when no name can be had.
HRESULT ReadModelPrinterName(CXDPrintTicketDoc& job, IPrintPipelinePropertyBag* bag, Bstr* name);
