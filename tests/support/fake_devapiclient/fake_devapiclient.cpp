/*
 * Imitates a device client library: it answers the DCON calls from a scripted scenario and checks
 * how the caller uses them. One Fake, guarded by its mutex, holds the scenario, the issued
 * handles, a journal of calls and a list of violations. The FakeDevApi functions set the answers,
 * or the environment supplies some at first use; after the driver has run, a test reads back
 * journal and violations. A caller is expected to check the configuration, open a handle, ask the
 * capability, then go through login, requests and logout to the end. Misuse is often recorded
 * without failing the call.
 */
#include "fake_devapiclient.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The values follow the permitted order of calls on one handle, and enter compares them as
// numbers, so a new stage has to be placed where its call belongs. A stage may be repeated, as
// several requests are.
enum Stage { kAccess = 1, kCapability, kDescription, kLogin, kRequests, kLogout, kEnded };

struct HandleState {
  int stage = kAccess;
  bool logged_in = false;
};

constexpr uint16_t kConfigValue = 0x4C2A;
constexpr BYTE kConfigByte = 0x5E;

struct Fake {
  std::mutex mu;
  std::map<std::string, LONG> results;
  std::map<std::string, std::deque<LONG>> queued;
  std::string detail;
  char auth_kind[32] = {}, acct_kind[32] = {};
  BYTE no_public_record = 0;
  DWORD revision = 0;
  uint16_t server_count = 0;
  DCON_AuthServer servers[kDconServerEntries] = {};
  bool expect_credentials = false;
  std::string user, password, department, department_password;
  std::unique_ptr<MiddleServerSetting> description;
  std::map<LONG, DWORD> list_counts;
  std::vector<BYTE> header_footer;  // the answer's leading bytes, when set
  std::vector<BYTE> overlay;        // the overlay answer's leading bytes, when set
  std::vector<BYTE> copy_protect;   // the copy-protect answer's leading bytes, when set
  std::vector<BYTE> profiles;       // the profile list answer's leading bytes, when set
  BYTE encryption[kDconEncryptionBytes] = {};
  std::vector<std::string> journal, violations;
  void (*access_hook)(void*) = nullptr;
  void* access_context = nullptr;
  std::map<uintptr_t, HandleState> handles;
  std::map<uintptr_t, int> ended;  // handles ended, to tell them from unknown ones
  uintptr_t next_handle = 0x1000;
  bool checked = false;
  // Holds the text whose pointer DCONGetErrorDetail returned, apart from detail, so a later
  // FakeDevApi_SetDetail doesn't change what the caller is still reading.
  std::string detail_out;
  std::string journal_file;

  void violation(std::string text) { violations.push_back(std::move(text)); }
  // A journal line, also appended to the journal file when one is named.
  void note(std::string line) {
    // The temporary stream opens, appends and closes within this statement, so the line has left
    // the process's buffers even if the process ends abruptly later. It has to come before the
    // move below, which gives up the contents of line.
    if (!journal_file.empty()) std::ofstream(journal_file, std::ios::app) << line << '\n';
    journal.push_back(std::move(line));
  }

  LONG result(const std::string& call) {
    // Queued results are used up first, one for each call, then the lasting one applies. With 5
    // and 0 queued for login and 7 set as its result, four logins give 5, 0, 7 and 7. A call with
    // neither gives 0.
    auto q = queued.find(call);
    if (q != queued.end() && !q->second.empty()) {
      const LONG r = q->second.front();
      q->second.pop_front();
      return r;
    }
    auto it = results.find(call);
    return it == results.end() ? 0 : it->second;
  }

  // The handle's state after a call of stage `stage`; null (and a
  // violation) for a handle never issued or already ended.
  HandleState* enter(void* h, const char* call, int stage) {
    auto it = handles.find(reinterpret_cast<uintptr_t>(h));
    if (it == handles.end()) {
      violation(std::string(call) + " on " + (ended.count(reinterpret_cast<uintptr_t>(h)) ? "an ended" : "an unknown") +
                " handle");
      return nullptr;
    }
    // Going back is a violation, staying is not. A fresh handle is at 1, so a login (4) on it
    // passes this test but fails the next, since the capability (2) was skipped. Neither stops the
    // call, and the stage only moves up: a login after a request is reported while the handle
    // stays at 5.
    if (stage < it->second.stage) violation(std::string(call) + " out of order");
    if (stage > kCapability && it->second.stage < kCapability) violation(std::string(call) + " before the capability");
    it->second.stage = std::max(it->second.stage, stage);
    return &it->second;
  }

  // Handles are numbered from 1 in order of issue, which keeps journal lines predictable: 0x1000
  // gives 1 and 0x1002 gives 3.
  std::string id(void* h) const { return std::to_string(reinterpret_cast<uintptr_t>(h) - 0x1000 + 1); }
};

void set_field(char (&field)[32], const char* text);

// printhost runs the driver in its own process, where nobody calls the
// control exports: there the scenario comes from the environment, read when
// the stand-in loads. FAKE_DEVAPI_CAPABILITY="AUTH,ACCT,REVISION",
// FAKE_DEVAPI_DESCRIPTION=FILE (a MiddleServerSetting's bytes, a shorter file
// zero-filled), FAKE_DEVAPI_JOURNAL=FILE (the journal's lines appended) and
// FAKE_DEVAPI_OVERLAYS=FILE (the overlay answer's leading bytes).
void from_environment(Fake& f) {
  if (const char* path = std::getenv("FAKE_DEVAPI_JOURNAL")) f.journal_file = path;
  if (const char* capability = std::getenv("FAKE_DEVAPI_CAPABILITY")) {
    const std::string text = capability;
    // In AUTH,ACCT,12 the commas are at 4 and 9: the first field is the 4 characters before a, the
    // second the 9 - 4 - 1 = 4 between them, and the revision 12 is read from position 10. With
    // fewer than two commas b is npos and the whole setting is ignored.
    const size_t a = text.find(','), b = text.find(',', a == std::string::npos ? a : a + 1);
    if (a != std::string::npos && b != std::string::npos) {
      set_field(f.auth_kind, text.substr(0, a).c_str());
      set_field(f.acct_kind, text.substr(a + 1, b - a - 1).c_str());
      f.revision = static_cast<DWORD>(std::strtoul(text.c_str() + b + 1, nullptr, 10));
    }
  }
  if (const char* path = std::getenv("FAKE_DEVAPI_OVERLAYS")) {
    std::ifstream in(path, std::ios::binary);
    f.overlay.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (const char* path = std::getenv("FAKE_DEVAPI_DESCRIPTION")) {
    std::ifstream in(path, std::ios::binary);
    auto d = std::make_unique<MiddleServerSetting>();
    std::memset(static_cast<void*>(d.get()), 0, sizeof *d);
    in.read(reinterpret_cast<char*>(d.get()), sizeof *d);
    if (in.gcount() > 0) f.description = std::move(d);
  }
}

Fake& fake() {
  static Fake f;
  // Runs from_environment once, after f is built. It gets f as a parameter because calling fake()
  // from inside this initializer would enter it again, and it needs no lock since other threads
  // wait for the initialization.
  static const bool from_env = (from_environment(f), true);
  (void)from_env;
  return f;
}

bool loopback(std::string_view a) {
  return a == "localhost" || a == "::1" || (a.starts_with("127.") && a.find_first_not_of("0123456789.") == std::string_view::npos);
}

void set_field(char (&field)[32], const char* text) {
  // Clears the whole field so no older, longer text shows through; null gives an empty field. A
  // text of 32 or more characters fills it with no closing NUL, so readers must stop at 32.
  std::memset(field, 0, sizeof field);
  if (text) std::memcpy(field, text, std::min(sizeof field, std::strlen(text)));
}

void check_doubles(Fake& f, const char* call, double a, double b) {
  if (a != 0.0 || b != 40.03) f.violation(std::string(call) + " with other doubles");
}

std::string match(const char* given, const std::string& expected) {
  return given && expected == given ? "matched" : "differs";
}

DWORD copy_out(const std::vector<std::string>& lines, char* buffer, DWORD size) {
  std::string all;
  for (const auto& l : lines) all += l + "\n";
  // The return value is the size needed with the closing NUL, whether or not the text fitted, so
  // callers can ask with a null buffer first. The lines a and bc make 5 characters and return 6; a
  // buffer of 4 gets the first 3 and a NUL.
  if (buffer && size) {
    const size_t n = std::min<size_t>(all.size(), size - 1);
    std::memcpy(buffer, all.data(), n);
    buffer[n] = '\0';
  }
  return static_cast<DWORD>(all.size() + 1);
}

}  // namespace

// --- the library's entry points ------------------------------------------

FAKE_EXPORT LONG DCONConfigurationCheck(double a, double b, const char* address, DCON_Configuration* out) {
  Fake& f = fake();
  std::lock_guard lock(f.mu);
  check_doubles(f, "check", a, b);
  if (!out) {
    f.violation("check without a record");
    return 1;
  }
  // The non-zero pattern keeps a field that is not set here from passing as zero. Several other
  // answers are prepared the same way.
  std::memset(out, 0xA5, sizeof *out);
  const std::string addr = address ? address : "";
  f.note("check " + addr);
  // The refusal clears the pattern and leaves checked as it was, so a following access is a
  // violation unless an earlier check of a loopback address went through.
  if (!loopback(addr)) {
    f.note("check refused a non-loopback address");
    std::memset(out, 0, sizeof *out);
    out->byRefused = 1;
    return 1;
  }
  out->wValue = kConfigValue;
  out->byValue = kConfigByte;
  out->byRefused = 0;
  f.checked = true;
  return f.result("check");
}

FAKE_EXPORT void* DCONAccessInit(double a, LONG zero1, LONG zero2, const char* address, uint16_t value, BYTE byte) {
  Fake& f = fake();
  void (*hook)(void*) = nullptr;
  void* context = nullptr;
  {
    // The hook is copied under the lock and run without it, because std::mutex is not recursive: a
    // hook that led back into this library on the same thread would block itself. What the hook
    // changes in the scenario already counts for this access.
    std::lock_guard lock(f.mu);
    hook = f.access_hook;
    context = f.access_context;
  }
  if (hook) hook(context);  // unlocked: the hook may call the driver
  std::lock_guard lock(f.mu);
  check_doubles(f, "access", a, 40.03);
  if (zero1 != 0 || zero2 != 0) f.violation("access with non-zero arguments");
  if (!f.checked) f.violation("access before a configuration check");
  if (value != kConfigValue || byte != kConfigByte) f.violation("access with another configuration value");
  if (!address || !loopback(address)) f.violation("access to a non-loopback address");
  if (f.result("access") != 0) {
    f.note("access refused");
    return nullptr;
  }
  void* h = reinterpret_cast<void*>(f.next_handle++);
  f.handles[reinterpret_cast<uintptr_t>(h)] = {};
  f.note("access " + f.id(h));
  return h;
}

FAKE_EXPORT const char* DCONGetErrorDetail(void* h) {
  Fake& f = fake();
  std::lock_guard lock(f.mu);
  // Null is accepted, since a refused access leaves the caller with no handle to ask about. The
  // returned pointer is good until the next call of this function.
  if (h && !f.handles.count(reinterpret_cast<uintptr_t>(h))) f.violation("detail on an unknown handle");
  f.detail_out = f.detail;
  return f.detail_out.c_str();
}

FAKE_EXPORT LONG DCONGetAuthCapability(void* h, DCON_AuthCapability* out) {
  Fake& f = fake();
  std::lock_guard lock(f.mu);
  if (!f.enter(h, "capability", kCapability)) return 1;
  if (!out) {
    f.violation("capability without a record");
    return 1;
  }
  std::memset(out, 0xA5, sizeof *out);
  std::memcpy(out->szAuthKind, f.auth_kind, sizeof f.auth_kind);
  std::memcpy(out->szAcctTrackKind, f.acct_kind, sizeof f.acct_kind);
  out->wServerCount = f.server_count;
  std::memcpy(out->servers, f.servers, sizeof f.servers);
  out->byNoPublicRecord = f.no_public_record;
  out->dwRevision = f.revision;
  f.note("capability " + f.id(h));
  return f.result("capability");
}

FAKE_EXPORT LONG DCONGetMiddleServerSetting(void* h, const char* language, MiddleServerSetting* out) {
  Fake& f = fake();
  std::lock_guard lock(f.mu);
  if (!f.enter(h, "description", kDescription)) return 1;
  if (!language || std::strlen(language) > kDconLanguageTagChars) f.violation("description with a long language tag");
  if (!out) {
    f.violation("description without a record");
    return 1;
  }
  std::memset(static_cast<void*>(out), 0xA5, sizeof *out);
  if (f.description)
    std::memcpy(static_cast<void*>(out), f.description.get(), sizeof *out);
  else
    std::memset(static_cast<void*>(out), 0, sizeof *out);
  f.note("description " + f.id(h) + " " + (language ? language : ""));
  return f.result("description");
}

FAKE_EXPORT LONG DCONLogin(void* h, const DCON_LoginRecord* record, const char* answers,
                           const DCON_InterimItemList* items) {
  Fake& f = fake();
  std::lock_guard lock(f.mu);
  HandleState* state = f.enter(h, "login", kLogin);
  if (!state) return 1;
  std::string line = "login " + f.id(h);
  if (record) {
    if (record->nKind != kDconNamedUser && record->nKind != kDconPublicUser) f.violation("login record of another kind");
    static const BYTE zero[8] = {};
    if (std::memcmp(record->reserved, zero, sizeof zero) != 0) f.violation("login record with reserved bytes set");
    if (!record->pszEmpty || *record->pszEmpty) f.violation("login record without the empty text");
    if (!record->pszUserName || !record->pszPassword || !record->pszDepartmentName || !record->pszDepartmentPass)
      f.violation("login record with a null text");
    line += " kind=" + std::to_string(record->nKind) + " user=" + (record->pszUserName ? record->pszUserName : "") +
            " password=" + match(record->pszPassword, f.password) + " department=" +
            (record->pszDepartmentName ? record->pszDepartmentName : "") +
            " department-password=" + match(record->pszDepartmentPass, f.department_password) +
            " server=" + std::to_string(record->wServerNo);
  } else if (!items) {
    line += " no record";
  }
  if (items) {
    if (record) f.violation("login with a record and an item list");
    if (!answers) f.violation("item list without the answers");
    if (items->wCount > kMiddleServerMaxItems) f.violation("item list of more than 10 items");
    line += std::string(" answers=") + (answers ? std::string(answers, strnlen(answers, 32)) : "") +
            " closing=" + (items->pszClosing ? items->pszClosing : "(null)");
    // Bounded by kMiddleServerMaxItems and not by wCount alone, so an oversized list is reported
    // above without reading past its last allowed item. An item without a value shows its key
    // alone, one with a single value shows key=value.
    for (size_t i = 0; i < std::min<size_t>(items->wCount, kMiddleServerMaxItems); ++i) {
      const DCON_InterimItem& it = items->items[i];
      if (it.wValueCount > 1) f.violation("item with more than one value");
      line += std::string(" ") + (it.pszKey ? it.pszKey : "(null)");
      if (it.wValueCount == 1) line += std::string("=") + (it.apszValues[0] ? it.apszValues[0] : "(null)");
    }
  } else if (answers) {
    f.violation("answers without an item list");
  }
  // Each login on a live handle takes one scripted result, even after violations. The handle
  // counts as logged in only when that is 0, and logout and end judge by it.
  const LONG r = f.result("login");
  line += " -> " + std::to_string(r);
  f.note(line);
  if (r == 0) state->logged_in = true;
  return r;
}

FAKE_EXPORT LONG DCONGetDevicePermanentSetting(void* h, LONG kind, void* out) {
  Fake& f = fake();
  std::lock_guard lock(f.mu);
  if (!f.enter(h, "headerfooter", kRequests)) return 1;
  if (kind != kDconHeaderFooterKind) f.violation("permanent setting of another kind");
  std::memset(out, 0xA5, kDconHeaderFooterBytes);
  // A kind without a count gives 0 here. The configured bytes are laid over the start afterwards,
  // so four or more of them replace the count as well; what lies beyond them keeps the pattern.
  const DWORD count = f.list_counts[kDconHeaderFooterKind];
  std::memcpy(out, &count, sizeof count);
  if (!f.header_footer.empty())
    std::memcpy(out, f.header_footer.data(), std::min<size_t>(f.header_footer.size(), kDconHeaderFooterBytes));
  f.note("headerfooter " + f.id(h));
  return f.result("headerfooter");
}

FAKE_EXPORT LONG DCONGetFileInfo(void* h, LONG kind, const DCON_FileInfoRequest* request, void* out) {
  Fake& f = fake();
  std::lock_guard lock(f.mu);
  if (!f.enter(h, "fileinfo", kRequests)) return 1;
  DWORD size = 0;
  int32_t maximum = 0;
  // Each kind has its own answer size and the one maximum its request must carry. An unknown kind
  // returns before out is touched, because no size is known for it. The kinds share the result
  // name fileinfo, so queued results are used in the order of the calls.
  switch (kind) {
    case kDconCopyProtectKind: size = kDconCopyProtectListBytes, maximum = 8; break;
    case kDconProfileKind: size = kDconProfileListBytes, maximum = 20; break;
    case kDconOverlayKind: size = kDconOverlayListBytes, maximum = 100; break;
    default: f.violation("file info of an unknown kind"); return 1;
  }
  if (!request || request->nZero != 0 || request->nFirst != 1 || request->nMaximum != maximum ||
      request->reserved[0] != 0 || request->reserved[1] != 0 || request->nZero2 != 0)
    f.violation("file info with another request");
  std::memset(out, 0xA5, size);
  const DWORD count = f.list_counts[kind];
  std::memcpy(out, &count, sizeof count);
  if (kind == kDconOverlayKind && !f.overlay.empty())
    std::memcpy(out, f.overlay.data(), std::min<size_t>(f.overlay.size(), kDconOverlayListBytes));
  if (kind == kDconCopyProtectKind && !f.copy_protect.empty())
    std::memcpy(out, f.copy_protect.data(), std::min<size_t>(f.copy_protect.size(), kDconCopyProtectListBytes));
  if (kind == kDconProfileKind && !f.profiles.empty())
    std::memcpy(out, f.profiles.data(), std::min<size_t>(f.profiles.size(), kDconProfileListBytes));
  f.note("fileinfo " + f.id(h) + " kind=" + std::to_string(kind));
  return f.result("fileinfo");
}

FAKE_EXPORT LONG DCONGetPrinterEncryptionSetting(void* h, void* out) {
  Fake& f = fake();
  std::lock_guard lock(f.mu);
  if (!f.enter(h, "encryption", kRequests)) return 1;
  std::memcpy(out, f.encryption, kDconEncryptionBytes);
  f.note("encryption " + f.id(h));
  return f.result("encryption");
}

FAKE_EXPORT LONG DCONLogout(void* h) {
  Fake& f = fake();
  std::lock_guard lock(f.mu);
  HandleState* state = f.enter(h, "logout", kLogout);
  if (!state) return 1;
  if (!state->logged_in) f.violation("logout without a login");
  state->logged_in = false;
  f.note("logout " + f.id(h));
  return 0;
}

FAKE_EXPORT LONG DCONAccessEnd(void* h) {
  Fake& f = fake();
  std::lock_guard lock(f.mu);
  HandleState* state = f.enter(h, "end", kEnded);
  if (!state) return 1;
  // Has to be read before the erase below, which destroys the state. The value is then kept in
  // ended, so a later use is reported as an ended handle and not as an unknown one.
  if (state->logged_in) f.violation("access ended while logged in");
  f.note("end " + f.id(h));
  f.handles.erase(reinterpret_cast<uintptr_t>(h));
  ++f.ended[reinterpret_cast<uintptr_t>(h)];
  return 0;
}

// Exported, never to be called.
namespace {
LONG unexpected(const char* name) {
  // These exports let a lookup by name succeed while a call leaves a violation. They declare no
  // parameters because none is read.
  std::lock_guard lock(fake().mu);
  fake().violation(std::string(name) + " called");
  return 1;
}
}  // namespace
FAKE_EXPORT LONG DCONGetDeviceInfo() { return unexpected("DCONGetDeviceInfo"); }
FAKE_EXPORT LONG DCONGetDeviceInfoDetail() { return unexpected("DCONGetDeviceInfoDetail"); }
FAKE_EXPORT LONG DCONGetAbbrConfiguration() { return unexpected("DCONGetAbbrConfiguration"); }
#ifndef FAKE_DEVAPI_WITHOUT_ABBR
FAKE_EXPORT LONG DCONGetAbbr() { return unexpected("DCONGetAbbr"); }
#endif

// --- control --------------------------------------------------------------

FAKE_EXPORT void FakeDevApi_Reset() {
  Fake& f = fake();
  std::lock_guard lock(f.mu);
  // Drops what the environment supplied as well, but keeps journal_file, so lines are still
  // appended there. Handle numbers start over at 1, and a handle kept from before may equal a new
  // one, so end all handles first.
  f.results.clear();
  f.queued.clear();
  f.detail.clear();
  set_field(f.auth_kind, "None");
  set_field(f.acct_kind, "None");
  f.no_public_record = 0;
  f.revision = 0;
  f.server_count = 0;
  std::memset(f.servers, 0, sizeof f.servers);
  f.access_hook = nullptr;
  f.access_context = nullptr;
  f.user = f.password = f.department = f.department_password = "";
  f.description.reset();
  f.list_counts.clear();
  f.header_footer.clear();
  f.overlay.clear();
  f.copy_protect.clear();
  f.profiles.clear();
  std::memset(f.encryption, 0, sizeof f.encryption);
  f.journal.clear();
  f.violations.clear();
  f.handles.clear();
  f.ended.clear();
  f.next_handle = 0x1000;
  f.checked = false;
}

FAKE_EXPORT void FakeDevApi_SetResult(const char* call, LONG result) {
  // Names that take effect are check, access, capability, description, login, headerfooter,
  // fileinfo and encryption; logout and end don't consult the results. For access, a non-zero
  // value gives the caller a null handle, not the code.
  std::lock_guard lock(fake().mu);
  fake().results[call] = result;
}

FAKE_EXPORT void FakeDevApi_QueueResult(const char* call, LONG result) {
  std::lock_guard lock(fake().mu);
  fake().queued[call].push_back(result);
}

FAKE_EXPORT void FakeDevApi_SetDetail(const char* detail) {
  std::lock_guard lock(fake().mu);
  fake().detail = detail ? detail : "";
}

FAKE_EXPORT void FakeDevApi_SetCapability(const char* auth_kind, const char* acct_kind, BYTE no_public_record,
                                          DWORD revision, uint16_t server_count) {
  Fake& f = fake();
  std::lock_guard lock(f.mu);
  set_field(f.auth_kind, auth_kind);
  set_field(f.acct_kind, acct_kind);
  f.no_public_record = no_public_record;
  f.revision = revision;
  // Sets the count without touching the server entries, so when both functions are used,
  // FakeDevApi_SetServers has to come last for its count to hold.
  f.server_count = server_count;
}

FAKE_EXPORT void FakeDevApi_SetAccessHook(void (*hook)(void* context), void* context) {
  Fake& f = fake();
  std::lock_guard lock(f.mu);
  f.access_hook = hook;
  f.access_context = context;
}

FAKE_EXPORT void FakeDevApi_SetServers(uint16_t count, const uint16_t* numbers, const char* const* names) {
  Fake& f = fake();
  std::lock_guard lock(f.mu);
  f.server_count = count;
  std::memset(f.servers, 0, sizeof f.servers);
  // The count is reported as given while at most kDconServerEntries entries are stored, so a test
  // can announce more servers than the record holds. Null numbers give 0 and null names an empty
  // text.
  for (size_t i = 0; i < std::min<size_t>(count, kDconServerEntries); ++i) {
    f.servers[i].wNumber = numbers ? numbers[i] : 0;
    set_field(f.servers[i].szName, names && names[i] ? names[i] : "");
  }
}

FAKE_EXPORT void FakeDevApi_SetCredentials(const char* user, const char* password, const char* department,
                                           const char* department_password) {
  Fake& f = fake();
  std::lock_guard lock(f.mu);
  f.user = user;
  f.password = password;
  f.department = department;
  f.department_password = department_password;
}

FAKE_EXPORT void FakeDevApi_SetDescription(const MiddleServerSetting* description) {
  Fake& f = fake();
  std::lock_guard lock(f.mu);
  if (!description) {
    f.description.reset();
    return;
  }
  f.description = std::make_unique<MiddleServerSetting>();
  std::memcpy(static_cast<void*>(f.description.get()), description, sizeof *description);
}

FAKE_EXPORT void FakeDevApi_SetEncryption(const char* type, const char* passphrase) {
  Fake& f = fake();
  std::lock_guard lock(f.mu);
  std::memset(f.encryption, 0, sizeof f.encryption);
  // Two adjacent 32-byte fields, each cut to 31 characters so that the cleared last byte ends the
  // text: a passphrase of 40 characters keeps its first 31, at bytes 32 to 62, and byte 63 stays
  // zero.
  std::memcpy(f.encryption, type, std::min<size_t>(std::strlen(type), 31));
  std::memcpy(f.encryption + 32, passphrase, std::min<size_t>(std::strlen(passphrase), 31));
}

FAKE_EXPORT void FakeDevApi_SetListCount(LONG kind, DWORD count) {
  std::lock_guard lock(fake().mu);
  fake().list_counts[kind] = count;
}

FAKE_EXPORT void FakeDevApi_SetHeaderFooterBytes(const BYTE* bytes, DWORD size) {
  std::lock_guard lock(fake().mu);
  fake().header_footer.assign(bytes, bytes + size);
}

FAKE_EXPORT void FakeDevApi_SetOverlayBytes(const BYTE* bytes, DWORD size) {
  std::lock_guard lock(fake().mu);
  fake().overlay.assign(bytes, bytes + size);
}

FAKE_EXPORT void FakeDevApi_SetCopyProtectBytes(const BYTE* bytes, DWORD size) {
  std::lock_guard lock(fake().mu);
  fake().copy_protect.assign(bytes, bytes + size);
}

FAKE_EXPORT void FakeDevApi_SetProfileBytes(const BYTE* bytes, DWORD size) {
  std::lock_guard lock(fake().mu);
  fake().profiles.assign(bytes, bytes + size);
}

FAKE_EXPORT DWORD FakeDevApi_Journal(char* buffer, DWORD size) {
  std::lock_guard lock(fake().mu);
  return copy_out(fake().journal, buffer, size);
}

FAKE_EXPORT DWORD FakeDevApi_Violations(char* buffer, DWORD size) {
  std::lock_guard lock(fake().mu);
  return copy_out(fake().violations, buffer, size);
}

FAKE_EXPORT void FakeDevApi_Finish() {
  // Call this after the driver is done and before reading the violations. It leaves the handles in
  // place, so a second call reports them again. A handle left at 0x1001 is reported as handle 2.
  Fake& f = fake();
  std::lock_guard lock(f.mu);
  // A second end of a handle is caught when it happens: the handle is no
  // longer issued then.
  for (const auto& [h, state] : f.handles) f.violation("handle " + std::to_string(h - 0x1000 + 1) + " never ended");
}
