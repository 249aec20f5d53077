// Message boxes whose caption and text come from the "MessageStr" table.
#pragma once

#include <platform/types.h>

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

// The same with a caption of the caller's (a window's title) and the text's
// two texts.
int MsgStrBoxTitled(HWND owner, LPCWSTR caption, int text_slot, UINT style, LPCWSTR text1, LPCWSTR text2);
// Whether message 234 (the range warning) takes its limits as numbers.
bool MsgStrHasNumberArg();
