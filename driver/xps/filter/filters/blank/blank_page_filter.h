// CXDBlankPageFilter: when the job asks the driver (not the printer) to save
// blank paper, every FixedPage without a visible mark (page_visibility.h) is
// dropped. A FixedDocument is held back until one of its pages is kept, so a
// document whose pages are all dropped never reaches the next filter. When
// not one page of the whole job was kept the job ends with E_ABORT, which
// has the framework delete it: an all-blank job prints nothing.
#pragma once

#include <platform/comptr.h>
#include <platform/guid.h>

#include <memory>

#include "filter_base.h"
#include "gdiplus_session.h"
#include "page_visibility.h"

// {6F1B8D34-2C97-4A5E-8D03-B7E4A19C5F62}
inline constexpr CLSID CLSID_BlankPageFilter = {
    0x6F1B8D34, 0x2C97, 0x4A5E, {0x8D, 0x03, 0xB7, 0xE4, 0xA1, 0x9C, 0x5F, 0x62}};

class CXDBlankPageFilter final : public CXDFilterBase {
 public:
  CXDBlankPageFilter() = default;

  // Tests the page when blank pages are removed; a kept page is sent after
  // its held document.
  HRESULT ProcessFixedPage(IFixedPage* page) override;
  // Records the document's ticket and holds the document; a document still
  // held (no page of it kept) is dropped.
  HRESULT ProcessFixedDocument(IFixedDocument* document) override;
  // Reads ZQdmSaveBlankPaper and JobZQdmDeleteBlankPaper from the job ticket.
  HRESULT ProcessFixedDocumentSequence(IFixedDocumentSequence* sequence) override;
  // E_ABORT when blank pages were removed and no page of the job was kept;
  // a document left without pages is dropped otherwise.
  HRESULT OnJobFinished() override;

 private:
  ~CXDBlankPageFilter() override = default;
  HRESULT read_settings(IFixedDocumentSequence* sequence);

  CXDGdiplusSession gdiplus_;
  int32_t bDeleteBlankPages = 0;
  std::unique_ptr<CXDResourceDictionaryCache> dictionaries_;
  ComPtr<IFixedDocument> held_document_;
  bool page_kept_ = false;  // a page of this job went on
};
