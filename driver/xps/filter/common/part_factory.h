// New parts for filters that change a job: blank pages, empty pages shaped
// like an existing one, byte copies of pages, and empty PrintTickets, all made
// through the job's document consumer. Every method returns an HRESULT and
// throws nothing.
//
// Once the consumer has made a page, the page is handed out even when writing
// its content fails; the failure is returned and the caller decides whether
// to use the page. Part names must not be empty (E_INVALIDARG before anything
// is made).
#pragma once

#include <platform/comptr.h>
#include <platform/xps.h>

class CXDPartFactory {
 public:
  // Holds the consumer; throws CXDException(E_POINTER) for a null one.
  explicit CXDPartFactory(IXpsDocumentConsumer* consumer);
  virtual ~CXDPartFactory() = default;
  CXDPartFactory(const CXDPartFactory&) = delete;
  CXDPartFactory& operator=(const CXDPartFactory&) = delete;

  // An empty page shaped like source: its FixedPage element and attributes,
  // without content or resources. With apply_orientation, orientation 0
  // turns a page taller than wide and 1 a page wider than tall (the Width and
  // Height texts are exchanged); without it the shape is kept. A parse
  // failure of the source comes back as the parser reports it.
  virtual HRESULT NewPageLike(int32_t orientation, IFixedPage* source, const WCHAR* part_name, IFixedPage** out,
                              BOOL apply_orientation);
  virtual HRESULT NewPageLikeOriented(int32_t orientation, IFixedPage* source, const WCHAR* part_name,
                                      IFixedPage** out);
  virtual HRESULT NewPageLikeAsIs(IFixedPage* source, const WCHAR* part_name, IFixedPage** out);
  // An empty FixedPage of the given size (page units, written with six
  // decimals) in the XPS 2005/06 namespace.
  virtual HRESULT NewBlankPage(double width, double height, const WCHAR* part_name, IFixedPage** out);
  // The forms below attach an empty PrintTicket named ticket_name to the new
  // page once it was made without failure.
  virtual HRESULT NewBlankPageWithTicket(double width, double height, const WCHAR* part_name, IFixedPage** out,
                                         const WCHAR* ticket_name);
  virtual HRESULT NewPageLikeOrientedWithTicket(int32_t orientation, IFixedPage* source, const WCHAR* part_name,
                                                IFixedPage** out, const WCHAR* ticket_name);
  virtual HRESULT NewPageLikeAsIsWithTicket(IFixedPage* source, const WCHAR* part_name, IFixedPage** out,
                                            const WCHAR* ticket_name);
  virtual HRESULT AttachTicketTo(IFixedPage* page, const WCHAR* ticket_name);
  // A byte copy of source's markup (copied in chunks, never parsed) with
  // every resource part of source attached; source's PrintTicket is not
  // carried over.
  virtual HRESULT DuplicatePage(IFixedPage* source, const WCHAR* part_name, IFixedPage** out);
  // A PrintTicket part holding an empty ticket that declares the print-schema
  // and private namespaces, attached to page.
  virtual HRESULT AttachEmptyTicket(const WCHAR* ticket_name, IFixedPage* page);

  static constexpr ULONG kCopyChunk = 65'536;

 private:
  // The new page part, handed out in *out as soon as it is made, and its
  // content stream (E_FAIL when the consumer gave none).
  HRESULT new_page_part(const WCHAR* part_name, IFixedPage** out, ComPtr<IPrintWriteStream>& stream);

  ComPtr<IXpsDocumentConsumer> consumer_;
};

// Re-attaches the resource parts of one page to another.
class CXDResourceCopier {
 public:
  // Walks source's part iterator and attaches each part to target; the first
  // failure ends the walk and is returned.
  HRESULT CopyPageResources(IFixedPage* source, IFixedPage* target);
};
