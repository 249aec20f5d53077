// Records of the model data section file ("devproc.VPD", "drvcommon.VPD").
// Every number is little-endian and every offset an absolute byte offset from
// the start of the file; the records are read by copying, never by casting.
#pragma once

#include <platform/le.h>
#include <platform/types.h>

#include <cstddef>

// At offset 0. No section header starts at or beyond dwChainEnd.
struct VpdFileHeader {
  Le<uint32_t> dwReserved;  // the readers leave it alone; the compiler keeps its own data there
  Le<uint32_t> dwChainEnd;
};
static_assert(sizeof(VpdFileHeader) == 8);
static_assert(offsetof(VpdFileHeader, dwReserved) == 0);
static_assert(offsetof(VpdFileHeader, dwChainEnd) == 4);

constexpr DWORD kVpdFirstSection = 8;

struct VpdSectionHeader {
  char szName[32];  // ANSI, NUL-terminated within the field
  Le<uint32_t> dwFirstItem;
  Le<uint32_t> dwReserved[3];
  Le<uint32_t> dwNext;
};
static_assert(sizeof(VpdSectionHeader) == 52);
static_assert(offsetof(VpdSectionHeader, szName) == 0);
static_assert(offsetof(VpdSectionHeader, dwFirstItem) == 32);
static_assert(offsetof(VpdSectionHeader, dwReserved) == 36);
static_assert(offsetof(VpdSectionHeader, dwNext) == 48);

// Directly behind the section header (section offset + 52).
struct VpdSectionInfo {
  Le<int32_t> nCount;          // items of the section
  Le<uint32_t> dwDefaultItem;  // the item that names the section's default choice
  Le<uint32_t> dwIndex;        // nCount item offsets, in item order
};
static_assert(sizeof(VpdSectionInfo) == 12);
static_assert(offsetof(VpdSectionInfo, nCount) == 0);
static_assert(offsetof(VpdSectionInfo, dwDefaultItem) == 4);
static_assert(offsetof(VpdSectionInfo, dwIndex) == 8);

constexpr DWORD kVpdSectionInfoAt = sizeof(VpdSectionHeader);                          // + 52
constexpr DWORD kVpdRangeAt = sizeof(VpdSectionHeader) + sizeof(VpdSectionInfo);        // + 64

struct VpdTextItem {
  Le<uint32_t> dwKeyword;  // ANSI
  Le<uint32_t> dwReserved;
  Le<uint32_t> dwText;     // UTF-16LE
  Le<uint32_t> dwNext;
};
static_assert(sizeof(VpdTextItem) == 16);
static_assert(offsetof(VpdTextItem, dwKeyword) == 0);
static_assert(offsetof(VpdTextItem, dwReserved) == 4);
static_assert(offsetof(VpdTextItem, dwText) == 8);
static_assert(offsetof(VpdTextItem, dwNext) == 12);

// At section offset + 64 of a range or edit-rule section.
struct VpdRangeRecord {
  Le<int32_t> nBlock[9];  // three 12-byte blocks; only edit rules give them a meaning
  Le<int32_t> nMin;
  Le<int32_t> nMax;
  Le<int32_t> nDefault;
};
static_assert(sizeof(VpdRangeRecord) == 48);
static_assert(offsetof(VpdRangeRecord, nBlock) == 0);
static_assert(offsetof(VpdRangeRecord, nMin) == 36);
static_assert(offsetof(VpdRangeRecord, nMax) == 40);
static_assert(offsetof(VpdRangeRecord, nDefault) == 44);

// The in-memory range that loaders use.
struct VpdRange {
  int32_t nMax = 0;
  int32_t nMin = 0;
  int32_t nDefault = 0;
};

// Item 0 of a table section.
struct VpdTableHead {
  Le<uint32_t> dwRows;
  Le<uint32_t> dwReserved;
  Le<uint32_t> dwFirstRow;
};
static_assert(sizeof(VpdTableHead) == 12);
static_assert(offsetof(VpdTableHead, dwRows) == 0);
static_assert(offsetof(VpdTableHead, dwReserved) == 4);
static_assert(offsetof(VpdTableHead, dwFirstRow) == 8);

// "FeatureSetting" and the other key/value tables with short values.
struct VpdTableRow64 {
  char szKey[32];
  char szValue[32];
};
static_assert(sizeof(VpdTableRow64) == 64);
static_assert(offsetof(VpdTableRow64, szValue) == 32);

// "ConsumSetting", "DLManagerSetting", "RegistryKeySetting".
struct VpdTableRow288 {
  char szKey[32];
  char szValue[256];
};
static_assert(sizeof(VpdTableRow288) == 288);
static_assert(offsetof(VpdTableRow288, szValue) == 32);

// Option entry (most feature sections).
struct VpdOptionEntry {
  Le<uint32_t> dwKeyword;
  Le<uint32_t> dwReserved;
  Le<uint32_t> dwDisplay;
  Le<int32_t> nValue;
  char szText[128];
  Le<uint32_t> dwReserved2;
};
static_assert(sizeof(VpdOptionEntry) == 148);
static_assert(offsetof(VpdOptionEntry, dwKeyword) == 0);
static_assert(offsetof(VpdOptionEntry, dwDisplay) == 8);
static_assert(offsetof(VpdOptionEntry, nValue) == 12);
static_assert(offsetof(VpdOptionEntry, szText) == 16);
static_assert(offsetof(VpdOptionEntry, dwReserved2) == 144);

// Tray and media entry (also "Collate", which reads szText as two 64-byte texts).
struct VpdTrayEntry {
  Le<uint32_t> dwKeyword;
  Le<uint32_t> dwReserved;
  Le<uint32_t> dwDisplay;
  Le<int32_t> nValue;
  Le<uint32_t> dwReserved2[2];
  Le<int32_t> nFlags;
  char szText[128];
};
static_assert(sizeof(VpdTrayEntry) == 156);
static_assert(offsetof(VpdTrayEntry, dwKeyword) == 0);
static_assert(offsetof(VpdTrayEntry, dwDisplay) == 8);
static_assert(offsetof(VpdTrayEntry, nValue) == 12);
static_assert(offsetof(VpdTrayEntry, dwReserved2) == 16);
static_assert(offsetof(VpdTrayEntry, nFlags) == 24);
static_assert(offsetof(VpdTrayEntry, szText) == 28);

// Paper size entry ("PaperSize"). The "UserPaper" entry gives the smallest
// size in nWidth/nLength and the largest in nMaxWidth/nMaxLength. The blocks
// are carried for readers elsewhere; each is valid only when its flag is set.
struct VpdPaperEntry {
  Le<uint32_t> dwKeyword;  // ANSI
  Le<uint32_t> dwReserved;
  Le<uint32_t> dwDisplay;  // UTF-16LE
  Le<uint32_t> dwReserved2;
  Le<int32_t> nPaperId;    // the public DEVMODE paper number
  Le<uint32_t> dwReserved3;
  Le<int32_t> nWidth;      // 0.1 mm
  Le<int32_t> nLength;
  Le<int32_t> nMaxWidth;
  Le<int32_t> nMaxLength;
  Le<int32_t> bBlockA;
  Le<int32_t> BlockA[6][3];
  Le<uint32_t> dwReserved4[2];
  Le<int32_t> bPairB;
  Le<int32_t> PairB[2];
  Le<int32_t> nMargin[4];  // left, top, right, bottom; 0.1 mm
  Le<int32_t> BlockC[6][5];
  Le<int32_t> BlockD[4];
  Le<int32_t> bMargins;
  Le<int32_t> bBlockC;
  Le<int32_t> bBlockD;
  Le<uint32_t> dwReserved5[2];
  Le<uint32_t> dwDisplay2;  // UTF-16LE
  char szText[128];
  Le<int32_t> bFeed;        // non-zero: the automatic binding edge turns between left and top
  Le<int32_t> nFeed2;
  char szRelatedPaper[32];  // the paper of half this size
  Le<int32_t> nRelated[3];
  char szRelatedText[128];
};
static_assert(sizeof(VpdPaperEntry) == 620);
static_assert(offsetof(VpdPaperEntry, dwDisplay) == 8);
static_assert(offsetof(VpdPaperEntry, nPaperId) == 16);
static_assert(offsetof(VpdPaperEntry, nWidth) == 24);
static_assert(offsetof(VpdPaperEntry, nLength) == 28);
static_assert(offsetof(VpdPaperEntry, nMaxWidth) == 32);
static_assert(offsetof(VpdPaperEntry, nMaxLength) == 36);
static_assert(offsetof(VpdPaperEntry, bBlockA) == 40);
static_assert(offsetof(VpdPaperEntry, BlockA) == 44);
static_assert(offsetof(VpdPaperEntry, dwReserved4) == 116);
static_assert(offsetof(VpdPaperEntry, bPairB) == 124);
static_assert(offsetof(VpdPaperEntry, PairB) == 128);
static_assert(offsetof(VpdPaperEntry, nMargin) == 136);
static_assert(offsetof(VpdPaperEntry, BlockC) == 152);
static_assert(offsetof(VpdPaperEntry, BlockD) == 272);
static_assert(offsetof(VpdPaperEntry, bMargins) == 288);
static_assert(offsetof(VpdPaperEntry, bBlockC) == 292);
static_assert(offsetof(VpdPaperEntry, bBlockD) == 296);
static_assert(offsetof(VpdPaperEntry, dwDisplay2) == 308);
static_assert(offsetof(VpdPaperEntry, szText) == 312);
static_assert(offsetof(VpdPaperEntry, bFeed) == 440);
static_assert(offsetof(VpdPaperEntry, nFeed2) == 444);
static_assert(offsetof(VpdPaperEntry, szRelatedPaper) == 448);
static_assert(offsetof(VpdPaperEntry, nRelated) == 480);
static_assert(offsetof(VpdPaperEntry, szRelatedText) == 492);

// Output paper size entry ("OutPaperSize"). Ids 356 and 357 stand for the
// document's own paper, 358 for the paper twice its size.
struct VpdOutPaperEntry {
  Le<uint32_t> dwKeyword;
  Le<uint32_t> dwReserved;
  Le<uint32_t> dwDisplay;
  Le<uint32_t> dwReserved2;
  Le<int32_t> nPaperId;
  Le<uint32_t> dwReserved3;
  Le<int32_t> nWidth;  // 0.1 mm
  Le<int32_t> nLength;
  unsigned char reserved[276];
  Le<uint32_t> dwDisplay2;
  Le<int32_t> nOut1;
  Le<int32_t> nOut2;
};
static_assert(sizeof(VpdOutPaperEntry) == 320);
static_assert(offsetof(VpdOutPaperEntry, dwDisplay) == 8);
static_assert(offsetof(VpdOutPaperEntry, nPaperId) == 16);
static_assert(offsetof(VpdOutPaperEntry, nWidth) == 24);
static_assert(offsetof(VpdOutPaperEntry, nLength) == 28);
static_assert(offsetof(VpdOutPaperEntry, dwDisplay2) == 308);
static_assert(offsetof(VpdOutPaperEntry, nOut1) == 312);
static_assert(offsetof(VpdOutPaperEntry, nOut2) == 316);

// Watermark preset entry ("Watermark").
struct VpdWatermarkEntry {
  Le<uint32_t> dwKeyword;
  Le<uint32_t> dwReserved[4];
  Le<uint32_t> dwTitle;  // UTF-16LE
  Le<uint32_t> dwReserved2[2];
  Le<uint32_t> dwText;   // UTF-16LE
  Le<uint32_t> dwReserved3[2];
  Le<uint32_t> dwFont;   // UTF-16LE
  Le<int16_t> nStyle;
  Le<uint16_t> wReserved;
  Le<uint16_t> wSize;
  Le<uint16_t> wReserved2;
  Le<uint32_t> crColor;
  Le<int16_t> nAngle;
  Le<uint16_t> wReserved3;
  Le<int32_t> nX;
  Le<int32_t> nY;
  Le<uint16_t> wFrame;
  Le<uint16_t> wReserved4;
  BYTE bBkGrnd;
  BYTE bFstPg;
  BYTE bMultiStamp;
  BYTE reserved;
};
static_assert(sizeof(VpdWatermarkEntry) == 80);
static_assert(offsetof(VpdWatermarkEntry, dwTitle) == 20);
static_assert(offsetof(VpdWatermarkEntry, dwText) == 32);
static_assert(offsetof(VpdWatermarkEntry, dwFont) == 44);
static_assert(offsetof(VpdWatermarkEntry, nStyle) == 48);
static_assert(offsetof(VpdWatermarkEntry, wSize) == 52);
static_assert(offsetof(VpdWatermarkEntry, crColor) == 56);
static_assert(offsetof(VpdWatermarkEntry, nAngle) == 60);
static_assert(offsetof(VpdWatermarkEntry, nX) == 64);
static_assert(offsetof(VpdWatermarkEntry, nY) == 68);
static_assert(offsetof(VpdWatermarkEntry, wFrame) == 72);
static_assert(offsetof(VpdWatermarkEntry, bBkGrnd) == 76);
static_assert(offsetof(VpdWatermarkEntry, bFstPg) == 77);
static_assert(offsetof(VpdWatermarkEntry, bMultiStamp) == 78);

// Resolution entry; the three resolutions are 32-bit of which the low 16 bits count.
struct VpdBlock36 {
  Le<uint32_t> dwKeyword;
  Le<uint32_t> dwReserved;
  Le<uint32_t> dwDisplay;
  Le<uint32_t> dwReserved2[2];
  Le<int32_t> nResoH;
  Le<int32_t> nResoV;
  Le<int32_t> nResoHV;
  Le<int32_t> nColorBits;
};
static_assert(sizeof(VpdBlock36) == 36);
static_assert(offsetof(VpdBlock36, dwKeyword) == 0);
static_assert(offsetof(VpdBlock36, dwDisplay) == 8);
static_assert(offsetof(VpdBlock36, nResoH) == 20);
static_assert(offsetof(VpdBlock36, nResoV) == 24);
static_assert(offsetof(VpdBlock36, nResoHV) == 28);
static_assert(offsetof(VpdBlock36, nColorBits) == 32);

// Short entry ("TabPaperPaperSize", device option and setting sections).
struct VpdShortEntry {
  Le<uint32_t> dwKeyword;
  Le<uint32_t> dwReserved;
  Le<uint32_t> dwDisplay;
  Le<int32_t> nValue;
  Le<int32_t> nWord[3];
};
static_assert(sizeof(VpdShortEntry) == 28);
static_assert(offsetof(VpdShortEntry, dwKeyword) == 0);
static_assert(offsetof(VpdShortEntry, dwDisplay) == 8);
static_assert(offsetof(VpdShortEntry, nValue) == 12);
static_assert(offsetof(VpdShortEntry, nWord) == 16);

// Edit-rule sections: behind the range record (section offset + 112) follow
// four character-class blocks {code, n, data}, then two 20-byte blocks.
constexpr DWORD kVpdEditRuleBlocksAt = kVpdRangeAt + sizeof(VpdRangeRecord);  // + 112

struct VpdEditRuleBlockHead {
  Le<int32_t> nCode;
  Le<uint32_t> dwLength;  // bytes, except for the third block: UTF-16 units
};
static_assert(sizeof(VpdEditRuleBlockHead) == 8);
static_assert(offsetof(VpdEditRuleBlockHead, dwLength) == 4);

struct VpdEditRuleTail {
  Le<int32_t> nWord[5];
};
static_assert(sizeof(VpdEditRuleTail) == 20);
