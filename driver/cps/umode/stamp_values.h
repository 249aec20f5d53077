// The value names of date and page stamps, numbering, copy protection,
// header and footer, colour profiles, per-page settings and the
// middle-server login answers. All are valid in the settings form only.
#pragma once

#include "job_values.h"

#include <common/tables/model_info.h>
#include <common/records/oemdev_record.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The value of that name among these, or null. A name that begins
// "PPSIndex" finds the per-page index, whatever suffix follows.
const ValueName* FindStampValueName(std::string_view name);

// A job's per-page settings: one row per page range with its paper source,
// finishing and insert pages, beside it the row's print kind and text.
struct PerPageRow {
  int32_t nTrayId = 0;
  int32_t nStaple = 0;
  int32_t nPunch = 0;
  int32_t bEnd = 0;
  int32_t bTab = 0;
  int32_t nInsertPages = 0;
  int32_t nPrintKind = 0;
  std::string strText;
};
struct PerPageList {
  int32_t nTabKind = 0;
  std::vector<PerPageRow> rows;
  size_t nCurrent = 0;
};

// The thirteen comma-separated words of one row: print kind, binding edge,
// duplex, tray, media type, weight and colour, pre-punched, tab, staple,
// punch, end of range and the row's text.
std::string FormatPerPageParams(const ModelInfo* model, const OEMDEV& record, const PerPageList& list,
                                const PerPageRow& row);
