// Row types of the PrintTicket provider's constant tables: the option maps,
// the filter switches, and per page group the field layout, the feature list
// and the parameter definitions, then the option-property templates and the
// feature switch table. Every text is a constant narrow text; every table is
// constant data with no run-time initialisation.
#pragma once

#include <cstddef>
#include <cstdint>

// One row of an option map. A feature row carries kFeatureRowValue and, as
// pszDrvKeyword, the model data section that lists the model's options; the
// option rows that follow carry the value OEMDEV stores for the option and the
// option's keyword in that section. A map ends with one all-zero row.
struct OptionMapRow {
  const char* pszName;
  int32_t nValue;
  const char* pszDrvKeyword;
};
inline constexpr int32_t kFeatureRowValue = INT32_MIN;  // 0x80000000

// One filter switch: the Devmode Property that tells the filters whether the
// printer or the driver does a feature, the FeatureSetting key consulted when
// the filter-control key has no value (empty: no such fallback), and the
// filter-control key read first.
struct FilterControlRow {
  const char* pszProperty;
  const char* pszFeatureKey;
  const char* pszFltCtrlKey;
};

// Where a feature's value lives in OEMDEV: its size and byte position. The end
// row is {nullptr, -1, -1}.
struct FieldLayoutRow {
  const char* pszName;
  int64_t nSize;
  int64_t nOffset;
};

// Field kinds of a feature-list row.
inline constexpr int32_t kFieldInRecord = 1;  // a field of OEMDEV, with a layout row
inline constexpr int32_t kFieldComputed = 3;  // computed by the conversion code

// One feature of a page group: its field kind and either its option count (0 or
// more; 0 when the options come from the model data or from run-time lists
// alone) or its parameter type (negative: -2, -7 integers, -8 an integer copied
// without sign extension, -4 decimal, -3 and -6 UTF-16 text, -5 ANSI text). The
// end row is all zero.
struct FeatureListRow {
  const char* pszName;
  int32_t nFieldKind;
  int32_t nKind;
};

constexpr bool is_integer_parameter(int32_t kind) { return kind == -2 || kind == -7 || kind == -8; }
constexpr bool is_text_parameter(int32_t kind) { return kind == -3 || kind == -5 || kind == -6; }

// The limits of one parameter, all as texts. Empty texts take their defaults
// at registration ("Unconditional", "PickOne"; "_Undefined_" or "0" for the
// default). The end row is all null.
struct ParameterDefRow {
  const char* pszName;
  const char* pszModelKey;  // empty: the model data is not asked for a range
  const char* pszExtra;
  const char* pszDefault;
  const char* pszMinimum;  // text parameters: the lengths
  const char* pszMaximum;
  const char* pszMultiple;
  const char* pszUnit;
  const char* pszMandatory;
  const char* pszSelection;
};
// Registration is handed a parameter table as its number of texts.
inline constexpr size_t kParameterDefTexts = 10;

// One row of the option-property templates: a feature {name, "", option
// count}, an option {"", option name, property count} or a property {name,
// value text, -1}. The row after the last has a null text.
struct OptionPropertyTemplateRow {
  const char* pszName;
  const char* pszText;
  int32_t nCount;
};

// One row of the feature switch table: a FeatureSetting key, one of its values,
// or a feature that the value's block leaves on or switches off.
struct FeatureSwitchRow {
  const char* pszText;
  uint32_t dwMark;
};
inline constexpr uint32_t kSwitchKey = 0x80000001;
inline constexpr uint32_t kSwitchValue = 0x80000002;
inline constexpr uint32_t kFeatureOn = 1;
inline constexpr uint32_t kFeatureOff = 0;
