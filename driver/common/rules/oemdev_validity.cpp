#include <common/rules/oemdev_validity.h>

#include <common/records/record_text.h>
#include <common/rules/oemdev_fields.h>
#include <common/tables/locale_paper.h>
#include <common/tables/paper_tables.h>
#include <common/tables/user_papers.h>

#include <platform/xml_chars.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace {

// The user-defined size: its width and length are the record's own.
constexpr int16_t kUserDefinedPaper = 256;
// The printer's user papers: the public DEVMODE carries them as they are,
// and the sheet's paper list gives their sizes.
constexpr int16_t kFirstUserPaper = 512, kLastUserPaper = 522;

std::string refused(std::string_view field, int64_t value) {
  return std::string(field) + " " + std::to_string(value);
}

bool known_paper(const ModelInfo& model, int16_t paper) {
  if (paper == kUserDefinedPaper || (paper & kSpoolerFormBit)) return true;
  if (paper >= kFirstUserPaper && paper <= kLastUserPaper) return true;
  for (const PaperInfo& p : ModelPapers(&model))
    if (p.head.nValue == paper) return true;
  return false;
}

// Whether a text field holds a character XML cannot carry. The record's
// texts go into the job's ticket and the filters' markup; the writers drop
// such a character, yet a setting that prints otherwise than it reads is no
// setting to keep. ANSI texts are judged by their bytes: in the single- and
// double-byte code pages the driver reads, only the control bytes decode to
// such characters (a trail byte is never below 0x40).
bool holds_non_xml_char(std::span<const std::byte> record, const OemField& field) {
  const auto* p = reinterpret_cast<const char*>(record.data()) + field.offset;
  if (field.type == OemFieldType::Ansi) {
    for (const char c : read_ansi_field({p, field.size}))
      if (!platform::is_xml_char(static_cast<unsigned char>(c))) return true;
    return false;
  }
  const std::u16string text = read_wide_field({reinterpret_cast<const Le<char16_t>*>(p), field.size / 2});
  return platform::find_non_xml_char(text) != std::u16string::npos;
}

// The text fields of a watermark record, as the settings text names them.
const std::vector<OemField>& watermark_text_fields() {
  static const std::vector<OemField> fields = {
      {"szKey", offsetof(WMInfo, szKey), sizeof(WMInfo::szKey), OemFieldType::Ansi, CP_ACP},
      {"szWmkTitle", offsetof(WMInfo, szWmkTitle), sizeof(WMInfo::szWmkTitle), OemFieldType::Wide, CP_ACP},
      {"szWmkStr", offsetof(WMInfo, szWmkStr), sizeof(WMInfo::szWmkStr), OemFieldType::Wide, CP_ACP},
      {"szFontName", offsetof(WMInfo, szFontName), sizeof(WMInfo::szFontName), OemFieldType::Wide, CP_ACP},
  };
  return fields;
}

// The first of fields (all text fields of record) that holds a character
// XML cannot carry, as "name value"; empty when none does.
std::string refused_text(std::span<const std::byte> record, const std::vector<OemField>& fields) {
  for (const OemField& field : fields) {
    if (field.type != OemFieldType::Ansi && field.type != OemFieldType::Wide) continue;
    if (holds_non_xml_char(record, field)) return field.name + " " + format_record_field(record, field);
  }
  return {};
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
  return refused_text(std::as_bytes(std::span(&dev, 1)), oemdev_fields());
}

bool is_usable_oemdev(const OEMDEV& dev, const ModelInfo* model) {
  return is_valid_oemdev(dev) && refused_oemdev_value(dev, model).empty();
}

std::string refused_watermark_value(const WMInfo& mark) {
  return refused_text(std::as_bytes(std::span(&mark, 1)), watermark_text_fields());
}

void BuildUsableDocumentDefault(const ModelInfo* info, HANDLE printer, OEMDEV& out) {
  BuildDocumentDefault(info, printer, out);
  if (refused_oemdev_value(out, info).empty()) return;
  out = default_oemdev();
  ApplyLocalePaper(info, out);
}
