// All settings of one printer as the settings file and the favourite bodies
// carry them: the header every favourite and settings file starts with, the
// in-memory record the section codecs fill and read, and the codecs.
#pragma once

#include "inter_sheet_list.h"
#include "setting_doc.h"
#include "setting_text_oemdev.h"

#include <common/records/devoption_record.h>
#include <common/records/oemdev_record.h>
#include <common/tables/user_papers.h>

#include <platform/le.h>
#include <platform/types.h>

#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <vector>

inline constexpr char kSettingMagic[4] = {'Z', 'Q', 'E', 'S'};
inline constexpr size_t kRestoreItems = 8;
// Restore items, one byte each; zero keeps that part of the current settings
// when a favourite body is read.
enum RestoreItem : size_t {
  kRestorePaper = 0,       // document size and orientation
  kRestoreCopies = 1,
  kRestoreTrayMedia = 2,
  kRestoreOverlay = 3,
  kRestoreInterSheet = 4,  // the per-page lists
  kRestoreWatermark = 5,   // the user's watermarks and their order
  kRestoreShared = 6,      // the shared watermarks as well
};
inline constexpr size_t kInterSheetLists = 10;
// No stored list holds more: a larger count in a file is damaged data, and
// refusing it keeps a hostile count from sizing an allocation.
inline constexpr uint32_t kSettingListMax = 999;

// The head of every stored favourite (780 bytes, then the body's UTF-16 text).
struct SettingHeader {
  char magic[4];
  Le<int32_t> nVersion;
  Le<char16_t> szName[32];
  Le<char16_t> szComment[256];
  Le<char16_t> szModel[32];
  Le<char16_t> szVersion[16];
  Le<char16_t> szSystem[32];
  Le<char16_t> szLanguage[8];
  BYTE byRestore[kRestoreItems];
  Le<uint16_t> wDefault;
  Le<uint16_t> wIconOn;
  Le<uint16_t> wIconNo;
  BYTE reserved[2];
  Le<uint32_t> dwBodySize;
};
static_assert(sizeof(SettingHeader) == 780);
static_assert(offsetof(SettingHeader, magic) == 0);
static_assert(offsetof(SettingHeader, nVersion) == 4);
static_assert(offsetof(SettingHeader, szName) == 8);
static_assert(offsetof(SettingHeader, szComment) == 72);
static_assert(offsetof(SettingHeader, szModel) == 584);
static_assert(offsetof(SettingHeader, szVersion) == 648);
static_assert(offsetof(SettingHeader, szSystem) == 680);
static_assert(offsetof(SettingHeader, szLanguage) == 744);
static_assert(offsetof(SettingHeader, byRestore) == 760);
static_assert(offsetof(SettingHeader, wDefault) == 768);
static_assert(offsetof(SettingHeader, wIconOn) == 770);
static_assert(offsetof(SettingHeader, wIconNo) == 772);
static_assert(offsetof(SettingHeader, reserved) == 774);
static_assert(offsetof(SettingHeader, dwBodySize) == 776);

// An overlay form of the settings: a host form file's path, or a form stored
// on the device, by the model's overlay dialog type.
struct HostFormEntry {
  Le<char16_t> szPath[520];
};
struct DevFormEntry {
  char szFname[41];
  char szFormName[64];
  BYTE pad[3];
  Le<int32_t> dwSrcType;
  BYTE rest[928];
};
union FormEntry {
  HostFormEntry host;
  DevFormEntry device;
};
static_assert(sizeof(HostFormEntry) == 1040 && sizeof(DevFormEntry) == 1040 && sizeof(FormEntry) == 1040);
static_assert(offsetof(DevFormEntry, szFormName) == 41);
static_assert(offsetof(DevFormEntry, dwSrcType) == 108);
// Overlay dialog types whose forms are files on this computer.
inline bool host_form_type(int32_t dialog_type) { return dialog_type == 1 || dialog_type == 2; }

// Every setting of a printer that a settings file or favourite body holds.
// The settings record and the fixed-setting list belong to the caller. No
// section carries the colour profile lists, so the record has none.
struct SettingData {
  SettingHeader header{};
  OEMDEV* settings = nullptr;
  std::array<std::unique_ptr<InterSheetListRec>, kInterSheetLists> inter_sheet;
  std::vector<FormEntry> forms;
  std::vector<WMInfo> shared_watermarks;
  std::vector<WMInfo> user_watermarks;
  std::vector<WMOrder> watermark_order;
  DevOption devoption{};
  CustomPaperData papers{};
  DWORD excel_job_ctrl = 0;
  std::span<const std::byte> fixed_settings;
};

// The codecs: write (non-zero) sets the keys from the record, read fills the
// record from them. Every key is tried; the result is FALSE with the last
// failure's error when any failed. Reading is gated by the header's restore
// items where a section says so.

// "DriverInfo" and "EasySetName". Reading with a fallback name or comment
// fills an empty one from it and sets *changed.
BOOL SetDoc_DriverInfo(BOOL write, SettingDoc* doc, LPCWSTR fallback_name, LPCWSTR fallback_comment,
                       SettingHeader* header, BOOL* changed);
BOOL SetDoc_InterSheet(BOOL write, SettingDoc* doc, SettingData* data, const BYTE* restore);
BOOL SetDoc_Overlay(BOOL write, SettingDoc* doc, SettingData* data, const BYTE* restore);
BOOL SetDoc_Watermark(BOOL shared, BOOL write, SettingDoc* doc, SettingData* data, const BYTE* restore);
BOOL SetDoc_WatermarkOrder(BOOL write, SettingDoc* doc, SettingData* data, const BYTE* restore);
BOOL SetDoc_SourceTray(BOOL write, SettingDoc* doc, SettingData* data);
BOOL SetDoc_InitialSetting(BOOL write, SettingDoc* doc, SettingData* data);
BOOL SetDoc_CustomPaper(BOOL write, SettingDoc* doc, SettingData* data);
// A favourite body: header texts, "OEMDEV" without the output method and by
// the header's restore items and the fixed settings, and the lists.
BOOL SetDoc_EasySet(BOOL write, SettingDoc* doc, void* unused, SettingData* data);
// A whole settings file: everything, all restore items set.
BOOL SetDoc_AllSettings(BOOL write, SettingDoc* doc, SettingData* data);

// The sections every written settings file holds: a file lacking one was cut
// short, and reading it would reset that section's settings to zero.
bool HasAllSettingSections(const SettingDoc& doc);

// A favourite record: its header, then a pointer to its UTF-16 body.
struct EasySetRecord {
  SettingHeader header;
  const char16_t* body;
};
// A new record filled from the favourite's body, its settings written into
// settings (fields the fixed-setting list names keep their values); null
// with the error kept when the body cannot be parsed or read.
std::unique_ptr<SettingData> CreateSettingsFromEasySet(HANDLE printer, const EasySetRecord& favourite,
                                                       OEMDEV* settings,
                                                       std::span<const std::byte> fixed_settings = {});
// The same from the favourite's body already parsed into doc (the document
// is only read).
std::unique_ptr<SettingData> CreateSettingsFromEasySetDoc(HANDLE printer, const SettingHeader& header,
                                                          SettingDoc* doc, OEMDEV* settings,
                                                          std::span<const std::byte> fixed_settings = {});
void FreeSettingsLists(SettingData* data);
