/*
 * Opens short sessions to a printer through a shared, dynamically loaded library, logs in with
 * stored credentials or saved answers, and copies device lists into callers' buffers. A session
 * moves through fixed stages: library reference, configuration check, access handle, capability,
 * login, fetch, and DconCleanup, which undoes whichever stages were reached. The request functions
 * drive that path and can bring the sheet's copy of the saved answers up to date afterwards.
 * Results gather in the session record, which the library calls write through record_result.
 */
#include "device_login_client.h"

#include "device_login_library.h"
#include "interim_item_list.h"
#include "message_boxes.h"
#include "text_utilities.h"
#include "uiproc_tables.h"

#include <common/credentials/credential_cipher.h>
#include <common/credentials/credential_store.h>
#include <common/credentials/middle_server_cache.h>
#include <common/records/record_text.h>

#include <platform/codepage.h>
#include <platform/msgbox.h>
#include <platform/secret.h>
#include <platform/text.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

namespace {

// Static storage: sessions and login records point at it without owning it, and nobody frees it.
constexpr char kEmpty[] = "";
constexpr double kApiLevel = kControlInfoApiLevel;
constexpr int kLoginCaptionSlot = 8;
constexpr int kLoginFailedSlot = 441;
// Upper limits for the counts the device reports; fetch_list clamps to them. The overlay and
// copy-protect limits also go out in the request, while the header/footer one serves the clamp
// alone.
constexpr DWORD kHeaderFooterItems = 20;
constexpr DWORD kOverlayItems = 100;
constexpr DWORD kCopyProtectItems = 8;

// Matching ignores case, and the spelling of the row is what goes to the device. The two Chinese
// rows use an underscore where the UI language name has a hyphen, so DCON_GetMiddleServerLang
// handles those names before it searches here.
constexpr std::string_view kLanguageTags[] = {
    "Ja", "En", "De", "Fr", "It", "Nl", "Es", "Da", "Cs", "Pt", "Sv", "No", "Fi", "Hu", "El", "Tr", "Zh_Tw",
    "Zh_Cn", "Ko", "Ru", "Hr", "Uk", "Ro", "Sl", "Ar", "Th", "Ms", "Pl", "aa", "ab", "af", "am", "as", "ay",
    "az", "ba", "be", "bg", "bh", "bi", "bn", "bo", "br", "ca", "co", "cy", "dz", "eo", "et", "eu", "fa",
    "fj", "fo", "fy", "ga", "gd", "gl", "gn", "gu", "ha", "he", "hi", "hy", "ia", "id", "ie", "ik", "is",
    "iu", "jw", "ka", "kk", "kl", "km", "kn", "ks", "ku", "ky", "la", "ln", "lo", "lt", "lv", "mg", "mi",
    "mk", "ml", "mn", "mo", "mr", "mt", "my", "na", "ne", "oc", "om", "or", "pa", "ps", "qu", "rm", "rn",
    "rw", "sa", "sd", "sg", "sh", "si", "sk", "sm", "sn", "so", "sq", "sr", "ss", "st", "su", "sw", "ta",
    "te", "tg", "ti", "tk", "tl", "tn", "to", "ts", "tt", "tw", "ug", "ur", "uz", "vi", "vo", "wo", "xh",
    "yi", "yo", "za", "zu", "Other",
};
static_assert(std::size(kLanguageTags) == 141);

// Reads a fixed-size field that may fill its array without a terminator: the length stops at N.
// The view points into the field, so it lives no longer than the record.
template <size_t N>
std::string_view field_text(const char (&field)[N]) {
  return {field, strnlen(field, N)};
}

bool interim_enabled() {
  const ModelInfo* info = uiproc_model_info();
  // Without model information the setting counts as off, which skips both the cache refresh and
  // the tracking of saved answers.
  return info && info->fsInterimAuthenticSetting;
}

// Every call that returns a result code lands here. The detail text is the
// library's buffer, valid only until its next call: the session keeps a copy.
void record_result(DCON_Session& s, LONG rc) {
  s.nResult = rc;
  // Success leaves pszError as it was, so nResult has to be looked at first.
  if (rc == kDconOk) return;
  if (rc != kDconFailWithDetail) {
    s.pszError = kEmpty;
    return;
  }
  const char* detail = dcon_library().error_detail(s.hAccess);
  // A null detail gives length 0, and a detail without a terminator is cut at kDconDetailChars.
  // The terminator is written at index n in either case, so szErrorCopy needs one char more than
  // that limit.
  const size_t n = detail ? strnlen(detail, kDconDetailChars) : 0;
  if (n) std::memcpy(s.szErrorCopy, detail, n);
  s.szErrorCopy[n] = '\0';
  s.pszError = s.szErrorCopy;
}

const char* address_or_empty(LPCSTR address) { return address ? address : kEmpty; }

// A session being opened: every way out before it is handed over, an
// exception among them, ends it.
struct SessionEnd {
  void operator()(DCON_Session* s) const noexcept { DconCleanup(s); }
};
using OpeningSession = std::unique_ptr<DCON_Session, SessionEnd>;

// Takes a session as far as a known capability, without logging in. A failed step returns null and
// the result code goes with the session, so callers learn only that no session started. refresh
// keeps its initial state unless the middle-server branch is reached.
DCON_Session* open_session(HANDLE printer, LPCSTR address, DWORD update_flag, MiddleServerRefresh& refresh) {
  // Value-initialised, so the handles start null and bLoggedIn at 0. DconCleanup relies on that to
  // tell which stages a half-opened session reached.
  OpeningSession s(new (std::nothrow) DCON_Session{});
  if (!s) return nullptr;
  s->pszError = kEmpty;
  s->hLibrary = DCON_LoadClientLibrary();
  if (!s->hLibrary) return nullptr;
  // Fetched only after the load succeeded: before that, dcon_library() may answer with a table of
  // null entry points.
  const DeviceLoginLibrary& lib = dcon_library();
  const char* addr = address_or_empty(address);
  record_result(*s, lib.configuration_check(0.0, kApiLevel, addr, &s->config));
  // Two separate refusals: the call itself can fail, or it can succeed and report the refusal in
  // byRefused.
  if (s->nResult != kDconOk || s->config.byRefused != 0) {
    return nullptr;
  }
  // The configuration check supplies the two values access_init needs, so these calls cannot
  // change places.
  s->wConfigValue = s->config.wValue.get();
  s->byConfigValue = s->config.byValue;
  s->hAccess = lib.access_init(0.0, 0, 0, addr, s->wConfigValue, s->byConfigValue);
  if (!s->hAccess) {
    return nullptr;
  }
  record_result(*s, lib.auth_capability(s->hAccess, &s->capability));
  if (s->nResult != kDconOk) {
    return nullptr;
  }
  // The server list is read by the authentication dialog: never more
  // entries than the record holds.
  s->capability.wServerCount = std::min<uint16_t>(s->capability.wServerCount.get(), kDconServerEntries);

  // The capability must have been read by now, because DconGetAuthType looks at its szAuthKind.
  // With an update flag of 0 the saved description is left alone and the device is not asked for
  // it.
  if (interim_enabled() && update_flag != 0 && DconGetAuthType(s.get()) == kDconAuthMiddleServer) {
    std::array<char, kDconLanguageTagChars + 1> language{};
    DCON_GetMiddleServerLang(language);
    MiddleServerSession ms;
    ms.update_flag = update_flag;
    ms.interim_enabled = true;
    ms.auth_kind = kMiddleServerAuthType;
    ms.revision = s->capability.dwRevision.get();
    // Captures locals by reference, so it must not be called once this block has ended. The result
    // lands in the session like that of the other calls.
    ms.fetch = [&](MiddleServerSetting& setting) -> LONG {
      record_result(*s, lib.middle_server_setting(s->hAccess, language.data(), &setting));
      return s->nResult;
    };
    refresh = MSAuth_RefreshCache(printer, ms);
    // Running out of memory is the one refresh outcome that ends the opening here. After another
    // failure the session is still handed over, and the caller passes refresh on to
    // MSAuth_DropUnrefreshedCache.
    if (refresh.out_of_memory) {
      return nullptr;
    }
  }
  return s.release();
}

// The texts of one login in UTF-8; held in a Wiped, so they are wiped
// whatever path leaves.
struct LoginTexts {
  // The sizes include the terminator: wide_to_utf8 writes at most one byte less than the array
  // holds.
  char user[243];
  char password[243];
  char department[39];
  char department_password[219];
  uint16_t server;
  BYTE user_type;
};

template <size_t N>
void wide_to_utf8(std::u16string_view text, char (&out)[N]) {
  // The zero fill together with the N - 1 limit guarantees a terminator. Text that does not fit
  // makes the conversion return 0 and comes out empty, not cut: in the 243-byte user field, 80
  // three-byte characters (240 bytes) fit, while 81 (243 bytes) give an empty string.
  std::memset(out, 0, N);
  if (text.empty()) return;
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out, N - 1, nullptr,
                                    nullptr);
  // A failed conversion may have written part of the text, so the array is cleared once more.
  if (n <= 0) std::memset(out, 0, N);
}

// A stored password deciphered in a scratch buffer, then code page 1252 to
// UTF-8; every intermediate copy is wiped.
template <size_t Field, size_t N>
void password_to_utf8(HANDLE printer, const BYTE (&stored)[Field], uint16_t length, char (&out)[N]) {
  platform::Wiped<BYTE[Field]> plain;
  // Deciphering works in place, so it gets a copy and the caller's record stays enciphered.
  std::memcpy(*plain, stored, Field);
  // The stored length comes from the record and may exceed the field, hence the cap at Field.
  DecryptUIPassword(printer, *plain, std::min<DWORD>(length, Field), Field);
  const auto* text = reinterpret_cast<const char*>(*plain);
  platform::Wiped<char16_t[Field]> wide;
  // The last byte is left out of the search, so a plain text without a terminator ends at Field -
  // 1. Code page 1252 has one byte per character, so the wide buffer of Field elements is large
  // enough.
  const size_t len = strnlen(text, Field - 1);
  int n = len ? MultiByteToWideChar(1252, 0, text, static_cast<int>(len), *wide, Field - 1) : 0;
  wide_to_utf8(std::u16string_view(*wide, n > 0 ? static_cast<size_t>(n) : 0), out);
}

void read_credentials(HANDLE printer, const OEMDEV& dev, LoginTexts& t) {
  std::u16string name = read_wide_field(dev.szUserName);
  wide_to_utf8(name, t.user);
  std::u16string department = read_wide_field(dev.szDepartmentName);
  wide_to_utf8(department, t.department);
  password_to_utf8(printer, dev.byUserPass, dev.wUserPassLen.get(), t.password);
  password_to_utf8(printer, dev.byDepartmentPass, dev.wDepartmentPassLen.get(), t.department_password);
  t.server = static_cast<uint16_t>(dev.nServerSetting.get());
  // Steers the choice of login: 0 leads to a public login and 1 marks a named user.
  t.user_type = dev.byUserType;
}

// The saved answers and the item list built from them, for one login.
struct SavedAnswers {
  // Must outlive the login call, since answers() points into it, just past its first 4 bytes.
  platform::SecretBytes record;
  InterimItemListPtr items;
  const char* answers() const { return reinterpret_cast<const char*>(record.data() + 4); }
};

// False means no usable answers, whether memory, the stored record or the item list failed. items
// is set last and stays null on the earlier failures.
bool load_saved_answers(HANDLE printer, SavedAnswers& saved) {
  try {
    saved.record = platform::SecretBytes(sizeof(InterimUIRecord));
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (!SecReg_ReadInterimUITmp(printer, saved.record.data())) return false;
  saved.items.reset(DCON_BuildInterimItemList(
      printer, std::span<const BYTE, sizeof(InterimUIRecord)>(saved.record.data(), sizeof(InterimUIRecord))));
  return saved.items != nullptr;
}

// The one place that calls the library's login. The texts are borrowed and must stay valid until
// it returns; the record holding the pointers is wiped on the way out.
BOOL login_session(DCON_Session* s, bool public_login, bool named, const char* user, const char* password,
                   const char* department, const char* department_password, uint16_t server, const char* answers,
                   const DCON_InterimItemList* items) {
  platform::Wiped<DCON_LoginRecord> held;
  DCON_LoginRecord& record = *held;
  // Some devices want no record for a public login: with byNoPublicRecord set, the library gets
  // null instead. A login that is not public is unaffected by that flag.
  const bool send_record = !(public_login && s->capability.byNoPublicRecord != 0);
  if (send_record) {
    record.nKind = named ? kDconNamedUser : kDconPublicUser;
    record.pszUserName = user;
    record.pszPassword = password;
    record.pszDepartmentName = department;
    record.pszDepartmentPass = department_password;
    record.wServerNo = server;
    record.pszEmpty = kEmpty;
  }
  LONG rc;
  // Saved answers replace the record entirely: the library then gets null for it, even though it
  // was filled in above.
  if (items && !public_login)
    rc = dcon_library().login(s->hAccess, nullptr, answers, items);
  else
    rc = dcon_library().login(s->hAccess, send_record ? &record : nullptr, nullptr, nullptr);
  record_result(*s, rc);
  if (rc != kDconOk) return FALSE;
  // Tells DconCleanup that a logout is due; a session whose login failed is ended without one.
  s->bLoggedIn = 1;
  return TRUE;
}

BOOL public_login(DCON_Session* s, const LoginTexts& t) {
  // The user's own name and password are held back and kEmpty goes in their place, but the
  // department texts and the server number are still sent.
  return login_session(s, true, false, kEmpty, kEmpty, t.department, t.department_password, t.server, nullptr,
                       nullptr);
}

// Fetches one list and then corrects the count at the start of the buffer. The buffer size is not
// known here: the caller must supply room for the whole list of that kind.
BOOL fetch_list(DCON_Session* s, void* buffer, LONG kind, DWORD items) {
  if (!s || !buffer) return FALSE;
  const DeviceLoginLibrary& lib = dcon_library();
  if (kind == kDconHeaderFooterKind) {
    record_result(*s, lib.permanent_setting(s->hAccess, kind, buffer));
  } else {
    DCON_FileInfoRequest request{0, 1, static_cast<int32_t>(items), {0, 0}, 0};
    record_result(*s, lib.file_info(s->hAccess, kind, &request, buffer));
  }
  if (s->nResult != kDconOk) return FALSE;
  // The dialogs walk as many items as the count says: never past the buffer.
  if (kind == kDconOverlayKind) {
    // The overlay list counts in a signed SHORT: a negative count is none.
    int16_t count;
    std::memcpy(&count, buffer, sizeof count);
    // Only the first two bytes are rewritten. With a limit of 100, a count of 150 becomes 100 and
    // 0xFFFF, read as -1, becomes 0.
    count = static_cast<int16_t>(std::clamp<int32_t>(count, 0, static_cast<int32_t>(items)));
    std::memcpy(buffer, &count, sizeof count);
    return TRUE;
  }
  if (kind == kDconCopyProtectKind) {
    // The copy-protect list counts in the low 16 bits, signed.
    int16_t count;
    std::memcpy(&count, buffer, sizeof count);
    // Read as 16 bits but written back as 32, which clears the upper half for readers of the full
    // word: 0xCDAB0005 becomes 5.
    const auto held = static_cast<uint32_t>(std::clamp<int32_t>(count, 0, static_cast<int32_t>(items)));
    std::memcpy(buffer, &held, sizeof held);
    return TRUE;
  }
  // A signed count: a negative one is none, not a huge unsigned number.
  int32_t count;
  std::memcpy(&count, buffer, sizeof count);
  // The profile list counts in its low 16 bits; the high ones are not part
  // of the count.
  if (kind == kDconProfileKind) count &= 0xFFFF;
  count = std::clamp<int32_t>(count, 0, static_cast<int32_t>(items));
  std::memcpy(buffer, &count, sizeof count);
  return TRUE;
}

// After a fetch: the sheet's copy of the saved answers follows the cache when
// the cache changed under it.
void refresh_work_answers(HANDLE printer, PageWorkData* work, DWORD reset_before) {
  DWORD count = 0, reset_now = 0;
  if (!SecReg_ReadUpdateCount(printer, &count)) count = 0;
  if (!MSAuth_ReadResetFlag(printer, &reset_now)) reset_now = 0;
  // Stored before the early return, so the sheet sees the current flag even when its answers stay
  // as they are.
  work->dwResetFlag = reset_now;
  // Two signs of a change: a different update count, or a reset flag that went from 0 to 1 during
  // the request. With the count at 7 before and after, flags 0 then 1 still cause a copy, while 1
  // then 1 do not.
  if (count == work->dwUpdateCount && !(reset_before == 0 && reset_now == 1)) return;
  work->dwUpdateCount = count;
  SecReg_ReadInterimUI(printer, work->InterimUI);
}

// Callers fill this by position in braces, so the order of the members matters. work and shown may
// be null.
struct RequestContext {
  BOOL show;
  HWND parent;
  HANDLE printer;
  const OEMDEV* dev;
  LPCSTR address;
  BOOL use_saved;
  PageWorkData* work;
  BOOL* shown;
};

// Login, the fetch, the sheet's answers, the end of the session.
template <class Fetch>
BOOL run_request(const RequestContext& c, bool refresh_always, Fetch fetch) {
  const bool track = interim_enabled() && c.work;
  DWORD reset_before = 0;
  if (track) {
    // Has to be read before the login, because opening the session can refresh or drop the cache.
    // Read later, a change from 0 to 1 would go unnoticed.
    if (!MSAuth_ReadResetFlag(c.printer, &reset_before)) reset_before = 0;
    c.work->dwResetFlag = reset_before;
  }
  DCON_Session* s = DCON_StartupAndLogin(c.show, c.parent, c.printer, c.dev, c.address, c.use_saved, c.shown);
  // Without a session the answers are not refreshed, whatever refresh_always says;
  // DconRequestProfileList has its own sequence for that reason.
  if (!s) return FALSE;
  const BOOL ok = fetch(s);
  // With refresh_always false, a failed fetch leaves the sheet's answers as they were.
  if (track && (ok || refresh_always)) refresh_work_answers(c.printer, c.work, reset_before);
  DconCleanup(s);
  return ok;
}

BOOL request_one(const RequestContext& c, DWORD size, void* buffer, DWORD* needed, DWORD need,
                 BOOL (*fetch)(DCON_Session*, void*)) {
  // Set before the checks, so a caller can pass a null buffer to learn the size. That call returns
  // FALSE and does not contact the device.
  if (needed) *needed = need;
  if (!buffer || size < need) return FALSE;
  return run_request(c, false, [&](DCON_Session* s) { return fetch(s, buffer); });
}

}  // namespace

void DCON_GetMiddleServerLang(std::span<char, kDconLanguageTagChars + 1> out) {
  std::fill(out.begin(), out.end(), '\0');
  LPCWSTR name = GetUILanguageName();
  std::string tag;
  // A null name gives an empty tag. Longer names are cut at the limit, and characters outside
  // ASCII become a question mark.
  for (size_t i = 0; name && name[i] && tag.size() < kDconLanguageTagChars; ++i)
    tag.push_back(name[i] < 0x80 ? static_cast<char>(name[i]) : '?');
  // The fallback when no row matches: the tag goes out as the UI gave it. A match takes the row's
  // spelling, so "ja" becomes "Ja".
  std::string_view chosen = tag;
  if (platform::iequals_ascii(tag, "ZH-TW")) {
    chosen = "Zh_Tw";
  } else if (platform::iequals_ascii(tag, "ZH-CN")) {
    chosen = "Zh_Cn";
  } else {
    for (std::string_view row : kLanguageTags)
      if (platform::iequals_ascii(row, tag)) {
        chosen = row;
        break;
      }
  }
  // At most kDconLanguageTagChars are copied, so the last zero from the fill above remains as
  // terminator.
  std::copy_n(chosen.begin(), std::min(chosen.size(), kDconLanguageTagChars), out.begin());
}

DCON_Session* DconStartupAndGetAuth(HANDLE printer, LPCSTR address) {
  return win32_guard([&]() -> DCON_Session* {
    // Read once, so the opening and the later drop decide on the same flag.
    const DWORD flag = SecReg_ReadUpdateFlag(printer);
    MiddleServerRefresh refresh;
    DCON_Session* s = open_session(printer, address, flag, refresh);
    // Runs after a failed opening too; refresh then tells how far the refresh got, if one was
    // tried.
    MSAuth_DropUnrefreshedCache(printer, flag, refresh);
    return s;
  });
}

// Accepts null and sessions stopped at any stage. The order is fixed: logout and access_end need
// the access handle and the loaded library, so the library reference goes back after them.
void DconCleanup(DCON_Session* session) {
  if (!session) return;
  if (session->hLibrary) {
    const DeviceLoginLibrary& lib = dcon_library();
    if (session->hAccess) {
      if (session->bLoggedIn) lib.logout(session->hAccess);
      lib.access_end(session->hAccess);
    }
    DCON_ReleaseClientLibrary();
  }
  // Takes ownership before the wipe, so the memory is freed at the end of the scope, after its
  // contents are gone.
  const std::unique_ptr<DCON_Session> owned(session);
  platform::wipe(session, sizeof *session);
}

// The comparison is exact and case-sensitive. A null session or an unknown kind gives 0, which
// matches none of the kDconAuth values.
WORD DconGetAuthType(const DCON_Session* session) {
  if (!session) return 0;
  const std::string_view kind = field_text(session->capability.szAuthKind);
  if (kind == "None") return kDconAuthNone;
  if (kind == "Server") return kDconAuthServer;
  if (kind == "Device") return kDconAuthDevice;
  if (kind == "MiddleServer") return kDconAuthMiddleServer;
  return 0;
}

WORD DCON_GetAcctTrackType(const DCON_Session* session) {
  if (!session) return 0;
  const std::string_view kind = field_text(session->capability.szAcctTrackKind);
  if (kind == "None") return 1;
  if (kind == "AccountPassword") return 2;
  if (kind == "Password") return 3;
  if (kind == "OnWithUserAuthentication") return 4;
  return 0;
}

DCON_Session* DCON_StartupAndLogin(BOOL show, HWND parent, HANDLE printer, const OEMDEV* dev, LPCSTR address,
                                   BOOL use_saved, BOOL* shown) {
  DCON_Session* s = DconStartupAndGetAuth(printer, address);
  if (!s) return nullptr;
  bool ok = false;
  try {
    platform::Wiped<LoginTexts> held;
    LoginTexts& t = *held;
    if (dev) read_credentials(printer, *dev, t);
    // Public login comes first when saved answers are not wanted or the user type is 0. If it
    // fails, or was skipped, the second attempt uses saved answers when use_saved is set and the
    // stored credentials otherwise. With use_saved set and no loadable answers there is no second
    // attempt.
    if (!use_saved || t.user_type == 0) ok = public_login(s, t);
    if (!ok) {
      SavedAnswers saved;
      const bool have_answers = use_saved && load_saved_answers(printer, saved);
      if (!use_saved || have_answers)
        ok = login_session(s, false, t.user_type == 1, t.user, t.password, t.department, t.department_password,
                           t.server, have_answers ? saved.answers() : nullptr, saved.items.get());
    }
  } catch (const std::bad_alloc&) {
    // Treated as a failed login, so the session is still ended and the message still shown.
    ok = false;
  }
  if (ok) return s;
  if (show) {
    MsgStrBox(parent, kLoginCaptionSlot, kLoginFailedSlot, 0, MB_OK | MB_ICONINFORMATION, 0, 0);
    // Written only when the message appeared and not cleared otherwise, so the caller must set it
    // to FALSE beforehand.
    if (shown) *shown = TRUE;
  }
  DconCleanup(s);
  return nullptr;
}

DCON_Session* DconStartupAndConnect(HWND parent, HANDLE printer, const OEMDEV* dev, LPCSTR address, BOOL use_saved,
                                    BOOL* shown) {
  return DCON_StartupAndLogin(TRUE, parent, printer, dev, address, use_saved, shown);
}

// Unlike DCON_StartupAndLogin, this returns the session even when the login failed, and shows no
// message. The caller reads the outcome from bLoggedIn and nResult and must end the session either
// way.
DCON_Session* DconHiddenStartupAndConnect(HANDLE printer, const OEMDEV* dev, LPCSTR address, BOOL use_saved,
                                            BOOL public_login_flag) {
  DCON_Session* s = DconStartupAndGetAuth(printer, address);
  if (!s) return nullptr;
  const WORD kind = DconGetAuthType(s);
  // Only these two kinds let the user type decide between a named and a public record; for other
  // kinds the login below goes out as named.
  const bool server_or_device = kind == kDconAuthServer || kind == kDconAuthDevice;
  platform::Wiped<LoginTexts> held;
  LoginTexts& t = *held;
  if (dev) read_credentials(printer, *dev, t);
  SavedAnswers saved;
  // Narrower than in DCON_StartupAndLogin: here saved answers are used for user type 1 alone, and
  // failing to load them ends the session before a login is tried.
  const bool have_answers = use_saved && t.user_type == 1;
  if (have_answers && !load_saved_answers(printer, saved)) {
    DconCleanup(s);
    return nullptr;
  }
  if (public_login_flag || (use_saved && t.user_type == 0))
    public_login(s, t);
  else
    login_session(s, false, server_or_device ? t.user_type == 1 : true, t.user, t.password, t.department,
                  t.department_password, t.server, have_answers ? saved.answers() : nullptr, saved.items.get());
  return s;
}

// This and the next two bind a list kind to its item limit. They check no size, so direct callers
// must bring a buffer of the full list size.
BOOL DCON_FetchHeaderFooter(DCON_Session* session, void* buffer) {
  return fetch_list(session, buffer, kDconHeaderFooterKind, kHeaderFooterItems);
}

BOOL DCON_FetchOverlayList(DCON_Session* session, void* buffer) {
  return fetch_list(session, buffer, kDconOverlayKind, kOverlayItems);
}

BOOL DCON_FetchCopyProtectList(DCON_Session* session, void* buffer) {
  return fetch_list(session, buffer, kDconCopyProtectKind, kCopyProtectItems);
}

BOOL DconRequestHeaderFooter(BOOL show, HWND parent, HANDLE printer, const OEMDEV* dev, LPCSTR address,
                               BOOL use_saved, DWORD size, void* buffer, DWORD* needed, PageWorkData* work,
                               BOOL* shown) {
  return request_one({show, parent, printer, dev, address, use_saved, work, shown}, size, buffer, needed,
                     kDconHeaderFooterBytes, &DCON_FetchHeaderFooter);
}

BOOL DconRequestOverlayList(BOOL show, HWND parent, HANDLE printer, const OEMDEV* dev, LPCSTR address,
                              BOOL use_saved, DWORD size, void* buffer, DWORD* needed, PageWorkData* work,
                              BOOL* shown) {
  return request_one({show, parent, printer, dev, address, use_saved, work, shown}, size, buffer, needed,
                     kDconOverlayListBytes, &DCON_FetchOverlayList);
}

BOOL DconRequestCopyProtectList(BOOL show, HWND parent, HANDLE printer, const OEMDEV* dev, LPCSTR address,
                                BOOL use_saved, std::span<BYTE, kDconCopyProtectListBytes> buffer, PageWorkData* work,
                                BOOL* shown, BOOL* session) {
  if (session) *session = FALSE;
  return run_request({show, parent, printer, dev, address, use_saved, work, shown}, true, [&](DCON_Session* s) {
    // Reached only after a successful login, so TRUE here with a FALSE result means the fetch
    // failed.
    if (session) *session = TRUE;
    std::fill(buffer.begin(), buffer.end(), BYTE{0});
    const BOOL ok = DCON_FetchCopyProtectList(s, buffer.data());
    // What a failed call left behind is no list.
    if (!ok) std::fill(buffer.begin(), buffer.end(), BYTE{0});
    return ok;
  });
}

BOOL DconRequestProfileList(HWND parent, HANDLE printer, const OEMDEV* dev, LPCSTR address, BOOL use_saved,
                            std::span<BYTE, kDconProfileListBytes> buffer, PageWorkData* work, bool* session) {
  if (session) *session = false;
  std::fill(buffer.begin(), buffer.end(), BYTE{0});
  const bool track = interim_enabled() && work;
  DWORD reset_before = 0;
  if (track) {
    // Taken before the login for the same reason as in run_request.
    if (!MSAuth_ReadResetFlag(printer, &reset_before)) reset_before = 0;
    work->dwResetFlag = reset_before;
  }
  BOOL ok = FALSE;
  if (DCON_Session* s = DCON_StartupAndLogin(TRUE, parent, printer, dev, address, use_saved, nullptr)) {
    if (session) *session = true;
    // The session flag is already set, so an opened session with a failed list can be told from no
    // session at all.
    ok = fetch_list(s, buffer.data(), kDconProfileKind, static_cast<DWORD>(kDevProfileItems));
    DconCleanup(s);
  }
  // What a failed request left in the buffer is no list.
  if (!ok) std::fill(buffer.begin(), buffer.end(), BYTE{0});
  // Whether or not a session started, the saved answers may have changed.
  if (track) refresh_work_answers(printer, work, reset_before);
  return ok;
}

BOOL DconRequestData(BOOL show, HWND parent, HANDLE printer, const OEMDEV* dev, LPCSTR address, BOOL use_saved,
                       DCON_RequestData* request, PageWorkData* work) {
  if (!request) return FALSE;
  // Cleared before the early return, so a request for neither list reports nothing fetched, yet
  // succeeds without a session.
  request->dwResult = 0;
  if ((request->dwRequest & (kDconRequestHeaderFooter | kDconRequestOverlay)) == 0) return TRUE;
  // One login serves both lists.
  return run_request({show, parent, printer, dev, address, use_saved, work, nullptr}, true, [&](DCON_Session* s) {
    // A list is skipped when it was not asked for, has no buffer or has too small a one; the other
    // is still tried.
    if ((request->dwRequest & kDconRequestHeaderFooter) && request->pHeaderFooter &&
        request->dwHeaderFooterSize >= kDconHeaderFooterBytes && DCON_FetchHeaderFooter(s, request->pHeaderFooter))
      request->dwResult |= kDconRequestHeaderFooter;
    if ((request->dwRequest & kDconRequestOverlay) && request->pOverlay &&
        request->dwOverlaySize >= kDconOverlayListBytes && DCON_FetchOverlayList(s, request->pOverlay))
      request->dwResult |= kDconRequestOverlay;
    // One fetched list is enough for TRUE. If both were asked for and the overlay buffer is too
    // small, dwResult holds just the header/footer bit, so callers must check the bits.
    return request->dwResult != 0 ? TRUE : FALSE;
  });
}
