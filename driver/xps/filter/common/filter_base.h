// The base of every filter class: StartOperation pulls each part of the job
// from the document provider, hands it to the hook for its kind and, through
// the hooks' defaults, sends it on unchanged to the consumer. A filter class
// overrides only the hooks it needs.
//
// Hooks run on the pipeline thread that runs StartOperation, inside its
// single-threaded apartment. A hook's failure (any negative HRESULT) ends the
// job: the print job is deleted as the submitting user, the consumer is
// closed and StartOperation returns that failure. A hook that wants the job
// to go on despite a failed step returns a success code (S_FALSE included).
// Hooks catch their own CXDException. A hook that knows why it fails says
// so with FailWith; otherwise the job's message names the part that failed.
//
// The job and document PrintTickets are recorded in the ticket manager as
// their parts pass; a hook that needs a page's settings asks the manager for
// the page's ticket merged over them.
#pragma once

#include <platform/comptr.h>
#include <platform/xml_dom.h>
#include <platform/xps.h>

#include <vector>

#include "pipeline_filter.h"
#include "resource_parts.h"
#include "xd_string.h"

class CXDFilterBase : public CXDPipelineFilter {
 public:
  // The part pump. Returns the first failure that ended the job (the job then
  // deleted unless the pipeline had shut the filter down, which gives S_OK),
  // or the success code of OnJobFinished.
  HRESULT STDMETHODCALLTYPE StartOperation() override;

  // Part hooks; the defaults send the part on (E_POINTER for null). The
  // sequence and document defaults record the part's ticket first.
  virtual HRESULT ProcessFixedPage(IFixedPage* page);
  virtual HRESULT ProcessFixedDocument(IFixedDocument* document);
  virtual HRESULT ProcessFixedDocumentSequence(IFixedDocumentSequence* sequence);
  virtual HRESULT ProcessXpsDocument(IXpsDocument* document);
  // After the last part (also after a shutdown stopped the loop); S_OK.
  virtual HRESULT OnJobFinished();
  // Takes the provider and consumer from the communicator.
  virtual HRESULT OpenDocumentIO();
  // Writes ticket as a new PrintTicket part named part_name and attaches it
  // to the target. E_POINTER for an empty ticket or a null target,
  // E_INVALIDARG for an empty name (before any part is made).
  virtual HRESULT SetPagePrintTicket(const xml::Document& ticket, const WCHAR* part_name, IFixedPage* page);
  virtual HRESULT SetContainerPrintTicket(const xml::Document& ticket, const WCHAR* part_name,
                                          IFixedDocument* document);
  virtual HRESULT SetContainerPrintTicket(const xml::Document& ticket, const WCHAR* part_name,
                                          IFixedDocumentSequence* sequence);
  // Deletes the print job as the submitting user; returns cause, the failure
  // that ends the job (E_FAIL if cause is not a failure).
  virtual HRESULT AbortJob(HRESULT cause);
  // Empties names, then sends page as ProcessFixedPage does.
  virtual HRESULT SendPageAndClearNames(IFixedPage* page, std::vector<CXDString>& names);

 protected:
  CXDFilterBase() = default;
  ~CXDFilterBase() override = default;

  // Loads the user's default ticket from the property bag into the manager.
  HRESULT LoadUserPrintTicket();
  // The start of StartOperation: the thread's apartment (*apartment says
  // whether it was entered), the job's reader and writer, the user's
  // ticket. The first failure.
  HRESULT StartJobIO(bool* apartment);
  // A part's hook failed with hr: unless the filter gave its own words, the
  // part is named as the cause. Returns hr.
  HRESULT NotePartFailure(IUnknown* part, HRESULT hr);
  // The sequence's ticket merged into the job scope, and the job's ticket
  // (the manager's; see CXDPrintTicketManager::GetTicket): the first failure.
  HRESULT MergeJobTicket(IFixedDocumentSequence* sequence, xml::Document* job);
  // The same, and whether the job's Devmode property (such as
  // "ZQdmOverlay") leaves the feature to the printer: the first failure.
  HRESULT MergeJobTicketForFeature(IFixedDocumentSequence* sequence, const WCHAR* property, xml::Document* job,
                                   bool* printer);

  IXpsDocumentConsumer* consumer() const { return consumer_.get(); }
  // The resource parts this filter made for the job, released with it.
  NamedPartMap& part_map() { return part_map_; }

  ComPtr<IXpsDocumentProvider> provider_;
  ComPtr<IXpsDocumentConsumer> consumer_;
  NamedPartMap part_map_;

 private:
  HRESULT pump_parts();
  HRESULT dispatch(IUnknown* part);
  template <class Target>
  HRESULT write_ticket(const xml::Document& ticket, const WCHAR* part_name, Target* target);
};
