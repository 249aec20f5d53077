/*
 * Converts a SettingData to the sections of a settings text and back, with one function per group
 * of sections serving both directions through its write flag. Tables of key, offset, size and kind
 * drive most of the work, and a SectionCodec carries each key and remembers failures while the
 * rest still runs. SetDoc_EasySet and SetDoc_AllSettings string the section functions together,
 * the first reading only what the header's restore flags allow, the second everything. Lists are
 * sized from their count key before their records are read, so the count has to come first. A
 * failed read can leave the data partly filled.
 */
#include "setting_data.h"

#include "setting_fields.h"
#include "uiproc_tables.h"

#include <common/host/basic_conversions.h>
#include <common/tables/model_info.h>

#include <platform/boundary.h>
#include <platform/errors.h>
#include <platform/text.h>

#include <string>
#include <string_view>

namespace {

using Type = OemFieldType;

// These names are the stored format, used for writing and reading alike. All of them are also in
// kAlwaysWritten, so after renaming one, HasAllSettingSections would turn down files written under
// the old name.
constexpr std::u16string_view kDriverInfo = u"DriverInfo";
constexpr std::u16string_view kEasySetName = u"EasySetName";
constexpr std::u16string_view kOverlay = u"Overlay";
constexpr std::u16string_view kWatermarkPublic = u"Watermark_Public";
constexpr std::u16string_view kWatermarkPrivate = u"Watermark_Private";
constexpr std::u16string_view kWatermarkOrder = u"Watermark_Order";
constexpr std::u16string_view kSourceTray = u"SourceTraySetting";
constexpr std::u16string_view kInitialSetting = u"InitialSetting";
constexpr std::u16string_view kCustomPaper = u"CustomPaper";
constexpr std::u16string_view kDeviceOption = u"DeviceOption";
constexpr std::u16string_view kAcquisition = u"AcquistionSetting";  // sic: the stored section name
constexpr std::u16string_view kVistaweb = u"Vistaweb";
constexpr std::u16string_view kExcelJobCtrl = u"ExcelJobCtrl";

// Lets SetDoc_AllSettings use the same section functions as a favourite: with every flag set, none
// of their restore tests skips a section.
constexpr BYTE kAllRestoreItems[kRestoreItems] = {1, 1, 1, 1, 1, 1, 1, 1};

// A field of a record given by its offset and kind.
struct KeyField {
  std::u16string_view key;
  // Counted from the start of the record the codec is given, in bytes; size is in bytes too, so a
  // wide text of 66 holds 33 characters.
  size_t offset;
  size_t size;
  Type type;
};

// The keys of one page of a per-page list, after "ISPerPage<n>.".
constexpr KeyField kPageKeys[] = {
    {u"szPageNumber", 0, 66, Type::Wide},          {u"nPrintType", 66, 4, Type::Dword},
    {u"nPaperSource", 70, 4, Type::Dword},         {u"nStaple", 74, 2, Type::Short},
    {u"nHolePunch", 76, 2, Type::Short},           {u"fgStapleEnd", 78, 4, Type::Dword},
    {u"fgUseTabPaper", 82, 4, Type::Dword},        {u"TabText.szText", 86, 386, Type::Wide},
    {u"TabText.nTabPos", 472, 4, Type::Dword},     {u"TabText.nOrient", 476, 4, Type::Dword},
    {u"TabText.nPositionV", 480, 4, Type::Dword},  {u"TabText.nPositionH", 484, 4, Type::Dword},
    {u"TabText.szFontName", 488, 64, Type::Wide},  {u"TabText.nStyle", 552, 4, Type::Dword},
    {u"TabText.dwSize", 556, 4, Type::Dword},      {u"TabText.nRealTabPos", 560, 4, Type::Dword},
    {u"nIndex", 564, 4, Type::Dword},
};
// The position in this table is the field's place in TabSetting: entry i lies at byte i * 4, so
// TabPaper.ofsHorzTab, entry 3, is read at 12. Reordering the keys would swap their values.
constexpr std::u16string_view kTabKeys[] = {
    u"TabPaper.nPaperSize",   u"TabPaper.sizPaper.cx", u"TabPaper.sizPaper.cy",
    u"TabPaper.ofsHorzTab",   u"TabPaper.nNumberOfTab", u"TabPaper.nSpaceAbove",
    u"TabPaper.nSpaceBelow",  u"TabPaper.nGap",        u"TabPaper.nTextPosition",
};
static_assert(std::size(kTabKeys) * 4 == kInterSheetTabBytes);

// A watermark record's keys, after "WMInfo<n>.".
constexpr KeyField kWatermarkKeys[] = {
    {u"szKey", offsetof(WMInfo, szKey), 32, Type::Ansi},
    {u"szWmkTitle", offsetof(WMInfo, szWmkTitle), 64, Type::Wide},
    {u"szWmkStr", offsetof(WMInfo, szWmkStr), 258, Type::Wide},
    {u"szFontName", offsetof(WMInfo, szFontName), 64, Type::Wide},
    {u"nStyle", offsetof(WMInfo, nStyle), 2, Type::Short},
    {u"wSize", offsetof(WMInfo, wSize), 2, Type::Word},
    {u"crColor", offsetof(WMInfo, crColor), 4, Type::Dword},
    {u"nAngle", offsetof(WMInfo, nAngle), 2, Type::Short},
    {u"ptWmkPos.x", offsetof(WMInfo, ptWmkPos.x), 4, Type::Dword},
    {u"ptWmkPos.y", offsetof(WMInfo, ptWmkPos.y), 4, Type::Dword},
    {u"ptStrPOS.x", offsetof(WMInfo, ptStrPOS.x), 4, Type::Dword},
    {u"ptStrPOS.y", offsetof(WMInfo, ptStrPOS.y), 4, Type::Dword},
    {u"wFrame", offsetof(WMInfo, wFrame), 2, Type::Word},
    {u"bBkGrnd", offsetof(WMInfo, bBkGrnd), 1, Type::Byte},
    {u"bFstPg", offsetof(WMInfo, bFstPg), 1, Type::Byte},
    {u"bMultiStamp", offsetof(WMInfo, bMultiStamp), 1, Type::Byte},
};
constexpr KeyField kOrderKeys[] = {
    {u"szKey", offsetof(WMOrder, szKey), 32, Type::Ansi},
    {u"bPublic", offsetof(WMOrder, bPublic), 4, Type::Dword},
    {u"szName", offsetof(WMOrder, szName), 64, Type::Wide},
};
// A tray slot's keys, with the tray's number behind each.
constexpr KeyField kTrayKeys[] = {
    {u"PaperSize", offsetof(DevTraySlot, PaperSize), 2, Type::Short},
    {u"PaperDir", offsetof(DevTraySlot, PaperDir), 2, Type::Short},
    {u"PaperType", offsetof(DevTraySlot, PaperType), 2, Type::Short},
    {u"PaperWeight", offsetof(DevTraySlot, PaperWeight), 2, Type::Short},
    {u"PaperColor", offsetof(DevTraySlot, PaperColor), 2, Type::Short},
    {u"PaperPrePunched", offsetof(DevTraySlot, PaperPrePunched), 1, Type::Byte},
};
constexpr KeyField kInitialKeys[] = {
    {u"EMFSpool", offsetof(DevOption, EMFSpool), 2, Type::Short},
    {u"DisplayConstMsg", offsetof(DevOption, DisplayConstMsg), 2, Type::Short},
    {u"UseServerForm", offsetof(DevOption, UseServerForm), 2, Type::Short},
    {u"FirstSheetAll", offsetof(DevOption, FirstSheetAll), 2, Type::Short},
    {u"HardSecurityMode", offsetof(DevOption, HardSecurityMode), 2, Type::Short},
};
// A user paper's keys, with the paper's number between name and suffix.
struct PaperKey {
  // The number stands between the two parts, so "image" and ".left" give "image1.left" for the
  // first paper, while an empty suffix gives "width1".
  std::u16string_view name, suffix;
  size_t offset, size;
  Type type;
};
constexpr PaperKey kPaperKeys[] = {
    {u"name", u"", offsetof(CustomPaperRecord, szName), 40, Type::Wide},
    {u"width", u"", offsetof(CustomPaperRecord, nWidth), 4, Type::Dword},
    {u"length", u"", offsetof(CustomPaperRecord, nLength), 4, Type::Dword},
    {u"image", u".left", offsetof(CustomPaperRecord, nImageLeft), 4, Type::Dword},
    {u"image", u".top", offsetof(CustomPaperRecord, nImageTop), 4, Type::Dword},
    {u"image", u".right", offsetof(CustomPaperRecord, nImageRight), 4, Type::Dword},
    {u"image", u".bottom", offsetof(CustomPaperRecord, nImageBottom), 4, Type::Dword},
    {u"paper", u"", offsetof(CustomPaperRecord, wPaperId), 2, Type::Short},
    {u"unit", u"", offsetof(CustomPaperRecord, wUnit), 2, Type::Short},
};

// A codec's required arguments: true, with ERROR_INVALID_PARAMETER, when one is null.
template <class... P>
bool missing(const P*... arguments) {
  // The fold is true only when every pointer is non-null. The last-error value is left alone in
  // that case.
  if (((arguments != nullptr) && ...)) return false;
  SetLastError(ERROR_INVALID_PARAMETER);
  return true;
}

// Without a restore array nothing is read; writing never asks this.
bool reads(const BYTE* restore, size_t item) { return restore && restore[item] != 0; }

// A list's count: written from the list, read and checked before anything
// is allocated for it.
bool list_count(SectionCodec& codec, std::u16string_view section, std::u16string_view key, size_t size,
                DWORD& count) {
  // The list's present size is what gets written. When reading, it is only the starting value: a
  // missing key turns it into 0 and so empties the list, while a count that fails to parse leaves
  // it standing.
  count = static_cast<DWORD>(size);
  codec.number(section, key, count);
  // The count is unsigned here, so a negative number in the file arrives as a very large one and
  // meets the same limit. Callers must stop on false, since count still holds the refused value.
  if (!codec.writing() && count > kSettingListMax) {
    codec.fail(ERROR_INVALID_DATA);
    return false;
  }
  return true;
}

// Handles a list of equal records under keys numbered from 1: list[0] of the private watermarks
// has "WMInfo1.szKey", list[1] "WMInfo2.szKey". The offsets in keys must belong to Record, as the
// fields are accessed as raw bytes.
template <class Record>
void list_records(SectionCodec& codec, std::u16string_view section, std::u16string_view count_key,
                  std::u16string_view prefix, std::span<const KeyField> keys, std::vector<Record>& list) {
  DWORD count = 0;
  if (!list_count(codec, section, count_key, list.size(), count)) return;
  // Starts from fresh records because a missing wide text leaves the field as it is; reused
  // records would show the text of the former list.
  if (!codec.writing()) list.assign(count, Record{});
  for (size_t n = 0; n < list.size(); ++n)
    for (const KeyField& k : keys)
      codec.field(section, numbered_key(prefix, static_cast<long long>(n + 1), u"." + std::u16string(k.key)), &list[n],
                  k.offset, k.size, k.type);
}

// One list has a section of its own, "InterSheet1" for n = 1, holding its name, its pages and its
// tab settings. When the page count is refused, neither pages nor tab settings are read.
void inter_sheet_list(SectionCodec& codec, int n, InterSheetListRec& list) {
  const std::u16string section = numbered_key(u"InterSheet", n);
  codec.field(section, u"InterSheetListName", list.szName, 0, sizeof list.szName, Type::Wide);
  DWORD count = 0;
  if (!list_count(codec, section, u"ISPerPageNum", list.nCount, count)) return;
  if (!codec.writing()) {
    // nCount and pPages change together, since the loop below trusts nCount as the length of the
    // array. A count of 0 leaves no array and the loop doesn't run.
    list.nCount = count;
    list.pPages = count ? std::make_unique<InterSheetPage[]>(count) : nullptr;
  }
  for (uint32_t p = 0; p < list.nCount; ++p) {
    const std::u16string prefix = numbered_key(u"ISPerPage", p + 1, u".");
    // Page keys have two parts in front of the field name, as in "ISPerPage1.nStaple", and their
    // offsets count from the page's raw data.
    for (const KeyField& k : kPageKeys)
      codec.field(section, prefix + std::u16string(k.key), list.pPages[p].data, k.offset, k.size, k.type);
  }
  for (size_t i = 0; i < std::size(kTabKeys); ++i)
    codec.field(section, kTabKeys[i], list.TabSetting, i * 4, 4, Type::Dword);
}

void key_fields(SectionCodec& codec, std::u16string_view section, void* base, std::span<const KeyField> keys) {
  for (const KeyField& k : keys) codec.field(section, k.key, base, k.offset, k.size, k.type);
}

// The count goes through a local DWORD because the limit has to be applied before the loop uses
// it: a file with 70 gives a stored count of 64, and "Option65" to "Option70" are not read.
// Options past the count keep their earlier values.
void device_options(SectionCodec& codec, DevOption& devoption) {
  DWORD count = devoption.OptionCount.get();
  codec.number(kDeviceOption, u"OptionCount", count);
  // The record holds 64 features: a larger count in a file cannot be kept.
  if (count > kDevOptionMaxFeatures) count = kDevOptionMaxFeatures;
  devoption.OptionCount.set(count);
  for (DWORD n = 0; n < count; ++n)
    codec.field(kDeviceOption, numbered_key(u"Option", n + 1), &devoption, offsetof(DevOption, Option) + 4 * n, 4,
                Type::Dword);
}

void acquisition(SectionCodec& codec, DevOption& devoption) {
  codec.field(kAcquisition, u"AutoAcquisition", &devoption, offsetof(DevOption, AutoAcquisition), 2, Type::Short);
  codec.field(kAcquisition, u"CustomAcquisition", &devoption, offsetof(DevOption, CustomAcquisition), 1, Type::Byte);
  codec.field(kAcquisition, u"IPAddress", &devoption, offsetof(DevOption, IPAddress), 128, Type::Wide);
}

// The sections every settings file holds, whatever its lists hold.
constexpr std::u16string_view kAlwaysWritten[] = {
    kDriverInfo,  kEasySetName,    u"OEMDEV",    kExcelJobCtrl, kOverlay,   kWatermarkPrivate, kWatermarkPublic,
    kWatermarkOrder, kDeviceOption, kSourceTray, kAcquisition, kInitialSetting, kVistaweb,      kCustomPaper,
};

}  // namespace

BOOL SetDoc_DriverInfo(BOOL write, SettingDoc* doc, LPCWSTR fallback_name, LPCWSTR fallback_comment,
                       SettingHeader* header, BOOL* changed) {
  // Checked before any key is touched, so a bad call changes neither the text nor the header.
  if (missing(doc, header)) return FALSE;
  return win32_guard([&]() -> BOOL {
    SectionCodec codec(write != FALSE, doc);
    codec.field(kDriverInfo, u"model", header, offsetof(SettingHeader, szModel), 64, Type::Wide);
    codec.field(kDriverInfo, u"version", header, offsetof(SettingHeader, szVersion), 32, Type::Wide);
    codec.field(kDriverInfo, u"versionnum", header, offsetof(SettingHeader, nVersion), 4, Type::Dword);
    codec.field(kDriverInfo, u"system", header, offsetof(SettingHeader, szSystem), 64, Type::Wide);
    codec.field(kDriverInfo, u"language", header, offsetof(SettingHeader, szLanguage), 16, Type::Wide);
    codec.field(kEasySetName, u"name", header, offsetof(SettingHeader, szName), 64, Type::Wide);
    codec.field(kEasySetName, u"comment", header, offsetof(SettingHeader, szComment), 512, Type::Wide);
    // Fallbacks apply to reading alone and only to a text that is still empty afterwards, so a
    // name from the file wins over the caller's. Either fallback may be null, which leaves its
    // field empty.
    bool filled = false;
    if (!write) {
      if (fallback_name && header->szName[0].get() == 0) {
        // The field has 64 bytes, that is 32 characters, so 31 leave room for the NUL; the
        // comment's 512 bytes allow 255 in the same way.
        write_wide_field(header->szName, std::u16string_view(fallback_name).substr(0, 31));
        filled = true;
      }
      if (fallback_comment && header->szComment[0].get() == 0) {
        write_wide_field(header->szComment, std::u16string_view(fallback_comment).substr(0, 255));
        filled = true;
      }
    }
    // Set in both directions, and FALSE whenever writing, so a caller needn't initialise it. It
    // reports the fallbacks only, not whether the keys were read without failure.
    if (changed) *changed = filled ? TRUE : FALSE;
    return codec.result();
  });
}

BOOL SetDoc_InterSheet(BOOL write, SettingDoc* doc, SettingData* data, const BYTE* restore) {
  if (missing(doc, data)) return FALSE;
  // A group that isn't to be restored counts as success and leaves the data as it was.
  if (!write && !reads(restore, kRestoreInterSheet)) return TRUE;
  return win32_guard([&]() -> BOOL {
    SectionCodec codec(write != FALSE, doc);
    for (size_t i = 0; i < kInterSheetLists; ++i) {
      auto& list = data->inter_sheet[i];
      // Reading replaces each list with a new one, so afterwards every entry is non-null, even
      // where the text has no such section. Writing skips null entries and leaves out their
      // sections.
      if (!write) list = std::make_unique<InterSheetListRec>();
      if (list) inter_sheet_list(codec, static_cast<int>(i + 1), *list);
    }
    return codec.result();
  });
}

BOOL SetDoc_Overlay(BOOL write, SettingDoc* doc, SettingData* data, const BYTE* restore) {
  if (missing(doc, data)) return FALSE;
  if (!write && !reads(restore, kRestoreOverlay)) return TRUE;
  return win32_guard([&]() -> BOOL {
    SectionCodec codec(write != FALSE, doc);
    DWORD count = 0;
    if (!list_count(codec, kOverlay, u"FormListNum", data->forms.size(), count)) return codec.result();
    if (!write) data->forms.assign(count, FormEntry{});
    const ModelInfo* model = uiproc_model_info();
    // The model table, not the text, decides which of the two layouts a FormEntry has; without a
    // model it counts as type 1. Writing and reading must come to the same answer, because the two
    // layouts use different keys for the same bytes.
    const bool host = host_form_type(model ? model->fsOverlay_DlgType : 1);
    for (size_t n = 0; n < data->forms.size(); ++n) {
      const auto num = static_cast<long long>(n + 1);
      FormEntry& form = data->forms[n];
      if (host) {
        codec.field(kOverlay, numbered_key(u"Form", num, u".szPath"), &form, 0, sizeof form.host.szPath, Type::Wide);
      } else {
        // The two ANSI texts take bytes 0 to 40 and 41 to 104; the number starts at 108, the next
        // multiple of four after 105.
        codec.field(kOverlay, numbered_key(u"Form", num, u".szFname"), &form, 0, 41, Type::Ansi);
        codec.field(kOverlay, numbered_key(u"Form", num, u".szFormName"), &form, 41, 64, Type::Ansi);
        codec.field(kOverlay, numbered_key(u"Form", num, u".dwSrcType"), &form, 108, 4, Type::Dword);
      }
    }
    return codec.result();
  });
}

BOOL SetDoc_Watermark(BOOL shared, BOOL write, SettingDoc* doc, SettingData* data, const BYTE* restore) {
  if (missing(doc, data)) return FALSE;
  // The shared list needs two flags, the one for watermarks and the one for shared data; the
  // private list needs only the first.
  if (!write && (!reads(restore, kRestoreWatermark) || (shared && !reads(restore, kRestoreShared)))) return TRUE;
  return win32_guard([&]() -> BOOL {
    SectionCodec codec(write != FALSE, doc);
    list_records(codec, shared ? kWatermarkPublic : kWatermarkPrivate, u"WMInfoCnt", u"WMInfo", kWatermarkKeys,
                 shared ? data->shared_watermarks : data->user_watermarks);
    return codec.result();
  });
}

BOOL SetDoc_WatermarkOrder(BOOL write, SettingDoc* doc, SettingData* data, const BYTE* restore) {
  if (missing(doc, data)) return FALSE;
  // The order list hangs on the watermark flag alone, so it is read even when the shared
  // watermarks it may point to are not.
  if (!write && !reads(restore, kRestoreWatermark)) return TRUE;
  return win32_guard([&]() -> BOOL {
    SectionCodec codec(write != FALSE, doc);
    list_records(codec, kWatermarkOrder, u"WMOrderCnt", u"WMOrder", kOrderKeys, data->watermark_order);
    return codec.result();
  });
}

BOOL SetDoc_SourceTray(BOOL write, SettingDoc* doc, SettingData* data) {
  if (missing(doc, data)) return FALSE;
  return win32_guard([&]() -> BOOL {
    SectionCodec codec(write != FALSE, doc);
    // Runs over all slots in both directions, with no count key. TraySlot[0] has "PaperSize1" to
    // "PaperPrePunched1"; a missing key sets its field to 0, as these are all numbers.
    for (size_t n = 0; n < kDevOptionTraySlots; ++n)
      for (const KeyField& k : kTrayKeys)
        codec.field(kSourceTray, numbered_key(k.key, static_cast<long long>(n + 1)), &data->devoption.TraySlot[n],
                    k.offset, k.size, k.type);
    return codec.result();
  });
}

BOOL SetDoc_InitialSetting(BOOL write, SettingDoc* doc, SettingData* data) {
  if (missing(doc, data)) return FALSE;
  return win32_guard([&]() -> BOOL {
    SectionCodec codec(write != FALSE, doc);
    // The fields lie inside the device options record, so this fills parts of data->devoption in
    // place, beside what the tray and option sections put there.
    key_fields(codec, kInitialSetting, &data->devoption, kInitialKeys);
    return codec.result();
  });
}

BOOL SetDoc_CustomPaper(BOOL write, SettingDoc* doc, SettingData* data) {
  if (missing(doc, data)) return FALSE;
  return win32_guard([&]() -> BOOL {
    SectionCodec codec(write != FALSE, doc);
    codec.field(kCustomPaper, u"PaperCount", &data->papers, offsetof(CustomPaperData, nCount), 2, Type::Short);
    // The record has ten paper slots: a larger count cannot be kept, and a
    // negative one means no papers.
    int count = data->papers.nCount.get();
    // The limits are applied to a local copy, so -3 runs no paper and 12 runs ten. The record gets
    // the corrected count only when reading; writing leaves it alone.
    if (count < 0) count = 0;
    if (count > static_cast<int>(kCustomPaperRecords)) count = kCustomPaperRecords;
    if (!write) data->papers.nCount.set(static_cast<int16_t>(count));
    for (int n = 0; n < count; ++n)
      for (const PaperKey& k : kPaperKeys)
        codec.field(kCustomPaper, numbered_key(k.name, n + 1, k.suffix), &data->papers.Papers[n], k.offset, k.size,
                    k.type);
    return codec.result();
  });
}

// The favourite's set of sections, without the device options, trays and papers that
// SetDoc_AllSettings adds. The caller must have filled header.byRestore and set data->settings
// beforehand.
BOOL SetDoc_EasySet(BOOL write, SettingDoc* doc, void* /*unused*/, SettingData* data) {
  if (missing(doc, data) || missing(data->settings)) return FALSE;
  return win32_guard([&]() -> BOOL {
    SectionCodec codec(write != FALSE, doc);
    // Points into the header itself. SetDoc_DriverInfo has no key for byRestore, so the flags come
    // from the caller's header and not from the text, and they stay valid after the header is
    // read.
    const BYTE* restore = data->header.byRestore;
    codec.merge(SetDoc_DriverInfo(write, doc, nullptr, nullptr, &data->header, nullptr));
    // Three restore flags are handed on to the record's own codec in this order; the remaining
    // ones are tested by the section functions below.
    const OemDevReadMask mask = {restore[kRestorePaper], restore[kRestoreCopies], restore[kRestoreTrayMedia]};
    codec.merge(SetDoc_OEMDEV(write, doc, FALSE, data->settings, mask, data->fixed_settings));
    codec.merge(SetDoc_InterSheet(write, doc, data, restore));
    codec.merge(SetDoc_Overlay(write, doc, data, restore));
    // FALSE is the private list and TRUE the shared one; they use the same key names but separate
    // sections.
    codec.merge(SetDoc_Watermark(FALSE, write, doc, data, restore));
    codec.merge(SetDoc_Watermark(TRUE, write, doc, data, restore));
    codec.merge(SetDoc_WatermarkOrder(write, doc, data, restore));
    return codec.result();
  });
}

// The whole set of sections, used without regard to header.byRestore. Each merge keeps a section's
// failure and goes on with the next, so FALSE after a read means that some sections may already be
// in data.
BOOL SetDoc_AllSettings(BOOL write, SettingDoc* doc, SettingData* data) {
  if (missing(doc, data) || missing(data->settings)) return FALSE;
  return win32_guard([&]() -> BOOL {
    SectionCodec codec(write != FALSE, doc);
    codec.merge(SetDoc_DriverInfo(write, doc, nullptr, nullptr, &data->header, nullptr));
    codec.merge(SetDoc_OEMDEV(write, doc, TRUE, data->settings, kReadAllGroups, {}, OemDevMissingKeys::Keep));
    // Has to follow the record's read, which could otherwise put a value back. Writing leaves the
    // caller's record unchanged.
    if (!write) data->settings->bPPTRmvWhiteBkg = 0;
    codec.number(kExcelJobCtrl, u"ExcelJobCtrl", data->excel_job_ctrl);
    codec.merge(SetDoc_InterSheet(write, doc, data, kAllRestoreItems));
    codec.merge(SetDoc_Overlay(write, doc, data, kAllRestoreItems));
    codec.merge(SetDoc_Watermark(FALSE, write, doc, data, kAllRestoreItems));
    codec.merge(SetDoc_Watermark(TRUE, write, doc, data, kAllRestoreItems));
    codec.merge(SetDoc_WatermarkOrder(write, doc, data, kAllRestoreItems));
    // This helper and acquisition() take the codec itself, so their failures land in it directly;
    // functions that build their own codec need merge().
    device_options(codec, data->devoption);
    codec.merge(SetDoc_SourceTray(write, doc, data));
    acquisition(codec, data->devoption);
    codec.merge(SetDoc_InitialSetting(write, doc, data));
    codec.field(kVistaweb, u"Vistaweb", &data->devoption, offsetof(DevOption, Vistaweb), 1, Type::Byte);
    codec.merge(SetDoc_CustomPaper(write, doc, data));
    return codec.result();
  });
}

bool HasAllSettingSections(const SettingDoc& doc) {
  // One missing section is enough for false. The "InterSheet<n>" sections are not in the list
  // because writing omits them for null lists.
  for (std::u16string_view name : kAlwaysWritten)
    if (!doc.first_section.contains(std::u16string(name))) return false;
  return true;
}

std::unique_ptr<SettingData> CreateSettingsFromEasySet(HANDLE printer, const EasySetRecord& favourite,
                                                       OEMDEV* settings, std::span<const std::byte> fixed_settings) {
  return win32_guard([&]() -> std::unique_ptr<SettingData> {
    // The body's size is in bytes while the parser wants characters, two bytes each: 200 bytes are
    // 100 units, and an odd last byte is dropped.
    const DWORD units = favourite.header.dwBodySize.get() / sizeof(char16_t);
    // The parsed text belongs to this call and is freed on return, after the settings have been
    // read out of it.
    UniqueSettingDoc doc(SetDoc_ParseText(favourite.body, units));
    if (!doc.get()) return nullptr;
    return CreateSettingsFromEasySetDoc(printer, favourite.header, doc.get(), settings, fixed_settings);
  });
}

std::unique_ptr<SettingData> CreateSettingsFromEasySetDoc(HANDLE printer, const SettingHeader& header,
                                                          SettingDoc* doc, OEMDEV* settings,
                                                          std::span<const std::byte> fixed_settings) {
  if (!doc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return win32_guard([&]() -> std::unique_ptr<SettingData> {
    auto data = std::make_unique<SettingData>();
    // Must come before the read, which takes its restore flags from this copy. The header's texts
    // also act as defaults: a wide text missing from the document keeps the value given here.
    data->header = header;
    // The pointer is kept, not the record: reading writes straight into the caller's OEMDEV, which
    // has to outlive the returned data. A null pointer makes SetDoc_EasySet fail with
    // ERROR_INVALID_PARAMETER.
    data->settings = settings;
    data->fixed_settings = fixed_settings;
    const BOOL read = SetDoc_EasySet(FALSE, doc, nullptr, data.get());
    // Saved at once, because the printer query that follows may change the last-error value before
    // a failure is reported.
    const DWORD error = GetLastError();
    // Comes after the read so that the favourite's own colour mode can't override it. It also
    // happens when the read failed, so the caller's record may have changed although nullptr is
    // returned.
    if (settings && IsMonoDriverPrinter(printer, {})) settings->nColorMode = 1;
    if (!read) {
      SetLastError(error);
      return nullptr;
    }
    return data;
  });
}

// Empties the lists only; the header, the device options, the papers and the caller's settings
// record stay. Null is accepted, and a second call finds nothing left to free.
void FreeSettingsLists(SettingData* data) {
  if (!data) return;
  for (auto& list : data->inter_sheet) list.reset();
  data->forms.clear();
  data->shared_watermarks.clear();
  data->user_watermarks.clear();
  data->watermark_order.clear();
}
