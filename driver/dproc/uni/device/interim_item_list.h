// The item list of a login with saved middle-server answers: one key and one
// value text per answer, the stored values deciphered and typed values
// written in the device-login library's text forms. The list owns every text
// and wipes it when freed: the values are the user's answers.
#pragma once

#include <common/records/device_login_records.h>

#include <platform/types.h>

#include <cstddef>
#include <memory>
#include <span>

constexpr size_t kDconDateTimeBytes = 260;

// A new list from a 4472-byte saved answers record, or null when memory runs
// out. The answer count is held to 0..10.
DCON_InterimItemList* DCON_BuildInterimItemList(HANDLE printer, std::span<const BYTE, sizeof(InterimUIRecord)> record);
void DCON_FreeInterimItemList(DCON_InterimItemList* list);
struct InterimItemListDelete {
  void operator()(DCON_InterimItemList* list) const { DCON_FreeInterimItemList(list); }
};
using InterimItemListPtr = std::unique_ptr<DCON_InterimItemList, InterimItemListDelete>;

// The text of a date-time answer (kind 4) whose numeric texts are already
// deciphered, into out (260 bytes); nothing for an unknown layout.
void DCON_FormatInterimDateTime(const InterimAnswer& answer, std::span<char, kDconDateTimeBytes> out);
// A new zero-terminated copy, or null (also for null); for a text field of a
// list, which DCON_FreeInterimItemList wipes and frees.
char* DCON_DupAnsiText(const char* text);

// A decimal number as the library's forms read it: blanks, a sign, digits up
// to the first other character; saturated at the 32-bit range, 0 for none.
int32_t dcon_parse_number(const char* text, size_t size);
