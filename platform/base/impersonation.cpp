/*
 * Keeps one optional user name per thread, so a change on one thread never shows on another.
 */
#include "impersonation.h"

namespace platform {
namespace {
thread_local std::optional<std::string> t_impersonated;
}  // namespace

const std::optional<std::string>& thread_impersonated_user() { return t_impersonated; }

void set_thread_impersonated_user(std::optional<std::string> user) { t_impersonated = std::move(user); }

}  // namespace platform
