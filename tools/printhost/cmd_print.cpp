// printhost print PRINTER IN.xps -o OUT.xps [--script FILE]: runs a job
// through the printer's filter pipeline as the print system would, as a
// spooler job of the printer; the script's dialog blocks act on the modal
// dialogs the driver opens at the job start.
#include "commands.h"
#include "message_box_lines.h"
#include "settings_show.h"
#include "ticket_commands.h"

#include <platform/document_event.h>
#include <platform/files.h>
#include <platform/msgbox.h>
#include <platform/pipeline.h>
#include <platform/root.h>
#include <platform/script.h>
#include <platform/security.h>
#include <platform/spooler.h>
#include <platform/text.h>

#include <iostream>

namespace printhost {
namespace {

// The exit status of a job the driver deleted (1 is any other failure).
constexpr int kExitDeletedByDriver = 3;

bool job_gone(HANDLE printer, DWORD job) {
  DWORD needed = 0;
  return !GetJobW(printer, job, 1, nullptr, 0, &needed) && GetLastError() != ERROR_INSUFFICIENT_BUFFER;
}

// DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTSEQUENCEPRINTTICKETPRE with the job's id
// and ticket; the driver's ticket, when it hands one back, replaces ticket
// (true).
bool run_job_start(HANDLE printer, DWORD job, std::vector<std::byte>& ticket) {
  // The print system hands the ticket over as a whole XML document, with
  // its declaration; a ticket file or the provider's markup may lack one.
  const std::string_view text(reinterpret_cast<const char*>(ticket.data()), ticket.size());
  const size_t first = text.find('<');
  if (first == std::string_view::npos || text.substr(first, 2) != "<?") {
    constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    const auto* d = reinterpret_cast<const std::byte*>(kDeclaration.data());
    ticket.insert(ticket.begin(), d, d + kDeclaration.size());
  }
  std::u16string job_name = u"JobIdentifier", ticket_name = u"PrintTicket";
  PrintNamedProperty properties[2] = {};
  properties[0].propertyName = job_name.data();
  properties[0].propertyValue.ePropertyType = kPropertyTypeInt32;
  properties[0].propertyValue.value.propertyInt32 = static_cast<LONG>(job);
  properties[1].propertyName = ticket_name.data();
  properties[1].propertyValue.ePropertyType = kPropertyTypeBuffer;
  properties[1].propertyValue.value.propertyBlob.cbBuf = static_cast<DWORD>(ticket.size());
  properties[1].propertyValue.value.propertyBlob.pBuf = ticket.data();
  PrintPropertiesCollection in{2, properties};
  PrintPropertiesCollection* out = nullptr;
  bool handed_back = false;
  DocumentEvent(printer, xps_document_event_dc(),
                                   DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTSEQUENCEPRINTTICKETPRE, sizeof in, &in,
                                   sizeof out, &out);
  if (out) {
    for (ULONG i = 0; out->propertiesCollection && i < out->numberOfProperties; ++i) {
      const PrintNamedProperty& p = out->propertiesCollection[i];
      const auto& blob = p.propertyValue.value.propertyBlob;
      if (p.propertyName && std::u16string_view(p.propertyName) == u"PrintTicket" &&
          p.propertyValue.ePropertyType == kPropertyTypeBuffer && blob.pBuf && blob.cbBuf) {
        const auto* bytes = static_cast<const std::byte*>(blob.pBuf);
        ticket.assign(bytes, bytes + blob.cbBuf);
        handed_back = true;
      }
    }
    platform::free_print_properties(out);
  }
  return handed_back;
}

// The name of the filter that ended the job with E_ABORT; empty when none did.
std::string aborted_by_filter(const platform::xps::PipelineReport& report) {
  for (const auto& f : report.filters)
    if (f.result == E_ABORT) return "filter " + platform::to_utf8(f.name);
  return {};
}

int run_print(const Args& args) {
  const std::string* out = args.option("-o");
  if (args.positional.size() != 2 || !out)
    return fail("usage: print PRINTER IN.xps -o OUT.xps [--ticket FILE] [--script FILE]");
  std::u16string printer_name;
  if (!platform::utf8_to_utf16_strict(args.positional[0], printer_name)) return fail("the printer name is not UTF-8");
  const std::filesystem::path input = args.positional[1];
  const std::filesystem::path output = *out;

  std::vector<std::byte> ticket;
  const std::string* named_ticket = args.option("--ticket");
  if (const auto* t = named_ticket) {
    auto bytes = platform::read_file(*t, size_t(16) << 20);
    if (!bytes) return fail("cannot read the ticket " + *t + ": " + bytes.error().message);
    ticket = std::move(*bytes);
  }

  std::string script;
  const std::string* script_file = args.option("--script");
  if (script_file) {
    auto text = platform::read_file(*script_file, size_t(1) << 20);
    if (!text) return fail("cannot read " + *script_file);
    script.assign(reinterpret_cast<const char*>(text->data()), text->size());
  }

  HANDLE raw = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
  if (!OpenPrinterW(printer_name.c_str(), &raw, &defaults)) return fail("no printer " + args.positional[0]);
  UniquePrinter printer(raw);
  // The job carries the user's settings as the program that prints would
  // hand them over: the whole DEVMODE the driver's UI gives.
  std::vector<std::byte> devmode = user_devmode(printer.get(), printer_name);
  if (!devmode.empty()) {
    defaults.pDevMode = reinterpret_cast<DEVMODEW*>(devmode.data());
    UniquePrinter with_settings;
    if (!OpenPrinterW(printer_name.c_str(), with_settings.put(), &defaults)) return fail("no printer " + args.positional[0]);
    printer = std::move(with_settings);
  }
  // A job that names no ticket prints with the user's settings, as the
  // driver's provider writes them.
  if (!named_ticket) {
    auto own = user_job_ticket(printer.get(), printer_name);
    if (!own) return fail("print: no ticket of the user's settings: " + own.error().message);
    ticket = std::move(*own);
  }
  auto pipeline = platform::xps::driver_pipeline();
  if (!pipeline) return fail(pipeline.error().message);
  // The print system hands the job start the ticket of the job's fixed
  // document sequence; a package that has none prints with the user's.
  auto own_ticket = platform::xps::read_sequence_ticket(input);
  if (!own_ticket) return fail("print: " + own_ticket.error().message);

  std::u16string doc_name = platform::to_utf16(input.filename().string());
  std::u16string datatype = u"XPS_PASS";
  DOC_INFO_1W doc{doc_name.data(), nullptr, datatype.data()};
  const DWORD job = StartDocPrinterW(printer.get(), 1, reinterpret_cast<LPBYTE>(&doc));
  if (!job) return fail("cannot start the job (error " + std::to_string(GetLastError()) + ")");
  auto token = platform::open_user_token(platform::current_user_name());
  if (!token) {
    AbortPrinter(printer.get());
    return fail(token.error().message);
  }
  // The job start: the driver sees the job's ticket before the document and
  // may rewrite it, or stop the job.
  // A ticket the driver cannot read stays as it came.
  std::vector<std::byte>& job_ticket = *own_ticket ? **own_ticket : ticket;
  platform::clear_message_box_calls();
  bool rewritten = false;
  if (script_file) {
    // The user of the script answers the dialogs the job start opens; what
    // the script read and every box shown go out before the job's outcome.
    std::string said;
    const Status s =
        platform::script::run_dialog_script(script, said, [&] { rewritten = run_job_start(printer.get(), job, job_ticket); });
    std::cout << said;
    print_message_boxes(std::cout);
    if (!s) {
      // A script that went wrong tested nothing: the job does not print.
      AbortPrinter(printer.get());
      return fail("print: " + s.error().message);
    }
  } else {
    rewritten = run_job_start(printer.get(), job, job_ticket);
  }
  if (job_gone(printer.get(), job)) {
    AbortPrinter(printer.get());
    std::cerr << "printhost: print: the job was cancelled by the driver; no output\n";
    // What the driver told the user at the job start says why.
    for (const auto& box : platform::message_box_calls())
      std::cerr << "printhost: print: the driver said: " << platform::to_utf8(box.text) << "\n";
    return kExitDeletedByDriver;
  }
  Unique<HANDLE, &CloseHandle> user_token(*token);

  platform::xps::JobContext context;
  context.printer_name = printer_name;
  context.printer = printer.get();
  context.job_id = job;
  context.user_token = user_token.get();
  // The print system spools the ticket the driver handed back as the
  // sequence's, which the filters then read as the job's ticket.
  if (rewritten) context.sequence_ticket = job_ticket;
  context.user_ticket = std::move(ticket);
  platform::xps::Pipeline run(std::move(*pipeline), std::move(context));
  const Status s = run.run(input, output);
  // A filter that ends a job with E_ABORT has deleted it on purpose (an
  // overlay-creation job, a job of blank pages only): that is the driver's
  // answer, not a failure of the pipeline.
  const bool deleted_by_driver = !s && job_gone(printer.get(), job) && !aborted_by_filter(run.report()).empty();
  // The output file stands in for the device: the job leaves the queue either
  // way (a filter may have deleted it already).
  SetJobW(printer.get(), job, 0, nullptr, JOB_CONTROL_SENT_TO_PRINTER);
  AbortPrinter(printer.get());
  if (deleted_by_driver) {
    std::cerr << "printhost: print: the job was deleted by the driver (" << aborted_by_filter(run.report())
              << "); no output\n";
    return kExitDeletedByDriver;
  }
  if (!s) return fail("print: " + s.error().message);
  std::cout << "printed " << run.report().pages << " pages to " << output.string() << "\n";
  return 0;
}

}  // namespace

PRINTHOST_COMMAND("print", "PRINTER IN.xps -o OUT.xps [--ticket FILE] [--script FILE]",
                  "run an XPS job through the printer's filter pipeline into an XPS file", {"-o", "--ticket", "--script"},
                  run_print);

}  // namespace printhost
