// The printer-resident colour profiles the user made known to the driver,
// three lists per user and printer below the printer's user key ("Printer
// Resident\RGB Source Profiles" and so on): a count value and rows of one
// PrnProfileInfo (172 bytes) each, numbered from 0. Other components read
// these values, so their layout is fixed.
#pragma once

#include <common/records/sheet_context.h>

#include <platform/types.h>

#include <memory>
#include <span>

// A list buffer always has room for this many rows.
inline constexpr DWORD kProfileListRows = 12;

using ProfileRows = std::unique_ptr<PrnProfileInfo[]>;

// Each reader hands out a zero-filled buffer of kProfileListRows rows
// (null only when memory runs out). When the key or its count is missing,
// count is left as the caller set it and no row is read; a stored count above
// kProfileListRows is handed out as kProfileListRows. A row that is missing
// or not exactly one binary record stays zero; both texts of a row read end
// within their fields. Result: the registry status.
LONG ReadRGBSourceProfList(HANDLE printer, ProfileRows& rows, DWORD& count);
LONG ReadSimulationProfList(HANDLE printer, ProfileRows& rows, DWORD& count);
LONG ReadDestinationProfList(HANDLE printer, ProfileRows& rows, DWORD& count);

// Each writer stores the count and the rows in one transaction: all of them
// or, on failure, none. Rows above the new count stay in the key unread.
// Result: 0, else the registry error.
LONG WriteRGBSourceProfList(HANDLE printer, std::span<const PrnProfileInfo> rows);
LONG WriteSimulationProfList(HANDLE printer, std::span<const PrnProfileInfo> rows);
LONG WriteDestinationProfList(HANDLE printer, std::span<const PrnProfileInfo> rows);
