#include <common/rules/oemdev_validity.h>

#include <common/tables/paper_tables.h>
#include <common/tables/user_papers.h>

#include <cstdint>
#include <string_view>

namespace {

// The user-defined size: its width and length are the record's own.
constexpr int16_t kUserDefinedPaper = 256;

std::string refused(std::string_view field, int64_t value) {
  return std::string(field) + " " + std::to_string(value);
}

bool known_paper(const ModelInfo& model, int16_t paper) {
  if (paper == kUserDefinedPaper || (paper & kSpoolerFormBit)) return true;
  for (const PaperInfo& p : ModelPapers(&model))
    if (p.head.nValue == paper) return true;
  return false;
}

}  // namespace

std::string refused_oemdev_value(const OEMDEV& dev, const ModelInfo* model) {
  // dmOrientation: portrait 1 or landscape 2.
  if (dev.nOrientation != 1 && dev.nOrientation != 2) return refused("nOrientation", dev.nOrientation);
  // dmPrintQuality and dmYResolution: dots per inch. (The DEVMODE's quality
  // codes -1 to -4 name no resolution of the record.)
  if (dev.nResoH.get() <= 0) return refused("nResoH", dev.nResoH.get());
  if (dev.nResoV.get() <= 0) return refused("nResoV", dev.nResoV.get());
  // dmPaperSize, and the size it gives dmPaperWidth and dmPaperLength: a
  // paper the model lists, the user-defined size or a form of the spooler.
  if (model && !known_paper(*model, dev.nPaperSize.get())) return refused("nPaperSize", dev.nPaperSize.get());
  return {};
}

bool is_usable_oemdev(const OEMDEV& dev, const ModelInfo* model) {
  return is_valid_oemdev(dev) && refused_oemdev_value(dev, model).empty();
}
