/*
 * Reads the user papers stored for a printer and the spooler's forms, and tests a form against a
 * model's papers. The stored record count is clamped before it is used, both for a ready struct
 * (custom_papers_in_use, on which refused_user_paper builds) and for raw bytes
 * (ParseCustomPaperData). The form tests take sizes in 0.001 mm, scale the model's values by 100
 * to compare, and answer false without a model.
 */
#include <common/tables/user_papers.h>

#include <common/tables/model_info.h>

#include <platform/byte_reader.h>
#include <platform/text.h>

#include <algorithm>
#include <new>

std::span<const CustomPaperRecord> custom_papers_in_use(const CustomPaperData& data) {
  const int16_t count = data.nCount.get();
  const size_t n = count <= 0 ? 0 : std::min<size_t>(static_cast<size_t>(count), kCustomPaperRecords);
  // The span points into data and must not outlive it. A count of -3 gives no records, 25 gives
  // ten.
  return {data.Papers, n};
}

std::string refused_user_paper(const CustomPaperData& data) {
  const auto papers = custom_papers_in_use(data);
  for (size_t i = 0; i < papers.size(); ++i) {
    const CustomPaperRecord& p = papers[i];
    const std::string which = "user paper " + std::to_string(i + 1);
    const uint16_t id = p.wPaperId.get();
    if (id < kFirstUserPaperId || id > kLastUserPaperId) return which + ": paper id " + std::to_string(id);
    // Looks only at earlier records, so of two papers sharing an id the later one is named in the
    // message.
    for (size_t j = 0; j < i; ++j)
      if (papers[j].wPaperId.get() == id) return which + ": paper id " + std::to_string(id) + " given twice";
    if (p.nWidth.get() <= 0) return which + ": width " + std::to_string(p.nWidth.get());
    if (p.nLength.get() <= 0) return which + ": length " + std::to_string(p.nLength.get());
  }
  return {};
}

std::vector<CustomPaperRecord> ParseCustomPaperData(const BYTE* data, size_t size) {
  std::vector<CustomPaperRecord> out;
  if (!data) return out;
  ByteReader reader(std::span<const uint8_t>(data, std::min(size, kCustomPaperDataBytes)), "CustomPaperData");
  auto count = reader.le<int16_t>("count");
  if (!count || *count <= 0) return out;
  const size_t wanted = std::min<size_t>(static_cast<size_t>(*count), kCustomPaperRecords);
  for (size_t i = 0; i < wanted; ++i) {
    auto record = reader.read<CustomPaperRecord>("record");
    if (!record) break;  // the stored count promised more than was written
    out.push_back(*record);
  }
  return out;
}

SpoolerForms EnumSpoolerForms(HANDLE printer) {
  SpoolerForms out;
  DWORD needed = 0, returned = 0;
  if (EnumFormsW(printer, 1, nullptr, 0, &needed, &returned)) {
    out.ok = true;  // no forms at all
    return out;
  }
  // The call without a buffer is expected to fail for lack of space; another error means the
  // enumeration itself failed.
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0) return out;
  try {
    // Elements of uint64_t align the FORM_INFO_1W array. The division rounds down, so one more is
    // added: 100 bytes needed give 13 elements, 104 bytes.
    out.buffer.resize(needed / sizeof(uint64_t) + 1);
  } catch (const std::bad_alloc&) {
    return out;
  }
  if (!EnumFormsW(printer, 1, reinterpret_cast<LPBYTE>(out.buffer.data()), needed, &needed, &returned)) return out;
  out.ok = true;
  // Moving the result keeps this span valid, but a copy's forms would still point into the
  // original's buffer.
  out.forms = {reinterpret_cast<const FORM_INFO_1W*>(out.buffer.data()), returned};
  return out;
}

bool FormInUserPaperRange(const ModelInfo* model, int64_t w, int64_t l) {
  if (!model) return false;
  // The limits are sizes: read as unsigned, so none turns negative.
  auto bound = [](int16_t tenth_mm) { return int64_t{static_cast<uint16_t>(tenth_mm)} * 100; };
  return bound(model->nUserPaperLengthMin) <= l && l <= bound(model->nUserPaperLengthMax) &&
         bound(model->nUserPaperWidthMin) <= w && w <= bound(model->nUserPaperWidthMax);
}

bool FormHasModelPaperSize(const ModelInfo* model, int64_t w, int64_t l) {
  if (!model) return false;
  const auto papers = table_rows(model->pPaperInfo.get());
  return std::any_of(papers.begin(), papers.end(), [&](const PaperInfo& p) {
    // There is no tolerance: 2100 matches 210000 but not 210001.
    return int64_t{p.nWidth} * 100 == w && int64_t{p.nLength} * 100 == l;
  });
}

bool FormHasModelPaperName(const ModelInfo* model, std::u16string_view name) {
  if (!model) return false;
  const auto papers = table_rows(model->pPaperInfo.get());
  return std::any_of(papers.begin(), papers.end(), [&](const PaperInfo& p) {
    return platform::from_fixed(std::span<const char16_t>(p.szDisplay)) == name;
  });
}

std::u16string_view form_name(const FORM_INFO_1W& form) {
  return form.pName ? std::u16string_view(form.pName) : std::u16string_view();
}
