/*
 * Keeps the supplies-shop switch and address as process-wide values that the model data and
 * callers set and a reset restores.
 */
#include "device_login_settings.h"

#include <common/host/basic_conversions.h>
#include <common/modeldata/vpd_section.h>

#include <platform/text.h>

#include <array>
#include <cstddef>

namespace {

constexpr DWORD kZShopItemBytes = 20;
constexpr DWORD kZShopSwitchOffset = 16;

uint8_t g_shop_switch = 1;
std::string g_shop_address;

}  // namespace

uint8_t supplies_shop_switch() { return g_shop_switch; }

void LoadSuppliesShopSwitch(const VpdReader& reader) {
  auto section = vpd_find_section(reader, "ZShop");
  // No section leaves the current switch as it was.
  if (!section || !*section) return;
  // Cleared before the item is read, so every early return below leaves 0; only a complete 20-byte
  // read can set another value.
  g_shop_switch = 0;
  if ((*section)->count() == 0) return;
  auto offset = vpd_item_offset(reader, **section, 0);
  if (!offset) return;
  std::array<std::byte, kZShopItemBytes> item{};
  if (!VPD_ReadBlock(reader, *offset, item)) return;
  g_shop_switch = static_cast<uint8_t>(item[kZShopSwitchOffset]);
}

const std::string& supplies_page_address() { return g_shop_address; }
void set_supplies_page_address(std::string_view address) { g_shop_address = address; }

void reset_supplies_shop() {
  g_shop_switch = 1;
  g_shop_address.clear();
}
