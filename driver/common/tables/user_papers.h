// The printer's user papers ("CustomPaperData", written by the user-paper
// dialog of printer properties) and the spooler's forms, as every library
// that offers papers reads them.
#pragma once

#include <platform/le.h>
#include <platform/spooler.h>
#include <platform/types.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct ModelInfo;

// A spooler form's paper value: this bit and the form's position + 1.
inline constexpr int32_t kSpoolerFormBit = 0x1000;

// One user paper. Sizes in 0.001 mm; the imageable area's right and bottom
// are measured from the left and top edges.
struct CustomPaperRecord {
  Le<char16_t> szName[20];  // at most 19 characters and the NUL
  Le<int32_t> nWidth;
  Le<int32_t> nLength;
  Le<int32_t> nImageLeft;
  Le<int32_t> nImageTop;
  Le<int32_t> nImageRight;
  Le<int32_t> nImageBottom;
  Le<uint16_t> wPaperId;  // 512 to 522
  Le<uint16_t> wUnit;     // the unit the paper was entered in, passed through
};
static_assert(sizeof(CustomPaperRecord) == 68);
static_assert(offsetof(CustomPaperRecord, szName) == 0);
static_assert(offsetof(CustomPaperRecord, nWidth) == 40);
static_assert(offsetof(CustomPaperRecord, nLength) == 44);
static_assert(offsetof(CustomPaperRecord, nImageLeft) == 48);
static_assert(offsetof(CustomPaperRecord, nImageTop) == 52);
static_assert(offsetof(CustomPaperRecord, nImageRight) == 56);
static_assert(offsetof(CustomPaperRecord, nImageBottom) == 60);
static_assert(offsetof(CustomPaperRecord, wPaperId) == 64);
static_assert(offsetof(CustomPaperRecord, wUnit) == 66);

inline constexpr size_t kCustomPaperRecords = 10;

// The printer data value: a count and ten record slots.
struct CustomPaperData {
  Le<int16_t> nCount;
  CustomPaperRecord Papers[kCustomPaperRecords];
};
static_assert(sizeof(CustomPaperData) == 682);
static_assert(offsetof(CustomPaperData, nCount) == 0);
static_assert(offsetof(CustomPaperData, Papers) == 2);
inline constexpr size_t kCustomPaperDataBytes = sizeof(CustomPaperData);

// The records in use. The stored count comes from printer data: it is held to
// 0..10 before any record is looked at.
std::span<const CustomPaperRecord> custom_papers_in_use(const CustomPaperData& data);

// Paper ids a user paper may carry: the model's own papers and the
// user-defined size (256) have theirs below.
inline constexpr uint16_t kFirstUserPaperId = 512;
inline constexpr uint16_t kLastUserPaperId = 522;

// Why the user papers in use cannot be offered ("" when they can): a paper
// id outside 512..522 or given twice, or a paper without width or length.
// Such a record would stand for another paper in every list and ticket.
std::string refused_user_paper(const CustomPaperData& data);

// The records of a "CustomPaperData" value. The stored count is held to the
// ten records the format has and to the records the bytes contain, so a short
// or damaged value never yields papers that were not written.
std::vector<CustomPaperRecord> ParseCustomPaperData(const BYTE* data, size_t size);

// The printer's forms (level 1) in the spooler's order. ok is false when the
// enumeration failed; forms is then empty.
struct SpoolerForms {
  bool ok = false;
  std::vector<uint64_t> buffer;  // the names point into it
  std::span<const FORM_INFO_1W> forms;
};
SpoolerForms EnumSpoolerForms(HANDLE printer);

// The form rules the paper lists share, sizes in 0.001 mm: inside the model's
// user-paper range; exactly the size of a model paper; named like a model
// paper's display name (exact case).
bool FormInUserPaperRange(const ModelInfo* model, int64_t width, int64_t length);
bool FormHasModelPaperSize(const ModelInfo* model, int64_t width, int64_t length);
bool FormHasModelPaperName(const ModelInfo* model, std::u16string_view name);

std::u16string_view form_name(const FORM_INFO_1W& form);
