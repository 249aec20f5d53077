#include <platform/format.h>
#include <platform/identity.h>
#include <platform/root.h>

namespace platform {
namespace {

// The fixed machine part of every user SID: users of one platform root look
// like accounts of one machine.
constexpr DWORD kMachine[3] = {2718281828u, 3141592653u, 1414213562u};
// Account RIDs start at 1000 as the OS's do; uid 0 becomes RID 1000.
constexpr DWORD kRidBase = 1000;

thread_local std::optional<std::string> t_impersonated;

}  // namespace

std::u16string sid_text_for_uid(uint32_t uid) {
  return formatw(u"S-1-5-21-%u-%u-%u-%u", kMachine[0], kMachine[1], kMachine[2], static_cast<DWORD>(uid + kRidBase));
}

const std::optional<std::string>& impersonated_user() { return t_impersonated; }
void set_impersonated_user(std::optional<std::string> user) { t_impersonated = std::move(user); }

std::string effective_user_name() { return t_impersonated ? *t_impersonated : current_user_name(); }

}  // namespace platform
