// What the model data says about credentials and consumables: the credential
// cipher mode with its key and model numbers, and whether the consumables
// dialog offers the supplies shop, with the shop's address.
#pragma once

#include <common/vpd_reader.h>

#include <cstdint>
#include <string>
#include <string_view>

enum class CredentialCipherMode : int { None = 0, Des = 1, Aes = 2 };

struct UiEncryptionInfo {
  CredentialCipherMode mode = CredentialCipherMode::None;
  int32_t nEncKeyID = 0;
  int32_t nModelID = 0;
};

const UiEncryptionInfo& ui_encryption_info();
// From the table section "UI_Encryption": "Encryption" "AES" or "DES" (any
// other value: none), "EncKeyID" and "ModelID" as decimal numbers. Nothing
// changes when the section is missing or cannot be read.
void LoadUIEncryptionInfo(const VpdReader& reader);
// Back to the built-in state (no cipher), as at detach.
void reset_ui_encryption_info();

// The consumables dialog's supplies-shop switch: built in as 1.
uint8_t supplies_shop_switch();
// From the section "ZShop" when it exists: the byte at offset 16 of the
// 20-byte item its index names first (0 when that item cannot be read).
void LoadSuppliesShopSwitch(const VpdReader& reader);
// The shop's address ("ConsumSetting" "URL"); empty until set.
const std::string& supplies_page_address();
void set_supplies_page_address(std::string_view address);
// The built-in switch and no address.
void reset_supplies_shop();
