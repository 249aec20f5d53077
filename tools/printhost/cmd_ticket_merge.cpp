// printhost ticket-merge: lays a delta PrintTicket over a base one with the
// filters' own merge and prints the result, for looking at merges and for
// tests.
#include "commands.h"

#include <platform/com.h>
#include <platform/comptr.h>
#include <platform/files.h>
#include <platform/format.h>

#include <iostream>
#include <string>

#include "ticket_merge.h"

namespace printhost {
namespace {

// Tickets are small; a larger file is not a ticket.
constexpr size_t kMaxTicketBytes = size_t(64) << 20;

// The cast to uint32_t keeps a failing HRESULT, which is negative as a signed number, as its eight
// hex digits: E_FAIL comes out as 0x80004005.
std::string hex(HRESULT hr) {
  return platform::format8("0x%08X", static_cast<uint32_t>(hr));
}

// Reads the whole file into a memory stream. The stream handed back stands just past its last
// byte, where Write left it.
Result<ComPtr<IStream>> stream_of_file(const std::string& path) {
  auto bytes = platform::read_file(path, kMaxTicketBytes);
  if (!bytes) return bytes.error();
  ComPtr<IStream> stream;
  // The null handle makes the stream allocate its own memory, and TRUE makes it free that memory
  // on its last release, so the ComPtr is all a caller has to keep.
  HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, stream.put());
  if (FAILED(hr)) return Error{hr, "cannot make a memory stream"};
  ULONG written = 0;
  // The cast to ULONG loses nothing for sizes up to 64 << 20 = 67,108,864 bytes, the limit given
  // to read_file.
  hr = stream->Write(bytes->data(), static_cast<ULONG>(bytes->size()), &written);
  // A short write can come with a success code, which must not go into an Error, so E_FAIL takes
  // its place.
  if (FAILED(hr) || written != bytes->size()) return Error{FAILED(hr) ? hr : E_FAIL, "cannot fill a memory stream"};
  return stream;
}

int run_ticket_merge(const Args& args) {
  if (args.positional.size() != 2) return fail("ticket-merge needs BASE and DELTA");
  // Job is the scope without --scope. An explicit "job" passes the tests below and leaves this
  // value as it is.
  int32_t scope = kPrintTicketScopeJob;
  if (const std::string* s = args.option("--scope")) {
    if (*s == "page")
      scope = kPrintTicketScopePage;
    else if (*s == "document")
      scope = kPrintTicketScopeDocument;
    else if (*s != "job")
      return fail("--scope is job, document or page, not " + *s);
  }
  auto base = stream_of_file(args.positional[0]);
  if (!base) return fail(args.positional[0] + ": " + base.error().message);
  auto delta = stream_of_file(args.positional[1]);
  if (!delta) return fail(args.positional[1] + ": " + delta.error().message);

  ComPtr<IStream> result;
  HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, result.put());
  if (FAILED(hr)) return fail("cannot make a memory stream");
  // Only S_PT_NO_CONFLICT goes on to print. Any other code, another success code included, ends in
  // a message and status 1 with nothing on stdout.
  hr = MergePrintTicketStreams(base->get(), delta->get(), scope, result.get());
  switch (hr) {
    case S_PT_NO_CONFLICT:
      break;
    case E_PRINTTICKET_FORMAT:
      return fail(args.positional[0] + ": the base ticket is not well-formed XML (" + hex(hr) + ")");
    case E_DELTA_PRINTTICKET_FORMAT:
      return fail(args.positional[1] + ": the delta ticket is not well-formed XML (" + hex(hr) + ")");
    default:
      return fail("the tickets do not merge (" + hex(hr) + ")");
  }

  // Read starts at the stream's current position, and the merge has just written to this stream,
  // so it goes back to the start first.
  LARGE_INTEGER zero{};
  if (FAILED(result->Seek(zero, STREAM_SEEK_SET, nullptr))) return fail("cannot read the result");
  char buffer[4096];
  // Runs until a read gives no bytes. A result of 10,000 bytes comes as 4096, 4096 and 1808, then
  // 0 ends the loop.
  for (;;) {
    ULONG read = 0;
    hr = result->Read(buffer, sizeof buffer, &read);
    if (FAILED(hr)) return fail("cannot read the result (" + hex(hr) + ")");
    if (read == 0) break;
    std::cout.write(buffer, read);
  }
  // Flushing before the test makes an error in writing the last buffered bytes count in the exit
  // status.
  std::cout.flush();
  return std::cout ? 0 : 1;
}

}  // namespace

PRINTHOST_COMMAND("ticket-merge", "BASE DELTA [--scope job|document|page]",
                  "merge the PrintTicket DELTA over BASE as the filters do and print the result",
                  {"--scope"}, run_ticket_merge);

}  // namespace printhost
