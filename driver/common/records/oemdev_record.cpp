/*
 * Builds the built-in settings record once, keeps it as the fixed reference image, and stamps,
 * checks and locates such records in raw memory. builtin_oemdev returns the constant image, while
 * default_oemdev starts as a copy of it that callers can change. A writer changes its fields first
 * and calls update_oemdev_checksum last, because is_valid_oemdev recomputes the sum and also
 * compares the header and identity fields. find_oemdev_in_area tests only the first three header
 * words, so a found record has not yet passed is_valid_oemdev.
 */
#include <common/records/oemdev_record.h>

#include <common/records/record_text.h>

#include <cstring>

namespace {

struct SubFontRow {
  // The TrueType names of the Japanese rows are code page 932 bytes: the
  // record stores them so whatever the ANSI code page of the process is.
  const char* tt_name;
  const char* printer_name;
  BYTE printer_index;
};

// The position in this list becomes the row number in the record. The loop in reset_sub_font_table
// has no bound of its own, so the list must not grow past kSubFontRows, 27.
constexpr SubFontRow kSubFontRowsBuiltIn[] = {
    {"Arial", "Arial", 5},
    {"Courier New", "Courier", 11},
    {"Times New Roman", "Times New Roman", 23},
    {"Symbol", "Symbol", 20},
    {"Wingdings", "Wingdings", 26},
    {"\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e", "HGGothic-Bold", 29},        // MS Gothic
    {"\x82\x6c\x82\x72 \x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e", "HGPGothic-Bold", 30},  // MS PGothic
    {"\x82\x6c\x82\x72 \x96\xbe\x92\xa9", "HGMincho-Light", 31},                          // MS Mincho
    {"\x82\x6c\x82\x72 \x82\x6f\x96\xbe\x92\xa9", "HGPMincho-Light", 32},                 // MS PMincho
};

// The check number of a row: the byte sum of the whole 32-byte name field.
DWORD sub_font_check_number(const char (&name)[kSubFontNameBytes]) {
  DWORD sum = 0;
  // Where char is signed, 0x82 would count as -126 instead of 130 without the cast. "Arial"
  // followed by zeros gives 65 + 114 + 105 + 97 + 108 = 489.
  for (char c : name) sum += static_cast<unsigned char>(c);
  return sum;
}

void set_default_tray_media(PTInfo& info) {
  std::memset(&info, 0, sizeof info);
  info.nPaperType2 = 256;
  info.nPaperWeight = 257;
  info.nPaperColor = 257;
}

void set_default_profile(ProfileEntry& entry, std::u16string_view name) {
  std::memset(&entry, 0, sizeof entry);
  write_wide_field(entry.szProfileName, name);
}

OEMDEV make_builtin_image() {
  OEMDEV d;
  // Gives reserved bytes and unassigned fields a fixed value. Leftover stack bytes would otherwise
  // enter the checksum and make the image differ from run to run.
  std::memset(&d, 0, sizeof d);
  d.dwSize = kOemDevSize;
  d.dwSignature = kOemDevSignature;
  d.dwVersion = kOemDevVersion;
  d.dwPrivateSize = kOemDevSize;
  write_ansi_field(d.szModelCode, "TV6275");
  write_ansi_field(d.szPDL, "PS");

  // Paper: A4 portrait, 4.3 mm margins.
  d.nOrientation = 1;
  d.nPaperSize = 9;
  d.sizPaper.cx = 2100;
  d.sizPaper.cy = 2970;
  d.rcMargin.left = 43;
  d.rcMargin.top = 43;
  d.rcMargin.right = 43;
  d.rcMargin.bottom = 43;
  d.sizInUserDefPaperMM.cx = 2100;
  d.sizInUserDefPaperMM.cy = 2970;
  d.sizInUserDefPaperIN.cx = 827;
  d.sizInUserDefPaperIN.cy = 1169;
  d.nOutPaperSize = 357;
  d.sizOutPaper.cx = 2100;
  d.sizOutPaper.cy = 2970;
  d.sizOutUserDefPaperMM.cx = 2100;
  d.sizOutUserDefPaperMM.cy = 2970;
  d.sizOutUserDefPaperIN.cx = 827;
  d.sizOutUserDefPaperIN.cy = 1169;
  d.bScaleAuto = 1;
  d.nScale = 100;
  d.nDefaultSource = 7;
  d.nMediaType = 257;
  set_default_tray_media(d.PTInfoAuto);
  for (auto& tray : d.PTInfoEach) set_default_tray_media(tray);

  d.nCopies = 1;
  d.bHidePassword = 1;
  d.nServerSetting = 1;

  // Layout.
  d.nNup = 1;
  d.bPageBorder = 1;
  d.nDuplex = 1;
  d.nBookletOrder = 1;
  d.bPrintOrder = 1;
  d.byNupPages = 1;
  d.byNupOrder = 1;
  d.byPosterPages = 1;
  d.byBookletOrder = 1;
  d.wBookletMargin = 1;
  d.bBindingSame = 1;

  // Finishing.
  d.nStapleMode = 1;
  d.nPunchNum = 1;
  d.nOutBin = 257;
  d.nFoldingMode = 3;
  d.nPageLoopNum = 1;
  d.nCoverMode = 1;
  d.nCoverTray = 1;
  d.nSpinWidth_mm = 100;
  d.nTABWidth_mm = 125;
  d.nFrontCoverMode = 1;
  d.nFrontCoverTray = 0x7FFF;
  d.nBackCoverMode = 1;
  d.nBackCoverTray = 0x7FFF;
  d.nOHPMode = 1;
  d.nOHPTray = 257;
  d.CoverPrinter.nSeparatorMode = 1;
  d.CoverPrinter.nSeparatorTray = 0x7FFF;

  // Stamps, numbering and overlays.
  d.WmkInfo.nStyle = 1;
  d.WmkInfo.wSize = 72;
  d.WmkInfo.crColor = 255;
  d.WmkInfo.wFrame = 1;
  d.WmkInfo.bBkGrnd = 1;
  d.nNumberingDensity = 1;
  d.nNumberingStartNum = 1;
  d.nDateStampMode = 1;
  d.nPageStampStartPage = 1;
  d.nPageStampStartNum = 1;
  d.nHFE_DevSetting = 1;
  d.bHFE_PrintHeader = 1;
  d.bHFE_PrintFooter = 1;
  d.dwHFE_StartNumber = 1;
  d.bHFE_Digit = 1;
  d.nHFE_TextColor = 1;
  d.nHFE_HeaderPos = 2;
  d.nHFE_FooterPos = 2;
  d.bStamp = 1;
  d.nFixedStamp = 1;
  d.nRecordStamp = 1;
  d.nPatternSize = 1;
  d.nAngle = 1;
  d.bCompositeMethod = 1;
  d.nBackPattern = 1;
  d.nCPE_CP_Color = 1;
  d.nCPE_SS_Color = 1;
  d.DateTimePageNo.nDT_PagetoPrint = 1;
  d.DateTimePageNo.nDT_Color = 1;
  d.DateTimePageNo.nDT_Position = 1;
  d.DateTimePageNo.nPN_StartPage = 1;
  d.DateTimePageNo.nPN_StartNum = 1;
  d.DateTimePageNo.nPN_ChapterNum = 1;
  d.DateTimePageNo.bPN_PrintCoverCK = 1;
  d.DateTimePageNo.nPN_PrintCover = 1;
  d.DateTimePageNo.nPN_PrintNumColor = 1;
  d.DateTimePageNo.nPN_PrintNumPos = 1;
  d.CP_DateTime.wTimeFormat = 1;
  d.DPE_DateTime.wTimeFormat = 1;
  d.dwStartNumber = 1;
  d.bDigit = 1;
  d.nFormListPos = -1;
  d.nOverlay = 2;
  d.DevOvlInfo.bDevOvlSurfacePrint = 1;
  d.DevOvlInfo.DevOvlSurface.nDevOvlNo = 1;
  d.DevOvlInfo.DevOvlSurface.nDevOvlDensity = 100;
  d.DevOvlInfo.bDevOvlBackPrint = 1;
  d.DevOvlInfo.DevOvlBack.nDevOvlNo = 1;
  d.DevOvlInfo.DevOvlBack.nDevOvlDensity = 100;
  d.DevOvlInfo.bDevOvlSameSurface = 1;

  // Colour and quality.
  d.nColorMode = 1;
  d.ColorAdjustMFP.EachEtc.nMatchBalance = 1;
  d.ColorAdjustMFP.EachEtc.nScreenSmooth = 1;
  d.ColorICM.nMethod = 1;
  d.ColorICM.nIntent = 2;
  d.nResoH = 600;
  d.nResoV = 600;
  // The whole part of the diagonal of 600 by 600: the square root of 720000 is about 848.5.
  d.nResoHV = 848;
  d.nBitsPixel = 24;
  d.nColorPattern = 1;
  d.nCompressMode = 4;
  d.nSmoothing = 1;
  d.nThinning = 1;
  d.ColorImage.nColorChg = 1;
  d.ColorImage.nScreen = 1;
  d.ColorChar.nMkBlack = 1;
  d.ColorGraphics.nColorChg = 1;
  d.ColorGraphics.nScreen = 2;
  d.nColorGraphics = 1;
  d.nCommonRGBColor = 1;
  d.nImageRGBColor = 1;
  d.nCharRGBColor = 1;
  d.nGraphicsRGBColor = 1;
  set_default_profile(d.CharRGBSc, u"sRGB");
  set_default_profile(d.ImageRGBSc, u"sRGB");
  set_default_profile(d.GraphRGBSc, u"sRGB");
  d.nJpegCompressRatio = 95;
  d.nJpegSamplingRate = 2;

  reset_sub_font_table(d);

  d.bRectOutMode = 1;
  d.b2ColorGradation = 1;
  d.sizServerPaper.cx = 2100;
  d.sizServerPaper.cy = 2970;
  // Nothing reads or writes this byte, but stored records carry it.
  d.reserved_7177 = 0x80;

  // Has to follow the last assignment: the sum covers the font table and the reserved bytes too.
  update_oemdev_checksum(d);
  return d;
}

}  // namespace

void reset_sub_font_table(OEMDEV& dev) {
  // The check numbers add up whole 32-byte fields, so the tail of a longer earlier name would
  // change them if it stayed behind a shorter new one.
  std::memset(dev.SubTTFontName, 0, sizeof dev.SubTTFontName);
  std::memset(dev.bySubPrnFontIndex, 0, sizeof dev.bySubPrnFontIndex);
  std::memset(dev.SubPrnFontName, 0, sizeof dev.SubPrnFontName);
  for (auto& n : dev.SubTTFontNameNumber) n = 0;
  // Rows past the built-in ones stay zero, check number included.
  size_t row = 0;
  for (const auto& f : kSubFontRowsBuiltIn) {
    write_ansi_field(dev.SubTTFontName[row], f.tt_name);
    write_ansi_field(dev.SubPrnFontName[row], f.printer_name);
    dev.bySubPrnFontIndex[row] = f.printer_index;
    // Summed from the stored field rather than from f.tt_name, so the number matches the bytes the
    // record really carries.
    dev.SubTTFontNameNumber[row] = sub_font_check_number(dev.SubTTFontName[row]);
    ++row;
  }
  dev.SubFontEntryNum = static_cast<uint16_t>(row);
}

DWORD get_import_pending(const OEMDEV& dev) {
  return load_le<uint32_t>(reinterpret_cast<const unsigned char*>(&dev) + kImportPendingOffset);
}

// Overwrites the last four bytes of szPDL. "PS" and its zero take bytes 32 to 34, clear of the
// flag; a text of twelve or more characters would collide with it.
void set_import_pending(OEMDEV& dev, DWORD pending) {
  store_le<uint32_t>(reinterpret_cast<unsigned char*>(&dev) + kImportPendingOffset, pending);
}

const OEMDEV& builtin_oemdev() {
  // Built on the first call, so it does not depend on the order in which other files initialise
  // their statics; the language runs this initialisation once even with several threads.
  static const OEMDEV image = make_builtin_image();
  return image;
}

OEMDEV& default_oemdev() {
  // A separate copy: changes to it leave the reference image of is_valid_oemdev alone, but make
  // the copied checksum stale.
  static OEMDEV record = builtin_oemdev();
  return record;
}

DWORD CalcOEMDevChecksum(const OEMDEV* dev) {
  if (!dev) return 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(dev);
  DWORD sum = 0;
  // The last word starts at byte 7280 and ends at 7283, so the stored checksum does not enter its
  // own sum.
  for (size_t i = 0; i < kOemDevChecksumBytes; i += 4) sum += load_le<uint32_t>(bytes + i);
  return sum;
}

void update_oemdev_checksum(OEMDEV& dev) { dev.dwChecksum = CalcOEMDevChecksum(&dev); }

bool is_valid_oemdev(const OEMDEV& dev) {
  const OEMDEV& image = builtin_oemdev();
  // The checksum comes last, so a record that fails a cheaper comparison is rejected without
  // summing it.
  return dev.dwSize == kOemDevSize && dev.dwSignature == kOemDevSignature && dev.dwVersion == kOemDevVersion &&
         dev.dwPrivateSize == kOemDevSize && read_ansi_field(dev.szModelCode) == read_ansi_field(image.szModelCode) &&
         read_ansi_field(dev.szPDL) == read_ansi_field(image.szPDL) && dev.dwChecksum == CalcOEMDevChecksum(&dev);
}

OEMDEV* find_oemdev_in_area(std::byte* area, size_t size) {
  if (!area) return nullptr;
  // Written as a sum because size - kOemDevSize would wrap round for a short area. With size 7300
  // the positions 0 to 12 are tried; below 7288 none is.
  for (size_t p = 0; p + kOemDevSize <= size; ++p) {
    if (load_le<uint32_t>(area + p) == kOemDevSize && load_le<uint32_t>(area + p + 4) == kOemDevSignature &&
        load_le<uint32_t>(area + p + 8) == kOemDevVersion)
      return reinterpret_cast<OEMDEV*>(area + p);
  }
  return nullptr;
}
