// The values of the job's credentials: the job password and the user,
// department and expense-code logins, from the settings or, when the
// user's key holds them, from the registry.
#include "value_put.h"

#include "job_call.h"

#include <common/credentials/credential_cipher.h>

#include <platform/secret.h>

#include <algorithm>
#include <cstring>

namespace {

using namespace value_put;

// A stored password deciphered and put. The stored length is held to its
// field before deciphering; the plain text is wiped after use.
int put_password(const ValueRequest& rq, std::string& out, const BYTE* field, size_t field_size, uint32_t stored) {
  // Deciphering works in place on this copy, so the password in the settings or the registry
  // record stays enciphered.
  platform::SecretBytes work(field_size + 1);
  std::memcpy(work.data(), field, field_size);
  // A stored length of 300 for a 64-byte field is taken as 64, so a damaged length cannot reach
  // beyond the copied bytes.
  const DWORD length = DecryptUIPassword(printer(rq), work.data(), std::min<DWORD>(stored, DWORD(field_size)),
                                         DWORD(work.size()));
  // The password ends at the first NUL or at the returned length, whichever comes first, and never
  // runs past the field. "abcde" padded with NULs gives 5 characters.
  const std::string_view plain(reinterpret_cast<const char*>(work.data()),
                               strnlen(reinterpret_cast<const char*>(work.data()), std::min<size_t>(length, field_size)));
  // A secret on its way to the cipher stays as typed; a plain one is inert.
  std::string text(plain);
  // Both ways respect the caller's limit, but only the plain one passes through PutValueText.
  // Changing the characters of an enciphered value would change the password itself.
  out = rq.enciphered ? text.substr(0, std::min(text.size(), rq.limit))
                      : PutValueText(text, rq.utf8, rq.limit, ValueOrigin::Job);
  // A std::string does not clear its memory when freed, so this copy is wiped by hand, after out
  // has been filled. The result in out remains and is the caller's to protect.
  platform::wipe(text.data(), text.size());
  return 1;
}

// The switch for every login value below. Name and password test the same flag, so a login is
// never put together from both sources.
bool from_registry(const ValueRequest& rq) { return rq.call.registry_credentials; }

int put_job_password(const ValueRequest& rq, std::string& out) {
  const OEMDEV* dm = dev(rq);
  if (!dm) return 0;
  // Tested before deciphering: in this mode the request counts as answered with out left
  // untouched, and the password is never turned into plain text. The job password does not look at
  // the registry flag.
  if (WorkingDevOption(rq.call, rq.context).HardSecurityMode.get() != 0) return 1;
  return put_password(rq, out, dm->byJobPassword, sizeof dm->byJobPassword, dm->wJobPasswordLen.get());
}

// The settings are required even when the name comes from the registry; without them this returns
// 0.
int put_recipient_user(const ValueRequest& rq, std::string& out) {
  const OEMDEV* dm = dev(rq);
  if (!dm) return 0;
  return put_job_text(rq, out, from_registry(rq) ? wide_field(rq.call.user_auth.szUserName) : wide_field(dm->szUserName));
}
int put_recipient_password(const ValueRequest& rq, std::string& out) {
  const OEMDEV* dm = dev(rq);
  if (!dm) return 0;
  const UserAuthRecord& ua = rq.call.user_auth;
  // Field, size and length must come from the same record, since put_password trusts them to
  // belong together.
  return from_registry(rq) ? put_password(rq, out, ua.byUserPass, sizeof ua.byUserPass, ua.wUserPassLen.get())
                         : put_password(rq, out, dm->byUserPass, sizeof dm->byUserPass, dm->wUserPassLen.get());
}
// A fixed name that needs no settings, and the only value here passed on as model text and not as
// job text.
int put_public_user(const ValueRequest& rq, std::string& out) { return put_model(rq, out, "Public"); }
int put_department(const ValueRequest& rq, std::string& out) {
  const OEMDEV* dm = dev(rq);
  if (!dm) return 0;
  return put_job_text(rq, out,
                      from_registry(rq) ? wide_field(rq.call.user_auth.szDepartmentName) : wide_field(dm->szDepartmentName));
}
int put_department_password(const ValueRequest& rq, std::string& out) {
  const OEMDEV* dm = dev(rq);
  if (!dm) return 0;
  const UserAuthRecord& ua = rq.call.user_auth;
  // The department password has its own length field; using the user's length would cut it or take
  // in padding.
  return from_registry(rq)
             ? put_password(rq, out, ua.byDepartmentPass, sizeof ua.byDepartmentPass, ua.wDepartmentPassLen.get())
             : put_password(rq, out, dm->byDepartmentPass, sizeof dm->byDepartmentPass, dm->wDepartmentPassLen.get());
}
int put_server_setting(const ValueRequest& rq, std::string& out) {
  const OEMDEV* dm = dev(rq);
  if (!dm) return 0;
  // A number goes through put_number, so a setting of 0 is still passed on as a value and not
  // treated as absent.
  return put_number(rq, out, from_registry(rq) ? rq.call.user_auth.nServerSetting.get() : dm->nServerSetting.get());
}
int put_tree_domain(const ValueRequest& rq, std::string& out) {
  const OEMDEV* dm = dev(rq);
  if (!dm) return 0;
  return put_job_text(rq, out,
                      from_registry(rq) ? wide_field(rq.call.user_auth.szTreeDomainName) : wide_field(dm->szTreeDomainName));
}
int put_expense_code(const ValueRequest& rq, std::string& out) {
  const OEMDEV* dm = dev(rq);
  if (!dm) return 0;
  return put_job_text(rq, out,
                      from_registry(rq) ? wide_field(rq.call.user_auth.szExpenseCode) : wide_field(dm->szExpenseCode));
}
int put_expense_password(const ValueRequest& rq, std::string& out) {
  const OEMDEV* dm = dev(rq);
  if (!dm) return 0;
  const UserAuthRecord& ua = rq.call.user_auth;
  // Follows the same steps as the other logins, with the expense code's own field and length in
  // either record.
  return from_registry(rq)
             ? put_password(rq, out, ua.byExpenseCodePass, sizeof ua.byExpenseCodePass, ua.wExpenseCodePassLen.get())
             : put_password(rq, out, dm->byExpenseCodePass, sizeof dm->byExpenseCodePass, dm->wExpenseCodePassLen.get());
}

// Ties each value name to the function that produces it. A new credential needs a function with
// this signature and a row here; without the row it is not offered.
constexpr ValueName kValueNames[] = {
    {"Password", ValueForm::Settings, put_job_password},
    {"RecipientUserName", ValueForm::Settings, put_recipient_user},
    {"RecipientPassword", ValueForm::Settings, put_recipient_password},
    {"PublicUser", ValueForm::Settings, put_public_user},
    {"DepartmentName", ValueForm::Settings, put_department},
    {"DepartmentPassword", ValueForm::Settings, put_department_password},
    {"ServerSetting", ValueForm::Settings, put_server_setting},
    {"TreeDomainName", ValueForm::Settings, put_tree_domain},
    {"ExpenseCode", ValueForm::Settings, put_expense_code},
    {"ExpenseCodePassword", ValueForm::Settings, put_expense_password},
};

}  // namespace

// The span points at a constant table, so it stays valid after the call.
std::span<const ValueName> value_put::credential_values() { return kValueNames; }
