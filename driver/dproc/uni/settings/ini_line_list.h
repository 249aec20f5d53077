// The lines of a personal-information file, kept as read: the recipient
// password is taken from them rather than from the INI reader, so that the
// same bytes give the same password whatever the reader's rules for quotes
// and comments.
#pragma once

#include <platform/types.h>

#include <string>
#include <vector>

struct IniLine {
  std::u16string text;
};

// Lines in file order. The file holds passwords in plain: every line is
// wiped when the list goes.
struct IniLineList {
  std::vector<IniLine> lines;

  IniLineList() = default;
  IniLineList(const IniLineList&) = delete;
  IniLineList& operator=(const IniLineList&) = delete;
  ~IniLineList();
};

// Longest key or value IniLine_SplitKeyValue gives, with its NUL.
constexpr size_t kIniFieldChars = 260;

// The file decoded as code page 1252 and split at CR LF (a lone CR or LF
// stays in its line); FALSE when it cannot be opened or read.
BOOL IniLineList_Load(IniLineList* list, LPCWSTR path);
BOOL IniLineList_AddLine(IniLineList* list, LPCWSTR text, size_t length);
// The value of the first "ZQUserKey" line of section "PersonalInfo", cut to
// size - 1 characters and terminated; the search stops at the next section
// header, comment or line without "=" (an empty line too). Its length, or 0.
// The caller wipes out after use: it is a password.
size_t IniLineList_GetPersonalKey(const IniLineList* list, LPWSTR out, size_t size);
// Leading blanks, "[", the name up to the first "]" compared ignoring case;
// a null name accepts any header.
BOOL IniLine_IsSection(const IniLine* line, LPCWSTR name);
// The key before the first "=" and the value after it, each trimmed of
// spaces and tabs and cut to 259 characters; a value in double quotes loses
// them. FALSE for a line without "=".
BOOL IniLine_SplitKeyValue(const IniLine* line, char16_t (&key)[kIniFieldChars], char16_t (&value)[kIniFieldChars]);
