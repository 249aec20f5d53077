/*
 * Writes job commands into a print ticket by cutting off the end of its text, appending expanded
 * template items and closing the root again. run_call gives both procedures the same frame:
 * argument checks, private copies of the caller's records, and begin_call for job identity, device
 * options and namespace prefixes. The body then splices the ticket's head, reads the credentials
 * or answers the rules need, and walks the template entries, whose rules choose items through a
 * sink that expands them into the stream. The splice must come before the first item, because it
 * rewrites the stream from its start.
 */
#include "start_command.h"

#include "entry_rules.h"
#include "job_call.h"
#include "job_identity.h"
#include "psrender_state.h"
#include "ticket_splice.h"
#include "ticket_text.h"

#include <common/credentials/credential_store.h>

#include <print_schema_doc.h>

#include <platform/secret.h>
#include <platform/utf8.h>

#include <xd_exception.h>

#include <cstring>
#include <string>

namespace {

bool begins(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// A call's own copies of the records it may change, and its context.
struct CallCopies {
  // The settings copy holds the user's stored credentials.
  platform::Wiped<OEMDEV> held;
  // Refers into held, so it has to be declared after it: members are initialised in the order of
  // declaration.
  OEMDEV& dm = *held;
  OEMPDEV job{};
  DEVOBJ context{};
  OEMPDEV* caller_job = nullptr;

  // The context keeps the caller's printer handle and public settings, while its two private
  // record pointers are turned to the copies. Without a caller's job record, job stays zeroed and
  // nothing is written back.
  explicit CallCopies(const DEVOBJ& caller) : held(*static_cast<const OEMDEV*>(caller.pOEMDM)) {
    context = caller;
    caller_job = static_cast<OEMPDEV*>(caller.pdevOEM);
    if (caller_job) job = *caller_job;
    context.pOEMDM = &dm;
    context.pdevOEM = &job;
  }
  // Runs on each way out, early failures included, so what GetCurrentJobInfo put into the job
  // record reaches the caller even when the ticket could not be written.
  ~CallCopies() {
    // The job record is the caller's to keep.
    if (caller_job) *caller_job = job;
  }
  // context points at dm and job inside this very object; a copy would still point into the first
  // one and would write the job back a second time.
  CallCopies(const CallCopies&) = delete;
  CallCopies& operator=(const CallCopies&) = delete;
};

// The prefix already contains its colon, as the fallback "psf:" shows. The tag closes the root
// that the splice left open.
std::string closing_tag(const JobCall& jc) {
  const auto& prefix = jc.prefixes[size_t(NsToken::Framework)];
  return "</" + (prefix ? platform::to_utf8(*prefix) : std::string("psf:")) + "PrintTicket>";
}

// Writes at the stream's current position, which the splice leaves at the end of the kept head and
// the items then move on.
void write_text(IStream* stream, const std::string& text) {
  ULONG written = 0;
  (void)stream->Write(text.data(), static_cast<ULONG>(text.size()), &written);
}

// begin_call must have run, because jc.devoption is dereferenced here. WriteStartCommands builds
// the context after the preset, credentials and answers have been stored in jc.
EntryRuleContext rule_context(CallCopies& call, const JobCall& jc) {
  const PsrenderState& st = psrender_state();
  return EntryRuleContext{call.dm,          &call.job,          call.context.pPublicDM, st.model.get(),
                          *jc.devoption,    st.model.devoptions.get(), jc.preset,    jc.registry_credentials,
                          jc.user_auth,     jc.middle_server};
}

// The sink holds call and jc by reference and must not outlive the procedure that made it. An
// empty item name writes nothing.
ItemSink expand_into(CallCopies& call, const JobCall& jc, std::span<const CmdTemplateItem> items, IStream* stream) {
  return [&call, &jc, items, stream](std::string_view item) {
    if (!item.empty()) ExpandTemplateItem(jc, &call.context, nullptr, items, item, stream);
  };
}

// Reads the middle-server answers the rules write when the job names none.
void read_answers(JobCall& jc, HANDLE printer, bool saved) {
  if (jc.registry_credentials) return;
  // Wiped before the read and again when it fails, so that the rules see either a full record or
  // zeros, not a half-filled one.
  platform::wipe(&jc.middle_server, sizeof jc.middle_server);
  BYTE* record = reinterpret_cast<BYTE*>(&jc.middle_server);
  if (!(saved ? SecReg_ReadInterimUI(printer, record) : SecReg_ReadInterimUITmp(printer, record)))
    platform::wipe(&jc.middle_server, sizeof jc.middle_server);
}

// What both procedures do first: the job's identity, the device options as
// this user sees them, the ticket's namespace prefixes and its stream.
Result<ComPtr<IStream>> begin_call(CallCopies& call, JobCall& jc, platform::xml::Document& ticket) {
  // The key path comes first, as the device options are made from it.
  const HANDLE printer = call.context.hPrinter;
  jc.key_path = BuildDriverPrinterKeyPath(printer);
  jc.devoption = MakeWorkingDevOption(printer, jc.key_path);
  GetCurrentJobInfo(&call.job, printer);
  CXDPrintTicketDoc doc(ticket, PrintSchemaUse::Plugin);
  CollectNamespacePrefixes(doc, jc.prefixes);
  return ticket.stream();
}

}  // namespace

// Both procedures: their argument checks, the call's own state (wiped on
// every path), its copies and the ticket's stream handed to body.
template <class Body>
HRESULT run_call(const DEVOBJ* caller, platform::xml::Document* ticket, Body body) {
  // Both checks come before any copy is made, so neither E_POINTER nor S_FALSE touches the ticket
  // or the job record.
  if (!caller || !caller->pOEMDM || !ticket) return E_POINTER;
  if (!psrender_state().ready()) return S_FALSE;
  return xd_guard([&]() -> HRESULT {
    JobCall jc;
    CallCopies call(*caller);
    auto stream = begin_call(call, jc, *ticket);
    if (!stream) return stream.error().code;
    // stream keeps its reference until the body has returned, so the raw pointer stays valid
    // there.
    return body(call, jc, stream->get());
  });
}

HRESULT WriteStartCommands(const DEVOBJ* caller, platform::xml::Document* ticket) {
  return run_call(caller, ticket, [&](CallCopies& call, JobCall& jc, IStream* stream) -> HRESULT {
    const HANDLE printer = call.context.hPrinter;
    // Changes the settings copy, so it stands before the preset lookup and the rules that read
    // that copy.
    ApplyUserCredentials(printer, &call.dm);
    if (HRESULT hr = SpliceTicketHead(jc.prefixes, *ticket, stream); hr != S_OK) return hr;
    jc.preset = FindActivePreset(call.dm.nColorMatch);
    // Stands before read_answers, which leaves jc.middle_server alone when jc.registry_credentials
    // is set.
    ReadJobCredentials(jc);
    read_answers(jc, printer, false);
    EntryRuleContext rules = rule_context(call, jc);
    for (const CmdTemplateEntry& entry : cmd_entries(*psrender_state().start_command)) {
      // The spelling is compared letter by letter with the template's entry names, so it must stay
      // as it is.
      if (begins(entry.szName, "Embeded")) continue;
      const ItemSink sink = expand_into(call, jc, cmd_items(entry), stream);
      ApplyEntryRule(rules, entry.szName, sink);
      // Colour entries get a second step through the same sink, so its item follows whatever the
      // general rule wrote.
      if (IsColorEntry(entry.szName)) SelectColorItem(rules, entry.szName, sink);
    }
    write_text(stream, closing_tag(jc));
    return S_OK;
  });
}

HRESULT WriteJobEventCommands(platform::xml::Document* ticket, const DEVOBJ* caller, uint32_t flags) {
  return run_call(caller, ticket, [&](CallCopies& call, JobCall& jc, IStream* stream) -> HRESULT {
    // A new driver job id replaces the one an earlier call wrote.
    const uint32_t removal = flags | (flags & kEventDriverJobId ? kRemoveDriverJobId : 0);
    if (HRESULT hr = SpliceTicketHeadWithRemoval(jc.prefixes, *ticket, stream, removal); hr != S_OK) return hr;
    read_answers(jc, call.context.hPrinter, true);
    EntryRuleContext rules = rule_context(call, jc);
    // Entries are not filtered here; each goes to ApplyJobEventRule together with the flags.
    for (const CmdTemplateEntry& entry : cmd_entries(*psrender_state().start_command))
      ApplyJobEventRule(rules, entry.szName, flags, expand_into(call, jc, cmd_items(entry), stream));
    write_text(stream, closing_tag(jc));
    return S_OK;
  });
}
