/*
 * Prepares and clears the state that the store tests share. SetUp drops any user override and
 * impersonation before it reads the login account, which must prove to be an administrator.
 * TearDown undoes both and removes the hooks, so the next test doesn't inherit them.
 */
#include "store_fixture.h"

#include "support/test_printer.h"

#include <platform/root.h>

#include <cstring>

namespace store_test {

AsUser::AsUser(const std::string& name) { platform::set_current_user_name(name); }
// Clears the override instead of restoring an earlier one, so after a nested AsUser ends, the
// outer name is gone too.
AsUser::~AsUser() { platform::set_current_user_name(""); }

void StoreTest::SetUp() {
  platform::set_current_user_name("");
  RevertToSelf();
  admin_ = platform::login_user_name();
  auto me = platform::user_info(admin_);
  ASSERT_TRUE(me) << me.error().message;
  ASSERT_TRUE(me->admin);
}

void StoreTest::TearDown() {
  platform::set_current_user_name("");
  RevertToSelf();
  platform::set_port_hook(u"", {});
  platform::set_port_hook(kPort, {});
  platform::set_document_properties_hook({});
}

void StoreTest::install_printer(std::u16string_view name) {
  ASSERT_NO_FATAL_FAILURE(testing_support::register_test_driver(kDriver, {u"uiproc.so", u"devproc.so"}));
  ASSERT_NO_FATAL_FAILURE(testing_support::install_test_port());
  ASSERT_NO_FATAL_FAILURE(testing_support::add_test_printer(name, kDriver));
}

std::vector<std::byte> bytes(std::u16string_view text) { return testing_support::sz_bytes(text); }

std::vector<std::byte> dword_bytes(DWORD v) {
  std::vector<std::byte> out(4);
  std::memcpy(out.data(), &v, 4);
  return out;
}

}  // namespace store_test
