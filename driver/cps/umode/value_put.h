// What the value formatters of the value sections (job_user_values.cpp,
// credential_values.cpp, paper_values.cpp, tray_values.cpp,
// finishing_values.cpp) and stamp_values.cpp share: the call's records and
// model, fixed-size record fields as texts, the writers of model texts and
// numbers, and each section's names.
#pragma once

#include "job_values.h"
#include "psrender_state.h"
#include "value_text.h"

#include <common/records/job_record.h>
#include <common/tables/option_tables.h>

#include <platform/field_text.h>
#include <platform/le.h>

#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace value_put {

inline const ModelInfo* model() { return psrender_state().model.get(); }
inline const OEMDEV* dev(const ValueRequest& rq) { return context_oemdev(rq.context); }
inline const OEMPDEV* job(const ValueRequest& rq) {
  return rq.context ? static_cast<const OEMPDEV*>(rq.context->pdevOEM) : nullptr;
}
inline HANDLE printer(const ValueRequest& rq) { return rq.context ? rq.context->hPrinter : nullptr; }

template <size_t N>
std::u16string wide_field(const Le<char16_t> (&field)[N]) {
  return platform::read_wide_field(field);
}
template <size_t N>
std::string_view text_field(const char (&field)[N]) {
  return {field, strnlen(field, N)};
}

inline int put_model(const ValueRequest& rq, std::string& out, std::string_view text) {
  out = PutValueText(text, rq.utf8, rq.limit, ValueOrigin::Model);
  return 1;
}
inline int put_number(const ValueRequest& rq, std::string& out, long long v) {
  return put_model(rq, out, std::to_string(v));
}
inline int put_job_text(const ValueRequest& rq, std::string& out, std::u16string_view text) {
  out = PutWideValueText(text, rq.utf8, rq.limit, ValueOrigin::Job);
  return 1;
}

// The row of an option table whose value is value, or null.
template <class Row>
const Row* find_option(const Row* table, int32_t value) {
  for (const Row& row : table_rows(table))
    if (row.head.nValue == value) return &row;
  return nullptr;
}
template <class Row>
std::string_view option_text(const Row* table, int32_t value) {
  const Row* row = find_option(table, value);
  return row ? text_field(row->szText) : std::string_view();
}

// The value names of each section; FindValueName looks through them in
// this order.
std::span<const ValueName> job_user_values();
std::span<const ValueName> credential_values();
std::span<const ValueName> paper_values();
std::span<const ValueName> tray_values();
std::span<const ValueName> finishing_values();

}  // namespace value_put
