// printhost ticket, capabilities and ticket-to-settings: the driver's
// PrintTicket provider as the print system talks to it, on the settings
// DocumentPropertiesW gives the user.
#include "commands.h"
#include "settings_show.h"
#include "ticket_commands.h"

#include <platform/files.h>
#include <platform/print_ticket.h>
#include <platform/spooler.h>
#include <platform/text.h>
#include <platform/xml_dom.h>

#include <iostream>
#include <optional>

namespace printhost {
namespace {

namespace xml = platform::xml;

// A ticket larger than this is no ticket a program would hand over.
constexpr size_t kMaxTicketBytes = size_t(16) << 20;

// Name and handle stay together because user_devmode needs both for the same printer.
struct TicketPrinter {
  std::u16string name;
  UniquePrinter handle;
};

// On failure the message is already printed and *rc holds the status to return. On success *rc is
// left alone, so the result, not *rc, tells whether the printer is open.
std::optional<TicketPrinter> open_printer(const std::string& utf8, int* rc) {
  TicketPrinter p;
  if (!platform::utf8_to_utf16_strict(utf8, p.name)) {
    *rc = fail("the printer name is not UTF-8");
    return std::nullopt;
  }
  if (!OpenPrinterW(p.name.c_str(), p.handle.put(), nullptr)) {
    *rc = fail("no such printer " + utf8);
    return std::nullopt;
  }
  return p;
}

int write_document(const xml::Document& doc) {
  // The bytes go out as the document saves them, with no conversion for the console. The line
  // break after them is not part of the document.
  const std::vector<std::byte> bytes = doc.save_bytes();
  std::cout.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  std::cout << "\n";
  return std::cout ? 0 : 1;
}

// The ticket is made from the DEVMODE the user is given. An empty one becomes an error here,
// before the host sees it.
Result<xml::Document> user_ticket_document(platform::PrintTicketHost& host, HANDLE printer,
                                           std::u16string_view name) {
  const std::vector<std::byte> devmode = user_devmode(printer, name);
  if (devmode.empty()) return Error{E_FAIL, "the printer gives no settings"};
  return host.ticket(devmode);
}

// The user's job ticket of the printer named by the one argument, and what
// the command makes of it with the host.
int with_user_ticket(const Args& args, const char* usage,
                     Result<xml::Document> (*make)(platform::PrintTicketHost&, xml::Document&)) {
  if (args.positional.size() != 1) return fail(usage);
  int rc = 0;
  auto p = open_printer(args.positional[0], &rc);
  if (!p) return rc;
  // The host works on the printer's handle. It is declared after p and so destroyed before it,
  // which keeps the handle open for as long as the host lives.
  auto host = platform::PrintTicketHost::open(p->handle.get());
  if (!host) return fail(host.error().message);
  auto ticket = user_ticket_document(*host, p->handle.get(), p->name);
  if (!ticket) return fail(ticket.error().message);
  // make is a plain function pointer, so the lambdas passed in cannot capture; what they need
  // comes as the host and the ticket.
  auto made = make(*host, *ticket);
  if (!made) return fail(made.error().message);
  return write_document(*made);
}

// The ticket itself is the result here, so the step after making it hands it back unchanged. The
// lambda names its return type because it would otherwise be a bare Document and not fit the
// function pointer.
int run_ticket(const Args& args) {
  return with_user_ticket(args, "usage: ticket PRINTER",
                          [](platform::PrintTicketHost&, xml::Document& ticket) -> Result<xml::Document> {
                            return ticket;
                          });
}

int run_capabilities(const Args& args) {
  // The capabilities the user's own settings leave open.
  return with_user_ticket(args, "usage: capabilities PRINTER",
                          [](platform::PrintTicketHost& host, xml::Document& ticket) {
                            // The ticket goes in by address, so the capabilities are asked for
                            // with the user's settings in view and not for the printer alone.
                            return host.capabilities(&ticket);
                          });
}

int run_ticket_to_settings(const Args& args) {
  // The flag is not counted among the arguments: "P t.xml --apply" still has two positionals.
  if (args.positional.size() != 2) return fail("usage: ticket-to-settings PRINTER TICKET [--apply]");
  const std::string& file = args.positional[1];
  // The file is read and parsed before the printer is opened, so a bad ticket ends the command
  // without touching the printer.
  auto bytes = platform::read_file(file, kMaxTicketBytes);
  if (!bytes) return fail("cannot read the ticket " + file + ": " + bytes.error().message);
  xml::Document ticket = xml::Document::create();
  if (auto loaded = ticket.load(*bytes); !loaded)
    return fail("the ticket " + file + " is no XML document: " + loaded.error().message);

  int rc = 0;
  auto p = open_printer(args.positional[0], &rc);
  if (!p) return rc;
  auto host = platform::PrintTicketHost::open(p->handle.get());
  if (!host) return fail(host.error().message);
  // The user's present settings go to the host along with the ticket, so a printer that gives none
  // cannot be served.
  const std::vector<std::byte> current = user_devmode(p->handle.get(), p->name);
  if (current.empty()) return fail("the printer gives no settings");
  auto changed = host->settings(ticket, current);
  if (!changed) return fail("the ticket " + file + " gives no settings: " + changed.error().message);
  // Without --apply nothing is stored and the settings are only shown.
  if (args.flag("--apply")) {
    // Level 9 is the user's own default DEVMODE, not the printer-wide one. The struct only points
    // into the bytes of changed, which must stay alive and unmoved until SetPrinterW returns.
    PRINTER_INFO_9W info{reinterpret_cast<DEVMODEW*>(changed->data())};
    if (!SetPrinterW(p->handle.get(), 9, reinterpret_cast<LPBYTE>(&info), 0))
      return fail("cannot store the settings (error " + std::to_string(GetLastError()) + ")");
  }
  // Shows the converted bytes, not a fresh read from the printer. The status can be 1 here even
  // after --apply has stored them, when they hold no record of this driver.
  return show_settings(*changed);
}

}  // namespace

// Takes the same path as the ticket command, but for callers within the program: errors come back
// instead of being printed, and the bytes have no line break added. The caller opens the printer
// and keeps the handle open during the call.
Result<std::vector<std::byte>> user_job_ticket(HANDLE printer, std::u16string_view printer_name) {
  auto host = platform::PrintTicketHost::open(printer);
  if (!host) return host.error();
  auto ticket = user_ticket_document(*host, printer, printer_name);
  if (!ticket) return ticket.error();
  return ticket->save_bytes();
}

PRINTHOST_COMMAND("ticket", "PRINTER", "the job PrintTicket of the user's settings, from the driver's provider", {},
                  run_ticket);
PRINTHOST_COMMAND("capabilities", "PRINTER", "the printer's PrintCapabilities for the user's settings", {},
                  run_capabilities);
PRINTHOST_COMMAND("ticket-to-settings", "PRINTER TICKET [--apply]",
                  "the settings a PrintTicket gives, shown as settings show does (--apply: stored as the user's)",
                  {}, run_ticket_to_settings);

}  // namespace printhost
