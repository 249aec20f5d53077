// The values of finishing: punch, staple, binding, duplex, chapters, the
// divided finish, the image shifts, perfect binding and TAB shift; and the
// page list of a chapter text.
#include "value_put.h"

#include "ticket_text.h"

#include <platform/codepage.h>

#include <algorithm>
#include <vector>

namespace {

using namespace value_put;

// Like its neighbours, returns 0 when the request has no settings record. nPunchNum is a code and
// not the number written: 1 gives "2", 2 gives "3" and 3 gives "4", while an unlisted code gives
// "OFF".
int put_hole_punch(const ValueRequest& rq, std::string& out) {
  const OEMDEV* dm = dev(rq);
  if (!dm) return 0;
  if (!dm->bPunch) return put_model(rq, out, "OFF");
  switch (dm->nPunchNum) {
    case 1: return put_model(rq, out, "2");
    case 2: return put_model(rq, out, "3");
    case 3: return put_model(rq, out, "4");
    default: return put_model(rq, out, "OFF");
  }
}

int put_staple(const ValueRequest& rq, std::string& out) {
  const OEMDEV* dm = dev(rq);
  if (!dm) return 0;
  // With stapling off, the centre staple and fold can still ask for "CENTER"; once bStaple is set,
  // that switch is not looked at.
  if (!dm->bStaple) return put_model(rq, out, dm->bCenterStapleFold ? "CENTER" : "OFF");
  switch (dm->nStapleMode) {
    case 3: return put_model(rq, out, "LEFT1POINT");
    case 4: return put_model(rq, out, "RIGHT1POINT");
    case 5: case 6: case 7: return put_model(rq, out, "ANY2POINT");
    default: return put_model(rq, out, "OFF");
  }
}

int put_binding(const ValueRequest& rq, std::string& out) {
  const OEMDEV* dm = dev(rq);
  if (!dm) return 0;
  // The position comes from the model and the settings together, not from one field. Three codes
  // share each of "RIGHT" and "TOP", and whatever else comes back is written as "LEFT".
  switch (GetJobBindingPosition(model(), *dm)) {
    case 1: case 5: case 16: return put_model(rq, out, "RIGHT");
    case 2: case 6: case 17: return put_model(rq, out, "TOP");
    default: return put_model(rq, out, "LEFT");
  }
}

int put_duplex(const ValueRequest& rq, std::string& out) {
  const OEMDEV* dm = dev(rq);
  if (!dm) return 0;
  if (dm->nDuplex == 1) return put_model(rq, out, "OFF");
  // Modes 3 and 4 are duplex for the printer only when model feature flag 0 is set.
  // Rules::booklet_in_printer tests the same flag for the same modes, so the two must change
  // together.
  if (dm->nDuplex == 3 || dm->nDuplex == 4) return put_model(rq, out, GetModelFeatureFlag(model(), 0) ? "ON" : "OFF");
  return put_model(rq, out, "ON");
}

int put_chapter(const ValueRequest& rq, std::string& out) {
  const OEMDEV* dm = dev(rq);
  if (!dm) return 0;
  // ChapterPageList keeps one byte of its size for a terminator, so limit + 1 lets the text itself
  // reach rq.limit characters.
  out = ChapterPageList(wide_field(dm->szChapterPage), rq.limit + 1);
  return 1;
}

int put_divide_finish(const ValueRequest& rq, std::string& out) {
  const OEMDEV* dm = dev(rq);
  return dm ? put_number(rq, out, dm->nPageLoopNum.get()) : 0;
}

// The field is a template argument, so each instance is a plain function that fits the table's
// handler type, and one body serves the eight image shift rows.
template <Le<int16_t> OEMDEV::*Field>
int put_shift(const ValueRequest& rq, std::string& out) {
  const OEMDEV* dm = dev(rq);
  return dm ? put_number(rq, out, (dm->*Field).get()) : 0;
}

// Perfect binding and TAB values: empty with result 1 while their switch is
// off.
int put_pb_mode(const ValueRequest& rq, std::string& out) {
  const OEMDEV* dm = dev(rq);
  if (!dm) return 0;
  // The result 1 with nothing written differs from 0: the settings were found but there is no
  // value to give.
  if (!dm->bPerfectBinding) return 1;
  switch (dm->nCoverMode) {
    case 2: return put_model(rq, out, "1IN1");
    case 3: return put_model(rq, out, "2IN1");
    case 4: return put_model(rq, out, "3IN1");
    default: return put_model(rq, out, "BLANK");
  }
}

std::string stripped_row_text(const OptionTextItem* row) {
  if (!row) return "NOSET";
  // The placeholder stripping works on wide text, hence the conversion there and back.
  return platform::wide_to_mb(StripNamespacePlaceholders(platform::mb_to_wide(text_field(row->szText))));
}

int put_pb_tray(const ValueRequest& rq, std::string& out) {
  const OEMDEV* dm = dev(rq);
  const ModelInfo* m = model();
  if (!dm || !m) return 0;
  if (!dm->bPerfectBinding) return 1;
  // The tray number selects the form of the text: 1 to 8 name a paper tray with its type, weight
  // and colour, 9 to 13 a PITRAY counted from 1 (10 gives PITRAY2), and 14 or more the PBTRAY.
  const int tray = dm->nCoverTray;
  std::string text;
  if (tray >= 1 && tray <= 8) {
    // Trays count from 1 and the array from 0, so tray 3 reads PTInfoEach[2]; the range check
    // above keeps the index within 0 to 7.
    const PTInfo& slot = dm->PTInfoEach[tray - 1];
    text = "TRAY" + std::to_string(tray) + "," + stripped_row_text(find_option(m->pMediaType.get(), slot.nPaperType2.get())) +
           "," + stripped_row_text(find_option(m->pMediaWeight.get(), slot.nPaperWeight.get())) + "," +
           stripped_row_text(find_option(m->pMediaColor.get(), slot.nPaperColor.get()));
  } else if (tray >= 9 && tray <= 13) {
    text = "PITRAY" + std::to_string(tray - 8) + ",NOSET,NOSET,NOSET";
  } else if (tray >= 14) {
    text = "PBTRAY,NOSET,NOSET,NOSET";
  } else {
    return 1;  // no cover tray chosen: nothing to name
  }
  return put_model(rq, out, text);
}

// Shared by the cover duplex and trim rows; the caller's field is read only while perfect binding
// is on.
int put_pb_switch(const ValueRequest& rq, std::string& out, BYTE OEMDEV::*field) {
  const OEMDEV* dm = dev(rq);
  if (!dm) return 0;
  if (!dm->bPerfectBinding) return 1;
  return put_model(rq, out, dm->*field ? "ON" : "OFF");
}
int put_pb_duplex(const ValueRequest& rq, std::string& out) { return put_pb_switch(rq, out, &OEMDEV::bCoverDuplex); }
int put_pb_trim(const ValueRequest& rq, std::string& out) { return put_pb_switch(rq, out, &OEMDEV::bCoverTrim); }
int put_pb_spin(const ValueRequest& rq, std::string& out) {
  const OEMDEV* dm = dev(rq);
  if (!dm) return 0;
  return dm->bPerfectBinding ? put_number(rq, out, dm->nSpinWidth_mm.get()) : 1;
}
int put_tis_info(const ValueRequest& rq, std::string& out) {
  const OEMDEV* dm = dev(rq);
  if (!dm) return 0;
  return dm->bTABImageShift ? put_number(rq, out, dm->nTABWidth_mm.get()) : 1;
}

// Joins each value name to its handler. A new finishing value needs its row here, since
// finishing_values hands out just this table.
constexpr ValueName kValueNames[] = {
    {"HolePunch", ValueForm::Settings, put_hole_punch},
    {"Staple", ValueForm::Settings, put_staple},
    {"Binding", ValueForm::Settings, put_binding},
    {"Duplex", ValueForm::Settings, put_duplex},
    {"Chapter", ValueForm::Settings, put_chapter},
    {"DivideFinish", ValueForm::Settings, put_divide_finish},
    {"ImgShiftMFP_FrontH", ValueForm::Settings, put_shift<&OEMDEV::nFrontImgShiftX>},
    {"ImgShiftMFP_FrontV", ValueForm::Settings, put_shift<&OEMDEV::nFrontImgShiftY>},
    {"ImgShiftMFP_FrontI", ValueForm::Settings, put_shift<&OEMDEV::nFrontImgShiftGap>},
    {"ImgShiftMFP_FrontO", ValueForm::Settings, put_shift<&OEMDEV::nFrontImgShiftOutOfs>},
    {"ImgShiftMFP_BackH", ValueForm::Settings, put_shift<&OEMDEV::nBackImgShiftX>},
    {"ImgShiftMFP_BackV", ValueForm::Settings, put_shift<&OEMDEV::nBackImgShiftY>},
    {"ImgShiftMFP_BackI", ValueForm::Settings, put_shift<&OEMDEV::nBackImgShiftGap>},
    {"ImgShiftMFP_BackO", ValueForm::Settings, put_shift<&OEMDEV::nBackImgShiftOutOfs>},
    {"PBMode", ValueForm::Settings, put_pb_mode},
    {"PBTray", ValueForm::Settings, put_pb_tray},
    {"PBDuplex", ValueForm::Settings, put_pb_duplex},
    {"PBTrim", ValueForm::Settings, put_pb_trim},
    {"PBSpin", ValueForm::Settings, put_pb_spin},
    {"TISInfo", ValueForm::Settings, put_tis_info},
};

}  // namespace

std::span<const ValueName> value_put::finishing_values() { return kValueNames; }

// Rewrites a free page list as single pages, ascending and without duplicates: "3,1-2,2" becomes
// "1,2,3".
std::string ChapterPageList(std::u16string_view chapter, size_t size) {
  std::string text = platform::wide_to_mb(chapter);
  if (text.size() > 511) text.resize(511);
  struct Range {
    long first, last;
  };
  std::vector<Range> ranges;
  // Skips leading blanks, takes one sign and stops at the first character that is no digit. Text
  // without digits gives 0, which the page check below rejects.
  const auto number = [](std::string_view s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    long v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) v = std::min<long>(v * 10 + (s[i] - '0'), 1L << 30);
    return negative ? -v : v;
  };
  std::string_view rest(text);
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    const std::string_view entry = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    // Doubled, leading or trailing commas leave empty entries, which are passed over.
    if (entry.empty()) continue;
    // The dash of a range stands after the first number, not as its sign.
    size_t i = 0;
    while (i < entry.size() && (entry[i] == ' ' || entry[i] == '\t')) ++i;
    if (i < entry.size() && (entry[i] == '-' || entry[i] == '+')) ++i;
    // The search starts behind a leading sign: in "2-5" the dash at 1 splits the range, while in
    // "-3-5" it is the one at 2, so the first number is -3 and the entry falls out.
    const size_t dash = entry.find('-', i);
    const long first = number(entry.substr(0, dash));
    const long last = dash == std::string_view::npos ? first : number(entry.substr(dash + 1));
    // Pages below 1 or past the last page a job can have are no pages.
    if (first < 1 || last < first || last > kMaxChapterPage) continue;
    // An entry is kept or dropped whole, never clipped: "5-3" and the open "5-" (whose end reads
    // as 0) do not get here.
    ranges.push_back({first, last});
  }
  // The extra slot lets a page number serve as its own index; slot 0 stays unused. Marking pages
  // is what sorts the list and merges overlapping ranges.
  std::vector<bool> marked(kMaxChapterPage + 1, false);
  for (const Range& r : ranges)
    for (long p = r.first; p <= r.last; ++p) marked[size_t(p)] = true;
  std::string out;
  for (long p = 1; p <= kMaxChapterPage; ++p) {
    if (!marked[size_t(p)]) continue;
    const std::string piece = (out.empty() ? "" : ",") + std::to_string(p);
    // Stops before the first page that does not fit, so no number is cut: with size 4, the pages
    // 1, 2 and 10 give "1,2".
    if (out.size() + piece.size() + 1 > size) break;
    out += piece;
  }
  return out;
}
