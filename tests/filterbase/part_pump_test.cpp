// The filter base and its part pump, against a scripted pipeline: the hook
// order, ending a job on a failure (the job deleted as its user through the
// real spooler), shutdowns from another thread, FilterFinished exactly once,
// the property bag's types, and the ticket parts the base writes.
#include "pipeline_fakes.h"
#include "support/test_printer.h"

#include "filter_base.h"
#include "support/temp_root.h"

#include <platform/registry.h>
#include <platform/root.h>
#include <platform/security.h>
#include <platform/spooler.h>
#include <platform/text.h>
#include <platform/unique.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <thread>

using namespace testing_support;

namespace {

constexpr char16_t kPrinter[] = u"pump test printer";

// The lowest layer of the merged tickets. Its Portrait option is what the merge test looks for on
// every page.
constexpr char kUserTicket[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<psf:PrintTicket xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\" "
    "xmlns:psk=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords\" version=\"1\">"
    "<psf:Feature name=\"psk:PageOrientation\"><psf:Option name=\"psk:Portrait\"/></psf:Feature>"
    "</psf:PrintTicket>";

// A ticket with a single feature and option, so a test can tell from one word which ticket a
// setting came from.
std::string ticket_with(const char* feature, const char* option) {
  return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                     "<psf:PrintTicket xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/"
                     "printschemaframework\" xmlns:psk=\"http://schemas.microsoft.com/windows/2003/08/printing/"
                     "printschemakeywords\" version=\"1\"><psf:Feature name=\"psk:") +
         feature + "\"><psf:Option name=\"psk:" + option + "\"/></psf:Feature></psf:PrintTicket>";
}

// A filter whose hooks a test scripts; unscripted hooks are the base's.
class ScriptedFilter final : public CXDFilterBase {
 public:
  static ComPtr<ScriptedFilter> make() { return ComPtr<ScriptedFilter>::adopt(new ScriptedFilter); }

  // The script gets the page's number, counted from 1. Any result other than S_OK returns at once,
  // so even S_FALSE keeps the page from the base and thus from the consumer's log.
  HRESULT ProcessFixedPage(IFixedPage* page) override {
    ++pages;
    if (on_page) {
      const HRESULT hr = on_page(pages, page);
      if (hr != S_OK) return hr;
    }
    return CXDFilterBase::ProcessFixedPage(page);
  }
  HRESULT ProcessFixedDocument(IFixedDocument* document) override {
    ++documents;
    return CXDFilterBase::ProcessFixedDocument(document);
  }
  // Counts the call and returns the scripted result. A failure here stands for a job that breaks
  // only after all its parts went through.
  HRESULT OnJobFinished() override {
    ++job_finished;
    return job_finished_result;
  }

  using CXDFilterBase::AbortJob;

  std::function<HRESULT(int, IFixedPage*)> on_page;
  int pages = 0;
  int documents = 0;
  int job_finished = 0;
  HRESULT job_finished_result = S_OK;

 private:
  // Constructor and destructor are private, so a filter can only be made by make() and goes away
  // through its reference count.
  ScriptedFilter() = default;
  ~ScriptedFilter() override = default;
};

// Joins a real spooler job with a fake pipeline. The job shows whether the filter deleted it, the
// consumer's log shows what was passed on, and the control records what the pipeline was told.
class PumpTest : public RootTest {
 protected:
  void SetUp() override {
    install_test_printer(kPrinter);
    fresh_job();
  }

  // A new spooler job with a new pipeline around a new filter object.
  void fresh_job() {
    // The old filter goes first, because its destructor may still tell its control that it has
    // finished, and the control is replaced below.
    filter_.reset();
    start_test_job(kPrinter, &printer_, &job_);
    auto token = platform::open_user_token(platform::current_user_name());
    ASSERT_TRUE(token);
    token_ = Unique<HANDLE, &CloseHandle>(*token);

    bag_ = ComPtr<FakeBag>::adopt(new FakeBag);
    put(u"PrinterName", Variant(std::u16string_view(kPrinter)));
    Variant id;
    // The type is part of the contract: the same number as VT_I4 is not accepted as a job id.
    id.vt = VT_UI4;
    id.ulVal = job_;
    put(u"PrintJobId", id);
    put(u"PrinterHandle", handle(printer_.get()));
    put(u"UserSecurityToken", handle(token_.get()));
    auto factory = ComPtr<FakeTicketFactory>::adopt(new FakeTicketFactory(kUserTicket));
    put(u"PerUserPrintTicket", Variant::from_unknown(factory.get()));

    provider_ = FakeProvider::make();
    consumer_ = FakeConsumer::make();
    communicator_ = ComPtr<FakeCommunicator>::adopt(
        new FakeCommunicator(ComPtr<IUnknown>(provider_.get()), ComPtr<IUnknown>(consumer_.get())));
    control_ = ComPtr<RecordingControl>::adopt(new RecordingControl);
    filter_ = ScriptedFilter::make();
  }

  // Handles travel as bare pointers in a VT_BYREF variant. printer_ and token_ remain the owners
  // and must stay open while the filter runs.
  static Variant handle(HANDLE h) {
    Variant v;
    v.vt = VT_BYREF;
    v.byref = h;
    return v;
  }
  void put(const WCHAR* name, const Variant& v) { ASSERT_EQ(bag_->AddProperty(name, &v), S_OK); }

  HRESULT initialize() { return filter_->InitializeFilter(communicator_.get(), bag_.get(), control_.get()); }
  // Initialises and pumps in one call. The pump works on the calling thread, so all hooks have run
  // when this returns.
  HRESULT run() {
    EXPECT_EQ(initialize(), S_OK);
    return filter_->StartOperation();
  }

  bool job_exists() { return test_job_exists(printer_.get(), job_); }

  ComPtr<ScriptedPart> add(unsigned answers, const char16_t* uri) {
    auto p = ScriptedPart::make(answers, uri, "<FixedPage/>");
    provider_->add(p);
    return p;
  }
  // The parts come in the order a real job has them: package, sequence, document, pages. The page
  // name holds a single digit, so at most nine pages are possible.
  void add_job(int pages) {
    add(kAnswersXpsDocument, u"/");
    add(kAnswersSequence, u"/FixedDocumentSequence.fdseq");
    add(kAnswersDocument, u"/Documents/1/FixedDocument.fdoc");
    for (int i = 1; i <= pages; ++i) {
      add(kAnswersPage, (u"/Documents/1/Pages/" + std::u16string(1, char16_t(u'0' + i)) + u".fpage").c_str());
    }
  }

  UniquePrinter printer_;
  DWORD job_ = 0;
  Unique<HANDLE, &CloseHandle> token_;
  ComPtr<FakeBag> bag_;
  ComPtr<FakeProvider> provider_;
  ComPtr<FakeConsumer> consumer_;
  ComPtr<FakeCommunicator> communicator_;
  ComPtr<RecordingControl> control_;
  // Declared last and therefore destroyed first, while the control and the other fakes it may
  // still call are alive.
  ComPtr<ScriptedFilter> filter_;
};

using Log = std::vector<std::string>;

// The plain case the others are measured against: each part is passed on once, the consumer is
// closed after the last, and the job stays in the spooler.
TEST_F(PumpTest, PassesEveryPartOnInOrder) {
  add_job(2);
  EXPECT_EQ(run(), S_OK);
  EXPECT_EQ(consumer_->log, (Log{"xpsdoc", "seq", "doc", "page", "page", "close"}));
  EXPECT_EQ(filter_->job_finished, 1);
  EXPECT_EQ(control_->finished(), 1);
  EXPECT_TRUE(job_exists());
  EXPECT_EQ(platform::com_apartment_count(), 0);  // the pump's apartment is gone again
}

// A job without parts still gets its end hook, its close and one FilterFinished.
TEST_F(PumpTest, JobWithoutPartsFinishesOnce) {
  EXPECT_EQ(run(), S_OK);
  EXPECT_EQ(consumer_->log, Log{"close"});
  EXPECT_EQ(filter_->job_finished, 1);
  EXPECT_EQ(control_->finished(), 1);
  EXPECT_TRUE(job_exists());
  filter_.reset();  // the destructor does not tell the pipeline again
  EXPECT_EQ(control_->finished(), 1);
}

// A part may answer several interfaces but goes to one hook only. The sequence is asked for before
// the document and the document before the page, so "/both" is a document and "/seqdoc" a
// sequence.
TEST_F(PumpTest, FirstAnsweredInterfaceChoosesTheHook) {
  add(kAnswersDocument | kAnswersPage, u"/both");
  add(kAnswersSequence | kAnswersDocument, u"/seqdoc");
  // A part that answers none of the interfaces is passed on as unknown, not dropped.
  add(0, u"/Unknown.bin");
  add(kAnswersPage, u"/page");
  EXPECT_EQ(run(), S_OK);
  // Two parts answer the document interface, but the second was already taken as a sequence.
  EXPECT_EQ(filter_->documents, 1);
  EXPECT_EQ(filter_->pages, 1);
  EXPECT_EQ(consumer_->log, (Log{"doc", "seq", "unknown", "page", "close"}));
}

// Only failure codes end a job. With S_FALSE on page two the run goes on, and the log shows two
// pages of three, since the script kept that page back. With a failure page three is not handled
// at all, but the consumer is still closed.
TEST_F(PumpTest, HookSuccessCodesGoOnAndFailuresEndTheJob) {
  const struct {
    const char* name;
    HRESULT page2;
    HRESULT expected;
    bool job_left;
    Log log;
  } cases[] = {
      {"S_FALSE continues", S_FALSE, S_OK, true, {"xpsdoc", "seq", "doc", "page", "page", "close"}},
      {"E_FAIL ends and deletes", E_FAIL, E_FAIL, false, {"xpsdoc", "seq", "doc", "page", "close"}},
      {"any failure code", E_OUTOFMEMORY, E_OUTOFMEMORY, false, {"xpsdoc", "seq", "doc", "page", "close"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_job();
    add_job(3);
    filter_->on_page = [&](int n, IFixedPage*) { return n == 2 ? c.page2 : S_OK; };
    EXPECT_EQ(run(), c.expected);
    EXPECT_EQ(consumer_->log, c.log);
    EXPECT_EQ(job_exists(), c.job_left);
    EXPECT_EQ(control_->finished(), 1);
    // The end hook belongs to jobs that went through. After a failed part it must not run.
    EXPECT_EQ(filter_->job_finished, SUCCEEDED(c.expected) ? 1 : 0);
    // The deletion is made as the job's user and ends there.
    EXPECT_EQ(platform::effective_user_name(), platform::current_user_name());
  }
}

// Failures outside the part hooks delete the job as well. The third fetch fails here, so just the
// package and the sequence got through.
TEST_F(PumpTest, FailingFetchOrJobEndAbortsTheJob) {
  add_job(1);
  provider_->fail_at = 3;
  provider_->failure = HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
  EXPECT_EQ(run(), HRESULT_FROM_WIN32(ERROR_INVALID_DATA));
  EXPECT_FALSE(job_exists());
  EXPECT_EQ(consumer_->log, (Log{"xpsdoc", "seq", "close"}));
  EXPECT_EQ(control_->finished(), 1);

  fresh_job();
  add_job(1);
  // All parts were handled before this failure, yet the job is still deleted and the consumer
  // closed.
  filter_->job_finished_result = E_ABORT;
  EXPECT_EQ(run(), E_ABORT);
  EXPECT_FALSE(job_exists());
  EXPECT_EQ(consumer_->log.back(), "close");
}

// FailWith stores words and gives its code back, so a hook can return it directly. The first words
// stay. If a hook fails without any, the pump names the part by its address, or the end of the job
// if that is what failed.
TEST_F(PumpTest, AFailureTellsThePipelineWhy) {
  using Words = std::vector<std::u16string>;
  const struct {
    const char* name;
    // Called for each page with its number; its result becomes the result of the page hook.
    std::function<HRESULT(ScriptedFilter&, int)> page;
    HRESULT job_end;
    // The full list expected by the pipeline, so a second message would fail the case as much as a
    // wrong one.
    Words words;
  } cases[] = {
      {"the hook's own words",
       [](ScriptedFilter& f, int n) { return n == 2 ? f.FailWith(E_FAIL, u"page two has no paper") : S_OK; }, S_OK,
       {u"page two has no paper"}},
      {"the first words stand",
       [](ScriptedFilter& f, int n) {
         if (n != 2) return S_OK;
         f.FailWith(E_FAIL, u"the first");
         return f.FailWith(E_FAIL, u"the second");
       },
       S_OK, {u"the first"}},
      {"else the part that failed", [](ScriptedFilter&, int n) { return n == 2 ? E_OUTOFMEMORY : S_OK; }, S_OK,
       {u"cannot handle the page /Documents/1/Pages/2.fpage"}},
      {"a job's end that fails", [](ScriptedFilter&, int) { return S_OK; }, E_FAIL, {u"cannot finish the job"}},
      // A job a filter ends on purpose says so by its deletion; success
      // says nothing.
      {"a job ended on purpose", [](ScriptedFilter&, int) { return S_OK; }, E_ABORT, {}},
      {"success", [](ScriptedFilter&, int) { return S_OK; }, S_OK, {}},
      {"words without a failure", [](ScriptedFilter& f, int) { return f.FailWith(S_FALSE, u"nothing"); }, S_OK,
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_job();
    add_job(3);
    filter_->on_page = [&](int n, IFixedPage*) { return c.page(*filter_, n); };
    filter_->job_finished_result = c.job_end;
    // The result is left aside on purpose, since some cases succeed and others fail; only the
    // words and the single finish count.
    run();
    EXPECT_EQ(control_->shutdown_words, c.words);
    EXPECT_EQ(control_->finished(), 1);
  }
}

// When the deletion fails, the run must still return the hook's E_FAIL and not the error of the
// deletion, and FilterFinished must still be sent.
TEST_F(PumpTest, FailedDeletionStillReportsTheFailure) {
  add_job(2);
  // The job is gone before the filter tries to delete it.
  ASSERT_TRUE(SetJobW(printer_.get(), job_, 0, nullptr, JOB_CONTROL_DELETE));
  filter_->on_page = [](int, IFixedPage*) { return E_FAIL; };
  EXPECT_EQ(run(), E_FAIL);
  EXPECT_EQ(control_->finished(), 1);
}

// Deleting a job needs its id, the printer and the user's token, each under its exact variant
// type. If one is missing or has another type the job stays, but the failure is reported all the
// same.
TEST_F(PumpTest, MissingOrMistypedJobPropertiesLeaveTheJob) {
  const struct {
    const char* name;
    const WCHAR* property;
    bool remove;
    VARTYPE vt;
  } cases[] = {
      {"no user token", u"UserSecurityToken", true, VT_EMPTY},
      {"user token as a number", u"UserSecurityToken", false, VT_UI4},
      {"no printer handle", u"PrinterHandle", true, VT_EMPTY},
      {"printer handle as a number", u"PrinterHandle", false, VT_I4},
      {"job id as a handle", u"PrintJobId", false, VT_BYREF},
      {"job id signed", u"PrintJobId", false, VT_I4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_job();
    if (c.remove) {
      ASSERT_TRUE(bag_->DeleteProperty(c.property));
    } else {
      Variant v;
      v.vt = c.vt;
      // The last case holds the real job number and is wrong in its type alone, which shows that
      // the type is checked and not just the value.
      v.llVal = c.vt == VT_BYREF ? reinterpret_cast<LONGLONG>(printer_.get()) : LONGLONG(job_);
      put(c.property, v);
    }
    add_job(1);
    filter_->on_page = [](int, IFixedPage*) { return E_FAIL; };
    EXPECT_EQ(run(), E_FAIL);
    EXPECT_TRUE(job_exists());
    EXPECT_EQ(control_->finished(), 1);
    // AbortJob returns the code it was given even when it cannot delete anything.
    EXPECT_EQ(filter_->AbortJob(E_ACCESSDENIED), E_ACCESSDENIED);
    EXPECT_TRUE(job_exists());
  }
}

// A shutdown is no failure: the run returns S_OK and the job stays. This holds even when the end
// hook answers E_FAIL, which is why both results are tried.
TEST_F(PumpTest, ShutdownFromAnotherThreadStopsBeforeTheNextPart) {
  for (HRESULT job_end : {S_OK, E_FAIL}) {
    SCOPED_TRACE(job_end);
    fresh_job();
    add_job(3);
    filter_->job_finished_result = job_end;
    std::thread::id shutdown_thread;
    filter_->on_page = [&](int n, IFixedPage*) {
      if (n == 1) {
        // The thread is joined inside the hook, so the shutdown completes while page one is still
        // being handled. If ShutdownOperation waited for the pump to stop, the two would block
        // each other.
        std::thread t([&] {
          shutdown_thread = std::this_thread::get_id();
          EXPECT_EQ(filter_->ShutdownOperation(), S_OK);
        });
        t.join();
      }
      return S_OK;
    };
    EXPECT_EQ(run(), S_OK);
    // The page being handled when the shutdown came is finished; the next
    // one fetched is not handed on.
    EXPECT_EQ(filter_->pages, 1);
    EXPECT_EQ(consumer_->log, (Log{"xpsdoc", "seq", "doc", "page", "close"}));
    // Package, sequence, document, page one and page two make five. The pump notices the shutdown
    // only after it has fetched page two, which it then drops.
    EXPECT_EQ(provider_->fetches, 5);
    EXPECT_EQ(filter_->job_finished, 1);
    EXPECT_TRUE(job_exists());
    ASSERT_EQ(control_->finished(), 1);
    // The pipeline is told on the thread that asked for the shutdown, not later by the pump, and
    // the pump must not tell it again.
    EXPECT_EQ(control_->finished_threads[0], shutdown_thread);
    EXPECT_TRUE(filter_->finished());
  }
}

// The shutdown comes during page one, the fourth part. The fifth fetch then fails, as it may once
// a queue is being torn down. After a shutdown such an error must not delete the job, while the
// same kind of failure without one does.
TEST_F(PumpTest, AbortedQueueAfterShutdownIsNoFailure) {
  add_job(2);
  provider_->fail_at = 5;
  provider_->failure = HRESULT_FROM_WIN32(ERROR_PRINT_CANCELLED);
  filter_->on_page = [&](int, IFixedPage*) {
    // Called from within the hook on the pump's own thread, so it must not wait for the pump here
    // either.
    filter_->ShutdownOperation();
    return S_OK;
  };
  EXPECT_EQ(run(), S_OK);
  EXPECT_TRUE(job_exists());
  EXPECT_EQ(control_->finished(), 1);
  EXPECT_EQ(consumer_->log.back(), "close");
}

// Before initialisation there is no control to tell, so the shutdown succeeds without marking the
// filter finished. Marking it would lose the one message the pipeline has to get later.
TEST_F(PumpTest, ShutdownAndStartBeforeInitialize) {
  EXPECT_EQ(filter_->ShutdownOperation(), S_OK);
  EXPECT_FALSE(filter_->finished());
  EXPECT_EQ(filter_->StartOperation(), E_PENDING);
  EXPECT_FALSE(filter_->finished());
  // Initialised later, the filter still tells the pipeline once.
  EXPECT_EQ(initialize(), S_OK);
  // The filter never ran, so its destructor sends the message.
  filter_.reset();
  EXPECT_EQ(control_->finished(), 1);
}

// A refused initialisation asks the pipeline to shut down only through a control taken over
// earlier. The first call has none and can only return the error; the third uses the one held
// since the second.
TEST_F(PumpTest, InitializeWithNullArguments) {
  EXPECT_EQ(filter_->InitializeFilter(nullptr, bag_.get(), control_.get()), E_POINTER);
  EXPECT_TRUE(control_->shutdown_reasons.empty());  // no control held yet
  EXPECT_EQ(initialize(), S_OK);
  EXPECT_EQ(filter_->InitializeFilter(communicator_.get(), nullptr, control_.get()), E_POINTER);
  EXPECT_EQ(control_->shutdown_reasons, std::vector<HRESULT>{E_POINTER});
  // What was held stays: the job still runs.
  add_job(1);
  // The refused call must not have replaced or dropped the communicator, the bag or the control.
  EXPECT_EQ(filter_->StartOperation(), S_OK);
}

// These failures come before the first part is fetched. The job stays and the consumer is not
// closed, in contrast to a failure while pumping, but FilterFinished is still sent once.
TEST_F(PumpTest, SetupFailuresNeitherDeleteNorClose) {
  const struct {
    const char* name;
    // Runs after fresh_job, so that it changes the fakes of its own case and not those of the one
    // before.
    std::function<void()> arrange;
    HRESULT expected;
  } cases[] = {
      {"reader refused", [this] { communicator_->fail_reader = E_ACCESSDENIED; }, E_ACCESSDENIED},
      {"no user ticket", [this] { bag_->DeleteProperty(u"PerUserPrintTicket"); }, E_ELEMENT_NOT_FOUND},
      {"user ticket as text",
       [this] { put(u"PerUserPrintTicket", Variant(std::u16string_view(u"<PrintTicket/>"))); },
       DISP_E_TYPEMISMATCH},
      {"printer name as a number", [this] { put(u"PrinterName", Variant::from_long(7)); },
       DISP_E_TYPEMISMATCH},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_job();
    add_job(1);
    c.arrange();
    EXPECT_EQ(run(), c.expected);
    EXPECT_TRUE(consumer_->log.empty());
    EXPECT_TRUE(job_exists());
    EXPECT_EQ(control_->finished(), 1);
  }
}

// Here the communicator does hand out a reader, but it is of no use. Unlike a refused reader this
// ends the job, which is deleted.
TEST_F(PumpTest, ReaderThatIsNoProviderEndsTheJob) {
  // The writer handed out as reader: it answers no IXpsDocumentProvider.
  communicator_ = ComPtr<FakeCommunicator>::adopt(
      new FakeCommunicator(ComPtr<IUnknown>(consumer_.get()), ComPtr<IUnknown>(consumer_.get())));
  EXPECT_EQ(run(), E_FAIL);
  EXPECT_FALSE(job_exists());
  EXPECT_EQ(control_->finished(), 1);
}

// Tickets are laid over each other from user to job, document and page. Each layer sets a
// different feature, so the text of a result shows which layers reached it. Page settings pass
// down from every layer, while a document setting is left out of the page's ticket.
TEST_F(PumpTest, PageTicketMergedOverDocumentJobAndUser) {
  auto seq = add(kAnswersSequence, u"/FixedDocumentSequence.fdseq");
  seq->print_ticket =
      ScriptedPart::ticket(u"/Job_PT.xml", ticket_with("PageOutputColor", "Monochrome"));
  auto doc = add(kAnswersDocument, u"/Documents/1/FixedDocument.fdoc");
  doc->print_ticket = ScriptedPart::ticket(u"/Documents/1/Doc_PT.xml", ticket_with("DocumentCollate", "Collated"));
  auto first = add(kAnswersPage, u"/Documents/1/Pages/1.fpage");
  first->print_ticket = ScriptedPart::ticket(u"/Documents/1/Pages/1_PT.xml", ticket_with("PageMediaSize", "ISOA4"));
  add(kAnswersPage, u"/Documents/1/Pages/2.fpage");
  std::vector<std::u16string> page_tickets;
  std::u16string document_ticket;
  // What a filter does to read a page's settings.
  filter_->on_page = [&](int, IFixedPage* page) {
    // The page's ticket has to be merged before the page scope is read, or that scope would not
    // hold this page's settings.
    HRESULT hr = filter_->ticket_manager().MergePageTicket(page);
    if (FAILED(hr)) return hr;
    xml::Document ticket;
    hr = filter_->ticket_manager().GetTicket(kPrintTicketScopePage, &ticket);
    if (FAILED(hr)) return hr;
    page_tickets.push_back(ticket.documentElement().xml());
    xml::Document doc_ticket;
    hr = filter_->ticket_manager().GetTicket(kPrintTicketScopeDocument, &doc_ticket);
    // Overwritten for each page, so the checks below see the document ticket as it was after both
    // merges.
    document_ticket = doc_ticket.documentElement().xml();
    return hr;
  };
  EXPECT_EQ(run(), S_OK);
  ASSERT_EQ(page_tickets.size(), 2u);
  // Page settings of the user's and the job's tickets reach every page.
  for (const char16_t* wanted : {u"psk:Portrait", u"psk:Monochrome"}) {
    EXPECT_NE(page_tickets[0].find(wanted), std::u16string::npos) << platform::to_utf8(wanted);
    EXPECT_NE(page_tickets[1].find(wanted), std::u16string::npos) << platform::to_utf8(wanted);
    EXPECT_NE(document_ticket.find(wanted), std::u16string::npos) << platform::to_utf8(wanted);
  }
  // A document setting stays at the document scope.
  EXPECT_NE(document_ticket.find(u"psk:Collated"), std::u16string::npos);
  EXPECT_EQ(page_tickets[0].find(u"psk:Collated"), std::u16string::npos);
  // The first page's own setting stays with it.
  EXPECT_NE(page_tickets[0].find(u"psk:ISOA4"), std::u16string::npos);
  // Page two has no ticket. If it kept A4, its merge would have started from page one's result and
  // not from the document's.
  EXPECT_EQ(page_tickets[1].find(u"psk:ISOA4"), std::u16string::npos);
  EXPECT_EQ(document_ticket.find(u"psk:ISOA4"), std::u16string::npos);
}

// The document's ticket is read before the document is passed on, so broken markup stops the job
// with nothing sent but the close.
TEST_F(PumpTest, BrokenDocumentTicketEndsTheJob) {
  auto doc = add(kAnswersDocument, u"/Documents/1/FixedDocument.fdoc");
  doc->print_ticket = ScriptedPart::ticket(u"/Documents/1/Doc_PT.xml", "<psf:PrintTicket");
  add(kAnswersPage, u"/Documents/1/Pages/1.fpage");
  EXPECT_TRUE(FAILED(run()));
  EXPECT_EQ(consumer_->log, Log{"close"});
  EXPECT_FALSE(job_exists());
}

TEST_F(PumpTest, WritesTicketParts) {
  add_job(0);
  // The run gives the filter its pipeline objects, which it needs to make the ticket parts below.
  ASSERT_EQ(run(), S_OK);
  xml::Document ticket = xml::Document::create();
  ASSERT_TRUE(ticket.loadXML(platform::to_utf16(ticket_with("PageMediaSize", "ISOA5"))));
  auto page = ScriptedPart::make(kAnswersPage, u"/p.fpage");
  auto doc = ScriptedPart::make(kAnswersDocument, u"/d.fdoc");

  EXPECT_EQ(filter_->SetPagePrintTicket(ticket, u"", page.get()), E_INVALIDARG);
  EXPECT_EQ(filter_->SetPagePrintTicket(ticket, nullptr, page.get()), E_INVALIDARG);
  // A default document holds no XML at all, unlike one made by create(), and is refused as a null
  // pointer would be.
  EXPECT_EQ(filter_->SetPagePrintTicket(xml::Document(), u"/t.xml", page.get()), E_POINTER);
  EXPECT_EQ(filter_->SetPagePrintTicket(ticket, u"/t.xml", nullptr), E_POINTER);
  EXPECT_EQ(consumer_->new_parts, 0);

  ASSERT_EQ(filter_->SetPagePrintTicket(ticket, u"/Documents/1/Pages/p_PT.xml", page.get()), S_OK);
  ASSERT_TRUE(page->print_ticket);
  EXPECT_EQ(page->print_ticket->uri, u"/Documents/1/Pages/p_PT.xml");
  EXPECT_TRUE(page->print_ticket->written->closed);
  const std::string text = page->print_ticket->text();
  // Searching backwards from position 0 can match only at the start, so this tests the beginning
  // of the text.
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?><psf:PrintTicket", 0), 0u) << text;
  EXPECT_NE(text.find("psk:ISOA5"), std::string::npos);

  // The cast picks the document interface, since the scripted part can be used as several kinds of
  // part.
  ASSERT_EQ(filter_->SetContainerPrintTicket(ticket, u"/d_PT.xml", static_cast<IFixedDocument*>(doc.get())), S_OK);
  EXPECT_TRUE(doc->print_ticket);

  // A stream that fails: the part is not attached, the stream still closed.
  consumer_->write_failure = STG_E_MEDIUMFULL;
  auto other = ScriptedPart::make(kAnswersPage, u"/q.fpage");
  EXPECT_EQ(filter_->SetPagePrintTicket(ticket, u"/q_PT.xml", other.get()), STG_E_MEDIUMFULL);
  EXPECT_FALSE(other->print_ticket);
  EXPECT_TRUE(consumer_->made.back()->written->closed);
}

// The names are cleared whether or not the page could be sent, so a caller cannot carry the names
// of one page over to the next.
TEST_F(PumpTest, SendPageAndClearNames) {
  add_job(0);
  ASSERT_EQ(run(), S_OK);
  std::vector<CXDString> names(2);
  names[0].Assign(u"/a");
  names[1].Assign(u"/b");
  EXPECT_EQ(filter_->SendPageAndClearNames(nullptr, names), E_POINTER);
  EXPECT_TRUE(names.empty());
  names.resize(1);
  names[0].Assign(u"/c");
  auto page = ScriptedPart::make(kAnswersPage, u"/p.fpage");
  EXPECT_EQ(filter_->SendPageAndClearNames(page.get(), names), S_OK);
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(consumer_->log.back(), "page");
}

}  // namespace
