// What the cipher and store tests share: byte views of texts, hex known
// answers, and a printer whose process has test key tables in AES mode.
#pragma once

#include "support/temp_root.h"
#include "support/test_printer.h"

#include <common/credentials/cipher_keys.h>
#include <common/credentials/credential_cipher.h>

#include <platform/root.h>
#include <platform/spooler.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cipher_testing {

inline std::span<const uint8_t> bytes_of(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

inline std::vector<uint8_t> hex(std::string_view h) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < h.size(); i += 2)
    out.push_back(static_cast<uint8_t>(std::stoi(std::string(h.substr(i, 2)), nullptr, 16)));
  return out;
}

// Known answers with the default passphrase (known_answers.sh).
inline constexpr std::string_view kAesAbcde = "2bc73f62586346a776b0721a51b7081b";
inline constexpr std::string_view kAes16 = "791e6d6d844cda17aef4467fc3368c19eda5b9c28181420d833cda23572c2251";

// The printer "Desk" of "test driver", opened by the process's own user; AES
// with key id 0 and no seed on the printer, so the default passphrase.
class PrinterWithKeys : public testing_support::RootTest {
 protected:
  static constexpr char16_t kPrinter[] = u"Desk";

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(testing_support::install_test_printer(kPrinter));
    HANDLE raw = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &raw, nullptr));
    printer_ = UniquePrinter(raw);
    auto keys = parse_cipher_keys(bytes_of("des 5 0 133457799BBCDFF1\ndes -1 -1 A1B2C3D4E5F60718\n"
                                           "aes 1 0 TextRowPassphrase001\naes -1 -1 EndRowFallbackPass01\n"
                                           "default 58203716494285061739\n"));
    ASSERT_TRUE(keys);
    install_cipher_keys(std::move(*keys));
    set_ui_encryption_info({CredentialCipherMode::Aes, 0, 0});
  }
  void TearDown() override {
    printer_ = UniquePrinter();
    unload_cipher_keys();
    reset_ui_encryption_info();
    platform::set_current_user_name("");
  }

  UniquePrinter printer_;
};

}  // namespace cipher_testing
