// The Basic page (100): the original and output paper with their derived
// sizes, zoom, orientation, tray and media type, copies and collate, job
// offset, output method and the paper options.
#include "basic_page.h"
#include "constraint_engine.h"
#include "control_ids.h"
#include "layout_page.h"
#include "page_state.h"

#include "control_visibility.h"
#include "core_items.h"
#include "device_login_client.h"
#include "printer_queries.h"
#include "constraint_items.h"
#include "hint_panel.h"
#include "message_boxes.h"
#include "ms_auth_dialog.h"
#include "option_name_tables.h"
#include "page_helpers.h"
#include "page_controls.h"
#include "page_spine.h"
#include "paper_lists.h"
#include "preview_pane.h"
#include "resource_libraries.h"
#include "settings_rules.h"
#include "sheet_rules.h"
#include "ui_text_tables.h"
#include "ui_utilities.h"
#include "uiproc_tables.h"

#include <common/credentials/credential_cipher.h>
#include <common/credentials/credential_store.h>
#include <common/credentials/middle_server_cache.h>
#include <common/devicelogin/device_login_messages.h>
#include <common/records/record_text.h>
#include <common/tables/tray_tables.h>
#include <common/ui/owner_draw.h>

#include <platform/compstui.h>
#include <platform/controls.h>
#include <platform/devmode.h>
#include <platform/dialog.h>
#include <platform/format.h>
#include <platform/gdi.h>
#include <platform/messages.h>
#include <platform/msgbox.h>
#include <platform/propsheet.h>
#include <platform/resources.h>
#include <platform/secret.h>
#include <platform/text.h>
#include <platform/window.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace {

constexpr int kPageId = 100;

constexpr int kPaperOption2 = 1194, kFullBleed = 2500;

constexpr int kPaperDialog = 130, kUserSettingDialog = 131, kCustomPaperDialog = 151, kAutoPaperDialog = 164;
constexpr int kAuthenticationDialog = 2171;

// With this tray the record's own medium counts; the entries in PTInfoEach are read only for the
// other trays.
constexpr int32_t kTrayAuto = 7;
// Has to match the value of the "SecuredJob" row in kOutputMethods, because change_output_method
// compares the stored method with it.
constexpr int kSecuredJob = 3;

// Controls that enable_pass disables as its last step when the sheet's document may not be edited.
constexpr int32_t kReadOnly[] = {1235, 1123, 1130, 1131, 1132, 1133, 1134, 1001, 1000, 1036, 1040,
                                 1063, 1020, 1023, 1005, 1003, 1008, 1006, 1064, 1011, 1012, 1126,
                                 1014, 1018, 1178, 1227, 1228, 1033, 1206, 1067, 1136, 1138, 1032};

constexpr PageHelpPair kHelp[] = {
    {1199, -1},   {1235, -1},   {1123, -1},   {1069, -1},   {1135, -1},   {1074, -1},   {1015, -1},
    {1016, -1},   {1063, 1010}, {1211, 1010}, {1020, 1020}, {1023, 1030}, {1001, 1040}, {1000, 1040},
    {1141, 1050}, {1036, 1050}, {1040, 1050}, {1178, 1060}, {1115, 1060}, {1227, 1060}, {1228, 1060},
    {1033, 1060}, {1206, 1060}, {1067, 1060}, {1110, 1070}, {1008, 1070}, {1006, 1070}, {1005, 1080},
    {1003, 1080}, {1108, 1080}, {1064, 1090}, {1011, 1090}, {1012, 1090}, {1126, 1090}, {1111, 1100},
    {1203, 1100}, {1014, 1100}, {1140, 1110}, {1136, 1110}, {1138, 1110}, {1285, 1130}, {2170, 1132},
    {2504, 1132}, {1195, 1135}, {1193, 1135}, {1196, 1136}, {1194, 1136}, {1145, 1140}, {1018, 1140},
    {2242, 1140}, {1287, 1150}, {1898, 1160}, {1032, 9510}, {1201, 9520}, {1131, 9570}, {1132, 9570},
    {1133, 9580}, {1134, 9590}, {1130, 11000}, {0, 0},
};

constexpr ItemHeightRow kHeights[] = {{1000, 16}, {1003, 16}, {1006, 16}, {1040, 16}, {1138, 32}};

// Hidden in this order unless their switch is on; the media-type and
// authentication rules are not plain switches and are coded below.
constexpr HidingRow kHiding[] = {
    {1193, &ModelInfo::fsPaperOption1}, {1195, &ModelInfo::fsPaperOption1}, {1194, &ModelInfo::fsPaperOption2},
    {1196, &ModelInfo::fsPaperOption2}, {2242, &ModelInfo::fsJobOffset},    {1145, &ModelInfo::fsJobOffset},
    {1018, &ModelInfo::fsJobOffset},    {1287, &ModelInfo::fsPaperSourceTraySetting},
    {1140, &ModelInfo::fsJobRetention}, {1136, &ModelInfo::fsJobRetention}, {1138, &ModelInfo::fsJobRetention},
    {1285, &ModelInfo::fsJobRetention}, {1111, &ModelInfo::fsCollate},      {1203, &ModelInfo::fsCollate},
    {1014, &ModelInfo::fsCollate},
};

constexpr ClipTestRow kClipTest[] = {
    {1001, 2}, {1036, 2}, {1178, 4}, {1227, 3}, {1228, 3}, {1063, 4}, {1020, 3}, {1023, 3}, {1008, 2},
    {1005, 2}, {1064, 2}, {1014, 3}, {1136, 2}, {1285, 1}, {2170, 1}, {1193, 3}, {1018, 3}, {1898, 1},
    {1287, 1}, {1032, 1}, {1130, 1}, {1201, 1}, {1000, 6}, {1040, 6}, {1006, 6}, {1003, 6},
};

// The output methods, always all five in this order.
struct OutputMethodRow {
  const char* pszKeyword;
  int32_t nValue;
};
constexpr OutputMethodRow kOutputMethods[] = {
    {"NoStore", 0}, {"StoreJob", 1}, {"PrintHold", 2}, {"SecuredJob", 3}, {"ProofPrint", 4},
};
// The rows the combo points at: heads with the model's display texts.
std::array<OptionItem, std::size(kOutputMethods)> g_output_rows{};

// The page's own writes to its edits (and the up-downs writing into their
// buddies) raise change notices too; while it fills them those notices are
// not the user's typing and must neither store nor mark the sheet changed.
BasicPageState* basic_state(HWND page) {
  SheetPageState* state = sheet_page_state(page_sheet(page));
  return state ? &state->basic : nullptr;
}
// Raises the page's filling count for its own lifetime, and command drops change notices of the
// copies and zoom edits while the count is above zero. It is a count and not a flag because fills
// nest: refresh takes it to 1, show_zoom inside it to 2 and back to 1, so the inner end does not
// let notices through too early. Copying is barred since each object pairs one increment with one
// decrement. A page without state gets no guard.
class Filling {
 public:
  explicit Filling(HWND page) : state_(basic_state(page)) {
    if (state_) ++state_->filling;
  }
  ~Filling() {
    if (state_) --state_->filling;
  }
  Filling(const Filling&) = delete;
  Filling& operator=(const Filling&) = delete;

 private:
  BasicPageState* state_;
};

// Can give null, so the handlers test the result before they touch the record.
OEMDEV* record_of(HWND page) { return Sheet_GetOEMDev(page_sheet(page)); }
PageWorkData* work_of(HWND page) { return Sheet_GetWorkData(page_sheet(page)); }

using page_controls::checked;
using page_controls::check;
using page_controls::count_of;
using page_controls::row_at;
using page_controls::selected_row;
using page_controls::select_value;

void invalidate(HWND page, int id) {
  if (HWND w = GetDlgItem(page, id)) InvalidateRect(w, nullptr, FALSE);
}

void add_item(HWND page, int id, std::u16string_view text, const void* data) {
  // The view need not end in a zero, which the combo message requires, hence the copy.
  const std::u16string s(text);
  const LRESULT at = SendDlgItemMessageW(page, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
  // The index comes from the combo's answer, since a sorted combo may put the text anywhere; a
  // negative answer means nothing was added. The combo stores only the pointer, so the data must
  // outlive the item.
  if (at >= 0) SendDlgItemMessageW(page, id, CB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(data));
}
template <class Row>
void fill_rows(HWND page, int id, const Row* table) {
  // Items point at the heads inside the model's table and not at copies. The table must therefore
  // stay in place for as long as the combo shows it.
  SendDlgItemMessageW(page, id, CB_RESETCONTENT, 0, 0);
  for (const Row& row : table_rows(table))
    add_item(page, id, platform::from_fixed(std::span<const char16_t>(row.szDisplay)), &row.head);
}

// ---- paper lists ------------------------------------------------------------

std::span<PaperListRow> in_list(HWND page) {
  // Without work data or a list the span is empty: searches then find nothing and store_paper
  // reports failure.
  const PageWorkData* w = work_of(page);
  if (!w || !w->pInPaperList) return {};
  return {static_cast<PaperListRow*>(w->pInPaperList), w->cInPaperList};
}
std::span<PaperListRow> out_list(HWND page) {
  const PageWorkData* w = work_of(page);
  if (!w || !w->pOutPaperList) return {};
  return {static_cast<PaperListRow*>(w->pOutPaperList), w->cOutPaperList};
}
// The result points into the sheet's list, so it is good only while that list stays in place.
const PaperListRow* find_paper(std::span<PaperListRow> list, int32_t id) {
  for (const PaperListRow& row : list)
    if (static_cast<int32_t>(row.dwPaperId) == id) return &row;
  return nullptr;
}
// Tests one bit and not a range: 4097 (0x1001) is a server form, 513 (0x0201) is not.
bool is_server_form(int32_t id) { return (id & 0x1000) != 0; }
// Both ends belong to the range, which makes eleven ids.
bool is_user_paper(int32_t id) { return id >= 512 && id <= 522; }

// The paper id of a combo item: every item's data starts with an option head
// whose value is the paper id.
int32_t selected_paper(HWND page, int id) {
  const OptionHead* row = selected_row(page, id);
  // No paper id used here is negative, so callers take any value below 0 as "nothing selected".
  return row ? row->nValue : -1;
}

// Fills both paper combos and holds the user size back in each so that it ends up last. The item
// data differs: the original paper's user-size item points at the model's row, the output paper's
// at the sheet's list entry. Both start with an option head, which is why selected_paper can read
// either one.
void fill_papers(HWND page) {
  SendDlgItemMessageW(page, IDC_PAPER, CB_RESETCONTENT, 0, 0);
  const auto in = in_list(page);
  int user_at = -1;
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i].dwPaperId == static_cast<DWORD>(kPaperUserSize)) {
      user_at = static_cast<int>(i);
      continue;
    }
    add_item(page, IDC_PAPER, platform::from_fixed(std::span<const char16_t>(in[i].item.szDisplay)), &in[i].item.head);
  }
  // The user size comes last, from the model's paper row at the same place.
  if (user_at >= 0) {
    const auto papers = table_rows(uiproc_model().pPaperInfo.get());
    // The index was found in the sheet's list but is used on the model's table. If that table is
    // shorter, the combo simply goes without the user size.
    if (static_cast<size_t>(user_at) < papers.size()) {
      const PaperInfo& row = papers[static_cast<size_t>(user_at)];
      add_item(page, IDC_PAPER, platform::from_fixed(std::span<const char16_t>(row.szDisplay)), &row.head);
    }
  }
  SendDlgItemMessageW(page, IDC_OUT_PAPER, CB_RESETCONTENT, 0, 0);
  const auto out = out_list(page);
  const PaperListRow* user = nullptr;
  for (const PaperListRow& row : out) {
    if (row.dwPaperId == static_cast<DWORD>(kPaperUserSize)) {
      user = &row;
      continue;
    }
    add_item(page, IDC_OUT_PAPER, platform::from_fixed(std::span<const char16_t>(row.item.szDisplay)), &row.item.head);
  }
  if (user)
    add_item(page, IDC_OUT_PAPER, platform::from_fixed(std::span<const char16_t>(user->item.szDisplay)),
             &user->item.head);
}

// The server size of a server form or a user paper; other ids leave it.
void set_server_size(HWND page, OEMDEV& r, int32_t id) {
  // The size is taken from the original-paper list even when the caller is working on a server
  // form it has just stored. A form that is not in the list leaves the previous server size in the
  // record.
  if (is_server_form(id)) {
    if (const PaperListRow* row = find_paper(in_list(page), id)) {
      r.sizServerPaper.cx.set(static_cast<int16_t>(row->dwWidth));
      r.sizServerPaper.cy.set(static_cast<int16_t>(row->dwLength));
    }
  } else if (is_user_paper(id)) {
    const PageWorkData* w = work_of(page);
    if (!w) return;
    const auto* papers = reinterpret_cast<const CustomPaperData*>(w->CustomPaperData);
    // The stored count is held between 0 and the array's length, so a negative or too large count
    // cannot lead the loop outside the array.
    const size_t n = std::min<size_t>(static_cast<size_t>(std::max<int16_t>(papers->nCount.get(), 0)), std::size(papers->Papers));
    for (size_t i = 0; i < n; ++i)
      if (papers->Papers[i].wPaperId.get() == id) {
        // The stored sizes are a hundred times finer than the record's: 21000 becomes 210, and
        // 21050 does too, as the division drops the rest.
        r.sizServerPaper.cx.set(static_cast<int16_t>(papers->Papers[i].nWidth.get() / 100));
        r.sizServerPaper.cy.set(static_cast<int16_t>(papers->Papers[i].nLength.get() / 100));
        break;
      }
  }
}

// Looks at the combo and not at the lists, so its answer is right only after fill_papers has run.
bool has_item(HWND page, int id, int32_t value) {
  for (int i = 0, n = count_of(page, id); i < n; ++i)
    if (const OptionHead* row = row_at(page, id, i); row && row->nValue == value) return true;
  return false;
}

// May change the record as well as the combos. The original paper is settled first, because the
// server size has to follow the id that is finally kept and not one that was just replaced.
void show_papers(HWND page, OEMDEV& r) {
  const OEMDEV* defaults = Sheet_GetDefaultOEMDev(page_sheet(page));
  // A stored paper no list holds falls back to the default record's.
  if (!has_item(page, IDC_PAPER, r.nPaperSize.get()) && defaults) r.nPaperSize = defaults->nPaperSize;
  set_server_size(page, r, r.nPaperSize.get());
  select_value(page, IDC_PAPER, r.nPaperSize.get());
  if (!has_item(page, IDC_OUT_PAPER, r.nOutPaperSize.get()) && defaults) r.nOutPaperSize = defaults->nOutPaperSize;
  select_value(page, IDC_OUT_PAPER, r.nOutPaperSize.get());
}

// Recomputes the sizes in the record from its two paper ids and copies the original size to the
// public DEVMODE. The original paper comes first, since an automatic or same-size output copies
// its result. With an empty output list nothing is changed at all, the DEVMODE included.
void update_dimensions(HWND page, OEMDEV& r) {
  const auto out = out_list(page);
  if (out.empty()) return;
  const ModelInfo* m = uiproc_model_info();
  SIZE size{};
  RECT margins{};
  // When the size cannot be found, the record keeps its former size and margins, and the steps
  // below work with those.
  if (GetPaperSizeAndMargins(m, r, r.nPaperSize.get(), false, &size, &margins)) {
    r.sizPaper.cx.set(static_cast<int16_t>(size.cx));
    r.sizPaper.cy.set(static_cast<int16_t>(size.cy));
    r.rcMargin.left.set(static_cast<int16_t>(margins.left));
    r.rcMargin.top.set(static_cast<int16_t>(margins.top));
    r.rcMargin.right.set(static_cast<int16_t>(margins.right));
    r.rcMargin.bottom.set(static_cast<int16_t>(margins.bottom));
  }
  const int32_t output = r.nOutPaperSize.get();
  if (output == kOutPaperAuto || output == kOutPaperSame) {
    r.sizOutPaper = r.sizPaper;
  } else {
    // The output setting may stand for another paper, so the id to look up is worked out from both
    // settings before it is tested for a form or user paper.
    const int32_t e = GetEffectivePaperId(m, r.nPaperSize.get(), output);
    if (is_server_form(e) || is_user_paper(e)) {
      if (const PaperListRow* row = find_paper(out, e)) {
        if (output == kOutPaperTwice) {
          // Twice the sheet means two sheets side by side along the long edge: a row of 210 by 297
          // gives 297 by 420.
          r.sizOutPaper.cx.set(static_cast<int16_t>(row->dwLength));
          r.sizOutPaper.cy.set(static_cast<int16_t>(2 * row->dwWidth));
        } else {
          r.sizOutPaper.cx.set(static_cast<int16_t>(row->dwWidth));
          r.sizOutPaper.cy.set(static_cast<int16_t>(row->dwLength));
        }
      }
    } else if (SIZE out_size{}; GetOutputPaperSize(m, r, &out_size)) {
      r.sizOutPaper.cx.set(static_cast<int16_t>(out_size.cx));
      r.sizOutPaper.cy.set(static_cast<int16_t>(out_size.cy));
    } else {
      // Last resort for an output paper whose size cannot be worked out: it is treated as the same
      // size as the original.
      r.sizOutPaper = r.sizPaper;
    }
  }
  if (DEVMODEW* dm = Sheet_GetPublicDM(page_sheet(page))) {
    dm->dmPaperLength = r.sizPaper.cy.get();
    dm->dmPaperWidth = r.sizPaper.cx.get();
  }
}

// Carries the combo's paper to the host's item, the record and the public DEVMODE, then refreshes
// the sizes. It gives false, with nothing written, when the list is empty or no paper is selected.
// change_paper and restore_defaults set the combo before calling it, because the combo and not the
// record is the source.
bool store_paper(HWND page, OEMDEV& r) {
  const auto in = in_list(page);
  const int32_t a = selected_paper(page, IDC_PAPER);
  if (in.empty() || a < 0) return false;
  const SheetHandle sheet = page_sheet(page);
  if (a == kPaperUserSize) {
    // The user size is not passed to the host by name like the other papers; the host's last form
    // is selected instead.
    SelectCoreLastForm(sheet);
  } else if (const PaperListRow* row = find_paper(in, a)) {
    const std::u16string name(platform::from_fixed(std::span<const char16_t>(row->item.szDisplay)));
    UpdateCoreOptItemByParam(sheet, DMPUB_FORMNAME, name.c_str());
  }
  r.nPaperSize.set(static_cast<int16_t>(a));
  if (DEVMODEW* dm = Sheet_GetPublicDM(sheet)) {
    dm->dmPaperSize = static_cast<SHORT>(a);
    // The field flags are touched only while the sheet counts as unchanged; the paper values
    // themselves are written in both cases.
    const bool unchanged = Sheet_IsChanged(sheet) == 0;
    if (a == kPaperUserSize) {
      dm->dmPaperLength = r.sizInUserDefPaperMM.cy.get();
      dm->dmPaperWidth = r.sizInUserDefPaperMM.cx.get();
      if (unchanged) dm->dmFields |= DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH;
    } else {
      dm->dmPaperLength = 0;
      dm->dmPaperWidth = 0;
      // An ordinary paper is described by its id alone, so the length and width flags go. The
      // zeros written above are replaced by update_dimensions below when the output list is there.
      if (unchanged) dm->dmFields = (dm->dmFields & ~(DM_PAPERLENGTH | DM_PAPERWIDTH)) | DM_PAPERSIZE;
    }
  }
  // Must come before update_dimensions, which hands the whole record, server size included, to the
  // size lookup.
  set_server_size(page, r, a);
  update_dimensions(page, r);
  return true;
}

// Cannot fail: with no selection the stored id stays, and the sizes are still recomputed. The undo
// path of change_paper relies on this after it has put the old row back in the combo.
bool store_out_paper(HWND page, OEMDEV& r) {
  const int32_t a = selected_paper(page, IDC_OUT_PAPER);
  if (a >= 0) r.nOutPaperSize.set(static_cast<int16_t>(a));
  update_dimensions(page, r);
  return true;
}

// ---- zoom -----------------------------------------------------------------

void show_zoom(HWND page, const OEMDEV& r) {
  // Both the edit and the up-down, which writes into the edit, raise change notices below. Without
  // the guard change_zoom_edit would store them as if typed.
  const Filling filling(page);
  check(page, IDC_ZOOM_AUTO, r.bScaleAuto != 0);
  check(page, IDC_ZOOM_MANUAL, r.bScaleAuto == 0);
  SetDlgItemInt(page, IDC_ZOOM_EDIT, static_cast<UINT>(r.nScale.get()), TRUE);
  SendDlgItemMessageW(page, IDC_ZOOM_SPIN, UDM_SETPOS32, 0, r.nScale.get());
}

// True only while leave checks the page. During typing the range checks stay quiet, since on the
// way to 100 the edit holds 1 and then 10, which may lie below the minimum.
bool validating(HWND page) {
  const PageWorkData* w = work_of(page);
  return w && w->bBasicValidating;
}

// Stores whatever number the edit holds while the user types and checks the range only when the
// page is left. An empty edit reads as 0. On a refusal the record keeps its earlier zoom.
bool store_zoom(HWND page, OEMDEV& r) {
  const ModelInfo& m = uiproc_model();
  const UINT value = GetDlgItemInt(page, IDC_ZOOM_EDIT, nullptr, FALSE);
  // The number is unsigned and the limits may be signed, so both are compared in 64 bits to keep a
  // sign conversion from upsetting the test.
  if (validating(page) && (static_cast<int64_t>(value) < m.nZoomMin || static_cast<int64_t>(value) > m.nZoomMax)) {
    MsgStrBox(page, 1, 2, 10, MB_OK | MB_ICONWARNING, m.nZoomMin, m.nZoomMax);
    return false;
  }
  r.nScale.set(static_cast<int16_t>(value));
  return true;
}

// Shows the zoom that fits the paper, for automatic zoom only. It writes just the edit and takes
// no Filling guard, so the change notice goes through change_zoom_edit, which stores the number in
// the record. With only_when_different set, a number that is already shown is not written again
// and raises no new notice. A fit of 0 or less counts as no answer.
void show_fitted_zoom(HWND page, const OEMDEV& r, bool only_when_different) {
  if (!r.bScaleAuto) return;
  const int fit = CalcFitToPaperZoom(uiproc_model_info(), r);
  if (fit <= 0) return;
  if (only_when_different && fit == static_cast<int>(GetDlgItemInt(page, IDC_ZOOM_EDIT, nullptr, TRUE))) return;
  SetDlgItemInt(page, IDC_ZOOM_EDIT, static_cast<UINT>(fit), TRUE);
}

// ---- trays and media --------------------------------------------------------

bool per_tray_media() { return uiproc_model().fsPaperSourceTraySetting && !uiproc_model().fsMediaTypeDetail; }

// Copies the record's medium into the entry of the record's tray. An index outside 0 to 9 is
// ignored, so a tray without an entry changes nothing.
void write_tray_entry(OEMDEV& r) {
  const int i = GetTrayInfoIndex(r.nDefaultSource.get(), r);
  if (i >= 0 && i <= 9) r.PTInfoEach[i].nPaperType2 = r.nMediaType;
}

// A named tray shows the medium of its own entry; the automatic tray, or a model without media per
// tray, shows the record's. refresh calls write_tray_entry first, so that both sources agree when
// the page is shown.
void show_media(HWND page, const OEMDEV& r) {
  const int32_t tray = r.nDefaultSource.get();
  const int i = GetTrayInfoIndex(tray, r);
  if (per_tray_media() && tray != kTrayAuto && i >= 0 && i <= 9)
    select_value(page, IDC_TYPE, r.PTInfoEach[i].nPaperType2.get());
  else
    select_value(page, IDC_TYPE, r.nMediaType.get());
}

// Reads the combo, so callers that restore an older tray must select its row first. The shown text
// goes to the host, which finds its item by that text; the number goes to the record and the
// DEVMODE.
bool store_tray(HWND page, OEMDEV& r) {
  const OptionHead* row = selected_row(page, IDC_TRAY);
  if (!row) return false;
  r.nDefaultSource.set(static_cast<int16_t>(row->nValue));
  const SheetHandle sheet = page_sheet(page);
  if (DEVMODEW* dm = Sheet_GetPublicDM(sheet)) dm->dmDefaultSource = static_cast<SHORT>(row->nValue);
  char16_t text[64] = {};
  SendDlgItemMessageW(page, IDC_TRAY, CB_GETLBTEXT, SendDlgItemMessageW(page, IDC_TRAY, CB_GETCURSEL, 0, 0),
                      reinterpret_cast<LPARAM>(text));
  UpdateCoreOptItemByParam(sheet, DMPUB_DEFSOURCE, text);
  return true;
}

// The transparency question of the copies, collate and media stores: false
// when the user refuses the change.
bool ohp_interleave_accepts(HWND page, OEMDEV& r);

// The record's medium into the public DEVMODE and the host's item, by the
// combo's shown row.
void publish_media(HWND page, const OEMDEV& r) {
  const SheetHandle sheet = page_sheet(page);
  if (DEVMODEW* dm = Sheet_GetPublicDM(sheet)) dm->dmMediaType = static_cast<DWORD>(r.nMediaType.get());
  char16_t text[64] = {};
  SendDlgItemMessageW(page, IDC_TYPE, CB_GETLBTEXT, SendDlgItemMessageW(page, IDC_TYPE, CB_GETCURSEL, 0, 0),
                      reinterpret_cast<LPARAM>(text));
  UpdateCoreOptItemByParam(sheet, DMPUB_MEDIATYPE, text);
}

bool store_media(HWND page, OEMDEV& r) {
  const OptionHead* row = selected_row(page, IDC_TYPE);
  if (!row) return false;
  // Kept for the refusal below: the question looks at the record, so the new medium has to be in
  // place before it is asked.
  const int16_t kept = r.nMediaType.get();
  // With detailed media types the combo is hidden and does not decide the medium; the record's
  // value is then only published.
  if (!uiproc_model().fsMediaTypeDetail) r.nMediaType.set(static_cast<int16_t>(row->nValue));
  if (per_tray_media()) write_tray_entry(r);
  // An unchanged medium asks nothing, so leaving the page does not raise the question again.
  if (r.nMediaType.get() != kept && !ohp_interleave_accepts(page, r)) {
    r.nMediaType.set(kept);
    // The tray entry was written above with the refused medium and has to go back together with
    // the record.
    if (per_tray_media()) write_tray_entry(r);
    select_value(page, IDC_TYPE, kept);
    return false;
  }
  publish_media(page, r);
  return true;
}

// ---- copies and collate -----------------------------------------------------

void publish_copies(HWND page, const OEMDEV& r) {
  const SheetHandle sheet = page_sheet(page);
  if (DEVMODEW* dm = Sheet_GetPublicDM(sheet)) {
    dm->dmCopies = static_cast<SHORT>(r.nCopies.get());
    dm->dmCollate = r.bCollate ? 1 : 0;
  }
  UpdateCoreOptItemSel(sheet, DMPUB_COPIES_COLLATE, r.nCopies.get());
  UpdateCoreCollateCheck(sheet, nullptr, r.bCollate != 0);
}

// Same guard as show_zoom: the edit and its up-down both report the writes below, and
// change_copies must not take them for typing.
void show_copies(HWND page, const OEMDEV& r) {
  const Filling filling(page);
  SetDlgItemInt(page, IDC_COPIES, r.nCopies.get(), FALSE);
  SendDlgItemMessageW(page, IDC_COPIES_SPIN, UDM_SETPOS32, 0, r.nCopies.get());
}

// Takes the number from the up-down, asks the transparency question if it has changed, and
// publishes it last. Two failures are possible: out of range, only when the page is left, and a
// refused question, after which the old number is back in the record and the edit.
bool store_copies(HWND page, OEMDEV& r) {
  const ModelInfo& m = uiproc_model();
  const int value = static_cast<int>(GetDlgItemInt(page, IDC_COPIES, nullptr, TRUE));
  if (validating(page) && (value < m.nCopiesMin || value > m.nCopiesMax)) {
    MsgStrBox(page, 1, 2, 11, MB_OK | MB_ICONWARNING, m.nCopiesMin, m.nCopiesMax);
    return false;
  }
  // The spin clamps the typed number to the range; out of range it is the
  // edit's own value that counts for the question below.
  const uint16_t kept = r.nCopies.get();
  const LRESULT pos = SendDlgItemMessageW(page, IDC_COPIES_SPIN, UDM_GETPOS32, 0, 0);
  r.nCopies.set(static_cast<uint16_t>(pos));
  // Going from 1 to 5 uncollated copies on a transparency medium may bring up the question;
  // storing 5 over 5 never does.
  if (r.nCopies.get() != kept && !ohp_interleave_accepts(page, r)) {
    r.nCopies.set(kept);
    show_copies(page, r);
    return false;
  }
  publish_copies(page, r);
  return true;
}

// The tick is written to the record first because the question reads it there. Turning collate on
// is accepted at once; only turning it off with more than one copy can lead to the question. A
// refusal restores both record and tick.
bool store_collate(HWND page, OEMDEV& r) {
  const BYTE kept = r.bCollate;
  r.bCollate = checked(page, IDC_COLLATE) ? 1 : 0;
  if (r.bCollate != kept && !ohp_interleave_accepts(page, r)) {
    r.bCollate = kept;
    check(page, IDC_COLLATE, kept != 0);
    return false;
  }
  publish_copies(page, r);
  return true;
}

bool store_orientation(HWND page, OEMDEV& r) {
  // The values 1 and 2 are also those of the DEVMODE's orientation, so the same number is written
  // to both.
  r.nOrientation = checked(page, IDC_PORTRAIT) ? 1 : 2;
  const SheetHandle sheet = page_sheet(page);
  if (DEVMODEW* dm = Sheet_GetPublicDM(sheet)) dm->dmOrientation = r.nOrientation;
  UpdateCoreOptItemByParam(sheet, DMPUB_ORIENTATION, r.nOrientation == 1 ? u"Portrait" : u"Landscape");
  return true;
}

// Gives false when nothing is selected. validate ignores that on purpose, while
// change_output_method ends there.
bool store_output_method(HWND page, OEMDEV& r) {
  const OptionHead* row = selected_row(page, IDC_OUTPUT_METHOD);
  if (!row) return false;
  r.nOutputMethod = static_cast<BYTE>(row->nValue);
  return true;
}

void show_orientation(HWND page, const OEMDEV& r) {
  check(page, IDC_PORTRAIT, r.nOrientation == 1);
  check(page, IDC_LANDSCAPE, r.nOrientation != 1);
}

// ---- the enable-state pass ----------------------------------------------------

void enable_pass(HWND page) {
  // Sets which controls can be used, reading only the record, the model and the constraint table.
  // The change handlers run it after every change, and it leaves the record as it is, so running
  // it again is harmless.
  const SheetHandle sheet = page_sheet(page);
  const OEMDEV* r = Sheet_GetOEMDev(sheet);
  if (!r) return;
  const ModelInfo& m = uiproc_model();
  EnableDlgItemIfVisible(page, IDC_ZOOM_EDIT, r->bScaleAuto == 0);
  EnableDlgItemIfVisible(page, IDC_ZOOM_SPIN, r->bScaleAuto == 0);
  // With media set per tray the medium can be chosen here only for the automatic tray. For a named
  // tray the control is disabled and the information control is shown in its place.
  if (m.fsPaperSourceTraySetting) {
    const int media = m.fsMediaTypeDetail ? IDC_AUTO_PAPER_SETTING : IDC_TYPE;
    const bool automatic = r->nDefaultSource.get() == kTrayAuto;
    ShowWindow(GetDlgItem(page, IDC_MEDIA_INFO), automatic ? SW_HIDE : SW_SHOW);
    if (automatic)
      EnableDlgItemIfVisible(page, media, true);
    else if (HWND w = GetDlgItem(page, media))
      EnableWindow(w, FALSE);
  }
  ShowDevWebButton(page, sheet);
  if (!m.fsUserAuthentication && !m.fsAccountTrackSetting) {
    ShowWindow(GetDlgItem(page, IDC_AUTHENTICATION_ICON), SW_HIDE);
    ShowWindow(GetDlgItem(page, IDC_AUTHENTICATION), SW_HIDE);
  }
  EnableDlgItemIfVisible(page, IDC_AUTHENTICATION, true);
  if (m.fsJobRetention) {
    bool locked = false;
    // The output method stays usable unless the constraint table has a row for it that is locked;
    // a missing table or row counts as not locked.
    if (const ConstraintItemTable* table = uiproc_tables().constraint_items.get()) {
      const int at = FindConstraintItem(*table, IDC_OUTPUT_METHOD);
      locked = at >= 0 && (*table)[static_cast<size_t>(at)].bLocked;
    }
    EnableDlgItemIfVisible(page, IDC_OUTPUT_METHOD, !locked);
  }
  // Has to be last, because the steps above may enable controls that are on this list.
  if (!Sheet_CanEditDocument(sheet)) Page_DisableList(page, kReadOnly);
}

// ---- the transparency question ----------------------------------------------

bool is_ohp_medium(int16_t media) {
  for (const OptionTextItem& row : table_rows(uiproc_model().pMediaType.get())) {
    if (row.head.nValue != media) continue;
    // A keyword may fill its whole field without a closing zero, so the length is bounded by the
    // field.
    const std::string_view keyword(row.head.szKeyword, strnlen(row.head.szKeyword, sizeof row.head.szKeyword));
    if (platform::iequals_ascii(keyword, "OHP") || platform::iequals_ascii(keyword, "OHP2")) return true;
  }
  return false;
}

// Asks only when all of this holds: the model has both transparency features, the record's bOHP is
// on, the tray's medium is a transparency, and more than one uncollated copy is wanted. Three
// uncollated copies ask, one copy or a collated set does not. Callers put the new value in the
// record beforehand and take it back on false.
bool ohp_interleave_accepts(HWND page, OEMDEV& r) {
  const ModelInfo& m = uiproc_model();
  if (!m.fsOHP_Interleave || !m.fsOHPPrint || !r.bOHP) return true;
  const int16_t media = GetTrayMediaType(uiproc_model_info(), r.nDefaultSource.get(), r);
  if (!is_ohp_medium(media) || r.bCollate || r.nCopies.get() <= 1) return true;
  if (MsgStrBox(page, 0, 1, 132, MB_YESNO | MB_ICONQUESTION, 0, 0) != IDYES) return false;
  // Yes means the new value stays and bOHP goes off, which also ends further questions, as the
  // first test above then accepts everything.
  r.bOHP = 0;
  Page_MarkChanged(page, true);
  enable_pass(page);
  return true;
}

// ---- activation -------------------------------------------------------------

void fill_output_methods(HWND page) {
  // Offers all five methods, including those the model has no row for, which show an empty text.
  // The item data points into g_output_rows, which outlives the combo's contents. Rows are
  // inserted at their index, which keeps the order of kOutputMethods.
  SendDlgItemMessageW(page, IDC_OUTPUT_METHOD, CB_RESETCONTENT, 0, 0);
  for (size_t i = 0; i < std::size(kOutputMethods); ++i) {
    OptionItem& row = g_output_rows[i];
    row = {};
    row.head.cbSize = sizeof row;
    write_ansi_field(row.head.szKeyword, kOutputMethods[i].pszKeyword);
    row.head.nValue = kOutputMethods[i].nValue;
    // The model's own row of the keyword gives the text and the constraint
    // engine's flags.
    for (const OptionItem& model_row : table_rows(option_name::JobRetention.data()))
      if (std::strncmp(model_row.head.szKeyword, kOutputMethods[i].pszKeyword, sizeof row.head.szKeyword) == 0) {
        std::memcpy(row.szDisplay, model_row.szDisplay, sizeof row.szDisplay);
        row.head.dwFlags = model_row.head.dwFlags;
        row.head.wIconId = model_row.head.wIconId;
      }
    const std::u16string text(platform::from_fixed(std::span<const char16_t>(row.szDisplay)));
    SendDlgItemMessageW(page, IDC_OUTPUT_METHOD, CB_INSERTSTRING, i, reinterpret_cast<LPARAM>(text.c_str()));
    SendDlgItemMessageW(page, IDC_OUTPUT_METHOD, CB_SETITEMDATA, i, reinterpret_cast<LPARAM>(&row.head));
  }
}

// Brings dependent settings of the record back in line and marks the sheet changed for each rule
// that had to alter something. The poster and booklet resets for the spool mode belong only to a
// full refresh; the change handlers pass false and leave them out.
void run_normalisers(HWND page, bool with_resets) {
  const SheetHandle sheet = page_sheet(page);
  OEMDEV* r = Sheet_GetOEMDev(sheet);
  if (!r) return;
  const ModelInfo* m = uiproc_model_info();
  if (with_resets) {
    if (Sheet_ResetPosterForSpoolMode(sheet)) Page_MarkChanged(page, true);
    if (Sheet_ResetBookletForSpoolMode(sheet)) Page_MarkChanged(page, true);
  }
  if (Sheet_NormalizeBinding(sheet)) Page_MarkChanged(page, true);
  if (NormalizePageLayoutOrder(*r)) Page_MarkChanged(page, true);
  if (NormalizeBookletOrder(*r)) Page_MarkChanged(page, true);
  if (NormalizeLayoutMode(m, *r)) Page_MarkChanged(page, true);
}

// Rebuilds the whole page from the record, on activation and after dialogs that may have changed
// it. The combos must be filled before anything is selected, since show_papers would otherwise
// find no row and fall back to the default paper. The output methods copy their flags from the
// model's rows, so they are filled after the constraint pass. Enabling comes last, when the
// normalisers have settled the record.
void refresh(HWND page, bool focus_tab) {
  const Filling filling(page);
  const SheetHandle sheet = page_sheet(page);
  if (focus_tab) Page_FocusTab(page);
  Page_ConstraintPass(page, kPageId);
  hint_panel::DispHintControl(page, sheet, kPageId);
  OEMDEV* r = Sheet_GetOEMDev(sheet);
  if (!r) return;
  // Done before show_media, which reads the tray's entry: without it the combo could show an older
  // medium than the one in the record.
  if (per_tray_media()) write_tray_entry(*r);
  fill_papers(page);
  fill_rows(page, IDC_TRAY, uiproc_model().pInTray.get());
  fill_rows(page, IDC_TYPE, uiproc_model().pMediaType.get());
  fill_output_methods(page);
  show_papers(page, *r);
  show_zoom(page, *r);
  show_orientation(page, *r);
  select_value(page, IDC_TRAY, r->nDefaultSource.get());
  show_media(page, *r);
  show_copies(page, *r);
  check(page, IDC_COLLATE, r->bCollate != 0);
  check(page, IDC_JOB_OFFSET, r->bJobOffset != 0);
  select_value(page, IDC_OUTPUT_METHOD, r->nOutputMethod);
  check(page, IDC_PAPER_OPTION1, r->bPaperOption1 != 0);
  check(page, kPaperOption2, r->bPaperOption2 != 0);
  check(page, kFullBleed, r->nFullBleed.get() != 0);
  EnableDlgItemIfVisible(page, IDC_ZOOM_EDIT, r->bScaleAuto == 0);
  EnableDlgItemIfVisible(page, IDC_ZOOM_SPIN, r->bScaleAuto == 0);
  run_normalisers(page, true);
  enable_pass(page);
}

// ---- initialisation -----------------------------------------------------------

void init(HWND page, SheetHandle) {
  // Setting the buddy and the ranges can make the up-downs write into their edits, so the guard
  // covers the whole setup.
  const Filling filling(page);
  const ModelInfo& m = uiproc_model();
  SendDlgItemMessageW(page, IDC_ZOOM_EDIT, EM_LIMITTEXT, static_cast<WPARAM>(GetMaxDigitCount(m.nZoomMin, m.nZoomMax)),
                      0);
  SendDlgItemMessageW(page, IDC_ZOOM_SPIN, UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetDlgItem(page, IDC_ZOOM_EDIT)), 0);
  SendDlgItemMessageW(page, IDC_ZOOM_SPIN, UDM_SETRANGE32, static_cast<WPARAM>(m.nZoomMin), m.nZoomMax);
  char16_t caption[49] = {};
  // The dialog's own caption serves as the format for the two limits. If it does not take two
  // numbers, the caption stays as it is.
  GetDlgItemTextW(page, IDC_ZOOM_GROUP, caption, static_cast<int>(std::size(caption)));
  if (auto text = platform::format(std::u16string_view(caption), m.nZoomMin, m.nZoomMax))
    SetDlgItemTextW(page, IDC_ZOOM_GROUP, text->c_str());

  SendDlgItemMessageW(page, IDC_COPIES, EM_LIMITTEXT, static_cast<WPARAM>(GetMaxDigitCount(m.nCopiesMin, m.nCopiesMax)),
                      0);
  // Sets decimal only when another base is in force.
  if (SendDlgItemMessageW(page, IDC_COPIES_SPIN, UDM_GETBASE, 0, 0) != 10)
    SendDlgItemMessageW(page, IDC_COPIES_SPIN, UDM_SETBASE, 10, 0);
  SendDlgItemMessageW(page, IDC_COPIES_SPIN, UDM_SETRANGE32, static_cast<WPARAM>(m.nCopiesMin), m.nCopiesMax);
  for (const DispStringItem& row : ui_text::Property_1) {
    // Only rows not bound to a control, marked by -1, are taken, and the comparison covers the 11
    // letters of the keyword.
    if (row.nCtrlId[0] != -1 || std::strncmp(row.szKeyword, "CopiesRange", 11) != 0) continue;
    std::u16string format(platform::from_fixed(std::span<const char16_t>(row.szText)));
    // Limits of 1 and 999 then read "[1...999]".
    if (format.empty()) format = u"[%d...%d]";
    // The text is model data: only a format that takes the two numbers is used.
    if (auto text = platform::format(std::u16string_view(format), static_cast<int>(m.nCopiesMin),
                                     static_cast<int>(m.nCopiesMax)))
      SetDlgItemTextW(page, IDC_COPIES_RANGE, text->c_str());
  }
  // The medium combo with its label and the detail button exclude each other: the model decides
  // which of them remains visible.
  if (m.fsMediaTypeDetail) {
    ShowWindow(GetDlgItem(page, IDC_MEDIA_LABEL), SW_HIDE);
    ShowWindow(GetDlgItem(page, IDC_TYPE), SW_HIDE);
  } else {
    ShowWindow(GetDlgItem(page, IDC_AUTO_PAPER_SETTING), SW_HIDE);
  }
  if (!m.fsPaperSourceTraySetting && !m.fsMediaTypeDetail) ShowWindow(GetDlgItem(page, IDC_MEDIA_INFO), SW_HIDE);
}

// ---- change handlers ----------------------------------------------------------

ChangeOptions change_options() {
  ChangeOptions options;
  options.enable_pass = enable_pass;
  return options;
}


void change_orientation(HWND page, int clicked) {
  // Runs a click on either radio button through the shared change cycle. The field has three
  // parts: read the value, store it from the controls, and put an old value back. The normalisers
  // run right after the store, so the constraint check sees a record that fits the new
  // orientation.
  OEMDEV* r = record_of(page);
  PageWorkData* w = work_of(page);
  if (!r) return;
  const BYTE kept = r->nOrientation;
  const ChangeField field{[r] { return static_cast<int64_t>(r->nOrientation); },
                          [page, r, kept] {
                            store_orientation(page, *r);
                            if (r->nOrientation != kept) {
                              run_normalisers(page, false);
                              InvalidateRect(page, nullptr, FALSE);
                            }
                            enable_pass(page);
                          },
                          [page, r](int64_t old) {
                            // The order matters: store_orientation reads the radio buttons, so
                            // they must show the old value before it publishes that value again.
                            r->nOrientation = static_cast<BYTE>(old);
                            show_orientation(page, *r);
                            store_orientation(page, *r);
                          }};
  ChangeOptions options;
  options.pPrevious = w ? &w->PreviewOverride.nOrientation : nullptr;
  options.on_changed = [page] { run_normalisers(page, false); };
  // The picture is drawn from the record and is redrawn here, when an undo has already put the
  // final orientation there.
  options.enable_pass = [](HWND p) {
    enable_pass(p);
    invalidate(p, IDC_ORIENTATION_PICTURE);
  };
  RunChangeCycle(page, kPageId, static_cast<WORD>(clicked), field, options);
}

void change_tray(HWND page) {
  OEMDEV* r = record_of(page);
  PageWorkData* w = work_of(page);
  if (!r) return;
  // Both values are kept because a change of tray can replace the medium as well.
  const int16_t kept_tray = r->nDefaultSource.get();
  const int16_t kept_media = r->nMediaType.get();
  const ChangeField field{[r] { return static_cast<int64_t>(r->nDefaultSource.get()); },
                          [page, r] {
                            if (!store_tray(page, *r)) return false;
                            const int32_t tray = r->nDefaultSource.get();
                            const int i = GetTrayInfoIndex(tray, *r);
                            if (per_tray_media() && tray != kTrayAuto && i >= 0 && i <= 9) {
                              // The record's medium follows the tray. If it stayed, the next
                              // write_tray_entry would put the former tray's medium into the new
                              // tray's entry.
                              r->nMediaType = r->PTInfoEach[i].nPaperType2;
                              select_value(page, IDC_TYPE, r->nMediaType.get());
                            }
                            return true;
                          },
                          [page, r, kept_media](int64_t old) {
                            r->nDefaultSource.set(static_cast<int16_t>(old));
                            // Whatever the old tray, its medium comes back with it: the next
                            // refresh would otherwise write the refused tray's medium into the old
                            // tray's entry.
                            r->nMediaType.set(kept_media);
                            select_value(page, IDC_TRAY, static_cast<int32_t>(old));
                            // Publishes the old tray again, reading the row selected just above,
                            // because the refused one has already gone to the DEVMODE and the
                            // host.
                            store_tray(page, *r);
                            show_media(page, *r);
                          }};
  ChangeOptions options;
  options.pPrevious = w ? &w->PreviewOverride.nDefaultSource : nullptr;
  // Once the change is reported, the chosen tray's own medium shows.
  options.enable_pass = [r, kept_tray](HWND p) {
    if (r->nDefaultSource.get() != kept_tray && per_tray_media()) {
      show_media(p, *r);
      if (const int j = GetTrayInfoIndex(r->nDefaultSource.get(), *r);
          r->nDefaultSource.get() != kTrayAuto && j >= 0 && j <= 9)
        r->nMediaType = r->PTInfoEach[j].nPaperType2;
    }
    enable_pass(p);
  };
  RunChangeCycle(page, kPageId, IDC_TRAY, field, options);
}

// A store through the change cycle (a failing store ends the handler).
template <class Get, class Set, class Store, class Show>
void change_value(HWND page, int id, Get get, Set set, Store store, Show show) {
  // The record is set before show runs, since the show functions read the record and not the old
  // value.
  OEMDEV* r = record_of(page);
  if (!r) return;
  const ChangeField field{[r, get] { return static_cast<int64_t>(get(*r)); },
                          [page, r, store] { return store(page, *r); },
                          [page, r, set, show](int64_t kept) {
                            set(*r, kept);
                            show(page, *r);
                          }};
  RunChangeCycle(page, kPageId, static_cast<WORD>(id), field, change_options());
}

// Does not use the plain change cycle because a declined constraint needs its own ending: the old
// number comes back and the focus stays on the edit. The undo publishes again, as store_copies has
// already sent out the new number.
void change_copies(HWND page) {
  OEMDEV* r = record_of(page);
  if (!r) return;
  // Refused as well as declined: the old number comes back.
  const ChangeField field{[r] { return static_cast<int64_t>(r->nCopies.get()); },
                          [page, r] { return store_copies(page, *r); },
                          [page, r](int64_t kept) {
                            r->nCopies.set(static_cast<uint16_t>(kept));
                            show_copies(page, *r);
                            publish_copies(page, *r);
                          }};
  const ChangeOutcome done = Page_StoreAndCheck(page, kPageId, IDC_COPIES, field, change_options());
  if (!done.stored) return;
  // Declined: the focus stays on the number.
  if (done.result == kConstraintsDeclined) {
    Page_RefuseLeave(page, IDC_COPIES);
    return;
  }
  Page_EndChange(page, kPageId, done.changed, change_options());
}

bool enter_toggle_allows(HWND page, bool BasicPageState::*which) {
  // Without Enter held down the toggle is neither read nor changed.
  if (!(GetKeyState(VK_RETURN) & 0x8000)) return true;
  BasicPageState* state = basic_state(page);
  if (!state) return true;
  bool& toggle = state->*which;
  const bool was = toggle;
  toggle = !toggle;
  // While Enter is down the answers alternate: the first call turns false into true and allows the
  // dialog, the next turns it back and refuses, the third allows again. One Enter that leads to
  // two notices thus opens the dialog once. Each dialog has its own toggle in the page state.
  return !was;
}

// Whether the record keeps a secure-print password. Only its emptiness is
// needed, so the deciphered text stays in this one wiped buffer and is never
// widened into a second copy.
bool secure_password_stored(HWND page, const OEMDEV& r) {
  constexpr size_t kField = sizeof r.byJobPassword;
  const int stored = r.wJobPasswordLen.get();
  if (stored <= 0) return false;
  platform::SecretBytes plain(kField);
  // The deciphering works in place on this copy, so the record's field keeps its enciphered bytes.
  std::memcpy(plain.data(), r.byJobPassword, kField);
  const DWORD got = DecryptUIPassword(Sheet_GetPrinter(page_sheet(page)), plain.data(),
                                      std::min<DWORD>(static_cast<DWORD>(stored), kField), static_cast<DWORD>(kField));
  // A deciphered text that starts with a zero byte is an empty password and counts as none.
  return got > 0 && plain.data()[0] != 0;
}

// Stores the method through the constraint check and, for a secured job without a password, opens
// the user setting dialog to get one. Closing that dialog without OK returns to the earlier
// method. If a password is stored, or the Enter toggle refuses, the method stays and no dialog
// opens.
void change_output_method(HWND page) {
  OEMDEV* r = record_of(page);
  if (!r) return;
  const BYTE kept = r->nOutputMethod;
  const ChangeField field{[r] { return static_cast<int64_t>(r->nOutputMethod); },
                          [page, r] { return store_output_method(page, *r); },
                          [page, r](int64_t old) {
                            r->nOutputMethod = static_cast<BYTE>(old);
                            select_value(page, IDC_OUTPUT_METHOD, r->nOutputMethod);
                          }};
  if (!Page_StoreAndCheck(page, kPageId, IDC_OUTPUT_METHOD, field, change_options()).stored) return;
  hint_panel::DispHintControl(page, page_sheet(page), kPageId);
  if (r->nOutputMethod == kSecuredJob) {
    if (!secure_password_stored(page, *r) && enter_toggle_allows(page, &BasicPageState::enter_output_method)) {
      PageWorkData* w = work_of(page);
      // Tells the dialog it was opened for a secured job; the bits are cleared again once it has
      // closed, so a later opening does not start in this mode.
      if (w) w->dwDialogMode = (w->dwDialogMode & ~kDialogModeUserSetting) | kDialogModeSecuredJob;
      const INT_PTR result = OpenPageDialog(page, kUserSettingDialog);
      if (w) w->dwDialogMode &= ~kDialogModeUserSetting;
      if (result == IDOK) {
        Page_MarkChanged(page, true);
      } else {
        r->nOutputMethod = kept;
        select_value(page, IDC_OUTPUT_METHOD, kept);
      }
    }
  }
  // Compares with the method at the start and not with the result of the store, so a cancelled
  // dialog counts as no change.
  Page_EndChange(page, kPageId, r->nOutputMethod != kept, change_options());
}

void change_paper(HWND page, bool output) {
  // Handles both paper combos; the references below pick the fields of one or the other. The steps
  // are: remember the old state, take the choice, open the custom size dialog for the user size,
  // store, check the constraints, and undo or finish. The dialog can change the user sizes
  // themselves, so the paper id alone is not enough for an undo.
  OEMDEV* r = record_of(page);
  PageWorkData* w = work_of(page);
  if (!r) return;
  const int id = output ? IDC_OUT_PAPER : IDC_PAPER;
  Le<int16_t>& field = output ? r->nOutPaperSize : r->nPaperSize;
  ShortSize& mm = output ? r->sizOutUserDefPaperMM : r->sizInUserDefPaperMM;
  DwordSize& in = output ? r->sizOutUserDefPaperIN : r->sizInUserDefPaperIN;
  const int16_t kept = field.get();
  const ShortSize kept_mm = mm;
  const DwordSize kept_in = in;
  PreviewOverride* slot = w ? (output ? &w->PreviewOverride.nOutPaperSize : &w->PreviewOverride.nPaperSize) : nullptr;
  // Keeps the old paper in the preview override while the change is still open. Each way out of
  // this function has to clear it again.
  if (slot) *slot = {1, kept};
  auto restore = [&] {
    field.set(kept);
    mm = kept_mm;
    in = kept_in;
  };
  const int32_t c = selected_paper(page, id);
  if (c < 0) {
    if (slot) *slot = {0, 0};
    return;
  }
  field.set(static_cast<int16_t>(c));
  bool opened = false;
  bool skip_check = false;
  if (c == kPaperUserSize) {
    const PaperListRow* entry = find_paper(output ? out_list(page) : in_list(page), kPaperUserSize);
    // A user size that is flagged and refused by the constraints goes back at once, without
    // opening the dialog; storing and checking are skipped too.
    if (entry && entry->item.head.dwFlags &&
        Page_ConstraintPass(page, kPageId, static_cast<WORD>(id)) == kConstraintsRefused) {
      restore();
      select_value(page, id, kept);
      skip_check = true;
    } else if (enter_toggle_allows(page, output ? &BasicPageState::enter_out_paper : &BasicPageState::enter_paper)) {
      if (w) w->dwDialogMode = (w->dwDialogMode & ~kDialogModeCustomPaper) | (output ? 0x02u : 0u);
      if (OpenPageDialog(page, kCustomPaperDialog) == IDOK) {
        Page_MarkChanged(page, true);
        opened = true;
      } else {
        field.set(kept);
        select_value(page, id, kept);
      }
    }
  } else if (!output && c == kept) {
    if (slot) *slot = {0, 0};
    return;
  }
  if (!skip_check) {
    if (output) {
      store_out_paper(page, *r);
      show_fitted_zoom(page, *r, false);
    } else if (field.get() != kept || c != kPaperUserSize) {
      if (!store_paper(page, *r)) {
        if (slot) *slot = {0, 0};
        return;
      }
    }
    const int result = Page_ConstraintPass(page, kPageId, static_cast<WORD>(id));
    if (ConstraintsUndo(result)) {
      restore();
      // After the custom size dialog more than the combo may be out of date, so the whole page is
      // rebuilt; otherwise selecting the old row is enough.
      if (opened) {
        refresh(page, false);
      } else {
        select_value(page, id, kept);
      }
      // The output branch reads the combo, which by now shows the old row again; the other branch
      // needs only the restored record.
      output ? store_out_paper(page, *r) : (update_dimensions(page, *r), true);
    } else if (result == kConstraintsAccepted && opened) {
      auto recompute = [](int16_t mm_value, Le<uint32_t>& inch) {
        if (uiproc_model().bFigureTypeMFP) {
          const int64_t i = inch.get();
          // Adding 127, half of 254, rounds to the nearest: 2100 becomes 8268. A stored inch value
          // that already converts back to the same metric value is kept, so the user's own figure
          // is not replaced: 8267 also gives 2100 and stays.
          if ((i * 254 + 500) / 1000 != mm_value) inch.set(static_cast<uint32_t>((mm_value * 1000 + 127) / 254));
        } else {
          // Here the inch value is ten times coarser, so 2100 becomes 827, and it is always
          // rewritten.
          inch.set(static_cast<uint32_t>((mm_value * 100 + 127) / 254));
        }
      };
      recompute(mm.cx.get(), in.cx);
      recompute(mm.cy.get(), in.cy);
    }
  }
  if (slot) *slot = {0, 0};
  ChangeOptions options;
  options.on_changed = [page, output] {
    if (!output) run_normalisers(page, false);
  };
  options.enable_pass = [r](HWND p) {
    // A new paper or an undo can change the fitting zoom, so it is brought up to date before the
    // controls are enabled.
    show_fitted_zoom(p, *r, true);
    enable_pass(p);
  };
  Page_EndChange(page, kPageId, field.get() != kept, options);
}

void change_zoom_mode(HWND page, int clicked) {
  OEMDEV* r = record_of(page);
  if (!r) return;
  // Either radio button leads here, and the automatic one alone decides the value, so a click on
  // manual stores 0.
  const ChangeField field{[r] { return static_cast<int64_t>(r->bScaleAuto); },
                          [page, r] { r->bScaleAuto = checked(page, IDC_ZOOM_AUTO) ? 1 : 0; },
                          [page, r](int64_t kept) {
                            r->bScaleAuto = static_cast<BYTE>(kept);
                            show_zoom(page, *r);
                          }};
  ChangeOptions options;
  options.enable_pass = [r](HWND p) {
    // Does nothing for manual zoom; after a switch to automatic it puts the fitting number into
    // the edit, from where it reaches the record.
    show_fitted_zoom(p, *r, false);
    enable_pass(p);
  };
  RunChangeCycle(page, kPageId, static_cast<WORD>(clicked), field, options);
}

// The manual zoom cannot stay with booklet or poster printing: after the
// user's consent those go first. False when the user keeps the automatic zoom.
bool manual_zoom_allowed(HWND page) {
  const SheetHandle sheet = page_sheet(page);
  OEMDEV* r = Sheet_GetOEMDev(sheet);
  if (!r) return false;
  const ModelInfo& m = uiproc_model();
  // Booklet means duplex values 3 and 4, poster means N-up values 7, 8 and 9 with N-up on; each
  // counts only if the model has the feature.
  const bool booklet = (r->nDuplex == 3 || r->nDuplex == 4) && m.fsBookletPrint;
  const bool poster = r->bNup && (r->nNup == 7 || r->nNup == 8 || r->nNup == 9) && m.fsPoster;
  if (!booklet && !poster) return true;
  const DevOption* d = Sheet_GetDevOption(sheet);
  // With constraint messages switched off the question is left out and the change goes ahead as if
  // the answer were yes. If both apply, the question is the one for the booklet.
  if (d && d->DisplayConstMsg.get() != 0) {
    if (MsgStrBox(page, 0, 1, booklet ? 72 : 73, MB_YESNO | MB_ICONQUESTION, 0, 0) != IDYES) {
      // The click has already moved the mark to manual, so a refusal has to set both buttons back.
      check(page, IDC_ZOOM_AUTO, true);
      check(page, IDC_ZOOM_MANUAL, false);
      SetFocus(GetDlgItem(page, IDC_ZOOM_AUTO));
      return false;
    }
  }
  if (booklet) {
    // One-sided printing is written to the record, the DEVMODE and the host's item, so that none
    // of them still asks for a booklet.
    r->nDuplex = 1;
    if (DEVMODEW* dm = Sheet_GetPublicDM(sheet)) dm->dmDuplex = 1;
    char16_t text[64] = {};
    LoadStringW(imageres_module(), 9015, text, static_cast<int>(std::size(text)));
    UpdateCoreOptItemByParam(sheet, DMPUB_DUPLEX, text);
  }
  if (poster && LayoutPrePosterNup(sheet) != -1) r->bNup = 0;
  return true;
}

// Runs for each change of the edit's text, including the fitted zoom the page writes there itself.
// Constraints are not checked here but in leave_zoom_edit, once the number is complete.
void change_zoom_edit(HWND page) {
  OEMDEV* r = record_of(page);
  if (!r) return;
  const int16_t kept = r->nScale.get();
  if (!store_zoom(page, *r)) return;
  if (r->nScale.get() != kept) Page_MarkChanged(page, true);
  enable_pass(page);
  InvalidateRect(page, nullptr, FALSE);
}

void leave_zoom_edit(HWND page) {
  // If the constraints undo the zoom, the focus returns to the edit; otherwise the hints are
  // brought up to date.
  const int result = Page_ConstraintPass(page, kPageId, IDC_ZOOM_EDIT);
  if (ConstraintsUndo(result)) {
    SetFocus(GetDlgItem(page, IDC_ZOOM_EDIT));
    SetWindowLongPtrW(page, DWLP_MSGRESULT, 1);
    return;
  }
  hint_panel::DispHintControl(page, page_sheet(page), kPageId);
}

// ---- validation ---------------------------------------------------------------

INT_PTR validate(HWND page, OEMDEV& r) {
  // Stores every setting from the controls again and stops at the first refusal, naming the
  // control that should get the focus. Combos the user cannot change are skipped, so a disabled
  // one cannot hold the user on the page. Settings stored before a refusal remain in the record.
  if (UserCanChange(GetDlgItem(page, IDC_PAPER)) && !store_paper(page, r)) return Page_RefuseLeave(page, IDC_PAPER);
  if (UserCanChange(GetDlgItem(page, IDC_OUT_PAPER)) && !store_out_paper(page, r))
    return Page_RefuseLeave(page, IDC_OUT_PAPER);
  r.bScaleAuto = checked(page, IDC_ZOOM_AUTO) ? 1 : 0;
  if (!store_zoom(page, r)) return Page_RefuseLeave(page, IDC_ZOOM_EDIT);
  store_orientation(page, r);
  // The medium goes before the tray because store_media may write the entry of the tray the record
  // names at that moment.
  if (!uiproc_model().fsMediaTypeDetail && UserCanChange(GetDlgItem(page, IDC_TYPE)) && !store_media(page, r))
    return Page_RefuseLeave(page, IDC_TYPE);
  if (UserCanChange(GetDlgItem(page, IDC_TRAY)) && !store_tray(page, r)) return Page_RefuseLeave(page, IDC_TRAY);
  if (!store_copies(page, r)) return Page_RefuseLeave(page, IDC_COPIES);
  if (!store_collate(page, r)) {
    // No control is named here: store_collate has already restored the tick, and the page only has
    // to refuse to be left.
    SetWindowLongPtrW(page, DWLP_MSGRESULT, 1);
    return 1;
  }
  // A stored output method the combo has no row for selects nothing: the
  // record keeps it and the page can still be left.
  if (UserCanChange(GetDlgItem(page, IDC_OUTPUT_METHOD))) store_output_method(page, r);
  r.bPaperOption1 = checked(page, IDC_PAPER_OPTION1) ? 1 : 0;
  r.bPaperOption2 = checked(page, kPaperOption2) ? 1 : 0;
  // Not every template has this control, and reading a missing one as unticked would clear the
  // stored value.
  if (GetDlgItem(page, kFullBleed)) r.nFullBleed.set(checked(page, kFullBleed) ? 1 : 0);
  return 0;
}

INT_PTR leave(HWND page) {
  OEMDEV* r = record_of(page);
  PageWorkData* w = work_of(page);
  if (!r) return 0;
  // Turns on the range checks of store_zoom and store_copies for this call only. It must be off
  // again afterwards, or every key typed in those edits could bring up a range message.
  if (w) w->bBasicValidating = 1;
  const INT_PTR result = validate(page, *r);
  if (w) w->bBasicValidating = 0;
  return result;
}

void apply(HWND page) {
  // The sizes are recomputed before the host is told to apply, so that it receives the ones
  // belonging to the current papers.
  if (OEMDEV* r = record_of(page)) update_dimensions(page, *r);
  NotifyCoreApplyNow(page_sheet(page), nullptr);
}

// ---- restore defaults ---------------------------------------------------------

void restore_defaults(HWND page) {
  // Copies the defaults field by field and updates only the controls whose field differed. For the
  // papers the order is record, combo, store, as the stores read the combo. The sheet is marked
  // once at the end, if a field or the final zoom is different.
  SetFocus(GetDlgItem(page, IDC_DEFAULT));
  const SheetHandle sheet = page_sheet(page);
  OEMDEV* r = Sheet_GetOEMDev(sheet);
  const OEMDEV* d = Sheet_GetDefaultOEMDev(sheet);
  if (!r || !d) return;
  const int16_t scale_at_start = r->nScale.get();
  bool changed = false;
  // Compares and copies raw bytes, so it works for plain bytes and for the little-endian fields
  // alike. It returns true only if the field was different, which lets a control be updated in the
  // same statement.
  auto take = [&](auto& field, const auto& value) {
    if (std::memcmp(&field, &value, sizeof field) == 0) return false;
    std::memcpy(&field, &value, sizeof field);
    changed = true;
    return true;
  };
  if (take(r->nFullBleed, d->nFullBleed)) check(page, kFullBleed, r->nFullBleed.get() != 0);
  if (take(r->nPaperSize, d->nPaperSize)) {
    select_value(page, IDC_PAPER, r->nPaperSize.get());
    store_paper(page, *r);
  }
  if (take(r->nOutPaperSize, d->nOutPaperSize)) {
    select_value(page, IDC_OUT_PAPER, r->nOutPaperSize.get());
    store_out_paper(page, *r);
  }
  take(r->byUnitInUserDefPaper, d->byUnitInUserDefPaper);
  take(r->byUnitOutUserDefPaper, d->byUnitOutUserDefPaper);
  if (take(r->nDefaultSource, d->nDefaultSource)) select_value(page, IDC_TRAY, r->nDefaultSource.get());
  if (take(r->nMediaType, d->nMediaType)) show_media(page, *r);
  if (take(r->nCopies, d->nCopies) ||
      GetDlgItemInt(page, IDC_COPIES, nullptr, FALSE) != static_cast<UINT>(r->nCopies.get())) {
    show_copies(page, *r);
    changed = true;
  }
  if (take(r->bCollate, d->bCollate)) {
    check(page, IDC_COLLATE, r->bCollate != 0);
    invalidate(page, IDC_COLLATE_PICTURE);
  }
  if (take(r->bJobOffset, d->bJobOffset)) {
    check(page, IDC_JOB_OFFSET, r->bJobOffset != 0);
    invalidate(page, IDC_JOB_OFFSET_PICTURE);
  }
  if (take(r->nOrientation, d->nOrientation)) {
    show_orientation(page, *r);
    run_normalisers(page, false);
  }
  if (take(r->bScaleAuto, d->bScaleAuto)) show_zoom(page, *r);
  // The default zoom is taken only for manual zoom. For automatic zoom the fitting number is
  // worked out further down, after the papers have been restored.
  if (!r->bScaleAuto && take(r->nScale, d->nScale)) show_zoom(page, *r);
  const PageWorkData* w = Sheet_GetWorkData(sheet);
  const bool fixed =
      w && IsFixedSetting(std::as_bytes(std::span(w->FixSettingList)), "OutputMethod") != 0;
  // An output method on the sheet's fixed list is not reset to its default.
  if (!fixed && take(r->nOutputMethod, d->nOutputMethod)) select_value(page, IDC_OUTPUT_METHOD, r->nOutputMethod);
  if (take(r->bPaperOption1, d->bPaperOption1)) check(page, IDC_PAPER_OPTION1, r->bPaperOption1 != 0);
  if (take(r->bPaperOption2, d->bPaperOption2)) check(page, kPaperOption2, r->bPaperOption2 != 0);
  publish_copies(page, *r);
  if (changed) {
    Sheet_NormalizeStaplePosition(sheet);
    NormalizePunchPosition(uiproc_model_info(), *r);
    Page_ConstraintPass(page, kPageId);
    hint_panel::DispHintControl(page, sheet, kPageId);
  }
  if (r->bScaleAuto) {
    const int fit = CalcFitToPaperZoom(uiproc_model_info(), *r);
    if (fit > 0 && fit != r->nScale.get()) {
      r->nScale.set(static_cast<int16_t>(fit));
      show_zoom(page, *r);
    }
  }
  // Looks at the zoom separately because the fitted value is set without going through take.
  if (changed || r->nScale.get() != scale_at_start) Page_MarkChanged(page, true);
  enable_pass(page);
  InvalidateRect(page, nullptr, FALSE);
}

// ---- commands -------------------------------------------------------------------

void after_dialog_refresh(HWND page) {
  refresh(page, false);
  enable_pass(page);
}

// The middle-server login dialog on the sheet's copy of the answers; its
// 1 (OK) becomes IDOK for the caller.
INT_PTR middle_server_login(HWND page) {
  const SheetHandle sheet = page_sheet(page);
  const int shown = MSAuth_ShowLoginDialog(sheet, page, Sheet_GetOEMDev(sheet), Sheet_GetDevOption(sheet),
                                           Sheet_GetPrinter(sheet));
  return shown == 1 ? IDOK : IDCANCEL;
}

// Whether the device authenticates through the middle server: asked of the
// device when it can be reached, else taken from the printer's settings.
bool device_uses_middle_server(HWND page, bool by_settings) {
  const SheetHandle sheet = page_sheet(page);
  const HANDLE printer = Sheet_GetPrinter(sheet);
  const DevOption* d = Sheet_GetDevOption(sheet);
  // The flag is 2 while the device is being asked and goes back to 1 on the way out, whether or
  // not a session came about.
  SecReg_WriteUpdateFlag(printer, 2);
  char address[64] = {};
  GetDeviceAddress(printer, d, address);
  bool ms = by_settings;
  if (DCON_Session* session = DconStartupAndGetAuth(printer, address)) {
    // Type 4 stands for the middle server here, as in authenticate. If no session can be opened,
    // the value from the settings stays.
    ms = DconGetAuthType(session) == 4;
    DconCleanup(session);
  }
  SecReg_WriteUpdateFlag(printer, 1);
  // With automatic acquisition off, settings that name the middle server win over the device's
  // answer.
  if (d && d->AutoAcquisition.get() == 0 && by_settings) ms = true;
  return ms;
}

// Record and printer settings are cleared together, so that neither brings the old user type back.
void reset_user_type(OEMDEV& r, HANDLE printer) {
  r.byUserType = 0;
  SecReg_WriteUserType(printer, 0);
}

void authenticate(HWND page) {
  // Chooses between the middle-server login and the page's authentication dialog, after matching
  // the stored settings with what the device reports. The login is considered only for a model
  // with the interim setting and a sheet with device options; in all other cases the ordinary
  // dialog opens directly.
  const SheetHandle sheet = page_sheet(page);
  OEMDEV* r = Sheet_GetOEMDev(sheet);
  const DevOption* d = Sheet_GetDevOption(sheet);
  PageWorkData* w = Sheet_GetWorkData(sheet);
  const HANDLE printer = Sheet_GetPrinter(sheet);
  if (!r) return;
  bool login = false;
  if (uiproc_model().fsInterimAuthenticSetting && d) {
    const bool m = IsDevMiddleServerAuth(*d, uiproc_model_info(), uiproc_devoption_table());
    // Neither automatic acquisition nor the middle server is in use: the device is not asked, and
    // only a user type left over from type 4 is cleared.
    if (d->AutoAcquisition.get() == 0 && !m) {
      BYTE type = 0;
      if (SecReg_ReadAuthType(printer, &type) && type == 4) reset_user_type(*r, printer);
    } else {
      DWORD reset1 = 0;
      // Read before the device is asked and once more after it, since the difference shows whether
      // a reset took place in between.
      if (w) MSAuth_ReadResetFlag(printer, &reset1);
      const bool ms = device_uses_middle_server(page, m);
      login = ms;
      if (w) {
        BYTE t = 0;
        DWORD c = 0, r2 = 0, last = 0;
        SecReg_ReadAuthType(printer, &t);
        SecReg_ReadUpdateCount(printer, &c);
        MSAuth_ReadResetFlag(printer, &r2);
        // A flag going from 0 to 1 means the query itself renewed the settings; a flag that was
        // already 1 does not count.
        const bool renewed = reset1 == 0 && r2 == 1;
        // A new count or a renewal makes the sheet's copy out of date, so it is read again. Only
        // when the copy is current is the stored type compared with the device's answer.
        if (c != w->dwUpdateCount || renewed) {
          w->dwUpdateCount = c;
          SecReg_ReadInterimUI(printer, w->InterimUI);
        } else if ((ms && t != 4) || (!ms && t == 4)) {
          r->byUserType = 0;
          if (ms) SecReg_WriteAuthType(printer, 4);
          SecReg_WriteUserType(printer, 0);
        }
        SecReg_ReadLastUpdateCount(printer, &last);
        // Compares with the last count that was dealt with, so one update resets the user type
        // once and not at each click.
        if (last != c || renewed) {
          SecReg_WriteLastUpdateCount(printer, c);
          if (!ms)
            login = false;
          else
            reset_user_type(*r, printer);
        }
      }
    }
  }
  const INT_PTR result = login ? middle_server_login(page) : OpenPageDialog(page, kAuthenticationDialog);
  if (result == IDOK) {
    Page_MarkChanged(page, false);
    enable_pass(page);
  }
  InvalidateRect(page, nullptr, FALSE);
}

INT_PTR command(HWND page, WPARAM wparam, LPARAM) {
  // Routes the controls' notices by code first and by control second; 1 means handled and 0 lets
  // the caller go on. Nothing is handled without a record, so the cases below may use it freely.
  const int id = LOWORD(wparam);
  const WORD code = HIWORD(wparam);
  OEMDEV* r = record_of(page);
  if (!r) return 0;
  if (code == CBN_SELENDOK) {
    switch (id) {
      case IDC_PAPER: change_paper(page, false); return 1;
      case IDC_OUT_PAPER: change_paper(page, true); return 1;
      case IDC_TRAY: change_tray(page); return 1;
      case IDC_TYPE:
        change_value(
            page, IDC_TYPE, [](const OEMDEV& x) { return static_cast<int64_t>(x.nMediaType.get()); },
            [](OEMDEV& x, int64_t v) {
              // store_media may have written the new medium into the tray's entry as well, so the
              // undo has to cover both places.
              x.nMediaType.set(static_cast<int16_t>(v));
              if (per_tray_media()) write_tray_entry(x);
            },
            store_media,
            [](HWND p, const OEMDEV& x) {
              show_media(p, x);
              publish_media(p, x);
            });
        return 1;
      case IDC_OUTPUT_METHOD: change_output_method(page); return 1;
      default: return 0;
    }
  }
  if (code == EN_CHANGE) {
    if (const BasicPageState* state = basic_state(page);
        state && state->filling > 0 && (id == IDC_COPIES || id == IDC_ZOOM_EDIT))
      return 1;
    if (id == IDC_COPIES) {
      change_copies(page);
      return 1;
    }
    if (id == IDC_ZOOM_EDIT) {
      change_zoom_edit(page);
      return 1;
    }
    return 0;
  }
  if (code == EN_KILLFOCUS) {
    if (id == IDC_ZOOM_EDIT) leave_zoom_edit(page);
    return id == IDC_ZOOM_EDIT || id == IDC_COPIES ? 1 : 0;
  }
  if (code != BN_CLICKED) return 0;
  switch (id) {
    case IDC_COLLATE:
      change_value(
          page, IDC_COLLATE, [](const OEMDEV& x) { return static_cast<int64_t>(x.bCollate); },
          [page](OEMDEV& x, int64_t v) {
            x.bCollate = static_cast<BYTE>(v);
            publish_copies(page, x);
          },
          store_collate, [](HWND p, const OEMDEV& x) { check(p, IDC_COLLATE, x.bCollate != 0); });
      // The picture is drawn from the record's value, so it is redrawn after the cycle has settled
      // that value.
      invalidate(page, IDC_COLLATE_PICTURE);
      return 1;
    case IDC_JOB_OFFSET:
    case IDC_PAPER_OPTION1:
    case kPaperOption2: {
      // Refers into the record itself, so one set of functions serves all three check boxes. The
      // reference is needed only until change_value returns.
      BYTE& field = id == IDC_JOB_OFFSET      ? r->bJobOffset
                    : id == IDC_PAPER_OPTION1 ? r->bPaperOption1
                                              : r->bPaperOption2;
      change_value(
          page, id, [&field](const OEMDEV&) { return static_cast<int64_t>(field); },
          [&field](OEMDEV&, int64_t v) { field = static_cast<BYTE>(v); },
          [&field, id](HWND p, OEMDEV&) {
            field = checked(p, id) ? 1 : 0;
            return true;
          },
          [&field, id](HWND p, const OEMDEV&) { check(p, id, field != 0); });
      if (id == IDC_JOB_OFFSET) invalidate(page, IDC_JOB_OFFSET_PICTURE);
      return 1;
    }
    case kFullBleed:
      // Stored directly, without the constraint check the other check boxes go through.
      r->nFullBleed.set(checked(page, kFullBleed) ? 1 : 0);
      Page_MarkChanged(page, false);
      return 1;
    case IDC_PORTRAIT:
    case IDC_LANDSCAPE: change_orientation(page, id); return 1;
    case IDC_ZOOM_AUTO: change_zoom_mode(page, id); return 1;
    case IDC_ZOOM_MANUAL:
      // Booklet or poster printing has to be given up before the manual zoom is stored; if the
      // user refuses, the automatic zoom is already marked again.
      if (manual_zoom_allowed(page)) change_zoom_mode(page, id);
      return 1;
    case IDC_USER_SETTING: {
      if (Page_RunSettingsDialog(page, kUserSettingDialog) == IDOK) {}
      if (PageWorkData* w = work_of(page)) w->dwDialogMode &= ~kDialogModeUserSetting;
      enable_pass(page);
      InvalidateRect(page, nullptr, FALSE);
      return 1;
    }
    case IDC_PAPER_SETTING: {
      // The paper dialog works on the tray entries, so the current medium is put there first;
      // after OK the record takes back the medium of its tray.
      if (per_tray_media()) write_tray_entry(*r);
      if (OpenPageDialog(page, kPaperDialog) == IDOK) {
        if (!uiproc_model().fsMediaTypeDetail) {
          show_media(page, *r);
          const int i = GetTrayInfoIndex(r->nDefaultSource.get(), *r);
          if (r->nDefaultSource.get() != kTrayAuto && i >= 0 && i <= 9) r->nMediaType = r->PTInfoEach[i].nPaperType2;
        }
        Page_MarkChanged(page, true);
      }
      // Runs after a cancel as well, so the page shows the record as it stands, whatever the
      // dialog did.
      after_dialog_refresh(page);
      return 1;
    }
    case IDC_AUTO_PAPER_SETTING:
      Page_RunSettingsDialog(page, kAutoPaperDialog);
      after_dialog_refresh(page);
      return 1;
    case IDC_AUTHENTICATION: authenticate(page); return 1;
    case IDC_DEFAULT: restore_defaults(page); return 1;
    default: return 0;
  }
}

INT_PTR notify(HWND page, const NMHDR& hdr) {
  switch (hdr.code) {
    // Rebuilt at each activation, since other pages of the sheet work on the same record and may
    // have changed it meanwhile.
    case PSN_SETACTIVE: refresh(page, true); return 0;
    // A nonzero result, set by a refused check, keeps the sheet on this page.
    case PSN_KILLACTIVE: return leave(page);
    case PSN_APPLY: apply(page); return 0;
    default: return 0;
  }
}

// ---- drawing --------------------------------------------------------------------

// A picture: mask first, image over it, centred across the control and at
// its top.
void draw_picture(const DRAWITEMSTRUCT& item, int image_id, int mask_id) {
  HMODULE images = imageres_module();
  UniqueHBitmap image(static_cast<HBITMAP>(LoadImageW(images, MAKEINTRESOURCEW(image_id), IMAGE_BITMAP, 0, 0, 0)));
  if (!image.get()) return;
  UniqueHBitmap mask(static_cast<HBITMAP>(LoadImageW(images, MAKEINTRESOURCEW(mask_id), IMAGE_BITMAP, 0, 0, 0)));
  BITMAP info{};
  GetObjectW(image.get(), sizeof info, &info);
  // Centres the picture: one 32 wide in a control 100 wide starts 34 from the left edge.
  const int x = item.rcItem.left + (item.rcItem.right - item.rcItem.left - info.bmWidth) / 2;
  const int y = item.rcItem.top;
  // Declared after the bitmaps and so destroyed before them: a bitmap cannot be deleted while it
  // is still selected into a device context.
  UniqueMemDC memory(CreateCompatibleDC(item.hDC));
  if (mask.get()) {
    SelectObject(memory.get(), mask.get());
    // The mask blackens the picture's area and keeps the background elsewhere; the XOR below then
    // puts the image into the black area. The other order would cut the image away.
    BitBlt(item.hDC, x, y, info.bmWidth, info.bmHeight, memory.get(), 0, 0, SRCAND);
    SelectObject(memory.get(), image.get());
    BitBlt(item.hDC, x, y, info.bmWidth, info.bmHeight, memory.get(), 0, 0, SRCINVERT);
  } else {
    SelectObject(memory.get(), image.get());
    // Without a mask the image is combined by AND alone, so its white parts let the background
    // through.
    BitBlt(item.hDC, x, y, info.bmWidth, info.bmHeight, memory.get(), 0, 0, SRCAND);
  }
}

void draw_option_item(const DRAWITEMSTRUCT& item) {
  DrawOwnerItem(&item, [&] {
    FillItemBackground(&item);
    const auto* head = reinterpret_cast<const OptionHead*>(item.itemData);
    const std::u16string text = OwnerItemText(&item);
    // The icon appears only on rows that carry flags; the others are drawn with text alone.
    DrawItemIconText(&item, head && head->dwFlags ? head->wIconId : 0, text.c_str());
  });
}

void draw_output_method(const DRAWITEMSTRUCT& item) {
  DrawOwnerItem(&item, [&] {
    FillItemBackground(&item);
    const auto* head = reinterpret_cast<const OptionHead*>(item.itemData);
    const std::u16string text = OwnerItemText(&item);
    // The picture for value 0 and for a row without data. The number after each picture goes along
    // as its partner, so a secured job uses 769 and 770; flagged rows also get 779 and 780 laid
    // over.
    int image = 767;
    switch (head ? head->nValue : -1) {
      case 1: image = 771; break;
      case 2: image = 773; break;
      case 3: image = 769; break;
      case 4: image = 777; break;
      default: break;
    }
    const bool disabled = head && head->dwFlags;
    DrawItemBitmapOverlayText(&item, imageres_module(), image, image + 1, 0, text.c_str(), disabled ? 779 : 0,
                              disabled ? 780 : 0);
  });
}

// The original paper: icon and name of the sheet's list entry of the item's
// paper id (the user size's item is the model's row, not the entry).
void draw_paper_item(HWND page, const DRAWITEMSTRUCT& item) {
  DrawOwnerItem(&item, [&] {
    FillItemBackground(&item);
    const auto* head = reinterpret_cast<const OptionHead*>(item.itemData);
    // Looked up again by id for each drawing, because the flags and icon wanted here are those of
    // the sheet's list. Without an entry only the background is drawn.
    const PaperListRow* entry = head ? find_paper(in_list(page), head->nValue) : nullptr;
    if (!entry) return;
    const std::u16string text(platform::from_fixed(std::span<const char16_t>(entry->item.szDisplay)));
    DrawItemIconText(&item, entry->item.head.dwFlags ? entry->item.head.wIconId : 0, text.c_str());
  });
}

bool draw(HWND page, const DRAWITEMSTRUCT& item) {
  // The pictures follow the record and not the controls, which is why the handlers redraw them
  // after a change. True means the control belongs to this page, even if a missing record leaves
  // it undrawn.
  const OEMDEV* r = record_of(page);
  switch (static_cast<int>(item.CtlID)) {
    case IDC_PAPER: draw_paper_item(page, item); return true;
    case IDC_OUT_PAPER:
    case IDC_TRAY:
    case IDC_TYPE: draw_option_item(item); return true;
    case IDC_OUTPUT_METHOD: draw_output_method(item); return true;
    case IDC_ORIENTATION_PICTURE:
      if (r) r->nOrientation == 1 ? draw_picture(item, 192, 193) : draw_picture(item, 408, 409);
      return true;
    case IDC_OUT_PAPER_PICTURE: draw_picture(item, 431, 432); return true;
    case IDC_COLLATE_PICTURE:
      if (r) r->bCollate ? draw_picture(item, 194, 195) : draw_picture(item, 196, 197);
      return true;
    case IDC_JOB_OFFSET_PICTURE:
      if (r) r->bJobOffset ? draw_picture(item, 6073, 6074) : draw_picture(item, 6075, 6076);
      return true;
    default: return false;
  }
}

const PageSpec& spec() {
  // Built once, at the first call, and shared by all sheets, so it holds nothing that belongs to a
  // single page window.
  static const PageSpec s{
      .nPageId = kPageId,
      .nTemplateId = kPageId,
      .nLogoPage = 1,
      .bPaperListsFirst = false,
      .ReadOnly = kReadOnly,
      .Help = kHelp,
      .ItemHeights = kHeights,
      .ClipTest = kClipTest,
      .Hiding = kHiding,
      .nHelpContext = 1000,
      .pszClipTestName = u"Basic",
      .pTexts = ui_text::Property_1.data(),
  };
  return s;
}

}  // namespace

const PageSpec& basic_page_spec() { return spec(); }
// Lets code outside this page run the same pass after it has changed the record.
void BasicPageEnablePass(HWND page) { enable_pass(page); }

INT_PTR BasicPageProc(HWND page, UINT msg, WPARAM wparam, LPARAM lparam) {
  // The spine receives every message and calls back into init, command, notify and draw. What one
  // page window has to remember is kept in the sheet's page state and work data, so the shared
  // static table is enough.
  static const PageHandlers handlers{.init = init, .command = command, .notify = notify, .draw = draw};
  return RunPageSpine(spec(), handlers, page, msg, wparam, lparam);
}
