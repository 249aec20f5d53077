// The records the PrintCapabilities builders read: the option rows of a
// private feature, the definitions of its parameters, the options of the
// list-valued features (the installed-font list among them), and the sub-value
// maps that carry each option's ScoredProperties. The converter fills them;
// every narrow text is in the ANSI code page.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "devmode_ticket.h"

// One option of a private feature's option map. The three pointers are not
// owned: they point into the constant option tables or into the option cache
// of the model data object that built the entry, which outlive every option
// list made from them.
struct OptionMapEntry {
  const char* pszName = nullptr;        // the PrintTicket option name
  int32_t nValue = 0;                   // the value kept in the settings record
  const char* pszDrvKeyword = nullptr;  // the option keyword of the model data
  std::string strText;                  // the option's display text
  const char* pszPTName = nullptr;      // the device ticket name; null or empty for none

  OptionMapEntry() = default;
  // A null text is the empty text.
  OptionMapEntry(const char* name, int32_t value, const char* drv_keyword, const char* text,
                 const char* pt_name)
      : pszName(name),
        nValue(value),
        pszDrvKeyword(drv_keyword),
        strText(text ? text : ""),
        pszPTName(pt_name) {}
};

// One option of a list-valued feature. The installed-font list holds the
// same rows: "Font0001", "Font0002", ... with the face names as texts and no
// device ticket names.
struct ListOptionEntry {
  std::string strName;
  std::string strText;
  std::string strPTName;
};

// The definitions of a private parameter in PrintCapabilities. Empty texts
// leave their property out (a string parameter's lengths are always written).
struct StringParamDef {
  std::string strDisplayName;
  std::string strDefault;
  int32_t nMinLength = 0;
  int32_t nMaxLength = 0;
  std::string strUnitType;
  std::string strMandatory;
};

struct IntParamDef {
  std::string strDisplayName;
  int32_t nDefault = 0;
  int32_t nMin = 0;
  int32_t nMax = 0;
  std::string strMultiple;  // a decimal integer
  std::string strUnitType;
  std::string strMandatory;
};

struct DecimalParamDef {
  std::string strDisplayName;
  float fDefault = 0;
  float fMin = 0;
  float fMax = 0;
  std::string strMultiple;  // a decimal number
  std::string strUnitType;
  std::string strMandatory;
};

// The ScoredProperties of each option of a feature, by option name; the
// separator feature's option "ON" carries the separator settings instead.
using ScoredValueMap = std::map<std::string, std::vector<ScoredValueItem>>;
using SeparatorSettingMap = std::map<std::string, std::vector<SeparatorPageSetting>>;
