// What the model data says about consumables: whether the consumables dialog
// offers the supplies shop, with the shop's address. The credential cipher's
// settings live with the cipher (common/credential_cipher.h).
#pragma once

#include <common/credentials/credential_cipher.h>
#include <common/modeldata/vpd_reader.h>

#include <cstdint>
#include <string>
#include <string_view>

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
