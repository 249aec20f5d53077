/*
 * Turns settings, per-page rows and middle-server answers into the text of named values.
 * FindStampValueName looks a name up in one constant table, and the entry found carries the
 * function that takes the ValueRequest and fills out. Those functions read the settings record,
 * the current per-page row or the current answer, map codes to fixed words and pass the text to
 * helpers that get the request's limit. The positions nCurrent and wInterimIndex belong to the
 * per-page list and the job record and are just read here. Where there is no text to give, out
 * stays untouched and the result is 1 or 0, depending on the function.
 */
#include "stamp_values.h"

#include "job_call.h"
#include "value_put.h"

#include <common/rules/binding_rules.h>
#include <common/credentials/credential_cipher.h>
#include <common/records/middle_server_records.h>
#include <common/tables/tray_tables.h>

#include <platform/secret.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

namespace {

using namespace value_put;

// Holds at most 63 characters and cuts what is longer. The patterns used here stay well below
// that: the longest, one int followed by seven ",0", needs at most 25. The text is returned as a
// std::string, so it outlives the local buffer.
template <class... Args>
std::string format(const char* pattern, Args... args) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, args...);
  return text;
}

// --- stamps, numbering, header and footer ------------------------------------

std::string_view date_word(int format) {
  // The word's digit is the code plus one, so code 3 gives DATE4. Code 0 and codes above 4 give
  // DATE1, which means a date word always comes out; leaving the date out is up to SWITCHED_WORD.
  switch (format) {
    case 1: return "DATE2";
    case 2: return "DATE3";
    case 3: return "DATE4";
    case 4: return "DATE5";
    default: return "DATE1";
  }
}
// Unlike the date, code 0 has a word of its own here: it and unknown codes give OFF. The table
// relies on this by passing 0 when the time switch is off.
std::string_view time_word(int format) {
  switch (format) {
    case 1: return "TIME1";
    case 2: return "TIME2";
    default: return "OFF";
  }
}

// A value of the settings record: nothing and result 0 without one.
template <class Fn>
int with_dev(const ValueRequest& rq, std::string& out, Fn fn) {
  const OEMDEV* dm = dev(rq);
  return dm ? fn(*dm, out) : 0;
}
// The outer lambda captures nothing, so it can stand in the constexpr table beside the plain
// functions. Macro arguments are written against the names d, o and rq that the two lambdas
// declare; renaming one of them breaks the table entries.
#define DEV_VALUE(...) \
  [](const ValueRequest& rq, std::string& out) { return with_dev(rq, out, [&]([[maybe_unused]] const OEMDEV& d, std::string& o) __VA_ARGS__); }
#define DEV_NUMBER(expr) DEV_VALUE({ return put_number(rq, o, (expr)); })
#define DEV_WORD(expr) DEV_VALUE({ return put_model(rq, o, (expr)); })

// A date or time word, only while its switch is on.
#define SWITCHED_WORD(on, expr) DEV_VALUE({ return (on) ? put_model(rq, o, (expr)) : 0; })

// --- copy protection ----------------------------------------------------------

// The eight words of the composite pattern, filled from the first word
// unless the stamp takes it.
using PatternWords = std::array<std::string_view, 8>;
// Empty words keep their place, so {"A", "", "C"} gives "A,,C" and a reader can count on
// positions. It serves both the string_view pattern words and the std::string words of a per-page
// row.
template <class Words>
std::string comma_list(const Words& words) {
  std::string text;
  for (size_t i = 0; i < std::size(words); ++i) text += (i ? "," : "") + std::string(words[i]);
  return text;
}
// Returns the index of the next free word. With bStamp off that is 0 and the date or serial number
// moves up to the front; with it on the first word is taken even when it stays OFF, as with a type
// other than 1 and bCopyProtect off.
size_t stamp_word(const OEMDEV& d, PatternWords& w) {
  w.fill("OFF");
  if (!d.bStamp) return 0;
  if (d.nStampType == 1) w[0] = "ARBITRARY";
  else if (d.bCopyProtect) w[0] = "FIXED";
  return 1;
}

// With stamp type 1, date, a nonzero time format and serial number this gives
// "ARBITRARY,DATE,TIME,SERIALNUMBER,OFF,OFF,OFF,OFF"; without the stamp DATE comes first. At most
// four of the eight words are filled, so i stays in range.
int put_cp_pattern(const ValueRequest& rq, std::string& out) {
  return with_dev(rq, out, [&](const OEMDEV& d, std::string& o) {
    PatternWords w;
    size_t i = stamp_word(d, w);
    if (d.bTimeDate) {
      w[i++] = "DATE";
      if (d.nTimeFormat) w[i++] = "TIME";
    }
    if (d.bSerialNo) w[i++] = "SERIALNUMBER";
    return put_model(rq, o, comma_list(w));
  });
}

// Differs from put_cp_pattern in taking the time switch from CP_DateTime and in adding numbering
// and job id. That makes at most six words; further kinds must still fit the eight of
// PatternWords, as w[i++] is not checked.
int put_cp_pattern2(const ValueRequest& rq, std::string& out) {
  return with_dev(rq, out, [&](const OEMDEV& d, std::string& o) {
    PatternWords w;
    size_t i = stamp_word(d, w);
    if (d.bTimeDate) {
      w[i++] = "DATE";
      if (d.CP_DateTime.bTimeFormat.get()) w[i++] = "TIME";
    }
    if (d.bSerialNo) w[i++] = "SERIALNUMBER";
    if (d.bDistributionNumber) w[i++] = "NUMBERING";
    if (d.bJobNumber) w[i++] = "JOBID";
    return put_model(rq, o, comma_list(w));
  });
}

// Goes into the first place of the CP_PatIdx list, where the other seven are fixed zeros: a record
// stamp of 5 gives "5,0,0,0,0,0,0,0". Both switches have to be on for a number other than 0.
int cp_stamp_number(const OEMDEV& d) {
  if (!d.bCopyProtect || !d.bStamp) return 0;
  return d.nStampType == 1 ? d.nRecordStamp : d.nFixedStamp;
}

// The composite pattern's settings: copy protection's with the composite
// method, else the secure stamp's.
int cp_placement(const OEMDEV& d) { return d.bCompositeMethod ? d.nCPE_CP_Placement : d.nCPE_SS_Placement; }
int cp_color(const OEMDEV& d) { return d.bCompositeMethod ? d.nCPE_CP_Color.get() : d.nCPE_SS_Color.get(); }
int cp_density(const OEMDEV& d) { return d.bCompositeMethod ? d.nCPE_CP_Density.get() : d.nCPE_SS_Density.get(); }
// The secure stamp has no contrast setting read here; 0 makes contrast_word answer CONTRASTN.
int cp_contrast(const OEMDEV& d) { return d.bCompositeMethod ? d.nCPE_CP_Contrast.get() : 0; }

// The scale is uneven, with one step lighter and two darker, so -2 is not a known code and falls
// to DENSITYN together with 0.
std::string_view density_word(int v) {
  switch (v) {
    case -1: return "DENSITYL1";
    case 1: return "DENSITYD1";
    case 2: return "DENSITYD2";
    default: return "DENSITYN";
  }
}
// Symmetric, from -2 to 2; 0 and values outside that range give CONTRASTN.
std::string_view contrast_word(int v) {
  switch (v) {
    case -2: return "CONTRASTM2";
    case -1: return "CONTRASTM1";
    case 1: return "CONTRASTP1";
    case 2: return "CONTRASTP2";
    default: return "CONTRASTN";
  }
}
std::string_view color_word(int v) { return v == 6 ? "MAGENTA" : v == 7 ? "CYAN" : "BLACK"; }
// The codes do not follow the angles' order: 0 is 45 degrees, 2 is 315, and 1 as well as unknown
// codes give 0 degrees.
std::string_view angle_word(int v) { return v == 0 ? "45" : v == 2 ? "315" : "0"; }
// SMALL is the answer for 2 and also for values out of range.
std::string_view pattern_size_word(int v) { return v == 1 ? "NORMAL" : v == 3 ? "LARGE" : "SMALL"; }

// --- colour profiles ------------------------------------------------------------

std::string_view source_profile_word(int code) {
  // Known codes are 0 and 128 to 141. The gap between them and whatever lies above give sRGB, so a
  // code missing from this list still yields a usable word. put_source_profile sends codes from
  // 256 to the downloaded profile's name instead.
  switch (code) {
    case 0: return "DEVICE";
    case 128: return "AdobeRGB";
    case 129: return "AppleRGB";
    case 130: return "CIERGB";
    case 131: return "ColorMatchRGB";
    case 132: return "NTSC1953";
    case 133: return "PAL";
    case 134: return "SMPTE_C";
    case 135: return "sRGBWin";
    case 136: return "WideGamutRGB";
    case 137: return "SMPTE_240M";
    case 138: return "EFIRGB";
    case 139: return "sRGBStandard";
    case 140: return "ProPhotoRGB";
    case 141: return "BlueAdjustRGB";
    default: return "sRGB";
  }
}
// The bound 5 is the last index of kWords; a word added to the table stays out of reach until the
// bound is raised with it. Negative modes and modes above 5 read nothing and give None.
std::string_view simulation_word(int mode) {
  static constexpr std::string_view kWords[] = {"None", "SWOP", "Euroscale", "CommercialPress", "TOYO", "DIC"};
  return mode >= 0 && mode <= 5 ? kWords[mode] : "None";
}

// A downloaded profile's name, always UTF-8.
int put_profile_name(const ValueRequest& rq, std::string& out, const ProfileEntry& entry) {
  out = PutWideValueText(wide_field(entry.szDownloadName), true, rq.limit, ValueOrigin::Job);
  return 1;
}

// Mode and Entry are member pointers, so one body serves text, image and graphics, each instance
// being a plain function for the table. The two must be of the same kind of object, for a nonzero
// Mode makes Entry's name the value.
template <Le<int16_t> OEMDEV::*Mode, ProfileEntry OEMDEV::*Entry>
int put_destination_profile(const ValueRequest& rq, std::string& out) {
  return with_dev(rq, out, [&](const OEMDEV& d, std::string& o) {
    return (d.*Mode).get() == 0 ? put_model(rq, o, "Automatic") : put_profile_name(rq, o, d.*Entry);
  });
}
template <Le<int16_t> OEMDEV::*Mode, ProfileEntry OEMDEV::*Entry>
int put_source_profile(const ValueRequest& rq, std::string& out) {
  // Code 135 gives the built-in word sRGBWin, while 256 and above take the name stored in Entry.
  return with_dev(rq, out, [&](const OEMDEV& d, std::string& o) {
    const int code = (d.*Mode).get();
    return code >= 256 ? put_profile_name(rq, o, d.*Entry) : put_model(rq, o, source_profile_word(code));
  });
}
int put_simulation_profile(const ValueRequest& rq, std::string& out) {
  return with_dev(rq, out, [&](const OEMDEV& d, std::string& o) {
    // Downloaded profiles start at 128 here, not at 256 as for the source profiles. Mode 3 gives
    // CommercialPress, 100 gives None and 130 the name in SimProfile.
    const int mode = d.nSimProfileMode.get();
    return mode >= 128 ? put_profile_name(rq, o, d.SimProfile) : put_model(rq, o, simulation_word(mode));
  });
}

// --- per-page settings ----------------------------------------------------------

const PerPageList* per_page_list(const ValueRequest& rq) { return rq.call.per_page; }

// Gives the current position, counted from 0, plus the number after "PPSIndex"; a number below 1
// counts as 1. With nCurrent at 4, "PPSIndex3" gives 7 and "PPSIndex1" gives 5, the current row
// counted from 1. Without a list the position is 0. The std::min keeps substr from throwing on a
// name shorter than the prefix.
int put_pps_index(const ValueRequest& rq, std::string& out) {
  const std::string_view suffix = rq.name.substr(std::min(rq.name.size(), std::string_view("PPSIndex").size()));
  const uint32_t n = DigitsToNumber(suffix);
  const PerPageList* list = per_page_list(rq);
  const int64_t current = list ? int64_t(list->nCurrent) : 0;
  return put_number(rq, out, current + (n >= 1 ? n : 1));
}

// Null without a list and also once nCurrent has run past the last row, which covers an empty
// list. A non-null row therefore proves that the list exists, and put_pps_param dereferences the
// list on that ground.
const PerPageRow* current_row(const ValueRequest& rq) {
  const PerPageList* list = per_page_list(rq);
  return list && list->nCurrent < list->rows.size() ? &list->rows[list->nCurrent] : nullptr;
}

int put_pps_param(const ValueRequest& rq, std::string& out) {
  const OEMDEV* dm = dev(rq);
  const PerPageRow* row = current_row(rq);
  if (!dm || !row) return 0;
  return put_model(rq, out, FormatPerPageParams(model(), *dm, *per_page_list(rq), *row));
}
// A count of 0 or 1 gives result 1 and no text; numbers are written from 2 upwards.
int put_pps_insert_pages(const ValueRequest& rq, std::string& out) {
  const PerPageRow* row = current_row(rq);
  if (!row) return 0;
  return row->nInsertPages > 1 ? put_number(rq, out, row->nInsertPages) : 1;
}
// For names that are known but carry no text: result 1, where an unlisted name would not be found
// at all.
int put_nothing(const ValueRequest&, std::string&) { return 1; }

// --- middle-server answers ---------------------------------------------------------

// The answers of the call: those read with the user's stored credentials,
// else the caller's record, else those the export read for the job.
const InterimUIRecord* interim_record(const ValueRequest& rq) {
  // The order matters: answers that came with stored credentials win over a record the caller
  // passes. rq.reserved is untyped, so whoever sets it must point it at an InterimUIRecord. A null
  // result makes the InpControl, answer and screen id functions return 1 without text.
  const JobCall& jc = rq.call;
  if (jc.registry_credentials) return &jc.middle_server;
  if (rq.reserved) return static_cast<const InterimUIRecord*>(rq.reserved);
  if (jc.devoption) return &jc.middle_server;
  return nullptr;
}
// nCount comes from a stored record, so it is clamped to the size of the answers array: a negative
// count becomes 0 and one too large becomes kMiddleServerMaxItems.
size_t control_count(const InterimUIRecord& r) {
  return size_t(std::clamp<int>(r.nCount.get(), 0, int(kMiddleServerMaxItems)));
}
// Picks the answer by the job record's wInterimIndex, counted from 0. The index is held against
// the array's capacity, not against nCount.
const InterimAnswer* current_control(const ValueRequest& rq) {
  const InterimUIRecord* r = interim_record(rq);
  const OEMPDEV* j = job(rq);
  if (!r || !j) return nullptr;
  const size_t index = j->wInterimIndex.get();
  return index < kMiddleServerMaxItems ? &r->answers[index] : nullptr;
}

// An answer field deciphered in a copy held to the field, wiped after use.
class Deciphered {
 public:
  // The record itself stays enciphered; the work happens in a copy one byte longer than the field,
  // which leaves room for a terminator when the text fills it. The stored length is capped to the
  // field before the call and the returned length after it, and strnlen then ends the text at the
  // first zero byte.
  Deciphered(const ValueRequest& rq, const BYTE* field, size_t size, uint16_t stored) : work_(size + 1) {
    std::memcpy(work_.data(), field, size);
    const DWORD length =
        DecryptUIText(printer(rq), work_.data(), DWORD(std::min<size_t>(stored, size)), DWORD(work_.size()));
    const char* text = reinterpret_cast<const char*>(work_.data());
    text_ = std::string_view(text, strnlen(text, std::min<size_t>(length, size)));
  }
  // A view into work_, valid as long as this object lives. Keep the object in a variable, or use
  // the view within the same full expression as put_string_answer does.
  std::string_view text() const { return text_; }

 private:
  platform::SecretBytes work_;
  std::string_view text_;
};
template <size_t N>
Deciphered decipher(const ValueRequest& rq, const CipherField<N>& f) {
  return Deciphered(rq, f.bytes, N, f.wLen.get());
}

// Reads the answer's raw value bytes in the layout the caller names. The assertion makes a layout
// larger than those bytes fail to compile.
template <class Value>
const Value& answer_value(const InterimAnswer& a) {
  static_assert(sizeof(Value) <= sizeof a.value);
  return *reinterpret_cast<const Value*>(a.value);
}

// Answers go as they are, in no other code set; still they end no command.
int put_raw(const ValueRequest& rq, std::string& out, std::string_view text) {
  out = PutValueText(text, false, rq.limit, ValueOrigin::Job);
  return 1;
}

// Answers of kind 5 are left out of the count: four answers with one of kind 5 among them give 3.
// Without a record the result is 1 with no text, not the number 0.
int put_control_count(const ValueRequest& rq, std::string& out) {
  const InterimUIRecord* r = interim_record(rq);
  if (!r) return 1;
  const size_t n = control_count(*r);
  const auto shown = std::count_if(r->answers, r->answers + n, [](const InterimAnswer& a) { return a.byKind != 5; });
  return put_number(rq, out, shown);
}
// Counted from 1, so index 0 gives 1. The record is asked for although its content is not used, so
// that no number appears when there are no answers.
int put_control_number(const ValueRequest& rq, std::string& out) {
  const OEMPDEV* j = job(rq);
  if (!interim_record(rq) || !j) return 1;
  return put_number(rq, out, j->wInterimIndex.get() + 1);
}
// The key is read straight from the record without deciphering, and in the code set the request
// asks for, unlike the answers that go through put_raw.
int put_control_id(const ValueRequest& rq, std::string& out) {
  const InterimAnswer* a = current_control(rq);
  if (!a) return 1;
  out = PutValueText(text_field(a->szKey), rq.utf8, rq.limit, ValueOrigin::Job);
  return 1;
}
// Kinds 1, 9 and 10 share one word. A date answer adds its layout number, so layout 2 gives
// DATEANDTIME2; a layout outside 1 to 4, kind 5 and unknown kinds give result 1 without text.
int put_control_type(const ValueRequest& rq, std::string& out) {
  const InterimAnswer* a = current_control(rq);
  if (!a) return 1;
  switch (a->byKind) {
    case 1: case 9: case 10: return put_model(rq, out, "STRING");
    case 2: return put_model(rq, out, "NUMERIC");
    case 3: return put_model(rq, out, "TOGGLE");
    case 6: return put_model(rq, out, "STATICSELECT");
    case 4: {
      const int layout = answer_value<InterimDateValue>(*a).byLayout;
      return layout >= 1 && layout <= 4 ? put_model(rq, out, "DATEANDTIME" + std::to_string(layout)) : 1;
    }
    default: return 1;
  }
}

int put_string_answer(const ValueRequest& rq, std::string& out) {
  const InterimAnswer* a = current_control(rq);
  // The deciphered temporary lives until put_raw has returned, so its view is still valid while
  // the text is copied into out.
  return a ? put_raw(rq, out, decipher(rq, answer_value<InterimTextValue>(*a).text).text()) : 1;
}
int put_selection_answer(const ValueRequest& rq, std::string& out) {
  const InterimAnswer* a = current_control(rq);
  return a ? put_raw(rq, out, decipher(rq, answer_value<InterimListValue>(*a).key).text()) : 1;
}
// Rewrites the number in plain decimal form, so "007" becomes "7", "12.5" becomes "12" and a text
// without leading digits becomes "0".
int put_numeric_answer(const ValueRequest& rq, std::string& out) {
  const InterimAnswer* a = current_control(rq);
  if (!a) return 1;
  const Deciphered d = decipher(rq, answer_value<InterimShortValue>(*a).text);
  // strtol needs a terminated string, which a string_view does not promise. The extra copy is held
  // in a Wiped string because it is deciphered text too.
  platform::Wiped<std::string> text;
  text->assign(d.text());
  const long number = std::strtol(text->c_str(), nullptr, 10);
  return put_raw(rq, out, std::to_string(number));
}
// Zero is false and any other number true; the answer's own spelling does not reach the output.
int put_toggle_answer(const ValueRequest& rq, std::string& out) {
  const InterimAnswer* a = current_control(rq);
  if (!a) return 1;
  const Deciphered d = decipher(rq, answer_value<InterimShortValue>(*a).text);
  return put_raw(rq, out, DigitsToNumber(d.text()) == 0 ? "false" : "true");
}

enum class DatePart { Year, Month, Day, Hour, Minute, ZoneHours, ZoneMinutes };
// One part of the current date answer, deciphered alone and padded with zeros: a year of "987"
// gives "0987", a month of "3" gives "03". An empty part gives no text instead of zeros.
int put_date_answer(const ValueRequest& rq, std::string& out, DatePart part) {
  const InterimAnswer* a = current_control(rq);
  if (!a) return 1;
  const InterimDateValue& v = answer_value<InterimDateValue>(*a);
  // Called on the spot to choose the field. Each branch returns a fresh object that is built
  // directly in deciphered, so its buffer is not copied on the way out.
  const auto deciphered = [&]() -> Deciphered {
    switch (part) {
      // The year keeps its bytes and length in separate members instead of a CipherField, hence
      // the direct constructor call.
      case DatePart::Year: return Deciphered(rq, v.year, sizeof v.year, v.wYearLen.get());
      case DatePart::Month: return decipher(rq, v.month);
      case DatePart::Day: return decipher(rq, v.day);
      case DatePart::Hour: return decipher(rq, v.hour);
      case DatePart::Minute: return decipher(rq, v.minute);
      case DatePart::ZoneHours: return decipher(rq, v.zone_hours);
      case DatePart::ZoneMinutes: return decipher(rq, v.zone_minutes);
    }
    // Not reached for the named parts; it gives the lambda a return on every path. A size of 0
    // yields an empty text.
    return Deciphered(rq, v.year, 0, 0);
  }();
  const std::string_view text = deciphered.text();
  if (text.empty()) return 1;
  if (part == DatePart::Year) return put_raw(rq, out, format("%04d", int(DigitsToNumber(text))));
  // The sign is set apart so that the digits after it are padded by themselves: "-5" becomes
  // "-05", where "%02d" applied to -5 would give "-5". A number that reads as zero skips this
  // branch and is written without a sign.
  if ((part == DatePart::ZoneHours || part == DatePart::ZoneMinutes) && text[0] == '-' && DigitsToNumber(text) != 0)
    return put_raw(rq, out, format("-%02d", int(DigitsToNumber(text.substr(1)))));
  return put_raw(rq, out, format("%02d", int(DigitsToNumber(text))));
}
// Binds the part at compile time, which gives the table a function with the same two parameters as
// its others.
template <DatePart Part>
int put_date_part(const ValueRequest& rq, std::string& out) {
  return put_date_answer(rq, out, Part);
}

// Belongs to the whole record, not to one answer, so wInterimIndex plays no part.
int put_screen_id(const ValueRequest& rq, std::string& out) {
  const InterimUIRecord* r = interim_record(rq);
  return r ? put_raw(rq, out, text_field(r->szClosing)) : 1;
}

// The search compares whole names from the top and takes the first match, so a duplicate further
// down would not be reached. The macros end right after the table. Both HFE start numbers read the
// same field, and names ending in 2 take their date and time formats from CP_DateTime where their
// counterparts use the older-style single fields.
constexpr ValueName kStampValueNames[] = {
    {"DateStampType", ValueForm::Settings, DEV_WORD("TYPE1")},
    {"DPE_DateTimeDate", ValueForm::Settings,
     SWITCHED_WORD(d.DateTimePageNo.bDateTime, date_word(d.DPE_DateTime.wDateFormat.get()))},
    {"DPE_DateTimeTime", ValueForm::Settings,
     SWITCHED_WORD(d.DateTimePageNo.bDateTime,
                   time_word(d.DPE_DateTime.bTimeFormat.get() ? d.DPE_DateTime.wTimeFormat.get() : 0))},
    {"PageStampStartPage", ValueForm::Settings, DEV_NUMBER(d.nPageStampStartPage.get())},
    {"PageStampStartNumber", ValueForm::Settings, DEV_NUMBER(d.nPageStampStartNum.get())},
    {"DPE_PageNumStartPage", ValueForm::Settings, DEV_NUMBER(d.DateTimePageNo.nPN_StartPage.get())},
    {"DPE_PageNumStartNum", ValueForm::Settings, DEV_NUMBER(d.DateTimePageNo.nPN_StartNum.get())},
    {"DPE_PN_ChapterNum", ValueForm::Settings, DEV_NUMBER(d.DateTimePageNo.nPN_ChapterNum.get())},
    {"NumberingDensity", ValueForm::Settings, DEV_NUMBER(d.nNumberingDensity)},
    {"NumberingColor", ValueForm::Settings,
     DEV_WORD(d.nNumberingColor == 1 ? "RED" : d.nNumberingColor == 2 ? "BLUE" : "BLACK")},
    {"NumberingStartNumber", ValueForm::Settings, DEV_NUMBER(d.nNumberingStartNum.get())},
    {"StartNumber", ValueForm::Settings, DEV_NUMBER(d.dwStartNumber.get())},
    {"HFE_SelectDevSetting", ValueForm::Settings, DEV_NUMBER(d.nHFE_DevSetting.get())},
    {"HFE_HeadStartNum", ValueForm::Settings, DEV_NUMBER(d.dwHFE_StartNumber.get())},
    {"HFE_FootStartNum", ValueForm::Settings, DEV_NUMBER(d.dwHFE_StartNumber.get())},
    {"CP_Pattern", ValueForm::Settings, put_cp_pattern},
    {"CP_Pattern2", ValueForm::Settings, put_cp_pattern2},
    {"CP_PatIdx", ValueForm::Settings, DEV_WORD(format("%d,0,0,0,0,0,0,0", cp_stamp_number(d)))},
    {"CP_Date", ValueForm::Settings, SWITCHED_WORD(d.bTimeDate, date_word(d.nDateFormat))},
    {"CP_Date2", ValueForm::Settings, SWITCHED_WORD(d.bTimeDate, date_word(d.CP_DateTime.wDateFormat.get()))},
    {"CP_Time", ValueForm::Settings, SWITCHED_WORD(d.bTimeDate, time_word(d.nTimeFormat))},
    {"CP_Time2", ValueForm::Settings,
     SWITCHED_WORD(d.bTimeDate, time_word(d.CP_DateTime.bTimeFormat.get() ? d.CP_DateTime.wTimeFormat.get() : 0))},
    {"CP_PatSize", ValueForm::Settings, DEV_WORD(pattern_size_word(d.nPatternSize))},
    {"CP_Effect", ValueForm::Settings, DEV_WORD(d.nPattern == 1 ? "EFFECT2" : "EFFECT1")},
    {"CP_Composition", ValueForm::Settings, DEV_WORD(cp_placement(d) == 1 ? "COMPOSITION2" : "COMPOSITION1")},
    {"CP_Color", ValueForm::Settings, DEV_WORD(color_word(cp_color(d)))},
    {"CP_Density", ValueForm::Settings, DEV_WORD(density_word(cp_density(d)))},
    {"CP_Contrast", ValueForm::Settings, DEV_WORD(contrast_word(cp_contrast(d)))},
    {"CP_Angle", ValueForm::Settings, DEV_WORD(angle_word(d.nAngle.get()))},
    {"ColAdj_DestinationProf_Text", ValueForm::Settings,
     put_destination_profile<&OEMDEV::nCharDestColor, &OEMDEV::CharDestSc>},
    {"ColAdj_DestinationProf_Img", ValueForm::Settings,
     put_destination_profile<&OEMDEV::nImageDestColor, &OEMDEV::ImageDestSc>},
    {"ColAdj_DestinationProf_Graph", ValueForm::Settings,
     put_destination_profile<&OEMDEV::nGraphDestColor, &OEMDEV::GraphDestSc>},
    {"ColAdj_SourceProfile_Text", ValueForm::Settings, put_source_profile<&OEMDEV::nCharRGBColor, &OEMDEV::CharRGBSc>},
    {"ColAdj_SourceProfile_Img", ValueForm::Settings, put_source_profile<&OEMDEV::nImageRGBColor, &OEMDEV::ImageRGBSc>},
    {"ColAdj_SourceProfile_Graph", ValueForm::Settings,
     put_source_profile<&OEMDEV::nGraphicsRGBColor, &OEMDEV::GraphRGBSc>},
    {"ColAdj_SimulationProf", ValueForm::Settings, put_simulation_profile},
    {"PPSIndex", ValueForm::Settings, put_pps_index},
    {"PPSParam", ValueForm::Settings, put_pps_param},
    {"PPSInsertPages", ValueForm::Settings, put_pps_insert_pages},
    {"PPSParam2", ValueForm::Settings, put_nothing},
    {"PPSMediaPrePunched", ValueForm::Settings, put_nothing},
    {"InpControlCount", ValueForm::Settings, put_control_count},
    {"InpControlNumber", ValueForm::Settings, put_control_number},
    {"InpControlID", ValueForm::Settings, put_control_id},
    {"InpControlType", ValueForm::Settings, put_control_type},
    {"InpStringValue", ValueForm::Settings, put_string_answer},
    {"InpNumericValue", ValueForm::Settings, put_numeric_answer},
    {"InpToggleValue", ValueForm::Settings, put_toggle_answer},
    {"InpDateTimeYear", ValueForm::Settings, put_date_part<DatePart::Year>},
    {"InpDateTimeMonth", ValueForm::Settings, put_date_part<DatePart::Month>},
    {"InpDateTimeDay", ValueForm::Settings, put_date_part<DatePart::Day>},
    {"InpDateTimeHour", ValueForm::Settings, put_date_part<DatePart::Hour>},
    {"InpDateTimeMinute", ValueForm::Settings, put_date_part<DatePart::Minute>},
    {"InpDateTimeTZHour", ValueForm::Settings, put_date_part<DatePart::ZoneHours>},
    {"InpDateTimeTZMinute", ValueForm::Settings, put_date_part<DatePart::ZoneMinutes>},
    {"InpSelectionID", ValueForm::Settings, put_selection_answer},
    {"InterimScreenID", ValueForm::Settings, put_screen_id},
};
#undef DEV_VALUE
#undef DEV_NUMBER
#undef DEV_WORD
#undef SWITCHED_WORD

// Has to match the table's entry and the literal whose length put_pps_index cuts off; otherwise
// the suffix lookup finds nothing or the number is read from the wrong place.
constexpr std::string_view kPerPageIndex = "PPSIndex";

// --- the per-page parameter words ---------------------------------------------

std::string_view staple_word(int code, const OEMDEV& d) {
  // Code 255 takes the record's own setting: centre stapling comes first, then bStaple decides,
  // and what remains is handled as code 1. With bStaple on and nStapleMode 4 the row gets
  // RIGHT1POINT.
  if (code == 255) {
    if (d.bCenterStapleFold) return "CENTER";
    if (!d.bStaple) return "OFF";
    code = 1;
  }
  if (code == 1) {
    switch (d.nStapleMode) {
      case 3: return "LEFT1POINT";
      case 4: return "RIGHT1POINT";
      case 5: case 6: case 7: return "ANY2POINT";
      default: return "OFF";
    }
  }
  // Explicit codes name a position without asking the record. 261 to 265 are the staple modes 3 to
  // 7 plus 258, so 262 means the same as mode 4; 266 is the centre.
  switch (code) {
    case 261: return "LEFT1POINT";
    case 262: return "RIGHT1POINT";
    case 263: case 264: case 265: return "ANY2POINT";
    case 266: return "CENTER";
    default: return "OFF";
  }
}

// Needs a model with the per-page punch feature, a row code of 255 or 1, and bPunch in the record.
// The punch number comes in groups of three per hole count: 4 to 6 give 2 holes, 7 to 9 give 3, 10
// to 12 give 4, so 8 gives "3".
std::string_view punch_word(const ModelInfo* m, int code, const OEMDEV& d) {
  if (!m || !m->fsPPS_HolePunch || (code != 255 && code != 1) || !d.bPunch) return "OFF";
  const int n = d.nPunchNum;
  return n >= 4 && n <= 6 ? "2" : n >= 7 && n <= 9 ? "3" : n >= 10 && n <= 12 ? "4" : "OFF";
}

}  // namespace

const ValueName* FindStampValueName(std::string_view name) {
  for (const auto& v : kStampValueNames)
    if (v.name == name) return &v;
  // Tried after the exact names, so it cannot hide a table entry. "PPSIndex12" ends up at the
  // "PPSIndex" entry, and put_pps_index reads the 12 from the request's name. A shorter name
  // yields a shorter substr and does not match.
  if (name.substr(0, kPerPageIndex.size()) == kPerPageIndex) {
    for (const auto& v : kStampValueNames)
      if (v.name == kPerPageIndex) return &v;
  }
  return nullptr;
}

// Each word has a fixed index in w, and a word left empty still takes its place between the
// commas, so the indices must not be shifted.
std::string FormatPerPageParams(const ModelInfo* m, const OEMDEV& d, const PerPageList& list, const PerPageRow& row) {
  std::array<std::string, 13> w;
  const int kind = row.nPrintKind;
  w[0] = kind >= 1 && kind <= 3 ? "PRINT" : "BLANK";
  switch (GetBindingEdge(m, d.nOrientation, d)) {
    case 1: case 5: case 16: w[1] = "RIGHT"; break;
    case 2: case 6: case 17: w[1] = "TOP"; break;
    default: w[1] = "LEFT"; break;
  }
  // Kind 2 is duplex whatever the record says, kind 3 follows the record and is ON unless nDuplex
  // is 1, and other kinds are OFF.
  w[2] = kind == 2 || (kind == 3 && d.nDuplex != 1) ? "ON" : "OFF";
  // A row may point at the body's tray; the record's default source then stands in for it here and
  // in the media lookup below.
  const int32_t tray = row.nTrayId == kSameAsBodyTrayId ? d.nDefaultSource.get() : row.nTrayId;
  // A tray that is not in the table leaves w[3] empty instead of giving a substitute word.
  for (const auto& t : builtin_tray_table())
    if (t.nTrayId == tray) w[3] = text_field(t.szTrayText);
  // info stays null for trays 1001 and 1002 and for an index of 10 or more, which would lie
  // outside what is read of PTInfoEach. The media words are then NOSET and pre-punched is OFF.
  const PTInfo* info = nullptr;
  if (tray == kAutoTrayId) info = &d.PTInfoAuto;
  else if (const int i = GetTrayInfoIndex(tray, d); i < 10 && tray != 1001 && tray != 1002) info = &d.PTInfoEach[i];
  // Needs the tray's info as well as the model. The 0 passed without info is therefore not looked
  // up, and a value missing from the model's table gives NOSET too.
  const auto media = [&](const OptionTextItem* table, int32_t value) -> std::string {
    const OptionTextItem* r = info && m ? find_option(table, value) : nullptr;
    return r ? std::string(text_field(r->szText)) : "NOSET";
  };
  w[4] = media(m ? m->pMediaType.get() : nullptr, info ? info->nPaperType2.get() : 0);
  w[5] = media(m ? m->pMediaWeight.get() : nullptr, info ? info->nPaperWeight.get() : 0);
  w[6] = media(m ? m->pMediaColor.get() : nullptr, info ? info->nPaperColor.get() : 0);
  w[7] = info && info->nPaperPrePunched ? "ON" : "OFF";
  // The row says whether there is a tab, the list says which: kind 1 gives plain TAB, kind 2 gives
  // TAB2 and so on up to TAB15, and other kinds give NONE.
  if (!row.bTab) w[8] = "NONE";
  else if (list.nTabKind == 1) w[8] = "TAB";
  else if (list.nTabKind >= 2 && list.nTabKind <= 15) w[8] = "TAB" + std::to_string(list.nTabKind);
  else w[8] = "NONE";
  w[9] = staple_word(row.nStaple, d);
  w[10] = punch_word(m, row.nPunch, d);
  w[11] = row.bEnd == 1 ? "END" : "CONT";
  // Free text comes last, so a comma inside it moves none of the words before it.
  w[12] = row.strText;
  return comma_list(w);
}
