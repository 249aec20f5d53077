/*
 * Lists a printer's user papers and resolves one of them to a size. UsesSpoolerForms picks the
 * source for both BuildList and GetFormSize, so a value from the list must be resolved with the
 * same printer language. The source is read afresh on each call and nothing is cached: a form's
 * value is its place in the spooler's enumeration, and it stays good only while that order does.
 * Lists are built aside and moved to the caller at the end, which leaves the caller's list
 * unchanged on failure.
 */
#include <cpsui/ptprov/user_paper_list.h>

#include <common/ptmodel/model_data.h>
#include <cpsui/ptprov/plugin_model_tables.h>

#include <common/records/devoption_record.h>
#include <common/tables/model_info.h>

#include <platform/boundary.h>
#include <platform/byte_reader.h>
#include <platform/codepage.h>
#include <platform/format.h>
#include <platform/spooler.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <string_view>

namespace {

// The search is bounded by capacity, so a name that fills its field without a terminator is taken
// whole.
std::u16string_view wide_name(const char16_t* text, size_t capacity) {
  return {text, static_cast<size_t>(std::find(text, text + capacity, u'\0') - text)};
}

// Display names are converted under a guard of their own, so one that cannot be converted costs
// only its text and not the whole list.
std::string ansi_name(std::u16string_view wide) {
  return win32_guard([&] { return platform::wide_to_mb(wide, CP_ACP); });
}

// Four digits are a minimum: 512 gives "UserPaper0512", and larger values simply run longer.
std::string option_name(int32_t value) { return platform::format8("UserPaper%04d", value); }

// The user paper's size cut to whole 0.1 mm, in 0.01 mm.
int32_t cut_to_tenth(int32_t thousandths) { return thousandths > 0 ? thousandths / 100 * 10 : 0; }

}  // namespace

bool CUserPaperList::UsesSpoolerForms() const {
  if (!pszPDLType) return true;
  // The comparison is exact and case-sensitive; a language such as "PCL" leads to the custom
  // papers.
  const std::string_view pdl(pszPDLType);
  return pdl == "PS" || pdl == "XPS";
}

HRESULT CUserPaperList::ReadCustomPaperData(std::vector<CustomPaperRecord>* records) const {
  if (!records) return E_INVALIDARG;
  DWORD type = 0, needed = 0;
  // The first call passes no buffer and only learns the size. ERROR_MORE_DATA is its normal
  // answer; ERROR_SUCCESS can come from an empty value.
  DWORD rc = GetPrinterDataW(hPrinter, u"CustomPaperData", &type, nullptr, 0, &needed);
  // A printer whose custom papers were never set has none: its paper
  // features are still offered.
  if (rc == ERROR_FILE_NOT_FOUND) return S_OK;
  if (rc != ERROR_MORE_DATA && rc != ERROR_SUCCESS) return E_FAIL;
  // A value longer than the format is read whole and only its first records
  // are used; a shorter one gives the records it holds.
  std::vector<BYTE> bytes;
  try {
    bytes.assign(needed, 0);
  } catch (const std::bad_alloc&) {
    return E_FAIL;
  }
  // An empty value needs no second read. If the value grows between the two calls, the second one
  // fails and so does the method.
  if (needed > 0) {
    rc = GetPrinterDataW(hPrinter, u"CustomPaperData", &type, bytes.data(), needed, &needed);
    if (rc != ERROR_SUCCESS) return E_FAIL;
  }
  try {
    *records = ParseCustomPaperData(bytes.data(), std::min<size_t>(needed, bytes.size()));
  } catch (const std::bad_alloc&) {
    return E_FAIL;
  }
  return S_OK;
}

HRESULT CUserPaperList::BuildList(std::vector<UserPaperEntry>* list) const {
  if (!list) return E_FAIL;
  if (UsesSpoolerForms()) return ListSpoolerForms(list);
  std::vector<CustomPaperRecord> records;
  if (HRESULT hr = ReadCustomPaperData(&records); FAILED(hr)) return hr;
  // No custom papers is a success that leaves *list as it was, so a caller should pass in an empty
  // one.
  if (records.empty()) return S_OK;
  return com_guard([&]() -> HRESULT {
    std::vector<UserPaperEntry> built;
    for (const CustomPaperRecord& r : records) {
      char16_t name[20];
      // The characters are stored in the record's own byte order, so each is read through get()
      // into a plain array before the text is used.
      for (size_t i = 0; i < 20; ++i) name[i] = r.szName[i].get();
      const int32_t id = r.wPaperId.get();
      built.push_back({id, option_name(id), ansi_name(wide_name(name, 20)), r.nWidth.get(), r.nLength.get()});
    }
    *list = std::move(built);
    return S_OK;
  });
}

HRESULT CUserPaperList::ListSpoolerForms(std::vector<UserPaperEntry>* list) const {
  const ModelInfo* info = PlugInModelInfo();
  if (!info || !hPrinter || !list) return E_INVALIDARG;
  const SpoolerForms spooler = EnumSpoolerForms(hPrinter);
  if (spooler.forms.empty()) return S_OK;

  const std::optional<DevOption> devoption = QueryPrinterDevOption(hPrinter);
  // A DevOption that cannot be read counts as server forms switched off, which leaves only the
  // forms users added.
  const bool server_forms = devoption && devoption->UseServerForm.get() != 0;
  return com_guard([&]() -> HRESULT {
    std::vector<UserPaperEntry> built;
    for (size_t i = 0; i < spooler.forms.size(); ++i) {
      const FORM_INFO_1W& form = spooler.forms[i];
      const std::u16string_view name = form_name(form);
      const bool in_range = FormInUserPaperRange(info, form.Size.cx, form.Size.cy);
      const bool model_size = FormHasModelPaperSize(info, form.Size.cx, form.Size.cy);
      const bool model_name = FormHasModelPaperName(info, name);
      // A form needs a size that is in the user range or equals a model paper's, a name no model
      // paper has, and either UseServerForm or user origin. A user form named like a model paper
      // is left out even if its size fits.
      if (!(in_range || model_size) || model_name || !(server_forms || form.Flags == FORM_USER)) continue;
      // i counts all enumerated forms, skipped ones included, so that GetFormSize can find the
      // form again. Counting from one keeps 0 free to mean no form.
      const int32_t value = kSpoolerFormBit | static_cast<int32_t>(i + 1);
      built.push_back({value, option_name(value), ansi_name(name), form.Size.cx, form.Size.cy});
    }
    if (!built.empty()) *list = std::move(built);
    return S_OK;
  });
}

HRESULT CUserPaperList::GetFormSize(int32_t value, FormSize* size, bool half, int32_t dpi) const {
  if (!size) return E_INVALIDARG;
  int64_t w = 0, h = 0;
  if (UsesSpoolerForms()) {
    const SpoolerForms spooler = EnumSpoolerForms(hPrinter);
    // Undoes the value made in ListSpoolerForms: the bit with 3 gives position 2. The bit alone
    // gives -1 and is refused, as is a position past the end of a list that has since become
    // shorter.
    const int64_t position = int64_t{value & ~kSpoolerFormBit} - 1;
    if (position < 0 || position >= static_cast<int64_t>(spooler.forms.size())) return E_FAIL;
    w = spooler.forms[static_cast<size_t>(position)].Size.cx;
    h = spooler.forms[static_cast<size_t>(position)].Size.cy;
  } else {
    std::vector<CustomPaperRecord> records;
    if (HRESULT hr = ReadCustomPaperData(&records); FAILED(hr)) return hr;
    auto r = std::find_if(records.begin(), records.end(),
                          [&](const CustomPaperRecord& c) { return c.wPaperId.get() == value; });
    if (r == records.end()) return E_FAIL;
    w = r->nWidth.get();
    h = r->nLength.get();
  }
  // The old length must be kept before h is overwritten. A sheet of 297000 by 420000 becomes
  // 210000 wide and 297000 long, so A3 folds to A4.
  if (half) {
    const int64_t length = h;
    h = w;
    w = length / 2;
  }
  FormSize out;
  // The cut drops the rest and does not round: 98425 (98.425 mm) becomes 984 * 10 = 9840, which is
  // 98.4 mm. Zero or negative sizes give 0.
  out.Width = cut_to_tenth(static_cast<int32_t>(w));
  out.Height = cut_to_tenth(static_cast<int32_t>(h));
  // The dots come from the cut sizes, not the raw ones, so that both pairs describe the same
  // paper.
  out.WidthDot = ConvHmmToDots(out.Width, dpi);
  out.HeightDot = ConvHmmToDots(out.Height, dpi);
  *size = out;
  return S_OK;
}
