// Each DoConstraints call binds every constraint item to the field of the
// calling sheet's records that holds its value. A binding never reaches past
// its field: every width below is the size of the field it names (checked at
// compile time), so a value written through an item reads back as written.
#include "constraint_items.h"

#include "control_ids.h"
#include "devproc_binding.h"
#include "ui_utilities.h"

#include <common/records/record_text.h>
#include <common/tables/user_papers.h>

#include <platform/text.h>
#include <platform/window.h>

#include <cstddef>
#include <utility>

namespace {

// A code that is not listed gives 0, and since no C++ field has size 0, fits then stops the build
// for it. The plain codes 1, 2, 3 and 7 count as four bytes, like the named 32-bit ones. A new
// width code has to be added here before a binding can use it.
constexpr size_t bytes_of(int32_t code) {
  switch (code) {
    case kWidthUInt8:
    case kWidthInt8:
      return 1;
    case kWidthInt16:
    case kWidthUInt16:
      return 2;
    case 1:
    case 2:
    case 3:
    case 7:
    case kWidthInt32:
    case kWidthInt32ReadOnly:
      return 4;
    default:
      return 0;
  }
}

// Fails the build when a width code and its field differ in size.
consteval int32_t fits(size_t field_size, int32_t code) {
  // In a consteval function this throw is not a run-time exception: reaching it means the
  // initializer is no constant expression, and the compiler rejects it. BIND("Zoom", bScaleAuto,
  // U8) passes because both sides are 1; the same row with I16 would compare 2 with 1 and fail.
  if (bytes_of(code) != field_size) throw "a binding's width differs from its field";
  return code;
}

// The member is written once and used as text, for its offset and for its size, so the three
// cannot drift apart. declval stands inside sizeof, which does not evaluate it, so no OEMDEV
// object is needed. Offsets are kept in 16 bits: a bound member has to lie within the record's
// first 65536 bytes.
#define BIND(feature, member, code)                                                                 \
  SimpleFieldBinding {                                                                             \
    feature, #member, static_cast<uint16_t>(offsetof(OEMDEV, member)),                             \
        fits(sizeof(std::declval<OEMDEV&>().member), code)                                         \
  }

// fits compares sizes only, so the choice between U8 and I8, or U16 and I16, rests with whoever
// adds a row. It has to follow the values the field can hold: the byte 0xFF is 255 unsigned but -1
// signed.
constexpr int32_t U8 = kWidthUInt8, I8 = kWidthInt8, I16 = kWidthInt16, U16 = kWidthUInt16, I32 = kWidthInt32;

// Where the width the engine has always used was narrower than the field,
// the field's width stands (marked "field": 16-bit fields once bound as
// 8-bit would read back -1 as 255 and keep a stale high byte).
constexpr SimpleFieldBinding kSimpleBindings[] = {
    BIND("Orientation", nOrientation, U8),
    BIND("PaperSize", nPaperSize, I16),
    BIND("OutPaperSize", nOutPaperSize, I16),
    BIND("Zoom", bScaleAuto, U8),
    BIND("ZoomValue", nScale, I16),
    BIND("InTray", nDefaultSource, I16),
    BIND("Copies", nCopies, U16),
    BIND("Collate", bCollate, U8),
    BIND("JobOffset", bJobOffset, U8),
    BIND("OutputMethod", nOutputMethod, U8),
    BIND("PaperOption1", bPaperOption1, U8),
    BIND("PaperOption2", bPaperOption2, U8),
    BIND("UserPaper_Width", sizInUserDefPaperMM.cx, I16),
    BIND("UserPaper_Length", sizInUserDefPaperMM.cy, I16),
    BIND("OutUserPaper_Width", sizOutUserDefPaperMM.cx, I16),
    BIND("OutUserPaper_Length", sizOutUserDefPaperMM.cy, I16),
    BIND("Nup", bNup, U8),
    BIND("Nup_op", nNup, U8),
    BIND("Combination", bLayout, U8),
    BIND("Combination_op", nLayoutMode, U8),
    BIND("Rotate180", bRotate180, U8),
    BIND("SaveBlankPaper", bStopBlankPaper, U8),
    BIND("Chapter", bChapterMode, U8),
    BIND("DoubleSides", nDuplex, U8),
    BIND("AdhesiveBind", bMusenToji, U8),
    BIND("BindingShift", bBinding, U8),
    BIND("ImageShift", bImgShift, U8),
    BIND("NupStyle", nPageLayout, U8),
    BIND("BorderLine", bNupBorder_ui, U8),
    BIND("BorderLine_op", bPageBorder, U8),
    BIND("PosterMarginLine", nPosterMarginLine, U8),
    BIND("BookletBinding", nBookletOrder, U8),
    BIND("BookletBorder", bBookletBorder, U8),
    BIND("BindShift_Mode", nBindingMode, U8),
    BIND("BindShift_Unit", byBindingUnit, U8),
    BIND("BindShift_Same", bBindingSame, U8),
    BIND("ImgShiftPrn_Unit", byImageShiftUnit, U8),
    BIND("PrintPosition", nPrintPosition, U8),
    BIND("Staple", bStaple, U8),
    BIND("Staple_op", nStapleMode, U8),
    BIND("HolePunch", bPunch, U8),
    BIND("HolePunch_op", nPunchNum, U8),
    BIND("CenterStaple", bCenterStapleFold, U8),
    BIND("CenterErase", bCenterErase, U8),
    BIND("OutputTray", nOutBin, I16),
    BIND("OutputOrder", nOutputMode, U8),
    BIND("Folding", bFolding, U8),
    BIND("Folding_op", nFoldingMode, U8),
    BIND("Trim", bTrim, U8),
    BIND("DivideOutput", bPageLoop, U8),
    BIND("DivideFinish", nPageLoopNum, I16),
    BIND("PileMode", bPileMode, U8),
    BIND("Tandem", bTandem, U8),
    BIND("PerfectBinding", bPerfectBinding, U8),
    BIND("TABImageShift", bTABImageShift, U8),
    BIND("PaperArrangement", bPaperArrangement, U8),
    BIND("PBCoverMode", nCoverMode, U8),
    BIND("PBCoverTray", nCoverTray, U8),
    BIND("PBCoverDuplex", bCoverDuplex, U8),
    BIND("PBCoverTriming", bCoverTrim, U8),
    BIND("PBSpinWidth", nSpinWidth_mm, I16),
    BIND("TABImageShift_MM", nTABWidth_mm, I16),
    BIND("FrontCover", bFrontCover, U8),
    BIND("FrontCover_op", nFrontCoverMode, U8),
    BIND("FCoverTray", nFrontCoverTray, I16),
    BIND("BackCover", bBackCover, U8),
    BIND("BackCover_op", nBackCoverMode, U8),
    BIND("BCoverTray", nBackCoverTray, I16),
    BIND("OHP_Interleave", bOHP, U8),
    BIND("OHP_Interleave_op", nOHPMode, U8),
    BIND("OHPIntTray", nOHPTray, I16),
    BIND("SeparatePage", CoverPrinter.bSeparator, U8),
    BIND("SeparatePage_op", CoverPrinter.nSeparatorMode, U8),
    BIND("SeparatePageTray", CoverPrinter.nSeparatorTray, I16),
    BIND("Watermark", bWmk, U8),
    BIND("Watermark_op", wWmkListPos, U16),
    BIND("HeaderFooter", bHeadFooter, U8),
    BIND("CopyProtect", bCopyProtect, U8),
    BIND("Overlay", bOverlay, U8),
    BIND("Overlay_op", nFormListPos, I16),
    BIND("Ovl_Create", bCreateForm, U8),
    BIND("Ovl_Pages", nOverlay, U8),
    BIND("Ovl_Placement", nFormLaying, U8),
    BIND("Overlay_Switch", bOverlay_Switch, U8),
    BIND("Overlay_Switch_op", nOverlay_Switch_op, U8),
    BIND("DevOvlSurfacePrint", DevOvlInfo.bDevOvlSurfacePrint, U8),
    BIND("DevOvlSurfaceSelName", DevOvlInfo.DevOvlSurface.nDevOvlNo, U8),
    BIND("DevOvlSurfaceSelColor", DevOvlInfo.DevOvlSurface.nDevOvlColor, U8),
    BIND("DevOvlSurfaceSelPlacement", DevOvlInfo.DevOvlSurface.nDevOvlPlacement, U8),
    BIND("DevOvlBackPrint", DevOvlInfo.bDevOvlBackPrint, U8),
    BIND("DevOvlBackSelName", DevOvlInfo.DevOvlBack.nDevOvlNo, U8),
    BIND("DevOvlBackSelColor", DevOvlInfo.DevOvlBack.nDevOvlColor, U8),
    BIND("DevOvlBackSelPlacement", DevOvlInfo.DevOvlBack.nDevOvlPlacement, U8),
    BIND("DevOvlSameSurface", DevOvlInfo.bDevOvlSameSurface, U8),
    BIND("DevOvlPages", DevOvlInfo.nDevOvlPages, U8),
    BIND("DateTime", DateTimePageNo.bDateTime, U8),
    BIND("PageNumber", DateTimePageNo.bPageNo, U8),
    BIND("DPE_DateTimeColor", DateTimePageNo.nDT_Color, I16),  // field
    BIND("DPE_PageNumStartPage", DateTimePageNo.nPN_StartPage, I32),
    BIND("DPE_PageNumStartNum", DateTimePageNo.nPN_StartNum, I32),
    BIND("DPE_PN_ChapterNum", DateTimePageNo.nPN_ChapterNum, I32),
    BIND("DPE_PN_PageNumFormat", DateTimePageNo.bPN_PageNumFormat, U8),
    BIND("DPE_PageNumColor", DateTimePageNo.nPN_PrintNumColor, I16),  // field
    BIND("Numbering", bNumbering, U8),
    BIND("WM_Style", WmkInfo.nStyle, I16),
    BIND("WM_Color", WmkInfo.crColor, kWidthInt32ReadOnly),
    BIND("WM_Size", WmkInfo.wSize, U16),
    BIND("WM_Box", WmkInfo.wFrame, U16),
    BIND("WM_Pos_X", WmkInfo.ptWmkPos.x, I32),
    BIND("WM_Pos_Y", WmkInfo.ptWmkPos.y, I32),
    BIND("WM_Angle", WmkInfo.nAngle, I16),
    BIND("WM_Transparent", WmkInfo.bBkGrnd, U8),
    BIND("WM_FirstPage", WmkInfo.bFstPg, U8),
    BIND("WM_Repeat", WmkInfo.bMultiStamp, U8),
    BIND("NME_Type", nNumberingType, U8),
    BIND("NME_PagetoPrint", nNumberingMode, U8),
    BIND("NME_StartNumber", nNumberingStartNum, I16),
    BIND("NME_Color", nNumberingColor, U8),
    BIND("NME_Density", nNumberingDensity, U8),
    BIND("HF_Numbering", bNumbering, U8),
    BIND("HF_Type", nNumberingType, U8),
    BIND("HF_PagetoPrint", nNumberingMode, U8),
    BIND("HF_StartNumber", nNumberingStartNum, I16),
    BIND("HF_Color", nNumberingColor, U8),
    BIND("HFE_PrintHeader", bHFE_PrintHeader, U8),
    BIND("HFE_PrintFooter", bHFE_PrintFooter, U8),
    BIND("HFE_TextColor", nHFE_TextColor, I16),
    BIND("HFE_HeaderPosition", nHFE_HeaderPos, U8),
    BIND("HFE_FooterPosition", nHFE_FooterPos, U8),
    BIND("CP_StampText", bStamp, U8),
    BIND("CP_StampType", nStampType, U8),
    BIND("CP_FixedStamp_op", nFixedStamp, U8),
    BIND("CP_RegistStamp_op", nRecordStamp, U8),
    BIND("CP_DateTime", bTimeDate, U8),
    BIND("CP_SerialNumber", bSerialNo, U8),
    BIND("CP_Pattern", nPattern, U8),
    BIND("CP_PatternSize", nPatternSize, U8),
    BIND("CP_Angle", nAngle, I16),  // field
    BIND("CPE_DistributionNumber", bDistributionNumber, U8),
    BIND("CPE_JobNumber", bJobNumber, U8),
    BIND("CPE_CompositeMethod", bCompositeMethod, U8),
    BIND("CPE_CP_Pattern", nBackPattern, U8),
    BIND("CPE_CP_Placement", nCPE_CP_Placement, U8),
    BIND("CPE_CP_Color", nCPE_CP_Color, I16),      // field
    BIND("CPE_CP_Density", nCPE_CP_Density, I16),  // field
    BIND("CPE_SS_Placement", nCPE_SS_Placement, U8),
    BIND("CPE_SS_Color", nCPE_SS_Color, I16),      // field
    BIND("CPE_SS_Density", nCPE_SS_Density, I16),  // field
    BIND("DPE_DateTime", DateTimePageNo.bDateTime, U8),
    BIND("DPE_DateTimePagetoPrint", DateTimePageNo.nDT_PagetoPrint, I16),
    BIND("DPE_PageNumber", DateTimePageNo.bPageNo, U8),
    BIND("ColorSetting", nColorMatch, U8),
    BIND("Resolution", byResolution, U8),
    BIND("Pattern", nColorPattern, U8),
    BIND("ImageCompression", nCompressMode, U8),
    BIND("GlossyMode", bGlossyMode, U8),
    BIND("Point4Character", bPoint4Char, U8),
    BIND("DiminBarcode", bDiminBarcode, U8),
    BIND("ColorSeparation", bColorSeparation, U8),
    BIND("EdgeType", bEdgeType, U8),
    BIND("EdgeType_op", nEdgeType, U8),
    BIND("TonerSave", bTonerSave, U8),
    BIND("PrintWithBlack", bPrintBlack, U8),
    BIND("PrintWithBlack_op", nPrintBlack, U8),
    BIND("ColAdj_Object", ColorAdjustMFP.nMatchSettings, U8),
    BIND("ColAdj_EachObject_op", ColorAdjustMFP.nMatchType, U8),
    BIND("ColAdj_MatchBalance", ColorAdjustMFP.EachEtc.nMatchBalance, U8),
    BIND("ColAdj_ScreenSmooth", ColorAdjustMFP.EachEtc.nScreenSmooth, U8),
    BIND("RGBProf", nCommonRGBColor, I16),
    BIND("Img_RGBColorMatch", ColorImage.nColorChg, U8),
    BIND("Img_RGBGray", ColorImage.nMkBlack, U8),
    BIND("Img_Halftone", ColorImage.nScreen, U8),
    BIND("Text_RGBColorMatch", ColorChar.nColorChg, U8),
    BIND("Text_RGBGray", ColorChar.nMkBlack, U8),
    BIND("Text_Halftone", ColorChar.nScreen, U8),
    BIND("Graphics", nColorGraphics, U8),
    BIND("Graph_RGBColorMatch", ColorGraphics.nColorChg, U8),
    BIND("Graph_RGBGray", ColorGraphics.nMkBlack, U8),
    BIND("Graph_Halftone", ColorGraphics.nScreen, U8),
    BIND("ICM_Method", ColorICM.nMethod, U8),
    BIND("ICM_Intent", ColorICM.nIntent, U8),
    BIND("FontDownload", nFontDownLoad, U8),
    BIND("FontSubstitute", nTTFont, U8),
};

// The account fields the engine has always named by their byte position.
static_assert(offsetof(OEMDEV, nServerSetting) == 1110 && offsetof(OEMDEV, szTreeDomainName) == 1112 &&
              offsetof(OEMDEV, szExpenseCode) == 1274 && offsetof(OEMDEV, byJobNameMode) == 604 &&
              offsetof(OEMDEV, bHidePassword) == 736 && offsetof(OEMDEV, byUserAuthentication) == 6554 &&
              offsetof(OEMDEV, byAccountTrack) == 6555 && offsetof(OEMDEV, byEmailNotify) == 6556 &&
              offsetof(OEMDEV, byUserType) == 6816);
// These offsets pin the DevOption members that bind_devoption binds by fixed name. Adding or
// resizing a member ahead of one of them would move it, for example EMFSpool away from 952, and
// the build stops instead of the rules working on a shifted record.
static_assert(offsetof(DevOption, Vistaweb) == 558 && offsetof(DevOption, AutoAcquisition) == 560 &&
              offsetof(DevOption, CustomAcquisition) == 562 && offsetof(DevOption, EMFSpool) == 952 &&
              offsetof(DevOption, DisplayConstMsg) == 954 && offsetof(DevOption, UseServerForm) == 956 &&
              offsetof(DevOption, FirstSheetAll) == 958 && offsetof(DevOption, HardSecurityMode) == 960);

// Feature names match whatever the case of their ASCII letters, and as whole names, so MediaType
// is not taken for MediaType_Tray1.
bool named(std::string_view a, std::string_view b) { return platform::iequals_ascii(a, b); }

// The item keeps a bare pointer into the caller's record and is good only while that record stays
// where it is. Binding the same item again replaces field and width together, which bind_oemdev
// and bind_color rely on: where two bindings apply, the later call wins.
template <class Field>
void bind(ConstraintItem& item, Field& field, int32_t width) {
  item.pField = reinterpret_cast<std::byte*>(&field);
  item.nWidth = width;
}

// The entry of PTInfoEach of the current input tray: its position among the
// model's input trays, automatic-tray rows not counted; null past the ten.
PTInfo* current_tray_entry(const ModelInfo& model, OEMDEV& dev) {
  const int32_t tray = dev.nDefaultSource.get();
  // With the rows automatic, 3, 5 and a current tray of 5, the automatic row is passed over, tray
  // 3 takes position 0 and tray 5 position 1, so the result is PTInfoEach[1].
  size_t position = 0;
  for (const TrayInfo& row : table_rows(model.pInTray.get())) {
    // The skip comes before the comparison, so a sheet set to the automatic tray matches no row
    // and gets null here. bind_media therefore tests for that tray first and uses PTInfoAuto.
    if (row.head.nValue == kAutoTrayId) continue;
    if (row.head.nValue == tray) return position < std::size(dev.PTInfoEach) ? &dev.PTInfoEach[position] : nullptr;
    ++position;
  }
  return nullptr;
}

// Looks an entry up by the key stored in it rather than by position, so the order of the trays
// does not matter. The first entry with the key is taken, and null tells the caller that there is
// none.
PTInfo* tray_entry_by_key(OEMDEV& dev, std::string_view key) {
  for (PTInfo& entry : dev.PTInfoEach)
    if (named(read_ansi_field(entry.szKey), key)) return &entry;
  return nullptr;
}

// The model's fsMediaTypeDetail picks one of two schemes. Without it the sheet has one media type
// of its own plus a type for each named tray. With it the media items all describe a single tray,
// the one the sheet or the media dialog has in use. An item no branch accepts is left as it came
// in.
void bind_media(ConstraintItem& item, const ModelInfo& model, OEMDEV& dev) {
  const std::string_view f = item.feature;
  if (!model.fsMediaTypeDetail) {
    if (named(f, "MediaType")) return bind(item, dev.nMediaType, kWidthInt16);
    // Pairs a feature name with the key its tray entry carries: MediaType_LCT, for instance, binds
    // to nPaperType2 of the entry whose szKey is InTrayLCT.
    static constexpr std::pair<std::string_view, std::string_view> kTrays[] = {
        {"MediaType_Tray1", "InTray1"}, {"MediaType_Tray2", "InTray2"}, {"MediaType_Tray3", "InTray3"},
        {"MediaType_Tray4", "InTray4"}, {"MediaType_LCT", "InTrayLCT"}, {"MediaType_Manual", "InTrayManual"},
    };
    // If the name matches but no entry has the key, the loop runs on, finds no second match and
    // ends with nothing bound.
    for (const auto& [feature, key] : kTrays)
      if (named(f, feature))
        if (PTInfo* entry = tray_entry_by_key(dev, key)) return bind(item, entry->nPaperType2, kWidthInt16);
    return;
  }
  const bool type = named(f, "MediaType");
  // Weight, colour and punching need the model's own flag as well as the name. With the flag off
  // the item gets no field here, and the engine's prohibition check takes a condition on an item
  // without a field as false.
  const bool weight = named(f, "MediaWeight") && model.fsMediaWeight;
  const bool color = named(f, "MediaColor") && model.fsMediaColor;
  const bool punched = named(f, "MediaPrePunched") && model.fsMediaPrePunched;
  if (!type && !weight && !color && !punched) return;
  const MediaDialogValues& dialog = media_dialog_values();
  // One of three signs is enough for the automatic tray: the sheet's own tray, the media dialog's
  // state or the dialog's bAutoTray. The dialog is asked too because its values are held in
  // media_dialog_values, apart from the sheet's record.
  const bool automatic =
      dev.nDefaultSource.get() == kAutoTrayId || dialog.nMediaDlgState == kMediaDlgAutoTray || dialog.bAutoTray;
  PTInfo* entry = automatic ? &dev.PTInfoAuto : current_tray_entry(model, dev);
  // The current tray can be missing from the model's rows or lie past the entries the record
  // holds. The item then stays unbound rather than pointing at another tray's paper.
  if (!entry) return;
  if (type) bind(item, entry->nPaperType2, kWidthInt16);
  if (weight) bind(item, entry->nPaperWeight, kWidthInt16);
  if (color) bind(item, entry->nPaperColor, kWidthInt16);
  // The prepunched setting is bound as a single byte while its three neighbours are 16-bit.
  // Binding it as wide as they are would let a write reach into the byte behind it.
  if (punched) bind(item, entry->nPaperPrePunched, kWidthUInt8);
}

// The tests stand side by side without else because the names differ, so at most one applies to an
// item. The first three also need a model flag; the others are bound for any model.
void bind_account(ConstraintItem& item, const ModelInfo& model, OEMDEV& dev) {
  const std::string_view f = item.feature;
  // Gives the address of a byte inside the record. The two text fields go through it because they
  // are bound by their first byte alone, not as whole arrays.
  auto byte_at = [&](size_t offset) { return reinterpret_cast<std::byte*>(&dev) + offset; };
  if (named(f, "ServerSetting") && model.fsAuthenticationServerSetting) bind(item, dev.nServerSetting, I16);
  // The first byte of each text: the rules only ask whether one is set.
  if (named(f, "TreeDomainName") && model.fsTreeDomainName) {
    item.pField = byte_at(offsetof(OEMDEV, szTreeDomainName));
    item.nWidth = I8;
  }
  if (named(f, "ExpenseCode") && model.fsExpenseCode) {
    item.pField = byte_at(offsetof(OEMDEV, szExpenseCode));
    item.nWidth = I8;
  }
  if (named(f, "JobName")) bind(item, dev.byJobNameMode, U8);
  if (named(f, "HidePassword")) bind(item, dev.bHidePassword, U8);
  if (named(f, "UserAuthentication")) bind(item, dev.byUserAuthentication, U8);
  if (named(f, "AccountTrack")) bind(item, dev.byAccountTrack, U8);
  if (named(f, "EmailNotify")) bind(item, dev.byEmailNotify, U8);
  if (named(f, "UserAuthentication_RB")) bind(item, dev.byUserType, U8);
}

// Each shift is stored twice, once for each unit, and the unit byte decides which copy the item
// sees: 0 picks the plain field, another value the _Inch one. The choice is made at binding time,
// so after the unit changes the items have to be bound again before they follow it.
void bind_shifts(ConstraintItem& item, OEMDEV& dev) {
  const std::string_view f = item.feature;
  const bool mm = dev.byBindingUnit == 0;
  // Both arms name fields of the record, so the conditional gives a reference to the chosen field
  // itself. Were the two of different types it would give a temporary, which bind does not accept.
  if (named(f, "BindShift_Front")) bind(item, mm ? dev.nBindingUp : dev.nBindingUp_Inch, I16);
  if (named(f, "BindShift_Back")) bind(item, mm ? dev.nBindingDown : dev.nBindingDown_Inch, I16);
  // The image shift has a unit byte of its own, so binding shift and image shift can be in
  // different units at the same time.
  const bool image_mm = dev.byImageShiftUnit == 0;
  if (named(f, "ImgShiftPrn_FrontH")) bind(item, image_mm ? dev.nFrontImgShiftX : dev.nFrontImgShiftX_Inch, I16);
  if (named(f, "ImgShiftPrn_FrontV")) bind(item, image_mm ? dev.nFrontImgShiftY : dev.nFrontImgShiftY_Inch, I16);
  if (named(f, "ImgShiftPrn_BackH")) bind(item, image_mm ? dev.nBackImgShiftX : dev.nBackImgShiftX_Inch, I16);
  if (named(f, "ImgShiftPrn_BackV")) bind(item, image_mm ? dev.nBackImgShiftY : dev.nBackImgShiftY_Inch, I16);
}

// Picks fields for the colour items by the model's flags and by the object the colour adjustment
// is set to. The order of the tests matters: an item may be bound more than once here, and the
// last binding is the one it keeps.
void bind_color(ConstraintItem& item, const ModelInfo& model, OEMDEV& dev) {
  const std::string_view f = item.feature;
  // A two-colour model offers the colour mode under SelectColor, other models under
  // SelectColor_RB. Both names end on nColorMode, so rules written for either kind of model work
  // on the same setting.
  if (model.fs2Color) {
    if (named(f, "SelectColor")) bind(item, dev.nColorMode, U8);
    if (named(f, "TwoColors")) bind(item, dev.nSelectTwoColors, U8);
  } else if (named(f, "SelectColor_RB")) {
    bind(item, dev.nColorMode, U8);
  }

  ColorAdjustSettings& adjust = dev.ColorAdjustMFP;
  // The settings for all objects together are the starting point. With nMatchSettings 1 the three
  // pointers move as a group to one object's settings: nMatchType 1 gives EachPhoto, another type
  // EachText. Moving just one of them would mix two objects' values in the same dialog.
  ColorMatchAdjust* match = &adjust.MatchAll;
  ColorBalanceAdjust* balance = &adjust.BalanceAll;
  ColorOthersAdjust* others = &adjust.OthersAll;
  if (adjust.nMatchSettings == 1) {
    ColorObjectAdjust& each = adjust.nMatchType == 1 ? adjust.EachPhoto : adjust.EachText;
    match = &each.Match;
    balance = &each.Balance;
    others = &each.Others;
  }
  if (named(f, "ColAdj_ColorMatchType")) bind(item, match->nType, U8);
  // Brightness, contrast, saturation and the four colour balances are bound signed, so they can go
  // below zero. The type, black, screen and smoothing fields are unsigned choices.
  if (named(f, "ColAdj_Brightness")) bind(item, match->nBrightness, I8);
  if (named(f, "ColAdj_Contrast")) bind(item, match->nContrast, I8);
  if (named(f, "ColAdj_Saturation")) bind(item, match->nSaturation, I8);
  if (named(f, "ColAdj_Cyan")) bind(item, balance->nCyan, I8);
  if (named(f, "ColAdj_Magenta")) bind(item, balance->nMagenta, I8);
  if (named(f, "ColAdj_Yellow")) bind(item, balance->nYellow, I8);
  if (named(f, "ColAdj_Black")) bind(item, balance->nBlack, I8);
  if (named(f, "ColAdj_PureBlack")) bind(item, others->nPureBlack, U8);
  if (named(f, "ColAdj_Screen")) bind(item, others->nScreen, U8);
  if (named(f, "ColAdj_Smoothing")) bind(item, others->nSmoothing, U8);
  // Brightness and contrast end on the monochrome density fields whatever
  // the colour adjustment's object: these are the bindings that stay.
  if (named(f, "Dnst_Density")) bind(item, dev.nMonoDensity, I8);
  if (named(f, "ColAdj_Brightness")) bind(item, dev.nMonoBrightness, I8);
  if (named(f, "ColAdj_Contrast")) bind(item, dev.nMonoContrast, I8);

  if (named(f, "DestinationProf")) bind(item, dev.nDestProfileMode, I16);
  if (model.fsColorAdjustIccProf) {
    // The text profiles are the starting choice and stay for an nMatchType of 0, for example.
    // Source and destination profile are switched together so that both items speak of the same
    // object.
    Le<int16_t>* rgb = &dev.nCharRGBColor;
    Le<int16_t>* dest = &dev.nCharDestColor;
    if (adjust.nMatchSettings == 1 && adjust.nMatchType == 1) {
      rgb = &dev.nImageRGBColor;
      dest = &dev.nImageDestColor;
    } else if (adjust.nMatchType == 2) {
      rgb = &dev.nGraphicsRGBColor;
      dest = &dev.nGraphDestColor;
    }
    if (named(f, "ColAdj_RGBProf")) bind(item, *rgb, I16);
    if (named(f, "ColAdj_DestinationProf")) bind(item, *dest, I16);
    if (named(f, "ColAdj_SimulationProf")) bind(item, dev.nSimProfileMode, I16);
    if (named(f, "ColAdj_MatchPaperColor")) bind(item, dev.bMatchPaperColor, U8);
    if (named(f, "ColAdj_Simu_CMYKGray")) bind(item, dev.nSimCMYKGray, I16);
  } else {
    // Here image, text and graphics have items of their own, so nothing depends on the object
    // currently adjusted. The fields are the same ones the ColAdj_ items use in the other branch;
    // only the feature names differ.
    if (named(f, "Img_RGBProf")) bind(item, dev.nImageRGBColor, I16);
    if (named(f, "Img_Destination")) bind(item, dev.nImageDestColor, I16);
    if (named(f, "Text_RGBProf")) bind(item, dev.nCharRGBColor, I16);
    if (named(f, "Text_Destination")) bind(item, dev.nCharDestColor, I16);
    if (named(f, "Graph_RGBProf")) bind(item, dev.nGraphicsRGBColor, I16);
    if (named(f, "Graph_Destination")) bind(item, dev.nGraphDestColor, I16);
    if (named(f, "SimulationProf")) bind(item, dev.nSimProfileMode, I16);
    if (named(f, "MatchPaperColor")) bind(item, dev.bMatchPaperColor, U8);
    if (named(f, "Simu_CMYKGray")) bind(item, dev.nSimCMYKGray, I16);
  }

  if (named(f, "DevOvlSurfaceSelDensity")) bind(item, dev.DevOvlInfo.DevOvlSurface.nDevOvlDensity, U8);
  if (named(f, "DevOvlBackSelDensity")) bind(item, dev.DevOvlInfo.DevOvlBack.nDevOvlDensity, U8);
}

// Runs from the general to the particular: the fixed table, the binding edge, the shifts, then
// what depends on the model. A later step may replace the field an earlier one chose, so changing
// their order can change where an item ends up.
void bind_oemdev(ConstraintItem& item, bool binding_edge, const ModelInfo* model, OEMDEV& dev) {
  for (const SimpleFieldBinding& b : kSimpleBindings)
    if (named(item.feature, b.feature)) {
      // The table holds offsets, not addresses, which lets one constant table serve whatever
      // record the call brings.
      item.pField = reinterpret_cast<std::byte*>(&dev) + b.offset;
      item.nWidth = b.width;
      break;
    }
  // The edge item is known by its position in the item table, not by its name, and therefore comes
  // as a flag. It ends on nBinding even if its name also stands in the table above.
  if (binding_edge) bind(item, dev.nBinding, U8);
  bind_shifts(item, dev);
  // Media, account and colour items are chosen by the model's feature flags. Without a model there
  // is nothing to choose by, and the bindings made so far stand.
  if (!model) return;
  bind_media(item, *model, dev);
  bind_account(item, *model, dev);
  bind_color(item, *model, dev);
}

// Runs after bind_oemdev, so a feature found here takes its field from the printer's options even
// if the sheet's record had offered one. Items that belong to the printer's sheet are marked with
// bPrinterSheet on the way.
void bind_devoption(ConstraintItem& item, DevOption& options, const DevOptFeature* features) {
  if (item.bDevOption) {
    // An option's row in the feature table is also its place in Option: a keyword in the third row
    // binds to Option[2]. The rows must therefore keep the order in which the option values are
    // stored. Rows beyond the array's size are not looked at.
    size_t i = 0;
    for (const DevOptFeature& f : table_rows(features)) {
      if (i >= std::size(options.Option)) break;
      // This comparison is exact, upper and lower case included, unlike the fixed names below,
      // which go through named.
      if (read_ansi_field(f.head.szKeyword) == item.feature) {
        bind(item, options.Option[i], I32);
        item.bPrinterSheet = 1;
        break;
      }
      ++i;
    }
    // An installable option ends here even when no row carried its keyword, so its name is not
    // tried against the fixed fields.
    return;
  }
  const std::string_view f = item.feature;
  struct Field {
    std::string_view feature;
    std::byte* field;
    int32_t width;
  };
  // Turns members of different types into plain byte addresses so that they fit one table. The
  // width beside each is what tells readers of the item how many bytes to use.
  auto at = [&](auto& member) { return reinterpret_cast<std::byte*>(&member); };
  // The table is built anew on each call because it holds addresses inside the options record
  // passed in. DestCustomize is the one name here that differs from its member, CustomAcquisition.
  const Field fields[] = {
      {"Vistaweb", at(options.Vistaweb), U8},
      {"AutoAcquisition", at(options.AutoAcquisition), I16},
      {"DestCustomize", at(options.CustomAcquisition), U8},
      {"EMFSpool", at(options.EMFSpool), I16},
      {"DisplayConstMsg", at(options.DisplayConstMsg), I16},
      {"UseServerForm", at(options.UseServerForm), I16},
      {"FirstSheetAll", at(options.FirstSheetAll), I16},
      {"HardSecurityMode", at(options.HardSecurityMode), I16},
  };
  for (const Field& field : fields)
    if (named(f, field.feature)) {
      item.pField = field.field;
      item.nWidth = field.width;
      item.bPrinterSheet = 1;
      return;
    }
  // These features have no field in the options record. They are only marked as belonging to the
  // printer's sheet, and whatever field they have by now is left alone.
  static constexpr std::string_view kPrinterOnly[] = {
      "RefreshOption",    "AcquisitionSetting", "StartUp",           "MediaType_Size",     "MediaType_Orientation",
      "MediaType_Paper",  "MediaType_Weight",   "MediaType_Color",   "MediaType_Hole",     "DestPrinterName_op",
      "Settings_UserName", "Settings_HostName", "Settings_AccessNumber", "CustomPaperList", "Paper_Add",
      "Paper_Del",        "Paper_Name",         "Paper_Unit",
  };
  for (std::string_view name : kPrinterOnly)
    if (named(f, name)) item.bPrinterSheet = 1;
}

}  // namespace

size_t width_code_bytes(int32_t code) { return bytes_of(code); }

std::span<const SimpleFieldBinding> simple_field_bindings() { return kSimpleBindings; }

// One set of values for the whole module, created on the first call and handed out by reference.
// Binding reads it to find the tray, and the engine reads the media type from it while a change
// rule is evaluated, so it has to be up to date before a pass starts.
MediaDialogValues& media_dialog_values() {
  static MediaDialogValues values;
  return values;
}

// Rebuilds the binding of each item from nothing. Records that are null are left out one by one:
// without oemdev the sheet items get no field, without devoption the printer ones get none. The
// pointers handed out lead into the records given here, so a pass for another sheet has to bind
// again first.
void BindConstraintFields(const ModelInfo* model, HWND dialog, int32_t changed_control, ConstraintItemTable* items,
                          OEMDEV* oemdev, DevOption* devoption, PageWorkData* work, const DevOptFeature* features) {
  if (!items) return;
  // The selection has to come before the index is read on the next line, because the loop gives
  // nBinding to the item at that index.
  if (oemdev && model && model->fsBindingEdge) SelectBindingEdgeItem(items, model, oemdev);
  const int binding_edge = binding_edge_item(*items);
  // The custom paper record is looked up only while a control is changing and the dialog has the
  // custom paper list. On a first pass, with changed_control 0, paper stays null and the two size
  // items get no record.
  CustomPaperRecord* paper = nullptr;
  if (work && dialog && changed_control != 0 && GetDlgItem(dialog, IDC_CUSTOM_PAPER_LIST))
    paper = GetSelectedCustomPaper(dialog);
  auto ask_devproc = devproc_calls().DDProc_FeatureNameValuePtr;

  for (size_t i = 0; i < items->size(); ++i) {
    ConstraintItem& item = (*items)[i];
    // Clearing first keeps an item that nothing matches this time from holding on to a field of
    // the sheet that was bound before.
    item.pField = nullptr;
    item.nWidth = 0;
    item.bPrinterSheet = 0;
    if (item.bDevList) {
      // devproc's export takes no arguments and names no field.
      if (ask_devproc) item.pField = static_cast<std::byte*>(ask_devproc());
      // The export may be missing, in which case the field stays null. Either way the width stays
      // 0, and neither record is searched for the item.
      continue;
    }
    if (oemdev) bind_oemdev(item, static_cast<int>(i) == binding_edge, model, *oemdev);
    if (devoption) bind_devoption(item, *devoption, features);
    if (paper && (named(item.feature, "Paper_Width") || named(item.feature, "Paper_Length"))) {
      // Both sizes lead into the record selected in the list, not into the sheet. Coming last,
      // this replaces what the sheet or option tables may have bound.
      item.pField = reinterpret_cast<std::byte*>(named(item.feature, "Paper_Width") ? &paper->nWidth : &paper->nLength);
      item.nWidth = I32;
      item.bPrinterSheet = 1;
    }
  }
}
