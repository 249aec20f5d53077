// Records of the job-command template file ("cmdmodel.VPD"). Same file header
// and text items as the model data file, but shorter section records and
// sections of named entries whose items chain PrintTicket fragments.
#pragma once

#include <common/records/vpd_records.h>

struct CmdSectionRecord {
  char szName[32];
  Le<uint32_t> dwFirstItem;  // first text item of "Version"; the template readers skip it
  Le<uint32_t> dwNext;
};
static_assert(sizeof(CmdSectionRecord) == 40);
static_assert(offsetof(CmdSectionRecord, szName) == 0);
static_assert(offsetof(CmdSectionRecord, dwFirstItem) == 32);
static_assert(offsetof(CmdSectionRecord, dwNext) == 36);

// Directly behind the section record (record offset + 40).
struct CmdSectionInfo {
  Le<uint32_t> dwCount;
  Le<uint32_t> dwIndex;  // dwCount entry offsets
};
static_assert(sizeof(CmdSectionInfo) == 8);
static_assert(offsetof(CmdSectionInfo, dwIndex) == 4);

// Readers hold a section's index in 2048 bytes.
constexpr DWORD kCmdMaxEntries = 512;

struct CmdEntryRecord {
  char szName[32];
  Le<uint32_t> dwItems;
  Le<uint32_t> dwFirstItem;
};
static_assert(sizeof(CmdEntryRecord) == 40);
static_assert(offsetof(CmdEntryRecord, dwItems) == 32);
static_assert(offsetof(CmdEntryRecord, dwFirstItem) == 36);

struct CmdItemRecord {
  char szName[32];
  Le<uint32_t> dwLength;  // text bytes including the terminating NUL
  Le<uint32_t> dwText;    // UTF-8
  Le<uint32_t> dwNext;
};
static_assert(sizeof(CmdItemRecord) == 44);
static_assert(offsetof(CmdItemRecord, dwLength) == 32);
static_assert(offsetof(CmdItemRecord, dwText) == 36);
static_assert(offsetof(CmdItemRecord, dwNext) == 40);

// Value sections ("PJL_Encryption"): index entry 0 points at this head.
struct CmdValueHead {
  Le<uint32_t> dwRows;
  Le<uint32_t> dwFirstRow;
};
static_assert(sizeof(CmdValueHead) == 8);
static_assert(offsetof(CmdValueHead, dwFirstRow) == 4);

struct CmdValueRow {
  char szName[32];
  char szValue[32];
};
static_assert(sizeof(CmdValueRow) == 64);
static_assert(offsetof(CmdValueRow, szValue) == 32);
