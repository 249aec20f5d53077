// Message boxes whose caption and text come from the "MessageStr" table.
#pragma once

#include <platform/types.h>

#include <span>
#include <string_view>

// Clears buffer (size characters) and copies slot's text, at most size - 1
// characters, with its line-break escapes shown as a blank and a line feed.
// A slot outside the table reads as empty.
void LoadMsgStr(int slot, LPWSTR buffer, int size);

// Caption from caption_slot; text from text_slot with appended_slot (when
// above 0) directly behind it, the whole cut at 289 characters. The text is a
// format for the two numbers (two texts): only conversions of that kind are
// taken; a text with any other conversion, or asking for a third argument,
// is shown as it stands. The box's answer, or IDCANCEL when none was shown.
int MsgStrBox(HWND owner, int caption_slot, int text_slot, int appended_slot, UINT style, int number1,
              int number2);
int MsgStrBoxStr(HWND owner, int caption_slot, int text_slot, int appended_slot, UINT style, LPCWSTR text1,
                 LPCWSTR text2);

// The range warning of the dialogs that take lengths: caption slot 1, text
// slot 2, separator, then field_slot used as a format for the numbers (at
// most four) or the two texts, checked as MsgStrBox checks it; warning icon.
int MsgRangeWarning(HWND owner, int field_slot, std::u16string_view separator, std::span<const int> numbers);
int MsgRangeWarningStr(HWND owner, int field_slot, std::u16string_view separator, std::u16string_view lower,
                       std::u16string_view upper);

// The same warning for an inch range in hundredths: field_slot takes four
// numbers (whole and hundredths of each end). An end between -1 and 0 inch
// would lose its sign in that form, so a minus is put before its first
// number; the hundredths are always written without sign.
int MsgInchRangeWarning(HWND owner, int field_slot, std::u16string_view separator, int lowest, int highest);

// The same with a caption of the caller's (a window's title) and the text's
// two texts.
int MsgStrBoxTitled(HWND owner, LPCWSTR caption, int text_slot, UINT style, LPCWSTR text1, LPCWSTR text2);
// Whether message 234 (the range warning) takes its limits as numbers.
bool MsgStrHasNumberArg();
