/*
 * Fetches the colour profiles held in the printer and keeps them as rows of the sheet's work data.
 * LoadPrinterProfileLists picks the source by the model: the device-login client, whose answer
 * DecodeDevProfileList reshapes, or devproc's own query. Both end in a MIB_ProfileInfo block, so
 * TakePrinterProfileLists handles them alike. Locations travel as keywords inside the block and
 * become the model's location ids when the rows are taken.
 */
#include "printer_profiles.h"

#include "device_acquisition.h"
#include "device_login_client.h"
#include "devproc_binding.h"
#include "sheet_objects.h"
#include "uiproc_sheet.h"
#include "uiproc_tables.h"

#include <common/devicelogin/device_login_messages.h>
#include <common/records/option_rows.h>
#include <common/records/record_text.h>
#include <common/tables/devoption_table.h>
#include <common/tables/model_info.h>

#include <platform/codepage.h>
#include <platform/memory.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

// Lets every early return release the block through FreeProfileInfo; a plain delete would not
// match how the block was allocated.
struct ProfileInfoFree {
  void operator()(MIB_ProfileInfo* info) const { FreeProfileInfo(info); }
};

const OptionWideTextItem* location_table() {
  const ModelInfo* model = uiproc_model_info();
  return model ? model->pProf_Location.get() : nullptr;
}

// The storage word of a device item as the location keyword of its row.
std::string_view location_of(std::string_view storage) {
  // An unknown storage word gives an empty keyword. FindProfileLocationId refuses that, so
  // take_rows later drops the row.
  if (storage == "DownloadHdd") return "Prof_HDD";
  if (storage == "DownloadFlashRom") return "Prof_Flash";
  if (storage == "DownloadRam") return "Prof_Memory";
  return {};
}

bool usable(const DevProfileItem& item) { return read_ansi_field(item.szState) == "On"; }
// A row has to pass the state, class and space tests together. A CMYK scanner profile or an RGB
// printer profile therefore ends up in neither list.
bool rgb_source(const DevProfileItem& item) {
  const std::string_view cls = read_ansi_field(item.szClass);
  return usable(item) && (cls == "Scnr" || cls == "Mntr") && read_ansi_field(item.szSpace) == "RGB";
}
bool destination(const DevProfileItem& item) {
  return usable(item) && read_ansi_field(item.szClass) == "Prtr" && read_ansi_field(item.szSpace) == "CMYK";
}

MIB_ProfileItem block_row(const DevProfileItem& item, int32_t space) {
  MIB_ProfileItem row{};
  write_ansi_field(row.szName, read_ansi_field(item.szName));
  write_ansi_field(row.szFileName, read_ansi_field(item.szFileName));
  write_ansi_field(row.szLocation, location_of(read_ansi_field(item.szStorage)));
  row.nColorSpace = space;
  return row;
}

// The rows of one list of a block that the model can place.
size_t take_rows(const MIB_ProfileList& list, PrnProfileInfo*& rows, DWORD& count) {
  // The old rows go first, so a block with an empty list empties the sheet's list as well.
  free_held_rows(rows, count);
  if (list.nCount == 0 || !list.pItems) return 0;
  // Room for every row of the list, though n counts only those with a known location: of 5 rows
  // with 2 unlisted locations, 3 are kept, packed at the front.
  HeldRows<PrnProfileInfo> built = make_held_rows<PrnProfileInfo>(list.nCount);
  if (!built) return 0;
  DWORD n = 0;
  for (const MIB_ProfileItem& item : std::span(list.pItems, list.nCount)) {
    const auto id = FindProfileLocationId(read_ansi_field(item.szLocation));
    if (!id) continue;
    PrnProfileInfo& row = built[n++];
    write_wide_field(row.szProfileName, platform::mb_to_wide(read_ansi_field(item.szName)));
    write_wide_field(row.szDownloadName, platform::mb_to_wide(read_ansi_field(item.szFileName)));
    row.dwSrcType = *id;
    row.nColorSpace = static_cast<uint32_t>(item.nColorSpace);
  }
  hold_rows(rows, std::move(built));
  count = n;
  return n;
}

}  // namespace

void DecodeDevProfileList(std::span<const BYTE, kDconProfileListBytes> answer, MIB_ProfileInfo** out) {
  if (!out) return;
  uint32_t stored = 0;
  std::memcpy(&stored, answer.data(), sizeof stored);
  // Only the low 16 bits of the first word are the count: 0x00010003 means 3 items. The cap keeps
  // the loop inside the answer.
  const size_t count = std::min<size_t>(stored & 0xFFFF, kDevProfileItems);
  std::vector<MIB_ProfileItem> rgb, dest;
  for (size_t i = 0; i < count; ++i) {
    DevProfileItem item;
    // Copied out rather than read through a cast pointer, since the byte buffer promises no
    // alignment for the item.
    std::memcpy(static_cast<void*>(&item), answer.data() + kDevProfileListHead + i * sizeof item, sizeof item);
    if (rgb_source(item)) rgb.push_back(block_row(item, kProfileRGB));
    if (destination(item)) dest.push_back(block_row(item, kProfileCMYK));
  }
  // The destination rows count twice, once for the simulation list of the same length. With 3 RGB
  // and 2 destination rows the block holds 7: list 0 starts at row 0, list 1 at row 3 and list 2
  // at row 5.
  const size_t total = rgb.size() + 2 * dest.size();
  // Local heap: the block goes out as devproc's own query block would, and
  // devproc's release may free it.
  std::unique_ptr<MIB_ProfileInfo, ProfileInfoFree> block(
      static_cast<MIB_ProfileInfo*>(LocalAlloc(LPTR, sizeof(MIB_ProfileInfo) + total * sizeof(MIB_ProfileItem))));
  if (!block) return;
  MIB_ProfileInfo* info = block.get();
  // The rows follow the header in the same allocation, so one free releases everything and pItems
  // must never be freed by itself.
  auto* next = reinterpret_cast<MIB_ProfileItem*>(info + 1);
  const std::vector<MIB_ProfileItem>* lists[3] = {&rgb, nullptr, &dest};
  for (int l = 0; l < 3; ++l) {
    // The simulation list gets as many rows as the destination list; they
    // stay zero.
    const size_t rows = lists[l] ? lists[l]->size() : dest.size();
    info->lists[l].nCount = static_cast<DWORD>(rows);
    // Set for an empty list too, so a reader has to go by nCount and not by a null pointer.
    info->lists[l].pItems = next;
    if (lists[l] && rows) std::memcpy(next, lists[l]->data(), rows * sizeof(MIB_ProfileItem));
    next += rows;
  }
  *out = block.release();
}

void FreeProfileInfo(MIB_ProfileInfo* info) {
  if (!info) return;
  // The release is looked up at the time of the free. Once UnbindDevproc has emptied the slots a
  // block goes to LocalFree instead.
  if (const auto release = devproc_calls().MIB_FreeProfileInfo)
    release(info);
  else
    LocalFree(info);
}

BOOL DCON_RequestProfileList(HWND dialog, SheetHandle sheet, MIB_ProfileInfo** out) {
  PageWorkData* work = Sheet_GetWorkData(sheet);
  const DevOption* option = Sheet_GetDevOption(sheet);
  const ModelInfo* model = uiproc_model_info();
  // Has to come before the request below, which passes on work->szDeviceAddress.
  Sheet_UpdateDeviceAddress(nullptr, sheet);
  const BOOL middle =
      option && model && IsDevMiddleServerAuth(*option, model, uiproc_devoption_table()) ? TRUE : FALSE;
  // Starts as zeros, so an answer that was never filled in decodes to a count of 0.
  auto answer = std::make_unique<std::array<BYTE, kDconProfileListBytes>>();
  bool session = false;
  const BOOL ok = DconRequestProfileList(dialog, Sheet_GetPrinter(sheet), Sheet_GetOEMDev(sheet),
                                         work ? work->szDeviceAddress : "", middle, *answer, work, &session);
  if (session) DecodeDevProfileList(*answer, out);
  return ok;
}

void LoadPrinterProfileLists(HWND dialog, SheetHandle sheet) {
  PageWorkData* work = Sheet_GetWorkData(sheet);
  const ModelInfo* model = uiproc_model_info();
  if (!work || !model) return;
  std::unique_ptr<MIB_ProfileInfo, ProfileInfoFree> info;
  if (model->fsColorProfileSource) {
    MIB_ProfileInfo* answered = nullptr;
    DCON_RequestProfileList(dialog, sheet, &answered);
    info.reset(answered);
  } else {
    // The address the sheet uses for the printer: the one set by hand when
    // there is one, else its port's.
    Sheet_UpdateDeviceAddress(nullptr, sheet);
    char address[sizeof work->szDeviceAddress] = {};
    // Leaves out the last byte, which stays 0, so the local address is terminated even when the
    // source fills its field.
    std::memcpy(address, work->szDeviceAddress, sizeof address - 1);
    const auto& calls = devproc_calls();
    // Without an address or either devproc entry the sheet's lists stay as they are and no message
    // is shown. Only a query that brings back no block is reported to the user.
    if (!address[0] || !calls.MIB_IsModelOK || !calls.MIB_ProfileRequest) return;
    if (!calls.MIB_IsModelOK(address)) return;
    info.reset(calls.MIB_ProfileRequest(address));
    if (!info) ShowDeviceNotAnswered(dialog);
  }
  if (info) TakePrinterProfileLists(*work, *info);
}

// List 1 is passed over: the sheet has no place for simulation rows, and in a decoded login answer
// they are all zero.
void TakePrinterProfileLists(PageWorkData& work, const MIB_ProfileInfo& info) {
  take_rows(info.lists[0], work.pPrnRgbProfiles, work.cPrnRgbProfiles);
  take_rows(info.lists[2], work.pPrnDestProfiles, work.cPrnDestProfiles);
}

void FreePrinterProfileLists(PageWorkData& work) {
  free_held_rows(work.pPrnRgbProfiles, work.cPrnRgbProfiles);
  free_held_rows(work.pPrnDestProfiles, work.cPrnDestProfiles);
}

std::optional<DWORD> FindProfileLocationId(std::string_view keyword) {
  // Refused up front, so an unknown storage word cannot match a table row whose keyword is blank.
  if (keyword.empty()) return std::nullopt;
  for (const OptionWideTextItem& row : table_rows(location_table()))
    if (read_ansi_field(row.head.szKeyword) == keyword) return static_cast<DWORD>(row.head.nValue);
  return std::nullopt;
}

BOOL GetProfileLocationName(DWORD id, LPWSTR buffer, size_t size) {
  // Cleared before the search, so an unknown id leaves an empty text. With a null buffer or size 0
  // the call only tells whether the id exists.
  if (buffer && size) buffer[0] = u'\0';
  for (const OptionWideTextItem& row : table_rows(location_table())) {
    if (static_cast<DWORD>(row.head.nValue) != id) continue;
    if (buffer && size) platform::copy_to_fixed(std::span(buffer, size), platform::from_fixed(row.szDisplay));
    return TRUE;
  }
  return FALSE;
}
