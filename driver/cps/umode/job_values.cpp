#include "job_values.h"

#include "stamp_values.h"
#include "value_put.h"

#include "job_call.h"
#include "job_identity.h"
#include "psrender_state.h"
#include "ticket_text.h"

#include <common/binding_rules.h>
#include <common/credential_cipher.h>
#include <common/tray_tables.h>

#include <platform/codepage.h>
#include <platform/secret.h>
#include <platform/security.h>
#include <platform/spooler.h>
#include <platform/system.h>
#include <platform/utf8.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using namespace value_put;

// --- the job and the user ---------------------------------------------------

int put_user_name(const ValueRequest& rq, std::string& out) {
  const OEMPDEV* j = job(rq);
  const std::string name = GetJobUserName(printer(rq), j ? j->dwJobId.get() : 0, true);
  return put_job_text(rq, out, platform::to_utf16(name));
}

int put_date_stamp(const ValueRequest& rq, std::string& out) {
  SYSTEMTIME st{};
  GetLocalTime(&st);
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", st.wYear, st.wMonth, st.wDay);
  return put_model(rq, out, text);
}

int put_job_name(const ValueRequest& rq, std::string& out) {
  const OEMPDEV* j = job(rq);
  if (!j) return 0;
  return put_job_text(rq, out, wide_field(j->szDocumentName));
}

int put_job_name_custom(const ValueRequest& rq, std::string& out) {
  const OEMDEV* dm = dev(rq);
  if (!dm) return 0;
  return put_job_text(rq, out, wide_field(dm->szJobName));
}

int put_host_name(const ValueRequest& rq, std::string& out) {
  // Printer data "Host": at most 34 bytes of wide text.
  char16_t host[18] = {};
  DWORD type = 0, needed = 0;
  if (!printer(rq) || GetPrinterDataW(printer(rq), u"Host", &type, reinterpret_cast<LPBYTE>(host), 34, &needed) !=
                          ERROR_SUCCESS)
    return 1;
  host[17] = 0;
  return put_job_text(rq, out, std::u16string_view(host));
}

int put_email(const ValueRequest& rq, std::string& out) {
  const OEMDEV* dm = dev(rq);
  if (!dm) return 0;
  return put_job_text(rq, out, wide_field(dm->szEmailAddress));
}

int put_access_number(const ValueRequest& rq, std::string& out) {
  char16_t number[6] = {};
  DWORD type = 0, needed = 0;
  if (!printer(rq) ||
      GetPrinterDataW(printer(rq), u"ChargeNumber", &type, reinterpret_cast<LPBYTE>(number), 10, &needed) !=
          ERROR_SUCCESS)
    return 0;
  number[4] = 0;
  out = PutWideValueText(std::u16string_view(number), false, rq.limit, ValueOrigin::Job);
  return 1;
}

int put_driver_job_id(const ValueRequest& rq, std::string& out) {
  const OEMPDEV* j = job(rq);
  if (!j) return 0;
  out = PutValueText(text_field(j->szDriverJobId), false, rq.limit, ValueOrigin::Job);
  return 1;
}

int put_driver_job_id_xps(const ValueRequest& rq, std::string& out) {
  const auto id = ReadJobIdValue(rq.call.key_path);
  // Always UTF-8, whatever the codeset asks.
  out = id ? PutWideValueText(*id, true, rq.limit, ValueOrigin::Job) : std::string();
  return 1;
}

int put_copies(const ValueRequest& rq, std::string& out) {
  const OEMDEV* dm = dev(rq);
  return dm ? put_number(rq, out, dm->nCopies.get()) : 0;
}

int put_step(const ValueRequest& rq, std::string& out, int8_t value) {
  const int v = value / 5;  // toward zero
  return put_model(rq, out, v > 0 ? "+" + std::to_string(v) : std::to_string(v));
}
int put_brightness(const ValueRequest& rq, std::string& out) {
  const OEMDEV* dm = dev(rq);
  return dm ? put_step(rq, out, dm->nMonoBrightness) : 0;
}
int put_contrast(const ValueRequest& rq, std::string& out) {
  const OEMDEV* dm = dev(rq);
  return dm ? put_step(rq, out, dm->nMonoContrast) : 0;
}

// --- credentials --------------------------------------------------------------

// A stored password deciphered and put. The stored length is held to its
// field before deciphering; the plain text is wiped after use.
int put_password(const ValueRequest& rq, std::string& out, const BYTE* field, size_t field_size, uint32_t stored) {
  platform::SecretBytes work(field_size + 1);
  std::memcpy(work.data(), field, field_size);
  const DWORD length = DecryptUIPassword(printer(rq), work.data(), std::min<DWORD>(stored, DWORD(field_size)),
                                         DWORD(work.size()));
  const std::string_view plain(reinterpret_cast<const char*>(work.data()),
                               strnlen(reinterpret_cast<const char*>(work.data()), std::min<size_t>(length, field_size)));
  // A secret on its way to the cipher stays as typed; a plain one is inert.
  std::string text(plain);
  out = rq.enciphered ? text.substr(0, std::min(text.size(), rq.limit))
                      : PutValueText(text, rq.utf8, rq.limit, ValueOrigin::Job);
  platform::wipe(text.data(), text.size());
  return 1;
}

bool from_registry(const ValueRequest& rq) { return rq.call.registry_credentials; }

int put_job_password(const ValueRequest& rq, std::string& out) {
  const OEMDEV* dm = dev(rq);
  if (!dm) return 0;
  if (WorkingDevOption(rq.call, rq.context).HardSecurityMode.get() != 0) return 1;
  return put_password(rq, out, dm->byJobPassword, sizeof dm->byJobPassword, dm->wJobPasswordLen.get());
}

int put_recipient_user(const ValueRequest& rq, std::string& out) {
  const OEMDEV* dm = dev(rq);
  if (!dm) return 0;
  return put_job_text(rq, out, from_registry(rq) ? wide_field(rq.call.user_auth.szUserName) : wide_field(dm->szUserName));
}
int put_recipient_password(const ValueRequest& rq, std::string& out) {
  const OEMDEV* dm = dev(rq);
  if (!dm) return 0;
  const UserAuthRecord& ua = rq.call.user_auth;
  return from_registry(rq) ? put_password(rq, out, ua.byUserPass, sizeof ua.byUserPass, ua.wUserPassLen.get())
                         : put_password(rq, out, dm->byUserPass, sizeof dm->byUserPass, dm->wUserPassLen.get());
}
int put_public_user(const ValueRequest& rq, std::string& out) { return put_model(rq, out, "Public"); }
int put_department(const ValueRequest& rq, std::string& out) {
  const OEMDEV* dm = dev(rq);
  if (!dm) return 0;
  return put_job_text(rq, out,
                      from_registry(rq) ? wide_field(rq.call.user_auth.szDepartmentName) : wide_field(dm->szDepartmentName));
}
int put_department_password(const ValueRequest& rq, std::string& out) {
  const OEMDEV* dm = dev(rq);
  if (!dm) return 0;
  const UserAuthRecord& ua = rq.call.user_auth;
  return from_registry(rq)
             ? put_password(rq, out, ua.byDepartmentPass, sizeof ua.byDepartmentPass, ua.wDepartmentPassLen.get())
             : put_password(rq, out, dm->byDepartmentPass, sizeof dm->byDepartmentPass, dm->wDepartmentPassLen.get());
}
int put_server_setting(const ValueRequest& rq, std::string& out) {
  const OEMDEV* dm = dev(rq);
  if (!dm) return 0;
  return put_number(rq, out, from_registry(rq) ? rq.call.user_auth.nServerSetting.get() : dm->nServerSetting.get());
}
int put_tree_domain(const ValueRequest& rq, std::string& out) {
  const OEMDEV* dm = dev(rq);
  if (!dm) return 0;
  return put_job_text(rq, out,
                      from_registry(rq) ? wide_field(rq.call.user_auth.szTreeDomainName) : wide_field(dm->szTreeDomainName));
}
int put_expense_code(const ValueRequest& rq, std::string& out) {
  const OEMDEV* dm = dev(rq);
  if (!dm) return 0;
  return put_job_text(rq, out,
                      from_registry(rq) ? wide_field(rq.call.user_auth.szExpenseCode) : wide_field(dm->szExpenseCode));
}
int put_expense_password(const ValueRequest& rq, std::string& out) {
  const OEMDEV* dm = dev(rq);
  if (!dm) return 0;
  const UserAuthRecord& ua = rq.call.user_auth;
  return from_registry(rq)
             ? put_password(rq, out, ua.byExpenseCodePass, sizeof ua.byExpenseCodePass, ua.wExpenseCodePassLen.get())
             : put_password(rq, out, dm->byExpenseCodePass, sizeof dm->byExpenseCodePass, dm->wExpenseCodePassLen.get());
}

// --- paper --------------------------------------------------------------------

const DEVMODEW* public_devmode(const ValueRequest& rq) { return rq.context ? rq.context->pPublicDM : nullptr; }

int put_out_paper_size(const ValueRequest& rq, std::string& out) {
  const OEMDEV* dm = dev(rq);
  if (!dm) return 0;
  int32_t id = 0;
  const PaperInfo* p = GetOutputPaperEntry(model(), *dm, public_devmode(rq), &id);
  return p ? put_model(rq, out, text_field(p->szText)) : 1;
}

int64_t clamp_range(int64_t v, int64_t low, int64_t high) { return std::max(low, std::min(v, high)); }
int64_t to_mil(int64_t tenth_mm) { return (tenth_mm * 1000 + 127) / 254; }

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

// --- trays and media ----------------------------------------------------------

// The media of a tray: the automatic tray's own entry, another tray's
// PTInfoEach entry, nothing for a tray without one.
struct TrayMedia {
  int32_t type = 0, weight = 0, color = 0, prepunched = 0;
};
TrayMedia tray_media(const ModelInfo* m, int32_t tray, const OEMDEV& dm) {
  if (tray == kSameAsBodyTrayId) tray = dm.nDefaultSource.get();
  TrayMedia media;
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
  const int32_t tray = dm.nDefaultSource.get();
  if (tray == kAutoTrayId) return &dm.PTInfoAuto;
  const int i = GetTrayInfoIndex(tray, dm);
  return i < 10 ? &dm.PTInfoEach[i] : nullptr;
}

int put_in_tray(const ValueRequest& rq, std::string& out) {
  const OEMDEV* dm = dev(rq);
  if (!dm || !model()) return 0;
  return put_model(rq, out, option_text(model()->pInTray.get(), dm->nDefaultSource.get()));
}

int put_media_type(const ValueRequest& rq, std::string& out) {
  const OEMDEV* dm = dev(rq);
  if (!dm || !model()) return 0;
  const auto type = CurrentMediaType(model(), *dm);
  if (!type) return 0;
  return put_model(rq, out, option_text(model()->pMediaType.get(), *type));
}

int put_detail_media(const ValueRequest& rq, std::string& out, bool weight) {
  const OEMDEV* dm = dev(rq);
  const ModelInfo* m = model();
  if (!dm || !m) return 0;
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
    if (row.head.nValue == dm->nOutBin.get() || row.head.nValue == 0) return put_model(rq, out, text_field(row.szText));
  }
  return 1;
}

int put_paper_arrangement(const ValueRequest& rq, std::string& out) {
  const OEMDEV* dm = dev(rq);
  if (!dm || !model()) return 0;
  return put_model(rq, out, option_text(model()->pPaperArrangement.get(), dm->bPaperArrangement));
}

int put_tray_text(const ValueRequest& rq, std::string& out, int32_t tray, bool same_as_body) {
  const OEMDEV* dm = dev(rq);
  if (!dm) return 0;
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
  return dm ? put_tray_text(rq, out, dm->nOHPTray.get(), false) : 0;
}

enum class MediaPart { Type, Weight, Color, PrePunched };
int put_cover_media(const ValueRequest& rq, std::string& out, bool front, MediaPart part) {
  const OEMDEV* dm = dev(rq);
  const ModelInfo* m = model();
  if (!dm || !m) return 0;
  const TrayMedia media = tray_media(m, front ? dm->nFrontCoverTray.get() : dm->nBackCoverTray.get(), *dm);
  const OptionTextItem* row = nullptr;
  switch (part) {
    case MediaPart::PrePunched: return put_model(rq, out, media.prepunched ? "ON" : "OFF");
    case MediaPart::Type: row = find_option(m->pMediaType.get(), media.type); break;
    case MediaPart::Weight: row = find_option(m->pMediaWeight.get(), media.weight); break;
    case MediaPart::Color: row = find_option(m->pMediaColor.get(), media.color); break;
  }
  return put_model(rq, out, row ? text_field(row->szText) : "NOSET");
}
template <bool Front, MediaPart Part>
int put_cover_media_of(const ValueRequest& rq, std::string& out) {
  return put_cover_media(rq, out, Front, Part);
}

// A media attribute of the current media type, from the "BeginPage" entry
// named like its keyword.
int put_media_attribute(const ValueRequest& rq, std::string& out, std::string_view attribute, std::string_view fallback) {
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
      break;
    }
  }
  return put_model(rq, out, fallback);
}
#define MEDIA_ATTRIBUTE(Name, Fallback) \
  [](const ValueRequest& rq, std::string& out) { return put_media_attribute(rq, out, Name, Fallback); }

// --- finishing ----------------------------------------------------------------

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
  if (dm->nDuplex == 3 || dm->nDuplex == 4) return put_model(rq, out, GetModelFeatureFlag(model(), 0) ? "ON" : "OFF");
  return put_model(rq, out, "ON");
}

int put_chapter(const ValueRequest& rq, std::string& out) {
  const OEMDEV* dm = dev(rq);
  if (!dm) return 0;
  out = ChapterPageList(wide_field(dm->szChapterPage), rq.limit + 1);
  return 1;
}

int put_divide_finish(const ValueRequest& rq, std::string& out) {
  const OEMDEV* dm = dev(rq);
  return dm ? put_number(rq, out, dm->nPageLoopNum.get()) : 0;
}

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
  return platform::wide_to_mb(StripNamespacePlaceholders(platform::mb_to_wide(text_field(row->szText))));
}

int put_pb_tray(const ValueRequest& rq, std::string& out) {
  const OEMDEV* dm = dev(rq);
  const ModelInfo* m = model();
  if (!dm || !m) return 0;
  if (!dm->bPerfectBinding) return 1;
  const int tray = dm->nCoverTray;
  std::string text;
  if (tray >= 1 && tray <= 8) {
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

constexpr ValueName kValueNames[] = {
    {"UserName", ValueForm::Api, put_user_name},
    {"DateStamp", ValueForm::Api, put_date_stamp},
    {"JobName", ValueForm::Api, put_job_name},
    {"JobNameCustom", ValueForm::Settings, put_job_name_custom},
    {"HostName", ValueForm::Settings, put_host_name},
    {"EmailAddress", ValueForm::Settings, put_email},
    {"AccessNumber", ValueForm::Settings, put_access_number},
    {"DriverJobId", ValueForm::Settings, put_driver_job_id},
    {"DriverJobId_XPS", ValueForm::Settings, put_driver_job_id_xps},
    {"Copies", ValueForm::Settings, put_copies},
    {"ColAdj_Brightness", ValueForm::Settings, put_brightness},
    {"ColAdj_Contrast", ValueForm::Settings, put_contrast},
    {"Password", ValueForm::Settings, put_job_password},
    {"RecipientUserName", ValueForm::Settings, put_recipient_user},
    {"RecipientPassword", ValueForm::Settings, put_recipient_password},
    {"PublicUser", ValueForm::Settings, put_public_user},
    {"DepartmentName", ValueForm::Settings, put_department},
    {"DepartmentPassword", ValueForm::Settings, put_department_password},
    {"ServerSetting", ValueForm::Settings, put_server_setting},
    {"TreeDomainName", ValueForm::Settings, put_tree_domain},
    {"ExpenseCode", ValueForm::Settings, put_expense_code},
    {"ExpenseCodePassword", ValueForm::Settings, put_expense_password},
    {"OutPaperSize", ValueForm::Settings, put_out_paper_size},
    {"CustomPaperWidthM", ValueForm::Settings, put_custom_width_m},
    {"CustomPaperHeightM", ValueForm::Settings, put_custom_height_m},
    {"CustomPaperWidthI", ValueForm::Settings, put_custom_width_i},
    {"CustomPaperHeightI", ValueForm::Settings, put_custom_height_i},
    {"MediaSizeWidth", ValueForm::Settings, put_media_width},
    {"MediaSizeHeight", ValueForm::Settings, put_media_height},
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
#undef MEDIA_ATTRIBUTE

bool is_user_defined(int32_t id) { return id == 256 || (id & 0x1000) || (id >= 512 && id <= 522); }

}  // namespace

const ValueName* FindValueName(std::string_view name) {
  for (const auto& v : kValueNames)
    if (v.name == name) return &v;
  return FindStampValueName(name);
}

int GetModelFeatureFlag(const ModelInfo* m, int index) {
  if (!m) return index < 0 || index > 8 ? 1 : 0;
  switch (index) {
    case 0: return m->fsBookletPrint;
    case 1: return m->fsImageShiftPrint;
    case 2: return m->fsFCoverPrint;
    case 3: return m->fsBCoverPrint;
    case 4: return m->fsOHPPrint;
    case 5: return m->fsSeparatePageByDriver;
    case 6: return m->fsAccountTrackSetting;
    case 7: return m->fsMultiDepartmentMng;
    case 8: return m->fsSeparatePagePrint;
    default: return 1;
  }
}

uint32_t DigitsToNumber(std::string_view text) {
  if (text.size() > 10) return 0;
  uint64_t value = 0, place = 1;
  for (size_t i = text.size(); i-- > 0; place *= 10) {
    const unsigned digit = static_cast<unsigned char>(text[i]) & 0x0F;
    if (digit <= 9) value += digit * place;
  }
  return static_cast<uint32_t>(value);
}

std::string ChapterPageList(std::u16string_view chapter, size_t size) {
  std::string text = platform::wide_to_mb(chapter);
  if (text.size() > 511) text.resize(511);
  struct Range {
    long first, last;
  };
  std::vector<Range> ranges;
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
    if (entry.empty()) continue;
    // The dash of a range stands after the first number, not as its sign.
    size_t i = 0;
    while (i < entry.size() && (entry[i] == ' ' || entry[i] == '\t')) ++i;
    if (i < entry.size() && (entry[i] == '-' || entry[i] == '+')) ++i;
    const size_t dash = entry.find('-', i);
    const long first = number(entry.substr(0, dash));
    const long last = dash == std::string_view::npos ? first : number(entry.substr(dash + 1));
    // Pages below 1 or past the last page a job can have are no pages.
    if (first < 1 || last < first || last > kMaxChapterPage) continue;
    ranges.push_back({first, last});
  }
  std::vector<bool> marked(kMaxChapterPage + 1, false);
  for (const Range& r : ranges)
    for (long p = r.first; p <= r.last; ++p) marked[size_t(p)] = true;
  std::string out;
  for (long p = 1; p <= kMaxChapterPage; ++p) {
    if (!marked[size_t(p)]) continue;
    const std::string piece = (out.empty() ? "" : ",") + std::to_string(p);
    if (out.size() + piece.size() + 1 > size) break;
    out += piece;
  }
  return out;
}

int32_t GetJobSheetOrientation(const ModelInfo* m, int32_t o, const OEMDEV& r) {
  const bool flip = ((r.nDuplex == 3 || r.nDuplex == 4) && m && m->fsBookletPrint) ||
                    (r.bNup && (r.nNup == 1 || r.nNup == 3));
  if (flip) return o == 1 ? 2 : 1;
  const int n = r.bNup ? r.nNup : 0;
  if (n == 0 || n == 2 || n == 4 || n == 5 || (n >= 7 && n <= 9)) return o == 1 ? 1 : 2;
  return o;
}

int32_t GetJobBindingPosition(const ModelInfo* m, const OEMDEV& r) { return GetBindingEdge(m, r.nOrientation, r); }

bool IsUserDefinedPaper(int32_t id) { return is_user_defined(id); }

const PaperInfo* GetOutputPaperEntry(const ModelInfo* m, const OEMDEV& r, const DEVMODEW* devmode, int32_t* paper_id) {
  const int32_t paper = r.nPaperSize.get();
  int32_t id = devmode ? devmode->dmPaperSize : paper;
  if ((paper & 0x1000) || (paper >= 512 && paper <= 522)) id = 256;
  const PaperInfo* p = FindModelPaper(m, id);
  if (!p) {
    p = FindModelPaper(m, paper);
    if (p) id = paper;
  }
  if (paper_id) *paper_id = p ? id : 0;
  return p;
}

bool IsOriginalSizeOutput(const ModelInfo* m, const OEMDEV& r) {
  const int32_t q = r.nOutPaperSize.get();
  PaperPrintInfo half{};
  return ((q == 356 || q == 357) && !GetBookletPaperInfo(m, r, &half)) || q == 358;
}

bool GetJobOutputPaperSize(const ModelInfo* m, const OEMDEV& r, SIZE* size, RECT* margins) {
  if (!size || !margins) return false;
  const int32_t q = r.nOutPaperSize.get();
  const auto record_paper = [&] {
    *size = {r.sizPaper.cx.get(), r.sizPaper.cy.get()};
    *margins = {r.rcMargin.left.get(), r.rcMargin.top.get(), r.rcMargin.right.get(), r.rcMargin.bottom.get()};
    return true;
  };
  if (q == 358) return record_paper();
  PaperPrintInfo half{};
  if (GetBookletPaperInfo(m, r, &half)) {
    *size = {half.nHalfWidth, half.nHalfLength};
    *margins = half.rcMargin;
    return true;
  }
  if (q == 356 || q == 357) return record_paper();
  if (!is_user_defined(q)) {
    const PaperInfo* p = FindModelPaper(m, q);
    if (!p) return false;
    *size = {p->nWidth, p->nLength};
    *margins = p->rcMargin;
    return true;
  }
  const ShortSize& s = q == 256 ? r.sizOutUserDefPaperMM : r.sizOutPaper;
  *size = {s.cx.get(), s.cy.get()};
  const PaperInfo* user = FindModelPaper(m, 256);
  *margins = user ? user->rcMargin : RECT{};
  return true;
}

bool IsOutputPaperFlagged(const ModelInfo* m, const OEMDEV& r) {
  const int32_t id = GetEffectivePaperId(m, r.nPaperSize.get(), r.nOutPaperSize.get());
  if (is_user_defined(id)) return true;
  const PaperInfo* p = FindModelPaper(m, id);
  return !p || p->nFeed2 != 0;
}

std::optional<size_t> FindResolutionIndex(const ModelInfo* m, const OEMDEV& r) {
  if (!m) return std::nullopt;
  const auto rows = table_rows(m->pResolution.get());
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].head.nValue == r.byResolution) return i;
  return std::nullopt;
}

std::optional<int32_t> CurrentMediaType(const ModelInfo* m, const OEMDEV& r) {
  if (!m || !m->fsMediaTypeDetail) return r.nMediaType.get();
  const PTInfo* info = current_tray_info(r);
  if (!info) return std::nullopt;
  return info->nPaperType2.get();
}

std::u16string GetJobOwnerName(HANDLE printer, DWORD job) {
  if (!printer || !job) return {};
  DWORD needed = 0;
  GetJobW(printer, job, 2, nullptr, 0, &needed);
  if (needed == 0) return {};
  std::vector<uint64_t> buffer((needed + 7) / 8);
  if (!GetJobW(printer, job, 2, reinterpret_cast<LPBYTE>(buffer.data()), needed, &needed)) return {};
  const auto* info = reinterpret_cast<const JOB_INFO_2W*>(buffer.data());
  std::u16string name = info->pUserName ? info->pUserName : u"";
  if (name.size() > 259) name.resize(259);
  return name;
}

std::string GetJobUserName(HANDLE printer, DWORD job, bool utf8) {
  WCHAR user[261] = {};
  DWORD size = 261;
  std::u16string name;
  if (GetUserNameW(user, &size) && size > 0) name = user;
  // The system account prints for someone else: name the job's owner. Only
  // these two spellings are the system's own.
  if (name.empty() || name == u"system" || name == u"SYSTEM") name = GetJobOwnerName(printer, job);
  if (name.empty()) return {};
  return utf8 ? platform::to_utf8(name) : platform::wide_to_mb(name);
}
