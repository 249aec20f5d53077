// The credential cipher of a test root's driver folder in this process: the
// same model and key file as uiproc.so's, so that the test enciphers and
// deciphers as the library does. Tests undo it with unload_cipher_keys and
// reset_ui_encryption_info.
#pragma once

#include <common/credentials/cipher_keys.h>
#include <common/credentials/credential_cipher.h>
#include <common/modeldata/vpd_reader.h>

#include <platform/root.h>

#include <gtest/gtest.h>

#include <filesystem>

inline void load_driver_cipher(const std::filesystem::path& driver_dir) {
  auto keys = read_cipher_keys(driver_dir / "cipherkeys.conf");
  ASSERT_TRUE(keys);
  install_cipher_keys(std::move(*keys));
  auto model = VPD_OpenFile(platform::os_path(driver_dir / "devproc.VPD"));
  ASSERT_TRUE(model);
  LoadUIEncryptionInfo(*model->get());
  ASSERT_NE(ui_encryption_info().mode, CredentialCipherMode::None);
}
