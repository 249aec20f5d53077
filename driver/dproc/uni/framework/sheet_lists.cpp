/*
 * Fills, writes back and frees the list slots in a sheet's PageWorkData. SheetLists_Load reads
 * into slots that are still null, so lists already being edited survive a second load;
 * SheetLists_Save writes the slots that are filled, and SheetLists_Release empties them. Functions
 * taking a sheet resolve it through parts_of and do nothing for a stand-by context. Lists kept per
 * user also need the names from names_of, while profiles and credentials go by the printer handle
 * alone. The form slot is an untyped pointer whose real type follows SheetLists_HostForms, so that
 * answer must stay the same from load to release.
 */
#include "sheet_lists.h"

#include "core_items.h"
#include "easyset_store.h"
#include "list_positions.h"
#include "per_page_defaults.h"
#include "printer_queries.h"
#include "printer_profiles.h"
#include "profile_lists.h"
#include "sheet_device_data.h"
#include "sheet_objects.h"
#include "sheet_rules.h"
#include "text_utilities.h"
#include "uiproc_tables.h"
#include "watermark_lists.h"

#include <common/credentials/credential_store.h>
#include <common/devicelogin/device_login_messages.h>
#include <common/host/user_key.h>
#include <common/records/record_text.h>

#include <platform/spooler.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

bool (*g_connection_check)(HANDLE printer) = nullptr;

bool is_connection(HANDLE printer) {
  return g_connection_check ? g_connection_check(printer) : IsConnectedPrinter(printer);
}

}  // namespace

bool SheetLists_IsConnection(HANDLE printer) { return is_connection(printer); }

namespace {

// The names the per-user lists of the sheet's printer are stored under.
constexpr DWORD kNameChars = 1024;

// Both names must be found for ok to be true. While it is false the per-user lists are neither
// read nor written, so a failed look-up cannot replace stored lists with empty ones.
struct PrinterNames {
  char16_t printer[kNameChars] = {};
  char16_t driver[260] = {};
  bool ok = false;
};

PrinterNames names_of(HANDLE printer) {
  PrinterNames n;
  n.ok = printer && GetPrinterNameByHandle(printer, n.printer, kNameChars) &&
         GetDriverNameByHandle(printer, n.driver);
  return n;
}

// The sheet's work data with its printer, or nothing for the stand-by
// context or no sheet.
struct SheetParts {
  PageWorkData* work = nullptr;
  HANDLE printer = nullptr;
  OEMDEV* record = nullptr;
};

// Callers test work first: null means there is nothing to act on. Printer and record may be null
// even when work is set, and INVALID_HANDLE_VALUE becomes null here so that later code needs a
// single test.
SheetParts parts_of(SheetHandle sheet) {
  SheetParts p;
  if (!sheet || Sheet_IsStandby(sheet)) return p;
  p.work = Sheet_GetWorkData(sheet);
  p.printer = Sheet_GetPrinter(sheet);
  p.record = Sheet_GetOEMDev(sheet);
  if (p.printer == INVALID_HANDLE_VALUE) p.printer = nullptr;
  return p;
}

// Copies at most capacity records into a new buffer of capacity records;
// each watermark passes the font check. False when memory runs out.
bool fill_watermarks(const std::vector<WMInfo>& read, DWORD capacity, WMInfo*& rows, DWORD& count) {
  // Made at full capacity however few rows were read. With capacity 30, 35 rows read give a count
  // of 30; no rows read give a buffer with count 0, which is still not null, so the next load does
  // not read again.
  HeldRows<WMInfo> buffer = make_held_rows<WMInfo>(capacity);
  if (!buffer) return false;
  const DWORD n = static_cast<DWORD>(std::min<size_t>(read.size(), capacity));
  for (DWORD i = 0; i < n; ++i) {
    buffer[i] = read[i];
    CheckWatermarkFont(&buffer[i]);
  }
  // Slot and count change only once the buffer exists; when memory runs out the slot stays null
  // and the next load tries again.
  hold_rows(rows, std::move(buffer));
  count = n;
  return true;
}

// The switch goes off only for operation 1. With operation 0 or 2 it stays as it was, while
// bOverlay is cleared in every case.
void clear_overlay(OEMDEV* record) {
  record->bOverlay = 0;
  if (record->bOverlay_Switch && record->nOverlay_Switch_op == 1) record->bOverlay_Switch = 0;
}

// A list that is empty or cannot be opened turns the record's overlay off, because there is no
// form left for it to use; missing printer names count as a list that cannot be opened. Ownership
// passes to the untyped slot through release(). A null result leaves the slot empty, so the next
// load tries again.
void load_forms(SheetHandle sheet, const SheetParts& p, const PrinterNames& names) {
  PageWorkData& work = *p.work;
  if (work.pFormList) return;
  const LPCWSTR maker = maker_name().data();
  if (SheetLists_HostForms()) {
    HostFormListPtr list = names.ok ? OpenHostFormList(maker, names.printer, names.driver) : nullptr;
    if ((!list || list->nodes.empty()) && p.record && p.record->bOverlay) clear_overlay(p.record);
    work.pFormList = list.release();
    return;
  }
  DevFormListPtr list = names.ok ? OpenDevFormList(maker, names.printer, names.driver) : nullptr;
  if ((!list || list->nodes.empty()) && p.record && p.record->bOverlay) {
    // Device forms also wipe the stored overlay file name, so the record does not go on naming a
    // form the list lacks, and then announce the change; the host branch above makes no such call.
    p.record->bOverlay = 0;
    std::memset(p.record->szOvlFname_PS, 0, sizeof p.record->szOvlFname_PS);
    NotifyCoreApplyNow(sheet, nullptr);
  }
  work.pFormList = list.release();
}

// The reader's return value is not looked at: rows left null mean nothing was read, and the slot
// stays null for the next load. The count is capped at kProfileListRows, the same limit
// SheetLists_Save applies when writing.
void load_profiles(HANDLE printer, PrnProfileInfo*& rows, DWORD& count,
                   LONG (*reader)(HANDLE, ProfileRows&, DWORD&)) {
  if (rows) return;
  ProfileRows read;
  DWORD n = 0;
  reader(printer, read, n);
  if (!read) return;
  hold_rows(rows, std::move(read));
  count = std::min(n, kProfileListRows);
}

// The fixed-setting list as the printer holds it; a value of another size is
// no list.
void load_fix_settings(HANDLE printer, PageWorkData& work) {
  std::memset(work.FixSettingList, 0, sizeof work.FixSettingList);
  if (!printer) return;
  DWORD type = 0, needed = 0;
  if (GetPrinterDataW(printer, u"DD-FixSetting", &type, work.FixSettingList, sizeof work.FixSettingList,
                      &needed) != ERROR_SUCCESS)
    return;
  // A longer value already failed the call above with ERROR_MORE_DATA, but a shorter one succeeds,
  // so its size is compared here. Clearing the first DWORD marks the array as holding no list.
  if (needed != sizeof work.FixSettingList) std::memset(work.FixSettingList, 0, sizeof(DWORD));
}

// The cast must match the kind of list load_forms stored, which is why both ask
// SheetLists_HostForms.
size_t form_count(const PageWorkData& work) {
  if (!work.pFormList) return 0;
  return SheetLists_HostForms() ? static_cast<const HostFormList*>(work.pFormList)->nodes.size()
                                : static_cast<const DevFormList*>(work.pFormList)->nodes.size();
}

}  // namespace

// Without model information the overlay dialog type is taken as 1.
bool SheetLists_HostForms() {
  const ModelInfo* model = uiproc_model_info();
  return host_form_type(model ? model->fsOverlay_DlgType : 1);
}

// Also null when the model uses the other kind of list, so a caller can try this one and then
// Sheet_DevFormList, as SheetLists_ReplaceForms does.
HostFormList* Sheet_HostFormList(SheetHandle sheet) {
  const SheetParts p = parts_of(sheet);
  return p.work && SheetLists_HostForms() ? static_cast<HostFormList*>(p.work->pFormList) : nullptr;
}

DevFormList* Sheet_DevFormList(SheetHandle sheet) {
  const SheetParts p = parts_of(sheet);
  return p.work && !SheetLists_HostForms() ? static_cast<DevFormList*>(p.work->pFormList) : nullptr;
}

// Lists are numbered from 1 but slots from 0: n = 1 reads slot 0, n = 10 reads slot 9, and 0 or 11
// gives null.
InterSheetListRec* Sheet_InterSheetList(SheetHandle sheet, int n) {
  const SheetParts p = parts_of(sheet);
  if (!p.work || n < 1 || n > static_cast<int>(kSheetInterSheetLists)) return nullptr;
  return inter_sheet_list(*p.work, static_cast<size_t>(n - 1));
}

void SheetLists_Load(SheetHandle sheet) {
  const SheetParts p = parts_of(sheet);
  if (!p.work) return;
  PageWorkData& work = *p.work;
  const PrinterNames names = names_of(p.printer);

  load_forms(sheet, p, names);

  if (!work.pPublicWmk) fill_watermarks(ReadPrinterWMarkList(p.printer), kSheetSharedWatermarks, work.pPublicWmk,
                                        work.cPublicWmk);
  // Without names an empty vector goes in, so the slot still gets a buffer with count 0.
  if (!work.pPrivateWmk)
    fill_watermarks(names.ok ? ReadUserWMarkList(names.printer, names.driver) : std::vector<WMInfo>(),
                    kSheetPrivateWatermarks, work.pPrivateWmk, work.cPrivateWmk);
  // This comes after both watermark lists because ReadWMarkOrderList is given them. A list whose
  // buffer could not be made goes in as an empty span.
  if (!work.pWmkOrder) {
    const std::span<const WMInfo> shared(work.pPublicWmk, work.pPublicWmk ? work.cPublicWmk : 0);
    const std::span<const WMInfo> own(work.pPrivateWmk, work.pPrivateWmk ? work.cPrivateWmk : 0);
    const std::vector<WMOrder> order =
        names.ok ? ReadWMarkOrderList(names.printer, names.driver, shared, own) : std::vector<WMOrder>();
    if (HeldRows<WMOrder> rows = make_held_rows<WMOrder>(kSheetWatermarkOrderRows)) {
      const DWORD n = static_cast<DWORD>(std::min<size_t>(order.size(), kSheetWatermarkOrderRows));
      std::copy_n(order.begin(), n, rows.get());
      hold_rows(work.pWmkOrder, std::move(rows));
      work.cWmkOrder = n;
    }
  }

  for (size_t i = 0; i < kSheetInterSheetLists; ++i) {
    if (work.pInterSheet[i] || !names.ok) continue;
    std::unique_ptr<InterSheetListRec> list = ReadInterSheetList(names.printer, names.driver, static_cast<int>(i + 1));
    if (list) InitPerPageListItem(list.get(), static_cast<int>(i + 1));
    work.pInterSheet[i] = list.release();
  }

  if (p.printer) {
    load_profiles(p.printer, work.pRgbProfiles, work.cRgbProfiles, ReadRGBSourceProfList);
    load_profiles(p.printer, work.pSimProfiles, work.cSimProfiles, ReadSimulationProfList);
    load_profiles(p.printer, work.pDestProfiles, work.cDestProfiles, ReadDestinationProfList);
  }

  // Credentials are read into the record once per sheet; reading them on a later load would
  // overwrite what was edited in the meantime.
  if (!work.bCredLoaded && p.record) {
    SecReg_LoadToDevMode(p.printer, p.record);
    work.bCredLoaded = 1;
  }
  SheetLists_CopyInterimOnce(sheet);
  // Kept for SheetLists_Save, which compares it with the count stored then. A count of 0 stops
  // that function from writing the interim answers.
  DWORD update_count = 0;
  SecReg_ReadUpdateCount(p.printer, &update_count);
  work.dwUpdateCount = update_count;
  load_fix_settings(p.printer, work);
}

void SheetLists_CopyInterimOnce(SheetHandle sheet) {
  const SheetParts p = parts_of(sheet);
  if (!p.work || p.work->bInterimCopied) return;
  const ModelInfo* model = uiproc_model_info();
  if (model && model->fsInterimAuthenticSetting && SecReg_ReadInterimUI(p.printer, p.work->InterimUI))
    SecReg_WriteInterimUITmp(p.printer, p.work->InterimUI);
  // Set even when the model keeps no answers or the read failed, so a sheet makes a single
  // attempt. Copying again later would overwrite temporary answers changed since.
  p.work->bInterimCopied = 1;
}

// Null slots are skipped, so a list that was never loaded does not wipe the stored one. The counts
// of watermarks, order rows and profiles are capped at their row limits before a span is built
// from them, so a count that is too large does not read past the buffer.
void SheetLists_Save(SheetHandle sheet) {
  const SheetParts p = parts_of(sheet);
  if (!p.work) return;
  PageWorkData& work = *p.work;
  const PrinterNames names = names_of(p.printer);
  const ModelInfo* model = uiproc_model_info();

  if (work.pFormList) {
    if (SheetLists_HostForms())
      SaveHostFormList(static_cast<HostFormList*>(work.pFormList));
    else
      SaveDevFormList(static_cast<DevFormList*>(work.pFormList));
  }
  if (names.ok) {
    // An application's document on a printer connection must not rewrite
    // the server's shared list.
    if (work.pPublicWmk && !(Sheet_IsAppDocument(sheet) && is_connection(p.printer)))
      WritePrinterWMarkList(names.printer, {work.pPublicWmk, std::min(work.cPublicWmk, kSheetSharedWatermarks)});
    if (work.pPrivateWmk)
      WriteUserWMarkList(names.printer, names.driver,
                         {work.pPrivateWmk, std::min(work.cPrivateWmk, kSheetPrivateWatermarks)});
    if (work.pWmkOrder)
      WriteWMarkOrderList(names.printer, names.driver,
                          {work.pWmkOrder, std::min(work.cWmkOrder, kSheetWatermarkOrderRows)});
    for (size_t i = 0; i < kSheetInterSheetLists; ++i)
      if (work.pInterSheet[i])
        WriteInterSheetList(names.printer, names.driver, static_cast<int>(i + 1), inter_sheet_list(work, i));
  }
  if (p.printer) {
    if (work.pRgbProfiles)
      WriteRGBSourceProfList(p.printer, {work.pRgbProfiles, std::min(work.cRgbProfiles, kProfileListRows)});
    if (work.pSimProfiles)
      WriteSimulationProfList(p.printer, {work.pSimProfiles, std::min(work.cSimProfiles, kProfileListRows)});
    if (work.pDestProfiles)
      WriteDestinationProfList(p.printer, {work.pDestProfiles, std::min(work.cDestProfiles, kProfileListRows)});
  }
  if (p.record) SecReg_SaveFromDevMode(p.printer, p.record);
  const DevOption* option = Sheet_GetDevOption(sheet);
  if (model && model->fsInterimAuthenticSetting && option &&
      IsDevMiddleServerAuth(*option, model, uiproc_devoption_table())) {
    // The interim answers go back only while the stored count is not 0 and equals the one seen at
    // load. Loaded 5 and stored 5 writes both copies; loaded 5 and stored 6 means the count moved
    // on after the load, and the stored answers are left alone.
    DWORD stored = 0;
    if (SecReg_ReadUpdateCount(p.printer, &stored) && stored != 0 && stored == work.dwUpdateCount) {
      SecReg_WriteInterimUI(p.printer, work.InterimUI);
      SecReg_WriteInterimUITmp(p.printer, work.InterimUI);
    }
  }
}

void SheetLists_Release(SheetHandle sheet) {
  const SheetParts p = parts_of(sheet);
  if (!p.work) return;
  PageWorkData& work = *p.work;
  if (EasySetList* list = take_held<EasySetList>(work.pEasySetList)) EasySet_DestroyList(list);
  if (work.pFormList) {
    // The raw pointer is wrapped in the owner type its closing function takes. The choice must
    // agree with load_forms, or an object would be destroyed as the wrong type.
    if (SheetLists_HostForms())
      CloseHostFormList(HostFormListPtr(static_cast<HostFormList*>(work.pFormList)));
    else
      CloseDevFormList(DevFormListPtr(static_cast<DevFormList*>(work.pFormList)));
    // Cleared by hand because the temporary owner knows nothing of the slot; otherwise a second
    // release would close the same list again.
    work.pFormList = nullptr;
  }
  free_held_rows(work.pPublicWmk, work.cPublicWmk);
  free_held_rows(work.pPrivateWmk, work.cPrivateWmk);
  free_held_rows(work.pWmkOrder, work.cWmkOrder);
  for (void*& slot : work.pInterSheet) {
    std::unique_ptr<InterSheetListRec> list(take_held<InterSheetListRec>(slot));
    if (list) FreeInterSheetList(list);
  }
  free_held_rows(work.pRgbProfiles, work.cRgbProfiles);
  free_held_rows(work.pSimProfiles, work.cSimProfiles);
  free_held_rows(work.pDestProfiles, work.cDestProfiles);
  // The profile management dialog frees its lists when it closes; a sheet
  // torn down under it does not leave them behind.
  free_held_rows(work.pWorkRgbProfiles, work.cWorkRgbProfiles);
  free_held_rows(work.pWorkSimProfiles, work.cWorkSimProfiles);
  free_held_rows(work.pWorkDestProfiles, work.cWorkDestProfiles);
  FreePrinterProfileLists(work);
  FreeSheetDeviceData(work);
}

// The list object stays and only its nodes are exchanged, so pointers from Sheet_HostFormList or
// Sheet_DevFormList remain valid, while pointers to nodes do not.
void SheetLists_ReplaceForms(SheetHandle sheet, std::span<const FormEntry> rows) {
  if (HostFormList* list = Sheet_HostFormList(sheet)) {
    while (!list->nodes.empty()) RemoveHostFormItem(list, &list->nodes.front());
    for (const FormEntry& row : rows) {
      char16_t path[kFormPathChars] = {};
      // Stops one character short of the array size. The array starts as zeros, so even a path
      // that fills the whole field ends up terminated.
      for (size_t i = 0; i + 1 < kFormPathChars && row.host.szPath[i].get(); ++i) path[i] = row.host.szPath[i].get();
      AddHostFormItem(path, list);
    }
    return;
  }
  DevFormList* list = Sheet_DevFormList(sheet);
  if (!list) return;
  while (!list->nodes.empty()) RemoveDevFormItem(list, &list->nodes.front());
  for (const FormEntry& row : rows) {
    const std::string name(read_ansi_field(row.device.szFname));
    DevFormNode* node = AddDevFormItem(list, name.c_str(), static_cast<DWORD>(row.device.dwSrcType.get()));
    if (!node) continue;
    // The title is at most 63 characters, terminated inside the node.
    write_ansi_field(node->szFormName, read_ansi_field(row.device.szFormName));
    node->bRegistered = 1;
  }
}

void SheetLists_ReplaceInterSheet(SheetHandle sheet,
                                  const std::array<std::unique_ptr<InterSheetListRec>, kInterSheetLists>& lists) {
  const SheetParts p = parts_of(sheet);
  if (!p.work) return;
  for (size_t i = 0; i < kSheetInterSheetLists && i < lists.size(); ++i) {
    const InterSheetListRec* from = lists[i].get();
    if (!from) continue;
    {
      // The old list goes before the copy is made, so the lists passed in must not be the sheet's
      // own.
      std::unique_ptr<InterSheetListRec> old(take_held<InterSheetListRec>(p.work->pInterSheet[i]));
      if (old) FreeInterSheetList(old);
    }
    std::unique_ptr<InterSheetListRec> copy(new (std::nothrow) InterSheetListRec{});
    if (!copy) continue;
    std::memcpy(copy->szName, from->szName, sizeof copy->szName);
    std::memcpy(copy->TabSetting, from->TabSetting, sizeof copy->TabSetting);
    // A count without a page array is taken as 0 pages, so the copy's nCount does not promise
    // pages that pPages lacks.
    const uint32_t pages = from->pPages ? from->nCount : 0;
    if (pages) {
      copy->pPages.reset(new (std::nothrow) InterSheetPage[pages]);
      if (!copy->pPages) continue;
      std::copy_n(from->pPages.get(), pages, copy->pPages.get());
    }
    copy->nCount = pages;
    p.work->pInterSheet[i] = copy.release();
  }
}

// Rows that name a known watermark keep their order, and bPublic decides which list they are
// looked up in. With 3 shared and 2 private watermarks and rows naming 1 shared and 2 private, the
// first pass keeps 3 rows. As 3 is not 5, the second pass appends the 2 shared ones still missing.
void SheetLists_RebuildWmkOrder(SheetHandle sheet, std::span<const WMOrder> rows) {
  const SheetParts p = parts_of(sheet);
  if (!p.work || !p.work->pWmkOrder) return;
  PageWorkData& work = *p.work;
  const std::span<const WMInfo> shared(work.pPublicWmk, work.pPublicWmk ? work.cPublicWmk : 0);
  const std::span<const WMInfo> own(work.pPrivateWmk, work.pPrivateWmk ? work.cPrivateWmk : 0);
  // Built aside: a favourite's rows may be the sheet's own.
  std::vector<WMOrder> built;
  const auto names = [](const WMOrder& row, std::span<const WMInfo> list) {
    return std::any_of(list.begin(), list.end(), [&](const WMInfo& w) { return IsSameWatermarkKey(&row, &w); });
  };
  for (const WMOrder& row : rows)
    if (names(row, row.bPublic.get() ? shared : own)) built.push_back(row);
  if (built.size() != shared.size() + own.size()) {
    const auto append_missing = [&](std::span<const WMInfo> list, bool is_shared) {
      for (const WMInfo& w : list) {
        const bool named = std::any_of(built.begin(), built.end(), [&](const WMOrder& row) {
          return (row.bPublic.get() != 0) == is_shared && IsSameWatermarkKey(&row, &w);
        });
        if (named) continue;
        WMOrder row{};
        SetWatermarkOrderItem(&row, &w, is_shared);
        built.push_back(row);
      }
    };
    append_missing(shared, true);
    append_missing(own, false);
  }
  // The limit of 50 is the size of the buffer SheetLists_Load allocated, and equals the 30 shared
  // plus 20 private watermarks the sheet can hold.
  const size_t n = std::min<size_t>(built.size(), kSheetWatermarkOrderRows);
  std::copy_n(built.begin(), n, work.pWmkOrder);
  work.cWmkOrder = static_cast<DWORD>(n);
}

// A list that is not loaded counts as 0 whatever its count field holds. The record is the caller's
// and need not be the sheet's own; the work data is only read.
BOOL Sheet_FixListPositions(SheetHandle sheet, OEMDEV* record) {
  const SheetParts p = parts_of(sheet);
  if (!p.work) return FALSE;
  const PageWorkData& work = *p.work;
  return FixListPositions(static_cast<int>(form_count(work)), work.pPublicWmk ? static_cast<int>(work.cPublicWmk) : 0,
                          work.pPrivateWmk ? static_cast<int>(work.cPrivateWmk) : 0, record);
}

void sheet_lists_testing::set_connection_check(bool (*check)(HANDLE printer)) { g_connection_check = check; }
