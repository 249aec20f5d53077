/*
 * Asks the printer for its status by spooling a small PJL job that names a temporary file, then
 * waits for that file and reads its section into a table of key and value rows.
 * GetPrinterStatusUsb returns the table as one global memory block, which the caller gives back
 * through DeletePrinterStatusUsb. In between, OptionRequestUsb and InputTrayStatusUsb search those
 * rows and translate them through the rule and tray tables into keywords, without contacting the
 * device again.
 */
#include "usb_status.h"

#include "usb_tables.h"

#include <common/records/record_text.h>

#include <platform/codepage.h>
#include <platform/errors.h>
#include <platform/files.h>
#include <platform/memory.h>
#include <platform/profile.h>
#include <platform/spooler.h>
#include <platform/system.h>
#include <platform/text.h>

#include <charconv>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr char16_t kSection[] = u"PrinterStatus";
constexpr std::string_view kUniversalExit = "\x1b%-12345X";
constexpr DWORD kMaxReplyName = 260;

BOOL fail(DWORD code) {
  SetLastError(code);
  return FALSE;
}

// A fresh name in the user's temporary folder; the file the system makes for
// it goes at once, the device writes the reply under that name.
std::optional<std::u16string> reply_name() {
  WCHAR dir[MAX_PATH + 1] = {};
  const DWORD n = GetTempPathW(MAX_PATH + 1, dir);
  if (n == 0 || n > MAX_PATH) return std::nullopt;
  WCHAR name[MAX_PATH + 1] = {};
  if (!GetTempFileNameW(dir, u"dat", 0, name)) return std::nullopt;
  // GetTempFileNameW creates the file when its number argument is 0. Left in place, the empty file
  // would open at once in wait_for_reply and pass for the device's reply.
  DeleteFileW(name);
  return std::u16string(name);
}

// The job text carries the name inside double quotes: a quote or a control
// character would end the comment early or split the PJL line.
bool fits_comment(std::string_view name) {
  // Reading bytes as unsigned keeps those from 0x80 up from turning negative and failing the
  // control character test.
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F || c == '"') return false;
  return !name.empty() && name.size() <= kMaxReplyName;
}

// The leading exit sequence brings the device to its PJL parser and the trailing one ends the job.
// The name must have passed fits_comment, as it is inserted without escaping.
std::string request_text(std::string_view name) {
  std::string text(kUniversalExit);
  text += "@PJL \r\n@PJL INFO ZQOPTSTATUS\r\n@PJL COMMENT = \"";
  text += name;
  text += "\"\r\n";
  text += kUniversalExit;
  return text;
}

bool send_request(HANDLE printer, std::string_view text) {
  WCHAR doc_name[] = u"Printer Configuration";
  WCHAR datatype[] = u"XPS_PASS";
  DOC_INFO_1W doc{doc_name, nullptr, datatype};
  if (!StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc))) return false;
  DWORD written = 0;
  std::string data(text);
  const bool ok = WritePrinter(printer, data.data(), static_cast<DWORD>(data.size()), &written) &&
                  written == data.size();
  // The document is ended after a failed or short write too, so a started job does not stay open
  // on the handle.
  const bool ended = EndDocPrinter(printer);
  return ok && ended;
}

bool wait_for_reply(const std::u16string& name) {
  for (int i = 0; i < kUsbReplyTries; ++i) {
    // Share mode 0 makes the open fail while another handle still has the file open, so success
    // means that the reply exists and its writer has closed it. Five tries with 1000 ms after each
    // failure give up after about five seconds.
    HANDLE f = CreateFileW(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f != INVALID_HANDLE_VALUE) {
      CloseHandle(f);
      return true;
    }
    Sleep(kUsbReplyWaitMs);
  }
  return false;
}

// The section's key names, NUL-separated; the buffer doubles while the list
// fills it, up to kUsbMaxKeyList characters.
std::optional<std::vector<std::u16string>> reply_keys(const std::u16string& file) {
  std::vector<WCHAR> buffer(128);
  for (;;) {
    const DWORD n = GetPrivateProfileStringW(kSection, nullptr, u"", buffer.data(),
                                             static_cast<DWORD>(buffer.size()), file.c_str());
    // With a null key name a truncated list returns the buffer size less 2, so 126 for the first
    // 128 characters means "grow"; any other count is a complete list. The size goes 128, 256, 512
    // and on to 1048576, and a list that fills even that is refused.
    if (n + 2 != buffer.size()) {
      std::vector<std::u16string> keys;
      // A missing or empty section gives n = 0 and so an empty list, which read_reply turns into a
      // table without rows, not into an error.
      for (size_t at = 0; at < n && buffer[at];) {
        std::u16string key(buffer.data() + at);
        at += key.size() + 1;
        keys.push_back(std::move(key));
      }
      return keys;
    }
    if (buffer.size() * 2 > kUsbMaxKeyList) return std::nullopt;
    buffer.resize(buffer.size() * 2);
  }
}

UsbStatusTable* read_reply(const std::u16string& file) {
  const auto keys = reply_keys(file);
  if (!keys) return nullptr;
  // The rows lie directly behind the header in one zeroed block. pItems points into that same
  // block, so a single GlobalFree releases everything and the rows must not be freed on their own.
  const size_t bytes = sizeof(UsbStatusTable) + keys->size() * sizeof(UsbStatusItem);
  auto* table = static_cast<UsbStatusTable*>(GlobalAlloc(GPTR, bytes));
  if (!table) return nullptr;
  table->pItems = reinterpret_cast<UsbStatusItem*>(table + 1);
  table->nCount = keys->size();
  for (size_t i = 0; i < keys->size(); ++i) {
    UsbStatusItem& row = table->pItems[i];
    const std::u16string& key = (*keys)[i];
    write_ansi_field(row.szKey, platform::wide_to_mb(key));
    // The call cuts a value after 255 characters to keep room for the terminator.
    WCHAR value[256] = {};
    GetPrivateProfileStringW(kSection, key.c_str(), u"", value, 256, file.c_str());
    write_ansi_field(row.szValue, platform::wide_to_mb(value));
  }
  return table;
}

std::span<const UsbStatusItem> rows_of(const UsbStatusTable* table) {
  return {table->pItems, static_cast<size_t>(table->nCount)};
}

// Status keys and values compare exactly.
const char* status_value(const UsbStatusTable* table, std::string_view key) {
  for (const UsbStatusItem& row : rows_of(table))
    if (read_ansi_field(row.szKey) == key) return row.szValue;
  return nullptr;
}

bool empty(const char* text) { return !text || !*text; }

bool rule_holds(const UsbStatusTable* table, const UsbOptionRule& rule) {
  // A rule with nConds 0 tests nothing and holds for any table, even an empty one; that is how a
  // default row is written. The second bound keeps a count larger than the array from reading past
  // conds.
  for (uint64_t i = 0; i < rule.nConds && i < std::size(rule.conds); ++i) {
    const UsbCondition& c = rule.conds[i];
    if (empty(c.key)) continue;
    const char* v = status_value(table, c.key);
    if (!v || std::string_view(v) != (c.value ? c.value : "")) return false;
  }
  return true;
}

const UsbOptionRule* rule_with_result(const UsbOptionFeature& f, std::string_view result) {
  for (const UsbOptionRule& r : std::span(f.rules, f.nRules))
    if (result == r.result) return &r;
  return nullptr;
}

// The card's size is read whole: a card of 65536 MB is a large one, not the
// 0 its low 16 bits would say.
const char* memory_card_keyword(const UsbOptionFeature& f, const char* size) {
  std::string_view text(size);
  uint64_t mb = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), mb);
  // Text without leading digits leaves mb at 0 and picks the CNG keyword, as 512 does. A number
  // too large for 64 bits counts as the maximum and picks COK, as 1024 does.
  if (ec == std::errc::result_out_of_range) mb = UINT64_MAX;
  (void)end;
  const UsbOptionRule* r = rule_with_result(f, mb >= 1024 ? "EnaOpMemoryCard1COK" : "EnaOpMemoryCard1CNG");
  return r ? r->result : nullptr;
}

// Rules are tried in order and the first that holds decides. A MEMCARDSIZE condition is special:
// when the table has that key, its size alone gives the answer and the value written in the rule
// is not compared. Without the key the rule fails and a later default row can apply.
const char* option_keyword(const UsbStatusTable* table, const UsbOptionFeature& f) {
  for (const UsbOptionRule& rule : std::span(f.rules, f.nRules)) {
    for (uint64_t i = 0; i < rule.nConds && i < std::size(rule.conds); ++i) {
      const UsbCondition& c = rule.conds[i];
      if (empty(c.key) || std::string_view(c.key) != "MEMCARDSIZE") continue;
      if (const char* size = status_value(table, "MEMCARDSIZE")) return memory_card_keyword(f, size);
    }
    if (rule_holds(table, rule)) return rule.result;
  }
  return nullptr;
}

const UsbOptionFeature* find_feature(std::string_view name) {
  for (const UsbOptionFeature& f : UsbOptionFeatures())
    if (platform::iequals_ascii(f.name, name)) return &f;
  return nullptr;
}

const UsbTrayRow* find_tray(std::string_view keyword) {
  const UsbTrayMap& map = UsbTrays();
  for (const UsbTrayRow& row : std::span(map.rows, map.nRows))
    if (platform::iequals_ascii(row.tray, keyword)) return &row;
  return nullptr;
}

// A missing status value fails every pair that tests it; an empty pair value
// is the default.
const char* pair_keyword(std::span<const UsbValuePair> pairs, const char* value) {
  // The first fitting pair wins, so a default placed before other pairs would hide them.
  for (const UsbValuePair& p : pairs)
    if (empty(p.statusValue) || (value && std::string_view(value) == p.statusValue)) return p.keyword;
  return "";
}

bool text_matches(const char* wanted, const char* value) {
  return empty(wanted) || (value && std::string_view(value) == wanted);
}

const char* media_type_keyword(const UsbStatusTable* table, const UsbTrayRow& tray) {
  const UsbTrayMap& map = UsbTrays();
  const char* type = status_value(table, tray.type);
  const char* color = status_value(table, tray.color);
  const char* second = status_value(table, tray.secondSide);
  // Type, color and second side must all fit the same rule; an empty field in the rule accepts
  // anything, a missing status value included.
  for (const UsbMediaTypeRule& r : std::span(map.mediaTypes, map.nMediaTypes))
    if (text_matches(r.type, type) && text_matches(r.color, color) && text_matches(r.secondSide, second))
      return r.keyword;
  return "";
}

}  // namespace

UsbStatusTable* GetPrinterStatusUsb(HANDLE printer) {
  const auto wide_name = reply_name();
  if (!wide_name) return nullptr;
  const std::string name = platform::wide_to_mb(*wide_name);
  if (!fits_comment(name)) {
    SetLastError(ERROR_INVALID_NAME);
    return nullptr;
  }
  if (!send_request(printer, request_text(name))) return nullptr;
  if (!wait_for_reply(*wide_name)) {
    SetLastError(ERROR_TIMEOUT);
    return nullptr;
  }
  UsbStatusTable* table = read_reply(*wide_name);
  DeleteFileW(wide_name->c_str());
  // Set after DeleteFileW, which may change the last error itself. A refused key list and a failed
  // allocation both end here with the same code.
  if (!table) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return table;
}

void DeletePrinterStatusUsb(UsbStatusTable* table) {
  if (table) GlobalFree(table);
}

BOOL OptionRequestUsb(const UsbStatusTable* table, UINT count, OptionReqItem* rows) {
  if (!table) return fail(ERROR_INVALID_PARAMETER);
  if (count && !rows) return fail(ERROR_INVALID_PARAMETER);
  for (OptionReqItem& row : std::span(rows, count)) {
    // Cleared first, so an unknown option, or one with no rule that holds, comes back empty while
    // the call still returns TRUE.
    write_ansi_field(row.szValue, {});
    const UsbOptionFeature* f = find_feature(read_ansi_field(row.szOption));
    if (!f) continue;
    if (const char* keyword = option_keyword(table, *f)) write_ansi_field(row.szValue, keyword);
  }
  return TRUE;
}

BOOL InputTrayStatusUsb(const UsbStatusTable* table, UINT count, TrayStatusItem* rows) {
  if (!table) return fail(ERROR_INVALID_PARAMETER);
  if (count && !rows) return fail(ERROR_INVALID_PARAMETER);
  const UsbTrayMap& map = UsbTrays();
  for (TrayStatusItem& row : std::span(rows, count)) {
    write_ansi_field(row.szSize, "MediaTypeList_Size_Unknown");
    write_ansi_field(row.szOrient, "MediaTypeList_Orient_Unknown");
    write_ansi_field(row.szType, "MediaTypeList_Type_Unknown");
    write_ansi_field(row.szWeight, "MediaTypeList_Weight_Unknown");
    write_ansi_field(row.szColor, "MediaTypeList_Color_Unknown");
    write_ansi_field(row.szHole, "MediaTypeList_Hole_Unknown");
    row.bValid = 0;
    const UsbTrayRow* tray = find_tray(read_ansi_field(row.szTray));
    // Such rows keep the Unknown keywords and bValid 0. For a known tray every field is
    // overwritten, so a size without a matching pair becomes an empty string, not Unknown, and
    // bValid is still 1.
    if (!tray || table->nCount == 0) continue;
    write_ansi_field(row.szSize, pair_keyword(std::span(map.sizes, map.nSizes), status_value(table, tray->size)));
    write_ansi_field(row.szOrient, pair_keyword(std::span(map.orientations, map.nOrientations),
                                                status_value(table, tray->direction)));
    write_ansi_field(row.szType, media_type_keyword(table, *tray));
    write_ansi_field(row.szWeight,
                     pair_keyword(std::span(map.weights, map.nWeights), status_value(table, tray->weight)));
    write_ansi_field(row.szColor,
                     pair_keyword(std::span(map.colors, map.nColors), status_value(table, tray->color)));
    write_ansi_field(row.szHole, pair_keyword(std::span(map.holes, map.nHoles), status_value(table, tray->hole)));
    row.bValid = 1;
  }
  return TRUE;
}
