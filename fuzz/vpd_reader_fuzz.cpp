// The model data reader and the job-command template walks on arbitrary bytes.
#include <common/modeldata/cmd_file.h>
#include <common/modeldata/vpd_edit_rule.h>
#include <common/modeldata/vpd_reader.h>
#include <common/modeldata/vpd_section.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Each name is looked up in every image that opens. An image without a given section returns early
// from model_section, so a name costs little when it is absent.
const char* const kSections[] = {
    "Version",    "FeatureSetting", "ConsumSetting", "Property_1", "OutputTray",        "InTray",
    "Resolution", "TabPaperPaperSize", "Copies",     "SecurePrintId", "ImgShiftPrn_FrontH", "MessageStr",
    "NME_Density", "WM_Font",
};
const char* const kCmdSections[] = {"Version", "PJL_Encryption", "BeginPage", "PJL_StartCommand", "PJL_EndCommand"};

// Both offsets come straight from an entry in the input and may point anywhere, so the string
// readers must do the bounding.
void read_strings(const VpdReader& r, DWORD keyword, DWORD text) {
  (void)VPD_ReadStringA(r, keyword);
  (void)VPD_ReadStringW(r, text);
}

// Reads one section under every layout in turn, whatever kind it really is, so each reader also
// meets data shaped for another.
void model_section(const VpdReader& r, const char* name) {
  auto found = vpd_find_section(r, name);
  // The lookup can fail, or succeed and still hold no section; both must be ruled out before the
  // double dereference below.
  if (!found || !*found) return;
  const VpdSection& s = **found;
  (void)vpd_read_text_items(r, s, VpdWalk::Chain);
  (void)vpd_read_text_items(r, s, VpdWalk::Index);
  (void)vpd_read_table(r, s, 64);
  (void)vpd_read_table(r, s, 288);
  (void)VPD_ReadRange(r, s.offset + kVpdRangeAt);
  (void)vpd_read_edit_rule(r, s.offset);
  (void)VPD_GetSectionString(r, name, 128);
  auto offsets = vpd_item_offsets(r, s, VpdWalk::Index);
  if (!offsets) return;
  for (DWORD at : *offsets) {
    // One offset is decoded as several entry layouts, and strings are followed only from an entry
    // that could be read.
    if (auto e = VPD_ReadOptionEntry(r, at)) read_strings(r, e->dwKeyword, e->dwDisplay);
    if (auto e = VPD_ReadTrayEntry(r, at)) read_strings(r, e->dwKeyword, e->dwDisplay);
    if (auto e = VPD_ReadBlock36(r, at)) read_strings(r, e->dwKeyword, e->dwDisplay);
    (void)VPD_ReadPaperSizeEntry(r, at);
  }
}

void command_section(const VpdReader& r, const char* name) {
  auto found = cmd_find_section(r, name);
  if (!found || !*found) return;
  (void)cmd_read_text_items(r, **found);
  (void)cmd_read_values(r, **found);
  (void)cmd_read_entries(r, **found);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto* bytes = reinterpret_cast<const std::byte*>(data);
  auto reader = VPD_OpenImage(std::vector<std::byte>(bytes, bytes + size));
  if (!reader) return 0;
  const VpdReader& r = *reader->get();
  for (const char* name : kSections) model_section(r, name);
  for (const char* name : kCmdSections) command_section(r, name);
  // The name of the first header, whatever it is, and reads at offsets the
  // data itself suggests.
  if (auto h = VPD_ReadSectionHeader(r, kVpdFirstSection)) {
    // The stored name may fill all 32 characters without a terminator; the zeroed 33rd byte ends
    // the copy.
    char name[33] = {};
    for (int i = 0; i < 32 && h->szName[i]; ++i) name[i] = h->szName[i];
    model_section(r, name);
    command_section(r, name);
  }
  // Takes at most 16 dwords from the start of the input as offsets. With size 10, only 0 and 4 are
  // tried.
  for (DWORD at = 0; at + 4 <= size && at < 64; at += 4) {
    const DWORD off = VPD_ReadDword(r, at).value_or(0);
    unsigned char buf[16];
    (void)VPD_ReadData(r, buf, sizeof buf, off);
    (void)VPD_ReadStringA(r, off);
    (void)VPD_ReadStringW(r, off);
  }
  return 0;
}
