// The printer's own overlays as the Stamp page shows them: 100 slots, slot i
// for device overlay number i + 1, made from the device's overlay list (the
// sheet's 18404-byte buffer) with the keyword texts of "Dlg_DevOverlayInfo",
// and the front/back text of the overlays the record chooses.
#pragma once

#include "uiproc_sheet.h"

#include <common/records/oemdev_record.h>

#include <platform/types.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

inline constexpr size_t kDevOverlaySlots = 100;
inline constexpr size_t kDevOverlayTextChars = 48;  // each text of a slot, NUL included

struct DevOverlayRow {
  int32_t bPresent;
  WCHAR szName[kDevOverlayTextChars];
  WCHAR szPaper[kDevOverlayTextChars];
  WCHAR szOrientation[kDevOverlayTextChars];
  WCHAR szColor[kDevOverlayTextChars];
  WCHAR szDate[kDevOverlayTextChars];
  WCHAR szResolution[kDevOverlayTextChars];
};
static_assert(sizeof(DevOverlayRow) == 580);
static_assert(offsetof(DevOverlayRow, szName) == 4);
static_assert(offsetof(DevOverlayRow, szPaper) == 100);
static_assert(offsetof(DevOverlayRow, szOrientation) == 196);
static_assert(offsetof(DevOverlayRow, szColor) == 292);
static_assert(offsetof(DevOverlayRow, szDate) == 388);
static_assert(offsetof(DevOverlayRow, szResolution) == 484);

using DevOverlaySlots = std::span<DevOverlayRow, kDevOverlaySlots>;

// The text of a "Dlg_DevOverlayInfo" key (keyword compared without regard
// to ASCII case), at most 47 characters; empty when no row has the key.
std::u16string DevOverlayText(std::string_view key);
// The text key a device keyword maps to: paper, orientation, colour and
// resolution keywords each have their own map; an unlisted one gives
// "DevOvl_Unknown".
enum class DevOverlayField { Paper, Orientation, Color, Resolution };
std::string_view DevOverlayKeywordKey(DevOverlayField field, std::string_view keyword);

// Every slot not present, with its model name ("DevOvlSurfaceSelName" row of
// value i + 1) and "DevOvl_Unknown" attributes.
void ResetDevOverlaySlots(DevOverlaySlots slots);
// The slots from the device's answer (as many bytes of it as there are):
// each present row with a number of 1 to 100 below the count fills its slot;
// every other slot shows its model name and "DevOvl_OFF". The answer is the
// device's: its count is read as signed 16 bits and held to 0..100 and to
// the rows the bytes hold; texts are read within their fields.
void BuildDevOverlaySlots(std::span<const BYTE> answer, DevOverlaySlots slots);

// "Front:\r\n  name\r\nBack:\r\n  name" of the record's device overlays, at
// most 259 characters; a side not printed shows "DevOvl_OFF".
std::u16string DevOverlaySidesText(const OEMDEV& record, const DevOverlayRow* slots);

// The sheet's slots (made on first use); null without work data.
DevOverlayRow* Sheet_DevOverlaySlots(SheetHandle sheet);
void FreeDevOverlaySlots(SheetHandle sheet);

// Asks the printer for its overlay list: the slots are reset, and rebuilt
// when the answer came (the sheet's fetched flag then set). FALSE when the
// printer could not be asked or refused.
BOOL FetchDevOverlayList(HWND page, SheetHandle sheet, DWORD* needed, BOOL* shown);
