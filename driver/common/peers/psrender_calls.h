// psrender's exports as psuiplug binds them by name (psrender itself asserts
// its exports against these types).
#pragma once

#include <common/peers/peer_binding.h>

#include <platform/types.h>

struct DEVOBJ;

namespace platform::xml {
class Document;
}

// DeletePrintTicket and DeleteCapabilities: the ticket or capabilities
// document of the caller's conversion; the result is S_FALSE when the
// library has no model data or templates to work with (the document is then
// left as it is).
// OutputPJL_StartCommand splices the expanded start commands into the ticket;
// reserved is 0.
// OutputPJL_WPFDocEvent rewrites the job elements of the job-start event:
// flags 0x02 the user authentication, 0x08 the output method, 0x20 the
// driver job id; the UI plug-in passes 3 when the job goes ahead and 1 when
// it was cancelled.
// OutputPC_StartCommand adds the private capabilities elements for the
// printer.
#define PEERS_PSRENDER_EXPORTS(X)                                                                          \
  X(DeletePrintTicket, HRESULT, (platform::xml::Document * ticket))                                        \
  X(DeleteCapabilities, HRESULT, (platform::xml::Document * capabilities))                                 \
  X(OutputPJL_StartCommand, HRESULT, (DEVOBJ * context, DWORD reserved, platform::xml::Document* ticket)) \
  X(OutputPJL_WPFDocEvent, HRESULT, (platform::xml::Document * ticket, DEVOBJ* context, DWORD flags))     \
  X(OutputPC_StartCommand, HRESULT, (platform::xml::Document * capabilities, HANDLE printer))

namespace peers::psrender {

inline constexpr char16_t kFileName[] = u"psrender.so";

PEERS_PSRENDER_EXPORTS(PEER_EXPORT_TYPE)

struct Calls {
  PEER_CALLS(PEERS_PSRENDER_EXPORTS)
};

using Library = Loaded<Calls>;

}  // namespace peers::psrender
