/*
 * Builds the input and output paper tables of one open sheet and hands them to the constraint
 * engine as options of its two paper-size items. Sheet_SetupPaperLists reads the user papers,
 * builds the input list and then the output list, which takes its server forms from the input rows
 * and so must come second. Both tables end in a zero row, and count_rows finds their length by it.
 * The work data owns them as released raw pointers until Sheet_FreePaperLists deletes them and
 * points the items back at the model's own tables.
 */
#include "paper_lists.h"

#include "printer_queries.h"
#include "uiproc_tables.h"

#include <common/host/basic_conversions.h>
#include <common/records/record_text.h>

#include <platform/dialog.h>
#include <platform/text.h>
#include <platform/window.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

namespace {

// The fsCustomPaperType value for which FillServerFormRows checks the image area of forms wider
// than the printable width.
constexpr int32_t kCustomPaperTypeFormsLeftAligned = 3;

// The view returned points into storage, so it dies with storage or with the next call that reuses
// it.
std::u16string_view record_name(const CustomPaperRecord& r, std::u16string& storage) {
  storage = read_wide_field(r.szName);
  return storage;
}

void set_head(PaperListRow& row, std::string_view keyword, int32_t value, DWORD flags, WORD icon,
              std::u16string_view display) {
  // The size of the whole row, not of its OptionItem part; rows_of hands the engine the same size
  // as the distance between rows.
  row.item.head.cbSize = sizeof(PaperListRow);
  write_ansi_field(row.item.head.szKeyword, keyword);
  row.item.head.nValue = value;
  row.item.head.dwFlags = flags;
  row.item.head.wIconId = icon;
  platform::copy_to_fixed(std::span<char16_t>(row.item.szDisplay), display);
}

// A model entry's head and display name, and its id as the paper id.
template <class Entry>
void copy_model_entry(PaperListRow& row, const Entry& e) {
  set_head(row, read_ansi_field(e.head.szKeyword), e.head.nValue, e.head.dwFlags, e.head.wIconId,
           platform::from_fixed(std::span<const char16_t>(e.szDisplay)));
  row.dwPaperId = static_cast<DWORD>(e.head.nValue);
}

// Stored sizes are printer data: worked out wide so no value overflows.
DWORD tenth_mm(int64_t thousandths) { return static_cast<DWORD>(thousandths / 100); }

// Takes sizes in 0.001 mm and keeps them in both units: a width of 210000 becomes dwWidth 2100 and
// dwWidthMicro 210000.
void fill_user_paper(PaperListRow& row, const CustomPaperRecord& r, std::string_view keyword) {
  std::u16string name;
  const int32_t id = r.wPaperId.get();
  set_head(row, keyword, id, 0, kOptionIconId, record_name(r, name));
  const int64_t w = r.nWidth.get(), l = r.nLength.get();
  row.dwPaperId = static_cast<DWORD>(id);
  row.dwWidth = tenth_mm(w);
  row.dwLength = tenth_mm(l);
  row.dwWidthMicro = static_cast<DWORD>(w);
  row.dwLengthMicro = static_cast<DWORD>(l);
  // The record holds the edges of the image area, the row holds margins. Left and top are taken as
  // they are, right and bottom are measured back from the far edge: width 210000 with nImageRight
  // 205000 gives a right margin of 50.
  row.rcMargin = {static_cast<LONG>(tenth_mm(r.nImageLeft.get())), static_cast<LONG>(tenth_mm(r.nImageTop.get())),
                  static_cast<LONG>(tenth_mm(w - r.nImageRight.get())),
                  static_cast<LONG>(tenth_mm(l - r.nImageBottom.get()))};
  row.wUnit = r.wUnit.get();
}

// Null stands for a sheet without user papers, such as the standby sheet, and gives an empty span,
// so callers can loop without a check.
std::span<const CustomPaperRecord> users_of(const CustomPaperData* u) {
  return u ? custom_papers_in_use(*u) : std::span<const CustomPaperRecord>();
}

// Walks to the first row with an empty keyword; a null list counts as 0. The walk has no other
// bound, so the list must carry its end row.
template <class Row>
size_t count_rows(const Row* rows) {
  size_t n = 0;
  if (rows)
    while (rows[n].item.head.szKeyword[0] != '\0') ++n;
  return n;
}

// The extra row is the end mark: make_unique zeroes the array, so this row and any row left
// unfilled read as the end of the list. Running out of memory gives null instead of an exception,
// and the builders then answer 0.
PaperList allocate_rows(size_t rows) {
  try {
    return std::make_unique<PaperListRow[]>(rows + 1);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// The standby sheet is known by address: its lParam points at the one standby context. A null
// sheet is not standby.
bool is_standby(SheetHandle sheet) {
  return sheet && reinterpret_cast<void*>(sheet->lParam) == &standby_context();
}

// The paper-size and output-size items take these rows as their options.
void set_paper_items(OptionRows in, OptionRows out) {
  ConstraintItemTable* items = uiproc_tables().constraint_items.get();
  if (!items) return;
  const ConstraintItemPositions& at = constraint_item_positions();
  // A position below zero or past the end of the table is skipped, which leaves the other items as
  // they were.
  auto set = [&](int32_t position, OptionRows rows) {
    if (position >= 0 && static_cast<size_t>(position) < items->size())
      (*items)[static_cast<size_t>(position)].options = rows;
  };
  set(at.nPaperSize, in);
  set(at.nOutPaperSize, out);
}

OptionRows rows_of(const void* list) {
  return {static_cast<const std::byte*>(list), sizeof(PaperListRow)};
}

}  // namespace

UniquePrinter OpenPrinterByName(LPCWSTR name) {
  HANDLE h = nullptr;
  if (!name || !OpenPrinterW(name, &h, nullptr)) return UniquePrinter();
  return UniquePrinter(h);
}

bool ReadCustomPaperData(HANDLE printer, BYTE* buffer) {
  if (!buffer) return false;
  std::memset(buffer, 0, kCustomPaperDataBytes);
  DWORD type = 0, needed = 0;
  const DWORD rc = GetPrinterDataW(printer, u"CustomPaperData", &type, buffer, kCustomPaperDataBytes, &needed);
  if (rc == ERROR_SUCCESS) {
    // A shorter value keeps its count: held to the records it holds, so the
    // zero bytes after it never pass for papers.
    const size_t written = std::min<size_t>(needed, kCustomPaperDataBytes);
    // The value is a two-byte count followed by the records; a record cut off at the end is
    // rounded away and not counted.
    const size_t records = written < 2 ? 0 : (written - 2) / sizeof(CustomPaperRecord);
    CustomPaperData data;
    // Worked on in a local copy, since buffer is plain bytes; just the lowered count is written
    // back to it.
    std::memcpy(&data, buffer, sizeof data);
    if (data.nCount.get() > 0 && static_cast<size_t>(data.nCount.get()) > records) {
      data.nCount = static_cast<int16_t>(records);
      std::memcpy(buffer, &data.nCount, sizeof data.nCount);
    }
    return true;
  }
  // A failed call may have written part of the value, so the buffer is cleared again before false
  // is returned.
  std::memset(buffer, 0, kCustomPaperDataBytes);
  return false;
}

// A form must match the model by size and must not repeat a name already listed. in_range is
// cleared first, so a refused form reads as 0 there too.
bool IsServerFormAccepted(const CustomPaperData* user_papers, const FORM_INFO_1W* form, DWORD* in_range) {
  if (in_range) *in_range = 0;
  const ModelInfo* model = uiproc_model_info();
  if (!form || !model) return false;
  const int64_t w = form->Size.cx, l = form->Size.cy;
  const bool fits = FormInUserPaperRange(model, w, l);
  // With this flag set a form wider than long is refused whatever its size: 297000 x 210000 fails,
  // 210000 x 297000 goes on.
  if (model->fsPaper_L_LargerThan_W && w > l) return false;
  // A form outside the user-paper range still passes when the model has a paper of that size. It
  // then reports in_range 0, which keeps it out of the output list.
  if (!fits && !FormHasModelPaperSize(model, w, l)) return false;
  const std::u16string_view name = form_name(*form);
  if (FormHasModelPaperName(model, name)) return false;
  std::u16string storage;
  for (const CustomPaperRecord& r : users_of(user_papers))
    if (record_name(r, storage) == name) return false;
  if (in_range) *in_range = fits ? 1 : 0;
  return true;
}

// Supplies the current model to the overload that takes one as its first argument.
void UpdatePrintableWidth(const DevOption* devoption, const DevOptFeature* features) {
  UpdatePrintableWidth(uiproc_tables().model.get(), devoption, features);
}

size_t FillServerFormRows(std::span<PaperListRow> rows, size_t filled, std::span<const FORM_INFO_1W> forms,
                          const CustomPaperData* user_papers, bool all_forms, const DevOption* devoption) {
  bool width_known = false;
  for (size_t j = 0; j < forms.size() && filled < rows.size(); ++j) {
    const FORM_INFO_1W& form = forms[j];
    DWORD in_range = 0;
    if (!IsServerFormAccepted(user_papers, &form, &in_range)) continue;
    // The same test as in the counting pass of BuildInPaperList; the two must agree, or the rows
    // counted there will not hold the forms accepted here.
    if (!all_forms && form.Flags != FORM_USER) continue;
    // Worked out once, at the first form that gets this far, and before nPrintableWidth is
    // compared below.
    if (!width_known) {
      UpdatePrintableWidth(devoption, uiproc_devoption_table());
      width_known = true;
    }
    const ModelInfo* model = uiproc_model_info();
    // nPrintableWidth is in 0.1 mm and the form in 0.001 mm, hence the factor 100: 2970 allows
    // forms up to 297000. The product is taken in 64 bits so it cannot overflow.
    if (model && model->fsCustomPaperType == kCustomPaperTypeFormsLeftAligned &&
        int64_t{form.Size.cx} > int64_t{model->nPrintableWidth} * 100) {
      // Wider than the engine prints: only a form whose image starts at the
      // left edge and stops short of the right one can be placed.
      if (form.ImageableArea.left != 0 || form.ImageableArea.right == form.Size.cx) continue;
    }
    PaperListRow& row = rows[filled++];
    // The id carries the form's place in the spooler's enumeration, from 1, not its row in the
    // list. The third form gets number 3 even when the two before it were skipped.
    const int32_t id = kSpoolerFormBit | static_cast<int32_t>(j + 1);
    set_head(row, "ServerPaper", id, 0, kOptionIconId, form_name(form));
    row.dwPaperId = static_cast<DWORD>(id);
    row.dwWidth = tenth_mm(form.Size.cx);
    row.dwLength = tenth_mm(form.Size.cy);
    // Margins come from the model's user-paper setting; the form's own ImageableArea is not used
    // for them.
    row.rcMargin = model ? model->rcUserPaperMargin : RECT{};
    row.bInRange = in_range;
  }
  return filled;
}

int BuildInPaperList(LPCWSTR printer_name, const CustomPaperData* user_papers, bool all_forms, PaperList* list,
                     const DevOption* devoption) {
  if (!list) return 0;
  // Dropped before any work, so each early return leaves the caller with a null list.
  list->reset();
  const ModelInfo* model = uiproc_model_info();
  const auto papers = table_rows(model ? model->pPaperInfo.get() : nullptr);
  const auto users = users_of(user_papers);
  size_t count = papers.size() + users.size();
  {
    UniquePrinter printer = OpenPrinterByName(printer_name);
    DWORD needed = 0, returned = 0;
    // A size query without a buffer is expected to fail with ERROR_INSUFFICIENT_BUFFER and to
    // report the bytes needed. Any other failure falls back to the user-defined forms.
    if (!printer.get() ||
        (!EnumFormsW(printer.get(), 1, nullptr, 0, &needed, &returned) && GetLastError() != ERROR_INSUFFICIENT_BUFFER))
      all_forms = false;
    if (all_forms) {
      // needed also covers the strings stored behind the structures, so this is an upper bound;
      // the surplus rows stay zero behind the end mark.
      count += needed / sizeof(FORM_INFO_1W);
    } else if (printer.get()) {
      const SpoolerForms forms = EnumSpoolerForms(printer.get());
      for (const FORM_INFO_1W& form : forms.forms)
        if (form.Flags == FORM_USER && IsServerFormAccepted(user_papers, &form, nullptr)) ++count;
    }
  }
  PaperList rows = allocate_rows(count);
  if (!rows) return 0;
  size_t filled = 0;
  for (const PaperInfo& p : papers) {
    PaperListRow& row = rows[filled++];
    copy_model_entry(row, p);
    row.dwWidth = static_cast<DWORD>(p.nWidth);
    row.dwLength = static_cast<DWORD>(p.nLength);
    row.rcMargin = p.rcMargin;
  }
  // The keyword tells the two lists apart: the same records appear as "OutCustomPaper" in the
  // output list.
  for (const CustomPaperRecord& r : users) fill_user_paper(rows[filled++], r, "CustomPaper");
  {
    // The forms are enumerated afresh here. Without a printer the list holds just the model's and
    // the user's papers.
    UniquePrinter printer = OpenPrinterByName(printer_name);
    if (printer.get()) {
      const SpoolerForms forms = EnumSpoolerForms(printer.get());
      filled = FillServerFormRows(std::span<PaperListRow>(rows.get(), count), filled, forms.forms, user_papers,
                                  all_forms, devoption);
    }
  }
  *list = std::move(rows);
  return static_cast<int>(filled);
}

int BuildOutPaperList(const CustomPaperData* user_papers, const PaperListRow* in_list, PaperList* list) {
  if (!list) return 0;
  list->reset();
  const ModelInfo* model = uiproc_model_info();
  const auto outs = table_rows(model ? model->pOutPaperSize.get() : nullptr);
  const auto users = users_of(user_papers);
  const std::span<const PaperListRow> inputs(in_list, count_rows(in_list));
  // Both conditions are needed: the bit marks a spooler form, and bInRange leaves out those
  // accepted merely because the model has that size.
  const auto is_listed_form = [](const PaperListRow& r) {
    return (r.item.head.nValue & kSpoolerFormBit) && r.bInRange == 1;
  };
  // Counted with the very test that guards the copy below, so the buffer fits exactly.
  const size_t forms = static_cast<size_t>(std::count_if(inputs.begin(), inputs.end(), is_listed_form));
  const size_t count = outs.size() + users.size() + forms;
  PaperList rows = allocate_rows(count);
  if (!rows) return 0;
  size_t filled = 0;
  for (const OutPaperInfo& o : outs) copy_model_entry(rows[filled++], o);
  for (const CustomPaperRecord& r : users) fill_user_paper(rows[filled++], r, "OutCustomPaper");
  for (const PaperListRow& r : inputs)
    if (is_listed_form(r)) rows[filled++] = r;
  *list = std::move(rows);
  return static_cast<int>(filled);
}

int Sheet_SetupPaperLists(void*, void*, void*, SheetHandle sheet) {
  PageWorkData* work = Sheet_GetWorkData(sheet);
  // Once loaded, further calls do nothing and answer 0 until Sheet_FreePaperLists clears the flag.
  if (!work || work->bPaperListsLoaded) return 0;
  const CustomPaperData* user_papers = nullptr;
  CustomPaperData stored{};
  // The standby sheet keeps a null user_papers and its printer data is not read. For other sheets
  // a failed read leaves a zero count, so the result needs no check.
  if (!is_standby(sheet)) {
    ReadCustomPaperData(Sheet_GetPrinter(sheet), work->CustomPaperData);
    std::memcpy(&stored, work->CustomPaperData, sizeof stored);
    user_papers = &stored;
  }
  const DevOption* devoption = Sheet_GetDevOption(sheet);
  // All server forms are offered just while the sheet is unchanged and the option is on; otherwise
  // those flagged FORM_USER remain.
  const bool all_forms = !Sheet_IsChanged(sheet) && devoption && devoption->UseServerForm.get() != 0;
  if (!work->pInPaperList) {
    char16_t name[260] = {};
    if (!GetPrinterNameByHandle(Sheet_GetPrinter(sheet), name, 260)) name[0] = u'\0';
    PaperList list;
    const int rows = BuildInPaperList(name, user_papers, all_forms, &list, devoption);
    work->cInPaperList = static_cast<DWORD>(rows);
    // Ownership passes to the work data as a raw pointer; Sheet_FreePaperLists is the counterpart
    // that deletes it.
    work->pInPaperList = list.release();
  }
  if (!work->pOutPaperList) {
    PaperList list;
    const int rows = BuildOutPaperList(user_papers, static_cast<const PaperListRow*>(work->pInPaperList), &list);
    work->cOutPaperList = static_cast<DWORD>(rows);
    work->pOutPaperList = list.release();
  }
  const ModelInfo* model = uiproc_model_info();
  // A list that could not be allocated is replaced by the model's table, so the items keep options
  // to work with.
  set_paper_items(work->pInPaperList ? rows_of(work->pInPaperList) : OptionRows::of(model ? model->pPaperInfo.get() : nullptr),
                  work->pOutPaperList ? rows_of(work->pOutPaperList)
                                      : OptionRows::of(model ? model->pOutPaperSize.get() : nullptr));
  work->bPaperListsLoaded = 1;
  return 1;
}

void Sheet_FreePaperLists(HWND dialog, void*) {
  auto sheet = reinterpret_cast<SheetHandle>(GetWindowLongPtrW(dialog, DWLP_USER));
  if (PageWorkData* work = sheet ? Sheet_GetWorkData(sheet) : nullptr) {
    // The lists were handed to the work data by release(): take them back.
    PaperList(static_cast<PaperListRow*>(work->pInPaperList)).reset();
    PaperList(static_cast<PaperListRow*>(work->pOutPaperList)).reset();
    // Cleared pointers make a second call harmless, and the cleared flag lets a later setup build
    // the lists anew.
    work->pInPaperList = nullptr;
    work->pOutPaperList = nullptr;
    work->cInPaperList = 0;
    work->cOutPaperList = 0;
    work->bPaperListsLoaded = 0;
  }
  // Runs even when the dialog has no sheet: the shared items must not go on naming rows that
  // belonged to a closed sheet.
  const ModelInfo* model = uiproc_model_info();
  set_paper_items(OptionRows::of(model ? model->pPaperInfo.get() : nullptr),
                  OptionRows::of(model ? model->pOutPaperSize.get() : nullptr));
}
