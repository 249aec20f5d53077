// The print system's side of a PostScript driver's PrintTicket provider.
//
// A PrintTicketHost binds the provider of a printer's UI plug-in (the driver's
// configuration file, asked through its class factory for
// IPrintOemPrintTicketProvider) to the printer, and converts as the print
// system does:
// - settings to ticket: a base ticket declaring psf, psk, xsi, xsd and the
//   provider's device namespace (as "ns0000"), holding the public DEVMODE
//   fields that dmFields selects as standard features; the provider then
//   adds its own.
// - ticket to settings: the provider reads the ticket into copies of the
//   public DEVMODE and of its private record, then the standard features are
//   read back into the public fields. The caller's DEVMODE is never touched:
//   a new one is returned.
// - capabilities: a base PrintCapabilities document that the provider
//   completes for a ticket.
//
// The plug-in's private record is the block that ends the driver-extra area:
// it starts with its own size, signature and version (12 bytes), and the
// size reaches exactly to the end of the area. Whatever the core driver keeps
// in front of it stays as it is.
#pragma once

#include <platform/devmode.h>
#include <platform/guid.h>
#include <platform/result.h>
#include <platform/types.h>
#include <platform/xml_dom.h>

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The class a PostScript driver asks its UI plug-in's factory for to get the
// PrintTicket provider.
inline constexpr CLSID CLSID_PlugInPTProvider = {
    0x91723892, 0x45D2, 0x48E2, {0x9E, 0xC9, 0x56, 0x23, 0x79, 0xDA, 0xF9, 0x92}};

namespace print_schema {
inline constexpr std::u16string_view kFramework =
    u"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework";
inline constexpr std::u16string_view kKeywords =
    u"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords";
inline constexpr std::u16string_view kSchemaInstance = u"http://www.w3.org/2001/XMLSchema-instance";
inline constexpr std::u16string_view kSchema = u"http://www.w3.org/2001/XMLSchema";
// The prefix the host gives the provider's device namespace.
inline constexpr std::u16string_view kDevicePrefix = u"ns0000";
}  // namespace print_schema

class PrintTicketHost {
 public:
  // Loads the configuration file of the printer's driver, makes its provider
  // and binds it to the printer (version 1). The handle stays the caller's
  // and must outlive the host.
  static Result<PrintTicketHost> open(HANDLE printer);
  PrintTicketHost(PrintTicketHost&&) noexcept;
  PrintTicketHost& operator=(PrintTicketHost&&) noexcept;
  ~PrintTicketHost();

  // The URI BindPrinter reported.
  const std::u16string& device_namespace() const;

  // The job ticket of a DEVMODE (public fields and the plug-in's record).
  Result<xml::Document> ticket(std::span<const std::byte> devmode);
  // The DEVMODE a ticket gives, made from a copy of devmode. A document that
  // is no PrintTicket, or a conversion that fails, gives an error.
  Result<std::vector<std::byte>> settings(const xml::Document& ticket, std::span<const std::byte> devmode);
  // The printer's PrintCapabilities for a ticket (none: nullptr).
  Result<xml::Document> capabilities(const xml::Document* ticket);

 private:
  struct State;
  explicit PrintTicketHost(std::unique_ptr<State> state);
  std::unique_ptr<State> s_;
};

// A new document with the root the host hands the provider: psf:PrintTicket
// or psf:PrintCapabilities, version "1", with the five namespaces declared.
xml::Document base_print_schema_document(std::u16string_view root, std::u16string_view device_namespace);

// The public DEVMODE fields as standard features of a ticket, and back. A
// field is written when dmFields selects it and its value has a standard
// name; a feature read back sets its field and the dmFields bit only when
// its option (or parameter) is one the host knows and in range.
void write_public_features(xml::Document& ticket, const DEVMODEW& devmode);
void read_public_features(const xml::Document& ticket, DEVMODEW& devmode);

}  // namespace platform
