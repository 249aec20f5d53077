// The edit-field rules at work on a dialog's fields: limits and range labels
// when a page opens, the character filter while the user types, and the full
// or light check when the field is left or the dialog confirmed.
#include "edit_rules.h"

#include "message_boxes.h"
#include "number_text.h"
#include "page_tables.h"

#include <platform/codepage.h>
#include <platform/common_controls.h>
#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/messages.h>
#include <platform/msgbox.h>
#include <platform/text.h>
#include <platform/window.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <string>

namespace {

// Fits ASCII only: every byte becomes one UTF-16 unit without any code page conversion.
std::u16string widen(const char* ascii) { return std::u16string(ascii, ascii + std::strlen(ascii)); }

enum CharClass { kLetters, kDigits, kOtherSingle, kDouble };

// The result is also the index into the rule's four class blocks, so the order of the enumerators
// must match the order in which the blocks are stored.
CharClass class_of(char16_t c) {
  if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')) return kLetters;
  if (c >= u'0' && c <= u'9') return kDigits;
  char bytes[4] = {};
  BOOL lost = FALSE;
  const int n = WideCharToMultiByte(CP_ACP, 0, &c, 1, bytes, sizeof bytes, nullptr, &lost);
  // A character the ANSI code page lacks is no single-byte one either.
  return n == 1 && !lost ? kOtherSingle : kDouble;
}

// nCount counts 16-bit units in the kOtherSingle block but bytes in the others: a count of 6
// covers 12 bytes there and 6 bytes, or three units, in the kDouble block.
size_t block_bytes(const EditRuleClass& block, size_t index) {
  if (block.nCount <= 0) return 0;
  return static_cast<size_t>(block.nCount) * (index == kOtherSingle ? 2 : 1);
}

bool listed(const EditRuleClass& block, CharClass cls, char16_t c) {
  const size_t size = block_bytes(block, cls);
  const std::byte* data = block.pData.get();
  if (!data) return false;
  if (cls == kLetters || cls == kDigits) {
    // Letters and digits are ASCII: their ANSI byte is the character.
    for (size_t i = 0; i < size; ++i)
      if (static_cast<char16_t>(std::to_integer<unsigned char>(data[i])) == c) return true;
    return false;
  }
  // The units are stored low byte first, so the bytes 0x42 0x30 stand for 0x3042. The i + 1 bound
  // leaves out an odd last byte.
  for (size_t i = 0; i + 1 < size; i += 2) {
    const auto unit = static_cast<char16_t>(std::to_integer<unsigned>(data[i]) |
                                            (std::to_integer<unsigned>(data[i + 1]) << 8));
    if (unit == c) return true;
  }
  return false;
}

// With an empty block the two codes act as opposites: keep-listed refuses the whole class, because
// nothing is listed, and remove-listed refuses nothing. Any other code lets the class through.
bool refused(const EditRule& rule, char16_t c) {
  const CharClass cls = class_of(c);
  const EditRuleClass& block = rule.classes[cls];
  if (block.nCode == kEditClassKeepListed) return !listed(block, cls, c);
  if (block.nCode == kEditClassRemoveListed) return listed(block, cls, c);
  return false;
}

int32_t clamp32(int64_t v) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// True for an empty text as well, so light_check goes on to parse an empty field.
bool all_digits(std::u16string_view text) {
  return std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

size_t ansi_length(std::u16string_view text) { return platform::wide_to_mb(text).size(); }

// The longest start of text that fits in max_bytes ANSI bytes, never ending
// inside a double-byte character.
size_t ansi_cut(std::u16string_view text, size_t max_bytes) {
  // Adds up the ANSI size one unit at a time and stops before the one that would pass the limit.
  // Two double-byte characters with a limit of 3 give 1, as 2 + 2 is more than 3. The result
  // counts UTF-16 units, not bytes, so callers can use it directly with substr.
  size_t bytes = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const size_t n = ansi_length(text.substr(i, 1));
    if (bytes + n > max_bytes) return i;
    bytes += n;
  }
  return text.size();
}

std::u16string window_text(HWND control) {
  const int n = GetWindowTextLengthW(control);
  // One unit more than the length, for the terminator GetWindowTextW writes. The reported length
  // may be larger than the real text, so the string is cut to the number of units actually copied.
  std::u16string text(static_cast<size_t>(std::max(n, 0)) + 1, u'\0');
  const int got = GetWindowTextW(control, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<size_t>(std::clamp(got, 0, n)));
  return text;
}

struct Selection {
  DWORD start = 0, end = 0;
};

Selection selection_of(HWND control) {
  Selection s;
  // The positions are fetched through pointers because the message's return value has just 16 bits
  // for each.
  SendMessageW(control, EM_GETSEL, reinterpret_cast<WPARAM>(&s.start), reinterpret_cast<LPARAM>(&s.end));
  return s;
}

// Setting the text resets the selection, so it is put back afterwards, held to the new length in
// case the text became shorter.
void set_text_keep_selection(HWND control, const std::u16string& text, Selection sel) {
  SetWindowTextW(control, text.c_str());
  const auto len = static_cast<DWORD>(text.size());
  SendMessageW(control, EM_SETSEL, std::min(sel.start, len), std::min(sel.end, len));
}

bool is_unit(int u) { return u >= kEditUnitMm && u <= kEditUnitThousandthInch; }

bool inch_unit(int unit) { return unit == kEditUnitHundredthInch || unit == kEditUnitThousandthInch; }

// Minimums round up and maximums down, so for positive bounds rounding narrows the shown range
// instead of widening it: 100 hundredths of an inch are 25.4 mm, shown as 26 for a minimum and 25
// for a maximum. Tenths to whole millimetres are the exception, see ConvertEditUnit.
int32_t shown_min(const EditRule& rule, int stored, int display) {
  return ConvertEditUnit(rule.nMinValue, stored, display, EditRound::Up);
}
int32_t shown_max(const EditRule& rule, int stored, int display) {
  return ConvertEditUnit(rule.nMaxValue, stored, display, EditRound::Down);
}

// One bound as the range message shows it; empty for a missing bound.
std::u16string message_bound(int32_t value, int stored, int display, EditRound round) {
  if (value == kEditNoBound) return {};
  const int32_t v = ConvertEditUnit(value, stored, display, round);
  char buffer[64] = {};
  switch (display) {
    case kEditUnitMm: {
      // Only a value stored finer than whole millimetres has tenths to show.
      const bool finer = is_unit(stored) && stored != kEditUnitMm;
      // The exact tenths go in brackets behind the rounded number: a bound stored as 2155 tenths
      // reads "216(215.5)", while 2150 reads plain "215".
      const int32_t tenths = finer ? ConvertEditUnit(value, stored, kEditUnitTenthMm, round) : 0;
      if (tenths % 10 != 0) {
        const int64_t whole = tenths / 10;
        const int64_t frac = tenths < 0 ? -(int64_t{tenths} % 10) : tenths % 10;
        // A whole part of 0 cannot carry the sign, so it is written separately: -5 tenths give
        // "-1(-0.5)".
        std::snprintf(buffer, sizeof buffer, "%d(%s%lld.%lld)", v, tenths < 0 && whole == 0 ? "-" : "",
                      static_cast<long long>(whole), static_cast<long long>(frac));
        return widen(buffer);
      }
      std::snprintf(buffer, sizeof buffer, "%d", v);
      return widen(buffer);
    }
    case kEditUnitTenthMm:
    case kEditUnitHundredthInch:
    case kEditUnitThousandthInch:
      return FormatEditValue(v, display);
    default:
      std::snprintf(buffer, sizeof buffer, "%d", v);
      return widen(buffer);
  }
}

// WM_NEXTDLGCTL rather than SetFocus, so that the dialog manager also keeps its default button in
// step; TRUE says that the first parameter is a window handle.
void focus_back(HWND dialog, HWND control) { SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE); }

void range_message(HWND dialog, HWND control, const EditRule& rule, int stored, int display) {
  const std::u16string lo = message_bound(rule.nMinValue, stored, display, EditRound::Up);
  const std::u16string hi = message_bound(rule.nMaxValue, stored, display, EditRound::Down);
  const int line = inch_unit(display) ? rule.nInchRangeLineSlot : rule.nRangeLineSlot;
  MsgStrBoxStr(dialog, rule.nCaptionSlot, rule.nTextSlot, line, MB_OK | MB_ICONWARNING, lo.c_str(), hi.c_str());
  focus_back(dialog, control);
}

void length_message(HWND dialog, HWND control, const EditRule& rule) {
  const int line = rule.nLenCaptionSlot != 0 ? rule.nLenLineSlot : 0;
  MsgStrBox(dialog, rule.nLenCaptionSlot, rule.nLenTextSlot, line, MB_OK | MB_ICONWARNING, rule.nMinLength,
            rule.nMaxLength);
  focus_back(dialog, control);
}

// Compares in display units against the same rounded bounds that SetRange puts in the label, so a
// user is judged by the numbers on screen and not by the finer stored ones.
bool in_range(const EditRule& rule, std::u16string_view text, int stored, int display) {
  const int32_t v = ParseEditValue(text, display);
  if (rule.nMinValue != kEditNoBound && v < shown_min(rule, stored, display)) return false;
  if (rule.nMaxValue != kEditNoBound && v > shown_max(rule, stored, display)) return false;
  return true;
}

enum class Mode { Typing, Confirming };

// The full check; 0 when the field fails (confirming only).
int full_check(HWND dialog, HWND control, const EditRule& rule, Mode mode, bool numeric, int stored, int display,
               int max_chars) {
  // Typing corrects the field in place and returns 1 on every path; Confirming leaves a bad text
  // as it is, shows the range message and returns 0. The filter runs first, so the range test is
  // reached only when it removed nothing.
  std::u16string text = window_text(control);
  Selection sel = selection_of(control);
  const bool bytes = rule.nLengthKind == kEditLengthAnsiBytes;
  const bool counted = rule.nLengthKind == kEditLengthChars || bytes;
  // A rule without maximum length leaves the caller's.
  const int64_t max = rule.nMaxLength > 0 ? std::min<int64_t>(max_chars, rule.nMaxLength) : max_chars;
  if (!text.empty()) {
    size_t removed = 0;
    // The filter stops at the end of the selection: while typing, the new characters stand before
    // the caret, and the text behind it is left alone.
    std::u16string kept = FilterEditText(rule, text, sel.end, &removed);
    if (removed > 0) {
      if (mode == Mode::Confirming) {
        range_message(dialog, control, rule, stored, display);
        return 0;
      }
      // Everything removed stood before sel.end, so the caret moves back by that count: "12a" with
      // the caret at 3 becomes "12" with the caret at 2.
      const DWORD caret = sel.end >= removed ? static_cast<DWORD>(sel.end - removed) : 0;
      text = std::move(kept);
      sel = {std::min(sel.start, caret), caret};
      set_text_keep_selection(control, text, sel);
    } else if (mode == Mode::Confirming && (numeric || all_digits(text)) && !in_range(rule, text, stored, display)) {
      // Without the numeric flag a text gets here only if it is all digits, so ordinary words are
      // not parsed as numbers and refused.
      range_message(dialog, control, rule, stored, display);
      return 0;
    }
  } else if (mode == Mode::Confirming && counted && rule.nMinLength > 0) {
    // An empty field fails only under a rule that counts length and asks for at least one
    // character; otherwise it passes, even when numeric.
    range_message(dialog, control, rule, stored, display);
    return 0;
  }
  // A negative max_chars switches the cut off, even if the rule has a maximum, because the smaller
  // of the two is then still negative.
  if (!counted || max < 0) return 1;
  const size_t limit = static_cast<size_t>(max);
  const size_t keep = bytes ? ansi_cut(text, limit) : std::min(text.size(), limit);
  // Text that is too long is shortened without a message in both modes, and the check still
  // passes.
  if (keep < text.size()) set_text_keep_selection(control, text.substr(0, keep), sel);
  return 1;
}

// A value outside the range becomes the bound it broke; never fails.
void light_check(HWND control, const EditRule& rule, bool numeric, int stored, int display) {
  // Works in three steps: a text holding refused characters is left untouched, then one that is
  // neither flagged numeric nor all digits, and only the rest is parsed and compared. An empty
  // field passes both tests; as a plain integer it reads 0, so with a minimum of 1 the field
  // becomes "1".
  const std::u16string text = window_text(control);
  size_t removed = 0;
  if (!text.empty()) FilterEditText(rule, text, text.size(), &removed);
  if (removed > 0) return;
  if (!numeric && !all_digits(text)) return;
  const int32_t v = ParseEditValue(text, display);
  std::u16string bound;
  if (rule.nMinValue != kEditNoBound && v < shown_min(rule, stored, display))
    bound = FormatEditValue(shown_min(rule, stored, display), display);
  else if (rule.nMaxValue != kEditNoBound && v > shown_max(rule, stored, display))
    bound = FormatEditValue(shown_max(rule, stored, display), display);
  else
    return;
  set_text_keep_selection(control, bound, selection_of(control));
}

bool length_fits(const EditRule& rule, std::u16string_view text) {
  if (rule.nLengthKind != kEditLengthChars && rule.nLengthKind != kEditLengthAnsiBytes) return true;
  // A maximum of 0 means no length limit, and it switches the minimum off as well.
  if (rule.nMaxLength == 0) return true;
  const size_t n = rule.nLengthKind == kEditLengthChars ? text.size() : ansi_length(text);
  return static_cast<int64_t>(n) >= rule.nMinLength && static_cast<int64_t>(n) <= rule.nMaxLength;
}

// Ratios are kept as two integers so that ConvertEditUnit sees the exact remainder to round by.
// The 254 in the table comes from an inch being 25.4 mm, or 254 tenths.
struct Factor {
  int64_t num, den;
};

// Factors from stored unit (row) to display unit (column), units 1 to 4.
constexpr Factor kFactors[4][4] = {
    {{1, 1}, {10, 1}, {1000, 254}, {10000, 254}},
    {{1, 10}, {1, 1}, {100, 254}, {1000, 254}},
    {{254, 1000}, {254, 100}, {1, 1}, {10, 1}},
    {{254, 10000}, {254, 1000}, {1, 10}, {1, 1}},
};

// Plain integers: an optional sign and the digits, beyond the 32-bit range
// held to its ends.
int32_t parse_integer(std::u16string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  int64_t v = 0;
  // Holding the value at 2^40 keeps the next multiplication by ten within 64 bits however many
  // digits follow, and is still far past 32 bits, so clamp32 gives the right end: "99999999999"
  // reads 2147483647. Parsing stops at the first other character, so "12a" reads 12 and a text
  // without digits 0.
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) v = std::min<int64_t>(v * 10 + (text[i] - u'0'), int64_t{1} << 40);
  return clamp32(negative ? -v : v);
}

}  // namespace

// Builds a rule that owns copies of its character blocks, so it does not depend on the lifetime of
// data. If an allocation fails the result is null and the partly filled rule is freed, so callers
// do not see half a rule.
std::unique_ptr<EditRule> make_edit_rule(const VpdEditRuleData& data) {
  std::unique_ptr<EditRule> rule(new (std::nothrow) EditRule{});
  if (!rule) return nullptr;
  for (int i = 0; i < 3; ++i) {
    rule->nCodes1[i] = data.range.nBlock[i].get();
    rule->nCodes2[i] = data.range.nBlock[3 + i].get();
  }
  rule->nLengthKind = data.range.nBlock[6].get();
  rule->nMinLength = data.range.nBlock[7].get();
  rule->nMaxLength = data.range.nBlock[8].get();
  rule->nMinValue = data.range.nMin.get();
  rule->nMaxValue = data.range.nMax.get();
  rule->nUnused = data.range.nDefault.get();
  for (size_t b = 0; b < 4; ++b) {
    const auto& from = data.classes[b];
    EditRuleClass& to = rule->classes[b];
    to.nCode = from.nCode;
    // The reader checked every block against the file, far below 2^31.
    to.nCount = static_cast<int32_t>(from.nLength);
    // An empty block keeps a null pData, which listed() takes as nothing listed.
    if (from.data.empty()) continue;
    to.pData.reset(new (std::nothrow) std::byte[from.data.size()]);
    if (!to.pData) return nullptr;
    std::memcpy(to.pData.get(), from.data.data(), from.data.size());
  }
  rule->nTiming = data.check.nWord[0].get();
  rule->nCaptionSlot = data.check.nWord[1].get();
  rule->nTextSlot = data.check.nWord[2].get();
  rule->nRangeLineSlot = data.check.nWord[3].get();
  rule->nInchRangeLineSlot = data.check.nWord[4].get();
  rule->nRangeCheck = data.length.nWord[0].get();
  rule->nLenCaptionSlot = data.length.nWord[1].get();
  rule->nLenTextSlot = data.length.nWord[2].get();
  rule->nLenLineSlot = data.length.nWord[3].get();
  rule->nLenSpare = data.length.nWord[4].get();
  return rule;
}

// Equal or unknown units return the value unchanged, which is how fields without a unit pass
// through the same range code. For 850 hundredths of an inch in millimetres, 850 * 254 / 1000
// leaves 215 and a remainder of 900: Up and Nearest give 216, Down gives 215.
int32_t ConvertEditUnit(int32_t value, int stored, int display, EditRound round) {
  if (stored == display || !is_unit(stored) || !is_unit(display)) return value;
  const Factor f = kFactors[stored - 1][display - 1];
  // Tenths to whole millimetres go to the nearest whatever the bound.
  if (stored == kEditUnitTenthMm && display == kEditUnitMm) round = EditRound::Nearest;
  // Widened before the sign is dropped, since the lowest 32-bit value has no positive 32-bit
  // counterpart. The largest factor is 10000, so the product fits 64 bits too.
  const int64_t magnitude = value < 0 ? -int64_t{value} : int64_t{value};
  // Rounding applies to the magnitude; the sign comes back afterwards.
  const int64_t product = magnitude * f.num;
  int64_t q = product / f.den;
  const int64_t r = product % f.den;
  // Because the magnitude is rounded, Up moves a negative value away from zero: -215.9 becomes
  // -216.
  if (round == EditRound::Up && r != 0) ++q;
  if (round == EditRound::Nearest && 2 * r >= f.den) ++q;
  return clamp32(value < 0 ? -q : q);
}

// Gives the number in steps of the display unit, so it can be compared with converted bounds. The
// divisions cut off finer digits: "12.75" reads 12 in whole millimetres and 127 in tenths.
int32_t ParseEditValue(std::u16string_view text, int display) {
  const std::u16string s(text);
  switch (display) {
    case kEditUnitMm: return ParseFixed2(s.c_str()) / 100;
    case kEditUnitTenthMm: return ParseFixed2(s.c_str()) / 10;
    case kEditUnitHundredthInch: return ParseFixed2(s.c_str());
    case kEditUnitThousandthInch: return ParseFixed3(s.c_str());
    default: return parse_integer(text);
  }
}

// The counterpart of ParseEditValue: 850 in hundredths of an inch is written with two decimals.
// Whole millimetres and fields without unit take the default branch and are written as plain
// integers.
std::u16string FormatEditValue(int32_t value, int display) {
  char16_t buffer[32] = {};
  switch (display) {
    case kEditUnitTenthMm: FormatFixed1(value, buffer, std::size(buffer)); return buffer;
    case kEditUnitHundredthInch: FormatFixed2(value, buffer, std::size(buffer)); return buffer;
    case kEditUnitThousandthInch: FormatFixed3(value, buffer, std::size(buffer)); return buffer;
    default: {
      char ascii[16] = {};
      std::snprintf(ascii, sizeof ascii, "%d", value);
      return widen(ascii);
    }
  }
}

// Characters from upto onwards are kept unchecked, and an upto past the end means the whole text.
// Under a rule that refuses letters, "12a4b" with upto 3 gives "124b" and a removed count of 1.
// The counter may be null.
std::u16string FilterEditText(const EditRule& rule, std::u16string_view text, size_t upto, size_t* removed) {
  std::u16string out;
  size_t n = 0;
  upto = std::min(upto, text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (i < upto && refused(rule, text[i])) {
      ++n;
      continue;
    }
    out.push_back(text[i]);
  }
  if (removed) *removed = n;
  return out;
}

namespace edit_rule {

void SetLimit(HWND dialog, int control_id, int default_limit) {
  const EditRule* rule = Find(control_id);
  if (rule && rule->nLengthKind == kEditLengthUnlimited) return;
  const int limit = rule ? rule->nMaxLength : default_limit;
  // An edit control takes a limit of 0 as its largest capacity, not as a ban on input, so a rule
  // with maximum 0 leaves typing practically free. The message limits what the user enters, not
  // text set by the program.
  SendDlgItemMessageW(dialog, control_id, EM_LIMITTEXT, static_cast<WPARAM>(std::max(limit, 0)), 0);
}

int CheckTyping(HWND dialog, int control_id, int max_chars) {
  const EditRule* rule = Find(control_id);
  if (!rule || rule->nTiming != kEditCheckTyping) return 1;
  // The numeric flag and the units can be zero here because Typing does not reach the range test
  // or its message.
  return full_check(dialog, GetDlgItem(dialog, control_id), *rule, Mode::Typing, false, 0, 0, max_chars);
}

int CheckTypingEx(HWND dialog, int control_id, int numeric, int stored_unit, int display_unit) {
  const EditRule* rule = Find(control_id);
  if (!rule || rule->nTiming != kEditCheckTyping) return 1;
  return full_check(dialog, GetDlgItem(dialog, control_id), *rule, Mode::Typing, numeric != 0, stored_unit,
                    display_unit, 16);
}

BOOL SetRange(HWND dialog, int edit_id, int updown_id, int label_id, int stored_unit,
                       int display_unit) {
  const EditRule* rule = Find(edit_id);
  if (!rule) return 0;
  // The bounds are converted once and then used for the text limit, the up-down control and the
  // label, so the three agree.
  const int32_t lo = shown_min(*rule, stored_unit, display_unit);
  const int32_t hi = shown_max(*rule, stored_unit, display_unit);
  const std::u16string lo_text = FormatEditValue(lo, display_unit);
  const std::u16string hi_text = FormatEditValue(hi, display_unit);
  const char16_t* prefix = display_unit == kEditUnitMm || display_unit == kEditUnitTenthMm ? u"mm "
                           : inch_unit(display_unit)                                       ? u"inch "
                                                                                           : u"";
  // The longer bound sets how much can be typed: a range of 5 to 120 allows three characters.
  SendDlgItemMessageW(dialog, edit_id, EM_LIMITTEXT, std::max(lo_text.size(), hi_text.size()), 0);
  // The up-down control counts in steps of the display unit, so 8.50 inches is position 850. The
  // 32-bit message is needed because the older range message holds just 16-bit bounds.
  SendDlgItemMessageW(dialog, updown_id, UDM_SETRANGE32, static_cast<WPARAM>(lo), static_cast<LPARAM>(hi));
  const std::u16string label = std::u16string(prefix) + u"[" + lo_text + u"..." + hi_text + u"]";
  // The result tells only whether the label was set; the two messages before it are not checked.
  return SetDlgItemTextW(dialog, label_id, label.c_str());
}

int CheckOnOK(HWND dialog, int control_id, int numeric, int stored_unit, int display_unit,
                       int max_chars) {
  const EditRule* rule = Find(control_id);
  if (!rule) return 1;
  HWND control = GetDlgItem(dialog, control_id);
  // A rule with both bounds is a number range, so it skips the length message and is left to the
  // range checks below.
  const bool both_bounds = rule->nMinValue != kEditNoBound && rule->nMaxValue != kEditNoBound;
  if (rule->nRangeCheck == kEditCheckLength && !numeric && !both_bounds &&
      !length_fits(*rule, window_text(control))) {
    length_message(dialog, control, *rule);
    return 0;
  }
  // Only this timing can refuse a value by its characters or range. The other timings, except
  // never, get the light check, which moves an out-of-range number to its bound and lets the
  // dialog go on.
  if (rule->nTiming == kEditCheckLeaving)
    return full_check(dialog, control, *rule, Mode::Confirming, numeric != 0, stored_unit, display_unit, max_chars);
  if (rule->nTiming != kEditCheckNever) light_check(control, *rule, numeric != 0, stored_unit, display_unit);
  return 1;
}

}  // namespace edit_rule
