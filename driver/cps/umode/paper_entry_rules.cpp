// The entry rules of paper and finishing: trays and media, collation,
// orientation and output paper, the page layout, binding and duplex,
// staple, punch, fold, covers and the output order.
#include "entry_rule_rows.h"

#include <common/rules/binding_rules.h>
#include <common/tables/tray_tables.h>

namespace entry_rules {

namespace {

// Each row ties an entry name to the rule that picks its template item. Rules that pass e use the
// entry's own name, and the others derive a name from the settings. A rule that returns before
// r.item picks nothing, as Nup does with bNup off, and ImageShift has an empty rule. Modes that
// index a name array start at 1, so the range is tested before 1 is subtracted: nNup 3 reads
// kNup[2], "6up", while 6 picks nothing. nFoldingMode 3 reads "FoldCntrFoldIn", and 0 or 16 falls
// back to "HalfFoldIn". An array and its bound must change together.
const EntryRow kEntryRules[] = {
    {"InTray", RULE({ r.item(e); })},
    {"MediaType", RULE({ r.item(e); })},
    {"MediaWeight", RULE({ r.item(e); })},
    {"MediaColor", RULE({ r.item(e); })},
    {"OutputTray", RULE({ r.item(e); })},
    {"MediaType_cb", RULE({ r.item("MediaType_XPS"); })},
    {"TrayMapping", RULE({ r.item("TrayMappingOFF"); })},
    {"PIFrontCover", RULE({ r.item("PIFrontCoverOFF"); })},
    {"PIBackCover", RULE({ r.item("PIBackCoverOFF"); })},
    {"Collate", RULE({
       const bool on = r.dm().bCollate || (r.c.public_dm && r.c.public_dm->dmCollate);
       r.item(on ? "CollateON" : "CollateOFF");
     })},
    {"PaperOption1", RULE({
       if (r.model_flag(&ModelInfo::fsPaperOption1)) r.on_off(r.dm().bPaperOption1, "PaperOption1OFF", "PaperOption1ON");
     })},
    {"Trim", RULE({ r.on_off(r.dm().bTrim, "TrimOFF", "TrimON"); })},
    {"PileMode", RULE({ r.on_off(r.dm().bPileMode, "PileModeOFF", "PileModeON"); })},
    {"JobOffset", RULE({ r.on_off(r.dm().bJobOffset, "JobOffsetOFF", "JobOffsetON"); })},
    {"Tandem", RULE({ r.on_off(r.dm().bTandem, "TandemOFF", "TandemON"); })},
    {"DivideFinish", RULE({ if (r.dm().bPageLoop) r.item(e); })},
    {"WithHeaderPage", RULE({
       const bool by_printer = r.model_flag(&ModelInfo::fsSeparatePagePrint) && !r.model_flag(&ModelInfo::fsSeparatePageByDriver);
       if (by_printer) r.item(r.dm().CoverPrinter.nSeparatorMode == 1 ? "WithHeaderPageON" : "WithHeaderPageOFF");
     })},
    {"TrayChain", RULE({ r.item(r.dm().nDefaultSource.get() == kAutoTrayId ? "TrayChainYES" : "TrayChainNO"); })},
    {"Orientation", RULE({ r.item(r.dm().nOrientation == 2 ? "Landscape" : "Portrait"); })},
    {"OutPaperSize", RULE({
       int32_t id = 0;
       GetOutputPaperEntry(r.m(), r.dm(), r.c.public_dm, &id);
       if (!id) id = r.c.public_dm ? r.c.public_dm->dmPaperSize : r.dm().nPaperSize.get();
       r.item(IsUserDefinedPaper(id) ? "OutPaperCustomM" : "OutPaperSize");
     })},
    {"PrintPositionSetting", RULE({
       if (!r.model_flag(&ModelInfo::fsPrintPosition) || !IsOutputPaperFlagged(r.m(), r.dm())) return;
       const BYTE p = r.dm().nPrintPosition;
       r.item(p == 1 ? "PrnPos_Center" : p == 2 ? "PrnPos_BackEdge" : "PrnPos_TopEdge");
     })},
    {"MediaPrepunched", RULE({
       if (!r.model_flag(&ModelInfo::fsMediaTypeDetail)) return;
       const OEMDEV& d = r.dm();
       const int32_t tray = d.nDefaultSource.get();
       const PTInfo* info = tray == kAutoTrayId ? &d.PTInfoAuto : nullptr;
       if (!info)
         if (const int i = GetTrayInfoIndex(tray, d); i < 10) info = &d.PTInfoEach[i];
       // A tray without media entry holds no pre-punched paper.
       r.on_off(info ? info->nPaperPrePunched : 0, "Punch_OFF", "Punch_ON");
     })},
    {"Nup", RULE({
       const BYTE n = r.dm().nNup;
       if (!r.dm().bNup || n < 1 || n > 5) return;
       static constexpr std::string_view kNup[] = {"2up", "4up", "6up", "9up", "16up"};
       r.item(kNup[n - 1]);
     })},
    {"BindingEdge", RULE({
       switch (GetBindingEdge(r.m(), r.dm().nOrientation, r.dm())) {
         // The cases are the codes GetBindingEdge returns, not raw nBinding values. Several codes
         // share an edge because the item names only the side: 1, 5 and 16 all end as
         // RightBinding.
         case 1: case 5: case 16: r.item("RightBinding"); break;
         case 2: case 6: case 17: r.item("TopBinding"); break;
         case 3: case 7: r.item("BottomBinding"); break;
         // Codes without a case, such as 0 or 4, count as left binding, so this entry gets an item
         // whatever the code is.
         default: r.item("LeftBinding"); break;
       }
     })},
    {"Duplex", RULE({
       const BYTE d = r.dm().nDuplex;
       r.item(d == 1 || r.booklet_in_printer() ? "DuplexOFF" : "DuplexON");
     })},
    {"Finish", RULE({
       const OEMDEV& d = r.dm();
       if (!d.bStaple) return r.item(d.bCenterStapleFold ? "CenterStaple" : "FinishNone");
       switch (d.nStapleMode) {
         // Reached only with bStaple set. With it clear, the line before the switch has already
         // answered from bCenterStapleFold, and a leftover nStapleMode has no effect.
         case 3: r.item("FinishLeft1Point"); break;
         case 4: r.item("FinishRight1Point"); break;
         // The three two-point modes share one item, so the choice between them is not visible in
         // this entry's result.
         case 5: case 6: case 7: r.item("FinishAny2Point"); break;
         // Mode 8 gives the same item as bCenterStapleFold does with stapling off, so two
         // different settings lead to CenterStaple.
         case 8: r.item("CenterStaple"); break;
         // Modes 0 to 2 and those above 8 mean no staple item even though bStaple is set.
         default: r.item("FinishNone"); break;
       }
     })},
    {"HolePunch", RULE({
       const OEMDEV& d = r.dm();
       if (!d.bPunch) return r.item("HolePunchOFF");
       switch (d.nPunchNum) {
         // Only the number of holes matters here. Values 1, 2 and 3 stand for two, three and four
         // holes, and 4-6, 7-9 and 10-12 repeat those counts in groups of three: nPunchNum 8 gives
         // ThreeHoles, 11 gives FourHoles.
         case 1: case 4: case 5: case 6: r.item("TwoHoles"); break;
         case 2: case 7: case 8: case 9: r.item("ThreeHoles"); break;
         case 3: case 10: case 11: case 12: r.item("FourHoles"); break;
         // A value of 0 or above 12 ends like a cleared bPunch, so an unknown number never selects
         // holes.
         default: r.item("HolePunchOFF"); break;
       }
     })},
    {"OutputOrder", RULE({
       const BYTE m = r.dm().nOutputMode;
       r.item(m == 1 ? "FaceDownNOne" : m == 2 ? "FaceUpNOne" : m == 3 ? "FaceUpOneN" : "FaceDownOneN");
     })},
    {"CenterErase", RULE({ r.item(r.dm().bCenterErase == 1 ? "CenterEraseON" : "CenterEraseOFF"); })},
    {"Folding", RULE({
       const OEMDEV& d = r.dm();
       if (!d.bFolding) return r.item(d.bCenterStapleFold ? "FoldCntrFoldIn" : "FoldingOFF");
       static constexpr std::string_view kFolds[] = {
           "Z_Fold2",       "Z_Fold1",         "FoldCntrFoldIn", "HalfFoldOut",   "LetterFoldIn",
           "LetterFoldOut", "ZigzagFoldIn",    "ZigzagFoldOut",  "DParallelFoldIn", "DParallelFoldOut",
           "GateFoldIn",    "GateFoldOut",     "MLetterFoldIn",  "MLetterFoldOut", "MHalfFold"};
       const int f = d.nFoldingMode;
       r.item(f >= 1 && f <= 15 ? kFolds[f - 1] : "HalfFoldIn");
     })},
    {"FrontCover", RULE({
       const OEMDEV& d = r.dm();
       if (d.bFrontCover && GetModelFeatureFlag(r.m(), 2) == 0) {
         // Reached only when the cover is on and model switch 2 is 0. The return matters: without
         // it the rule would go on and pick FrontCoverOFF as well. Any mode other than 4 or 5 does
         // fall through to that item.
         if (d.nFrontCoverMode == 4) return r.item("Blank_Fcover_PJL");
         if (d.nFrontCoverMode == 5) return r.item("Print_Fcover_PJL");
       }
       r.item("FrontCoverOFF");
     })},
    {"BackCover", RULE({
       const OEMDEV& d = r.dm();
       if (d.bBackCover && GetModelFeatureFlag(r.m(), 3) == 0) {
         // Same scheme as the front cover, but it tests model switch 3 and the back cover's own
         // mode, so the two covers can differ in one job.
         if (d.nBackCoverMode == 4) return r.item("Blank_Bcover_PJL");
         if (d.nBackCoverMode == 5) return r.item("Print_Bcover_PJL");
       }
       r.item("BackCoverOFF");
     })},
    {"OHP_Interleave", RULE({
       const OEMDEV& d = r.dm();
       if (d.bOHP && GetModelFeatureFlag(r.m(), 4) == 0) {
         // The interleave modes are 1 and 2, not the 4 and 5 of the covers. A nonzero model switch
         // 4 leads to OHP_InterleaveOFF whatever bOHP says.
         if (d.nOHPMode == 1) return r.item("Blank_OHPInt");
         if (d.nOHPMode == 2) return r.item("Duplicate_OHPInt");
       }
       r.item("OHP_InterleaveOFF");
     })},
    {"PaperArrangement", RULE({ if (r.model_flag(&ModelInfo::fsPaperArrangement)) r.item("PaperArrangement"); })},
    {"Layout", RULE({
       const OEMDEV& d = r.dm();
       if (!d.bLayout) {
         // A booklet made in the printer is tested before bMusenToji and wins over it. The Duplex
         // rule asks the same booklet_in_printer() and then reports DuplexOFF, so the two entries
         // have to stay in step.
         if (r.booklet_in_printer()) return r.item("LayoutBooklet4in1");
         // LayoutAdhesive can be reached in two ways: here through bMusenToji with bLayout off,
         // and below through nLayoutMode 6, which reads kLayouts[5].
         return r.item(d.bMusenToji ? "LayoutAdhesive" : "LayoutNormal");
       }
       static constexpr std::string_view kLayouts[] = {"LayoutRpt2in1", "TwoRepeatR_L", "TwoRepeatR_R",
                                                       "TwoRepeatR_U",  "TwoRepeatR_D", "LayoutAdhesive"};
       const int l = d.nLayoutMode;
       r.item(l >= 1 && l <= 6 ? kLayouts[l - 1] : "LayoutNormal2in1");
     })},
    {"Chapter", RULE({
       r.item(r.dm().bChapterMode && r.dm().szChapterPage[0].get() != 0 ? "ChapterON" : "ChapterOFF");
     })},
    {"ImageShift", [](const Rules&, std::string_view) {}},
};

}  // namespace

// The span points into the static table and copies nothing, so it stays valid as long as the
// module is loaded.
std::span<const EntryRow> paper_entry_rules() { return kEntryRules; }

}  // namespace entry_rules
