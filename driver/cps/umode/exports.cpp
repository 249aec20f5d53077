// psrender's entry point, its ticket procedures and the capabilities writer.
#include "caps_writer.h"
#include "element_removal.h"
#include "psrender_state.h"
#include "start_command.h"

#include <common/peers/psrender_calls.h>

#include <print_caps_doc.h>
#include <print_schema_doc.h>

#include <platform/boundary.h>
#include <platform/loader.h>
#include <platform/xml_dom.h>

#include <xd_exception.h>

#include <type_traits>

namespace {

// The branch is chosen at compile time and the other is discarded, so each document class needs
// only the constructor used for it here.
template <class Doc>
Doc make_doc(const platform::xml::Document& document) {
  if constexpr (std::is_same_v<Doc, CXDPrintCapsDoc>) return Doc(document);
  else return Doc(document, PrintSchemaUse::Plugin);
}

// A null document is reported before the state is looked at, and without loaded tables the call
// ends with S_FALSE before a document object is built. Construction runs inside xd_guard together
// with the removal.
template <class Doc>
HRESULT remove_template_elements(platform::xml::Document* document, RemovalDocument kind) {
  if (!document) return E_POINTER;
  if (!psrender_state().ready()) return S_FALSE;
  return xd_guard([&] {
    Doc doc = make_doc<Doc>(*document);
    return RemoveTemplateElements(doc, kind);
  });
}

}  // namespace

DRIVER_EXPORT BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  // Attach never fails: a library without its tables leaves tickets alone.
  win32_guard([&] {
    if (reason == DLL_PROCESS_ATTACH) PsrenderAttach(module);
    else if (reason == DLL_PROCESS_DETACH) PsrenderDetach();
    // This value only ends the guarded call and is dropped; the loader sees the TRUE below, even
    // when attaching went wrong. Thread notifications pass through without effect.
    return TRUE;
  });
  return TRUE;
}

DRIVER_EXPORT HRESULT DeletePrintTicket(platform::xml::Document* ticket) {
  return remove_template_elements<CXDPrintTicketDoc>(ticket, RemovalDocument::Ticket);
}

DRIVER_EXPORT HRESULT DeleteCapabilities(platform::xml::Document* capabilities) {
  return remove_template_elements<CXDPrintCapsDoc>(capabilities, RemovalDocument::Capabilities);
}

DRIVER_EXPORT HRESULT OutputPJL_StartCommand(DEVOBJ* context, DWORD, platform::xml::Document* ticket) {
  return WriteStartCommands(context, ticket);
}

// The ticket comes first here but after the context in OutputPJL_StartCommand, so the two
// signatures must not be swapped.
DRIVER_EXPORT HRESULT OutputPJL_WPFDocEvent(platform::xml::Document* ticket, DEVOBJ* context, DWORD flags) {
  return WriteJobEventCommands(ticket, context, flags);
}

DRIVER_EXPORT HRESULT OutputPC_StartCommand(platform::xml::Document* capabilities, HANDLE printer) {
  return WriteCapabilities(capabilities, printer);
}

// Every export has the type psuiplug binds it by.
#define PSRENDER_ASSERT_EXPORT(name, result, params) \
  static_assert(std::is_same_v<decltype(&name), peers::psrender::name##Fn>, #name " differs from its binding");
// Expands to one static_assert per listed export, so a changed signature stops the build instead
// of leaving a caller to pass arguments the wrong way at run time.
PEERS_PSRENDER_EXPORTS(PSRENDER_ASSERT_EXPORT)
#undef PSRENDER_ASSERT_EXPORT
