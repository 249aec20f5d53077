// Shared set-up of the store tests: a fresh root whose administrator is the
// account running the tests, users to switch to, and an installed printer.
#pragma once

#include "support/temp_root.h"

#include <platform/registry.h>
#include <platform/security.h>
#include <platform/spooler.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace store_test {

inline constexpr char16_t kPrinter[] = u"tarvin 6275";
inline constexpr char16_t kDriver[] = u"ARVELON tarvin 6275 PS";
inline constexpr char16_t kPort[] = u"IP_127.0.0.1";

// Acts as another user for the scope (the process's user, as printhost
// --user does).
class AsUser {
 public:
  explicit AsUser(const std::string& name);
  ~AsUser();
  AsUser(const AsUser&) = delete;
  AsUser& operator=(const AsUser&) = delete;
};

class StoreTest : public testing_support::RootTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Installs driver, print processor, port and the printer kPrinter.
  void install_printer(std::u16string_view name = kPrinter);
  std::string admin_;  // the login account: the root's administrator
};

std::vector<std::byte> bytes(std::u16string_view text_with_nul);
std::vector<std::byte> dword_bytes(DWORD v);

// GetPrinterW and friends: size query, then the call, in an aligned buffer.
template <class F>
std::vector<uint64_t> query_info(F&& call) {
  DWORD needed = 0;
  EXPECT_FALSE(call(nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  std::vector<uint64_t> buffer(needed / 8 + 1);
  EXPECT_TRUE(call(reinterpret_cast<LPBYTE>(buffer.data()), needed, &needed));
  return buffer;
}

}  // namespace store_test
