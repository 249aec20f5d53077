#include "job_values.h"

#include "stamp_values.h"
#include "value_put.h"

#include <initializer_list>

const ValueName* FindValueName(std::string_view name) {
  // The sections in this order, then the stamps: the first name that
  // matches is the value.
  for (const std::span<const ValueName> section :
       {value_put::job_user_values(), value_put::credential_values(), value_put::paper_values(),
        value_put::tray_values(), value_put::finishing_values()})
    for (const auto& v : section)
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
