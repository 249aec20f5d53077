// Stop and info balloons computed from the settings rather than from the
// model's rules: the last step of the constraint pass before the balloons
// are shown.
#pragma once

#include "favourite_facts.h"

#include "page_tables.h"

#include <common/records/devoption_record.h>
#include <common/records/oemdev_record.h>
#include <common/records/sheet_context.h>
#include <common/tables/model_info.h>

#include <platform/types.h>

#include <cstdint>
#include <span>

// Two numbers the watermark pages note when a watermark does not fit its
// page; zero until they do, and then shown in balloon 2216.
struct WatermarkFitNotice {
  int32_t nFirst;
  int32_t nSecond;
};
static_assert(sizeof(WatermarkFitNotice) == 8);
WatermarkFitNotice& watermark_fit_notice();

// What the balloon rows read.
struct BalloonFacts {
  const ModelInfo* model = nullptr;
  const OEMDEV* record = nullptr;
  const PageWorkData* work = nullptr;  // its form list
  bool bConnection = false;
  bool bNT6 = true;
  WatermarkFitNotice fit{};
  HWND dialog = nullptr;          // its custom paper list and e-mail control
  bool bExcelJob = false;         // the spreadsheet host with its job control value 1
  bool bResolutionLocked = false;  // the "Resolution" item
  bool bOhpItemUnlocked = true;    // the item of control 1214
  FavouriteFacts favourites{};     // the sheet's favourite list and the edit dialog's selection
  bool bAdmin = false;             // the user administers the sheet's printer
  bool bFavouriteOptionsFixed = false;  // the item of control 2555 on page 2551 is locked
  const DevOption* options = nullptr;   // the sheet's device options: the web utility switch
  // The watermark dialog's administrator: the user administers the printer,
  // unless the sheet edits an application's document on a connection.
  bool bWatermarkAdmin = false;
};

// Whether transparency interleaving may be offered; the cover page reads it.
// Balloon 1154's step writes it on every pass that shows the icon.
bool& ohp_interleave_allowed();

// Balloon 1154: transparencies interleaved with uncollated copies.
bool OhpInterleaveConflict(const BalloonFacts& facts);

// The "ToolChipStr" line a row adds (2354's with the heading when heading
// bit 0 of the balloon is clear, which it then sets) to its icon's balloon, empty for none.
std::u16string ComputedBalloonLine(int32_t icon_id, const BalloonFacts& facts, uint8_t* headings = nullptr);

// For every listed icon the dialog has, a line shows its balloon and is
// appended to its tooltip text. Balloon 1154 also turns the record's
// transparency interleaving off when it shows.
void UpdateComputedBalloons(HWND dialog, std::span<StopIconRec> balloons, const BalloonFacts& facts,
                            OEMDEV* record = nullptr);
