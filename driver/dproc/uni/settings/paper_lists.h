// The per-sheet paper lists: the input papers (the model's papers, the
// printer's user papers, the print server's forms) and the output papers,
// which every page offers and which the constraint engine takes as the
// option lists of the paper-size and output-size items while a sheet is open.
#pragma once

#include "uiproc_sheet.h"

#include <common/tables/devoption_table.h>
#include <common/tables/machine_rows.h>
#include <common/tables/option_tables.h>
#include <common/tables/user_papers.h>

#include <platform/spooler.h>
#include <platform/types.h>

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

// One paper of a list; a list ends with a zero row. Its head is an option
// row, so the constraint engine reads a list like any option list.
struct PaperListRow {
  OptionItem item;
  DWORD dwPaperId;
  DWORD dwWidth;   // 0.1 mm
  DWORD dwLength;
  DWORD dwWidthMicro;  // 0.001 mm; user papers only
  DWORD dwLengthMicro;
  RECT rcMargin;  // printable margins, 0.1 mm
  WORD wUnit;     // user papers only
  DWORD bInRange;  // server forms only: inside the model's user-paper range
};
static_assert(offsetof(PaperListRow, item) == 0);
static_assert(offsetof(PaperListRow, dwPaperId) == 144);
static_assert(offsetof(PaperListRow, dwWidth) == 148);
static_assert(offsetof(PaperListRow, dwLength) == 152);
static_assert(offsetof(PaperListRow, dwWidthMicro) == 156);
static_assert(offsetof(PaperListRow, dwLengthMicro) == 160);
static_assert(offsetof(PaperListRow, rcMargin) == 164);
static_assert(offsetof(PaperListRow, wUnit) == 180);
static_assert(offsetof(PaperListRow, bInRange) == 184);
static_assert(sizeof(PaperListRow) == 188);

using PaperList = std::unique_ptr<PaperListRow[]>;

// Null when there is no name or the printer cannot be opened.
UniquePrinter OpenPrinterByName(LPCWSTR name);


// Zeroes buffer (682 bytes) and reads the printer's "CustomPaperData" into
// it; false, the buffer zero, when the value is missing or longer.
bool ReadCustomPaperData(HANDLE printer, BYTE* buffer);

// Whether a server form may be offered beside the model's and the user's
// papers; *in_range (when given) says whether it fits the user-paper range.
bool IsServerFormAccepted(const CustomPaperData* user_papers, const FORM_INFO_1W* form, DWORD* in_range);

// The model's printable width from the machine type the DevOption selects.
void UpdatePrintableWidth(const DevOption* devoption, const DevOptFeature* features);

// The number of rows filled; *list null when it could not be allocated.
int BuildInPaperList(LPCWSTR printer_name, const CustomPaperData* user_papers, bool all_forms, PaperList* list,
                     const DevOption* devoption);
int BuildOutPaperList(const CustomPaperData* user_papers, const PaperListRow* in_list, PaperList* list);

// The server-form rows of the input list from rows[filled] on, never past the
// rows given (the spooler's forms may have grown since they were counted).
// Answers the rows filled in all.
size_t FillServerFormRows(std::span<PaperListRow> rows, size_t filled, std::span<const FORM_INFO_1W> forms,
                          const CustomPaperData* user_papers, bool all_forms, const DevOption* devoption);

int Sheet_SetupPaperLists(void* reserved1, void* reserved2, void* reserved3, SheetHandle sheet);
void Sheet_FreePaperLists(HWND dialog, void* reserved);
