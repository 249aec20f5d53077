// The values of trays and media: the input and output trays, the media of
// the current tray and of the cover trays, and the media attributes of the
// "BeginPage" entries; and the current media type they share.
#include "value_put.h"

#include "psrender_state.h"

#include <common/tables/tray_tables.h>

namespace {

using namespace value_put;

// The media of a tray: the automatic tray's own entry, another tray's
// PTInfoEach entry, nothing for a tray without one.
struct TrayMedia {
  // Weight, color and prepunched stay 0 for a tray without an entry; the type does not depend on
  // one.
  int32_t type = 0, weight = 0, color = 0, prepunched = 0;
};
TrayMedia tray_media(const ModelInfo* m, int32_t tray, const OEMDEV& dm) {
  // Resolved before both lookups below, so that a cover fed like the body reports the media of the
  // body's tray.
  if (tray == kSameAsBodyTrayId) tray = dm.nDefaultSource.get();
  TrayMedia media;
  // Asked of GetTrayMediaType with the model, while the other three attributes come straight from
  // the tray's record.
  media.type = GetTrayMediaType(m, tray, dm);
  const PTInfo* info = nullptr;
  if (tray == kAutoTrayId) info = &dm.PTInfoAuto;
  else if (const int i = GetTrayInfoIndex(tray, dm); i < 10) info = &dm.PTInfoEach[i];
  if (info) {
    media.weight = info->nPaperWeight.get();
    media.color = info->nPaperColor.get();
    media.prepunched = info->nPaperPrePunched;
  }
  return media;
}

// The current tray's PTInfo for the detailed media, or null.
const PTInfo* current_tray_info(const OEMDEV& dm) {
  // The result points into dm and is good only as long as dm is. An index of 10 or more means that
  // the tray has no entry.
  const int32_t tray = dm.nDefaultSource.get();
  if (tray == kAutoTrayId) return &dm.PTInfoAuto;
  const int i = GetTrayInfoIndex(tray, dm);
  return i < 10 ? &dm.PTInfoEach[i] : nullptr;
}

int put_in_tray(const ValueRequest& rq, std::string& out) {
  const OEMDEV* dm = dev(rq);
  if (!dm || !model()) return 0;
  // A tray that the model's table does not list gives an empty text and still 1, so an item with
  // the omit marker is dropped rather than failed.
  return put_model(rq, out, option_text(model()->pInTray.get(), dm->nDefaultSource.get()));
}

int put_media_type(const ValueRequest& rq, std::string& out) {
  const OEMDEV* dm = dev(rq);
  if (!dm || !model()) return 0;
  const auto type = CurrentMediaType(model(), *dm);
  // No type is known when the model has detailed media and the current tray has no entry; out is
  // then left untouched.
  if (!type) return 0;
  return put_model(rq, out, option_text(model()->pMediaType.get(), *type));
}

int put_detail_media(const ValueRequest& rq, std::string& out, bool weight) {
  const OEMDEV* dm = dev(rq);
  const ModelInfo* m = model();
  if (!dm || !m) return 0;
  // A model without detailed media has no such value: 1 with nothing written counts as an empty
  // value, while a missing tray entry below gives 0.
  if (!m->fsMediaTypeDetail) return 1;
  const PTInfo* info = current_tray_info(*dm);
  if (!info) return 0;
  return put_model(rq, out,
                   weight ? option_text(m->pMediaWeight.get(), info->nPaperWeight.get())
                          : option_text(m->pMediaColor.get(), info->nPaperColor.get()));
}
int put_media_weight(const ValueRequest& rq, std::string& out) { return put_detail_media(rq, out, true); }
int put_media_color(const ValueRequest& rq, std::string& out) { return put_detail_media(rq, out, false); }

int put_output_tray(const ValueRequest& rq, std::string& out) {
  const OEMDEV* dm = dev(rq);
  if (!dm || !model()) return 0;
  // Rows up to the first of value 0, which stands for every other bin.
  for (const auto& row : table_rows(model()->pOutputTray.get())) {
    // Order matters in this table: with rows 3, 0, 7 and an output bin of 7, the row of value 0 is
    // taken and row 7 is never reached. A table with neither a match nor a 0 row leaves the value
    // empty.
    if (row.head.nValue == dm->nOutBin.get() || row.head.nValue == 0) return put_model(rq, out, text_field(row.szText));
  }
  return 1;
}

int put_paper_arrangement(const ValueRequest& rq, std::string& out) {
  const OEMDEV* dm = dev(rq);
  if (!dm || !model()) return 0;
  // The setting's value is looked up in the model's own table; a value without a row there gives
  // an empty text.
  return put_model(rq, out, option_text(model()->pPaperArrangement.get(), dm->bPaperArrangement));
}

// Takes the text from the built-in tray table, not from the model's input tray table that
// put_in_tray uses, so one tray can read differently in the two values. A tray without a row gives
// 0.
int put_tray_text(const ValueRequest& rq, std::string& out, int32_t tray, bool same_as_body) {
  const OEMDEV* dm = dev(rq);
  if (!dm) return 0;
  // Only the cover trays ask for this step; for them the same-as-body id becomes the current input
  // tray before the search.
  if (same_as_body && tray == kSameAsBodyTrayId) tray = dm->nDefaultSource.get();
  for (const auto& row : builtin_tray_table())
    if (row.nTrayId == tray) return put_model(rq, out, text_field(row.szTrayText));
  return 0;
}
int put_front_cover_tray(const ValueRequest& rq, std::string& out) {
  const OEMDEV* dm = dev(rq);
  return dm ? put_tray_text(rq, out, dm->nFrontCoverTray.get(), true) : 0;
}
int put_back_cover_tray(const ValueRequest& rq, std::string& out) {
  const OEMDEV* dm = dev(rq);
  return dm ? put_tray_text(rq, out, dm->nBackCoverTray.get(), true) : 0;
}
int put_ohp_tray(const ValueRequest& rq, std::string& out) {
  const OEMDEV* dm = dev(rq);
  // Passes false, so a same-as-body id is searched for in the table as it is and not replaced by
  // the input tray.
  return dm ? put_tray_text(rq, out, dm->nOHPTray.get(), false) : 0;
}

enum class MediaPart { Type, Weight, Color, PrePunched };
// Finds the cover's tray media first and then names the one part asked for. A tray without an
// entry has weight and color 0, which are looked up like other values and give "NOSET" only if the
// table has no row for 0.
int put_cover_media(const ValueRequest& rq, std::string& out, bool front, MediaPart part) {
  const OEMDEV* dm = dev(rq);
  const ModelInfo* m = model();
  if (!dm || !m) return 0;
  const TrayMedia media = tray_media(m, front ? dm->nFrontCoverTray.get() : dm->nBackCoverTray.get(), *dm);
  const OptionTextItem* row = nullptr;
  switch (part) {
    // Needs no table of the model: a value other than 0 is "ON".
    case MediaPart::PrePunched: return put_model(rq, out, media.prepunched ? "ON" : "OFF");
    case MediaPart::Type: row = find_option(m->pMediaType.get(), media.type); break;
    case MediaPart::Weight: row = find_option(m->pMediaWeight.get(), media.weight); break;
    case MediaPart::Color: row = find_option(m->pMediaColor.get(), media.color); break;
  }
  // The row itself is kept, not option_text's result, because that gives an empty text both for a
  // missing row and for a row whose text is empty; only the missing one is "NOSET".
  return put_model(rq, out, row ? text_field(row->szText) : "NOSET");
}
// Fixes the cover and the part at compile time, so that each instance has the plain two-argument
// form that the name table takes.
template <bool Front, MediaPart Part>
int put_cover_media_of(const ValueRequest& rq, std::string& out) {
  return put_cover_media(rq, out, Front, Part);
}

// A media attribute of the current media type, from the "BeginPage" entry
// named like its keyword.
int put_media_attribute(const ValueRequest& rq, std::string& out, std::string_view attribute, std::string_view fallback) {
  // Goes from the current media type to its option row, from that row's keyword to the entry of
  // the same name, and from there to the item for the attribute. A step that finds nothing leads
  // to the fallback, so with settings and a model present the result is 1.
  const OEMDEV* dm = dev(rq);
  const ModelInfo* m = model();
  if (!dm || !m) return 0;
  std::string_view keyword;
  if (const auto type = CurrentMediaType(m, *dm))
    if (const OptionTextItem* row = find_option(m->pMediaType.get(), *type)) keyword = text_field(row->head.szKeyword);
  const auto& begin_page = psrender_state().begin_page;
  if (begin_page && !keyword.empty()) {
    for (const CmdTemplateEntry& entry : cmd_entries(*begin_page)) {
      if (entry.szName != keyword) continue;
      for (const CmdTemplateItem& item : cmd_items(entry))
        if (std::string_view(item.szName).substr(0, attribute.size()) == attribute)
          return put_model(rq, out, item.szText);
      // Only the first entry with this name counts; a later one of the same name is not searched,
      // even if the attribute was not found here.
      break;
    }
  }
  return put_model(rq, out, fallback);
}
// The lambda captures nothing, so it converts to a plain function pointer like the named writers
// in the table.
#define MEDIA_ATTRIBUTE(Name, Fallback) \
  [](const ValueRequest& rq, std::string& out) { return put_media_attribute(rq, out, Name, Fallback); }

// ExpandValuePlaceholder refuses a Settings name in a placeholder that begins with "API", and
// refuses a name of 32 characters or more, so a longer one added here could not be reached.
constexpr ValueName kValueNames[] = {
    {"InTray", ValueForm::Settings, put_in_tray},
    {"MediaType", ValueForm::Settings, put_media_type},
    {"MediaWeight", ValueForm::Settings, put_media_weight},
    {"MediaColor", ValueForm::Settings, put_media_color},
    {"OutputTray", ValueForm::Settings, put_output_tray},
    {"PaperArrangement", ValueForm::Settings, put_paper_arrangement},
    {"FrontCoverTray", ValueForm::Settings, put_front_cover_tray},
    {"BackCoverTray", ValueForm::Settings, put_back_cover_tray},
    {"OHPOpTray", ValueForm::Settings, put_ohp_tray},
    {"FCTrayMediaType", ValueForm::Settings, put_cover_media_of<true, MediaPart::Type>},
    {"FCTrayMediaWeight", ValueForm::Settings, put_cover_media_of<true, MediaPart::Weight>},
    {"FCTrayMediaColor", ValueForm::Settings, put_cover_media_of<true, MediaPart::Color>},
    {"FCTrayMediaPrePunched", ValueForm::Settings, put_cover_media_of<true, MediaPart::PrePunched>},
    {"BCTrayMediaType", ValueForm::Settings, put_cover_media_of<false, MediaPart::Type>},
    {"BCTrayMediaWeight", ValueForm::Settings, put_cover_media_of<false, MediaPart::Weight>},
    {"BCTrayMediaColor", ValueForm::Settings, put_cover_media_of<false, MediaPart::Color>},
    {"BCTrayMediaPrePunched", ValueForm::Settings, put_cover_media_of<false, MediaPart::PrePunched>},
    {"BackCoating", ValueForm::Settings, MEDIA_ATTRIBUTE("BackCoating", "None")},
    {"FrontCoating", ValueForm::Settings, MEDIA_ATTRIBUTE("FrontCoating", "None")},
    {"Material", ValueForm::Settings, MEDIA_ATTRIBUTE("Material", "None")},
    {"PrePrinted", ValueForm::Settings, MEDIA_ATTRIBUTE("PrePrinted", "None")},
    {"PrePunched", ValueForm::Settings, MEDIA_ATTRIBUTE("PrePunched", "None")},
    {"Recycled", ValueForm::Settings, MEDIA_ATTRIBUTE("Recycled", "None")},
    {"Weight", ValueForm::Settings, MEDIA_ATTRIBUTE("Weight", "Undefined")},
};
#undef MEDIA_ATTRIBUTE

}  // namespace

std::span<const ValueName> value_put::tray_values() { return kValueNames; }

std::optional<int32_t> CurrentMediaType(const ModelInfo* m, const OEMDEV& r) {
  // The settings' own type counts when there is no model or no detailed media. With nMediaType 3
  // and a tray entry of type 5, such a model gives 3 and a detailed one 5.
  if (!m || !m->fsMediaTypeDetail) return r.nMediaType.get();
  const PTInfo* info = current_tray_info(r);
  // Kept apart from a type number so that callers can choose: put_media_type reports 0,
  // put_media_attribute falls back to its default text.
  if (!info) return std::nullopt;
  return info->nPaperType2.get();
}
