// The model's input rules of text and number fields: length limits, numeric
// ranges shown and enforced in the field's unit, characters a field keeps or
// removes, and the model's warnings when a field breaks its rule.
#pragma once

#include <common/modeldata/vpd_edit_rule.h>

#include <platform/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

enum EditRuleCode : int32_t {
  kEditLengthChars = 101,
  kEditLengthAnsiBytes = 102,
  kEditLengthUnlimited = 103,
  kEditClassKeepListed = 106,
  kEditClassRemoveListed = 107,
  kEditCheckTyping = 111,
  kEditCheckLeaving = 112,
  kEditCheckLength = 113,
  kEditCheckNever = 114,
};

constexpr int32_t kEditNoBound = INT32_MIN;  // 0x80000000: no minimum (maximum)

// Units of a rule's values and of a field's text; any other value is a plain
// number shown as it is stored.
enum EditUnit : int {
  kEditUnitMm = 1,
  kEditUnitTenthMm = 2,
  kEditUnitHundredthInch = 3,
  kEditUnitThousandthInch = 4,
};

struct EditRuleClass {
  int32_t nCode;   // 106 keep only the listed, 107 remove the listed, else no filter
  int32_t nCount;  // as stored: bytes, 16-bit characters for the other single-byte class
  std::unique_ptr<std::byte[]> pData;
};
static_assert(sizeof(std::unique_ptr<std::byte[]>) == sizeof(void*));
static_assert(sizeof(EditRuleClass) == 16);

struct EditRule {
  int32_t nCodes1[3];  // read, never checked
  int32_t nCodes2[3];
  int32_t nLengthKind;  // 101 characters, 102 ANSI bytes, 103 no limit
  int32_t nMinLength;
  int32_t nMaxLength;
  int32_t nMinValue;  // kEditNoBound: none
  int32_t nMaxValue;
  int32_t nUnused;
  EditRuleClass classes[4];  // letters, digits, other single-byte, double-byte
  int32_t nTiming;           // 111 typing, 112 leaving/confirming, 114 never, else the light check
  int32_t nCaptionSlot;      // "MessageStr" slots of the range message
  int32_t nTextSlot;
  int32_t nRangeLineSlot;      // metric and plain units
  int32_t nInchRangeLineSlot;  // units 3 and 4
  int32_t nRangeCheck;         // 113: the length check at confirmation
  int32_t nLenCaptionSlot;
  int32_t nLenTextSlot;
  int32_t nLenLineSlot;
  int32_t nLenSpare;
};
static_assert(offsetof(EditRule, nCodes2) == 12);
static_assert(offsetof(EditRule, nLengthKind) == 24);
static_assert(offsetof(EditRule, nMinLength) == 28);
static_assert(offsetof(EditRule, nMaxLength) == 32);
static_assert(offsetof(EditRule, nMinValue) == 36);
static_assert(offsetof(EditRule, nMaxValue) == 40);
static_assert(offsetof(EditRule, nUnused) == 44);
static_assert(offsetof(EditRule, classes) == 48);
static_assert(offsetof(EditRule, nTiming) == 112);
static_assert(offsetof(EditRule, nCaptionSlot) == 116);
static_assert(offsetof(EditRule, nTextSlot) == 120);
static_assert(offsetof(EditRule, nRangeLineSlot) == 124);
static_assert(offsetof(EditRule, nInchRangeLineSlot) == 128);
static_assert(offsetof(EditRule, nRangeCheck) == 132);
static_assert(offsetof(EditRule, nLenCaptionSlot) == 136);
static_assert(offsetof(EditRule, nLenTextSlot) == 140);
static_assert(offsetof(EditRule, nLenLineSlot) == 144);
static_assert(offsetof(EditRule, nLenSpare) == 148);
static_assert(sizeof(EditRule) == 152);

// The rule of a section's data; null when a block cannot be allocated.
std::unique_ptr<EditRule> make_edit_rule(const VpdEditRuleData& data);

enum class EditRound { Nearest, Up, Down };
// A rule value in unit `stored` as unit `display`: computed in 64 bits on
// the magnitude (a negative value is negated again), held to the 32-bit range.
int32_t ConvertEditUnit(int32_t value, int stored, int display, EditRound round);
// A field's text as a number in unit `display`.
int32_t ParseEditValue(std::u16string_view text, int display);
// A value in unit `display` as the range label and light check show it.
std::u16string FormatEditValue(int32_t value, int display);

// Characters the rule's classes remove from the first `upto` characters.
std::u16string FilterEditText(const EditRule& rule, std::u16string_view text, size_t upto, size_t* removed);

// The dialog side; uiproc exports each under its EditRule_ name.
namespace edit_rule {
// The rule of the first row with that control id, or null.
const EditRule* Find(int32_t control_id);
// EM_LIMITTEXT with the rule's maximum length, or default_limit for a control
// without rule; a rule without length limit leaves the control as it is.
void SetLimit(HWND dialog, int control_id, int default_limit);
// EN_UPDATE: the full check in typing mode when the rule checks while typing;
// 1 otherwise. The Ex form takes the caller's units and 16 characters.
int CheckTyping(HWND dialog, int control_id, int max_chars);
int CheckTypingEx(HWND dialog, int control_id, int numeric, int stored_unit, int display_unit);
// Limit, up-down range and "%s[%s...%s]" label; the label's SetDlgItemText
// answer, 0 without rule.
BOOL SetRange(HWND dialog, int edit_id, int updown_id, int label_id, int stored_unit, int display_unit);
// 0 when the field breaks its rule: the model's message was shown and the
// focus went back to the field.
int CheckOnOK(HWND dialog, int control_id, int numeric, int stored_unit, int display_unit, int max_chars);
}  // namespace edit_rule

// Non-zero when the rule of that whole name (ignoring case) accepts the text
// as a field would on confirming: its character classes, then its length
// limit (the smaller of the rule's and max_chars, in characters or ANSI bytes
// by its kind) and minimum. A name without a rule, or a rule never checked,
// accepts every text that holds only characters XML can carry.
int EditRule_ValidateByName(const char* name, const char16_t* text, int max_chars);
