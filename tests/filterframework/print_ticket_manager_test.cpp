/*
 * Exercises the chain of tickets that the manager keeps: the user's ticket, then job, document and
 * page, each derived from the wider one and merged with a part's own ticket where there is one.
 * Fake sequences, documents and pages supply those tickets, or a chosen error, through
 * GetPrintTicket. A test normally loads the user ticket first and then goes from sequence to
 * document to page, since merging needs the wider ticket to exist. Two kinds of comparison are
 * used: canonical_xml shows that contents agree, while == on documents shows that two handles
 * share one DOM, and so that no new merge took place.
 */
#include "print_ticket_manager.h"
#include "ticket_reading.h"

#include <gtest/gtest.h>

#include <string>

#include "canonical_xml.h"
#include "fake_part_streams.h"
#include "ticket_streams.h"

namespace {

namespace fs = std::filesystem;
using testing_support::canonical_xml;
using testing_support::FakeCom;
using testing_support::FakeReadStream;
using FakeTicket = testing_support::FakePartOf<IPartPrintTicket>;
using testing_support::read_text_file;

const fs::path kTickets = fs::path(PRINTHOST_SOURCE_DIR) / "tests/fixtures/printticket";

std::string user_ticket_text() {
  return read_text_file(kTickets / "standard.xml");
}

// A ticket of the framework and keyword namespaces holding the given body.
std::string ticket_text(const std::string& body) {
  // Only psf and psk are declared, so a body using another prefix would not parse with namespaces.
  return "<psf:PrintTicket "
         "xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\" "
         "xmlns:psk=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords\">" +
         body + "</psf:PrintTicket>";
}

// Takes both names without prefix and adds psk: to each. Nothing is escaped, so they must hold no
// markup characters.
std::string feature(const std::string& name, const std::string& option) {
  return "<psf:Feature name=\"psk:" + name + "\"><psf:Option name=\"psk:" + option +
         "\"/></psf:Feature>";
}

xml::Document dom_of(const std::string& text) {
  auto doc = xml::Document::create();
  // EXPECT rather than ASSERT: an ASSERT returns without a value, which only a void function
  // allows.
  EXPECT_TRUE(doc.load(std::span(reinterpret_cast<const std::byte*>(text.data()), text.size())));
  return doc;
}

// The Option that the ticket selects for the keyword Feature name, or "-".
std::string option_of(const xml::Document& ticket, const std::string& name) {
  // Copying the handle gives one that is not const onto the same DOM. Setting the property affects
  // how queries read prefixes, not the ticket's content.
  auto doc = ticket;
  auto set = doc.setProperty(u"SelectionNamespaces",
                             u"xmlns:psf='http://schemas.microsoft.com/windows/2003/08/printing/"
                             u"printschemaframework'");
  EXPECT_TRUE(set);
  // Only Features directly under the root are looked at, so a nested sub-feature of the same name
  // is not found.
  const std::u16string path =
      u"/psf:PrintTicket/psf:Feature[@name='psk:" + platform::to_utf16(name) + u"']/psf:Option";
  auto option = doc.selectSingleNode(path);
  if (!option || !*option) return "-";
  const auto value = option->getAttribute(u"name");
  // An Option without a name gives an empty string, which stays distinct from the "-" for no
  // Option at all.
  return value ? platform::to_utf8(*value) : "";
}

// The parts' side of GetPrintTicket: the part's own ticket, or a failure
// (E_ELEMENT_NOT_FOUND: the part has none).
struct OwnTicket {
  ComPtr<FakeTicket> ticket;
  HRESULT error = S_OK;

  HRESULT get(IPartPrintTicket** out) const {
    *out = nullptr;
    // The error is checked after *out has been cleared, so the caller finds null on failure and
    // not an old pointer.
    if (error != S_OK) return error;
    *out = ticket.get();
    // The caller receives a reference of its own to release, while the OwnTicket keeps its own
    // through ComPtr.
    if (*out) (*out)->AddRef();
    return S_OK;
  }
};

OwnTicket own(const std::string& text) {
  return {FakeTicket::make(text), S_OK};
}
// This code alone means that a part has no ticket, which is a normal case. Other errors stand for
// a ticket that could not be read, and the manager passes them on.
const OwnTicket kNoTicket{nullptr, E_ELEMENT_NOT_FOUND};

// One template serves the sequence and the document because their interfaces need the same three
// methods. Those the manager should not call here answer E_NOTIMPL.
template <class I>
class FakeContainer final : public FakeCom<I> {
 public:
  static ComPtr<FakeContainer> make(OwnTicket t) {
    return ComPtr<FakeContainer>::adopt(new FakeContainer(std::move(t)));
  }
  HRESULT STDMETHODCALLTYPE GetUri(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetPrintTicket(IPartPrintTicket** out) override { return own_.get(out); }
  HRESULT STDMETHODCALLTYPE SetPrintTicket(IPartPrintTicket*) override { return E_NOTIMPL; }

 private:
  explicit FakeContainer(OwnTicket t) : own_(std::move(t)) {}
  OwnTicket own_;
};
using FakeSequence = FakeContainer<IFixedDocumentSequence>;
using FakeDocument = FakeContainer<IFixedDocument>;

// A class of its own because IFixedPage has many more methods to implement. GetPrintTicket is the
// only one that does any work.
class FakePage final : public FakeCom<IFixedPage> {
 public:
  static ComPtr<FakePage> make(OwnTicket t) {
    return ComPtr<FakePage>::adopt(new FakePage(std::move(t)));
  }
  HRESULT STDMETHODCALLTYPE GetUri(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetStream(IPrintReadStream**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetPartCompression(EXpsCompressionOptions*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetPartCompression(EXpsCompressionOptions) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetPrintTicket(IPartPrintTicket** out) override { return own_.get(out); }
  HRESULT STDMETHODCALLTYPE GetPagePart(const WCHAR*, IUnknown**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetWriteStream(IPrintWriteStream**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetPrintTicket(IPartPrintTicket*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetPagePart(IUnknown*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DeleteResource(IUnknown*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetXpsPartIterator(IXpsPartIterator**) override { return E_NOTIMPL; }

 private:
  explicit FakePage(OwnTicket t) : own_(std::move(t)) {}
  OwnTicket own_;
};

class PrintTicketManager : public testing::Test {
 protected:
  // An ASSERT that fails in here leaves only this helper; the calling test goes on with its next
  // line.
  void load_user(const std::string& text = user_ticket_text()) {
    // The temporary ComPtr lives until the end of the whole expression, so the stream stays valid
    // for the entire call.
    ASSERT_EQ(manager.LoadUserTicket(FakeReadStream::make(text).get(), u"tarvin 6275"), S_OK);
  }
  xml::Document ticket(int32_t scope) {
    xml::Document doc;
    // GetTicket derives a scope that has no ticket yet from the wider ones, so tests can ask for a
    // page without merging one first.
    EXPECT_EQ(manager.GetTicket(scope, &doc), S_OK);
    return doc;
  }

  CXDPrintTicketManager manager;
};

TEST_F(PrintTicketManager, PartsWithoutTicketsShareTheWiderTicket) {
  load_user();
  ASSERT_EQ(manager.MergeSequenceTicket(FakeSequence::make(kNoTicket).get()), S_OK);
  ASSERT_EQ(manager.MergeDocumentTicket(FakeDocument::make(kNoTicket).get()), S_OK);
  ASSERT_EQ(manager.MergePageTicket(FakePage::make(kNoTicket).get()), S_OK);
  const std::string user = canonical_xml(manager.user_ticket());
  xml::Document page = ticket(kPrintTicketScopePage);
  xml::Document document = ticket(kPrintTicketScopeDocument);
  xml::Document job = ticket(kPrintTicketScopeJob);
  // Equal content comes first; the identity checks below then show that it is not merely equal but
  // the same DOM.
  for (const xml::Document* t : {&page, &document, &job}) EXPECT_EQ(canonical_xml(*t), user);

  // No merge and no copy: the page has its document's DOM, the document the
  // job's, the job the user's; so does the next page without a ticket.
  EXPECT_TRUE(page == document);
  EXPECT_TRUE(document == job);
  EXPECT_TRUE(job == manager.user_ticket());
  ASSERT_EQ(manager.MergePageTicket(FakePage::make(kNoTicket).get()), S_OK);
  EXPECT_TRUE(ticket(kPrintTicketScopePage) == page);

  // A copy is a DOM of its own.
  xml::Document copy;
  ASSERT_EQ(manager.CopyTicket(page, &copy), S_OK);
  EXPECT_FALSE(copy == page);
  // Changing the copy is the real proof of independence: on a shared DOM the missing child would
  // show up in the page and user tickets too.
  ASSERT_TRUE(copy.documentElement().removeChild(copy.documentElement().firstChild()));
  EXPECT_NE(canonical_xml(copy), user);
  EXPECT_EQ(canonical_xml(ticket(kPrintTicketScopePage)), user);
  EXPECT_EQ(canonical_xml(manager.user_ticket()), user);
}

TEST_F(PrintTicketManager, APartBringingTheTicketMergedBeforeGetsThatMergeAgain) {
  load_user();
  ASSERT_EQ(manager.MergeSequenceTicket(FakeSequence::make(kNoTicket).get()), S_OK);
  ASSERT_EQ(manager.MergeDocumentTicket(FakeDocument::make(kNoTicket).get()), S_OK);
  const std::string a3 = ticket_text(feature("PageMediaSize", "ISOA3"));
  // Each page has a part of its own, with the same ticket in it.
  ASSERT_EQ(manager.MergePageTicket(FakePage::make(own(a3)).get()), S_OK);
  const xml::Document first = ticket(kPrintTicketScopePage);
  EXPECT_EQ(option_of(first, "PageMediaSize"), "psk:ISOA3");
  ASSERT_EQ(manager.MergePageTicket(FakePage::make(own(a3)).get()), S_OK);
  // The two parts are different objects with equal content, so the reuse cannot rest on the part's
  // identity.
  EXPECT_TRUE(ticket(kPrintTicketScopePage) == first);

  // Another ticket, or the same one over another document ticket, merges.
  ASSERT_EQ(manager.MergePageTicket(FakePage::make(own(ticket_text(feature("PageMediaSize", "ISOA5")))).get()),
            S_OK);
  EXPECT_EQ(option_of(ticket(kPrintTicketScopePage), "PageMediaSize"), "psk:ISOA5");
  ASSERT_EQ(manager.MergePageTicket(FakePage::make(own(a3)).get()), S_OK);
  const xml::Document again = ticket(kPrintTicketScopePage);
  // The same ISOA3 ticket was merged before, but ISOA5 came in between. Only the latest merge is
  // kept for reuse, so this one is done anew, with the same setting as its result.
  EXPECT_FALSE(again == first);
  EXPECT_EQ(option_of(again, "PageMediaSize"), "psk:ISOA3");
  ASSERT_EQ(manager.MergeDocumentTicket(
                FakeDocument::make(own(ticket_text(feature("PageOrientation", "Landscape")))).get()),
            S_OK);
  ASSERT_EQ(manager.MergePageTicket(FakePage::make(own(a3)).get()), S_OK);
  const xml::Document landscape = ticket(kPrintTicketScopePage);
  // The part's ticket is unchanged, but the document ticket beneath it is new. Reusing the earlier
  // page here would lose the Landscape setting.
  EXPECT_FALSE(landscape == again);
  EXPECT_EQ(option_of(landscape, "PageOrientation"), "psk:Landscape");
  EXPECT_EQ(option_of(landscape, "PageMediaSize"), "psk:ISOA3");

  // A merge given a ticket leaves it as it was.
  const xml::Document delta = dom_of(ticket_text(feature("PageMediaSize", "ISOA4")));
  const std::string before = canonical_xml(delta);
  ASSERT_EQ(manager.MergeIntoScope(kPrintTicketScopePage, delta), S_OK);
  EXPECT_EQ(canonical_xml(delta), before);
  // The page gets a DOM of its own, not the one passed in, so later changes to either cannot reach
  // the other.
  EXPECT_FALSE(ticket(kPrintTicketScopePage) == delta);
}

TEST_F(PrintTicketManager, AFilterReadsEachDistinctTicketOnce) {
  load_user();
  ASSERT_EQ(manager.MergeSequenceTicket(FakeSequence::make(kNoTicket).get()), S_OK);
  ASSERT_EQ(manager.MergeDocumentTicket(FakeDocument::make(kNoTicket).get()), S_OK);
  CXDTicketReading<std::string, int> reading;
  int reads = 0;
  // Plays the part of a filter for one page: it merges the page's ticket, then asks the reading
  // for a value that depends on the ticket and on key.
  const auto page = [&](OwnTicket own, int key = 600) {
    EXPECT_EQ(manager.MergePageTicket(FakePage::make(std::move(own)).get()), S_OK);
    std::string* orientation = nullptr;
    EXPECT_EQ(reading.get(ticket(kPrintTicketScopePage), key,
                          [&](std::string* out) {
                            // Runs only when the reading has no stored value for this ticket and
                            // key, so the counter tells how often the ticket was really read.
                            ++reads;
                            *out = option_of(ticket(kPrintTicketScopePage), "PageOrientation");
                            return S_OK;
                          },
                          &orientation),
              S_OK);
    // The pointer leads to a value that reading keeps, so the string is copied out before a later
    // get can replace it.
    return *orientation;
  };
  // Pages without tickets, and pages that each bring the same ticket.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(page(kNoTicket), "psk:Portrait");
  // One read for three pages: without tickets of their own they all share the document's DOM.
  EXPECT_EQ(reads, 1);
  const std::string landscape = ticket_text(feature("PageOrientation", "Landscape"));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(page(own(landscape)), "psk:Landscape");
  // One more read for three new parts. The manager hands out its previous merge for equal tickets,
  // and so the reading sees the same DOM each time.
  EXPECT_EQ(reads, 2);
  // What else the reading depends on counts too.
  EXPECT_EQ(page(own(landscape), 1200), "psk:Landscape");
  EXPECT_EQ(reads, 3);
  EXPECT_EQ(page(kNoTicket), "psk:Portrait");
  // This DOM was already read with the same key at the start, but the count still rises from 3 to
  // 4: only the latest reading is remembered.
  EXPECT_EQ(reads, 4);
}

TEST_F(PrintTicketManager, ASequenceTicketReachesEveryPage) {
  load_user();
  ASSERT_EQ(manager.MergeSequenceTicket(
                FakeSequence::make(own(ticket_text(feature("JobStapleAllDocuments", "StapleTopLeft"))))
                    .get()),
            S_OK);
  ASSERT_EQ(manager.MergeDocumentTicket(FakeDocument::make(kNoTicket).get()), S_OK);
  // Two pages, because the sequence's setting has to last beyond the first one.
  for (int page = 0; page < 2; ++page) {
    ASSERT_EQ(manager.MergePageTicket(FakePage::make(kNoTicket).get()), S_OK);
    EXPECT_EQ(option_of(ticket(kPrintTicketScopePage), "JobStapleAllDocuments"),
              "psk:StapleTopLeft");
    // The Portrait of the user's ticket is still there, so the sequence ticket was merged into it
    // and did not replace it.
    EXPECT_EQ(option_of(ticket(kPrintTicketScopePage), "PageOrientation"), "psk:Portrait");
  }
}

TEST_F(PrintTicketManager, APartWithoutTicketDerivesItsScopesAgain) {
  load_user();
  ASSERT_EQ(manager.MergeSequenceTicket(FakeSequence::make(kNoTicket).get()), S_OK);
  ASSERT_EQ(manager.MergeDocumentTicket(
                FakeDocument::make(own(ticket_text(feature("PageOrientation", "Landscape")))).get()),
            S_OK);
  ASSERT_EQ(manager.MergePageTicket(
                FakePage::make(own(ticket_text(feature("PageMediaSize", "ISOA3")))).get()),
            S_OK);
  EXPECT_EQ(option_of(ticket(kPrintTicketScopePage), "PageOrientation"), "psk:Landscape");

  // A page whose ticket cannot be had leaves everything as it was.
  EXPECT_EQ(manager.MergePageTicket(FakePage::make({nullptr, STG_E_ACCESSDENIED}).get()),
            STG_E_ACCESSDENIED);
  // Had the access error been taken for a missing ticket, the page would have fallen back to the
  // document's ISOA4.
  EXPECT_EQ(option_of(ticket(kPrintTicketScopePage), "PageMediaSize"), "psk:ISOA3");

  // A new sequence without a ticket drops the document and page tickets.
  ASSERT_EQ(manager.MergeSequenceTicket(FakeSequence::make(kNoTicket).get()), S_OK);
  // Neither a document nor a page was merged after the new sequence, so both scopes are derived
  // again. Portrait and ISOA4 are the user's own settings.
  EXPECT_EQ(option_of(ticket(kPrintTicketScopePage), "PageOrientation"), "psk:Portrait");
  EXPECT_EQ(option_of(ticket(kPrintTicketScopePage), "PageMediaSize"), "psk:ISOA4");

  EXPECT_EQ(manager.MergeSequenceTicket(nullptr), E_POINTER);
  EXPECT_EQ(manager.MergeDocumentTicket(nullptr), E_POINTER);
  EXPECT_EQ(manager.MergePageTicket(nullptr), E_POINTER);
}

TEST_F(PrintTicketManager, EachScopeMergesOverTheWiderOne) {
  load_user();
  // The order matters: each merge starts from the next wider ticket, so the job has to be ready
  // before the document and the document before the page.
  ASSERT_EQ(manager.MergeIntoScope(kPrintTicketScopeJob,
                                   dom_of(ticket_text(feature("PageOrientation", "Landscape")))),
            S_OK);
  ASSERT_EQ(manager.MergeIntoScope(kPrintTicketScopeDocument,
                                   dom_of(ticket_text(feature("DocumentCollate", "Collated")))),
            S_OK);
  ASSERT_EQ(manager.MergeIntoScope(kPrintTicketScopePage,
                                   dom_of(ticket_text(feature("PageMediaSize", "ISOA3")))),
            S_OK);
  const xml::Document page = ticket(kPrintTicketScopePage);
  EXPECT_EQ(option_of(page, "PageOrientation"), "psk:Landscape");  // from the job
  EXPECT_EQ(option_of(page, "PageMediaSize"), "psk:ISOA3");
  // The page-scope merge cuts the wider scopes' settings out.
  EXPECT_EQ(option_of(page, "DocumentCollate"), "-");
  EXPECT_EQ(option_of(page, "JobDuplexAllDocumentsContiguously"), "-");
  EXPECT_EQ(option_of(ticket(kPrintTicketScopeDocument), "DocumentCollate"), "psk:Collated");
  // A document ticket keeps settings of the narrower page scope, and the page's ISOA3 does not
  // travel back up: the document still has ISOA4.
  EXPECT_EQ(option_of(ticket(kPrintTicketScopeDocument), "PageMediaSize"), "psk:ISOA4");
}

TEST_F(PrintTicketManager, AMergedDocumentTicketKeepsTheOldPageTicket) {
  load_user();
  const xml::Document landscape = dom_of(ticket_text(feature("PageOrientation", "Landscape")));
  EXPECT_EQ(manager.MergeIntoScope(kPrintTicketScopePage, landscape), E_PENDING);  // no document yet
  // Merging does not create the wider ticket by itself, as the E_PENDING above shows. This call
  // derives the document ticket, after which the page merge succeeds.
  ASSERT_EQ(manager.EnsureScopeTicket(kPrintTicketScopeDocument), S_OK);
  ASSERT_EQ(manager.MergeIntoScope(kPrintTicketScopePage,
                                   dom_of(ticket_text(feature("PageOrientation", "Landscape")))),
            S_OK);
  ASSERT_EQ(manager.MergeIntoScope(kPrintTicketScopeDocument,
                                   dom_of(ticket_text(feature("PageOrientation", "Portrait")))),
            S_OK);
  // MergeIntoScope changes its own scope only. The page ticket made earlier stays as it was, now
  // at odds with the document's Portrait.
  EXPECT_EQ(option_of(ticket(kPrintTicketScopePage), "PageOrientation"), "psk:Landscape");
  // Dropping the page ticket makes the next GetTicket derive it from the current document, which
  // brings Portrait through.
  manager.ResetScopes(kPrintTicketScopePage);
  EXPECT_EQ(option_of(ticket(kPrintTicketScopePage), "PageOrientation"), "psk:Portrait");
}

TEST_F(PrintTicketManager, NothingBeforeTheUserTicket) {
  xml::Document doc;
  // Reading without a user ticket is E_FAIL, while deriving or merging gives E_PENDING, so the two
  // cases can be told apart.
  EXPECT_EQ(manager.GetTicket(kPrintTicketScopePage, &doc), E_FAIL);
  EXPECT_EQ(manager.EnsureScopeTicket(kPrintTicketScopeJob), E_PENDING);
  const xml::Document delta = dom_of(ticket_text(feature("PageOrientation", "Landscape")));
  EXPECT_EQ(manager.MergeIntoScope(kPrintTicketScopeJob, delta), E_PENDING);
  EXPECT_EQ(manager.MergeIntoScope(kPrintTicketScopeDocument, delta), E_PENDING);
  EXPECT_EQ(manager.GetTicket(kPrintTicketScopeJob, nullptr), E_POINTER);
  // A part without a ticket does not help either: there is still no wider ticket for the document
  // to share.
  EXPECT_EQ(manager.MergeDocumentTicket(FakeDocument::make(kNoTicket).get()), E_PENDING);
}

TEST_F(PrintTicketManager, ScopeNumbersOutOfRange) {
  load_user();
  xml::Document doc;
  EXPECT_EQ(manager.GetTicket(3, &doc), E_FAIL);
  EXPECT_EQ(manager.GetTicket(-1, &doc), E_FAIL);
  // Both refused calls leave the handle empty, so it cannot be mistaken for a ticket.
  EXPECT_FALSE(doc);
  // The same number is E_FAIL in GetTicket but E_INVALIDARG here.
  EXPECT_EQ(manager.MergeIntoScope(3, dom_of(ticket_text(""))), E_INVALIDARG);
}

TEST_F(PrintTicketManager, LoadingTheUserTicket) {
  load_user();
  const std::string job = canonical_xml(ticket(kPrintTicketScopeJob));

  // An empty printer name or no stream: the job goes on with what it had.
  auto other = FakeReadStream::make(ticket_text(feature("PageOrientation", "Landscape")));
  EXPECT_EQ(manager.LoadUserTicket(other.get(), u""), E_INVALIDARG);
  EXPECT_EQ(manager.LoadUserTicket(other.get(), nullptr), E_INVALIDARG);
  EXPECT_EQ(manager.LoadUserTicket(nullptr, u"tarvin 6275"), E_POINTER);
  // The arguments are checked before any state is dropped, so a refused call costs the job
  // nothing.
  EXPECT_EQ(canonical_xml(ticket(kPrintTicketScopeJob)), job);

  // A new job starts empty.
  load_user(ticket_text(feature("PageOrientation", "Landscape")));
  // The job ticket derived from the first user ticket must be gone, otherwise Portrait would still
  // be found here.
  EXPECT_EQ(option_of(ticket(kPrintTicketScopeJob), "PageOrientation"), "psk:Landscape");

  // A user ticket that does not parse leaves no ticket at all.
  auto broken = FakeReadStream::make("<psf:PrintTicket");
  EXPECT_EQ(manager.LoadUserTicket(broken.get(), u"tarvin 6275"), XML_E_PARSE);
  xml::Document doc;
  // Unlike refused arguments, a parse error comes after the old tickets have been dropped, so
  // there is nothing to fall back on.
  EXPECT_EQ(manager.GetTicket(kPrintTicketScopeJob, &doc), E_FAIL);
}

TEST_F(PrintTicketManager, AFailedMergeLeavesTheScopeAsItWas) {
  load_user();
  const std::string document = canonical_xml(ticket(kPrintTicketScopeDocument));
  // The rows fail at different points: the text does not parse, its root cannot be used as a print
  // ticket, or a Feature in it has no name to merge by.
  const struct {
    const char* name;
    std::string part;
    HRESULT hr;
  } rows[] = {
      {"not well-formed", "<psf:PrintTicket", XML_E_PARSE},
      {"root without prefix", "<PrintTicket xmlns='urn:x'><Feature/></PrintTicket>", E_FAIL},
      {"Feature without name", ticket_text("<psf:Feature><psf:Option/></psf:Feature>"), E_INVALIDARG},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    auto part = FakeTicket::make(r.part);
    EXPECT_EQ(manager.MergePartTicket(kPrintTicketScopeDocument, part.get()), r.hr);
    // Compared after every row, so the row that damaged the ticket is the one reported.
    EXPECT_EQ(canonical_xml(ticket(kPrintTicketScopeDocument)), document);
  }
  auto part = FakeTicket::make(ticket_text(""));
  // Makes the part's GetStream fail, so the merge stops before any content is read, and its error
  // comes back unchanged.
  part->fail_with = STG_E_ACCESSDENIED;
  EXPECT_EQ(manager.MergePartTicket(kPrintTicketScopeDocument, part.get()), STG_E_ACCESSDENIED);
  EXPECT_EQ(manager.MergePartTicket(kPrintTicketScopeDocument, nullptr), E_POINTER);
  EXPECT_EQ(canonical_xml(ticket(kPrintTicketScopeDocument)), document);
}

TEST_F(PrintTicketManager, MergeAndValidateHandsOutANewTicket) {
  // No user ticket is loaded in this test: merging two given tickets and copying one work without
  // the manager's scopes.
  const xml::Document base = dom_of(user_ticket_text());
  const xml::Document delta = dom_of(ticket_text(feature("PageOrientation", "Landscape")));
  // Starts with a ticket in it, so that the clearing can be seen; an empty handle would prove
  // nothing.
  xml::Document merged = dom_of(ticket_text(""));
  EXPECT_EQ(manager.MergeAndValidate(kPrintTicketScopeJob, delta, xml::Document(), &merged),
            E_POINTER);
  EXPECT_FALSE(merged);  // cleared before anything else
  EXPECT_EQ(manager.MergeAndValidate(kPrintTicketScopeJob, delta, base, nullptr), E_POINTER);

  ASSERT_EQ(manager.MergeAndValidate(kPrintTicketScopeJob, delta, base, &merged), S_OK);
  EXPECT_EQ(option_of(merged, "PageOrientation"), "psk:Landscape");
  EXPECT_EQ(option_of(base, "PageOrientation"), "psk:Portrait");  // inputs unchanged

  // This parses, but its root has no framework namespace, so it is refused as a base with E_FAIL
  // and not with a parse error.
  const xml::Document unreadable = dom_of("<PrintTicket/>");
  EXPECT_EQ(manager.MergeAndValidate(kPrintTicketScopeJob, delta, unreadable, &merged), E_FAIL);
  // merged held the good result from the call before, so a failure must not leave it there to be
  // used by mistake.
  EXPECT_FALSE(merged);

  xml::Document copy;
  ASSERT_EQ(manager.CopyTicket(base, &copy), S_OK);
  EXPECT_EQ(canonical_xml(copy), canonical_xml(base));
  EXPECT_EQ(manager.CopyTicket(xml::Document(), &copy), E_POINTER);
}

}  // namespace
