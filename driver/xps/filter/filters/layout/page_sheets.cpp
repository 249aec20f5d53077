// The two sheets of one page (an incoming page rewritten in place, and a
// blank page) and the page part of a sheet built from pieces.
#include "markup_text.h"
#include "page_copier.h"
#include "part_names.h"
#include "part_stream_io.h"
#include "sheet_composer.h"

namespace {

constexpr const WCHAR* kFixedPageNamespace = u"http://schemas.microsoft.com/xps/2005/06";

}  // namespace

// The page is both source and target, so it is rewritten within its own part. It must have been
// set before.
HRESULT CXDSheetComposer::RewriteAndSend(IXpsDocumentConsumer* consumer) {
  if (!page_) return E_UNEXPECTED;
  if (!consumer) return E_POINTER;
  return xd_guard([&]() -> HRESULT {
    // A page that could not be rewritten or given its ticket is not sent:
    // the job must not end as if it had been printed.
    HRESULT hr = RewritePageInto(page_.get(), page_.get());
    if (FAILED(hr)) return hr;
    if (hr = WritePageTicket(page_.get(), consumer); FAILED(hr)) return hr;
    return consumer->SendFixedPage(page_.get());
  });
}

HRESULT CXDSheetComposer::RewritePageInto(IFixedPage* source, IFixedPage* target) {
  if (!source || !target) return E_POINTER;
  // A page written into another part (a poster tile) takes its references
  // along as they named their parts from the page's own folder.
  Bstr from;
  // A name that cannot be read is no failure: from stays empty, the rebasing is skipped and the
  // page is still written.
  if (source != target && (FAILED(source->GetUri(from.put())) || from.length() == 0)) from = Bstr();
  // The rewriter is made in a callback because it needs the output stream, which RewritePage
  // supplies. It keeps a plain pointer to this composer, which must therefore last until the
  // rewriting ends.
  return RewritePage(source, target, [&](IPrintWriteStream* output, ComPtr<CXDPageMarkupRewriter>* out) {
           ComPtr<CXDPageRewriter> made;
           const HRESULT hr = CXDPageRewriter::create(output, this, &made);
           if (SUCCEEDED(hr) && from.length() > 0) made->rebase_references_from(from.view());
           *out = made;
           return hr;
         })
      .result;
}

// The markup is a chain of fragments: the root's start tag is written without its ">", the content
// begins with that ">" and leaves its last end tag open, and the closing text completes it. A
// sheet that writes no content still comes out well formed, as the closing text then ends the
// root's start tag instead.
HRESULT CXDSheetComposer::WriteSheetMarkup(IFixedPage* page, CXDResourceCopier* copier) {
  if (!page) return E_POINTER;
  return xd_guard([&]() -> HRESULT {
    ComPtr<IPrintWriteStream> stream;
    HRESULT hr = page->GetWriteStream(stream.put());
    if (FAILED(hr)) return hr;
    if (!stream) return E_FAIL;
    Bstr width, height;
    FormatDoubleBstr(width.put(), page_size_.width);
    FormatDoubleBstr(height.put(), page_size_.height);
    CXDString text;
    text.Format(u"<?xml version=\"1.0\" encoding=\"utf-8\"?><FixedPage Width=\"%ws\" Height=\"%ws\" "
                u"xmlns=\"%s\" xml:lang=\"und\"",
                width.get(), height.get(), kFixedPageNamespace);
    hr = WriteTextToPrintStream(&text, stream.get());
    if (SUCCEEDED(hr)) hr = WriteContentInto(stream.get(), page, copier, TRUE);
    if (SUCCEEDED(hr)) {
      text.Assign(u"></FixedPage>");
      hr = WriteTextToPrintStream(&text, stream.get());
    }
    // Reached on failure as well, so the stream does not stay open; hr still holds the first
    // failure.
    stream->Close();
    return hr;
  });
}

// The blank page takes page_size_ as it is now, so the sheet's size has to be settled before this
// call.
HRESULT CXDSheetComposer::NewSheetPage(IXpsDocumentConsumer* consumer, ComPtr<IFixedPage>* out) {
  return xd_guard([&]() -> HRESULT {
    Bstr name;
    HRESULT hr = MakeTempPartName(kLayoutPartPrefix, kPartKindFixedPage, name.put());
    if (FAILED(hr)) return hr;
    CXDPartFactory factory(consumer);
    ComPtr<IFixedPage> page;
    if (hr = factory.NewBlankPage(page_size_.width, page_size_.height, name.get(), page.put()); FAILED(hr))
      return hr;
    // The composer keeps its own reference beside the caller's, and the new page replaces the one
    // it held before.
    SetPage(page.get());
    *out = std::move(page);
    return S_OK;
  });
}

// A blank sheet has nothing to place, so it accepts these calls without effect, and the ones with
// an out parameter leave it untouched.
HRESULT CXDBlankSheetComposer::GetTransform(CXDMatrix*) { return S_OK; }
HRESULT CXDBlankSheetComposer::AppendTransform(const CXDMatrix*) { return S_OK; }
HRESULT CXDBlankSheetComposer::Translate(double, double) { return S_OK; }
HRESULT CXDBlankSheetComposer::Scale(double) { return S_OK; }
HRESULT CXDBlankSheetComposer::Rotate180() { return S_OK; }
HRESULT CXDBlankSheetComposer::RotateAboutCentre(double) { return S_OK; }
HRESULT CXDBlankSheetComposer::GetExtraMarkup(CXDString*) { return S_OK; }
HRESULT CXDBlankSheetComposer::BuildCanvasClose(CXDString*) { return S_OK; }
// Ready without a page, unlike the base class, because ComposeAndSend makes its own.
BOOL CXDBlankSheetComposer::IsReady() { return TRUE; }
HRESULT CXDBlankSheetComposer::ClipTo(const XDRect&) { return S_OK; }
HRESULT CXDBlankSheetComposer::WriteContentInto(IPrintWriteStream*, IFixedPage*, CXDResourceCopier*, BOOL) {
  return S_OK;
}

// The ticket is written before the page is sent, and a failure in any step keeps the page from
// being sent.
HRESULT CXDBlankSheetComposer::ComposeAndSend(IXpsDocumentConsumer* consumer) {
  if (!consumer) return E_POINTER;
  return xd_guard([&]() -> HRESULT {
    ComPtr<IFixedPage> page;
    HRESULT hr = NewSheetPage(consumer, &page);
    if (FAILED(hr)) return hr;
    if (hr = WritePageTicket(page.get(), consumer); FAILED(hr)) return hr;
    return consumer->SendFixedPage(page.get());
  });
}
