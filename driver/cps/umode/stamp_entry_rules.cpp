// The entry rules of the date and page stamps, copy protection and the
// header and footer: a rule per group over the group's entry names.
#include "entry_rule_rows.h"

namespace entry_rules {

// Handles one entry name per call, and v1() decides which family answers: DateStamp only when it
// holds, the DPE_DateTime entries only when it does not. The page number entries depend further on
// the model: dlg 2 serves DPE_PageNumSkipPages, dlg 1 the cover choice of DPE_PageNumber, and
// pn_type 2 the format and chapter entries. Many branches pick no item at all, which differs from
// picking an OFF item.
void Rules::date_and_page_stamps(std::string_view e) const {
  const DateTimePageNoInfo& d = dm().DateTimePageNo;
  const int32_t dlg = model_flag(&ModelInfo::fsDateTimePage_DlgType);
  const int32_t pn_type = model_flag(&ModelInfo::fsPageNumberType);
  if (e == "DateStamp") {
    if (!v1()) return;
    if (hf_off() || !d.bDateTime) item("DateStampNone");
    else item(d.nDT_PagetoPrint.get() == 2 ? "DateStampFrntCvr" : "DateStampAllPages");
  } else if (e == "DPE_DateTime") {
    // The exact name has to be tested before the 12-character prefix below, which it would match
    // too. In that branch a cleared bDateTime returns early, and DPE_DateTimeOFF would never be
    // picked.
    if (!v1()) on_off(d.bDateTime, "DPE_DateTimeOFF", "DPE_DateTimeON");
  } else if (e.substr(0, 12) == "DPE_DateTime") {
    if (v1() || !d.bDateTime) return;
    if (e == "DPE_DateTimeDate" || e == "DPE_DateTimeTime") item(e);
    else if (e == "DPE_DateTimePagetoPrint")
      item(d.nDT_PagetoPrint.get() == 2 ? "DPE_DateTime1stPageOnly" : "DPE_DateTimeAllPages");
    else if (e == "DPE_DateTimePosition") joined("DPE_DateTime", position(d.nDT_Position.get()));
    else if (e == "DPE_DateTimeColor") joined("DPE_DateTime", colour(d.nDT_Color.get()));
  } else if (e == "PageStamp") {
    // Both switches must be on for a page stamp. Otherwise PageStampNone is picked only outside
    // v1(); under v1() the entry stays without an item.
    if (dm().bHeadFooter && dm().bPageStamp) {
      item(dm().nPageStampMode == 1 ? "PageStampNoFrntCvr"
           : dm().nPageStampMode == 2 ? "PageStampNoCvr"
                                       : "PageStampAllPages");
    } else if (!v1()) {
      item("PageStampNone");
    }
  } else if (e == "DPE_PageNumSkipPages") {
    // There is no OFF item here: another dialog type or page numbers switched off pick nothing.
    // Cover value 1 skips the first page, 2 the first and last, and any other value none.
    if (dlg == 2 && d.bPageNo)
      item(d.nPN_PrintCover.get() == 1   ? "DPE_PageNumSkip1st"
           : d.nPN_PrintCover.get() == 2 ? "DPE_PageNumSkip1stLast"
                                         : "DPE_PageNumSkipNoPages");
  } else if (e == "DPE_PageNumber") {
    if (dlg == 1 && d.bPageNo) {
      // bPN_PrintCoverCK is tested first, so a value left in nPN_PrintCover has no effect while
      // the check is off.
      if (!d.bPN_PrintCoverCK) item("DPE_PageNumPrintNotCover");
      else item(d.nPN_PrintCover.get() == 2 ? "DPE_PageNumPrintBCover" : "DPE_PageNumPrintFBCover");
    } else if (!v1()) {
      item("DPE_PageNumberOFF");
    }
  } else if (e == "DPE_PageNumPosition") {
    if (!v1() && d.bPageNo) joined("DPE_PageNum", position(d.nPN_PrintNumPos.get()));
  } else if (e == "DPE_PageNumColor") {
    if (!v1() && d.bPageNo) joined("DPE_PageNum", colour(d.nPN_PrintNumColor.get()));
  } else if (e == "DPE_PN_PageNumFormat") {
    if (pn_type != 2 || !d.bPageNo) return;
    static constexpr std::string_view kFormats[] = {"DPE_PN_PageNum_n_n", "DPE_PN_PageNum_n", "DPE_PN_PageNum_-n-",
                                                    "DPE_PN_PageNum_n-n"};
    // Despite its prefix the field holds a number, not a switch. Format 3 reads kFormats[2],
    // "DPE_PN_PageNum_-n-", and 0 or 5 falls back to "DPE_PN_PageNum_Pn".
    const int f = d.bPN_PageNumFormat;
    item(f >= 1 && f <= 4 ? kFormats[f - 1] : "DPE_PN_PageNum_Pn");
  } else if (e == "DPE_PN_ChapterNum") {
    if (pn_type == 2 && d.bPageNo) item("DPE_PN_ChapterNum");
  } else if (e == "Numbering") {
    // nNumberingMode counts only for type 0. Any other type gives WatermarkNumber, whatever the
    // mode.
    if (hf_off() || !dm().bNumbering) item("NumberingNone");
    else if (dm().nNumberingType == 0) item(dm().nNumberingMode == 1 ? "NumberingFrntCvr" : "NumberingAllPages");
    else item("WatermarkNumber");
  }
}

// Some entries go by copy_protect(), others by bCopyProtect together with the switch of a single
// element such as bStamp or bTimeDate. The two conditions are not interchangeable, so keep the one
// each branch uses. Under v1() the pattern entries are picked even with protection off.
void Rules::copy_protection(std::string_view e) const {
  const OEMDEV& d = dm();
  const bool cp = copy_protect();
  if (e == "CopyProtect") item(cp ? "CopyProtectON" : "CopyProtectOFF");
  else if (e == "CPE_CompositeMethod") {
    if (!v1() && cp) item(d.bCompositeMethod ? "CPE_CopyProtect" : "CPE_Stamp");
  } else if (e == "CP_Pattern") {
    if (cp || v1()) item("CP_PatternON");
  } else if (e == "CP_PatternIndex") {
    if ((d.bCopyProtect && d.bStamp) || v1()) item("CP_PatternIndex");
  } else if (e == "CP_DateTime") {
    // The ON item is picked under either version, the OFF item only under v1(); otherwise an
    // absent date leaves the entry without an item.
    if (d.bCopyProtect && d.bTimeDate) item("CP_DateTimeON");
    else if (v1()) item("CP_DateTimeOFF");
  } else if (e == "StartNumber") {
    if (!v1() && d.bCopyProtect && d.bDistributionNumber)
      item(d.bDigit.get() == 0 ? "StartNumber8DigitFix" : "StartNumberRequireDigit");
  } else if (e == "CP_StampText") {
    if (cp) item("CP_StampTextON");
    else if (v1()) item("CP_StampTextOFF");
  } else if (e == "CPE_CP_Pattern") {
    if (!v1() && cp && d.bCompositeMethod) {
      // The pattern number becomes the suffix of the item name: 5 gives "CPE_CP_Pattern5". Values
      // outside 2 to 8, such as 0 or 9, give "CPE_CP_Pattern1", so no name outside patterns 1 to 8
      // can arise.
      const int n = d.nBackPattern;
      item(n >= 2 && n <= 8 ? "CPE_CP_Pattern" + std::to_string(n) : std::string("CPE_CP_Pattern1"));
    }
  }
}

// The order of the tests carries the rules. HeaderFooter is answered first, the two positions need
// only bHeadFooter, and everything after them also needs v1() to be false.
void Rules::header_footer(std::string_view e) const {
  const OEMDEV& d = dm();
  if (e == "HeaderFooter") {
    if (!v1()) on_off(d.bHeadFooter, "HeaderFooterOFF", "HeaderFooterON");
    return;
  }
  // Must stay below the HeaderFooter branch, which has to run with the switch off to pick
  // HeaderFooterOFF.
  if (!d.bHeadFooter) return;
  if (e == "HFE_HeaderPosition") {
    item(d.nHFE_HeaderPos == 2 ? "HFE_HeaderCenter" : d.nHFE_HeaderPos == 3 ? "HFE_HeaderRight" : "HFE_HeaderLeft");
    return;
  }
  if (e == "HFE_FooterPosition") {
    item(d.nHFE_FooterPos == 2 ? "HFE_FooterCenter" : d.nHFE_FooterPos == 3 ? "HFE_FooterRight" : "HFE_FooterLeft");
    return;
  }
  if (v1()) return;
  if (e == "HFE_SelectDevSetting") item(e);
  else if (e == "HFE_HeadDistNum") {
    // A header without the number still gets an explicit OFF item here, whereas HFE_HeadStartNum
    // picks nothing in that case. The footer entries follow the same pattern with
    // bHFE_PrintFooter, but share bHFE_Digit with the header.
    if (!d.bHFE_PrintHeader) item("HFE_HeadDistNumOFF");
    else item(d.bHFE_Digit ? "HFE_HeadDistNumNumOnly" : "HFE_HeadDistNumFixed");
  } else if (e == "HFE_FootDistNum") {
    if (!d.bHFE_PrintFooter) item("HFE_FootDistNumOFF");
    else item(d.bHFE_Digit ? "HFE_FootDistNumNumOnly" : "HFE_FootDistNumFixed");
  } else if (e == "HFE_HeadStartNum") {
    if (d.bHFE_PrintHeader) item(e);
  } else if (e == "HFE_FootStartNum") {
    if (d.bHFE_PrintFooter) item(e);
  } else if (e == "HFE_PagetoPrint") {
    item(d.nHFE_PagetoPrint == 1 ? "HFE_PagetoPrintFirstPage" : "HFE_PagetoPrintAllPages");
  } else if (e == "HFE_TextColor") {
    joined("HFE_TextColor", colour(d.nHFE_TextColor.get()));
  }
}

namespace {

// These lists decide which method sees an entry. A name added to a method but not to its list is
// never passed on by apply_stamp_rule, and a listed name without a branch picks nothing.
constexpr std::string_view kStampEntries[] = {
    "DateStamp",       "DPE_DateTime",       "DPE_DateTimeDate",    "DPE_DateTimeTime",     "DPE_DateTimePagetoPrint",
    "DPE_DateTimePosition", "DPE_DateTimeColor", "PageStamp",       "DPE_PageNumSkipPages", "DPE_PageNumber",
    "DPE_PageNumPosition",  "DPE_PageNumColor",  "DPE_PN_PageNumFormat", "DPE_PN_ChapterNum", "Numbering"};
constexpr std::string_view kCopyProtectEntries[] = {"CopyProtect", "CPE_CompositeMethod", "CP_Pattern",
                                                    "CP_PatternIndex", "CP_DateTime", "StartNumber",
                                                    "CP_StampText", "CPE_CP_Pattern"};
constexpr std::string_view kHeaderFooterEntries[] = {
    "HeaderFooter",     "HFE_SelectDevSetting", "HFE_HeadDistNum",   "HFE_HeadStartNum",  "HFE_FootDistNum",
    "HFE_FootStartNum", "HFE_PagetoPrint",      "HFE_TextColor",     "HFE_HeaderPosition", "HFE_FooterPosition"};

}  // namespace

// The first list that holds the name takes it, so a name belongs in one list only. A name in none
// of them is ignored without any sign to the caller.
void apply_stamp_rule(const Rules& r, std::string_view entry) {
  if (listed(kStampEntries, entry)) r.date_and_page_stamps(entry);
  else if (listed(kCopyProtectEntries, entry)) r.copy_protection(entry);
  else if (listed(kHeaderFooterEntries, entry)) r.header_footer(entry);
}

}  // namespace entry_rules
