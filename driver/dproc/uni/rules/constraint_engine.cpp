// One constraint pass: a change is checked against the prohibitions, the
// change rules' follow-up values are confirmed and written, then locks,
// balloons, option flags, hints and fixed settings are rebuilt from the
// rules for every control of the dialog.
#include "constraint_engine.h"

#include "constraint_hooks.h"
#include "control_ids.h"
#include "page_helpers.h"
#include "page_tables.h"

#include <common/modeldata/text_section.h>
#include <common/records/record_text.h>

#include <platform/common_controls.h>
#include <platform/codepage.h>
#include <platform/dialog.h>
#include <platform/msgbox.h>
#include <platform/text.h>
#include <platform/window.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The custom paper list's control: its changes are checked by the dialog.
constexpr int32_t kNoProhibitionCheckControl = 1539;
// The per-page settings list: its first option comes back on a declined change.
constexpr int32_t kPerPageListControl = 1159;
// How many message numbers build_stop_icon_tips remembers for each balloon in order to leave out
// repeats.
constexpr size_t kBalloonSlots = 20;
// Setting a maximum width, in pixels, also makes a tooltip honour line breaks, which the balloon
// texts need to show one message to a line.
constexpr LRESULT kTipWidth = 1024;
// In milliseconds, so a balloon stays up for 30 seconds.
constexpr LPARAM kTipAutoPop = 30000;

// Item indexes are signed and can be negative when nothing was found. This test has to come before
// the cast to size_t, which would turn -1 into a huge index.
bool valid_item(const ConstraintItemTable& items, int32_t at) {
  return at >= 0 && static_cast<size_t>(at) < items.size();
}

bool control_exists(HWND dialog, int32_t id) { return id > 0 && GetDlgItem(dialog, id) != nullptr; }

bool has_action(const ConstraintRule& rule, int32_t code) {
  return std::any_of(rule.actions.begin(), rule.actions.end(),
                     [&](const ConstraintAction& a) { return a.nCode == code; });
}

// The sheet's fixed settings, as far as the list's bytes hold whatever count
// it stores.
struct FixedEntry {
  std::string feature;
  std::string option;
};
// The bytes are a 32-bit count followed by pairs of 32-byte names, feature then option. The stored
// count is limited by what fits: a list of 260 bytes holds (260 - 4) / 64 = 4 pairs, so a count of
// 9 still gives 4 entries. A list too short for the count gives none.
std::vector<FixedEntry> fixed_entries(std::span<const std::byte> list) {
  constexpr size_t kName = 32;
  std::vector<FixedEntry> entries;
  if (list.size() < sizeof(uint32_t)) return entries;
  uint32_t count = 0;
  // Copied rather than read through a pointer because the bytes need not be aligned for a 32-bit
  // number.
  std::memcpy(&count, list.data(), sizeof count);
  const size_t fits = (list.size() - sizeof count) / (2 * kName);
  for (size_t i = 0; i < count && i < fits; ++i) {
    const auto* at = reinterpret_cast<const char*>(list.data() + sizeof count + i * 2 * kName);
    // A name may fill its 32 bytes without a closing zero, so its length is measured within the
    // field and does not run on into the next one.
    entries.push_back({std::string(at, strnlen(at, kName)), std::string(at + kName, strnlen(at + kName, kName))});
  }
  return entries;
}

// The line breaks are rewritten inside a buffer of fixed length, on a copy, so message tables and
// tip records keep their text. The resize then cuts at the first zero, which also drops the
// terminator added for the call.
std::u16string expanded(std::u16string_view text) {
  std::u16string copy(text);
  copy.push_back(u'\0');
  expand_line_breaks(std::span<char16_t>(copy), LineBreaks::BlankLineFeed);
  copy.resize(std::u16string_view(copy.c_str()).size());
  return copy;
}

// Holds the state of one pass. The item table and the call facts are references to shared data, so
// what a step writes is seen by the steps after it and stays behind when the object is gone.
class Pass {
 public:
  Pass(const RuleTables& tables, HWND dialog, int32_t changed)
      : t_(tables), items_(*tables.items), dialog_(dialog), changed_(changed), facts_(constraint_call_facts()) {}

  int run();

 private:
  std::span<const ConstraintRule> rules() const { return t_.rules->rules; }
  const ConstraintRule& rule(int32_t r) const { return rules()[static_cast<size_t>(r)]; }
  // The rules of one kind, as indexes; none without an index.
  std::vector<int32_t> group(int32_t kind) const;
  int32_t target(int32_t r) const { return RuleTargetItem(t_, facts_.bPrinterSheet, r); }
  ConstraintItem& item(int32_t at) { return items_[static_cast<size_t>(at)]; }
  bool on_dialog(int32_t at) const { return control_exists(dialog_, items_[static_cast<size_t>(at)].nCtrlId); }
  int32_t current(int32_t at) { return ReadItemValue(item(at).pField, item(at)); }
  // The value block's option of the target item: NO_OPTION when it names none.
  int32_t value_index(int32_t r, int32_t at) {
    const std::u16string key = rule(r).TargetB.option();
    return key.empty() ? NO_OPTION : OptionKeyToIndex(key, item(at));
  }
  // A rule that could not be evaluated counts as not holding. The caller says how many of the
  // conditions to use, so that a lock can leave out the last.
  bool holds(int32_t r, int32_t use, bool require_changed) {
    bool held = false;
    return EvalRuleConditions(t_, dialog_, changed_, r, use, require_changed, nullptr, &held) == kRuleEvaluated &&
           held;
  }
  // Every condition, but the last when the target block names an option.
  int32_t lock_conditions(int32_t r) const {
    const int32_t n = static_cast<int32_t>(rule(r).conds.size());
    return rule(r).TargetA.option().empty() ? n : std::max(n - 1, 0);
  }
  // Two items also count as the same setting when they share a feature name, so a change made
  // through one of them reaches rules aimed at the other.
  bool same_setting(int32_t a, int32_t b) const {
    return valid_item(items_, a) && valid_item(items_, b) &&
           (a == b || items_[static_cast<size_t>(a)].feature == items_[static_cast<size_t>(b)].feature);
  }
  // Equal numbers match, and so do two values that both stand for the user's own paper size as
  // IsUserDefinedPaperPair judges them.
  bool matches_option(int32_t at, int32_t value) {
    const int32_t now = current(at);
    return now == value || IsUserDefinedPaperPair(item(at), now, value);
  }

  bool prohibition_holds(int32_t r);
  bool check_prohibitions(int32_t changed_item, RuleMessageLines& warning);
  bool reject_prohibited(int32_t changed_item);
  void apply_fixed_settings();
  bool run_change_rules(RuleMessageLines& change, std::vector<int32_t>& scheduled);
  bool change_rule_holds(int32_t r);
  bool confirm_changes(const RuleMessageLines& change);
  void apply_lock_and_balloon_flags();
  void lock_pass();
  void prohibition_pass();
  void notice_pass();
  void lock_fixed_settings();
  void build_stop_icon_tips();
  void show_balloons();
  void show_box(const RuleMessageLines& lines, MsgTable table, UINT style, int* answer);

  const RuleTables& t_;
  ConstraintItemTable& items_;
  HWND dialog_;
  int32_t changed_;
  ConstraintCallFacts& facts_;
};

// The index may describe more rules than are loaded, so the range is cut to the table: first 10,
// count 5 and 12 rules give 10 and 11. The kind is compared as well, and an entry of another kind
// gives an empty list.
std::vector<int32_t> Pass::group(int32_t kind) const {
  std::vector<int32_t> out;
  if (!t_.index || !t_.rules) return out;
  const RuleGroup& g = t_.index->group(kind);
  if (g.kind != kind) return out;
  const int32_t end = std::min<int32_t>(g.first + g.count, static_cast<int32_t>(rules().size()));
  for (int32_t r = std::max(g.first, 0); r < end; ++r) out.push_back(r);
  return out;
}

// The prohibition check on a change: a condition that cannot be evaluated
// counts as false rather than voiding the rule.
bool Pass::prohibition_holds(int32_t r) {
  const ConstraintRule& rl = rule(r);
  const RuleIndexEntry& entry = t_.index->rules[static_cast<size_t>(r)];
  const size_t n = std::min(rl.conds.size(), entry.conds.size());
  // The results start as 1, so a condition for which the index has no item counts as true. Those
  // that do have an item are set to 0 before they are worked out, and each continue below
  // therefore leaves a false condition.
  std::vector<uint8_t> results(rl.conds.size(), 1);
  const auto evaluate = [&](bool user_paper_try) {
    for (size_t c = 0; c < n; ++c) {
      results[c] = 0;
      const int32_t at = entry.conds[c];
      if (!valid_item(items_, at) || !item(at).pField) continue;
      const ConstraintCond& cond = rl.conds[c];
      const std::u16string key = cond.option();
      if (key.empty()) continue;  // its value is NO_OPTION_VALUE
      const int32_t index = OptionKeyToIndex(key, item(at));
      if (index == UNKNOWN_OPTION) continue;
      // The rule names an option by keyword. It becomes an index in the item's list and then the
      // stored value, which is what the bound field can be compared with. If either step finds
      // nothing, the condition stays false.
      const int32_t value = OptionIndexToValue(item(at), index);
      if (value == NO_OPTION_LIST || value == NO_OPTION_VALUE) continue;
      const std::string& feature = item(at).feature;
      if (user_paper_try && (cond.feature() == u"PaperSize" || cond.feature() == u"OutPaperSize") &&
          (key == u"UserPaper" || key == u"OutUserPaper")) {
        const int32_t now = static_cast<int16_t>(current(at));
        // For the user's own paper it is not enough that the current value is such a paper: it
        // must also appear in this item's list of options.
        bool listed = false;
        for (size_t i = 0; i < item(at).options.count() && !listed; ++i) listed = item(at).options.value(i) == now;
        results[c] = IsUserOrFormPaper(now) && listed;
      } else if (user_paper_try && (feature == "UserPaper_Width" || feature == "UserPaper_Length" ||
                                    feature == "OutUserPaper_Width" || feature == "OutUserPaper_Length")) {
        results[c] = CompareUserPaperDim(items_, at, value, cond.nOperator);
      } else {
        results[c] = CompareValues(current(at), value, cond.nOperator);
      }
    }
  };
  // The plain comparison decides first. The second try, with its looser reading of user paper
  // sizes, is made only if that failed, no device option is being edited, the paper lists are
  // loaded and the rule is marked as concerning user paper.
  evaluate(false);
  if (EvalRulePostfix(rl.tokens, results)) return true;
  if (facts_.nDevOptIndex >= 0 || !facts_.bPaperListsLoaded || !entry.user_paper) return false;
  evaluate(true);
  return EvalRulePostfix(rl.tokens, results);
}

// Tells whether a prohibition with a message holds for the changed setting, and collects the
// messages. The two are separate: a rule that holds sets hit even when its forbidden option is not
// the current one, but its text is added only when it is. run goes on to reject_prohibited before
// it refuses anything.
bool Pass::check_prohibitions(int32_t changed_item, RuleMessageLines& warning) {
  bool hit = false;
  for (int32_t r : group(CST_KIND_PROHIBIT)) {
    if (!has_action(rule(r), CST_ACT_CSTMSG)) continue;
    const int32_t at = target(r);
    if (!same_setting(at, changed_item) || !prohibition_holds(r)) continue;
    hit = true;
    const int32_t index = value_index(r, at);
    if (index == UNKNOWN_OPTION) continue;
    const int32_t value = OptionIndexToValue(item(at), index);
    if (!matches_option(at, value)) continue;
    for (const ConstraintAction& a : rule(r).actions)
      if (a.nCode == CST_ACT_CSTMSG) warning.add(a.nArg);
  }
  return hit;
}

// Tells whether the changed setting now stands on a disabled option. In run this comes before
// prohibition_pass, so the flags read here are not yet the ones rebuilt for the new value.
bool Pass::reject_prohibited(int32_t changed_item) {
  for (int32_t r : group(CST_KIND_PROHIBIT)) {
    const int32_t at = target(r);
    if (at < 0 || rule(r).TargetB.option().empty()) continue;
    const int32_t index = value_index(r, at);
    // These results are markers, not rows, and have to be gone before the index is cast to size_t.
    if (index == UNKNOWN_OPTION || index == NO_OPTION || index == DEFAULT_PAPER) continue;
    if (!IsOptionDisabled(item(at), static_cast<size_t>(index)) || !same_setting(at, changed_item)) continue;
    if (matches_option(at, OptionIndexToValue(item(at), index))) return true;
  }
  return false;
}

// The first message of the table serves as the box's title. answer may be null when the box has
// just one button and there is nothing to decide.
void Pass::show_box(const RuleMessageLines& lines, MsgTable table, UINT style, int* answer) {
  const std::u16string text = lines.shown();
  const std::u16string caption(message_text(message_table(table), 0));
  const int a = MessageBoxW(GetActiveWindow(), text.c_str(), caption.c_str(), style);
  if (answer) *answer = a;
}

void Pass::apply_fixed_settings() {
  for (const FixedEntry& e : fixed_entries(facts_.fixed_list)) {
    // An entry without an option names no value to set. It matters later, in lock_fixed_settings,
    // where it locks the item as a whole.
    if (e.option.empty()) continue;
    const std::u16string key = platform::mb_to_wide(e.option);
    for (size_t i = 0; i < items_.size(); ++i) {
      ConstraintItem& it = items_[i];
      if (!platform::iequals_ascii(it.feature, e.feature)) continue;
      const int32_t index = OptionKeyToIndex(key, it);
      if (index == UNKNOWN_OPTION) continue;
      const int32_t value = OptionIndexToValue(it, index);
      // A value the field already has is not written again, so opening a dialog that already
      // agrees with the list changes nothing.
      if (value == NO_OPTION_VALUE || value == NO_OPTION_LIST || value == ReadItemValue(it.pField, it)) continue;
      it.nPending = value;
      int32_t scheduled = 0;
      ApplyPendingValue(dialog_, items_, static_cast<int32_t>(i), &scheduled);
    }
  }
}

// A change rule's conditions, evaluated as the paper source tray dialog
// needs: its media type stands in the field of the tray's item for a change
// of another tray, and in the media type condition's field on a first pass.
bool Pass::change_rule_holds(int32_t r) {
  const bool require = changed_ != 0;
  const int32_t use = static_cast<int32_t>(rule(r).conds.size());
  // Outside the tray dialog the rule is evaluated as it is. The rest applies to that dialog, whose
  // chosen media type is held in media_dialog_values and has to be put in front of the conditions
  // for the evaluation.
  if (!control_exists(dialog_, IDC_TRAYS)) return holds(r, use, require);
  // Choosing another tray triggers no change rule; choosing a type for it does.
  if (changed_ == IDC_TRAY) return false;
  const MediaDialogValues& media = media_dialog_values();
  int32_t stand_in = -1;
  if (changed_ == IDC_TYPE) {
    const int32_t tray_item = FindConstraintItem(items_, IDC_TYPE);
    const int32_t at = target(r);
    const bool other_tray = facts_.oemdev && facts_.oemdev->nDefaultSource.get() != media.nTrayId;
    if (other_tray && !(valid_item(items_, at) && item(at).feature == "MediaType")) stand_in = tray_item;
  } else if (changed_ == 0) {
    const RuleIndexEntry& entry = t_.index->rules[static_cast<size_t>(r)];
    for (size_t c = 0; c < rule(r).conds.size() && c < entry.conds.size() && stand_in < 0; ++c)
      if (rule(r).conds[c].feature() == u"MediaType") stand_in = entry.conds[c];
  }
  if (!valid_item(items_, stand_in) || !item(stand_in).pField) return holds(r, use, require);
  ConstraintItem& it = item(stand_in);
  // The field belongs to the sheet's record and is only borrowed. Its bytes are saved, the
  // dialog's media type is written, the rule is evaluated and the bytes go back, all before
  // returning. Leaving the restore out would store the dialog's type in the sheet before the user
  // has confirmed anything.
  std::byte kept[sizeof(int32_t)];
  const size_t width = std::min(width_code_bytes(it.nWidth), sizeof kept);
  std::memcpy(kept, it.pField, width);
  WriteItemValue(it, it.pField, media.nMediaType);
  const bool held = holds(r, use, require);
  std::memcpy(it.pField, kept, width);
  return held;
}

// Works out which follow-up values the change calls for, without writing them to the record. The
// value goes into the item's nPending and scheduled[k] marks the rule; k is the rule's place in
// the change group, and run walks the same group in the same order later.
bool Pass::run_change_rules(RuleMessageLines& change, std::vector<int32_t>& scheduled) {
  bool lines = false;
  const std::vector<int32_t> changes = group(CST_KIND_CHANGE);
  for (size_t k = 0; k < changes.size(); ++k) {
    const int32_t r = changes[k];
    if (!change_rule_holds(r)) continue;
    const int32_t at = target(r);
    if (at < 0 || !item(at).pField) continue;
    const int32_t index = value_index(r, at);
    if (index == UNKNOWN_OPTION || index == NO_OPTION) continue;
    const int32_t value = OptionIndexToValue(item(at), index);
    if (value == NO_OPTION_VALUE) continue;
    // The setting already has the value the rule asks for, so an earlier pending value is
    // withdrawn and the user is not asked about it.
    if (current(at) == value) {
      item(at).nPending = -1;
      continue;
    }
    item(at).nPending = value;
    scheduled[k] = 1;
    // With change messages turned off the value is still scheduled. Only the question is left out,
    // and run then applies it without asking.
    if (facts_.nDisplayConstMsg == 0) continue;
    for (const ConstraintAction& a : rule(r).actions)
      if (a.nCode == CST_ACT_CHGMSG && change.add(a.nArg)) lines = true;
  }
  // The inert rules are iterated with the change rules and never hold.
  return lines;
}

// Asks before any scheduled value is written, so run can simply stop on a no. The staple and punch
// options drop their pending values at that point.
bool Pass::confirm_changes(const RuleMessageLines& change) {
  int answer = IDYES;
  show_box(change, MsgTable::ChgMessageStr, MB_YESNO | MB_ICONQUESTION, &answer);
  if (answer == IDYES) return true;
  for (ConstraintItem& it : items_)
    if (it.feature == "Staple_op" || it.feature == "HolePunch_op") it.nPending = -1;
  if (changed_ == kPerPageListControl)
    for (ConstraintItem& it : items_)
      if (it.feature == "PerPageList") SetOptionDisabled(it, 0, false);
  return false;
}

void Pass::apply_lock_and_balloon_flags() {
  std::span<StopIconRec> balloons = stop_icon_table();
  // The table ends at the first row with icon id 0. Rows whose icon is on this dialog are emptied,
  // because this pass builds their text afresh; rows of other dialogs keep theirs.
  for (StopIconRec& b : balloons) {
    if (b.nIconId == 0) break;
    if (!control_exists(dialog_, b.nIconId)) continue;
    b.bShow = 0;
    b.byHeadings = 0;
    b.szTip[0] = u'\0';
  }
  std::u16string devopt_name;
  if (facts_.nDevOptIndex >= 0) {
    const auto rows = table_rows(t_.features);
    if (static_cast<size_t>(facts_.nDevOptIndex) < rows.size())
      devopt_name = platform::mb_to_wide(read_ansi_field(rows[static_cast<size_t>(facts_.nDevOptIndex)].head.szKeyword));
  }
  // Several rules can aim at one item, so their results are gathered here and written once at the
  // end. With a first rule that locks and a second that does not hold, the item stays locked;
  // writing after each rule would leave it to the last one.
  struct Mark {
    int32_t item;
    bool lock = false;
    bool balloon = false;
  };
  std::vector<Mark> marks;
  for (int32_t kind : {CST_KIND_CHANGE, CST_KIND_INERT}) {
    for (int32_t r : group(kind)) {
      const bool lock = has_action(rule(r), CST_ACT_LOCK);
      const bool balloon = has_action(rule(r), CST_ACT_STOPICON);
      if (!lock && !balloon) continue;
      const int32_t at = target(r);
      if (at < 0 || !on_dialog(at)) continue;
      auto m = std::find_if(marks.begin(), marks.end(), [&](const Mark& x) { return x.item == at; });
      // The item is entered before its rule is evaluated. If no rule holds, its mark is still
      // there with both flags off, and that is what releases a lock left from an earlier pass.
      if (m == marks.end()) m = marks.insert(marks.end(), Mark{at});
      if (kind != CST_KIND_CHANGE) continue;
      // While one device option is being edited, only the rules whose target block names that
      // option count.
      if (facts_.nDevOptIndex >= 0 && rule(r).TargetA.feature() != devopt_name) continue;
      if (!holds(r, lock_conditions(r), false)) continue;
      m->lock = m->lock || lock;
      m->balloon = m->balloon || balloon;
    }
  }
  for (const Mark& m : marks) {
    item(m.item).bLocked = m.lock ? 1 : 0;
    const int32_t icon = item(m.item).nStopIconId;
    if (icon == 0) continue;
    for (StopIconRec& b : balloons) {
      if (b.nIconId == 0) break;
      if (b.nIconId == icon) b.bShow = m.balloon ? 1 : 0;
    }
  }
}

// Comes after apply_lock_and_balloon_flags, so bLocked is already current when the controls are
// switched. NO_OPTION is passed on as it is, since such a rule concerns the whole control and not
// one row of it.
void Pass::lock_pass() {
  for (int32_t r : group(CST_KIND_CHANGE)) {
    const int32_t at = target(r);
    if (at < 0 || !on_dialog(at)) continue;
    const int32_t index = value_index(r, at);
    if (index == UNKNOWN_OPTION) continue;
    for (const ConstraintAction& a : rule(r).actions) {
      if (a.nCode == CST_ACT_LOCK) SetItemEnabled(dialog_, items_, at, index, changed_);
      // An evaluation action has no effect on a change rule.
    }
  }
}

void Pass::prohibition_pass() {
  // The tips of the last pass go first; build_stop_icon_tips adds the ones that apply now.
  FreeProhibitionTips();
  struct Pair {
    int32_t item;
    int32_t index;
    bool any = false;
  };
  std::vector<Pair> pairs;
  for (int32_t r : group(CST_KIND_PROHIBIT)) {
    const int32_t at = target(r);
    if (at < 0) continue;
    const int32_t index = value_index(r, at);
    if (index == UNKNOWN_OPTION) continue;
    bool held = false;
    // A rule that cannot be evaluated is passed over and leaves the option's flag as it was,
    // unlike in prohibition_holds, where such a condition is simply false.
    if (EvalRuleConditions(t_, dialog_, changed_, r, static_cast<int32_t>(rule(r).conds.size()), false, nullptr,
                           &held) != kRuleEvaluated)
      continue;
    auto p = std::find_if(pairs.begin(), pairs.end(), [&](const Pair& x) { return x.item == at && x.index == index; });
    if (p == pairs.end()) p = pairs.insert(pairs.end(), Pair{at, index});
    // An option stays disabled if one of its rules holds. If the first rule for it holds and the
    // second does not, any remains true and the second write disables it again instead of freeing
    // it.
    p->any = p->any || held;
    ConstraintItem& it = item(at);
    if (index >= 0 && static_cast<size_t>(index) < it.options.count())
      SetOptionDisabled(it, static_cast<size_t>(index), p->any);
    const bool paper = it.feature == "PaperSize" || it.feature == "OutPaperSize";
    if (facts_.nDevOptIndex < 0 && facts_.bPaperListsLoaded && paper &&
        t_.index->rules[static_cast<size_t>(r)].user_paper) {
      // A rule about the user's paper covers the whole family: the user and form sizes in the list
      // are disabled or freed together, not just the option the rule names.
      for (size_t i = 0; i < it.options.count(); ++i)
        if (IsUserOrFormPaper(it.options.value(i))) SetOptionDisabled(it, i, p->any);
    }
  }
}

void Pass::notice_pass() {
  for (int32_t r : group(CST_KIND_NOTICE)) {
    const ConstraintRule& rl = rule(r);
    if (!has_action(rl, CST_ACT_EVAL)) continue;
    int32_t first = -1;
    bool held = false;
    // first receives the item of a condition in the rule, and the hint is shown on that item's
    // pages. If there is none, there is no page to put it on and the rule is passed over.
    if (EvalRuleConditions(t_, dialog_, changed_, r, static_cast<int32_t>(rl.conds.size()), false, &first, &held) !=
            kRuleEvaluated ||
        !held || !valid_item(items_, first))
      continue;
    std::vector<int32_t> slots;
    for (const ConstraintAction& a : rl.actions) slots.push_back(a.nArg);
    AddPageHints(item(first).nPageIds, slots);
  }
}

// Has to follow apply_lock_and_balloon_flags, which clears bLocked for items whose rules do not
// hold. Run earlier, it would have its lock on a fixed setting taken off again.
void Pass::lock_fixed_settings() {
  for (const FixedEntry& e : fixed_entries(facts_.fixed_list)) {
    const std::u16string key = platform::mb_to_wide(e.option);
    for (size_t i = 0; i < items_.size(); ++i) {
      ConstraintItem& it = items_[i];
      if (!platform::iequals_ascii(it.feature, e.feature)) continue;
      const int32_t index = key.empty() ? NO_OPTION : OptionKeyToIndex(key, it);
      if (index == UNKNOWN_OPTION) continue;
      it.bLocked = 1;
      SetItemEnabled(dialog_, items_, static_cast<int32_t>(i), index, changed_);
    }
  }
}

// Relies on two earlier steps: bShow from apply_lock_and_balloon_flags tells which balloons are in
// use, and the option flags from prohibition_pass tell which options need a reason. Change rules
// feed the balloons, prohibitions the tips of single options.
void Pass::build_stop_icon_tips() {
  std::span<StopIconRec> balloons = stop_icon_table();
  std::vector<std::vector<int32_t>> remembered(balloons.size());
  const MsgStrTable* tips = message_table(MsgTable::ToolChipStr);
  for (int32_t kind : {CST_KIND_CHANGE, CST_KIND_PROHIBIT}) {
    for (int32_t r : group(kind)) {
      const ConstraintRule& rl = rule(r);
      if (!has_action(rl, CST_ACT_STOPICON)) continue;
      const int32_t at = target(r);
      if (at < 0 || !on_dialog(at)) continue;
      // The count is the same one that decided the balloon flag, so a balloon is shown and given
      // its text under the same conditions.
      const int32_t use = kind == CST_KIND_CHANGE ? lock_conditions(r) : static_cast<int32_t>(rl.conds.size());
      if (!holds(r, use, false)) continue;
      for (const ConstraintAction& a : rl.actions) {
        if (a.nCode != CST_ACT_STOPICON || a.nArg < 0 || static_cast<size_t>(a.nArg) >= kMsgSlots) continue;
        const std::u16string_view text = message_text(tips, static_cast<size_t>(a.nArg));
        if (kind == CST_KIND_CHANGE) {
          for (size_t b = 0; b < balloons.size() && balloons[b].nIconId != 0; ++b) {
            StopIconRec& row = balloons[b];
            if (row.nIconId != item(at).nStopIconId || !row.bShow) continue;
            std::vector<int32_t>& seen = remembered[b];
            // Two rules may carry the same message, and it should appear once in a balloon.
            // Messages are compared by number, not by text.
            if (seen.size() < kBalloonSlots) {
              if (std::find(seen.begin(), seen.end(), a.nArg) != seen.end()) continue;
              seen.push_back(a.nArg);
            }
            std::u16string line;
            // The first line of a balloon starts with the table's message 1 as a heading; later
            // lines hold just their own text.
            if (row.szTip[0] == u'\0') line = expanded(message_text(tips, 1));
            line += text;
            AppendTextLine(row.szTip, kStopIconTipChars, line);
            row.byHeadings |= 1;
          }
        } else {
          // The prohibited option is the value block's; a target block naming
          // an option names it there.
          std::u16string key = rl.TargetA.option();
          if (key.empty()) key = rl.TargetB.option();
          const std::string ansi = platform::wide_to_mb(key);
          ConstraintItem& it = item(at);
          // The text goes to an option only if it is disabled now and its keyword is the one the
          // rule names, so a reason is not shown for an option that can be chosen.
          for (size_t i = 0; i < it.options.count(); ++i)
            if (IsOptionDisabled(it, i) && it.options.keyword(i) == ansi)
              AppendProhibitionTip(it.nCtrlId, it.options.value(i), text);
        }
      }
    }
  }
  // The inert rules never hold.
}

void Pass::show_balloons() {
  for (StopIconRec& b : stop_icon_table()) {
    if (b.nIconId == 0) break;
    HWND icon = GetDlgItem(dialog_, b.nIconId);
    if (!icon) continue;
    DrawPassBalloon(dialog_, b.nIconId);
    if (!b.hToolTip) continue;
    std::u16string text = expanded(std::u16string_view(b.szTip, std::char_traits<char16_t>::length(b.szTip)));
    SendMessageW(b.hToolTip, TTM_SETMAXTIPWIDTH, 0, kTipWidth);
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    // With this flag the tooltip watches the icon's mouse messages itself, so the dialog does not
    // have to pass them on.
    tool.uFlags = TTF_SUBCLASS;
    tool.hwnd = icon;
    // Window and id together identify the tool, which is how the delete below finds the one added
    // by the pass before.
    tool.uId = static_cast<UINT_PTR>(b.nIconId);
    GetClientRect(icon, &tool.rect);
    tool.lpszText = text.data();
    // Every pass adds the icon's tool again: the earlier one goes first.
    SendMessageW(b.hToolTip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    SendMessageW(b.hToolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    // The balloon appears at once when the pointer reaches the icon.
    SendMessageW(b.hToolTip, TTM_SETDELAYTIME, TTDT_INITIAL, 0);
    SendMessageW(b.hToolTip, TTM_SETDELAYTIME, TTDT_AUTOPOP, kTipAutoPop);
  }
}

// The order is the contract. A refused or declined change returns before the change rules' values
// are written; fixed settings go in before the change rules look at the sheet; the flags, locks
// and tips come last because they describe the settings as finally stored.
int Pass::run() {
  RuleMessageLines warning(MsgTable::CstMessageStr);
  RuleMessageLines change(MsgTable::ChgMessageStr);
  std::vector<int32_t> scheduled(group(CST_KIND_CHANGE).size(), 0);

  if (changed_ != 0) {
    const int32_t changed_item = ResolveChangedFeature(items_, dialog_, changed_, t_.features);
    const bool hit = changed_ != kNoProhibitionCheckControl && t_.index && check_prohibitions(changed_item, warning);
    // Called even when a prohibition has already been hit, so that one box can show the messages
    // of both.
    const bool refused = RunBuiltinLayoutChecks(dialog_, changed_, &warning);
    if ((hit && reject_prohibited(changed_item)) || refused) {
      show_box(warning, MsgTable::CstMessageStr, MB_OK | MB_ICONWARNING, nullptr);
      return kConstraintsRefused;
    }
  } else {
    apply_fixed_settings();
    ClearBuiltinCheckFlags();
  }

  bool lines = run_change_rules(change, scheduled);
  // The call stands on the left of the or on purpose: with lines first, a true value would skip
  // the built-in checks altogether.
  lines = RunBuiltinChangeChecks(dialog_, changed_, change) || lines;
  // On a first pass there is no change the user could take back, so the values are applied without
  // a question.
  if (changed_ != 0 && lines && !confirm_changes(change)) return kConstraintsDeclined;

  const std::vector<int32_t> changes = group(CST_KIND_CHANGE);
  for (size_t k = 0; k < changes.size(); ++k) {
    const int32_t r = changes[k];
    const int32_t at = target(r);
    if (at < 0 || item(at).nType == 7 || !scheduled[k]) continue;
    // A rule naming an option the item does not have is left out here too.
    if (!rule(r).TargetB.option().empty() && value_index(r, at) == UNKNOWN_OPTION) continue;
    ApplyPendingValue(dialog_, items_, at, &scheduled[k]);
  }
  ApplyBuiltinChangeLists(dialog_);

  apply_lock_and_balloon_flags();
  ResetPageHints();
  lock_pass();
  prohibition_pass();
  notice_pass();
  // This second run has no warning list: the change has been accepted, and nothing is to be
  // reported any more.
  RunBuiltinLayoutChecks(dialog_, changed_, nullptr);
  lock_fixed_settings();
  build_stop_icon_tips();
  RunComputedBalloons(dialog_);
  show_balloons();
  InvalidateRect(dialog_, nullptr, TRUE);
  return kConstraintsAccepted;
}

}  // namespace

// Both tables are needed, since Pass keeps a reference to the items and reads the rules. Without
// them there is nothing to check and the change is accepted. A missing index is no obstacle: the
// rule groups are then empty and the built-in checks still run.
int EvalConstraints(const RuleTables& tables, HWND dialog, int32_t changed_control) {
  if (!tables.items || !tables.rules) return kConstraintsAccepted;
  return Pass(tables, dialog, changed_control).run();
}
