// Favourites and a sheet's settings: making a favourite of the settings and
// lists, loading a sheet's list, finding the favourite the settings came
// from, comparing and applying.
#include "easyset_store.h"

#include "devmode_procs.h"
#include "per_page_defaults.h"
#include "printer_queries.h"
#include "printer_values.h"
#include "sheet_lists.h"
#include "sheet_rules.h"
#include "single_texts.h"
#include "text_utilities.h"
#include "ui_utilities.h"
#include "uiproc_tables.h"
#include "watermark_presets.h"

#include <common/records/record_text.h>
#include <common/rules/oemdev_validity.h>

#include <platform/boundary.h>
#include <platform/errors.h>
#include <platform/field_text.h>
#include <platform/memory.h>
#include <platform/printer_info.h>
#include <platform/spooler.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

namespace {

constexpr char16_t kDriverVersion[] = u"1.2.6";
constexpr char16_t kSystemName[] = u"Windows NT x64";
// A stored default text above this is damaged: the settings text of every
// list the driver keeps is a small fraction of it.
constexpr DWORD kDefaultTextMaxBytes = 32u << 20;

using UniqueGlobalText = Unique<HGLOBAL, &GlobalFree>;

std::u16string_view or_empty(LPCWSTR text) { return text ? std::u16string_view(text) : std::u16string_view(); }

// The Default favourite's name: the model's text, "Default" when it has none.
std::u16string default_name() {
  const std::u16string name(platform::from_fixed(std::span<const char16_t>(single_texts().szEasySetDefaults)));
  return name.empty() ? std::u16string(u"Default") : name;
}

SettingHeader make_header(LPCWSTR name, LPCWSTR comment, const BYTE* recall, BOOL is_default, BOOL icon_on,
                          WORD icon_no, HANDLE printer) {
  SettingHeader h{};
  std::memcpy(h.magic, kSettingMagic, sizeof h.magic);
  h.nVersion.set(1);
  write_wide_field(h.szName, or_empty(name));
  write_wide_field(h.szComment, or_empty(comment));
  write_wide_field(h.szModel, DriverNameOf(printer));
  write_wide_field(h.szVersion, kDriverVersion);
  write_wide_field(h.szSystem, kSystemName);
  write_wide_field(h.szLanguage, or_empty(GetUILanguageName()));
  std::memcpy(h.byRestore, recall ? recall : kEasySetDefaultRecall, kRestoreItems);
  h.wDefault.set(is_default ? 1 : 0);
  h.wIconOn.set(icon_on ? 1 : 0);
  h.wIconNo.set(icon_no);
  return h;
}

// The document's text as a node's body behind header; null on any failure.
EasySetNode* node_of_doc(const SettingDoc* doc, const SettingHeader& header) {
  DWORD bytes = 0;
  const LPWSTR text = SetDoc_ToText(doc, &bytes);
  if (!text) return nullptr;
  const UniqueGlobalText owned(static_cast<HGLOBAL>(text));
  return EasySet_AllocNode(header, std::span<const char16_t>(text, bytes / sizeof(char16_t)));
}

std::unique_ptr<InterSheetListRec> copy_inter_sheet(const InterSheetListRec& list) {
  auto copy = std::make_unique<InterSheetListRec>();
  std::memcpy(copy->szName, list.szName, sizeof copy->szName);
  std::memcpy(copy->TabSetting, list.TabSetting, sizeof copy->TabSetting);
  copy->nCount = list.pPages ? list.nCount : 0;
  if (copy->nCount) {
    copy->pPages = std::make_unique<InterSheetPage[]>(copy->nCount);
    std::copy_n(list.pPages.get(), copy->nCount, copy->pPages.get());
  }
  return copy;
}

// The sheet's lists into data: what the favourite's body carries beside
// the record.
void take_sheet_lists(SheetHandle sheet, SettingData& data) {
  for (size_t n = 0; n < kInterSheetLists; ++n)
    if (const InterSheetListRec* list = Sheet_InterSheetList(sheet, static_cast<int>(n + 1)))
      data.inter_sheet[n] = copy_inter_sheet(*list);
  if (const HostFormList* host = Sheet_HostFormList(sheet)) {
    for (const HostFormNode& node : host->nodes) {
      FormEntry& entry = data.forms.emplace_back();
      write_wide_field(entry.host.szPath, std::u16string_view(node.szPath).substr(0, kFormPathChars - 1));
    }
  } else if (const DevFormList* device = Sheet_DevFormList(sheet)) {
    for (const DevFormNode& node : device->nodes) {
      if (!node.bRegistered) continue;
      FormEntry& entry = data.forms.emplace_back();
      write_ansi_field(entry.device.szFname, read_ansi_field(node.szFname));
      write_ansi_field(entry.device.szFormName, read_ansi_field(node.szFormName));
      entry.device.dwSrcType.set(static_cast<int32_t>(node.dwSrcType));
    }
  }
  if (const PageWorkData* work = Sheet_GetWorkData(sheet)) {
    if (work->pPublicWmk)
      data.shared_watermarks.assign(work->pPublicWmk,
                                    work->pPublicWmk + std::min(work->cPublicWmk, kSheetSharedWatermarks));
    if (work->pPrivateWmk)
      data.user_watermarks.assign(work->pPrivateWmk,
                                  work->pPrivateWmk + std::min(work->cPrivateWmk, kSheetPrivateWatermarks));
    if (work->pWmkOrder)
      data.watermark_order.assign(work->pWmkOrder,
                                  work->pWmkOrder + std::min(work->cWmkOrder, kSheetWatermarkOrderRows));
  }
}

// The Default favourite's lists: the built-in watermarks as the shared list
// and ten per-page lists as a new printer has them.
void take_default_lists(SettingData& data) {
  const auto presets = watermark_preset_list();
  data.shared_watermarks.assign(presets.begin(), presets.end());
  for (size_t n = 0; n < kInterSheetLists; ++n) {
    data.inter_sheet[n] = std::make_unique<InterSheetListRec>();
    InitPerPageListItem(data.inter_sheet[n].get(), static_cast<int>(n + 1));
  }
}

std::span<const std::byte> fixed_settings_of(SheetHandle sheet) {
  const PageWorkData* work = sheet ? Sheet_GetWorkData(sheet) : nullptr;
  if (!work) return {};
  return std::as_bytes(std::span(work->FixSettingList));
}

// A sheet's printer name and driver name.
struct PrinterNames {
  char16_t printer[kPrinterKeyChars] = {};
  char16_t driver[kPrinterKeyChars] = {};
};
// A name that fits its field with its terminator.
bool copy_name(LPCWSTR name, std::span<char16_t> field) {
  if (!name) return false;
  const std::u16string_view n(name);
  if (n.size() >= field.size()) return false;
  std::copy(n.begin(), n.end(), field.begin());
  field[n.size()] = u'\0';
  return true;
}
// Both from one record of the printer.
bool names_of(HANDLE printer, PrinterNames& out) {
  const auto info = PrinterInfoBuffer::query<PRINTER_INFO_2W>(printer, 2);
  if (!info) return false;
  const auto& i2 = info->as<PRINTER_INFO_2W>();
  return copy_name(i2.pPrinterName, out.printer) && copy_name(i2.pDriverName, out.driver);
}

// The normalisers a favourite's settings pass before they are compared or
// used, so that a drift the sheet would undo at once is no difference.
void normalise(SheetHandle sheet, OEMDEV* record) {
  Sheet_NormalizeOEMDev(sheet, record);
  Sheet_RematchWatermark(sheet, record);
  Sheet_FixListPositions(sheet, record);
}

// Copies records into a sheet buffer of capacity records, each through the
// font check; nothing when the sheet has no buffer loaded.
void replace_watermarks(std::span<const WMInfo> records, DWORD capacity, WMInfo* buffer, DWORD& count) {
  if (!buffer) return;
  const DWORD n = static_cast<DWORD>(std::min<size_t>(records.size(), capacity));
  for (DWORD i = 0; i < n; ++i) {
    buffer[i] = records[i];
    CheckWatermarkFont(&buffer[i]);
  }
  count = n;
}

// The favourite's body parsed once, for both the comparison and the apply
// of a sheet's load.
UniqueSettingDoc parse_body(const EasySetNode* node) {
  return UniqueSettingDoc(SetDoc_ParseText(node->body, node->header.dwBodySize.get() / sizeof(char16_t)));
}

// The favourite's settings read from its parsed body into settings, then
// normalised; settings stay as they were when the read fails or gives
// settings that cannot be used.
BOOL read_into(SheetHandle sheet, const EasySetNode* node, SettingDoc* doc, OEMDEV* settings) {
  // Read into a copy: a value the record cannot hold fails the read, and
  // the record is then left as it was rather than half read.
  auto copy = std::make_unique<OEMDEV>(*settings);
  const BYTE* recall = node->header.byRestore;
  const OemDevReadMask mask = {recall[kRestorePaper], recall[kRestoreCopies], recall[kRestoreTrayMedia]};
  if (!SetDoc_OEMDEV(FALSE, doc, FALSE, copy.get(), mask, sheet ? fixed_settings_of(sheet) : std::span<const std::byte>{}))
    return FALSE;
  // Judged as read, as an apply judges it: the normalisers may put a
  // watermark of the sheet's lists in place of the favourite's own.
  if (!EasySet_RefusedSettings(*copy, nullptr).empty()) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  normalise(sheet, copy.get());
  *settings = *copy;
  return TRUE;
}

// Whether the sheet's settings are what the parsed favourite gives.
BOOL matches(SheetHandle sheet, const EasySetNode* node, SettingDoc* doc) {
  const OEMDEV* live = Sheet_GetOEMDev(sheet);
  if (!live || !doc) return FALSE;
  auto current = std::make_unique<OEMDEV>(*live);
  auto applied = std::make_unique<OEMDEV>(*live);
  // The read runs the normalisers on what it read; the current settings
  // get the same.
  if (!read_into(sheet, node, doc, applied.get())) return FALSE;
  normalise(sheet, current.get());
  return std::memcmp(current.get(), applied.get(), sizeof(OEMDEV)) == 0;
}

// Why the favourite was not applied (empty when it was); nothing of the
// sheet changes then.
std::string apply(const EasySetNode* node, SheetHandle sheet, SettingDoc* doc) {
  OEMDEV* live = Sheet_GetOEMDev(sheet);
  if (!live || !doc) return "the favorite's settings cannot be read";
  const HANDLE printer = Sheet_GetPrinter(sheet);
  // The favourite is read into a copy and taken over only whole: a body
  // that fails half-way would leave the record, the favourite state and
  // the public DEVMODE telling different stories.
  auto copy = std::make_unique<OEMDEV>(*live);
  const std::unique_ptr<SettingData> data =
      CreateSettingsFromEasySetDoc(printer, node->header, doc, copy.get(), fixed_settings_of(sheet));
  if (!data) return "the favorite's settings cannot be read";
  // Judged as read: the normalisers below change no value the check looks
  // at, and the watermark they may choose comes from checked lists.
  if (std::string refused = EasySet_RefusedSettings(*copy, data.get()); !refused.empty()) return refused;
  *live = *copy;
  const BYTE* recall = node->header.byRestore;
  if (recall[kRestoreInterSheet]) SheetLists_ReplaceInterSheet(sheet, data->inter_sheet);
  if (recall[kRestoreOverlay]) SheetLists_ReplaceForms(sheet, data->forms);
  PrinterNames names;
  const bool named = names_of(printer, names);
  if (recall[kRestoreWatermark]) {
    if (PageWorkData* work = Sheet_GetWorkData(sheet)) {
      if (recall[kRestoreShared] && named && IsPrinterAdmin(names.printer))
        replace_watermarks(data->shared_watermarks, kSheetSharedWatermarks, work->pPublicWmk, work->cPublicWmk);
      replace_watermarks(data->user_watermarks, kSheetPrivateWatermarks, work->pPrivateWmk, work->cPrivateWmk);
    }
    SheetLists_RebuildWmkOrder(sheet, data->watermark_order);
  }
  std::memset(&live->szEasySetName, 0, sizeof live->szEasySetName);
  if (node->bDefault) {
    live->byEasySetKind = 0;
    if (const OEMDEV* defaults = Sheet_GetDefaultOEMDev(sheet)) live->nOutputMethod = defaults->nOutputMethod;
  } else {
    live->byEasySetKind = node->bPrivate ? 2 : 1;
    write_wide_field(live->szEasySetName, platform::read_wide_field(node->header.szName));
  }
  normalise(sheet, live);
  UpdateCmnDModeArea(Sheet_GetPublicDM(sheet), live, nullptr, named ? names.printer : nullptr);
  return {};
}

// The Default made from the default record when the printer stores no
// Default text. Writing it runs the whole settings writer, yet its text
// follows only from its header and the record (its lists are the model's
// presets), so the last one made is kept: every sheet of a printer opens with
// the same default record.
class DefaultFromRecord {
 public:
  EasySetNode* make(HANDLE printer, LPCWSTR printer_name, const OEMDEV& defaults) {
    const std::u16string name = default_name();
    const SettingHeader header = make_header(name.c_str(), u"", kEasySetDefaultRecall, TRUE, FALSE, 0, printer);
    const std::lock_guard hold(lock_);
    if (!made_ || std::memcmp(&header_, &header, sizeof header) != 0 ||
        std::memcmp(record_.get(), &defaults, sizeof defaults) != 0) {
      made_.reset(EasySet_CreateFromSettings(name.c_str(), u"", kEasySetDefaultRecall, TRUE, FALSE, 0, printer,
                                             printer_name, &defaults, nullptr));
      if (!made_) return nullptr;
      header_ = header;
      *record_ = defaults;
    }
    return EasySet_Clone(made_.get());
  }

 private:
  std::mutex lock_;
  SettingHeader header_{};
  std::unique_ptr<OEMDEV> record_ = std::make_unique<OEMDEV>();
  UniqueEasySetNode made_;
};
DefaultFromRecord& default_from_record() {
  static DefaultFromRecord made;
  return made;
}

}  // namespace

EasySetNode* EasySet_CreateFromSettings(LPCWSTR name, LPCWSTR comment, const BYTE* recall, BOOL is_default,
                                        BOOL icon_on, WORD icon_no, HANDLE printer, LPCWSTR /*printer_name*/,
                                        const OEMDEV* settings, SheetHandle sheet) {
  if (!settings) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return win32_guard([&]() -> EasySetNode* {
    SettingData data;
    data.header = make_header(name, comment, recall, is_default, icon_on, icon_no, printer);
    // The writers take the record by a mutable pointer; the caller's stays
    // untouched.
    auto record = std::make_unique<OEMDEV>(*settings);
    data.settings = record.get();
    if (sheet)
      take_sheet_lists(sheet, data);
    else
      take_default_lists(data);
    UniqueSettingDoc doc(SetDoc_Create());
    if (!doc.get() || !SetDoc_EasySet(TRUE, doc.get(), nullptr, &data)) return nullptr;
    return node_of_doc(doc.get(), data.header);
  });
}

EasySetNode* EasySet_LoadDefaultData(HANDLE printer) {
  return win32_guard([&]() -> EasySetNode* {
    DWORD type = 0, needed = 0;
    if (GetPrinterDataW(printer, u"DefaultEasySet", &type, nullptr, 0, &needed) != ERROR_MORE_DATA) return nullptr;
    // A text of odd size or far beyond any settings text is not one.
    if (needed % sizeof(char16_t) != 0 || needed > kDefaultTextMaxBytes) return nullptr;
    std::vector<char16_t> text(needed / sizeof(char16_t));
    DWORD got = 0;
    if (GetPrinterDataW(printer, u"DefaultEasySet", &type, reinterpret_cast<BYTE*>(text.data()), needed, &got) !=
            ERROR_SUCCESS ||
        got != needed)
      return nullptr;
    UniqueSettingDoc doc(SetDoc_ParseText(text.data(), static_cast<DWORD>(text.size())));
    if (!doc.get()) return nullptr;
    const std::u16string name = default_name();
    SettingHeader header = make_header(name.c_str(), u"", nullptr, TRUE, FALSE, 0, printer);
    if (!SetDoc_DriverInfo(TRUE, doc.get(), nullptr, nullptr, &header, nullptr)) return nullptr;
    return node_of_doc(doc.get(), header);
  });
}

EasySetNode* EasySet_CreateFromDoc(SettingDoc* doc) {
  if (!doc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return win32_guard([&]() -> EasySetNode* {
    SettingHeader header{};
    std::memcpy(header.magic, kSettingMagic, sizeof header.magic);
    if (!SetDoc_DriverInfo(FALSE, doc, nullptr, nullptr, &header, nullptr)) return nullptr;
    std::memcpy(header.byRestore, kEasySetDefaultRecall, kRestoreItems);
    header.wDefault.set(0);
    header.wIconOn.set(0);
    header.wIconNo.set(0);
    return node_of_doc(doc, header);
  });
}

EasySetNode* EasySet_LoadFile(LPCWSTR path, LPCWSTR new_name, LPCWSTR new_comment) {
  return win32_guard([&]() -> EasySetNode* {
    UniqueSettingDoc doc(SetDoc_LoadFile(path));
    if (!doc.get()) return nullptr;
    SettingHeader header{};
    std::memcpy(header.magic, kSettingMagic, sizeof header.magic);
    if (!SetDoc_DriverInfo(FALSE, doc.get(), nullptr, nullptr, &header, nullptr)) return nullptr;
    std::memcpy(header.byRestore, kEasySetDefaultRecall, kRestoreItems);
    header.wDefault.set(0);
    header.wIconOn.set(0);
    header.wIconNo.set(0);
    if (new_name) write_wide_field(header.szName, new_name);
    if (new_comment) write_wide_field(header.szComment, new_comment);
    if (!SetDoc_DriverInfo(TRUE, doc.get(), nullptr, nullptr, &header, nullptr)) return nullptr;
    return node_of_doc(doc.get(), header);
  });
}

BOOL EasySet_ReadFileHeader(LPCWSTR path, SettingHeader* out) {
  return win32_guard([&]() -> BOOL {
    UniqueSettingDoc doc(SetDoc_LoadFile(path));
    if (!doc.get()) return FALSE;
    SettingHeader header{};
    std::memcpy(header.magic, kSettingMagic, sizeof header.magic);
    if (!SetDoc_DriverInfo(FALSE, doc.get(), nullptr, nullptr, &header, nullptr)) return FALSE;
    if (out) *out = header;
    return TRUE;
  });
}

EasySetList* EasySet_LoadList(SheetHandle sheet) {
  return win32_guard([&]() -> EasySetList* {
    const HANDLE printer = Sheet_GetPrinter(sheet);
    if (!sheet || Sheet_IsStandby(sheet)) return nullptr;
    // The names, the Default, both lists, the order and the check of the
    // current favourite as one view of the store (one transaction, not one
    // per value read).
    const EasySetReadScope scope;
    PrinterNames names;
    if (!names_of(printer, names)) return nullptr;
    UniqueEasySetList list = EasySet_NewList();
    auto defaults = std::make_unique<OEMDEV>();
    if (!ReadDefaultOEMDEV(printer, defaults.get()) || !refused_oemdev_value(*defaults, uiproc_model_info()).empty())
      *defaults = *Sheet_GetDefaultOEMDev(sheet);
    EasySetNode* node = EasySet_LoadDefaultData(printer);
    if (!node) node = default_from_record().make(printer, names.printer, *defaults);
    if (!node) return nullptr;
    node->bDefault = 1;
    if (!EasySet_Append(list.get(), node, FALSE)) {
      EasySet_FreeNode(node);
      return nullptr;
    }
    EasySet_LoadShared(printer, list.get());
    std::vector<EasySetOrderRow> order;
    EasySet_LoadPrivateWithOrder(names.printer, names.driver, list.get(), &order);
    EasySet_ApplyOrder(order, list.get());
    EasySet_FindCurrent(sheet, list.get(), TRUE);
    return list.release();
  });
}

void EasySet_FindCurrent(SheetHandle sheet, EasySetList* list, BOOL verify) {
  if (!list) return;
  list->pCurrent = nullptr;
  const OEMDEV* record = Sheet_GetOEMDev(sheet);
  if (!record) return;
  const BYTE state = record->byEasySetKind;
  EasySetNode* found = nullptr;
  if (state == 0) {
    // The Default is the node the list was built with, whatever a stored
    // favourite happens to be called.
    for (EasySetNode* n = list->pHead; n && !found; n = n->pNext)
      if (n->bDefault) found = n;
  } else if (state != 3) {
    const std::u16string name = platform::read_wide_field(record->szEasySetName);
    if (!name.empty()) found = EasySet_FindByName(list, name.c_str(), state == 2);
  }
  if (!found) return;
  list->pCurrent = found;
  if (!verify) return;
  list->pCurrent = nullptr;
  void_guard([&] {
    // One parse serves the comparison and the apply: both only read it.
    const UniqueSettingDoc doc = parse_body(found);
    if (!matches(sheet, found, doc.get())) return;
    list->pCurrent = found;
    // It matched, so its settings passed the check the apply makes.
    static_cast<void>(apply(found, sheet, doc.get()));
  });
}

BOOL EasySet_ParseInto(SheetHandle sheet, const EasySetNode* node, OEMDEV* settings) {
  if (!node || !settings) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return win32_guard([&]() -> BOOL {
    const UniqueSettingDoc doc = parse_body(node);
    if (!doc.get()) return FALSE;
    return read_into(sheet, node, doc.get(), settings);
  });
}

BOOL EasySet_MatchesSettings(SheetHandle sheet, const EasySetNode* node) {
  if (!Sheet_GetOEMDev(sheet) || !node) return FALSE;
  return win32_guard([&]() -> BOOL {
    const UniqueSettingDoc doc = parse_body(node);
    return matches(sheet, node, doc.get());
  });
}

BOOL EasySet_Apply(const EasySetNode* node, SheetHandle sheet, std::string* refused) {
  std::string why = "the favorite's settings cannot be read";
  if (node && Sheet_GetOEMDev(sheet)) {
    void_guard([&] {
      const UniqueSettingDoc doc = parse_body(node);
      why = apply(node, sheet, doc.get());
    });
  }
  if (refused) *refused = why;
  return why.empty() ? TRUE : FALSE;
}

EasySetNode* EasySet_RebuildBody(EasySetNode* node, EasySetList* list) {
  if (!node) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return win32_guard([&]() -> EasySetNode* {
    UniqueSettingDoc doc(SetDoc_ParseText(node->body, node->header.dwBodySize.get() / sizeof(char16_t)));
    if (!doc.get()) return nullptr;
    SettingHeader header = node->header;
    if (!SetDoc_DriverInfo(TRUE, doc.get(), nullptr, nullptr, &header, nullptr)) return nullptr;
    EasySetNode* rebuilt = node_of_doc(doc.get(), header);
    if (!rebuilt) return nullptr;
    rebuilt->bDefault = node->bDefault;
    rebuilt->bPrivate = node->bPrivate;
    // The new node takes the old one's place in its list.
    rebuilt->pPrev = node->pPrev;
    rebuilt->pNext = node->pNext;
    if (rebuilt->pPrev) rebuilt->pPrev->pNext = rebuilt;
    if (rebuilt->pNext) rebuilt->pNext->pPrev = rebuilt;
    if (list) {
      if (list->pHead == node) list->pHead = rebuilt;
      if (list->pTail == node) list->pTail = rebuilt;
      if (list->pCurrent == node) list->pCurrent = rebuilt;
    }
    EasySet_FreeNode(node);
    return rebuilt;
  });
}
