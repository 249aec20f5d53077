// The values of the output paper: its name, the custom size in metric and
// inch units, and the media size of the model's entry.
#include "value_put.h"

#include <common/rules/binding_rules.h>

#include <algorithm>

namespace {

using namespace value_put;

// A request without a context yields null, which the callers either pass on to GetOutputPaperEntry
// or turn into result 0.
const DEVMODEW* public_devmode(const ValueRequest& rq) { return rq.context ? rq.context->pPublicDM : nullptr; }

// Missing settings are the unreadable source and return 0. A paper without a model entry is no
// failure: it returns 1 and leaves out as it was.
int put_out_paper_size(const ValueRequest& rq, std::string& out) {
  const OEMDEV* dm = dev(rq);
  if (!dm) return 0;
  int32_t id = 0;
  const PaperInfo* p = GetOutputPaperEntry(model(), *dm, public_devmode(rq), &id);
  return p ? put_model(rq, out, text_field(p->szText)) : 1;
}

// The lower bound is applied last and wins if the limits are reversed: clamp_range(50, 100, 30)
// gives 100. std::clamp would be undefined for such limits.
int64_t clamp_range(int64_t v, int64_t low, int64_t high) { return std::max(low, std::min(v, high)); }
// Converts 0.1 mm to thousandths of an inch, 254 units to the inch. Adding 127, half the divisor,
// rounds to nearest: 2100 gives 2100127 / 254 = 8268.
int64_t to_mil(int64_t tenth_mm) { return (tenth_mm * 1000 + 127) / 254; }

// The size comes from the public DEVMODE, so without one the result is 0. It is held to the
// model's user paper limits in 0.1 mm and then scaled to micrometres: 2100 within the limits is
// written as 210000.
int put_custom_metric(const ValueRequest& rq, std::string& out, bool width) {
  const DEVMODEW* pd = public_devmode(rq);
  const ModelInfo* m = model();
  if (!pd || !m) return 0;
  const int64_t v = width ? pd->dmPaperWidth : pd->dmPaperLength;
  const int64_t low = width ? m->nUserPaperWidthMin : m->nUserPaperLengthMin;
  const int64_t high = width ? m->nUserPaperWidthMax : m->nUserPaperLengthMax;
  return put_number(rq, out, clamp_range(v, low, high) * 100);
}
int put_custom_width_m(const ValueRequest& rq, std::string& out) { return put_custom_metric(rq, out, true); }
int put_custom_height_m(const ValueRequest& rq, std::string& out) { return put_custom_metric(rq, out, false); }

// Unlike the metric value, this one starts from the job's output paper, not from the public
// DEVMODE. The limits go through the same rounding as the size, so a paper exactly at a limit
// stays there. A width of 2100 becomes 8268 and is written as 826800.
int put_custom_inch(const ValueRequest& rq, std::string& out, bool width) {
  const OEMDEV* dm = dev(rq);
  const ModelInfo* m = model();
  if (!dm || !m) return 0;
  SIZE size{};
  RECT margins{};
  if (!GetJobOutputPaperSize(m, *dm, &size, &margins)) return 1;
  const int64_t v = to_mil(width ? size.cx : size.cy);
  const int64_t low = to_mil(width ? m->nUserPaperWidthMin : m->nUserPaperLengthMin);
  const int64_t high = to_mil(width ? m->nUserPaperWidthMax : m->nUserPaperLengthMax);
  return put_number(rq, out, clamp_range(v, low, high) * 100);
}
int put_custom_width_i(const ValueRequest& rq, std::string& out) { return put_custom_inch(rq, out, true); }
int put_custom_height_i(const ValueRequest& rq, std::string& out) { return put_custom_inch(rq, out, false); }

// The size is taken from the row FindModelPaper gives for the id, without clamping. When there is
// no entry a 0 is written, where put_out_paper_size would write nothing.
int put_media_size(const ValueRequest& rq, std::string& out, bool width) {
  const OEMDEV* dm = dev(rq);
  if (!dm) return 0;
  int32_t id = 0;
  const PaperInfo* p = GetOutputPaperEntry(model(), *dm, public_devmode(rq), &id);
  const PaperInfo* entry = p ? FindModelPaper(model(), id) : nullptr;
  return put_number(rq, out, entry ? int64_t(width ? entry->nWidth : entry->nLength) * 100 : 0);
}
int put_media_width(const ValueRequest& rq, std::string& out) { return put_media_size(rq, out, true); }
int put_media_height(const ValueRequest& rq, std::string& out) { return put_media_size(rq, out, false); }

constexpr ValueName kValueNames[] = {
    {"OutPaperSize", ValueForm::Settings, put_out_paper_size},
    {"CustomPaperWidthM", ValueForm::Settings, put_custom_width_m},
    {"CustomPaperHeightM", ValueForm::Settings, put_custom_height_m},
    {"CustomPaperWidthI", ValueForm::Settings, put_custom_width_i},
    {"CustomPaperHeightI", ValueForm::Settings, put_custom_height_i},
    {"MediaSizeWidth", ValueForm::Settings, put_media_width},
    {"MediaSizeHeight", ValueForm::Settings, put_media_height},
};

}  // namespace

std::span<const ValueName> value_put::paper_values() { return kValueNames; }
