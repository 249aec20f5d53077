/*
 * Lays a model's defaults over a settings record, reading them section by section from the model
 * data. The caller passes a record that already holds values, because a default that cannot be
 * read leaves its field alone, while a few derived fields are set in any case. Section defaults
 * arrive either as numbers or as keywords, which are turned into numbers through the built-in
 * lists or the model's own tables. Paper and finishing come first since later steps derive from
 * them, and the checksum comes last. Defaults that have no place in the record go back in the
 * returned extras.
 */
#include <common/tables/default_oemdev.h>

#include <common/host/basic_conversions.h>
#include <common/tables/builtin_option_lists.h>
#include <common/tables/model_info.h>
#include <common/tables/model_sections.h>
#include <common/tables/option_tables.h>
#include <common/tables/paper_tables.h>
#include <common/records/record_text.h>

#include <platform/text.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using platform::iequals_ascii;

// Keeps the low 16 bits without a range check: 70000 becomes 4464.
int16_t low16(int32_t v) { return static_cast<int16_t>(v); }
BYTE low8(int32_t v) { return static_cast<BYTE>(v & 0xFF); }

// The number at offset 12 of the section's default entry (tray and media,
// option and short entries all keep it there).
std::optional<int32_t> entry_default(const VpdReader& reader, std::string_view section, DWORD entry_size) {
  return read_default_number(reader, section, entry_size, 12);
}

// Turns the success flag and output value into one optional, so that a default of 0 stays distinct
// from no default.
std::optional<int32_t> range_default(const VpdReader& reader, std::string_view section) {
  int32_t value = 0;
  if (!GetSectionDefaultRange(reader, section, value)) return std::nullopt;
  return value;
}

// The reason for a failed read is dropped: callers only need to know that there is no keyword.
std::optional<std::string> default_keyword(const VpdReader& reader, std::string_view section) {
  auto keyword = VPD_GetSectionString(reader, section, 128);
  if (!keyword) return std::nullopt;
  return std::move(*keyword);
}

// Null means either that the section gave no keyword or that the list lacks it; callers treat both
// alike and keep the field. The row belongs to the list, so it outlives the keyword read here.
const BuiltinOption* keyword_default(const VpdReader& reader, std::string_view section,
                                     std::span<const BuiltinOption> list) {
  auto keyword = default_keyword(reader, section);
  return keyword ? find_builtin_option(list, *keyword) : nullptr;
}

// Inch values of a size in 0.1 mm: thousandths of an inch on models whose
// paper figures are those of the multifunction family, else hundredths.
uint32_t to_inch(int32_t tenth_mm, bool thousandths) {
  // A width of 2100 (210 mm) gives about 8268 in thousandths and about 827 in hundredths.
  return static_cast<uint32_t>(thousandths ? ConvMMToInch1000(tenth_mm) : ConvMMToInch100(tenth_mm));
}

// Sets the paper, media and source fields. The output paper and the user-defined sizes are derived
// from sizPaper, so the input paper has to be settled first; when it cannot be read, they follow
// the size the record came with.
void paper_defaults(const VpdReader& reader, const ModelInfo& info, std::optional<std::string_view> paper_keyword,
                    OEMDEV& d) {
  if (auto paper = ReadDefaultPaperSize(reader, &info, paper_keyword)) {
    const VpdPaperEntry& e = paper->entry;
    d.nPaperSize = low16(paper->nPaperId);
    d.sizPaper.cx = low16(e.nWidth);
    d.sizPaper.cy = low16(e.nLength);
    d.rcMargin.left = low16(e.nMargin[0]);
    d.rcMargin.top = low16(e.nMargin[1]);
    d.rcMargin.right = low16(e.nMargin[2]);
    d.rcMargin.bottom = low16(e.nMargin[3]);
  }
  // The number at byte 16 of the entry is the paper's code; its width and length follow at bytes
  // 24 and 28.
  if (auto out = read_default_number(reader, "OutPaperSize", sizeof(VpdOutPaperEntry), 16)) {
    d.nOutPaperSize = low16(*out);
    // 357 is the document's own paper: its size is the input paper's.
    if (d.nOutPaperSize == 357) {
      d.sizOutPaper = d.sizPaper;
    } else {
      const auto width = read_default_number(reader, "OutPaperSize", sizeof(VpdOutPaperEntry), 24);
      const auto length = read_default_number(reader, "OutPaperSize", sizeof(VpdOutPaperEntry), 28);
      // Both or neither: a width alone would be paired with the length of another paper.
      if (width && length) {
        d.sizOutPaper.cx = low16(*width);
        d.sizOutPaper.cy = low16(*length);
      }
    }
  }
  if (auto type = entry_default(reader, "MediaType", sizeof(VpdTrayEntry))) {
    d.nMediaType = low16(*type);
    // The type is kept in two places, which must start out equal.
    d.PTInfoAuto.nPaperType2 = d.nMediaType;
  }
  if (auto weight = entry_default(reader, "MediaWeight", sizeof(VpdOptionEntry)))
    d.PTInfoAuto.nPaperWeight = low16(*weight);
  if (auto color = entry_default(reader, "MediaColor", sizeof(VpdOptionEntry)))
    d.PTInfoAuto.nPaperColor = low16(*color);
  if (auto punched = entry_default(reader, "MediaPrePunched", sizeof(VpdOptionEntry)))
    d.PTInfoAuto.nPaperPrePunched = low8(*punched);
  if (auto source = entry_default(reader, "InTray", sizeof(VpdTrayEntry))) d.nDefaultSource = low16(*source);
  if (auto copies = range_default(reader, "Copies")) d.nCopies = static_cast<uint16_t>(*copies);
  if (auto collate = entry_default(reader, "Collate", sizeof(VpdTrayEntry))) d.bCollate = low8(*collate);
  if (auto zoom = range_default(reader, "Zoom")) d.nScale = low16(*zoom);

  // Both user-defined sizes start from the input paper, even where the output paper above has
  // another size.
  d.sizInUserDefPaperMM = d.sizPaper;
  d.sizOutUserDefPaperMM = d.sizPaper;
  const bool thousandths = info.bFigureTypeMFP != 0;
  // Each pair links a metric size to its inch twin. Writing through the pointers keeps the twins
  // in step, in the unit the model uses.
  for (auto [mm, inch] : {std::pair{&d.sizInUserDefPaperMM, &d.sizInUserDefPaperIN},
                          std::pair{&d.sizOutUserDefPaperMM, &d.sizOutUserDefPaperIN}}) {
    inch->cx = to_inch(mm->cx, thousandths);
    inch->cy = to_inch(mm->cy, thousandths);
  }
  if (auto option = entry_default(reader, "PaperOption1", sizeof(VpdShortEntry))) d.bPaperOption1 = low8(*option);
  if (auto option = entry_default(reader, "PaperOption2", sizeof(VpdShortEntry))) d.bPaperOption2 = low8(*option);
}

// Sets the finishing, shift and cover tray defaults in the record, and the per-page list defaults
// in per_page, which the caller returns beside the record.
void finishing_defaults(const VpdReader& reader, OEMDEV& d, PerPageListDefaults& per_page) {
  const DWORD option = sizeof(VpdOptionEntry);
  if (auto v = entry_default(reader, "Staple", option)) d.nStapleMode = low8(*v);
  if (auto v = entry_default(reader, "HolePunch", option)) d.nPunchNum = low8(*v);
  if (auto v = entry_default(reader, "Folding", option)) d.nFoldingMode = low8(*v);
  if (auto v = entry_default(reader, "Combination", option)) d.nLayoutMode = low8(*v);
  if (auto v = entry_default(reader, "OutputTray", option)) d.nOutBin = low16(*v);
  if (auto v = entry_default(reader, "OutputOrder", option)) d.nOutputMode = low8(*v);

  // These are assigned even when the section has no default, so an absent one reaches the caller
  // as absent and not as 0.
  per_page.nStaple = entry_default(reader, "PerPageListStaple", option);
  if (auto keyword = default_keyword(reader, "PerPageListPaperSrc"))
    per_page.nPaperSource = LookupSpecialTrayId("PerPageListPaperSrc", *keyword);
  per_page.nPrintType = entry_default(reader, "PerPageListPrintType", option);
  per_page.nInsertPages = range_default(reader, "PPSInsertPage");

  if (auto up = range_default(reader, "BindShift_Front")) {
    d.nBindingUp = low16(*up);
    // The inch value is made from the stored number, after its narrowing, so the two always
    // describe the same shift. It is in thousandths on every model, whereas the image shifts below
    // use hundredths.
    d.nBindingUp_Inch = low16(ConvMMToInch1000(d.nBindingUp.get()));
  }
  if (auto down = range_default(reader, "BindShift_Back")) {
    d.nBindingDown = low16(*down);
    d.nBindingDown_Inch = low16(ConvMMToInch1000(d.nBindingDown.get()));
  }
  // The image shift ranges are in millimetres; the record keeps 0.1 mm.
  const struct {
    // Each row ties a section to a metric field and its inch twin, as pointers to members that the
    // loop applies to the record.
    std::string_view section;
    Le<int16_t> OEMDEV::*value;
    Le<int16_t> OEMDEV::*inch;
  } shifts[] = {
      {"ImgShiftPrn_FrontH", &OEMDEV::nFrontImgShiftX, &OEMDEV::nFrontImgShiftX_Inch},
      {"ImgShiftPrn_FrontV", &OEMDEV::nFrontImgShiftY, &OEMDEV::nFrontImgShiftY_Inch},
      {"ImgShiftPrn_BackH", &OEMDEV::nBackImgShiftX, &OEMDEV::nBackImgShiftX_Inch},
      {"ImgShiftPrn_BackV", &OEMDEV::nBackImgShiftY, &OEMDEV::nBackImgShiftY_Inch},
  };
  for (const auto& s : shifts) {
    if (auto shift = range_default(reader, s.section)) {
      // A default of 5 mm is stored as 50, from which the inch field gets about 20 hundredths.
      d.*(s.value) = low16(*shift * 10);
      d.*(s.inch) = low16(ConvMMToInch100((d.*(s.value)).get()));
    }
  }
  if (auto loops = range_default(reader, "DivideFinish")) d.nPageLoopNum = low16(*loops);
  if (auto mode = entry_default(reader, "OHP_Interleave", option)) d.nOHPMode = low8(*mode);
  if (auto tray = GetSpecialTrayDefault(reader, "FCoverTray")) d.nFrontCoverTray = *tray;
  if (auto tray = GetSpecialTrayDefault(reader, "BCoverTray")) d.nBackCoverTray = *tray;
  if (auto tray = GetSpecialTrayDefault(reader, "SeparatePageTray")) d.CoverPrinter.nSeparatorTray = *tray;
  if (auto tray = GetSpecialTrayDefault(reader, "OHPIntTray")) d.nOHPTray = *tray;
}

// The watermark preset the model selects by default. Its list position is
// recorded even for "WM_None", whose preset leaves the watermark as it is.
void watermark_default(const VpdReader& reader, OEMDEV& d) {
  // The lookup can fail, or succeed and find no such section; both leave the watermark alone.
  auto found = vpd_find_section(reader, "Watermark");
  if (!found || !*found) return;
  const VpdSection& section = **found;
  // Offset 0 means that the section names no default entry.
  if (section.info.dwDefaultItem == 0) return;
  auto def = VPD_ReadRecord<VpdWatermarkEntry>(reader, section.info.dwDefaultItem);
  if (!def) return;
  auto wanted = VPD_ReadStringA(reader, def->dwKeyword);
  if (!wanted) return;
  auto offsets = vpd_item_offsets(reader, section, VpdWalk::Index);
  if (!offsets) return;
  // Changes go to a copy first: a damaged entry anywhere leaves the record alone.
  WMInfo wmk = d.WmkInfo;
  uint16_t position = d.wWmkListPos;
  // Returns whether the entry can still be used. Offset 0 or a text that is not found keeps the
  // field's present text and counts as success; any other read error gives up the whole preset.
  auto copy_text = [&](auto& field, DWORD at) {
    if (at == 0) return true;
    auto text = VPD_ReadStringW(reader, at);
    if (text) write_wide_field(field, *text);
    return text || text.error().code == HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
  };
  for (size_t i = 0; i < offsets->size(); ++i) {
    auto entry = VPD_ReadRecord<VpdWatermarkEntry>(reader, (*offsets)[i]);
    if (!entry) return;
    auto keyword = VPD_ReadStringA(reader, entry->dwKeyword);
    if (!keyword) return;
    // The default is matched by keyword, not by offset, and the loop does not stop at a match.
    // With equal keywords at positions 2 and 5 the position ends as 5 and the later entry's values
    // win. Going on to the end also means that every entry has to be readable.
    if (!iequals_ascii(*keyword, *wanted)) continue;
    position = static_cast<uint16_t>(i);
    if (iequals_ascii(*keyword, "WM_None")) continue;
    if (!copy_text(wmk.szWmkTitle, entry->dwTitle) || !copy_text(wmk.szWmkStr, entry->dwText) ||
        !copy_text(wmk.szFontName, entry->dwFont))
      return;
    wmk.nStyle = entry->nStyle;
    wmk.wSize = entry->wSize;
    wmk.nAngle = entry->nAngle;
    // The record's coordinates are unsigned, so a negative one is kept as its bit pattern: -1
    // becomes 0xFFFFFFFF.
    wmk.ptWmkPos.x = static_cast<uint32_t>(entry->nX.get());
    wmk.ptWmkPos.y = static_cast<uint32_t>(entry->nY.get());
    wmk.wFrame = entry->wFrame;
  }
  // Reached only when every entry could be read, so the preset and its position change together or
  // not at all.
  d.WmkInfo = wmk;
  d.wWmkListPos = position;
}

// The watermark is grey: the density darkens it from white. The entry's own
// colour is not kept.
void watermark_color(const VpdReader& reader, OEMDEV& d) {
  // The middle grey that stays when the model gives no density.
  uint32_t color = 0x808080;
  if (auto density = range_default(reader, "WM_TextDensity")) {
    // Density 0 gives white and 255 black; 100 gives 155 in each channel, 0x9B9B9B. The clamp
    // keeps a value outside that range from spilling into the neighbouring channels.
    const uint32_t c = 255 - static_cast<uint32_t>(std::clamp(*density, 0, 255));
    color = c | (c << 8) | (c << 16);
  }
  d.WmkInfo.crColor = color;
}

void stamp_defaults(const VpdReader& reader, const ModelInfo& info, OEMDEV& d) {
  if (auto start = range_default(reader, "NME_StartNumber")) d.nNumberingStartNum = low16(*start);
  if (auto density = range_default(reader, "CPE_CP_Density")) d.nCPE_CP_Density = low16(*density);
  if (auto density = range_default(reader, "CPE_SS_Density")) d.nCPE_SS_Density = low16(*density);
  // Written whether or not the model data has a default, so the record's earlier value never
  // survives.
  d.DateTimePageNo.nPN_PrintCover = info.fsDateTimePage_DlgType == 1 ? 1 : 0;
}

// Finds the default entry by keyword, as for the watermark, but stops at the first match. Nothing
// is written before that, so an unreadable entry ahead of the match leaves all resolution fields
// alone, and one after it is never read.
void resolution_default(const VpdReader& reader, OEMDEV& d) {
  auto found = vpd_find_section(reader, "Resolution");
  if (!found || !*found) return;
  const VpdSection& section = **found;
  if (section.info.dwDefaultItem == 0) return;
  auto def = VPD_ReadBlock36(reader, section.info.dwDefaultItem);
  if (!def) return;
  auto wanted = VPD_ReadStringA(reader, def->dwKeyword);
  if (!wanted) return;
  for (uint32_t i = 0; i < section.count(); ++i) {
    auto at = vpd_item_offset(reader, section, i);
    if (!at) return;
    auto entry = VPD_ReadBlock36(reader, *at);
    if (!entry) return;
    auto keyword = VPD_ReadStringA(reader, entry->dwKeyword);
    if (!keyword) return;
    if (!iequals_ascii(*keyword, *wanted)) continue;
    // The record keeps the entry's position in the section, so the order of the entries matters.
    d.byResolution = low8(static_cast<int32_t>(i));
    d.nResoH = low16(entry->nResoH);
    d.nResoV = low16(entry->nResoV);
    d.nResoHV = low16(entry->nResoHV);
    const int32_t bits = entry->nColorBits;
    // Only 1 and 24 bits are taken as they are; any other depth, such as 8, becomes 24.
    d.nBitsPixel = low16(bits == 1 || bits == 24 ? bits : 24);
    return;
  }
}

// Sets the colour fields, mostly by looking default keywords up in the built-in lists. A nonzero
// flag selects the short RGB source lists and skips the profile source type; zero selects the long
// lists and reads it.
void color_defaults(const VpdReader& reader, const ModelInfo& info, int flag, OEMDEV& d) {
  if (auto row = keyword_default(reader, "ColorSetting", kColorSettingOptions)) d.nColorMatch = low8(row->value);

  // The prefix completes the section names, so the text row reads "Text_RGBColorMatch",
  // "Text_Halftone" and "Text_RGBGray" into ColorChar.
  const struct {
    ColorObject object;
    const char* prefix;
    ColorObjectSettings OEMDEV::*settings;
  } objects[] = {{ColorObject::Text, "Text_", &OEMDEV::ColorChar},
                 {ColorObject::Image, "Img_", &OEMDEV::ColorImage},
                 {ColorObject::Graphics, "Graph_", &OEMDEV::ColorGraphics}};
  for (const auto& o : objects) {
    // The graphics choice of matching text or image settings comes between
    // the image and the graphics settings.
    if (o.object == ColorObject::Graphics) {
      // Any keyword other than "Graph_MatchImage" counts as matching the text; without a keyword
      // the field stays.
      if (auto keyword = default_keyword(reader, "Graphics"))
        d.nColorGraphics = iequals_ascii(*keyword, "Graph_MatchImage") ? 1 : 0;
    }
    const std::string p = o.prefix;
    ColorObjectSettings& s = d.*(o.settings);
    if (auto row = keyword_default(reader, p + "RGBColorMatch", color_match_options(o.object)))
      s.nColorChg = low8(row->value);
    if (auto row = keyword_default(reader, p + "Halftone", halftone_options(o.object))) s.nScreen = low8(row->value);
    if (auto row = keyword_default(reader, p + "RGBGray", gray_options(o.object))) s.nMkBlack = low8(row->value);
  }

  resolution_default(reader, d);

  if (auto row = keyword_default(reader, "RGBProf", kRgbSourceAllOptions)) d.nCommonRGBColor = low16(row->value);
  const struct {
    ColorObject object;
    std::string_view section;
    Le<int16_t> OEMDEV::*value;
    ProfileEntry OEMDEV::*profile;
  } sources[] = {{ColorObject::Text, "Text_RGBProf", &OEMDEV::nCharRGBColor, &OEMDEV::CharRGBSc},
                 {ColorObject::Image, "Img_RGBProf", &OEMDEV::nImageRGBColor, &OEMDEV::ImageRGBSc},
                 {ColorObject::Graphics, "Graph_RGBProf", &OEMDEV::nGraphicsRGBColor, &OEMDEV::GraphRGBSc}};
  for (const auto& s : sources) {
    // "Text_AdobeRGB1998" gives 128 from the long list but is not in the short one, so with a
    // nonzero flag it leaves both the number and the profile name unchanged.
    const auto list = flag ? rgb_source_short_options(s.object) : rgb_source_long_options(s.object);
    if (auto row = keyword_default(reader, s.section, list)) {
      d.*(s.value) = low16(row->value);
      // The profile takes the option's display name, which the built-in
      // lists do not have yet when the defaults are built.
      write_wide_field((d.*(s.profile)).szProfileName, u"");
    }
  }
  SetLocationDefault(reader, "Prof_Location", info.pProf_Location.get(), d);
  const struct {
    ColorObject object;
    std::string_view section;
    Le<int16_t> OEMDEV::*value;
  } destinations[] = {{ColorObject::Text, "Text_Destination", &OEMDEV::nCharDestColor},
                      {ColorObject::Image, "Img_Destination", &OEMDEV::nImageDestColor},
                      {ColorObject::Graphics, "Graph_Destination", &OEMDEV::nGraphDestColor}};
  for (const auto& s : destinations)
    if (auto row = keyword_default(reader, s.section, destination_options(s.object))) d.*(s.value) = low16(row->value);
  if (auto row = keyword_default(reader, "SimulationProf", kSimulationProfileOptions))
    d.nSimProfileMode = low16(row->value);
  if (auto row = keyword_default(reader, "DestinationProf", kDestinationProfileOptions))
    d.nDestProfileMode = low16(row->value);
  // This number comes from the model's own location table, not from a built-in list, so a keyword
  // that the table lacks changes nothing.
  if (flag == 0) {
    if (auto keyword = default_keyword(reader, "Prof_Location"))
      if (auto row = find_option_row(info.pProf_Location.get(), *keyword))
        d.dwProfSrcType = static_cast<uint32_t>(row->head.nValue);
  }
  if (auto keyword = default_keyword(reader, "MatchPaperColor"))
    d.bMatchPaperColor = iequals_ascii(*keyword, "MatchPaperColorON") ? 1 : 0;
  if (auto row = keyword_default(reader, "Simu_CMYKGray", kSimulationGrayOptions)) d.nSimCMYKGray = low16(row->value);
}

// Sets density, smoothing, edge, stamp and tone defaults. Some keywords are looked up in the
// model's tables and others in the built-in lists, while the plain numbers are read directly.
void quality_defaults(const VpdReader& reader, const ModelInfo& info, OEMDEV& d) {
  // The counterpart of keyword_default for the model's tables: null when there is no keyword or no
  // row for it.
  auto table_default = [&](std::string_view section, const OptionItem* table) -> const OptionItem* {
    auto keyword = default_keyword(reader, section);
    return keyword ? find_option_row(table, *keyword) : nullptr;
  };
  if (auto row = table_default("NME_Density", info.pNME_Density.get())) d.nNumberingDensity = low8(row->head.nValue);
  if (auto row = table_default("Smoothing_op", info.pSmoothing_op.get())) d.nSmoothing = low8(row->head.nValue);
  if (auto row = table_default("Thinning_op", info.pThinning_op.get())) d.nThinning = low8(row->head.nValue);
  if (auto row = keyword_default(reader, "EdgeType_op", kEdgeTypeOptions)) d.nEdgeType = low8(row->value);
  if (info.fsCopyProtect_DlgType == 3) {
    if (auto row = keyword_default(reader, "CPE_StringTYPE3_op", kStampStringOptions)) {
      // The flag decides which field takes the number: "CPE_COPY" stores type 0 and nFixedStamp 2,
      // "CPE_MachineSetting2" type 1 and nRecordStamp 2. The other stamp field keeps its value.
      d.nStampType = row->flag;
      (row->flag == 0 ? d.nFixedStamp : d.nRecordStamp) = low8(row->value);
    }
  }
  if (auto row = keyword_default(reader, "CPE_CP_Pattern", kCopyProtectPatternOptions))
    d.nBackPattern = low8(row->value);
  // The byte is read back as signed, so a default of -10 passes through 246 and is stored as -10.
  if (auto v = range_default(reader, "Dnst_Density")) d.nMonoDensity = static_cast<int8_t>(low8(*v));
  if (auto v = range_default(reader, "ColAdj_Brightness")) d.nMonoBrightness = static_cast<int8_t>(low8(*v));
  if (auto v = range_default(reader, "ColAdj_Contrast")) d.nMonoContrast = static_cast<int8_t>(low8(*v));
  const DWORD short_entry = sizeof(VpdShortEntry);
  if (auto v = entry_default(reader, "Img_Edge", short_entry)) d.nImgEdge = low8(*v);
  if (auto v = entry_default(reader, "Text_Edge", short_entry)) d.nTextEdge = low8(*v);
  if (auto v = entry_default(reader, "Graph_Edge", short_entry)) d.nGraphEdge = low8(*v);
  // Not the same setting as nEdgeType above: that one comes by keyword from "EdgeType_op", this
  // one as a number from "EdgeType".
  if (auto v = entry_default(reader, "EdgeType", short_entry)) d.bEdgeType = low8(*v);
  if (auto row = keyword_default(reader, "PrintWithBlack_op", kPrintWithBlackOptions)) d.nPrintBlack = low8(row->value);
}

// Chooses the binding edge by one of two numberings: 0 and 2 on models with fsBindingEdge, 14 to
// 17 on the others. The first kind depends on the orientation already in the record.
void binding_default(const VpdReader& reader, const ModelInfo& info, OEMDEV& d) {
  if (info.fsBindingEdge) {
    // Four-position models bind portrait pages on the left, others on top.
    d.nBinding = d.nOrientation == 1 ? 0 : 2;
    return;
  }
  // A number of the other numbering, such as 0, becomes 14 first, so the field is in range even if
  // the keyword below is missing or unknown.
  if (d.nBinding < 14 || d.nBinding > 17) d.nBinding = 14;
  if (auto keyword = default_keyword(reader, "BindingEdge_MFP"))
    for (const auto& row : builtin_binding_table())
      if (keyword_equals(row.head.szKeyword, *keyword)) {
        d.nBinding = low8(row.head.nValue);
        break;
      }
}

}  // namespace

// Runs the steps in order on the caller's record, which must be filled beforehand. info may be
// null; paper_keyword, when given, is passed on to the choice of the default paper.
DefaultOEMDevExtras BuildDefaultOEMDev(const VpdReader& reader, ModelInfo* info, int flag,
                                       std::optional<std::string_view> paper_keyword, OEMDEV& record) {
  // Stands in for a null info, with every flag 0 and every table null, so the helpers can take a
  // reference. Calls that are given info itself still see the null.
  static const ModelInfo kNoModel{};
  const ModelInfo& model = info ? *info : kNoModel;
  DefaultOEMDevExtras extras;
  OEMDEV& d = record;

  paper_defaults(reader, model, paper_keyword, d);
  finishing_defaults(reader, d, extras.per_page);
  SetLocationDefault(reader, "OvlForm_Location", model.pOvlForm_Location.get(), d);
  watermark_default(reader, d);
  watermark_color(reader, d);
  stamp_defaults(reader, model, d);
  color_defaults(reader, model, flag, d);
  quality_defaults(reader, model, d);
  reset_sub_font_table(d);
  // Changes the model's data and not the record, which is why info is not const.
  if (info) info->nExcelJobCtrlDefault = 0;
  if (auto v = entry_default(reader, "RectOutMode", sizeof(VpdShortEntry))) d.bRectOutMode = low8(*v);
  binding_default(reader, model, d);
  // Needs the shifts from finishing_defaults. It compares the metric values, and two shifts left
  // as they came are compared too.
  d.bBindingSame = d.nBindingUp == d.nBindingDown ? 1 : 0;
  d.nFontDownLoad = flag ? 1 : 0;
  // Has to follow paper_defaults, which sets the size copied here.
  d.sizServerPaper = d.sizInUserDefPaperMM;
  FillTrayMediaDefaults(info, d);
  extras.covers = SetCoverModeDefaults(info, d);
  // Must stay after the last write to the record: a field changed later would no longer agree with
  // the checksum.
  update_oemdev_checksum(d);
  return extras;
}
