/*
 * Asks the printer, over a device-login session, which authentication and account tracking it uses
 * and what its encryption-key setting is. The reported kinds become option keywords, which are
 * looked up in the model's device-option table and stored in the DevOption as list indexes. The
 * encryption query reads those same selections to decide how to log in, so it belongs after the
 * authentication query has brought the record up to date.
 */
#include "device_auth_queries.h"

#include "device_login_client.h"
#include "device_login_library.h"
#include "uiproc_tables.h"

#include <common/devicelogin/device_login_messages.h>
#include <common/tables/devoption_table.h>

#include <platform/boundary.h>
#include <platform/secret.h>
#include <platform/text.h>

#include <cstring>
#include <string_view>

namespace {

constexpr std::string_view kAuthFeature = "DevUserAuthentication";
constexpr std::string_view kAcctFeature = "DevAccountTrack";

// An empty result means the kind is unknown, and select_option then leaves the record alone.
// Middle-server authentication counts as disabled on a model without fsInterimAuthenticSetting.
std::string_view auth_option(WORD kind) {
  switch (kind) {
    case kDconAuthNone: return "DevUserAuthentic_Dis";
    case kDconAuthServer: return "DevUserAuthentic_GeneralSV";
    case kDconAuthDevice: return "DevUserAuthentic_Engin";
    case kDconAuthMiddleServer: {
      const ModelInfo* info = uiproc_model_info();
      return info && info->fsInterimAuthenticSetting ? "DevUserAuthentic_InterSV" : "DevUserAuthentic_Dis";
    }
    default: return {};
  }
}

// Kind 0 gives no keyword, so the record keeps its choice; 1 is disabled, and every other value
// counts as enabled.
std::string_view acct_option(WORD kind) {
  if (kind == 0) return {};
  return kind == 1 ? "DevAccountTrack_Dis" : "DevAccountTrack_Ena";
}

// Selects option of feature in the record; whether the index changed. A
// feature without that option, or past the record's entries, keeps its index.
bool select_option(const DevOptFeature* table, DevOption& record, std::string_view feature, std::string_view option) {
  if (!table || option.empty()) return false;
  size_t row = 0;
  // row follows the table position because Option is indexed by it: with the feature in the
  // table's third row and the option second in its list, Option[2] becomes 1. Both lists end at an
  // empty keyword.
  for (const DevOptFeature* f = table; f->head.szKeyword[0] != '\0'; ++f, ++row) {
    if (!platform::iequals_ascii(platform::from_fixed(std::span<const char>(f->head.szKeyword)), feature)) continue;
    if (row >= kDevOptionMaxFeatures) return false;
    const OptionItem* options = f->pOptions.get();
    if (!options) return false;
    for (uint32_t i = 0; options[i].head.szKeyword[0] != '\0'; ++i) {
      if (!platform::iequals_ascii(platform::from_fixed(std::span<const char>(options[i].head.szKeyword)), option))
        continue;
      if (record.Option[row].get() == i) return false;
      record.Option[row] = i;
      return true;
    }
    return false;
  }
  return false;
}

}  // namespace

int GetAuthTypeOfDevOption(const DevOption* devoption) {
  if (!devoption) return 0;
  const DevOptFeature* table = uiproc_devoption_table();
  // The order fixes the returned number: the general server, at index 1, is returned as 2.
  constexpr std::string_view kinds[] = {"DevUserAuthentic_Dis", "DevUserAuthentic_GeneralSV",
                                        "DevUserAuthentic_Engin", "DevUserAuthentic_InterSV"};
  for (size_t i = 0; i < std::size(kinds); ++i)
    if (IsDevOptionSelected(*devoption, table, kAuthFeature, kinds[i])) return static_cast<int>(i + 1);
  return 0;
}

BOOL GetAuthDevOption(HANDLE printer, LPCSTR address, DevOption* devoption, int* changed) {
  return win32_guard([&]() -> BOOL {
    if (!address || !devoption) return FALSE;
    if (changed) *changed = 0;
    DCON_Session* session = DconStartupAndGetAuth(printer, address);
    if (!session) return FALSE;
    const std::string_view auth = auth_option(DconGetAuthType(session));
    const std::string_view acct = acct_option(DCON_GetAcctTrackType(session));
    DconCleanup(session);
    if (auth.empty() && acct.empty()) return FALSE;
    const DevOptFeature* table = uiproc_devoption_table();
    bool any = select_option(table, *devoption, kAuthFeature, auth);
    // The call stands left of || so that the account-track option is still selected when the
    // authentication option has already changed.
    any = select_option(table, *devoption, kAcctFeature, acct) || any;
    if (changed) *changed = any ? 1 : 0;
    return TRUE;
  });
}

BOOL GetDeviceEncryption(HWND parent, HANDLE printer, LPCSTR address, const DevOption* devoption, const OEMDEV* dev,
                         int* succeeded, void* setting) {
  return win32_guard([&]() -> BOOL {
    if (!address || !devoption || !setting) return FALSE;
    if (succeeded) *succeeded = 0;
    const ModelInfo* info = uiproc_model_info();
    const DevOptFeature* table = uiproc_devoption_table();
    const BOOL use_saved = IsDevMiddleServerAuth(*devoption, info, table) ? TRUE : FALSE;
    const BOOL public_login = IsDevUserAuthEnabled(*devoption, info, table) ? FALSE : TRUE;
    // public_login counts only without a parent window; it is TRUE when the record has no user
    // authentication enabled.
    DCON_Session* session = parent ? DCON_StartupAndLogin(TRUE, parent, printer, dev, address, use_saved, nullptr)
                                   : DconHiddenStartupAndConnect(printer, dev, address, use_saved, public_login);
    if (!session) return FALSE;
    // The answer holds the device's passphrase: it never outlives the call
    // anywhere but in the caller's buffer.
    platform::Wiped<BYTE[kDconEncryptionBytes]> answer;
    const LONG rc = dcon_library().encryption_setting(session->hAccess, *answer);
    DconCleanup(session);
    if (rc != 0) return FALSE;
    // The caller's buffer must hold kDconEncryptionBytes. It is written only after the library
    // returned 0, so a failed query leaves it untouched.
    std::memcpy(setting, *answer, sizeof *answer);
    if (succeeded) *succeeded = 1;
    return TRUE;
  });
}
