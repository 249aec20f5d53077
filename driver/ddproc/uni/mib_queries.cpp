#include "mib_queries.h"

#include "devproc_state.h"
#include "mib_tables.h"
#include "snmp_api.h"
#include "snmp_ber.h"

#include <common/records/record_text.h>

#include <platform/memory.h>
#include <platform/text.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kAccessTimeoutMs = 1000;
constexpr int kAccessRetries = 1;
constexpr int kQueryTimeoutMs = 2000;
constexpr int kQueryRetries = 3;
constexpr size_t kTextOctets = 255;
constexpr size_t kTextChars = 127;

BOOL invalid_parameter() {
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

// One GetRequest's answer; its binding is freed through the table.
class Reply {
 public:
  Reply() = default;
  Reply(const Reply&) = delete;
  Reply& operator=(const Reply&) = delete;
  ~Reply() {
    if (list_.list) snmp_api().SnmpUtilVarBindListFree(&list_);
  }
  SnmpVarBindList* list() { return &list_; }
  const AsnAny& value() const { return list_.list[0].value; }
  AsnInteger status = 0;
  AsnInteger index = 0;
  bool clean() const { return status == 0 && index == 0; }

 private:
  SnmpVarBindList list_{};
};

// The end of one question of the device: every request of a query, walks
// included, must be over by then.
class Deadline {
 public:
  explicit Deadline(std::chrono::milliseconds budget) : end_(Clock::now() + budget) {}
  // What is left, whole milliseconds; 0 once passed.
  int left_ms() const {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end_ - Clock::now()).count();
    return left > 0 ? static_cast<int>(std::min<int64_t>(left, INT32_MAX)) : 0;
  }
  // false, with ERROR_TIMEOUT, once it has passed.
  bool more() const {
    if (left_ms() > 0) return true;
    SetLastError(ERROR_TIMEOUT);
    return false;
  }

 private:
  using Clock = std::chrono::steady_clock;
  Clock::time_point end_;
};

Deadline question_deadline() { return Deadline(devproc_state().question_budget); }

class Session {
 public:
  // Null with the transport's last error when the agent cannot be reached.
  static std::unique_ptr<Session> open(const char* address, int timeout, int retries, const Deadline& deadline) {
    std::unique_ptr<Session> s(new Session(address, timeout, retries, deadline));
    if (!s->fit_deadline()) return nullptr;
    return s;
  }
  ~Session() { close(); }

  // One GET of oid; false when the request itself fails, ERROR_TIMEOUT
  // once the question's deadline has passed.
  bool get(const std::string& oid, Reply& reply) {
    if (!fit_deadline()) return false;
    const SnmpApiTable& api = snmp_api();
    SnmpVarBindList* list = reply.list();
    list->list = static_cast<SnmpVarBind*>(api.SnmpUtilMemAlloc(sizeof(SnmpVarBind)));
    if (!list->list) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return false;
    }
    list->len = 1;
    list->list[0].value.asnType = ASN_NULL;
    std::string text = oid;
    if (!api.SnmpMgrStrToOid(text.data(), &list->list[0].name)) return false;
    if (!api.SnmpMgrRequest(handle_, SNMP_PDU_GET, list, &reply.status, &reply.index)) {
      // A request cut short by the question's deadline: the question timed out.
      if (deadline_.left_ms() == 0) SetLastError(ERROR_TIMEOUT);
      return false;
    }
    // The system's manager writes the answer's binding over the one asked
    // for: a binding of another object is no answer to this GET.
    if (!SameOid(list->list[0].name, ParseOidText(oid))) {
      SetLastError(ERROR_INVALID_DATA);
      return false;
    }
    return true;
  }

 private:
  Session(const char* address, int timeout, int retries, const Deadline& deadline)
      : agent_(address), timeout_(timeout), retries_(retries), deadline_(deadline) {}
  void close() {
    if (handle_) snmp_api().SnmpMgrClose(handle_);
    handle_ = nullptr;
  }
  // A GET may wait its time-out once per send, retries + 1 times: once that
  // no longer fits in what is left of the question, the session is opened
  // again with the time-out and retries that do, so that no request runs
  // past the deadline. False (ERROR_TIMEOUT, or the transport's error)
  // when there is no time left or the session does not open.
  bool fit_deadline() {
    const int left = deadline_.left_ms();
    if (left <= 0) {
      SetLastError(ERROR_TIMEOUT);
      return false;
    }
    const int64_t worst = static_cast<int64_t>(opened_timeout_) * (opened_retries_ + 1);
    if (handle_ && worst <= left) return true;
    const int timeout = std::max(1, std::min(timeout_, left));
    const int retries = std::clamp(left / timeout - 1, 0, retries_);
    close();
    std::string community = devproc_state().read_community;
    handle_ = snmp_api().SnmpMgrOpen(agent_.data(), community.data(), timeout, retries);
    opened_timeout_ = timeout;
    opened_retries_ = retries;
    return handle_ != nullptr;
  }

  std::string agent_;
  int timeout_, retries_;
  Deadline deadline_;
  LPSNMP_MGR_SESSION handle_ = nullptr;
  int opened_timeout_ = 0, opened_retries_ = 0;
};

bool is_number_type(BYTE type) {
  return type == ASN_INTEGER || type == ASN_COUNTER32 || type == ASN_GAUGE32 || type == ASN_TIMETICKS ||
         type == ASN_UNSIGNED32;
}

bool is_text_type(BYTE type) {
  return type == ASN_OCTETSTRING || type == ASN_BITS || type == ASN_SEQUENCE || type == ASN_IPADDRESS ||
         type == ASN_OPAQUE;
}

// The number of a clean answer of a number type: INTEGER signed, the
// counters and gauges unsigned, all in 64 bits so that percentages of them
// cannot overflow.
std::optional<int64_t> number_of(const Reply& r) {
  if (!r.clean() || !is_number_type(r.value().asnType)) return std::nullopt;
  const AsnInteger n = r.value().asnValue.number;
  if (r.value().asnType == ASN_INTEGER) return n;
  return static_cast<int64_t>(static_cast<uint32_t>(n));
}

// The first kTextOctets octets of a clean answer of a text type, as text
// (up to a NUL); empty for any other answer.
std::string text_of(const Reply& r) {
  if (!r.clean() || !is_text_type(r.value().asnType)) return {};
  const AsnOctetString& s = r.value().asnValue.string;
  if (!s.stream) return {};
  const size_t n = std::min<size_t>(s.length, kTextOctets);
  return std::string(reinterpret_cast<const char*>(s.stream), strnlen(reinterpret_cast<const char*>(s.stream), n));
}

// Reads an integer: false only when the request fails; value empty when the
// answer is no clean number.
bool get_int(Session& s, const std::string& oid, std::optional<int64_t>& value) {
  Reply r;
  if (!s.get(oid, r)) return false;
  value = number_of(r);
  return true;
}

bool get_text(Session& s, const std::string& oid, std::string& text) {
  Reply r;
  if (!s.get(oid, r)) return false;
  text = text_of(r).substr(0, kTextChars);
  return true;
}

std::optional<int64_t> decimal(std::string_view text) {
  int64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

// Whether the candidate's answer holds; nullopt when the request failed.
std::optional<bool> candidate_holds(Session& s, const MIB_OptionValue& v) {
  Reply r;
  if (!s.get(std::string(read_ansi_field(v.szOidBase)) + std::string(read_ansi_field(v.szOidIndex)), r))
    return std::nullopt;
  const std::string_view expect = read_ansi_field(v.szExpect);
  switch (v.nCompare) {
    case MIB_CMP_ANY:
      return r.status == 0;
    case MIB_CMP_INTEGER: {
      const auto n = number_of(r);
      const auto e = decimal(expect);
      return n && e && *n == *e;
    }
    case MIB_CMP_STRING:
      return r.clean() && is_text_type(r.value().asnType) && text_of(r) == expect;
    case MIB_CMP_OID: {
      if (!r.clean() || r.value().asnType != ASN_OBJECTIDENTIFIER) return false;
      const auto arcs = ParseOidText(expect);
      const AsnObjectIdentifier& o = r.value().asnValue.object;
      return !arcs.empty() && o.idLength == arcs.size() && o.ids &&
             std::equal(arcs.begin(), arcs.end(), o.ids);
    }
    default:
      return false;
  }
}

const MIB_OptionEntry* find_option(std::string_view name) {
  for (const MIB_OptionEntry& e : MibOptionTable())
    if (platform::iequals_ascii(read_ansi_field(e.szOption), name)) return &e;
  return nullptr;
}

// The keyword of the first candidate that holds; empty when none does or a
// request fails.
std::string_view detect_option(Session& s, const MIB_OptionEntry& entry) {
  for (int i = 0; i < entry.nValues; ++i) {
    const MIB_OptionValue& v = entry.pValues[i];
    if (read_ansi_field(v.szOidBase).empty()) return read_ansi_field(v.szValue);
    if (read_ansi_field(v.szOidIndex).empty()) return {};
    const auto holds = candidate_holds(s, v);
    if (!holds) return {};
    if (*holds) return read_ansi_field(v.szValue);
  }
  return {};
}

std::string column_row(const char* table, int column, int row) {
  return std::string(table) + "." + std::to_string(column) + ".1." + std::to_string(row);
}

const MrkSupItem* find_consumable(std::string_view name) {
  for (const MrkSupItem& item : ConsumablesTable())
    if (platform::iequals_ascii(read_ansi_field(item.szName), name)) return &item;
  return nullptr;
}

// level x 100 / maximum, rounded half away from zero.
int64_t percent_of(int64_t level, int64_t maximum) {
  if (maximum <= 0) return level >= 1 ? 100 : 0;
  const int64_t scaled = level * 100;
  return scaled >= 0 ? (scaled + maximum / 2) / maximum : -((-scaled + maximum / 2) / maximum);
}

int32_t state_of(int64_t level, bool inverse) {
  if (level == 0) return inverse ? 4 : 1;
  if (level == 1) return inverse ? 3 : 2;
  if (level >= 2 || level == -3) return 5;
  return 0;
}

void fill_consumable(Session& s, const MrkSupItem& item, MrkSupReqItem& row) {
  if (item.nKind == kMrkSupHeading) return;
  if (item.nKind == kMrkSupListed) {
    row.nKind = kMrkSupListed;
    return;
  }
  if (item.nKind != kMrkSupLevel && item.nKind != kMrkSupState) return;
  const std::string index(read_ansi_field(item.szOidIndex));
  std::optional<int64_t> maximum, level;
  if (!get_int(s, kMarkerMaxCapacity + index, maximum) || !maximum) return;
  if (!get_int(s, kMarkerLevel + index, level) || !level) return;
  if (item.nKind == kMrkSupLevel) {
    const int64_t pct = percent_of(*level, *maximum);
    if (pct < 0 || pct > 100) return;
    row.nKind = kMrkSupLevel;
    row.nValue = static_cast<int32_t>(pct);
    row.crBar = item.crBar;
  } else {
    row.nKind = kMrkSupState;
    row.nValue = state_of(*level, item.bInverse != 0);
  }
}

// One local block of the header and rows rows behind it; null with
// ERROR_NOT_ENOUGH_MEMORY.
template <class Header, class Row>
Header* allocate_block(size_t rows) {
  auto* block = static_cast<Header*>(LocalAlloc(LPTR, sizeof(Header) + rows * sizeof(Row)));
  if (!block) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return block;
}

// The session of a query: null when the table is not bound (no last error),
// without an address (ERROR_INVALID_PARAMETER) or when the agent cannot be
// reached (the transport's error).
std::unique_ptr<Session> open_query(const char* address, const Deadline& deadline, int timeout = kQueryTimeoutMs,
                                    int retries = kQueryRetries) {
  if (!SnmpIsBound()) return nullptr;
  if (!address) {
    invalid_parameter();
    return nullptr;
  }
  return Session::open(address, timeout, retries, deadline);
}

BOOL access_ok(const char* address, const Deadline& deadline) {
  if (SnmpIsBound() && address && !*address) return invalid_parameter();
  auto session = open_query(address, deadline, kAccessTimeoutMs, kAccessRetries);
  if (!session) return FALSE;
  Reply r;
  // Answered at all, whatever its error status: the printer is there.
  return session->get(kSysObjectId, r) ? TRUE : FALSE;
}

BOOL option_request(const char* address, UINT count, OptionReqItem* rows, const Deadline& deadline) {
  if (SnmpIsBound() && !rows) return invalid_parameter();
  auto session = open_query(address, deadline);
  if (!session) return FALSE;
  for (UINT i = 0; i < count; ++i) {
    // A device that has not answered by the deadline has not answered.
    if (!deadline.more()) return FALSE;
    OptionReqItem& row = rows[i];
    write_ansi_field(row.szValue, {});
    const MIB_OptionEntry* entry = find_option(read_ansi_field(row.szOption));
    if (!entry) continue;
    write_ansi_field(row.szValue, detect_option(*session, *entry));
  }
  return TRUE;
}

constexpr int32_t kClassLists[3][3] = {{1, 2, 4}, {3, 4, 0}, {3, 0, 0}};
constexpr int kClassListSizes[3] = {3, 2, 1};
constexpr int32_t kDeviceLinkClass = 4;

}  // namespace

BOOL MibIsAccessOK(const char* address) { return access_ok(address, question_deadline()); }

BOOL MibIsModelOK(const char*) { return SnmpIsBound() ? TRUE : FALSE; }

BOOL MibOptionRequest(const char* address, UINT count, OptionReqItem* rows) {
  return option_request(address, count, rows, question_deadline());
}

BOOL GetPrinterInfoMib(const char* address, BOOL* model_ok, UINT option_count, OptionReqItem* options,
                       UINT tray_count, TrayStatusItem* trays) {
  // One question: the access check and the options within one deadline.
  const Deadline deadline = question_deadline();
  if (!access_ok(address, deadline)) return FALSE;
  const BOOL ok = MibIsModelOK(address);
  if (model_ok) *model_ok = ok;
  const BOOL result = ok && options ? option_request(address, option_count, options, deadline) : FALSE;
  // Tray contents are not asked over SNMP: each row keeps only its tray.
  for (UINT i = 0; trays && i < tray_count; ++i) {
    TrayStatusItem& t = trays[i];
    const std::string tray(read_ansi_field(t.szTray));
    std::memset(&t, 0, sizeof t);
    write_ansi_field(t.szTray, tray);
  }
  return result;
}

BOOL MibMrkSupRequest(const char* address, UINT count, MrkSupReqItem* rows) {
  if (SnmpIsBound() && !rows) return invalid_parameter();
  const Deadline deadline = question_deadline();
  auto session = open_query(address, deadline);
  if (!session) return FALSE;
  for (UINT i = 0; i < count; ++i) {
    // A row whose request failed is left cleared; a device that has not
    // answered by the deadline has not answered at all.
    if (!deadline.more()) return FALSE;
    MrkSupReqItem& row = rows[i];
    row.nKind = row.nValue = 0;
    row.crBar = 0;
    const MrkSupItem* item = find_consumable(read_ansi_field(row.szName));
    if (!item) return invalid_parameter();  // later rows stay as they were
    fill_consumable(*session, *item, row);
  }
  return TRUE;
}

MIB_OverlayInfo* MibOverlayRequest(const char* address, int selector) {
  return MibOverlayRequestWithin(address, selector, devproc_state().question_budget);
}

MIB_OverlayInfo* MibOverlayRequestWithin(const char* address, int selector, std::chrono::milliseconds budget) {
  const Deadline walk(budget);
  auto session = open_query(address, walk);
  if (!session) return nullptr;
  if (selector != 0 && selector != 1) {
    invalid_parameter();
    return nullptr;
  }
  const int32_t wanted_kind = selector == 0 ? 1 : 2;
  std::vector<MIB_OverlayItem> rows;
  for (int i = 1; i <= kMaxTableRows && rows.size() < kMibOverlayRowsMax; ++i) {
    if (!walk.more()) return nullptr;
    std::string path, name;
    std::optional<int64_t> kind;
    if (!get_text(*session, column_row(kOverlayTable, 3, i), path)) return nullptr;
    if (path.empty()) break;
    if (!get_int(*session, column_row(kOverlayTable, 2, i), kind)) return nullptr;
    if (kind != wanted_kind) continue;
    if (!get_text(*session, column_row(kOverlayTable, 4, i), name)) return nullptr;
    const size_t slash = path.find('/');
    const std::string prefix = path.substr(0, slash);
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    MIB_OverlayItem item{};
    write_ansi_field(item.szName, name);
    write_ansi_field(item.szFileName, file);
    write_ansi_field(item.szLocation, platform::iequals_ascii(prefix, "CF") ? "OvlForm_MemoryCard1" : "OvlForm_HDD");
    rows.push_back(item);
  }
  auto* info = allocate_block<MIB_OverlayInfo, MIB_OverlayItem>(rows.size());
  if (!info) return nullptr;
  info->nCount = static_cast<DWORD>(rows.size());
  info->pItems = reinterpret_cast<MIB_OverlayItem*>(info + 1);
  if (!rows.empty()) std::memcpy(info->pItems, rows.data(), rows.size() * sizeof(MIB_OverlayItem));
  return info;
}

MIB_ProfileInfo* MibProfileRequest(const char* address, const ModelInfo* model) {
  return MibProfileRequestWithin(address, model, devproc_state().question_budget);
}

MIB_ProfileInfo* MibProfileRequestWithin(const char* address, const ModelInfo* model,
                                         std::chrono::milliseconds budget) {
  const Deadline walk(budget);
  auto session = open_query(address, walk);
  if (!session) return nullptr;
  const bool device_link = model && model->fsUseDeviceLinkProfile != 0;
  std::vector<MIB_ProfileItem> lists[3];
  size_t kept = 0;  // rows of the table in one list or more
  for (int i = 1; i <= kMaxTableRows && kept < kMibProfileRowsMax; ++i) {
    if (!walk.more()) return nullptr;
    std::string file, name;
    if (!get_text(*session, column_row(kProfileTable, 4, i), file)) return nullptr;
    if (file.empty()) break;
    bool in_list[3] = {};
    for (int l = 0; l < 3; ++l) {
      for (int v = 0; v < kClassListSizes[l] && !in_list[l]; ++v) {
        std::optional<int64_t> cls;
        if (!get_int(*session, column_row(kProfileTable, 5, i), cls)) return nullptr;
        in_list[l] = cls == kClassLists[l][v];
      }
    }
    if (!in_list[0] && !in_list[1] && !in_list[2]) continue;
    std::optional<int64_t> location, space;
    if (!get_text(*session, column_row(kProfileTable, 3, i), name) ||
        !get_int(*session, column_row(kProfileTable, 2, i), location) ||
        !get_int(*session, column_row(kProfileTable, 6, i), space))
      return nullptr;
    if (!device_link) {
      std::optional<int64_t> cls;
      if (!get_int(*session, column_row(kProfileTable, 5, i), cls)) return nullptr;
      if (cls == kDeviceLinkClass) continue;
    }
    const MIB_LocationRow* where = nullptr;
    for (const MIB_LocationRow& row : ProfileLocations())
      if (location == row.id) where = &row;
    if (!where || !space || ColorSpaceName(static_cast<int32_t>(*space)).empty()) continue;
    MIB_ProfileItem item{};
    write_ansi_field(item.szName, name);
    write_ansi_field(item.szFileName, file);
    write_ansi_field(item.szLocation, read_ansi_field(where->name));
    item.nColorSpace = static_cast<int32_t>(*space);
    for (int l = 0; l < 3; ++l)
      if (in_list[l]) lists[l].push_back(item);
    ++kept;
  }
  const size_t total = lists[0].size() + lists[1].size() + lists[2].size();
  auto* info = allocate_block<MIB_ProfileInfo, MIB_ProfileItem>(total);
  if (!info) return nullptr;
  auto* next = reinterpret_cast<MIB_ProfileItem*>(info + 1);
  for (int l = 0; l < 3; ++l) {
    info->lists[l].nCount = static_cast<DWORD>(lists[l].size());
    info->lists[l].pItems = next;
    if (!lists[l].empty()) std::memcpy(next, lists[l].data(), lists[l].size() * sizeof(MIB_ProfileItem));
    next += lists[l].size();
  }
  return info;
}
