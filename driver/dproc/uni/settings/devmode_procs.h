// The procedures on the two halves of the driver's DEVMODE (the public fields
// and the private settings record that follows them) and on the printer's
// device data DevDMode: capability queries, resets, the copy of the record
// into the public fields and the merge of chosen public fields back. They
// work on caller-owned buffers and keep no state between calls.
#pragma once

#include <common/records/devoption_record.h>
#include <common/rules/duplex_rules.h>
#include <common/tables/model_info.h>
#include <common/records/oemdev_record.h>

#include <platform/devmode.h>
#include <platform/le.h>
#include <platform/types.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

// Chromaticities and dye values are stored as value x 10000.
struct DevCieChroma {
  Le<int32_t> x;
  Le<int32_t> y;
  Le<int32_t> Y;
};
static_assert(sizeof(DevCieChroma) == 12);

// The device's half-tone information: three flags and sizes, then the colour
// description, in the system's own layout.
struct DevHalftoneInfo {
  Le<uint32_t> HTFlags;
  Le<uint32_t> HTPatternSize;
  Le<uint32_t> DevPelsDPI;
  DevCieChroma Red;
  DevCieChroma Green;
  DevCieChroma Blue;
  DevCieChroma Cyan;
  DevCieChroma Magenta;
  DevCieChroma Yellow;
  DevCieChroma AlignmentWhite;
  Le<int32_t> RedGamma;
  Le<int32_t> GreenGamma;
  Le<int32_t> BlueGamma;
  Le<int32_t> MagentaInCyanDye;
  Le<int32_t> YellowInCyanDye;
  Le<int32_t> CyanInMagentaDye;
  Le<int32_t> YellowInMagentaDye;
  Le<int32_t> CyanInYellowDye;
  Le<int32_t> MagentaInYellowDye;
};

// The printer's device data: stored as printer data and passed in caller
// buffers, so every field keeps its byte offset.
struct DevDMode {
  DevHalftoneInfo HTInfo;
  DevOption Option;
  BYTE reserved_1104[144];
};
inline constexpr size_t kDevDModeSize = 1248;

#define DEVDMODE_FIELD_AT(member, offset, size)                                                 \
  static_assert(offsetof(DevDMode, member) == (offset) && sizeof(std::declval<DevDMode&>().member) == (size), \
                "DevDMode." #member " must be " #size " bytes at offset " #offset)
DEVDMODE_FIELD_AT(HTInfo, 0, 132);
DEVDMODE_FIELD_AT(HTInfo.HTFlags, 0, 4);
DEVDMODE_FIELD_AT(HTInfo.HTPatternSize, 4, 4);
DEVDMODE_FIELD_AT(HTInfo.DevPelsDPI, 8, 4);
DEVDMODE_FIELD_AT(HTInfo.Red, 12, 12);
DEVDMODE_FIELD_AT(HTInfo.Green, 24, 12);
DEVDMODE_FIELD_AT(HTInfo.Blue, 36, 12);
DEVDMODE_FIELD_AT(HTInfo.Cyan, 48, 12);
DEVDMODE_FIELD_AT(HTInfo.Magenta, 60, 12);
DEVDMODE_FIELD_AT(HTInfo.Yellow, 72, 12);
DEVDMODE_FIELD_AT(HTInfo.AlignmentWhite, 84, 12);
DEVDMODE_FIELD_AT(HTInfo.RedGamma, 96, 4);
DEVDMODE_FIELD_AT(HTInfo.GreenGamma, 100, 4);
DEVDMODE_FIELD_AT(HTInfo.BlueGamma, 104, 4);
DEVDMODE_FIELD_AT(HTInfo.MagentaInCyanDye, 108, 4);
DEVDMODE_FIELD_AT(HTInfo.YellowInCyanDye, 112, 4);
DEVDMODE_FIELD_AT(HTInfo.CyanInMagentaDye, 116, 4);
DEVDMODE_FIELD_AT(HTInfo.YellowInMagentaDye, 120, 4);
DEVDMODE_FIELD_AT(HTInfo.CyanInYellowDye, 124, 4);
DEVDMODE_FIELD_AT(HTInfo.MagentaInYellowDye, 128, 4);
DEVDMODE_FIELD_AT(Option, 132, 972);
DEVDMODE_FIELD_AT(reserved_1104, 1104, 144);
#undef DEVDMODE_FIELD_AT
static_assert(sizeof(DevDMode) == kDevDModeSize);

// The one list of papers a settings record can select: the model's papers,
// the printer's user papers (read through the record's hPrinter), and, with
// device data that asks for them, the spooler forms the lists accept. Reads
// that fail shorten the list.
int GetPaperListCount(const OEMDEV* record, const DevDMode* devdmode);
// A position past the list answers the record's nPaperSize.
int32_t GetPaperIdAt(const OEMDEV* record, const DevDMode* devdmode, int index);
// -1 when no position carries the id.
int FindPaperListIndex(const OEMDEV* record, const DevDMode* devdmode, int32_t id);
// Cut to size - 1 characters and terminated; nothing written without a name.
bool GetPaperNameAt(const OEMDEV* record, const DevDMode* devdmode, int index, LPWSTR buffer, int size);
// 0.1 mm.
SIZE GetPaperSizeAt(const OEMDEV* record, const DevDMode* devdmode, int index);

// Sets dmDuplex from the record (or from the default record); 1 when it changed.
int UpdatePublicDuplex(DEVMODEW* devmode, const OEMDEV* record, bool use_defaults);

// Every public field the record has a copy of, from the record: orientation,
// paper size and its width and length, copies, tray, resolution, duplex
// (the default record's under the spreadsheet job control), TrueType
// option, media type, colour matching and collation. What the pages, the
// constraint engine and an Apply leave behind agrees in both parts.
void UpdatePublicFromRecord(DEVMODEW& devmode, const OEMDEV& record, bool duplex_from_defaults);

// The print rate and its unit code (1 pages, 2 CPS, 3 LPM, 4 IPM) and the
// pages per minute, from the model and the machine type the device data selects.
struct PrintRate {
  int32_t rate;
  int32_t unit;
};
PrintRate GetPrintRateInfo(const DevDMode* devdmode);
int32_t GetPrintRatePPM(const DevDMode* devdmode);

// The procedures behind the exports of the same name.
int DeviceCapabilities(const DEVMODEW* devmode, const OEMDEV* record, const DevDMode* devdmode, WORD capability,
                       void* output);
int ResetDocDMode(DEVMODEW* devmode, OEMDEV* record, LPCWSTR printer_name);
void ResetDevDMode(DevDMode* devdmode);
int UpdateCmnDModeArea(DEVMODEW* devmode, const OEMDEV* record, const DevDMode* devdmode, LPCWSTR printer_name);
int MergeDMode(DEVMODEW* devmode, OEMDEV* record, const DEVMODEW* source, LPCWSTR printer_name,
               const DevOption* devoption);
