// OEMDEV, the driver's private settings record: every setting of a job that the
// public DEVMODE cannot carry, in one block of 7288 bytes. It is a stored format
// (DEVMODE driver-extra area, printer data "DefaultOEMDEV" and
// "EasySetFirstOEMDev", settings text), so every field keeps its byte offset:
// the members are little-endian byte fields (alignment 1, no padding) and the
// asserts under the struct are its offset table. Many fields sit at odd offsets.
#pragma once

#include <platform/boundary.h>
#include <platform/devmode.h>
#include <platform/le.h>
#include <platform/types.h>

#include <cstddef>
#include <cstdint>
#include <utility>

// The number serves twice: as the length of the struct and as the value dwSize and dwPrivateSize
// must hold. Changing it would make records stored earlier impossible to find, since
// find_oemdev_in_area compares dwSize with it.
constexpr DWORD kOemDevSize = 7288;
// Stored little-endian, the low byte goes first: 53 50 4C 58, which gives S, P, L, X in memory
// order.
constexpr DWORD kOemDevSignature = 0x584C5053;  // the bytes "SPLX"
// Compared for equality both in the search and in is_valid_oemdev, so there is no range of
// accepted versions: a record holding 2 is passed over just like one holding 0.
constexpr DWORD kOemDevVersion = 1;
// The checksum covers everything in front of dwChecksum.
constexpr size_t kOemDevChecksumBytes = 7284;

// Tray media record: one per input tray and one for the automatic tray.
struct PTInfo {
  char szKey[32];
  Le<uint32_t> nValue;
  // Sixteen bits are needed here: the built-in image stores 256 in this field and 257 in the two
  // after it, values a BYTE cannot hold.
  Le<int16_t> nPaperType2;
  Le<int16_t> nPaperWeight;
  Le<int16_t> nPaperColor;
  // This lone byte makes the record 43 bytes long, so neighbouring rows of an array alternate
  // between odd and even offsets.
  BYTE nPaperPrePunched;
};
// 32 + 4 + 2 + 2 + 2 + 1 = 43. With ordinary aligned integers the size would be rounded up to 44,
// and the rows of the tray array would no longer lie where stored records have them.
static_assert(sizeof(PTInfo) == 43);
// The size alone would not notice two fields of equal width changing places, such as nPaperWeight
// and nPaperColor; the offsets do.
static_assert(offsetof(PTInfo, szKey) == 0);
static_assert(offsetof(PTInfo, nValue) == 32);
static_assert(offsetof(PTInfo, nPaperType2) == 36);
static_assert(offsetof(PTInfo, nPaperWeight) == 38);
static_assert(offsetof(PTInfo, nPaperColor) == 40);
static_assert(offsetof(PTInfo, nPaperPrePunched) == 42);

// Holds sheet sizes in tenths of a millimetre: A4 is 2100 by 2970. The signed range ends at 32767,
// that is 3276.7 mm, so a larger size has to be limited before it is stored.
struct ShortSize {
  Le<int16_t> cx;
  Le<int16_t> cy;
};
static_assert(sizeof(ShortSize) == 4 && offsetof(ShortSize, cy) == 2);

// Inch copies of paper sizes are 32-bit.
struct DwordSize {
  // The built-in A4 sheet reads 827 by 1169 here, in hundredths of an inch: 210 / 25.4 = 8.268 and
  // 297 / 25.4 = 11.693, each times 100 and rounded.
  Le<uint32_t> cx;
  Le<uint32_t> cy;
};
static_assert(sizeof(DwordSize) == 8 && offsetof(DwordSize, cy) == 4);

// Both coordinates are unsigned, so a negative position comes back as a large number: -1 reads as
// 4294967295 until the reader converts it to a signed type.
struct DwordPoint {
  Le<uint32_t> x;
  Le<uint32_t> y;
};
static_assert(sizeof(DwordPoint) == 8 && offsetof(DwordPoint, y) == 4);

// The members follow the order of a Windows RECT but have 16 bits each instead of 32. A RECT has
// to be converted member by member; a block copy would put halves of the wrong members here.
struct ShortRect {
  Le<int16_t> left;
  Le<int16_t> top;
  Le<int16_t> right;
  Le<int16_t> bottom;
};
static_assert(sizeof(ShortRect) == 8 && offsetof(ShortRect, top) == 2 && offsetof(ShortRect, right) == 4 &&
              offsetof(ShortRect, bottom) == 6);

struct CoverPrinterInfo {
  BYTE bSeparator;
  BYTE nSeparatorMode;
  // The built-in image stores 0x7FFF here, the largest value an int16_t can hold, so this field
  // cannot be narrowed to a byte like its neighbours.
  Le<int16_t> nSeparatorTray;
  BYTE nSeparatorPageSource;
};
static_assert(sizeof(CoverPrinterInfo) == 5);
static_assert(offsetof(CoverPrinterInfo, nSeparatorMode) == 1);
static_assert(offsetof(CoverPrinterInfo, nSeparatorTray) == 2);
static_assert(offsetof(CoverPrinterInfo, nSeparatorPageSource) == 4);

// A watermark: the same layout as the records of the stored watermark lists.
struct WMInfo {
  char szKey[32];
  Le<char16_t> szWmkTitle[32];
  // 258 bytes: 128 UTF-16 units and a closing zero. A character outside the basic plane takes two
  // units, so fewer of those fit.
  Le<char16_t> szWmkStr[129];
  Le<char16_t> szFontName[32];
  Le<int16_t> nStyle;
  Le<uint16_t> wSize;
  // The lowest byte is red, as in a Windows COLORREF: the built-in value 255 is 0x000000FF, pure
  // red, and pure blue would be 0x00FF0000.
  Le<uint32_t> crColor;  // 0x00BBGGRR
  Le<int16_t> nAngle;
  DwordPoint ptWmkPos;
  DwordPoint ptStrPOS;
  Le<uint16_t> wFrame;
  BYTE bBkGrnd;
  BYTE bFstPg;
  BYTE bMultiStamp;
};
// The length is odd, so in a packed row of these records the start address alternates between odd
// and even. Pointers to plain integers must not be aimed at the fields; the byte-wise field types
// take care of it.
static_assert(sizeof(WMInfo) == 449);
static_assert(offsetof(WMInfo, szKey) == 0);
static_assert(offsetof(WMInfo, szWmkTitle) == 32);
static_assert(offsetof(WMInfo, szWmkStr) == 96);
static_assert(offsetof(WMInfo, szFontName) == 354);
static_assert(offsetof(WMInfo, nStyle) == 418);
static_assert(offsetof(WMInfo, wSize) == 420);
static_assert(offsetof(WMInfo, crColor) == 422);
static_assert(offsetof(WMInfo, nAngle) == 426);
static_assert(offsetof(WMInfo, ptWmkPos) == 428);
static_assert(offsetof(WMInfo, ptStrPOS) == 436);
static_assert(offsetof(WMInfo, wFrame) == 444);
static_assert(offsetof(WMInfo, bBkGrnd) == 446);
static_assert(offsetof(WMInfo, bFstPg) == 447);
static_assert(offsetof(WMInfo, bMultiStamp) == 448);

// A watermark's display-order row "WMOrder%02d": which watermark (key, or
// the title for one without a key) and whether it is a shared one.
struct WMOrder {
  char szKey[32];
  Le<int32_t> bPublic;  // non-zero: a shared watermark
  // As long as szWmkTitle in WMInfo, 32 units, so a title that fits there fits here uncut.
  Le<char16_t> szName[32];
};
static_assert(sizeof(WMOrder) == 100);
static_assert(offsetof(WMOrder, bPublic) == 32);
static_assert(offsetof(WMOrder, szName) == 36);

// The flag byte at the front pushes the three words behind it to offsets 1, 3 and 5; the second
// flag at 7 brings the 32-bit fields back to 8, 12 and 16.
struct DateTimePageNoInfo {
  BYTE bDateTime;
  Le<int16_t> nDT_PagetoPrint;
  Le<int16_t> nDT_Color;
  Le<int16_t> nDT_Position;
  BYTE bPageNo;
  Le<uint32_t> nPN_StartPage;
  Le<uint32_t> nPN_StartNum;
  Le<uint32_t> nPN_ChapterNum;
  BYTE bPN_PageNumFormat;
  BYTE bPN_PrintCoverCK;
  Le<int16_t> nPN_PrintCover;
  Le<int16_t> nPN_PrintNumColor;
  Le<int16_t> nPN_PrintNumPos;
};
static_assert(sizeof(DateTimePageNoInfo) == 28);
static_assert(offsetof(DateTimePageNoInfo, nDT_PagetoPrint) == 1);
static_assert(offsetof(DateTimePageNoInfo, bPageNo) == 7);
static_assert(offsetof(DateTimePageNoInfo, nPN_StartPage) == 8);
static_assert(offsetof(DateTimePageNoInfo, bPN_PageNumFormat) == 20);
static_assert(offsetof(DateTimePageNoInfo, nPN_PrintNumPos) == 26);

struct DateTimeFormat {
  Le<uint16_t> wDateFormat;
  // Four bytes wide at offset 2 despite the prefix of its name. An ordinary aligned uint32_t would
  // move to offset 4 and stretch the struct from 8 to 12 bytes.
  Le<uint32_t> bTimeFormat;
  Le<uint16_t> wTimeFormat;
};
static_assert(sizeof(DateTimeFormat) == 8);
static_assert(offsetof(DateTimeFormat, bTimeFormat) == 2 && offsetof(DateTimeFormat, wTimeFormat) == 6);

struct DevOvlSide {
  BYTE nDevOvlNo;
  BYTE nDevOvlColor;
  BYTE nDevOvlDensity;
  BYTE nDevOvlPlacement;
};
static_assert(sizeof(DevOvlSide) == 4);

// Each side is a flag byte followed by its own four-byte block: 0 with 1 to 4 for the surface, 5
// with 6 to 9 for the back. Both blocks are present whatever bDevOvlSameSurface holds.
struct DevOvlSettings {
  BYTE bDevOvlSurfacePrint;
  DevOvlSide DevOvlSurface;
  BYTE bDevOvlBackPrint;
  DevOvlSide DevOvlBack;
  BYTE bDevOvlSameSurface;
  BYTE nDevOvlPages;
};
static_assert(sizeof(DevOvlSettings) == 12);
static_assert(offsetof(DevOvlSettings, DevOvlSurface) == 1);
static_assert(offsetof(DevOvlSettings, bDevOvlBackPrint) == 5);
static_assert(offsetof(DevOvlSettings, DevOvlBack) == 6);
static_assert(offsetof(DevOvlSettings, bDevOvlSameSurface) == 10);
static_assert(offsetof(DevOvlSettings, nDevOvlPages) == 11);

// Colour adjustment of one object kind. The adjustments are signed steps.
struct ColorMatchAdjust {
  BYTE nType;
  // A step of -1 is stored as the byte 0xFF. Read through an unsigned type it would become 255, so
  // code that copies these fields has to keep them signed; the type allows -128 to 127.
  int8_t nBrightness;
  int8_t nContrast;
  int8_t nSaturation;
};
static_assert(sizeof(ColorMatchAdjust) == 4);
struct ColorBalanceAdjust {
  int8_t nCyan;
  int8_t nMagenta;
  int8_t nYellow;
  int8_t nBlack;
};
static_assert(sizeof(ColorBalanceAdjust) == 4);
struct ColorOthersAdjust {
  int8_t nPureBlack;
  int8_t nScreen;
  int8_t nSmoothing;
};
static_assert(sizeof(ColorOthersAdjust) == 3);
// 4 + 4 + 3 = 11 bytes. The odd length carries over to whatever follows: of the two objects in
// ColorAdjustSettings one starts at 13 and the other at 24.
struct ColorObjectAdjust {
  ColorMatchAdjust Match;
  ColorBalanceAdjust Balance;
  ColorOthersAdjust Others;
};
static_assert(sizeof(ColorObjectAdjust) == 11);
static_assert(offsetof(ColorObjectAdjust, Balance) == 4 && offsetof(ColorObjectAdjust, Others) == 8);
struct ColorEtcAdjust {
  int8_t nMatchBalance;
  int8_t nScreenSmooth;
};
static_assert(sizeof(ColorEtcAdjust) == 2);

struct ColorAdjustSettings {
  BYTE nMatchSettings;
  BYTE nMatchType;
  // The three members for all objects follow each other like the parts of a ColorObjectAdjust, at
  // 2, 6 and 10 against 0, 4 and 8. They are still separate members, so code that works on a
  // ColorObjectAdjust cannot be handed them as one.
  ColorMatchAdjust MatchAll;
  ColorBalanceAdjust BalanceAll;
  ColorOthersAdjust OthersAll;
  ColorObjectAdjust EachText;
  ColorObjectAdjust EachPhoto;
  ColorEtcAdjust EachEtc;
};
// Two leading bytes, three groups of 11 bytes and the two of EachEtc: 2 + 33 + 2 = 37.
static_assert(sizeof(ColorAdjustSettings) == 37);
static_assert(offsetof(ColorAdjustSettings, MatchAll) == 2);
static_assert(offsetof(ColorAdjustSettings, BalanceAll) == 6);
static_assert(offsetof(ColorAdjustSettings, OthersAll) == 10);
static_assert(offsetof(ColorAdjustSettings, EachText) == 13);
static_assert(offsetof(ColorAdjustSettings, EachPhoto) == 24);
static_assert(offsetof(ColorAdjustSettings, EachEtc) == 35);

// Colour treatment of one object kind (image, text, graphics).
struct ColorObjectSettings {
  BYTE nColorChg;
  BYTE nScreen;
  // The record uses this struct three times, and the built-in image sets this byte only in
  // ColorChar; in ColorImage and ColorGraphics it stays 0.
  BYTE nMkBlack;
  BYTE nDestProfile;
};
static_assert(sizeof(ColorObjectSettings) == 4);

struct ColorIcmSettings {
  BYTE nMethod;
  BYTE nIntent;
};
static_assert(sizeof(ColorIcmSettings) == 2);

struct ProfileEntry {
  // Forty UTF-16 units and a closing zero, 82 bytes. Where the built-in image names a profile,
  // set_default_profile clears the whole entry first, so the download name and both numbers behind
  // it are zero.
  Le<char16_t> szProfileName[41];
  Le<char16_t> szDownloadName[41];
  Le<uint32_t> dwSrcType;
  Le<uint32_t> nColorSpace;  // of a profile the printer reported: 6 RGB, 10 CMYK
};
static_assert(sizeof(ProfileEntry) == 172);
static_assert(offsetof(ProfileEntry, szDownloadName) == 82);
static_assert(offsetof(ProfileEntry, dwSrcType) == 164);
static_assert(offsetof(ProfileEntry, nColorSpace) == 168);

// Sets the length of four parallel arrays in OEMDEV at once. One row more would lengthen the
// record by 32 + 1 + 32 + 4 = 69 bytes and move the fields behind it, which the offset table
// refuses to compile.
constexpr size_t kSubFontRows = 27;
// Besides the storage width this is the number of bytes summed for a check number. With a closing
// zero 31 bytes are left, which is 15 double-byte characters of code page 932.
constexpr size_t kSubFontNameBytes = 32;

// The struct is laid directly over stored bytes: find_oemdev_in_area casts an address inside a
// larger area to it without copying. Its length is fixed, so a new setting has to be taken from
// reserved bytes, and it needs a row of its own in the offset table.
struct OEMDEV {
  Le<uint32_t> dwSize;
  Le<uint32_t> dwSignature;
  Le<uint32_t> dwVersion;
  // Holds the same 7288 as dwSize. The search does not look at it; only is_valid_oemdev does, so a
  // record can be found and still fail on this field.
  Le<uint32_t> dwPrivateSize;
  // Part of the identity test: is_valid_oemdev compares this text with the one in the built-in
  // image, so a record written under another model code is rejected even with a correct checksum.
  char szModelCode[16];
  // Only the first twelve bytes are free for text, eleven characters and a zero, because the last
  // four double as the import flag.
  char szPDL[16];
  Le<uint32_t> bPassthruOff;
  // The number in a reserved member's name is its byte offset, here 52. These four bytes keep the
  // next field at 56; if the bytes are put to use, the following fields must not move.
  BYTE reserved_52[4];
  // Always 64 bits wide, so a 32-bit and a 64-bit process see the rest of the record at the same
  // offsets. A pointer-sized type would shift it.
  Le<uint64_t> hPrinter;
  BYTE nOrientation;
  BYTE reserved_65;
  // The built-in 9 is the Windows number for A4, DMPAPER_A4. The measurements next to it are
  // stored on their own, so changing this number does not change sizPaper.
  Le<int16_t> nPaperSize;
  ShortSize sizPaper;
  // Four distances from the sheet edges, not two corners: the built-in image has 43 in each, which
  // is 4.3 mm. Width or height cannot be had by subtracting left from right.
  ShortRect rcMargin;
  BYTE byUnitInUserDefPaper;
  ShortSize sizInUserDefPaperMM;
  BYTE reserved_85[3];
  DwordSize sizInUserDefPaperIN;
  // Numbered differently from nPaperSize: for the same sheet of 2100 by 2970 the built-in image
  // has 9 there and 357 here. Copying one into the other would not keep the meaning.
  Le<int16_t> nOutPaperSize;
  ShortSize sizOutPaper;
  BYTE byUnitOutUserDefPaper;
  ShortSize sizOutUserDefPaperMM;
  BYTE reserved_107;
  DwordSize sizOutUserDefPaperIN;
  BYTE bScaleAuto;
  BYTE reserved_117;
  Le<int16_t> nScale;
  Le<int16_t> nDefaultSource;
  Le<int16_t> nMediaType;
  PTInfo PTInfoAuto;
  // Row i starts at byte 167 + 43 * i: row 0 at 167, row 1 at 210, row 9 at 554. The last one ends
  // at 596, and one reserved byte brings nCopies to 598.
  PTInfo PTInfoEach[10];
  BYTE reserved_597;
  Le<uint16_t> nCopies;
  BYTE bCollate;
  BYTE bJobOffset;
  BYTE nPrintPosition;
  BYTE nOutputMethod;
  BYTE byJobNameMode;
  BYTE reserved_605;
  Le<char16_t> szJobName[64];
  BYTE reserved_734[2];
  BYTE bHidePassword;
  // A byte buffer with its length in a field of its own, like byExpenseCodePass, byUserPass and
  // byDepartmentPass further down. Buffer and length belong together and have to be written and
  // cleared as a pair.
  BYTE byJobPassword[73];
  Le<uint16_t> wJobPasswordLen;
  BYTE bPaperOption1;
  BYTE bPaperOption2;
  BYTE bUserAuth;
  BYTE nBoxHoldType;
  char szZQUserName[193];
  char szZQUserKey[73];
  BYTE bAccountTrack;
  char szZQSectionName[9];
  char szZQSectionKey[17];
  BYTE reserved_1109;
  Le<int16_t> nServerSetting;
  Le<char16_t> szTreeDomainName[81];
  Le<char16_t> szExpenseCode[9];
  BYTE byExpenseCodePass[73];
  BYTE reserved_1365;
  Le<uint16_t> wExpenseCodePassLen;
  Le<int16_t> nFullBleed;
  BYTE bNup;
  BYTE nNup;
  BYTE nPageLayout;
  BYTE bNupBorder_ui;
  BYTE bPageBorder;
  BYTE nPosterMarginLine;
  BYTE bRotate180;
  BYTE bStopBlankPaper;
  BYTE bChapterMode;
  BYTE reserved_1379;
  Le<char16_t> szChapterPage[512];
  BYTE nDuplex;
  BYTE bMusenToji;
  BYTE nBookletOrder;
  BYTE bBookletBorder;
  BYTE bPrintOrder;
  // This byte and the two after it are separate from nNup and bNupBorder_ui near offset 1370.
  // Writing one set leaves the other as it was; the built-in image sets nNup and byNupPages to 1
  // separately.
  BYTE byNupPages;
  BYTE byNupOrder;
  BYTE bNupBorder;
  BYTE byPosterPages;
  BYTE bPosterBorder;
  BYTE byBookletOrder;
  BYTE reserved_2415;
  Le<uint16_t> wBookletSheets;
  Le<uint16_t> wBookletMargin;
  BYTE bBinding;
  BYTE nBinding;
  BYTE bBindingSame;
  BYTE byBindingUnit;
  Le<int16_t> nBindingUp;
  Le<int16_t> nBindingDown;
  // The inch copies of the binding values stay 16-bit, unlike the inch copies of the paper sizes,
  // so DwordSize must not be taken as the pattern for them.
  Le<int16_t> nBindingUp_Inch;
  Le<int16_t> nBindingDown_Inch;
  BYTE nBindingMode;
  BYTE bImgShift;
  BYTE byImageShiftUnit;
  BYTE reserved_2435;
  // Twelve words in a row, 24 bytes: front and back shifts, the same four again in inches, then
  // gap and offset for each side. The last four have no inch copy.
  Le<int16_t> nFrontImgShiftX;
  Le<int16_t> nFrontImgShiftY;
  Le<int16_t> nBackImgShiftX;
  Le<int16_t> nBackImgShiftY;
  Le<int16_t> nFrontImgShiftX_Inch;
  Le<int16_t> nFrontImgShiftY_Inch;
  Le<int16_t> nBackImgShiftX_Inch;
  Le<int16_t> nBackImgShiftY_Inch;
  Le<int16_t> nFrontImgShiftGap;
  Le<int16_t> nFrontImgShiftOutOfs;
  Le<int16_t> nBackImgShiftGap;
  Le<int16_t> nBackImgShiftOutOfs;
  BYTE bStaple;
  // Already 1 in the built-in image while bStaple is 0, and nPunchNum and bPunch stand the same
  // way. A non-zero mode therefore does not show that the function is switched on.
  BYTE nStapleMode;
  BYTE bPunch;
  BYTE nPunchNum;
  Le<int16_t> nOutBin;
  BYTE nOutputMode;
  BYTE bCenterStapleFold;
  BYTE bCenterErase;
  BYTE bFolding;
  BYTE nFoldingMode;
  BYTE bTrim;
  BYTE bLayout;
  BYTE nLayoutMode;
  BYTE bPageLoop;
  BYTE reserved_2475;
  Le<int16_t> nPageLoopNum;
  BYTE bPileMode;
  BYTE bTandem;
  BYTE bPerfectBinding;
  BYTE bTABImageShift;
  BYTE bPaperArrangement;
  BYTE nCoverMode;
  // A single byte, while nFrontCoverTray and nBackCoverTray have 16 bits. Their built-in value
  // 0x7FFF would be cut to 0xFF if it were copied here.
  BYTE nCoverTray;
  BYTE bCoverDuplex;
  BYTE bCoverTrim;
  BYTE reserved_2487;
  Le<int16_t> nSpinWidth_mm;
  Le<int16_t> nTABWidth_mm;
  BYTE bFrontCover;
  BYTE nFrontCoverMode;
  Le<int16_t> nFrontCoverTray;
  BYTE bBackCover;
  BYTE nBackCoverMode;
  Le<int16_t> nBackCoverTray;
  BYTE bOHP;
  BYTE nOHPMode;
  Le<int16_t> nOHPTray;
  CoverPrinterInfo CoverPrinter;
  BYTE bWmk;
  Le<uint16_t> wWmkListPos;
  WMInfo WmkInfo;
  BYTE bHeadFooter;
  BYTE bNumbering;
  BYTE nNumberingType;
  BYTE nNumberingDensity;
  BYTE nNumberingColor;
  BYTE nNumberingMode;
  BYTE reserved_2967;
  Le<int16_t> nNumberingStartNum;
  BYTE bDateStamp;
  BYTE nDateStampType;
  BYTE nDateStampMode;
  BYTE bPageStamp;
  BYTE nPageStampMode;
  BYTE reserved_2975;
  Le<int16_t> nPageStampStartPage;
  Le<int16_t> nPageStampStartNum;
  Le<int16_t> nHFE_DevSetting;
  BYTE bHFE_PrintHeader;
  BYTE bHFE_PrintFooter;
  Le<uint32_t> dwHFE_StartNumber;
  BYTE bHFE_Digit;
  BYTE nHFE_PagetoPrint;
  Le<int16_t> nHFE_TextColor;
  BYTE nHFE_HeaderPos;
  BYTE nHFE_FooterPos;
  BYTE bCopyProtect;
  BYTE bStamp;
  BYTE nStampType;
  BYTE nFixedStamp;
  BYTE nRecordStamp;
  BYTE bTimeDate;
  BYTE nDateFormat;
  BYTE nTimeFormat;
  BYTE nPattern;
  BYTE nPatternSize;
  // Not the angle of the watermark, which is WmkInfo.nAngle at 2938 and has its own default: the
  // built-in image has 1 here and 0 there.
  Le<int16_t> nAngle;
  BYTE bSerialNo;
  BYTE bDistributionNumber;
  BYTE bJobNumber;
  BYTE bCompositeMethod;
  BYTE nCPE_CP_Placement;
  BYTE nCPE_SS_Placement;
  BYTE nBackPattern;
  BYTE reserved_3013;
  Le<int16_t> nCPE_CP_Color;
  Le<int16_t> nCPE_CP_Density;
  Le<int16_t> nCPE_CP_Contrast;
  Le<int16_t> nCPE_SS_Color;
  Le<int16_t> nCPE_SS_Density;
  DateTimePageNoInfo DateTimePageNo;
  DateTimeFormat CP_DateTime;
  DateTimeFormat DPE_DateTime;
  Le<uint32_t> dwStartNumber;
  Le<uint32_t> bDigit;
  BYTE bOverlay;
  BYTE reserved_3077;
  // Signed on purpose of its default: the built-in image stores -1, the bytes FF FF. Read as
  // unsigned, like wWmkListPos, it would be position 65535.
  Le<int16_t> nFormListPos;
  BYTE bCreateForm;
  BYTE reserved_3081;
  Le<char16_t> szOvlFname_PS[41];
  Le<uint32_t> dwOvlSrcType;
  BYTE nOverlay;
  BYTE nFormLaying;
  BYTE bOverlay_Switch;
  BYTE nOverlay_Switch_op;
  DevOvlSettings DevOvlInfo;
  BYTE nColorMode;
  BYTE nColorMatch;
  BYTE reserved_3186[4];
  ColorAdjustSettings ColorAdjustMFP;
  int8_t nMonoDensity;
  int8_t nMonoBrightness;
  int8_t nMonoContrast;
  BYTE nSelectTwoColors;
  ColorIcmSettings ColorICM;
  BYTE byResolution;
  Le<int16_t> nResoH;
  Le<int16_t> nResoV;
  // A plain stored number: the record does not recompute it when nResoH or nResoV changes, so a
  // writer of those two has to think of this one as well.
  Le<int16_t> nResoHV;
  Le<int16_t> nBitsPixel;
  BYTE nColorPattern;
  BYTE nCompressMode;
  BYTE bGlossyMode;
  BYTE bTonerSave;
  BYTE bPoint4Char;
  BYTE bDiminBarcode;
  BYTE bColorSeparation;
  BYTE bSmoothing;
  // The built-in image has 1 here with bSmoothing at 0, and the same for nThinning and bThinning.
  // The value is kept ready while its flag is off, so test the flag and not the value.
  BYTE nSmoothing;
  BYTE bDraftPrint;
  BYTE bThinning;
  BYTE nThinning;
  BYTE bPrintBlack;
  BYTE nPrintBlack;
  BYTE bEdgeType;
  BYTE nEdgeType;
  ColorObjectSettings ColorImage;
  ColorObjectSettings ColorChar;
  ColorObjectSettings ColorGraphics;
  BYTE nColorGraphics;
  BYTE reserved_3271;
  Le<int16_t> nSimProfileMode;
  // Its mode word comes directly in front, and DestProfile repeats the pattern: 2 + 172 = 174
  // bytes per pair, so the second mode word lies at 3272 + 174 = 3446.
  ProfileEntry SimProfile;
  Le<int16_t> nDestProfileMode;
  ProfileEntry DestProfile;
  Le<uint32_t> dwProfSrcType;
  Le<int16_t> nCommonRGBColor;
  // The order here is image, text, graphics, but the profile entries below run text, image,
  // graphics. An index into one group must not be used for the other; pair the fields by name.
  Le<int16_t> nImageRGBColor;
  Le<int16_t> nCharRGBColor;
  Le<int16_t> nGraphicsRGBColor;
  ProfileEntry CharRGBSc;
  ProfileEntry ImageRGBSc;
  ProfileEntry GraphRGBSc;
  Le<int16_t> nCharDestColor;
  Le<int16_t> nImageDestColor;
  Le<int16_t> nGraphDestColor;
  ProfileEntry CharDestSc;
  ProfileEntry ImageDestSc;
  ProfileEntry GraphDestSc;
  BYTE nImgEdge;
  BYTE nTextEdge;
  BYTE nGraphEdge;
  BYTE bMatchPaperColor;
  Le<int16_t> nSimCMYKGray;
  BYTE nJpegCompressRatio;
  BYTE nJpegSamplingRate;
  BYTE nTTFont;
  BYTE nFontDownLoad;
  // One table spread over four arrays that share the row number. Row 5 has its name at 4680 + 5 *
  // 32 = 4840, its index at 5549, its printer font at 5731 and its check number at 6460. A row has
  // to be changed in all four.
  char SubTTFontName[kSubFontRows][kSubFontNameBytes];
  BYTE bySubPrnFontIndex[kSubFontRows];
  char SubPrnFontName[kSubFontRows][kSubFontNameBytes];
  BYTE reserved_6435;
  // Nine after reset_sub_font_table. The arrays hold 27 rows in any case, so this count tells how
  // many leading rows are filled.
  Le<uint16_t> SubFontEntryNum;
  BYTE reserved_6438[2];
  // Each entry depends on all 32 bytes of the name in the same row. After a name is changed its
  // number has to be computed again, or the two no longer agree.
  Le<uint32_t> SubTTFontNameNumber[kSubFontRows];
  Le<uint32_t> bPPTRmvWhiteBkg;
  BYTE bRectOutMode;
  BYTE b2ColorGradation;
  BYTE byUserAuthentication;
  BYTE byAccountTrack;
  BYTE byEmailNotify;
  BYTE reserved_6557;
  Le<char16_t> szEmailAddress[129];
  BYTE byUserType;
  BYTE reserved_6817;
  Le<char16_t> szUserName[81];
  BYTE byUserPass[81];
  BYTE reserved_7061;
  Le<uint16_t> wUserPassLen;
  Le<char16_t> szDepartmentName[13];
  BYTE byDepartmentPass[73];
  BYTE reserved_7163;
  Le<uint16_t> wDepartmentPassLen;
  char szAccessNumber[5];
  BYTE nLowDensity;
  ShortSize sizServerPaper;
  BYTE bRotate270;
  // Not zero like the other reserved bytes of the built-in image but 0x80. It lies in the
  // checksummed range, so clearing it changes the sum as well as the stored bytes.
  BYTE reserved_7177;
  BYTE byEasySetKind;
  BYTE reserved_7179;
  Le<char16_t> szEasySetName[32];
  // Fifteen UTF-16 units and a closing zero; a longer process name does not fit whole, so a
  // comparison has to allow for that.
  Le<char16_t> szParentProcess[16];
  BYTE reserved_7276[8];
  // Comes last so that the covered bytes are one unbroken run from offset 0 to 7283. A change to
  // any other field, reserved ones included, makes this value stale.
  Le<uint32_t> dwChecksum;
};

// The offset table: every named field at its offset with its size.
#define OEMDEV_FIELD_AT(member, offset, size)                                  \
  static_assert(offsetof(OEMDEV, member) == (offset) &&                         \
                    sizeof(std::declval<OEMDEV&>().member) == (size),           \
                "OEMDEV." #member " must be " #size " bytes at offset " #offset)
// Alignment 1 is what allows the search to return a record at any byte. A single plain integer
// member would raise it and make the cast in find_oemdev_in_area invalid for odd addresses.
static_assert(sizeof(OEMDEV) == kOemDevSize && alignof(OEMDEV) == 1);
// Rows may name nested members such as sizPaper.cx, so a change inside a helper struct shows up
// here too. A failing row usually points at the first moved field; the rows after it tend to fail
// along with it.
OEMDEV_FIELD_AT(dwSize, 0, 4);
OEMDEV_FIELD_AT(dwSignature, 4, 4);
OEMDEV_FIELD_AT(dwVersion, 8, 4);
OEMDEV_FIELD_AT(dwPrivateSize, 12, 4);
OEMDEV_FIELD_AT(szModelCode, 16, 16);
OEMDEV_FIELD_AT(szPDL, 32, 16);
OEMDEV_FIELD_AT(bPassthruOff, 48, 4);
// bPassthruOff ends at 51, so the gap of four bytes is reserved_52. Reserved members have no row,
// but one that changes its length is caught by the next named field.
OEMDEV_FIELD_AT(hPrinter, 56, 8);
OEMDEV_FIELD_AT(nOrientation, 64, 1);
OEMDEV_FIELD_AT(nPaperSize, 66, 2);
OEMDEV_FIELD_AT(sizPaper.cx, 68, 2);
OEMDEV_FIELD_AT(sizPaper.cy, 70, 2);
OEMDEV_FIELD_AT(rcMargin.left, 72, 2);
OEMDEV_FIELD_AT(rcMargin.top, 74, 2);
OEMDEV_FIELD_AT(rcMargin.right, 76, 2);
OEMDEV_FIELD_AT(rcMargin.bottom, 78, 2);
OEMDEV_FIELD_AT(byUnitInUserDefPaper, 80, 1);
// An odd offset: the unit byte at 80 stands directly in front, and no filler is put between them.
OEMDEV_FIELD_AT(sizInUserDefPaperMM.cx, 81, 2);
OEMDEV_FIELD_AT(sizInUserDefPaperMM.cy, 83, 2);
OEMDEV_FIELD_AT(sizInUserDefPaperIN.cx, 88, 4);
OEMDEV_FIELD_AT(sizInUserDefPaperIN.cy, 92, 4);
OEMDEV_FIELD_AT(nOutPaperSize, 96, 2);
OEMDEV_FIELD_AT(sizOutPaper.cx, 98, 2);
OEMDEV_FIELD_AT(sizOutPaper.cy, 100, 2);
OEMDEV_FIELD_AT(byUnitOutUserDefPaper, 102, 1);
OEMDEV_FIELD_AT(sizOutUserDefPaperMM.cx, 103, 2);
OEMDEV_FIELD_AT(sizOutUserDefPaperMM.cy, 105, 2);
OEMDEV_FIELD_AT(sizOutUserDefPaperIN.cx, 108, 4);
OEMDEV_FIELD_AT(sizOutUserDefPaperIN.cy, 112, 4);
OEMDEV_FIELD_AT(bScaleAuto, 116, 1);
OEMDEV_FIELD_AT(nScale, 118, 2);
OEMDEV_FIELD_AT(nDefaultSource, 120, 2);
OEMDEV_FIELD_AT(nMediaType, 122, 2);
OEMDEV_FIELD_AT(PTInfoAuto.szKey, 124, 32);
OEMDEV_FIELD_AT(PTInfoAuto.nValue, 156, 4);
OEMDEV_FIELD_AT(PTInfoAuto.nPaperType2, 160, 2);
OEMDEV_FIELD_AT(PTInfoAuto.nPaperWeight, 162, 2);
OEMDEV_FIELD_AT(PTInfoAuto.nPaperColor, 164, 2);
OEMDEV_FIELD_AT(PTInfoAuto.nPaperPrePunched, 166, 1);
// 10 rows of 43 bytes are 430, and PTInfoAuto in front of them ends at 124 + 42 = 166.
OEMDEV_FIELD_AT(PTInfoEach, 167, 430);
OEMDEV_FIELD_AT(nCopies, 598, 2);
OEMDEV_FIELD_AT(bCollate, 600, 1);
OEMDEV_FIELD_AT(bJobOffset, 601, 1);
OEMDEV_FIELD_AT(nPrintPosition, 602, 1);
OEMDEV_FIELD_AT(nOutputMethod, 603, 1);
OEMDEV_FIELD_AT(byJobNameMode, 604, 1);
OEMDEV_FIELD_AT(szJobName, 606, 128);
OEMDEV_FIELD_AT(bHidePassword, 736, 1);
OEMDEV_FIELD_AT(byJobPassword, 737, 73);
OEMDEV_FIELD_AT(wJobPasswordLen, 810, 2);
OEMDEV_FIELD_AT(bPaperOption1, 812, 1);
OEMDEV_FIELD_AT(bPaperOption2, 813, 1);
OEMDEV_FIELD_AT(bUserAuth, 814, 1);
OEMDEV_FIELD_AT(nBoxHoldType, 815, 1);
OEMDEV_FIELD_AT(szZQUserName, 816, 193);
OEMDEV_FIELD_AT(szZQUserKey, 1009, 73);
OEMDEV_FIELD_AT(bAccountTrack, 1082, 1);
OEMDEV_FIELD_AT(szZQSectionName, 1083, 9);
OEMDEV_FIELD_AT(szZQSectionKey, 1092, 17);
OEMDEV_FIELD_AT(nServerSetting, 1110, 2);
OEMDEV_FIELD_AT(szTreeDomainName, 1112, 162);
OEMDEV_FIELD_AT(szExpenseCode, 1274, 18);
OEMDEV_FIELD_AT(byExpenseCodePass, 1292, 73);
OEMDEV_FIELD_AT(wExpenseCodePassLen, 1366, 2);
OEMDEV_FIELD_AT(nFullBleed, 1368, 2);
OEMDEV_FIELD_AT(bNup, 1370, 1);
OEMDEV_FIELD_AT(nNup, 1371, 1);
OEMDEV_FIELD_AT(nPageLayout, 1372, 1);
OEMDEV_FIELD_AT(bNupBorder_ui, 1373, 1);
OEMDEV_FIELD_AT(bPageBorder, 1374, 1);
OEMDEV_FIELD_AT(nPosterMarginLine, 1375, 1);
OEMDEV_FIELD_AT(bRotate180, 1376, 1);
OEMDEV_FIELD_AT(bStopBlankPaper, 1377, 1);
OEMDEV_FIELD_AT(bChapterMode, 1378, 1);
// 512 UTF-16 units make 1024 bytes, the largest single field of the record; it ends at 2403,
// directly before nDuplex.
OEMDEV_FIELD_AT(szChapterPage, 1380, 1024);
OEMDEV_FIELD_AT(nDuplex, 2404, 1);
OEMDEV_FIELD_AT(bMusenToji, 2405, 1);
OEMDEV_FIELD_AT(nBookletOrder, 2406, 1);
OEMDEV_FIELD_AT(bBookletBorder, 2407, 1);
OEMDEV_FIELD_AT(bPrintOrder, 2408, 1);
OEMDEV_FIELD_AT(byNupPages, 2409, 1);
OEMDEV_FIELD_AT(byNupOrder, 2410, 1);
OEMDEV_FIELD_AT(bNupBorder, 2411, 1);
OEMDEV_FIELD_AT(byPosterPages, 2412, 1);
OEMDEV_FIELD_AT(bPosterBorder, 2413, 1);
OEMDEV_FIELD_AT(byBookletOrder, 2414, 1);
OEMDEV_FIELD_AT(wBookletSheets, 2416, 2);
OEMDEV_FIELD_AT(wBookletMargin, 2418, 2);
OEMDEV_FIELD_AT(bBinding, 2420, 1);
OEMDEV_FIELD_AT(nBinding, 2421, 1);
OEMDEV_FIELD_AT(bBindingSame, 2422, 1);
OEMDEV_FIELD_AT(byBindingUnit, 2423, 1);
OEMDEV_FIELD_AT(nBindingUp, 2424, 2);
OEMDEV_FIELD_AT(nBindingDown, 2426, 2);
OEMDEV_FIELD_AT(nBindingUp_Inch, 2428, 2);
OEMDEV_FIELD_AT(nBindingDown_Inch, 2430, 2);
OEMDEV_FIELD_AT(nBindingMode, 2432, 1);
OEMDEV_FIELD_AT(bImgShift, 2433, 1);
OEMDEV_FIELD_AT(byImageShiftUnit, 2434, 1);
OEMDEV_FIELD_AT(nFrontImgShiftX, 2436, 2);
OEMDEV_FIELD_AT(nFrontImgShiftY, 2438, 2);
OEMDEV_FIELD_AT(nBackImgShiftX, 2440, 2);
OEMDEV_FIELD_AT(nBackImgShiftY, 2442, 2);
OEMDEV_FIELD_AT(nFrontImgShiftX_Inch, 2444, 2);
OEMDEV_FIELD_AT(nFrontImgShiftY_Inch, 2446, 2);
OEMDEV_FIELD_AT(nBackImgShiftX_Inch, 2448, 2);
OEMDEV_FIELD_AT(nBackImgShiftY_Inch, 2450, 2);
OEMDEV_FIELD_AT(nFrontImgShiftGap, 2452, 2);
OEMDEV_FIELD_AT(nFrontImgShiftOutOfs, 2454, 2);
OEMDEV_FIELD_AT(nBackImgShiftGap, 2456, 2);
OEMDEV_FIELD_AT(nBackImgShiftOutOfs, 2458, 2);
OEMDEV_FIELD_AT(bStaple, 2460, 1);
OEMDEV_FIELD_AT(nStapleMode, 2461, 1);
OEMDEV_FIELD_AT(bPunch, 2462, 1);
OEMDEV_FIELD_AT(nPunchNum, 2463, 1);
OEMDEV_FIELD_AT(nOutBin, 2464, 2);
OEMDEV_FIELD_AT(nOutputMode, 2466, 1);
OEMDEV_FIELD_AT(bCenterStapleFold, 2467, 1);
OEMDEV_FIELD_AT(bCenterErase, 2468, 1);
OEMDEV_FIELD_AT(bFolding, 2469, 1);
OEMDEV_FIELD_AT(nFoldingMode, 2470, 1);
OEMDEV_FIELD_AT(bTrim, 2471, 1);
OEMDEV_FIELD_AT(bLayout, 2472, 1);
OEMDEV_FIELD_AT(nLayoutMode, 2473, 1);
OEMDEV_FIELD_AT(bPageLoop, 2474, 1);
OEMDEV_FIELD_AT(nPageLoopNum, 2476, 2);
OEMDEV_FIELD_AT(bPileMode, 2478, 1);
OEMDEV_FIELD_AT(bTandem, 2479, 1);
OEMDEV_FIELD_AT(bPerfectBinding, 2480, 1);
OEMDEV_FIELD_AT(bTABImageShift, 2481, 1);
OEMDEV_FIELD_AT(bPaperArrangement, 2482, 1);
OEMDEV_FIELD_AT(nCoverMode, 2483, 1);
OEMDEV_FIELD_AT(nCoverTray, 2484, 1);
OEMDEV_FIELD_AT(bCoverDuplex, 2485, 1);
OEMDEV_FIELD_AT(bCoverTrim, 2486, 1);
OEMDEV_FIELD_AT(nSpinWidth_mm, 2488, 2);
OEMDEV_FIELD_AT(nTABWidth_mm, 2490, 2);
OEMDEV_FIELD_AT(bFrontCover, 2492, 1);
OEMDEV_FIELD_AT(nFrontCoverMode, 2493, 1);
OEMDEV_FIELD_AT(nFrontCoverTray, 2494, 2);
OEMDEV_FIELD_AT(bBackCover, 2496, 1);
OEMDEV_FIELD_AT(nBackCoverMode, 2497, 1);
OEMDEV_FIELD_AT(nBackCoverTray, 2498, 2);
OEMDEV_FIELD_AT(bOHP, 2500, 1);
OEMDEV_FIELD_AT(nOHPMode, 2501, 1);
OEMDEV_FIELD_AT(nOHPTray, 2502, 2);
OEMDEV_FIELD_AT(CoverPrinter.bSeparator, 2504, 1);
OEMDEV_FIELD_AT(CoverPrinter.nSeparatorMode, 2505, 1);
OEMDEV_FIELD_AT(CoverPrinter.nSeparatorTray, 2506, 2);
OEMDEV_FIELD_AT(CoverPrinter.nSeparatorPageSource, 2508, 1);
OEMDEV_FIELD_AT(bWmk, 2509, 1);
OEMDEV_FIELD_AT(wWmkListPos, 2510, 2);
// The offset inside WMInfo plus 2512 gives each of these rows: szWmkStr is 96 there and 2608 here.
// The last byte of the watermark is 2960.
OEMDEV_FIELD_AT(WmkInfo.szKey, 2512, 32);
OEMDEV_FIELD_AT(WmkInfo.szWmkTitle, 2544, 64);
OEMDEV_FIELD_AT(WmkInfo.szWmkStr, 2608, 258);
OEMDEV_FIELD_AT(WmkInfo.szFontName, 2866, 64);
OEMDEV_FIELD_AT(WmkInfo.nStyle, 2930, 2);
OEMDEV_FIELD_AT(WmkInfo.wSize, 2932, 2);
OEMDEV_FIELD_AT(WmkInfo.crColor, 2934, 4);
OEMDEV_FIELD_AT(WmkInfo.nAngle, 2938, 2);
OEMDEV_FIELD_AT(WmkInfo.ptWmkPos.x, 2940, 4);
OEMDEV_FIELD_AT(WmkInfo.ptWmkPos.y, 2944, 4);
OEMDEV_FIELD_AT(WmkInfo.ptStrPOS.x, 2948, 4);
OEMDEV_FIELD_AT(WmkInfo.ptStrPOS.y, 2952, 4);
OEMDEV_FIELD_AT(WmkInfo.wFrame, 2956, 2);
OEMDEV_FIELD_AT(WmkInfo.bBkGrnd, 2958, 1);
OEMDEV_FIELD_AT(WmkInfo.bFstPg, 2959, 1);
OEMDEV_FIELD_AT(WmkInfo.bMultiStamp, 2960, 1);
OEMDEV_FIELD_AT(bHeadFooter, 2961, 1);
OEMDEV_FIELD_AT(bNumbering, 2962, 1);
OEMDEV_FIELD_AT(nNumberingType, 2963, 1);
OEMDEV_FIELD_AT(nNumberingDensity, 2964, 1);
OEMDEV_FIELD_AT(nNumberingColor, 2965, 1);
OEMDEV_FIELD_AT(nNumberingMode, 2966, 1);
OEMDEV_FIELD_AT(nNumberingStartNum, 2968, 2);
OEMDEV_FIELD_AT(bDateStamp, 2970, 1);
OEMDEV_FIELD_AT(nDateStampType, 2971, 1);
OEMDEV_FIELD_AT(nDateStampMode, 2972, 1);
OEMDEV_FIELD_AT(bPageStamp, 2973, 1);
OEMDEV_FIELD_AT(nPageStampMode, 2974, 1);
OEMDEV_FIELD_AT(nPageStampStartPage, 2976, 2);
OEMDEV_FIELD_AT(nPageStampStartNum, 2978, 2);
OEMDEV_FIELD_AT(nHFE_DevSetting, 2980, 2);
OEMDEV_FIELD_AT(bHFE_PrintHeader, 2982, 1);
OEMDEV_FIELD_AT(bHFE_PrintFooter, 2983, 1);
OEMDEV_FIELD_AT(dwHFE_StartNumber, 2984, 4);
OEMDEV_FIELD_AT(bHFE_Digit, 2988, 1);
OEMDEV_FIELD_AT(nHFE_PagetoPrint, 2989, 1);
OEMDEV_FIELD_AT(nHFE_TextColor, 2990, 2);
OEMDEV_FIELD_AT(nHFE_HeaderPos, 2992, 1);
OEMDEV_FIELD_AT(nHFE_FooterPos, 2993, 1);
OEMDEV_FIELD_AT(bCopyProtect, 2994, 1);
OEMDEV_FIELD_AT(bStamp, 2995, 1);
OEMDEV_FIELD_AT(nStampType, 2996, 1);
OEMDEV_FIELD_AT(nFixedStamp, 2997, 1);
OEMDEV_FIELD_AT(nRecordStamp, 2998, 1);
OEMDEV_FIELD_AT(bTimeDate, 2999, 1);
OEMDEV_FIELD_AT(nDateFormat, 3000, 1);
OEMDEV_FIELD_AT(nTimeFormat, 3001, 1);
OEMDEV_FIELD_AT(nPattern, 3002, 1);
OEMDEV_FIELD_AT(nPatternSize, 3003, 1);
OEMDEV_FIELD_AT(nAngle, 3004, 2);
OEMDEV_FIELD_AT(bSerialNo, 3006, 1);
OEMDEV_FIELD_AT(bDistributionNumber, 3007, 1);
OEMDEV_FIELD_AT(bJobNumber, 3008, 1);
OEMDEV_FIELD_AT(bCompositeMethod, 3009, 1);
OEMDEV_FIELD_AT(nCPE_CP_Placement, 3010, 1);
OEMDEV_FIELD_AT(nCPE_SS_Placement, 3011, 1);
OEMDEV_FIELD_AT(nBackPattern, 3012, 1);
OEMDEV_FIELD_AT(nCPE_CP_Color, 3014, 2);
OEMDEV_FIELD_AT(nCPE_CP_Density, 3016, 2);
OEMDEV_FIELD_AT(nCPE_CP_Contrast, 3018, 2);
OEMDEV_FIELD_AT(nCPE_SS_Color, 3020, 2);
OEMDEV_FIELD_AT(nCPE_SS_Density, 3022, 2);
// The start is a multiple of four, so the 32-bit page numbers fall on 3032, 3036 and 3040, while
// the three date words before them stay at odd offsets.
OEMDEV_FIELD_AT(DateTimePageNo.bDateTime, 3024, 1);
OEMDEV_FIELD_AT(DateTimePageNo.nDT_PagetoPrint, 3025, 2);
OEMDEV_FIELD_AT(DateTimePageNo.nDT_Color, 3027, 2);
OEMDEV_FIELD_AT(DateTimePageNo.nDT_Position, 3029, 2);
OEMDEV_FIELD_AT(DateTimePageNo.bPageNo, 3031, 1);
OEMDEV_FIELD_AT(DateTimePageNo.nPN_StartPage, 3032, 4);
OEMDEV_FIELD_AT(DateTimePageNo.nPN_StartNum, 3036, 4);
OEMDEV_FIELD_AT(DateTimePageNo.nPN_ChapterNum, 3040, 4);
OEMDEV_FIELD_AT(DateTimePageNo.bPN_PageNumFormat, 3044, 1);
OEMDEV_FIELD_AT(DateTimePageNo.bPN_PrintCoverCK, 3045, 1);
OEMDEV_FIELD_AT(DateTimePageNo.nPN_PrintCover, 3046, 2);
OEMDEV_FIELD_AT(DateTimePageNo.nPN_PrintNumColor, 3048, 2);
OEMDEV_FIELD_AT(DateTimePageNo.nPN_PrintNumPos, 3050, 2);
OEMDEV_FIELD_AT(CP_DateTime.wDateFormat, 3052, 2);
OEMDEV_FIELD_AT(CP_DateTime.bTimeFormat, 3054, 4);
OEMDEV_FIELD_AT(CP_DateTime.wTimeFormat, 3058, 2);
OEMDEV_FIELD_AT(DPE_DateTime.wDateFormat, 3060, 2);
OEMDEV_FIELD_AT(DPE_DateTime.bTimeFormat, 3062, 4);
OEMDEV_FIELD_AT(DPE_DateTime.wTimeFormat, 3066, 2);
OEMDEV_FIELD_AT(dwStartNumber, 3068, 4);
OEMDEV_FIELD_AT(bDigit, 3072, 4);
OEMDEV_FIELD_AT(bOverlay, 3076, 1);
OEMDEV_FIELD_AT(nFormListPos, 3078, 2);
OEMDEV_FIELD_AT(bCreateForm, 3080, 1);
OEMDEV_FIELD_AT(szOvlFname_PS, 3082, 82);
OEMDEV_FIELD_AT(dwOvlSrcType, 3164, 4);
OEMDEV_FIELD_AT(nOverlay, 3168, 1);
OEMDEV_FIELD_AT(nFormLaying, 3169, 1);
OEMDEV_FIELD_AT(bOverlay_Switch, 3170, 1);
OEMDEV_FIELD_AT(nOverlay_Switch_op, 3171, 1);
OEMDEV_FIELD_AT(DevOvlInfo.bDevOvlSurfacePrint, 3172, 1);
OEMDEV_FIELD_AT(DevOvlInfo.DevOvlSurface.nDevOvlNo, 3173, 1);
OEMDEV_FIELD_AT(DevOvlInfo.DevOvlSurface.nDevOvlColor, 3174, 1);
OEMDEV_FIELD_AT(DevOvlInfo.DevOvlSurface.nDevOvlDensity, 3175, 1);
OEMDEV_FIELD_AT(DevOvlInfo.DevOvlSurface.nDevOvlPlacement, 3176, 1);
OEMDEV_FIELD_AT(DevOvlInfo.bDevOvlBackPrint, 3177, 1);
OEMDEV_FIELD_AT(DevOvlInfo.DevOvlBack.nDevOvlNo, 3178, 1);
OEMDEV_FIELD_AT(DevOvlInfo.DevOvlBack.nDevOvlColor, 3179, 1);
OEMDEV_FIELD_AT(DevOvlInfo.DevOvlBack.nDevOvlDensity, 3180, 1);
OEMDEV_FIELD_AT(DevOvlInfo.DevOvlBack.nDevOvlPlacement, 3181, 1);
OEMDEV_FIELD_AT(DevOvlInfo.bDevOvlSameSurface, 3182, 1);
OEMDEV_FIELD_AT(DevOvlInfo.nDevOvlPages, 3183, 1);
OEMDEV_FIELD_AT(nColorMode, 3184, 1);
OEMDEV_FIELD_AT(nColorMatch, 3185, 1);
// Two bytes of colour settings and four reserved ones come before this, 3184 to 3189. The 37 bytes
// of the struct then end at 3226.
OEMDEV_FIELD_AT(ColorAdjustMFP.nMatchSettings, 3190, 1);
OEMDEV_FIELD_AT(ColorAdjustMFP.nMatchType, 3191, 1);
OEMDEV_FIELD_AT(ColorAdjustMFP.MatchAll.nType, 3192, 1);
OEMDEV_FIELD_AT(ColorAdjustMFP.MatchAll.nBrightness, 3193, 1);
OEMDEV_FIELD_AT(ColorAdjustMFP.MatchAll.nContrast, 3194, 1);
OEMDEV_FIELD_AT(ColorAdjustMFP.MatchAll.nSaturation, 3195, 1);
OEMDEV_FIELD_AT(ColorAdjustMFP.BalanceAll.nCyan, 3196, 1);
OEMDEV_FIELD_AT(ColorAdjustMFP.BalanceAll.nMagenta, 3197, 1);
OEMDEV_FIELD_AT(ColorAdjustMFP.BalanceAll.nYellow, 3198, 1);
OEMDEV_FIELD_AT(ColorAdjustMFP.BalanceAll.nBlack, 3199, 1);
OEMDEV_FIELD_AT(ColorAdjustMFP.OthersAll.nPureBlack, 3200, 1);
OEMDEV_FIELD_AT(ColorAdjustMFP.OthersAll.nScreen, 3201, 1);
OEMDEV_FIELD_AT(ColorAdjustMFP.OthersAll.nSmoothing, 3202, 1);
OEMDEV_FIELD_AT(ColorAdjustMFP.EachText.Match.nType, 3203, 1);
OEMDEV_FIELD_AT(ColorAdjustMFP.EachText.Match.nBrightness, 3204, 1);
OEMDEV_FIELD_AT(ColorAdjustMFP.EachText.Match.nContrast, 3205, 1);
OEMDEV_FIELD_AT(ColorAdjustMFP.EachText.Match.nSaturation, 3206, 1);
OEMDEV_FIELD_AT(ColorAdjustMFP.EachText.Balance.nCyan, 3207, 1);
OEMDEV_FIELD_AT(ColorAdjustMFP.EachText.Balance.nMagenta, 3208, 1);
OEMDEV_FIELD_AT(ColorAdjustMFP.EachText.Balance.nYellow, 3209, 1);
OEMDEV_FIELD_AT(ColorAdjustMFP.EachText.Balance.nBlack, 3210, 1);
OEMDEV_FIELD_AT(ColorAdjustMFP.EachText.Others.nPureBlack, 3211, 1);
OEMDEV_FIELD_AT(ColorAdjustMFP.EachText.Others.nScreen, 3212, 1);
OEMDEV_FIELD_AT(ColorAdjustMFP.EachText.Others.nSmoothing, 3213, 1);
OEMDEV_FIELD_AT(ColorAdjustMFP.EachPhoto.Match.nType, 3214, 1);
OEMDEV_FIELD_AT(ColorAdjustMFP.EachPhoto.Match.nBrightness, 3215, 1);
OEMDEV_FIELD_AT(ColorAdjustMFP.EachPhoto.Match.nContrast, 3216, 1);
OEMDEV_FIELD_AT(ColorAdjustMFP.EachPhoto.Match.nSaturation, 3217, 1);
OEMDEV_FIELD_AT(ColorAdjustMFP.EachPhoto.Balance.nCyan, 3218, 1);
OEMDEV_FIELD_AT(ColorAdjustMFP.EachPhoto.Balance.nMagenta, 3219, 1);
OEMDEV_FIELD_AT(ColorAdjustMFP.EachPhoto.Balance.nYellow, 3220, 1);
OEMDEV_FIELD_AT(ColorAdjustMFP.EachPhoto.Balance.nBlack, 3221, 1);
OEMDEV_FIELD_AT(ColorAdjustMFP.EachPhoto.Others.nPureBlack, 3222, 1);
OEMDEV_FIELD_AT(ColorAdjustMFP.EachPhoto.Others.nScreen, 3223, 1);
OEMDEV_FIELD_AT(ColorAdjustMFP.EachPhoto.Others.nSmoothing, 3224, 1);
OEMDEV_FIELD_AT(ColorAdjustMFP.EachEtc.nMatchBalance, 3225, 1);
OEMDEV_FIELD_AT(ColorAdjustMFP.EachEtc.nScreenSmooth, 3226, 1);
OEMDEV_FIELD_AT(nMonoDensity, 3227, 1);
OEMDEV_FIELD_AT(nMonoBrightness, 3228, 1);
OEMDEV_FIELD_AT(nMonoContrast, 3229, 1);
OEMDEV_FIELD_AT(nSelectTwoColors, 3230, 1);
OEMDEV_FIELD_AT(ColorICM.nMethod, 3231, 1);
OEMDEV_FIELD_AT(ColorICM.nIntent, 3232, 1);
OEMDEV_FIELD_AT(byResolution, 3233, 1);
OEMDEV_FIELD_AT(nResoH, 3234, 2);
OEMDEV_FIELD_AT(nResoV, 3236, 2);
OEMDEV_FIELD_AT(nResoHV, 3238, 2);
OEMDEV_FIELD_AT(nBitsPixel, 3240, 2);
OEMDEV_FIELD_AT(nColorPattern, 3242, 1);
OEMDEV_FIELD_AT(nCompressMode, 3243, 1);
OEMDEV_FIELD_AT(bGlossyMode, 3244, 1);
OEMDEV_FIELD_AT(bTonerSave, 3245, 1);
OEMDEV_FIELD_AT(bPoint4Char, 3246, 1);
OEMDEV_FIELD_AT(bDiminBarcode, 3247, 1);
OEMDEV_FIELD_AT(bColorSeparation, 3248, 1);
OEMDEV_FIELD_AT(bSmoothing, 3249, 1);
OEMDEV_FIELD_AT(nSmoothing, 3250, 1);
OEMDEV_FIELD_AT(bDraftPrint, 3251, 1);
OEMDEV_FIELD_AT(bThinning, 3252, 1);
OEMDEV_FIELD_AT(nThinning, 3253, 1);
OEMDEV_FIELD_AT(bPrintBlack, 3254, 1);
OEMDEV_FIELD_AT(nPrintBlack, 3255, 1);
OEMDEV_FIELD_AT(bEdgeType, 3256, 1);
OEMDEV_FIELD_AT(nEdgeType, 3257, 1);
OEMDEV_FIELD_AT(ColorImage.nColorChg, 3258, 1);
OEMDEV_FIELD_AT(ColorImage.nScreen, 3259, 1);
OEMDEV_FIELD_AT(ColorImage.nMkBlack, 3260, 1);
OEMDEV_FIELD_AT(ColorImage.nDestProfile, 3261, 1);
OEMDEV_FIELD_AT(ColorChar.nColorChg, 3262, 1);
OEMDEV_FIELD_AT(ColorChar.nScreen, 3263, 1);
OEMDEV_FIELD_AT(ColorChar.nMkBlack, 3264, 1);
OEMDEV_FIELD_AT(ColorChar.nDestProfile, 3265, 1);
OEMDEV_FIELD_AT(ColorGraphics.nColorChg, 3266, 1);
OEMDEV_FIELD_AT(ColorGraphics.nScreen, 3267, 1);
OEMDEV_FIELD_AT(ColorGraphics.nMkBlack, 3268, 1);
OEMDEV_FIELD_AT(ColorGraphics.nDestProfile, 3269, 1);
OEMDEV_FIELD_AT(nColorGraphics, 3270, 1);
OEMDEV_FIELD_AT(nSimProfileMode, 3272, 2);
OEMDEV_FIELD_AT(SimProfile.szProfileName, 3274, 82);
OEMDEV_FIELD_AT(SimProfile.szDownloadName, 3356, 82);
OEMDEV_FIELD_AT(SimProfile.dwSrcType, 3438, 4);
// The gap between 3442, where the row above ends, and 3446 is SimProfile.nColorSpace. It has no
// row here; the asserts under ProfileEntry fix its place.
OEMDEV_FIELD_AT(nDestProfileMode, 3446, 2);
OEMDEV_FIELD_AT(DestProfile.szProfileName, 3448, 82);
OEMDEV_FIELD_AT(DestProfile.szDownloadName, 3530, 82);
OEMDEV_FIELD_AT(DestProfile.dwSrcType, 3612, 4);
OEMDEV_FIELD_AT(dwProfSrcType, 3620, 4);
OEMDEV_FIELD_AT(nCommonRGBColor, 3624, 2);
OEMDEV_FIELD_AT(nImageRGBColor, 3626, 2);
OEMDEV_FIELD_AT(nCharRGBColor, 3628, 2);
OEMDEV_FIELD_AT(nGraphicsRGBColor, 3630, 2);
OEMDEV_FIELD_AT(CharRGBSc.szProfileName, 3632, 82);
OEMDEV_FIELD_AT(CharRGBSc.szDownloadName, 3714, 82);
OEMDEV_FIELD_AT(CharRGBSc.dwSrcType, 3796, 4);
// 172 bytes after CharRGBSc, the size of one ProfileEntry: 3632 + 172 = 3804, and once more gives
// 3976 for GraphRGBSc.
OEMDEV_FIELD_AT(ImageRGBSc.szProfileName, 3804, 82);
OEMDEV_FIELD_AT(ImageRGBSc.szDownloadName, 3886, 82);
OEMDEV_FIELD_AT(ImageRGBSc.dwSrcType, 3968, 4);
OEMDEV_FIELD_AT(GraphRGBSc.szProfileName, 3976, 82);
OEMDEV_FIELD_AT(GraphRGBSc.szDownloadName, 4058, 82);
OEMDEV_FIELD_AT(GraphRGBSc.dwSrcType, 4140, 4);
OEMDEV_FIELD_AT(nCharDestColor, 4148, 2);
OEMDEV_FIELD_AT(nImageDestColor, 4150, 2);
OEMDEV_FIELD_AT(nGraphDestColor, 4152, 2);
OEMDEV_FIELD_AT(CharDestSc.szProfileName, 4154, 82);
OEMDEV_FIELD_AT(CharDestSc.szDownloadName, 4236, 82);
// Not a multiple of four, while the same field of CharRGBSc at 3796 is one. Alignment depends on
// the entry, so code that works for one must not assume it for the others.
OEMDEV_FIELD_AT(CharDestSc.dwSrcType, 4318, 4);
OEMDEV_FIELD_AT(ImageDestSc.szProfileName, 4326, 82);
OEMDEV_FIELD_AT(ImageDestSc.szDownloadName, 4408, 82);
OEMDEV_FIELD_AT(ImageDestSc.dwSrcType, 4490, 4);
OEMDEV_FIELD_AT(GraphDestSc.szProfileName, 4498, 82);
OEMDEV_FIELD_AT(GraphDestSc.szDownloadName, 4580, 82);
OEMDEV_FIELD_AT(GraphDestSc.dwSrcType, 4662, 4);
OEMDEV_FIELD_AT(nImgEdge, 4670, 1);
OEMDEV_FIELD_AT(nTextEdge, 4671, 1);
OEMDEV_FIELD_AT(nGraphEdge, 4672, 1);
OEMDEV_FIELD_AT(bMatchPaperColor, 4673, 1);
OEMDEV_FIELD_AT(nSimCMYKGray, 4674, 2);
OEMDEV_FIELD_AT(nJpegCompressRatio, 4676, 1);
OEMDEV_FIELD_AT(nJpegSamplingRate, 4677, 1);
OEMDEV_FIELD_AT(nTTFont, 4678, 1);
OEMDEV_FIELD_AT(nFontDownLoad, 4679, 1);
OEMDEV_FIELD_AT(SubTTFontName, 4680, 864);
OEMDEV_FIELD_AT(bySubPrnFontIndex, 5544, 27);
// 5544 + 27 = 5571, so this whole block of names starts at an odd offset; 864 bytes later one
// reserved byte restores an even one.
OEMDEV_FIELD_AT(SubPrnFontName, 5571, 864);
OEMDEV_FIELD_AT(SubFontEntryNum, 6436, 2);
// 27 numbers of four bytes are 108, which ends at 6547. The two reserved bytes at 6438 bring the
// start to a multiple of four.
OEMDEV_FIELD_AT(SubTTFontNameNumber, 6440, 108);
OEMDEV_FIELD_AT(bPPTRmvWhiteBkg, 6548, 4);
OEMDEV_FIELD_AT(bRectOutMode, 6552, 1);
OEMDEV_FIELD_AT(b2ColorGradation, 6553, 1);
OEMDEV_FIELD_AT(byUserAuthentication, 6554, 1);
OEMDEV_FIELD_AT(byAccountTrack, 6555, 1);
OEMDEV_FIELD_AT(byEmailNotify, 6556, 1);
OEMDEV_FIELD_AT(szEmailAddress, 6558, 258);
OEMDEV_FIELD_AT(byUserType, 6816, 1);
OEMDEV_FIELD_AT(szUserName, 6818, 162);
OEMDEV_FIELD_AT(byUserPass, 6980, 81);
OEMDEV_FIELD_AT(wUserPassLen, 7062, 2);
OEMDEV_FIELD_AT(szDepartmentName, 7064, 26);
OEMDEV_FIELD_AT(byDepartmentPass, 7090, 73);
OEMDEV_FIELD_AT(wDepartmentPassLen, 7164, 2);
OEMDEV_FIELD_AT(szAccessNumber, 7166, 5);
OEMDEV_FIELD_AT(nLowDensity, 7171, 1);
OEMDEV_FIELD_AT(sizServerPaper.cx, 7172, 2);
OEMDEV_FIELD_AT(sizServerPaper.cy, 7174, 2);
OEMDEV_FIELD_AT(bRotate270, 7176, 1);
OEMDEV_FIELD_AT(byEasySetKind, 7178, 1);
OEMDEV_FIELD_AT(szEasySetName, 7180, 64);
OEMDEV_FIELD_AT(szParentProcess, 7244, 32);
// 7284 is also kOemDevChecksumBytes. The two have to stay equal: a larger count would pull the
// checksum into its own sum, a smaller one would leave bytes unchecked.
OEMDEV_FIELD_AT(dwChecksum, 7284, 4);
#undef OEMDEV_FIELD_AT

// dwImportPending shares bytes 44..47 with the end of szPDL: 1 while a settings
// import waits for the next document page to commit it.
constexpr size_t kImportPendingOffset = 44;
// Reads through the byte offset because OEMDEV has no member for the flag. The result is the raw
// 32-bit word, so text in szPDL that reached byte 44 would appear here as a non-zero value.
DWORD get_import_pending(const OEMDEV& dev);
// Changes bytes that the checksum covers and does not refresh it. Call update_oemdev_checksum
// afterwards, both when the flag is set and when it is cleared, or is_valid_oemdev rejects the
// record.
void set_import_pending(OEMDEV& dev, DWORD pending);

// The font substitution table of the built-in image: its nine rows with their
// check numbers, every other row cleared.
void reset_sub_font_table(OEMDEV& dev);

// The built-in image: the same bytes in every library that handles records.
const OEMDEV& builtin_oemdev();

// The process-wide default record of this library, initialised with the
// built-in image. It is completed from the model data once at start-up and
// only read afterwards.
OEMDEV& default_oemdev();

// 32-bit wrap-around sum of the first 1821 little-endian words; 0 for null.
DWORD CalcOEMDevChecksum(const OEMDEV* dev);
// Stores the checksum after a writer's last change.
void update_oemdev_checksum(OEMDEV& dev);

// Header, version, model code and page-description language as in the
// built-in image, and a matching checksum.
bool is_valid_oemdev(const OEMDEV& dev);

// The first position of a driver-extra area of size bytes where a whole
// record fits and the header reads 7288, "SPLX", 1; null when none. The core
// driver's private part in front of the record has no fixed size, so the
// record may start at any byte.
OEMDEV* find_oemdev_in_area(std::byte* area, size_t size);

// The record inside a public DEVMODE (wide form): the first position of its
// driver-extra area where a whole record fits and the header reads 7288,
// "SPLX", 1. Null with ERROR_INVALID_PARAMETER for a null DEVMODE, with the
// last error untouched for an area under 12 bytes, with ERROR_INVALID_DATA when
// nothing matches. A library that calls it exports it under this name: uiproc
// does, and the UI plug-in binds it there.
DRIVER_EXPORT OEMDEV* FindOEMDevPtr(DEVMODEW* devmode);
