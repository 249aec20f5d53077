/*
 * Stands in for the devproc library in tests: it answers the calls that devproc's callers bind,
 * without a device. A test scripts answers, options, trays, supplies, profiles and overlay forms
 * through the FakeDevproc_ exports; the code under test then calls the DDProc_ and MIB_ exports,
 * and the test reads back the journal, the last rows asked for and the counts of answers not yet
 * freed. The scenario lives in one Fake object behind one mutex, shared by both sides. Scripting
 * has to come before the call it is meant to affect, since each answer is worked out at the moment
 * of the call.
 */
#include "fake_devproc.h"

#include <common/records/device_query_records.h>
#include <common/records/devoption_record.h>
#include <common/peers/devproc_calls.h>

#include <platform/codepage.h>
#include <platform/gdi.h>
#include <platform/field_text.h>
#include <platform/memory.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>
#include <type_traits>

// C linkage keeps the names unmangled, so they can be looked up by plain name; default visibility
// keeps them exported even when the build hides symbols.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The texts for one scripted tray; the tray's name is the key in Fake::trays, not a member here.
struct TrayMedia {
  std::string size, orient, type, weight, color, hole;
};

// The whole scenario and everything recorded about it. Each export takes mu for itself and the
// mutex is not recursive, so an export must not call another locking export while it holds the
// lock.
struct Fake {
  std::mutex mu;
  // Scripted results by call name; a name that is absent counts as TRUE, so an empty map means
  // that the calls succeed.
  std::map<std::string, BOOL> answers;
  std::map<std::string, std::string> options;
  std::map<std::string, TrayMedia> trays;
  std::vector<std::string> journal;
  // The row names of the latest request only, options before the bar and trays after it; the
  // journal, by contrast, grows.
  std::string rows;
  // USB tables handed out and not yet deleted. Membership also decides whether a pointer coming
  // back may be deleted.
  std::set<UsbStatusTable*> live;
  // The one message the dialog procedure claims to handle; 0 means none, so message 0 itself can't
  // be scripted.
  UINT dlg_message = 0;
  INT_PTR dlg_result = 0;
  std::map<UINT, std::pair<int, int>> dlg_calls;  // template: calls, flag set on entry
  std::map<std::pair<UINT, UINT>, int> dlg_messages;  // {template, message}: calls
  std::map<std::string, MrkSupReqItem> supplies;  // the consumables the device reports, by row name
  std::vector<MIB_ProfileItem> profiles[3];       // the profile lists the device reports
  int live_profiles = 0;                          // profile answers handed out and not yet freed
  std::vector<MIB_OverlayItem> overlay_forms;     // the stored forms the device reports, in order
  std::set<void*> overlay_blocks;                 // overlay answers handed out and not yet freed

  // Takes no lock: the caller must already hold mu.
  BOOL answer(const std::string& what) {
    auto it = answers.find(what);
    return it == answers.end() ? TRUE : it->second;
  }
};

// Built on first use, which C++ makes thread-safe, and kept until the process exits or the library
// is unloaded.
Fake& fake() {
  static Fake f;
  return f;
}

// Reads a fixed field that may fill its array with no NUL: the view stops at the first NUL or at
// N. It points into the record, so copy it before the record is overwritten.
template <size_t N>
std::string_view field(const char (&f)[N]) {
  return std::string_view(f, strnlen(f, N));
}

// Zeroes the field first and copies at most N - 1 bytes, so the result ends in a NUL and no old
// text stays behind it. A text of 40 bytes put in a 32-byte field keeps its first 31. The text
// must not lie inside the field itself, because the memset would wipe it.
template <size_t N>
void put(char (&f)[N], std::string_view text) {
  std::memset(f, 0, N);
  if (!text.empty()) std::memcpy(f, text.data(), std::min(text.size(), N - 1));
}

// Cuts the text to fit but returns the full size needed with the NUL, so a caller can ask with a
// null buffer first. With "abc" and size 3 the buffer gets "ab" and a NUL, and the result is 4; a
// result above size means the text was cut.
DWORD copy_text(const std::string& text, char* buffer, DWORD size) {
  if (buffer && size > 0) {
    const size_t n = std::min<size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
  }
  return static_cast<DWORD>(text.size() + 1);
}

// Answers each row by its option name. An unscripted option gets an empty value rather than
// keeping what the caller had there. Needs mu held.
void fill_options(Fake& f, UINT count, OptionReqItem* rows) {
  for (UINT i = 0; rows && i < count; ++i) {
    auto it = f.options.find(std::string(field(rows[i].szOption)));
    put(rows[i].szValue, it == f.options.end() ? std::string_view() : std::string_view(it->second));
  }
}

// Replaces the last record with the names asked for: options A and B with tray T give "A,B|T", and
// a request for trays alone gives "|T". The bar is written even when both sides are empty. Needs
// mu held.
void note_rows(Fake& f, UINT options, const OptionReqItem* option_rows, UINT trays, const TrayStatusItem* tray_rows) {
  f.rows.clear();
  for (UINT i = 0; option_rows && i < options; ++i) f.rows += (i ? "," : "") + std::string(field(option_rows[i].szOption));
  f.rows += "|";
  for (UINT i = 0; tray_rows && i < trays; ++i) f.rows += (i ? "," : "") + std::string(field(tray_rows[i].szTray));
}

}  // namespace

// Clears the script and the records but leaves live, overlay_blocks and live_profiles alone: those
// follow memory that callers still hold, so an answer handed out before a reset is still counted
// and can still be given back.
FAKE_EXPORT void FakeDevproc_Reset() {
  Fake& f = fake();
  std::lock_guard lock(f.mu);
  f.answers.clear();
  f.options.clear();
  f.trays.clear();
  f.journal.clear();
  f.rows.clear();
  f.dlg_message = 0;
  f.dlg_result = 0;
  f.dlg_calls.clear();
  f.dlg_messages.clear();
  f.supplies.clear();
  for (auto& list : f.profiles) list.clear();
  f.overlay_forms.clear();
}

// Setting the same name again replaces the earlier row. The name must not be null.
FAKE_EXPORT void FakeDevproc_SetSupply(const char* name, int kind, int value, COLORREF colour) {
  Fake& f = fake();
  std::lock_guard lock(f.mu);
  MrkSupReqItem row{};
  put(row.szName, name);
  row.nKind = kind;
  row.nValue = value;
  row.crBar = colour;
  f.supplies[name] = row;
}

// Appends, so the forms are reported in the order of the calls and a repeated name gives a second
// row. Null texts become empty fields.
FAKE_EXPORT void FakeDevproc_AddOverlayForm(const char* name, const char* file, const char* location) {
  Fake& f = fake();
  std::lock_guard lock(f.mu);
  MIB_OverlayItem row{};
  put(row.szName, name ? name : "");
  put(row.szFileName, file ? file : "");
  put(row.szLocation, location ? location : "");
  f.overlay_forms.push_back(row);
}

FAKE_EXPORT int FakeDevproc_LiveOverlayAnswers() {
  Fake& f = fake();
  std::lock_guard lock(f.mu);
  return static_cast<int>(f.overlay_blocks.size());
}

// Stands for every later call that looks up this name, until it is set again or reset.
FAKE_EXPORT void FakeDevproc_SetAnswer(const char* what, BOOL answer) {
  Fake& f = fake();
  std::lock_guard lock(f.mu);
  f.answers[what] = answer;
}

// Neither text may be null, as both are turned into std::string.
FAKE_EXPORT void FakeDevproc_SetOption(const char* option, const char* value) {
  Fake& f = fake();
  std::lock_guard lock(f.mu);
  f.options[option] = value;
}

// Replaces the tray's whole entry, so every text has to be given again and none may be null; pass
// "" for an empty one.
FAKE_EXPORT void FakeDevproc_SetTray(const char* tray, const char* size, const char* orient, const char* type,
                                     const char* weight, const char* color, const char* hole) {
  Fake& f = fake();
  std::lock_guard lock(f.mu);
  f.trays[tray] = {size, orient, type, weight, color, hole};
}

// Each line ends in a newline, the last one too. Reading leaves the journal as it is, so asking
// for the size and then for the text works as long as nothing is journalled between.
FAKE_EXPORT DWORD FakeDevproc_Journal(char* buffer, DWORD size) {
  Fake& f = fake();
  std::lock_guard lock(f.mu);
  std::string text;
  for (const auto& line : f.journal) text += line + "\n";
  return copy_text(text, buffer, size);
}

FAKE_EXPORT DWORD FakeDevproc_Rows(char* buffer, DWORD size) {
  Fake& f = fake();
  std::lock_guard lock(f.mu);
  return copy_text(f.rows, buffer, size);
}

FAKE_EXPORT int FakeDevproc_LiveTables() {
  Fake& f = fake();
  std::lock_guard lock(f.mu);
  return static_cast<int>(f.live.size());
}

// --- devproc's exports --------------------------------------------------------

FAKE_EXPORT BOOL DDProc_GetPrinterIPAddress(LPCWSTR printer, const DevOption* devoption, LPSTR out, DWORD size,
                                            LPDWORD needed) {
  // This call is not journalled. The results below depend on the printer's name and then on
  // CustomAcquisition.
  if (!printer || !devoption || !out) return FALSE;
  // Fills the whole buffer with no NUL and leaves needed alone, so a test can see how a caller
  // copes with an unterminated answer.
  if (std::u16string_view(printer) == u"Overflow") {
    std::memset(out, 'x', size);
    return TRUE;
  }
  if (devoption->CustomAcquisition == 0) {
    // The port's address only when the test asked for one.
    Fake& f = fake();
    std::lock_guard lock(f.mu);
    // Looked up directly instead of through answer(), because here a missing entry has to mean
    // FALSE, not TRUE.
    const auto it = f.answers.find("port-address");
    if (it == f.answers.end() || !it->second) return FALSE;
    constexpr char kPortAddress[] = "127.0.0.1";
    // sizeof counts the NUL, so needed is 10 for the nine characters. It is set before the size
    // check, so a caller whose buffer is too small still learns what to allocate.
    if (needed) *needed = sizeof kPortAddress;
    if (size < sizeof kPortAddress) return FALSE;
    std::memcpy(out, kPortAddress, sizeof kPortAddress);
    return TRUE;
  }
  // Only 2 takes the address from the record itself; any other value left at this point fails
  // without touching the outputs.
  if (devoption->CustomAcquisition != 2) return FALSE;
  const std::u16string ip = platform::read_wide_field(devoption->IPAddress);
  if (ip.empty()) return FALSE;
  const std::string text = platform::wide_to_mb(ip, CP_ACP);
  if (needed) *needed = static_cast<DWORD>(text.size() + 1);
  if (size < text.size() + 1) return FALSE;
  std::memcpy(out, text.c_str(), text.size() + 1);
  return TRUE;
}

FAKE_EXPORT BOOL DDProc_IsEnableBdcLib() {
  Fake& f = fake();
  std::lock_guard lock(f.mu);
  return f.answer("bdc");
}

FAKE_EXPORT BOOL MIB_IsAccessOK(LPSTR address) {
  Fake& f = fake();
  std::lock_guard lock(f.mu);
  f.journal.push_back("access " + std::string(address ? address : "(null)"));
  return f.answer("access");
}

// The rows are noted before the scripted failure, so a test can see what was asked even when the
// call returns FALSE. The model's answer is separate: the call may succeed while model_ok is set
// to FALSE.
FAKE_EXPORT BOOL DDProc_GetPrinterInfo_MIB(LPSTR address, BOOL* model_ok, UINT option_count, OptionReqItem* options,
                                           UINT tray_count, TrayStatusItem* trays) {
  Fake& f = fake();
  std::lock_guard lock(f.mu);
  f.journal.push_back("info " + std::string(address ? address : "(null)") + " options=" +
                      std::to_string(option_count) + " trays=" + std::to_string(tray_count));
  note_rows(f, option_count, options, tray_count, trays);
  if (!f.answer("info")) return FALSE;
  if (model_ok) *model_ok = f.answer("model");
  fill_options(f, option_count, options);
  for (UINT i = 0; trays && i < tray_count; ++i) {
    // The name is copied out first because the memset clears the row it sits in. Scripted trays
    // are not used here: each row comes back with its name alone, and bValid is 0.
    const std::string tray(field(trays[i].szTray));
    std::memset(&trays[i], 0, sizeof trays[i]);
    put(trays[i].szTray, tray);
  }
  return TRUE;
}

FAKE_EXPORT UsbStatusTable* DDProc_GetPrinterStatus_USB(HANDLE) {
  Fake& f = fake();
  std::lock_guard lock(f.mu);
  f.journal.push_back("usb status");
  if (!f.answer("usb")) return nullptr;
  auto* table = new UsbStatusTable{};
  f.live.insert(table);
  return table;
}

// Deletes a table only if it is still in live, so a second delete or a foreign pointer is
// journalled but frees nothing.
FAKE_EXPORT void DDProc_DeletePrinterStatus_USB(UsbStatusTable* table) {
  Fake& f = fake();
  std::lock_guard lock(f.mu);
  f.journal.push_back(table ? "usb delete" : "usb delete null");
  if (table && f.live.erase(table)) delete table;
}

// The pointer is only looked up, never followed, so a stale one shows in the journal without being
// read.
FAKE_EXPORT BOOL DDProc_IsSupportModel_USB(HANDLE, UsbStatusTable* table) {
  Fake& f = fake();
  std::lock_guard lock(f.mu);
  f.journal.push_back(f.live.count(table) ? "usb model" : "usb model on a table not handed out");
  return f.answer("usb-model");
}

FAKE_EXPORT BOOL DDProc_OptionRequest_USB(HANDLE, UsbStatusTable*, UINT count, OptionReqItem* rows) {
  Fake& f = fake();
  std::lock_guard lock(f.mu);
  f.journal.push_back("usb options " + std::to_string(count));
  if (!f.answer("usb-options")) return FALSE;
  fill_options(f, count, rows);
  return TRUE;
}

FAKE_EXPORT BOOL DDProc_InputTrayStatus_USB(HANDLE, UsbStatusTable*, UINT count, TrayStatusItem* rows) {
  Fake& f = fake();
  std::lock_guard lock(f.mu);
  f.journal.push_back("usb trays " + std::to_string(count));
  // No options belong to this call, so the record starts with the bar.
  note_rows(f, 0, nullptr, count, rows);
  if (!f.answer("usb-trays")) return FALSE;
  for (UINT i = 0; rows && i < count; ++i) {
    TrayStatusItem& row = rows[i];
    auto it = f.trays.find(std::string(field(row.szTray)));
    // An unscripted tray's row stays exactly as the caller passed it, bValid included; only
    // scripted ones are marked valid.
    if (it == f.trays.end()) continue;
    put(row.szSize, it->second.size);
    put(row.szOrient, it->second.orient);
    put(row.szType, it->second.type);
    put(row.szWeight, it->second.weight);
    put(row.szColor, it->second.color);
    put(row.szHole, it->second.hole);
    row.bValid = 1;
  }
  return TRUE;
}

FAKE_EXPORT BOOL MIB_IsModelOK(LPSTR address) {
  Fake& f = fake();
  std::lock_guard lock(f.mu);
  f.journal.push_back("model " + std::string(address ? address : "(null)"));
  return f.answer("modelok");
}

// The consumables table: a heading, four toners indented, the waste toner
// box's state; the rest not shown.
FAKE_EXPORT const MrkSupItem* GET_MrkSupItemList() {
  // Static, so the caller gets a pointer that stays good and must not be freed. The kMrkSupEnd row
  // closes the table, as no count is returned.
  static const MrkSupItem table[] = {
      {"Consumable1", kMrkSupHeading, 0, 0, "", 0},   {"Consumable2", kMrkSupLevel, 1, 0, "1", 0x00FFFF00},
      {"Consumable3", kMrkSupLevel, 1, 0, "2", 0x00FF00FF}, {"Consumable4", kMrkSupLevel, 1, 0, "3", 0x0000FFFF},
      {"Consumable5", kMrkSupLevel, 1, 0, "4", 0},    {"Consumable11", kMrkSupState, 1, 0, "5", 0},
      {"", kMrkSupEnd, 0, 0, "", 0},
  };
  return table;
}

// Rows named as a scripted supply get its answer; the others stay.
FAKE_EXPORT BOOL MIB_MrkSupRequest(LPSTR address, UINT count, MrkSupReqItem* rows) {
  Fake& f = fake();
  std::lock_guard lock(f.mu);
  f.journal.push_back("supplies " + std::string(address ? address : "(null)") + " rows=" + std::to_string(count));
  if (!f.answer("supplies")) return FALSE;
  for (UINT i = 0; rows && i < count; ++i)
    if (auto it = f.supplies.find(std::string(field(rows[i].szName))); it != f.supplies.end()) rows[i] = it->second;
  return TRUE;
}

// The scripted profile lists, as devproc hands them out: one local block,
// the rows behind the header.
FAKE_EXPORT MIB_ProfileInfo* MIB_ProfileRequest(LPSTR address) {
  Fake& f = fake();
  std::lock_guard lock(f.mu);
  f.journal.push_back("profiles " + std::string(address ? address : "(null)"));
  if (!f.answer("profiles")) return nullptr;
  const size_t total = f.profiles[0].size() + f.profiles[1].size() + f.profiles[2].size();
  auto* info = static_cast<MIB_ProfileInfo*>(LocalAlloc(LPTR, sizeof(MIB_ProfileInfo) + total * sizeof(MIB_ProfileItem)));
  if (!info) return nullptr;
  // The rows start right behind the header, in the same block. With lists of 2, 0 and 1 rows, the
  // first list points at row 0 and the other two both at row 2; the empty one is told apart by its
  // count of 0.
  auto* next = reinterpret_cast<MIB_ProfileItem*>(info + 1);
  for (int l = 0; l < 3; ++l) {
    info->lists[l].nCount = static_cast<DWORD>(f.profiles[l].size());
    info->lists[l].pItems = next;
    for (const MIB_ProfileItem& row : f.profiles[l]) *next++ = row;
  }
  ++f.live_profiles;
  return info;
}

// The block came from LocalAlloc and so goes back through LocalFree. Header and rows are one
// block, so the lists must not be freed on their own.
FAKE_EXPORT void MIB_FreeProfileInfo(void* info) {
  Fake& f = fake();
  std::lock_guard lock(f.mu);
  if (!info) return;
  --f.live_profiles;
  LocalFree(info);
}

FAKE_EXPORT void FakeDevproc_AddProfile(int list, const char* name, const char* file, const char* location,
                                        int space) {
  Fake& f = fake();
  std::lock_guard lock(f.mu);
  // Only lists 0 to 2 exist; any other index is ignored silently.
  if (list < 0 || list > 2) return;
  MIB_ProfileItem row{};
  put(row.szName, name ? name : "");
  put(row.szFileName, file ? file : "");
  put(row.szLocation, location ? location : "");
  row.nColorSpace = space;
  f.profiles[list].push_back(row);
}

// Above 0 after a test's run, it tells of a profile answer that was not freed.
FAKE_EXPORT int FakeDevproc_LiveProfiles() {
  std::lock_guard lock(fake().mu);
  return fake().live_profiles;
}

// The scripted forms in one block, the rows just behind the header, as
// devproc answers.
FAKE_EXPORT MIB_OverlayInfo* MIB_OverlayRequest(LPSTR address, int selector) {
  Fake& f = fake();
  std::lock_guard lock(f.mu);
  f.journal.push_back("overlays " + std::string(address ? address : "(null)") + " selector=" + std::to_string(selector));
  if (!f.answer("overlays")) return nullptr;
  const size_t bytes = sizeof(MIB_OverlayInfo) + f.overlay_forms.size() * sizeof(MIB_OverlayItem);
  // Zeroed memory from calloc, which is why MIB_FreeOverlayInfo uses free and not LocalFree. With
  // no forms the answer is still a block, with a count of 0, and has to be freed too.
  auto* info = static_cast<MIB_OverlayInfo*>(std::calloc(1, bytes));
  if (!info) return nullptr;
  info->nCount = static_cast<DWORD>(f.overlay_forms.size());
  info->pItems = reinterpret_cast<MIB_OverlayItem*>(info + 1);
  if (!f.overlay_forms.empty())
    std::memcpy(info->pItems, f.overlay_forms.data(), f.overlay_forms.size() * sizeof(MIB_OverlayItem));
  f.overlay_blocks.insert(info);
  return info;
}

FAKE_EXPORT void MIB_FreeOverlayInfo(void* info) {
  Fake& f = fake();
  std::lock_guard lock(f.mu);
  if (!info) return;
  // Journalled only for a real pointer; a null one returns above and leaves no trace.
  f.journal.push_back("free overlays");
  f.overlay_blocks.erase(info);
  std::free(info);
}

// The stand-in's exports have the types devproc's callers bind them by.
static_assert(std::is_same_v<decltype(&DDProc_GetPrinterIPAddress), peers::devproc::DDProc_GetPrinterIPAddressFn>);
static_assert(std::is_same_v<decltype(&DDProc_IsEnableBdcLib), peers::devproc::DDProc_IsEnableBdcLibFn>);
static_assert(std::is_same_v<decltype(&MIB_IsAccessOK), peers::devproc::MIB_IsAccessOKFn>);
static_assert(std::is_same_v<decltype(&MIB_IsModelOK), peers::devproc::MIB_IsModelOKFn>);
static_assert(std::is_same_v<decltype(&MIB_MrkSupRequest), peers::devproc::MIB_MrkSupRequestFn>);
static_assert(std::is_same_v<decltype(&MIB_ProfileRequest), peers::devproc::MIB_ProfileRequestFn>);
static_assert(std::is_same_v<decltype(&MIB_FreeProfileInfo), peers::devproc::MIB_FreeProfileInfoFn>);
static_assert(std::is_same_v<decltype(&MIB_OverlayRequest), peers::devproc::MIB_OverlayRequestFn>);
static_assert(std::is_same_v<decltype(&MIB_FreeOverlayInfo), peers::devproc::MIB_FreeOverlayInfoFn>);
static_assert(std::is_same_v<decltype(&GET_MrkSupItemList), peers::devproc::GET_MrkSupItemListFn>);
static_assert(std::is_same_v<decltype(&DDProc_GetPrinterInfo_MIB), peers::devproc::DDProc_GetPrinterInfo_MIBFn>);
static_assert(std::is_same_v<decltype(&DDProc_GetPrinterStatus_USB), peers::devproc::DDProc_GetPrinterStatus_USBFn>);
static_assert(std::is_same_v<decltype(&DDProc_DeletePrinterStatus_USB), peers::devproc::DDProc_DeletePrinterStatus_USBFn>);
static_assert(std::is_same_v<decltype(&DDProc_IsSupportModel_USB), peers::devproc::DDProc_IsSupportModel_USBFn>);
static_assert(std::is_same_v<decltype(&DDProc_OptionRequest_USB), peers::devproc::DDProc_OptionRequest_USBFn>);
static_assert(std::is_same_v<decltype(&DDProc_InputTrayStatus_USB), peers::devproc::DDProc_InputTrayStatus_USBFn>);

// The printer's picture, as plain as will do: a body and its paper tray
// inside the area, so that a page's preview shows where it stands.
FAKE_EXPORT void DrawPrinterView(HDC dc, const RECT* area, const PrnViewInfo*) {
  // Below 8 units w / 8 or h / 8 would come to 0 and leave no margin, so such small areas are left
  // undrawn.
  if (!dc || !area || area->right - area->left < 8 || area->bottom - area->top < 8) return;
  const int w = area->right - area->left, h = area->bottom - area->top;
  // In an area of 80 by 80 at the origin the body runs from 10,20 to 70,70 and the tray from 20,57
  // to 60,65, all in whole-number division.
  const RECT body{area->left + w / 8, area->top + h / 4, area->right - w / 8, area->bottom - h / 8};
  const RECT tray{body.left + w / 8, body.bottom - h / 6, body.right - w / 8, body.bottom - h / 16};
  // Stock brushes belong to the system and need no deleting.
  FillRect(dc, &body, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
  FrameRect(dc, &body, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  FillRect(dc, &tray, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
}
static_assert(std::is_same_v<decltype(&DrawPrinterView), peers::devproc::DrawPrinterViewFn>);

// Counts every call before deciding, so messages it doesn't handle are counted too. The flag is
// tested before it is written: dirty counts the calls that arrived with it already set. For any
// message but the scripted one the flag stays as it came and the result is 0.
FAKE_EXPORT INT_PTR DDProc_DlgProc(UINT template_id, HWND, UINT message, WPARAM, LPARAM, BOOL* handled) {
  Fake& f = fake();
  std::lock_guard lock(f.mu);
  auto& [calls, dirty] = f.dlg_calls[template_id];
  ++calls;
  ++f.dlg_messages[{template_id, message}];
  if (handled && *handled) ++dirty;
  if (f.dlg_message == 0 || message != f.dlg_message) return 0;
  if (handled) *handled = TRUE;
  return f.dlg_result;
}

// Applies to every template, as the template id is not compared; message 0 turns handling off
// again.
FAKE_EXPORT void FakeDevproc_SetDlgHandled(UINT message, INT_PTR result) {
  Fake& f = fake();
  std::lock_guard lock(f.mu);
  f.dlg_message = message;
  f.dlg_result = result;
}

// A template never called reads as 0 and 0, since the lookup adds an empty entry. Either output
// may be null.
FAKE_EXPORT void FakeDevproc_DlgCalls(UINT template_id, int* calls, int* flag_set_on_entry) {
  Fake& f = fake();
  std::lock_guard lock(f.mu);
  const auto& entry = f.dlg_calls[template_id];
  if (calls) *calls = entry.first;
  if (flag_set_on_entry) *flag_set_on_entry = entry.second;
}
static_assert(std::is_same_v<decltype(&DDProc_DlgProc), peers::devproc::DDProc_DlgProcFn>);

// Looks up without adding, so a pair that never came in gives 0.
FAKE_EXPORT int FakeDevproc_DlgMessages(UINT template_id, UINT message) {
  Fake& f = fake();
  std::lock_guard lock(f.mu);
  const auto it = f.dlg_messages.find({template_id, message});
  return it == f.dlg_messages.end() ? 0 : it->second;
}
