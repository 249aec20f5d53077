// The two ticket procedures that write job commands: the start commands of
// every PrintTicket conversion and the job elements of the job-start event.
// Both work on a copy of the caller's settings record, which stays as the
// caller passed it.
#pragma once

#include <platform/print_oem.h>
#include <platform/types.h>
#include <platform/xml_dom.h>

// S_FALSE without model data or templates (the ticket is left alone),
// E_POINTER without context, settings record or ticket.
HRESULT WriteStartCommands(const DEVOBJ* context, platform::xml::Document* ticket);
// flags: 0x02 user authentication, 0x08 output method, 0x20 the driver job
// id (an earlier one is dropped with it); the job name and account track
// are written on every call.
HRESULT WriteJobEventCommands(platform::xml::Document* ticket, const DEVOBJ* context, uint32_t flags);
