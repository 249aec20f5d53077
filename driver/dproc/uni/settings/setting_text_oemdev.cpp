#include "setting_text_oemdev.h"

#include "page_helpers.h"
#include "setting_fields.h"

#include <platform/boundary.h>
#include <platform/errors.h>
#include <platform/le.h>
#include <platform/text.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace {

// Fields that never go into the text: the header, the printer handle, the
// credentials and the authentication data that goes with them, the
// favourite marker, the rotation answer, the parent process, the checksum,
// and the fields the PrintTicket converter knows only by byte position (job
// name, password hiding, tree or domain, expense code, the three edge
// enhancements). Settings files of every installation of this driver carry
// exactly the other fields, the inch copies of the sizes and shifts among
// them.
constexpr std::string_view kNotCarried[] = {
    "dwSize", "dwSignature", "dwVersion", "dwPrivateSize", "szModelCode", "szPDL", "hPrinter",
    "byJobNameMode", "szJobName", "bHidePassword", "byJobPassword", "wJobPasswordLen", "szTreeDomainName",
    "szExpenseCode", "byExpenseCodePass", "wExpenseCodePassLen", "nImgEdge", "nTextEdge", "nGraphEdge",
    "byUserAuthentication", "byAccountTrack", "byEmailNotify", "szEmailAddress", "byUserType", "szUserName",
    "byUserPass", "wUserPassLen", "szDepartmentName", "byDepartmentPass", "wDepartmentPassLen", "szAccessNumber",
    "bRotate270", "byEasySetKind", "szEasySetName", "szParentProcess", "dwChecksum",
};

// Keys the section holds out of offset order (fields added after the text's
// order was fixed): each is taken out and put back before the key named.
struct Moved {
  std::string_view field;
  std::string_view before;
};
constexpr Moved kMoved[] = {
    {"bMusenToji", "bTrim"},
    {"bDraftPrint", "nLowDensity"},
    {"nSmoothing", "sizServerPaper.cx"},
};

constexpr std::string_view kPaperGroup[] = {"nOrientation",  "nPaperSize",   "sizPaper.cx",     "sizPaper.cy",
                                            "rcMargin.left", "rcMargin.top", "rcMargin.right", "rcMargin.bottom"};

std::vector<const OemField*> build_text_fields() {
  const std::unordered_set<std::string_view> skipped(std::begin(kNotCarried), std::end(kNotCarried));
  std::vector<const OemField*> order;
  for (const OemField& f : oemdev_fields())
    if (!skipped.contains(f.name)) order.push_back(&f);
  auto named = [&](std::string_view name) {
    return std::find_if(order.begin(), order.end(), [&](const OemField* f) { return f->name == name; });
  };
  for (const Moved& m : kMoved) {
    const auto from = named(m.field);
    const OemField* field = *from;
    order.erase(from);
    order.insert(named(m.before), field);
  }
  return order;
}

int group_of(const OemField& f) {
  if (std::find(std::begin(kPaperGroup), std::end(kPaperGroup), f.name) != std::end(kPaperGroup)) return 0;
  if (f.name == "nCopies") return 1;
  if (f.name.starts_with("PTInfoAuto.") || f.name.starts_with("PTInfoEach[")) return 2;
  return -1;
}

struct TextField {
  const OemField* field;
  std::u16string key;
  int group;
};

const std::vector<TextField>& text_fields() {
  static const std::vector<TextField> fields = [] {
    std::vector<TextField> out;
    for (const OemField* f : oemdev_text_fields())
      out.push_back({f, std::u16string(f->name.begin(), f->name.end()), group_of(*f)});
    return out;
  }();
  return fields;
}

unsigned char* at(OEMDEV& record, const OemField& f) { return reinterpret_cast<unsigned char*>(&record) + f.offset; }

}  // namespace

const std::vector<const OemField*>& oemdev_text_fields() {
  static const std::vector<const OemField*> fields = build_text_fields();
  return fields;
}

BOOL SetDoc_OEMDEV(BOOL write, SettingDoc* doc, BOOL output_method, OEMDEV* record, const OemDevReadMask& mask,
                   std::span<const std::byte> fixed_settings, OemDevMissingKeys missing) {
  if (!doc || !record) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return win32_guard([&]() -> BOOL {
    const bool keep_color_mode = !write && IsFixedSetting(fixed_settings, "SelectColor");
    DWORD last_error = ERROR_SUCCESS;
    bool failed = false;
    for (const TextField& t : text_fields()) {
      if (!output_method && t.field->name == "nOutputMethod") continue;
      if (!write) {
        if (t.group >= 0 && !mask[static_cast<size_t>(t.group)]) continue;
        if (keep_color_mode && t.field->name == "nColorMode") continue;
        if (missing == OemDevMissingKeys::Keep && !SetDoc_HoldsKey(doc, kOemDevSection, t.key.c_str())) continue;
      }
      const OemField& f = *t.field;
      unsigned char* p = at(*record, f);
      const BOOL ok = write ? WriteTextField(doc, kOemDevSection, t.key.c_str(), p, f.size, f.type, f.code_page)
                            : ReadTextField(doc, kOemDevSection, t.key.c_str(), p, f.size, f.type, f.code_page);
      if (!ok) {
        failed = true;
        last_error = GetLastError();
      }
    }
    if (!write) {
      // Output sizes that mean "the document's own paper" take its size.
      const int16_t out = record->nOutPaperSize.get();
      if (out == 356 || out == 357) record->sizOutPaper = record->sizPaper;
    }
    if (failed) {
      SetLastError(last_error);
      return FALSE;
    }
    return TRUE;
  });
}
