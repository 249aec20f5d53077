/*
 * Turns the printer's overlay list into a fixed array of display rows, and words the overlays a
 * record chooses from it. FetchDevOverlayList drives the path: it resets the slots, has the
 * printer's answer put into the sheet's buffer and hands the bytes to BuildDevOverlaySlots, which
 * files each usable item under its own number. Device keywords pass two lookups, first to a text
 * key and then to the display text. The slots belong to the sheet's work data, are made on first
 * use and are released by FreeDevOverlaySlots.
 */
#include "device_overlay_slots.h"

#include "device_header_footer.h"
#include "device_login_client.h"
#include "option_name_tables.h"
#include "sheet_device_data.h"
#include "sheet_objects.h"
#include "ui_text_tables.h"
#include "uiproc_tables.h"

#include <common/devicelogin/device_login_messages.h>
#include <common/records/device_login_records.h>
#include <common/records/sheet_context.h>

#include <platform/field_text.h>
#include <platform/format.h>
#include <platform/text.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

namespace {

constexpr size_t kSlotChars = kDevOverlayTextChars - 1;
constexpr size_t kSidesTextChars = 259;
constexpr std::string_view kUnknown = "DevOvl_Unknown";
constexpr std::string_view kOff = "DevOvl_OFF";

struct KeywordKey {
  std::string_view keyword;
  std::string_view key;
};

constexpr KeywordKey kPaperKeys[] = {
    {"A3", "DevOvlDCON_A3"},
    {"B4", "DevOvlDCON_B4"},
    {"A4", "DevOvlDCON_A4"},
    {"B5", "DevOvlDCON_B5"},
    {"A5", "DevOvlDCON_A5"},
    {"B6", "DevOvlDCON_B6"},
    {"A6", "DevOvlDCON_A6"},
    {"Fls1", "DevOvlDCON_8x13"},
    {"Fls2", "DevOvlDCON_8qtr13"},
    {"Fls3", "DevOvlDCON_8half13"},
    {"Fls4", "DevOvlDCON_220330mm"},
    {"Fls5", "DevOvlDCON_8half13half"},
    {"Fls6", "DevOvlDCON_8hq13qtr"},
    {"In11x17", "DevOvlDCON_11x17inch"},
    {"In8_1_2x14", "DevOvlDCON_8half14"},
    {"In8_1_2x11", "DevOvlDCON_8half11"},
    {"In7_1_4x10_1_2", "DevOvlDCON_7qtr10half"},
    {"In5_1_2x8_1_2", "DevOvlDCON_5half8half"},
    {"JapanesePostCard", "DevOvlDCON_JpnPostcard"},
    {"PostCard4x6", "DevOvlDCON_4x6Postcard"},
    {"8K_3", "DevOvlDCON_8K"},
    {"16K_3", "DevOvlDCON_16K"},
    {"PhotoE", "DevOvlDCON_E_Size"},
    {"PhotoL", "DevOvlDCON_L_Sise"},
    {"9x13", "DevOvlDCON_9cm13cm"},
    {"10x15", "DevOvlDCON_10cm15cm"},
    {"13x18", "DevOvlDCON_13cm18cm"},
    {"In4x6", "DevOvlDCON_4x6inch"},
    {"In3x5", "DevOvlDCON_3x5inch"},
    {"In225x325", "DevOvlDCON__2qtr13qtr1"},
    {"Custom", "DevOvlDCON_UserPaper"},
    {"Unknown", kUnknown},
    {"Unidentified", kUnknown},
};
constexpr KeywordKey kOrientationKeys[] = {
    {"Sef", "DevOvlDCON_Portrait"}, {"Lef", "DevOvlDCON_Landscape"}, {"Unidentified", kUnknown}};
constexpr KeywordKey kColorKeys[] = {
    {"Black", "DevOvlDCON_Black"}, {"FullColor", "DevOvlDCON_FullColor"}, {"Unidentified", kUnknown}};
constexpr KeywordKey kResolutionKeys[] = {{"Dpi600x600", "DevOvlDCON_600dpi"}, {"Unidentified", kUnknown}};

// A device text field up to its first NUL or its end.
std::string_view field_text(const char* field, size_t size) { return std::string_view(field, strnlen(field, size)); }
template <size_t N>
std::string_view field_text(const char (&field)[N]) {
  return field_text(field, N);
}

template <size_t N>
void put(WCHAR (&out)[N], std::u16string_view text) {
  // Clearing the whole field first means a shorter text leaves nothing of a longer one behind it,
  // and the cut at N - 1 keeps a NUL at the end.
  std::fill(std::begin(out), std::end(out), u'\0');
  platform::copy_to_fixed(std::span<char16_t>(out), text.substr(0, platform::wide_prefix_length(text, N - 1)));
}

// Slot 0 looks for the row of value 1, slot 99 for the row of value 100. The table ends at its
// first empty keyword; a slot without a row gets an empty name.
std::u16string default_name(size_t slot) {
  const auto value = static_cast<int32_t>(slot + 1);
  for (const OptionItem& row : option_name::DevOvlSurfaceSelName_1) {
    if (row.head.szKeyword[0] == '\0') break;
    if (row.head.nValue == value) return std::u16string(platform::from_fixed(std::span<const char16_t>(row.szDisplay)));
  }
  return {};
}

// Clears the presence flag, by which BuildDevOverlaySlots later tells unfilled slots from filled
// ones. One key serves the five attribute texts: unknown before an answer, off after an answer
// that does not fill the slot.
void reset_slot(DevOverlayRow& row, size_t slot, std::string_view attribute_key) {
  const std::u16string attribute = DevOverlayText(attribute_key);
  row.bPresent = 0;
  put(row.szName, default_name(slot));
  for (auto* text : {&row.szPaper, &row.szOrientation, &row.szColor, &row.szDate, &row.szResolution})
    put(*text, attribute);
}

std::u16string keyword_text(DevOverlayField field, const char* keyword, size_t size) {
  return DevOverlayText(DevOverlayKeywordKey(field, field_text(keyword, size)));
}

void fill_slot(DevOverlayRow& row, const DevOverlayItem& item) {
  row.bPresent = 1;
  // The star sets a name sent by the device apart from the model's own. It takes one of the 47
  // characters, so the decoded name is held to 46.
  put(row.szName, u"*" + decode_device_utf8(field_text(item.szName), kSlotChars - 1));
  put(row.szPaper, keyword_text(DevOverlayField::Paper, item.szPaper, sizeof item.szPaper));
  put(row.szOrientation, keyword_text(DevOverlayField::Orientation, item.szOrientation, sizeof item.szOrientation));
  put(row.szColor, keyword_text(DevOverlayField::Color, item.szColor, sizeof item.szColor));
  const std::string_view month = field_text(item.szMonth), day = field_text(item.szDay);
  // A date needs its three parts: year 2024, month "5" and day "17" give "2024/5/17", while a zero
  // year or an empty part gives the unknown text. A field may fill its array without a NUL, so it
  // is copied to a string before the format reads it as a C string.
  if (item.nYear.get() != 0 && !month.empty() && !day.empty())
    put(row.szDate, platform::formatw(u"%d/%S/%S", static_cast<int>(item.nYear.get()), std::string(month).c_str(),
                                      std::string(day).c_str()));
  else
    put(row.szDate, DevOverlayText(kUnknown));
  put(row.szResolution, keyword_text(DevOverlayField::Resolution, item.szResolution, sizeof item.szResolution));
}

// Overlay numbers start at 1, so number 1 reads slots[0] and 100 reads slots[99]. A number outside
// that range, or a null array, gives an empty name.
std::u16string slot_name(const DevOverlayRow* slots, int number) {
  if (!slots || number < 1 || number > static_cast<int>(kDevOverlaySlots)) return {};
  return std::u16string(platform::from_fixed(std::span<const char16_t>(slots[number - 1].szName)));
}

PageWorkData* work_of(SheetHandle sheet) {
  return sheet && !Sheet_IsStandby(sheet) ? Sheet_GetWorkData(sheet) : nullptr;
}

}  // namespace

std::u16string DevOverlayText(std::string_view key) {
  for (const DispStringItem& row : ui_text::Dlg_DevOverlayInfo) {
    if (row.szKeyword[0] == '\0') break;
    if (!platform::iequals_ascii(field_text(row.szKeyword), key)) continue;
    const std::u16string_view text = platform::from_fixed(std::span<const char16_t>(row.szText));
    return std::u16string(text.substr(0, platform::wide_prefix_length(text, kSlotChars)));
  }
  return {};
}

std::string_view DevOverlayKeywordKey(DevOverlayField field, std::string_view keyword) {
  std::span<const KeywordKey> map;
  switch (field) {
    case DevOverlayField::Paper: map = kPaperKeys; break;
    case DevOverlayField::Orientation: map = kOrientationKeys; break;
    case DevOverlayField::Color: map = kColorKeys; break;
    case DevOverlayField::Resolution: map = kResolutionKeys; break;
  }
  // At most the first 32 characters take part in the comparison. The key returned refers to
  // constant text, so it outlives the buffer the keyword came from.
  keyword = keyword.substr(0, 32);
  for (const KeywordKey& row : map)
    if (platform::iequals_ascii(row.keyword, keyword)) return row.key;
  return kUnknown;
}

void ResetDevOverlaySlots(DevOverlaySlots slots) {
  for (size_t i = 0; i < slots.size(); ++i) reset_slot(slots[i], i, kUnknown);
}

void BuildDevOverlaySlots(std::span<const BYTE> answer, DevOverlaySlots slots) {
  ResetDevOverlaySlots(slots);
  int16_t count = 0;
  // memcpy reads the count whatever the buffer's alignment. An answer shorter than two bytes
  // leaves it 0, and no item is read.
  if (answer.size() >= sizeof count) std::memcpy(&count, answer.data(), sizeof count);
  const size_t rows_held =
      answer.size() > kDevOverlayListHead ? (answer.size() - kDevOverlayListHead) / sizeof(DevOverlayItem) : 0;
  // The smallest of three limits: the count the device states, the list's capacity and the whole
  // items the bytes hold. A count of -1 becomes 0, and a count of 50 in an answer with room for 20
  // items gives 20, so the copy below stays inside the answer.
  const size_t rows = std::min({static_cast<size_t>(std::max<int16_t>(count, 0)), kDevOverlayItems, rows_held});
  for (size_t i = 0; i < rows; ++i) {
    DevOverlayItem item;
    std::memcpy(&item, answer.data() + kDevOverlayListHead + i * sizeof item, sizeof item);
    const uint32_t number = item.dwNumber.get();
    // The number, not the position in the list, picks the slot, so items may come in any order and
    // a repeated number overwrites the earlier item. Number 0 is dropped before number - 1 could
    // wrap round.
    if (number < 1 || number > kDevOverlaySlots || !item.bPresent) continue;
    fill_slot(slots[number - 1], item);
  }
  // Has to follow the items: bPresent is still 0 from the reset just where no item filled the
  // slot, and there the unknown texts become the off text.
  for (size_t i = 0; i < slots.size(); ++i)
    if (!slots[i].bPresent) reset_slot(slots[i], i, kOff);
}

std::u16string DevOverlaySidesText(const OEMDEV& r, const DevOverlayRow* slots) {
  const DevOvlSettings& d = r.DevOvlInfo;
  const std::u16string off = DevOverlayText(kOff);
  const std::u16string front = d.bDevOvlSurfacePrint ? slot_name(slots, d.DevOvlSurface.nDevOvlNo) : off;
  // With the same-surface flag the back takes the front's number: front number 3 makes both sides
  // name slot 3. The back's own print flag still decides whether it shows a name, and the front's
  // number serves even when the front is not printed.
  const std::u16string back =
      d.bDevOvlBackPrint
          ? slot_name(slots, d.bDevOvlSameSurface ? d.DevOvlSurface.nDevOvlNo : d.DevOvlBack.nDevOvlNo)
          : off;
  const std::u16string text = platform::formatw(u"%s\r\n  %s\r\n%s\r\n  %s", DevOverlayText("DevOvlSurface").c_str(),
                                                front.c_str(), DevOverlayText("DevOvlBack").c_str(), back.c_str());
  return text.substr(0, platform::wide_prefix_length(text, kSidesTextChars));
}

DevOverlayRow* Sheet_DevOverlaySlots(SheetHandle sheet) {
  PageWorkData* work = work_of(sheet);
  if (!work) return nullptr;
  if (!work->pDevOverlaySlots) {
    auto slots = std::make_unique<DevOverlayRow[]>(kDevOverlaySlots);
    ResetDevOverlaySlots(DevOverlaySlots(slots.get(), kDevOverlaySlots));
    // The work data owns the array from here on. Until this line the unique_ptr does, so a throw
    // during the reset frees it.
    work->pDevOverlaySlots = slots.release();
  }
  return dev_overlay_slots(*work);
}

void FreeDevOverlaySlots(SheetHandle sheet) {
  // The temporary unique_ptr frees the array with delete[] as the statement ends, matching the
  // array form it was made with.
  if (PageWorkData* work = work_of(sheet)) std::unique_ptr<DevOverlayRow[]>(take_held<DevOverlayRow>(work->pDevOverlaySlots));
}

BOOL FetchDevOverlayList(HWND page, SheetHandle sheet, DWORD* needed, BOOL* shown) {
  PageWorkData* work = work_of(sheet);
  DevOverlayRow* slots = Sheet_DevOverlaySlots(sheet);
  const DevOption* option = Sheet_GetDevOption(sheet);
  const ModelInfo* m = uiproc_model_info();
  if (!work || !slots) return FALSE;
  const DevOverlaySlots all(slots, kDevOverlaySlots);
  // Done before the remaining checks, so that a failure further down leaves unknown texts rather
  // than the names of an earlier answer.
  ResetDevOverlaySlots(all);
  if (!option || !m) return FALSE;
  Sheet_UpdateDeviceAddress(nullptr, sheet);
  BYTE* buffer = Sheet_DevOverlayList(sheet);
  if (!buffer) return FALSE;
  const BOOL middle = IsDevMiddleServerAuth(*option, m, uiproc_devoption_table()) ? TRUE : FALSE;
  if (!DconRequestOverlayList(TRUE, page, Sheet_GetPrinter(sheet), Sheet_GetOEMDev(sheet), work->szDeviceAddress,
                              middle, static_cast<DWORD>(kSheetDevOverlayListBytes), buffer, needed, work, shown))
    return FALSE;
  work->bDevOverlayListAcquired = 1;
  BuildDevOverlaySlots(std::span<const BYTE>(buffer, kSheetDevOverlayListBytes), all);
  return TRUE;
}
