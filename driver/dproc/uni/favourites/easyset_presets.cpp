/*
 * Turns the model's preset files into a printer's shared favourites, once per printer. The
 * installer reads the preset list from the model data, screens each file by its header, builds a
 * node from the file's settings laid over the built-in defaults, and collects the nodes in a list.
 * The list, an optional initial settings record and a "done" mark are then stored in one
 * transaction. The mark is tested first on the next call, so a finished printer is left alone,
 * while a failed attempt can be repeated.
 */
#include "easyset_presets.h"

#include "setting_data.h"
#include "setting_doc.h"
#include "setting_text_oemdev.h"
#include "text_utilities.h"
#include "ui_utilities.h"
#include "uiproc_module.h"
#include "uiproc_tables.h"
#include "watermark_presets.h"

#include <common/host/basic_conversions.h>
#include <common/host/model_files.h>
#include <common/modeldata/vpd_section.h>
#include <common/records/record_text.h>
#include <common/rules/oemdev_validity.h>
#include <common/tables/locale_paper.h>

#include <platform/boundary.h>
#include <platform/errors.h>
#include <platform/field_text.h>
#include <platform/registry.h>
#include <platform/spooler.h>
#include <platform/text.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr size_t kPresetNameChars = 31;
constexpr size_t kPresetCommentChars = 255;
constexpr size_t kWatermarkKeyChars = 31;
constexpr size_t kFontNameChars = 31;
constexpr size_t kMonoSuffixChars = 5;  // " Mono"

using UniqueNode = UniqueEasySetNode;

// Frees the collected nodes on whichever path the installer leaves, so pointers into the list must
// not outlive it.
struct ListOwner {
  EasySetList list;
  ~ListOwner() { EasySet_FreeList(&list); }
};

// Cuts both strings to the given length and then compares them whole. It is no starts-with test:
// "ab" and "abc" differ at a limit of 31, while two keys that first differ at character 32 count
// as equal.
bool iequals_prefix(std::string_view a, std::string_view b, size_t chars) {
  return platform::iequals_ascii(a.substr(0, std::min(a.size(), chars)), b.substr(0, std::min(b.size(), chars)));
}

// The key's row of the name table (the first 259 characters compared,
// case aside).
const PresetNameEntry* row_of(std::span<const PresetNameEntry> table, std::string_view key) {
  for (const PresetNameEntry& row : table)
    if (iequals_prefix(platform::from_fixed(std::span<const char>(row.key)), key, sizeof row.key - 1)) return &row;
  return nullptr;
}

// The preset's driver agrees with the printer's: equal names, or on a
// printer of the monochrome driver the names without its " Mono".
bool same_driver(std::u16string_view file_model, std::u16string_view driver, bool mono_printer) {
  if (!mono_printer) return file_model == driver;
  if (driver.size() < kMonoSuffixChars) return false;
  // The suffix is removed by length. For the driver "AB12 Mono", n is 9 - 5 = 4, so the file
  // models "AB12" and "AB12 Mono" both match.
  const size_t n = driver.size() - kMonoSuffixChars;
  return file_model.size() >= n && file_model.substr(0, n) == driver.substr(0, n);
}

// The record a new document starts from, with the locale's paper as the
// document defaults take it.
std::unique_ptr<OEMDEV> fresh_default_record() {
  // Comes before the copy below, so that the copy is taken from defaults that already have the
  // locale's paper.
  ApplyLocalePaperDefaults(uiproc_model_info());
  auto record = std::make_unique<OEMDEV>(default_oemdev());
  record->SubFontEntryNum = std::min<uint16_t>(record->SubFontEntryNum.get(), kSubFontRows);
  return record;
}

bool has_section(const SettingDoc& doc, std::u16string_view name) { return doc.first_section.contains(name); }

}  // namespace

std::u16string resolve_preset_comment(std::u16string_view text) {
  std::u16string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'\\') {
      out.push_back(text[i]);
      continue;
    }
    // Steps onto the escaped character, so that a pair is consumed together: a doubled backslash
    // followed by n gives one backslash and the letter n, not a line break. A lone backslash at
    // the end of the text is dropped.
    if (++i >= text.size()) break;
    if (text[i] == u'n') out.append(u"\r\n");
    else if (text[i] == u'\\') out.push_back(u'\\');
    // "\r" and a backslash before anything else leave nothing.
  }
  return out;
}

bool is_bare_preset_file_name(std::u16string_view name) {
  if (name.empty() || name == u"." || name == u"..") return false;
  if (name.find_first_of(u"/\\:") != std::u16string_view::npos) return false;
  // Two dots are refused anywhere in the name, so "a..b" fails as well.
  if (name.find(u"..") != std::u16string_view::npos) return false;
  return std::none_of(name.begin(), name.end(), [](char16_t c) { return c < 0x20; });
}

std::vector<PresetNameEntry> ReadPresetNameTable(const VpdReader& reader) {
  std::vector<PresetNameEntry> table;
  auto section = vpd_find_section(reader, "EasySet");
  if (!section || !*section) return table;
  auto items = vpd_read_text_items(reader, **section, VpdWalk::Index);
  if (!items) return table;
  for (const VpdText& item : *items) {
    // The row is added before its name section is looked up, so an item without one still has a
    // row, with empty texts.
    PresetNameEntry& row = table.emplace_back();
    std::memset(&row, 0, sizeof row);
    platform::copy_to_fixed(std::span<char>(row.key), item.keyword, CP_ACP);
    auto names = vpd_find_section(reader, "EasySetName_" + item.keyword);
    if (!names || !*names) continue;
    auto texts = vpd_read_text_items(reader, **names, VpdWalk::Index);
    if (!texts) continue;
    for (const VpdText& t : *texts) {
      // Both texts are cut to one character less than their arrays, which leaves room for the
      // terminator. A comment is cut after its escapes are resolved, so a line break uses two of
      // the 255 characters.
      if (platform::iequals_ascii(t.keyword, "name"))
        platform::copy_to_fixed(std::span<char16_t>(row.name),
                                std::u16string_view(t.text).substr(0, kPresetNameChars));
      else if (platform::iequals_ascii(t.keyword, "comment"))
        platform::copy_to_fixed(std::span<char16_t>(row.comment),
                                std::u16string_view(resolve_preset_comment(t.text)).substr(0, kPresetCommentChars));
    }
  }
  return table;
}

// The first preset with a matching key supplies the texts and font. With an empty or unknown key
// the record keeps what the file gave it.
void LocalisePresetWatermark(OEMDEV& record) {
  const std::string_view key = platform::from_fixed(std::span<const char>(record.WmkInfo.szKey));
  if (key.empty()) return;
  for (const WMInfo& preset : watermark_presets()) {
    if (!iequals_prefix(platform::from_fixed(std::span<const char>(preset.szKey)), key, kWatermarkKeyChars)) continue;
    std::memcpy(record.WmkInfo.szWmkTitle, preset.szWmkTitle, sizeof preset.szWmkTitle);
    std::memcpy(record.WmkInfo.szWmkStr, preset.szWmkStr, sizeof preset.szWmkStr);
    std::memcpy(record.WmkInfo.szFontName, preset.szFontName, sizeof preset.szFontName);
    return;
  }
}

// Works in two passes, because the rows to keep are found through the record's own font names,
// which are then cleared. If the record lists A, X, B and the defaults list B, A, kept becomes {1,
// 0} and the result is two rows, A then B, with the built-in printer fonts.
void RebasePresetFontSubstitution(OEMDEV& record) {
  const OEMDEV& defaults = default_oemdev();
  // A count beyond the arrays would read past them: both are held to them.
  const size_t own = std::min<size_t>(record.SubFontEntryNum.get(), kSubFontRows);
  const size_t built_in = std::min<size_t>(defaults.SubFontEntryNum.get(), kSubFontRows);
  std::vector<size_t> kept;
  for (size_t i = 0; i < own; ++i) {
    const std::string_view name = platform::from_fixed(std::span<const char>(record.SubTTFontName[i]));
    for (size_t j = 0; j < built_in; ++j)
      if (iequals_prefix(name, platform::from_fixed(std::span<const char>(defaults.SubTTFontName[j])), kFontNameChars)) {
        kept.push_back(j);
        // One match per record row keeps the kept list no longer than the record's own count, so
        // the rewrite below stays within the arrays.
        break;
      }
  }
  std::memset(record.SubTTFontName, 0, sizeof record.SubTTFontName);
  std::memset(record.bySubPrnFontIndex, 0, sizeof record.bySubPrnFontIndex);
  std::memset(record.SubPrnFontName, 0, sizeof record.SubPrnFontName);
  for (auto& n : record.SubTTFontNameNumber) n = 0;
  for (size_t row = 0; row < kept.size(); ++row) {
    const size_t j = kept[row];
    std::memcpy(record.SubTTFontName[row], defaults.SubTTFontName[j], kSubFontNameBytes);
    record.bySubPrnFontIndex[row] = defaults.bySubPrnFontIndex[j];
    std::memcpy(record.SubPrnFontName[row], defaults.SubPrnFontName[j], kSubFontNameBytes);
    record.SubTTFontNameNumber[row] = defaults.SubTTFontNameNumber[j];
  }
  record.SubFontEntryNum = static_cast<uint16_t>(kept.size());
}

// Reads the file into a header and a record, adjusts both, and writes them to a second document
// from which the node is made. The caller owns the node.
EasySetNode* CreatePresetFavourite(LPCWSTR path, std::span<const PresetNameEntry> table, std::string_view key) {
  return win32_guard([&]() -> EasySetNode* {
    UniqueSettingDoc file(SetDoc_LoadFile(path));
    // Without [OEMDEV] every setting would read as zero.
    if (!file.get() || !has_section(*file.get(), kOemDevSection)) return nullptr;
    const PresetNameEntry* row = row_of(table, key);
    SettingHeader header{};
    std::memcpy(header.magic, kSettingMagic, sizeof header.magic);
    BOOL completed = FALSE;
    // The row's texts are passed as fallbacks, with null for an empty one. The call reports
    // through completed whether the remaining fields must be adapted to this model too.
    if (!SetDoc_DriverInfo(FALSE, file.get(), row && row->name[0] ? row->name : nullptr,
                           row && row->comment[0] ? row->comment : nullptr, &header, &completed))
      return nullptr;
    // The recall selection, default flag and icon are set here whatever the file says. The
    // installer later raises wDefault to 1.
    std::memcpy(header.byRestore, kEasySetDefaultRecall, kRestoreItems);
    header.wDefault.set(0);
    header.wIconOn.set(0);
    header.wIconNo.set(0);

    auto record = fresh_default_record();
    if (!SetDoc_OEMDEV(FALSE, file.get(), FALSE, record.get(), kReadAllGroups, {})) return nullptr;
    // Reading the file may have replaced the count, so it is limited again before the font rows
    // are walked.
    record->SubFontEntryNum = std::min<uint16_t>(record->SubFontEntryNum.get(), kSubFontRows);
    if (completed) {
      write_wide_field(header.szLanguage, std::u16string_view(GetUILanguageName()));
      LocalisePresetWatermark(*record);
      RebasePresetFontSubstitution(*record);
    }
    // A preset is a favourite like any other: one whose settings no job can
    // be made of is not installed.
    if (!refused_oemdev_value(*record, uiproc_model_info()).empty()) {
      SetLastError(ERROR_INVALID_DATA);
      return nullptr;
    }

    // The loaded document still has the file's own values, so the node is made from a new one that
    // carries the adjusted header and record.
    UniqueSettingDoc doc(SetDoc_Create());
    if (!doc.get() || !SetDoc_DriverInfo(TRUE, doc.get(), nullptr, nullptr, &header, nullptr) ||
        !SetDoc_OEMDEV(TRUE, doc.get(), FALSE, record.get(), kReadAllGroups, {}))
      return nullptr;
    return EasySet_CreateFromDoc(doc.get());
  });
}

BOOL BuildPresetFirstOEMDev(const EasySetNode* node, OEMDEV& out) {
  if (!node) return FALSE;
  return win32_guard([&]() -> BOOL {
    auto record = fresh_default_record();
    // dwBodySize counts bytes and the parser takes characters: a body of 400 bytes is 200 UTF-16
    // units.
    UniqueSettingDoc doc(SetDoc_ParseText(node->body, node->header.dwBodySize.get() / sizeof(char16_t)));
    if (!doc.get()) return FALSE;
    const BYTE* recall = node->header.byRestore;
    // The node's own recall bytes decide whether paper, copies and tray media are read. A group
    // left out keeps its value from the default record.
    const OemDevReadMask mask = {recall[kRestorePaper], recall[kRestoreCopies], recall[kRestoreTrayMedia]};
    if (!SetDoc_OEMDEV(FALSE, doc.get(), FALSE, record.get(), mask, {})) return FALSE;
    record->SubFontEntryNum = std::min<uint16_t>(record->SubFontEntryNum.get(), kSubFontRows);
    record->byEasySetKind = 1;
    // Cleared first so that no tail of a longer earlier name stays behind the new one.
    std::memset(&record->szEasySetName, 0, sizeof record->szEasySetName);
    write_wide_field(record->szEasySetName, platform::read_wide_field(node->header.szName));
    if (!refused_oemdev_value(*record, uiproc_model_info()).empty()) {
      SetLastError(ERROR_INVALID_DATA);
      return FALSE;
    }
    // The printer's readers of the record check its sum.
    update_oemdev_checksum(*record);
    // The caller's record is assigned only here, so a failure above leaves it untouched.
    out = *record;
    return TRUE;
  });
}

BOOL WritePresetFirstOEMDev(HANDLE printer, const EasySetNode* node) {
  auto record = std::make_unique<OEMDEV>();
  if (!BuildPresetFirstOEMDev(node, *record)) return FALSE;
  const DWORD rc = SetPrinterDataW(printer, u"EasySetFirstOEMDev", REG_BINARY, reinterpret_cast<const BYTE*>(record.get()),
                                   sizeof(OEMDEV));
  // SetPrinterDataW returns its error code, so it is passed on as the last error for callers that
  // see only FALSE.
  if (rc != ERROR_SUCCESS) {
    SetLastError(rc);
    return FALSE;
  }
  return TRUE;
}

BOOL ui_presets::SetEasySetPresetByHandle(HANDLE printer) {
  if (!printer) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return win32_guard([&]() -> BOOL {
    DWORD type = 0, done = 0, got = 0;
    // Only a successful read of exactly four bytes with a non-zero value counts as done. A missing
    // or zero mark lets the installation go on.
    if (GetPrinterDataW(printer, u"SetEasySetPreset", &type, reinterpret_cast<BYTE*>(&done), sizeof done, &got) ==
            ERROR_SUCCESS &&
        got == sizeof done && done != 0)
      return TRUE;

    const std::u16string driver = DriverNameOf(printer);
    const std::u16string language(GetUILanguageName());
    const bool mono = IsMonoDriverPrinter(printer, {});
    const DriverFolder folder = DriverFolder::beside(uiproc_module());
    auto model_path = folder.file(ModelFile::ModelData);
    if (!model_path) return FALSE;
    auto reader = VPD_OpenFile(*model_path);
    if (!reader) return FALSE;
    const std::vector<PresetNameEntry> table = ReadPresetNameTable(*reader->get());
    auto section = vpd_find_section(*reader->get(), "EasySet");
    std::vector<VpdText> items;
    DWORD default_item = 0;
    // Without the section the item list stays empty, yet the code below still stores an empty list
    // and the mark, so a model with no presets is not examined again.
    if (section && *section) {
      default_item = (*section)->info.dwDefaultItem.get();
      if (auto read = vpd_read_text_items(*reader->get(), **section, VpdWalk::Index)) items = std::move(*read);
    }

    ListOwner owner;
    // Borrowed from the owner's list and never freed through this pointer.
    const EasySetNode* first_record = nullptr;
    size_t installed = 0;
    for (const VpdText& item : items) {
      // Counts installed favourites, not items tried, so skipped files use up no places.
      if (installed >= kPresetMaxInstalled) break;
      if (!is_bare_preset_file_name(item.text)) continue;
      auto path = folder.file(item.text);
      if (!path) continue;
      SettingHeader header{};
      // The header alone settles version, language and driver, so an unsuitable file is dropped
      // before its settings are loaded.
      if (!EasySet_ReadFileHeader(path->c_str(), &header)) continue;
      const std::u16string file_language = platform::read_wide_field(header.szLanguage);
      if (header.nVersion.get() != 1) continue;
      // A file that names no language suits every UI language.
      if (!file_language.empty() && !platform::iequals(file_language, language)) continue;
      if (!same_driver(platform::read_wide_field(header.szModel), driver, mono)) continue;
      UniqueNode node(CreatePresetFavourite(path->c_str(), table, item.keyword));
      if (!node) continue;
      node->bDefault = 0;
      std::memcpy(node->header.byRestore, kEasySetDefaultRecall, kRestoreItems);
      node->header.wDefault.set(1);
      const std::u16string name = platform::read_wide_field(node->header.szName);
      // Of two presets with the same name the earlier in index order stays, and this node is freed
      // on leaving the iteration.
      if (EasySet_FindByName(&owner.list, name.c_str(), FALSE)) continue;
      if (!EasySet_Append(&owner.list, node.get(), FALSE)) continue;
      // The list owns the node once the append succeeds. Released earlier, it would leak on a
      // failed append; not released, it would be freed twice.
      const EasySetNode* appended = node.release();
      ++installed;
      // A default item of 0 means none. If the default preset was skipped above, first_record
      // stays null and the printer gets no initial record, but its favourites and mark are still
      // stored.
      if (default_item != 0 && item.offset == default_item) first_record = appended;
    }

    // The favourites, the initial record and the mark together: a printer
    // marked without its favourites, or naming a favourite it lacks, would
    // never be set up again.
    platform::StoreTransaction scope;
    if (scope.status() != ERROR_SUCCESS) {
      SetLastError(static_cast<DWORD>(scope.status()));
      return FALSE;
    }
    if (!EasySet_SaveShared(&owner.list, printer)) return FALSE;
    if (first_record && !WritePresetFirstOEMDev(printer, first_record)) return FALSE;
    const DWORD mark = 1;
    if (const DWORD rc = SetPrinterDataW(printer, u"SetEasySetPreset", REG_DWORD, reinterpret_cast<const BYTE*>(&mark),
                                         sizeof mark);
        rc != ERROR_SUCCESS) {
      SetLastError(rc);
      return FALSE;
    }
    // The three writes count only once this succeeds, so the mark must stay inside the
    // transaction.
    if (const LONG rc = scope.commit(); rc != ERROR_SUCCESS) {
      SetLastError(static_cast<DWORD>(rc));
      return FALSE;
    }
    return TRUE;
  });
}

BOOL ui_presets::SetEasySetPreset(LPCWSTR printer_name) {
  if (!printer_name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Writing printer data needs administer access, so a user without it fails at the open, before
  // any preset is read.
  PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ACCESS_ADMINISTER};
  UniquePrinter printer;
  if (!OpenPrinterW(printer_name, printer.put(), &admin)) return FALSE;
  return ui_presets::SetEasySetPresetByHandle(printer.get());
}
