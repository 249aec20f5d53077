/*
 * Answers questions about a printer from its records: its network address as text, and a few
 * capabilities that follow from the installed options. The address comes either from the option
 * record or from the printer's port. The tray capabilities share one walk over the model's tray
 * table, so numbers, names and the bare count agree in length and order for the same inputs. No
 * state is kept between calls.
 */
#include "device_answers.h"

#include <common/host/port_address.h>

#include <platform/codepage.h>
#include <platform/devmode.h>
#include <platform/text.h>

#include <cstring>
#include <span>
#include <string>

namespace {

constexpr std::string_view kEnabledTrayPrefix = "EnaOpInTray";

bool istarts_with(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && platform::iequals_ascii(text.substr(0, prefix.size()), prefix);
}

// Calls visit(tray row) for each tray the installed options leave listed.
template <class Visit>
DWORD walk_listed_trays(const ModelInfo& model, const DevOptFeature* features, const DevOption* devoption,
                        Visit&& visit) {
  DWORD count = 0;
  const TrayInfo* trays = model.pInTray.get();
  if (!trays) return 0;
  for (const TrayInfo* t = trays; t->head.szKeyword[0] != '\0'; ++t) {
    const std::string_view keyword = platform::from_fixed(std::span<const char>(t->head.szKeyword));
    // A tray with keyword InTray2 is governed by feature OpInTray2. When the feature table has no
    // such row the tray counts as listed, because there is nothing to switch it off.
    const std::string feature = "Op" + std::string(keyword);
    bool has_feature = false;
    if (features) {
      for (const DevOptFeature* f = features; f->head.szKeyword[0] != '\0'; ++f)
        if (platform::iequals_ascii(platform::from_fixed(std::span<const char>(f->head.szKeyword)), feature)) {
          has_feature = true;
          break;
        }
    }
    // Only the beginning of the selected option is compared, so EnaOpInTray2 and EnaOpInTray3
    // would both keep the tray listed.
    if (has_feature && !istarts_with(SelectedOptionKeyword(features, devoption, feature), kEnabledTrayPrefix))
      continue;
    visit(*t, count);
    // Skipped trays take no number, so the caller's array has no gaps.
    ++count;
  }
  return count;
}

bool selected_is(const DevOptFeature* features, const DevOption* devoption, std::string_view feature,
                 std::string_view option) {
  return platform::iequals_ascii(SelectedOptionKeyword(features, devoption, feature), option);
}

}  // namespace

BOOL GetPrinterIPAddress(LPCWSTR printer, const DevOption* devoption, LPSTR out, DWORD size, LPDWORD needed) {
  if (!devoption) return FALSE;
  if (!out) size = 0;
  if (devoption->CustomAcquisition == 0) return GetPortIPAddress(printer, out, size, needed);
  const std::u16string address = platform::read_wide_field(devoption->IPAddress);
  if (address.empty()) return FALSE;
  const std::string text = platform::wide_to_mb(address, CP_ACP);
  if (text.empty()) return FALSE;
  const auto need = static_cast<DWORD>(text.size() + 1);
  // A null out has size 0 here and need is at least 2, so it always ends in this branch and the
  // copy below never sees it.
  if (size < need) {
    if (needed) *needed = need;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(out, text.c_str(), need);
  return TRUE;
}

BOOL DeviceCapabilities(const ModelInfo* model, const DevOptFeature* features, const DevOption* devoption,
                        WORD capability, void* output, DWORD* result) {
  // Without a model record the caller answers from its own data.
  if (!model) return FALSE;
  DWORD answer = 0;
  switch (capability) {
    case DC_BINS:
      answer = walk_listed_trays(*model, features, devoption, [&](const TrayInfo& tray, DWORD i) {
        // A null output asks for the count alone.
        if (!output) return;
        const auto id = static_cast<WORD>(tray.head.nValue);
        std::memcpy(static_cast<char*>(output) + i * sizeof(WORD), &id, sizeof id);
      });
      break;
    case DC_BINNAMES:
      answer = walk_listed_trays(*model, features, devoption, [&](const TrayInfo& tray, DWORD i) {
        if (!output) return;
        // The slot starts zeroed and is copied whole, so row 2 fills bytes 96 to 143 with no stale
        // characters after a short name.
        char16_t slot[kBinNameChars] = {};
        platform::copy_to_fixed(std::span<char16_t>(slot),
                                platform::from_fixed(std::span<const char16_t>(tray.szDisplay)));
        std::memcpy(static_cast<char*>(output) + i * sizeof slot, slot, sizeof slot);
      });
      break;
    case DC_DUPLEX:
      answer = selected_is(features, devoption, "OpDuplex", "EnaOpDuplex") ? 1 : 0;
      break;
    case DC_STAPLE:
      answer = model->bStapleDevice && selected_is(features, devoption, "OpOutTray1", "EnaOpOutTray1") ? 1 : 0;
      break;
    default:
      return FALSE;
  }
  if (result) *result = answer;
  return TRUE;
}
