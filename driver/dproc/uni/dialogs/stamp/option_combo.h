// Combo boxes of option rows, as the stamp dialogs list them: one entry per
// row of a table (ended by an empty keyword) with its display text and the
// row as item data, found again by the value the settings record stores.
#pragma once

#include <common/records/option_rows.h>

#include <platform/types.h>
#include <platform/controls.h>

#include <cstdint>
#include <optional>
#include <span>

void FillOptionCombo(HWND dialog, int control, std::span<const OptionItem> rows);
// Selects the entry whose row has value; no selection when none has it.
// Whether an entry was selected.
bool SelectOptionValue(HWND dialog, int control, int32_t value);
// The row of the selected entry; null with no selection.
const OptionItem* SelectedOptionRow(HWND dialog, int control);
// Whether OK may go on although control has no choice: a combo the user
// cannot see keeps the stored value it has no entry for; a visible one takes
// the focus and stops OK.
bool MissingChoiceAllowed(HWND dialog, int control);
// An owner-drawn entry of an option row: its text, with the row's icon only
// where the choice is prohibited.
void DrawOptionRow(const DRAWITEMSTRUCT& item);

// Combos whose item data is the value itself: selects the entry holding
// value (none when no entry does), and answers the selected entry's value.
void SelectComboValue(HWND dialog, int control, int value);
std::optional<int> SelectedComboValue(HWND dialog, int control);
