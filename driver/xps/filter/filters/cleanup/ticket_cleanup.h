// What the clean-up filter does to one PrintTicket: whether the job wants
// the clean-up at all, and the removal of every Devmode-namespace entry.
#pragma once

#include "print_schema_doc.h"

// The job's clean-up switch from ZQdmDeletePageZQdm: 0 when the value reads
// "DISABLE" in any letter case, else 1; 1 when the Property is absent or has
// no value. Another failure of the read is returned with *on untouched.
HRESULT ReadCleanUpSwitch(CXDPrintTicketDoc& doc, int32_t* on);

// Removes every Feature, ParameterInit and Property whose name carries the
// prefix the ticket binds to the Devmode namespace, with all they hold; the
// keywords and the second private namespace stay, and so do Options and
// ScoredProperties of a Devmode name inside a Feature that stays. The first
// failure stops the removal and is returned.
HRESULT StripPrivateEntries(CXDPrintTicketDoc& doc);
HRESULT StripPrivateFeatures(CXDPrintTicketDoc& doc);
HRESULT StripPrivateParameterInits(CXDPrintTicketDoc& doc);
HRESULT StripPrivateProperties(CXDPrintTicketDoc& doc);
