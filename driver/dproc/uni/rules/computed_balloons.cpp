// The computed balloon rows: each a condition over the settings, the model
// and the sheet, and the "ToolChipStr" slot it shows.
#include "computed_balloons.h"

#include "control_ids.h"
#include "dl_manager.h"
#include "form_lists.h"
#include "message_tables.h"
#include "page_helpers.h"
#include "watermark_list_item.h"

#include <common/tables/tray_tables.h>

#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/window.h>
#include <platform/format.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr int32_t kAutomaticTray = 7;
constexpr size_t kFitNoticeChars = 290;

// Returns a copy of the slot's text up to its first null, or at most kMsgSlotChars characters if
// it has none. A missing table, a slot of 0 or below and one past the table all give an empty
// string, which UpdateComputedBalloons takes as no balloon.
std::u16string tip(int32_t slot) {
  const MsgStrTable* table = message_table(MsgTable::ToolChipStr);
  if (!table || slot <= 0 || static_cast<size_t>(slot) >= kMsgSlots) return {};
  const char16_t* s = table->slot[slot];
  return std::u16string(s, std::find(s, s + kMsgSlotChars, u'\0'));
}

// Values 3 and 4 of nDuplex count as a booklet, and only on a model that prints booklets; on
// another model the same record gives false.
bool booklet(const BalloonFacts& f) { return f.model->fsBookletPrint && (f.record->nDuplex == 3 || f.record->nDuplex == 4); }

// Whether the sheet's form list holds a form; false without a list.
bool has_form(const BalloonFacts& f) {
  if (!f.work || !f.work->pFormList) return false;
  // The model's overlay dialog type decides which list the pointer is cast to: 1 means
  // HostFormList, any other value DevFormList. The test has to agree with whoever filled
  // pFormList, or the nodes are read through the wrong type.
  if (f.model->fsOverlay_DlgType == 1) return !static_cast<const HostFormList*>(f.work->pFormList)->nodes.empty();
  return !static_cast<const DevFormList*>(f.work->pFormList)->nodes.empty();
}

// Slot 164 is a format only for the two numbers; a text asking for anything
// else is shown as it stands.
std::u16string fit_notice(const BalloonFacts& f) {
  const std::u16string format = tip(164);
  auto text = platform::format(format, f.fit.nFirst, f.fit.nSecond);
  std::u16string out = text ? *text : format;
  // The limit applies after the numbers are filled in, so a long result loses its end: 300
  // characters become 290.
  if (out.size() > kFitNoticeChars) out.resize(kFitNoticeChars);
  return out;
}

// Favourites a list holds before the next of a kind is refused.
constexpr int32_t kSharedFavourites = 20;
constexpr int32_t kPrivateFavourites = 30;

// Balloon 1927: the selected favourite cannot change sides.
int32_t favourite_move_slot(const BalloonFacts& f) {
  // A move adds to the opposite list, so that list's limit is the one tested. For an
  // administrator, a private entry with 20 shared ones gives slot 21 unless nSharedRequest is set,
  // and a shared entry with 30 private ones gives 22. Anyone else is stopped on shared entries
  // alone, whatever the counts.
  const FavouriteFacts& v = f.favourites;
  if (v.selected == FavouriteEntryKind::None) return 0;
  if (!f.bAdmin) return v.selected == FavouriteEntryKind::Shared ? 20 : 0;
  if (v.selected == FavouriteEntryKind::Private && v.nShared >= kSharedFavourites && v.nSharedRequest == 0) return 21;
  if (v.selected == FavouriteEntryKind::Shared && v.nPrivate >= kPrivateFavourites) return 22;
  return 0;
}

// Balloon 1995: the list is full for what the user may add.
int32_t favourite_full_slot(const BalloonFacts& f) {
  // Without administrator rights the answer is 20 whatever the counts. For an administrator the
  // private limit is tested first, so 30 private and 20 shared entries together give 22, not 21.
  if (!f.bAdmin) return 20;
  if (f.favourites.nPrivate >= kPrivateFavourites) return 22;
  return f.favourites.nShared >= kSharedFavourites ? 21 : 0;
}

// What the watermark dialog's balloons read of its list (1681): the
// numbers of shared and private entries, the selected entry and the entry
// at the record's list position.
struct WatermarkListView {
  int nShared = 0;
  int nPrivate = 0;
  const WMarkListItem* selected = nullptr;
  const WMarkListItem* at_position = nullptr;
  bool bSharedMode = false;  // the page work data's watermark mode is the shared one
};

// Reads the list box afresh on each call. Without a dialog or list the counts stay 0 and both
// entries null, so callers test the pointers before use; bSharedMode comes from the work data and
// is filled in either way.
WatermarkListView watermark_list(const BalloonFacts& f) {
  WatermarkListView v;
  HWND list = f.dialog ? GetDlgItem(f.dialog, IDC_WATERMARK_DIALOG_LIST) : nullptr;
  if (list) {
    v.nShared = CountPublicWMarkItems(list);
    v.nPrivate = CountPrivateWMarkItems(list);
    v.selected = WatermarkListItem(list, static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0)));
    v.at_position = WatermarkListItem(list, f.record->wWmkListPos.get());
  }
  v.bSharedMode = f.work && (f.work->bPageFlags & kWatermarkModeMask) == kWatermarkModeShared;
  return v;
}

// Balloon 2217: the lists are full for what the user may add.
int32_t watermark_full_slot(const BalloonFacts& f) {
  const WatermarkListView v = watermark_list(f);
  // An administrator can add to both lists, so both must be full before 182 shows; one free place
  // in either gives 0. For other users the private list alone counts.
  if (f.bWatermarkAdmin) return v.nShared >= kMaxSharedWatermarks && v.nPrivate >= kMaxPrivateWatermarks ? 182 : 0;
  return v.nPrivate >= kMaxPrivateWatermarks ? 183 : 0;
}

// A user's own watermark in the shared mode (balloons 2218 and 2547).
bool private_in_shared_mode(const BalloonFacts& f, const WatermarkListView& v) {
  return !f.bWatermarkAdmin && v.bSharedMode && v.selected && v.selected->bPublic == 0;
}

// Balloon 2218: who the selected watermark is kept for.
int32_t watermark_owner_slot(const BalloonFacts& f) {
  // The private case in shared mode is tested before the public one. UpdateComputedBalloons
  // compares this result with 185, so a change to that number has to be made there too.
  const WatermarkListView v = watermark_list(f);
  if (private_in_shared_mode(f, v)) return 184;
  return v.selected && v.selected->bPublic == 1 ? 185 : 0;
}

// Balloon 2219: why the selected watermark cannot change lists.
int32_t watermark_sharing_slot(const BalloonFacts& f) {
  if (!f.bWatermarkAdmin) return 20;
  const WatermarkListView v = watermark_list(f);
  if (!v.selected) return 0;
  // Outside the shared mode the shared list's limit decides. In the shared mode the kind tested
  // below is that of the entry at the record's wWmkListPos, not of the selected one, though a
  // selection is still required.
  if (!v.bSharedMode) return v.nShared >= kMaxSharedWatermarks ? 22 : 0;
  if (!v.at_position) return 0;
  if (v.at_position->bPublic == 1) return 186;
  return v.nPrivate >= kMaxPrivateWatermarks ? 21 : 0;
}

// Gives the slot for an icon, 0 for no balloon. It reads the model and record without a null test,
// which ComputedBalloonLine makes first. A new row also needs its number in kComputedIcons, or
// UpdateComputedBalloons passes over it.
int32_t slot_for(int32_t icon, const BalloonFacts& f) {
  const ModelInfo& m = *f.model;
  const OEMDEV& r = *f.record;
  switch (icon) {
    case IDC_MEDIA_INFO: return m.fsPaperSourceTraySetting && r.nDefaultSource.get() != kAutomaticTray ? 40 : 0;
    case IDC_LAYOUT_DOUBLE_SIDES_BUTTON: return booklet(f) ? 154 : 0;
    case IDC_MATCH_BUTTON_ICON: return r.nColorMatch != 7 && r.nColorMatch != 8 ? 251 : 0;
    case IDC_OHP_ICON: return OhpInterleaveConflict(f) ? 132 : 0;
    case IDC_COVER_PAGE_BACK_COVER_INPUT_TRAY_BUTTON:
      return m.fsBCoverPrint && booklet(f) && r.bFrontCover && r.bBackCover ? 131 : 0;
    case IDC_COVER_PAGE_SEPARATOR_PAGE_BUTTON:
      return m.fsSeparatePagePrint && f.bNT6 && f.bConnection && !tip(311).empty() ? 311 : 0;
    case IDC_DOWNLOAD_ICON:
      return m.fsPrinterOverlay_DLMgr && m.fsOverlay_DlgType != 1 && m.fsOverlay_DlgType != 2 &&
                     !IsInstalledDLManagerImpl()
                 ? 205
                 : 0;
    case IDC_COLOR_DOWNLOAD_MANAGER_BUTTON: return m.fsColorSetting_DLMgr && !IsInstalledDLManagerImpl() ? 205 : 0;
    case IDC_OVERLAY_ICON:
      // Missing forms take precedence over the booklet line. No list at all or dialog type 2 gives
      // 158 at once, while an empty list does so for types 0 and 1; 157 is reached only past these
      // tests.
      if (!f.work || !f.work->pFormList || m.fsOverlay_DlgType == 2 ||
          ((m.fsOverlay_DlgType == 0 || m.fsOverlay_DlgType == 1) && !has_form(f)))
        return 158;
      return booklet(f) ? 157 : 0;
    // One-sided printing is tested first, so nDuplex 1 with bBindingSame also set gives 91, not
    // 90.
    case IDC_BINDING_MARGIN_STOP_ICON: return r.nDuplex == 1 ? 91 : r.bBindingSame ? 90 : 0;
    case IDC_IMAGE_SHIFT_STOP_ICON: return r.nDuplex == 1 ? 101 : 0;
    case IDC_QUALITY_RESOLUTION_BUTTON: return !f.bResolutionLocked && f.bExcelJob ? 253 : 0;
    case IDC_CUSTOM_PAPER_CUSTOM_PAPER_SIZES_BUTTON:
      return f.dialog && SendDlgItemMessageW(f.dialog, 1547, LB_GETCOUNT, 0, 0) == 10 ? 292 : 0;
    case IDC_TWO_COLOURS_ICON: return m.fs2Color && r.nColorMode != 2 ? 250 : 0;
    case IDC_SMOOTH_STOP: return r.ColorAdjustMFP.nMatchSettings == 1 && r.ColorAdjustMFP.nMatchType == 0 ? 270 : 0;
    case IDC_BASICS_ORIGINAL_SIZE_BUTTON: return f.bExcelJob ? 41 : 0;
    case IDC_PRINT_BLACK_ICON: return m.fsPrintWithBlack && r.nColorMode != 1 ? 271 : 0;
    case IDC_INITIALIZE_EMAIL_NOTIFICATION_BUTTON: {
      HWND email = f.dialog ? GetDlgItem(f.dialog, 1218) : nullptr;
      return m.fsEmailNotify && email && IsWindowEnabled(email) ? 301 : 0;
    }
    case IDC_LAYOUT_BINDING_EDGE_BUTTON: return booklet(f) ? 73 : 0;
    case IDC_LAYOUT_BINDING_MARGIN_BUTTON: return booklet(f) ? 74 : 0;
    case IDC_OTHER_MS_POWER_POINT_JOB_CONTROL_BUTTON: return 303;
    case IDC_SETTINGS_MS_EXCEL_JOB_CONTROL_BUTTON: return 302;
    case IDC_OVERLAY_WATERMARK_BUTTON: return f.bConnection && !tip(311).empty() ? 311 : 0;
    case IDC_SWITCH_ICON:
      return m.fsOverlay_DlgType == 2 && r.bOverlay_Switch && r.nOverlay_Switch_op == 1 && !has_form(f) ? 323 : 0;
    case IDC_EDIT_EASY_SHARING_STOP: return favourite_move_slot(f);
    case IDC_EDIT_EASY_IMPORT_STOP:
      return f.favourites.selected != FavouriteEntryKind::None && f.favourites.nShared >= kSharedFavourites ? 4 : 0;
    case IDC_SAVE_EASY_SHARING_STOP: return favourite_full_slot(f);
    case IDC_CONFIGURE_START_UP_BUTTON:
      // Missing work data counts the same as an empty device address, so either one lets 282 show
      // when Vistaweb is 0.
      return f.options && f.options->Vistaweb == 0 && !(f.work && f.work->szDeviceAddress[0]) ? 282 : 0;
    case IDC_PAGE_NUM_START_RANGE_BUTTON: return f.bFavouriteOptionsFixed ? 170 : 171;
    case IDC_WATERMARK_DELETE_BUTTON: return watermark_full_slot(f);
    case IDC_WATERMARK_NAME_BUTTON: return watermark_owner_slot(f);
    case IDC_WATERMARK_TEXT_BUTTON: return watermark_sharing_slot(f);
    case IDC_WATERMARK_SIZE_RANGE_BUTTON: return private_in_shared_mode(f, watermark_list(f)) ? 151 : 0;
    default: return 0;
  }
}

// Gate for UpdateComputedBalloons: icons not listed here keep whatever the earlier steps gave
// them. It includes 2216, which ComputedBalloonLine answers itself before slot_for is asked.
constexpr int32_t kComputedIcons[] = {1108, 1113, 1154, 1119, 1153, 1158, 1192, 1219, 1297, 1399, 1425, 1530, 1548, 1927, 1929,
                                      1995, 2216, 2217, 2218, 2219, 2220, 2221, 2222, 2223, 2224, 2260, 2262, 2264, 2354, 2501, 2523, 2547, 2563, 3105};

}  // namespace

// One value for the whole process, not one per sheet. It starts true and holds the last pass's
// answer until icon 1154 is handled again.
bool& ohp_interleave_allowed() {
  static bool allowed = true;
  return allowed;
}

bool OhpInterleaveConflict(const BalloonFacts& f) {
  if (!f.model || !f.record) return false;
  const ModelInfo& m = *f.model;
  const OEMDEV& r = *f.record;
  // A single copy or collated output cannot conflict: two uncollated copies can, the same two
  // collated cannot.
  if (!m.fsOHPPrint || !m.fsOHP_Interleave || r.bCollate || r.nCopies.get() <= 1) return false;
  const int16_t media = GetTrayMediaType(f.model, kSameAsBodyTrayId, r);
  // The first row with the tray's media value settles the answer, even if its keyword is no
  // transparency. With no such row there is no conflict.
  for (const OptionTextItem& row : table_rows(m.pMediaType.get())) {
    if (row.head.nValue != media) continue;
    // The keyword may fill its field without a closing null, so its length is bounded by the field
    // size.
    const std::string_view key(row.head.szKeyword, strnlen(row.head.szKeyword, sizeof row.head.szKeyword));
    return key == "OHP" || key == "OHP2";
  }
  return false;
}

WatermarkFitNotice& watermark_fit_notice() {
  static WatermarkFitNotice notice{};
  return notice;
}

std::u16string ComputedBalloonLine(int32_t icon, const BalloonFacts& f, uint8_t* headings) {
  if (!f.model || !f.record) return {};
  // The fit notice wins over the booklet line. It needs both numbers above 0 and a text in slot
  // 164; otherwise the icon falls back to slot 154 for a booklet.
  if (icon == 2216) {
    if (f.fit.nFirst > 0 && f.fit.nSecond > 0 && !tip(164).empty()) return fit_notice(f);
    return booklet(f) ? tip(154) : std::u16string();
  }
  const int32_t slot = slot_for(icon, f);
  if (!slot) return {};
  // The heading from slot 1 goes in once per balloon: the bit is set here, so a later line for the
  // same balloon comes without it. A caller that passes no headings gets the bare line.
  if (icon == 2354 && headings && !(*headings & 1)) {
    *headings |= 1;
    return tip(1) + tip(slot);
  }
  return tip(slot);
}

void UpdateComputedBalloons(HWND dialog, std::span<StopIconRec> balloons, const BalloonFacts& facts,
                            OEMDEV* record) {
  for (StopIconRec& b : balloons) {
    // A zero icon id ends the table, so entries after it are not looked at.
    if (b.nIconId == 0) break;
    if (std::find(std::begin(kComputedIcons), std::end(kComputedIcons), b.nIconId) == std::end(kComputedIcons))
      continue;
    if (!GetDlgItem(dialog, b.nIconId)) continue;
    if (b.nIconId == 1154) {
      const bool conflict = OhpInterleaveConflict(facts);
      // Runs before the line is built and whether or not one results, so the flag also returns to
      // true once the conflict is gone and the item is unlocked.
      ohp_interleave_allowed() = !conflict && facts.bOhpItemUnlocked;
      // Clearing bOHP does not hide the balloon in this same pass, because OhpInterleaveConflict
      // does not read that field.
      if (conflict && record) record->bOHP = 0;
    }
    // The shared watermark's note only speaks on an icon nothing else showed.
    if (b.nIconId == 2218 && b.bShow && watermark_owner_slot(facts) == 185) continue;
    const std::u16string line = ComputedBalloonLine(b.nIconId, facts, &b.byHeadings);
    if (line.empty()) continue;
    // Balloons are only switched on and added to here. Nothing in this function clears bShow or
    // szTip, so both must be reset before a new pass or old lines stay.
    b.bShow = 1;
    AppendTextLine(b.szTip, kStopIconTipChars, line);
  }
}
