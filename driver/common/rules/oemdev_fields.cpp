/*
 * Describes the settings record and the device option record as flat lists of named fields, and
 * turns record bytes into text with the help of those lists. Each list is built on first use and
 * then shared; an entry holds a name, a byte offset, a size, a type and a code page.
 * format_record_field needs nothing but the bytes and one such entry, so it serves both record
 * types. format_oemdev_lines walks the settings list in its build order, prints one line per field
 * and closes with a verdict on the record's validity.
 */
#include <common/rules/oemdev_fields.h>
#include <common/rules/oemdev_validity.h>

#include <common/records/record_text.h>

#include <platform/codepage.h>
#include <platform/text.h>

#include <type_traits>
#include <utility>

namespace {

// Maps a member's declared type to the OemFieldType that decides how it is printed. The primary
// template has no body, so listing a member of an unmapped type, such as a whole nested struct,
// stops the build instead of printing wrongly.
template <class T>
struct FieldKind;
template <>
struct FieldKind<uint8_t> {
  static constexpr OemFieldType value = OemFieldType::Byte;
};
template <>
struct FieldKind<int8_t> {
  static constexpr OemFieldType value = OemFieldType::Char;
};
template <>
struct FieldKind<Le<int16_t>> {
  static constexpr OemFieldType value = OemFieldType::Short;
};
template <>
struct FieldKind<Le<uint16_t>> {
  static constexpr OemFieldType value = OemFieldType::Word;
};
// Only the width and the storage form are recorded here. The formatter reads a Dword back as
// signed, although the member is declared unsigned.
template <>
struct FieldKind<Le<uint32_t>> {
  static constexpr OemFieldType value = OemFieldType::Dword;
};
template <>
struct FieldKind<Le<uint64_t>> {
  static constexpr OemFieldType value = OemFieldType::Handle;
};
// Arrays match by element type with any length, and the length travels separately as the field's
// size. A char array is text in the field's code page.
template <size_t N>
struct FieldKind<char[N]> {
  static constexpr OemFieldType value = OemFieldType::Ansi;
};
template <size_t N>
struct FieldKind<Le<char16_t>[N]> {
  static constexpr OemFieldType value = OemFieldType::Wide;
};
// A byte array is taken as enciphered data, and the formatter reports only whether it is filled.
// Redeclaring such a member as char[N] would make its contents appear in the output.
template <size_t N>
struct FieldKind<uint8_t[N]> {
  static constexpr OemFieldType value = OemFieldType::Bytes;
};

// Collects the settings fields in call order. It is a class so that the macro below can call
// add_member unqualified from build(). One builder serves for one build() only, since that call
// moves the list out.
class FieldListBuilder {
 public:
  std::vector<OemField> build();

 private:
  // offset counts from the start of the whole record, also for nested members. The code page
  // matters for Ansi fields alone; the macro does not pass one, so a field in another code page
  // has to be added by a direct call.
  void add_member(std::string name, size_t offset, size_t size, OemFieldType type, UINT code_page = CP_ACP) {
    fields_.push_back(OemField{std::move(name), offset, size, type, code_page});
  }
  // Adds one field per row of a sub font table, where size is both the width of a row and the
  // distance to the next. With a size of 4, row 3 is named "name[3]" and lies 12 bytes after
  // offset.
  void add_rows(const char* name, size_t offset, size_t size, OemFieldType type, UINT code_page = CP_ACP) {
    for (size_t i = 0; i < kSubFontRows; ++i)
      add_member(std::string(name) + "[" + std::to_string(i) + "]", offset + i * size, size, type, code_page);
  }
  std::vector<OemField> fields_;
};

// The name, offset, size and kind all come from the declaration, so the list
// cannot drift from the struct.
#define OEMDEV_FIELD(member)                                        \
  add_member(#member, offsetof(OEMDEV, member),                     \
             sizeof(std::declval<OEMDEV&>().member),                \
             FieldKind<std::remove_cvref_t<decltype(std::declval<OEMDEV&>().member)>>::value)

// The order of these lines is the order of the printed lines. Each argument is used twice, as the
// member to measure and, spelled out literally, as the field's name, so renaming a struct member
// also renames it in the output.
std::vector<OemField> FieldListBuilder::build() {
  OEMDEV_FIELD(dwSize);
  OEMDEV_FIELD(dwSignature);
  OEMDEV_FIELD(dwVersion);
  OEMDEV_FIELD(dwPrivateSize);
  OEMDEV_FIELD(szModelCode);
  OEMDEV_FIELD(szPDL);
  OEMDEV_FIELD(bPassthruOff);
  OEMDEV_FIELD(hPrinter);
  OEMDEV_FIELD(nOrientation);
  OEMDEV_FIELD(nPaperSize);
  // Nested structs are listed leaf by leaf because FieldKind has no mapping for a struct. The
  // dotted path becomes the name, here "sizPaper.cx", and offsetof yields the leaf's offset within
  // the whole record.
  OEMDEV_FIELD(sizPaper.cx);
  OEMDEV_FIELD(sizPaper.cy);
  OEMDEV_FIELD(rcMargin.left);
  OEMDEV_FIELD(rcMargin.top);
  OEMDEV_FIELD(rcMargin.right);
  OEMDEV_FIELD(rcMargin.bottom);
  OEMDEV_FIELD(byUnitInUserDefPaper);
  OEMDEV_FIELD(sizInUserDefPaperMM.cx);
  OEMDEV_FIELD(sizInUserDefPaperMM.cy);
  OEMDEV_FIELD(sizInUserDefPaperIN.cx);
  OEMDEV_FIELD(sizInUserDefPaperIN.cy);
  OEMDEV_FIELD(nOutPaperSize);
  OEMDEV_FIELD(sizOutPaper.cx);
  OEMDEV_FIELD(sizOutPaper.cy);
  OEMDEV_FIELD(byUnitOutUserDefPaper);
  OEMDEV_FIELD(sizOutUserDefPaperMM.cx);
  OEMDEV_FIELD(sizOutUserDefPaperMM.cy);
  OEMDEV_FIELD(sizOutUserDefPaperIN.cx);
  OEMDEV_FIELD(sizOutUserDefPaperIN.cy);
  OEMDEV_FIELD(bScaleAuto);
  OEMDEV_FIELD(nScale);
  OEMDEV_FIELD(nDefaultSource);
  OEMDEV_FIELD(nMediaType);
  OEMDEV_FIELD(PTInfoAuto.szKey);
  OEMDEV_FIELD(PTInfoAuto.nValue);
  OEMDEV_FIELD(PTInfoAuto.nPaperType2);
  OEMDEV_FIELD(PTInfoAuto.nPaperWeight);
  OEMDEV_FIELD(PTInfoAuto.nPaperColor);
  OEMDEV_FIELD(PTInfoAuto.nPaperPrePunched);
  // The macro would spell the index as the letter i, so array elements are added by hand with the
  // number put into the name. Element 3 starts at 3 * sizeof(PTInfo) past the array and gives
  // names like "PTInfoEach[3].szKey". The bound of 10 has to follow the array's declared length.
  for (int i = 0; i < 10; ++i) {
    const size_t base = offsetof(OEMDEV, PTInfoEach) + static_cast<size_t>(i) * sizeof(PTInfo);
    const std::string prefix = "PTInfoEach[" + std::to_string(i) + "].";
    add_member(prefix + "szKey", base + offsetof(PTInfo, szKey), sizeof(PTInfo::szKey), OemFieldType::Ansi);
    // Sizes and types are written out here, so they do not follow a change in PTInfo by
    // themselves. The size feeds the bounds check while the type sets how many bytes are read; a
    // size smaller than the type's width would let a read run past the record.
    add_member(prefix + "nValue", base + offsetof(PTInfo, nValue), 4, OemFieldType::Dword);
    add_member(prefix + "nPaperType2", base + offsetof(PTInfo, nPaperType2), 2, OemFieldType::Short);
    add_member(prefix + "nPaperWeight", base + offsetof(PTInfo, nPaperWeight), 2, OemFieldType::Short);
    add_member(prefix + "nPaperColor", base + offsetof(PTInfo, nPaperColor), 2, OemFieldType::Short);
    add_member(prefix + "nPaperPrePunched", base + offsetof(PTInfo, nPaperPrePunched), 1, OemFieldType::Byte);
  }
  OEMDEV_FIELD(nCopies);
  OEMDEV_FIELD(bCollate);
  OEMDEV_FIELD(bJobOffset);
  OEMDEV_FIELD(nPrintPosition);
  OEMDEV_FIELD(nOutputMethod);
  OEMDEV_FIELD(byJobNameMode);
  OEMDEV_FIELD(szJobName);
  OEMDEV_FIELD(bHidePassword);
  OEMDEV_FIELD(byJobPassword);
  OEMDEV_FIELD(wJobPasswordLen);
  OEMDEV_FIELD(bPaperOption1);
  OEMDEV_FIELD(bPaperOption2);
  OEMDEV_FIELD(bUserAuth);
  OEMDEV_FIELD(nBoxHoldType);
  OEMDEV_FIELD(szZQUserName);
  OEMDEV_FIELD(szZQUserKey);
  OEMDEV_FIELD(bAccountTrack);
  OEMDEV_FIELD(szZQSectionName);
  OEMDEV_FIELD(szZQSectionKey);
  OEMDEV_FIELD(nServerSetting);
  OEMDEV_FIELD(szTreeDomainName);
  OEMDEV_FIELD(szExpenseCode);
  OEMDEV_FIELD(byExpenseCodePass);
  OEMDEV_FIELD(wExpenseCodePassLen);
  OEMDEV_FIELD(nFullBleed);
  OEMDEV_FIELD(bNup);
  OEMDEV_FIELD(nNup);
  OEMDEV_FIELD(nPageLayout);
  OEMDEV_FIELD(bNupBorder_ui);
  OEMDEV_FIELD(bPageBorder);
  OEMDEV_FIELD(nPosterMarginLine);
  OEMDEV_FIELD(bRotate180);
  OEMDEV_FIELD(bStopBlankPaper);
  OEMDEV_FIELD(bChapterMode);
  OEMDEV_FIELD(szChapterPage);
  OEMDEV_FIELD(nDuplex);
  OEMDEV_FIELD(bMusenToji);
  OEMDEV_FIELD(nBookletOrder);
  OEMDEV_FIELD(bBookletBorder);
  OEMDEV_FIELD(bPrintOrder);
  OEMDEV_FIELD(byNupPages);
  OEMDEV_FIELD(byNupOrder);
  OEMDEV_FIELD(bNupBorder);
  OEMDEV_FIELD(byPosterPages);
  OEMDEV_FIELD(bPosterBorder);
  OEMDEV_FIELD(byBookletOrder);
  OEMDEV_FIELD(wBookletSheets);
  OEMDEV_FIELD(wBookletMargin);
  OEMDEV_FIELD(bBinding);
  OEMDEV_FIELD(nBinding);
  OEMDEV_FIELD(bBindingSame);
  OEMDEV_FIELD(byBindingUnit);
  OEMDEV_FIELD(nBindingUp);
  OEMDEV_FIELD(nBindingDown);
  OEMDEV_FIELD(nBindingUp_Inch);
  OEMDEV_FIELD(nBindingDown_Inch);
  OEMDEV_FIELD(nBindingMode);
  OEMDEV_FIELD(bImgShift);
  OEMDEV_FIELD(byImageShiftUnit);
  OEMDEV_FIELD(nFrontImgShiftX);
  OEMDEV_FIELD(nFrontImgShiftY);
  OEMDEV_FIELD(nBackImgShiftX);
  OEMDEV_FIELD(nBackImgShiftY);
  OEMDEV_FIELD(nFrontImgShiftX_Inch);
  OEMDEV_FIELD(nFrontImgShiftY_Inch);
  OEMDEV_FIELD(nBackImgShiftX_Inch);
  OEMDEV_FIELD(nBackImgShiftY_Inch);
  OEMDEV_FIELD(nFrontImgShiftGap);
  OEMDEV_FIELD(nFrontImgShiftOutOfs);
  OEMDEV_FIELD(nBackImgShiftGap);
  OEMDEV_FIELD(nBackImgShiftOutOfs);
  OEMDEV_FIELD(bStaple);
  OEMDEV_FIELD(nStapleMode);
  OEMDEV_FIELD(bPunch);
  OEMDEV_FIELD(nPunchNum);
  OEMDEV_FIELD(nOutBin);
  OEMDEV_FIELD(nOutputMode);
  OEMDEV_FIELD(bCenterStapleFold);
  OEMDEV_FIELD(bCenterErase);
  OEMDEV_FIELD(bFolding);
  OEMDEV_FIELD(nFoldingMode);
  OEMDEV_FIELD(bTrim);
  OEMDEV_FIELD(bLayout);
  OEMDEV_FIELD(nLayoutMode);
  OEMDEV_FIELD(bPageLoop);
  OEMDEV_FIELD(nPageLoopNum);
  OEMDEV_FIELD(bPileMode);
  OEMDEV_FIELD(bTandem);
  OEMDEV_FIELD(bPerfectBinding);
  OEMDEV_FIELD(bTABImageShift);
  OEMDEV_FIELD(bPaperArrangement);
  OEMDEV_FIELD(nCoverMode);
  OEMDEV_FIELD(nCoverTray);
  OEMDEV_FIELD(bCoverDuplex);
  OEMDEV_FIELD(bCoverTrim);
  OEMDEV_FIELD(nSpinWidth_mm);
  OEMDEV_FIELD(nTABWidth_mm);
  OEMDEV_FIELD(bFrontCover);
  OEMDEV_FIELD(nFrontCoverMode);
  OEMDEV_FIELD(nFrontCoverTray);
  OEMDEV_FIELD(bBackCover);
  OEMDEV_FIELD(nBackCoverMode);
  OEMDEV_FIELD(nBackCoverTray);
  OEMDEV_FIELD(bOHP);
  OEMDEV_FIELD(nOHPMode);
  OEMDEV_FIELD(nOHPTray);
  OEMDEV_FIELD(CoverPrinter.bSeparator);
  OEMDEV_FIELD(CoverPrinter.nSeparatorMode);
  OEMDEV_FIELD(CoverPrinter.nSeparatorTray);
  OEMDEV_FIELD(CoverPrinter.nSeparatorPageSource);
  OEMDEV_FIELD(bWmk);
  OEMDEV_FIELD(wWmkListPos);
  // Text added through the macro gets CP_ACP, so it is decoded with the ANSI code page in force
  // where the formatter runs.
  OEMDEV_FIELD(WmkInfo.szKey);
  OEMDEV_FIELD(WmkInfo.szWmkTitle);
  OEMDEV_FIELD(WmkInfo.szWmkStr);
  OEMDEV_FIELD(WmkInfo.szFontName);
  OEMDEV_FIELD(WmkInfo.nStyle);
  OEMDEV_FIELD(WmkInfo.wSize);
  OEMDEV_FIELD(WmkInfo.crColor);
  OEMDEV_FIELD(WmkInfo.nAngle);
  OEMDEV_FIELD(WmkInfo.ptWmkPos.x);
  OEMDEV_FIELD(WmkInfo.ptWmkPos.y);
  OEMDEV_FIELD(WmkInfo.ptStrPOS.x);
  OEMDEV_FIELD(WmkInfo.ptStrPOS.y);
  OEMDEV_FIELD(WmkInfo.wFrame);
  OEMDEV_FIELD(WmkInfo.bBkGrnd);
  OEMDEV_FIELD(WmkInfo.bFstPg);
  OEMDEV_FIELD(WmkInfo.bMultiStamp);
  OEMDEV_FIELD(bHeadFooter);
  OEMDEV_FIELD(bNumbering);
  OEMDEV_FIELD(nNumberingType);
  OEMDEV_FIELD(nNumberingDensity);
  OEMDEV_FIELD(nNumberingColor);
  OEMDEV_FIELD(nNumberingMode);
  OEMDEV_FIELD(nNumberingStartNum);
  OEMDEV_FIELD(bDateStamp);
  OEMDEV_FIELD(nDateStampType);
  OEMDEV_FIELD(nDateStampMode);
  OEMDEV_FIELD(bPageStamp);
  OEMDEV_FIELD(nPageStampMode);
  OEMDEV_FIELD(nPageStampStartPage);
  OEMDEV_FIELD(nPageStampStartNum);
  OEMDEV_FIELD(nHFE_DevSetting);
  OEMDEV_FIELD(bHFE_PrintHeader);
  OEMDEV_FIELD(bHFE_PrintFooter);
  OEMDEV_FIELD(dwHFE_StartNumber);
  OEMDEV_FIELD(bHFE_Digit);
  OEMDEV_FIELD(nHFE_PagetoPrint);
  OEMDEV_FIELD(nHFE_TextColor);
  OEMDEV_FIELD(nHFE_HeaderPos);
  OEMDEV_FIELD(nHFE_FooterPos);
  OEMDEV_FIELD(bCopyProtect);
  OEMDEV_FIELD(bStamp);
  OEMDEV_FIELD(nStampType);
  OEMDEV_FIELD(nFixedStamp);
  OEMDEV_FIELD(nRecordStamp);
  OEMDEV_FIELD(bTimeDate);
  OEMDEV_FIELD(nDateFormat);
  OEMDEV_FIELD(nTimeFormat);
  OEMDEV_FIELD(nPattern);
  OEMDEV_FIELD(nPatternSize);
  OEMDEV_FIELD(nAngle);
  OEMDEV_FIELD(bSerialNo);
  OEMDEV_FIELD(bDistributionNumber);
  OEMDEV_FIELD(bJobNumber);
  OEMDEV_FIELD(bCompositeMethod);
  OEMDEV_FIELD(nCPE_CP_Placement);
  OEMDEV_FIELD(nCPE_SS_Placement);
  OEMDEV_FIELD(nBackPattern);
  OEMDEV_FIELD(nCPE_CP_Color);
  OEMDEV_FIELD(nCPE_CP_Density);
  OEMDEV_FIELD(nCPE_CP_Contrast);
  OEMDEV_FIELD(nCPE_SS_Color);
  OEMDEV_FIELD(nCPE_SS_Density);
  OEMDEV_FIELD(DateTimePageNo.bDateTime);
  OEMDEV_FIELD(DateTimePageNo.nDT_PagetoPrint);
  OEMDEV_FIELD(DateTimePageNo.nDT_Color);
  OEMDEV_FIELD(DateTimePageNo.nDT_Position);
  OEMDEV_FIELD(DateTimePageNo.bPageNo);
  OEMDEV_FIELD(DateTimePageNo.nPN_StartPage);
  OEMDEV_FIELD(DateTimePageNo.nPN_StartNum);
  OEMDEV_FIELD(DateTimePageNo.nPN_ChapterNum);
  OEMDEV_FIELD(DateTimePageNo.bPN_PageNumFormat);
  OEMDEV_FIELD(DateTimePageNo.bPN_PrintCoverCK);
  OEMDEV_FIELD(DateTimePageNo.nPN_PrintCover);
  OEMDEV_FIELD(DateTimePageNo.nPN_PrintNumColor);
  OEMDEV_FIELD(DateTimePageNo.nPN_PrintNumPos);
  OEMDEV_FIELD(CP_DateTime.wDateFormat);
  OEMDEV_FIELD(CP_DateTime.bTimeFormat);
  OEMDEV_FIELD(CP_DateTime.wTimeFormat);
  OEMDEV_FIELD(DPE_DateTime.wDateFormat);
  OEMDEV_FIELD(DPE_DateTime.bTimeFormat);
  OEMDEV_FIELD(DPE_DateTime.wTimeFormat);
  OEMDEV_FIELD(dwStartNumber);
  OEMDEV_FIELD(bDigit);
  OEMDEV_FIELD(bOverlay);
  OEMDEV_FIELD(nFormListPos);
  OEMDEV_FIELD(bCreateForm);
  OEMDEV_FIELD(szOvlFname_PS);
  OEMDEV_FIELD(dwOvlSrcType);
  OEMDEV_FIELD(nOverlay);
  OEMDEV_FIELD(nFormLaying);
  OEMDEV_FIELD(bOverlay_Switch);
  OEMDEV_FIELD(nOverlay_Switch_op);
  OEMDEV_FIELD(DevOvlInfo.bDevOvlSurfacePrint);
  // Surface and back share the same leaf names, and only the full path keeps their entries apart,
  // as "DevOvlSurface.nDevOvlNo" and "DevOvlBack.nDevOvlNo" do.
  OEMDEV_FIELD(DevOvlInfo.DevOvlSurface.nDevOvlNo);
  OEMDEV_FIELD(DevOvlInfo.DevOvlSurface.nDevOvlColor);
  OEMDEV_FIELD(DevOvlInfo.DevOvlSurface.nDevOvlDensity);
  OEMDEV_FIELD(DevOvlInfo.DevOvlSurface.nDevOvlPlacement);
  OEMDEV_FIELD(DevOvlInfo.bDevOvlBackPrint);
  OEMDEV_FIELD(DevOvlInfo.DevOvlBack.nDevOvlNo);
  OEMDEV_FIELD(DevOvlInfo.DevOvlBack.nDevOvlColor);
  OEMDEV_FIELD(DevOvlInfo.DevOvlBack.nDevOvlDensity);
  OEMDEV_FIELD(DevOvlInfo.DevOvlBack.nDevOvlPlacement);
  OEMDEV_FIELD(DevOvlInfo.bDevOvlSameSurface);
  OEMDEV_FIELD(DevOvlInfo.nDevOvlPages);
  OEMDEV_FIELD(nColorMode);
  OEMDEV_FIELD(nColorMatch);
  OEMDEV_FIELD(ColorAdjustMFP.nMatchSettings);
  OEMDEV_FIELD(ColorAdjustMFP.nMatchType);
  OEMDEV_FIELD(ColorAdjustMFP.MatchAll.nType);
  OEMDEV_FIELD(ColorAdjustMFP.MatchAll.nBrightness);
  OEMDEV_FIELD(ColorAdjustMFP.MatchAll.nContrast);
  OEMDEV_FIELD(ColorAdjustMFP.MatchAll.nSaturation);
  OEMDEV_FIELD(ColorAdjustMFP.BalanceAll.nCyan);
  OEMDEV_FIELD(ColorAdjustMFP.BalanceAll.nMagenta);
  OEMDEV_FIELD(ColorAdjustMFP.BalanceAll.nYellow);
  OEMDEV_FIELD(ColorAdjustMFP.BalanceAll.nBlack);
  OEMDEV_FIELD(ColorAdjustMFP.OthersAll.nPureBlack);
  OEMDEV_FIELD(ColorAdjustMFP.OthersAll.nScreen);
  OEMDEV_FIELD(ColorAdjustMFP.OthersAll.nSmoothing);
  // The text and photo groups repeat the leaves of the groups for all objects. They are separate
  // bytes of the record and are listed whatever nMatchSettings holds, because the list is built
  // without looking at a record.
  OEMDEV_FIELD(ColorAdjustMFP.EachText.Match.nType);
  OEMDEV_FIELD(ColorAdjustMFP.EachText.Match.nBrightness);
  OEMDEV_FIELD(ColorAdjustMFP.EachText.Match.nContrast);
  OEMDEV_FIELD(ColorAdjustMFP.EachText.Match.nSaturation);
  OEMDEV_FIELD(ColorAdjustMFP.EachText.Balance.nCyan);
  OEMDEV_FIELD(ColorAdjustMFP.EachText.Balance.nMagenta);
  OEMDEV_FIELD(ColorAdjustMFP.EachText.Balance.nYellow);
  OEMDEV_FIELD(ColorAdjustMFP.EachText.Balance.nBlack);
  OEMDEV_FIELD(ColorAdjustMFP.EachText.Others.nPureBlack);
  OEMDEV_FIELD(ColorAdjustMFP.EachText.Others.nScreen);
  OEMDEV_FIELD(ColorAdjustMFP.EachText.Others.nSmoothing);
  OEMDEV_FIELD(ColorAdjustMFP.EachPhoto.Match.nType);
  OEMDEV_FIELD(ColorAdjustMFP.EachPhoto.Match.nBrightness);
  OEMDEV_FIELD(ColorAdjustMFP.EachPhoto.Match.nContrast);
  OEMDEV_FIELD(ColorAdjustMFP.EachPhoto.Match.nSaturation);
  OEMDEV_FIELD(ColorAdjustMFP.EachPhoto.Balance.nCyan);
  OEMDEV_FIELD(ColorAdjustMFP.EachPhoto.Balance.nMagenta);
  OEMDEV_FIELD(ColorAdjustMFP.EachPhoto.Balance.nYellow);
  OEMDEV_FIELD(ColorAdjustMFP.EachPhoto.Balance.nBlack);
  OEMDEV_FIELD(ColorAdjustMFP.EachPhoto.Others.nPureBlack);
  OEMDEV_FIELD(ColorAdjustMFP.EachPhoto.Others.nScreen);
  OEMDEV_FIELD(ColorAdjustMFP.EachPhoto.Others.nSmoothing);
  OEMDEV_FIELD(ColorAdjustMFP.EachEtc.nMatchBalance);
  OEMDEV_FIELD(ColorAdjustMFP.EachEtc.nScreenSmooth);
  OEMDEV_FIELD(nMonoDensity);
  OEMDEV_FIELD(nMonoBrightness);
  OEMDEV_FIELD(nMonoContrast);
  OEMDEV_FIELD(nSelectTwoColors);
  OEMDEV_FIELD(ColorICM.nMethod);
  OEMDEV_FIELD(ColorICM.nIntent);
  OEMDEV_FIELD(byResolution);
  OEMDEV_FIELD(nResoH);
  OEMDEV_FIELD(nResoV);
  OEMDEV_FIELD(nResoHV);
  OEMDEV_FIELD(nBitsPixel);
  OEMDEV_FIELD(nColorPattern);
  OEMDEV_FIELD(nCompressMode);
  OEMDEV_FIELD(bGlossyMode);
  OEMDEV_FIELD(bTonerSave);
  OEMDEV_FIELD(bPoint4Char);
  OEMDEV_FIELD(bDiminBarcode);
  OEMDEV_FIELD(bColorSeparation);
  OEMDEV_FIELD(bSmoothing);
  OEMDEV_FIELD(nSmoothing);
  OEMDEV_FIELD(bDraftPrint);
  OEMDEV_FIELD(bThinning);
  OEMDEV_FIELD(nThinning);
  OEMDEV_FIELD(bPrintBlack);
  OEMDEV_FIELD(nPrintBlack);
  OEMDEV_FIELD(bEdgeType);
  OEMDEV_FIELD(nEdgeType);
  OEMDEV_FIELD(ColorImage.nColorChg);
  OEMDEV_FIELD(ColorImage.nScreen);
  OEMDEV_FIELD(ColorImage.nMkBlack);
  OEMDEV_FIELD(ColorImage.nDestProfile);
  OEMDEV_FIELD(ColorChar.nColorChg);
  OEMDEV_FIELD(ColorChar.nScreen);
  OEMDEV_FIELD(ColorChar.nMkBlack);
  OEMDEV_FIELD(ColorChar.nDestProfile);
  OEMDEV_FIELD(ColorGraphics.nColorChg);
  OEMDEV_FIELD(ColorGraphics.nScreen);
  OEMDEV_FIELD(ColorGraphics.nMkBlack);
  OEMDEV_FIELD(ColorGraphics.nDestProfile);
  OEMDEV_FIELD(nColorGraphics);
  OEMDEV_FIELD(nSimProfileMode);
  OEMDEV_FIELD(SimProfile.szProfileName);
  OEMDEV_FIELD(SimProfile.szDownloadName);
  OEMDEV_FIELD(SimProfile.dwSrcType);
  OEMDEV_FIELD(nDestProfileMode);
  OEMDEV_FIELD(DestProfile.szProfileName);
  OEMDEV_FIELD(DestProfile.szDownloadName);
  OEMDEV_FIELD(DestProfile.dwSrcType);
  OEMDEV_FIELD(dwProfSrcType);
  OEMDEV_FIELD(nCommonRGBColor);
  OEMDEV_FIELD(nImageRGBColor);
  OEMDEV_FIELD(nCharRGBColor);
  OEMDEV_FIELD(nGraphicsRGBColor);
  OEMDEV_FIELD(CharRGBSc.szProfileName);
  OEMDEV_FIELD(CharRGBSc.szDownloadName);
  OEMDEV_FIELD(CharRGBSc.dwSrcType);
  OEMDEV_FIELD(ImageRGBSc.szProfileName);
  OEMDEV_FIELD(ImageRGBSc.szDownloadName);
  OEMDEV_FIELD(ImageRGBSc.dwSrcType);
  OEMDEV_FIELD(GraphRGBSc.szProfileName);
  OEMDEV_FIELD(GraphRGBSc.szDownloadName);
  OEMDEV_FIELD(GraphRGBSc.dwSrcType);
  OEMDEV_FIELD(nCharDestColor);
  OEMDEV_FIELD(nImageDestColor);
  OEMDEV_FIELD(nGraphDestColor);
  OEMDEV_FIELD(CharDestSc.szProfileName);
  OEMDEV_FIELD(CharDestSc.szDownloadName);
  OEMDEV_FIELD(CharDestSc.dwSrcType);
  OEMDEV_FIELD(ImageDestSc.szProfileName);
  OEMDEV_FIELD(ImageDestSc.szDownloadName);
  OEMDEV_FIELD(ImageDestSc.dwSrcType);
  OEMDEV_FIELD(GraphDestSc.szProfileName);
  OEMDEV_FIELD(GraphDestSc.szDownloadName);
  OEMDEV_FIELD(GraphDestSc.dwSrcType);
  OEMDEV_FIELD(nImgEdge);
  OEMDEV_FIELD(nTextEdge);
  OEMDEV_FIELD(nGraphEdge);
  OEMDEV_FIELD(bMatchPaperColor);
  OEMDEV_FIELD(nSimCMYKGray);
  OEMDEV_FIELD(nJpegCompressRatio);
  OEMDEV_FIELD(nJpegSamplingRate);
  OEMDEV_FIELD(nTTFont);
  OEMDEV_FIELD(nFontDownLoad);
  // These names are decoded as code page 932, Japanese Shift-JIS, whatever the system's own code
  // page is, while the printer font names two lines below use CP_ACP. Dropping the argument would
  // garble Japanese names on a system with another code page.
  add_rows("SubTTFontName", offsetof(OEMDEV, SubTTFontName), kSubFontNameBytes, OemFieldType::Ansi, 932);
  add_rows("bySubPrnFontIndex", offsetof(OEMDEV, bySubPrnFontIndex), 1, OemFieldType::Byte);
  add_rows("SubPrnFontName", offsetof(OEMDEV, SubPrnFontName), kSubFontNameBytes, OemFieldType::Ansi);
  OEMDEV_FIELD(SubFontEntryNum);
  // The row width is given by hand, as for the index rows above, and has to match the element type
  // of the array as well as the Dword type.
  add_rows("SubTTFontNameNumber", offsetof(OEMDEV, SubTTFontNameNumber), 4, OemFieldType::Dword);
  OEMDEV_FIELD(bPPTRmvWhiteBkg);
  OEMDEV_FIELD(bRectOutMode);
  OEMDEV_FIELD(b2ColorGradation);
  OEMDEV_FIELD(byUserAuthentication);
  OEMDEV_FIELD(byAccountTrack);
  OEMDEV_FIELD(byEmailNotify);
  OEMDEV_FIELD(szEmailAddress);
  OEMDEV_FIELD(byUserType);
  OEMDEV_FIELD(szUserName);
  OEMDEV_FIELD(byUserPass);
  OEMDEV_FIELD(wUserPassLen);
  OEMDEV_FIELD(szDepartmentName);
  OEMDEV_FIELD(byDepartmentPass);
  OEMDEV_FIELD(wDepartmentPassLen);
  OEMDEV_FIELD(szAccessNumber);
  OEMDEV_FIELD(nLowDensity);
  OEMDEV_FIELD(sizServerPaper.cx);
  OEMDEV_FIELD(sizServerPaper.cy);
  OEMDEV_FIELD(bRotate270);
  OEMDEV_FIELD(byEasySetKind);
  OEMDEV_FIELD(szEasySetName);
  OEMDEV_FIELD(szParentProcess);
  OEMDEV_FIELD(dwChecksum);
  // A member is not moved implicitly on return, so without std::move the whole vector and its
  // strings would be copied. The builder's own list must not be relied on afterwards.
  return std::move(fields_);
}
#undef OEMDEV_FIELD

// Control characters, quotes and backslashes are escaped: a stored record can
// hold anything, and the text goes to a terminal.
std::string quoted(std::u16string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::u16string escaped = u"\"";
  for (char16_t u : text) {
    // Each unit that gets here is below 0x80, so two hex digits hold it in full: a line feed
    // becomes \x0A and a quote \x22. Escaping the backslash too keeps the text unambiguous, since
    // a stored backslash comes out as \x5C and cannot pass for the start of an escape.
    if (u < 0x20 || u == 0x7F || u == u'"' || u == u'\\') {
      escaped += u"\\x";
      escaped += static_cast<char16_t>(kHex[(u >> 4) & 0xF]);
      escaped += static_cast<char16_t>(kHex[u & 0xF]);
    } else {
      // Other units are copied one by one in their order, so both halves of a surrogate pair stay
      // together for the conversion below.
      escaped += u;
    }
  }
  escaped += u'"';
  // The conversion comes last, so the tests above see whole UTF-16 units and not single UTF-8
  // bytes.
  return platform::to_utf8(escaped);
}

// The DevOption counterpart of the macro above. It calls whatever is named add at the place of
// use, which is the lambda in build_devoption_fields, so it works only inside that function.
#define DEVOPTION_FIELD(member)                                                          \
  add(#member, offsetof(DevOption, member), sizeof(std::declval<DevOption&>().member), \
      FieldKind<std::remove_cvref_t<decltype(std::declval<DevOption&>().member)>>::value)

// Builds the list for the device option record in the same entry form, with offsets from the start
// of DevOption. An entry from this list must be used with DevOption bytes, for nothing in it tells
// which record it belongs to.
std::vector<OemField> build_devoption_fields() {
  std::vector<OemField> fields;
  // Needs this name and parameter order because DEVOPTION_FIELD expands to it. It fixes the code
  // page at CP_ACP for this record's text.
  auto add = [&](std::string name, size_t offset, size_t size, OemFieldType type) {
    fields.push_back(OemField{std::move(name), offset, size, type, CP_ACP});
  };
  // All tray slots are listed, used or not. Offsets are the slot's base plus the member's place in
  // DevTraySlot, so slot 2 begins two whole structs after TraySlot.
  for (size_t i = 0; i < kDevOptionTraySlots; ++i) {
    const size_t base = offsetof(DevOption, TraySlot) + i * sizeof(DevTraySlot);
    const std::string prefix = "TraySlot[" + std::to_string(i) + "].";
    add(prefix + "szTray", base + offsetof(DevTraySlot, szTray), sizeof(DevTraySlot::szTray), OemFieldType::Ansi);
    // As with PTInfo, the numeric sizes are literals and must stay in agreement with both the
    // member and the type beside them.
    add(prefix + "nTrayId", base + offsetof(DevTraySlot, nTrayId), 4, OemFieldType::Dword);
    add(prefix + "PaperSize", base + offsetof(DevTraySlot, PaperSize), 2, OemFieldType::Short);
    add(prefix + "PaperDir", base + offsetof(DevTraySlot, PaperDir), 2, OemFieldType::Short);
    add(prefix + "PaperType", base + offsetof(DevTraySlot, PaperType), 2, OemFieldType::Short);
    add(prefix + "PaperWeight", base + offsetof(DevTraySlot, PaperWeight), 2, OemFieldType::Short);
    add(prefix + "PaperColor", base + offsetof(DevTraySlot, PaperColor), 2, OemFieldType::Short);
    add(prefix + "PaperPrePunched", base + offsetof(DevTraySlot, PaperPrePunched), 1, OemFieldType::Byte);
  }
  DEVOPTION_FIELD(EncryptionKey);
  DEVOPTION_FIELD(szEncPassphrase);
  DEVOPTION_FIELD(nEncPassphraseLen);
  DEVOPTION_FIELD(Vistaweb);
  DEVOPTION_FIELD(AutoAcquisition);
  DEVOPTION_FIELD(CustomAcquisition);
  DEVOPTION_FIELD(IPAddress);
  DEVOPTION_FIELD(OptionCount);
  // Every slot up to the capacity gets an entry, whatever OptionCount says, since no record is at
  // hand here. The stride of 4 is the width of one index, so Option[5] lies 20 bytes after the
  // start of the array.
  for (size_t i = 0; i < kDevOptionMaxFeatures; ++i)
    add("Option[" + std::to_string(i) + "]", offsetof(DevOption, Option) + 4 * i, 4, OemFieldType::Dword);
  DEVOPTION_FIELD(EMFSpool);
  DEVOPTION_FIELD(DisplayConstMsg);
  DEVOPTION_FIELD(UseServerForm);
  DEVOPTION_FIELD(FirstSheetAll);
  DEVOPTION_FIELD(HardSecurityMode);
  DEVOPTION_FIELD(bVerifyAuthBeforePrint);
  DEVOPTION_FIELD(bAuthDialogAtPrint);
  DEVOPTION_FIELD(ConfirmFaxNumber);
  return fields;
}
#undef DEVOPTION_FIELD

}  // namespace

// The local static is built by the first call, and the language makes that safe when several
// threads arrive at once. Later calls return the same vector, so references and pointers to its
// entries stay good until the program's static objects are destroyed.
const std::vector<OemField>& devoption_fields() {
  static const std::vector<OemField> fields = build_devoption_fields();
  return fields;
}

// The temporary builder hands its list over and is gone after the first call; the vector itself is
// shared in the same way as the one above.
const std::vector<OemField>& oemdev_fields() {
  static const std::vector<OemField> fields = FieldListBuilder().build();
  return fields;
}

// Views the record as bytes in place, without a copy. The view spans exactly sizeof(OEMDEV), so
// the entries of oemdev_fields() fit it, while an entry of the other list would read unrelated
// bytes.
std::string format_oemdev_value(const OEMDEV& dev, const OemField& field) {
  return format_record_field(std::as_bytes(std::span(&dev, 1)), field);
}

std::string format_record_field(std::span<const std::byte> record, const OemField& field) {
  // A field that does not lie wholly inside the given bytes yields an empty string, which lets a
  // shortened record be passed. The subtraction replaces offset + size, which could overflow, and
  // the first test keeps it from wrapping below zero. With 100 bytes, offset 96 and size 4 pass;
  // offset 98 and size 4 fail, since only 2 bytes are left.
  if (field.offset > record.size() || field.size > record.size() - field.offset) return {};
  const auto* p = reinterpret_cast<const unsigned char*>(record.data()) + field.offset;
  switch (field.type) {
    case OemFieldType::Byte:
      // The byte is promoted to an integer, so 65 prints as "65" and not as a letter.
      return std::to_string(*p);
    case OemFieldType::Char:
      // The cast brings the sign back: the byte 0xFF prints as -1, where Byte would print 255.
      return std::to_string(static_cast<int8_t>(*p));
    case OemFieldType::Short:
      return std::to_string(load_le<int16_t>(p));
    case OemFieldType::Word:
      return std::to_string(load_le<uint16_t>(p));
    case OemFieldType::Dword:
      // Read as signed, so a negative value kept in an unsigned member shows as such: 0xFFFFFFFF
      // prints as -1. Values from 0x80000000 up therefore appear negative too.
      return std::to_string(load_le<int32_t>(p));
    case OemFieldType::Handle:
      return std::to_string(load_le<uint64_t>(p));
    case OemFieldType::Ansi: {
      // The field's full width is passed as the limit for the text. Decoding with the field's code
      // page comes before quoting, because in a multibyte code page such as 932 a trail byte can
      // equal a backslash and would be escaped by mistake.
      const auto text = read_ansi_field({reinterpret_cast<const char*>(p), field.size});
      return quoted(platform::mb_to_wide(text, field.code_page));
    }
    case OemFieldType::Wide:
      // size counts bytes and the span counts 16-bit units, hence the division by 2.
      return quoted(read_wide_field({reinterpret_cast<const Le<char16_t>*>(p), field.size / 2}));
    case OemFieldType::Bytes: {
      // One nonzero byte anywhere is enough to count as filled. The answer says nothing about the
      // content or its length, so passwords do not reach the output.
      bool set = false;
      for (size_t i = 0; i < field.size; ++i) set = set || p[i] != 0;
      return set ? "(enciphered, not shown)" : "(empty)";
    }
  }
  // Reached only when type holds a value outside the cases above; the result is then empty, just
  // as for a field that does not fit.
  return {};
}

// model is used for the refused-value check alone; the field lines come out the same for any
// model.
std::string format_oemdev_lines(const OEMDEV& dev, const ModelInfo* model) {
  std::string out;
  for (const auto& field : oemdev_fields()) out += field.name + std::string(" = ") + format_oemdev_value(dev, field) + "\n";
  // This value has no entry in oemdev_fields(), so the loop above does not print it. It is fetched
  // through its accessor and added under a name in the same "name = value" form.
  out += "dwImportPending = " + std::to_string(get_import_pending(dev)) + "\n";
  // Just one verdict is written. The general check goes first, and the search for a refused value
  // runs only on a record that passed it; an empty answer from that search means that nothing was
  // refused. The leading "#" sets the verdict apart from the field lines.
  if (!is_valid_oemdev(dev)) {
    out += "# not a valid record of this model\n";
  } else if (const std::string refused = refused_oemdev_value(dev, model); !refused.empty()) {
    out += "# not a valid record of this model: " + refused + " is refused\n";
  } else {
    out += "# a valid record of this model\n";
  }
  return out;
}
