// What every list of trays and their reported media shares (the device option
// page's tray list and devproc's media type dialogs): which input trays are
// listed, the name a tray is shown with, the slot a listed tray stamps, and
// a media value turned into its list's text.
#pragma once

#include <common/records/devoption_record.h>
#include <common/records/option_rows.h>
#include <common/records/tray_rows.h>

#include <span>
#include <string>
#include <vector>

struct ModelInfo;

// The model's input trays in model order without the automatic one, at most
// as many as DevOption has tray slots: the n-th is shown in row n and owns
// slot n.
std::vector<const TrayInfo*> ListedInputTrays(const ModelInfo* model);

// The name of the tray display table's last row with that tray id; empty when
// no row has it.
std::u16string TrayDisplayName(const ModelInfo* model, int32_t tray_id);

// Writes the tray's keyword and id into the slot; its media stay.
void StampTraySlot(DevTraySlot& slot, const TrayInfo& tray);

// The display text of the row whose id is value; empty for a value in no row
// (slot values come from the printer: looked up, never used as indexes).
std::u16string MediaValueText(std::span<const OptionItem> rows, int value);
